/*
 * Exercises the database layer from plain text handling up to live connections. The first tests
 * need no server: they expand dialect markers, convert money values, renumber parameters and parse
 * connection strings. The connection tests then open db::Conexao, or fail to, with Qt's log
 * captured in a shared list. The last group runs once per engine: the fixture supplies an open
 * connection, most tests create their own table, write through db::Query and read the values back.
 * SQL is written once, with markers in braces and named parameters, and reaches each engine in its
 * own syntax.
 */
#include <gtest/gtest.h>

#include "platform/db/MensagemConexao.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/db/Conexao.h"
#include "platform/db/StringConexao.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QSet>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BancoTest {

using db::Motor;

TEST(Dialeto, MarcadoresPorMotor) {
    const QString sql = QStringLiteral(
        "select {TOP 1} nrPedidos from Sequencial {UPDLOCK} where a = b {CONCAT} c {FOR_UPDATE} {LIMIT 1}");
    struct Caso { Motor motor; const char* esperado; };
    // A marker the engine has no use for becomes empty text and the spaces around it stay, which
    // is why the expected strings hold double or trailing spaces. On SQL Server, for instance,
    // both {FOR_UPDATE} and {LIMIT 1} vanish after "c" and leave two spaces.
    const Caso casos[] = {
        {Motor::SQLServer, "select TOP 1 nrPedidos from Sequencial WITH (UPDLOCK) where a = b + c  "},
        {Motor::PostgreSQL, "select  nrPedidos from Sequencial  where a = b || c FOR UPDATE LIMIT 1"},
        {Motor::SQLite, "select  nrPedidos from Sequencial  where a = b || c  LIMIT 1"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(db::criarDialeto(c.motor)->expandir(sql), QString::fromUtf8(c.esperado)) << db::nomeDoMotor(c.motor).toStdString();
}

TEST(Dialeto, TextosDoSqlServer) {
    auto d = db::criarDialeto(Motor::SQLServer);
    EXPECT_EQ(d->expandir(QStringLiteral("select livraria from configuracao {NOLOCK}")),
              QStringLiteral("select livraria from configuracao WITH (NOLOCK)"));
    EXPECT_EQ(d->expandir(QStringLiteral("select max(n) from t {HOLDLOCK}")),
              QStringLiteral("select max(n) from t WITH (HOLDLOCK, UPDLOCK)"));
    // Style 103 is dd/mm/yyyy, which fills the ten characters; style 14 below is hh:mm:ss with
    // milliseconds, cut to the time by CHAR(8).
    EXPECT_EQ(d->sqlDataServidor(), QStringLiteral("Select CONVERT(CHAR(10),GETDATE(),103) as Data "));
    EXPECT_EQ(d->sqlHoraServidor(), QStringLiteral("Select CONVERT(CHAR(8),GETDATE(),14) as hora"));
    EXPECT_EQ(d->sqlSavepoint(QStringLiteral("sp1")), QStringLiteral("SAVE TRANSACTION sp1"));
    EXPECT_EQ(d->sqlVoltarAoSavepoint(QStringLiteral("sp1")), QStringLiteral("ROLLBACK TRANSACTION sp1"));
    // Transact-SQL has no statement that releases a savepoint, so the dialect answers with empty
    // text.
    EXPECT_TRUE(d->sqlLiberarSavepoint(QStringLiteral("sp1")).isEmpty());
    // The raw value counts ten-thousandths: 12345 is 1.2345.
    EXPECT_EQ(d->valorMoeda(Currency::deBruto(12345)).toString(), QStringLiteral("1.2345"));
    // An unknown marker is an error at expansion, so a misspelt one does not travel on to the
    // server as SQL.
    EXPECT_THROW(d->expandir(QStringLiteral("select {NAOEXISTE}")), std::invalid_argument);
    // The bound on lock waits, in milliseconds, set once per connection.
    EXPECT_EQ(d->sqlEsperaPorBloqueio(30000), QStringLiteral("SET LOCK_TIMEOUT 30000"));
    EXPECT_EQ(db::criarDialeto(Motor::PostgreSQL)->sqlEsperaPorBloqueio(1500), QStringLiteral("SET lock_timeout = 1500"));
    // Empty text here too: SQLite has no SET statement for this wait.
    EXPECT_TRUE(db::criarDialeto(Motor::SQLite)->sqlEsperaPorBloqueio(1500).isEmpty());
}

// What each engine's dialect hands its driver for a money parameter: the
// exact text on the server engines (SQL Server's driver then binds a text the
// server converts to the column's exact type; never a double, which cannot
// hold 922337203685477,5807), the double SQLite keeps its NUMERIC columns in.
TEST(Dialeto, ValorDeDinheiroEntregueAoDriver) {
    // Raw values are ten-thousandths, so the largest, 9223372036854775807, reads
    // 922337203685477.5807. The values 5 and -5 check that the zeros after the point are filled in
    // and that the sign survives when the whole part is zero. The negative end is -max, one above
    // the smallest int64.
    const struct {
        std::int64_t bruto;
        const char* texto;
    } casos[] = {
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
        {-std::numeric_limits<std::int64_t>::max(), "-922337203685477.5807"},
        {5, "0.0005"},
        {-5, "-0.0005"},
        {0, "0.0000"},
        {-12345, "-1.2345"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const Currency valor = Currency::deBruto(c.bruto);
        for (const Motor motor : {Motor::SQLServer, Motor::PostgreSQL}) {
            const QVariant v = db::criarDialeto(motor)->valorMoeda(valor);
            // The type is checked besides the text because a QVariant holding a double would also
            // convert to a string.
            EXPECT_EQ(v.typeId(), QMetaType::QString) << db::nomeDoMotor(motor).toStdString();
            EXPECT_EQ(v.toString(), QString::fromLatin1(c.texto)) << db::nomeDoMotor(motor).toStdString();
        }
        const QVariant v = db::criarDialeto(Motor::SQLite)->valorMoeda(valor);
        EXPECT_EQ(v.typeId(), QMetaType::Double);
        // The expected double is parsed from the same decimal text, so exact equality asks for the
        // double nearest to the amount.
        EXPECT_EQ(v.toDouble(), QString::fromLatin1(c.texto).toDouble());
    }
}

TEST(Parametros, NomesViramPosicionaisForaDeTextosEConversoes) {
    QStringList nomes;
    // A colon inside single or double quotes, in a :: cast or after -- is not a parameter. The
    // comment ends at the newline, so :um on the next line counts again.
    const QString sql = db::trocarParametrosPorPosicionais(
        QStringLiteral("select ':x', \"a:b\", c::text from t where a = :Um and b = :dois -- :tres\n or c = :um"), nomes);
    EXPECT_EQ(sql, QStringLiteral("select ':x', \"a:b\", c::text from t where a = ? and b = ? -- :tres\n or c = ?"));
    // One name per question mark, in order of appearance and with the case as written: "Um" and
    // "um" stay two entries, since each fills its own position.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Um"), QStringLiteral("dois"), QStringLiteral("um")}));
    // PostgreSQL's own numbering of those, the same places left alone.
    int quantos = 0;
    EXPECT_EQ(db::numerarPosicionais(QStringLiteral("select '?', \"a?\" from t where a = ? and b = ? -- ?\n or c = ?"),
                                     quantos),
              QStringLiteral("select '?', \"a?\" from t where a = $1 and b = $2 -- ?\n or c = $3"));
    EXPECT_EQ(quantos, 3);
}

TEST(StringConexao, ProvedorEscolheOMotor) {
    auto s = db::StringConexao::ler(QStringLiteral(
        "Provider=SQLOLEDB.1;Password=se;gr\"\"edo;Persist Security Info=True;User ID=sa;Initial Catalog=LOJA;Data Source=srv,1444"));
    // A value with ';' must be quoted to survive: this one is cut at the ';'.
    EXPECT_EQ(s.motor, Motor::SQLServer);
    // The pairs after the cut password are still read, and "srv,1444" is split at the comma into
    // server and port.
    EXPECT_EQ(s.servidor, QStringLiteral("srv"));
    EXPECT_EQ(s.porta, 1444);
    EXPECT_EQ(s.banco, QStringLiteral("LOJA"));

    db::StringConexao p;
    p.motor = Motor::PostgreSQL;
    p.servidor = QStringLiteral("10.0.0.5");
    p.porta = 5433;
    p.banco = QStringLiteral("loja");
    p.usuario = QStringLiteral("caixa");
    p.senha = QStringLiteral("a;b\"c");
    // Round trip: the password holds both the separator and a quote, so texto() has to quote and
    // escape it for ler() to give back the same value.
    auto volta = db::StringConexao::ler(p.texto());
    EXPECT_EQ(volta.motor, Motor::PostgreSQL);
    EXPECT_EQ(volta.servidor, p.servidor);
    EXPECT_EQ(volta.porta, 5433);
    EXPECT_EQ(volta.senha, p.senha);
    // The description is meant for display, so not even the start of the password may appear in
    // it.
    EXPECT_FALSE(volta.descricao().contains(QStringLiteral("a;b")));

    // With SQLite the data source is a file name, and it is kept in the servidor field.
    EXPECT_EQ(db::StringConexao::ler(QStringLiteral("Provider=SQLite;Data Source=demo.db")).servidor, QStringLiteral("demo.db"));
    EXPECT_THROW(db::StringConexao::ler(QString()), Excecao);
    EXPECT_THROW(db::StringConexao::ler(QStringLiteral("Provider=Jet.OLEDB;Data Source=x")), Excecao);
    // A quote never closed: with pairs after it the text is refused (they
    // would be read as its value); as the last value it reads as before.
    EXPECT_THROW(db::StringConexao::ler(QStringLiteral("Provider=PostgreSQL;Data Source=\"srv;User ID=u;Password=p")),
                 Excecao);
    // The closed quotes around "p;q" protect the semicolon, while the apostrophe before u is never
    // closed and, coming last, is simply dropped.
    const auto aberta = db::StringConexao::ler(QStringLiteral("Provider=PostgreSQL;Data Source=srv;Password=\"p;q\";User ID='u"));
    EXPECT_EQ(aberta.senha, QStringLiteral("p;q"));
    EXPECT_EQ(aberta.usuario, QStringLiteral("u"));
}

TEST(Conexao, FalhaDeConexaoNaoMostraASenha) {
    // Relies on nothing listening on port 1 of the local machine, so the attempt fails without any
    // server being set up.
    db::Conexao c(QStringLiteral("Conexao"));
    c.definirStringConexao(QStringLiteral(
        "Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=x;User ID=u;Password=SenhaSecreta123"));
    try {
        c.abrir();
        FAIL() << "conectou numa porta fechada";
    } catch (const db::ErroBanco& e) {
        EXPECT_FALSE(e.mensagem().contains(QStringLiteral("SenhaSecreta123")));
    }
    // A failed abrir must leave the object reporting itself as not connected.
    EXPECT_FALSE(c.conectada());
}

namespace {

// Kept outside the tests because a Qt message handler is a plain function pointer and can capture
// nothing. There is no lock on it, so it suits tests that log from one thread.
QStringList logDaFalha;
void guardarLog(QtMsgType, const QMessageLogContext&, const QString& texto) { logDaFalha << texto; }

} // namespace

// A connection that does not open is told in Portuguese, with the server and
// port it tried and the cause in our words; the driver's own text (English,
// several lines) goes only to the log. On the real server: a port where
// nothing listens, a database that does not exist.
TEST(Conexao, FalhaDeConexaoEmPortuguesComServidorEPorta) {
    const QString pg = qEnvironmentVariable("KELV_TEST_PG");
    struct Caso {
        const char* nome;
        QString conexao;
        QString mensagem;
    };
    std::vector<Caso> casos = {
        {"porta fechada", QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=x;User ID=u;"
                                         "Password=SenhaSecreta123"),
         QStringLiteral("Não foi possível conectar ao banco de dados (127.0.0.1, 1): conexão recusada.")},
    };
    // Only the database name is replaced; server, user and password stay those of the configured
    // server, so the login can succeed and the missing database is the cause that comes back.
    if (!pg.isEmpty()) {
        db::StringConexao s = db::StringConexao::ler(pg);
        const QString servidor = s.servidor;
        // A port that is not set falls back to 5432, PostgreSQL's default, because the message
        // must show the port that was tried.
        const int porta = s.porta > 0 ? s.porta : 5432;
        s.banco = QStringLiteral("kelv_banco_que_nao_existe");
        casos.push_back({"banco inexistente", s.texto(),
                         QStringLiteral("Não foi possível conectar ao banco de dados (%1, %2): o banco de dados não "
                                        "existe no servidor.")
                             .arg(servidor)
                             .arg(porta)});
    } else if (BancoDeTeste::postgresExigido()) {
        // Without the variable the closed port case runs alone, unless the run demands PostgreSQL;
        // then its absence is a failure and not a silent gap.
        FAIL() << "KELV_TEST_PG não definido";
    }
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db::Conexao c(QStringLiteral("Conexao"));
        c.definirStringConexao(caso.conexao);
        // The list is shared, so it is emptied before each case; otherwise text from the previous
        // one could satisfy the checks below.
        logDaFalha.clear();
        // The handler applies to the whole process, so it is swapped in just for the attempt and
        // the previous one is put back before the checks.
        const QtMessageHandler anterior = qInstallMessageHandler(&guardarLog);
        QString mensagem;
        try {
            c.abrir();
        } catch (const db::ErroBanco& e) {
            mensagem = e.mensagem();
        }
        qInstallMessageHandler(anterior);
        // If abrir did not throw, mensagem is still empty and this comparison fails, so no
        // separate check is needed.
        EXPECT_EQ(mensagem, caso.mensagem);
        const QString log = logDaFalha.join(QLatin1Char('\n'));
        // The driver's words are kept for whoever reads the log.
        EXPECT_TRUE(log.contains(QStringLiteral("não abriu: "))) << log.toStdString();
        // The length shows that something follows the fixed words looked for above, which are far
        // shorter than 40 characters.
        EXPECT_GT(log.size(), 40) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("SenhaSecreta123")));
        EXPECT_FALSE(c.conectada());
    }
}

