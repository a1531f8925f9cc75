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
    if (!salvar(proprio) || !QFileInfo(proprio).isFile()) return {};
    const QString deFora = dir.filePath(base + QStringLiteral(".pdf"));
    // The copy is written whole beside the name and only then put in its
    // place: a copy that cannot be written (a full disk) or a stop on the
    // way leaves the name with what it held, never with nothing.
    const QByteArray bytes = lerTudo(proprio);
    QSaveFile copia(deFora);
    if (!copia.open(QIODevice::WriteOnly) || copia.write(bytes) != bytes.size() || !copia.flush()) {
        copia.cancelWriting();
        return proprio;
    }
    if (QFileInfo(deFora).isFile()) {
        // A copy of one of the documents' own files is replaced; anything
        // else is a document's only print, kept aside first.
        const QByteArray atual = lerTudo(deFora);
        bool daqui = false;
        const QString anterior = base + QStringLiteral(" - anterior");
        for (const QFileInfo& outro : dir.entryInfoList({base + QStringLiteral(" - *.pdf")}, QDir::Files)) {
            if (daqui) break;
            if (outro.completeBaseName().startsWith(anterior) || outro.size() != atual.size()) continue;
            daqui = lerTudo(outro.filePath()) == atual;
        }
        if (!daqui) {
            QString destino = dir.filePath(anterior + QStringLiteral(".pdf"));
            for (int k = 2; QFile::exists(destino); ++k) destino = dir.filePath(anterior + QStringLiteral(" (%1).pdf").arg(k));
            if (!QFile::copy(deFora, destino)) {
                copia.cancelWriting();
                return proprio;
            }
        }
    }
    confirmarArquivoNovo(copia);
    return proprio;
}
