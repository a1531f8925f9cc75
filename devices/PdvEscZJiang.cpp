/*
 * Adapts the Epson command set to ZJiang printers, with its own cut, beep and QR code commands and
 * no page mode.
 */
#include "devices/PdvEscZJiang.h"

#include "devices/PdvEscCustomPos.h"
#include "devices/PdvEscElgin.h"
#include "devices/PdvPosPrinter.h"

TPdvEscZJiang::TPdvEscZJiang(TPdvPosPrinter* AOwner) : TPdvEscPosEpson(AOwner) {
    ModeloStr = QStringLiteral("EscZJiang");
    Cmd.CorteTotal = bytes({0x1D, 0x56, 0x01});
    Cmd.Beep = bytes({0x1B, 0x42, 0x01, 0x03});
    // The commands are emptied and the tags listed as unsupported together; the two must stay in
    // step.
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    TagsNaoSuportadas += TagsModoPagina();
}

QByteArray TPdvEscZJiang::ComandoQrCode(const QByteArray& ACodigo) {
    const TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    // Module width is capped at 8, so 10 is sent as 8.
    return bytes({0x1B, 0x5A, 0x00}) + LetraNivelQrCode(qr.ErrorLevel()) + bytes({std::min(qr.LarguraModulo(), 8)}) +
           LE2(static_cast<int>(ACodigo.size())) + ACodigo;
}

void TPdvEscZJiang::ChecarKeyCodes() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    if (logo.KeyCode1 != 1 || logo.KeyCode2 != 0)
        throw EPosPrinterException(ModeloStr + QStringLiteral(" apenas aceitas KeyCode1=1, KeyCode2=0"));
}
