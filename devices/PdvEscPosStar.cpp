/*
 * Adapts the Epson command set to Star printers: the constructor replaces the beep, code page and
 * QR code requests go straight to the Epson versions, and raster images are built as column bands.
 */
#include "devices/PdvEscPosStar.h"

TPdvEscPosStar::TPdvEscPosStar(TPdvPosPrinter* AOwner) : TPdvEscPosEpson(AOwner) {
    ModeloStr = QStringLiteral("EscPosStar");
    Cmd.Beep = bytes({0x1B, 0x1D, 0x07, 0x01, 0x02, 0x05});
}

QByteArray TPdvEscPosStar::ComandoPaginaCodigo(TPdvPosPaginaCodigo APagCodigo) {
    return TPdvEscPosEpson::ComandoPaginaCodigo(APagCodigo);
}

QByteArray TPdvEscPosStar::ComandoQrCode(const QByteArray& ACodigo) {
    return TPdvEscPosEpson::ComandoQrCode(ACodigo);
}

// Column bands without the line feed after each band.
QByteArray TPdvEscPosStar::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) {
    return MontarImagemColunas(*this, RasterStr, AWidth, AHeight, false);
}
