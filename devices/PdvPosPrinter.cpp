/*
 * Turns text with formatting tags into printer bytes and sends them through the device. Imprimir
 * joins the buffered lines with its own text, encodes them, unifies line breaks, decodes tags and
 * calls EnviarStringDevice, which opens the port and puts the initialisation command in front when
 * it is due. Queries go through TxRx instead. posPrinter_ points at the current command set,
 * either owned here or supplied from outside, and the activation, initialisation and capability
 * fields must be reset together when the connection changes.
 */
#include "devices/PdvPosPrinter.h"
#include "devices/TextoNaBobina.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <array>

#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "devices/PdvEscBematech.h"
#include "devices/PdvEscCustomPos.h"
#include "devices/PdvEscDaruma.h"
#include "devices/PdvEscDatecs.h"
#include "devices/PdvEscDiebold.h"
#include "devices/PdvEscElgin.h"
#include "devices/PdvEscEpsonP2.h"
#include "devices/PdvEscGPrinter.h"
#include "devices/PdvEscPosEpson.h"
#include "devices/PdvEscPosHook.h"
#include "devices/PdvEscPosStar.h"
#include "devices/PdvEscZJiang.h"

// ---------------------------------------------------------------------------
// Code pages

namespace {

using TabelaPagina = std::array<char16_t, 128>;   // characters of bytes 80..FF

// In these tables the position is the byte: entry i is the character of byte 0x80 + i. An entry
// left out would still compile, shift the ones after it by one byte and leave a zero at the end.
constexpr TabelaPagina cp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr TabelaPagina cp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

constexpr TabelaPagina cp852 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE,
    0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, 0x015B, 0x00D6,
    0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D,
    0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C,
    0x2588, 0x2584, 0x0162, 0x016E, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0};

constexpr TabelaPagina cp860 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E3, 0x00E0, 0x00C1, 0x00E7, 0x00EA, 0x00CA, 0x00E8, 0x00CD, 0x00D4,
    0x00EC, 0x00C3, 0x00C2, 0x00C9, 0x00C0, 0x00C8, 0x00F4, 0x00F5, 0x00F2, 0x00DA, 0x00F9, 0x00CC, 0x00D5,
    0x00DC, 0x00A2, 0x00A3, 0x00D9, 0x20A7, 0x00D3, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00D2, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

using MapaPagina = QHash<char16_t, char>;

// Turns a table round, from character to byte: index 0 gives 0x80 and index 127 gives 0xFF. If a
// character appeared twice, the later byte would win.
MapaPagina inverter(const TabelaPagina& t) {
    MapaPagina m;
    for (int i = 0; i < 128; ++i) m.insert(t[static_cast<size_t>(i)], static_cast<char>(0x80 + i));
    return m;
}

// Gets the page by decoding the 128 high bytes in order, so it agrees with fromWindows1252. This
// relies on one character coming back per byte, because the index is turned back into the byte.
MapaPagina mapa1252() {
    QByteArray altos;
    for (int b = 0x80; b <= 0xFF; ++b) altos.append(static_cast<char>(b));
    const QString s = fromWindows1252(altos);
    MapaPagina m;
    for (int i = 0; i < s.size(); ++i) m.insert(s[i].unicode(), static_cast<char>(0x80 + i));
    return m;
}

const MapaPagina& mapaDa(TPdvPosPaginaCodigo p) {
    // Built once, at the first call, and then shared, so the returned reference stays valid until
    // the program ends.
    static const MapaPagina m437 = inverter(cp437), m850 = inverter(cp850), m852 = inverter(cp852),
                            m860 = inverter(cp860), m1252 = mapa1252();
    switch (p) {
    case pc437: return m437;
    case pc852: return m852;
    case pc860: return m860;
    case pc1252: return m1252;
    // Page 850 and values without a case of their own use the 850 map.
    default: return m850;
    }
}

// Gives one byte per character, with a surrogate pair counting as one, so columns can be counted
// on the result. It tries ASCII, then the page, then the base letter, and ends with a question
// mark. For example «ã» (U+00E3) is entry 4 of the 860 table and becomes 0x84, while the 437 table
// lacks it and it becomes a plain «a».
QByteArray codificarComTabela(const QString& texto, const MapaPagina& mapa) {
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.unicode() < 0x80) {
            r.append(static_cast<char>(c.unicode()));
            continue;
        }
        // Both halves of the pair are consumed here; otherwise one symbol would print as two
        // question marks.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            r.append('?');
            ++i;
            continue;
        }
        auto achado = mapa.constFind(c.unicode());
        if (achado != mapa.constEnd()) {
            r.append(*achado);
            continue;
        }
        // The nearest character: the letter without its accent, when the page has it.
        const QString decomposto = c.decomposition();
        if (!decomposto.isEmpty()) {
            // Just the first character of the decomposition is used, which keeps the result at one
            // byte; the combining mark is dropped.
            const QChar base = decomposto[0];
            if (base.unicode() < 0x80) {
                r.append(static_cast<char>(base.unicode()));
                continue;
            }
            // The base can itself be accented: U+01D6 decomposes to «ü» and a macron, and «ü» is
            // entry 1 of the 437 table, so it becomes 0x81.
            achado = mapa.constFind(base.unicode());
            if (achado != mapa.constEnd()) {
                r.append(*achado);
                continue;
            }
        }
        r.append('?');
    }
    return r;
}

