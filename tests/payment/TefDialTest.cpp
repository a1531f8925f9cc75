#include <gtest/gtest.h>

#include "payment/AdmTef.h"
#include "payment/ClassesPagamento.h"
#include "payment/EsperaTef.h"
#include "payment/TefArquivos.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/payment/TefTeste.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProcessEnvironment>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TefDialTest {

using namespace teste_tef;

namespace {

void definirNrTef(db::Conexao& c, int valor) {
    db::Query q(c);
    q.setSQL(QStringLiteral("Update Sequencial Set nrTef = :v where cdCodigo = 1"));
    q.param(QStringLiteral("v"), valor);
    q.execSQL();
}

int lerNrTef(db::Conexao& c) {
    db::Query q(c);
    q.setSQL(QStringLiteral("Select nrTef From Sequencial where cdCodigo = 1"));
    q.open();
    return q.campo(0).asInteger();
}

QString resposta(const QString& id, const char* status, const QStringList& extras = {}) {
    QStringList l{QStringLiteral("000-000 = CRT"), QStringLiteral("001-000 = ") + id,
                  QStringLiteral("009-000 = ") + QLatin1String(status)};
    l << extras << QStringLiteral("999-999 = 0");
    return l.join(QLatin1Char('\n'));
}

// An approved or refused payment reply as the client writes it (CRLF) with a
// card's values: the amount in cents, the NSU and the finalisation, by
// REDECARD, 10, with two voucher lines.
QByteArray respostaDoCartao(const QString& id, const char* status, const char* centavos, const char* nsu,
                            const char* finalizacao) {
    return crlf(resposta(id, status,
                         {QStringLiteral("003-000 = ") + QLatin1String(centavos), QStringLiteral("010-000 = REDECARD"),
                          QStringLiteral("011-000 = 10"), QStringLiteral("012-000 = ") + QLatin1String(nsu),
                          QStringLiteral("027-000 = ") + QLatin1String(finalizacao), QStringLiteral("028-000 = 2")})
                    .split(QLatin1Char('\n')));
}

// --- against the simulated client ------------------------------------------------------------

class TefDialNoSimulador : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cadastrarCartoes(conexao());
    }
};

TEST_P(TefDialNoSimulador, RequisicoesByteABytePagamentoConfirmacaoECancelamento) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    const QString aprovado = QStringLiteral(
        "000-000 = CRT\n001-000 = {id}\n002-000 = 123\n003-000 = 2590\n009-000 = 0\n010-000 = REDECARD\n"
        "011-000 = 10\n012-000 = 998877\n022-000 = 14122026\n023-000 = 101500\n027-000 = FIN{id}\n028-000 = 2\n"
        "029-001 = \"COMPROVANTE\"\n029-002 = \"VIA CLIENTE\"\n030-000 = APROVADA\n999-999 = 0\nfim\n");
    SimuladorTef sim(raiz,
                     QStringLiteral("[tef]\nsts = 1\natraso = 20\nresposta:\n") + aprovado +
                         QStringLiteral("[tef]\nsts = 1\n"                     // CNF
                                        "[tef]\nsts = 1\natraso = 20\nresposta:\n") +
                         aprovado +
                         QStringLiteral("[tef]\nsts = 1\n"                     // CNF
                                        "[tef]\nsts = 1\natraso = 20\nresposta:\n"   // CNC
                                        "000-000 = CNC\n001-000 = {id}\n009-000 = 0\n027-000 = \"CANC1\"\n"
                                        "028-000 = 3\n999-999 = 0\nfim\n"
                                        "[tef]\nsts = 1\n"                     // CNF of the cancellation
                                        "[tef]\nsts = 1\n"                     // NCN without values
                                        "[tef]\nsts = 1\n"));                  // NCN with values
    ASSERT_TRUE(sim.pronto);
    definirNrTef(conexao(), 4);

    TPagamentoEmCartao cartao(&conexao());
    QString id, op, cli;
    int linhas = -1;
    ASSERT_TRUE(cartao.requisitarTEF(QStringLiteral("123"), QStringLiteral("25,90"), id)) << cartao.mensagemTef.toStdString();
    EXPECT_EQ(id, QStringLiteral("5"));
    ASSERT_TRUE(cartao.pagamentoAutorizado(id, op, cli, linhas, 1));
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(op.trimmed(), QStringLiteral("APROVADA"));
    ASSERT_TRUE(cartao.confirmarPagamento());
    ASSERT_EQ(cartao.cartoes.Count(), 1);
    const TCartao& c = *cartao.cartoes[0];
    EXPECT_TRUE(c.confirmado);
    EXPECT_EQ(c.valor, Currency::deTexto(u"25,90"));
    EXPECT_EQ(c.codigo, 20);
    EXPECT_EQ(c.tpIntegra, 1);
    EXPECT_EQ(c.nomeArquivoRetorno, raiz.resp(QStringLiteral("Resposta.0")));
    EXPECT_EQ(cartao.valor, c.valor);

    // A second card of the tender, without a sale number.
    ASSERT_TRUE(cartao.requisitarTEF(QString(), QStringLiteral("25,90"), id));
    EXPECT_EQ(id, QStringLiteral("6"));
    ASSERT_TRUE(cartao.pagamentoAutorizado(id, op, cli, linhas, 1));
    ASSERT_TRUE(cartao.confirmarPagamento());
    EXPECT_EQ(cartao.cartoes[1]->nomeArquivoRetorno, raiz.resp(QStringLiteral("Resposta.1")));
    EXPECT_TRUE(QFileInfo::exists(raiz.resp(QStringLiteral("Resposta.0")))) << "a second card clears nothing";
    EXPECT_EQ(cartao.valor, Currency::deTexto(u"51,80"));

    // Undo the first card: CNC, then its confirmation.
    const QString hoje = cartao.cartoes[0]->dataTransacao.toString(QStringLiteral("ddMMyyyy"));
    ASSERT_TRUE(cartao.cancelarCartao(QStringLiteral("5"), op, cli)) << op.toStdString();
    EXPECT_EQ(cartao.cartoes.Count(), 1);
    EXPECT_EQ(cartao.valor, Currency::deTexto(u"25,90"));

    TCartao vazio;
    QString m;
    EXPECT_TRUE(cartao.naoConfirmarPagamento(vazio, m));
    TCartao cheio;
    cheio.identificacao = QStringLiteral("77");
    cheio.nomeRede = QStringLiteral("REDECARD");
    cheio.numeroTransacaoNSU = QStringLiteral("123456");
    cheio.finalizacao = QStringLiteral("FIN77");
    cheio.tipoTransacao = QStringLiteral("10");
    cheio.valor = *Currency::deTexto(u"10");
    EXPECT_TRUE(cartao.naoConfirmarPagamento(cheio, m));
    EXPECT_EQ(m, QStringLiteral("CANCELADA A TRANSAÇÃO\rDoc. Nº: 123456\rRede: REDECARD\rValor R$ 10,00"));

    const QList<QByteArray> r = sim.requisicoes();
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(r[0], QByteArray("000-000 = CRT\r\n001-000 = 5\r\n002-000 = 123 \r\n003-000 = 2590\r\n999-999 = 0\r\n"));
    EXPECT_EQ(r[1], QByteArray("000-000 = CNF\r\n001-000 = 5\r\n002-000 = 123\r\n010-000 = REDECARD\r\n"
                               "012-000 = 998877\r\n027-000 = FIN5\r\n999-999 = 0\r\n"));
    EXPECT_EQ(r[2], QByteArray("000-000 = CRT\r\n001-000 = 6\r\n002-000 =  \r\n003-000 = 2590\r\n999-999 = 0\r\n"));
    EXPECT_EQ(r[4], "000-000 = CNC\r\n001-000 = 5\r\n003-000 = 2590\r\n010-000 = REDECARD\r\n012-000 = 998877\r\n"
                    "022-000 = " + hoje.toLatin1() + "\r\n023-000 = 101500\r\n999-999 = 0\r\n");
    EXPECT_EQ(r[5], QByteArray("000-000 = CNF\r\n001-000 = 5\r\n010-000 = REDECARD\r\n027-000 = CANC1\r\n"
                               "999-999 = 0\r\n"));
    EXPECT_EQ(r[6], QByteArray("000-000 = NCN\r\n999-999 = 0\r\n"));
    EXPECT_EQ(r[7], QByteArray("000-000 = NCN\r\n001-000 = 77\r\n010-000 = REDECARD\r\n012-000 = 123456\r\n"
                               "027-000 = FIN77\r\n011-000 = 10\r\n999-999 = 0\r\n"));
    EXPECT_FALSE(QFileInfo::exists(raiz.req(QStringLiteral("IntPos.TMP"))));
    EXPECT_EQ(lerNrTef(conexao()), 6);
}

// One case of a reply table: the well-formed reply with one line changed
// (`de` by `para`; an empty `para` leaves the line out). `motivo`: why the
// reply is refused (nullptr: accepted). A reply naming another request is
// thrown away by the wait, which then runs out: `alheia`.
struct CasoDaTabela {
    const char* nome;
    const char* de;
    const char* para;
    const char* motivo;
    bool alheia = false;
};

// The reply of a case and the acknowledgement of what follows it: the CNF
// of an accepted reply, the NCN of a refused one where the operation has
// one; after another request's reply nothing follows in its own exchange.
// Another request's approved payment reply is set aside and undone (NCN)
// before the next request: `ncnDaAlheia` adds its acknowledgement.
QString cenarioDaTabela(const QString& resposta, const CasoDaTabela& caso, bool recusaTemNcn, bool ncnDaAlheia = false) {
    return blocoDaTabela(resposta, caso.de, caso.para, !caso.alheia && (!caso.motivo || recusaTemNcn)) +
           (caso.alheia && ncnDaAlheia ? QStringLiteral("[tef]\nsts = 1\n") : QString());
}

// The requests the simulated client took, row by row of a table: a row's
// own requests come after the undoing (NCN) of the approval that the row
// before, whose reply named another request, had set aside.
class RequisicoesDasLinhas {
public:
    explicit RequisicoesDasLinhas(const SimuladorTef& sim) : sim_(sim) {}
    // After a row's exchange: what the row sent, starting with its request;
    // first checks that the approval set aside by the row before went undone.
    void daLinha(QList<QByteArray>& enviadas) {
        const QList<QByteArray> r = sim_.requisicoes();
        if (!alheia_.isEmpty()) {
            // The other request's approval went undone before this request.
            ASSERT_GT(r.size(), vistas_);
            EXPECT_TRUE(r[vistas_].startsWith(QByteArray("000-000 = NCN\r\n001-000 = " + alheia_.toLatin1() + "\r\n")))
                << r[vistas_].toStdString();
            ++vistas_;
            alheia_.clear();
        }
        ASSERT_GT(r.size(), vistas_);
        enviadas = r.mid(vistas_);
        vistas_ = r.size();
    }
    // A row whose reply named another request (`id` put for {id} in its
    // changed field): that approval is undone before the next row's request.
    void separada(const CasoDaTabela& caso, const QString& id) {
        alheia_ = QString::fromUtf8(caso.para).section(QStringLiteral(" = "), 1).replace(QStringLiteral("{id}"), id);
    }

private:
    const SimuladorTef& sim_;
    qsizetype vistas_ = 0;
    QString alheia_;
};

