/*
 * Works out the installation folder afresh at each request, so a new setting or a changed
 * environment variable counts from the next call. The command line and the direct setter store the
 * path in one variable, read and written under a mutex. File look-ups and, unless the environment
 * names another root, the mapping of Windows folder texts start from that folder.
 */
#include "platform/fs/Pastas.h"

#include "platform/Excecao.h"
#include "platform/fs/Arquivos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_trava;
QString g_pastaDefinida;  // empty: not set

}  // namespace

void definirPastaPelaLinhaDeComando(const QStringList& args) {
    const QString opcao = QStringLiteral("--pasta");
    // The first --pasta found ends the scan; a later one is neither checked nor applied.
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString pasta;
        if (args[i] == opcao) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                throw Excecao(QStringLiteral("A opção --pasta precisa do nome de uma pasta."));
            pasta = args[i + 1];
        } else if (args[i].startsWith(opcao + QLatin1Char('='))) {
            pasta = args[i].mid(opcao.size() + 1);
            if (pasta.isEmpty())
                throw Excecao(QStringLiteral("A opção --pasta precisa do nome de uma pasta."));
        } else {
            continue;
        }
        if (!QFileInfo(pasta).isDir())
            throw Excecao(QStringLiteral("A pasta de instalação \"%1\" não existe.").arg(pasta));
        definirPastaInstalacao(pasta);
        return;
    }
}

void definirPastaInstalacao(const QString& pasta) {
    // A relative folder is resolved against the current one here, once, so a later change of
    // current folder does not move the installation.
    const QString absoluta = pasta.isEmpty() ? QString() : QDir::cleanPath(QDir(pasta).absolutePath());
    QMutexLocker trava(&g_trava);
    g_pastaDefinida = absoluta;
}

QString pastaInstalacao() {
    {
        QMutexLocker trava(&g_trava);
        if (!g_pastaDefinida.isEmpty()) return g_pastaDefinida;
    }
    const QString ambiente = qEnvironmentVariable("KELV100_PASTA");
    if (!ambiente.isEmpty()) return QDir::cleanPath(QDir(ambiente).absolutePath());
    // Qt can tell the executable's folder only once the application object exists; before that the
    // current folder stands in.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString caminhoNaInstalacao(const QString& nome) {
    return acharArquivo(pastaInstalacao(), nome);
}

QString pastaAtual() {
    return QDir::currentPath();
}

QString pastaLocalDoTextoWindows(const QString& texto) {
    QString t = texto.trimmed();
    const QString raizAmbiente = qEnvironmentVariable("KELV100_RAIZ_WINDOWS");
    const QString raiz = raizAmbiente.isEmpty() ? pastaInstalacao() : QDir::cleanPath(raizAmbiente);
    const bool comUnidade = t.size() >= 2 && t[0].isLetter() && t[1] == u':' && t[0].unicode() < 128;
    // Tested before the backslashes are turned, so a text that came with "//" in front is not
    // taken for a server.
    const bool rede = t.startsWith(QStringLiteral("\\\\"));
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (comUnidade) {
        // A drive text without a separator gains one: "c:dados" gives <root>/C/dados.
        QString resto = t.mid(2);
        if (!resto.startsWith(QLatin1Char('/'))) resto.prepend(QLatin1Char('/'));
        return raiz + QLatin1Char('/') + t.left(1).toUpper() + resto;
    }
    if (rede) return raiz + QLatin1Char('/') + t.mid(2);
    return t;
}

QString arquivoNaPastaWindows(const QString& pasta, const QString& nome) {
    const QString local = pastaLocalDoTextoWindows(pasta);
    if (local.isEmpty()) return nome;
    if (local.endsWith(QLatin1Char('/'))) return local + nome;
    return local + QLatin1Char('/') + nome;
}
