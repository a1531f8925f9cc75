// Prepared statements kept by the connection: the same text run again reuses
// the statement, with the same results, through failures, transactions,
// savepoints, a closed and reopened connection and schema changes.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConsultaPreparadaTest {

using db::Motor;

namespace {

const QString SQL_POR_ID = QStringLiteral("select id, vlValor, dtMov, dsTexto from Movimento where id = :id");

struct Linha {
    int id = 0;
    qint64 valor = 0;  // Currency::bruto()
    QDateTime data;
    QString texto;
    bool operator==(const Linha&) const = default;
};

} // namespace

class ConsultaPreparada : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conexao().executar(conexao().dialeto().expandir(QStringLiteral(
            "create table Movimento (id integer not null primary key, vlValor {MONEY}, dtMov {DATETIME}, "
            "dsTexto varchar(40))")));
        const qint64 valores[] = {1, -123456789, 29000, 99999999999999, 3333};
        for (int id = 1; id <= 5; ++id)
            inserir(id, valores[id - 1], QStringLiteral("Linha ") + QString::number(id));
    }

    void inserir(int id, qint64 valor, const QString& texto) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Movimento (id, vlValor, dtMov, dsTexto) values (:id, :valor, :dt, :texto)"));
        q.param(QStringLiteral("id"), id)
            .param(QStringLiteral("valor"), Currency::deBruto(valor))
            .param(QStringLiteral("dt"), QDateTime(QDate(2026, 12, id), QTime(8, id, 30)))
            .param(QStringLiteral("texto"), texto);
        q.execSQL();
    }

    static Linha ler(const db::Query& q) {
        return {q.campo(QStringLiteral("id")).asInteger(), q.campo(QStringLiteral("vlValor")).asCurrency().bruto(),
                q.campo(QStringLiteral("dtMov")).asDateTime(), q.campo(QStringLiteral("dsTexto")).asString()};
    }

    Linha porId(int id) {
        db::Query q(conexao());
        q.setSQL(SQL_POR_ID);
        q.param(QStringLiteral("id"), id);
        q.open();
        EXPECT_FALSE(q.eof()) << "id " << id;
        return q.eof() ? Linha{} : ler(q);
    }

    QList<int> ids(const QString& sql = QStringLiteral("select id from Movimento order by id")) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        QList<int> r;
        for (; !q.eof(); q.next()) r << q.campo(QStringLiteral("id")).asInteger();
        return r;
    }
};

TEST_P(ConsultaPreparada, ReaproveitadaDaOsMesmosValoresQueUmaPreparadaNova) {
    QList<Linha> semGuardar;
    conexao().definirLimiteDePreparadas(0);
    for (int id = 1; id <= 5; ++id) semGuardar << porId(id);
    EXPECT_EQ(conexao().preparadasGuardadas(), 0);

    conexao().definirLimiteDePreparadas(64);
    const int antes = conexao().preparacoes();
    for (int volta = 0; volta < 3; ++volta)
        for (int id = 1; id <= 5; ++id) EXPECT_EQ(porId(id), semGuardar[id - 1]) << "id " << id;
    EXPECT_EQ(conexao().preparacoes() - antes, 1);  // prepared once, run fifteen times
    EXPECT_EQ(semGuardar[3].valor, 99999999999999);  // exact money at high precision
    EXPECT_EQ(semGuardar[1].data, QDateTime(QDate(2026, 12, 2), QTime(8, 2, 30)));

    // A miss after hits, and a hit after the miss.
    db::Query q(conexao());
    q.setSQL(SQL_POR_ID);
    q.param(QStringLiteral("id"), 99);
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(porId(2), semGuardar[1]);
}

TEST_P(ConsultaPreparada, ParametroSemValorContinuaRecusadoENaoPrendeADeclaracao) {
    porId(1);
    db::Query q(conexao());
    q.setSQL(SQL_POR_ID);
    try {
        q.open();
        FAIL() << "abriu sem o parâmetro";
    } catch (const db::ErroBanco& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Parâmetro sem valor: id"));
    }
    const int antes = conexao().preparacoes();
    EXPECT_EQ(porId(3).id, 3);
    EXPECT_EQ(conexao().preparacoes(), antes);
}

