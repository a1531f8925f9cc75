// Statements run through the engine's own library read and write exactly what
// Qt's driver read and wrote on the same connection: the same QVariant type
// and value for every kind of column (NULLs included), the same stored value
// for every kind of bound value. And a connection closed under a query that
// holds a statement leaves that query finished, not dangling.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DeclaracaoNativaTest {

using db::Motor;

namespace {

// What a Qt query made the way kept statements used to be made reads.
QVariantList lerPeloQt(db::Conexao& c, const QString& sql, const QVariantList& valores = {}) {
    QSqlQuery q(c.banco());
    q.setForwardOnly(true);
    if (c.motor() == Motor::PostgreSQL) q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QVariantList r;
    if (!q.next()) return r;
    for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
    return r;
}

QVariantList lerPelaQuery(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QVariantList r;
    if (q.eof()) return r;
    for (int i = 0; i < q.quantidadeDeCampos(); ++i) r << q.campo(i).valor();
    return r;
}

std::string descrever(const QVariant& v) {
    return std::string(v.metaType().name() ? v.metaType().name() : "(inválido)") + (v.isNull() ? " NULL " : " ") +
           v.toString().toStdString();
}

} // namespace

class DeclaracaoNativa : public TesteEmBanco {
protected:
    bool pg() { return conexao().motor() == Motor::PostgreSQL; }

    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conexao().executar(pg() ? QStringLiteral("create table Tipos (id integer primary key, i2 smallint, i4 integer, "
                                                 "i8 bigint, nu numeric(15,4), f8 double precision, tx varchar(60), "
                                                 "ch char(3), bo boolean, dt date, ts timestamp, hr time, bi bytea)")
                                : QStringLiteral("create table Tipos (id integer primary key, i2 smallint, i4 integer, "
                                                 "i8 bigint, nu numeric(15,4), f8 double precision, tx varchar(60), "
                                                 "ch char(3), bo boolean, dt date, ts datetime, hr time, bi blob)"));
    }
};

TEST_P(DeclaracaoNativa, CadaTipoDeColunaLidoComoOQtLia) {
    const QString cheia =
        pg() ? QStringLiteral("insert into Tipos values (1, -7, 2147483647, 9000000000123, 1234.5678, 0.1, 'ação', 'ab', "
                              "true, '2026-12-14', '2026-12-14 23:59:58.5', '08:30:00', decode('00ff41', 'hex'))")
             : QStringLiteral("insert into Tipos values (1, -7, 2147483647, 9000000000123, 1234.5678, 0.1, 'ação', 'ab', "
                              "1, '2026-12-14', '2026-12-14 23:59:58.500', '08:30:00', x'00ff41')");
    conexao().executar(cheia);
    conexao().executar(QStringLiteral("insert into Tipos (id) values (2)"));
    conexao().executar(QStringLiteral("insert into Tipos (id, i8, tx) values (3, -9000000000123, '')"));
    const QStringList consultas = {
        QStringLiteral("select * from Tipos where id = 1"), QStringLiteral("select * from Tipos where id = 2"),
        QStringLiteral("select * from Tipos where id = 3"),
        QStringLiteral("select 1, 2.5, 'x', null, 9000000000, count(*), sum(nu), max(ts) from Tipos"),
        QStringLiteral("select id from Tipos where id = 99")};
    for (const QString& sql : consultas) {
        const QVariantList qt = lerPeloQt(conexao(), sql);
        const QVariantList nativa = lerPelaQuery(conexao(), sql);
        ASSERT_EQ(qt.size(), nativa.size()) << sql.toStdString();
        for (int i = 0; i < qt.size(); ++i) {
            EXPECT_EQ(qt[i].typeId(), nativa[i].typeId())
                << sql.toStdString() << " coluna " << i << ": " << descrever(qt[i]) << " / " << descrever(nativa[i]);
            EXPECT_EQ(qt[i].isNull(), nativa[i].isNull()) << sql.toStdString() << " coluna " << i;
            EXPECT_EQ(qt[i], nativa[i]) << sql.toStdString() << " coluna " << i << ": " << descrever(qt[i]) << " / "
                                        << descrever(nativa[i]);
        }
    }
}

TEST_P(DeclaracaoNativa, NomesDasColunasETemCampoComoOQt) {
    conexao().executar(QStringLiteral("insert into Tipos (id, tx) values (1, 'a')"));
    const QString sql = QStringLiteral("select id as \"Codigo\", tx, i4 + 1 as soma from Tipos");
    QSqlQuery qt(conexao().banco());
    ASSERT_TRUE(qt.exec(sql));
    db::Query q(conexao());
    q.setSQL(sql);
    q.open();
    ASSERT_EQ(q.quantidadeDeCampos(), qt.record().count());
    for (int i = 0; i < q.quantidadeDeCampos(); ++i)
        EXPECT_EQ(q.nomeDoCampo(i), qt.record().fieldName(i)) << i;
    EXPECT_TRUE(q.temCampo(QStringLiteral("TX")));
    EXPECT_EQ(q.campo(QStringLiteral("codigo")).asInteger(), 1);
    EXPECT_FALSE(q.temCampo(QStringLiteral("nada")));
    EXPECT_THROW(q.campo(QStringLiteral("nada")), db::ErroBanco);
}