// What a payment reply (CRT) must carry, what must be the request's and how
// each value reads, through the reader and the simulated client: a reply
// that leaves out a field of the table, names another request or carries a
// value outside its grammar is never booked, the operator reads why and the
// client is told not to confirm it (NCN naming the request); the
// well-formed reply is booked and confirmed.
TEST_P(TefDialNoSimulador, TabelaDaRespostaDoPagamento) {
    const QString base = QStringLiteral(
        "000-000 = CRT\n001-000 = {id}\n002-000 = 123\n003-000 = 2590\n009-000 = 0\n010-000 = REDECARD\n"
        "011-000 = 10\n012-000 = 998877\n018-000 = 1\n027-000 = FIN{id}\n028-000 = 2\n029-001 = \"COMPROVANTE\"\n"
        "030-000 = APROVADA\n999-999 = 0\n");
    const CasoDaTabela casos[] = {
        {"bem formada", nullptr, nullptr, nullptr},
        // Each field the table asks for, left out.
        {"sem identificacao", "001-000 = {id}", "", "a resposta não traz o campo 001-000"},
        {"sem status", "009-000 = 0", "", "a resposta não traz o campo 009-000"},
        {"sem valor", "003-000 = 2590", "", "a resposta não traz o campo 003-000"},
        {"sem rede", "010-000 = REDECARD", "", "a resposta não traz o campo 010-000"},
        {"sem NSU", "012-000 = 998877", "", "a resposta não traz o campo 012-000"},
        {"sem finalizacao", "027-000 = FIN{id}", "", "a resposta não traz o campo 027-000"},
        // The identification of another request.
        {"identificacao de outra requisicao", "001-000 = {id}", "001-000 = 9{id}", nullptr, true},
        {"identificacao com zero a esquerda", "001-000 = {id}", "001-000 = 0{id}", nullptr, true},
        // Values outside their grammar.
        {"valor com branco dentro", "003-000 = 2590", "003-000 = 25 90", "o campo 003-000 traz \"25 90\""},
        {"valor com virgula", "003-000 = 2590", "003-000 = 25,90", "o campo 003-000 traz \"25,90\""},
        {"status vazio", "009-000 = 0", "009-000 = ", "o campo 009-000 traz \"\""},
        {"status longo", "009-000 = 0", "009-000 = 0000", "o campo 009-000 traz \"0000\""},
        {"parcelas com sinal", "018-000 = 1", "018-000 = -1", "o campo 018-000 traz \"-1\""},
        {"linhas do comprovante com sinal", "028-000 = 2", "028-000 = -2", "o campo 028-000 traz \"-2\""},
        // Kept as it stands: a second status line is refused, not read as
        // "the last one decides".
        {"segunda linha de status", "009-000 = 0", "009-000 = 0\n009-001 = 05",
         "o campo 009-001 tem uma sequência que ele não tem"},
    };
    QString cenario;
    for (const CasoDaTabela& caso : casos) cenario += cenarioDaTabela(base, caso, true, true);
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 6000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, cenario);
    ASSERT_TRUE(sim.pronto);
    definirNrTef(conexao(), 4);
    RequisicoesDasLinhas requisicoes(sim);
    for (const CasoDaTabela& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TPagamentoEmCartao cartao(&conexao());
        QString id, op, cli;
        int linhas = 0;
        ASSERT_TRUE(cartao.requisitarTEF(QStringLiteral("123"), QStringLiteral("25,90"), id));
        const bool aprovado = cartao.pagamentoAutorizado(id, op, cli, linhas, 1);
        if (!caso.motivo && !caso.alheia) {
            ASSERT_TRUE(aprovado) << op.toStdString();
            ASSERT_EQ(cartao.cartoes.Count(), 1);
            EXPECT_EQ(cartao.cartoes[0]->valor, Currency::deTexto(u"25,90"));
            EXPECT_EQ(cartao.cartoes[0]->identificacao, id);
            EXPECT_TRUE(cartao.confirmarPagamento());
        } else {
            EXPECT_FALSE(aprovado);
            EXPECT_TRUE(cartao.cartoes.isEmpty()) << "nothing booked";
            EXPECT_TRUE(cartao.valor.eZero());
            EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("Resposta.0")))) << "no reply kept";
            if (caso.alheia) {
                EXPECT_EQ(op, MENSAGEM_TEF_SEM_RESPOSTA);
            } else {
                EXPECT_TRUE(op.startsWith(QStringLiteral("A resposta do módulo TEF não pôde ser aceita e a "
                                                         "transação foi desfeita.\rMotivo: ")))
                    << op.toStdString();
                EXPECT_TRUE(op.contains(QString::fromUtf8(caso.motivo))) << op.toStdString();
            }
        }
        // What went to the client after the CRT: the confirmation of the
        // booked card, the NCN of the refused reply naming this request, or
        // nothing after another request's reply.
        QList<QByteArray> daLinha;
        ASSERT_NO_FATAL_FAILURE(requisicoes.daLinha(daLinha));
        EXPECT_TRUE(daLinha[0].startsWith(QByteArray("000-000 = CRT\r\n001-000 = " + id.toLatin1() + "\r\n")));
        const QList<QByteArray> depois = daLinha.mid(1);
        if (caso.alheia) {
            EXPECT_TRUE(depois.isEmpty());
            requisicoes.separada(caso, id);
            continue;
        }
        ASSERT_EQ(depois.size(), 1);
        EXPECT_TRUE(depois[0].startsWith(QByteArray(QByteArray(caso.motivo ? "000-000 = NCN" : "000-000 = CNF") +
                                                    "\r\n001-000 = " + id.toLatin1() + "\r\n")))
            << depois[0].toStdString();
    }
}

// The client process killed while the till waits for its reply to a CRT
// it had taken: the wait ends at its limit with the operator told the
// transaction was not concluded, no card is counted, and a client started
// again answers the next request of the same tender, which alone is
// booked and confirmed.
TEST_P(TefDialNoSimulador, ClienteMortoDuranteATrocaNaoDeixaCartaoEOProximoPedidoSegue) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 30000);
    EsperaInstalada instalada(&espera);
    QString id, op, cli;
    int linhas = 0;
    TPagamentoEmCartao cartao(&conexao());
    {
        // Takes the request, then holds its reply a minute: killed before it.
        SimuladorTef sim(raiz, QStringLiteral("[tef]\nsts = 1\natraso = 60000\nresposta:\n"
                                              "000-000 = CRT\n001-000 = {id}\n009-000 = 0\n999-999 = 0\nfim\n"));
        ASSERT_TRUE(sim.pronto);
        // The plain waiter: the simulator's passes are not waited for (its
        // pass sleeps in the reply's delay until it is killed).
        EsperaInstalada semPassagens(&espera);
        ASSERT_TRUE(cartao.requisitarTEF(QStringLiteral("9"), QStringLiteral("25,90"), id));
        ASSERT_TRUE(sim.processo.waitForStarted());
        QTimer::singleShot(200, [&] { sim.processo.kill(); });
        EXPECT_FALSE(cartao.pagamentoAutorizado(id, op, cli, linhas, 1));
        EXPECT_EQ(op, MENSAGEM_TEF_SEM_RESPOSTA);
        // Already reaped while the wait ran the events, or now.
        if (sim.processo.state() != QProcess::NotRunning) sim.processo.waitForFinished(ESPERA_DO_PROGRAMA_MS);
        EXPECT_EQ(sim.processo.state(), QProcess::NotRunning);
        EXPECT_EQ(sim.processo.exitStatus(), QProcess::CrashExit);
    }
    EXPECT_EQ(cartao.cartoes.Count(), 0);
    EXPECT_EQ(cartao.valor, Currency());
    SimuladorTef sim(raiz, QStringLiteral("[tef]\nsts = 1\natraso = 5\nresposta:\n"
                                          "000-000 = CRT\n001-000 = {id}\n003-000 = 2590\n009-000 = 0\n"
                                          "010-000 = REDECARD\n011-000 = 10\n012-000 = 123\n027-000 = FIN\n"
                                          "028-000 = 1\n029-001 = \"X\"\n999-999 = 0\nfim\n[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    QString id2;
    ASSERT_TRUE(cartao.requisitarTEF(QStringLiteral("9"), QStringLiteral("25,90"), id2)) << cartao.mensagemTef.toStdString();
    EXPECT_NE(id2, id);
    ASSERT_TRUE(cartao.pagamentoAutorizado(id2, op, cli, linhas, 1)) << op.toStdString();
    ASSERT_TRUE(cartao.confirmarPagamento());
    ASSERT_EQ(cartao.cartoes.Count(), 1);
    EXPECT_EQ(cartao.cartoes[0]->identificacao, id2);
    EXPECT_EQ(cartao.valor, *Currency::deTexto(u"25,90"));
    const QList<QByteArray> r = sim.requisicoes();
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[0].startsWith(QByteArray(QByteArray("000-000 = CRT\r\n001-000 = ") + id2.toLatin1() + "\r\n")));
    EXPECT_TRUE(r[1].startsWith(QByteArray(QByteArray("000-000 = CNF\r\n001-000 = ") + id2.toLatin1() + "\r\n")));
}

// The program stops (killed, the power cut) after it read an approval and
// before the CNF went: nothing in memory survives, the client holds an
// approved transaction nobody confirmed, and the till that starts again must
// undo it (NCN with its values) before its next request, as it undoes an
// approval that arrived while it was stopped. The reply read was already
// moved aside for the voucher and the next first card cleared it: no CNF, no
// NCN, the card charged for a payment that no longer exists.
TEST_P(TefDialNoSimulador, AprovacaoLidaSemCnfPorParadaDesfeitaAntesDaProximaRequisicao) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, QStringLiteral("[tef]\nsts = 1\natraso = 20\nresposta:\n"
                                          "000-000 = CRT\n001-000 = {id}\n003-000 = 2590\n009-000 = 0\n"
                                          "010-000 = REDECARD\n011-000 = 10\n012-000 = 998877\n027-000 = FIN{id}\n"
                                          "028-000 = 1\n029-001 = \"X\"\n999-999 = 0\nfim\n"
                                          "[tef]\nsts = 1\n"      // the NCN
                                          "[tef]\nsts = 1\n"));   // the next payment's CRT
    ASSERT_TRUE(sim.pronto);
    definirNrTef(conexao(), 4);
    QString id, op, cli;
    int linhas = 0;
    {
        TPagamentoEmCartao parado(&conexao());
        ASSERT_TRUE(parado.requisitarTEF(QStringLiteral("9"), QStringLiteral("25,90"), id));
        ASSERT_TRUE(parado.pagamentoAutorizado(id, op, cli, linhas, 1)) << op.toStdString();
        // Stopped here: the files are what is left.
    }
    TPagamentoEmCartao cartao(&conexao());
    QString id2;
    ASSERT_TRUE(cartao.requisitarTEF(QStringLiteral("9"), QStringLiteral("10,00"), id2)) << cartao.mensagemTef.toStdString();
    const QList<QByteArray> r = sim.requisicoes();
    ASSERT_EQ(r.size(), 3) << QByteArray(r.join("\n---\n")).toStdString();
    EXPECT_EQ(r[1], QByteArray("000-000 = NCN\r\n001-000 = 5\r\n010-000 = REDECARD\r\n012-000 = 998877\r\n"
                               "027-000 = FIN5\r\n011-000 = 10\r\n999-999 = 0\r\n"))
        << r[1].toStdString();
    EXPECT_TRUE(r[2].startsWith("000-000 = CRT\r\n001-000 = 6\r\n")) << r[2].toStdString();
}

// The same for a cancellation's reply (CNC): refused, the operator reads
// why, the card stays in the tender and no confirmation goes; the
// well-formed reply takes the card out and is confirmed. Another request's
// approved cancellation is set aside and undone (NCN) before the next
// request.
TEST_P(TefDialNoSimulador, TabelaDaRespostaDoCancelamento) {
    const QString base = QStringLiteral("000-000 = CNC\n001-000 = {id}\n009-000 = 0\n027-000 = \"CANC{id}\"\n"
                                        "028-000 = 3\n030-000 = CANCELADA\n999-999 = 0\n");
    const CasoDaTabela casos[] = {
        {"bem formada", nullptr, nullptr, nullptr},
        {"sem identificacao", "001-000 = {id}", "", "a resposta não traz o campo 001-000"},
        {"sem status", "009-000 = 0", "", "a resposta não traz o campo 009-000"},
        {"aprovada sem finalizacao", "027-000 = \"CANC{id}\"", "", "a resposta não traz o campo 027-000"},
        {"identificacao de outra requisicao", "001-000 = {id}", "001-000 = 9{id}", nullptr, true},
        {"linhas que nao sao numero", "028-000 = 3", "028-000 = x", "o campo 028-000 traz \"x\""},
        {"status vazio", "009-000 = 0", "009-000 = ", "o campo 009-000 traz \"\""},
        // Three voucher lines written "003": read whole, as the check reads
        // them (its first two characters made it a cancellation without
        // voucher, refused and the card kept).
        {"linhas com zeros a esquerda", "028-000 = 3", "028-000 = 003", nullptr},
    };
    QString cenario;
    for (const CasoDaTabela& caso : casos) cenario += cenarioDaTabela(base, caso, false, true);
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 6000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, cenario);
    ASSERT_TRUE(sim.pronto);
    int numero = 40;
    RequisicoesDasLinhas requisicoes(sim);
    for (const CasoDaTabela& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString id = QString::number(++numero);
        TPagamentoEmCartao cartao(&conexao());
        auto c = std::make_unique<TCartao>();
        c->identificacao = id;
        c->confirmado = true;
        c->nomeRede = QStringLiteral("REDECARD");
        c->numeroTransacaoNSU = QStringLiteral("998877");
        c->valor = *Currency::deTexto(u"10");
        cartao.valor = c->valor;
        cartao.cartoes.Add(std::move(c));
        QString op, cli;
        const bool cancelado = cartao.cancelarCartao(id, op, cli);
        // The other request's approved cancellation, never confirmed, went
        // undone before this request.
        QList<QByteArray> daLinha;
        ASSERT_NO_FATAL_FAILURE(requisicoes.daLinha(daLinha));
        EXPECT_TRUE(daLinha[0].startsWith(QByteArray("000-000 = CNC\r\n001-000 = " + id.toLatin1() + "\r\n")));
        const QList<QByteArray> depois = daLinha.mid(1);
        if (caso.alheia) requisicoes.separada(caso, id);
        if (!caso.motivo && !caso.alheia) {
            EXPECT_TRUE(cancelado) << op.toStdString();
            EXPECT_TRUE(cartao.cartoes.isEmpty());
            ASSERT_EQ(depois.size(), 1);
            EXPECT_EQ(depois[0], "000-000 = CNF\r\n001-000 = " + id.toLatin1() +
                                     "\r\n010-000 = REDECARD\r\n027-000 = CANC" + id.toLatin1() + "\r\n999-999 = 0\r\n");
            continue;
        }
        EXPECT_FALSE(cancelado);
        ASSERT_EQ(cartao.cartoes.Count(), 1) << "the card stays";
        EXPECT_EQ(cartao.valor, Currency::deTexto(u"10"));
        EXPECT_TRUE(depois.isEmpty()) << "no confirmation";
        EXPECT_TRUE(op.contains(caso.alheia ? MENSAGEM_TEF_SEM_RESPOSTA : QString::fromUtf8(caso.motivo)))
            << op.toStdString();
    }
}

