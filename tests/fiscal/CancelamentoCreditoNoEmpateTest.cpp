// A sale paid partly with the customer's credit whose documents the back
// office wrote with four places (12,345 and 87,655): the settlement takes
// x,xx5 parts, and the sale's cancellation gives each document back exactly
// what it took (nothing rounded on the way, on either engine).

#include "fiscal/CancelamentoPedido.h"
#include "core/LogEventos.h"
#include "payment/ClassesPagamento.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CancelamentoCreditoNoEmpateTest {

namespace {

// Sells and cancels an order for each credit amount, on each database engine, and compares the
// credit documents before and after. The amortised value of each document and the customer's
// available credit are read first. The sale then goes through the store with a credit settlement
// attached, and the cancellation is run on the number the store gave. The first readings are what
// both final checks compare against, so nothing else may touch the credit rows in between.
class CancelamentoCreditoNoEmpate : public TesteEmBanco {};

TEST_P(CancelamentoCreditoNoEmpate, CadaDocumentoRecebeDeVoltaOQueAVendaTirou) {
    cenario_gravacao::prepararBase(conexao());
    struct Caso {
        const char* nome;
        const char* credito;   // the sale's credit part
    };
    // The first document's due 12,35 (its 12,345 in cents) taken whole, and
    // the rest, none or a part of the second.
    const Caso casos[] = {{"crédito de 20,00", "20"}, {"crédito de 12,35", "12.35"}, {"crédito de 90,00", "90"}};
    // Reads at four places because two would hide a leftover of 0,005. The order by document lets
    // two readings be compared as lists.
    const auto amortizados = [this] {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsDocumento, vlAmortizado from Parcela where dsStatus = 'Y' order by dsDocumento"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.campo(0).asString().trimmed() + QLatin1Char(' ') + q.campo(1).asCurrency().formatar(4);
        return r;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears what the previous case stored, so each case starts from the same two documents
        // with nothing amortised.
        for (const char* tabela : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLcto", "IteLctoLote", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        for (const char* sql :
             {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
              "values ('CR1', 5, 'Y', :D, 100, 0, 0)",
              "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
              "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 1, 'CR1-1/2', 12.345, :D, 0, 0, 0)",
              "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
              "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 2, 'CR1-2/2', 87.655, :D, 0, 0, 0)"}) {
            db::Query q(conexao());
            q.setSQL(QString::fromLatin1(sql));
            q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
            q.execSQL();
        }
        const QStringList antes = amortizados();
        const Currency disponivelAntes = TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5);
        // Parsed from text, so 12.35 does not pass through a binary double on its way in.
        const Currency credito = Currency::deTexto(QString::fromLatin1(caso.credito)).value();

        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.dest._CODIGO = QStringLiteral("5");
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmCredito(credito);
        // Cash covers what the credit leaves of the 90,00: 70,00 beside 20,00 and 77,65 beside
        // 12,35. With 90,00 of credit there is no cash part at all.
        if (credito < Currency::deDouble(90))
            venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(90) - credito, Currency::deDouble(90) - credito);
        TDadosLiquidacaoCredito dados;
        dados.cdPessoa = 5;
        dados.vendedor = 7;
        dados.modo = QStringLiteral("S");
        TLiquidacaoCreditoCliente liquidacao(dados);
        venda.v.vBaixaAutomatica_Credito = QStringLiteral("S");
        // The sale holds only a pointer, so the settlement object has to live until the store has
        // finished saving.
        venda.v.liquidacaoCredito = &liquidacao;
        QString numero;
        {
            ui::RoteiroAtivo roteiro;
            TGravacaoVenda g(conexao(), nullptr);
            ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
            numero = g.numeroDaNota;
        }
        // What the sale took.
        EXPECT_NE(amortizados(), antes);
        // Shows that the sale really used the credit, 20,00 in the first case. Otherwise the
        // comparisons after the cancellation would pass with nothing taken and nothing given back.
        EXPECT_EQ(disponivelAntes - TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5), credito);

        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        // The search fills the order that the cancellation receives, so it has to run first.
        ASSERT_TRUE(cancelamento.localizarLancamento(0, numero, pedido));
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu da compra"), pedido));
        // Compared document by document: a right total could still hide credit returned to the
        // wrong one.
        EXPECT_EQ(amortizados(), antes);
        EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(4), disponivelAntes.formatar(4));
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoCreditoNoEmpate);

} // namespace

} // namespace arquivo_CancelamentoCreditoNoEmpateTest
