// Cancellation of a stored order: one rich order (two items of one product
// with a batch, credit used from two instalments, card receivables with their
// instalments, a bank row, a linked pre-sale) and the database compared
// before and after.

#include "fiscal/CancelamentoPedido.h"
#include "fiscal/FrmCancelamentoNF.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/items/LoteValidade.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/TurnoAbertoDeTeste.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/fiscal/PedidoDeTeste.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CancelamentoPedidoTest {

using cenario_gravacao::linhas;

namespace {

using namespace pedido_de_teste;

class CancelamentoPedido : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        prepararPedido(conexao());
        registro_ = std::make_unique<TRegistroDeEventos>(conexao());
    }
    std::unique_ptr<TCancelamentoPedido> novo(bool excluirPrevenda = false) {
        return std::make_unique<TCancelamentoPedido>(conexao(), registro_.get(),
                                                     TAmbienteCancelamento{5, excluirPrevenda});
    }
    static QStringList textos(const ui::RoteiroAtivo& r) {
        QStringList l;
        for (const auto& m : r.mostradas()) l << m.texto;
        return l;
    }
    std::unique_ptr<TRegistroDeEventos> registro_;
};

TEST_P(CancelamentoPedido, SemReaproveitarAPrevenda) {
    const auto antes = estado(conexao());
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_EQ(p.itens.size(), 3);
    EXPECT_EQ(p.valor.formatar(2), QStringLiteral("100,00"));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    EXPECT_EQ(textos(roteiro),
              (QStringList{QStringLiteral("Deseja reaproveitar a Pré-Venda vinculada (SIM), ou somente cancelar o "
                                          "lançamento (NÃO) ?"),
                           QStringLiteral("Pedido cancelado com sucesso!")}));
    EXPECT_EQ(estado(conexao()), esperadoSemReaproveitar(antes));

    // The order is now refused by the search.
    TPedidoEncontrado outra;
    EXPECT_FALSE(c->localizarLancamento(0, QStringLiteral("000012"), outra));
    EXPECT_EQ(roteiro.mostradas().back().texto, TCancelamentoPedido::mensagemJaCancelado());
}

// The order number typed as the operator reads it, without the zeros the
// store keeps before it (or some of them, or blanks around): the same order
// 000012 is found, and cancelled by that same typed text. Another number
// finds nothing, and so does the card receivable's "0000012" (no order).
TEST_P(CancelamentoPedido, NumeroDigitadoSemOsZerosAchaOPedido) {
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    const struct {
        const char* digitado;
        bool achado;
    } casos[] = {{"12", true}, {" 12 ", true}, {"000012", true}, {"012", true}, {"00012", true},
                 {"0000012", false}, {"120", false}, {"1 2", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        auto c = novo();
        TPedidoEncontrado p;
        EXPECT_EQ(c->localizarLancamento(0, QString::fromLatin1(caso.digitado), p), caso.achado);
        EXPECT_EQ(p.dsLancamento, caso.achado ? QStringLiteral("000012") : QString());
        if (!caso.achado) {
            EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Lançamento não encontrado!"));
        }
    }
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("12"), p));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("12"), JUSTIFICATIVA, p));
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Pedido cancelado com sucesso!"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select UPPER(COALESCE(dsCancelado, 'N')) from Lancto "
                                               "where dsLancamento = '000012' and dsStatus = 'F'")),
              QStringList{QStringLiteral("S")});
}

// The order of a customer whose row another program removed (the tables
// carry no foreign keys) is still the order: found with its customer's code
// and no name, and cancelled like any other.
TEST_P(CancelamentoPedido, PedidoDePessoaRemovidaAchadoECancelado) {
    exec(conexao(), QStringLiteral("delete from Pessoa where cdPessoa = 10"));
    const auto antes = estado(conexao());
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_EQ(p.cdPessoa, 10);
    EXPECT_EQ(p.nmPessoa, QString());
    EXPECT_EQ(p.valor.formatar(2), QStringLiteral("100,00"));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Pedido cancelado com sucesso!"));
    EXPECT_EQ(estado(conexao()), esperadoSemReaproveitar(antes));
}

// The orders a cancelled sale sold can be sold again: its marks go with
// the cancellation, another sale's stay.
TEST_P(CancelamentoPedido, VendaCanceladaLiberaOsPedidosQueVendeu) {
    conexao().executar(QStringLiteral(
        "insert into PedidoVendido (dsLancamento, cdPessoa, dsLancamentoVenda, cdPessoaVenda, dsStatusVenda) values "
        "('P1', 10, '000012', 10, 'F'), ('P2', 10, '000012', 10, 'F'), ('P3', 11, '000012', 11, 'F'), "
        "('P4', 10, '000013', 10, 'F')"));
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    ASSERT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dsLancamento from PedidoVendido order by dsLancamento"));
    q.open();
    QStringList restantes;
    for (; !q.eof(); q.next()) restantes << q.campo(0).asString().trimmed();
    EXPECT_EQ(restantes, (QStringList{QStringLiteral("P3"), QStringLiteral("P4")}));
}

// An order another sale sold (its claim row, which stands for the note's
// number the order does not carry) goes only with that sale cancelled first:
// sold before the search, or on another till while the operator answers.
TEST_P(CancelamentoPedido, PedidoVendidoEmOutraVendaNaoSaiAntesDela) {
    const QString vinculado = QStringLiteral("Este pedido está vinculado a Nota Fiscal de nº (s) 001001 |  Para "
                                             "cancelar o mesmo você deverá cancelar primeiro a nota fiscal!");
    auto vender = [](db::Conexao& c) {
        db::Transacao t(c);
        db::Query q(c);
        reservarPedidosNaGravacao(q, {TPedidoAVender{QStringLiteral("000012"), 10}});
        gravarPedidosVendidos(q, {TPedidoAVender{QStringLiteral("000012"), 10}}, QStringLiteral("001001"), 10,
                              QStringLiteral("F"));
        t.confirmar();
    };
    for (const bool durante : {false, true}) {
        SCOPED_TRACE(durante ? "vendido em outro caixa durante a pergunta" : "vendido antes");
        registro_.reset();
        TesteEmBanco::TearDown();
        TesteEmBanco::SetUp();
        prepararPedido(conexao());
        registro_ = std::make_unique<TRegistroDeEventos>(conexao());
        const auto outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
        if (!durante) vender(*outroCaixa);
        ui::RoteiroAtivo roteiro;
        bool vendeu = false;
        QMap<QString, QStringList> depoisDaVenda = estado(conexao());
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            if (durante && !vendeu && m.texto.startsWith(QStringLiteral("Deseja reaproveitar"))) {
                vender(*outroCaixa);
                vendeu = true;
                depoisDaVenda = estado(*outroCaixa);
            }
            return ui::Resposta::Nao;
        };
        auto c = novo();
        TPedidoEncontrado p;
        ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
        EXPECT_FALSE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        EXPECT_FALSE(c->gravado());
        EXPECT_EQ(textos(roteiro).value(durante ? 1 : 0), vinculado)
            << textos(roteiro).join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(estado(conexao()), depoisDaVenda);

        // That sale cancelled (its claim gone), the order goes.
        exec(conexao(), QStringLiteral("delete from PedidoVendido where dsLancamentoVenda = '001001'"));
        roteiro.roteiro().mostradas.clear();
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
        EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p))
            << textos(roteiro).join(QStringLiteral(" / ")).toStdString();
    }
}

