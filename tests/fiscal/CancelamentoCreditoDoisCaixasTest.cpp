// The customer credit a cancelled order gives back, while another till
// changes the same credit document: the cancellation reads the document and
// writes it back in one step; another till's write committed between the two
// leaves the cancellation's write nothing to hit. Nothing of the cancellation
// may be stored, and the operator reads why.

#include "fiscal/CancelamentoPedido.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDateTime>

#include <future>
#include <thread>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CancelamentoCreditoDoisCaixasTest {

using cenario_gravacao::linhas;

namespace credito_em_dois_caixas {

const QDateTime EMISSAO(QDate(2026, 12, 10), QTime(14, 30));
const QString JUSTIFICATIVA = QStringLiteral("CLIENTE DESISTIU DA COMPRA");

void exec(db::Conexao& c, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> p = {}) {
    db::Query q(c);
    q.setSQL(sql);
    for (const auto& [nome, valor] : p) {
        const QString n = QString::fromUtf8(nome);
        if (valor.typeId() == QMetaType::QDateTime)
            q.param(n, valor.toDateTime());
        else
            q.param(n, valor);
    }
    q.execSQL();
}

// Order 000012 of customer 10 (50,00: 10,00 cash, 40,00 of credit) and the
// customer's credit launch C00001: C00001-1/3 used 30,00, C00001-2/3 20,00.
// `pelosRecibos`: the order names the receipt of its credit settlement (the
// store does so now: 30,00 of 1/3 and 10,00 of 2/3); otherwise it was stored
// before it did, and its till row tells the 40,00.
void prepararPedido(db::Conexao& c, bool pelosRecibos) {
    exec(c, QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'CLIENTE DO PEDIDO')"));
    exec(c, QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values "
                           "(502, 'SERVICO', 0, 'S')"));
    exec(c, QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                           "vlAcrescimo, dsModelo) values ('000012', 10, 'F', :E, 50, 0, 0, '65'), "
                           "('C00001', 10, 'Y', :E, 100, 0, 0, null)"),
         {{"E", EMISSAO}});
    exec(c, QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, dsCFOP, "
                           "fl_Estoque) values ('000012', 10, 'F', 1, 502, 1, '5933', 0)"));
    exec(c, QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dtData, dsCaixa) "
                           "values ('000012', 10, 'F', 'Dinheiro', 10, :D, 'Venda de Produtos'), "
                           "('000012', 10, 'F', 'Credito', 40, :D, 'Venda de Produtos')"),
         {{"D", EMISSAO}});
    exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, vlAmortizado, "
                           "dtPagamento) values ('C00001', 10, 'Y', 'C00001-1/3', 30, 30, :D), "
                           "('C00001', 10, 'Y', 'C00001-2/3', 50, 20, null), "
                           "('C00001', 10, 'Y', 'C00001-3/3', 20, 0, null)"),
         {{"D", EMISSAO}});
    if (pelosRecibos) {
        exec(c, QStringLiteral("insert into Recibo (cdPessoa, dtEmissao, vlValor, dsLancamentoVenda, cdPessoaVenda, "
                               "dsStatusVenda) values (10, :D, 40, '000012', 10, 'F')"),
             {{"D", EMISSAO}});
        exec(c, QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                               "select idRecibo, 'C00001', 'C00001-1/3', 30 from Recibo union all "
                               "select idRecibo, 'C00001', 'C00001-2/3', 10 from Recibo"));
    }
}

QStringList credito(db::Conexao& c) {
    return linhas(c, QStringLiteral("select dsDocumento, CAST(vlAmortizado AS NUMERIC(10,2)), case when dtPagamento "
                                    "is null then 'aberta' else 'paga' end from Parcela where dsStatus = 'Y' "
                                    "order by dsDocumento"));
}

QStringList situacaoDoPedido(db::Conexao& c) {
    return linhas(c, QStringLiteral("select COALESCE(dsCancelado, '-') from Lancto where dsLancamento = '000012' "
                                    "and dsStatus = 'F'")) +
           linhas(c, QStringLiteral("select dsExtenso from Caixa where dsLancamento = '000012' order by dsExtenso"));
}

class CancelamentoCreditoDoisCaixas : public TesteEmBanco {};

