/*
 * Adapts the Epson set to Diebold printers. The constructor changes the italic and expanded
 * commands and the unsupported tags, and the overrides build barcodes, QR codes and the logo
 * command from PosPrinter's settings.
 */
#include "devices/PdvEscDiebold.h"

#include "devices/PdvPosPrinter.h"

TPdvEscDiebold::TPdvEscDiebold(TPdvPosPrinter* AOwner) : TPdvEscPosEpson(AOwner) {
    ModeloStr = QStringLiteral("EscDiebold");
    Cmd.DesligaExpandido = bytes({0x1B, 0x21, 0x00});
    Cmd.LigaItalico = bytes({0x1B, 0x34});
    Cmd.DesligaItalico = bytes({0x1B, 0x35});
    TagsNaoSuportadas = {QStringLiteral("<msi>"), QStringLiteral("<code128c>")};
}

QByteArray TPdvEscDiebold::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) {
    return MontarCodBarrasSemConjunto(ATag, ACodigo, PosPrinter->ConfigBarras);
}

QByteArray TPdvEscDiebold::ComandoQrCode(const QByteArray& ACodigo) {
    const TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    const QByteArray k = bytes({0x1B, 0x28, 0x6B});
    // Any alignment but left is sent as "1". The alignment and the error level travel as text
    // digits, the module width as a raw byte, and the data length includes three leading bytes.
    return k + bytes({0x03, 0x00, 0x31, 0x42}) + (PosPrinter->Alinhamento() == alEsquerda ? "0" : "1") +
           k + bytes({0x03, 0x00, 0x31, 0x43, qr.LarguraModulo()}) +
           k + bytes({0x03, 0x00, 0x31, 0x45}) + QByteArray::number(qr.ErrorLevel()) +
           k + LE2(static_cast<int>(ACodigo.size()) + 3) + bytes({0x31, 0x50, 0x30}) + ACodigo +
           k + bytes({0x03, 0x00, 0x31, 0x51, 0x30});
}

QByteArray TPdvEscDiebold::ComandoLogo() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    // Numbers above 9 are sent as 9.
    const int n = std::min(KeyCodesComoNumero(logo.KeyCode1, logo.KeyCode2, 0), 9);
    return bytes({0x1D, 0x30, 0x39, n});
}

// Asks the printer nothing: the text is fixed, so it is available even without a connection.
QString TPdvEscDiebold::LerInfo() {
    QString info;
    AdicionarInfo(info, QStringLiteral("Fabricante"), "Diebold");
    FInfo = info;
    return info;
}