TEST_P(CancelamentoPedido, ReaproveitandoAPrevenda) {
    auto esperado = esperadoSemReaproveitar(estado(conexao()));
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    // The order's row and its items go; the pre-sale is free for a new sale.
    esperado["Lancto"].removeOne("000012|10|F|S|" + JUSTIFICATIVA + "|datado");
    esperado["IteLcto"].removeOne(QStringLiteral("000012|10|F|1"));
    esperado["IteLcto"].removeOne(QStringLiteral("000012|10|F|2"));
    esperado["IteLcto"].removeOne(QStringLiteral("000012|10|F|3"));
    esperado["IteLctoLote"].removeOne(QStringLiteral("000012|10|F|1|1"));
    esperado["IteLctoLote"].removeOne(QStringLiteral("000012|10|F|2|1"));
    esperado["Orcamento"].replace(esperado["Orcamento"].indexOf(QStringLiteral("77|S|S|000012|3")),
                                  QStringLiteral("77|N|N|-|-1"));
    EXPECT_EQ(estado(conexao()), esperado);
}

// The log row carries the business date of the open shift (a day that is
// not the server's) with the server's time; without a sale screen open, the
// server's date.
TEST_P(CancelamentoPedido, LinhaDoLogComADataDoMovimento) {
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    TurnoAbertoDeTeste aberto;
    aberto.turno.dataServidor = QStringLiteral("02/01/2020");
    const OrigemTurnoAberto anterior = definirOrigemTurnoAberto([&aberto] { return &aberto; });
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    const bool cancelado = c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p);
    definirOrigemTurnoAberto(anterior);
    EXPECT_TRUE(cancelado);

    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000013"), p));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000013"), JUSTIFICATIVA, p));

    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dsLancamento, dtEvento, hrEvento from LogEventos order by dsLancamento"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(0).asString(), QStringLiteral("000012"));
    EXPECT_EQ(q.campo(1).asDateTime(), QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
    EXPECT_TRUE(QTime::fromString(q.campo(2).asString(), QStringLiteral("hh:mm:ss")).isValid())
        << q.campo(2).asString().toStdString();
    q.next();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(0).asString(), QStringLiteral("000013"));
    EXPECT_EQ(q.campo(1).asDateTime().date(), QDate::currentDate());
}

// Order 000013: 50,00 less a discount of 2,00 plus a surcharge of 1,00.
// A part another program (or an old row) left NULL counts as zero, as every
// reader of a launch's total takes it (core/PartesLancamento.h): the value
// shown to the operator and written on the log row is the order's, never
// 0,00.
TEST_P(CancelamentoPedido, ValorDoPedidoComParteNulaDeOutroPrograma) {
    struct Caso {
        const char* nome;
        const char* mudanca;
        const char* valor;
    };
    const Caso casos[] = {
        {"as três partes", nullptr, "49,00"},
        {"acréscimo nulo", "update Lancto set vlAcrescimo = null where dsLancamento = '000013'", "48,00"},
        {"desconto nulo", "update Lancto set vlDesconto = null where dsLancamento = '000013'", "51,00"},
        {"desconto e acréscimo nulos",
         "update Lancto set vlDesconto = null, vlAcrescimo = null where dsLancamento = '000013'", "50,00"},
    };
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("update Lancto set vlDesconto = 2, vlAcrescimo = 1, dsCancelado = null "
                                          "where dsLancamento = '000013'"));
        conexao().executar(QStringLiteral("delete from LogEventos"));
        if (c.mudanca) conexao().executar(QString::fromLatin1(c.mudanca));
        auto cancelamento = novo();
        TPedidoEncontrado p;
        ASSERT_TRUE(cancelamento->localizarLancamento(0, QStringLiteral("000013"), p));
        EXPECT_EQ(p.valor.formatar(2), QString::fromLatin1(c.valor));
        EXPECT_TRUE(cancelamento->cancelarLancamento(0, QStringLiteral("000013"), JUSTIFICATIVA, p));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsLancamento, vlValor from LogEventos"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo(0).asString(), QStringLiteral("000013"));
        EXPECT_EQ(q.campo(1).asCurrency().formatar(2), QString::fromLatin1(c.valor));
        q.next();
        EXPECT_TRUE(q.eof());
    }
}