// Each value bound through Qt's driver and through a Query into the same
// column, read back as the engine's own text of what was stored.
TEST_P(DeclaracaoNativa, ValoresVinculadosGravamOMesmoQueOQtGravava) {
    struct Caso {
        const char* coluna;
        QVariant valor;
    };
    const QByteArray bytes("\x00\xff\x41\x00", 4);
    const std::vector<Caso> casos = {
        {"tx", QStringLiteral("ação 'aspas' \"duplas\"")},
        {"tx", QString()},
        {"tx", QStringLiteral("")},
        {"tx", 42},
        {"i4", 42},
        {"i4", QVariant()},
        {"i8", qlonglong(9000000000123)},
        {"i8", qlonglong(-9000000000123)},
        {"nu", 1234.5678},
        {"nu", QStringLiteral("1234.5678")},
        {"f8", 0.1},
        {"f8", -1e-7},
        {"f8", 123456789.125},
        {"tx", 0.1},
        {"bi", bytes},
        {"bi", QByteArray()},
        {"dt", QDate()},
        {"ts", QDateTime()},
        {"tx", QStringLiteral("2026-12-14 08:00:00")},
    };
    const QString ler = pg() ? QStringLiteral("select coalesce(%1::text, '<nulo>') from Tipos where id = %2")
                             : QStringLiteral("select quote(%1) from Tipos where id = %2");
    int id = 0;
    for (const Caso& c : casos) {
        const QString coluna = QString::fromLatin1(c.coluna);
        const QString inserir = QStringLiteral("insert into Tipos (id, %1) values (?, ?)").arg(coluna);
        QSqlQuery qt(conexao().banco());
        ASSERT_TRUE(qt.prepare(inserir));
        qt.bindValue(0, ++id);
        qt.bindValue(1, c.valor);
        ASSERT_TRUE(qt.exec()) << qt.lastError().text().toStdString();
        qt.finish();
        const int idQt = id;

        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Tipos (id, %1) values (:id, :valor)").arg(coluna));
        q.param(QStringLiteral("id"), ++id).param(QStringLiteral("valor"), c.valor);
        EXPECT_EQ(q.execSQL(), 1);

        const QVariantList doQt = lerPelaQuery(conexao(), ler.arg(coluna).arg(idQt));
        const QVariantList daQuery = lerPelaQuery(conexao(), ler.arg(coluna).arg(id));
        ASSERT_EQ(doQt.size(), 1);
        ASSERT_EQ(daQuery.size(), 1);
        EXPECT_EQ(doQt[0].toString(), daQuery[0].toString()) << c.coluna << " = " << descrever(c.valor);
    }
}

TEST_P(DeclaracaoNativa, ErroDoMotorComOCodigoDoMotor) {
    conexao().executar(QStringLiteral("insert into Tipos (id) values (1)"));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into Tipos (id) values (:id)"));
    q.param(QStringLiteral("id"), 1);
    try {
        q.execSQL();
        FAIL() << "chave repetida aceita";
    } catch (const db::ErroBanco& e) {
        // PostgreSQL names the constraint; SQLite the column.
        EXPECT_TRUE(mensagemDe(e).contains(pg() ? QStringLiteral("23505") : QStringLiteral("UNIQUE")))
            << mensagemDe(e).toStdString();
    }
    // The statement is usable again after the failure.
    q.param(QStringLiteral("id"), 2);
    EXPECT_EQ(q.execSQL(), 1);
}

TEST_P(DeclaracaoNativa, ConexaoFechadaComUmaConsultaAbertaDeixaAConsultaNoFim) {
    for (int id = 1; id <= 3; ++id)
        conexao().executar(QStringLiteral("insert into Tipos (id) values (%1)").arg(id));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select id from Tipos order by id"));
    q.open();
    ASSERT_FALSE(q.eof());
    conexao().fechar();
    // Nothing of the closed connection is touched.
    EXPECT_TRUE(q.campo(0).isNull());
    q.next();
    EXPECT_TRUE(q.eof());
    q.close();
    conexao().abrir();
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 1);
}