// A statement still held by a Query (open, not closed) is never handed to
// another one. SQLite reads both results interleaved; PostgreSQL's driver
// streams one result at a time on a connection, so there the first is read
// to its end before the second runs (it stays open all the same).
TEST_P(ConsultaPreparada, DuasQueriesComOMesmoTextoAbertasAoMesmoTempo) {
    const QString sql = QStringLiteral("select id, dsTexto from Movimento where id >= :de order by id");
    const bool intercalar = GetParam() == Motor::SQLite;
    const int guardadas = conexao().preparadasGuardadas();
    const int preparadas = conexao().preparacoes();
    db::Query a(conexao());
    db::Query b(conexao());
    QList<int> deA, deB;
    auto lerUma = [](db::Query& q, QList<int>& ids) {
        ids << q.campo(QStringLiteral("id")).asInteger();
        EXPECT_EQ(q.campo(QStringLiteral("dsTexto")).asString(), QStringLiteral("Linha ") + QString::number(ids.back()));
        q.next();
    };
    a.setSQL(sql);
    a.param(QStringLiteral("de"), 1);
    a.open();
    if (!intercalar)
        while (!a.eof()) lerUma(a, deA);
    b.setSQL(sql);
    b.param(QStringLiteral("de"), 4);
    b.open();
    while (!a.eof() || !b.eof()) {
        if (!a.eof()) lerUma(a, deA);
        if (!b.eof()) lerUma(b, deB);
    }
    EXPECT_EQ(deA, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(deB, (QList<int>{4, 5}));
    EXPECT_EQ(conexao().preparacoes() - preparadas, 2);
    EXPECT_EQ(conexao().preparadasGuardadas() - guardadas, 2);

    // Both freed: the next two runs take them without preparing.
    a.close();
    b.close();
    a.open();
    b.open();
    EXPECT_EQ(a.campo(QStringLiteral("id")).asInteger(), 1);
    EXPECT_EQ(b.campo(QStringLiteral("id")).asInteger(), 4);
    EXPECT_EQ(conexao().preparacoes() - preparadas, 2);
}

TEST_P(ConsultaPreparada, FalhaNaTransacaoEDesfazerNaoEstragamAsGuardadas) {
    const Linha um = porId(1);
    {
        db::Transacao t(conexao());
        inserir(6, 60000, QStringLiteral("Seis"));
        EXPECT_EQ(porId(6).texto, QStringLiteral("Seis"));
        EXPECT_THROW(inserir(1, 0, QStringLiteral("repetida")), db::ErroBanco);  // primary key
        if (GetParam() == Motor::PostgreSQL) {
            // The transaction is aborted: every statement is refused until the rollback.
            db::Query q(conexao());
            q.setSQL(SQL_POR_ID);
            q.param(QStringLiteral("id"), 1);
            EXPECT_THROW(q.open(), db::ErroBanco);
        }
    }  // rolled back
    EXPECT_FALSE(conexao().emTransacao());
    const int antes = conexao().preparacoes();
    EXPECT_EQ(porId(1), um);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5}));
    // The statement prepared inside the rolled-back transaction is still good.
    inserir(6, 70000, QStringLiteral("Seis de novo"));
    EXPECT_EQ(porId(6).valor, 70000);
    EXPECT_LE(conexao().preparacoes() - antes, 2);  // at most the failed insert's and the list's
}

TEST_P(ConsultaPreparada, FalhaSobSavepointEAMesmaDeclaracaoDepois) {
    db::Transacao t(conexao());
    inserir(6, 60000, QStringLiteral("Seis"));
    EXPECT_THROW(conexao().sobSavepoint([&] { inserir(2, 0, QStringLiteral("repetida")); }), db::ErroBanco);
    inserir(7, 70000, QStringLiteral("Sete"));  // the same text after the failed run
    EXPECT_EQ(porId(7).texto, QStringLiteral("Sete"));
    t.confirmar();
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(porId(2).texto, QStringLiteral("Linha 2"));
}

TEST_P(ConsultaPreparada, FecharEReabrirAConexao) {
    const Linha tres = porId(3);
    db::Query viva(conexao());  // a Query that lives across the reopening
    viva.setSQL(SQL_POR_ID);
    viva.param(QStringLiteral("id"), 4);
    viva.open();
    EXPECT_GT(conexao().preparadasGuardadas(), 0);

    conexao().fechar();
    EXPECT_EQ(conexao().preparadasGuardadas(), 0);
    EXPECT_THROW(porId(3), db::ErroBanco);
    conexao().abrir();

    EXPECT_EQ(porId(3), tres);
    viva.open();
    EXPECT_EQ(viva.campo(QStringLiteral("dsTexto")).asString(), QStringLiteral("Linha 4"));
    viva.close();
    const int antes = conexao().preparacoes();
    EXPECT_EQ(porId(3), tres);
    EXPECT_EQ(conexao().preparacoes(), antes);
}

// A column added between two runs of "select *" shows in the second.
TEST_P(ConsultaPreparada, ColunaAcrescentadaNestaConexao) {
    const QString tudo = QStringLiteral("select * from Movimento where id = :id");
    auto colunas = [&](db::Conexao& c) {
        db::Query q(c);
        q.setSQL(tudo);
        q.param(QStringLiteral("id"), 2);
        q.open();
        EXPECT_FALSE(q.eof());
        return q.temCampo(QStringLiteral("nrNovo")) ? q.campo(QStringLiteral("nrNovo")).asInteger() : -1;
    };
    EXPECT_EQ(colunas(conexao()), -1);
    conexao().executar(QStringLiteral("alter table Movimento add column nrNovo integer default 7 not null"));
    EXPECT_EQ(colunas(conexao()), 7);
}