// Order 000013 of customer 10 (49,00) and an order 000013 of customer 20
// (80,00) stored at the same moment (a sale keeps its pre-sale's number, and
// the store dates a sale by its day). The search took the first row of the
// engine's order of ties (customer 10's here), never asked: cancelling
// customer 20's order cancelled customer 10's. Now the operator is asked
// about each in turn (by customer code); the one said is found and only it
// is cancelled; none said is not found.
TEST_P(CancelamentoPedido, PedidosDoMesmoNumeroEMomentoPerguntaQual) {
    struct Caso {
        const char* nome;
        int sim;          // the customer answered Yes (0: none)
        bool achado;
        const char* valor;
    };
    const Caso casos[] = {
        {"o do cliente 10", 10, true, "49,00"},
        {"o do cliente 20", 20, true, "80,00"},
        {"nenhum", 0, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from IteLcto where dsLancamento = '000013' and cdPessoa = 20"));
        conexao().executar(QStringLiteral("delete from Lancto where dsLancamento = '000013' and cdPessoa = 20"));
        conexao().executar(QStringLiteral("update Lancto set dsCancelado = null where dsLancamento = '000013'"));
        exec(conexao(),
             QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                            "vlAcrescimo, dsModelo) values ('000013', 20, 'F', :E, 80, 0, 0, '65')"),
             {{"E", EMISSAO}});
        exec(conexao(), QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                       "nrQtd, dsCFOP, fl_Estoque) values ('000013', 20, 'F', 1, 501, 1, '5102', 1)"));
        ui::RoteiroAtivo roteiro;
        QStringList perguntas;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            if (!m.texto.startsWith(QStringLiteral("Há 2 pedidos"))) return ui::Resposta::Nao;
            perguntas << m.texto;
            return m.texto.contains(QStringLiteral("do cliente %1 - ").arg(c.sim)) ? ui::Resposta::Sim
                                                                                  : ui::Resposta::Nao;
        };
        auto cancelamento = novo();
        TPedidoEncontrado p;
        EXPECT_EQ(cancelamento->localizarLancamento(0, QStringLiteral("000013"), p), c.achado);
        const QStringList esperadas{
            QStringLiteral("Há 2 pedidos de número 000013 com clientes diferentes.\r\n"
                           "É o pedido do cliente 10 - CLIENTE DO PEDIDO (valor 49,00)?"),
            QStringLiteral("Há 2 pedidos de número 000013 com clientes diferentes.\r\n"
                           "É o pedido do cliente 20 - CARTAO A (valor 80,00)?")};
        EXPECT_EQ(perguntas, c.sim == 10 ? esperadas.mid(0, 1) : esperadas);
        if (!c.achado) {
            ASSERT_FALSE(roteiro.mostradas().empty());
            EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Lançamento não encontrado!"));
            continue;
        }
        EXPECT_EQ(p.cdPessoa, c.sim);
        EXPECT_EQ(p.valor.formatar(2), QString::fromLatin1(c.valor));
        EXPECT_EQ(p.itens.size(), 1);
        EXPECT_TRUE(cancelamento->cancelarLancamento(0, QStringLiteral("000013"), JUSTIFICATIVA, p));
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdPessoa, COALESCE(dsCancelado, '-') from Lancto "
                                                   "where dsLancamento = '000013' and dsStatus = 'F' order by cdPessoa")),
                  (QStringList{QStringLiteral("10|") + (c.sim == 10 ? QStringLiteral("S") : QStringLiteral("-")),
                               QStringLiteral("20|") + (c.sim == 20 ? QStringLiteral("S") : QStringLiteral("-"))}));
    }
}

TEST_P(CancelamentoPedido, InstalacaoQueExcluiAPrevenda) {
    auto esperado = esperadoSemReaproveitar(estado(conexao()));
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    auto c = novo(true);
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    esperado["Orcamento"].removeOne(QStringLiteral("77|S|S|000012|3"));
    EXPECT_EQ(estado(conexao()), esperado);
}

TEST_P(CancelamentoPedido, RecusasNaoGravamNada) {
    struct Caso {
        const char* nome;
        std::function<void(db::Conexao&)> preparar;
        QString justificativa;
        ui::Resposta resposta;
        QString mensagem;
    } casos[] = {
        {"justificativa de 14", {}, QStringLiteral("12345678901234"), ui::Resposta::Nao,
         QStringLiteral("A justificativa deve conter pelo menos 15 caracteres!")},
        {"parcela paga, Não",
         [](db::Conexao& c) {
             exec(c, QStringLiteral("update Parcela set vlAmortizado = 5 where dsDocumento = '000012-2/2'"));
         },
         JUSTIFICATIVA, ui::Resposta::Nao,
         QStringLiteral("Este lançamento possui parcelas quitadas. Deseja cancelar mesmo assim?")},
        {"nota vinculada",
         [](db::Conexao& c) {
             exec(c, QStringLiteral("update Lancto set dsLancamento_1 = '000555' where dsLancamento = '000012' "
                                    "and dsStatus = 'F'"));
         },
         JUSTIFICATIVA, ui::Resposta::Sim,
         QStringLiteral("Este pedido está vinculado a Nota Fiscal de nº (s) 000555 |  Para cancelar o mesmo você "
                        "deverá cancelar primeiro a nota fiscal!")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.preparar) caso.preparar(conexao());
        const auto antes = estado(conexao());
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [&](const ui::Mensagem&) { return caso.resposta; };
        auto c = novo();
        TPedidoEncontrado p;
        ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
        EXPECT_FALSE(c->cancelarLancamento(0, QStringLiteral("000012"), caso.justificativa, p));
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, caso.mensagem);
        EXPECT_EQ(estado(conexao()), antes);
    }
    // Fifteen characters are enough (the paid instalment accepted with Yes).
    exec(conexao(), QStringLiteral("update Lancto set dsLancamento_1 = null"));
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), QStringLiteral("123456789012345"), p));
}

// Another program unlinks an order from its note by leaving blanks in the
// link: the order is not turned into a note, and it is cancelled like one
// never linked (no refusal naming a blank note number).
TEST_P(CancelamentoPedido, PedidoDesligadoDaNotaComTextoEmBrancoSeCancela) {
    exec(conexao(), QStringLiteral("update Lancto set dsLancamento_1 = '   ' where dsLancamento = '000012' "
                                   "and dsStatus = 'F'"));
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    for (const auto& m : roteiro.mostradas())
        EXPECT_FALSE(m.texto.startsWith(QStringLiteral("Este pedido está vinculado"))) << m.texto.toStdString();
}

// Another till settles an instalment of the order while this one waits at
// its question (the pre-sale's, after the paid instalments were looked at):
// the instalment it settled never goes with the order unasked. The
// cancellation is refused and nothing of it is stored; confirmed again, the
// paid instalment is asked about, and with Yes the order is cancelled.
TEST_P(CancelamentoPedido, ParcelaQuitadaPorOutroCaixaDuranteAPerguntaNaoSaiSemPerguntar) {
    const auto outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
    const QString quitadas = QStringLiteral("Este lançamento possui parcelas quitadas. Deseja cancelar mesmo assim?");
    ui::RoteiroAtivo roteiro;
    bool quitou = false;
    QMap<QString, QStringList> depoisDaBaixa;
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        if (!quitou && m.texto.startsWith(QStringLiteral("Deseja reaproveitar"))) {
            exec(*outroCaixa, QStringLiteral("update Parcela set vlAmortizado = 30, dtPagamento = :D "
                                             "where dsDocumento = '000012-1/2'"),
                 {{"D", EMISSAO}});
            quitou = true;
            // Read on the other till: this one holds its question's query open.
            depoisDaBaixa = estado(*outroCaixa);
        }
        return m.texto == quitadas ? ui::Resposta::Sim : ui::Resposta::Nao;
    };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_FALSE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    ASSERT_TRUE(quitou);
    EXPECT_FALSE(c->gravado());
    EXPECT_EQ(textos(roteiro).value(1),
              QStringLiteral("Uma parcela deste pedido foi quitada enquanto o cancelamento era confirmado: nada foi "
                             "cancelado. Confirme o cancelamento novamente."))
        << textos(roteiro).join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(estado(conexao()), depoisDaBaixa);

    // Confirmed again: asked about the paid instalment first.
    roteiro.roteiro().mostradas.clear();
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    EXPECT_EQ(textos(roteiro).value(0), quitadas) << textos(roteiro).join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(textos(roteiro).value(2), QStringLiteral("Pedido cancelado com sucesso!"));
}

