// The store when the database makes it wait: a server that does not answer
// within the command time-out, another till's lock on each kind of row the
// store writes, four tills storing one pre-sale at once. Every wait is
// bounded, nothing is stored by the loser, the operator reads our words with
// the launch number, and F2 again stores the sale once.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/LogDoPrograma.h"
#include "tests/fixtures/ProcessoCongelado.h"
#include "tests/fixtures/ServidorPostgresProprio.h"
#include "tests/sale/CenarioGravacao.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GravacaoEsperasTest {

using namespace cenario_gravacao;

namespace {

const char* const FILHO_STRING = "KELV_FILHO_PREVENDA";       // the connection string of the database
const char* const FILHO_LARGADA = "KELV_FILHO_LARGADA";       // the file whose creation starts the store
const char* const FILHO_PREVENDA = "KELV_FILHO_NUMERO";       // the pre-sale's number
const char* const FILHO_SEM_BAIXA = "KELV_FILHO_SEM_BAIXA";   // set: the store leaves the pre-sale unwritten

QString u(const char* texto) { return QString::fromUtf8(texto); }

class GravacaoEsperas : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepararBase(conexao());
    }

    std::unique_ptr<db::Conexao> abrirCaixa(int tempoDeComando, int esperaPorBloqueio) {
        return banco().conexaoDeCaixa(tempoDeComando, esperaPorBloqueio);
    }
    qint64 contar(const char* tabela) {
        return numero(conexao(), QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela)));
    }
    QStringList textos() const {
        QStringList r;
        for (const ui::Mensagem& m : roteiro.mostradas()) r << m.texto;
        return r;
    }

    ui::RoteiroAtivo roteiro;
};

// The server stops answering under the store (a trigger sleeps on the item
// rows): the store ends within the command time-out with our message and
// the number, nothing stored; F2 again, with the server answering, stores
// the sale once.
TEST_P(GravacaoEsperas, ServidorQueNaoRespondeTerminaNoTempoDeComando) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite espera só o seu busy time-out";
    conexao().executar(QStringLiteral("CREATE FUNCTION kelv_dorme() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                      "BEGIN PERFORM pg_sleep(20); RETURN NEW; END $$"));
    conexao().executar(QStringLiteral("CREATE TRIGGER dorme BEFORE INSERT ON IteLcto FOR EACH ROW "
                                      "EXECUTE FUNCTION kelv_dorme()"));
    auto c = abrirCaixa(800, 30000);
    TRegistroDeEventos registro(*c);
    Venda venda(*c);
    TGravacaoVenda g(*c, &registro);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(textos(), QStringList{u("Não foi possível salvar o lançamento de número: 001001. Motivo: O banco de "
                                      "dados não respondeu a tempo. Tente novamente.")});
    EXPECT_FALSE(c->emTransacao());
    for (const char* tabela : {"Lancto", "IteLcto", "Caixa", "LogEventos"}) EXPECT_EQ(contar(tabela), 0) << tabela;
    EXPECT_EQ(numero(conexao(), QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL);

    conexao().executar(QStringLiteral("DROP TRIGGER dorme ON IteLcto"));
    roteiro.roteiro().mostradas.clear();
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento from Lancto")), QStringList{QStringLiteral("001001")});
    EXPECT_EQ(contar("IteLcto"), 3);
}

// Another till holds a row the store must write: the product's stock, the
// batch's balance, the counter (on SQLite the database's write lock). The
// store gives up after the lock time-out, says so with the number, writes
// nothing; once the other till lets go, F2 stores the sale once. On
// PostgreSQL the stock and batch updates are sent without waiting: their
// failure is found at the next statement.
TEST_P(GravacaoEsperas, BloqueioDeOutroCaixaEmCadaLinhaEContadoComoTal) {
    const bool pg = GetParam() == db::Motor::PostgreSQL;
    struct Caso {
        const char* linha;
        const char* trava;
    };
    const std::vector<Caso> casos =
        pg ? std::vector<Caso>{{"produto", "select nrQtdReal from Produto where cdProduto = 202 for update"},
                               {"lote", "select nrQtd from IteLote where nrLote = 'LC' for update"},
                               {"contador", "select nrPedidos from Sequencial for update"}}
           : std::vector<Caso>{{"banco", "update Produto set nrQtdReal = nrQtdReal where cdProduto = 202"}};
    auto c = abrirCaixa(0, 500);
    auto outro = banco().novaConexao(QStringLiteral("OutroCaixa"));
    TRegistroDeEventos registro(*c);
    int vendas = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linha);
        roteiro.roteiro().mostradas.clear();
        outro->iniciarTransacao();
        db::Query trava(*outro);
        trava.setSQL(QString::fromLatin1(caso.trava));
        if (pg) {
            trava.open();
            trava.close();
        } else {
            trava.execSQL();
        }
        Venda venda(*c);
        TGravacaoVenda g(*c, &registro);
        EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
        const QString numeroDaVenda = QStringLiteral("%1").arg(CONTADOR_INICIAL + vendas + 1, 6, 10, QLatin1Char('0'));
        EXPECT_EQ(textos(), QStringList{u("Não foi possível salvar o lançamento de número: ") + numeroDaVenda +
                                        u(". Motivo: O banco de dados está ocupado por outro caixa. Tente novamente.")});
        EXPECT_FALSE(c->emTransacao());
        outro->desfazerTransacao();
        EXPECT_EQ(contar("Lancto"), vendas);
        EXPECT_EQ(contar("IteLcto"), vendas * 3);

        roteiro.roteiro().mostradas.clear();
        EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(g.numeroDaNota, numeroDaVenda);
        ++vendas;
        EXPECT_EQ(contar("Lancto"), vendas);
    }
    EXPECT_DOUBLE_EQ(real(conexao(), QStringLiteral("select nrQtdReal from Produto where cdProduto = 202")),
                     ESTOQUE_INICIAL - vendas * QTD_202);
    EXPECT_DOUBLE_EQ(real(conexao(), QStringLiteral("select nrQtd from IteLote where nrLote = 'LC'")),
                     ESTOQUE_INICIAL - vendas * QTD_201);
}

