/*
 * Adapts the Epson command set to Custom's printers. The constructor replaces the cuts and empties
 * the commands that must not be sent, and page mode is switched off both there and in the tag
 * list. Font attributes are rebuilt from the printer's current font state, the QR code is a chain
 * of self-measured blocks, and LerInfo finds the model by a second query chosen from the first
 * answer.
 */
#include "devices/PdvEscCustomPos.h"

#include "devices/PdvPosPrinter.h"

QStringList TagsModoPagina() {
    return {QStringLiteral("<mp>"),          QStringLiteral("</mp>"),        QStringLiteral("</mp_imprimir>"),
            QStringLiteral("<mp_direcao>"),  QStringLiteral("<mp_esquerda>"), QStringLiteral("<mp_topo>"),
            QStringLiteral("<mp_largura>"),  QStringLiteral("<mp_altura>"),   QStringLiteral("<mp_espaco>"),
            QStringLiteral("</mp_configurar>")};
}

TPdvEscCustomPos::TPdvEscCustomPos(TPdvPosPrinter* AOwner) : TPdvEscPosEpson(AOwner) {
    ModeloStr = QStringLiteral("EscCustomPos");
    Cmd.CorteTotal = bytes({0x1B, 0x69});
    Cmd.CorteParcial = bytes({0x1B, 0x6D});
    // The Epson constructor has already run, so inherited sequences have to be emptied here; an
    // empty command adds no bytes to the output.
    for (QByteArray* c : {&Cmd.Beep, &Cmd.ImprimePagina, &Cmd.LigaModoPagina, &Cmd.DesligaModoPagina, &Cmd.LigaItalico,
                          &Cmd.DesligaItalico, &Cmd.LigaCondensado, &Cmd.DesligaCondensado})
        c->clear();
    TagsNaoSuportadas = QStringList{QStringLiteral("<msi>"), QStringLiteral("</beep>")} + TagsModoPagina();
}

QByteArray TPdvEscCustomPos::ComandoFonte(TPdvPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
    case ftCondensado:
    case ftExpandido:
    case ftNegrito:
    case ftSublinhado:
    case ftItalico:
    case ftAlturaDupla: {
        // One byte carries all six attributes, so it is rebuilt from the whole state; sending just
        // the changed bit would switch the others off. With bold on, turning underline on gives
        // 0x08 | 0x80 = 0x88, and turning bold off after that gives 0x80. The change is made on a
        // local copy, and PosPrinter's own state is not updated here.
        TPdvPosFonte fonte = PosPrinter->FonteStatus();
        if (Ligar)
            fonte.incluir(TipoFonte);
        else
            fonte.excluir(TipoFonte);
        int n = 0;
        if (fonte.contem(ftCondensado)) n |= 0x01;
        if (fonte.contem(ftNegrito)) n |= 0x08;
        if (fonte.contem(ftAlturaDupla)) n |= 0x10;
        if (fonte.contem(ftExpandido)) n |= 0x20;
        if (fonte.contem(ftItalico)) n |= 0x40;
        if (fonte.contem(ftSublinhado)) n |= 0x80;
        QByteArray r = bytes({0x1B, 0x21, n});
        // Inverted has no bit in n, so its own command follows while it is on.
        if (fonte.contem(ftInvertido)) r += Cmd.LigaInvertido;
        return r;
    }
    default: return TPdvEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    }
}

QByteArray TPdvEscCustomPos::ComandoQrCode(const QByteArray& ACodigo) {
    const TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    const QByteArray k = bytes({0x1D, 0x28, 0x6B});
    // Each block starts with the same prefix and its own length. Model, module width and error
    // level come before the data, and the print block comes last because it prints what was
    // stored. The data block's length includes its three leading bytes: 100 bytes of code are
    // announced as 103.
    return k + bytes({0x03, 0x00, 0x31, 0x41, qr.Tipo() == 2 ? 0x00 : 0x01}) +
           k + bytes({0x03, 0x00, 0x31, 0x42, std::max(qr.LarguraModulo(), 2)}) +
           k + bytes({0x03, 0x00, 0x31, 0x45, qr.ErrorLevel()}) +
           k + LE2(static_cast<int>(ACodigo.size()) + 3) + bytes({0x31, 0x50, 0x31}) + ACodigo +
           k + bytes({0x03, 0x00, 0x31, 0x51, 0x31});
}

