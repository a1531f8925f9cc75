// Every wait on the database is bounded, and a wait that ran out is told in
// our words: the command time-out, the lock time-out (also when a write sent
// without waiting finds the lock), TCP keepalive on the connection.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/ProcessoCongelado.h"
#include "tests/fixtures/ServidorPostgresProprio.h"

#include <QElapsedTimer>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EsperasLimitadasTest {

using db::Motor;

namespace {

// The engines' codes of a lock wait and of a command time-out, and what the
// operator reads for them; any other failure keeps the engine's text.
TEST(FalhaDoMotor, EsperasEsgotadasEmNossasPalavras) {
    const struct {
        Motor motor;
        const char* codigo;
        bool bloqueio;
        bool tempo;
    } casos[] = {
        {Motor::PostgreSQL, "55P03", true, false},  {Motor::PostgreSQL, "57014", false, true},
        {Motor::PostgreSQL, "23505", false, false}, {Motor::PostgreSQL, "", false, false},
        {Motor::SQLServer, "1222", true, false},    {Motor::SQLServer, "HYT00", false, true},
        {Motor::SQLServer, "2627", false, false},   {Motor::SQLite, "5", true, false},
        {Motor::SQLite, "517", true, false},        {Motor::SQLite, "19", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        const QSqlError erro(QStringLiteral("QPSQL: Unable to create query"), QStringLiteral("texto do motor"),
                             QSqlError::StatementError, QString::fromLatin1(c.codigo));
        const db::ErroBanco e = db::ErroBanco::doMotor(c.motor, erro);
        EXPECT_EQ(e.esperaPorBloqueio(), c.bloqueio);
        EXPECT_EQ(e.tempoEsgotado(), c.tempo);
        const QString esperado = c.bloqueio ? QStringLiteral("O banco de dados está ocupado por outro caixa. Tente novamente.")
                                 : c.tempo  ? QStringLiteral("O banco de dados não respondeu a tempo. Tente novamente.")
                                            : erro.text();
        EXPECT_EQ(mensagemDe(e), esperado);
    }
}

// The texts that bound the waits on each engine: PostgreSQL's statement
// time-out and keepalive, SQL Server's ODBC time-outs (its statements take
// the query time-out each), SQLite's busy time-out.
TEST(FalhaDoMotor, TextosQueLimitamAsEsperas) {
    EXPECT_EQ(db::criarDialeto(Motor::PostgreSQL)->sqlTempoDeComando(90000), QStringLiteral("SET statement_timeout = 90000"));
    EXPECT_TRUE(db::criarDialeto(Motor::SQLServer)->sqlTempoDeComando(90000).isEmpty());
    EXPECT_TRUE(db::criarDialeto(Motor::SQLite)->sqlTempoDeComando(90000).isEmpty());
    EXPECT_EQ(db::criarDialeto(Motor::SQLServer)->sqlEsperaPorBloqueio(30000), QStringLiteral("SET LOCK_TIMEOUT 30000"));

    EXPECT_EQ(db::opcoesDeConexao(Motor::SQLServer, 10, 90000),
              QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=90"));
    // A part of a second is a whole one: never 0, which ODBC reads as no limit.
    EXPECT_EQ(db::opcoesDeConexao(Motor::SQLServer, 10, 200),
              QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=1"));
    EXPECT_EQ(db::opcoesDeConexao(Motor::SQLServer, 10, 0), QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
    EXPECT_EQ(db::opcoesDeConexao(Motor::SQLite, 10, 90000), QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    const QString pg = db::opcoesDeConexao(Motor::PostgreSQL, 10, 90000);
    EXPECT_TRUE(pg.startsWith(QStringLiteral("connect_timeout=10;keepalives=1;"))) << pg.toStdString();
}

class EsperasLimitadas : public TesteEmBanco {
protected:
    std::unique_ptr<db::Conexao> abrirCaixa(int tempoDeComando, int esperaPorBloqueio) {
        return banco().conexaoDeCaixa(tempoDeComando, esperaPorBloqueio);
    }
};

// A statement that runs past the command time-out is cancelled by the server
// within it and told in our words; the connection goes on working.
TEST_P(EsperasLimitadas, ComandoAlemDoTempoECanceladoEContado) {
    if (GetParam() != Motor::PostgreSQL) GTEST_SKIP() << "SQLite espera só o seu busy time-out";
    auto c = abrirCaixa(400, 30000);
    db::Query q(*c);
    q.setSQL(QStringLiteral("SHOW statement_timeout"));
    q.open();
    EXPECT_EQ(q.campo(0).asString(), QStringLiteral("400ms"));
    q.close();

    QElapsedTimer relogio;
    relogio.start();
    try {
        q.setSQL(QStringLiteral("select pg_sleep(5)"));
        q.open();
        FAIL() << "o comando não foi cancelado";
    } catch (const db::ErroBanco& e) {
        EXPECT_TRUE(e.tempoEsgotado());
        EXPECT_EQ(mensagemDe(e), QStringLiteral("O banco de dados não respondeu a tempo. Tente novamente."));
    }
    EXPECT_LT(relogio.elapsed(), 3000);
    q.setSQL(QStringLiteral("select 7"));
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 7);
}

// A write sent without waiting that finds another till's lock: its failure
// surfaces at the next statement (a new text being prepared, or a kept one
// run), and is the lock wait all the same.
TEST_P(EsperasLimitadas, EscritaSemEsperarQueAchaOBloqueioEContadaComoTal) {
    conexao().executar(QStringLiteral("create table Estoque (id integer primary key, qtd integer)"));
    conexao().executar(QStringLiteral("insert into Estoque values (1, 10)"));
    auto outro = banco().novaConexao(QStringLiteral("OutroCaixa"));
    auto c = abrirCaixa(0, 300);
    // A kept statement, prepared before the lock is taken.
    db::Query mantida(*c);
    mantida.setSQL(QStringLiteral("select qtd from Estoque where id = 1"));
    mantida.open();
    mantida.close();
    for (const bool textoNovo : {true, false}) {
        SCOPED_TRACE(textoNovo ? "texto novo" : "texto mantido");
        outro->iniciarTransacao();
        outro->executar(QStringLiteral("update Estoque set qtd = qtd - 1 where id = 1"));
        try {
            // (SQLite takes its write lock at BEGIN, and waits there.)
            c->iniciarTransacao();
            db::Query escrita(*c);
            escrita.setSQL(QStringLiteral("update Estoque set qtd = qtd - 2 where id = 1"));
            escrita.enfileirar();
            if (textoNovo) {
                db::Query seguinte(*c);
                seguinte.setSQL(QStringLiteral("select count(*) from Estoque where qtd > :q"));
                seguinte.param(QStringLiteral("q"), 0);
                seguinte.open();
            } else {
                mantida.open();
            }
            ADD_FAILURE() << "a espera pelo bloqueio não foi contada";
        } catch (const db::ErroBanco& e) {
            EXPECT_TRUE(e.esperaPorBloqueio()) << mensagemDe(e).toStdString();
            EXPECT_EQ(mensagemDe(e), QStringLiteral("O banco de dados está ocupado por outro caixa. Tente novamente."));
        }
        mantida.close();
        c->desfazerTransacao();
        outro->desfazerTransacao();
    }
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select qtd from Estoque"));
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 10);
}

// The connection to PostgreSQL asks the system for keepalive probes: a
// server gone silent is noticed in about a minute.
TEST_P(EsperasLimitadas, ConexaoComKeepalive) {
    if (GetParam() != Motor::PostgreSQL) GTEST_SKIP() << "conexão por TCP só no PostgreSQL";
    auto c = abrirCaixa(0, 30000);
    const QVariant h = c->banco().driver()->handle();
    ASSERT_TRUE(h.isValid());
    PGconn* pg = *static_cast<PGconn* const*>(h.constData());
    ASSERT_NE(pg, nullptr);
    const int s = PQsocket(pg);
    ASSERT_GE(s, 0);
    int ligado = 0, ocioso = 0;
    socklen_t n = sizeof(int);
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &ligado, &n), 0);
    EXPECT_EQ(ligado, 1);
    n = sizeof(int);
    ASSERT_EQ(getsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &ocioso, &n), 0);
    EXPECT_EQ(ocioso, 30);
}

// Values sent as COPY data (kept out of a statement log) arrive as they
// were, whatever characters they hold; outside a transaction, or on another
// engine, the copy is refused.
TEST_P(EsperasLimitadas, CopiaSemRegistroLevaOsValoresComoSao) {
    auto c = abrirCaixa(0, 30000);
    if (GetParam() != Motor::PostgreSQL) {
        c->iniciarTransacao();
        EXPECT_THROW(c->copiarSemRegistro(QStringLiteral("t"), {{QStringLiteral("x")}}), db::ErroBanco);
        c->desfazerTransacao();
        return;
    }
    EXPECT_THROW(c->copiarSemRegistro(QStringLiteral("t"), {{QStringLiteral("x")}}), db::ErroBanco);
    const QStringList valores{QStringLiteral("a\\b"), QStringLiteral("tab\tlinha\nfim\r"), QStringLiteral("\\."),
                              QStringLiteral("ÇÃÕ éü ¿"), QString()};
    c->iniciarTransacao();
    c->executar(QStringLiteral("CREATE TEMP TABLE copia (n integer, v varchar(40)) ON COMMIT DROP"));
    QList<QStringList> linhas;
    for (int i = 0; i < valores.size(); ++i) linhas << QStringList{QString::number(i), valores[i]};
    c->copiarSemRegistro(QStringLiteral("copia"), linhas);
    db::Query q(*c);
    q.setSQL(QStringLiteral("select v from copia order by n"));
    q.open();
    QStringList lidos;
    for (; !q.eof(); q.next()) lidos << q.campo(0).asString();
    q.close();
    EXPECT_EQ(lidos, valores);
    // A refused copy is the transaction's failure, told as any other.
    EXPECT_THROW(c->copiarSemRegistro(QStringLiteral("copia"), {{QStringLiteral("não é número"), QStringLiteral("x")}}),
                 db::ErroBanco);
    c->desfazerTransacao();
}

int pidDoBackend(db::Conexao& c) {
    db::Query q(c);
    q.setSQL(QStringLiteral("select pg_backend_pid()"));
    q.open();
    return q.campo(0).asInteger();
}

// A server slow but alive keeps the connection: a statement a little under
// the command time-out runs to its end, one past it is cancelled by the
// server itself (before the client's own bound, which comes a margin
// later); either way the same backend goes on serving the connection.
TEST_P(EsperasLimitadas, ServidorLentoMasVivoNaoTemAConexaoCortada) {
    if (GetParam() != Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL tem o prazo do cliente";
    const struct {
        const char* sql;
        bool cancelado;
    } casos[] = {{"select pg_sleep(1.3)", false}, {"select pg_sleep(4)", true}};
    auto c = abrirCaixa(1500, 30000);
    const int processo = pidDoBackend(*c);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        for (const bool emTransacao : {false, true}) {
            SCOPED_TRACE(emTransacao ? "na transação" : "fora de transação");
            if (emTransacao) c->iniciarTransacao();
            db::Query q(*c);
            q.setSQL(QString::fromLatin1(caso.sql));
            bool cancelado = false;
            try {
                q.open();
                q.close();
            } catch (const db::ErroBanco& e) {
                cancelado = true;
                EXPECT_TRUE(e.tempoEsgotado());
                EXPECT_EQ(dynamic_cast<const db::ErroConexaoPerdida*>(&e), nullptr) << mensagemDe(e).toStdString();
            }
            EXPECT_EQ(cancelado, caso.cancelado);
            if (emTransacao) c->desfazerTransacao();
            EXPECT_FALSE(c->cortadaPorTempo());
            EXPECT_FALSE(c->caiu());
            EXPECT_EQ(pidDoBackend(*c), processo);
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(EsperasLimitadas);

// The connection's backend on a cluster of the test's own: its process is
// stopped from the test.
class BackendCongeladoNaConexao : public ComServidorPostgresProprio<EsperasLimitadas> {};

// A backend whose process stopped under a statement cannot cancel it (the
// server's statement_timeout runs in that process) and TCP keepalive is
// answered by the kernel: the client cuts the connection past the command
// time-out and a margin, and tells the time-out. A read is not run again on
// a reopened connection then; the next statement, once the process
// resumes, runs on a reopened connection.
TEST_P(BackendCongeladoNaConexao, ComandoSemRespostaCortaAConexaoNoTempo) {
    const int tempoDeComando = 1500;
    auto c = abrirCaixa(tempoDeComando, 30000);
    const int processo = pidDoBackend(*c);
    QElapsedTimer relogio;
    {
        ProcessoCongelado congelado(processo, 400, 20000);
        relogio.start();
        db::Query q(*c);
        q.setSQL(QStringLiteral("select pg_sleep(3)"));
        try {
            q.open();
            ADD_FAILURE() << "o comando terminou";
        } catch (const db::ErroConexaoPerdida& e) {
            EXPECT_TRUE(e.tempoEsgotado());
            EXPECT_EQ(mensagemDe(e), QStringLiteral("O banco de dados não respondeu a tempo. Tente novamente."));
        }
        const qint64 passou = relogio.elapsed();
        EXPECT_TRUE(congelado.foiParado());
        EXPECT_GE(passou, tempoDeComando);
        EXPECT_LT(passou, tempoDeComando + 1500);
    }
    EXPECT_TRUE(c->cortadaPorTempo());
    EXPECT_TRUE(c->caiu());
    EXPECT_NE(pidDoBackend(*c), processo);
    EXPECT_FALSE(c->cortadaPorTempo());
    EXPECT_FALSE(c->caiu());
}

// The copy that carries the new password (FrmAlteraSenha) talks to the
// server through libpq itself, not through a statement: with the backend's
// process stopped before it, it ends within the command time-out and its
// margin as any statement does, told as the server that did not answer.
TEST_P(BackendCongeladoNaConexao, CopiaSemRespostaCortaAConexaoNoTempo) {
    const int tempoDeComando = 1500;
    auto c = abrirCaixa(tempoDeComando, 30000);
    const int processo = pidDoBackend(*c);
    c->iniciarTransacao();
    c->executar(QStringLiteral("CREATE TEMP TABLE copia (v varchar(40)) ON COMMIT DROP"));
    QElapsedTimer relogio;
    {
        ProcessoCongelado congelado(processo, 0, 20000);
        ASSERT_TRUE(congelado.esperarParada());
        relogio.start();
        try {
            c->copiarSemRegistro(QStringLiteral("copia"), {{QStringLiteral("nova")}});
            ADD_FAILURE() << "a cópia terminou";
        } catch (const db::ErroConexaoPerdida& e) {
            EXPECT_TRUE(e.tempoEsgotado());
            EXPECT_EQ(mensagemDe(e), QStringLiteral("O banco de dados não respondeu a tempo. Tente novamente."));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "outra falha: " << mensagemDe(e).toStdString();
        }
        const qint64 passou = relogio.elapsed();
        EXPECT_GE(passou, tempoDeComando);
        EXPECT_LT(passou, tempoDeComando + 1500);
    }
    c->desfazerTransacao();
    EXPECT_NE(pidDoBackend(*c), processo);
}

INSTANTIATE_TEST_SUITE_P(Bancos, BackendCongeladoNaConexao, ::testing::Values(Motor::PostgreSQL), nomeDoMotorNoTeste);

} // namespace

} // namespace arquivo_EsperasLimitadasTest
