/*
 * Adapts the Epson set to Datecs printers: its own beep and QR code, a check that limits the logo
 * key codes to 1 and 0, and an information text cut out of the printer's fixed-position answer.
 */
#include "devices/PdvEscDatecs.h"

#include "devices/PdvPosPrinter.h"

TPdvEscDatecs::TPdvEscDatecs(TPdvPosPrinter* AOwner) : TPdvEscPosEpson(AOwner) {
    ModeloStr = QStringLiteral("EscDatecs");
    Cmd.Beep = bytes({0x07});
}

QByteArray TPdvEscDatecs::ComandoQrCode(const QByteArray& ACodigo) {
    const TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    // The module width is capped at 14, and the error level is shifted by one, so level 0 is sent
    // as 1.
    return bytes({0x1D, 0x53, 0x00, 0x1D, 0x51, 0x06, std::min(qr.LarguraModulo(), 14), qr.ErrorLevel() + 1}) +
           LE2(static_cast<int>(ACodigo.size())) + ACodigo;
}

void TPdvEscDatecs::ChecarKeyCodes() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    if (logo.KeyCode1 != 1 || logo.KeyCode2 != 0)
        throw EPosPrinterException(ModeloStr + QStringLiteral(" apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QString TPdvEscDatecs::LerInfo() {
    QString info;
    AdicionarInfo(info, QStringLiteral("Fabricante"), "Datecs");
    const QByteArray r = PosPrinter->TxRx(bytes({0x1B, 0x5A}), 0, 800);
    // One answer serves both lines: its first 22 bytes are the model and the next three the
    // firmware.
    AdicionarInfo(info, QStringLiteral("Firmware"), r.mid(22, 3));
    AdicionarInfo(info, QStringLiteral("Modelo"), r.left(22));
    QByteArray serial;
    // A failure here only leaves the serial empty; the other items are still reported.
    try {
        serial = PosPrinter->TxRx(bytes({0x1B, 0x4E}), 0, 500);
    } catch (const std::exception&) {
    }
    AdicionarInfo(info, QStringLiteral("Serial"), serial);
    AdicionarInfo(info, QStringLiteral("Guilhotina"), "0");
    FInfo = info;
    return info;
}
