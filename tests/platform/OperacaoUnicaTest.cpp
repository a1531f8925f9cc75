// The mechanism every money write uses to be stored once (platform/db/
// OperacaoUnica): the key's row commits with the write, a second attempt
// fails on it, and the look-up after a lost answer ends the old session
// before it reads the key.

#include <gtest/gtest.h>

#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/fixtures/ProcessoCongelado.h"
#include "tests/fixtures/ServidorPostgresProprio.h"

#include <QElapsedTimer>
#include <QThread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_OperacaoUnicaTest {

namespace {

qint64 contar(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.campo(0).asLargeInt();
}

class OperacaoUnica : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conexao().executar(QStringLiteral("CREATE TABLE Venda54 (n INTEGER)"));
    }
    // One attempt of the operation: its key, then a write; committed or left open.
    void tentar(db::Conexao& c, db::Operacao& op, bool confirmar, std::unique_ptr<db::Transacao>& aberta) {
        aberta = std::make_unique<db::Transacao>(c);
        db::registrarOperacao(c, op);
        db::Query q(c);
        q.setSQL(QStringLiteral("Insert Into Venda54 (n) Values (1)"));
        q.execSQL();
        if (confirmar) {
            aberta->confirmar();
            aberta.reset();
        }
    }
    qint64 vendas() { return contar(conexao(), QStringLiteral("select count(*) from Venda54")); }
};

// A second attempt of an operation that took fails on its key (the failure
// of the key's row, queued on PostgreSQL, comes with the next statement), and
// is known as such; the write is not stored again.
TEST_P(OperacaoUnica, SegundaTentativaFalhaNaChaveEESabida) {
    auto c = banco().novaConexao(QStringLiteral("Caixa"));
    db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 3);
    EXPECT_LE(op.chave.size(), 40);
    std::unique_ptr<db::Transacao> t;
    tentar(*c, op, true, t);
    EXPECT_EQ(vendas(), 1);
    try {
        tentar(*c, op, true, t);
        ADD_FAILURE() << "a segunda tentativa gravou";
    } catch (const std::exception& e) {
        EXPECT_TRUE(db::operacaoJaGravada(e)) << e.what();
    }
    t.reset();
    EXPECT_EQ(vendas(), 1);
    // Another failure is not "already stored".
    EXPECT_FALSE(db::operacaoJaGravada(db::ErroBanco(QStringLiteral("duplicate key value violates unique constraint "
                                                                    "\"lancto_pkey\""))));
    EXPECT_FALSE(db::operacaoJaGravada(db::ErroConexaoPerdida(QStringLiteral("OperacaoCaixa"))));
}

// Only the key taken is "already stored": any other failure of the key's row
// that names its table (the table absent, as on a database another program
// made, where the schema is not ours to migrate; a rule of the table the row
// breaks) is a failure, and nothing was stored.
TEST_P(OperacaoUnica, OutraFalhaDaLinhaDaChaveNaoEJaGravada) {
    struct Caso {
        const char* nome;
        const char* tabela;   // null: no table at all
    } casos[] = {
        {"sem a tabela", nullptr},
        {"regra da tabela",
         "CREATE TABLE OperacaoCaixa (cdOperacao VARCHAR(40) NOT NULL, dsTipo VARCHAR(20) NOT NULL, "
         "dsReferencia VARCHAR(40), cdCaixa INTEGER, dtOperacao {DATETIME}, dtConcluida {DATETIME}, "
         "CONSTRAINT ck_tipo CHECK (dsTipo <> 'VENDA'), CONSTRAINT pk_operacaocaixa PRIMARY KEY (cdOperacao))"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto c = banco().novaConexao(QStringLiteral("Caixa"));
        c->executar(QStringLiteral("DROP TABLE OperacaoCaixa"));
        if (caso.tabela) {
            QString sql = QString::fromUtf8(caso.tabela);
            sql.replace(QStringLiteral("{DATETIME}"), c->motor() == db::Motor::PostgreSQL ? QStringLiteral("TIMESTAMP")
                                                                                        : QStringLiteral("DATETIME"));
            c->executar(sql);
        }
        db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 3);
        std::unique_ptr<db::Transacao> t;
        bool falhou = false;
        try {
            tentar(*c, op, true, t);
        } catch (const std::exception& e) {
            falhou = true;
            EXPECT_FALSE(db::operacaoJaGravada(e)) << e.what();
        }
        EXPECT_TRUE(falhou);
        t.reset();
        EXPECT_EQ(vendas(), 0);
        c.reset();
        // The next case starts from the table's own shape.
        conexao().executar(QStringLiteral("DROP TABLE IF EXISTS OperacaoCaixa"));
        conexao().executar(QStringLiteral(
            "CREATE TABLE OperacaoCaixa (cdOperacao VARCHAR(40) NOT NULL, dsTipo VARCHAR(20) NOT NULL, "
            "dsReferencia VARCHAR(40), cdCaixa INTEGER, dtOperacao TIMESTAMP, dtConcluida TIMESTAMP, "
            "CONSTRAINT pk_operacaocaixa PRIMARY KEY (cdOperacao))"));
    }
    // A wait on the key's index that failed (PostgreSQL names the index in
    // the failure's context) is no key taken either.
    EXPECT_FALSE(db::operacaoJaGravada(db::ErroBanco::doMotor(
        db::Motor::PostgreSQL,
        QSqlError(QStringLiteral("QPSQL: Unable to execute statement"),
                  QStringLiteral("ERROR:  deadlock detected\nCONTEXT:  while inserting index tuple (0,1) in relation "
                                 "\"pk_operacaocaixa\"(40P01)"),
                  QSqlError::StatementError, QStringLiteral("40P01")))));
}

