#include "platform/ini/ArquivoIni.h"

#include "platform/Excecao.h"
#include "platform/text/Windows1252.h"
#include "platform/fs/Arquivos.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>
#include <vector>

// Byte strings only: the file's text is decoded here, not by the library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

Q_LOGGING_CATEGORY(logIni, "kelv.ini")

// CSimpleIniA is the variant whose names compare ignoring case.
struct ArquivoIni::Dados {
    CSimpleIniA ini{false, true, false};  // raw bytes, repeated keys kept, no "<<<" blocks
};

namespace {

const QByteArray kMarcaUtf8("\xEF\xBB\xBF");

bool ehBranco(char c) { return c == ' ' || c == '\t'; }

// A file in UTF-8 (with the mark, or without it as this system's editors
// write them): the rule of platform/text/Windows1252.
bool emUtf8(const QByteArray& bytes) { return textoEmUtf8(bytes); }

char minuscula(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Names compare as the library compares them: ASCII letters ignoring case.
bool mesmoNome(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (minuscula(a[i]) != minuscula(b[i])) return false;
    return true;
}

QByteArray semBrancosAFrente(const QByteArray& s) {
    qsizetype i = 0;
    while (i < s.size() && ehBranco(s[i])) ++i;
    return s.mid(i);
}

QByteArray semBrancosAtras(const QByteArray& s) {
    qsizetype n = s.size();
    while (n > 0 && ehBranco(s[n - 1])) --n;
    return s.left(n);
}

// One line of the file: its text runs from `inicio` to `fimTexto`; its line
// end (CR LF, LF or CR) follows, up to `fim`.
struct Linha {
    enum Tipo { Outra, Secao, Chave };
    Tipo tipo = Outra;
    qsizetype inicio = 0, fimTexto = 0, fim = 0;
    QByteArray nome;  // the section's or key's name, as written
};

// Reads the lines the way the library parses them: ';' and '#' start a
// comment, "[name]" a section, "name=value" a key; anything else is ignored.
std::vector<Linha> dividirLinhas(const QByteArray& bytes, qsizetype inicio) {
    std::vector<Linha> linhas;
    qsizetype i = inicio;
    while (i < bytes.size()) {
        Linha l;
        l.inicio = i;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        l.fimTexto = i;
        if (i < bytes.size()) i += (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        l.fim = i;

        const QByteArray texto = semBrancosAFrente(bytes.mid(l.inicio, l.fimTexto - l.inicio));
        if (texto.startsWith('[')) {
            const qsizetype fecha = texto.indexOf(']');
            if (fecha > 0) {
                l.tipo = Linha::Secao;
                l.nome = semBrancosAtras(semBrancosAFrente(texto.mid(1, fecha - 1)));
            }
        } else if (!texto.isEmpty() && texto[0] != ';' && texto[0] != '#') {
            const qsizetype igual = texto.indexOf('=');
            if (igual > 0) {
                l.tipo = Linha::Chave;
                l.nome = semBrancosAtras(texto.left(igual));
            }
        }
        linhas.push_back(l);
    }
    return linhas;
}

// The line end the file already uses; CR LF for a new file.
QByteArray quebraDeLinha(const QByteArray& bytes) {
    if (bytes.contains("\r\n")) return "\r\n";
    if (bytes.contains('\n')) return "\n";
    if (bytes.contains('\r')) return "\r";
    return "\r\n";
}

QString semBrancosNoFim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == QLatin1Char(' ') || s[n - 1] == QLatin1Char('\t'))) --n;
    return s.left(n);
}

bool temQuebra(const QString& s) {
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// A section or key name that reads back as itself: not empty, no blanks
// around it (they are dropped when read), no line break, not a comment.
bool nomeValido(const QString& nome) {
    return !nome.isEmpty() && nome.trimmed() == nome && !temQuebra(nome) && !nome.startsWith(QLatin1Char(';')) &&
           !nome.startsWith(QLatin1Char('#'));
}

}  // namespace

ArquivoIni::ArquivoIni(const QString& caminho) : caminho_(caminho) {}

ArquivoIni::~ArquivoIni() = default;

void ArquivoIni::carregar() {
    alterado_ = false;
    lerArquivo();
}

void ArquivoIni::garantirCarregado() const {
    if (!dados_) lerArquivo();
}

