#include "platform/fs/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The entry of `pasta` named `parte` ignoring case; empty when there is none.
// Of several that differ only in case, the first by name, whatever order the
// folder lists them in. The folder is read once, with no sorted list built
// and nothing asked of each entry but its name.
QString acharEntrada(const QDir& pasta, const QString& parte) {
    if (QFileInfo::exists(pasta.filePath(parte))) return parte;
    DIR* d = ::opendir(QFile::encodeName(pasta.path()).constData());
    if (!d) return {};
    QString achado;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const QString nome = QFile::decodeName(e->d_name);
        if (nome.compare(parte, Qt::CaseInsensitive) == 0 && (achado.isEmpty() || nome < achado)) achado = nome;
    }
    ::closedir(d);
    return achado;
}

}  // namespace

QString acharArquivo(const QString& pasta, const QString& nome) {
    const QStringList partes = nome.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString atual = pasta;
    bool achando = true;
    for (const QString& parte : partes) {
        QString nomeReal;
        if (achando && parte != QLatin1String(".") && parte != QLatin1String("..")) {
            nomeReal = acharEntrada(QDir(atual.isEmpty() ? QStringLiteral(".") : atual), parte);
            achando = !nomeReal.isEmpty();
        }
        if (nomeReal.isEmpty()) nomeReal = parte;
        if (atual.isEmpty()) atual = nomeReal;
        else if (atual.endsWith(QLatin1Char('/'))) atual += nomeReal;
        else atual += QLatin1Char('/') + nomeReal;
    }
    return atual;
}

bool moverSemSubstituir(const QString& de, const QString& para) {
    const QByteArray origem = QFile::encodeName(de);
    const QByteArray destino = QFile::encodeName(para);
    if (::renameat2(AT_FDCWD, origem.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without RENAME_NOREPLACE: a hard link also refuses an
    // existing target; the old name is removed once the new one stands.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (::link(origem.constData(), destino.constData()) != 0) return false;
    if (::unlink(origem.constData()) != 0) {
        ::unlink(destino.constData());
        return false;
    }
    return true;
}

bool confirmarArquivoNovo(QSaveFile& novo) {
    if (!novo.flush()) {
        novo.cancelWriting();
        novo.commit();   // only drops the new file; the write's error stays
        return false;
    }
    return novo.commit();
}
