/*
 * Translates settings, tags and images into ESC/POS byte sequences, and parses the printer's
 * replies into status flags, an information text and cheque data. The Comando methods only build
 * and return bytes; LerStatus, LerInfo and LeituraCheque exchange data through PosPrinter->TxRx.
 * Settings are read from PosPrinter at each call, while fixed sequences come from Cmd, filled by
 * the constructor and open to derived sets. Free functions hold the parts shared with other sets.
 * For images and logos, a zero KeyCode2 selects the legacy commands, any other value the GS ( L
 * family.
 */
#include "devices/PdvEscPosEpson.h"

#include "devices/PdvPosPrinter.h"

#include <QElapsedTimer>

TPdvEscPosEpson::TPdvEscPosEpson(TPdvPosPrinter* AOwner) : TPdvPosPrinterClass(AOwner) {
    ModeloStr = QStringLiteral("EscPosEpson");
    Cmd.Zera = bytes({0x1B, 0x40});
    Cmd.PuloDeLinha = bytes({0x0A});
    Cmd.PuloDePagina = bytes({0x0C});
    Cmd.EspacoEntreLinhasPadrao = bytes({0x1B, 0x32});
    Cmd.EspacoEntreLinhas = bytes({0x1B, 0x33});
    Cmd.FonteNormal = bytes({0x1B, 0x21, 0x00});
    Cmd.FonteA = bytes({0x1B, 0x4D, 0x00});
    Cmd.FonteB = bytes({0x1B, 0x4D, 0x01});
    Cmd.LigaNegrito = bytes({0x1B, 0x45, 0x01});
    Cmd.DesligaNegrito = bytes({0x1B, 0x45, 0x00});
    // GS ! writes width and height in one byte, so these four commands overwrite each other:
    // sending LigaAlturaDupla after LigaExpandido drops the double width. ComandoFonte combines
    // the two through ESC ! instead.
    Cmd.LigaExpandido = bytes({0x1D, 0x21, 0x10});
    Cmd.DesligaExpandido = bytes({0x1D, 0x21, 0x00});
    Cmd.LigaAlturaDupla = bytes({0x1D, 0x21, 0x01});
    Cmd.DesligaAlturaDupla = bytes({0x1D, 0x21, 0x00});
    Cmd.LigaSublinhado = bytes({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = bytes({0x1B, 0x2D, 0x00});
    Cmd.LigaInvertido = bytes({0x1D, 0x42, 0x01});
    Cmd.DesligaInvertido = bytes({0x1D, 0x42, 0x00});
    Cmd.LigaCondensado = bytes({0x0F});
    Cmd.DesligaCondensado = bytes({0x12});
    Cmd.AlinhadoEsquerda = bytes({0x1B, 0x61, 0x00});
    Cmd.AlinhadoCentro = bytes({0x1B, 0x61, 0x01});
    Cmd.AlinhadoDireita = bytes({0x1B, 0x61, 0x02});
    Cmd.CorteTotal = bytes({0x1D, 0x56, 0x00});
    Cmd.CorteParcial = bytes({0x1D, 0x56, 0x01});
    Cmd.Beep = bytes({0x1B, 0x28, 0x41, 0x05, 0x00, 0x61, 0x64, 0x01, 0x32, 0x32});
    Cmd.LigaModoPagina = bytes({0x1B, 0x4C});
    Cmd.DesligaModoPagina = bytes({0x1B, 0x53});
    Cmd.ImprimePagina = bytes({0x1B, 0x0C});
    TagsNaoSuportadas = {QStringLiteral("<msi>"), QStringLiteral("<i>"), QStringLiteral("</i>")};
}

// ---------------------------------------------------------------------------
// Helpers

QByteArray AparaBytes(const QByteArray& dados) {
    // The unsigned comparison keeps bytes from 0x80 up, which a signed char would hold as negative
    // and so trim as blanks. The second loop stops at inicio, so input of blanks alone gives an
    // empty array.
    qsizetype inicio = 0, fim = dados.size();
    while (inicio < fim && static_cast<quint8>(dados[inicio]) <= 0x20) ++inicio;
    while (fim > inicio && static_cast<quint8>(dados[fim - 1]) <= 0x20) --fim;
    return dados.mid(inicio, fim - inicio);
}

// Writes valor only on success, so a failed parse leaves the caller's value as it was.
bool LerInteiroDecimal(const QByteArray& texto, int& valor) {
    const QByteArray t = AparaBytes(texto);
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
    // Rejects empty text and a lone sign.
    if (i >= t.size()) return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the text is. The
        // limit applies to the magnitude: -2147483647 is accepted, -2147483648 is not.
        if (v > 0x7FFFFFFFLL) return false;
    }
    valor = static_cast<int>(negativo ? -v : v);
    return true;
}

// The mask 0x93 keeps bits 0, 1, 4 and 7. 0x16 passes, since 0x16 & 0x93 is 0x12; the query's own
// DLE (0x10) and EOT (0x04), XON (0x11) and XOFF (0x13) all fail.
bool RespostaDeStatusTempoReal(quint8 b) { return (b & 0x93) == 0x12; }

// Sends the query once through TxRx, then keeps reading one byte at a time from the device without
// sending again. One clock covers the whole exchange, so passed-over bytes use up the wait instead
// of extending it. Exceptions go to the caller.
int ConsultarStatusTempoReal(TPdvPosPrinter& pp, const QByteArray& consulta, int timeoutMs) {
    QElapsedTimer relogio;
    relogio.start();
    QByteArray r = pp.TxRx(consulta, 1, timeoutMs);
    for (;;) {
        for (char c : r)
            if (RespostaDeStatusTempoReal(static_cast<quint8>(c))) return static_cast<quint8>(c);
        const qint64 resta = timeoutMs - relogio.elapsed();
        // An empty read ends the search even if some time is left.
        if (r.isEmpty() || resta <= 0) return -1;
        r = pp.Device().LeString(static_cast<int>(resta), 1);
    }
}

int KeyCodesComoNumero(quint8 KeyCode1, quint8 KeyCode2, int padrao) {
    int n = 0;
    // The characters '3' and '2' give 32, a blank and '5' give 5; two zero bytes are trimmed away
    // and give padrao.
    return LerInteiroDecimal(bytes({KeyCode1, KeyCode2}), n) ? n : padrao;
}

namespace {

QByteArray somenteDigitos(const QByteArray& texto) {
    QByteArray r;
    for (char c : texto)
        if (c >= '0' && c <= '9') r.append(c);
    return r;
}

// The symbology byte of GS k for a tag, and the CODE128 code set; 0 when none.
int simbologiaEscPos(const QByteArray& tag, QByteArray& conjunto) {
    // Cleared first, so a tag outside CODE128 hands back no code set.
    conjunto.clear();
    if (tag == "<upca>") return 0x41;
    if (tag == "<upce>") return 0x42;
    if (tag == "<ean13>") return 0x43;
    if (tag == "<ean8>") return 0x44;
    if (tag == "<code39>") return 0x45;
    if (tag == "<inter>") return 0x46;
    if (tag == "<codabar>") return 0x47;
    if (tag == "<code93>") return 0x48;
    // Plain <code128> is treated as code set B.
    if (tag == "<code128>" || tag == "<code128b>") {
        conjunto = "{B";
        return 0x49;
    }
    if (tag == "<code128a>") {
        conjunto = "{A";
        return 0x49;
    }
    if (tag == "<code128c>") {
        conjunto = "{C";
        return 0x49;
    }
    // The constructor above lists <msi> as unsupported for this class, but the table also serves
    // callers of the free functions.
    if (tag == "<msi>") return 0x52;
    return 0;
}

QByteArray gsK(int simbologia, const QByteArray& dados, const TPdvECFConfigBarras& config) {
    // Zero in the settings means the default, 2 for the width and 50 for the height. Other values
    // are clamped: a width of 9 becomes 4, a height of 300 becomes 255.
    const int largura = config.LarguraLinha == 0 ? 2 : qBound(1, config.LarguraLinha, 4);
    const int altura = config.Altura == 0 ? 50 : qBound(1, config.Altura, 255);
    const int texto = config.MostrarCodigo ? 2 : 0;
    return bytes({0x1D, 0x77, largura, 0x1D, 0x68, altura, 0x1D, 0x48, texto, 0x1D, 0x6B, simbologia,
                  static_cast<int>(dados.size())}) +
           dados;
}

// A gigantic logo length needs GS 8 L and its four-byte length.
QByteArray prefixoGraficos(const QByteArray& dados) {
    // GS ( L has a two-byte length, so 65535 bytes is the most it can announce. The length counts
    // the function's parameters as well as the pixels.
    if (dados.size() <= 65535) return bytes({0x1D, 0x28, 0x4C}) + LE2(static_cast<int>(dados.size())) + dados;
    return bytes({0x1D, 0x38, 0x4C}) + LE4(dados.size()) + dados;
}

bool pontoNoRaster(const QByteArray& raster, int largura, int x, int y) {
    // Rows are padded to whole bytes, with the leftmost dot in the high bit. At width 10 a row
    // takes 2 bytes, so point (9, 1) is byte 1 * 2 + 1 = 3, mask 0x40.
    const int bytesPorLinha = (largura + 7) / 8;
    const qsizetype i = static_cast<qsizetype>(y) * bytesPorLinha + x / 8;
    // A raster shorter than its stated size reads as white beyond its end.
    if (i >= raster.size()) return false;
    return (static_cast<quint8>(raster[i]) & (0x80 >> (x % 8))) != 0;
}

}  // namespace

QByteArray MontarCodBarrasEscPos(const QByteArray& ATag, const QByteArray& ACodigo, const TPdvECFConfigBarras& Config) {
    QByteArray conjunto;
    const int m = simbologiaEscPos(ATag, conjunto);
    if (m == 0) return ACodigo;
    QByteArray dados = ACodigo;
    if (ATag == "<code128c>") {
        QByteArray digitos = somenteDigitos(ACodigo);
        // Set C packs two digits in a byte, so an odd count gets a leading zero: "12345" becomes
        // "012345" and then the bytes 1, 23 and 45.
        if (digitos.size() % 2) digitos.prepend('0');
        dados.clear();
        for (qsizetype i = 0; i < digitos.size(); i += 2)
            dados.append(static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0')));
    }
    // Data already starting with '{' is taken to carry its own code set. Packed set C data cannot
    // be mistaken for that, because a pair is at most 99 and '{' is 123.
    if (m == 0x49 && !dados.startsWith('{')) dados.prepend(conjunto);
    return gsK(m, dados, Config);
}

QByteArray MontarCodBarrasSemConjunto(const QByteArray& ATag, const QByteArray& ACodigo,
                                      const TPdvECFConfigBarras& Config) {
    if (ATag == "<code128>" || ATag == "<code128a>" || ATag == "<code128b>" || ATag == "<code128c>")
        return gsK(0x49, ACodigo, Config);   // the code as given, no code-set selection
    return MontarCodBarrasEscPos(ATag, ACodigo, Config);
}

QByteArray MontarImagemColunas(TPdvPosPrinterClass& Comandos, const QByteArray& RasterStr, int AWidth, int AHeight,
                               bool PuloAposFaixa) {
    QByteArray r = Comandos.ComandoEspacoEntreLinhas(16);
    // Each band covers 24 rows, sent column by column as three bytes with the top dot in the high
    // bit. A height of 30 gives bands at 0 and 24; in the second, rows from 30 on stay white.
    for (int topo = 0; topo < AHeight; topo += 24) {
        r += bytes({0x1B, 0x2A, 0x21}) + LE2(AWidth);
        for (int x = 0; x < AWidth; ++x) {
            for (int k = 0; k < 3; ++k) {
                int b = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int y = topo + k * 8 + bit;
                    if (y < AHeight && pontoNoRaster(RasterStr, AWidth, x, y)) b |= 0x80 >> bit;
                }
                r.append(static_cast<char>(b));
            }
        }
        if (PuloAposFaixa) r.append('\x0A');
    }
    // Puts back the configured line spacing, which would otherwise stay at the image's value for
    // the text that follows.
    r += Comandos.ComandoEspacoEntreLinhas(Comandos.PosPrinter->EspacoEntreLinhas);
    return r;
}

quint8 ConverterKeyCode(quint8 KeyCode) {
    if (KeyCode >= '0' && KeyCode <= '9') return static_cast<quint8>(KeyCode - '0');
    return KeyCode;
}

QByteArray MontarGravarLogoLegado(const QByteArray& RasterStr, int AWidth, int AHeight, quint8 KeyCode1) {
    // The code is converted before the test, so both the character '1' and the byte 1 are
    // accepted.
    if (ConverterKeyCode(KeyCode1) != 1)
        throw EPosPrinterException(
            QStringLiteral("PdvPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\""));
    const int bytesAltura = (AHeight + 7) / 8;
    QByteArray dados;
    for (int x = 0; x < AWidth; ++x) {
        for (int k = 0; k < bytesAltura; ++k) {
            int b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int y = k * 8 + bit;
                if (y < AHeight && pontoNoRaster(RasterStr, AWidth, x, y)) b |= 0x80 >> bit;
            }
            dados.append(static_cast<char>(b));
        }
    }
    // FS q implies a data length of eight bytes per unit of width times height. The loops produce
    // an eighth of that and zeros fill the rest: an 8 x 8 image gives 8 bytes plus 56 zeros. Too
    // few bytes would make the printer take the next commands as image data.
    const qsizetype total = static_cast<qsizetype>(AWidth) * bytesAltura * 8;
    if (dados.size() < total) dados.append(QByteArray(total - dados.size(), '\0'));
    return bytes({0x1C, 0x71, 0x01}) + LE2(AWidth) + LE2(bytesAltura) + dados;
}

