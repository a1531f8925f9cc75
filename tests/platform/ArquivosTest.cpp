/*
 * Checks, in a fresh temporary folder for each test, how acharArquivo turns a requested name into
 * a path on disk and how moverSemSubstituir moves a file. The fixture writes small files whose
 * contents tell them apart, and the tests compare full paths or read the contents back. Two of the
 * names differ only in case, so the file system under the temporary folder has to keep such names
 * as separate files.
 */
#include <gtest/gtest.h>

#include "platform/fs/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ArquivosTest {

namespace {

class ArquivosTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Initialised from tmp, so it must stay declared after it: members are built in declaration
    // order.
    QString raiz = tmp.path();

    void criar(const QString& nome, const QByteArray& conteudo = "x") {
        QFile f(raiz + QLatin1Char('/') + nome);
        // A fatal assertion needs a void function and leaves only criar, so the calling test goes
        // on after a failure here.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nome.toStdString();
        f.write(conteudo);
    }
    QByteArray ler(const QString& caminho) {
        QFile f(caminho);
        // The marker text keeps a file that does not open apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
};

}  // namespace

TEST_F(ArquivosTest, AchaNomeSemDiferencaDeMaiusculas) {
    criar(QStringLiteral("Quorvel.INI"));
    ASSERT_TRUE(QDir(raiz).mkdir(QStringLiteral("NFe")));
    criar(QStringLiteral("NFe/Envio.XML"));
    struct Caso { QString pedido; QString achado; };
    const Caso casos[] = {
        {QStringLiteral("Quorvel.INI"), QStringLiteral("Quorvel.INI")},
        {QStringLiteral("Quorvel.Ini"), QStringLiteral("Quorvel.INI")},
        {QStringLiteral("QUORVEL.ini"), QStringLiteral("Quorvel.INI")},
        {QStringLiteral("nfe/envio.xml"), QStringLiteral("NFe/Envio.XML")},
        {QStringLiteral("ConfSQL.ini"), QStringLiteral("ConfSQL.ini")},          // missing: the name asked
        {QStringLiteral("nfe/Novo.xml"), QStringLiteral("NFe/Novo.xml")},        // folder found, file not
        {QStringLiteral("Falta/envio.xml"), QStringLiteral("Falta/envio.xml")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(acharArquivo(raiz, c.pedido), raiz + QLatin1Char('/') + c.achado) << c.pedido.toStdString();
    // A base folder that already ends in a slash must not give a doubled separator.
    EXPECT_EQ(acharArquivo(raiz + QLatin1Char('/'), QStringLiteral("quorvel.ini")), raiz + QStringLiteral("/Quorvel.INI"));
}

TEST_F(ArquivosTest, NomeExatoTemPreferencia) {
    criar(QStringLiteral("temp_nf.txt"), "minusculo");
    criar(QStringLiteral("TEMP_NF.TXT"), "maiusculo");
    EXPECT_EQ(acharArquivo(raiz, QStringLiteral("temp_nf.txt")), raiz + QStringLiteral("/temp_nf.txt"));
    EXPECT_EQ(acharArquivo(raiz, QStringLiteral("TEMP_NF.TXT")), raiz + QStringLiteral("/TEMP_NF.TXT"));
    // With no exact match the first of the two by name, whatever order the
    // folder lists them in.
    for (const QString& pedido : {QStringLiteral("Temp_NF.txt"), QStringLiteral("temp_nf.TXT")})
        EXPECT_EQ(acharArquivo(raiz, pedido), raiz + QStringLiteral("/TEMP_NF.TXT")) << pedido.toStdString();
}

TEST_F(ArquivosTest, MoverSemSubstituirNaoApagaODestino) {
    criar(QStringLiteral("origem.txt"), "novo");
    criar(QStringLiteral("destino.txt"), "antigo");
    const QString origem = raiz + QStringLiteral("/origem.txt");
    const QString destino = raiz + QStringLiteral("/destino.txt");

    // A refused move has to leave both files as they were, so both contents are read back.
    EXPECT_FALSE(moverSemSubstituir(origem, destino));
    EXPECT_EQ(ler(origem), QByteArray("novo"));
    EXPECT_EQ(ler(destino), QByteArray("antigo"));

    const QString livre = raiz + QStringLiteral("/livre.txt");
    EXPECT_TRUE(moverSemSubstituir(origem, livre));
    EXPECT_FALSE(QFile::exists(origem));
    EXPECT_EQ(ler(livre), QByteArray("novo"));

    // The move to livre.txt already took origem away.
    EXPECT_FALSE(moverSemSubstituir(origem, raiz + QStringLiteral("/outro.txt")));  // no source
    EXPECT_FALSE(QFile::exists(raiz + QStringLiteral("/outro.txt")));
}

} // namespace arquivo_ArquivosTest