// pcNone: accented Windows-1252 letters become plain ones.
char dobrar(quint8 b) {
    // The tests run upwards and each relies on the ones before it, so their order matters: 227
    // passes the capitals and stops at 230, giving «a». Bytes below 192 come back unchanged, and
    // the caller blanks those that are not printable.
    if (b < 192) return static_cast<char>(b);
    if (b <= 198) return 'A';
    if (b == 199) return 'C';
    if (b <= 203) return 'E';
    if (b <= 207) return 'I';
    if (b == 208) return 'D';
    if (b == 209) return 'N';
    if (b <= 214) return 'O';
    if (b == 215) return 'x';
    if (b == 216) return '0';
    if (b <= 220) return 'U';
    if (b == 221) return 'Y';
    if (b == 222) return 'b';
    if (b == 223) return 'B';
    if (b <= 230) return 'a';
    if (b == 231) return 'c';
    if (b <= 235) return 'e';
    if (b <= 239) return 'i';
    if (b == 240) return 'o';
    if (b == 241) return 'n';
    if (b <= 246) return 'o';
    if (b == 247) return '/';
    if (b == 248) return '0';
    if (b <= 252) return 'u';
    if (b == 254) return 'b';
    return 'y';   // 253, 255
}

}  // namespace

QByteArray CodificarPaginaDeCodigo(const QString& AOriginal, TPdvPosPaginaCodigo APagina) {
    // A letter stored decomposed («a» and its combining tilde) is the page's
    // own letter, not «a?»; the tags count the columns on these bytes.
    const QString ATexto = APagina == pcUTF8 ? AOriginal.normalized(QString::NormalizationForm_C)
                                             : textoComoImpresso(AOriginal);
    QByteArray r;
    switch (APagina) {
    case pcNone: {
        r = toWindows1252(ATexto);
        for (char& c : r) {
            const char d = dobrar(static_cast<quint8>(c));
            const quint8 u = static_cast<quint8>(d);
            // Backspace, line feed, carriage return and 32 to 126 remain; the rest becomes a
            // blank, so the length does not change. An ESC byte written in the text is blanked as
            // well, which is why commands have to be added after this encoding.
            c = (u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126)) ? d : ' ';
        }
        return r;
    }
    case pcUTF8: r = ATexto.toUtf8(); break;
    default: r = codificarComTabela(ATexto, mapaDa(APagina)); break;
    }
    // Text ends at the first zero byte: «AB», a zero and «CD» leave «AB». The pcNone branch has
    // returned before this, with its zeros already turned into blanks.
    const qsizetype nul = r.indexOf('\0');
    if (nul >= 0) r.truncate(nul);
    return r;
}

// Makes bytes readable in the log: named control codes by name, printable ASCII as it is and other
// bytes in decimal. ESC followed by «@» gives «[ESC]@», and byte 200 gives «[200]».
QString TraduzirBytesLog(const QByteArray& dados) {
    QString r;
    r.reserve(dados.size());
    for (char ch : dados) {
        // char may be signed; without the cast, high bytes would be negative and print as negative
        // numbers.
        const quint8 b = static_cast<quint8>(ch);
        const char* nome = nullptr;
        switch (b) {
        case 0: nome = "[NUL]"; break;
        case 1: nome = "[SOH]"; break;
        case 2: nome = "[STX]"; break;
        case 3: nome = "[ETX]"; break;
        case 5: nome = "[ENQ]"; break;
        case 6: nome = "[ACK]"; break;
        case 8: nome = "[BS]"; break;
        case 9: nome = "[TAB]"; break;
        case 10: nome = "[LF]"; break;
        case 12: nome = "[FF]"; break;
        case 13: nome = "[CR]"; break;
        case 17: nome = "[WAK]"; break;
        case 21: nome = "[NAK]"; break;
        case 27: nome = "[ESC]"; break;
        case 28: nome = "[FS]"; break;
        case 29: nome = "[GS]"; break;
        default: break;
        }
        if (nome)
            r += QLatin1String(nome);
        else if (b >= 32 && b <= 126)
            r += QLatin1Char(static_cast<char>(b));
        else
            r += QLatin1Char('[') + QString::number(b) + QLatin1Char(']');
    }
    return r;
}

// ---------------------------------------------------------------------------
// Cheque layouts and the buffer

TPdvPosCheques::TPdvPosCheques() : fileName_(caminhoNaInstalacao(QStringLiteral("PdvPosCheque.ini"))) {}

// A missing file is refused before anything changes, so the former name stays in use. An empty
// name is accepted without the check. Giving the current name again returns early and leaves
// Loaded as it was.
void TPdvPosCheques::setFileName(const QString& nome) {
    if (nome == fileName_) return;
    if (!nome.isEmpty() && !QFileInfo::exists(nome))
        throw EPosPrinterException(QStringLiteral("Arquivo: ") + nome + QStringLiteral(" não encontrado"));
    fileName_ = nome;
    Loaded = false;
}

void TPdvPosBuffer::Add(const QString& linha) {
    linhas_ << linha;
    // Inside the printer component this notification may print and empty the buffer before Add
    // returns, so callers must not count on the line still being there.
    alterado();
}

void TPdvPosBuffer::AddStrings(const QStringList& linhas) {
    // The lines go in together with a single notification: with a limit of 10, adding 25 lines to
    // an empty buffer leads to one print of 25.
    linhas_ << linhas;
    alterado();
}

// Splits at CR LF, a lone CR or a lone LF. «a», CR LF, «b», LF gives two lines, as a final break
// adds no empty one, while two breaks in a row do give an empty line between them. The
// notification is sent even when the text is empty.
void TPdvPosBuffer::setText(const QString& texto) {
    linhas_.clear();
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    while (inicio < n) {
        qsizetype fim = inicio;
        while (fim < n && texto[fim] != QLatin1Char('\n') && texto[fim] != QLatin1Char('\r')) ++fim;
        linhas_ << texto.mid(inicio, fim - inicio);
        if (fim < n && texto[fim] == QLatin1Char('\r')) ++fim;
        if (fim < n && texto[fim] == QLatin1Char('\n')) ++fim;
        inicio = fim;
    }
    alterado();
}