// The operator is shown a settled instalment and says Yes; before the Yes
// is written, another till pays an instalment of the order (the open one,
// or more of the settled one). The Yes covers only what was shown: nothing
// is cancelled, the instalment is named, and the other till's payment
// stands. Confirmed again, the operator is asked again and the order goes.
TEST_P(CancelamentoPedido, SimAsParcelasQuitadasSoApagaAsQueForamMostradas) {
    const QString quitadas = QStringLiteral("Este lançamento possui parcelas quitadas. Deseja cancelar mesmo assim?");
    struct Caso {
        const char* nome;
        const char* documento;
        double amortizado;
        QString mensagem;
    } casos[] = {
        {"a aberta paga", "000012-1/2", 30,
         QStringLiteral("A parcela 000012-1/2 foi paga em outro caixa enquanto o cancelamento era confirmado; nada "
                        "foi cancelado. Consulte o pedido de novo.")},
        {"a quitada paga de novo", "000012-2/2", 20,
         QStringLiteral("A parcela 000012-2/2 mudou em outro caixa enquanto o cancelamento era confirmado; nada foi "
                        "cancelado. Consulte o pedido de novo.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case on a fresh store.
        registro_.reset();
        TesteEmBanco::TearDown();
        TesteEmBanco::SetUp();
        prepararPedido(conexao());
        registro_ = std::make_unique<TRegistroDeEventos>(conexao());
        exec(conexao(), QStringLiteral("update Parcela set vlAmortizado = 5, dtPagamento = :D "
                                       "where dsDocumento = '000012-2/2'"),
             {{"D", EMISSAO}});
        const auto outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
        ui::RoteiroAtivo roteiro;
        bool pagou = false;
        QMap<QString, QStringList> depoisDaBaixa;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            if (!pagou && m.texto.startsWith(QStringLiteral("Deseja reaproveitar"))) {
                exec(*outroCaixa, QStringLiteral("update Parcela set vlAmortizado = :V, dtPagamento = :D "
                                                 "where dsDocumento = :DOC"),
                     {{"V", caso.amortizado}, {"D", EMISSAO}, {"DOC", QString::fromLatin1(caso.documento)}});
                pagou = true;
                depoisDaBaixa = estado(*outroCaixa);
            }
            return m.texto == quitadas ? ui::Resposta::Sim : ui::Resposta::Nao;
        };
        auto c = novo();
        TPedidoEncontrado p;
        ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
        EXPECT_FALSE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        ASSERT_TRUE(pagou);
        EXPECT_FALSE(c->gravado());
        EXPECT_EQ(textos(roteiro).value(0), quitadas);
        EXPECT_EQ(textos(roteiro).value(2), caso.mensagem) << textos(roteiro).join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(estado(conexao()), depoisDaBaixa);

        roteiro.roteiro().mostradas.clear();
        EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        EXPECT_EQ(textos(roteiro).value(0), quitadas) << textos(roteiro).join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(textos(roteiro).value(2), QStringLiteral("Pedido cancelado com sucesso!"));
        EXPECT_TRUE(linhas(conexao(), QStringLiteral("select dsDocumento from Parcela where dsLancamento = '000012' "
                                                     "and dsStatus = 'F'"))
                        .isEmpty());
    }
}

TEST_P(CancelamentoPedido, FalhaDesfazTudoERepetirDevolveUmaVez) {
    const auto antes = estado(conexao());
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    for (char passo : {'a', 'e', 'h', 'i'}) {
        SCOPED_TRACE(passo);
        c->aposPasso = [passo](char p) {
            if (p == passo) throw db::ErroBanco(QStringLiteral("falha injetada"));
        };
        EXPECT_FALSE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Não foi possível cancelar este pedido!"));
        EXPECT_EQ(estado(conexao()), antes);
    }
    c->aposPasso = nullptr;
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    const auto depois = estado(conexao());
    EXPECT_EQ(depois, esperadoSemReaproveitar(antes));
    // A second confirmation of the same search gives nothing back again.
    EXPECT_FALSE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    EXPECT_EQ(roteiro.mostradas().back().texto, TCancelamentoPedido::mensagemJaCancelado());
    EXPECT_EQ(estado(conexao()), depois);
}

// Another sale holds the number the same day (a sale from a pre-sale keeps
// the pre-sale's number, another takes the counter's): customer 11's, at
// 09:00, paid with cards kept under the customer, under company 23 as
// "000012" and under company 20 as "0000012" (20 already holds "000012").
// Cancelling customer 10's order takes only its own receivables: at another
// till the rows tell them apart; at the same till and shift, rows written
// without their moment cannot, and the company receivables of both stay,
// the operator told which.
TEST_P(CancelamentoPedido, OutraVendaDoNumeroNoDiaGuardaSeusRecebiveisDeCartao) {
    const struct {
        const char* caso;
        QVariant caixa, turno;   // of sale 11's till rows (the fixture's sale has none)
        bool comHora;
        QStringList recebiveisQueFicam;   // launches "B": person|number
        const char* aviso;                // nullptr: none
    } casos[] = {
        {"outro caixa", 2, 1, true,
         {"11|000012", "20|0000012", "22|9000012", "23|000012"}, nullptr},
        {"mesmo caixa e turno, sem hora", QVariant(), QVariant(), false,
         {"11|000012", "20|0000012", "20|000012", "21|0000012", "22|9000012", "23|000012"},
         "0000012 (administradora 20), 000012 (administradora 20), 0000012 (administradora 21), "
         "000012 (administradora 23)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        registro_.reset();
        TearDown();
        SetUp();
        const QDateTime as9(EMISSAO.date(), QTime(9, 0));
        exec(conexao(), QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (11, 'OUTRO CLIENTE'), "
                                       "(23, 'CARTAO D')"));
        const auto lancto = [&](const char* n, int pessoa, const char* status, QVariant convenio) {
            exec(conexao(), QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                           "vlDesconto, vlAcrescimo, cdConvenio, dsModelo) values "
                                           "(:N, :P, :S, :E, 40, 0, 0, :C, '65')"),
                 {{"N", QString::fromLatin1(n)}, {"P", pessoa}, {"S", QString::fromLatin1(status)}, {"E", as9},
                  {"C", convenio}});
            exec(conexao(), QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, "
                                           "dtData, dsCaixa, cd_Caixa, cdTurno, dtEfetiva) values (:N, :P, :S, "
                                           "'Cartao', 10, :D, 'Venda de Produtos', :CX, :T, :H)"),
                 {{"N", QString::fromLatin1(n)}, {"P", pessoa}, {"S", QString::fromLatin1(status)}, {"D", EMISSAO},
                  {"CX", c.caixa}, {"T", c.turno},
                  {"H", c.comHora ? QVariant(as9) : QVariant(QMetaType(QMetaType::QDateTime))}});
        };
        lancto("000012", 11, "F", QVariant());
        exec(conexao(), QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                       "nrQtd, dsCFOP, fl_Estoque) values ('000012', 11, 'F', 1, 502, 1, '5933', 0)"));
        lancto("000012", 11, "B", 1);
        lancto("000012", 23, "B", 3);
        lancto("0000012", 20, "B", 1);
        exec(conexao(), QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor) "
                                       "values ('000012', 23, 'B', 'CB23-1/1', 10), ('0000012', 20, 'B', 'CB20-1/1', 10)"));

        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
        auto cancelamento = novo();
        TPedidoEncontrado p;
        ASSERT_TRUE(cancelamento->localizarLancamento(0, QStringLiteral("000012"), p));
        ASSERT_EQ(p.cdPessoa, 10);
        ASSERT_TRUE(cancelamento->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        const QStringList& ficam = c.recebiveisQueFicam;
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdPessoa, dsLancamento from Lancto where dsStatus = 'B' "
                                                   "order by cdPessoa, dsLancamento")),
                  ficam);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdPessoa, dsLancamento from Caixa where dsStatus = 'B' "
                                                   "order by cdPessoa, dsLancamento")),
                  ficam);
        // Sale 11 itself is untouched, its company instalments too.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select COALESCE(dsCancelado, '-') from Lancto where cdPessoa = 11 "
                                                   "and dsStatus = 'F'")),
                  QStringList{QStringLiteral("-")});
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsDocumento from Parcela where dsDocumento in "
                                                   "('CB23-1/1', 'CB20-1/1') order by dsDocumento")),
                  (QStringList{QStringLiteral("CB20-1/1"), QStringLiteral("CB23-1/1")}));
        const QString fim = textos(roteiro).last();
        if (c.aviso)
            EXPECT_TRUE(fim.contains(QString::fromLatin1(c.aviso) + QStringLiteral(" não puderam ser separados")))
                << fim.toStdString();
        else
            EXPECT_EQ(fim, QStringLiteral("Pedido cancelado com sucesso!"));
    }
}

