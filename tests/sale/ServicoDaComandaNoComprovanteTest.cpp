// The service text of a comanda's item that the sale receipt prints beside
// it (installations that print the pre-sale's service): the comanda's mark
// is the other program's, compared as the shop's database compares marks.
// Over the real sale screen, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QDateTime>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ServicoDaComandaNoComprovanteTest {

namespace {

class ServicoDaComandaNoComprovante : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        c = std::make_unique<CenarioTela>(pasta.path());
    }
    void TearDown() override {
        c.reset();
        TesteEmModulo::TearDown();
    }
    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
};

// Comanda 7002 written off by this sale (invoiced, 'S'), its item of product
// 3 with the service «TROCA DO FILTRO»: the receipt prints it whether the
// comanda's program marked it 'C' or 'c' (none before, with 'c'). A pre-sale
// that is no comanda prints none.
TEST_P(ServicoDaComandaNoComprovante, MarcaDaComandaDeOutroPrograma) {
    const struct {
        const char* flag;
        const char* servico;
    } casos[] = {{"C", "TROCA DO FILTRO"}, {"c", "TROCA DO FILTRO"}, {"5", ""}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.flag);
        executar(QStringLiteral("delete from IteOrcamento"));
        executar(QStringLiteral("delete from Orcamento"));
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                                "vlValor, vlTaxaEntrega, dsImpresso, dsEmUso) values (7002, 7, 1, :f, :d, 0, 20, 0, "
                                "'S', 'N')"),
                 {{"f", QString::fromLatin1(caso.flag)}, {"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, valorDesconto, descontoItem, dsSituacao, dsServico) values (7002, 1, 3, 1, "
                                "20, 20, 0, 0, '', 'TROCA DO FILTRO')"));
        c->tela->numeroDaNota = QStringLiteral("007002");
        EXPECT_EQ(c->tela->buscarServicoOrcamento(QStringLiteral("3")), QString::fromLatin1(caso.servico));
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(ServicoDaComandaNoComprovante);

} // namespace arquivo_ServicoDaComandaNoComprovanteTest