// The look-up reads the key: a committed operation is stored, one rolled
// back or never sent is not. The session it ran on is ended first: an open
// transaction of it can no longer commit afterwards.
TEST_P(OperacaoUnica, ConsultaEncerraASessaoAntigaELeAChave) {
    auto c = banco().novaConexao(QStringLiteral("Caixa"));
    db::Operacao gravada = db::novaOperacao(QStringLiteral("VENDA"), 3);
    std::unique_ptr<db::Transacao> t;
    tentar(*c, gravada, true, t);
    EXPECT_EQ(db::consultarOperacao(*c, gravada, QDeadlineTimer(ESPERA_DO_PROGRAMA_MS)), db::SituacaoOperacao::Gravada);

    db::Operacao nunca = db::novaOperacao(QStringLiteral("VENDA"), 3);
    EXPECT_EQ(db::consultarOperacao(*c, nunca, QDeadlineTimer(ESPERA_DO_PROGRAMA_MS)), db::SituacaoOperacao::NaoGravada);

    if (GetParam() != db::Motor::PostgreSQL) return;
    // Left open (its COMMIT's answer lost, say): the look-up ends it.
    db::Operacao aberta = db::novaOperacao(QStringLiteral("VENDA"), 3);
    tentar(*c, aberta, false, t);
    ASSERT_GT(aberta.processo, 0);
    EXPECT_EQ(aberta.processo, contar(*c, QStringLiteral("select pg_backend_pid()")));
    EXPECT_EQ(db::consultarOperacao(*c, aberta, QDeadlineTimer(ESPERA_DO_PROGRAMA_MS)), db::SituacaoOperacao::NaoGravada);
    EXPECT_EQ(contar(conexao(), QStringLiteral("select count(*) from pg_stat_activity where pid = %1")
                                    .arg(aberta.processo)),
              0);
    EXPECT_THROW(t->confirmar(), db::ErroConexaoPerdida);
    t.reset();
    EXPECT_EQ(vendas(), 1);
    // The same key, tried again once known not stored, goes in.
    tentar(*c, aberta, true, t);
    EXPECT_EQ(vendas(), 2);
}

// Another session with the old session's number (a later one that got it)
// is never ended: the session's name on the server must match too.
TEST_P(OperacaoUnica, SessaoDeOutroNomeNaoEEncerrada) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite não tem sessões no servidor";
    auto outra = banco().novaConexao(QStringLiteral("Outra"));
    db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 3);
    op.processo = contar(*outra, QStringLiteral("select pg_backend_pid()"));
    op.sessao = QStringLiteral("kelv-000000000000");
    EXPECT_EQ(db::consultarOperacao(conexao(), op, QDeadlineTimer(ESPERA_DO_PROGRAMA_MS)), db::SituacaoOperacao::NaoGravada);
    EXPECT_EQ(contar(*outra, QStringLiteral("select 41 + 1")), 42);
}