// A password a driver would echo never reaches the log, whatever its
// length; the cause the operator reads still comes from the driver's text.
TEST(Conexao, SenhaMascaradaQualquerQueSejaOTamanho) {
    struct Caso {
        QString senha;
        QString texto;
        QString mascarado;
    };
    // "ab" is masked between the braces but left alone inside "tab", so that a short password does
    // not riddle the text with asterisks. "a.b" is replaced even where a letter follows, giving
    // "***c". The empty password must change nothing.
    const Caso casos[] = {
        {QStringLiteral("x"), QStringLiteral("connection refused; password=x;"),
         QStringLiteral("connection refused; password=***;")},
        {QStringLiteral("ab"), QStringLiteral("login failed (PWD={ab}) for tab"),
         QStringLiteral("login failed (PWD={***}) for tab")},
        {QStringLiteral("7"), QStringLiteral("senha \"7\" recusada na porta 5432"),
         QStringLiteral("senha \"***\" recusada na porta 5432")},
        {QStringLiteral("a.b"), QStringLiteral("password a.b rejected, a.bc"),
         QStringLiteral("password *** rejected, ***c")},
        {QString(), QStringLiteral("connection refused"), QStringLiteral("connection refused")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.senha.toStdString());
        EXPECT_EQ(db::semSenha(c.texto, c.senha), c.mascarado);
    }
    // The cause is read from the text as the driver gave it, not from the
    // masked one: a password "e" does not hide "connection refused".
    db::StringConexao s = db::StringConexao::ler(
        QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=x;User ID=u;Password=e"));
    EXPECT_EQ(db::mensagemFalhaDeConexao(s, QStringLiteral("connection refused")),
              QStringLiteral("Não foi possível conectar ao banco de dados (127.0.0.1, 1): conexão recusada."));
    db::Conexao conexao(QStringLiteral("SenhaCurta"));
    conexao.definirStringConexao(s.texto());
    logDaFalha.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(&guardarLog);
    QString mensagem;
    try {
        conexao.abrir();
    } catch (const db::ErroBanco& e) {
        mensagem = e.mensagem();
    }
    qInstallMessageHandler(anterior);
    EXPECT_EQ(mensagem, QStringLiteral("Não foi possível conectar ao banco de dados (127.0.0.1, 1): conexão recusada."));
    // With the one-letter password "e", replacing each occurrence would turn "refused" into
    // "r***fus***d"; finding the word whole shows that it did not happen.
    EXPECT_TRUE(logDaFalha.join(QLatin1Char('\n')).contains(QStringLiteral("refused"))) << "the log stays readable";
}

// The installation's SQLite database must be a file: names SQLite reads
// as a database in memory (gone with the program) or as a URI are refused.
// Connections are named apart even when worker threads open them at once:
// Qt drops a connection whose name another takes, under a sale in progress.
TEST(Conexao, NomesDistintosAbertasEmVariasThreads) {
    // 8 threads of 500 make 4000 names, and one repeated name leaves the set smaller than that.
    constexpr int threads = 8;
    constexpr int porThread = 500;
    std::mutex guarda;
    QSet<QString> nomes;
    std::vector<std::thread> trabalhos;
    for (int t = 0; t < threads; ++t)
        trabalhos.emplace_back([&] {
            QStringList meus;
            // Each connection object is a temporary gone by the next turn, so the names must
            // differ even from those of connections that no longer exist.
            for (int i = 0; i < porThread; ++i) meus << db::Conexao(QStringLiteral("Caixa")).nome();
            // The lock covers only the merge. Held during the naming it would line the threads up
            // and hide the very collision being sought.
            const std::lock_guard<std::mutex> trava(guarda);
            for (const QString& n : meus) nomes.insert(n);
        });
    // Joined before the set is read, and before the locals the threads hold by reference go away.
    for (std::thread& t : trabalhos) t.join();
    EXPECT_EQ(nomes.size(), threads * porThread);
}

TEST(Conexao, BancoSqliteQueNaoEArquivoERecusado) {
    QTemporaryDir pasta;
    struct Caso {
        QString nome;
        bool aceito;
    };
    const Caso casos[] = {
        {QStringLiteral(":memory:"), false},
        {QStringLiteral(":MEMORY:"), false},
        {QStringLiteral("file::memory:"), false},
        {QStringLiteral("file:caixa.db?mode=memory&cache=shared"), false},
        {QStringLiteral(":outro"), false},
        {QStringLiteral("   "), false},
        {pasta.path(), false},                         // a folder
        {QStringLiteral("caixa.db"), true},           // relative to the installation folder
        {pasta.filePath(QStringLiteral("outro.db")), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        db::Conexao con(QStringLiteral("Conexao"));
        // Set before abrir, which needs it to place a relative name such as "caixa.db".
        con.definirPastaBase(pasta.path());
        con.definirStringConexao(QStringLiteral("Provider=SQLite;Data Source=") + c.nome);
        if (c.aceito) {
            EXPECT_NO_THROW(con.abrir());
            EXPECT_TRUE(con.conectada());
        } else {
            EXPECT_THROW(con.abrir(), db::ErroBanco);
            EXPECT_FALSE(con.conectada());
        }
    }
    // Shows that the relative name was created under the base folder and not in the program's
    // current folder.
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("caixa.db"))));
}