// The till's folder cannot take the file that keeps the cancellation until
// its event-log row is written (here a file stands where the folder should
// be): the cancellation does not go (its COMMIT is never sent), the operator
// reads why, and nothing is in doubt; with the folder back it is stored once.
TEST_P(CancelamentoPedido, PastaDoCaixaSemArquivoNadaGravadoEDito) {
    const auto antes = estado(conexao());
    QTemporaryDir pasta;
    QFile ocupada(pasta.filePath(QStringLiteral("caixa")));
    ASSERT_TRUE(ocupada.open(QIODevice::WriteOnly));
    ocupada.close();
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Nao;
    };
    auto c = novo();
    c->pastaDoCaixa = ocupada.fileName();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_FALSE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    EXPECT_EQ(textos(roteiro).last(), QStringLiteral("Não foi possível cancelar este pedido! Motivo: Não foi possível "
                                                     "gravar o arquivo CancelamentoEmDuvida.txt na pasta do caixa; nada "
                                                     "foi gravado."));
    EXPECT_FALSE(c->emDuvida());
    EXPECT_EQ(estado(conexao()), antes);

    c->pastaDoCaixa = pasta.path();
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    EXPECT_EQ(estado(conexao()), esperadoSemReaproveitar(antes));
    EXPECT_FALSE(QFile::exists(pasta.filePath(TCancelamentoPedido::nomeArquivoEmDuvida())));
}

TEST_P(CancelamentoPedido, Busca) {
    ui::RoteiroAtivo roteiro;
    auto c = novo();
    TPedidoEncontrado p;
    EXPECT_FALSE(c->localizarLancamento(0, QStringLiteral(" "), p));
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Digite o número do pedido que você deseja cancelar!"));
    EXPECT_FALSE(c->localizarLancamento(0, QStringLiteral("000099"), p));
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Lançamento não encontrado!"));
    // A card receivable (status "B") is no stored order.
    EXPECT_FALSE(c->localizarLancamento(0, QStringLiteral("0000012"), p));
    EXPECT_TRUE(p.vazio());
}

// The form driven by keys: F3 finds, F2 confirms, a typed number without a
// new search cannot be confirmed.
TEST_P(CancelamentoPedido, Formulario) {
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    TFrmCancelamentoNF f(conexao(), registro_.get(), TAmbienteCancelamento{5, false});
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.edtNumeroNota->setFocus();
    QTest::keyClicks(f.edtNumeroNota, QStringLiteral("0a000x12"));
    EXPECT_EQ(f.edtNumeroNota->text(), QStringLiteral("000012"));
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_EQ(f.edtValor->text(), QStringLiteral("100,00"));
    EXPECT_EQ(f.edtEmissao->text(), QStringLiteral("10/12/2026"));
    EXPECT_EQ(f.edtDestinatario->text(), QStringLiteral("10 | CLIENTE DO PEDIDO"));
    QTest::keyClick(f.edtNumeroNota, Qt::Key_Backspace);
    QTest::keyClicks(f.edtNumeroNota, QStringLiteral("3"));
    f.edtJustificativa->setFocus();
    QTest::keyClicks(f.edtJustificativa, QStringLiteral("cliente desistiu da compra"));
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Pedido não encontrado, ou clique no botão ([F3] Buscar) antes do botão ([F2] Confirmar)."));
    QTest::keyClick(f.edtNumeroNota, Qt::Key_Backspace);
    QTest::keyClicks(f.edtNumeroNota, QStringLiteral("2"));
    QTest::keyClick(&f, Qt::Key_F3);
    f.edtJustificativa->setFocus();
    QTest::keyClicks(f.edtJustificativa, QStringLiteral("cliente desistiu da compra"));
    EXPECT_EQ(f.edtJustificativa->text(), JUSTIFICATIVA);
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Pedido cancelado com sucesso!"));
    EXPECT_TRUE(f.edtNumeroNota->text().isEmpty());
    EXPECT_TRUE(f.edtValor->text().isEmpty());
    EXPECT_EQ(f.lblMensagem->text(), QStringLiteral("Mensagem:"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsCancelado from Lancto where dsLancamento = '000012' and "
                                               "dsStatus = 'F'")),
              QStringList{QStringLiteral("S")});
}