// On PostgreSQL the other till holds C00001-1/3 changed (30,00 -> 25,00:
// it gave 5,00 back) before the cancellation reads the credit, and commits once the cancellation's
// write waits on it. On SQLite the cancellation holds the write lock from
// its first write: no other till writes between its read and its write.
TEST_P(CancelamentoCreditoDoisCaixas, CreditoMudadoEntreALeituraEAEscritaDitoENadaGravado) {
    if (GetParam() != db::Motor::PostgreSQL)
        GTEST_SKIP() << "no SQLite nenhum outro caixa escreve entre a leitura e a escrita do cancelamento";
    for (const bool pelosRecibos : {false, true}) {
        SCOPED_TRACE(pelosRecibos ? "pedido com recibo do crédito" : "pedido antigo, pela linha do caixa");
        TearDown();
        SetUp();
        prepararPedido(conexao(), pelosRecibos);
        const QString stringConexao = banco().stringConexao();

        std::promise<void> mudou;
        std::thread outroCaixa;
        QString erroDoOutro;
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
        TCancelamentoPedido cancelamento(conexao(), nullptr, TAmbienteCancelamento{5, false});
        cancelamento.aposPasso = [&](char passo) {
            if (passo != 'g' || outroCaixa.joinable()) return;
            outroCaixa = std::thread([&] {
                bool avisado = false;
                try {
                    db::Conexao c(QStringLiteral("OutroCaixa"));
                    c.definirStringConexao(stringConexao);
                    c.abrir();
                    db::Conexao olhar(QStringLiteral("Olhar"));
                    olhar.definirStringConexao(stringConexao);
                    olhar.abrir();
                    db::Transacao t(c);
                    exec(c, QStringLiteral("update Parcela set vlAmortizado = 25 where dsStatus = 'Y' and "
                                           "dsDocumento = 'C00001-1/3'"));
                    mudou.set_value();
                    avisado = true;
                    // Until the cancellation's write waits on the row.
                    esperarSessoesEmBloqueio(olhar, 1);
                    t.confirmar();
                } catch (const std::exception& e) {
                    erroDoOutro = mensagemDe(e);
                    if (!avisado) mudou.set_value();
                }
            });
            mudou.get_future().wait();
        };

        TPedidoEncontrado p;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
        EXPECT_FALSE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        if (outroCaixa.joinable()) outroCaixa.join();
        ASSERT_TRUE(erroDoOutro.isEmpty()) << erroDoOutro.toStdString();
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, TCancelamentoPedido::mensagemCreditoMudou());
        // Nothing of the cancellation stored; the other till's write stands.
        EXPECT_EQ(situacaoDoPedido(conexao()),
                  (QStringList{QStringLiteral("-"), QStringLiteral("Credito"), QStringLiteral("Dinheiro")}));
        EXPECT_EQ(credito(conexao()), (QStringList{QStringLiteral("C00001-1/3|25.00|paga"),
                                                   QStringLiteral("C00001-2/3|20.00|aberta"),
                                                   QStringLiteral("C00001-3/3|0.00|aberta")}));

        // Confirmed again, it gives back from what the documents hold now.
        cancelamento.aposPasso = nullptr;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
        EXPECT_TRUE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p))
            << roteiro.mostradas().back().texto.toStdString();
        EXPECT_EQ(situacaoDoPedido(conexao()), QStringList{QStringLiteral("S")});
        EXPECT_EQ(credito(conexao()),
                  pelosRecibos
                      // Each document the receipt names gets what it took, at most what it holds.
                      ? (QStringList{QStringLiteral("C00001-1/3|0.00|aberta"), QStringLiteral("C00001-2/3|10.00|aberta"),
                                     QStringLiteral("C00001-3/3|0.00|aberta")})
                      // 40,00 to the largest amortisations: 25,00 and 15,00.
                      : (QStringList{QStringLiteral("C00001-1/3|0.00|aberta"), QStringLiteral("C00001-2/3|5.00|aberta"),
                                     QStringLiteral("C00001-3/3|0.00|aberta")}));
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoCreditoDoisCaixas);

} // namespace credito_em_dois_caixas

} // namespace arquivo_CancelamentoCreditoDoisCaixasTest