QByteArray MontarEsperaFolha(int SegundosEspera) {
    // Tenths of a second in one byte: 5 seconds give 50, while 30 seconds would be 300 and are
    // capped at 255. Negative waits become 0.
    const int decimos = qBound(0, SegundosEspera * 10, 255);
    return bytes({0x1B, 0x3D, 0x01, 0x1B, 0x66, 0x00, decimos, 0x1B, 0x4A, 0x00});
}

// ---------------------------------------------------------------------------
// Epson

QByteArray TPdvEscPosEpson::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) {
    return MontarCodBarrasEscPos(ATag, ACodigo, PosPrinter->ConfigBarras);
}

QByteArray TPdvEscPosEpson::ComandoQrCode(const QByteArray& ACodigo) {
    const TPdvConfigQRCode& qr = PosPrinter->ConfigQRCode;
    // Five GS ( k functions in a required order: model, module size and correction level, then
    // store the data, then print it. Model and level go as ASCII digits, the module size as a raw
    // byte. The store length counts its three parameter bytes too, so 100 bytes of code announce
    // 103.
    return bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41}) + QByteArray::number(qr.Tipo()) + bytes({0x00}) +
           bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, qr.LarguraModulo()}) +
           bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45}) + QByteArray::number(qr.ErrorLevel()) +
           bytes({0x1D, 0x28, 0x6B}) + LE2(static_cast<int>(ACodigo.size()) + 3) + bytes({0x31, 0x50, 0x30}) +
           ACodigo + bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
}

