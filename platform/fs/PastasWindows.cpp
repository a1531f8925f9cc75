/*
 * Splits a Windows folder text into parts and looks them up under a root worked out again at each
 * call, so a new setting counts from the next look-up; the mutex covers only the stored root.
 */
#include "platform/fs/PastasWindows.h"

#include "platform/fs/Arquivos.h"
#include "platform/fs/Pastas.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

QMutex g_trava;
QString g_raiz;

}  // namespace

void definirRaizWindows(const QString& raiz) {
    QMutexLocker trava(&g_trava);
    g_raiz = raiz.isEmpty() ? QString() : QDir::cleanPath(QDir(raiz).absolutePath());
}

QString raizWindows() {
    {
        QMutexLocker trava(&g_trava);
        if (!g_raiz.isEmpty()) return g_raiz;
    }
    const QString ambiente = qEnvironmentVariable("KELV100_RAIZ_WINDOWS");
    if (!ambiente.isEmpty()) return QDir::cleanPath(QDir(ambiente).absolutePath());
    return pastaInstalacao() + QStringLiteral("/C");
}

QString pastaWindows(const QString& caminhoWindows) {
    QString resto = caminhoWindows;
    resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:"));
    resto.remove(unidade);
    QStringList partes;
    // Parts "." and ".." are dropped, not resolved: "C:\a\..\b" looks up a/b, and "\\servidor\x"
    // leaves servidor/x.
    for (const QString& p : resto.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (p != QLatin1String(".") && p != QLatin1String("..")) partes << p;
    const QString raiz = raizWindows();
    // A bare drive such as "C:\" leaves no parts and gives the root itself.
    if (partes.isEmpty()) return raiz;
    return acharArquivo(raiz, partes.join(QLatin1Char('/')));
}

QString arquivoWindows(const QString& caminhoWindows, const QString& nome) {
    return acharArquivo(pastaWindows(caminhoWindows), nome);
}