void ArquivoIni::lerArquivo() const {
    bytes_.clear();
    existia_ = false;
    utf8_ = false;
    utf16_ = Utf16::Nao;
    leituraFalhou_ = false;
    const QFileInfo info(caminho_);
    if (info.exists()) {
        QFile arquivo(caminho_);
        bool lido = !info.isDir() && arquivo.open(QIODevice::ReadOnly);
        if (lido) {
            bytes_ = arquivo.readAll();
            lido = arquivo.error() == QFileDevice::NoError;
        }
        if (!lido) {
            // Left empty, so whoever goes on reads the defaults; never saved
            // over, which would lose the file's other keys.
            bytes_.clear();
            existia_ = true;
            leituraFalhou_ = true;
            analisar();
            throw Excecao(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(caminho_));
        }
        existia_ = true;
        if (bytes_.startsWith("\xFF\xFE") || bytes_.startsWith("\xFE\xFF")) {
            utf16_ = bytes_.startsWith("\xFF\xFE") ? Utf16::LittleEndian : Utf16::BigEndian;
            QStringDecoder decodificador(utf16_ == Utf16::LittleEndian ? QStringDecoder::Utf16LE
                                                                       : QStringDecoder::Utf16BE);
            const QString texto = decodificador.decode(bytes_);
            bytes_ = kMarcaUtf8 + texto.toUtf8();
        }
        utf8_ = emUtf8(bytes_);
    }
    analisar();
}

namespace {

// The text the library parses: each line on its own, as Windows reads them.
// A NUL byte ends its line's text (the library would stop the whole file
// there), and a line that opens a section with no "]" means nothing (the
// library would take the lines after it into the section's name).
QByteArray textoParaOLeitor(const QByteArray& bytes) {
    if (!bytes.contains('\0') && !bytes.contains('[')) return bytes;
    QByteArray saida;
    saida.reserve(bytes.size());
    for (const Linha& l : dividirLinhas(bytes, 0)) {
        QByteArray texto = bytes.mid(l.inicio, l.fimTexto - l.inicio);
        const qsizetype nulo = texto.indexOf('\0');
        if (nulo >= 0) texto.truncate(nulo);
        if (semBrancosAFrente(texto).startsWith('[') && !texto.contains(']')) texto.clear();
        saida += texto;
        saida += bytes.mid(l.fimTexto, l.fim - l.fimTexto);
    }
    return saida;
}

}  // namespace

void ArquivoIni::analisar() const {
    dados_ = std::make_unique<Dados>();
    dados_->ini.SetSpaces(false);
    dados_->ini.SetQuotes(false);  // quotes are removed below, both kinds, as Windows does
    const QByteArray texto = textoParaOLeitor(bytes_);
    dados_->ini.LoadData(texto.constData(), size_t(texto.size()));
}

QByteArray ArquivoIni::codificar(const QString& texto) const {
    return utf8_ ? texto.toUtf8() : toWindows1252(texto);
}

