// The credit limit compared again by the store of a term sale, against what
// the payment screen read, on SQLite and PostgreSQL: what the operator is
// told when the customer's limit was changed on another till meanwhile.

#include <gtest/gtest.h>

#include "payment/ClassesPagamento.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LimiteNaGravacaoTest {

namespace {

class LimiteNaGravacao : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("insert into Cliente (cdPessoa, dsLimCredito) values (5, 50)"));
        conexao().executar(QStringLiteral("delete from Configuracao"));
        conexao().executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, "
                                          "dschequedev, CAMPO_16) values (1, 'N', 'S', 'N', 0)"));
    }
};

// The screen let a term sale of 90,00 through on a limit of 100,00 with
// nothing open; the limit was lowered to 50,00 on another till before the
// store. Nothing is stored, and the operator reads that the limit changed,
// not that another sale of the customer was stored.
TEST_P(LimiteNaGravacao, LimiteMudadoDepoisDaTelaDitoComoFoi) {
    cenario_gravacao::VendaEmBranco venda(conexao());
    venda.item(QStringLiteral("201"), 1, 90);
    venda.pagamento.valor = venda.totais._vTotalNF;
    venda.pagamento.addPagamentoEmDinheiro(Currency(), Currency());
    auto p = std::make_unique<TParcela>();
    p->valor = Currency::deDouble(90);
    p->dataVencimento = QDate::currentDate().addDays(30);
    venda.pagamento.crediario->valor = p->valor;
    venda.pagamento.crediario->codigoTipoCobranca = 4;
    venda.pagamento.crediario->parcelas.Add(std::move(p));
    venda.v.limiteDeCreditoAConferir = Currency::deDouble(90);
    venda.v.limiteDeCreditoVisto = Currency::deDouble(100);
    venda.v.saldoDevedorVisto = Currency();
    ui::RoteiroAtivo roteiro;
    TGravacaoVenda g(conexao(), nullptr);
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
    ASSERT_FALSE(roteiro.mostradas().empty());
    const QString texto = roteiro.mostradas().back().texto;
    EXPECT_TRUE(texto.endsWith(QStringLiteral(
        "O limite de crédito do cliente 5 não cobre mais esta venda: o limite foi mudado em outro caixa enquanto "
        "esta era paga, de 100,00 para 50,00 (em aberto 0,00, a faturar 90,00). Nada foi gravado; refaça o "
        "pagamento para pedir a liberação ou escolha outra forma.")))
        << texto.toStdString();
    EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Lancto")), 0);
}

INSTANCIAR_EM_CADA_BANCO(LimiteNaGravacao);

} // namespace

} // namespace arquivo_LimiteNaGravacaoTest
