/*
 * Speaks ESC/Bema to the printer. The constructor fills the command table and the list of
 * unsupported tags, while the overridden methods assemble the commands that carry data or
 * settings, reading the configuration from PosPrinter at the time of each call. Those methods just
 * return bytes; LerStatus and LerInfo instead exchange queries with the printer through TxRx.
 */
#include "devices/PdvEscBematech.h"

#include "devices/PdvEscPosEpson.h"
#include "devices/PdvPosPrinter.h"

TPdvEscBematech::TPdvEscBematech(TPdvPosPrinter* AOwner) : TPdvPosPrinterClass(AOwner) {
    ModeloStr = QStringLiteral("EscBematech");
    Cmd.Zera = bytes({0x1B, 0x40});
    Cmd.EspacoEntreLinhasPadrao = bytes({0x1B, 0x32});
    Cmd.EspacoEntreLinhas = bytes({0x1B, 0x33});
    Cmd.LigaNegrito = bytes({0x1B, 0x45});
    Cmd.DesligaNegrito = bytes({0x1B, 0x46});
    Cmd.LigaExpandido = bytes({0x1B, 0x57, 0x01});
    Cmd.DesligaExpandido = bytes({0x1B, 0x57, 0x00});
    Cmd.LigaAlturaDupla = bytes({0x1B, 0x64, 0x01});
    Cmd.DesligaAlturaDupla = bytes({0x1B, 0x64, 0x00});
    Cmd.LigaSublinhado = bytes({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = bytes({0x1B, 0x2D, 0x00});
    Cmd.LigaItalico = bytes({0x1B, 0x34});
    Cmd.DesligaItalico = bytes({0x1B, 0x35});
    Cmd.LigaCondensado = bytes({0x1B, 0x0F});
    Cmd.DesligaCondensado = bytes({0x1B, 0x48});
    // Built from DesligaCondensado and DesligaItalico, so both must be assigned above it; earlier
    // they would add nothing and the normal font would leave condensed and italics on.
    Cmd.FonteNormal = bytes({0x1B, 0x21, 0x00}) + Cmd.DesligaCondensado + Cmd.DesligaItalico;
    // Fonts A and B are the condensed mode switched off and on, so choosing a font also changes
    // that mode.
    Cmd.FonteA = Cmd.DesligaCondensado;
    Cmd.FonteB = Cmd.LigaCondensado;
    Cmd.AlinhadoEsquerda = bytes({0x1B, 0x61, 0x00});
    Cmd.AlinhadoCentro = bytes({0x1B, 0x61, 0x01});
    Cmd.AlinhadoDireita = bytes({0x1B, 0x61, 0x02});
    Cmd.CorteTotal = bytes({0x1B, 0x77});
    Cmd.CorteParcial = bytes({0x1B, 0x6D});
    Cmd.Beep = bytes({0x1B, 0x28, 0x41, 0x04, 0x00, 0x01, 0x02, 0x01, 0x00});
    TagsNaoSuportadas = {QStringLiteral("<msi>"), QStringLiteral("<code128c>"), QStringLiteral("<mp>")};
}

QByteArray TPdvEscBematech::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) {
    return MontarCodBarrasSemConjunto(ATag, ACodigo, PosPrinter->ConfigBarras);
}

QByteArray TPdvEscBematech::ComandoQrCode(const QByteArray& ACodigo) {
    const TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    // The module width goes out doubled, so a setting of 4 sends 8. The length is that of the
    // bytes in ACodigo, which need not equal the number of characters.
    return bytes({0x1D, 0x6B, 0x51, qr.ErrorLevel(), qr.LarguraModulo() * 2, 0x00, 0x01}) +
           LE2(static_cast<int>(ACodigo.size())) + ACodigo;
}

QByteArray TPdvEscBematech::ComandoPaginaCodigo(TPdvPosPaginaCodigo APagCodigo) {
    int n;
    switch (APagCodigo) {
    case pc437: n = 3; break;
    case pc850: n = 2; break;
    case pc860: n = 4; break;
    case pcUTF8: n = 8; break;
    // A page with no number here yields no bytes, so the page code in force stays selected.
    default: return {};
    }
    return bytes({0x1B, 0x74, n});
}

QByteArray TPdvEscBematech::ComandoGaveta(int NumGaveta) {
    const TPdvConfigGaveta& g = PosPrinter->ConfigGaveta;
    // The command has room for a single time, so the longer one is used: 50 on and 200 off sends
    // 200. Drawers 0 and 1 share the first command, and every higher number takes the second.
    const int tempo = std::max(g.TempoON, g.TempoOFF);
    return NumGaveta < 2 ? bytes({0x1B, 0x76, tempo}) : bytes({0x1B, 0x80, tempo});
}

QByteArray TPdvEscBematech::ComandoInicializa() {
    return bytes({0x1D, 0xF9, 0x20, 0x00}) + TPdvPosPrinterClass::ComandoInicializa();
}

// Asks for five bytes but needs only the first two. A short answer or a failed exchange becomes
// stErroLeitura, so no standard exception reaches the caller.
void TPdvEscBematech::LerStatus(TPdvPosPrinterStatus& AStatus) {
    try {
        const QByteArray r = PosPrinter->TxRx(bytes({0x1D, 0xF8, 0x31}), 5, 500);
        if (r.size() < 2) throw EPosPrinterException(QStringLiteral("Leitura Status, retorno inválido"));
        const int b1 = static_cast<quint8>(r[0]);
        const int b2 = static_cast<quint8>(r[1]);
        if (b1 & 0x04) AStatus.incluir(stImprimindo);
        if (b1 & 0x08) AStatus.incluir(stOffLine);
        if (b1 & 0x10) AStatus.incluir(stImprimindo);
        if (b2 & 0x02) AStatus.incluir(stPoucoPapel);
        if (b2 & 0x04) AStatus.incluir(stSemPapel);
        // This bit and 0x80 below are inverted: clear means open. A second byte of 0x90 therefore
        // raises no flag, while 0x00 reports both the drawer and the cover open.
        if (!(b2 & 0x10)) AStatus.incluir(stGavetaAberta);
        if (b2 & 0x20) AStatus.incluir(stSemPapel);
        if (b2 & 0x40) AStatus.incluir(stErro);
        if (!(b2 & 0x80)) AStatus.incluir(stTampaAberta);
    } catch (const std::exception&) {
        AStatus.incluir(stErroLeitura);
    }
}

// Catches nothing, unlike LerStatus: an exception in one exchange loses the whole text.
QString TPdvEscBematech::LerInfo() {
    const QByteArray q = bytes({0x1D, 0xF9, 0x27});
    auto linha = [](const char* chave, const QByteArray& valor) -> QString {
        return QString::fromLatin1(chave) + QLatin1Char('=') + QString::fromLatin1(valor) + QStringLiteral("\r\n");
    };
    QString info;
    info += linha("Modelo", PosPrinter->TxRx(q + bytes({0x00}), 10, 500));
    info += linha("Serial", PosPrinter->TxRx(q + bytes({0x01}), 0, 500));
    info += linha("Firmware", PosPrinter->TxRx(q + bytes({0x03}), 3, 500));
    const QByteArray status = PosPrinter->TxRx(bytes({0x1D, 0xF8, 0x31}), 5, 500);
    // The cutter is told from the third status byte, where a set 0x04 is reported as "0". With a
    // shorter answer the line is left out.
    if (status.size() > 2) info += linha("Guilhotina", (static_cast<quint8>(status[2]) & 0x04) ? "0" : "1");
    return info;
}

QByteArray TPdvEscBematech::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) {
    return MontarImagemColunas(*this, RasterStr, AWidth, AHeight);
}

