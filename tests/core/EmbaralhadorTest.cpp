#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EmbaralhadorTest {

namespace {

const char kVariavel[] = "KELV100_CHAVE_EMBARALHADOR";

// A key of 94 characters whose positions are easy to follow by hand.
const QByteArray kChaveDeTeste =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ01234";

// Each test starts with the default key: no variable, an installation folder
// without ChaveEmbaralhador.txt, nothing read yet.
class EmbaralhadorTest : public ::testing::Test {
protected:
    QTemporaryDir instalacao;
    QByteArray variavelAntes = qgetenv(kVariavel);
    bool tinhaVariavel = qEnvironmentVariableIsSet(kVariavel);

    void SetUp() override {
        qunsetenv(kVariavel);
        definirPastaInstalacao(instalacao.path());
        redefinirChaveEmbaralhador();
    }
    void TearDown() override {
        if (tinhaVariavel) qputenv(kVariavel, variavelAntes);
        else qunsetenv(kVariavel);
        definirPastaInstalacao(QString());
        redefinirChaveEmbaralhador();
    }
    void usarChave(const QByteArray& chave) {
        qputenv(kVariavel, chave);
        redefinirChaveEmbaralhador();
    }
    void gravarArquivoDeChave(const QByteArray& conteudo, bool redefinir = true) {
        QFile f(instalacao.filePath(QStringLiteral("chaveembaralhador.TXT")));  // found ignoring case
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        if (redefinir) redefinirChaveEmbaralhador();
    }
};

QString C(const QString& t) { return embaralharTexto(QStringLiteral("C"), t); }
QString D(const QString& t) { return embaralharTexto(QStringLiteral("D"), t); }

}  // namespace

// Worked by hand: "Senha" from 0x3C under the test key ("ABCDE" for the five
// positions): ('S' 83 + 60) mod 255 = 143, xor 'A' 65 = 206 = CE; (110 + 206)
// mod 255 = 61, xor 'B' 66 = 127 = 7F ... and so on.
TEST_F(EmbaralhadorTest, VetoresFixosComChaveDeTeste) {
    usarChave(kChaveDeTeste);
    struct Caso { QString texto; int inicio; QString embaralhado; };
    const Caso casos[] = {
        {QStringLiteral("A"), 0x00, QStringLiteral("0000")},
        {QStringLiteral("Senha"), 0x3C, QStringLiteral("3CCE76A754F0")},
        {QStringLiteral("ção"), 0xC8, QStringLiteral("C8F19744")},
        {QStringLiteral("\u00FF"), 0x01, QStringLiteral("0140")},
        // (255 + 255) mod 255 = 0: without care the character 255 after a
        // value of 255 would come back as the character 0.
        {QStringLiteral("\u00FF"), 0xFF, QStringLiteral("FF41")},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(detail::embaralharComInicio(c.texto, c.inicio), c.embaralhado) << c.texto.toStdString();
        EXPECT_EQ(D(c.embaralhado), c.texto) << c.embaralhado.toStdString();
    }
}

// Pins the default key: every ConfSQL.ini scrambled without a key of its own
// depends on it.
TEST_F(EmbaralhadorTest, VetorFixoComChavePadrao) {
    const QString conexao = QStringLiteral("Provider=SQLOLEDB.1;Password=abc");
    const QString esperado =
        QStringLiteral("A7A3409926C16089BFBF5BE16AF17DE26CF87497E0618AA42AEF699C4DC8799AC8");
    EXPECT_EQ(detail::embaralharComInicio(conexao, 0xA7), esperado);
    EXPECT_EQ(embaralharTextoPadrao(QStringLiteral("D"), esperado), conexao);
    EXPECT_EQ(detail::embaralharComInicio(QStringLiteral("A"), 0x10), QStringLiteral("1005"));
}

TEST_F(EmbaralhadorTest, IdaEVolta) {
    QString todos;
    for (int c = 1; c <= 255; ++c) todos.append(QChar(char16_t(c)));
    const QString textos[] = {
        QStringLiteral("x"),
        QStringLiteral("Provider=SQLOLEDB.1;Password=S3nh@;Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=Loja;Data Source=SERVIDOR\\SQL"),
        QStringLiteral("Açúcar, pão, maçã, ÉÔÃÇ, ñ ü ß ÿ"),
        todos,
    };
    for (const auto& t : textos) {
        const QString e = C(t);
        EXPECT_EQ(e.size(), 2 + 2 * t.size());
        EXPECT_EQ(D(e), t) << t.toStdString();
        EXPECT_EQ(embaralharTextoPadrao(QStringLiteral("D"), embaralharTextoPadrao(QStringLiteral("C"), t)), t);
        // Every start value, not only the one drawn.
        for (int a : {0, 1, 127, 128, 254, 255}) EXPECT_EQ(D(detail::embaralharComInicio(t, a)), t) << a;
    }
}

