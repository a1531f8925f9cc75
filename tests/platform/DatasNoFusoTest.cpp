// Dates kept in the database read back as the same day on a computer whose
// time zone skipped a midnight (Brazil's summer time began at 00:00 until
// 2018, so 25/10/1987 00:00 and 04/11/2018 00:00 never happened in São
// Paulo): a birth date or a due date on such a day is a day, not a moment.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FusoDoComputador.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DatasNoFusoTest {

class DatasNoFuso : public TesteEmBanco {};

TEST_P(DatasNoFuso, DiaSemMeiaNoiteVoltaComoOMesmoDia) {
    const FusoDoComputador fuso("America/Sao_Paulo");
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("create table Datas (id integer primary key, dt {DATETIME})"));
        q.execSQL();
    }
    struct Caso {
        int id;
        QDate dia;
    };
    const Caso casos[] = {{1, QDate(1987, 10, 25)}, {2, QDate(2018, 11, 4)}, {3, QDate(2018, 11, 3)},
                          {4, QDate(2024, 2, 29)}};
    for (const Caso& c : casos) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Datas (id, dt) values (:ID, :DT)"));
        q.param(QStringLiteral("ID"), c.id);
        q.param(QStringLiteral("DT"), c.dia);
        q.execSQL();
    }
    // The same days kept at midnight by another program (the back office).
    for (const Caso& c : casos) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Datas (id, dt) values (:ID, '%1 00:00:00')")
                     .arg(c.dia.toString(Qt::ISODate)));
        q.param(QStringLiteral("ID"), c.id + 10);
        q.execSQL();
    }
    for (const Caso& c : casos) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dt from Datas where id = :ID"));
        q.param(QStringLiteral("ID"), c.id + 10);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_TRUE(q.campo(0).asDateTime().isValid()) << c.dia.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(q.campo(0).asDateTime().date(), c.dia) << c.dia.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(q.campo(0).asString(), c.dia.toString(QStringLiteral("dd/MM/yyyy")))
            << c.dia.toString(Qt::ISODate).toStdString();
    }
    for (const Caso& c : casos) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dt from Datas where id = :ID"));
        q.param(QStringLiteral("ID"), c.id);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_FALSE(q.campo(0).isNull()) << c.dia.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(q.campo(0).asDateTime().isValid()) << c.dia.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(q.campo(0).asDate(), c.dia) << c.dia.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(q.campo(0).asString(), c.dia.toString(QStringLiteral("dd/MM/yyyy")))
            << c.dia.toString(Qt::ISODate).toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(DatasNoFuso);

} // namespace arquivo_DatasNoFusoTest