// The server's clock turning the day between the card's reads (a card
// taken at midnight): its instalments are due from the card's own date.
TEST_P(TefDialNoSimulador, ParcelasDoDiaDoCartaoComOServidorVirandoODia) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, QStringLiteral(
                               "[tef]\nsts = 1\natraso = 20\nresposta:\n"
                               "000-000 = CRT\n001-000 = {id}\n003-000 = 9000\n009-000 = 0\n010-000 = REDECARD\n"
                               "011-000 = 11\n012-000 = 998877\n018-000 = 3\n027-000 = FIN{id}\n028-000 = 2\n"
                               "029-001 = \"COMPROVANTE\"\n999-999 = 0\nfim\n"));
    ASSERT_TRUE(sim.pronto);
    definirNrTef(conexao(), 4);
    RelogioQueViraODia relogio(conexao());
    TPagamentoEmCartao cartao(&conexao());
    cartao.aposLerMomentoDoServidor = [&] {
        if (relogio.viradas == 0) relogio.virar();
    };
    QString id, op, cli;
    int linhas = 0;
    ASSERT_TRUE(cartao.requisitarTEF(QStringLiteral("123"), QStringLiteral("90,00"), id));
    ASSERT_TRUE(cartao.pagamentoAutorizado(id, op, cli, linhas, 1)) << op.toStdString();
    EXPECT_EQ(relogio.viradas, 1);
    ASSERT_EQ(cartao.cartoes.Count(), 1);
    const TCartao& c = *cartao.cartoes[0];
    ASSERT_EQ(c.parcelas.Count(), 3);
    EXPECT_EQ(vencimentos(c), vencimentosDaDataDoCartao(c))
        << "card of " << c.dataTransacao.toString(QStringLiteral("dd/MM/yyyy hh:mm")).toStdString();
}

INSTANCIAR_EM_CADA_BANCO(TefDialNoSimulador);

// --- the request number ----------------------------------------------------------------------

class IdentificadorTef : public TesteEmBanco {};

TEST_P(IdentificadorTef, NumerosVoltamA1DepoisDe10000EFalhaNaoEnviaNada) {
    struct Caso {
        int nrTef;
        int esperado;
        int guardado;
    };
    for (const Caso& caso : {Caso{4, 5, 5}, Caso{9998, 9999, 9999}, Caso{9999, 10000, 1}}) {
        definirNrTef(conexao(), caso.nrTef);
        EXPECT_EQ(TPagamentoEmCartao::proximoIdentificadorTEF(conexao()), caso.esperado) << caso.nrTef;
        EXPECT_EQ(lerNrTef(conexao()), caso.guardado) << caso.nrTef;
    }
    EXPECT_EQ(TPagamentoEmCartao::proximoIdentificadorTEF(conexao()), 2);

    // Without the counter row the request is refused and nothing is written.
    RaizTef raiz;
    EsperaVirtual espera;
    EsperaInstalada instalada(&espera);
    conexao().executar(QStringLiteral("Delete From Sequencial"));
    TPagamentoEmCartao cartao(&conexao());
    QString id;
    EXPECT_FALSE(cartao.requisitarTEF(QStringLiteral("1"), QStringLiteral("10,00"), id));
    EXPECT_TRUE(cartao.mensagemTef.startsWith(QStringLiteral("Não foi possível obter o número da transação TEF. "
                                                             "Motivo: ")))
        << cartao.mensagemTef.toStdString();
    EXPECT_TRUE(raiz.arquivos(raiz.req()).isEmpty());
    EXPECT_EQ(espera.pausas, 0);
}

const char* const FILHO_TEF_BANCO = "KELV_FILHO_TEF_BANCO";

TEST(IdentificadorTefFilho, PedeNumeros) {
    const QString stringConexao = qEnvironmentVariable(FILHO_TEF_BANCO);
    if (stringConexao.isEmpty()) GTEST_SKIP() << "Só roda como processo filho do teste de números TEF.";
    db::Conexao c(QStringLiteral("OutroCaixa"));
    c.definirStringConexao(stringConexao);
    c.definirTempoLimite(10);
    c.abrir();
    for (int i = 0; i < 40; ++i) {
        std::printf("TEF %d\n", TPagamentoEmCartao::proximoIdentificadorTEF(c));
        std::fflush(stdout);
    }
}

TEST_P(IdentificadorTef, DoisProcessosNuncaRecebemOMesmoNumero) {
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int k = 0; k < 2; ++k) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(FILHO_TEF_BANCO), banco().stringConexao());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=IdentificadorTefFilho.PedeNumeros"), QStringLiteral("--gtest_color=no")});
        filhos.push_back(std::move(p));
    }
    QList<int> numeros;
    for (auto& p : filhos) {
        const bool terminou = p->waitForFinished(120000);
        if (!terminou) p->kill();
        p->waitForFinished();
        const QString saida = QString::fromLocal8Bit(p->readAll());
        EXPECT_TRUE(terminou && p->exitCode() == 0) << saida.toStdString();
        for (const QString& l : saida.split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("TEF "))) numeros << l.mid(4).trimmed().toInt();
    }
    ASSERT_EQ(numeros.size(), 80);
    EXPECT_EQ(QSet<int>(numeros.cbegin(), numeros.cend()).size(), 80);
    EXPECT_EQ(lerNrTef(conexao()), 80);
}

INSTANCIAR_EM_CADA_BANCO(IdentificadorTef);

// --- the exchange in virtual time ----------------------------------------------------------

class TefDialVirtual : public ::testing::Test {
protected:
    void SetUp() override {
        banco = std::make_unique<BancoDeTeste>(db::Motor::SQLite);
        cadastrarCartoes(banco->conexao());
        cartao = std::make_unique<TPagamentoEmCartao>(&banco->conexao());
    }
    // The client takes each request at once: status and, for a CRT or CNC,
    // the response `respostas` gives (by request number, from 0).
    void clienteAtivo(std::function<QString(const QString& requisicao, const QString& id)> responder) {
        espera.aoEsperar = [this, responder] {
            const QString texto = tomarRequisicao();
            if (texto.isEmpty()) return;
            QString id;
            for (const QString& l : texto.split(QLatin1Char('\n')))
                if (l.startsWith(QStringLiteral("001-000 = "))) id = l.mid(10);
            const QString r = responder(texto, id);
            if (!r.isEmpty()) escrever(raiz.resp(QStringLiteral("IntPos.001")), crlf(r.split(QLatin1Char('\n'))));
        };
    }
    // The request waiting in the folder, taken as the client takes it: noted
    // in `enviadas`, removed and its status written. Empty when none waits.
    QString tomarRequisicao() {
        const QString req = raiz.req(QStringLiteral("IntPos.001"));
        if (!QFileInfo::exists(req)) return QString();
        const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
        enviadas << texto;
        QFile::remove(req);
        escrever(raiz.resp(QStringLiteral("IntPos.STS")), "000-000 = STS\r\n");
        return texto;
    }
    // A row of a table starts on empty folders, with a new tender and
    // nothing sent.
    void novaLinha() {
        for (const QString& n : raiz.arquivos(raiz.resp())) QFile::remove(raiz.resp(n));
        for (const QString& n : raiz.arquivos(raiz.req())) QFile::remove(raiz.req(n));
        cartao = std::make_unique<TPagamentoEmCartao>(&banco->conexao());
        enviadas.clear();
    }
    RaizTef raiz;
    EsperaVirtual espera;
    EsperaInstalada instalada{&espera};
    std::unique_ptr<BancoDeTeste> banco;
    std::unique_ptr<TPagamentoEmCartao> cartao;
    QStringList enviadas;
    ui::RoteiroAtivo roteiro;
};

TEST_F(TefDialVirtual, StatusNaOitavaOlhadaSimNaNonaNao) {
    for (int olhada : {8, 9}) {
        QFile::remove(raiz.req(QStringLiteral("IntPos.001")));
        espera.pausas = 0;
        espera.aoEsperar = [&] {
            if (espera.pausas == olhada - 1) escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
        };
        QString id;
        EXPECT_EQ(cartao->requisitarTEF(QStringLiteral("1"), QStringLiteral("1,00"), id), olhada == 8) << olhada;
        EXPECT_EQ(espera.pausas, olhada == 8 ? 7 : 8);
        QFile::remove(raiz.resp(QStringLiteral("IntPos.STS")));
    }
}

TEST_F(TefDialVirtual, LimpezaSoNoPrimeiroCartaoEPendenteNaoESubstituida) {
    escrever(raiz.resp(QStringLiteral("velho.txt")), "x");
    escrever(raiz.req(QStringLiteral("IntPos.001")), "antiga");
    QDir().mkpath(raiz.resp(QStringLiteral("sub")));
    clienteAtivo([](const QString&, const QString&) { return QString(); });
    QString id;
    EXPECT_TRUE(cartao->requisitarTEF(QStringLiteral("1"), QStringLiteral("1,00"), id));
    EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("velho.txt"))));
    EXPECT_TRUE(QFileInfo::exists(raiz.resp(QStringLiteral("sub"))));

    // With a card in the tender nothing is cleared, and a request the client
    // has not taken is never replaced.
    cartao->cartoes.Add(std::make_unique<TCartao>());
    espera.aoEsperar = nullptr;
    escrever(raiz.resp(QStringLiteral("velho.txt")), "x");
    escrever(raiz.req(QStringLiteral("intpos.001")), "antiga");
    EXPECT_FALSE(cartao->requisitarTEF(QStringLiteral("1"), QStringLiteral("1,00"), id));
    EXPECT_EQ(cartao->mensagemTef, QStringLiteral("Existe uma requisição TEF pendente. Verifique o módulo TEF."));
    EXPECT_EQ(bytesDe(raiz.req(QStringLiteral("intpos.001"))), QByteArray("antiga"));
    EXPECT_EQ(raiz.arquivos(raiz.req()), QStringList{QStringLiteral("intpos.001")});
    EXPECT_TRUE(QFileInfo::exists(raiz.resp(QStringLiteral("velho.txt"))));
}

