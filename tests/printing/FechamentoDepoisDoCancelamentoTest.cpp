// A shift with a sale paid partly by card receivables, one of its
// instalments settled at the till by card of the same card company, and the
// sale cancelled afterwards: what the till's summaries and receivable rows
// keep, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "customers/ReceberCartao.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <memory>

namespace fechamento_depois_do_cancelamento {

class FechamentoDepoisDoCancelamento : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
    }

    static void cartao(TPagamentoComposto& p, int codigo, double valor) {
        auto c = std::make_unique<TCartao>();
        c->codigo = codigo;
        c->valor = Currency::deDouble(valor);
        c->numeroParcelas = 1;
        c->tipoTransacao = QStringLiteral("10");
        auto parcela = std::make_unique<TParcela>();
        parcela->valor = c->valor;
        parcela->dataVencimento = QDate::currentDate().addDays(30);
        c->parcelas.Add(std::move(parcela));
        p.cartao->valor += c->valor;
        p.cartao->cartoes.Add(std::move(c));
    }
};

// The sale 001001 of 90,00: 40,00 in two instalments of store credit and two
// cards of 25,00 (the first a receivable under the customer, the second
// under its card company 41, both numbered 001001). The same day the first
// instalment (20,00) is paid at the till by a card of company 41: the
// settlement's receivable takes the next number of the series under 41
// (0001001). Cancelling the sale takes its own receivables; the
// settlement's, the card company's debt for money the customer did pay,
// stays with its instalment.
TEST_P(FechamentoDepoisDoCancelamento, CancelarVendaComRecebiveisNaoTiraOCartaoDaBaixaDoMesmoDia) {
    cenario_gravacao::VendaEmBranco venda(conexao());
    venda.item(QStringLiteral("201"), 1, 90);
    venda.pagamento.valor = venda.totais._vTotalNF;
    venda.pagamento.crediario->valor = Currency::deDouble(40);
    venda.pagamento.crediario->codigoTipoCobranca = 4;
    for (int k = 1; k <= 2; ++k) {
        auto parcela = std::make_unique<TParcela>();
        parcela->valor = Currency::deDouble(20);
        parcela->dataVencimento = QDate::currentDate().addDays(30 * k);
        venda.pagamento.crediario->parcelas.Add(std::move(parcela));
    }
    cartao(venda.pagamento, 40, 25);
    cartao(venda.pagamento, 41, 25);
    {
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        ASSERT_EQ(g.numeroDaNota, QStringLiteral("001001"));
    }
    const QString daVenda = QStringLiteral("select cdPessoa, dsLancamento from Lancto where dsStatus = 'B' "
                                           "order by cdPessoa, dsLancamento");
    ASSERT_EQ(cenario_gravacao::linhas(conexao(), daVenda).join(QStringLiteral(" / ")),
              QStringLiteral("5|001001 / 41|001001"));

    TRecebimentoCartao r;
    r.lancamento = QStringLiteral("001001");
    r.cdCartao = 41;
    r.valor = Currency::deDouble(20);
    r.parcelas << TParcelaCartao{1, QStringLiteral("001001-1"), r.valor, QDate::currentDate().addDays(30)};
    r.codigoOperador = QStringLiteral("17");
    r.dataNegocio = QDate::currentDate();
    ASSERT_EQ(gravarRecebimentoCartao(conexao(), r), QStringLiteral("0001001"));

    {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("001001"), pedido));
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, QStringLiteral("001001"), QStringLiteral("Cliente desistiu"),
                                                    pedido));
    }
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), daVenda).join(QStringLiteral(" / ")), QStringLiteral("41|0001001"))
        << "the sale's receivables go, the settlement's stays";
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento from Parcela "
                                                                 "where cdPessoa = 41 and dsStatus = 'B'"))
                  .join(QStringLiteral(" / ")),
              QStringLiteral("0001001"));
    EXPECT_EQ(cenario_gravacao::real(conexao(), QStringLiteral("select sum(vlValor) from Parcela "
                                                               "where cdPessoa = 41 and dsStatus = 'B'")),
              20.0);
}

INSTANCIAR_EM_CADA_BANCO(FechamentoDepoisDoCancelamento);

}  // namespace fechamento_depois_do_cancelamento
