/*
 * Converts between Windows-1252 bytes and QString, and picks the decoding for a text file. Bytes
 * outside 0x80..0x9F equal their Unicode value; that range goes through one table, indexed when
 * decoding and searched when encoding. For a file, the UTF-8 test comes first and Windows-1252 is
 * the fallback.
 */
#include "platform/text/Windows1252.h"

#include <QStringDecoder>

#include <array>

namespace {

// Characters of the bytes 0x80..0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Returns the byte of a character, or -1 when there is none. The euro sign, 0x20AC, is found at
// index 0 and gives 0x80; U+0081 is found at index 1 and gives 0x81.
int byteDe(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < int(kFaixa80.size()); ++i)
        if (kFaixa80[i] == c) return 0x80 + i;
    return -1;
}

}  // namespace

QString fromWindows1252(const QByteArray& bytes) {
    QString texto;
    texto.resize(bytes.size());
    QChar* saida = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte such as 0xE3 would be negative and miss the range test
        // below.
        const auto b = static_cast<unsigned char>(bytes[i]);
        saida[i] = (b >= 0x80 && b < 0xA0) ? QChar(kFaixa80[b - 0x80]) : QChar(b);
    }
    return texto;
}

QByteArray toWindows1252(const QString& texto) {
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // Both halves are consumed for a single '?'. A lone surrogate falls through to byteDe,
        // which finds nothing, and also becomes '?'.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        const int b = byteDe(c.unicode());
        bytes.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return bytes;
}

namespace {
const QByteArray kMarcaUtf8Texto("\xEF\xBB\xBF");
}

bool textoEmUtf8(const QByteArray& bytes) {
    // The mark settles it; the bytes after it are not validated.
    if (bytes.startsWith(kMarcaUtf8Texto)) return true;
    bool alemDoAscii = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            alemDoAscii = true;
            break;
        }
    // Plain ASCII decodes the same either way; empty input also ends here.
    if (!alemDoAscii) return false;
    // Stateless makes a sequence cut off at the end an error instead of a state waiting for more
    // bytes.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador.decode(bytes);
    return !decodificador.hasError() && !texto.isEmpty();
}

QString textoDoArquivo(const QByteArray& bytes) {
    if (!textoEmUtf8(bytes)) return fromWindows1252(bytes);
    return QString::fromUtf8(bytes.startsWith(kMarcaUtf8Texto) ? bytes.mid(kMarcaUtf8Texto.size()) : bytes);
}