QByteArray TPdvEscPosEpson::ComandoPaginaCodigo(TPdvPosPaginaCodigo APagCodigo) {
    int n;
    switch (APagCodigo) {
    case pc437: n = 0; break;
    case pc850: n = 2; break;
    case pc852: n = 18; break;
    case pc860: n = 3; break;
    case pc1252: n = 16; break;
    // An unmapped code page returns no bytes, so the printer keeps the table it has selected.
    default: return {};
    }
    return bytes({0x1B, 0x74, n});
}

QByteArray TPdvEscPosEpson::ComandoGaveta(int NumGaveta) {
    const TPdvConfigGaveta& g = PosPrinter->ConfigGaveta;
    // Drawer numbers below 2, zero and negatives included, select the first connector; all others
    // select the second.
    return bytes({0x1B, 0x70, NumGaveta < 2 ? 0x00 : 0x01, g.TempoON, g.TempoOFF});
}

QByteArray TPdvEscPosEpson::ComandoFonte(TPdvPosTipoFonte TipoFonte, bool Ligar) {
    // Starts from the styles now on and applies the change to this local set, because ESC !
    // replaces all its styles at once. With bold on, adding underline must send 0x08 | 0x80 =
    // 0x88; sending 0x80 alone would switch bold off.
    TPdvPosFonte fonte = PosPrinter->FonteStatus();
    if (Ligar)
        fonte.incluir(TipoFonte);
    else
        fonte.excluir(TipoFonte);
    switch (TipoFonte) {
    case ftCondensado:
    case ftExpandido:
    case ftNegrito:
    case ftSublinhado:
    case ftAlturaDupla: {
        // ESC ! restates every attribute it can combine.
        int n = 0;
        if (fonte.contem(ftCondensado)) n |= 0x01;
        if (fonte.contem(ftNegrito)) n |= 0x08;
        if (fonte.contem(ftAlturaDupla)) n |= 0x10;
        if (fonte.contem(ftExpandido)) n |= 0x20;
        if (fonte.contem(ftSublinhado)) n |= 0x80;
        QByteArray r = bytes({0x1B, 0x21, n});
        // Inverted and italic have no bit in the ESC ! byte built here, so they are restated with
        // their own commands.
        if (fonte.contem(ftInvertido)) r += Cmd.LigaInvertido;
        if (fonte.contem(ftItalico)) r += Cmd.LigaItalico;
        return r;
    }
    default: return TPdvPosPrinterClass::ComandoFonte(TipoFonte, Ligar);
    }
}

