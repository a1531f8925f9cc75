#include <gtest/gtest.h>

#include "customers/PendenciaCadastro.h"
#include "platform/ui/Mensagem.h"

#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PendenciaCadastroTest {

// The keys of the register's writes left in doubt, beside the till: each
// kind in its own file, a telephone's per customer, so that a second write in
// doubt never takes the place of a first one still unsettled; read back as
// kept; gone once settled; a file that cannot be read is none (told, and
// put aside so the next write in doubt does not take its place).
TEST(PendenciasCadastro, CadaEscritaNoSeuArquivo) {
    ui::RoteiroAtivo roteiro;
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const TPendenciasCadastro pendencias(pasta.path());
    const auto pendencia = [](const QString& tipo, int cdPessoa, const QString& oQue) {
        TPendenciaCadastro p;
        p.operacao = db::novaOperacao(tipo, 0);
        p.oQue = oQue;
        p.nome = QStringLiteral("CARLOS");
        p.cdPessoa = cdPessoa;
        return p;
    };
    const TPendenciaCadastro de103 = pendencia(QStringLiteral("TELEFONE"), 103, QStringLiteral("a inclusão do telefone 1"));
    const TPendenciaCadastro de102 = pendencia(QStringLiteral("TELEFONE"), 102, QStringLiteral("a inclusão do telefone 2"));
    const TPendenciaCadastro cliente = pendencia(QStringLiteral("CLIENTE"), 0, QStringLiteral("a inclusão do cliente X"));
    ASSERT_TRUE(pendencias.guardar(de103, true));
    ASSERT_TRUE(pendencias.guardar(de102, true));
    ASSERT_TRUE(pendencias.guardar(cliente));
    const auto lida103 = pendencias.ler(QStringLiteral("TELEFONE"), 103);
    ASSERT_TRUE(lida103.has_value());
    EXPECT_EQ(lida103->operacao.chave, de103.operacao.chave);
    EXPECT_EQ(lida103->operacao.tipo, QStringLiteral("TELEFONE"));
    EXPECT_EQ(lida103->oQue, de103.oQue);
    EXPECT_EQ(lida103->nome, QStringLiteral("CARLOS"));
    EXPECT_EQ(lida103->cdPessoa, 103);
    EXPECT_EQ(pendencias.ler(QStringLiteral("TELEFONE"), 102)->operacao.chave, de102.operacao.chave);
    EXPECT_EQ(pendencias.ler(QStringLiteral("CLIENTE"))->operacao.chave, cliente.operacao.chave);
    EXPECT_FALSE(pendencias.ler(QStringLiteral("TELEFONE"), 101).has_value());
    EXPECT_FALSE(pendencias.ler(QStringLiteral("CHAMADOS")).has_value());

    pendencias.apagar(QStringLiteral("TELEFONE"), 103);
    EXPECT_FALSE(pendencias.ler(QStringLiteral("TELEFONE"), 103).has_value());
    EXPECT_TRUE(pendencias.ler(QStringLiteral("TELEFONE"), 102).has_value());

    // Another kind's file under this kind's name, or text that is not one:
    // none, nothing thrown.
    QFile::copy(pendencias.arquivo(QStringLiteral("CLIENTE")), pendencias.arquivo(QStringLiteral("CHAMADOS")));
    EXPECT_FALSE(pendencias.ler(QStringLiteral("CHAMADOS")).has_value());
    QFile f(pendencias.arquivo(QStringLiteral("CLIENTE")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{ não é json");
    f.close();
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_FALSE(pendencias.ler(QStringLiteral("CLIENTE")).has_value());
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_FALSE(QFile::exists(pendencias.arquivo(QStringLiteral("CLIENTE"))));
}

} // namespace arquivo_PendenciaCadastroTest