// An order whose total is 0,00 is found and cancelled like any other.
TEST_P(CancelamentoPedido, PedidoDeValorZeroPeloFormulario) {
    exec(conexao(), QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                   "vlDesconto, vlAcrescimo) values ('000014', 10, 'F', :E, 1, 2, 1)"),
         {{"E", EMISSAO}});
    exec(conexao(), QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                   "dsCFOP, fl_Estoque) values ('000014', 10, 'F', 1, 502, 1, '5933', 0)"));
    ui::RoteiroAtivo roteiro;
    TFrmCancelamentoNF f(conexao(), registro_.get(), TAmbienteCancelamento{5, false});
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.edtNumeroNota->setFocus();
    QTest::keyClicks(f.edtNumeroNota, QStringLiteral("000014"));
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_EQ(f.edtValor->text(), QStringLiteral("0,00"));
    f.edtJustificativa->setFocus();
    QTest::keyClicks(f.edtJustificativa, QStringLiteral("pedido lancado por engano"));
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Pedido cancelado com sucesso!"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsCancelado from Lancto where dsLancamento = '000014'")),
              QStringList{QStringLiteral("S")});
}

// The database out of reach (the till's connection closed) at [F3] and at
// [F2]: each tells why, throws nothing out of the key (it went through Qt's
// event loop), cancels nothing and keeps the typed number; with the
// connection back the order is found and cancelled once.
TEST_P(CancelamentoPedido, BancoForaDoArNaBuscaENaConfirmacaoDito) {
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    std::unique_ptr<db::Conexao> caixa = banco().novaConexao(QStringLiteral("CaixaDoCancelamento"));
    TFrmCancelamentoNF f(*caixa, registro_.get(), TAmbienteCancelamento{5, false});
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.edtNumeroNota->setFocus();
    QTest::keyClicks(f.edtNumeroNota, QStringLiteral("000012"));
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.edtValor->text(), QStringLiteral("100,00"));
    f.edtJustificativa->setFocus();
    QTest::keyClicks(f.edtJustificativa, QStringLiteral("cliente desistiu da compra"));
    caixa->fechar();

    roteiro.roteiro().mostradas.clear();
    EXPECT_NO_THROW(QTest::keyClick(&f, Qt::Key_F2));
    ASSERT_EQ(textos(roteiro).size(), 1) << textos(roteiro).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(textos(roteiro).last().startsWith(QStringLiteral("Não foi possível cancelar este pedido! Motivo: ")))
        << textos(roteiro).last().toStdString();

    roteiro.roteiro().mostradas.clear();
    EXPECT_NO_THROW(QTest::keyClick(&f, Qt::Key_F3));
    ASSERT_EQ(textos(roteiro).size(), 1) << textos(roteiro).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(textos(roteiro).last().startsWith(QStringLiteral("Não foi possível buscar o pedido. Motivo: ")))
        << textos(roteiro).last().toStdString();
    EXPECT_EQ(f.edtNumeroNota->text(), QStringLiteral("000012"));
    EXPECT_TRUE(f.edtValor->text().isEmpty());
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select coalesce(dsCancelado, 'N') from Lancto where dsLancamento = "
                                               "'000012' and dsStatus = 'F'")),
              QStringList{QStringLiteral("N")});

    caixa->abrir();
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_EQ(f.edtValor->text(), QStringLiteral("100,00"));
    f.edtJustificativa->setFocus();
    QTest::keyClicks(f.edtJustificativa, QStringLiteral("cliente desistiu da compra"));
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(textos(roteiro).last(), QStringLiteral("Pedido cancelado com sucesso!"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsCancelado from Lancto where dsLancamento = '000012' and "
                                               "dsStatus = 'F'")),
              QStringList{QStringLiteral("S")});
}

// Another program writes 'N' on a live sale and 'S' on an item cancelled in
// the sale, whose stock and batch were never taken: the sale is cancelled
// (not told "already cancelled" after the pre-sale question), and only the
// live items give their stock and batch back.
TEST_P(CancelamentoPedido, MarcasDeOutroProgramaNaVendaENoItem) {
    // In any case, as the shop's database compares flags.
    const char* marca = "n";
    exec(conexao(), QStringLiteral("update Lancto set dsCancelado = :M where dsLancamento = '000012' and "
                                   "dsStatus = 'F'"),
         {{"M", QString::fromLatin1(marca)}});
    exec(conexao(), QStringLiteral("update IteLcto set dsCancelado = 'S' where dsLancamento = '000012' and "
                                   "cdIteLcto = 2"));
    exec(conexao(), QStringLiteral("delete from IteLctoLote where dsLancamento = '000012' and cdIteLcto = 2"));
    auto antes = estado(conexao());
    const QString linhaAntes = QStringLiteral("000012|10|F|") + QString::fromLatin1(marca) + QStringLiteral("|-|aberto");
    ASSERT_TRUE(antes["Lancto"].contains(linhaAntes));
    auto comoNulo = antes;
    comoNulo["Lancto"][comoNulo["Lancto"].indexOf(linhaAntes)] = QStringLiteral("000012|10|F|-|-|aberto");
    auto esperado = esperadoSemReaproveitar(comoNulo);
    // Only the 2 of the live line back into stock and into the batch.
    esperado["Produto"] = QStringList{QStringLiteral("501|12|S"), QStringLiteral("502|0|N")};
    esperado["IteLote"].replace(esperado["IteLote"].indexOf(QStringLiteral("L1||8.5")), QStringLiteral("L1||7"));
    esperado["IteLote"].sort();

    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    auto c = novo();
    TPedidoEncontrado p;
    ASSERT_TRUE(c->localizarLancamento(0, QStringLiteral("000012"), p));
    EXPECT_TRUE(c->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    EXPECT_EQ(textos(roteiro).last(), QStringLiteral("Pedido cancelado com sucesso!"))
        << textos(roteiro).join(QStringLiteral(" || ")).toStdString();
    EXPECT_EQ(estado(conexao()), esperado);
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoPedido);

// Sales with batches stored through the real store, then cancelled: every
// batch and the stock end where they started.
class CancelamentoDeVendaComLotes : public TesteEmBanco {
protected:
    static constexpr double ESTOQUE = 100;
    static constexpr double LOTE_A = 20;
    static constexpr double LOTE_B = 30;
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 500"));
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (5, 'CLIENTE')"));
        for (int p : {601, 602})
            conexao().executar(
                QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (%1, 'P%1', 100)").arg(p));
        conexao().executar(QStringLiteral("insert into IteLote (cdProduto, nrLote, nrQtd, dsLancamento, cdPessoa) "
                                          "values (601, 'A', 20, '', -1), (601, 'B', 30, '', -1), "
                                          "(602, 'A', 20, '', -1)"));
        registro_ = std::make_unique<TRegistroDeEventos>(conexao());
    }
    // The free rows of the batches and the stock: "601|A|20", ..., "601|100".
    QStringList saldos(bool comEstoque = true) {
        QStringList r = linhas(conexao(), QStringLiteral("select cdProduto, nrLote, CAST(nrQtd AS NUMERIC(10,3)) "
                                                         "from IteLote where dsLancamento = '' order by cdProduto, "
                                                         "nrLote"));
        if (comEstoque)
            r << linhas(conexao(), QStringLiteral("select cdProduto, CAST(nrQtdReal AS NUMERIC(10,3)) from Produto "
                                                  "order by cdProduto"));
        for (QString& l : r) {
            l.replace(QRegularExpression(QStringLiteral("(\\.\\d*?)0+(?=\\||$)")), QStringLiteral("\\1"));
            l.replace(QRegularExpression(QStringLiteral("\\.(?=\\||$)")), QString());
        }
        return r;
    }
    struct Lote {
        const char* nome;
        double quantidade;
    };
    struct Linha {
        const char* produto;
        double quantidade;
        const char* cfop;
        std::vector<Lote> lotes;
    };
    // Stores a cash sale of the lines; its number.
    QString gravar(const std::vector<Linha>& linhasDaVenda) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        for (const Linha& l : linhasDaVenda) {
            TItemNF* i = venda.item(QString::fromLatin1(l.produto), l.quantidade, 2);
            i->_CFOP = QString::fromLatin1(l.cfop);
            for (const Lote& lote : l.lotes) {
                auto t = TLoteValidade::Novo();
                t->_nLote = QString::fromLatin1(lote.nome);
                t->_qLote = lote.quantidade;
                t->_dVal = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
                i->adicionarLote(std::move(t));
            }
        }
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        return g.numeroDaNota;
    }
    // Finds and cancels it (the cash sale's paid instalment asked about,
    // and confirmed); the other messages shown.
    QStringList cancelar(const QString& numero) {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TCancelamentoPedido c(conexao(), registro_.get(), TAmbienteCancelamento{5, false});
        TPedidoEncontrado p;
        EXPECT_TRUE(c.localizarLancamento(0, numero, p));
        EXPECT_TRUE(c.cancelarLancamento(0, numero, JUSTIFICATIVA, p));
        QStringList r;
        for (const auto& m : roteiro.mostradas())
            if (m.texto != QStringLiteral("Este lançamento possui parcelas quitadas. Deseja cancelar mesmo assim?"))
                r << m.texto;
        return r;
    }
    std::unique_ptr<TRegistroDeEventos> registro_;
};