QByteArray TPdvEscPosEpson::ComandoConfiguraModoPagina() {
    const TPdvConfigModoPagina& mp = PosPrinter->ConfigModoPagina;
    // These are the direction numbers of ESC T, mapped case by case so that they do not depend on
    // the enum's values.
    int d = 0;
    switch (mp.Direcao) {
    case dirEsquerdaParaDireita: d = 0; break;
    case dirTopoParaBaixo: d = 3; break;
    case dirDireitaParaEsquerda: d = 2; break;
    case dirBaixoParaTopo: d = 1; break;
    }
    // ESC W takes left, top, width and height in that order, two bytes each with the low byte
    // first: 576 goes as 0x40 0x02.
    return bytes({0x1B, 0x54, d}) + ComandoEspacoEntreLinhas(mp.EspacoEntreLinhas) + bytes({0x1B, 0x57}) +
           LE2(mp.Esquerda) + LE2(mp.Topo) + LE2(mp.Largura) + LE2(mp.Altura);
}

QByteArray TPdvEscPosEpson::ComandoPosicionaModoPagina(QPoint APoint) {
    // ESC $ sets the horizontal position and GS $ the vertical one; the latter works in page mode.
    return bytes({0x1B, 0x24}) + LE2(APoint.x()) + bytes({0x1D, 0x24}) + LE2(APoint.y());
}

