// The worked-out texts a connection keeps for its queries, and the
// multi-row inserts built with valoresEmLinhas / Query::paraLinha.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDate>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TextoSqlTest {

TEST(ValoresEmLinhas, RenomeiaOsParametrosDeCadaLinha) {
    struct Caso {
        const char* nome;
        QString tupla;
        int linhas;
        QString esperado;
    } casos[] = {
        {"uma linha", QStringLiteral("(:A, :b_2)"), 1, QStringLiteral("(:A_1, :b_2_1)")},
        {"três linhas", QStringLiteral("(:A, 'F', :B)"), 3,
         QStringLiteral("(:A_1, 'F', :B_1), (:A_2, 'F', :B_2), (:A_3, 'F', :B_3)")},
        {"texto entre aspas, cast e marcador ficam", QStringLiteral("(':X', :V::numeric, {GETDATE}, \"a:b\")"), 2,
         QStringLiteral("(':X', :V_1::numeric, {GETDATE}, \"a:b\"), (':X', :V_2::numeric, {GETDATE}, \"a:b\")")},
        {"sem parâmetros", QStringLiteral("(1, NULL)"), 2, QStringLiteral("(1, NULL), (1, NULL)")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(db::valoresEmLinhas(caso.tupla, caso.linhas), caso.esperado);
    }
}

class TextoSql : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conexao().executar(conexao().dialeto().expandir(
            QStringLiteral("create table Linha (id integer not null primary key, dsTexto varchar(20), "
                           "vlValor {MONEY}, dtData {DATETIME})")));
    }

    QStringList linhas() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select id, dsTexto, vlValor, dtData from Linha order by id"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << QStringLiteral("%1|%2|%3|%4")
                     .arg(q.campo(0).asInteger())
                     .arg(q.campo(1).isNull() ? QStringLiteral("null") : q.campo(1).asString(),
                          q.campo(2).asCurrency().formatar(2), q.campo(3).asDate().toString(Qt::ISODate));
        return r;
    }
};

// Each row binds its own values, names in any case, a NULL included.
TEST_P(TextoSql, InsercaoDeVariasLinhasGravaCadaLinhaComOsSeusValores) {
    const QString insercao = QStringLiteral("insert into Linha (id, dsTexto, vlValor, dtData) values ");
    const QString tupla = QStringLiteral("(:ID, :TEXTO, :VALOR, :DATA)");
    db::Query q(conexao());
    q.setSQL(insercao + db::valoresEmLinhas(tupla, 3));
    for (int k = 1; k <= 3; ++k) {
        q.paraLinha(k);
        q.param(QStringLiteral("id"), 10 * k);
        if (k == 2)
            q.paramNulo(QStringLiteral("Texto"));
        else
            q.param(QStringLiteral("TEXTO"), QStringLiteral("linha %1").arg(k));
        q.param(QStringLiteral("VALOR"), Currency::deDouble(1.25 * k));
        q.param(QStringLiteral("DATA"), QDate(2026, 1, k));
    }
    EXPECT_EQ(q.execSQL(), 3);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("10|linha 1|1,25|2026-01-01"),
                                     QStringLiteral("20|null|2,50|2026-01-02"),
                                     QStringLiteral("30|linha 3|3,75|2026-01-03")}));

    // A new text binds plain names again.
    q.setSQL(insercao + QStringLiteral("(:ID, :TEXTO, :VALOR, :DATA)"));
    q.param(QStringLiteral("ID"), 40).param(QStringLiteral("TEXTO"), QStringLiteral("só"));
    q.param(QStringLiteral("VALOR"), Currency()).param(QStringLiteral("DATA"), QDate(2026, 2, 1));
    EXPECT_EQ(q.execSQL(), 1);
    EXPECT_EQ(linhas().size(), 4);
}

// A row left without a value stops the statement before it runs: no row of
// it is written, and the name in the message is the row's.
TEST_P(TextoSql, LinhaSemValorNaoGravaNenhumaLinha) {
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into Linha (id, dsTexto) values ") +
             db::valoresEmLinhas(QStringLiteral("(:ID, :TEXTO)"), 2));
    q.paraLinha(1);
    q.param(QStringLiteral("ID"), 1).param(QStringLiteral("TEXTO"), QStringLiteral("a"));
    q.paraLinha(2);
    q.param(QStringLiteral("ID"), 2);
    try {
        q.execSQL();
        ADD_FAILURE() << "a row without its value ran";
    } catch (const db::ErroBanco& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Parâmetro sem valor: TEXTO_2"));
    }
    EXPECT_TRUE(linhas().isEmpty());
}

// The worked-out text is kept: running the same text again neither works it
// out nor prepares it again, and a text with markers gets this engine's
// expansion even when it was set before the connection opened.
TEST_P(TextoSql, TextoConhecidoNaoETrabalhadoDeNovo) {
    const QString sql = QStringLiteral("select count(*) from Linha where dtData <= {GETDATE} and id > :ID");
    db::Query q(conexao());
    q.setSQL(sql);
    const int textos = conexao().textosGuardados();
    const int preparacoes = conexao().preparacoes();
    for (int i = 0; i < 3; ++i) {
        q.setSQL(sql);
        q.param(QStringLiteral("ID"), 0);
        q.open();
        EXPECT_EQ(q.campo(0).asInteger(), 0);
        q.close();
    }
    EXPECT_EQ(conexao().textosGuardados(), textos);
    EXPECT_EQ(conexao().preparacoes(), preparacoes + 1);
    EXPECT_FALSE(q.sqlPreparado().contains(QLatin1Char('{')));
    EXPECT_EQ(q.nomesDosParametros(), QStringList{QStringLiteral("ID")});

    // Set on a closed connection, run after it opened again.
    conexao().fechar();
    db::Query depois(conexao());
    depois.setSQL(sql);
    conexao().abrir();
    depois.param(QStringLiteral("id"), 0);
    depois.open();
    EXPECT_EQ(depois.campo(0).asInteger(), 0);
    EXPECT_FALSE(depois.sqlPreparado().contains(QLatin1Char('{')));
}

// A connection opened again on the other engine works its texts out again:
// a marker kept from the first engine would be refused by the second.
TEST(TextoSqlEntreMotores, ConexaoReabertaNoutroMotorExpandeDeNovo) {
    BancoDeTeste sqlite(db::Motor::SQLite);
    BancoDeTeste pg(db::Motor::PostgreSQL);
    if (!pg.indisponivel().isEmpty()) GTEST_SKIP() << pg.indisponivel().toStdString();
    const QString sql = QStringLiteral("select {GETDATE} as agora");
    db::Conexao c(QStringLiteral("Trocada"));
    for (const QString& string : {sqlite.stringConexao(), pg.stringConexao(), sqlite.stringConexao()}) {
        c.definirStringConexao(string);
        c.abrir();
        db::Query q(c);
        q.setSQL(sql);
        ASSERT_NO_THROW(q.open()) << db::nomeDoMotor(c.motor()).toStdString();
        EXPECT_TRUE(q.campo(0).asDateTime().isValid());
    }
}

INSTANCIAR_EM_CADA_BANCO(TextoSql);

} // namespace arquivo_TextoSqlTest