TEST_P(ConsultaPreparada, ColunaAcrescentadaPorOutraConexao) {
    const QString tudo = QStringLiteral("select * from Movimento where id = :id");
    auto colunas = [&] {
        db::Query q(conexao());
        q.setSQL(tudo);
        q.param(QStringLiteral("id"), 2);
        q.open();
        EXPECT_FALSE(q.eof());
        EXPECT_EQ(q.campo(QStringLiteral("dsTexto")).asString(), QStringLiteral("Linha 2"));
        return q.temCampo(QStringLiteral("nrNovo")) ? q.campo(QStringLiteral("nrNovo")).asInteger() : -1;
    };
    EXPECT_EQ(colunas(), -1);
    EXPECT_EQ(colunas(), -1);
    const Linha dois = porId(2);  // named columns: kept across the change
    auto outra = banco().novaConexao();
    outra->executar(QStringLiteral("alter table Movimento add column nrNovo integer default 7 not null"));
    const int antes = conexao().preparacoes();
    EXPECT_EQ(porId(2), dois);
    EXPECT_EQ(conexao().preparacoes(), antes);
    EXPECT_EQ(colunas(), 7);

    // Inside a transaction PostgreSQL cannot run the stale plan again: the
    // first run after the change may fail, the statement is dropped and the
    // next run is right.
    outra->executar(QStringLiteral("alter table Movimento add column nrOutro integer default 8 not null"));
    {
        db::Transacao t(conexao());
        try {
            EXPECT_EQ(colunas(), 7);
        } catch (const db::ErroBanco&) {
            EXPECT_EQ(GetParam(), Motor::PostgreSQL);
        }
    }
    db::Query q(conexao());
    q.setSQL(tudo);
    q.param(QStringLiteral("id"), 2);
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("nrOutro")).asInteger(), 8);
}

TEST_P(ConsultaPreparada, ColunaAcrescentadaEDesfeitaNaTransacao) {
    const QString tudo = QStringLiteral("select * from Movimento where id = :id");
    auto temNova = [&] {
        db::Query q(conexao());
        q.setSQL(tudo);
        q.param(QStringLiteral("id"), 1);
        q.open();
        EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency().bruto(), 1);
        return q.temCampo(QStringLiteral("nrNovo"));
    };
    EXPECT_FALSE(temNova());
    {
        db::Transacao t(conexao());
        conexao().executar(QStringLiteral("alter table Movimento add column nrNovo integer default 7 not null"));
        EXPECT_TRUE(temNova());
    }  // rolled back
    EXPECT_FALSE(temNova());
}

// At most the limit is kept; the least recently used makes room.
TEST_P(ConsultaPreparada, LimiteDescartaAMenosUsada) {
    conexao().definirLimiteDePreparadas(3);
    auto texto = [](int n) { return QStringLiteral("select id from Movimento where id = :id and %1 = %1").arg(n); };
    auto rodar = [&](int n) {
        db::Query q(conexao());
        q.setSQL(texto(n));
        q.param(QStringLiteral("id"), 1);
        q.open();
        EXPECT_EQ(q.campo(QStringLiteral("id")).asInteger(), 1);
    };
    for (int n = 1; n <= 3; ++n) rodar(n);
    rodar(1);  // 2 is now the least recently used
    rodar(4);
    EXPECT_EQ(conexao().preparadasGuardadas(), 3);
    int antes = conexao().preparacoes();
    rodar(1);
    rodar(3);
    rodar(4);
    EXPECT_EQ(conexao().preparacoes(), antes);
    rodar(2);
    EXPECT_EQ(conexao().preparacoes(), antes + 1);

    conexao().definirLimiteDePreparadas(1);
    EXPECT_EQ(conexao().preparadasGuardadas(), 1);
    antes = conexao().preparacoes();
    rodar(2);  // the most recent one stayed
    EXPECT_EQ(conexao().preparacoes(), antes);
}

INSTANCIAR_EM_CADA_BANCO(ConsultaPreparada);

TEST(ConsultaPreparadaTexto, MudancaDeEsquemaPeloComeco) {
    EXPECT_TRUE(db::alteraEsquema(QStringLiteral("  alter table x add y int")));
    EXPECT_TRUE(db::alteraEsquema(QStringLiteral("CREATE TEMP TABLE t (a int)")));
    EXPECT_TRUE(db::alteraEsquema(QStringLiteral("\ndrop table t")));
    EXPECT_TRUE(db::alteraEsquema(QStringLiteral("Truncate table t")));
    EXPECT_FALSE(db::alteraEsquema(QStringLiteral("select created from t")));
    EXPECT_FALSE(db::alteraEsquema(QStringLiteral("update t set dropped = 1")));
    EXPECT_FALSE(db::alteraEsquema(QStringLiteral("createx")));

    EXPECT_TRUE(db::colunasSeguemOEsquema(QStringLiteral("select * from t where a = ?")));
    EXPECT_TRUE(db::colunasSeguemOEsquema(QStringLiteral("select t.*, count(*) from t")));
    EXPECT_FALSE(db::colunasSeguemOEsquema(QStringLiteral("select count(*) as n from t where a = ?")));
}

} // namespace arquivo_ConsultaPreparadaTest