QByteArray TPdvEscPosEpson::ComandoCarregaCheque(bool LerCMC7, int SegundosEspera) {
    // Both branches begin with the sheet wait, since ComandoLerCMC7 itself starts with
    // MontarEsperaFolha.
    QByteArray r = LerCMC7 ? ComandoLerCMC7(0) : MontarEsperaFolha(SegundosEspera);
    return r + bytes({0x1D, 0x28, 0x47, 0x02, 0x00, 0x30, 0x04}) + bytes({0x1D, 0x28, 0x47, 0x02, 0x00, 0x54, 0x01});
}

QByteArray TPdvEscPosEpson::ComandoEjetarCheque() {
    // Leaves page mode before the eject command and the form feed, because in page mode a form
    // feed prints the page buffer. Two parts come from Cmd, so a derived set that changes those
    // entries changes this sequence.
    return bytes({0x10, 0x05, 0x03, 0x18}) + Cmd.DesligaModoPagina + bytes({0x1C, 0x61, 0x32}) + Cmd.PuloDePagina;
}

QByteArray TPdvEscPosEpson::ComandoLerCMC7(int SegundosEspera) {
    return MontarEsperaFolha(SegundosEspera) +
           bytes({0x1C, 0x28, 0x66, 0x08, 0x00, 0x00, 0xFF, 0x01, 0x01, 0x02, 0x01, 0x03, 0x00}) +
           bytes({0x1C, 0x61, 0x30, 0x01});
}

