/*
 * Drives Daruma's printers with their own command table. Configurar asks the printer for its data
 * through LerInfo, adjusts the column count and the condensed ratio, sends the configuration
 * command and sets FConfigurado. While that flag is false, ComandoInicializa puts a default
 * configuration ahead of the base initialisation. Barcodes, QR codes and the other commands are
 * built from PosPrinter's settings at each call.
 */
#include "devices/PdvEscDaruma.h"

#include "devices/PdvEscPosEpson.h"
#include "devices/PdvPosPrinter.h"

QByteArray MontarConfiguracaoDaruma(char c) {
    // Thirty, one and nine make forty positions, with c in the 31st; changing the first run would
    // move it.
    return bytes({0x1B, 0xC6}) + QByteArray(30, 'X') + QByteArray(1, c) + QByteArray(9, 'X');
}

TPdvEscDaruma::TPdvEscDaruma(TPdvPosPrinter* AOwner) : TPdvPosPrinterClass(AOwner) {
    ModeloStr = QStringLiteral("EscDaruma");
    // The starting ratio; Configurar replaces it with 0.75 for model numbers above 20000.
    RazaoColunaFonte.Condensada = 0.8421;
    Cmd.Zera = bytes({0x1B, 0x40});
    Cmd.EspacoEntreLinhasPadrao = bytes({0x1B, 0x32});
    Cmd.EspacoEntreLinhas = bytes({0x1B, 0x33});
    Cmd.FonteNormal = bytes({0x1B, 0x21, 0x00, 0x12});
    Cmd.FonteA = bytes({0x14});
    Cmd.FonteB = bytes({0x1B, 0x0F});
    Cmd.LigaNegrito = bytes({0x1B, 0x45});
    Cmd.DesligaNegrito = bytes({0x1B, 0x46});
    Cmd.LigaExpandido = bytes({0x1B, 0x57, 0x01});
    Cmd.DesligaExpandido = bytes({0x1B, 0x57, 0x00});
    Cmd.LigaAlturaDupla = bytes({0x1B, 0x77, 0x01});
    Cmd.DesligaAlturaDupla = bytes({0x1B, 0x77, 0x00});
    Cmd.LigaSublinhado = bytes({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = bytes({0x1B, 0x2D, 0x00});
    Cmd.LigaItalico = bytes({0x1B, 0x34, 0x01});
    Cmd.DesligaItalico = bytes({0x1B, 0x34, 0x00});
    Cmd.LigaCondensado = bytes({0x1B, 0x0F});
    Cmd.DesligaCondensado = bytes({0x12});
    Cmd.AlinhadoEsquerda = bytes({0x1B, 0x6A, 0x00});
    Cmd.AlinhadoCentro = bytes({0x1B, 0x6A, 0x01});
    Cmd.AlinhadoDireita = bytes({0x1B, 0x6A, 0x02});
    Cmd.CorteTotal = bytes({0x1B, 0x6D});
    // Same bytes as CorteTotal, so a partial cut and a full cut do the same on this printer.
    Cmd.CorteParcial = bytes({0x1B, 0x6D});
    Cmd.Beep = bytes({0x07});
    TagsNaoSuportadas = {QStringLiteral("<code128c>"), QStringLiteral("<mp>")};
}

// Maps the tag to the printer's barcode type. The four Code 128 tags share type 5, and an unknown
// tag gives back the code itself, with no barcode command around it.
QByteArray TPdvEscDaruma::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) {
    int tipo = 0;
    if (ATag == "<ean13>") tipo = 1;
    else if (ATag == "<ean8>") tipo = 2;
    else if (ATag == "<std>") tipo = 3;
    else if (ATag == "<inter>") tipo = 4;
    else if (ATag == "<code128>" || ATag == "<code128a>" || ATag == "<code128b>" || ATag == "<code128c>") tipo = 5;
    else if (ATag == "<code39>") tipo = 6;
    else if (ATag == "<code93>") tipo = 7;
    else if (ATag == "<upca>") tipo = 8;
    else if (ATag == "<codabar>") tipo = 9;
    else if (ATag == "<msi>") tipo = 10;
    else if (ATag == "<code11>") tipo = 11;
    else return ACodigo;

    const TPdvECFConfigBarras& cfg = PosPrinter->ConfigBarras;
    // Zero selects the default, and other values are held to the range: width 1 becomes 2 and 8
    // becomes 5, while height 30 becomes 50 and 250 becomes 200.
    const int largura = cfg.LarguraLinha == 0 ? 2 : qBound(2, cfg.LarguraLinha, 5);
    const int altura = cfg.Altura == 0 ? 50 : qBound(50, cfg.Altura, 200);
    // No length is sent; the zero byte after the code closes the data.
    return bytes({0x1B, 0x62, tipo, largura, altura, cfg.MostrarCodigo ? 1 : 0}) + ACodigo + bytes({0x00});
}

QByteArray TPdvEscDaruma::ComandoQrCode(const QByteArray& ACodigo) {
    // Taken by non-const reference because a long code changes the stored setting.
    TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    // Zero means 5; otherwise 2 is raised to 3 and 9 is lowered to 7.
    const int tamanho = qr.LarguraModulo() == 0 ? 5 : qBound(3, qr.LarguraModulo(), 7);
    char nivel;
    switch (qr.ErrorLevel()) {
    case 1: nivel = 'M'; break;
    case 2: nivel = 'Q'; break;
    case 3: nivel = 'H'; break;
    default: nivel = '\0'; break;
    }
    if (ACodigo.size() > 256) {
        // Long codes need a larger module and some error correction; the
        // module stays larger for later codes.
        if (qr.LarguraModulo() < 4) qr.setLarguraModulo(4);
        if (nivel == '\0') nivel = 'M';
    }
    // The length also counts the size and level bytes: a code of 300 bytes is announced as 302.
    return bytes({0x1B, 0x81}) + LE2(static_cast<int>(ACodigo.size()) + 2) + bytes({tamanho, nivel}) + ACodigo;
}

// The drawer number is ignored: every drawer gets the same command.
QByteArray TPdvEscDaruma::ComandoGaveta(int) {
    return bytes({0x1B, 0x70});
}

QByteArray TPdvEscDaruma::ComandoInicializa() {
    QByteArray r;
    // Once Configurar has finished, this must stay out: it would replace a '0' configuration with
    // '1'. The flag is not set here, so until then each initialisation repeats the default.
    if (!FConfigurado) r = MontarConfiguracaoDaruma('1');
    return r + TPdvPosPrinterClass::ComandoInicializa();
}

void TPdvEscDaruma::Configurar() {
    // Cleared first, so an early return or an exception below leaves ComandoInicializa sending the
    // default.
    FConfigurado = false;
    const TPdvDeviceType tipo = PosPrinter->Device().DeviceType();
    // The rest depends on answers from the printer, so other device types stop before any query.
    if (tipo != dtSerial && tipo != dtTCP && tipo != dtHook) return;

    const QStringList linhas = LerInfo().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    auto valor = [&](const QString& chave) -> QString {
        for (const QString& l : linhas)
            if (l.startsWith(chave + QLatin1Char('='))) return l.mid(chave.size() + 1);
        return {};
    };
    int colunas = 0;
    // Without a readable number the column count keeps its value. LerInfo gives 48 even when the
    // printer's answer is empty, so that is what a silent printer sets.
    if (LerInteiroDecimal(valor(QStringLiteral("Colunas")).toLatin1(), colunas)) PosPrinter->ColunasFonteNormal = colunas;
    int modelo = 0;
    // An unreadable model counts as 0 and so takes the first branch: ratio 0.8421 and '1'.
    if (!LerInteiroDecimal(valor(QStringLiteral("Modelo")).toLatin1(), modelo)) modelo = 0;
    char c;
    if (modelo <= 20000) {
        RazaoColunaFonte.Condensada = 0.8421;
        c = '1';
    } else {
        RazaoColunaFonte.Condensada = 0.75;
        c = '0';
    }
    PosPrinter->Device().EnviaString(MontarConfiguracaoDaruma(c));
    // Set only after the send, so a send that throws does not count as configured.
    FConfigurado = true;
}

void TPdvEscDaruma::LerStatus(TPdvPosPrinterStatus& AStatus) {
    try {
        auto consultar = [&](const QByteArray& consulta) {
            const QByteArray r = PosPrinter->TxRx(consulta, 1, 500);
            // The throw is caught below. If the second query fails, the flags from the first byte
            // stay, together with stErroLeitura.
            if (r.isEmpty()) throw EPosPrinterException(QStringLiteral("Leitura Status, retorno inválido"));
            return static_cast<int>(static_cast<quint8>(r[0]));
        };
        int b = consultar(bytes({0x05}));
        if (b & 0x01) AStatus.incluir(stImprimindo);
        if (b & 0x08) AStatus.incluir(stErro);
        // Inverted, as is 0x10 in the second answer: clear raises the flag. An answer of 0x10 to
        // both queries raises none.
        if (!(b & 0x10)) AStatus.incluir(stOffLine);
        if (b & 0x20) AStatus.incluir(stSemPapel);
        if (b & 0x80) AStatus.incluir(stTampaAberta);
        b = consultar(bytes({0x1D, 0x05}));
        if (b & 0x01) AStatus.incluir(stPoucoPapel);
        if (b & 0x02) AStatus.incluir(stSemPapel);
        if (b & 0x08) AStatus.incluir(stOffLine);
        if (!(b & 0x10)) AStatus.incluir(stTampaAberta);
        if (b & 0x40) AStatus.incluir(stErro);
        if (b & 0x80) AStatus.incluir(stGavetaAberta);
    } catch (const std::exception&) {
        AStatus.incluir(stErroLeitura);
    }
}

QString TPdvEscDaruma::LerInfo() {
    // The first byte of each answer is dropped, so the positions used below count from the second
    // one.
    auto consultar = [&](const QByteArray& consulta) { return PosPrinter->TxRx(consulta, 0x0D, 500, true).mid(1); };
    auto linha = [](const char* chave, const QByteArray& valor) -> QString {
        return QString::fromLatin1(chave) + QLatin1Char('=') + QString::fromLatin1(valor) + QStringLiteral("\r\n");
    };
    // A position past the end of a short answer gives an empty value, not an error.
    auto byteNa = [](const QByteArray& r, int posicao) { return r.mid(posicao - 1, 1); };   // 1-based

    QString info = linha("Fabricante", "Daruma");
    info += linha("Firmware", consultar(bytes({0x1B, 0xC7})));
    info += linha("Modelo", consultar(bytes({0x1B, 0xC3})));
    const QByteArray r = consultar(bytes({0x1B, 0xE5}));
    info += linha("Guilhotina", byteNa(r, 9));
    const QByteArray colunas = byteNa(r, 12);
    // "1" is 52 columns and "2" is 34; anything else, including no answer, is 48.
    info += linha("Colunas", colunas == "1" ? "52" : colunas == "2" ? "34" : "48");
    info += linha("CodPage", byteNa(r, 40));
    return info;
}

QByteArray TPdvEscDaruma::ComandoLogo() {
    return bytes({0x16, 0x08, 0x16, 0x09});
}
