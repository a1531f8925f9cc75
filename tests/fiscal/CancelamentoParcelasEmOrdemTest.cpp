// The instalments of a cancelled order with ten or more parts: as text
// "000012-10/12" comes before "000012-2/12". The cancellation takes them in
// the order of their due dates (as the settlement at the till writes them)
// and names the first of them by instalment, never by text.

#include "fiscal/CancelamentoPedido.h"
#include "payment/LiquidacaoCreditoCliente.h"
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
namespace arquivo_CancelamentoParcelasEmOrdemTest {

using cenario_gravacao::linhas;

namespace parcelas_em_ordem {

const QDateTime EMISSAO(QDate(2026, 12, 10), QTime(14, 30));
const QString JUSTIFICATIVA = QStringLiteral("CLIENTE DESISTIU DA COMPRA");
const QString QUITADAS = QStringLiteral("Este lançamento possui parcelas quitadas. Deseja cancelar mesmo assim?");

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

QString documento(int n) { return QStringLiteral("000012-%1/12").arg(n); }

// Order 000012 of customer 10 (120,00 on the customer's account) in twelve
// instalments of 10,00, due on the 10th of each month of 2027; `parciais`
// hold 5,00 each, still open.
void prepararPedido(db::Conexao& c, std::initializer_list<int> parciais) {
    exec(c, QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'CLIENTE DO PEDIDO')"));
    exec(c, QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values "
                           "(502, 'SERVICO', 0, 'S')"));
    exec(c, QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                           "vlAcrescimo, dsModelo) values ('000012', 10, 'F', :E, 120, 0, 0, '65')"),
         {{"E", EMISSAO}});
    exec(c, QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, dsCFOP, "
                           "fl_Estoque) values ('000012', 10, 'F', 1, 502, 1, '5933', 0)"));
    for (int n = 1; n <= 12; ++n) {
        const bool parcial = std::find(parciais.begin(), parciais.end(), n) != parciais.end();
        exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                               "vlAmortizado, dtVencimento) values ('000012', 10, 'F', :DOC, 10, :A, :V)"),
             {{"DOC", documento(n)}, {"A", parcial ? 5 : 0}, {"V", QDateTime(QDate(2027, n, 10), QTime(0, 0))}});
    }
}

// What another till's settlement leaves: the instalment paid in full.
void pagar(db::Conexao& c, int n) {
    exec(c, QStringLiteral("update Parcela set vlAmortizado = 10, dtPagamento = :D where dsLancamento = '000012' "
                           "and dsDocumento = :DOC"),
         {{"D", EMISSAO}, {"DOC", documento(n)}});
}

// Amounts in cents, the same on both engines.
QStringList situacao(db::Conexao& c) {
    return linhas(c, QStringLiteral("select COALESCE(dsCancelado, '-') from Lancto where dsLancamento = '000012' "
                                    "and dsStatus = 'F'")) +
           linhas(c, QStringLiteral("select dsDocumento, CAST(ROUND(vlAmortizado * 100) AS INTEGER), case when dtPagamento "
                                    "is null then 'aberta' else 'paga' end from Parcela where dsLancamento = '000012' "
                                    "and (vlAmortizado > 0 or dtPagamento is not null) order by dtVencimento"));
}

class CancelamentoParcelasEmOrdem : public TesteEmBanco {};

// Asked about 000012-1/12 (Yes); while asked, another till pays 2/12 and
// 10/12. The operator is told of the earlier one.
TEST_P(CancelamentoParcelasEmOrdem, ParcelaPagaNoCaminhoNomeadaPelaOrdemDasParcelas) {
    prepararPedido(conexao(), {1});
    const auto outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
    ui::RoteiroAtivo roteiro;
    bool pagou = false;
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        if (m.texto != QUITADAS) return ui::Resposta::Nao;
        if (!pagou) {
            pagar(*outroCaixa, 2);
            pagar(*outroCaixa, 10);
            pagou = true;
        }
        return ui::Resposta::Sim;
    };
    TCancelamentoPedido cancelamento(conexao(), nullptr, TAmbienteCancelamento{5, false});
    TPedidoEncontrado p;
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_FALSE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    ASSERT_TRUE(pagou);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto, TCancelamentoPedido::mensagemParcelaPagaNoCaminho(documento(2)));
    EXPECT_EQ(situacao(conexao()),
              (QStringList{QStringLiteral("-"), documento(1) + QStringLiteral("|500|aberta"),
                           documento(2) + QStringLiteral("|1000|paga"), documento(10) + QStringLiteral("|1000|paga")}));
}