// The check at the opening on the real server: a connection straight to it
// finds its session listed; the same check with the number a pooler would
// have given (one the server does not list) finds it not. An operation whose
// session could not be confirmed stays in doubt even with its key stored
// (before, a session unknown to the look-up meant reading the key at once,
// while the old session might still commit).
TEST_P(OperacaoUnica, SessaoSemConfirmacaoFicaEmDuvida) {
    auto c = banco().novaConexao(QStringLiteral("Caixa"));
    EXPECT_TRUE(c->sessaoSemConfirmacao().isEmpty()) << c->sessaoSemConfirmacao().toStdString();
    if (GetParam() == db::Motor::PostgreSQL) {
        const qint64 pid = contar(*c, QStringLiteral("select pg_backend_pid()"));
        QString nome;
        {
            db::Query q(*c);
            q.setSQL(QStringLiteral("select application_name from pg_stat_activity where pid = pg_backend_pid()"));
            q.open();
            nome = q.campo(0).asString();
        }
        ASSERT_FALSE(nome.isEmpty());
        for (const qint64 processo : {pid, pid + 100000}) {
            db::Query q(conexao());
            q.setSQL(db::sqlVerificacaoSessao(db::Motor::PostgreSQL));
            q.param(QStringLiteral("PROCESSO"), processo);
            q.param(QStringLiteral("SESSAO"), nome);
            q.open();
            EXPECT_EQ(q.campo(0).asInteger(), processo == pid ? 1 : 0) << processo;
        }
    }
    db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 3);
    std::unique_ptr<db::Transacao> t;
    tentar(*c, op, true, t);
    op.processo = db::SESSAO_SEM_CONFIRMACAO;
    QString motivo;
    EXPECT_EQ(db::consultarOperacao(*c, op, QDeadlineTimer(5000), &motivo), db::SituacaoOperacao::EmDuvida);
    EXPECT_FALSE(motivo.isEmpty());
    // Kept in the mark's file and read back, it stays so at the next start.
    EXPECT_EQ(db::Operacao::lida(op.texto()).processo, db::SESSAO_SEM_CONFIRMACAO);
}

// The steps after the commit run once, whoever settles the operation.
TEST_P(OperacaoUnica, PassosDepoisDoCommitUmaVez) {
    auto c = banco().novaConexao(QStringLiteral("Caixa"));
    db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 3);
    std::unique_ptr<db::Transacao> t;
    tentar(*c, op, true, t);
    int passos = 0;
    const auto passo = [&] {
        ++passos;
        db::Query q(*c);
        q.setSQL(QStringLiteral("Insert Into Venda54 (n) Values (2)"));
        q.execSQL();
    };
    // A step that fails leaves them owed.
    EXPECT_THROW(db::concluirOperacao(*c, op, [] { throw db::ErroBanco(QStringLiteral("falhou")); }), db::ErroBanco);
    EXPECT_TRUE(db::concluirOperacao(*c, op, passo));
    EXPECT_FALSE(db::concluirOperacao(*c, op, passo));
    EXPECT_EQ(passos, 1);
    EXPECT_EQ(contar(conexao(), QStringLiteral("select count(*) from Venda54 where n = 2")), 1);
}

// What a till keeps of its operation in a file reads back whole; anything
// else reads as no operation.
TEST(OperacaoUnicaTexto, GuardadaELidaDeVolta) {
    db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 12);
    op.processo = 4711;
    op.sessao = QStringLiteral("kelv-0123456789ab");
    const db::Operacao lida = db::Operacao::lida(op.texto());
    EXPECT_EQ(lida.chave, op.chave);
    EXPECT_EQ(lida.processo, 4711);
    EXPECT_EQ(lida.sessao, op.sessao);
    for (const char* ruim : {"", "x", "a;b;c", ";1;s", "a;1"}) EXPECT_TRUE(db::Operacao::lida(QString::fromLatin1(ruim)).vazia()) << ruim;
    EXPECT_NE(db::novaOperacao(QStringLiteral("VENDA"), 12).chave, op.chave);
}

// SQL Server (no server here): the session is ended with KILL, its number
// written in (KILL takes no parameter), in one batch with the check that the
// number is still this till's session (its program name): before, the KILL
// went apart from that check and could end a session that took the number
// in between.
TEST(OperacaoUnicaTexto, ConsultaNoSqlServer) {
    const db::TextosDaConsulta t = db::textosDaConsulta(db::Motor::SQLServer, 53);
    EXPECT_EQ(t.encerrar, QStringLiteral("IF EXISTS (Select 1 From sys.dm_exec_sessions Where session_id = 53 and "
                                         "program_name = :SESSAO) KILL 53"));
    EXPECT_TRUE(t.listada.contains(QStringLiteral("sys.dm_exec_sessions")));
    EXPECT_TRUE(t.listada.contains(QStringLiteral("session_id = :PROCESSO")));
    EXPECT_TRUE(t.listada.contains(QStringLiteral("program_name = :SESSAO")));
    EXPECT_TRUE(t.chave.contains(QStringLiteral(":CHAVE")));
    const db::TextosDaConsulta l = db::textosDaConsulta(db::Motor::SQLite, 0);
    EXPECT_TRUE(l.encerrar.isEmpty());
    EXPECT_TRUE(l.listada.isEmpty());
}

