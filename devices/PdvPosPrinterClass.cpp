/*
 * Default behaviour of a printer command set, with the helpers that build its bytes and turn
 * pictures into printer dots. Commands held in Cmd are combined with parameters and returned as
 * byte strings; no method here sends them to a device. Where there is no generic command, a method
 * returns empty bytes, false or its own input. Image printing takes two steps: a converter fills
 * width, height and raster, then ComandoImprimirImagemRasterStr turns them into a command. The
 * three converters share one raster format: rows from top to bottom, (width + 7) / 8 bytes each,
 * leftmost dot in the highest bit, 1 for black.
 */
#include "devices/PdvPosPrinterClass.h"

#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <cmath>

#include "devices/PdvPosPrinter.h"

// The enum value is the index into the table, so the names must stay in the enum's order and
// ppExterno must stay last. A value outside the table comes back as its number, for example "99".
QString nomeDoModelo(TPdvPosPrinterModelo m) {
    static const char* const nomes[] = {"ppTexto",     "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
                                        "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos",   "ppEscPosStar", "ppEscZJiang",
                                        "ppEscGPrinter", "ppEscDatecs",  "ppExterno"};
    const int i = static_cast<int>(m);
    return (i >= 0 && i <= ppExterno) ? QString::fromLatin1(nomes[i]) : QString::number(i);
}

// Same scheme as nomeDoModelo: the table follows the enum's order, stBOF closes it, and an unknown
// value is returned as digits.
QString nomeDoStatus(TPdvPosTipoStatus s) {
    static const char* const nomes[] = {"stErro",        "stApenasEscrita", "stPoucoPapel", "stSemPapel", "stGavetaAberta",
                                        "stImprimindo",  "stOffLine",       "stTampaAberta", "stErroLeitura", "stSlip",
                                        "stMICR",        "stAguardandoSlip", "stTOF",       "stBOF"};
    const int i = static_cast<int>(s);
    return (i >= 0 && i <= stBOF) ? QString::fromLatin1(nomes[i]) : QString::number(i);
}

// Empties the commands in the list, which marks them as not available, and gives the two paper
// feeds their ASCII defaults, LF and FF. A new command field has to join this list, or its old
// value survives a Clear.
void TPdvPosComandos::Clear() {
    for (QByteArray* c : {&Zera, &EspacoEntreLinhas, &EspacoEntreLinhasPadrao, &LigaNegrito, &DesligaNegrito,
                          &LigaExpandido, &DesligaExpandido, &LigaAlturaDupla, &DesligaAlturaDupla, &LigaSublinhado,
                          &DesligaSublinhado, &LigaItalico, &DesligaItalico, &LigaCondensado, &DesligaCondensado,
                          &LigaInvertido, &DesligaInvertido, &FonteNormal, &FonteA, &FonteB, &AlinhadoEsquerda,
                          &AlinhadoDireita, &AlinhadoCentro, &Beep, &CorteTotal, &CorteParcial, &LigaModoPagina,
                          &DesligaModoPagina, &ImprimePagina})
        c->clear();
    PuloDeLinha = QByteArray(1, '\x0A');
    PuloDePagina = QByteArray(1, '\x0C');
}

// Keeps the low eight bits of each value, so 255 and -1 both give the byte FF.
QByteArray bytes(std::initializer_list<int> valores) {
    QByteArray r;
    r.reserve(static_cast<qsizetype>(valores.size()));
    for (int v : valores) r.append(static_cast<char>(v & 0xFF));
    return r;
}

// Low byte first: 384 (0x0180) gives 80 01. Bits above the sixteenth are dropped, so 65536 gives
// 00 00.
QByteArray LE2(int valor) {
    return bytes({valor & 0xFF, (valor >> 8) & 0xFF});
}

QByteArray LE4(qint64 valor) {
    return bytes({static_cast<int>(valor & 0xFF), static_cast<int>((valor >> 8) & 0xFF),
                  static_cast<int>((valor >> 16) & 0xFF), static_cast<int>((valor >> 24) & 0xFF)});
}

// Keeps a plain pointer to the owner. ComandoInicializa reads its settings through it, so it must
// be valid by then.
TPdvPosPrinterClass::TPdvPosPrinterClass(TPdvPosPrinter* AOwner) : PosPrinter(AOwner) {}

TPdvPosPrinterClass::~TPdvPosPrinterClass() = default;