TEST_F(TefDialVirtual, RespostaDeOutraRequisicaoEDescartadaE12NaoAceita123) {
    // Another request's approval is not deleted: it is set aside
    // (NaoLida.N) to be undone before the next request; another request's
    // refusal goes.
    struct Caso {
        const char* nome;
        QString primeira;   // in the folder before the wait
        bool aceita;
        bool guardada;
    };
    const Caso casos[] = {
        {"outra", resposta(QStringLiteral("99"), "0"), false, true},
        {"123 para 12", resposta(QStringLiteral("123"), "0"), false, true},
        {"outra recusada", resposta(QStringLiteral("99"), "05"), false, false},
        {"sem 001", QStringLiteral("000-000 = CRT\n009-000 = 0\n999-999 = 0"), true, false},
        {"a propria", resposta(QStringLiteral("12"), "0"), true, false},
    };
    for (const Caso& c : casos) {
        for (const QString& n : raiz.arquivos(raiz.resp())) QFile::remove(raiz.resp(n));
        escrever(raiz.resp(QStringLiteral("IntPos.001")), crlf(c.primeira.split(QLatin1Char('\n'))));
        escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
        espera.pausas = 0;
        const QByteArray certa = crlf(resposta(QStringLiteral("12"), "0", {QStringLiteral("030-000 = CERTA")})
                                          .split(QLatin1Char('\n')));
        espera.aoEsperar = [&] { escrever(raiz.resp(QStringLiteral("IntPos.001")), certa); };
        ASSERT_TRUE(cartao->aguardarResposta(QStringLiteral("12"))) << c.nome;
        const QByteArray lida = bytesDe(raiz.resp(QStringLiteral("IntPos.001")));
        if (c.aceita) {
            EXPECT_EQ(espera.pausas, 0) << c.nome;
        } else {
            EXPECT_EQ(lida, certa) << c.nome;
            EXPECT_EQ(espera.pausas, 1) << c.nome;
            EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.STS")))) << c.nome;
        }
        QStringList separadas;
        for (const QString& n : raiz.arquivos(raiz.resp()))
            if (n.startsWith(QStringLiteral("NaoLida"))) separadas << n;
        EXPECT_EQ(separadas, c.guardada ? QStringList{QStringLiteral("NaoLida.1")} : QStringList()) << c.nome;
        if (c.guardada) {
            EXPECT_EQ(bytesDe(raiz.resp(QStringLiteral("NaoLida.1"))), crlf(c.primeira.split(QLatin1Char('\n'))))
                << c.nome;
        }
    }
}

// A reply that comes after the till gave up waiting for it (or while the
// till was stopped) charged a card no tender holds. The next request of any
// tender tells the client not to confirm it (NCN with the reply's own
// values) before the folders are cleared; a reply the client refused goes
// without one. When the client does not take that NCN, the reply stays and
// no new request goes out.
TEST_F(TefDialVirtual, RespostaAprovadaDepoisDoLimiteDesfeitaAntesDaProximaRequisicao) {
    struct Caso {
        const char* nome;
        const char* status;
        bool cartaoNaLista;   // a card of the tender already there: the folders are not cleared
        bool clienteTomaONcn;
        bool ncn;             // an NCN of the late reply goes out
        bool novaRequisicao;  // the new CRT goes out
    } casos[] = {
        {"aprovada, primeiro cartão", "0", false, true, true, true},
        {"aprovada P1, segundo cartão", "P1", true, true, true, true},
        {"recusada", "05", false, true, false, true},
        {"aprovada, cliente parado", "0", false, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& n : raiz.arquivos(raiz.resp())) QFile::remove(raiz.resp(n));
        QFile::remove(raiz.req(QStringLiteral("IntPos.001")));
        cartao = std::make_unique<TPagamentoEmCartao>(&banco->conexao());
        enviadas.clear();
        espera.limite = 3000;
        bool clienteAtende = true;
        QString tardia;
        clienteAtivo([&](const QString& req, const QString& id) -> QString {
            if (req.startsWith(QStringLiteral("000-000 = CRT")) && tardia.isEmpty())
                tardia = id;   // taken, answered only after the till gave up
            return {};
        });
        const auto cliente = espera.aoEsperar;
        espera.aoEsperar = [&] {
            if (clienteAtende) cliente();
        };
        if (c.cartaoNaLista) {
            auto outro = std::make_unique<TCartao>();
            outro->identificacao = QStringLiteral("1");
            cartao->cartoes.Add(std::move(outro));
        }
        QString id, op, cli;
        int linhas = 0;
        ASSERT_TRUE(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("25,90"), id));
        EXPECT_FALSE(cartao->pagamentoAutorizado(id, op, cli, linhas, 1));
        EXPECT_EQ(op, MENSAGEM_TEF_SEM_RESPOSTA);
        ASSERT_EQ(tardia, id);
        escrever(raiz.resp(QStringLiteral("IntPos.001")),
                 respostaDoCartao(id, c.status, "2590", "445566", "FINTARDE"));
        clienteAtende = c.clienteTomaONcn;
        enviadas.clear();
        QString id2;
        EXPECT_EQ(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("25,90"), id2), c.novaRequisicao)
            << cartao->mensagemTef.toStdString();
        QStringList esperadas;
        const QString ncn = QStringLiteral("000-000 = NCN\n001-000 = ") + id +
                            QStringLiteral("\n010-000 = REDECARD\n012-000 = 445566\n027-000 = FINTARDE\n"
                                           "011-000 = 10\n999-999 = 0\n");
        if (c.ncn && c.clienteTomaONcn) esperadas << ncn;
        if (c.novaRequisicao) esperadas << QStringLiteral("000-000 = CRT\n001-000 = ") + id2 +
                                               QStringLiteral("\n002-000 = 7 \n003-000 = 2590\n999-999 = 0\n");
        EXPECT_EQ(enviadas, esperadas);
        if (!c.clienteTomaONcn) {
            // The NCN waits in the request folder; the late reply stays for the next try.
            EXPECT_EQ(fromWindows1252(bytesDe(raiz.req(QStringLiteral("IntPos.001")))).remove(QLatin1Char('\r')), ncn);
            EXPECT_TRUE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001"))));
            EXPECT_EQ(cartao->mensagemTef,
                      QStringLiteral("A transação TEF ") + id +
                          QStringLiteral(" (R$ 25,90, NSU 445566), aprovada e não confirmada, não pôde "
                                         "ser desfeita: Módulo TEF não está ativo!\rNenhuma nova transação foi "
                                         "enviada."));
        }
        EXPECT_EQ(cartao->cartoes.Count(), c.cartaoNaLista ? 1 : 0);
        espera.aoEsperar = nullptr;
    }
}

// An approval left in the folder by a till that stopped before reading it
// (no wait ran out): when its NCN cannot be delivered either, the operator is
// told it was approved and not confirmed, not that it came late.
TEST_F(TefDialVirtual, AprovacaoDeixadaPelaParadaQueNaoSeDesfazDitaSemAtraso) {
    escrever(raiz.resp(QStringLiteral("IntPos.001")), respostaDoCartao(QStringLiteral("5"), "0", "2590", "445566", "FINPARADA"));
    espera.limite = 3000;
    QString id;
    EXPECT_FALSE(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("25,90"), id));
    EXPECT_EQ(cartao->mensagemTef,
              QStringLiteral("A transação TEF 5 (R$ 25,90, NSU 445566), aprovada e não confirmada, não pôde ser "
                             "desfeita: Módulo TEF não está ativo!\rNenhuma nova transação foi enviada."));
    EXPECT_TRUE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001"))));
}

// A reply approved after its wait ran out that the client writes only once
// the till waits for ANOTHER request's reply: the wait sets it aside (it is
// not that request's answer, and the awaited reply is still read only when
// it names the request asked) and the next request of the TEF Dial client,
// an administrative one or a Banese question first tells the client not to
// confirm it (NCN with its own values). A late refusal charged nothing and
// goes as before.
TEST_F(TefDialVirtual, AprovadaAtrasadaVistaNaEsperaDeOutraRequisicaoDesfeitaAntesDaProxima) {
    enum class Proxima { Crt, Banese };
    struct Caso {
        const char* nome;
        const char* statusTardia;
        const char* statusEsperada;   // of the awaited reply (B)
        Proxima proxima;
        bool ncn;
    } casos[] = {
        {"aprovada; B aprovada; CRT seguinte", "0", "0", Proxima::Crt, true},
        {"aprovada P1; B recusada; CRT seguinte", "P1", "05", Proxima::Crt, true},
        {"aprovada; B aprovada; pergunta Banese", "0", "0", Proxima::Banese, true},
        {"recusada; B aprovada; CRT seguinte", "05", "0", Proxima::Crt, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        novaLinha();
        QFile::remove(raiz.bReq(QStringLiteral("pergunta.txt")));
        espera.limite = 3000;
        // The client: takes every request at once; A's reply comes only in
        // the second CRT's wait, before that CRT's own reply.
        QString idA, idB;
        int fase = 0;
        espera.aoEsperar = [&] {
            // A Banese question is only noted: no module answers it.
            if (QFile::remove(raiz.bReq(QStringLiteral("pergunta.txt")))) enviadas << QStringLiteral("pergunta Banese");
            if (const QString texto = tomarRequisicao(); !texto.isEmpty()) {
                if (texto.startsWith(QStringLiteral("000-000 = CRT"))) {
                    const QString id = texto.section(QStringLiteral("001-000 = "), 1).section(QLatin1Char('\n'), 0, 0);
                    if (idA.isEmpty()) idA = id;
                    else if (idB.isEmpty()) {
                        idB = id;
                        fase = 1;
                    }
                }
                return;
            }
            if (fase == 1) {
                fase = 2;
                escrever(raiz.resp(QStringLiteral("IntPos.001")),
                         respostaDoCartao(idA, c.statusTardia, "2590", "445566", "FINTARDE"));
            } else if (fase == 2) {
                fase = 3;
                escrever(raiz.resp(QStringLiteral("IntPos.001")),
                         respostaDoCartao(idB, c.statusEsperada, "1000", "778899", "FINB"));
            }
        };
        QString op, cli;
        int linhas = 0;
        QString id;
        ASSERT_TRUE(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("25,90"), id));
        EXPECT_FALSE(cartao->pagamentoAutorizado(id, op, cli, linhas, 1));
        EXPECT_EQ(op, MENSAGEM_TEF_SEM_RESPOSTA);
        ASSERT_TRUE(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("10,00"), id));
        ASSERT_EQ(id, idB);
        const bool aprovadaB = QLatin1String(c.statusEsperada) == QLatin1String("0");
        EXPECT_EQ(cartao->pagamentoAutorizado(id, op, cli, linhas, 1), aprovadaB) << op.toStdString();
        // Only B's own reply was read into the tender.
        ASSERT_EQ(cartao->cartoes.Count(), aprovadaB ? 1 : 0);
        if (aprovadaB) {
            EXPECT_EQ(cartao->cartoes[0]->identificacao, idB);
            EXPECT_EQ(cartao->cartoes[0]->numeroTransacaoNSU, QStringLiteral("778899"));
            EXPECT_EQ(cartao->valor, *Currency::deTexto(u"10,00"));
            ASSERT_TRUE(cartao->confirmarPagamento());
        }
        const qsizetype antes = enviadas.size();
        QString id3;
        if (c.proxima == Proxima::Crt) {
            EXPECT_TRUE(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("5,00"), id3))
                << cartao->mensagemTef.toStdString();
        } else {
            // No Banese module answers: only what went before its question counts.
            cartao->requisitarTEFBanese(QStringLiteral("7"), *Currency::deTexto(u"5,00"), id3);
            EXPECT_TRUE(cartao->mensagemTef.isEmpty()) << cartao->mensagemTef.toStdString();
        }
        QStringList esperadas;
        if (c.ncn)
            esperadas << QStringLiteral("000-000 = NCN\n001-000 = ") + idA +
                             QStringLiteral("\n010-000 = REDECARD\n012-000 = 445566\n027-000 = FINTARDE\n"
                                            "011-000 = 10\n999-999 = 0\n");
        if (c.proxima == Proxima::Crt)
            esperadas << QStringLiteral("000-000 = CRT\n001-000 = ") + id3 +
                             QStringLiteral("\n002-000 = 7 \n003-000 = 500\n999-999 = 0\n");
        else
            esperadas << QStringLiteral("pergunta Banese");
        EXPECT_EQ(enviadas.mid(antes), esperadas);
        // Nothing is left set aside once undone.
        for (const QString& n : raiz.arquivos(raiz.resp()))
            EXPECT_FALSE(n.startsWith(QStringLiteral("NaoLida"), Qt::CaseInsensitive)) << n.toStdString();
        espera.aoEsperar = nullptr;
    }
}