QByteArray TPdvEscPosEpson::LeituraCheque() {
    // Asks for the result of the last cheque reading. Three reply forms are accepted: '_' or "7*"
    // followed by a status byte and the data, or data that starts directly with '='. Anything
    // else, an empty reply included, gives an empty result.
    const QByteArray resposta = PosPrinter->TxRx(bytes({0x1C, 0x62}), 0, 2000, true);
    int posStatus = -1;   // 0-based
    qsizetype inicioDados = 0;
    if (resposta.startsWith('_')) {
        posStatus = 1;
        inicioDados = 2;
    } else if (resposta.startsWith("7*")) {
        posStatus = 2;
        inicioDados = 3;
    } else if (!resposta.startsWith('=')) {
        return {};
    }
    if (posStatus >= 0) {
        if (resposta.size() <= posStatus) return {};
        // Bit 5 of the status byte marks a failed reading.
        if (static_cast<quint8>(resposta[posStatus]) & 0x20) return {};
    }
    QByteArray dados = AparaBytes(resposta.mid(inicioDados));
    dados.replace(" ", "");
    // Drops what precedes the first '='; without one the data is kept whole. The reply "_@12 =34
    // 5" has status 0x40, loses its spaces to become "12=345" and returns "=345".
    const qsizetype igual = dados.indexOf('=');
    if (igual >= 0) dados = dados.mid(igual);
    return dados;
}

