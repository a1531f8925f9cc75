#include <gtest/gtest.h>

#include "core/Senha.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SenhaTest {

namespace {

const QString C = QStringLiteral("C");

struct CasoCodificar {
    QString senha;
    QString esperado;
};

} // namespace

TEST(CodificarSenha, ValoresComOsAjustesPadrao) {
    const TConfiguracaoSenha padrao;
    EXPECT_EQ(padrao.inicio, 128);
    EXPECT_EQ(padrao.passo, 1);
    const CasoCodificar casos[] = {
        {QString(), QString()},
        // offsets 128, 129, 130, 131, 132, 133
        {QStringLiteral("123"), QStringLiteral("±³µ")},
        {QStringLiteral("456"), QStringLiteral("´¶¸")},
        {QStringLiteral("abcdef"), QStringLiteral("áãåçéë")},
        // only six characters survive
        {QStringLiteral("abcdefgh"), QStringLiteral("áãåçéë")},
        // case counts
        {QStringLiteral("A"), QStringLiteral("Á")},
        {QStringLiteral("a"), QStringLiteral("á")},
        // a blank stays apart from the column's trailing blanks
        {QStringLiteral(" "), QStringLiteral("\u00A0")},
        // past 0xFF the code page has no character: '?'
        {QStringLiteral("~~~~~~"), QStringLiteral("þÿ????")},
        {QStringLiteral("\u0100"), QStringLiteral("?")},
        // codes landing in 0x80..0x9F: the five bytes Windows-1252 leaves
        // undefined keep their value, the other controls become '?'
        {QString(QChar(0x01)), QString(QChar(0x81))},
        {QString(QChar(0x04)), QStringLiteral("?")},
        // the 16-bit code wraps
        {QString(QChar(0xFFF5)), QStringLiteral("u")},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(codificarSenha(caso.senha, C, padrao), caso.esperado) << caso.senha.toStdString();
}

TEST(CodificarSenha, ASCIIImprimivelNaoColideNoComeco) {
    // every printable ASCII character scrambles apart in the first two positions
    const TConfiguracaoSenha padrao;
    QSet<QString> vistos;
    for (char16_t a = 0x20; a <= 0x7E; ++a)
        for (char16_t b = 0x20; b <= 0x7E; ++b) vistos.insert(codificarSenha(QString(QChar(a)) + QChar(b), C, padrao));
    EXPECT_EQ(vistos.size(), 95 * 95);
}

TEST(CodificarSenha, SeisPrimeirosCaracteresDecidem) {
    const TConfiguracaoSenha padrao;
    EXPECT_EQ(codificarSenha(QStringLiteral("1234567"), C, padrao), codificarSenha(QStringLiteral("123456X"), C, padrao));
    EXPECT_NE(codificarSenha(QStringLiteral("123457"), C, padrao), codificarSenha(QStringLiteral("123456"), C, padrao));
    EXPECT_EQ(codificarSenha(QStringLiteral("12345678"), C, padrao).size(), TAMANHO_SENHA_CODIFICADA);
}

TEST(CodificarSenha, OutroModoDesfaz) {
    const TConfiguracaoSenha padrao;
    EXPECT_EQ(codificarSenha(QStringLiteral("±³µ"), QStringLiteral("D"), padrao), QStringLiteral("123"));
    // "c" is not "C": it subtracts
    EXPECT_EQ(codificarSenha(QStringLiteral("áãå"), QStringLiteral("c"), padrao), QStringLiteral("abc"));
    const QString senha = QStringLiteral("AB1234");
    EXPECT_EQ(codificarSenha(codificarSenha(senha, C, padrao), QStringLiteral("D"), padrao), senha);
}

TEST(CodificarSenha, InicioEPassoDaInstalacao) {
    EXPECT_EQ(codificarSenha(QStringLiteral("Abc"), C, TConfiguracaoSenha{0, 0}), QStringLiteral("Abc"));
    EXPECT_EQ(codificarSenha(QStringLiteral("aaa"), C, TConfiguracaoSenha{1, 1}), QStringLiteral("bcd"));
    EXPECT_EQ(codificarSenha(QStringLiteral("ddd"), C, TConfiguracaoSenha{-1, -1}), QStringLiteral("cba"));
    // the two-argument form uses the settings in use
    definirConfiguracaoSenha(TConfiguracaoSenha{1, 1});
    EXPECT_EQ(codificarSenha(QStringLiteral("aaa"), C), QStringLiteral("bcd"));
    redefinirConfiguracaoSenha();
}

TEST(SenhaConfere, ComparacaoDaSenhaGravada) {
    struct Caso {
        QString gravada, digitada;
        bool nula, confere;
    } casos[] = {
        {QStringLiteral("ÁÃÅ"), QStringLiteral("ÁÃÅ"), false, true},
        {QStringLiteral("ÁÃÅ   "), QStringLiteral("ÁÃÅ"), false, true},    // fixed-width column
        {QStringLiteral("ÁÃÅ"), QStringLiteral("ÁÃÅ "), false, true},
        {QStringLiteral("ÁÃÅ"), QStringLiteral("áãå"), false, false},     // case counts
        {QStringLiteral(" ÁÃÅ"), QStringLiteral("ÁÃÅ"), false, false},    // leading blanks count
        {QStringLiteral("ÁÃÅ\u00A0"), QStringLiteral("ÁÃÅ"), false, false},  // a scrambled blank is no blank
        {QStringLiteral("ÁÃÅ"), QStringLiteral("ÁÃ"), false, false},
        {QString(), QString(), false, false},                             // nothing typed never matches
        {QStringLiteral("   "), QString(), false, false},                 // nor a blank stored password
        {QStringLiteral("ÁÃÅ"), QString(), false, false},
        {QString(), QString(), true, false},                              // NULL never matches
    };
    for (const auto& c : casos)
        EXPECT_EQ(senhaConfere(c.gravada, c.digitada, c.nula), c.confere)
            << "'" << c.gravada.toStdString() << "' x '" << c.digitada.toStdString() << "'";
}

class ConfiguracaoDaSenha : public ::testing::Test {
protected:
    void SetUp() override {
        definirPastaInstalacao(pasta.path());
        redefinirConfiguracaoSenha();
    }
    void TearDown() override {
        definirPastaInstalacao(QString());
        redefinirConfiguracaoSenha();
    }
    void escrever(const QByteArray& conteudo) {
        QFile f(pasta.filePath(QStringLiteral("Instalacao.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QTemporaryDir pasta;
};

TEST_F(ConfiguracaoDaSenha, SemArquivoValemOsPadroes) {
    const TConfiguracaoSenha c = configuracaoSenha();
    EXPECT_EQ(c.inicio, 128);
    EXPECT_EQ(c.passo, 1);
    EXPECT_EQ(codificarSenha(QStringLiteral("123"), C), QStringLiteral("±³µ"));
}

TEST_F(ConfiguracaoDaSenha, ValoresDoArquivoChaveVaziaEChaveAusente) {
    escrever("[senha]\r\ninicio= 3 \r\n");
    EXPECT_EQ(configuracaoSenha().inicio, 3);
    EXPECT_EQ(configuracaoSenha().passo, 1);  // missing: default

    escrever("[Senha]\r\nInicio=\r\nPasso=-2\r\n");
    EXPECT_EQ(configuracaoSenha().inicio, 3) << "kept until forgotten";
    redefinirConfiguracaoSenha();
    EXPECT_EQ(configuracaoSenha().inicio, 128);  // empty: default
    EXPECT_EQ(configuracaoSenha().passo, -2);
}

TEST_F(ConfiguracaoDaSenha, ValorQueNaoENumeroEErroClaro) {
    escrever("[Senha]\r\nInicio=17\r\nPasso=5a\r\n");
    try {
        configuracaoSenha();
        FAIL() << "expected Excecao";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("[Senha] Passo"))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Instalacao.ini")));
    }
    // an empty password never needs the settings
    EXPECT_EQ(codificarSenha(QString(), C), QString());
    EXPECT_THROW(codificarSenha(QStringLiteral("1"), C), Excecao);
}

} // namespace arquivo_SenhaTest