// A cancellation approved after its wait ran out: the reply comes while the
// till waits for another request's reply, or is left in the folder for the
// next request. It was never confirmed, so the client holds it pending: it
// is set aside, never deleted, and the next request first tells the client
// not to confirm it (NCN with the cancellation's own values). The card stays
// in the tender, charged, as the till believes. A late refusal cancelled
// nothing and goes as before.
TEST_F(TefDialVirtual, CancelamentoAprovadoAtrasadoSeparadoEDesfeitoAntesDaProxima) {
    enum class Chegada { NaEsperaDeUmCrt, NaPasta };
    enum class Proxima { Crt, NovoCancelamento };
    struct Caso {
        const char* nome;
        const char* status;
        Chegada chegada;
        Proxima proxima;
        bool ncn;
    } casos[] = {
        {"aprovado; na espera de um CRT; CRT seguinte", "0", Chegada::NaEsperaDeUmCrt, Proxima::Crt, true},
        {"aprovado P1; na espera de um CRT; novo cancelamento", "P1", Chegada::NaEsperaDeUmCrt,
         Proxima::NovoCancelamento, true},
        {"aprovado; deixado na pasta; CRT seguinte", "0", Chegada::NaPasta, Proxima::Crt, true},
        {"recusado; na espera de um CRT; CRT seguinte", "05", Chegada::NaEsperaDeUmCrt, Proxima::Crt, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        novaLinha();
        auto confirmado = std::make_unique<TCartao>();
        confirmado->identificacao = QStringLiteral("900");
        confirmado->valor = *Currency::deTexto(u"25,90");
        confirmado->nomeRede = QStringLiteral("REDECARD");
        confirmado->numeroTransacaoNSU = QStringLiteral("998877");
        confirmado->dataTransacao = QDateTime(QDate(2026, 12, 14), QTime(10, 15));
        confirmado->horaTransacao = QStringLiteral("101500");
        confirmado->confirmado = true;
        cartao->cartoes.Add(std::move(confirmado));
        cartao->valor = *Currency::deTexto(u"25,90");
        espera.limite = 3000;
        const QByteArray tardia =
            crlf(QStringLiteral("000-000 = CNC\n001-000 = 900\n009-000 = %1\n010-000 = REDECARD\n"
                                "012-000 = 554433\n027-000 = \"CANC900\"\n028-000 = 3\n999-999 = 0")
                     .arg(QLatin1String(c.status))
                     .split(QLatin1Char('\n')));
        // The client takes every request at once. The first cancellation is
        // answered late (as the row says); a CRT gets its own approval; a
        // second cancellation is answered at once.
        int cancelamentos = 0;
        QString idCrt;
        int fase = 0;
        espera.aoEsperar = [&] {
            if (const QString texto = tomarRequisicao(); !texto.isEmpty()) {
                if (texto.startsWith(QStringLiteral("000-000 = CRT"))) {
                    idCrt = texto.section(QStringLiteral("001-000 = "), 1).section(QLatin1Char('\n'), 0, 0);
                    fase = c.chegada == Chegada::NaEsperaDeUmCrt && fase == 0 ? 1 : 2;
                } else if (texto.startsWith(QStringLiteral("000-000 = CNC")) && ++cancelamentos == 2) {
                    escrever(raiz.resp(QStringLiteral("IntPos.001")),
                             crlf(QStringLiteral("000-000 = CNC\n001-000 = 900\n009-000 = 0\n027-000 = CANC2\n"
                                                 "028-000 = 3\n999-999 = 0")
                                      .split(QLatin1Char('\n'))));
                }
                return;
            }
            if (fase == 1) {
                fase = 2;
                escrever(raiz.resp(QStringLiteral("IntPos.001")), tardia);
            } else if (fase == 2) {
                fase = 3;
                escrever(raiz.resp(QStringLiteral("IntPos.001")),
                         respostaDoCartao(idCrt, "0", "1000", "778899", "FINB"));
            }
        };
        QString op, cli;
        EXPECT_FALSE(cartao->cancelarCartao(QStringLiteral("900"), op, cli));
        EXPECT_EQ(op, MENSAGEM_TEF_SEM_RESPOSTA);
        ASSERT_EQ(cartao->cartoes.Count(), 1);
        if (c.chegada == Chegada::NaPasta) {
            escrever(raiz.resp(QStringLiteral("IntPos.001")), tardia);
        } else {
            QString id;
            int linhas = 0;
            ASSERT_TRUE(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("10,00"), id));
            ASSERT_TRUE(cartao->pagamentoAutorizado(id, op, cli, linhas, 1)) << op.toStdString();
            ASSERT_TRUE(cartao->confirmarPagamento());
            ASSERT_EQ(cartao->cartoes.Count(), 2);
            // An approval is kept byte for byte; a refusal is gone.
            const QString separada = raiz.resp(QStringLiteral("NaoLida.1"));
            EXPECT_EQ(QFileInfo::exists(separada), c.ncn);
            if (c.ncn) {
                EXPECT_EQ(bytesDe(separada), tardia);
            }
        }
        const qsizetype antes = enviadas.size();
        QStringList esperadas;
        if (c.ncn)
            esperadas << QStringLiteral("000-000 = NCN\n001-000 = 900\n010-000 = REDECARD\n012-000 = 554433\n"
                                        "027-000 = CANC900\n999-999 = 0\n");
        if (c.proxima == Proxima::Crt) {
            QString id3;
            EXPECT_TRUE(cartao->requisitarTEF(QStringLiteral("7"), QStringLiteral("5,00"), id3))
                << cartao->mensagemTef.toStdString();
            esperadas << QStringLiteral("000-000 = CRT\n001-000 = ") + id3 +
                             QStringLiteral("\n002-000 = 7 \n003-000 = 500\n999-999 = 0\n");
        } else {
            EXPECT_TRUE(cartao->cancelarCartao(QStringLiteral("900"), op, cli)) << op.toStdString();
            esperadas << QStringLiteral("000-000 = CNC\n001-000 = 900\n003-000 = 2590\n010-000 = REDECARD\n"
                                        "012-000 = 998877\n022-000 = 14122026\n023-000 = 101500\n999-999 = 0\n")
                      << QStringLiteral("000-000 = CNF\n001-000 = 900\n010-000 = REDECARD\n027-000 = CANC2\n"
                                        "999-999 = 0\n");
        }
        EXPECT_EQ(enviadas.mid(antes), esperadas);
        // The card the late cancellation named is still in the tender until
        // a cancellation the till confirmed takes it out.
        bool noPagamento = false;
        for (int i = 0; i < cartao->cartoes.Count(); ++i)
            noPagamento = noPagamento || cartao->cartoes[i]->identificacao == QStringLiteral("900");
        EXPECT_EQ(noPagamento, c.proxima == Proxima::Crt);
        for (const QString& n : raiz.arquivos(raiz.resp()))
            EXPECT_FALSE(n.startsWith(QStringLiteral("NaoLida"), Qt::CaseInsensitive)) << n.toStdString();
        espera.aoEsperar = nullptr;
    }
}

TEST_F(TefDialVirtual, RespostaNumeradaPulaOsNumerosUsados) {
    escrever(raiz.resp(QStringLiteral("Resposta.0")), "a");
    escrever(raiz.resp(QStringLiteral("resposta.1")), "b");
    escrever(raiz.resp(QStringLiteral("IntPos.001")), "c");
    QString nome;
    cartao->guardarArquivoResposta(0, nome);
    EXPECT_EQ(nome, raiz.resp(QStringLiteral("Resposta.2")));
    EXPECT_EQ(bytesDe(nome), QByteArray("c"));
}

struct CasoAutorizacao {
    const char* nome;
    QStringList linhas;   // after 000 and 001
    bool aprovado;
    int parcelasDadas;
    int numeroParcelas;   // -1: not checked
    int parcelasGeradas;
    int linhasComprovante;
    int codigo;
    const char* nomeCartao;
    const char* valor;
};

class AutorizacaoTef : public TefDialVirtual, public ::testing::WithParamInterface<CasoAutorizacao> {};

TEST_P(AutorizacaoTef, LeituraDaResposta) {
    const CasoAutorizacao& caso = GetParam();
    QStringList r{QStringLiteral("000-000 = CRT"), QStringLiteral("001-000 = 7")};
    r << caso.linhas << QStringLiteral("999-999 = 0");
    escrever(raiz.resp(QStringLiteral("IntPos.001")), crlf(r));
    escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
    QString op, cli;
    int linhas = -1;
    EXPECT_EQ(cartao->pagamentoAutorizado(QStringLiteral("7"), op, cli, linhas, caso.parcelasDadas), caso.aprovado);
    EXPECT_EQ(linhas, caso.linhasComprovante);
    if (!caso.aprovado) {
        EXPECT_TRUE(cartao->cartoes.isEmpty());
        EXPECT_TRUE(cartao->valor.eZero());
        EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001"))));
        EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.STS"))));
        return;
    }
    ASSERT_EQ(cartao->cartoes.Count(), 1);
    const TCartao& c = *cartao->cartoes[0];
    if (caso.numeroParcelas >= 0) { EXPECT_EQ(c.numeroParcelas, caso.numeroParcelas); }
    EXPECT_EQ(c.parcelas.Count(), caso.parcelasGeradas);
    EXPECT_EQ(c.codigo, caso.codigo);
    EXPECT_EQ(c.nomeCartaoSistema, QLatin1String(caso.nomeCartao));
    EXPECT_EQ(c.valor, Currency::deTexto(QString::fromLatin1(caso.valor)));
    EXPECT_EQ(cartao->valor, c.valor);
    EXPECT_FALSE(c.confirmado);
}

// What an approval carries besides its status: the amount, the network, the
// transaction number and the closing value its confirmation sends back.
const QStringList REDE{QStringLiteral("010-000 = REDECARD"), QStringLiteral("003-000 = 2590"),
                       QStringLiteral("012-000 = 4455"), QStringLiteral("027-000 = FIN7")};
QStringList com(std::initializer_list<const char*> l) {
    QStringList r = REDE;
    for (const char* x : l) r << QString::fromLatin1(x);
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AutorizacaoTef,
    ::testing::Values(
        CasoAutorizacao{"Status0", com({"009-000 = 0"}), true, 1, 1, 1, 0, 20, "REDECARD", "25,90"},
        CasoAutorizacao{"StatusP1", com({"009-000 = P1"}), true, 1, 1, 1, 0, 20, "REDECARD", "25,90"},
        CasoAutorizacao{"Status05", com({"009-000 = 05", "028-000 = 3"}), false, 1, -1, 0, 3, 0, "", "0"},
        CasoAutorizacao{"StatusRepetidoRecusado", com({"009-000 = 0", "009-000 = 05"}), false, 1, -1, 0, 0, 0, "", "0"},
        CasoAutorizacao{"CabecalhoNCN", QStringList{QStringLiteral("000-000 = NCN"), QStringLiteral("009-000 = 0")},
                        false, 1, -1, 0, 0, 0, "", "0"},
        CasoAutorizacao{"Sem018UsaODoChamador", com({"009-000 = 0", "011-000 = 11"}), true, 3, 3, 3, 0, 20,
                        "REDECARD", "25,90"},
        CasoAutorizacao{"Com018Zero", com({"009-000 = 0", "018-000 = 0"}), true, 3, 1, 1, 0, 20, "REDECARD",
                        "25,90"},
        CasoAutorizacao{"Com018Tres", com({"009-000 = 0", "011-000 = 11", "018-000 = 3"}), true, 1, 3, 3, 0, 20,
                        "REDECARD", "25,90"},
        CasoAutorizacao{"Tipo12Com018Tres", com({"009-000 = 0", "011-000 = 12", "018-000 = 3"}), true, 1, 3, 1, 0,
                        20, "REDECARD", "25,90"},
        CasoAutorizacao{"Linhas028Mais712", com({"009-000 = 0", "028-000 = 3", "712-000 = 4"}), true, 1, 1, 1, 7,
                        20, "REDECARD", "25,90"},
        CasoAutorizacao{"Linhas028NaoNumero", com({"009-000 = 0", "028-000 = x"}), true, 1, 1, 1, 18, 20,
                        "REDECARD", "25,90"},
        // Counts read as the reply's check read them: the whole value, not
        // its first two or three characters with the blanks taken out
        // ("0012" is 12 instalments, not 1; "003" is three voucher lines,
        // not 0; "1 2" is no number, not 12).
        CasoAutorizacao{"Com018ZerosAEsquerda", com({"009-000 = 0", "011-000 = 11", "018-000 = 0012"}), true, 1,
                        12, 12, 0, 20, "REDECARD", "25,90"},
        CasoAutorizacao{"Com018BrancoNoMeio", com({"009-000 = 0", "011-000 = 11", "018-000 = 1 2"}), true, 1, 1,
                        1, 0, 20, "REDECARD", "25,90"},
        CasoAutorizacao{"Linhas028ZerosAEsquerda", com({"009-000 = 0", "028-000 = 003"}), true, 1, 1, 1, 3, 20,
                        "REDECARD", "25,90"},
        CasoAutorizacao{"Linhas028BrancoNoMeio", com({"009-000 = 0", "028-000 = 1 5"}), true, 1, 1, 1, 18, 20,
                        "REDECARD", "25,90"},
        CasoAutorizacao{"HipercardPelaRedecard", com({"009-000 = 0", "029-004 = \" HIPER CARD\""}), true, 1, 1, 1,
                        0, 21, "REDECARD", "25,90"},
        CasoAutorizacao{"HipercardForaDa029004", com({"009-000 = 0", "029-005 = \"HIPERCARD\""}), true, 1, 1, 1, 0,
                        20, "REDECARD", "25,90"},
        // A network no card company answers to: booked under card company 7
        // (the look-up tells the operator), not undone.
        CasoAutorizacao{"RedeDesconhecidaNaAdministradora7",
                        QStringList{QStringLiteral("010-000 = MINHAREDE"), QStringLiteral("003-000 = 2590"),
                                    QStringLiteral("012-000 = 4455"), QStringLiteral("027-000 = FIN7"),
                                    QStringLiteral("009-000 = 0")},
                        true, 1, 1, 1, 0, 7, "MINHAREDE", "25,90"},
        CasoAutorizacao{"ValorDiferenteDoPedido",
                        QStringList{QStringLiteral("010-000 = REDECARD"), QStringLiteral("003-000 = 1999"),
                                    QStringLiteral("012-000 = 4455"), QStringLiteral("027-000 = FIN7"),
                                    QStringLiteral("009-000 = 0")},
                        true, 1, 1, 1, 0, 20, "REDECARD", "19,99"}),
    [](const ::testing::TestParamInfo<CasoAutorizacao>& i) { return std::string(i.param.nome); });

