/*
 * Checks how the installation folder is chosen and how file names are looked up inside it. A
 * folder set in the process, directly or by the --pasta option, wins over KELV100_PASTA, which
 * wins over the executable's folder. These sources are shared by the whole process, so the fixture
 * clears them before each test and puts the variable back afterwards. Files and folders are made
 * in a temporary folder.
 */
#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PastasTest {

namespace {

// Leaves the installation folder and KELV100_PASTA as it found them.
class PastasTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QByteArray ambienteAntes = qgetenv("KELV100_PASTA");
    // Kept apart from the value so that TearDown can tell a variable that was set but empty from
    // one that was not set.
    bool tinhaAmbiente = qEnvironmentVariableIsSet("KELV100_PASTA");

    void SetUp() override {
        qunsetenv("KELV100_PASTA");
        definirPastaInstalacao(QString());
    }
    void TearDown() override {
        definirPastaInstalacao(QString());
        if (tinhaAmbiente) qputenv("KELV100_PASTA", ambienteAntes);
        else qunsetenv("KELV100_PASTA");
    }
};

}  // namespace

TEST_F(PastasTest, PrecedenciaLinhaDeComandoAmbienteExecutavel) {
    EXPECT_EQ(pastaInstalacao(), QCoreApplication::applicationDirPath());

    QTemporaryDir outra;
    qputenv("KELV100_PASTA", QFile::encodeName(outra.path()));
    EXPECT_EQ(pastaInstalacao(), outra.path());

    definirPastaPelaLinhaDeComando({QStringLiteral("kelv100"), QStringLiteral("--pasta"), tmp.path()});
    EXPECT_EQ(pastaInstalacao(), tmp.path());

    // Clearing the set folder uncovers the environment's value again: the option hid it and did
    // not replace it.
    definirPastaInstalacao(QString());
    EXPECT_EQ(pastaInstalacao(), outra.path());
}

TEST_F(PastasTest, FormasDaOpcao) {
    definirPastaPelaLinhaDeComando({QStringLiteral("kelv100"), QStringLiteral("--pasta=") + tmp.path()});
    EXPECT_EQ(pastaInstalacao(), tmp.path());

    // A relative folder becomes absolute against the current folder.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("inst")));
    const QString antes = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    definirPastaPelaLinhaDeComando({QStringLiteral("--pasta"), QStringLiteral("inst/")});
    // Restored before the check, which shows that the relative name was resolved when the option
    // was read, not when the folder is asked for.
    QDir::setCurrent(antes);
    EXPECT_EQ(pastaInstalacao(), QDir(tmp.path()).canonicalPath() + QStringLiteral("/inst"));

    // No option: nothing changes.
    definirPastaPelaLinhaDeComando({QStringLiteral("kelv100"), QStringLiteral("-x")});
    EXPECT_EQ(pastaInstalacao(), QDir(tmp.path()).canonicalPath() + QStringLiteral("/inst"));
}

TEST_F(PastasTest, OpcaoSemPastaValidaERecusada) {
    definirPastaInstalacao(tmp.path());
    const QStringList ruins[] = {
        {QStringLiteral("--pasta")},
        {QStringLiteral("--pasta="), QStringLiteral("x")},
        {QStringLiteral("--pasta"), tmp.filePath(QStringLiteral("nao_existe"))},
    };
    for (const auto& args : ruins) {
        EXPECT_THROW(definirPastaPelaLinhaDeComando(args), Excecao) << args.join(QLatin1Char(' ')).toStdString();
        // A refused option must leave the earlier folder in place.
        EXPECT_EQ(pastaInstalacao(), tmp.path());
    }
}

TEST_F(PastasTest, CaminhoNaInstalacaoAchaONomeSemMaiusculas) {
    definirPastaInstalacao(tmp.path());
    QFile f(tmp.filePath(QStringLiteral("QUORVEL.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(caminhoNaInstalacao(QStringLiteral("Quorvel.Ini")), tmp.filePath(QStringLiteral("QUORVEL.INI")));
    // With no such file in any case, the name comes back as asked.
    EXPECT_EQ(caminhoNaInstalacao(QStringLiteral("ConfSQL.ini")), tmp.filePath(QStringLiteral("ConfSQL.ini")));
    EXPECT_EQ(pastaAtual(), QDir::currentPath());
}

} // namespace arquivo_PastasTest