TEST_F(EmbaralhadorTest, MesmoTextoEmbaralhaDiferenteMasVoltaIgual) {
    const QString conexao = QStringLiteral("Provider=SQLOLEDB.1;Password=;User ID=;Data Source=");
    // The start value is drawn from 256; ten draws all equal would be a broken generator.
    const QString primeiro = C(conexao);
    bool diferiu = false;
    for (int i = 0; i < 10 && !diferiu; ++i) {
        const QString outro = C(conexao);
        EXPECT_EQ(D(outro), conexao);
        diferiu = outro != primeiro;
    }
    EXPECT_TRUE(diferiu);
    EXPECT_EQ(D(primeiro), conexao);
}

TEST_F(EmbaralhadorTest, TextoDe95CaracteresVoltaAPosicao1DaChave) {
    usarChave(kChaveDeTeste);
    const QString texto(95, QLatin1Char('A'));
    const QString e = detail::embaralharComInicio(texto, 7);
    ASSERT_EQ(e.size(), 192);
    // Pair 94 is D5; the 95th character: (65 + 0xD5) mod 255 = 23, xor 'A' (position 1) = 0x56.
    EXPECT_EQ(e.right(4), QStringLiteral("D556"));
    EXPECT_EQ(e.mid(2, 2), QStringLiteral("09"));  // first character, position 1 too: (65 + 7) xor 65
    EXPECT_EQ(D(e), texto);
}

TEST_F(EmbaralhadorTest, CaractereAcimaDe255VoltaDobradoEm255) {
    usarChave(kChaveDeTeste);
    // U+20AC (8364) mod 255 = 204: it comes back as U+00CC.
    EXPECT_EQ(detail::embaralharComInicio(QStringLiteral("€"), 5), QStringLiteral("0590"));
    EXPECT_EQ(D(C(QStringLiteral("a€b"))), QStringLiteral("aÌb"));
    EXPECT_EQ(D(C(QString(QChar(char16_t(510))))), QString(QChar(char16_t(255))));
}

TEST_F(EmbaralhadorTest, ModosEVazios) {
    struct Caso { const char* modo; QString texto; };
    const Caso casos[] = {
        {"c", QStringLiteral("abc")}, {"d", QStringLiteral("0000")}, {"", QStringLiteral("abc")},
        {"X", QStringLiteral("abc")}, {"CD", QStringLiteral("abc")}, {"C ", QStringLiteral("abc")},
        {"C", QString()}, {"D", QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(embaralharTexto(QString::fromUtf8(c.modo), c.texto), QString()) << c.modo;
}

TEST_F(EmbaralhadorTest, TextoInvalidoLancaExcecao) {
    const QString ruins[] = {
        QStringLiteral("00"), QStringLiteral("0"), QStringLiteral("000"), QStringLiteral("00G1"),
        QStringLiteral("0x41"), QStringLiteral("00 41"), QStringLiteral("+0041"), QStringLiteral("senha"),
        QStringLiteral("00é1"), QStringLiteral("A7A3409926C16089BFBF5BE16AF17DE26CF87497E0618AA42AEF699C4DC8799AC"),
    };
    for (const auto& t : ruins) {
        try {
            D(t);
            ADD_FAILURE() << "aceitou " << t.toStdString();
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Texto embaralhado inválido.")) << t.toStdString();
        }
    }
    // Lower-case digits are hexadecimal too.
    EXPECT_EQ(D(QStringLiteral("a7a3409926c16089bfbf5be16af17de26cf87497e0618aa42aef699c4dc8799ac8")),
              QStringLiteral("Provider=SQLOLEDB.1;Password=abc"));
}

TEST_F(EmbaralhadorTest, ChaveDoArquivoEDoAmbiente) {
    const QString padrao = detail::embaralharComInicio(QStringLiteral("Senha"), 0x3C);

    // The file: first line, its line end dropped.
    gravarArquivoDeChave(kChaveDeTeste + "\r\nsegunda linha ignorada\r\n");
    EXPECT_EQ(detail::embaralharComInicio(QStringLiteral("Senha"), 0x3C), QStringLiteral("3CCE76A754F0"));

    // The environment wins over the file.
    QByteArray outra = kChaveDeTeste;
    std::reverse(outra.begin(), outra.end());
    usarChave(outra);
    const QString doAmbiente = detail::embaralharComInicio(QStringLiteral("Senha"), 0x3C);
    EXPECT_NE(doAmbiente, QStringLiteral("3CCE76A754F0"));
    EXPECT_NE(doAmbiente, padrao);
    EXPECT_EQ(D(doAmbiente), QStringLiteral("Senha"));

    // The key is read once: changing the variable counts only after a reset.
    qputenv(kVariavel, kChaveDeTeste);
    EXPECT_EQ(detail::embaralharComInicio(QStringLiteral("Senha"), 0x3C), doAmbiente);
    redefinirChaveEmbaralhador();
    EXPECT_EQ(detail::embaralharComInicio(QStringLiteral("Senha"), 0x3C), QStringLiteral("3CCE76A754F0"));
}

TEST_F(EmbaralhadorTest, ChaveDeTamanhoErradoERecusada) {
    usarChave(kChaveDeTeste.left(93));
    try {
        C(QStringLiteral("x"));
        FAIL() << "aceitou chave de 93 caracteres";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("94 caracteres"))) << e.what();
        EXPECT_FALSE(e.mensagem().contains(QString::fromLatin1(kChaveDeTeste.left(20))));  // never shows the key
    }
    EXPECT_THROW(D(QStringLiteral("0000")), Excecao);

    qunsetenv(kVariavel);
    gravarArquivoDeChave(kChaveDeTeste + "X\n");
    EXPECT_THROW(C(QStringLiteral("x")), Excecao);
    gravarArquivoDeChave("");
    EXPECT_THROW(C(QStringLiteral("x")), Excecao);

    // A refused key is not kept: a good one is taken on the next call.
    gravarArquivoDeChave(kChaveDeTeste + "\n", false);
    EXPECT_EQ(D(C(QStringLiteral("ok"))), QStringLiteral("ok"));
}

