/*
 * Checks the file helpers for size, content, date, ini values and start-up timing on real files.
 * Each test gets a temporary folder, which is made the program's installation folder, since some
 * helpers take a full path and others look for their file in that folder. The tests write raw
 * bytes and compare raw bytes, so encoding and line ends count as much as the text.
 */
#include <gtest/gtest.h>

#include "core/FuncoesArquivo.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "tests/fixtures/DiscoCheio.h"
#include "tests/fixtures/LogDoPrograma.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FuncoesArquivoTest {

namespace {

// Each test has its own installation folder.
class FuncoesArquivoTest : public ::testing::Test {
protected:
    QTemporaryDir instalacao;

    // The installation folder is a setting shared by the whole process. TearDown takes it back so
    // that no later test is pointed at a temporary folder already deleted.
    void SetUp() override { definirPastaInstalacao(instalacao.path()); }
    void TearDown() override { definirPastaInstalacao(QString()); }

    QString caminho(const QString& nome) { return instalacao.filePath(nome); }
    // The file is closed when f goes out of scope, so the bytes are on disk before the helper
    // under test opens it.
    void escrever(const QString& nome, const QByteArray& bytes) {
        QFile f(caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file gives a marker text, so that a comparison can tell it from an empty file.
    QByteArray ler(const QString& nome) {
        QFile f(caminho(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
};

}  // namespace

TEST_F(FuncoesArquivoTest, TamanhoEConteudo) {
    escrever(QStringLiteral("vazio.txt"), QByteArray());
    escrever(QStringLiteral("um.txt"), "x");
    escrever(QStringLiteral("grande.bin"), QByteArray(1024 * 1024 + 512 * 1024, 'a'));
    ASSERT_TRUE(QDir(instalacao.path()).mkdir(QStringLiteral("pasta")));

    // 1024 * 1024 + 512 * 1024 is 1572864 bytes; divided by 1048576 that makes 1.5. The fraction
    // is kept, so a single byte is not rounded down to zero either.
    EXPECT_DOUBLE_EQ(tamanhoArquivoEmMB(caminho(QStringLiteral("grande.bin"))), 1.5);
    EXPECT_DOUBLE_EQ(tamanhoArquivoEmMB(caminho(QStringLiteral("um.txt"))), 1.0 / 1024 / 1024);
    EXPECT_DOUBLE_EQ(tamanhoArquivoEmMB(caminho(QStringLiteral("vazio.txt"))), 0.0);
    // A missing file is an error when its size is asked, but a plain false for
    // arquivoExisteComConteudo below.
    EXPECT_THROW(tamanhoArquivoEmMB(caminho(QStringLiteral("falta.txt"))), Excecao);

    EXPECT_TRUE(arquivoExisteComConteudo(caminho(QStringLiteral("um.txt"))));
    EXPECT_TRUE(arquivoExisteComConteudo(caminho(QStringLiteral("grande.bin"))));
    EXPECT_FALSE(arquivoExisteComConteudo(caminho(QStringLiteral("vazio.txt"))));
    EXPECT_FALSE(arquivoExisteComConteudo(caminho(QStringLiteral("falta.txt"))));
    // The path exists, but a folder does not count as a file with content.
    EXPECT_FALSE(arquivoExisteComConteudo(caminho(QStringLiteral("pasta"))));
}

TEST_F(FuncoesArquivoTest, DataDoArquivo) {
    escrever(QStringLiteral("temp_NF.txt"), "x");
    // Whole seconds, so the comparison does not depend on how finely the file system stores times.
    const QDateTime quando(QDate(2023, 7, 14), QTime(9, 30, 15));
    {
        QFile f(caminho(QStringLiteral("temp_NF.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(pegaDataArquivo(caminho(QStringLiteral("temp_NF.txt"))), quando);
    const QDateTime padrao(QDate(1999, 1, 1), QTime(0, 0));
    // Neither a missing file nor a null path throws here; both give the first day of 1999 at
    // midnight.
    EXPECT_EQ(pegaDataArquivo(caminho(QStringLiteral("falta.txt"))), padrao);
    EXPECT_EQ(pegaDataArquivo(QString()), padrao);
}

TEST_F(FuncoesArquivoTest, GravarELerValorIni) {
    // lerValorIni reads Quorvel.Ini of the installation folder, whatever its case.
    escrever(QStringLiteral("QUORVEL.INI"), "; loja\r\n[Geral]\r\nVersao=7\r\n");
    // Section and key are found whatever their case: GERAL for [Geral], versao for Versao.
    EXPECT_EQ(lerValorIni(QStringLiteral("GERAL"), QStringLiteral("versao"), QStringLiteral("0")), QStringLiteral("7"));
    EXPECT_EQ(lerValorIni(QStringLiteral("Geral"), QStringLiteral("Falta"), QStringLiteral("pad")), QStringLiteral("pad"));

    gravarValorIni(QStringLiteral("Geral"), QStringLiteral("Loja"), QStringLiteral("São João"),
                   caminho(QStringLiteral("QUORVEL.INI")));
    // The new key goes after the last one of its section, the comment line and the old key stay as
    // they were, and the value is written in Windows-1252, where ã is the single byte E3. Lines
    // end in CR LF.
    EXPECT_EQ(ler(QStringLiteral("QUORVEL.INI")), QByteArray("; loja\r\n[Geral]\r\nVersao=7\r\nLoja=S\xE3o Jo\xE3o\r\n"));
    EXPECT_EQ(lerValorIni(QStringLiteral("Geral"), QStringLiteral("Loja"), QString()), QStringLiteral("São João"));

    // Any path; the file is created.
    gravarValorIni(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), caminho(QStringLiteral("Outro.ini")));
    EXPECT_EQ(ler(QStringLiteral("Outro.ini")), QByteArray("[S]\r\nk=v\r\n"));
    // A missing file is created, a missing folder is not: the write throws.
    EXPECT_THROW(gravarValorIni(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"),
                                caminho(QStringLiteral("falta/Outro.ini"))),
                 Excecao);
}

TEST_F(FuncoesArquivoTest, LerValorIniSemArquivoDevolveOPadrao) {
    EXPECT_EQ(lerValorIni(QStringLiteral("Geral"), QStringLiteral("Versao"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("Quorvel.Ini"))));
}

TEST_F(FuncoesArquivoTest, TempoDeInicializacaoSoNoArquivoQueExiste) {
    qint64 inicio = 0;
    iniciarContagemTempo(inicio);
    registrarTempoInicializacao(inicio, QStringLiteral("Conexão"));
    EXPECT_TRUE(QDir(instalacao.path()).entryList(QDir::Files).isEmpty());  // never created

    escrever(QStringLiteral("inicializacao_emissor.TXT"), "anterior\r\n");
    // Moving the start back by 1500 gives an elapsed time of at least 1500 ms without a wait in
    // the test.
    registrarTempoInicializacao(inicio - 1500, QStringLiteral("Conexão"));
    registrarTempoInicializacao(inicio, QStringLiteral("Login"));

    const QByteArray bytes = ler(QStringLiteral("inicializacao_emissor.TXT"));
    ASSERT_TRUE(bytes.startsWith("anterior\r\nConex\xE3o - ")) << bytes.constData();  // Windows-1252
    const QRegularExpression linhas(QStringLiteral("^anterior\r\nConex.o - (\\d+)ms\r\nLogin - (\\d+)ms\r\n$"));
    const auto m = linhas.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(m.hasMatch()) << bytes.constData();
    const qint64 primeiro = m.captured(1).toLongLong();
    const qint64 segundo = m.captured(2).toLongLong();
    EXPECT_GE(primeiro, 1500);
    EXPECT_GE(segundo, 0);
}

// The disk full while the start is timed: the step timed goes on, the line
// is not written in part (the next one starts on a line of its own), and the
// failure is told in the program's log with the file and the step.
TEST_F(FuncoesArquivoTest, TempoDeInicializacaoComDiscoCheio) {
    escrever(QStringLiteral("Inicializacao_Emissor.txt"), "anterior\r\n");
    qint64 inicio = 0;
    iniciarContagemTempo(inicio);
    {
        LogDoPrograma log;
        {
            // The full disk lasts for this one call. The log is read after it ends, and the later
            // call for Venda finds room again.
            DiscoCheio cheio;
            registrarTempoInicializacao(inicio, QStringLiteral("Login"));
        }
        EXPECT_TRUE(log.texto().contains(QStringLiteral("Tempo da inicialização não registrado (Login)"))) << log.texto().toStdString();
        EXPECT_TRUE(log.texto().contains(caminho(QStringLiteral("Inicializacao_Emissor.txt")))) << log.texto().toStdString();
    }
    EXPECT_EQ(ler(QStringLiteral("Inicializacao_Emissor.txt")), QByteArray("anterior\r\n"));
    registrarTempoInicializacao(inicio, QStringLiteral("Venda"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^anterior\r\nVenda - \\d+ms\r\n$"))
                    .match(QString::fromLatin1(ler(QStringLiteral("Inicializacao_Emissor.txt"))))
                    .hasMatch())
        << ler(QStringLiteral("Inicializacao_Emissor.txt")).constData();
}

} // namespace arquivo_FuncoesArquivoTest
