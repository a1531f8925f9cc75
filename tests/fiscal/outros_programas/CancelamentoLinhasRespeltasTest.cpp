// An order whose till rows another program wrote in its own spelling of the
// marks ('VENDA DE PRODUTOS', 'c ', 'CREDITO '), as the shop's database
// compares codes: the cancellation takes those rows and gives back the
// credit they tell, as it does for rows in this program's own spelling.

#include "core/DAOEmissor.h"
#include "core/HistoricosCaixa.h"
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
namespace arquivo_CancelamentoLinhasRespeltasTest {

namespace {

// The rows `sql` reads, one "a|b" a row, "; " between them.
std::string linhasJuntas(db::Conexao& c, const QString& sql) {
    return cenario_gravacao::linhas(c, sql).join(QStringLiteral("; ")).toStdString();
}

// The respellings: the update of the order's till rows (none: this
// program's own spelling).
struct Grafia {
    const char* nome;
    const char* respelar;
};
const Grafia GRAFIAS[] = {
    {"grafia deste programa", nullptr},
    {"tipo, débito/crédito e meio em maiúsculas",
     "update Caixa set dsCaixa = 'VENDA DE PRODUTOS', dsDeb_Cred = UPPER(dsDeb_Cred), dsExtenso = UPPER(dsExtenso)"},
    {"em minúsculas com espaços à direita",
     "update Caixa set dsCaixa = 'venda de produtos  ', dsDeb_Cred = LOWER(dsDeb_Cred) || ' ', "
     "dsExtenso = dsExtenso || ' '"},
};

class CancelamentoLinhasRespeltas : public TesteEmBanco {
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
    // A fresh database for each spelling.
    void limpar() {
        TearDown();
        SetUp();
    }
};

// A sale the store wrote (60,00 cash, 30,00 in three cards), its rows then
// respelt: none of its own till rows, its receipt nor its card receivables
// is left after the cancellation, and another sale's rows (another number)
// stay.
TEST_P(CancelamentoLinhasRespeltas, AsLinhasDaVendaSaemEmQualquerGrafia) {
    for (const Grafia& g : GRAFIAS) {
        SCOPED_TRACE(g.nome);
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
            venda.pagamento.addPagamentoEmDinheiro(*Currency::deTexto(u"60"), *Currency::deTexto(u"60"));
            // Three cards of 10,00: the second and third are receivables,
            // the second under the customer, the third under the card company (40).
            for (int i = 0; i < 3; ++i) {
                auto c = std::make_unique<TCartao>();
                c->codigo = 40;
                c->valor = *Currency::deTexto(u"10");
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
        // Another sale's row of the same customer, kind and day.
        conexao().executar(QStringLiteral(
            "insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dsCaixa, dsDeb_Cred) "
            "values ('009999', 5, 'F', 'Dinheiro', 7, 'Venda de Produtos', 'C')"));
        if (g.respelar) conexao().executar(QString::fromUtf8(g.respelar));
        const QString daVenda = QStringLiteral(
            "select dsLancamento, dsStatus from Caixa where dsLancamento = '%1' and dsStatus <> 'B' "
            "order by vlValor");
        // Its receipt of the 60,00 and its card receivables (under the
        // customer and under the card company).
        const QString recibos = QStringLiteral(
            "select R.cdPessoa from Recibo R where R.vlValor = 60 and exists (select 1 from IteRecibo I "
            "where I.nrRecibo = R.idRecibo and I.dsLancamento = '%1')").arg(numero);
        const QString itensDoRecibo =
            QStringLiteral("select dsLancamento from IteRecibo where dsLancamento = '%1'").arg(numero);
        const QString recebiveis = QStringLiteral(
            "select L.cdPessoa, L.dsLancamento, CASE WHEN C.vlValor = 10 THEN 1 ELSE 0 END from Lancto L left join Caixa C on C.cdPessoa = L.cdPessoa "
            "and C.dsLancamento = L.dsLancamento and C.dsStatus = L.dsStatus where L.dsStatus = 'B'");
        ASSERT_FALSE(cenario_gravacao::linhas(conexao(), daVenda.arg(numero)).isEmpty());
        ASSERT_EQ(linhasJuntas(conexao(), recibos), "5");
        ASSERT_EQ(cenario_gravacao::linhas(conexao(), itensDoRecibo).size(), 1);
        ASSERT_EQ(linhasJuntas(conexao(), recebiveis + QStringLiteral(" order by L.cdPessoa, L.dsLancamento")), "5|001001|1; 40|001001|1");
        ASSERT_TRUE(cancelar(numero));
        EXPECT_EQ(linhasJuntas(conexao(), daVenda.arg(numero)), "");
        EXPECT_EQ(linhasJuntas(conexao(), QStringLiteral("select idRecibo, cdPessoa from Recibo")), "");
        EXPECT_EQ(linhasJuntas(conexao(), itensDoRecibo), "");
        EXPECT_EQ(linhasJuntas(conexao(), recebiveis), "");
        EXPECT_EQ(linhasJuntas(conexao(), daVenda.arg(QStringLiteral("009999"))), "009999|F");
    }
}

// An order stored before its receipts named its credit settlement (50,00:
// 10,00 cash, 40,00 of the customer's credit, as its till rows tell): the
// 40,00 goes back to the largest amortisations (30,00 and 10,00 of 20,00)
// whatever the spelling of its rows.
TEST_P(CancelamentoLinhasRespeltas, OCreditoUsadoVoltaEmQualquerGrafia) {
    const QDateTime emissao(QDate(2026, 12, 10), QTime(14, 30));
    for (const Grafia& g : GRAFIAS) {
        SCOPED_TRACE(g.nome);
        limpar();
        if (IsSkipped() || HasFatalFailure()) return;
        db::Query q(conexao());
        auto exec = [&](const QString& sql) {
            q.setSQL(sql);
            if (sql.contains(QLatin1String(":D"))) q.param(QStringLiteral("D"), emissao);
            q.execSQL();
        };
        exec(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'CLIENTE DO PEDIDO')"));
        exec(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values "
                            "(502, 'SERVICO', 0, 'S')"));
        exec(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                            "vlAcrescimo, dsModelo) values ('000012', 10, 'F', :D, 50, 0, 0, '65'), "
                            "('C00001', 10, 'Y', :D, 100, 0, 0, null)"));
        exec(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "dsCFOP, fl_Estoque) values ('000012', 10, 'F', 1, 502, 1, '5933', 0)"));
        exec(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dtData, dsCaixa, "
                            "dsDeb_Cred) values ('000012', 10, 'F', 'Dinheiro', 10, :D, 'Venda de Produtos', 'C'), "
                            "('000012', 10, 'F', 'Credito', 40, :D, 'Venda de Produtos', 'C')"));
        exec(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                            "vlAmortizado, dtPagamento) values ('C00001', 10, 'Y', 'C00001-1/3', 30, 30, :D), "
                            "('C00001', 10, 'Y', 'C00001-2/3', 50, 20, null)"));
        if (g.respelar) exec(QString::fromUtf8(g.respelar));
        EXPECT_EQ(TDAOEmissor::valorPagoCredito(conexao(), QStringLiteral("000012"), QStringLiteral("F"), 10),
                  *Currency::deTexto(u"40"));
        ASSERT_TRUE(cancelar(QStringLiteral("000012")));
        q.setSQL(QStringLiteral("select dsDocumento, vlAmortizado from Parcela where dsStatus = 'Y' "
                                "order by dsDocumento"));
        q.open();
        QStringList amortizado;
        for (; !q.eof(); q.next())
            amortizado << q.campo(0).asString() + QLatin1Char(' ') + q.campo(1).asCurrency().formatar(2);
        q.close();
        EXPECT_EQ(amortizado.join(QStringLiteral("; ")).toStdString(), "C00001-1/3 0,00; C00001-2/3 10,00");
        EXPECT_EQ(linhasJuntas(conexao(), QStringLiteral("select dsExtenso from Caixa where dsLancamento = '000012'")), "");
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoLinhasRespeltas);

} // namespace

} // namespace arquivo_CancelamentoLinhasRespeltasTest
