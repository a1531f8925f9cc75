// An order whose card receivables another program rewrote with its own
// spelling of the status ('b'), as the shop's database compares marks: the
// cancellation deletes those receivables as it does this program's 'B'.

#include "core/DAOEmissor.h"
#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <gtest/gtest.h>

namespace cancelamento_status_de_outro_programa {

std::string linhas(db::Conexao& c, const QString& sql) {
    return cenario_gravacao::linhas(c, sql).join(QStringLiteral("; ")).toStdString();
}

// The rows of `sql`, a text and an amount ("30,00") each, "; " between them.
std::string textoEValor(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next())
        r << q.campo(0).asString().trimmed() + QLatin1Char('|') + q.campo(1).asCurrency().formatar(2);
    return r.join(QStringLiteral("; ")).toStdString();
}

class CancelamentoStatusDeOutroPrograma : public TesteEmBanco {
protected:
    bool cancelar(const QString& numero) {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        if (!cancelamento.localizarLancamento(0, numero, pedido)) return false;
        return cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu"), pedido);
    }
    void limpar() {
        TearDown();
        SetUp();
    }
};

// A sale of 90,00 in three cards of 30,00, the second and third kept as
// receivables (one under the customer, one under the card company 40), whose
// receivables
// another program rewrote 'b' or 'b ': none of them is left after the
// cancellation (before, both stood, the company's 30,00 among them, and the
// cancellation went on without a word).
TEST_P(CancelamentoStatusDeOutroPrograma, RecebiveisDoCartaoSaemEmQualquerGrafia) {
    for (const char* grafia : {"B", "b", "b "}) {
        SCOPED_TRACE(grafia);
        limpar();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
        QString numero;
        {
            cenario_gravacao::VendaEmBranco venda(conexao());
            venda.dest._CODIGO = QStringLiteral("5");
            venda.item(QStringLiteral("201"), 1, 90);
            venda.pagamento.valor = venda.totais._vTotalNF;
            for (int i = 0; i < 3; ++i) {
                auto c = std::make_unique<TCartao>();
                c->codigo = 40;
                c->valor = *Currency::deTexto(u"30");
                c->numeroParcelas = 1;
                c->tipoTransacao = QStringLiteral("10");
                auto parcela = std::make_unique<TParcela>();
                parcela->valor = c->valor;
                parcela->dataVencimento = QDate::currentDate().addDays(30);
                c->parcelas.Add(std::move(parcela));
                venda.pagamento.cartao->valor += c->valor;
                venda.pagamento.cartao->cartoes.Add(std::move(c));
            }
            ui::RoteiroAtivo roteiro;
            TGravacaoVenda gravacao(conexao(), nullptr);
            ASSERT_TRUE(gravacao.salvarNotaFiscal_Fase2(venda.v));
            numero = gravacao.numeroDaNota;
        }
        for (const char* t : {"Lancto", "Caixa", "Parcela"})
            conexao().executar(QStringLiteral("update %1 set dsStatus = '%2' where dsStatus = 'B'")
                                   .arg(QLatin1String(t), QLatin1String(grafia)));
        const QString recebiveis = QStringLiteral(
            "select L.cdPessoa, (select SUM(P.vlValor) from Parcela P where P.cdPessoa = L.cdPessoa "
            "and P.dsLancamento = L.dsLancamento and P.dsStatus = L.dsStatus) from Lancto L "
            "where UPPER(RTRIM(L.dsStatus)) = 'B' order by L.cdPessoa");
        ASSERT_EQ(textoEValor(conexao(), recebiveis), "5|30,00; 40|30,00");
        ASSERT_TRUE(cancelar(numero));
        EXPECT_EQ(textoEValor(conexao(), recebiveis), "");
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdPessoa, dsStatus from Caixa "
                                                   "where UPPER(RTRIM(dsStatus)) = 'B'")),
                  "");
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoStatusDeOutroPrograma);

} // namespace