// --- on each engine ---------------------------------------------------------

class BancoEmCadaMotor : public TesteEmBanco {
protected:
    // The markers give each engine its own type for dates, money and floating point; the integer
    // and varchar columns are written the same for all of them.
    void criarTabela() {
        conexao().executar(conexao().dialeto().expandir(QStringLiteral(
            "create table Movimento (id integer not null, dtMov {DATETIME}, vlValor {MONEY}, dsTexto varchar(40), nrFator {FLOAT})")));
    }
    // Each call uses its own Query on the fixture's connection, so the row belongs to whatever
    // transaction is open there. All values go as bound parameters, and texto is a null string
    // when left out.
    void inserir(int id, const QDateTime& dt, Currency valor, const QString& texto = {}) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Movimento (id, dtMov, vlValor, dsTexto) values (:id, :dt, :valor, :texto)"));
        q.param(QStringLiteral("id"), id).param(QStringLiteral("dt"), dt).param(QStringLiteral("valor"), valor)
            .param(QStringLiteral("texto"), texto);
        q.execSQL();
    }
};

TEST_P(BancoEmCadaMotor, DataLigadaComparaComMenorOuIgual) {
    criarTabela();
    inserir(1, QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)), {});
    inserir(2, QDate(2026, 12, 13).startOfDay(), {});
    inserir(3, QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1)), {});
    // Compared as day-first text, 02/01/2027 would sort before 13/12/2026 and let this row in;
    // compared as a date it stays out.
    inserir(4, QDateTime(QDate(2027, 1, 2), QTime(8, 0)), {});
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select id, dtMov from Movimento where dtMov <= :limite order by id"));
    // A date without a time counts as its midnight: row 2, at 00:00:00 on the 13th, is included,
    // and row 3, one second later, is not.
    q.param(QStringLiteral("limite"), QDate(2026, 12, 13));
    q.open();
    QList<int> ids;
    for (; !q.eof(); q.next()) ids << q.campo(QStringLiteral("id")).asInteger();
    EXPECT_EQ(ids, (QList<int>{1, 2}));

    // The same Query is used again: setSQL replaces the statement, and the new parameter is bound
    // before open.
    q.setSQL(QStringLiteral("select dtMov from Movimento where id = :id"));
    q.param(QStringLiteral("id"), 3);
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("dtMov")).asDateTime(), QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1)));
    EXPECT_EQ(q.campo(QStringLiteral("dtMov")).asString(), QStringLiteral("13/12/2026 00:00:01"));
    EXPECT_EQ(q.campo(QStringLiteral("DTMOV")).asDate(), QDate(2026, 12, 13));  // names ignore case
}