void TPdvEscPosEpson::LerStatus(TPdvPosPrinterStatus& AStatus) {
    try {
        // Inside the try, so an exception while activating the port also ends as stErroLeitura.
        PosPrinter->setAtivo(true);
        // Every real-time status byte has the same fixed bits: an answer that
        // comes after its wait would be read as the next query's. After a
        // query left unanswered no other is asked.
        bool calada = false;
        // The printer's status answers: the first byte of the wait that is one
        // (an adapter's echo of the query or noise before it passed over). The
        // slip unit's are read as they come.
        auto consultar = [&](const QByteArray& consulta, bool daImpressora = true) -> int {
            if (calada) return -1;
            int b = -1;
            if (daImpressora) {
                b = ConsultarStatusTempoReal(*PosPrinter, consulta, 500);
            } else {
                const QByteArray r = PosPrinter->TxRx(consulta, 1, 500);
                b = r.isEmpty() ? -1 : static_cast<quint8>(r[0]);
            }
            // From here on consultar returns -1 at once. A value of -1 adds no flag, so silence by
            // itself is not reported as an error.
            calada = b < 0;
            return b;
        };
        auto bit = [](int b, int n) { return (b & (1 << n)) != 0; };

        int b = consultar(bytes({0x10, 0x04, 0x01}));
        if (b >= 0) {
            // The drawer bit is inverted: 0x12 means open, 0x16 closed.
            if (!bit(b, 2)) AStatus.incluir(stGavetaAberta);
            if (bit(b, 3)) AStatus.incluir(stOffLine);
            if (bit(b, 5)) AStatus.incluir(stErro);
            if (bit(b, 6)) AStatus.incluir(stImprimindo);
        }
        b = consultar(bytes({0x10, 0x04, 0x02}));
        if (b >= 0) {
            if (bit(b, 2)) AStatus.incluir(stTampaAberta);
            if (bit(b, 3)) AStatus.incluir(stImprimindo);
            if (bit(b, 5)) AStatus.incluir(stSemPapel);
            if (bit(b, 6)) AStatus.incluir(stErro);
        }
        b = consultar(bytes({0x10, 0x04, 0x04}));
        if (b >= 0) {
            // Each paper sensor reports with a pair of bits, and both must be set: 0x1E adds
            // stPoucoPapel, 0x72 adds stSemPapel.
            if (bit(b, 2) && bit(b, 3)) AStatus.incluir(stPoucoPapel);
            if (bit(b, 5) && bit(b, 6)) AStatus.incluir(stSemPapel);
        }
        // Whether there is a slip unit is read from the printer's information
        // (six more queries): not asked of a printer already silent.
        if (!calada && PosPrinter->TemCheque() == 1) {
            b = consultar(bytes({0x10, 0x04, 0x05}), false);
            if (b >= 0) {
                // In both slip answers bits 2, 5 and 6 add their flag when clear, bit 3 when set.
                if (!bit(b, 2)) AStatus.incluir(stSlip);
                if (bit(b, 3)) AStatus.incluir(stAguardandoSlip);
                if (!bit(b, 5)) AStatus.incluir(stTOF);
                if (!bit(b, 6)) AStatus.incluir(stBOF);
            }
            b = consultar(bytes({0x10, 0x04, 0x08, 0x01}), false);
            if (b >= 0) {
                if (!bit(b, 2)) AStatus.incluir(stMICR);
                if (bit(b, 3)) AStatus.incluir(stAguardandoSlip);
                if (!bit(b, 5)) AStatus.incluir(stTOF);
                if (!bit(b, 6)) AStatus.incluir(stBOF);
            }
        }
    } catch (const std::exception&) {
        // Flags gathered before the exception stay in AStatus beside this one.
        AStatus.incluir(stErroLeitura);
    }
}

void TPdvEscPosEpson::AdicionarInfo(QString& Info, const QString& Chave, const QByteArray& Valor) {
    // Trimming comes first, so the '_' that heads a reply is at index 0 and the closing NUL is
    // gone: "_TM" plus NUL becomes "TM".
    QByteArray v = AparaBytes(Valor);
    if (v.startsWith('_')) v.remove(0, 1);
    Info += Chave + QLatin1Char('=') + QString::fromLatin1(v) + QStringLiteral("\r\n");
}

// Collects one "key=value" line per answer. Only the serial number tolerates exceptions; one
// thrown by another query leaves the method and keeps the previous FInfo, which is replaced at the
// end.
QString TPdvEscPosEpson::LerInfo() {
    QString info;
    AdicionarInfo(info, QStringLiteral("Fabricante"), PosPrinter->TxRx(bytes({0x1D, 0x49, 0x42}), 0, 500, true));
    AdicionarInfo(info, QStringLiteral("Firmware"), PosPrinter->TxRx(bytes({0x1D, 0x49, 0x41}), 0, 500, true));
    AdicionarInfo(info, QStringLiteral("Modelo"), PosPrinter->TxRx(bytes({0x1D, 0x49, 0x43}), 0, 500, true));

    QByteArray serial;
    try {
        serial = PosPrinter->TxRx(bytes({0x1D, 0x49, 0x44}), 0, 500, true);
    } catch (const std::exception&) {
    }
    // A second try with TxRx's last argument false, for when the first gave nothing or threw. If
    // this one fails too, the Serial line is left out.
    if (serial.isEmpty()) {
        try {
            serial = PosPrinter->TxRx(bytes({0x1D, 0x49, 0x44}), 0, 500, false);
        } catch (const std::exception&) {
        }
    }
    if (!serial.isEmpty()) AdicionarInfo(info, QStringLiteral("Serial"), serial);

    const QByteArray capacidades = PosPrinter->TxRx(bytes({0x1D, 0x49, 0x32}), 1, 500);
    if (!capacidades.isEmpty()) {
        const int b = static_cast<quint8>(capacidades[0]);
        // Turns one bit of the answer into "1" or "0": a byte of 0x02 gives Guilhotina=1 and
        // Autenticacao=0.
        auto valor = [&](int n) { return QByteArray((b & (1 << n)) ? "1" : "0"); };
        AdicionarInfo(info, QStringLiteral("Guilhotina"), valor(1));
        AdicionarInfo(info, QStringLiteral("Cheque"), valor(3));
        AdicionarInfo(info, QStringLiteral(" MICR"), valor(3));
        AdicionarInfo(info, QStringLiteral("Autenticacao"), valor(6));
    }
    FInfo = info;
    return info;
}