QByteArray ArquivoIni::bytesDoArquivo() const {
    if (utf16_ == Utf16::Nao) return bytes_;
    QStringEncoder codificador(utf16_ == Utf16::LittleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
    return codificador.encode(QString::fromUtf8(bytes_.mid(kMarcaUtf8.size())));
}

QString ArquivoIni::decodificar(const QByteArray& bytes) const {
    return utf8_ ? QString::fromUtf8(bytes) : fromWindows1252(bytes);
}

QString ArquivoIni::texto(const QString& secao, const QString& chave, const QString& padrao) const {
    garantirCarregado();
    CSimpleIniA::TNamesDepend valores;
    if (!dados_->ini.GetAllValues(codificar(secao).constData(), codificar(chave).constData(), valores) ||
        valores.empty())
        return semBrancosNoFim(padrao);
    // A key repeated in its section: the first one counts.
    valores.sort(CSimpleIniA::Entry::LoadOrder());
    QByteArray valor(valores.front().pItem);
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return decodificar(valor);
}

int ArquivoIni::inteiro(const QString& secao, const QString& chave, int padrao) const {
    garantirCarregado();
    if (!existeChave(secao, chave)) return padrao;
    const QString valor = texto(secao, chave);
    qsizetype i = 0;
    bool negativo = false;
    if (i < valor.size() && (valor[i] == QLatin1Char('+') || valor[i] == QLatin1Char('-')))
        negativo = valor[i++] == QLatin1Char('-');
    qint64 numero = 0;
    const qsizetype inicioDigitos = i;
    for (; i < valor.size() && valor[i] >= QLatin1Char('0') && valor[i] <= QLatin1Char('9'); ++i) {
        numero = numero * 10 + (valor[i].unicode() - '0');
        if (numero > qint64(std::numeric_limits<int>::max()) + 1) return padrao;
    }
    if (i == inicioDigitos) return padrao;
    if (negativo) numero = -numero;
    if (numero > std::numeric_limits<int>::max() || numero < std::numeric_limits<int>::min()) return padrao;
    return int(numero);
}

namespace {

QString valorQueNaoEhInteiro(const QString& secao, const QString& chave, const QString& arquivo,
                             const QString& valor) {
    return QStringLiteral("O valor de [%1] %2 no %3 é \"%4\", que não é um número inteiro.")
        .arg(secao, chave, QFileInfo(arquivo).fileName(), valor);
}

}  // namespace

int ArquivoIni::inteiroDaChave(const QString& secao, const QString& chave, int padrao) const {
    const QString valor = texto(secao, chave);
    if (valor.trimmed().isEmpty()) return padrao;
    if (const std::optional<int> n = inteiroDoTexto(valor)) return *n;
    throw Excecao(valorQueNaoEhInteiro(secao, chave, caminho_, valor) +
                  QStringLiteral(" Corrija essa chave, só com algarismos."));
}

int ArquivoIni::inteiroDaChaveOuPadrao(const QString& secao, const QString& chave, int padrao) const {
    const QString valor = texto(secao, chave);
    if (valor.trimmed().isEmpty()) return padrao;
    if (const std::optional<int> n = inteiroDoTexto(valor)) return *n;
    qCWarning(logIni).noquote() << valorQueNaoEhInteiro(secao, chave, caminho_, valor) +
                                       QStringLiteral(" Usado o padrão, %1; corrija essa chave, só com algarismos.")
                                           .arg(padrao);
    return padrao;
}

bool ArquivoIni::existeSecao(const QString& secao) const {
    garantirCarregado();
    return dados_->ini.GetSectionSize(codificar(secao).constData()) >= 0;
}

bool ArquivoIni::existeChave(const QString& secao, const QString& chave) const {
    garantirCarregado();
    return dados_->ini.GetValue(codificar(secao).constData(), codificar(chave).constData(), nullptr) != nullptr;
}

void ArquivoIni::gravar(const QString& secao, const QString& chave, const QString& valor) {
    if (!nomeValido(secao) || !nomeValido(chave) || temQuebra(valor) || chave.contains(QLatin1Char('=')) ||
        chave.startsWith(QLatin1Char('[')) || secao.contains(QLatin1Char(']')))
        throw Excecao(QStringLiteral("Seção, chave ou valor inválido para o arquivo \"%1\".").arg(caminho_));
    garantirCarregado();

    const QByteArray s = codificar(secao);
    const QByteArray k = codificar(chave);
    const QByteArray v = codificar(valor);
    const QByteArray nl = quebraDeLinha(bytes_);
    const auto linhas = dividirLinhas(bytes_, bytes_.startsWith(kMarcaUtf8) ? kMarcaUtf8.size() : 0);

    QByteArray novo = bytes_;
    bool naSecao = false;
    int blocosDaSecao = 0;   // the section may stand more than once; its keys are read as one
    qsizetype ancora = -1;   // where a new key goes: after the last key of the section's first block
    for (const Linha& l : linhas) {
        if (l.tipo == Linha::Secao) {
            naSecao = mesmoNome(l.nome, s);
            if (naSecao && ++blocosDaSecao == 1) ancora = l.fimTexto;
        } else if (l.tipo == Linha::Chave && naSecao) {
            if (mesmoNome(l.nome, k)) {
                novo.replace(l.inicio, l.fimTexto - l.inicio, QByteArray(l.nome + '=' + v));
                ancora = -2;
                break;
            }
            if (blocosDaSecao == 1) ancora = l.fimTexto;
        }
    }
    if (ancora >= 0) {
        novo.insert(ancora, QByteArray(nl + k + '=' + v));
    } else if (ancora == -1) {
        if (!novo.isEmpty() && !novo.endsWith('\n') && !novo.endsWith('\r')) novo.append(nl);
        novo.append(QByteArray('[' + s + ']' + nl + k + '=' + v + nl));
    }

    if (novo != bytes_) {
        bytes_ = novo;
        alterado_ = true;
        analisar();
    }
}

void ArquivoIni::salvar() {
    garantirCarregado();
    if (existia_ && !alterado_) return;
    QSaveFile arquivo(caminho_);
    arquivo.setDirectWriteFallback(true);
    const QByteArray bytes = bytesDoArquivo();
    if (leituraFalhou_ || !arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() ||
        !confirmarArquivoNovo(arquivo))
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(caminho_));
    existia_ = true;
    alterado_ = false;
}

void ArquivoIni::conferirGravacao() {
    garantirCarregado();
    QFile arquivo(caminho_);
    // Appending writes nothing; it fails where the save could not write the
    // file in place, its fallback when no new file can be made beside it.
    if (leituraFalhou_ || !arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(caminho_));
}

QString ArquivoIni::lerTexto(const QString& caminho, const QString& secao, const QString& chave,
                             const QString& padrao) {
    ArquivoIni ini(caminho);
    try {
        ini.carregar();
    } catch (const Excecao&) {
        // As the Windows functions: an unreadable file gives the default.
    }
    return ini.texto(secao, chave, padrao);
}

int ArquivoIni::lerInteiro(const QString& caminho, const QString& secao, const QString& chave, int padrao) {
    ArquivoIni ini(caminho);
    try {
        ini.carregar();
    } catch (const Excecao&) {
    }
    return ini.inteiro(secao, chave, padrao);
}

bool ArquivoIni::gravarTexto(const QString& caminho, const QString& secao, const QString& chave,
                             const QString& valor) {
    ArquivoIni ini(caminho);
    ini.carregar();
    ini.gravar(secao, chave, valor);
    ini.salvar();
    return true;
}

std::optional<int> inteiroDoTexto(const QString& valor) {
    const QString t = valor.trimmed();
    qsizetype i = (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}