TEST_P(CancelamentoDeVendaComLotes, CadaLoteEOEstoqueVoltamAoQueEram) {
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        QStringList depoisDaVenda;   // the balances the sale left
    };
    const Caso casos[] = {
        {"lote igual ao item", {{"601", 5, "5102", {{"A", 5}}}},
         {"601|A|15", "601|B|30", "602|A|20", "601|95", "602|100"}},
        {"lote menor que o item", {{"601", 5, "5102", {{"A", 3}}}},
         {"601|A|17", "601|B|30", "602|A|20", "601|95", "602|100"}},
        {"dois lotes", {{"601", 6, "5102", {{"A", 2}, {"B", 4}}}},
         {"601|A|18", "601|B|26", "602|A|20", "601|94", "602|100"}},
        {"quantidade decimal", {{"601", 10, "5102", {{"A", 0.5}}}},
         {"601|A|19.5", "601|B|30", "602|A|20", "601|90", "602|100"}},
        {"dois lotes decimais", {{"601", 2.75, "5102", {{"A", 1.25}, {"B", 1.5}}}},
         {"601|A|18.75", "601|B|28.5", "602|A|20", "601|97.25", "602|100"}},
        {"duas linhas do mesmo lote", {{"601", 3, "5102", {{"A", 1}}}, {"601", 2, "5102", {{"A", 2}}}},
         {"601|A|17", "601|B|30", "602|A|20", "601|95", "602|100"}},
        {"dois produtos, lote de mesmo nome", {{"601", 4, "5102", {{"B", 3.5}}}, {"602", 1.5, "5102", {{"A", 0.25}}}},
         {"601|A|20", "601|B|26.5", "602|A|19.75", "601|96", "602|98.5"}},
        // The batch part of an entry CFOP went into the batch, and leaves it;
        // so does the line's stock.
        {"CFOP de entrada", {{"601", 4, "1202", {{"A", 4}}}},
         {"601|A|24", "601|B|30", "602|A|20", "601|104", "602|100"}},
        {"CFOP de entrada sem lote e uma linha de saída", {{"601", 4, "1202", {}}, {"602", 1.5, "5102", {}}},
         {"601|A|20", "601|B|30", "602|A|20", "601|104", "602|98.5"}},
    };
    const QStringList inicio{QStringLiteral("601|A|20"), QStringLiteral("601|B|30"), QStringLiteral("602|A|20"),
                             QStringLiteral("601|100"), QStringLiteral("602|100")};
    ASSERT_EQ(saldos(), inicio);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString numero = gravar(c.linhas);
        ASSERT_FALSE(numero.isEmpty());
        EXPECT_EQ(saldos(), c.depoisDaVenda);
        // Each line keeps the CFOP its stock moved by.
        QStringList cfops;
        for (const Linha& l : c.linhas) cfops << QString::fromLatin1(l.cfop);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsCFOP from IteLcto where dsLancamento = '%1' "
                                                   "order by cdIteLcto")
                                        .arg(numero)),
                  cfops);
        EXPECT_EQ(cancelar(numero), QStringList{QStringLiteral("Pedido cancelado com sucesso!")});
        EXPECT_EQ(saldos(), inicio);
        // Back to the start for the next case, whatever this one left.
        conexao().executar(QStringLiteral("update Produto set nrQtdReal = 100"));
    }
}

// A launch stored before the batch parts were recorded: the stock comes
// back whole, the batch gets nothing it cannot be shown to have given, and
// the operator is told which batch to check.
TEST_P(CancelamentoDeVendaComLotes, LancamentoAntigoDevolveSoOQueProvaEAvisa) {
    const QString numero = gravar({{"601", 5, "5102", {{"A", 3}}}, {"602", 2, "5102", {}}});
    conexao().executar(QStringLiteral("delete from IteLctoLote"));
    const QStringList mensagens = cancelar(numero);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], QStringLiteral("Pedido cancelado com sucesso!\r\rEste pedido foi gravado sem a quantidade "
                                           "tirada de cada lote: o estoque dos produtos foi devolvido, mas nada foi "
                                           "devolvido a estes lotes; confira-os:\rproduto 601, lote A (item 1, "
                                           "quantidade 5)"));
    EXPECT_EQ(saldos(), (QStringList{QStringLiteral("601|A|17"), QStringLiteral("601|B|30"), QStringLiteral("602|A|20"),
                                     QStringLiteral("601|100"), QStringLiteral("602|100")}));
}

