#include "fiscal/PdfDaNota.h"

#include "platform/fs/Arquivos.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    const QString deFora = dir.filePath(base + QStringLiteral(".pdf"));
    const QString anterior = base + QStringLiteral(" - anterior");
    // Whether the name read outside holds a copy of one of the documents'
    // own files is decided before this document's own file is written: a
    // reprint is never byte for byte the earlier print (the PDF carries the
    // moment it was made), so the copy of the earlier print would no longer
    // match anything and be set aside as if it were a print of its own.
    bool guardarAParte = false;
    if (QFileInfo(deFora).isFile()) {
        const QByteArray atual = lerTudo(deFora);
        bool daqui = false;
        for (const QFileInfo& outro : dir.entryInfoList({base + QStringLiteral(" - *.pdf")}, QDir::Files)) {
            if (daqui) break;
            if (outro.completeBaseName().startsWith(anterior) || outro.size() != atual.size()) continue;
            daqui = lerTudo(outro.filePath()) == atual;
        }
        guardarAParte = !daqui;
    }
    if (!salvar(proprio) || !QFileInfo(proprio).isFile()) return {};
    // The copy is written whole beside the name and only then put in its
    // place: a copy that cannot be written (a full disk) or a stop on the
    // way leaves the name with what it held, never with nothing.
    const QByteArray bytes = lerTudo(proprio);
    QSaveFile copia(deFora);
    if (!copia.open(QIODevice::WriteOnly) || copia.write(bytes) != bytes.size() || !copia.flush()) {
        copia.cancelWriting();
        return proprio;
    }
    if (guardarAParte && QFileInfo(deFora).isFile()) {
        // Anything that is no copy of a document's own file is a document's
        // only print, kept aside first.
        QString destino = dir.filePath(anterior + QStringLiteral(".pdf"));
        for (int k = 2; QFile::exists(destino); ++k) destino = dir.filePath(anterior + QStringLiteral(" (%1).pdf").arg(k));
        if (!QFile::copy(deFora, destino)) {
            copia.cancelWriting();
            return proprio;
        }
    }
    confirmarArquivoNovo(copia);
    return proprio;
}
