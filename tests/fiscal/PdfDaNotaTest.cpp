// The printed document's own file and the copy under the name read outside
// the system ("<base>.pdf"): the copy is put in place whole, so a failure
// while it is written never leaves that name without the print it held.

#include "fiscal/PdfDaNota.h"
#include "tests/fixtures/DiscoCheio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdfDaNotaTest {

namespace {

QByteArray ler(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

void escrever(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// Letter 2 of note 321 printed while the name read outside holds letter 1's
// copy (or a print older than the documents' own files). The disk fills up
// once letter 2's own file is written: the copy cannot be made. The name
// read outside keeps what it held, never erased with nothing in its place;
// with room the copy is letter 2 (an older print set aside first, as
// before).
TEST(PdfDaNota, CopiaDoNomeLidoForaNuncaFicaSemArquivo) {
    struct Caso {
        const char* nome;
        bool copiaDaPrimeira;   // "CC - 321.pdf" is letter 1's copy (else an older print)
        bool discoCheio;        // full once letter 2's own file is written
        QByteArray depois;      // what "CC - 321.pdf" holds afterwards
        QByteArray anterior;    // what "CC - 321 - anterior.pdf" holds (empty: none)
    };
    const QByteArray primeira = "%PDF carta 1";
    const QByteArray segunda = "%PDF carta 2 mais longa";
    const QByteArray antiga = "%PDF impressa antes";
    const Caso casos[] = {
        {"cópia da carta 1, com espaço", true, false, segunda, {}},
        {"cópia da carta 1, disco cheio", true, true, primeira, {}},
        {"impressão antiga, com espaço", false, false, segunda, antiga},
        {"impressão antiga, disco cheio", false, true, antiga, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QDir dir(pasta.path());
        escrever(dir.filePath(QStringLiteral("CC - 321 - CHAVE - 01.pdf")), primeira);
        escrever(dir.filePath(QStringLiteral("CC - 321.pdf")), c.copiaDaPrimeira ? primeira : antiga);
        std::unique_ptr<DiscoCheio> cheio;
        const QString proprio = arquivarPdfComCopia(pasta.path(), QStringLiteral("CC - 321"), QStringLiteral("CHAVE - 02"),
                                                    [&](const QString& arquivo) {
                                                        QFile f(arquivo);
                                                        const bool ok = f.open(QIODevice::WriteOnly) &&
                                                                        f.write(segunda) == segunda.size();
                                                        f.close();
                                                        if (c.discoCheio) cheio = std::make_unique<DiscoCheio>();
                                                        return ok;
                                                    });
        cheio.reset();
        EXPECT_EQ(proprio, dir.filePath(QStringLiteral("CC - 321 - CHAVE - 02.pdf")));
        EXPECT_EQ(ler(proprio), segunda);
        EXPECT_EQ(ler(dir.filePath(QStringLiteral("CC - 321.pdf"))), c.depois);
        const QString anterior = dir.filePath(QStringLiteral("CC - 321 - anterior.pdf"));
        EXPECT_EQ(QFile::exists(anterior), !c.anterior.isEmpty());
        if (!c.anterior.isEmpty()) {
            EXPECT_EQ(ler(anterior), c.anterior);
        }
        // Nothing half-written is left beside the prints.
        EXPECT_EQ(dir.entryList({QStringLiteral("*")}, QDir::Files | QDir::Hidden).size(),
                  c.anterior.isEmpty() ? 3 : 4)
            << dir.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    }
}

// A document printed again: its new PDF is never byte for byte the old one
// (the file carries the moment it was made). The name read outside holding
// the copy of this document's earlier print, or of another document's, is a
// copy and is replaced; only a print that is no copy of any own file (as it
// was before the reprint) is set aside.
TEST(PdfDaNota, ReimpressaoDoMesmoDocumentoNaoGuardaACopiaComoAnterior) {
    struct Caso {
        const char* nome;
        QByteArray deFora;     // what "CC - 321.pdf" holds before the reprint
        QByteArray anterior;   // what "CC - 321 - anterior.pdf" holds afterwards (empty: none)
    };
    const QByteArray carta1 = "%PDF carta 1 feita as 10:00:00";
    const QByteArray carta2 = "%PDF carta 2 feita as 10:00:00";
    const QByteArray carta2DeNovo = "%PDF carta 2 feita as 10:00:01";
    const QByteArray antiga = "%PDF impressa antes de cada carta ter o seu";
    const Caso casos[] = {
        {"cópia da mesma carta impressa antes", carta2, {}},
        {"cópia da outra carta", carta1, {}},
        {"impressão antiga", antiga, antiga},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QDir dir(pasta.path());
        escrever(dir.filePath(QStringLiteral("CC - 321 - CHAVE - 01.pdf")), carta1);
        escrever(dir.filePath(QStringLiteral("CC - 321 - CHAVE - 02.pdf")), carta2);
        escrever(dir.filePath(QStringLiteral("CC - 321.pdf")), c.deFora);
        const QString proprio = arquivarPdfComCopia(pasta.path(), QStringLiteral("CC - 321"), QStringLiteral("CHAVE - 02"),
                                                    [&](const QString& arquivo) {
                                                        QFile f(arquivo);
                                                        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                                                               f.write(carta2DeNovo) == carta2DeNovo.size();
                                                    });
        EXPECT_EQ(proprio, dir.filePath(QStringLiteral("CC - 321 - CHAVE - 02.pdf")));
        EXPECT_EQ(ler(proprio), carta2DeNovo);
        EXPECT_EQ(ler(dir.filePath(QStringLiteral("CC - 321.pdf"))), carta2DeNovo);
        EXPECT_EQ(ler(dir.filePath(QStringLiteral("CC - 321 - CHAVE - 01.pdf"))), carta1);
        const QString anterior = dir.filePath(QStringLiteral("CC - 321 - anterior.pdf"));
        EXPECT_EQ(QFile::exists(anterior), !c.anterior.isEmpty())
            << dir.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        if (!c.anterior.isEmpty()) {
            EXPECT_EQ(ler(anterior), c.anterior);
        }
    }
}

} // namespace arquivo_PdfDaNotaTest