QByteArray TPdvEscCustomPos::ComandoConfiguraModoPagina() {
    // Page mode is unsupported here, so the inherited configuration bytes are replaced by none.
    return {};
}

void TPdvEscCustomPos::ChecarKeyCodes() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    if (logo.KeyCode1 != 1 || logo.KeyCode2 != 0)
        throw EPosPrinterException(QStringLiteral("Custom apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TPdvEscCustomPos::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) {
    return MontarImagemColunas(*this, RasterStr, AWidth, AHeight);
}

QByteArray TPdvEscCustomPos::ComandoGravarLogoRasterStr(const QByteArray&, int, int) {
    // Throws whatever the arguments, so no Epson logo bytes reach this printer.
    throw EPosPrinterException(QStringLiteral("Comando GravarLogoRasterStr ainda não suportado na CustomPos"));
}

QByteArray TPdvEscCustomPos::ComandoApagarLogo() {
    throw EPosPrinterException(QStringLiteral("Comando ApagarLogo ainda não suportado na CustomPos"));
}

QString TPdvEscCustomPos::LerInfo() {
    auto linha = [](const char* chave, const QString& valor) -> QString {
        QString r = QString::fromLatin1(chave);
        r += QLatin1Char('=');
        r += valor;
        r += QStringLiteral("\r\n");
        return r;
    };
    QString info = linha("Fabricante", QStringLiteral("CUSTOM"));
    info += linha("Firmware", QString::fromLatin1(PosPrinter->TxRx(bytes({0x1D, 0x49, 0x03}), 4, 500)));

    const QByteArray b = PosPrinter->TxRx(bytes({0x1D, 0x49, 0x01}), 1, 500);
    QString modelo;
    // The first answer selects the follow-up query: 8E or FF leads to a two-byte identifier, "_"
    // or "e" to a one-byte one. For example, 8E followed by 02 4F is "Q3X ETH".
    if (b == bytes({0x8E}) || b == bytes({0xFF})) {
        const QByteArray r = PosPrinter->TxRx(bytes({0x1D, 0x49, 0xFF}), 2, 500);
        if (r == bytes({0x02, 0x0A})) modelo = QStringLiteral("K3");
        else if (r == bytes({0x02, 0x29})) modelo = QStringLiteral("Q3X");
        else if (r == bytes({0x02, 0x4F})) modelo = QStringLiteral("Q3X ETH");
    } else if (b == "_" || b == "e") {
        const QByteArray r = PosPrinter->TxRx(bytes({0x1D, 0x49, 0x05}), 1, 500);
        if (r == bytes({0xBC})) modelo = QStringLiteral("KUBE II");
        else if (r == bytes({0xA6})) modelo = QStringLiteral("KUBE II ETH");
    }
    // An identifier matched by neither table is reported as the bytes of the first answer, even
    // when a follow-up query was made.
    if (modelo.isEmpty()) modelo = TraduzirBytesLog(b);
    info += linha("Modelo", modelo);

    const QByteArray g = PosPrinter->TxRx(bytes({0x1D, 0x49, 0x02}), 1, 500);
    // Here a set bit 0x02 is reported as "1"; without an answer the line is omitted.
    if (!g.isEmpty()) info += linha("Guilhotina", QString::fromLatin1((static_cast<quint8>(g[0]) & 0x02) ? "1" : "0"));
    FInfo = info;
    return info;
}