// Each line ends in CR LF, the last one included, so setText on the result gives the same lines
// back, provided that no line holds a break itself.
QString TPdvPosBuffer::Text() const {
    QString r;
    for (const QString& l : linhas_) r += l + QStringLiteral("\r\n");
    return r;
}

void TPdvPosBuffer::Clear() {
    // Clearing an empty buffer sends no notification.
    if (linhas_.isEmpty()) return;
    linhas_.clear();
    alterado();
}

void TPdvPosBuffer::alterado() {
    if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------
// The component

TPdvPosPrinter::TPdvPosPrinter()
    : device_(std::make_unique<TPdvDevice>()),
      tagProcessor_(std::make_unique<TPdvTagProcessor>()),
      cheques_(std::make_unique<TPdvPosCheques>()) {
    device_->Hardware = TPdvHardware::ImpressoraRecibo;
    // A plain text set is in place from the start, so posPrinter_ can be used before a model is
    // chosen.
    comandosProprios_ = criarComandos(ppTexto);
    posPrinter_ = comandosProprios_.get();
    // The clock and the pause are replaceable functions, so the waits and log times in this
    // component can be controlled from outside.
    Agora = [] { return QDateTime::currentDateTime(); };
    Dormir = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    // These callbacks hold the address of this object, which therefore must not move while they
    // are set.
    Buffer.OnChange = [this] { BufferAlterado(); };
    tagProcessor_->OnTraduzirTag = [this](const QByteArray& t, QByteArray& r) { AoTraduzirTag(t, r); };
    tagProcessor_->OnTraduzirTagBloco = [this](const QByteArray& t, const QByteArray& c, QByteArray& r) {
        AoTraduzirTagBloco(t, c, r);
    };
    tagProcessor_->OnAdicionarBlocoResposta = [this](const QByteArray& c) { AoAdicionarBlocoResposta(c); };
    RegistrarTags();
}

TPdvPosPrinter::~TPdvPosPrinter() {
    try {
        // Shutting the hook down may throw, which must not leave a destructor.
        RemoverHook();
    } catch (...) {
    }
    // The callback points at this object, so it is detached before the members are destroyed.
    Buffer.OnChange = nullptr;
}

// Creates the command set for a model, with this component as its owner for settings. Values
// without a case, ppTexto among them, get the plain base set.
std::unique_ptr<TPdvPosPrinterClass> TPdvPosPrinter::criarComandos(TPdvPosPrinterModelo modelo) {
    switch (modelo) {
    case ppEscPosEpson: return std::make_unique<TPdvEscPosEpson>(this);
    case ppEscBematech: return std::make_unique<TPdvEscBematech>(this);
    case ppEscDaruma: return std::make_unique<TPdvEscDaruma>(this);
    case ppEscVox: return std::make_unique<TPdvEscElgin>(this);
    case ppEscDiebold: return std::make_unique<TPdvEscDiebold>(this);
    case ppEscEpsonP2: return std::make_unique<TPdvEscEpsonP2>(this);
    case ppCustomPos: return std::make_unique<TPdvEscCustomPos>(this);
    case ppEscPosStar: return std::make_unique<TPdvEscPosStar>(this);
    case ppEscZJiang: return std::make_unique<TPdvEscZJiang>(this);
    case ppEscGPrinter: return std::make_unique<TPdvEscGPrinter>(this);
    case ppEscDatecs: return std::make_unique<TPdvEscDatecs>(this);
    default: break;
    }
    auto texto = std::make_unique<TPdvPosPrinterClass>(this);
    // With both ratios at 1, condensed and expanded lines count the same columns as normal ones.
    texto->RazaoColunaFonte.Condensada = 1.0;
    texto->RazaoColunaFonte.Expandida = 1.0;
    return texto;
}

// Changes the command set. An active printer is deactivated first and stays inactive, so the
// caller has to activate it again.
void TPdvPosPrinter::setModelo(TPdvPosPrinterModelo Value) {
    if (Value == modelo_) return;
    if (ativo_) Desativar();
    Log(QStringLiteral("SetModelo(") + nomeDoModelo(Value) + QLatin1Char(')'));
    // Checked before the current set is released, so that a refusal leaves posPrinter_ pointing at
    // a live object.
    if (Value == ppExterno && !modeloExterno_)
        throw EPosPrinterException(QStringLiteral("Nenhum Modelo Externo atribuído"));

    // posPrinter_ tells which case applies: an owned set is destroyed, while an external one is
    // left alone. From the reset until the assignment below, posPrinter_ must not be used.
    if (posPrinter_ == comandosProprios_.get())
        comandosProprios_.reset();
    else
        OnEnviarStringDevice = onEnviarStringDeviceCarregado_;   // leaving the external set

    if (Value == ppExterno) {
        // The external set is not owned here, so it has to outlive its use by this component.
        posPrinter_ = modeloExterno_;
    } else {
        comandosProprios_ = criarComandos(Value);
        posPrinter_ = comandosProprios_.get();
    }
    modelo_ = Value;
}

void TPdvPosPrinter::setModeloExterno(TPdvPosPrinterClass* Value) {
    if (Value == modeloExterno_) return;
    Log(QStringLiteral("SetModeloExterno()"));
    if (!Value) {
        // Switching to plain text comes first, while modeloExterno_ is still known, so posPrinter_
        // leaves the external set before the pointer is dropped.
        setModelo(ppTexto);
        modeloExterno_ = nullptr;
        return;
    }
    // An external set takes over at once, without the deactivation that setModelo does: an active
    // printer stays active, and Configurar is called on the new set here.
    if (posPrinter_ == comandosProprios_.get()) comandosProprios_.reset();
    modeloExterno_ = Value;
    posPrinter_ = Value;
    modelo_ = ppExterno;
    posPrinter_->Configurar();
}

QString TPdvPosPrinter::Porta() const {
    return device_->Porta();
}

void TPdvPosPrinter::setPorta(const QString& porta) {
    device_->setPorta(porta);
}

void TPdvPosPrinter::setAtivo(bool valor) {
    if (valor == ativo_) return;
    if (valor)
        Ativar();
    else
        Desativar();
}

void TPdvPosPrinter::Loaded() {
    // Remembers the handler in place at this moment; setModelo puts it back when an external
    // command set is left.
    onEnviarStringDeviceCarregado_ = OnEnviarStringDevice;
}

// Sets the four capability values together: -2 means not read yet, so the next question reads
// them, and -1 means the port cannot be read. Values from the printer replace both.
void TPdvPosPrinter::apagarCapacidades(int valor) {
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = valor;
}

// Opens the connection: hook first, then detection of what is attached, then the port, and last
// the command set's own configuration. ativo_ becomes true after the port has opened, so an error
// in an earlier step leaves the component inactive.
void TPdvPosPrinter::Ativar() {
    if (ativo_) return;
    const QByteArray tracos(80, '-');
    const QString agora = Agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz"));
    QString bloco = QStringLiteral("\r\n") + QString::fromLatin1(tracos) + QStringLiteral("\r\nATIVAR - ") + agora +
                    QStringLiteral("\r\n  - Modelo.: ") + posPrinter_->ModeloStr +
                    QStringLiteral("\r\n  - TimeOut: ") + QString::number(device_->TimeOut()) +
                    QStringLiteral("\r\n  - Porta..: ") + Porta() + QStringLiteral("\r\n  - Tipo...: ") +
                    nomeDoTipoDePorta(device_->DeviceType()).mid(2);
    if (device_->IsSerialPort()) bloco += QStringLiteral("\r\n  - Params.: ") + device_->DeviceToString();
    bloco += QStringLiteral("\r\n") + QString::fromLatin1(tracos) + QStringLiteral("\r\n");
    // Logged without translation, so that the line breaks of the block stay real ones.
    GravarLog(toWindows1252(bloco), false, false);

    // Must come before the device is used, because on a hook port the device works through the
    // callbacks installed here.
    ConfigurarHook();

    TPdvHardware hardware = TPdvHardware::ImpressoraRecibo;
    int protocolo = 0;
    device_->DetectarTipoEProtocoloDispositivo(hardware, protocolo);
    if (hardware == TPdvHardware::ImpressoraEtiqueta || hardware == TPdvHardware::ImpressoraFiscal)
        throw EPosPrinterException(QStringLiteral("Porta: ") + Porta() +
                                   QStringLiteral(" não está conectada a uma Impressora"));
    // The detected protocol number is used directly as the model number, so the order of the model
    // enum matters. 0 keeps the model already chosen, and ppExterno and above are ignored.
    if (protocolo > 0 && protocolo < ppExterno) setModelo(static_cast<TPdvPosPrinterModelo>(protocolo));

    device_->Ativar();
    ativo_ = true;
    posPrinter_->Configurar();
    // A new connection has to send the initialisation command again and read the capabilities
    // afresh.
    inicializada_ = false;
    apagarCapacidades(-2);
}

void TPdvPosPrinter::Desativar() {
    if (!ativo_) return;
    const QString tracos(80, QLatin1Char('-'));
    const QString bloco = QStringLiteral("\r\n") + tracos + QStringLiteral("\r\nDESATIVAR - ") +
                          Agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral("\r\n") +
                          tracos + QStringLiteral("\r\n");
    GravarLog(toWindows1252(bloco), false, false);
    // If closing the device throws, the lines below are skipped and the component still counts as
    // active.
    device_->Desativar();
    ativo_ = false;
    inicializada_ = false;
    apagarCapacidades(-2);
}

// Chooses the library hook from the port name. The brand is what follows the colon, in capitals:
// «dll:elgin» gives ELGIN. Ports that are not hook ports drop any hook left from before.
void TPdvPosPrinter::ConfigurarHook() {
    if (device_->DeviceType() != dtHook) {
        RemoverHook();
        return;
    }
    const QString porta = Porta().toUpper();
    const qsizetype doisPontos = porta.indexOf(QLatin1Char(':'));
    QString marca = doisPontos >= 0 ? porta.mid(doisPontos + 1).trimmed() : QString();
    // Without a brand, the first registered hook whose library is available is taken, so the
    // registration order decides. A brand named in the port skips this check.
    if (marca.isEmpty()) {
        for (const auto& classe : RegisteredHookClasses()) {
            if (classe.CanInitilize()) {
                marca = classe.Brand();
                break;
            }
        }
        if (marca.isEmpty()) throw EPosPrinterException(QStringLiteral("Nenhuma biblioteca de modo USB encontrada"));
    }
    if (hook_) {
        // The same brand keeps the hook it has, with its callbacks still installed.
        if (hookMarca_ == marca) return;
        RemoverHook();
    }
    const TPdvPosPrinterHookClass* escolhida = nullptr;
    for (const auto& classe : RegisteredHookClasses()) {
        if (classe.Brand() == marca) {
            escolhida = &classe;
            break;
        }
    }
    if (!escolhida)
        throw EPosPrinterException(QStringLiteral("Marca ") + marca + QStringLiteral(", não tem suporte em modo USB"));
    hook_ = escolhida->Create();
    hookMarca_ = marca;

    // The hook decides the command set, replacing the model chosen before. At this point ativo_ is
    // false when the call comes from Ativar, so setModelo does not start a deactivation.
    setModelo(static_cast<TPdvPosPrinterModelo>(hook_->PosPrinterModel()));
    try {
        hook_->Init();
    } catch (...) {
        // A hook whose library failed to start must not stay attached without
        // its port callbacks: the next activation would "succeed" and every
        // receipt would be lost.
        RemoverHook();
        throw;
    }
    // The callbacks are installed after Init has succeeded. They look hook_ up at each call
    // instead of keeping a pointer to it, so they do nothing once it is gone.
    device_->HookAtivar = [this](const QString& p) {
        if (hook_) hook_->Open(p);
    };
    device_->HookDesativar = [this](const QString&) {
        if (hook_) hook_->Close();
    };
    device_->HookEnviaString = [this](const QByteArray& dados) {
        if (hook_) hook_->WriteData(dados);
    };
    device_->HookLeString = [this](int quantidade, int timeoutMs) {
        return hook_ ? hook_->ReadData(quantidade, timeoutMs) : QByteArray();
    };
}

void TPdvPosPrinter::RemoverHook() {
    if (device_) {
        // The device lets go of the hook before the hook is shut down, so no call can reach it
        // half closed.
        device_->HookAtivar = nullptr;
        device_->HookDesativar = nullptr;
        device_->HookEnviaString = nullptr;
        device_->HookLeString = nullptr;
    }
    if (hook_) {
        // Moving the hook to a local first leaves hook_ empty even if Shutdown throws; the local
        // then destroys it.
        std::unique_ptr<TPdvPosPrinterHook> hook = std::move(hook_);
        hookMarca_.clear();
        hook->Shutdown();
    }
}

int TPdvPosPrinter::ColunasFonteCondensada() const {
    // The ratio is a character's width against the normal font, and the fraction is cut off: 48
    // columns at 0.75 give 64, and at 0.7 give 68. The ratio must not be zero.
    return static_cast<int>(ColunasFonteNormal / posPrinter_->RazaoColunaFonte.Condensada);
}

int TPdvPosPrinter::ColunasFonteExpandida() const {
    return static_cast<int>(ColunasFonteNormal / posPrinter_->RazaoColunaFonte.Expandida);
}

int TPdvPosPrinter::Colunas() const {
    // Condensed is tested first and wins when both styles are on.
    if (fonteStatus_.contem(ftCondensado)) return ColunasFonteCondensada();
    if (fonteStatus_.contem(ftExpandido)) return ColunasFonteExpandida();
    return ColunasFonteNormal;
}

int TPdvPosPrinter::TemGuilhotina() {
    // One reading fills the four capability fields, so the sibling methods then answer without
    // asking the printer again until the values are reset.
    if (temGuilhotina_ < -1) LerCapacidades();
    return temGuilhotina_;
}

int TPdvPosPrinter::TemCheque() {
    if (temCheque_ < -1) LerCapacidades();
    return temCheque_;
}

int TPdvPosPrinter::TemAutenticacao() {
    if (temAutenticacao_ < -1) LerCapacidades();
    return temAutenticacao_;
}

int TPdvPosPrinter::TemMICR() {
    if (temMICR_ < -1) LerCapacidades();
    return temMICR_;
}

QByteArray TPdvPosPrinter::LeituraCheque() {
    Log(QStringLiteral("GetLeituraCheque"));
    return posPrinter_->LeituraCheque();
}

void TPdvPosPrinter::LerCapacidades() {
    if (!PodeLerDaPorta()) {
        apagarCapacidades(-1);
        return;
    }
    // The fields are assigned after this call has returned, because activating or deactivating
    // inside it sets them back to -2.
    const QStringList linhas = LerInfoImpressora().split(QLatin1Char('\n'));
    // Finds the first line whose text before the equals sign matches the key exactly, blanks
    // included: «Guilhotina=1» gives 1. A missing key or a value that is not a number gives 0.
    auto valor = [&](const QString& chave) {
        for (QString l : linhas) {
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
            const qsizetype igual = l.indexOf(QLatin1Char('='));
            if (igual >= 0 && l.left(igual) == chave) {
                int v = 0;
                return LerInteiroDecimal(l.mid(igual + 1).toLatin1(), v) ? v : 0;
            }
        }
        return 0;
    };
    temGuilhotina_ = valor(QStringLiteral("Guilhotina"));
    temCheque_ = valor(QStringLiteral("Cheque"));
    temAutenticacao_ = valor(QStringLiteral("Autenticacao"));
    temMICR_ = valor(QStringLiteral(" MICR"));
}

// File, parallel and raw printer ports are treated as write-only, so status and information are
// not asked for there.
bool TPdvPosPrinter::PodeLerDaPorta() const {
    const TPdvDeviceType t = device_->DeviceType();
    return t != dtFile && t != dtParallel && t != dtRawPrinter;
}

void TPdvPosPrinter::VerificarPortaLeitura() {
    if (!PodeLerDaPorta())
        throw EPosPrinterException(QStringLiteral("Leitura de Informações não disponível na porta: ") +
                                   nomeDoTipoDePorta(device_->DeviceType()));
}

// Opens the port alone and leaves ativo_ unchanged: the component can be active while its port is
// closed between jobs, as happens with ControlePorta.
void TPdvPosPrinter::AtivarPorta() {
    if (device_->Ativo()) return;
    Log(QStringLiteral("Ativando a porta: ") + Porta());
    device_->Ativar();
}

void TPdvPosPrinter::DesativarPorta() {
    if (!device_->Ativo()) return;
    Log(QStringLiteral("Desativando a porta: ") + Porta());
    device_->Desativar();
    // On a port that is not serial, the next send starts with the initialisation command again; a
    // serial port keeps its initialised state.
    if (!device_->IsSerialPort()) inicializada_ = false;
}

void TPdvPosPrinter::BufferAlterado() {
    // 0 turns the limit off. With a limit of 10, the eleventh line triggers the print. Imprimir
    // empties the buffer, which calls back here with no lines and stops there.
    if (LinhasBuffer > 0 && Buffer.Count() > LinhasBuffer) {
        Log(QStringLiteral("Esvaziando Buffer: ") + QString::number(Buffer.Count()) + QStringLiteral(" linhas"));
        Imprimir();
    }
}

QByteArray TPdvPosPrinter::CodificarPaginaDeCodigo(const QString& ATexto) const {
    return ::CodificarPaginaDeCodigo(ATexto, PaginaDeCodigo);
}

QByteArray TPdvPosPrinter::DecodificarTags(const QByteArray& ABinaryString) {
    QByteArray texto = ABinaryString;
    // The command set may change the text before the tags are decoded and the bytes after it, both
    // in place.
    posPrinter_->AntesDecodificar(texto);
    QByteArray resultado = tagProcessor_->DecodificarTagsFormatacao(texto);
    posPrinter_->DepoisDecodificar(resultado);
    return resultado;
}

// Prints the buffered lines followed by AString. With ControlePorta an inactive printer is
// activated here; without it, the caller must have activated the printer, and an inactive one is
// an error.
void TPdvPosPrinter::Imprimir(const QString& AString, bool PulaLinha, bool DecodificarTags, bool CodificarPagina,
                              int Copias) {
    const QByteArray L = posPrinter_->Cmd.PuloDeLinha;
    QString texto;
    try {
        if (!ControlePorta && !ativo_) {
            // The port that could not be opened and why, when that is known.
            const QString motivo = Device().falhaAoAtivar();
            throw EPosPrinterException(motivo.isEmpty() ? QStringLiteral("Não está Ativo") : motivo);
        }
        if (!ativo_) Ativar();
        if (VerificarImpressora) {
            // Asks once, without retries, and names one problem, the first found in this order:
            // with cover open and paper out together, the cover is reported.
            const TPdvPosPrinterStatus st = LerStatusImpressora(1);
            QString problema;
            if (st.contem(stTampaAberta))
                problema = QStringLiteral("com Tampa Aberta");
            else if (st.contem(stSemPapel))
                problema = QStringLiteral("Sem Papel");
            else if (st.contem(stOffLine))
                problema = QStringLiteral("Desligada");
            else if (st.contem(stErro))
                problema = QStringLiteral("em Erro");
            if (!problema.isEmpty()) throw EPosPrinterException(QStringLiteral("Impressora ") + problema);
        }
        const QString pulo = QString::fromLatin1(L);
        for (const QString& linha : Buffer.Strings()) texto += linha + pulo;
    } catch (...) {
        // The waiting lines are discarded on failure, so they do not turn up at the head of a
        // later receipt.
        Buffer.Clear();
        throw;
    }
    // Emptied before sending, so a failure in the sending below does not bring the lines back.
    Buffer.Clear();

    texto += AString;
    Log(QStringLiteral("Imprimir, Copias:") + QString::number(Copias) + QStringLiteral(", DecodificarTags:") +
        (DecodificarTags ? QStringLiteral("SIM") : QStringLiteral("NAO")) + QStringLiteral(", TraduzirTags:") +
        (TraduzirTags() ? QStringLiteral("SIM") : QStringLiteral("NAO")));
    GravarLog(toWindows1252(texto), true, true);

    // Encoding comes before tag decoding, because decoding inserts command bytes that a code page
    // conversion could change.
    QByteArray dados = CodificarPagina ? CodificarPaginaDeCodigo(texto) : toWindows1252(texto);
    // The CR LF pair is replaced before the single characters, so it counts as one break: with a
    // line feed as L, «a», CR LF, «b» becomes «a», LF, «b», and the last replacement is skipped.
    if (L != "\r\n") dados.replace("\r\n", L);
    if (L != "\r") dados.replace("\r", L);
    if (L != "\n") dados.replace("\n", L);
    if (PulaLinha) dados += L;
    // The parameter hides the method of the same name, hence the explicit this.
    if (DecodificarTags) dados = this->DecodificarTags(dados);
    // Each copy is a full send. With 0 copies nothing goes out, although the buffer has been
    // emptied.
    for (int i = 0; i < Copias; ++i) EnviarStringDevice(dados);
}

void TPdvPosPrinter::ImprimirCmd(const QByteArray& AString) {
    // Buffered text goes out first, so the command takes effect after the lines added before it.
    // The command itself is sent without encoding or tag decoding.
    if (Buffer.Count() > 0) Imprimir();
    EnviarStringDevice(AString);
}

void TPdvPosPrinter::AbrirGaveta(int NumGaveta) {
    Log(QStringLiteral("AbrirGaveta"));
    ImprimirCmd(posPrinter_->ComandoGaveta(NumGaveta));
    // Holds the caller for half a second after the drawer command before anything else is sent.
    Dormir(500);
}

// The last step for printed data: it opens the port if needed, adds the initialisation when due,
// and hands the bytes to the event or the device. Empty data returns before the port is touched.
void TPdvPosPrinter::EnviarStringDevice(const QByteArray& AString) {
    if (AString.isEmpty()) return;
    AtivarPorta();
    QByteArray dados = AString;
    if (!inicializada_) {
        const QByteArray inicializa = posPrinter_->ComandoInicializa();
        // Nothing needs adding when the command set has no initialisation command or the data
        // already carries it.
        inicializada_ = inicializa.isEmpty() || dados.contains(inicializa);
        // Data that is exactly the Zera command goes out alone and leaves the flag false, so the
        // next send brings the initialisation.
        if (!inicializada_ && dados != posPrinter_->Cmd.Zera) {
            LogBytes(QStringLiteral("EnviarStringDevice - Inicializando: "), inicializa);
            dados = inicializa + dados;
            inicializada_ = true;
        }
    }
    bool tratado = false;
    // The handler receives the final bytes, initialisation included; by setting tratado it takes
    // over the sending, and the device is left out.
    if (OnEnviarStringDevice) OnEnviarStringDevice(dados, tratado);
    try {
        if (tratado) {
            LogBytes(QStringLiteral("OnEnviarStringDevice("), dados, QStringLiteral(")"));
        } else {
            LogBytes(QStringLiteral("EnviarStringDevice("), dados, QStringLiteral(")"));
            device_->EnviaString(dados);
        }
    } catch (...) {
        if (ControlePorta) {
            // A second error while closing is swallowed, so the caller sees the one that stopped
            // the sending.
            try {
                DesativarPorta();
            } catch (...) {
            }
        }
        throw;
    }
    if (ControlePorta) DesativarPorta();
}

// Reads the status with up to Tentativas attempts, at least one, and then puts the active state
// and the port back as they were. A write-only port gives stApenasEscrita without an exception.
TPdvPosPrinterStatus TPdvPosPrinter::LerStatusImpressora(int Tentativas) {
    if (Tentativas < 1) Tentativas = 1;
    Log(QStringLiteral("LerStatusImpressora( ") + QString::number(Tentativas) + QStringLiteral(" )"));
    TPdvPosPrinterStatus status;
    if (!PodeLerDaPorta()) {
        status.incluir(stApenasEscrita);
    } else {
        const bool eraAtivo = ativo_;
        auto restaurar = [&] {
            // Deactivates if this call did the activation; a printer that was already active stays
            // so.
            setAtivo(eraAtivo);
            if (ControlePorta) DesativarPorta();
        };
        try {
            Ativar();
            AtivarPorta();
            for (int i = 0; i < Tentativas; ++i) {
                // Each attempt starts empty, so flags from a failed reading do not mix with the
                // next one.
                status.limpar();
                posPrinter_->LerStatus(status);
                if (!status.contem(stErroLeitura)) break;
            }
            // For drawers whose signal is wired the other way round, the open flag is turned over
            // after the reading.
            if (ConfigGaveta.SinalInvertido) {
                if (status.contem(stGavetaAberta))
                    status.excluir(stGavetaAberta);
                else
                    status.incluir(stGavetaAberta);
            }
        } catch (...) {
            try {
                // An error while restoring must not replace the one being reported.
                restaurar();
            } catch (...) {
            }
            throw;
        }
        restaurar();
    }
    if (!status.vazio()) {
        QString linha = QStringLiteral("   ");
        // Walks the status values as consecutive numbers, so one added outside stErro to stBOF
        // would be missing from the log.
        for (int s = stErro; s <= stBOF; ++s)
            if (status.contem(static_cast<TPdvPosTipoStatus>(s)))
                linha += nomeDoStatus(static_cast<TPdvPosTipoStatus>(s)) + QStringLiteral(", ");
        Log(linha);
    }
    return status;
}

// Follows the same activate, read and restore pattern as LerStatusImpressora, but a port that
// cannot be read raises an exception here.
QString TPdvPosPrinter::LerInfoImpressora() {
    Log(QStringLiteral("LerInfoImpressora"));
    const bool eraAtivo = ativo_;
    auto restaurar = [&] {
        setAtivo(eraAtivo);
        if (ControlePorta) DesativarPorta();
    };
    QString info;
    try {
        VerificarPortaLeitura();
        Ativar();
        AtivarPorta();
        info = posPrinter_->LerInfo();
        if (!info.isEmpty()) Log(QStringLiteral("   ") + info);
    } catch (...) {
        try {
            restaurar();
        } catch (...) {
        }
        throw;
    }
    restaurar();
    return info;
}

// Sends a query and returns its answer. BytesToRead has two meanings: the number of bytes expected
// or, with WaitForTerminator, the byte that ends the answer. The port is left open, and closing it
// is the caller's task.
QByteArray TPdvPosPrinter::TxRx(const QByteArray& ACmd, quint8 BytesToRead, int ATimeOut, bool WaitForTerminator) {
    // A query always finds the port open, also after an exchange that closed it.
    AtivarPorta();
    device_->Limpar();
    LogBytes(QStringLiteral("TX -> "), ACmd);
    // The device's timeout and sending interval are borrowed for this exchange and put back on
    // success and on error, so printing keeps its own settings.
    const int timeOutAnterior = device_->TimeOutMilissegundos;
    const int intervaloAnterior = device_->SendBytesInterval;
    device_->TimeOutMilissegundos = ATimeOut;
    device_->SendBytesInterval = 0;
    auto restaurar = [&] {
        device_->TimeOutMilissegundos = timeOutAnterior;
        device_->SendBytesInterval = intervaloAnterior;
    };
    QByteArray resposta;
    try {
        device_->EnviaString(ACmd);
        Dormir(10);
        if (WaitForTerminator) {
            const QByteArray terminador(1, static_cast<char>(BytesToRead));
            resposta = device_->LeString(ATimeOut, 0, terminador);
            // The terminator is cut off; an answer that stopped before it arrived is returned as
            // received. With 0 as BytesToRead, the text up to the zero byte comes back.
            if (resposta.endsWith(terminador)) resposta.chop(1);
        } else {
            resposta = device_->LeString(ATimeOut, BytesToRead);
        }
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
    LogBytes(QStringLiteral("RX <- "), resposta);
    return resposta;
}

// Offers the line to the event first, then appends it to the file unless the event marked it as
// handled. The time goes into the file line and is not part of what the event receives.
void TPdvPosPrinter::GravarLog(const QByteArray& AString, bool Traduz, bool AdicionaTempo) {
    if (!OnGravarLog && ArqLOG.isEmpty()) return;
    QString linha = Traduz ? TraduzirBytesLog(AString) : fromWindows1252(AString);
    bool tratado = false;
    if (OnGravarLog) OnGravarLog(linha, tratado);
    if (tratado || ArqLOG.isEmpty()) return;
    if (AdicionaTempo)
        linha = QStringLiteral("-- ") + Agora().toString(QStringLiteral("dd/MM hh:mm:ss:zzz")) + QStringLiteral(" - ") +
                linha;
    QFile arquivo(ArqLOG);
    // An empty line without a time serves to create a missing file and adds nothing to an existing
    // one.
    if (linha.isEmpty() && arquivo.exists()) return;
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) return;   // a log that cannot be written is skipped
    arquivo.write(toWindows1252(linha) + "\r\n");
}

void TPdvPosPrinter::Log(const QString& linha, bool traduz, bool adicionaTempo) {
    // GravarLog makes the same test; repeating it here saves converting the text when no log is
    // kept.
    if (!OnGravarLog && ArqLOG.isEmpty()) return;
    GravarLog(toWindows1252(linha), traduz, adicionaTempo);
}

void TPdvPosPrinter::LogBytes(const QString& prefixo, const QByteArray& dados, const QString& sufixo) {
    if (!OnGravarLog && ArqLOG.isEmpty()) return;
    // The data joins the prefix as raw bytes, so that its control codes are translated by name.
    GravarLog(toWindows1252(prefixo) + dados + toWindows1252(sufixo), true, true);
}

int TPdvPosPrinter::CalcularAlturaTexto(int ALinhas) const {
    // A spacing of 0 counts as 60, and 2 is added per line: 10 lines give 620, or 320 with a
    // spacing of 30.
    const int espaco = EspacoEntreLinhas == 0 ? 60 : EspacoEntreLinhas;
    return ALinhas * (espaco + 2);
}

// Estimates the height from the data length alone. Each pair holds a length limit, not included,
// and the side in modules; 10 modules are added and each counts as 8. 19 bytes give (21 + 10) * 8
// = 248 and 20 bytes give 280. The pairs must stay in rising order, and from 600 bytes on it
// throws.
int TPdvPosPrinter::CalcularAlturaQRCodeAlfaNumM(const QByteArray& QRCodeData) const {
    static const std::pair<int, int> limites[] = {{20, 21},  {38, 25},  {61, 29},  {90, 33},  {122, 37},
                                                  {154, 41}, {178, 45}, {221, 49}, {262, 53}, {311, 57},
                                                  {366, 61}, {419, 65}, {483, 69}, {528, 73}, {600, 77}};
    const qsizetype n = QRCodeData.size();
    for (const auto& [limite, lado] : limites)
        if (n < limite) return (lado + 10) * 8;
    throw EPosPrinterException(QStringLiteral("QRCode muito grande"));
}

QString TPdvPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura) const {
    auto bloco = [](const QString& tag, int valor) -> QString {
        // The closing tag is made from the opening one without its first character, so the tag
        // must be passed with its angle brackets.
        return tag + QString::number(valor) + QStringLiteral("</") + tag.mid(1);
    };
    return bloco(QStringLiteral("<mp_esquerda>"), AEsquerda) + bloco(QStringLiteral("<mp_topo>"), ATopo) +
           bloco(QStringLiteral("<mp_altura>"), AAltura) + bloco(QStringLiteral("<mp_largura>"), ALargura) +
           bloco(QStringLiteral("<mp_espaco>"), EspacoEntreLinhas) + QStringLiteral("</mp_configurar>");
}