// Whether a look-up in doubt may end the old session and then read the key,
// as the connection's check at its opening finds it: on SQL Server the two
// rights (without VIEW SERVER STATE the login sees its own session only, so
// an old one reads as ended; without ALTER ANY CONNECTION it cannot KILL
// it); on PostgreSQL the session listed under the number and name libpq
// gives (not so behind a connection pooler). Where it cannot, the reason is
// told and the look-up stays in doubt.
TEST(OperacaoUnicaTexto, DireitosDaSessaoDecidemAConsulta) {
    using M = db::Motor;
    const struct {
        const char* nome;
        M motor;
        db::TSessaoVerificada v;
        QStringList motivo;   // what the reason names (empty: none)
    } casos[] = {
        {"PostgreSQL, sessão listada", M::PostgreSQL, {true, true, true}, {}},
        {"PostgreSQL atrás de um intermediário", M::PostgreSQL, {false, true, true}, {QStringLiteral("intermediário")}},
        {"SQL Server com os dois direitos", M::SQLServer, {true, true, true}, {}},
        {"SQL Server sem VIEW SERVER STATE", M::SQLServer, {true, false, true}, {QStringLiteral("VIEW SERVER STATE")}},
        {"SQL Server sem ALTER ANY CONNECTION", M::SQLServer, {true, true, false},
         {QStringLiteral("ALTER ANY CONNECTION")}},
        {"SQL Server sem nenhum", M::SQLServer, {true, false, false},
         {QStringLiteral("VIEW SERVER STATE"), QStringLiteral("ALTER ANY CONNECTION")}},
        {"SQLite", M::SQLite, {false, false, false}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString motivo = db::motivoSemConfirmacao(c.motor, c.v);
        EXPECT_EQ(motivo.isEmpty(), c.motivo.isEmpty()) << motivo.toStdString();
        for (const QString& parte : c.motivo) EXPECT_TRUE(motivo.contains(parte)) << motivo.toStdString();
    }
    const QString sqlServer = db::sqlVerificacaoSessao(M::SQLServer);
    EXPECT_TRUE(sqlServer.contains(QStringLiteral("HAS_PERMS_BY_NAME(null, null, 'VIEW SERVER STATE')")));
    EXPECT_TRUE(sqlServer.contains(QStringLiteral("HAS_PERMS_BY_NAME(null, null, 'ALTER ANY CONNECTION')")));
    const QString pg = db::sqlVerificacaoSessao(M::PostgreSQL);
    for (const char* parte : {"pg_stat_activity", "pid = :PROCESSO", "application_name = :SESSAO"})
        EXPECT_TRUE(pg.contains(QLatin1String(parte))) << parte;
    EXPECT_TRUE(db::sqlVerificacaoSessao(M::SQLite).isEmpty());
}

// A server out of reach leaves the operation in doubt, within the bound.
TEST(OperacaoUnicaTexto, ServidorForaDoAlcanceFicaEmDuvida) {
    db::Conexao c(QStringLiteral("SemServidor"));
    c.definirStringConexao(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=x;"
                                          "User ID=x;Password=x"));
    db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 1);
    op.processo = 1234;
    QString motivo;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(db::consultarOperacao(c, op, QDeadlineTimer(2000), &motivo), db::SituacaoOperacao::EmDuvida);
    EXPECT_LT(relogio.elapsed(), 2000 + FOLGA_DE_CARGA_MS);
    EXPECT_FALSE(motivo.isEmpty());
}

INSTANCIAR_EM_CADA_BANCO(OperacaoUnica);

// On a cluster of the test's own: a session whose backend is stopped cannot
// be ended; the look-up answers "in doubt" within its bound, and once the
// backend resumes (and ends), the key tells.
class OperacaoUnicaCongelada : public ComServidorPostgresProprio<OperacaoUnica> {};

TEST_P(OperacaoUnicaCongelada, SessaoQueNaoTerminaFicaEmDuvidaNoPrazo) {
    auto c = banco().novaConexao(QStringLiteral("Caixa"));
    db::Operacao op = db::novaOperacao(QStringLiteral("VENDA"), 3);
    std::unique_ptr<db::Transacao> t;
    tentar(*c, op, false, t);
    ProcessoCongelado congelado(static_cast<pid_t>(op.processo), 0, 20000);
    congelado.esperarParada();
    ASSERT_TRUE(congelado.foiParado());
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(db::consultarOperacao(conexao(), op, QDeadlineTimer(2000)), db::SituacaoOperacao::EmDuvida);
    EXPECT_GE(relogio.elapsed(), 1500);
    EXPECT_LT(relogio.elapsed(), 2000 + FOLGA_DE_CARGA_MS);
    congelado.retomar();
    EXPECT_EQ(db::consultarOperacao(conexao(), op, QDeadlineTimer(ESPERA_DO_PROGRAMA_MS)), db::SituacaoOperacao::NaoGravada);
    t.reset();
}

INSTANTIATE_TEST_SUITE_P(Bancos, OperacaoUnicaCongelada, ::testing::Values(db::Motor::PostgreSQL), nomeDoMotorNoTeste);

} // namespace

} // namespace arquivo_OperacaoUnicaTest
