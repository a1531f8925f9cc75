// The product search on each engine: a product the back-office program left
// without one of the rows the search shows beside it (its supplier, its tax
// situation in CodigoST), or with its rate code written in another case or
// with blanks, is still found, as the sale finds it.

#include "platform/db/Query.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <gtest/gtest.h>

namespace arquivo_PesquisaProdutoSemLigacaoTest {

class PesquisaProdutoSemLigacao : public TesteEmBanco {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void executar(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.execSQL();
    }

    // The codes and suppliers the search by description gives for the text.
    QStringList achados(const QString& texto) {
        TPesquisaProdutos pesquisa(conexao());
        TPesquisaProdutos::Parametros p;
        p.texto = texto;
        p.criterio = TPesquisaProdutos::descricao;
        p.tiposItem = QStringLiteral("00,01,04,09,");
        QStringList r;
        for (const TLinhaPesquisaProduto& l : pesquisa.pesquisar(p))
            r << QString::number(l.cdproduto) + QLatin1Char('|') + l.Fabricante.trimmed();
        return r;
    }
};

// BISCOITO (product 9) as another program may leave it: each change is made
// on the demo row, the search must still give the product (the supplier's
// name empty when there is none), and the product is then put back.
TEST_P(PesquisaProdutoSemLigacao, ProdutoSemFornecedorOuSituacaoAindaEAchado) {
    const QStringList antes = achados(QStringLiteral("BISCOITO"));
    ASSERT_EQ(antes.size(), 1);
    ASSERT_TRUE(antes.first().startsWith(QStringLiteral("9|"))) << antes.first().toStdString();
    ASSERT_FALSE(antes.first().section(QLatin1Char('|'), 1).isEmpty());
    const QString fornecedor = antes.first().section(QLatin1Char('|'), 1);

    struct Caso {
        const char* oque;
        const char* mudar;
        bool semFornecedor;
    } casos[] = {
        {"sem fornecedor", "update Produto set cdPessoa_1 = NULL where cdProduto = 9", true},
        {"fornecedor removido", "update Produto set cdPessoa_1 = 987654 where cdProduto = 9", true},
        {"situação fora de CodigoST", "update Produto set dsSituacaoTributaria = '999' where cdProduto = 9",
         false},
        {"alíquota em minúsculas", "update Produto set dsCodTributacao = 't18' where cdProduto = 9", false},
        {"alíquota com brancos", "update Produto set dsCodTributacao = 'T18  ' where cdProduto = 9", false},
    };
    db::Query original(conexao());
    original.setSQL(QStringLiteral("select cdPessoa_1, dsSituacaoTributaria, dsCodTributacao from Produto "
                                   "where cdProduto = 9"));
    original.open();
    ASSERT_FALSE(original.eof());
    ASSERT_FALSE(original.campo(0).isNull());
    const int pessoa = original.campo(0).asInteger();
    const QString situacao = original.campo(1).asString();
    const QString tributacao = original.campo(2).asString();
    original.close();

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        executar(QString::fromUtf8(c.mudar));
        const QString esperado = QStringLiteral("9|") + (c.semFornecedor ? QString() : fornecedor);
        EXPECT_EQ(achados(QStringLiteral("BISCOITO")), QStringList{esperado});
        db::Query volta(conexao());
        volta.setSQL(QStringLiteral("update Produto set cdPessoa_1 = :p, dsSituacaoTributaria = :s, "
                                    "dsCodTributacao = :t where cdProduto = 9"));
        volta.param(QStringLiteral("p"), pessoa);
        volta.param(QStringLiteral("s"), situacao);
        volta.param(QStringLiteral("t"), tributacao);
        volta.execSQL();
    }
}

INSTANCIAR_EM_CADA_BANCO(PesquisaProdutoSemLigacao);

}  // namespace arquivo_PesquisaProdutoSemLigacaoTest