// Called before the GS ( L logo commands, which send both codes unconverted. The character '1'
// (49) is therefore valid here and the byte 1 is not, unlike in the legacy commands.
void TPdvEscPosEpson::ChecarKeyCodes() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    if (logo.KeyCode1 < 32 || logo.KeyCode1 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode1 deve estar entre 32 a 126"));
    if (logo.KeyCode2 < 32 || logo.KeyCode2 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode2 deve estar entre 32 a 126"));
}

QByteArray TPdvEscPosEpson::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) {
    if (PosPrinter->ConfigLogo.KeyCode2 == 0) return MontarImagemColunas(*this, RasterStr, AWidth, AHeight);
    // Function 112 puts the raster in the print buffer and function 50, appended below, prints it.
    // The length includes ten parameter bytes: 384 x 100 dots are 4800 bytes, announced as 4810.
    // No key code is sent, so none is checked.
    const QByteArray dados = bytes({0x30, 0x70, 0x30, 0x01, 0x01, 0x31}) + LE2(AWidth) + LE2(AHeight) + RasterStr;
    return prefixoGraficos(dados) + bytes({0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
}

QByteArray TPdvEscPosEpson::ComandoLogo() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    if (logo.KeyCode2 == 0) {
        // FS p can only double each axis, so any factor above 1 counts as 2: factors 3 and 1 give
        // mode 1, 2 and 2 give mode 3.
        const int m = (logo.FatorX > 1 ? 1 : 0) + (logo.FatorY > 1 ? 2 : 0);
        return bytes({0x1C, 0x70, ConverterKeyCode(logo.KeyCode1), m});
    }
    ChecarKeyCodes();
    return bytes({0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, logo.KeyCode1, logo.KeyCode2, logo.FatorX, logo.FatorY});
}

QByteArray TPdvEscPosEpson::ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    if (logo.KeyCode2 == 0) return MontarGravarLogoLegado(RasterStr, AWidth, AHeight, logo.KeyCode1);
    ChecarKeyCodes();
    const QByteArray dados = bytes({0x30, 0x43, 0x30, logo.KeyCode1, logo.KeyCode2, 0x01}) + LE2(AWidth) +
                             LE2(AHeight) + bytes({0x31}) + RasterStr + bytes({0x01});
    return prefixoGraficos(dados);
}

QByteArray TPdvEscPosEpson::ComandoApagarLogo() {
    const TPdvConfigLogo& logo = PosPrinter->ConfigLogo;
    // Legacy mode erases by storing a blank 1 x 1 image over the logo, so the key code limit of
    // MontarGravarLogoLegado applies here too.
    if (logo.KeyCode2 == 0) return MontarGravarLogoLegado(QByteArray(1, '\0'), 1, 1, logo.KeyCode1);
    ChecarKeyCodes();
    return bytes({0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, logo.KeyCode1, logo.KeyCode2});
}