TEST_P(BancoEmCadaMotor, MoedaIdaEVoltaSemDesvio) {
    criarTabela();
    // The amounts are 0.0001, -12345.6789, 2.9, 9999999999.9999 and 0.3333: the smallest step, a
    // negative, one with trailing zeros, a large one and a plain fraction.
    const Currency valores[] = {Currency::deBruto(1), Currency::deBruto(-123456789), Currency::deBruto(29000),
                                Currency::deBruto(99999999999999), Currency::deBruto(3333)};
    int id = 0;
    for (Currency v : valores) inserir(++id, QDateTime::currentDateTime(), v);
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select vlValor from Movimento order by id"));
    q.open();
    for (Currency v : valores) {
        ASSERT_FALSE(q.eof());
        // Raw integers are compared, so a drift of a single ten-thousandth is caught.
        EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency().bruto(), v.bruto());
        q.next();
    }
    EXPECT_TRUE(q.eof());
    q.setSQL(QStringLiteral("select sum(vlValor) as total from Movimento where vlValor > :minimo"));
    // The limit of 0.0002 leaves out the 0.0001 row and the negative one, so the total is that of
    // the other three amounts.
    q.param(QStringLiteral("minimo"), Currency::deBruto(2));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("total")).asCurrency().bruto(), 99999999999999 + 29000 + 3333);
}

