/*
 * Turns text into pairs of hexadecimal digits and back with a chained XOR against a 94-character
 * key. The public calls get the key from a cache guarded by a mutex: the first call that needs it
 * reads it from the environment, the installation folder or the built-in default, and later calls
 * reuse it until it is reset. Each scrambled value is added into the next step, so a wrong pair
 * also spoils the character after it. Both directions walk the key by position and start over
 * after its last character.
 */
#include "core/Embaralhador.h"

#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <optional>

namespace {

// The default key: 67 upper-case letters, 26 digits and one blank. Every
// ConfSQL.ini scrambled by this program without a key of its own was
// scrambled with it; changing it makes those files unreadable.
constexpr char kChavePadrao[] =
    "TV66NFLDCHMDHC KVS22PHY2N6GLBSA56AN3W78J3NMS8Y5AH81V3JK7ZEKZS7QCQIRFFZB6XQGJDXD60VOJ3H7AR9R4ST";
constexpr int kTamanhoChave = 94;

// Counts the key's characters by class at compile time, so an edit that drops or adds one stops
// the build. A swap within one class keeps the counts and still compiles.
constexpr bool chavePadraoBemFormada() {
    int letras = 0, digitos = 0, brancos = 0, n = 0;
    for (const char* c = kChavePadrao; *c; ++c, ++n) {
        if (*c >= 'A' && *c <= 'Z') ++letras;
        else if (*c >= '0' && *c <= '9') ++digitos;
        else if (*c == ' ') ++brancos;
    }
    return n == kTamanhoChave && letras == 67 && digitos == 26 && brancos == 1;
}
static_assert(chavePadraoBemFormada());

const QString kNomeArquivoChave = QStringLiteral("ChaveEmbaralhador.txt");

// Guards g_chave, which is empty until the first use and again after a reset.
QMutex g_trava;
std::optional<QString> g_chave;

// The file's first line, decoded as the installation's other files are
// (textoDoArquivo): UTF-8 with or without its mark, else Windows-1252.
QString primeiraLinha(const QByteArray& bytes) {
    QString texto = textoDoArquivo(bytes);
    const qsizetype fim = texto.indexOf(QLatin1Char('\n'));
    // A file with CRLF line ends still has its carriage return here; left in, it would count as a
    // 95th character and fail the length check.
    if (fim >= 0) texto.truncate(fim);
    while (texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    return texto;
}

QString lerChave() {
    QString chave = QString::fromLatin1(kChavePadrao);
    QString origem;
    const QString ambiente = qEnvironmentVariable("KELV100_CHAVE_EMBARALHADOR");
    // A variable set to an empty text counts as not set, so the file is still looked for.
    if (!ambiente.isEmpty()) {
        chave = ambiente;
        origem = QStringLiteral("variável de ambiente KELV100_CHAVE_EMBARALHADOR");
    } else {
        const QString caminho = caminhoNaInstalacao(kNomeArquivoChave);
        if (QFileInfo(caminho).isFile()) {
            QFile arquivo(caminho);
            if (!arquivo.open(QIODevice::ReadOnly))
                throw Excecao(QStringLiteral("Não foi possível ler o arquivo %1.").arg(kNomeArquivoChave));
            chave = primeiraLinha(arquivo.readAll());
            origem = QStringLiteral("arquivo %1").arg(kNomeArquivoChave);
        }
    }
    // The built-in key has passed the compile-time check, so origem is filled in whenever this
    // message is built.
    if (chave.size() != kTamanhoChave)
        throw Excecao(QStringLiteral("A chave do embaralhador (%1) deve ter %2 caracteres, mas tem %3.")
                          .arg(origem)
                          .arg(kTamanhoChave)
                          .arg(chave.size()));
    // Each scrambled character must stay within two hexadecimal digits.
    for (const QChar c : chave)
        if (c.unicode() > 255)
            throw Excecao(QStringLiteral("A chave do embaralhador (%1) tem caracteres inválidos.").arg(origem));
    return chave;
}

// Hands out a copy taken under the lock, so a reset in another thread does not touch a call
// already running. If lerChave throws, the cache stays empty and the next call reads again.
QString chave() {
    QMutexLocker trava(&g_trava);
    if (!g_chave) g_chave = lerChave();
    return *g_chave;
}

void acrescentarHex(QString& saida, int valor) {
    static const char kDigitos[] = "0123456789ABCDEF";
    saida.append(QLatin1Char(kDigitos[(valor >> 4) & 0xF]));
    saida.append(QLatin1Char(kDigitos[valor & 0xF]));
}

// Example: start 10, text "A" (65) and a key character of code 84 give (65 + 10) mod 255 = 75,
// then 75 XOR 84 = 31, so the result is "0A1F".
QString embaralhar(const QString& texto, int inicio, const QString& k) {
    QString saida;
    saida.reserve(2 + 2 * texto.size());
    int a = inicio;
    acrescentarHex(saida, a);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        int t = (int(texto[i].unicode()) + a) % 255;
        // The sum is at most 254 after the modulo and the key character at most 255, so the XOR
        // still fits two digits.
        t ^= k[i % kTamanhoChave].unicode();
        acrescentarHex(saida, t);
        a = t;
    }
    return saida;
}

[[noreturn]] void textoInvalido() {
    throw Excecao(QStringLiteral("Texto embaralhado inválido."));
}

int valorHex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    textoInvalido();
}