// ChaveEmbaralhador.txt saved by an editor in UTF-8 (with the mark or
// without it) is read as the same key as in Windows-1252: a key with «É» and
// «Ç» scrambles alike in the three (it was refused: 96 characters), and a
// key one character short with an «ã» is refused (its UTF-8 bytes, read as
// Windows-1252, came to 94 characters and scrambled with another key).
TEST_F(EmbaralhadorTest, ChaveComAcentosEmUtf8OuWindows1252) {
    const QString chave = QStringLiteral("ÉÇ") + QString::fromLatin1(kChaveDeTeste.mid(2));
    ASSERT_EQ(chave.size(), 94);
    gravarArquivoDeChave(chave.toLatin1() + "\r\n");   // Windows-1252: É and Ç are one byte each
    const QString esperado = detail::embaralharComInicio(QStringLiteral("Senha"), 0x3C);
    EXPECT_NE(esperado, QStringLiteral("3CCE76A754F0"));   // not the key without accents
    const struct {
        const char* nome;
        QByteArray conteudo;
    } casos[] = {
        {"UTF-8 com a marca", "\xEF\xBB\xBF" + chave.toUtf8() + "\r\n"},
        {"UTF-8 sem a marca", chave.toUtf8() + "\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gravarArquivoDeChave(c.conteudo);
        try {
            EXPECT_EQ(detail::embaralharComInicio(QStringLiteral("Senha"), 0x3C), esperado);
            EXPECT_EQ(D(esperado), QStringLiteral("Senha"));
        } catch (const Excecao& e) {
            ADD_FAILURE() << e.what();
        }
    }

    for (const QByteArray& marca : {QByteArray("\xEF\xBB\xBF"), QByteArray()}) {
        SCOPED_TRACE(marca.isEmpty() ? "sem a marca" : "com a marca");
        // «ã» and 92 more: 94 bytes, and C3 A3 read as Windows-1252 is «Ã£»
        gravarArquivoDeChave(marca + (QStringLiteral("ã") + QString::fromLatin1(kChaveDeTeste.mid(2))).toUtf8() + "\n");
        try {
            C(QStringLiteral("x"));
            ADD_FAILURE() << "aceitou a chave de 93 caracteres";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem().toStdString(), "A chave do embaralhador (arquivo ChaveEmbaralhador.txt) deve ter 94 "
                                                  "caracteres, mas tem 93.");
        }
    }
}

} // namespace arquivo_EmbaralhadorTest