// A stored amount beyond what Currency holds, or NaN, is refused as it is
// read (ErroBanco with the message), never wrapped nor read as zero.
TEST_P(BancoEmCadaMotor, MoedaForaDoLimiteLidaDoBancoERecusada) {
    const bool pg = GetParam() == db::Motor::PostgreSQL;
    struct Caso {
        const char* pg;       // the value as PostgreSQL computes it (NUMERIC)
        const char* sqlite;   // and as SQLite does (REAL)
        qint64 inteiro;       // the amount read; 0: refused
    };
    // Scaled by 10000, 922337203685477 gives 9223372036854770000, which still fits an int64; one
    // more gives 9223372036854780000, past the limit of 9223372036854775807.
    const Caso casos[] = {
        {"922337203685477::numeric", "922337203685477.0", 922337203685477},
        {"-922337203685477.0000::numeric", "-922337203685477.0", -922337203685477},
        {"922337203685478::numeric", "922337203685478.0", 0},
        {"-1e20::numeric", "-1e20", 0},
        {"'NaN'::numeric", "1e400", 0},   // NaN on PostgreSQL; an infinite REAL on SQLite
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(pg ? c.pg : c.sqlite);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select %1 as vlValor").arg(QLatin1String(pg ? c.pg : c.sqlite)));
        q.open();
        if (c.inteiro == 0) {
            try {
                const Currency lido = q.campo(QStringLiteral("vlValor")).asCurrency();
                // Records the failure without leaving the test, so the remaining values are still
                // tried.
                ADD_FAILURE() << "lido como " << lido.bruto();
            } catch (const db::ErroBanco& e) {
                // Only the start is compared, as the message may carry more after the fixed words.
                EXPECT_TRUE(e.mensagem().startsWith(Currency::mensagemForaDoLimite())) << e.mensagem().toStdString();
            }
        } else {
            // Expected values are kept in whole units, so they are scaled to raw units here.
            EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency().bruto(), c.inteiro * Currency::ESCALA);
        }
    }
}