void TPdvPosPrinterClass::AntesDecodificar(QByteArray&) {}
void TPdvPosPrinterClass::AdicionarBlocoResposta(const QByteArray&) {}
void TPdvPosPrinterClass::DepoisDecodificar(QByteArray&) {}

// False means the tag was not translated here; the output argument is left as it came.
bool TPdvPosPrinterClass::TraduzirTag(const QByteArray&, QByteArray&) {
    return false;
}

bool TPdvPosPrinterClass::TraduzirTagBloco(const QByteArray&, const QByteArray&, QByteArray&) {
    return false;
}

// Without a bar-code command the code itself is returned, so its characters stay in the output as
// text.
QByteArray TPdvPosPrinterClass::ComandoCodBarras(const QByteArray&, const QByteArray& ACodigo) {
    return ACodigo;
}

QByteArray TPdvPosPrinterClass::ComandoQrCode(const QByteArray& ACodigo) {
    return ACodigo;
}

// Zero selects the printer's default spacing. Other values are appended as one raw byte, so 30
// adds 1E; if the set has no spacing command, nothing is returned, as a lone parameter byte would
// be taken for text.
QByteArray TPdvPosPrinterClass::ComandoEspacoEntreLinhas(quint8 Espacos) {
    if (Espacos == 0) return Cmd.EspacoEntreLinhasPadrao;
    if (Cmd.EspacoEntreLinhas.isEmpty()) return {};
    return Cmd.EspacoEntreLinhas + QByteArray(1, static_cast<char>(Espacos));
}

