#include "payment/TefArquivos.h"

#include "payment/EsperaTef.h"
#include "platform/Excecao.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/PastasWindows.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tef {

QString arquivo(const QString& pastaWin, const QString& nome) { return arquivoWindows(pastaWin, nome); }

QString caminhoLocal(const QString& caminho) {
    static const QRegularExpression windows(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (!windows.match(caminho).hasMatch()) return caminho;
    QString c = caminho;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int barra = c.lastIndexOf(QLatin1Char('/'));
    return arquivoWindows(c.left(barra + 1), c.mid(barra + 1));
}

bool existe(const QString& pastaWin, const QString& nome) { return QFileInfo::exists(arquivo(pastaWin, nome)); }

void apagar(const QString& pastaWin, const QString& nome) { QFile::remove(arquivo(pastaWin, nome)); }

namespace {

// Written beside and renamed into place: the TEF client polling the folder
// never reads a file half written (or still empty).
void gravarBytes(const QString& caminho, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

}  // namespace

void gravar(const QString& caminho, const QStringList& linhas) {
    QByteArray bytes;
    for (const QString& l : linhas) bytes += toWindows1252(l) + "\r\n";
    gravarBytes(caminho, bytes);
}

void gravarSemFimDeLinha(const QString& caminho, const QString& texto) { gravarBytes(caminho, toWindows1252(texto)); }

QStringList lerLinhas(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Excecao(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    QByteArray bytes = f.readAll();
    // Some clients write their files as UTF-8 text with its mark.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QString texto = fromWindows1252(bytes);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

bool enviarRequisicao(const QString& pastaRequisicao, const QStringList& linhas, QString& mensagem, int pausaMs) {
    const QString tmp = arquivo(pastaRequisicao, QStringLiteral("IntPos.TMP"));
    try {
        gravar(tmp, linhas);
    } catch (const Excecao& e) {
        QFile::remove(tmp);
        mensagem = e.mensagem();
        return false;
    }
    if (pausaMs > 0) esperaTef().esperar(pausaMs);
    const QString destino = arquivo(pastaRequisicao, QStringLiteral("IntPos.001"));
    if (!moverSemSubstituir(tmp, destino)) {
        QFile::remove(tmp);
        mensagem = MENSAGEM_REQUISICAO_PENDENTE;
        return false;
    }
    return true;
}

bool aguardarStatus(const QString& pastaWin, const QString& nome, int vezes, int intervaloMs) {
    for (int olhada = 1; olhada <= vezes; ++olhada) {
        const QString caminho = arquivo(pastaWin, nome);
        if (QFileInfo::exists(caminho)) {
            QFile::remove(caminho);
            return true;
        }
        if (!esperaTef().esperar(intervaloMs)) return false;
    }
    return false;
}

namespace {

bool soDigitosAscii(QStringView texto) {
    if (texto.isEmpty()) return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

int numeroDoCampoOu(const QString& linha) {
    const QStringView numero = QStringView(linha).left(3);
    return numero.size() == 3 && soDigitosAscii(numero) ? numero.toInt() : -1;
}

int numeroDoCampo(const QString& linha) {
    const int n = numeroDoCampoOu(linha);
    if (n < 0) throw Excecao(QStringLiteral("\"%1\" não é um campo válido da resposta do TEF.").arg(linha));
    return n;
}

QString valorDoCampo(const QString& linha, int tamanho) { return linha.mid(10, tamanho); }

QString semBrancos(QString texto) { return texto.remove(QLatin1Char(' ')); }

QString semAspas(QString texto) { return texto.remove(QLatin1Char('"')); }

int inteiroOu(const QString& texto, int padrao) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

std::optional<qint64> centavos(const QString& valor) {
    const QString digitos = semBrancos(valor);
    if (digitos.size() > 12 || !soDigitosAscii(digitos)) return std::nullopt;
    return digitos.toLongLong();
}

std::optional<int> contagem(const QString& texto, int padrao, int maximo) {
    const QString t = texto.trimmed();
    if (soDigitosAscii(t)) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok || n > maximo) return std::nullopt;
        return static_cast<int>(n);
    }
    // A sign before digits is a number the count cannot be.
    if (t.size() > 1 && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) &&
        soDigitosAscii(QStringView(t).mid(1)))
        return std::nullopt;
    return padrao;
}

}  // namespace tef