// 2/12 and 10/12 hold 5,00 each; the operator says Yes. Another till
// settles both, by due date (2/12, then 10/12), while the cancellation
// writes: taken in the other order the two tills deadlock and the engine
// ends one with its own text. One must win and the other be told.
TEST_P(CancelamentoParcelasEmOrdem, BaixaEmOutroCaixaPelosVencimentosNaoSeTravaComOCancelamento) {
    if (GetParam() != db::Motor::PostgreSQL)
        GTEST_SKIP() << "no SQLite o BEGIN IMMEDIATE já põe os dois caixas em fila";
    prepararPedido(conexao(), {2, 10});
    const QString stringConexao = banco().stringConexao();
    std::promise<void> comecou;
    std::thread outroCaixa;
    QString erroDoOutro;
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.texto == QUITADAS ? ui::Resposta::Sim : ui::Resposta::Nao;
    };
    TCancelamentoPedido cancelamento(conexao(), nullptr, TAmbienteCancelamento{5, false});
    cancelamento.aposPasso = [&](char passo) {
        if (passo != 'b' || outroCaixa.joinable()) return;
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
                pagar(c, 2);
                comecou.set_value();
                avisado = true;
                // Until the cancellation waits on an instalment this till holds.
                esperarSessoesEmBloqueio(olhar, 1);
                pagar(c, 10);
                t.confirmar();
            } catch (const std::exception& e) {
                erroDoOutro = mensagemDe(e);
                if (!avisado) comecou.set_value();
            }
        });
        comecou.get_future().wait();
    };
    TPedidoEncontrado p;
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_FALSE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    if (outroCaixa.joinable()) outroCaixa.join();
    EXPECT_TRUE(erroDoOutro.isEmpty()) << erroDoOutro.toStdString();
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto, TCancelamentoPedido::mensagemParcelaMudouNoCaminho(documento(2)));
    // The settlement stands; nothing of the cancellation is stored.
    EXPECT_EQ(situacao(conexao()),
              (QStringList{QStringLiteral("-"), documento(2) + QStringLiteral("|1000|paga"),
                           documento(10) + QStringLiteral("|1000|paga")}));

    // Confirmed again, asked again, it goes.
    cancelamento.aposPasso = nullptr;
    roteiro.roteiro().mostradas.clear();
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_TRUE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p))
        << roteiro.mostradas().back().texto.toStdString();
    EXPECT_EQ(situacao(conexao()), QStringList{QStringLiteral("S")});
}

// Order 000020 of customer 10 (20,00: 10,00 cash, 10,00 of the customer's
// credit, 5,00 from each of C00001-2/12 and C00001-10/12, as its receipt
// names them). The credit launch C00001 has twelve documents of 10,00 due on
// the 10th of each month of 2027.
void prepararPedidoComCredito(db::Conexao& c) {
    exec(c, QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'CLIENTE DO PEDIDO')"));
    exec(c, QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values "
                           "(502, 'SERVICO', 0, 'S')"));
    exec(c, QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                           "vlAcrescimo, dsModelo) values ('000020', 10, 'F', :E, 20, 0, 0, '65'), "
                           "('C00001', 10, 'Y', :E, 120, 0, 0, null)"),
         {{"E", EMISSAO}});
    exec(c, QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, dsCFOP, "
                           "fl_Estoque) values ('000020', 10, 'F', 1, 502, 1, '5933', 0)"));
    exec(c, QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dtData, dsCaixa) "
                           "values ('000020', 10, 'F', 'Dinheiro', 10, :D, 'Venda de Produtos'), "
                           "('000020', 10, 'F', 'Credito', 10, :D, 'Venda de Produtos')"),
         {{"D", EMISSAO}});
    for (int n = 1; n <= 12; ++n)
        exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                               "vlAmortizado, dtVencimento) values ('C00001', 10, 'Y', :DOC, 10, :A, :V)"),
             {{"DOC", QStringLiteral("C00001-%1/12").arg(n)},
              {"A", n == 2 || n == 10 ? 5 : 0},
              {"V", QDateTime(QDate(2027, n, 10), QTime(0, 0))}});
    exec(c, QStringLiteral("insert into Recibo (cdPessoa, dtEmissao, vlValor, dsLancamentoVenda, cdPessoaVenda, "
                           "dsStatusVenda) values (10, :D, 10, '000020', 10, 'F')"),
         {{"D", EMISSAO}});
    exec(c, QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                           "select idRecibo, 'C00001', 'C00001-2/12', 5 from Recibo union all "
                           "select idRecibo, 'C00001', 'C00001-10/12', 5 from Recibo"));
}