// Four tills (processes of their own) store the same pre-sale at once: one
// stores it, the three others write nothing and are told that the pre-sale
// was invoiced already; no key of the winner's rows is ever in their way.
// So under each setting: the pre-sale marked in use by the load or not, and
// the store that writes the pre-sale off or leaves it as it was
// (prevendasSemBaixa, where the winner's launch under the pre-sale's number
// is what the others find).
TEST_P(GravacaoEsperas, QuatroCaixasNaMesmaPrevendaUmGravaOsOutrosSabemPorque) {
    conexao().executar(QStringLiteral("update Pessoa set dsAtivo = 'S' where cdPessoa = 5"));
    const QString pastaDosFilhos = banco().pasta() + QStringLiteral("/filhos");
    QDir().mkpath(pastaDosFilhos);
    struct Caso {
        const char* emUso;
        bool semBaixa;
    };
    // One round each (three of the first, two of the last).
    const Caso casos[] = {{"S", false}, {"S", false}, {"S", false}, {"N", false},
                          {"S", true},  {"N", true},  {"N", true}};
    int prevenda = 120;
    int vendas = 0;
    for (const Caso& caso : casos) {
        ++prevenda;
        SCOPED_TRACE(QStringLiteral("pré-venda %1: em uso %2, sem baixa %3")
                         .arg(prevenda)
                         .arg(QLatin1String(caso.emUso))
                         .arg(caso.semBaixa)
                         .toStdString());
        const QString exibido = QStringLiteral("%1").arg(prevenda, 6, 10, QLatin1Char('0'));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dtEmissao, vlValor, "
                                "dsImpresso, dsEmUso, tipoPedido) values (%1, 7, 5, '2030-01-01', 8, 'N', '%2', 'P')")
                     .arg(prevenda)
                     .arg(QLatin1String(caso.emUso)));
        const QString largada = pastaDosFilhos + QStringLiteral("/largada%1").arg(prevenda);
        std::vector<std::unique_ptr<QProcess>> caixas;
        for (int k = 1; k <= 4; ++k) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(FILHO_STRING), banco().stringConexao());
            env.insert(QLatin1String(FILHO_LARGADA), largada);
            env.insert(QLatin1String(FILHO_PREVENDA), exibido);
            if (caso.semBaixa) env.insert(QLatin1String(FILHO_SEM_BAIXA), QStringLiteral("1"));
            env.insert(QStringLiteral("TMPDIR"), pastaDosFilhos);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=PrevendaDisputadaFilho.Grava"), QStringLiteral("--gtest_color=no")});
            caixas.push_back(std::move(p));
        }
        // Every till connected and its sale bound before the start: each
        // says so with a file of its own beside the start's.
        QDeadlineTimer prontos(120000);
        const auto quantosProntos = [&] {
            return QDir(pastaDosFilhos)
                .entryList({QFileInfo(largada).fileName() + QStringLiteral(".pronto.*")}, QDir::Files)
                .size();
        };
        while (quantosProntos() < 4 && !prontos.hasExpired()) QThread::msleep(10);
        ASSERT_EQ(quantosProntos(), 4) << "os caixas não ficaram prontos";
        {
            QFile f(largada);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        int gravadas = 0;
        QStringList motivos;
        for (auto& p : caixas) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString saida = QString::fromUtf8(p->readAll());
            ASSERT_EQ(p->exitCode(), 0) << saida.toStdString();
            gravadas += int(saida.count(QStringLiteral("GRAVADA ")));
            for (const QString& linha : saida.split(QLatin1Char('\n')))
                if (linha.startsWith(QStringLiteral("MOTIVO "))) motivos << linha.mid(7).trimmed();
        }
        EXPECT_EQ(gravadas, 1);
        ++vendas;
        const QString perdeu = u("Não foi possível salvar o lançamento de número: ") + exibido +
                               u(". Motivo: A pré-venda de número: ") + exibido +
                               u(", já fora faturada anteriormente.");
        EXPECT_EQ(motivos, QStringList(3, perdeu));
        EXPECT_EQ(numero(conexao(), QStringLiteral("select count(*) from Lancto where dsLancamento = '%1'").arg(exibido)), 1);
        EXPECT_EQ(numero(conexao(), QStringLiteral("select count(*) from IteLcto where dsLancamento = '%1'").arg(exibido)), 3);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsImpresso, dsLancamento_1 from Orcamento where nrOrcamento = %1")
                                        .arg(prevenda)),
                  QStringList{caso.semBaixa ? QStringLiteral("N|null") : QStringLiteral("S|") + exibido});
    }
    EXPECT_EQ(contar("Lancto"), vendas);
    EXPECT_DOUBLE_EQ(real(conexao(), QStringLiteral("select nrQtdReal from Produto where cdProduto = 202")),
                     ESTOQUE_INICIAL - vendas * QTD_202);
}

