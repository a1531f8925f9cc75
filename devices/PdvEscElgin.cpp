/*
 * Builds the drawer and QR code bytes that differ from the inherited Bematech language, and turns
 * the one-byte answer to ENQ into status flags. Both commands read their settings from PosPrinter
 * at each call. LetraNivelQrCode supplies the correction letter.
 */
#include "devices/PdvEscElgin.h"

#include "devices/PdvPosPrinter.h"

QByteArray LetraNivelQrCode(int ErrorLevel) {
    switch (ErrorLevel) {
    case 1: return "M";
    case 2: return "Q";
    case 3: return "H";
    default: return "L";
    }
}

TPdvEscElgin::TPdvEscElgin(TPdvPosPrinter* AOwner) : TPdvEscBematech(AOwner) {
    ModeloStr = QStringLiteral("EscElgin");
}

QByteArray TPdvEscElgin::ComandoGaveta(int) {
    const TPdvConfigGaveta& g = PosPrinter->ConfigGaveta;
    // Only one time byte is sent, so the longer setting wins: 50 and 200 give 200.
    return bytes({0x1B, 0x76, 0x6E, std::max(g.TempoON, g.TempoOFF)});
}

void TPdvEscElgin::LerStatus(TPdvPosPrinterStatus& AStatus) {
    try {
        const QByteArray r = PosPrinter->TxRx(bytes({0x05}), 1, 500);
        if (r.isEmpty()) throw EPosPrinterException(QStringLiteral("Leitura Status, retorno inválido"));
        const int b = static_cast<quint8>(r[0]);
        // Bits 0 and 3 add a flag when clear, bits 1, 2 and 4 when set: 0x09 adds none.
        if (!(b & 0x01)) AStatus.incluir(stOffLine);
        if (b & 0x02) AStatus.incluir(stSemPapel);
        if (b & 0x04) AStatus.incluir(stGavetaAberta);
        if (!(b & 0x08)) AStatus.incluir(stTampaAberta);
        if (b & 0x10) AStatus.incluir(stPoucoPapel);
    } catch (const std::exception&) {
        AStatus.incluir(stErroLeitura);
    }
}

QByteArray TPdvEscElgin::ComandoQrCode(const QByteArray& ACodigo) {
    const TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    return bytes({0x1D, 0x6F, 0x00, qr.LarguraModulo(), 0x00, qr.Tipo()}) + bytes({0x1D, 0x6B, 0x0B}) +
           LetraNivelQrCode(qr.ErrorLevel()) + "A," + ACodigo + bytes({0x00});
}
