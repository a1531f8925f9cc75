/*
 * Checks the event log on the database engines: a TRegistroDeEventos works on the test's
 * connection, and the rows are read back from LogEventos. SalvarLogEventos either inserts at once
 * or holds the entry in logEvento. A held entry waits there until gravarEventoAdiado writes it
 * with the sale's number or descartarEventoAdiado drops it. Its value comes from the fixture's
 * desconto, which the tests change between calls. The last two tests, PostgreSQL only, kill a
 * connection's backend to check the row that registrarReaberturasNoLog has written when the
 * connection reopens.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

#include "core/LogEventos.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FusoDoComputador.h"
#include "tests/fixtures/LogDoPrograma.h"
#include "tests/fixtures/TurnoAbertoDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LogEventosTest {

namespace {

// One row of LogEventos as read back. The day and the hour are separate columns, the hour being
// text such as 14:02:33.
struct Linha {
    QDate dtEvento;
    QString hrEvento, dsEvento, dsLancamento, dsDocumento;
    double vlValor;
    int cdUsuario;
    QString cdOpcao;
};

} // namespace

// Each test gets a new registro, so an entry held by one test cannot reach the next.
class LogEventosEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The lambda reads desconto each time it is called, not when registro is built. A test can
        // therefore change the discount between holding an entry and writing it.
        registro = std::make_unique<TRegistroDeEventos>(conexao(), [this] { return desconto; });
    }
    void TearDown() override {
        // Released before the base tears down, because registro was built on the base's
        // connection.
        registro.reset();
        TesteEmBanco::TearDown();
    }

    // Takes the connection as an argument so that a test can read through a second one, which sees
    // only what was committed. The order by cdLogEvento gives the indexes used in the checks a
    // fixed meaning.
    std::vector<Linha> linhas(db::Conexao& c) {
        db::Query q(c);
        q.setSQL(QStringLiteral("select dtEvento, hrEvento, dsEvento, dsLancamento, dsDocumento, vlValor, cdUsuario, "
                                "cdOpcao from LogEventos order by cdLogEvento"));
        q.open();
        std::vector<Linha> r;
        for (; !q.eof(); q.next())
            r.push_back({q.campo(QStringLiteral("dtEvento")).asDate(), q.campo(QStringLiteral("hrEvento")).asString(),
                         q.campo(QStringLiteral("dsEvento")).asString(),
                         q.campo(QStringLiteral("dsLancamento")).asString(),
                         q.campo(QStringLiteral("dsDocumento")).asString(), q.campo(QStringLiteral("vlValor")).asFloat(),
                         q.campo(QStringLiteral("cdUsuario")).asInteger(), q.campo(QStringLiteral("cdOpcao")).asString()});
        return r;
    }
    // Reads on the connection that writes, so rows of a transaction still open would show here
    // too.
    std::vector<Linha> linhas() { return linhas(conexao()); }

    // A discount as the sale screen logs it: deferred, with a value the
    // method does not use.
    void descontoDado(const QString& texto, int usuario) {
        // 999 is far from every discount the tests set: an entry that took this argument instead
        // of desconto would fail the comparison with 5 or 12.5.
        registro->SalvarLogEventos(texto, dia, QStringLiteral("10:15:00"), QString(), QString(), Currency::deDouble(999.0), usuario,
                                   QStringLiteral("18"), false, true);
    }

    int contarCargos() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select count(*) as n from Cargo"));
        q.open();
        return q.campo(QStringLiteral("n")).asInteger();
    }

    // Only the day matters here; the hour of the event goes to SalvarLogEventos as a separate
    // text.
    const QDateTime dia{QDate(2024, 5, 10), QTime(0, 0)};
    Currency desconto;
    std::unique_ptr<TRegistroDeEventos> registro;
    // Its mostradas() lets the tests check that no message was shown to the user.
    ui::RoteiroAtivo roteiro;
};

// The row's day as the callers hand it (the day at midnight, the day's first
// moment) on a day whose midnight the computer's clock skipped (summer time
// began at 00:00 in São Paulo until 2018): kept as that day, found by it.
TEST_P(LogEventosEmBanco, DiaSemMeiaNoiteGravadoComoODia) {
    const FusoDoComputador fuso("America/Sao_Paulo");
    const QDate domingo(2018, 11, 4);
    // On this day the clock went from 00:00 to 01:00, so startOfDay() is 01:00. The third form
    // repeats the first because it takes the other path, held and then written.
    const QDateTime formas[] = {QDateTime(domingo, QTime(0, 0)), domingo.startOfDay(),
                                QDateTime(domingo, QTime(0, 0))};
    for (int i = 0; i < 3; ++i) {
        const bool adiado = i == 2;
        registro->SalvarLogEventos(QStringLiteral("Evento %1").arg(i), formas[i], QStringLiteral("00:30:00"), QString(),
                                   QString(), Currency(), 1, QStringLiteral("9"), !adiado, true);
        if (adiado) {
            ASSERT_TRUE(registro->gravarEventoAdiado(QStringLiteral("77")));
        }
    }
    const auto r = linhas();
    ASSERT_EQ(r.size(), 3u);
    for (const Linha& l : r) EXPECT_EQ(l.dtEvento, domingo) << l.dsEvento.toStdString();
    db::Query q(conexao());
    // Comparing in SQL with a plain date also checks the stored form; asDate alone could hide a
    // time part left in the column.
    q.setSQL(QStringLiteral("select count(*) from LogEventos where dtEvento = :DIA"));
    q.param(QStringLiteral("DIA"), domingo);
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 3);
}

TEST_P(LogEventosEmBanco, GravaNaHoraCortandoOsTextos) {
    // The readable part is exactly 50 characters and ends in two accented letters, 52 bytes in
    // UTF-8. A cut that counted bytes would lose the end of the word.
    const QString descricao = QStringLiteral("Cancelamento de Pedido (na tela), dest: 12345 ação") + QString(30, u'x');
    // Guards the example itself: with a text of 50 characters or fewer the cut would not be
    // tested.
    ASSERT_EQ(descricao.size(), 80);
    registro->SalvarLogEventos(descricao, dia, QStringLiteral("14:02:33"), QStringLiteral("0001234567890"),
                               QStringLiteral("Pedido KE 000123"), Currency::deDouble(123.45), 7, QStringLiteral("9"), true, true);

    // The last argument was true, so the call opened a transaction of its own and must have closed
    // it.
    EXPECT_FALSE(conexao().emTransacao());
    // Committed: another till sees it.
    auto outra = banco().novaConexao();
    const auto r = linhas(*outra);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].dtEvento, QDate(2024, 5, 10));
    EXPECT_EQ(r[0].hrEvento, QStringLiteral("14:02:33"));
    EXPECT_EQ(r[0].dsEvento, descricao.left(50));
    // Cut to 12 characters: the 13 digits given lose the final 0, and the document's 16 characters
    // end at "Pedido KE 00".
    EXPECT_EQ(r[0].dsLancamento, QStringLiteral("000123456789"));
    EXPECT_EQ(r[0].dsDocumento, QStringLiteral("Pedido KE 00"));
    EXPECT_DOUBLE_EQ(r[0].vlValor, 123.45);
    EXPECT_EQ(r[0].cdUsuario, 7);
    EXPECT_EQ(r[0].cdOpcao, QStringLiteral("9"));
    // An entry written at once leaves nothing held for a later gravarEventoAdiado.
    EXPECT_EQ(registro->logEvento, nullptr);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(LogEventosEmBanco, DentroDaTransacaoDoChamadorQuemDecideEOChamador) {
    {
        // This transaction ends without confirmar(), which undoes the log row along with the rest.
        // The false at the end of the call makes the row part of the caller's transaction.
        db::Transacao t(conexao());
        registro->SalvarLogEventos(QStringLiteral("Baixa contas a Receber. Cod: 10"), dia, QStringLiteral("09:00:00"),
                                   QString(), QString(), Currency::deDouble(50.0), 7, QStringLiteral("3"), true, false);
        EXPECT_TRUE(conexao().emTransacao());
        // rolled back by the caller
    }
    EXPECT_TRUE(linhas().empty());

    db::Transacao t(conexao());
    registro->SalvarLogEventos(QStringLiteral("Baixa contas a Receber. Cod: 10"), dia, QStringLiteral("09:00:00"),
                               QString(), QString(), Currency::deDouble(50.0), 7, QStringLiteral("3"), true, false);
    t.confirmar();
    // One row, not two: the first call's row really went with its rollback.
    EXPECT_EQ(linhas().size(), 1u);
}

// A failure neither stops the caller nor is shown, but it is never lost:
// the caller learns it (for a sale, the operator is told) and the program's
// log has it.
TEST_P(LogEventosEmBanco, FalhaNaoAtrapalhaATransacaoDoChamadorNemAparece) {
    // With the table gone every insert fails, whichever way the entry is written.
    conexao().executar(QStringLiteral("drop table LogEventos"));
    LogDoPrograma log;

    db::Transacao t(conexao());
    conexao().executar(QStringLiteral("insert into Cargo (cdCargo, nmCargo) values (1, 'Antes')"));
    // Starts as true so that the false checked below can only come from the call.
    bool gravou = true;
    EXPECT_NO_THROW(gravou = registro->SalvarLogEventos(QStringLiteral("Baixa"), dia, QStringLiteral("09:00:00"),
                                                        QStringLiteral("000777"), QString(), Currency::deDouble(1.0), 7,
                                                        QStringLiteral("3"), true, false));
    EXPECT_FALSE(gravou);
    EXPECT_FALSE(registro->ultimaFalha().isEmpty());
    // The log line must name the event and its number, since the row that would have told them
    // does not exist.
    EXPECT_TRUE(log.texto().contains(QStringLiteral("Registro de eventos não gravado (Baixa, lançamento 000777): ") +
                                     registro->ultimaFalha()))
        << log.texto().toStdString();
    EXPECT_TRUE(conexao().emTransacao());
    // The caller's transaction goes on (PostgreSQL would refuse this after an
    // error outside a savepoint).
    conexao().executar(QStringLiteral("insert into Cargo (cdCargo, nmCargo) values (2, 'Depois')"));
    t.confirmar();
    // Both rows count: undoing the failed insert took back neither the caller's earlier work nor
    // its right to go on.
    EXPECT_EQ(contarCargos(), 2);

    // With a transaction of its own: rolled back and closed.
    EXPECT_NO_THROW(registro->SalvarLogEventos(QStringLiteral("Cadastro de cliente"), dia, QStringLiteral("09:00:00"),
                                               QString(), QString(), Currency::deDouble(0.0), 7, QStringLiteral("1"), true, true));
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(LogEventosEmBanco, DoisDescontosDeixamUmaLinhaComOSegundoTextoEODescontoDaGravacao) {
    // The raw value counts ten-thousandths, so 50000 is 5 and the 125000 further down is 12.5.
    desconto = Currency::deBruto(50000);   // 5,00
    descontoDado(QStringLiteral("Deu um desconto de 5,0000 %, (DENTRO do limite)"), 7);
    ASSERT_NE(registro->logEvento, nullptr);
    EXPECT_EQ(registro->logEvento->vlValor, Currency::deDouble(5.0));
    // Kept only to compare addresses; registro still owns the entry.
    TLogEvento* primeiro = registro->logEvento.get();
    desconto = Currency::deBruto(80000);   // 8,00
    descontoDado(QStringLiteral("Autorizou desconto de 8,0000 %, (ACIMA do limite)"), 3);
    EXPECT_EQ(registro->logEvento.get(), primeiro);  // the same entry, overwritten
    EXPECT_TRUE(linhas().empty());

    desconto = Currency::deBruto(125000);  // 12,50 when the sale is stored
    // The discount is asked for again at this moment, so the row gets 12.5 and not the 8 that was
    // current when the second text was held.
    registro->gravarEventoAdiado(QStringLiteral("000321"));

    const auto r = linhas();
    ASSERT_EQ(r.size(), 1u);
    // Text and user come from the second call, the number from gravarEventoAdiado; nothing of the
    // first discount remains.
    EXPECT_EQ(r[0].dsEvento, QStringLiteral("Autorizou desconto de 8,0000 %, (ACIMA do limite)"));
    EXPECT_EQ(r[0].dsLancamento, QStringLiteral("000321"));
    EXPECT_EQ(r[0].dsDocumento, QString());
    EXPECT_DOUBLE_EQ(r[0].vlValor, 12.5);
    EXPECT_EQ(r[0].cdUsuario, 3);
    EXPECT_EQ(r[0].cdOpcao, QStringLiteral("18"));
    EXPECT_EQ(r[0].dtEvento, dia.date());
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_P(LogEventosEmBanco, DescontoDeVendaCanceladaNaoDeixaLinha) {
    desconto = Currency::deBruto(50000);
    descontoDado(QStringLiteral("Deu um desconto de 5,0000 %, (DENTRO do limite)"), 7);
    registro->descartarEventoAdiado();
    EXPECT_EQ(registro->logEvento, nullptr);
    // With no entry held this call writes nothing, even though it is given a sale number.
    registro->gravarEventoAdiado(QStringLiteral("000322"));
    EXPECT_TRUE(linhas().empty());
}

TEST_P(LogEventosEmBanco, DataDoXmlRestauradoNoLugarDaData) {
    // While this text is a valid date it replaces the day passed in, both for rows written at once
    // and for held ones.
    registro->dataXmlRestaruado = QStringLiteral("15/03/2024");
    registro->SalvarLogEventos(QStringLiteral("Pedido KE (10/05/2024 08:00:00)"), dia, QStringLiteral("08:00:00"),
                               QStringLiteral("000400"), QStringLiteral("Pedido KE "), Currency::deDouble(10.0), 7, QStringLiteral("8"),
                               true, true);
    descontoDado(QStringLiteral("Deu um desconto de 1,0000 %, (DENTRO do limite)"), 7);
    registro->gravarEventoAdiado(QStringLiteral("000400"));
    // A text that is no dd/mm/yyyy date leaves the date given.
    registro->dataXmlRestaruado = QStringLiteral("31/02/2024");
    registro->SalvarLogEventos(QStringLiteral("Sangria KELV100 em "), dia, QStringLiteral("08:05:00"), QString(),
                               QString(), Currency::deDouble(5.0), 7, QStringLiteral("8"), true, true);

    const auto r = linhas();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].dtEvento, QDate(2024, 3, 15));
    EXPECT_EQ(r[1].dtEvento, QDate(2024, 3, 15));
    // 31/02/2024 has the right shape but is no real day, so this row keeps the 10/05/2024 it was
    // given.
    EXPECT_EQ(r[2].dtEvento, QDate(2024, 5, 10));
}

// A connection reopened after its backend was killed, whose event-log row
// cannot be written: the reopening stands (the statement runs) and the lost
// row is told in the program's log.
TEST_P(LogEventosEmBanco, ReaberturaCujoRegistroFalhaFicaNoLogDoPrograma) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite não perde a conexão";
    // A second connection is the one to be killed; the test's own stays alive to create the
    // trigger, end the backend and read the table afterwards.
    auto caixa = banco().novaConexao(QStringLiteral("Caixa"));
    registrarReaberturasNoLog(*caixa);
    db::Query pid(*caixa);
    pid.setSQL(QStringLiteral("select pg_backend_pid()"));
    pid.open();
    // The backend's number has to be asked on the connection itself, and before it is killed.
    const int processo = pid.campo(0).asInteger();
    pid.close();
    // The trigger refuses inserts but leaves the table readable, so the check for an empty
    // LogEventos still works.
    conexao().executar(QStringLiteral("CREATE FUNCTION kelv_recusa() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                      "BEGIN RAISE EXCEPTION 'registro recusado'; END $$"));
    conexao().executar(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON LogEventos FOR EACH ROW "
                                      "EXECUTE FUNCTION kelv_recusa()"));
    db::Query fim(conexao());
    fim.setSQL(QStringLiteral("select pg_terminate_backend(:pid)"));
    fim.param(QStringLiteral("pid"), processo);
    fim.open();
    fim.close();

    LogDoPrograma log;
    db::Query q(*caixa);
    q.setSQL(QStringLiteral("select count(*) from Cargo"));
    // The first statement after the kill is what finds the connection lost; it must be answered on
    // the reopened one without the caller noticing.
    ASSERT_NO_THROW(q.open());
    EXPECT_EQ(q.campo(0).asInteger(), 0);
    EXPECT_TRUE(log.texto().contains(QStringLiteral("reaberta, mas o registro da reabertura falhou: ")))
        << log.texto().toStdString();
    EXPECT_TRUE(log.texto().contains(QStringLiteral("registro recusado"))) << log.texto().toStdString();
    EXPECT_TRUE(linhas().empty());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// The reopening's row is one of the shift's log rows: it carries the open
// shift's business date (a shift opened on 31/12/2026 that runs past
// midnight) and the server's hour, not the computer's clock, which here is
// fourteen hours ahead of the server's zone.
TEST_P(LogEventosEmBanco, ReaberturaNoLogComADataDoTurnoEAHoraDoServidor) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite não perde a conexão";
    // In this notation the sign is reversed: -14 means fourteen hours ahead of UTC.
    FusoDoComputador fuso("KELV-14");
    TurnoAbertoDeTeste aberto;
    aberto.turno.dataServidor = QStringLiteral("31/12/2026");
    // The lambda refers to the local aberto and is valid only while that lives. The previous
    // source is kept so that it can be put back once the reopening is done.
    const OrigemTurnoAberto anterior = definirOrigemTurnoAberto([&aberto]() -> const ITurnoAberto* { return &aberto; });
    auto caixa = banco().novaConexao(QStringLiteral("Caixa"));
    registrarReaberturasNoLog(*caixa);
    db::Query pid(*caixa);
    pid.setSQL(QStringLiteral("select pg_backend_pid()"));
    pid.open();
    const int processo = pid.campo(0).asInteger();
    pid.close();
    db::Query fim(conexao());
    fim.setSQL(QStringLiteral("select pg_terminate_backend(:pid)"));
    fim.param(QStringLiteral("pid"), processo);
    fim.open();
    fim.close();

    db::Query q(*caixa);
    q.setSQL(QStringLiteral("select count(*) from Cargo"));
    ASSERT_NO_THROW(q.open());
    q.close();
    definirOrigemTurnoAberto(anterior);
    // Read after the reopening, so it may be a little later than the hour in the row; the check
    // below allows a minute.
    const QTime horaDoServidor = QTime::fromString(db::lerHoraDoServidor(conexao()), QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(horaDoServidor.isValid());
    const auto r = linhas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].dsEvento, textoConexaoReaberta());
    EXPECT_EQ(r[0].dtEvento, QDate(2026, 12, 31));
    const QTime hora = QTime::fromString(r[0].hrEvento, QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(hora.isValid()) << r[0].hrEvento.toStdString();
    // Distance around the clock, for a run that crosses midnight: 23:59:50 and 00:00:10 differ by
    // 86380 seconds, and 86400 - 86380 gives 20. An hour taken from the computer's clock would be
    // 50400 away, or 36000 the other way round, and fail.
    const int distancia = std::abs(hora.secsTo(horaDoServidor));
    EXPECT_LE(std::min(distancia, 86400 - distancia), 60)
        << "no log: " << r[0].hrEvento.toStdString() << ", no servidor: " << horaDoServidor.toString().toStdString();
}

// The TEST_P bodies above run only through this instantiation, where GetParam() gives the engine.
INSTANCIAR_EM_CADA_BANCO(LogEventosEmBanco);

} // namespace arquivo_LogEventosTest