// The till's connection dropped while it stood idle, and the event-log row
// of its reopening loses the connection again (the first such row ends its
// own session). The store opens the connection once more and stores the
// sale at the first F2; the lost row is told in the program's log.
TEST_P(GravacaoEsperas, ReaberturaQueCaiNoProprioRegistroNaoCustaOutroF2) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite não perde a conexão";
    conexao().executar(QStringLiteral("CREATE SEQUENCE kelv_quedas"));
    conexao().executar(QStringLiteral(
        "CREATE FUNCTION kelv_derruba() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF nextval('kelv_quedas') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
        "RETURN NEW; END $$"));
    conexao().executar(QStringLiteral("CREATE TRIGGER derruba BEFORE INSERT ON LogEventos FOR EACH ROW "
                                      "EXECUTE FUNCTION kelv_derruba()"));
    auto c = abrirCaixa(0, 30000);
    registrarReaberturasNoLog(*c);
    db::Query pid(*c);
    pid.setSQL(QStringLiteral("select pg_backend_pid()"));
    pid.open();
    const int processo = pid.campo(0).asInteger();
    pid.close();
    db::Query fim(conexao());
    fim.setSQL(QStringLiteral("select pg_terminate_backend(:pid)"));
    fim.param(QStringLiteral("pid"), processo);
    fim.open();
    fim.close();

    LogDoPrograma log;
    TRegistroDeEventos registro(*c);
    Venda venda(*c);
    TGravacaoVenda g(*c, &registro);
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.texto().contains(QStringLiteral("reaberta, mas o registro da reabertura falhou: ")))
        << log.texto().toStdString();
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento from Lancto")), QStringList{QStringLiteral("001001")});
    EXPECT_EQ(numero(conexao(), QStringLiteral("select count(*) from LogEventos where dsLancamento = '001001'")), 1);
    EXPECT_EQ(numero(conexao(), QStringLiteral("select count(*) from LogEventos where dsEvento = '%1'")
                                    .arg(textoConexaoReaberta())),
              1);
}

