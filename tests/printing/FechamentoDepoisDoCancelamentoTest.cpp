// A shift with a sale paid partly by card receivables, one of its
// instalments settled at the till by card of the same card company, and the
// sale cancelled afterwards: what the till's summaries and receivable rows
// keep, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "customers/BaixaParcelas.h"
#include "customers/ReceberCartao.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/ClassesPagamento.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "printing/MeiosPagamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/printing/ComprovanteTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FechamentoDepoisDoCancelamentoTest {

namespace fechamento_depois_do_cancelamento {

class FechamentoDepoisDoCancelamento : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
    }

    void cancelar(const QString& numero) {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, numero, pedido));
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu"), pedido));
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

    cancelar(QStringLiteral("001001"));
    if (HasFatalFailure()) return;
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

// One shift of till 1: the sale 001001 (30,00 in cash, 60,00 in two
// instalments), the sale 001002 (20,00 in cash, 70,00 by card), the first
// instalment of 001001 paid at the till (10,00 in cash, 20,00 by card) and
// 001001 cancelled. The partial closing, printed before and after the
// cancellation, against what is in the drawer: the cancelled sale leaves
// the sales' figures, the settlement's money stays in the settlements'; the
// payment-means summary tells the sales the same way.
TEST_P(FechamentoDepoisDoCancelamento, FechamentoParcialDepoisDeBaixaECancelamentoNoMesmoTurno) {
    const auto vender = [&](const std::function<void(TPagamentoComposto&)>& pagar) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        pagar(venda.pagamento);
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        return g.salvarNotaFiscal_Fase2(venda.v) ? g.numeroDaNota : QString();
    };
    ASSERT_EQ(vender([](TPagamentoComposto& p) {
                  p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(50));
                  p.crediario->valor = Currency::deDouble(60);
                  p.crediario->codigoTipoCobranca = 4;
                  for (int k = 1; k <= 2; ++k) {
                      auto parcela = std::make_unique<TParcela>();
                      parcela->valor = Currency::deDouble(30);
                      parcela->dataVencimento = QDate::currentDate().addDays(30 * k);
                      p.crediario->parcelas.Add(std::move(parcela));
                  }
              }),
              QStringLiteral("001001"));
    ASSERT_EQ(vender([](TPagamentoComposto& p) {
                  p.addPagamentoEmDinheiro(Currency::deDouble(20), Currency::deDouble(20));
                  cartao(p, 40, 70);
              }),
              QStringLiteral("001002"));

    // The first instalment of 001001, at this till and shift (the store's
    // launches are of a type of store credit).
    conexao().executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (%1, '55', 'C')")
                           .arg(TGravacaoVenda::getTipoLancamento()));
    TDadosBaixa d;
    d.cdPessoa = 5;
    d.dataBaixa = d.dataNegocio = QDate::currentDate();
    d.parcelas = lerParcelasAbertas(conexao(), 5, QString(), false);
    ASSERT_EQ(d.parcelas.size(), 2u);
    d.parcelas[0].marcada = true;
    d.valorBaixa = d.selecao = Currency::deDouble(30);
    d.recebido.dinheiro = Currency::deDouble(10);
    d.recebido.cartao = Currency::deDouble(20);
    d.operador = 17;
    d.turno = 1;
    d.caixa = 1;
    TBaixaParcelas baixa(conexao());
    const TResultadoBaixa resultado = baixa.gravar(d);
    TRecebimentoCartao r;
    r.lancamento = resultado.lancamentoDaParcela;
    r.cdCartao = 41;
    r.valor = Currency::deDouble(20);
    r.parcelas << TParcelaCartao{1, QStringLiteral("001001-1"), r.valor, QDate::currentDate().addDays(30)};
    r.codigoOperador = QStringLiteral("17");
    r.dataNegocio = QDate::currentDate();
    ASSERT_EQ(gravarRecebimentoCartao(conexao(), r), QStringLiteral("001001"));

    TTurnoFechamento turno;
    turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    turno.turno = 1;
    turno.caixa = 1;
    turno.operador = 17;
    const auto resumo = [&] {
        QStringList l = TComprovanteFechamentoParcial(imp).linhasCorpo(lerSomasFechamento(conexao(), turno), false);
        l.removeLast();   // the operator
        return l.join(QLatin1Char('\n')).toStdString();
    };
    const auto meios = [&] {
        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = QDate::currentDate();
        const TFigurasMeiosPagamento m = lerMeiosPagamento(conexao(), filtro);
        return QStringList{m.dinheiro.formatar(2), m.cartao.formatar(2), m.prazo.formatar(2), m.total().formatar(2)}
            .join(QLatin1Char(' '))
            .toStdString();
    };
    const auto esperado = [](const char* vendaDinheiro, const char* vendaPrazo, const char* dinheiro,
                             const char* prazo) {
        const auto l = [](const char* rotulo, const char* valor) -> QString {
            return QString::fromLatin1(rotulo).leftJustified(21, QLatin1Char(' ')) + QLatin1String(valor);
        };
        return QStringList{l("Abertura:", "0,00"), l("Suprimento:", "0,00"), l("Sangria:", "0,00"),
                           QStringLiteral("TOTAL DAS VENDAS ---------"), l("Dinheiro:", vendaDinheiro),
                           l("Cheque:", "0,00"), l("Cartao:", "70,00"), l("A prazo:", vendaPrazo),
                           l("Credito:", "0,00"), l("Deposito Bancario:", "0,00"),
                           QStringLiteral("TOTAL BAIXA CONTAS -------"), l("Dinheiro:", "10,00"),
                           l("Cheque:", "0,00"), l("Cartao:", "20,00"), l("Credito:", "0,00"),
                           l("Deposito Bancario:", "0,00"), QStringLiteral("RESULTADO ---------------"),
                           l("Dinheiro:", dinheiro), l("Cheque:", "0,00"), l("Cartao:", "90,00"),
                           l("A prazo:", prazo), l("Credito:", "0,00"), l("Deposito Bancario:", "0,00"),
                           QString(48, QLatin1Char('-'))}
            .join(QLatin1Char('\n'))
            .toStdString();
    };
    EXPECT_EQ(resumo(), esperado("50,00", "60,00", "60,00", "60,00"));
    EXPECT_EQ(meios(), "50,00 70,00 60,00 180,00");

    cancelar(QStringLiteral("001001"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(resumo(), esperado("20,00", "0,00", "30,00", "0,00"));
    EXPECT_EQ(meios(), "20,00 70,00 0,00 90,00");
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select cdPessoa, dsLancamento from Lancto "
                                                                 "where dsStatus = 'B'"))
                  .join(QStringLiteral(" / ")),
              QStringLiteral("41|001001"));
}

INSTANCIAR_EM_CADA_BANCO(FechamentoDepoisDoCancelamento);

}  // namespace fechamento_depois_do_cancelamento

} // namespace arquivo_FechamentoDepoisDoCancelamentoTest