QByteArray TPdvPosPrinterClass::ComandoPaginaCodigo(TPdvPosPaginaCodigo) {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoGaveta(int) {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoInicializa() {
    return ComandoEspacoEntreLinhas(PosPrinter->EspacoEntreLinhas) + ComandoPaginaCodigo(PosPrinter->PaginaDeCodigo);
}

// Each fed line holds one space before the line feed, so it is not an empty line: 2 gives space,
// LF, space, LF with the default feed. Zero or a negative count gives no bytes.
QByteArray TPdvPosPrinterClass::ComandoPuloLinhas(int NLinhas) {
    QByteArray r;
    for (int i = 0; i < NLinhas; ++i) r += ' ' + Cmd.PuloDeLinha;
    return r;
}

// Picks the on or off command of a style; the result is empty when the set does not define it.
// Font B has no off command of its own: turning it off selects font A.
QByteArray TPdvPosPrinterClass::ComandoFonte(TPdvPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
    case ftCondensado: return Ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
    case ftExpandido: return Ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
    case ftNegrito: return Ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
    case ftSublinhado: return Ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
    case ftInvertido: return Ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
    case ftItalico: return Ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
    case ftAlturaDupla: return Ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
    case ftFonteB: return Ligar ? Cmd.FonteB : Cmd.FonteA;
    // The normal font has no on/off pair, so it falls through to the empty result.
    case ftNormal: break;
    }
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoConfiguraModoPagina() {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoPosicionaModoPagina(QPoint) {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoCarregaCheque(bool, int) {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoEjetarCheque() {
    return {};
}

void TPdvPosPrinterClass::Configurar() {}

void TPdvPosPrinterClass::LerStatus(TPdvPosPrinterStatus&) {}

QString TPdvPosPrinterClass::LerInfo() {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoLerCMC7(int) {
    return {};
}

QByteArray TPdvPosPrinterClass::LeituraCheque() {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoImprimirImagemRasterStr(const QByteArray&, int, int) {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoLogo() {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoGravarLogoRasterStr(const QByteArray&, int, int) {
    return {};
}

QByteArray TPdvPosPrinterClass::ComandoApagarLogo() {
    return {};
}

// A missing or unreadable file raises an exception in the converter. A blank name does not: it
// goes on as an empty raster of size 0 by 0, which an override of the raster command must accept.
QByteArray TPdvPosPrinterClass::ComandoImprimirImagemArquivo(const QString& ArquivoImagem) {
    int largura = 0, altura = 0;
    QByteArray raster;
    ArquivoImagemToRasterStr(ArquivoImagem, largura, raster, altura);
    return ComandoImprimirImagemRasterStr(raster, largura, altura);
}

// Reads from the stream's current position to its end, so the stream must be open and placed at
// the start of the BMP. Unlike the file variant, it takes one-bit bitmaps and no other format.
QByteArray TPdvPosPrinterClass::ComandoImprimirImagemStream(QIODevice& AStream) {
    int largura = 0, altura = 0;
    QByteArray raster;
    BitmapMonocromaticoToRasterStr(AStream.readAll(), largura, raster, altura);
    return ComandoImprimirImagemRasterStr(raster, largura, altura);
}

namespace {

// Keeps the bits of a row's last byte that lie inside the image width.
void limparBitsDeSobra(QByteArray& linha, int largura) {
    // Number of unused low bits in the last byte. A width of 10 leaves 6, so the mask keeps the
    // top two bits (C0); the outer % 8 turns the 8 of a full byte into 0.
    const int sobra = (8 - largura % 8) % 8;
    if (sobra && !linha.isEmpty()) linha[linha.size() - 1] = static_cast<char>(linha.back() & (0xFF << sobra));
}

}  // namespace

void TPdvPosPrinterClass::ArquivoImagemToRasterStr(const QString& ArquivoImagem, int& AWidth, QByteArray& RasterStr,
                                                   int& AHeight) {
    // The outputs are reset before any check, so a blank name or an exception leaves an empty
    // image and not the caller's old values.
    AWidth = 0;
    AHeight = 0;
    RasterStr.clear();
    if (ArquivoImagem.trimmed().isEmpty()) return;
    if (!QFileInfo::exists(ArquivoImagem))
        throw EPosPrinterException(QStringLiteral("Arquivo: ") + ArquivoImagem + QStringLiteral(" não encontrado"));

    QImage imagem;
    if (!imagem.load(ArquivoImagem))
        throw EPosPrinterException(QStringLiteral("Arquivo: ") + ArquivoImagem +
                                   QStringLiteral(" não é uma imagem válida"));
    AWidth = imagem.width();
    AHeight = imagem.height();
    // Rounds up to whole bytes: 10 pixels need 2.
    const int bytesPorLinha = (AWidth + 7) / 8;
    RasterStr.reserve(bytesPorLinha * AHeight);

    // Every pixel by its colour (a one-bit bitmap by its palette entry), so
    // black gives 1 whatever order the palette has.
    for (int y = 0; y < AHeight; ++y) {
        QByteArray linha(bytesPorLinha, '\0');
        for (int x = 0; x < AWidth; ++x) {
            const QRgb p = imagem.pixel(x, y);
            // Weighted brightness from 0 to 255, with 127 as the last value printed black. Pure
            // blue gives 28 and prints; pure green gives 150 and stays white. Alpha plays no part.
            const long luminancia = std::lround(0.30 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p));
            // Pixel 10 sets bit 0x20 of byte 1.
            if (luminancia <= 127) linha[x / 8] = static_cast<char>(linha[x / 8] | (0x80 >> (x % 8)));
        }
        RasterStr += linha;
    }
}

// Reads the headers by hand, checks them before touching the pixels, then copies the rows in
// printer order. Anything but a one-bit bitmap with a positive size raises an exception.
void TPdvPosPrinterClass::BitmapMonocromaticoToRasterStr(const QByteArray& Bmp, int& AWidth, QByteArray& RasterStr,
                                                         int& AHeight) {
    const EPosPrinterException naoMonocromatica(QStringLiteral("Imagem não é BMP Monocromática"));
    // Little-endian read. The casts to quint8 stop a byte such as 0x80 from being sign-extended.
    // There is no bounds check here, so the size tests must come before each use.
    auto u16 = [&](int pos) { return static_cast<quint8>(Bmp[pos]) | (static_cast<quint8>(Bmp[pos + 1]) << 8); };
    auto i32 = [&](int pos) {
        return static_cast<qint32>(static_cast<quint32>(u16(pos)) | (static_cast<quint32>(u16(pos + 2)) << 16));
    };
    // 26 bytes reach the end of the short header's bit count, at offsets 24 and 25. The longer
    // header keeps it at 28 and 29, hence the second test for 30.
    if (Bmp.size() < 26 || !Bmp.startsWith("BM")) throw naoMonocromatica;
    const qint32 inicioDados = i32(10);
    const qint32 tamanhoCabecalho = i32(14);
    int bitsPorPixel;
    if (tamanhoCabecalho == 12) {   // OS/2 header: 16-bit sizes
        AWidth = u16(18);
        AHeight = static_cast<qint16>(u16(20));
        bitsPorPixel = u16(24);
    } else {
        if (Bmp.size() < 30) throw naoMonocromatica;
        AWidth = i32(18);
        AHeight = i32(22);
        bitsPorPixel = u16(28);
    }
    if (bitsPorPixel != 1) throw naoMonocromatica;
    // A negative height marks a BMP stored top to bottom. It is refused, because the copy below
    // assumes rows stored bottom to top.
    if (AHeight <= 0)
        throw EPosPrinterException(QStringLiteral("Altura do Bitmap [%1] inválida").arg(AHeight));
    if (AWidth <= 0) throw naoMonocromatica;

    const int bytesPorLinha = (AWidth + 7) / 8;
    const qint64 passo = ((static_cast<qint64>(AWidth) + 31) / 32) * 4;   // BMP rows are padded to 4 bytes
    // Computed in 64 bits so that large header sizes cannot wrap round and pass. For a width of
    // 33, a row has 5 useful bytes but takes up 8 in the file.
    if (inicioDados < 0 || inicioDados + passo * AHeight > Bmp.size()) throw naoMonocromatica;

    // The usual palette has black first, so the bits are inverted to make black
    // 1; a palette with white first is taken as it is.
    bool inverter = true;
    const int tamanhoCor = tamanhoCabecalho == 12 ? 3 : 4;
    const qint64 paleta = 14 + static_cast<qint64>(tamanhoCabecalho);
    // The palette is read if both entries fit between the header and the pixel data; the size test
    // above then keeps them inside the buffer. Otherwise the usual inversion stays.
    if (tamanhoCabecalho > 0 && paleta + 2 * tamanhoCor <= inicioDados) {
        auto luminancia = [&](qint64 pos) {   // BGR
            return 0.11 * static_cast<quint8>(Bmp[pos]) + 0.59 * static_cast<quint8>(Bmp[pos + 1]) +
                   0.30 * static_cast<quint8>(Bmp[pos + 2]);
        };
        // Equal entries count as black first.
        inverter = luminancia(paleta) <= luminancia(paleta + tamanhoCor);
    }

    RasterStr.clear();
    RasterStr.reserve(bytesPorLinha * AHeight);
    for (int y = 0; y < AHeight; ++y) {   // the file keeps the rows bottom to top
        // With 3 rows, y = 0 reads file row 2 and y = 2 reads file row 0.
        const qint64 origem = inicioDados + passo * (AHeight - 1 - y);
        QByteArray linha(bytesPorLinha, '\0');
        for (int i = 0; i < bytesPorLinha; ++i)
            linha[i] = static_cast<char>(inverter ? ~Bmp[origem + i] : Bmp[origem + i]);
        // Inversion turns zero padding bits into ones, which would print as black dots at the
        // right edge.
        limparBitsDeSobra(linha, AWidth);
        RasterStr += linha;
    }
}

// Turns lines of text into dots: "1" is black, any other character white. The longest line sets
// the width and shorter ones are filled with white on the right. "0110" over "1" gives width 4,
// height 2 and the bytes 60 80.
void TPdvPosPrinterClass::AsciiArtToRasterStr(const QByteArray& AsciiArt, int& AWidth, QByteArray& RasterStr,
                                              int& AHeight) {
    QList<QByteArray> linhas;
    // CR becomes LF, so CR LF yields an extra empty line, which is dropped below like any blank
    // one. The copy is needed because replace changes the array in place.
    for (const QByteArray& l : QByteArray(AsciiArt).replace('\r', '\n').split('\n')) {
        // Trimming also removes leading spaces, so a white left margin has to be drawn with a
        // visible character such as "0".
        const QByteArray t = l.trimmed();
        if (!t.isEmpty()) linhas << t;
    }
    AWidth = 0;
    for (const QByteArray& l : linhas) AWidth = std::max(AWidth, static_cast<int>(l.size()));
    AHeight = static_cast<int>(linhas.size());
    RasterStr.clear();
    const int bytesPorLinha = (AWidth + 7) / 8;
    for (const QByteArray& l : linhas) {
        QByteArray linha(bytesPorLinha, '\0');
        for (int x = 0; x < l.size(); ++x)
            if (l[x] == '1') linha[x / 8] = static_cast<char>(linha[x / 8] | (0x80 >> (x % 8)));
        RasterStr += linha;
    }
}
