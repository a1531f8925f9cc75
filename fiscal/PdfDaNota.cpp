#include "fiscal/PdfDaNota.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray lerTudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString arquivarPdfComCopia(const QString& pasta, const QString& base, const QString& identidade,
                            const std::function<bool(const QString&)>& salvar) {
    const QDir dir(pasta);
    const QString proprio = dir.filePath(base + QStringLiteral(" - ") + identidade + QStringLiteral(".pdf"));
    if (!salvar(proprio) || !QFileInfo(proprio).isFile()) return {};
    const QString deFora = dir.filePath(base + QStringLiteral(".pdf"));
    if (QFileInfo(deFora).isFile()) {
        // A copy of one of the documents' own files goes; anything else is a
        // document's only print.
        const QByteArray atual = lerTudo(deFora);
        bool copia = false;
        const QString anterior = base + QStringLiteral(" - anterior");
        for (const QFileInfo& outro : dir.entryInfoList({base + QStringLiteral(" - *.pdf")}, QDir::Files)) {
            if (copia) break;
            if (outro.completeBaseName().startsWith(anterior) || outro.size() != atual.size()) continue;
            copia = lerTudo(outro.filePath()) == atual;
        }
        if (copia) {
            QFile::remove(deFora);
        } else {
            QString destino = dir.filePath(anterior + QStringLiteral(".pdf"));
            for (int k = 2; QFile::exists(destino); ++k) destino = dir.filePath(anterior + QStringLiteral(" (%1).pdf").arg(k));
            if (!QFile::rename(deFora, destino)) return proprio;
        }
    }
    QFile::copy(proprio, deFora);
    return proprio;
}
