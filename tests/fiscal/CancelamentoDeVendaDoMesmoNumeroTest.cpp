// Two sales of one day under the same number (a sale from a pre-sale keeps
// the pre-sale's number, the next sale on another till takes the counter's),
// and the cancellation of one of them: what it deletes is only its own, on
// SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CancelamentoDeVendaDoMesmoNumeroTest {

namespace {

class CancelamentoDeVendaDoMesmoNumero : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (6, 'OUTRO', 'N')"));
    }

    // A sale of 90,00 of the customer `cliente`, stored by the store with the
    // number the counter gives after 1000 (001001).
    QString vender(int cliente, const std::function<void(TPagamentoComposto&)>& pagar) {
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.dest._CODIGO = QString::number(cliente);
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        pagar(venda.pagamento);
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) return {};
        return g.numeroDaNota;
    }

    void cancelar(const QString& numero, int cliente) {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, numero, pedido));
        ASSERT_EQ(pedido.cdPessoa, cliente);
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu da compra"), pedido));
    }

    // The day's bank rows of the sales (account and value), in order.
    QStringList movimentos() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrConta, vlValor from MovConta where dsHistorico = 'Transferencia/PIX no ato "
                                "da venda' order by nrConta"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(0).asString().trimmed() + QLatin1Char('|') + q.campo(1).asCurrency().formatar(2);
        return r;
    }
};

// 001001 of the customer 5 paid 90,00 by PIX to the account 0001-9, and
// 001001 of the customer 6 paid 40,00 by PIX to 0002-7 and the rest in cash.
// The bank row of a sale names only the number and the day; cancelling the
// second sale deleted the first one's bank row too, though that sale stands
// with its PIX. Either order of the two sales.
TEST_P(CancelamentoDeVendaDoMesmoNumero, CancelarUmaVendaNaoApagaOMovimentoBancarioDaOutra) {
    const auto porPix = [](const char* conta, double valor) {
        return [conta, valor](TPagamentoComposto& p) {
            p.addPagamentoEmTransferencia(Currency::deDouble(valor), QString::fromLatin1(conta), QStringLiteral("17"),
                                          QStringLiteral("12345678000199"));
            if (valor < 90)
                p.addPagamentoEmDinheiro(Currency::deDouble(90 - valor), Currency::deDouble(90 - valor));
        };
    };
    for (const bool canceladaPrimeiro : {false, true}) {
        SCOPED_TRACE(canceladaPrimeiro ? "the cancelled sale stored first" : "the cancelled sale stored second");
        conexao().executar(QStringLiteral("delete from MovConta where dsHistorico is not null"));
        for (const char* t : {"Caixa", "Parcela", "IteLcto", "IteLctoLote", "Lancto", "Recibo", "IteRecibo"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        QString fica, cancelada;
        if (canceladaPrimeiro) cancelada = vender(6, porPix("0002-7", 40));
        fica = vender(5, porPix("0001-9", 90));
        if (!canceladaPrimeiro) cancelada = vender(6, porPix("0002-7", 40));
        ASSERT_EQ(fica, QStringLiteral("001001"));
        ASSERT_EQ(cancelada, fica);
        ASSERT_EQ(movimentos(), (QStringList{QStringLiteral("0001-9|90,00"), QStringLiteral("0002-7|40,00")}));
        // The search takes the latest emission first: the sale to cancel.
        {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("update Lancto set dtEmissao = :d where cdPessoa = :p and dsStatus = 'F'"));
            q.param(QStringLiteral("d"), QDateTime(QDate::currentDate(), QTime(23, 0)));
            q.param(QStringLiteral("p"), 6);
            q.execSQL();
        }
        cancelar(cancelada, 6);
        if (HasFatalFailure()) return;
        EXPECT_EQ(movimentos(), QStringList{QStringLiteral("0001-9|90,00")})
            << "the other sale's PIX stays in the bank, the cancelled one's goes";
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(CancelamentoDeVendaDoMesmoNumero);

} // namespace arquivo_CancelamentoDeVendaDoMesmoNumeroTest