TEST_F(TefDialVirtual, FalhaDepoisDaAprovacaoEnviaNcnEContaSoOsCartoesDaLista) {
    // A first card in the tender; the second approval cannot be recorded
    // because the fee table of the shop's instalments is gone.
    auto primeiro = std::make_unique<TCartao>();
    primeiro->valor = *Currency::deTexto(u"10");
    cartao->cartoes.Add(std::move(primeiro));
    cartao->valor = *Currency::deTexto(u"10");
    banco->conexao().executar(QStringLiteral("DROP TABLE tb_TaxaCartaoParcelado"));
    clienteAtivo([](const QString&, const QString&) { return QString(); });
    escrever(raiz.resp(QStringLiteral("IntPos.001")),
             crlf({QStringLiteral("000-000 = CRT"), QStringLiteral("001-000 = 8"), QStringLiteral("003-000 = 5000"),
                   QStringLiteral("009-000 = 0"), QStringLiteral("010-000 = REDECARD"),
                   QStringLiteral("011-000 = 11"), QStringLiteral("012-000 = 4455"), QStringLiteral("018-000 = 2"),
                   QStringLiteral("027-000 = FIN8"), QStringLiteral("999-999 = 0")}));
    QString op, cli;
    int linhas = 0;
    EXPECT_FALSE(cartao->pagamentoAutorizado(QStringLiteral("8"), op, cli, linhas, 1));
    EXPECT_EQ(cartao->cartoes.Count(), 1);
    EXPECT_EQ(cartao->valor, Currency::deTexto(u"10"));
    EXPECT_TRUE(op.startsWith(QStringLiteral("O pagamento aprovado pelo TEF não pôde ser registrado e foi desfeito.")))
        << op.toStdString();
    ASSERT_EQ(enviadas.size(), 1);
    EXPECT_EQ(enviadas[0], QStringLiteral("000-000 = NCN\n001-000 = 8\n010-000 = REDECARD\n012-000 = 4455\n"
                                          "027-000 = FIN8\n011-000 = 11\n999-999 = 0\n"));
}

