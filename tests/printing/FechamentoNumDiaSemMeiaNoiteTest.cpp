// The partial closing of a shift kept on a day whose midnight the
// computer's time zone skipped (summer time began at 00:00 in São Paulo
// until 2018): the shift's row is the one the opening wrote at the day, and
// the closing closes that row, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include "core/InicioTurno.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FusoDoComputador.h"

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FechamentoNumDiaSemMeiaNoiteTest {

namespace {

class FechamentoNumDiaSemMeiaNoite : public TesteEmBanco {
protected:
    // The shift's rows: status and day of each AbreCupom row of till 1,
    // operator 12, shift 1.
    QStringList linhasDoTurno() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsStatus, dtCaixa from AbreCupom where cd_Caixa = 1 and cdPessoa = 12 "
                                "and cdTurno = 1 order by dsStatus"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(QStringLiteral("dsStatus")).asString().trimmed() + QLatin1Char(' ') +
                     q.campo(QStringLiteral("dtCaixa")).asDate().toString(QStringLiteral("dd/MM/yyyy"));
        return r;
    }
};

// The opening writes the shift's row at its day (bound as a day, as the
// till's opening does); both ways of closing (on its own and as one
// operation with its key) close that row and add none, and the next day's
// login finds no shift of the eve still open. A shift begun without the
// opening gets its closed row at the day. Before, the closing bound the
// day's first moment on the computer's clock (01:00 on 04/11/2018): no row
// matched, a second row 'F' was written at 01:00 and the opened one stayed
// 'A'; without the opening the 'F' row at 01:00 was not the day's. Either
// way the next login took the shift of 04/11 for still open. A common day
// behaves the same, as before.
TEST_P(FechamentoNumDiaSemMeiaNoite, FechaALinhaDoTurnoNoDiaDele) {
    const FusoDoComputador fuso("America/Sao_Paulo");
    const std::pair<const char*, std::function<void(const TTurnoFechamento&)>> modos[] = {
        {"sozinho", [this](const TTurnoFechamento& t) { fecharTurnoAbreCupom(conexao(), t); }},
        {"como operação",
         [this](const TTurnoFechamento& t) {
             db::Operacao operacao = db::novaOperacao(QStringLiteral("FECHAMENTO PARCIAL"), t.caixa,
                                                      QStringLiteral("turno %1").arg(t.turno));
             fecharTurnoAbreCupom(conexao(), t, operacao);
         }},
    };
    for (const QDate dia : {QDate(2018, 11, 4), QDate(2018, 11, 5)}) {
        for (const bool comAbertura : {true, false}) {
            for (const auto& [modo, fechar] : modos) {
                SCOPED_TRACE(std::string(modo) + (comAbertura ? " com abertura" : " sem abertura") + " em " +
                             dia.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
                conexao().executar(QStringLiteral("delete from AbreCupom"));
                conexao().executar(QStringLiteral("delete from Caixa"));
                db::Query q(conexao());
                if (comAbertura) {
                    q.setSQL(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, dsStatus, cdPessoa, cdTurno) "
                                            "values (1, :DIA, 'A', 12, 1)"));
                    q.param(QStringLiteral("DIA"), dia);
                    q.execSQL();
                }
                // A sale's row of the shift.
                q.setSQL(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, "
                                        "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) values "
                                        "('000001', 5, 12, 'F', :DIA, 10, 'C', 'Dinheiro', 'Venda de Produtos', 'F', "
                                        "1, 1)"));
                q.param(QStringLiteral("DIA"), dia);
                q.execSQL();
                TTurnoFechamento t;
                t.dataServidor = dia.toString(QStringLiteral("dd/MM/yyyy"));
                t.turno = 1;
                t.caixa = 1;
                t.operador = 12;
                fechar(t);
                EXPECT_EQ(linhasDoTurno().join(QLatin1Char('|')).toStdString(),
                          "F " + dia.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
                const std::optional<QDate> aberto =
                    dataDoTurnoDaVespera(conexao(), QStringLiteral("1"), dia.addDays(1), QStringLiteral("12"));
                EXPECT_FALSE(aberto.has_value()) << aberto.value_or(QDate()).toString().toStdString();
            }
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(FechamentoNumDiaSemMeiaNoite);

}  // namespace

} // namespace arquivo_FechamentoNumDiaSemMeiaNoiteTest