QByteArray TPdvEscBematech::ComandoLogo() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    const int n = logo.KeyCode2 == 0 ? ConverterKeyCode(logo.KeyCode1) : KeyCodesComoNumero(logo.KeyCode1, logo.KeyCode2, 1);
    // Bit 0 doubles the width and bit 1 the height: factors 2 and 1 give 1, 2 and 2 give 3. A
    // factor above 2 still only doubles.
    const int m = (logo.FatorX > 1 ? 1 : 0) + (logo.FatorY > 1 ? 2 : 0);
    return bytes({0x1C, 0x70, n, m});
}

void TPdvEscBematech::ChecarLogoBematech() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    // Runs before a store or erase command is built, so a refused key code sends nothing.
    // ComandoLogo does not pass through here.
    if (logo.KeyCode1 != 1 || logo.KeyCode2 != 0)
        throw EPosPrinterException(QStringLiteral("Bematech apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TPdvEscBematech::ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) {
    ChecarLogoBematech();
    return MontarGravarLogoLegado(RasterStr, AWidth, AHeight, PosPrinter->ConfigLogo.KeyCode1);
}

QByteArray TPdvEscBematech::ComandoApagarLogo() {
    ChecarLogoBematech();
    // Erasing is storing a blank image of one by one over the logo's key code.
    return MontarGravarLogoLegado(QByteArray(1, '\0'), 1, 1, PosPrinter->ConfigLogo.KeyCode1);
}