TEST(DeclaracaoNativaPg, DeclaracoesDescartadasSaoDesalocadasNoServidor) {
    BancoDeTeste banco(Motor::PostgreSQL);
    if (!banco.indisponivel().isEmpty()) GTEST_SKIP() << banco.indisponivel().toStdString();
    db::Conexao& c = banco.conexao();
    c.definirLimiteDePreparadas(4);
    for (int i = 0; i < 40; ++i) {
        db::Query q(c);
        q.setSQL(QStringLiteral("select %1 + :n").arg(i));
        q.param(QStringLiteral("n"), 1);
        q.open();
        EXPECT_EQ(q.campo(0).asInteger(), i + 1);
    }
    db::Query contar(c);
    contar.setSQL(QStringLiteral("select count(*) from pg_prepared_statements"));
    contar.open();
    // The four kept, the counting one and those dropped since the last preparation.
    EXPECT_LE(contar.campo(0).asInteger(), 8);
}

INSTANCIAR_EM_CADA_BANCO(DeclaracaoNativa);

// Writes sent without waiting for their answer (enfileirar): inside a
// transaction on PostgreSQL they are answered with the next statement; on
// SQLite, and outside a transaction, they run at once. Either way what is
// stored, what the next read sees and where a failure is told stay those of
// the same writes run one by one.
class EscritaSemEspera : public DeclaracaoNativa {
protected:
    void escrever(int id, const QString& texto) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Tipos (id, tx) values (:id, :tx)"));
        q.param(QStringLiteral("id"), id).param(QStringLiteral("tx"), texto);
        q.enfileirar();
    }
    int contar() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select count(*) from Tipos"));
        q.open();
        return q.campo(0).asInteger();
    }
};

TEST_P(EscritaSemEspera, LidasPelaProximaConsultaEConfirmadasPeloCommit) {
    {
        db::Transacao t(conexao());
        for (int id = 1; id <= 5; ++id) escrever(id, QStringLiteral("linha %1").arg(id));
        EXPECT_EQ(contar(), 5);
        for (int id = 6; id <= 8; ++id) escrever(id, QStringLiteral("linha %1").arg(id));
        t.confirmar();
    }
    EXPECT_EQ(contar(), 8);
    {
        // Counting the rows of a result goes through Qt's driver: the
        // writes still unanswered are answered first.
        db::Transacao t(conexao());
        escrever(9, QStringLiteral("linha 9"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select id from Tipos"));
        q.open();
        escrever(10, QStringLiteral("linha 10"));
        EXPECT_EQ(q.recordCount(), 10);
        t.confirmar();
    }
    auto outra = banco().novaConexao();
    db::Query q(*outra);
    q.setSQL(QStringLiteral("select tx from Tipos where id = 8"));
    q.open();
    EXPECT_EQ(q.campo(0).asString(), QStringLiteral("linha 8"));
}

TEST_P(EscritaSemEspera, FalhaContadaNaProximaInstrucaoENadaGravado) {
    escrever(1, QStringLiteral("antes"));
    {
        db::Transacao t(conexao());
        escrever(2, QStringLiteral("nova"));
        bool falhou = false;
        try {
            escrever(1, QStringLiteral("repetida"));   // the key exists
            escrever(3, QStringLiteral("depois"));
            t.confirmar();
        } catch (const db::ErroBanco& e) {
            falhou = true;
            EXPECT_TRUE(mensagemDe(e).contains(pg() ? QStringLiteral("23505") : QStringLiteral("UNIQUE")))
                << mensagemDe(e).toStdString();
        }
        EXPECT_TRUE(falhou);
    }
    // Rolled back: the connection goes on, with only what was there.
    EXPECT_EQ(contar(), 1);
    escrever(4, QStringLiteral("fora"));
    EXPECT_EQ(contar(), 2);
}

TEST_P(EscritaSemEspera, ForaDeTransacaoAFalhaEhDitaNaHora) {
    escrever(1, QStringLiteral("um"));
    EXPECT_THROW(escrever(1, QStringLiteral("outra vez")), db::ErroBanco);
    EXPECT_EQ(contar(), 1);
}

TEST_P(EscritaSemEspera, SavepointDesfazSoOQueFalhouDentroDele) {
    db::Transacao t(conexao());
    escrever(1, QStringLiteral("fora do savepoint"));
    EXPECT_THROW(conexao().sobSavepoint([&] {
        escrever(2, QStringLiteral("dentro"));
        escrever(1, QStringLiteral("repetida"));
    }),
                 db::ErroBanco);
    escrever(3, QStringLiteral("depois"));
    t.confirmar();
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select id from Tipos order by id"));
    q.open();
    QList<int> ids;
    for (; !q.eof(); q.next()) ids << q.campo(0).asInteger();
    EXPECT_EQ(ids, (QList<int>{1, 3}));
}

INSTANCIAR_EM_CADA_BANCO(EscritaSemEspera);

} // namespace arquivo_DeclaracaoNativaTest