QString desembaralhar(const QString& texto, const QString& k) {
    // Two digits would be a start value with no character after it. An empty text passes this test
    // but must not get here, as pares[0] needs one pair; embaralharTexto returns before the call.
    if (texto.size() == 2 || texto.size() % 2 != 0) textoInvalido();
    std::vector<int> pares;
    pares.reserve(texto.size() / 2);
    for (qsizetype i = 0; i < texto.size(); i += 2) pares.push_back(valorHex(texto[i]) * 16 + valorHex(texto[i + 1]));

    QString saida;
    saida.reserve(pares.size() - 1);
    int a = pares[0];
    for (size_t j = 1; j < pares.size(); ++j) {
        const int b = pares[j];
        const int c = b ^ k[(j - 1) % kTamanhoChave].unicode();
        // Undoes the modulo. With a = 200, the character 100 was stored from 300 mod 255 = 45, and
        // 45 - 200 + 255 gives 100 again.
        int codigo = c > a ? c - a : c - a + 255;
        // (255 + 255) mod 255 is 0: after a previous value of 255 the
        // character 255 comes out as 0 here and is put back.
        if (codigo == 0) codigo = 255;
        saida.append(QChar(char16_t(codigo)));
        a = b;
    }
    return saida;
}

}  // namespace

QString embaralharTexto(const QString& modo, const QString& texto) {
    if (texto.isEmpty()) return {};
    if (modo == QLatin1String("C"))
        return embaralhar(texto, int(QRandomGenerator::global()->bounded(256u)), chave());
    if (modo == QLatin1String("D")) return desembaralhar(texto, chave());
    return {};
}

QString embaralharTextoPadrao(const QString& modo, const QString& texto) {
    return embaralharTexto(modo, texto);
}

QString caracteresQueNaoVoltam(const QString& texto) {
    QString r;
    for (const QChar c : texto)
        if ((c.unicode() == 0 || c.unicode() > 255) && !r.contains(c)) r.append(c);
    return r;
}

// A call that has already copied the key finishes with the old one.
void redefinirChaveEmbaralhador() {
    QMutexLocker trava(&g_trava);
    g_chave.reset();
}

namespace detail {
// Only the low eight bits of inicio count, so 256 acts as 0. With the start fixed, the same text
// and key give the same result.
QString embaralharComInicio(const QString& texto, int inicio) {
    if (texto.isEmpty()) return {};
    return embaralhar(texto, inicio & 0xFF, chave());
}
}  // namespace detail