// A cancellation gives each batch back the decimal quantity the sale took:
// the free row holds the decimal balance the moves add up to, as the store
// leaves it. Giving 0,1 back to a batch holding 0,2 left 0,30000000000000004;
// an emptied batch of two cancelled returns read 0,0000000000000000555…, still
// offered for a sale note.
TEST_P(CancelamentoDeVendaComLotes, DevolucaoAoLoteDeixaOSaldoDecimal) {
    struct Caso {
        const char* nome;
        int produto;
        double inicial;
        const char* cfop;
        std::vector<double> vendas;   // each a sale of the batch, then cancelled in order
        double saldoFinal;
    };
    const Caso casos[] = {
        {"duas vendas canceladas", 603, 0.3, "5102", {0.1, 0.2}, 0.3},
        {"duas devoluções canceladas esvaziam o lote", 604, 0, "1202", {0.1, 0.3}, 0},
        {"três casas", 605, 1, "5102", {0.123, 0.277, 0.6}, 1},
    };
    const auto comoGuardado = [](double v) { return QString::number(v, 'g', 17); };
    const auto saldo = [this](int produto) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrQtd from IteLote where cdProduto = :C and nrLote = 'Z'"));
        q.param(QStringLiteral("C"), produto);
        q.open();
        return q.campo(0).asFloat();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(
            QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsOcultarLote) values (%1, 'P%1', "
                           "100, 0)")
                .arg(c.produto));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into IteLote (cdProduto, nrLote, nrQtd, dsLancamento, cdPessoa, validade) "
                                "values (:C, 'Z', :Q, '', -1, :V)"));
        q.param(QStringLiteral("C"), c.produto);
        q.param(QStringLiteral("Q"), c.inicial);
        q.param(QStringLiteral("V"), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        q.execSQL();
        const bool entrada = QString::fromLatin1(c.cfop).startsWith(QLatin1Char('1'));
        QStringList numeros;
        double esperado = c.inicial;
        const auto mover = [&](double quantidade, bool tirar) {
            esperado = QString::number(esperado + (tirar ? -quantidade : quantidade), 'f', 6).toDouble();
        };
        for (double v : c.vendas) {
            numeros << gravar({{QString::number(c.produto).toLatin1().constData(), v, c.cfop, {{"Z", v}}}});
            ASSERT_FALSE(numeros.last().isEmpty());
            mover(v, !entrada);
            EXPECT_EQ(comoGuardado(saldo(c.produto)), comoGuardado(esperado)) << "depois da venda de " << v;
        }
        for (qsizetype k = 0; k < numeros.size(); ++k) {
            EXPECT_EQ(cancelar(numeros[k]), QStringList{QStringLiteral("Pedido cancelado com sucesso!")});
            mover(c.vendas[std::size_t(k)], entrada);
            EXPECT_EQ(comoGuardado(saldo(c.produto)), comoGuardado(esperado)) << "depois do cancelamento " << k + 1;
        }
        EXPECT_EQ(comoGuardado(saldo(c.produto)), comoGuardado(c.saldoFinal));
        // An emptied batch is no longer offered for a sale note.
        TContextoLote nota;
        nota.isNFC = false;
        nota.natureza = QStringLiteral("Nota de Venda");
        EXPECT_EQ(lotes::lotesDoProduto(conexao(), QString::number(c.produto), nota).size(),
                  c.saldoFinal > 0 ? 1u : 0u);
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoDeVendaComLotes);

// Two processes confirm the same cancellation at once: the second waits for
// the first's lock on the order and then finds it cancelled.
TEST(CancelamentoPedidoConcorrente, AuxiliarEmOutroProcesso) {
    const QString str = qEnvironmentVariable("KELV_CANCELAMENTO_AUXILIAR");
    if (str.isEmpty()) GTEST_SKIP() << "run by CancelamentoPedidoConcorrente.DoisProcessos";
    db::Conexao c(QStringLiteral("Auxiliar"));
    c.definirStringConexao(str);
    c.definirEsperaPorBloqueio(60000);
    c.abrir();
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    TRegistroDeEventos registro(c);
    TCancelamentoPedido cancelamento(c, &registro, TAmbienteCancelamento{6, false});
    TPedidoEncontrado p;
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
    const bool ok = cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p);
    std::printf("RESULTADO=%d|%s\n", ok ? 1 : 0, qPrintable(roteiro.mostradas().back().texto));
    std::fflush(stdout);
}

TEST(CancelamentoPedidoConcorrente, DoisProcessos) {
    BancoDeTeste banco(db::Motor::PostgreSQL);
    if (!banco.indisponivel().isEmpty()) {
        if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
        GTEST_SKIP() << banco.indisponivel().toStdString();
    }
    prepararPedido(banco.conexao());
    const auto antes = estado(banco.conexao());
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    TRegistroDeEventos registro(banco.conexao());
    TCancelamentoPedido cancelamento(banco.conexao(), &registro, TAmbienteCancelamento{5, false});
    TPedidoEncontrado p;
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));

    QProcess outro;
    auto observador = banco.novaConexao(QStringLiteral("Observador"));
    cancelamento.aposPasso = [&](char passo) {
        if (passo != 'a') return;
        // The order's row is held: the other process searches, confirms and
        // waits on the lock.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELV_CANCELAMENTO_AUXILIAR"), banco.stringConexao());
        outro.setProcessEnvironment(env);
        outro.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CancelamentoPedidoConcorrente.AuxiliarEmOutroProcesso")});
        ASSERT_TRUE(outro.waitForStarted(30000));
        const bool esperando =
            esperarSessoesEmBloqueio(*observador, 1, [&] { return outro.state() != QProcess::Running; }) > 0;
        ASSERT_TRUE(esperando) << outro.readAllStandardOutput().toStdString();
    };
    EXPECT_TRUE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    ASSERT_TRUE(outro.waitForFinished(60000));
    const QString saida = QString::fromUtf8(outro.readAllStandardOutput());
    EXPECT_TRUE(saida.contains(QStringLiteral("RESULTADO=0|") + TCancelamentoPedido::mensagemJaCancelado()))
        << saida.toStdString();
    // Stock, batch and credit given back once; one log row, the first's.
    EXPECT_EQ(estado(banco.conexao()), esperadoSemReaproveitar(antes));
}

} // namespace

} // namespace arquivo_CancelamentoPedidoTest
