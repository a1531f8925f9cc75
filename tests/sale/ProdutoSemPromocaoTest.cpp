// A product another program registered without its promotion row
// (ItePromocao): item entry sells it at its own price, so the product
// search offers it and the prize of that product is worth its price, on
// each engine.

#include "core/DAOPremio.h"
#include "core/DAOProduto.h"
#include "platform/db/Query.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <gtest/gtest.h>

namespace arquivo_ProdutoSemPromocaoTest {

class ProdutoSemPromocao : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    Currency precoDoProduto(int cd) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlPreco from Produto where cdProduto = :cd"));
        q.param(QStringLiteral("cd"), cd);
        q.open();
        return q.eof() ? Currency() : q.campo(0).asCurrency();
    }
};

// BISCOITO (9) without its promotion row is still found by description,
// and its promotion price column shows the product's own price.
TEST_P(ProdutoSemPromocao, PesquisaAchaOProdutoPeloPrecoDele) {
    executar(QStringLiteral("delete from ItePromocao where cdProduto = 9"));
    TPesquisaProdutos pesquisa(modulo().conexao());
    TPesquisaProdutos::Parametros p;
    p.texto = QStringLiteral("BISCOITO");
    p.criterio = TPesquisaProdutos::descricao;
    p.tiposItem = QStringLiteral("00,01,04,09,");
    const std::vector<TLinhaPesquisaProduto> linhas = pesquisa.pesquisar(p);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].cdproduto, 9);
    EXPECT_GT(linhas[0].precoUnitario, Currency());
    EXPECT_EQ(linhas[0].precoUnitario, precoDoProduto(9));
    EXPECT_EQ(linhas[0].precoPromocao, linhas[0].precoUnitario);
}

// The demo's prize 2 is the coffee (product 6, "R$"): without the coffee's
// promotion row the prize used to come without its product and worth 0,00
// (a value prize of nothing, for 200 points).
TEST_P(ProdutoSemPromocao, PremioDoProdutoValeOPrecoDele) {
    executar(QStringLiteral("delete from ItePromocao where cdProduto = 6"));
    const std::unique_ptr<TPremio> premio = TDaoPremio::getPremio(2, PerfilInstalacao{});
    ASSERT_TRUE(premio);
    ASSERT_TRUE(premio->produto());
    EXPECT_EQ(premio->produto()->cdProduto(), 6);
    EXPECT_GT(premio->vlValor(), Currency());
    EXPECT_EQ(premio->vlValor(), precoDoProduto(6));
    EXPECT_FALSE(premio->produto()->dsPromocao().trimmed() == QLatin1String("S"));

    // A product whose rate code has no Aliquotas row is still not read.
    executar(QStringLiteral("update Produto set dsCodTributacao = 'X99' where cdProduto = 6"));
    EXPECT_EQ(TDAOProduto::BuscarProduto(6, false, PerfilInstalacao{}).get(), nullptr);
}

INSTANCIAR_EM_CADA_BANCO(ProdutoSemPromocao);

}  // namespace arquivo_ProdutoSemPromocaoTest