// Every value of a response is checked before anything is booked: a response
// the till cannot read is never booked at another value, and the client is
// told not to confirm it (NCN). Blank lines and a UTF-8 mark, as some clients
// write their files, are read through.
TEST_F(TefDialVirtual, RespostaMalformadaNaoEContadaEVaiNcn) {
    struct Caso {
        const char* nome;
        QByteArray bytes;       // "{id}": the request number
        const char* booked;     // nullptr: refused with an NCN
    };
    const auto resposta = [](const QByteArray& meio, const QByteArray& fim = "999-999 = 0\r\n") -> QByteArray {
        return "000-000 = CRT\r\n001-000 = {id}\r\n009-000 = 0\r\n010-000 = REDECARD\r\n011-000 = 10\r\n"
               "012-000 = 4455\r\n027-000 = FIN\r\n" +
               meio + fim;
    };
    const Caso casos[] = {
        {"bem formada", resposta("003-000 = 2590\r\n"), "25,90"},
        {"linhas em branco no fim", resposta("003-000 = 2590\r\n", "999-999 = 0\r\n\r\n"), "25,90"},
        {"linha em branco no meio", resposta("003-000 = 2590\r\n\r\n"), "25,90"},
        {"marca UTF-8", QByteArray("\xEF\xBB\xBF") + resposta("003-000 = 2590\r\n"), "25,90"},
        {"valor abaixo do pedido", resposta("003-000 = 1999\r\n"), "19,99"},
        {"valor com virgula", resposta("003-000 = 25,90\r\n"), nullptr},
        {"valor com ponto", resposta("003-000 = 25.90\r\n"), nullptr},
        {"valor com branco dentro", resposta("003-000 = 25 90\r\n"), nullptr},
        {"valor negativo", resposta("003-000 = -2590\r\n"), nullptr},
        {"valor vazio", resposta("003-000 = \r\n"), nullptr},
        {"sem valor", resposta(""), nullptr},
        {"valor zero", resposta("003-000 = 0\r\n"), nullptr},
        {"valor com NUL", resposta(QByteArray("003-000 = 25\0" "90\r\n", 17)), nullptr},
        {"digito de outro alfabeto", resposta("003-000 = \xB2" "590\r\n"), nullptr},
        {"valor acima do pedido", resposta("003-000 = 2591\r\n"), nullptr},
        {"valor de treze digitos", resposta("003-000 = 0000000002590\r\n"), nullptr},
        {"parcelas negativas", resposta("003-000 = 2590\r\n018-000 = -3\r\n"), nullptr},
        {"parcelas com sinal", resposta("003-000 = 2590\r\n018-000 = +3\r\n"), nullptr},
        {"linhas de comprovante negativas", resposta("003-000 = 2590\r\n028-000 = -9\r\n"), nullptr},
        {"numero de campo curto", resposta("003-000 = 2590\r\n03-000 = 1\r\n"), nullptr},
        {"numero de campo com sinal", resposta("003-000 = 2590\r\n+03-000 = 1\r\n"), nullptr},
        {"numero de campo com branco", resposta("003-000 = 2590\r\n 03-000 = 1\r\n"), nullptr},
        {"lixo", resposta("003-000 = 2590\r\n\x8F\x90lixo sem campo\r\n"), nullptr},
        {"cortada no valor", resposta("003-000 = 25", ""), nullptr},
        // Read by the grammar "NNN-SSS = valor", never by column.
        {"linhas do comprovante em sequencia", resposta("003-000 = 2590\r\n029-001 = \"A\"\r\n029-002 = \"B\"\r\n"),
         "25,90"},
        {"sem brancos em volta do igual", resposta("003-000=2590\r\n"), nullptr},
        {"um branco so antes do igual", resposta("003-000 =2590\r\n"), nullptr},
        {"um branco so depois do igual", resposta("003-000= 2590\r\n"), nullptr},
        {"campo repetido", resposta("003-000 = 2590\r\n003-000 = 1000\r\n"), nullptr},
        {"status repetido", resposta("003-000 = 2590\r\n009-000 = 0\r\n"), nullptr},
        {"linha depois da final", resposta("003-000 = 2590\r\n", "999-999 = 0\r\n003-000 = 1000\r\n"), nullptr},
        {"valor so depois da final", resposta("", "999-999 = 0\r\n003-000 = 2590\r\n"), nullptr},
        {"cabecalho CNC", QByteArray(resposta("003-000 = 2590\r\n")).replace("000-000 = CRT", "000-000 = CNC"),
         nullptr},
        {"sem cabecalho", QByteArray(resposta("003-000 = 2590\r\n")).replace("000-000 = CRT\r\n", ""), nullptr},
        {"outra sequencia do valor", resposta("003-001 = 2590\r\n"), nullptr},
        {"final com outra sequencia", resposta("003-000 = 2590\r\n", "999-000 = 0\r\n"), nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        cartao = std::make_unique<TPagamentoEmCartao>(&banco->conexao());
        enviadas.clear();
        const QByteArray bytes = caso.bytes;
        espera.aoEsperar = [&, bytes] {
            const QString req = raiz.req(QStringLiteral("IntPos.001"));
            if (!QFileInfo::exists(req)) return;
            const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
            enviadas << texto;
            QFile::remove(req);
            escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
            if (texto.startsWith(QStringLiteral("000-000 = CRT")))
                escrever(raiz.resp(QStringLiteral("IntPos.001")),
                         QByteArray(bytes).replace("{id}", texto.section(QLatin1Char('\n'), 1, 1).mid(10).toLatin1()));
        };
        QString id, op, cli;
        int linhas = 0;
        ASSERT_TRUE(cartao->requisitarTEF(QStringLiteral("1"), QStringLiteral("25,90"), id));
        const bool aprovado = cartao->pagamentoAutorizado(id, op, cli, linhas, 1);
        EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001"))));
        if (caso.booked) {
            EXPECT_TRUE(aprovado) << op.toStdString();
            ASSERT_EQ(cartao->cartoes.Count(), 1);
            EXPECT_EQ(cartao->cartoes[0]->valor, Currency::deTexto(QString::fromLatin1(caso.booked)));
            EXPECT_EQ(cartao->valor, cartao->cartoes[0]->valor);
            EXPECT_EQ(enviadas.size(), 1) << "only the CRT";
            // Confirmed, or the next case's request would begin by undoing it.
            EXPECT_TRUE(cartao->confirmarPagamento());
            continue;
        }
        EXPECT_FALSE(aprovado);
        EXPECT_TRUE(cartao->cartoes.isEmpty());
        EXPECT_TRUE(cartao->valor.eZero());
        EXPECT_TRUE(op.startsWith(QStringLiteral("A resposta do módulo TEF não pôde ser aceita e a transação foi "
                                                 "desfeita.\rMotivo: ")))
            << op.toStdString();
        for (const QChar ch : op) EXPECT_TRUE(ch.isPrint() || ch == QLatin1Char('\r')) << "shown as it is read";
        ASSERT_EQ(enviadas.size(), 2);
        EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = NCN\n001-000 = ") + id + QLatin1Char('\n')))
            << enviadas[1].toStdString();
        EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.STS"))));
    }
}

// The client writes its reply in Windows-1252, or as UTF-8 with or without
// its mark: an accented message or voucher line reads the same in each (a
// UTF-8 «Ç» taken as Windows-1252 would reach the operator as «Ã‡»).
TEST_F(TefDialVirtual, RespostaComAcentosLidaEmQualquerCodificacaoDoCliente) {
    const QString mensagem = QStringLiteral("TRANSAÇÃO NEGADA: SALDO INSUFICIENTE");
    const QString cliente = QStringLiteral("OPERAÇÃO NÃO AUTORIZADA");
    const QString via = QStringLiteral("\"VIA DO CLIENTE - CRÉDITO À VISTA\"");
    struct Caso {
        const char* nome;
        std::function<QByteArray(const QString&)> codificar;
    };
    const Caso casos[] = {
        {"Windows-1252", [](const QString& t) { return toWindows1252(t); }},
        {"UTF-8 com marca", [](const QString& t) -> QByteArray { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }},
        {"UTF-8 sem marca", [](const QString& t) { return t.toUtf8(); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novaLinha();
        const auto codificar = caso.codificar;
        espera.aoEsperar = [&, codificar] {
            const QString texto = tomarRequisicao();
            if (!texto.startsWith(QStringLiteral("000-000 = CRT"))) return;
            const QString id = texto.section(QLatin1Char('\n'), 1, 1).mid(10);
            escrever(raiz.resp(QStringLiteral("IntPos.001")),
                     codificar(resposta(id, "5", {QStringLiteral("030-000 = ") + mensagem,
                                                   QStringLiteral("031-000 = ") + cliente})
                                   .replace(QLatin1Char('\n'), QStringLiteral("\r\n")) +
                               QStringLiteral("\r\n")));
        };
        QString id, op, cli;
        int linhas = 0;
        ASSERT_TRUE(cartao->requisitarTEF(QStringLiteral("1"), QStringLiteral("25,90"), id));
        EXPECT_FALSE(cartao->pagamentoAutorizado(id, op, cli, linhas, 1));
        EXPECT_EQ(op, mensagem.left(40));
        EXPECT_EQ(cli, cliente);
        EXPECT_TRUE(cartao->cartoes.isEmpty());

        // The voucher kept beside the sale is read by the same rule.
        const QString arquivo = raiz.resp(QStringLiteral("Comprovante.txt"));
        escrever(arquivo, codificar(QStringLiteral("000-000 = CRT\r\n029-001 = ") + via + QStringLiteral("\r\n")));
        EXPECT_EQ(tef::lerLinhas(arquivo),
                  (QStringList{QStringLiteral("000-000 = CRT"), QStringLiteral("029-001 = ") + via}));
    }
}

// A response the till can neither read nor delete (here a folder in its
// place) is looked at again after each pause, and the wait ends at its limit.
TEST_F(TefDialVirtual, RespostaQueNaoSaiDaPastaEsperaComPausasAteOLimite) {
    espera.limite = 15000;
    ASSERT_TRUE(QDir().mkpath(raiz.resp(QStringLiteral("IntPos.001"))));
    escrever(raiz.resp(QStringLiteral("IntPos.001/dentro")), "x");
    EXPECT_FALSE(cartao->aguardarResposta(QStringLiteral("5")));
    EXPECT_EQ(espera.tempo, 15000);
    EXPECT_EQ(espera.pausas, 10);
}

// Another request's response that cannot be deleted (made immutable; skipped
// where that cannot be done) is looked at again only after a pause: the
// first pause finds it still there, and the wait ends at its limit. A guard
// lets the file go after 3 s so that a wait that spins instead ends too.
TEST_F(TefDialVirtual, RespostaAlheiaQueNaoSePodeApagarEsperaSemGirar) {
    const QString arquivo = raiz.resp(QStringLiteral("IntPos.001"));
    escrever(arquivo, crlf(resposta(QStringLiteral("99"), "0").split(QLatin1Char('\n'))));
    const auto imutavel = [&](bool sim) {
        return QProcess::execute(QStringLiteral("chattr"), {sim ? QStringLiteral("+i") : QStringLiteral("-i"), arquivo}) == 0;
    };
    QFile escrita(arquivo);
    if (!imutavel(true) || escrita.open(QIODevice::Append)) {
        imutavel(false);
        GTEST_SKIP() << "chattr +i não está disponível aqui";
    }
    std::mutex m;
    std::condition_variable cv;
    bool fim = false;
    std::thread guarda([&] {
        std::unique_lock<std::mutex> trava(m);
        if (!cv.wait_for(trava, std::chrono::seconds(3), [&] { return fim; })) imutavel(false);
    });
    espera.limite = 15000;
    bool presenteNaPrimeiraPausa = false;
    espera.aoEsperar = [&] {
        if (espera.pausas == 1) presenteNaPrimeiraPausa = QFileInfo::exists(arquivo);
    };
    const bool chegou = cartao->aguardarResposta(QStringLiteral("5"));
    {
        std::lock_guard<std::mutex> trava(m);
        fim = true;
    }
    cv.notify_one();
    guarda.join();
    imutavel(false);
    EXPECT_FALSE(chegou);
    EXPECT_TRUE(presenteNaPrimeiraPausa) << "the wait looked again without pausing";
    EXPECT_EQ(espera.pausas, 10);
}

TEST_F(TefDialVirtual, ConfirmacaoAos20SegundosSimENuncaAvisa) {
    for (const bool responde : {true, false}) {
        cartao->cartoes.Clear();
        auto c = std::make_unique<TCartao>();
        c->identificacao = QStringLiteral("3");
        cartao->cartoes.Add(std::move(c));
        espera.tempo = 0;
        espera.aoEsperar = [&] {
            if (responde && espera.tempo >= 20000) {
                QFile::remove(raiz.req(QStringLiteral("IntPos.001")));
                escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
            }
        };
        QString m;
        EXPECT_EQ(cartao->confirmarPagamento(&m), responde);
        EXPECT_EQ(cartao->cartoes[0]->confirmado, responde);
        EXPECT_EQ(m, responde ? QString() : QStringLiteral("A confirmação da transação TEF não foi recebida."));
        QFile::remove(raiz.req(QStringLiteral("IntPos.001")));
    }
}

// A card confirmed (CNF) to a client that stops before it takes the CNF: the
// card stays in the tender (its voucher printed) and the CNF waits in the
// request folder. The next tender's first card cleared the request folder
// (and so did the administrative function as it starts), and the client,
// back, found a new request instead and undid the card. A CNF the client has
// not taken is never cleared: the next request is refused as pending and
// nothing new is sent; the client back takes the CNF first, then the new
// request goes.
TEST_F(TefDialVirtual, ConfirmacaoNaoTomadaNuncaApagadaPelaProximaRequisicao) {
    auto c = std::make_unique<TCartao>();
    c->identificacao = QStringLiteral("3");
    c->nomeRede = QStringLiteral("REDECARD");
    c->numeroTransacaoNSU = QStringLiteral("55");
    c->finalizacao = QStringLiteral("F3");
    cartao->cartoes.Add(std::move(c));
    espera.aoEsperar = nullptr;
    QString m;
    EXPECT_FALSE(cartao->confirmarPagamento(&m));
    const QByteArray cnf = bytesDe(raiz.req(QStringLiteral("IntPos.001")));
    ASSERT_TRUE(cnf.startsWith("000-000 = CNF\r\n001-000 = 3\r\n")) << cnf.toStdString();

    {
        SCOPED_TRACE("primeiro cartão de outro pagamento");
        TPagamentoEmCartao outro(&banco->conexao());
        QString id;
        EXPECT_FALSE(outro.requisitarTEF(QStringLiteral("1"), QStringLiteral("1,00"), id));
        EXPECT_EQ(outro.mensagemTef, tef::MENSAGEM_REQUISICAO_PENDENTE);
        EXPECT_EQ(bytesDe(raiz.req(QStringLiteral("IntPos.001"))), cnf) << "the CNF the client never took was cleared";
    }
    {
        SCOPED_TRACE("função administrativa");
        QTemporaryDir pastaDoCaixa;
        TContextoAdmTef ctx;
        ctx.conexao = &banco->conexao();
        ctx.pastaDoCaixa = pastaDoCaixa.path();
        roteiro.roteiro().mostradas.clear();
        funcoesAdmTef(QStringLiteral("C:\\TEF_DIAL\\Req\\"), QStringLiteral("C:\\TEF_DIAL\\Resp\\"), ctx);
        EXPECT_EQ(bytesDe(raiz.req(QStringLiteral("IntPos.001"))), cnf) << "the CNF the client never took was cleared";
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, tef::MENSAGEM_REQUISICAO_PENDENTE);
    }

    // The client back takes the CNF on its first look; then the new
    // tender's request goes.
    clienteAtivo([](const QString&, const QString&) { return QString(); });
    espera.esperar(0);
    TPagamentoEmCartao outro(&banco->conexao());
    QString id;
    EXPECT_TRUE(outro.requisitarTEF(QStringLiteral("1"), QStringLiteral("1,00"), id));
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_EQ(enviadas[0], fromWindows1252(cnf).remove(QLatin1Char('\r')));
    EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = CRT\n"))) << enviadas[1].toStdString();
}

// A cancellation approved by the client that then stops before it takes the
// cancellation's CNF: the card stays in the tender, as the client undoes a
// cancellation it was never told to keep. The CNF must not stay in the
// request folder for the client to take when it comes back (it would cancel
// the card the tender still counts): it is withdrawn, and the client undoes
// the cancellation it was never told to keep. A CNF the client took without an
// acknowledgement (gone from the folder) did confirm the cancellation: the
// card leaves the tender.
TEST_F(TefDialVirtual, ConfirmacaoDoCancelamentoNaoTomadaERetiradaEOCartaoFica) {
    for (const bool tomaSemStatus : {true, false}) {
        SCOPED_TRACE(tomaSemStatus ? "tomado sem status" : "nao tomado");
        novaLinha();
        auto c = std::make_unique<TCartao>();
        c->identificacao = QStringLiteral("1");
        c->confirmado = true;
        c->nomeRede = QStringLiteral("REDECARD");
        c->valor = *Currency::deTexto(u"10");
        cartao->valor = c->valor;
        cartao->cartoes.Add(std::move(c));
        espera.aoEsperar = [&] {
            const QString req = raiz.req(QStringLiteral("IntPos.001"));
            if (!QFileInfo::exists(req)) return;
            const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
            if (texto.startsWith(QStringLiteral("000-000 = CNF"))) {
                if (!tomaSemStatus) return;
                enviadas << texto;
                QFile::remove(req);
                return;
            }
            const QString id = texto.section(QLatin1Char('\n'), 1, 1).mid(10);
            tomarRequisicao();
            escrever(raiz.resp(QStringLiteral("IntPos.001")),
                     crlf({QStringLiteral("000-000 = CNC"), QStringLiteral("001-000 = ") + id,
                           QStringLiteral("009-000 = 0"), QStringLiteral("010-000 = REDECARD"),
                           QStringLiteral("012-000 = 999"), QStringLiteral("027-000 = FX"),
                           QStringLiteral("028-000 = 1"), QStringLiteral("029-001 = \"CANCELADO\""),
                           QStringLiteral("999-999 = 0")}));
        };
        QString op, cli;
        const bool cancelado = cartao->cancelarCartao(QStringLiteral("1"), op, cli);
        if (tomaSemStatus) {
            EXPECT_TRUE(cancelado) << op.toStdString();
            EXPECT_EQ(cartao->cartoes.Count(), 0);
            continue;
        }
        EXPECT_FALSE(cancelado);
        EXPECT_EQ(cartao->cartoes.Count(), 1);
        EXPECT_EQ(cartao->valor, Currency::deTexto(u"10"));
        EXPECT_FALSE(QFileInfo::exists(raiz.req(QStringLiteral("IntPos.001"))))
            << "the cancellation's CNF left for the client to take when it comes back";
        EXPECT_EQ(op, QStringLiteral("O módulo TEF não tomou a confirmação do cancelamento e o desfaz: o cartão não "
                                     "foi cancelado.\rO cartão continua no pagamento."));
        // The next request goes alone: the client, back, finds no CNF.
        enviadas.clear();
        clienteAtivo([](const QString&, const QString&) { return QString(); });
        QString id;
        EXPECT_TRUE(cartao->requisitarTEF(QStringLiteral("2"), QStringLiteral("5,00"), id));
        ASSERT_EQ(enviadas.size(), 1) << enviadas.join(QStringLiteral("|")).toStdString();
        EXPECT_TRUE(enviadas[0].startsWith(QStringLiteral("000-000 = CRT\n"))) << enviadas[0].toStdString();
    }
}

TEST_F(TefDialVirtual, DesfazimentoDeCartoes) {
    auto novo = [&](const char* id, bool confirmado, const char* v) {
        auto c = std::make_unique<TCartao>();
        c->identificacao = QString::fromLatin1(id);
        c->confirmado = confirmado;
        c->nomeRede = QStringLiteral("REDECARD");
        c->valor = *Currency::deTexto(QString::fromLatin1(v));
        cartao->valor += c->valor;
        cartao->cartoes.Add(std::move(c));
    };
    QString op, cli;
    // A confirmed card whose cancellation comes without voucher lines stays.
    novo("1", true, "10");
    clienteAtivo([](const QString& req, const QString& id) {
        return req.startsWith(QStringLiteral("000-000 = CNC"))
                   ? QStringLiteral("000-000 = CNC\n001-000 = ") + id + QStringLiteral("\n009-000 = 0\n999-999 = 0")
                   : QString();
    });
    EXPECT_FALSE(cartao->cancelarCartao(QStringLiteral("1"), op, cli));
    EXPECT_EQ(cartao->cartoes.Count(), 1);
    EXPECT_FALSE(op.isEmpty());
    EXPECT_EQ(enviadas.size(), 1) << "no confirmation of a cancellation without voucher";

    // Approved with voucher lines, but the client never takes the
    // cancellation's confirmation: the card stays, counted, and the operator
    // reads why (the client may still undo the cancellation).
    enviadas.clear();
    espera.aoEsperar = [this] {
        const QString req = raiz.req(QStringLiteral("IntPos.001"));
        if (!QFileInfo::exists(req)) return;
        const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
        if (!texto.startsWith(QStringLiteral("000-000 = CNC"))) return;
        enviadas << texto;
        QFile::remove(req);
        escrever(raiz.resp(QStringLiteral("IntPos.STS")), "000-000 = STS\r\n");
        escrever(raiz.resp(QStringLiteral("IntPos.001")),
                 crlf(QStringLiteral("000-000 = CNC\n001-000 = 1\n009-000 = 0\n027-000 = \"FC\"\n028-000 = 4\n"
                                     "999-999 = 0")
                          .split(QLatin1Char('\n'))));
    };
    EXPECT_FALSE(cartao->cancelarCartao(QStringLiteral("1"), op, cli));
    EXPECT_EQ(cartao->cartoes.Count(), 1);
    EXPECT_EQ(cartao->valor, Currency::deTexto(u"10"));
    EXPECT_EQ(op, QStringLiteral("O módulo TEF não tomou a confirmação do cancelamento e o desfaz: o cartão não foi "
                                 "cancelado.\rO cartão continua no pagamento."));
    EXPECT_EQ(enviadas.size(), 1);
    QFile::remove(raiz.req(QStringLiteral("IntPos.001")));

    // With voucher lines it leaves the tender and is confirmed.
    enviadas.clear();
    clienteAtivo([](const QString& req, const QString& id) {
        return req.startsWith(QStringLiteral("000-000 = CNC"))
                   ? QStringLiteral("000-000 = CNC\n001-000 = ") + id +
                         QStringLiteral("\n009-000 = 0\n027-000 = \"FC\"\n028-000 = 4\n030-000 = CANCELADA\n999-999 = 0")
                   : QString();
    });
    EXPECT_TRUE(cartao->cancelarCartao(QStringLiteral("1"), op, cli));
    EXPECT_TRUE(cartao->cartoes.isEmpty());
    EXPECT_TRUE(cartao->valor.eZero());
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_EQ(enviadas[1], QStringLiteral("000-000 = CNF\n001-000 = 1\n010-000 = REDECARD\n027-000 = FC\n999-999 = 0\n"));

    // Two unconfirmed cards of one identifier: both undone, none skipped.
    enviadas.clear();
    novo("2", false, "5");
    novo("2", false, "7");
    novo("4", false, "1");
    EXPECT_TRUE(cartao->cancelarCartao(QStringLiteral("2"), op, cli));
    EXPECT_EQ(enviadas.size(), 2);
    ASSERT_EQ(cartao->cartoes.Count(), 1);
    EXPECT_EQ(cartao->cartoes[0]->identificacao, QStringLiteral("4"));
    EXPECT_EQ(cartao->valor, Currency::deTexto(u"1"));

    // No client: the card stays and the operator reads why.
    espera.aoEsperar = nullptr;
    QFile::remove(raiz.req(QStringLiteral("IntPos.001")));
    EXPECT_FALSE(cartao->cancelarCartao(QStringLiteral("4"), op, cli));
    EXPECT_EQ(op, QStringLiteral("Módulo TEF não está ativo!"));
    EXPECT_EQ(cartao->cartoes.Count(), 1);
}

// A cancellation response the till cannot read, or does not accept, is not
// confirmed: the card stays in the tender, no second CNF goes, the operator
// reads why, nothing is thrown to the screen that asked, and the card keeps
// no reference (027) of the refused reply.
// A Banese card always carries the identification 1111, and the TEF Dial
// numbers come round to 1111: cancelling the TEF Dial card 1111 also took
// the Banese card, sending it to the TEF Dial client (an NCN for a card that
// client never charged) and dropping it from the tender while the Banese
// module keeps it charged. The TEF Dial cancellation takes only its own
// cards; the Banese card is undone by its module.
TEST_F(TefDialVirtual, CancelamentoDoCartao1111NaoLevaOCartaoBanese) {
    for (const bool confirmado : {true, false}) {
        SCOPED_TRACE(confirmado ? "TEF Dial confirmado (CNC)" : "TEF Dial por confirmar (NCN)");
        novaLinha();
        auto banese = std::make_unique<TCartao>();
        banese->identificacao = QStringLiteral("1111");
        banese->nomeRede = QStringLiteral("BANESECARD");
        banese->nomeCartaoSistema = QStringLiteral("BANESECARD");
        banese->tpIntegra = 1;
        banese->doModuloBanese = true;
        banese->valor = *Currency::deTexto(u"30");
        auto dial = std::make_unique<TCartao>();
        dial->identificacao = QStringLiteral("1111");
        dial->nomeRede = QStringLiteral("REDECARD");
        dial->nomeCartaoSistema = QStringLiteral("REDECARD");
        dial->tpIntegra = 1;
        dial->confirmado = confirmado;
        dial->valor = *Currency::deTexto(u"10");
        cartao->valor = banese->valor + dial->valor;
        cartao->cartoes.Add(std::move(banese));
        cartao->cartoes.Add(std::move(dial));
        clienteAtivo([](const QString& req, const QString& id) {
            return req.startsWith(QStringLiteral("000-000 = CNC"))
                       ? QStringLiteral("000-000 = CNC\n001-000 = ") + id +
                             QStringLiteral("\n009-000 = 0\n027-000 = \"FC\"\n028-000 = 4\n030-000 = CANCELADA\n"
                                            "999-999 = 0")
                       : QString();
        });
        QString op, cli;
        EXPECT_TRUE(cartao->cancelarCartao(QStringLiteral("1111"), op, cli)) << op.toStdString();
        EXPECT_EQ(cartao->cartoes.Count(), 1);
        if (cartao->cartoes.Count() == 1) {
            EXPECT_EQ(cartao->cartoes[0]->nomeRede, QStringLiteral("BANESECARD"));
        }
        EXPECT_EQ(cartao->valor, *Currency::deTexto(u"30"));
        for (const QString& r : std::as_const(enviadas))
            EXPECT_FALSE(r.contains(QStringLiteral("BANESECARD"))) << r.toStdString();
        EXPECT_FALSE(enviadas.isEmpty());
    }
    // The Banese card alone (the payment screen's giving up walks every TEF
    // card): nothing goes to the TEF Dial client, the card stays, counted,
    // and the operator reads where it is undone (it was "CANCELADA A
    // TRANSAÇÃO ... Rede: BANESECARD" with the card gone from the payment and
    // still charged by the Banese module).
    novaLinha();
    auto banese = std::make_unique<TCartao>();
    banese->identificacao = QStringLiteral("1111");
    banese->nomeRede = QStringLiteral("BANESECARD");
    banese->nomeCartaoSistema = QStringLiteral("BANESECARD");
    banese->tpIntegra = 1;
    banese->doModuloBanese = true;
    banese->valor = *Currency::deTexto(u"30");
    cartao->valor = banese->valor;
    cartao->cartoes.Add(std::move(banese));
    clienteAtivo([](const QString&, const QString&) { return QString(); });
    QString op, cli;
    EXPECT_FALSE(cartao->cancelarCartao(QStringLiteral("1111"), op, cli));
    EXPECT_EQ(cartao->cartoes.Count(), 1);
    EXPECT_EQ(cartao->valor, *Currency::deTexto(u"30"));
    EXPECT_TRUE(enviadas.isEmpty());
    EXPECT_EQ(op, QStringLiteral("O cartão Banese não é cancelado pelo TEF: cancele-o pelo módulo do Banese. O cartão "
                                 "continua no pagamento."));
}

TEST_F(TefDialVirtual, CancelamentoComRespostaIlegivelMantemOCartao) {
    const QString ilegivel = QStringLiteral("A resposta do cancelamento não pôde ser lida e o cancelamento não foi "
                                            "confirmado: o cartão continua no pagamento.\rMotivo: ");
    struct Caso {
        const char* corpo;
        QString mensagem;   // what the operator reads begins with it
    };
    const Caso casos[] = {
        {"009-000 = 0\n028-000 = x", ilegivel},
        {"009-000 = 0\n028-000 = -4", ilegivel},
        {"009-000 = 0\n+28-000 = 4", ilegivel},
        {"009-000 = 0\n028-000 = 4\n999-999 = 0", ilegivel},
        {"009-000 = 0\n027-000 = \"FX\"\n028-000 = x", ilegivel},
        {"009-000 = 5\n027-000 = \"FX\"\n028-000 = 1\n030-000 = NEGADA", QStringLiteral("NEGADA")},
        {"009-000 = 0\n027-000 = \"FX\"\n028-000 = 0",
         QStringLiteral("O cancelamento foi aprovado sem comprovante e não foi confirmado")},
    };
    for (const Caso& caso : casos) {
        const char* corpo = caso.corpo;
        SCOPED_TRACE(corpo);
        const bool semFim = QByteArray(corpo).contains("999-999");
        cartao = std::make_unique<TPagamentoEmCartao>(&banco->conexao());
        auto c = std::make_unique<TCartao>();
        c->identificacao = QStringLiteral("1");
        c->confirmado = true;
        c->nomeRede = QStringLiteral("REDECARD");
        c->valor = *Currency::deTexto(u"10");
        cartao->valor = c->valor;
        cartao->cartoes.Add(std::move(c));
        enviadas.clear();
        const QString resto = QLatin1String(corpo);
        clienteAtivo([resto, semFim](const QString& req, const QString& id) {
            if (!req.startsWith(QStringLiteral("000-000 = CNC"))) return QString();
            // The last case is cut before its final line.
            const QString r = QStringLiteral("000-000 = CNC\n001-000 = ") + id + QLatin1Char('\n') + resto;
            return semFim ? r.left(r.indexOf(QStringLiteral("\n999-999"))) : r + QStringLiteral("\n999-999 = 0");
        });
        QString op, cli;
        EXPECT_FALSE(cartao->cancelarCartao(QStringLiteral("1"), op, cli));
        EXPECT_EQ(cartao->cartoes.Count(), 1);
        EXPECT_EQ(cartao->valor, Currency::deTexto(u"10"));
        EXPECT_EQ(enviadas.size(), 1) << "only the CNC";
        EXPECT_TRUE(op.startsWith(caso.mensagem)) << op.toStdString();
        ASSERT_EQ(cartao->cartoes.Count(), 1);
        EXPECT_TRUE(cartao->cartoes[0]->finalizacaoCancelamento.isEmpty())
            << cartao->cartoes[0]->finalizacaoCancelamento.toStdString();
    }
}

TEST_F(TefDialVirtual, RespostaQueNuncaVemTemLimite) {
    espera.limite = 30000;
    QString op, cli;
    int linhas = 0;
    EXPECT_FALSE(cartao->pagamentoAutorizado(QStringLiteral("5"), op, cli, linhas, 1));
    EXPECT_EQ(op, QStringLiteral("O módulo TEF não respondeu. A transação não foi concluída."));
    EXPECT_EQ(espera.tempo, 30000);
    EXPECT_EQ(espera.pausas, 20);
}

// The program's waiter keeps the windows painting and gives up on Esc.
class JanelaContaPinturas : public QWidget {
public:
    int pinturas = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++pinturas;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

TEST(EsperaTefTela, JanelaRepintaEEscDesiste) {
    RaizTef raiz;
    BancoDeTeste banco(db::Motor::SQLite);
    TEsperaTefTela espera(0.01, 600000);
    EsperaInstalada instalada(&espera);
    TPagamentoEmCartao cartao(&banco.conexao());
    JanelaContaPinturas janela;
    janela.resize(100, 100);
    janela.show();
    QTimer repintar;
    QObject::connect(&repintar, &QTimer::timeout, &janela, [&] { janela.update(); });
    repintar.start(5);
    QTimer::singleShot(400, [&] {
        if (QDialog* d = espera.janela()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &esc);
        }
    });
    const int antes = janela.pinturas;
    QString op, cli;
    int linhas = 0;
    EXPECT_FALSE(cartao.pagamentoAutorizado(QStringLiteral("5"), op, cli, linhas, 1));
    EXPECT_EQ(op, QStringLiteral("O módulo TEF não respondeu. A transação não foi concluída."));
    EXPECT_GT(janela.pinturas, antes + 3);
    ASSERT_NE(espera.janela(), nullptr);
    EXPECT_FALSE(espera.janela()->isVisible());
}

}  // namespace

} // namespace arquivo_TefDialTest