// Fits the content to what the barcode type accepts by dropping characters, without reporting it.
// The tag is expected with its angle brackets, in either case; an unknown tag keeps the content as
// it is.
QByteArray TPdvPosPrinter::AjustarCodBarras(const QByteArray& ABarCode, const QByteArray& ABarCodeTag) const {
    const QByteArray tag = ABarCodeTag.toLower();
    auto filtrar = [&](auto aceita) {
        QByteArray r;
        for (char c : ABarCode)
            if (aceita(static_cast<quint8>(c))) r.append(c);
        return r;
    };
    auto digitos = [&] { return filtrar([](quint8 c) { return c >= '0' && c <= '9'; }); };
    auto ajustar = [&](int tamanho) {
        QByteArray d = digitos();
        // Pads with zeros on the left, then keeps the first digits: «789» for <ean8> gives
        // 0000789, and 13 digits for <ean13> lose the last one, the check digit.
        if (d.size() < tamanho) d.prepend(QByteArray(tamanho - d.size(), '0'));
        return d.left(tamanho);
    };

    QByteArray r;
    if (tag == "<upca>")
        r = ajustar(11);
    else if (tag == "<ean13>")
        r = ajustar(12);
    else if (tag == "<ean8>")
        r = ajustar(7);
    else if (tag == "<upce>" || tag == "<code128c>" || tag == "<std>" || tag == "<code11>" || tag == "<msi>")
        r = digitos();
    else if (tag == "<inter>") {
        r = digitos();
        // This type encodes digits in pairs, so an odd count gets a leading zero: 123 becomes
        // 0123.
        if (r.size() % 2) r.prepend('0');
    } else if (tag == "<code39>")
        r = filtrar([](quint8 c) {
            // Small letters are dropped, not converted: «ab12» leaves «12».
            return c == ' ' || c == '$' || c == '%' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/' ||
                   (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        });
    else if (tag == "<code93>")
        r = filtrar([](quint8 c) { return c <= 127; });
    else if (tag == "<codabar>")
        r = filtrar([](quint8 c) {
            return c == '$' || c == '+' || c == '-' || c == '.' || c == '/' || c == ':' || (c >= '0' && c <= '9') ||
                   (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd');
        });
    else
        r = ABarCode;
    // Whatever the type, the result is cut to 255 bytes, the most that a one-byte length can
    // state.
    return r.left(255);
}