INSTANCIAR_EM_CADA_BANCO(GravacaoEsperas);

// The till's backend on a cluster of the test's own: its process is
// stopped from the test.
class BackendCongelado : public ComServidorPostgresProprio<GravacaoEsperas> {};

// The till's backend process stops under the store (SIGSTOP, while the
// item insert waits on a lock the test holds): the server's own
// statement_timeout runs inside that process and never fires, and TCP
// keepalive is answered by the kernel. The store ends all the same within
// the command time-out and a margin, with our message and the number,
// nothing stored; once the process resumes, F2 again stores the sale once.
TEST_P(BackendCongelado, StoreTerminaNoTempoDeComandoEF2GravaUmaVez) {
    conexao().executar(QStringLiteral("CREATE FUNCTION kelv_espera() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                      "BEGIN PERFORM pg_advisory_xact_lock(4747); RETURN NEW; END $$"));
    conexao().executar(QStringLiteral("CREATE TRIGGER espera BEFORE INSERT ON IteLcto FOR EACH ROW "
                                      "EXECUTE FUNCTION kelv_espera()"));
    const int tempoDeComando = 2500;
    auto c = abrirCaixa(tempoDeComando, 30000);
    db::Query pid(*c);
    pid.setSQL(QStringLiteral("select pg_backend_pid()"));
    pid.open();
    const pid_t processo = pid.campo(0).asInteger();
    pid.close();
    conexao().executar(QStringLiteral("select pg_advisory_lock(4747)"));

    TRegistroDeEventos registro(*c);
    Venda venda(*c);
    TGravacaoVenda g(*c, &registro);
    QElapsedTimer relogio;
    {
        // Stopped once the store waits on the lock (well before the time-out).
        ProcessoCongelado congelado(processo, 1000, 20000);
        relogio.start();
        EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
        const qint64 passou = relogio.elapsed();
        EXPECT_TRUE(congelado.foiParado());
        EXPECT_GE(passou, tempoDeComando);
        EXPECT_LT(passou, tempoDeComando + 2000);
        conexao().executar(QStringLiteral("select pg_advisory_unlock(4747)"));
    }
    EXPECT_EQ(textos(), QStringList{u("Não foi possível salvar o lançamento de número: 001001. Motivo: O banco de "
                                      "dados não respondeu a tempo. Tente novamente.")});
    EXPECT_FALSE(c->emTransacao());
    EXPECT_TRUE(c->cortadaPorTempo());
    // The resumed backend finds its connection cut and rolls back.
    for (const char* tabela : {"Lancto", "IteLcto", "Caixa", "LogEventos"}) EXPECT_EQ(contar(tabela), 0) << tabela;
    EXPECT_EQ(numero(conexao(), QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL);

    roteiro.roteiro().mostradas.clear();
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(c->cortadaPorTempo());
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento from Lancto")), QStringList{QStringLiteral("001001")});
    EXPECT_EQ(contar("IteLcto"), 3);
    EXPECT_EQ(numero(conexao(), QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL + 1);
    EXPECT_EQ(numero(conexao(), QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(processo)), 0);
}

// The backend stops with the COMMIT in its socket (stopped just before the
// COMMIT is sent): the client cuts the connection past the command
// time-out, and the COMMIT's fate is unknown (the resumed backend still
// reads and runs it). The look-up on a reopened connection waits on the
// stopped store's key within the command time-out and tells that it could
// not confirm; once the backend resumes, F2 finds the sale stored by it and
// stores nothing more.
TEST_P(BackendCongelado, CommitSemRespostaNaoGravaDuasVezes) {
    const int tempoDeComando = 2000;
    auto c = abrirCaixa(tempoDeComando, 30000);
    db::Query pid(*c);
    pid.setSQL(QStringLiteral("select pg_backend_pid()"));
    pid.open();
    const pid_t processo = pid.campo(0).asInteger();
    pid.close();

    TRegistroDeEventos registro(*c);
    Venda venda(*c);
    TGravacaoVenda g(*c, &registro);
    std::unique_ptr<ProcessoCongelado> congelado;
    g.antesDaConfirmacao = [&](const TLancamentoReservado&) {
        congelado = std::make_unique<ProcessoCongelado>(processo, 0, 20000);
        congelado->esperarParada();
    };
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_LT(relogio.elapsed(), 2 * tempoDeComando + 3000);
    ASSERT_TRUE(congelado && congelado->foiParado());
    EXPECT_EQ(textos(), QStringList{u("Não foi possível confirmar se o lançamento 001001 foi gravado. Verifique a "
                                      "conexão e tente novamente.")});
    congelado->retomar();
    g.antesDaConfirmacao = nullptr;
    // The resumed backend runs the COMMIT it had read.
    QDeadlineTimer prazoDoCommit(60000);
    while (contar("Lancto") == 0 && !prazoDoCommit.hasExpired()) QThread::msleep(20);

    roteiro.roteiro().mostradas.clear();
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g.numeroDaNota, QStringLiteral("001001"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento from Lancto")), QStringList{QStringLiteral("001001")});
    EXPECT_EQ(contar("IteLcto"), 3);
    EXPECT_EQ(numero(conexao(), QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL + 1);
}

INSTANTIATE_TEST_SUITE_P(Bancos, BackendCongelado, ::testing::Values(db::Motor::PostgreSQL), nomeDoMotorNoTeste);

} // namespace

// One till of the pre-sale race, run only as a child process: binds its
// sale of the pre-sale, waits for the start and stores it.
TEST(PrevendaDisputadaFilho, Grava) {
    const QString stringConexao = qEnvironmentVariable(FILHO_STRING);
    if (stringConexao.isEmpty()) GTEST_SKIP() << "Só roda como processo filho de QuatroCaixasNaMesmaPrevenda.";
    db::Conexao c(QStringLiteral("CaixaDaPrevenda"));
    c.definirStringConexao(stringConexao);
    c.definirTempoLimite(10);   // as the till's main connection (the SQLite busy timeout)
    c.abrir();
    ui::RoteiroAtivo roteiro;
    Venda venda(c);
    TLista<TPrevenda> prevendas;
    auto p = TPrevenda::Novo();
    p->_numero = qEnvironmentVariable(FILHO_PREVENDA);
    p->_codigoCliente = 5;
    prevendas.Add(std::move(p));
    venda.v.listaDePrevendas = &prevendas;
    venda.v.prevendasSemBaixa = !qEnvironmentVariable(FILHO_SEM_BAIXA).isEmpty();
    TGravacaoVenda g(c, nullptr);
    const QString largada = qEnvironmentVariable(FILHO_LARGADA);
    {
        QFile pronto(largada + QStringLiteral(".pronto.%1").arg(QCoreApplication::applicationPid()));
        ASSERT_TRUE(pronto.open(QIODevice::WriteOnly));
    }
    QDeadlineTimer prazo(120000);
    while (!QFile::exists(largada) && !prazo.hasExpired()) QThread::msleep(5);
    ASSERT_TRUE(QFile::exists(largada));
    if (g.salvarNotaFiscal_Fase2(venda.v)) std::printf("GRAVADA %s\n", qPrintable(g.numeroDaNota));
    for (const ui::Mensagem& m : roteiro.mostradas()) std::printf("MOTIVO %s\n", m.texto.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace arquivo_GravacaoEsperasTest