// The credit given back while a sale of the same customer on another till
// takes the customer's credit documents (the credit payment's own locking
// read, by due date: 2/12 before 10/12). The cancellation is held at its
// write of 10/12 until the sale waits: written in the other order the two
// tills deadlock and the engine ends one of them. Both must go through.
TEST_P(CancelamentoParcelasEmOrdem, CreditoDevolvidoEnquantoOutroCaixaUsaOCreditoNaoSeTrava) {
    if (GetParam() != db::Motor::PostgreSQL)
        GTEST_SKIP() << "no SQLite o BEGIN IMMEDIATE já põe os dois caixas em fila";
    prepararPedidoComCredito(conexao());
    const auto controle = banco().novaConexao(QStringLiteral("Controle"));
    EsperaNoGatilho espera(*controle, QStringLiteral("espera_credito"),
                           QStringLiteral("AFTER UPDATE ON Parcela FOR EACH ROW WHEN (NEW.dsDocumento = "
                                          "'C00001-10/12')"),
                           4761);
    const QString stringConexao = banco().stringConexao();
    QString erroDaVenda;
    int documentosDaVenda = 0;
    std::thread venda;
    std::thread conducao([&] {
        db::Conexao olhar(QStringLiteral("Olhar"));
        olhar.definirStringConexao(stringConexao);
        olhar.abrir();
        // The cancellation at its write of 10/12.
        esperarSessoesEmBloqueio(olhar, 1);
        venda = std::thread([&] {
            try {
                db::Conexao c(QStringLiteral("Venda"));
                c.definirStringConexao(stringConexao);
                c.abrir();
                db::Transacao t(c);
                db::Query q(c);
                q.setSQL(TLiquidacaoCreditoCliente::sqlDocumentosBloqueados(db::Motor::PostgreSQL));
                q.param(QStringLiteral("PESSOA"), 10);
                q.open();
                for (; !q.eof(); q.next()) ++documentosDaVenda;
                q.close();
                t.confirmar();
            } catch (const std::exception& e) {
                erroDaVenda = mensagemDe(e);
            }
        });
        esperarSessoesEmBloqueio(olhar, 2);
        espera.soltar();
    });
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    TCancelamentoPedido cancelamento(conexao(), nullptr, TAmbienteCancelamento{5, false});
    TPedidoEncontrado p;
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000020"), p));
    const bool cancelado = cancelamento.cancelarLancamento(0, QStringLiteral("000020"), JUSTIFICATIVA, p);
    conducao.join();
    if (venda.joinable()) venda.join();
    EXPECT_TRUE(cancelado) << roteiro.mostradas().back().texto.toStdString();
    EXPECT_TRUE(erroDaVenda.isEmpty()) << erroDaVenda.toStdString();
    EXPECT_EQ(documentosDaVenda, 12);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsDocumento from Parcela where dsStatus = 'Y' and "
                                               "vlAmortizado <> 0")),
              QStringList{});
}

// This program's own order 654321 in eleven parts, three of them here, all
// due on one day and written with their numbers; the document keeps its last
// ten characters ("4321-10/11" as long as "54321-2/11"). Asked about 1/11
// (Yes); meanwhile another till pays 2/11 and 10/11. The operator is told of
// 2/11, the lower number.
TEST_P(CancelamentoParcelasEmOrdem, DocumentosCortadosNomeadosPeloNumeroDaParcela) {
    db::Conexao& c = conexao();
    exec(c, QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'CLIENTE DO PEDIDO')"));
    exec(c, QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values "
                           "(502, 'SERVICO', 0, 'S')"));
    exec(c, QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                           "vlAcrescimo, dsModelo) values ('654321', 10, 'F', :E, 30, 0, 0, '65')"),
         {{"E", EMISSAO}});
    exec(c, QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, dsCFOP, "
                           "fl_Estoque) values ('654321', 10, 'F', 1, 502, 1, '5933', 0)"));
    const std::pair<const char*, int> parcelas[] = {{"4321-10/11", 10}, {"54321-2/11", 2}, {"54321-1/11", 1}};
    for (const auto& [doc, numero] : parcelas)
        exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                               "vlAmortizado, dtVencimento) values ('654321', 10, 'F', :DOC, :N, 10, :A, :V)"),
             {{"DOC", QString::fromLatin1(doc)}, {"N", numero}, {"A", numero == 1 ? 5 : 0},
              {"V", QDateTime(QDate(2027, 1, 10), QTime(0, 0))}});
    const auto outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
    ui::RoteiroAtivo roteiro;
    bool pagou = false;
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        if (m.texto != QUITADAS) return ui::Resposta::Nao;
        if (!pagou) {
            for (const char* doc : {"54321-2/11", "4321-10/11"})
                exec(*outroCaixa, QStringLiteral("update Parcela set vlAmortizado = 10, dtPagamento = :D where "
                                                 "dsLancamento = '654321' and dsDocumento = :DOC"),
                     {{"D", EMISSAO}, {"DOC", QString::fromLatin1(doc)}});
            pagou = true;
        }
        return ui::Resposta::Sim;
    };
    TCancelamentoPedido cancelamento(c, nullptr, TAmbienteCancelamento{5, false});
    TPedidoEncontrado p;
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("654321"), p));
    EXPECT_FALSE(cancelamento.cancelarLancamento(0, QStringLiteral("654321"), JUSTIFICATIVA, p));
    ASSERT_TRUE(pagou);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              TCancelamentoPedido::mensagemParcelaPagaNoCaminho(QStringLiteral("54321-2/11")));
}