TEST_P(BancoEmCadaMotor, ParametroRepetidoETextoComAspas) {
    criarTabela();
    inserir(1, QDateTime::currentDateTime(), {}, QStringLiteral("O'Brien; drop table Movimento"));
    db::Query q(conexao());
    // :t appears twice but is bound once, and both places must receive the value. The apostrophe
    // and semicolon arrive as data, so the one row matches and the table is still there to be
    // counted.
    q.setSQL(QStringLiteral("select count(*) as n from Movimento where dsTexto = :t or (id = :id and dsTexto = :t)"));
    q.param(QStringLiteral("t"), QStringLiteral("O'Brien; drop table Movimento")).param(QStringLiteral("id"), 1);
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("n")).asInteger(), 1);
    q.setSQL(QStringLiteral("select count(*) as n from Movimento where id = :faltando"));
    // A name in the SQL that was given no value is refused when the query opens.
    EXPECT_THROW(q.open(), db::ErroBanco);
}

TEST_P(BancoEmCadaMotor, TransacaoDesfeitaNaoDeixaNada) {
    criarTabela();
    {
        // The inner block matters: the destructor rolls back at its end, so the count below runs
        // after the transaction is over.
        db::Transacao t(conexao());
        inserir(1, QDateTime::currentDateTime(), Currency::deBruto(10));
    }  // no confirmar(): rolled back
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select count(*) as n from Movimento"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("n")).asInteger(), 0);
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_P(BancoEmCadaMotor, FalhaEngolidaSobSavepointNaoEstragaATransacao) {
    criarTabela();
    db::Transacao t(conexao());
    inserir(1, QDateTime::currentDateTime(), Currency::deBruto(10));
    // The second statement fails because its table does not exist. Row 2 goes with it, as it was
    // written after the savepoint; the error still reaches the caller, and row 1 and the
    // transaction survive.
    EXPECT_THROW(conexao().sobSavepoint([&] {
        inserir(2, QDateTime::currentDateTime(), Currency::deBruto(20));
        conexao().executar(QStringLiteral("insert into TabelaQueNaoExiste values (1)"));
    }), db::ErroBanco);
    inserir(3, QDateTime::currentDateTime(), Currency::deBruto(30));  // PostgreSQL would refuse without the savepoint
    t.confirmar();
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select id from Movimento order by id"));
    q.open();
    QList<int> ids;
    for (; !q.eof(); q.next()) ids << q.campo(QStringLiteral("id")).asInteger();
    // Row 2 was undone with the savepoint, while the rows on either side of it were confirmed.
    EXPECT_EQ(ids, (QList<int>{1, 3}));
}

TEST_P(BancoEmCadaMotor, DataEHoraDoServidor) {
    db::Query q(conexao());
    q.setSQL(conexao().dialeto().sqlDataServidor());
    q.open();
    // The server's date is compared with this machine's, so both have to agree on the current day
    // and on the time zone.
    EXPECT_EQ(q.campo(QStringLiteral("Data")).asString(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    q.setSQL(conexao().dialeto().sqlHoraServidor());
    q.open();
    // Only the form is checked: a text that does not fit HH:mm:ss gives an invalid QTime.
    EXPECT_TRUE(QTime::fromString(q.campo(QStringLiteral("hora")).asString(), QStringLiteral("HH:mm:ss")).isValid());
    q.setSQL(conexao().dialeto().sqlDataHoraServidor());
    q.open();
    // The absolute value allows the server clock to run up to two minutes ahead or behind.
    EXPECT_LT(std::abs(q.campo(QStringLiteral("datahora")).asDateTime().secsTo(QDateTime::currentDateTime())), 120);
}

// Several tills take numbers from the same counter at once: none repeats.
TEST_P(BancoEmCadaMotor, ContadorSobBloqueioNuncaRepeteNumero) {
    const int caixas = 4, vendas = 15;
    conexao().executar(QStringLiteral("create table Contador (nrPedidos integer not null)"));
    conexao().executar(QStringLiteral("insert into Contador (nrPedidos) values (0)"));
    std::mutex m;
    QSet<int> numeros;
    QStringList erros;
    std::vector<std::thread> threads;
    // Copied before the threads start, so that each opens a connection of its own; Qt ties a
    // connection to the thread that created it.
    const QString sc = banco().stringConexao();
    for (int k = 0; k < caixas; ++k) {
        // k is captured by value because the loop changes it while the threads run; the rest is
        // shared by reference.
        threads.emplace_back([&, k] {
            try {
                db::Conexao c(QStringLiteral("Caixa%1").arg(k));
                c.definirStringConexao(sc);
                c.abrir();
                for (int i = 0; i < vendas; ++i) {
                    db::Transacao t(c);
                    db::Query q(c);
                    // SQL Server uses the first marker and PostgreSQL the second to lock the row
                    // until the commit. On SQLite both vanish, so there the transaction itself
                    // must keep the other tills out. Without that, two tills could read the same
                    // number, say 7, and both take 8.
                    q.setSQL(QStringLiteral("select nrPedidos from Contador {UPDLOCK} {FOR_UPDATE}"));
                    q.open();
                    const int n = q.campo(QStringLiteral("nrPedidos")).asInteger() + 1;
                    q.setSQL(QStringLiteral("update Contador set nrPedidos = :n"));
                    q.param(QStringLiteral("n"), n);
                    q.execSQL();
                    // Committed before the mutex is taken, so no thread waits for the set while
                    // holding the database lock, and only numbers really taken are recorded.
                    t.confirmar();
                    std::lock_guard g(m);
                    if (numeros.contains(n)) erros << QStringLiteral("repetido %1").arg(n);
                    numeros.insert(n);
                }
            } catch (const std::exception& e) {
                // An exception that left the thread's function would end the whole program, so it
                // is turned into text and reported after the join.
                std::lock_guard g(m);
                erros << mensagemDe(e);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
    // All 4 x 15 = 60 numbers must be present, which also shows that no till stopped early.
    EXPECT_EQ(numeros.size(), caixas * vendas);
}


// The tests below this line run on each engine too: googletest pairs the engines with the
// fixture's tests when it registers them, wherever they stand.
INSTANCIAR_EM_CADA_BANCO(BancoEmCadaMotor);

TEST_P(BancoEmCadaMotor, EsquemaNovoFicaEmDiaEBancoAlheioNaoEMexido) {
    // Reads the last migration as the newest, so the list has to stay in ascending order of
    // version.
    EXPECT_EQ(db::versaoDoEsquema(conexao()), db::migracoes().back().versao);
    EXPECT_EQ(db::prepararEsquema(conexao(), {QStringLiteral("Configuracao")}), db::SituacaoEsquema::EmDia);
    // A required table that is missing is an error even when the schema version is up to date.
    EXPECT_THROW(db::prepararEsquema(conexao(), {QStringLiteral("TabelaDeOutroSistema")}), Excecao);
}

TEST_P(BancoEmCadaMotor, BancoDeOutroProgramaSoEVerificado) {
    // A second database on the same engine, opened without this program's schema, so that it looks
    // like one made by another program.
    BancoDeTeste alheio(GetParam(), {.esquema = false});
    alheio.conexao().executar(QStringLiteral("create table Configuracao (cdConfiguracao integer)"));
    EXPECT_EQ(db::prepararEsquema(alheio.conexao(), {QStringLiteral("Configuracao")}), db::SituacaoEsquema::Compartilhado);
    // Asked after prepararEsquema on purpose: a version still at 0 shows that no migration was
    // applied to the other program's database.
    EXPECT_EQ(db::versaoDoEsquema(alheio.conexao()), 0);
    try {
        // Configuracao exists and Senha does not, so the message has to name the missing table and
        // not the first of the list.
        db::prepararEsquema(alheio.conexao(), {QStringLiteral("Configuracao"), QStringLiteral("Senha")});
        FAIL();
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("A tabela Senha não existe"))) << e.what();
    }
}

} // namespace arquivo_BancoTest
