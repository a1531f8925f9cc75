// An order whose card receivables or the customer's credit another program
// rewrote with its own spelling of the status ('b', 'y'), as the shop's
// database compares marks: the cancellation deletes those receivables and
// gives that credit back as it does for this program's 'B' and 'Y'.

#include "core/DAOEmissor.h"
#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDateTime>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CancelamentoStatusDeOutroProgramaTest {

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

// An order of 50,00 (10,00 cash, 40,00 of the customer's credit) whose
// credit launch and documents another program wrote 'y' or 'y ': the
// 40,00 goes back to the largest amortisations (30,00 and 10,00 of 20,00)
// as for this program's 'Y' (before, nothing came back: 30,00 and 20,00
// still amortised).
TEST_P(CancelamentoStatusDeOutroPrograma, CreditoUsadoVoltaEmQualquerGrafia) {
    const QDateTime emissao(QDate(2026, 12, 10), QTime(14, 30));
    for (const char* grafia : {"Y", "y", "y "}) {
        SCOPED_TRACE(grafia);
        limpar();
        if (IsSkipped() || HasFatalFailure()) return;
        db::Query q(conexao());
        auto exec = [&](const QString& sql) {
            q.setSQL(sql);
            if (sql.contains(QLatin1String(":D"))) q.param(QStringLiteral("D"), emissao);
            if (sql.contains(QLatin1String(":Y"))) q.param(QStringLiteral("Y"), QString::fromLatin1(grafia));
            q.execSQL();
        };
        exec(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'CLIENTE DO PEDIDO')"));
        exec(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values "
                            "(502, 'SERVICO', 0, 'S')"));
        exec(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                            "vlAcrescimo, dsModelo) values ('000012', 10, 'F', :D, 50, 0, 0, '65'), "
                            "('C00001', 10, :Y, :D, 100, 0, 0, null)"));
        exec(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "dsCFOP, fl_Estoque) values ('000012', 10, 'F', 1, 502, 1, '5933', 0)"));
        exec(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dtData, dsCaixa, "
                            "dsDeb_Cred) values ('000012', 10, 'F', 'Dinheiro', 10, :D, 'Venda de Produtos', 'C'), "
                            "('000012', 10, 'F', 'Credito', 40, :D, 'Venda de Produtos', 'C')"));
        exec(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                            "vlAmortizado, dtPagamento) values ('C00001', 10, :Y, 'C00001-1/3', 30, 30, :D), "
                            "('C00001', 10, :Y, 'C00001-2/3', 50, 20, null)"));
        ASSERT_TRUE(cancelar(QStringLiteral("000012")));
        EXPECT_EQ(textoEValor(conexao(), QStringLiteral("select dsDocumento, vlAmortizado from Parcela "
                                                   "where dsLancamento = 'C00001' order by dsDocumento")),
                  "C00001-1/3|0,00; C00001-2/3|10,00");
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoStatusDeOutroPrograma);

} // namespace

} // namespace arquivo_CancelamentoStatusDeOutroProgramaTest