// No instalment settled when [F2] is pressed (nothing asked); another till
// settles 3/12 at the same moment as the cancellation: committed once the
// cancellation's transaction began, or held by that till's transaction
// while the cancellation waits for the row. The settled instalment is never
// deleted with its payment: nothing is cancelled, the operator is told, and
// the next confirmation asks about it.
TEST_P(CancelamentoParcelasEmOrdem, BaixaNoMesmoMomentoNuncaApagadaComOPagamento) {
    if (GetParam() != db::Motor::PostgreSQL)
        GTEST_SKIP() << "no SQLite o BEGIN IMMEDIATE já põe os dois caixas em fila";
    for (const bool segura : {false, true}) {
        SCOPED_TRACE(segura ? "baixa segura até o cancelamento esperar" : "baixa gravada no começo do cancelamento");
        TearDown();
        SetUp();
        prepararPedido(conexao(), {});
        const QString stringConexao = banco().stringConexao();
        std::promise<void> comecou;
        std::thread outroCaixa;
        QString erroDoOutro;
        ui::RoteiroAtivo roteiro;
        QStringList perguntas;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            perguntas << m.texto;
            return m.texto == QUITADAS ? ui::Resposta::Sim : ui::Resposta::Nao;
        };
        TCancelamentoPedido cancelamento(conexao(), nullptr, TAmbienteCancelamento{5, false});
        cancelamento.aposPasso = [&](char passo) {
            if (passo != 'b' || outroCaixa.joinable()) return;
            outroCaixa = std::thread([&, segura] {
                bool avisado = false;
                try {
                    db::Conexao c(QStringLiteral("OutroCaixa"));
                    c.definirStringConexao(stringConexao);
                    c.abrir();
                    db::Conexao olhar(QStringLiteral("Olhar"));
                    olhar.definirStringConexao(stringConexao);
                    olhar.abrir();
                    db::Transacao t(c);
                    pagar(c, 3);
                    if (!segura) {
                        t.confirmar();
                        comecou.set_value();
                        avisado = true;
                        return;
                    }
                    comecou.set_value();
                    avisado = true;
                    esperarSessoesEmBloqueio(olhar, 1);
                    t.confirmar();
                } catch (const std::exception& e) {
                    erroDoOutro = mensagemDe(e);
                    if (!avisado) comecou.set_value();
                }
            });
            comecou.get_future().wait();
        };
        TPedidoEncontrado p;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
        EXPECT_FALSE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        if (outroCaixa.joinable()) outroCaixa.join();
        EXPECT_TRUE(erroDoOutro.isEmpty()) << erroDoOutro.toStdString();
        EXPECT_FALSE(perguntas.contains(QUITADAS));
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, TCancelamentoPedido::mensagemParcelaQuitadaNoCaminho());
        EXPECT_EQ(situacao(conexao()), (QStringList{QStringLiteral("-"), documento(3) + QStringLiteral("|1000|paga")}));
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from Parcela where dsLancamento = '000012'")),
                  QStringList{QStringLiteral("12")});

        // Confirmed again, it asks about 3/12; Yes cancels with it.
        cancelamento.aposPasso = nullptr;
        perguntas.clear();
        ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
        EXPECT_TRUE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p))
            << roteiro.mostradas().back().texto.toStdString();
        EXPECT_TRUE(perguntas.contains(QUITADAS));
        EXPECT_EQ(situacao(conexao()), QStringList{QStringLiteral("S")});
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoParcelasEmOrdem);

} // namespace parcelas_em_ordem

} // namespace arquivo_CancelamentoParcelasEmOrdemTest
