// The issued-order query: the period's stored sales, the whole last day, the
// cancelled filter and the typed number.

#include "fiscal/ConsultaNFe.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "platform/ui/CampoData.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FusoDoComputador.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConsultaNFeTest {

namespace {

class ConsultaNFe : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'MARIA'), (11, 'JOSE')"));
        struct {
            const char* n;
            int pessoa;
            const char* status;
            QDateTime emissao;
            const char* cancelado;
        } linhas[] = {
            {"000001", 10, "F", QDateTime(QDate(2026, 12, 1), QTime(0, 0)), nullptr},
            {"000002", 11, "F", QDateTime(QDate(2026, 12, 5), QTime(23, 59, 30)), "S"},
            {"000003", 10, "F", QDateTime(QDate(2026, 12, 5), QTime(8, 0)), nullptr},
            {"000004", 10, "F", QDateTime(QDate(2026, 12, 6), QTime(0, 0)), nullptr},
            {"000005", 10, "B", QDateTime(QDate(2026, 12, 3), QTime(9, 0)), nullptr},
            {"000006", 10, "F", QDateTime(QDate(2026, 11, 30), QTime(23, 59)), nullptr},
        };
        for (const auto& l : linhas) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                    "vlAcrescimo, vlDesconto, dsCancelado) values (:N, :P, :S, :E, 10, 2.5, 1, :C)"));
            q.param(QStringLiteral("N"), QString::fromLatin1(l.n));
            q.param(QStringLiteral("P"), l.pessoa);
            q.param(QStringLiteral("S"), QString::fromLatin1(l.status));
            q.param(QStringLiteral("E"), l.emissao);
            if (l.cancelado)
                q.param(QStringLiteral("C"), QString::fromLatin1(l.cancelado));
            else
                q.paramNulo(QStringLiteral("C"));
            q.execSQL();
        }
    }
    QStringList numeros(const QDate& a, const QDate& b, bool canc, const QString& numero = {}) {
        QStringList r;
        for (const auto& p : consultarPedidosEmitidos(conexao(), a, b, canc, numero)) r << p.numero;
        return r;
    }
};

// An order another program wrote with its status as 'f' or 'F ' is an
// order issued all the same: it is listed in its period, by its number and
// among the cancelled when its mark says so.
TEST_P(ConsultaNFe, StatusDeOutroProgramaListado) {
    const QDate d1(2026, 12, 1), d5(2026, 12, 5);
    conexao().executar(QStringLiteral("update Lancto set dsStatus = 'f' where dsLancamento = '000003'"));
    conexao().executar(QStringLiteral("update Lancto set dsStatus = 'F ' where dsLancamento = '000001'"));
    conexao().executar(QStringLiteral("update Lancto set dsStatus = 'f' where dsLancamento = '000002'"));
    EXPECT_EQ(numeros(d1, d5, false), (QStringList{"000001", "000003", "000002"}));
    EXPECT_EQ(numeros(d1, d5, false, QStringLiteral("000003")), QStringList{"000003"});
    EXPECT_EQ(numeros(d1, d5, true), QStringList{"000002"});
}

// The number typed as the operator reads it: without the zeros the store
// keeps before it (or some of them), with blanks around. Seven digits are
// another number. A number another program stored without the zeros is
// found as typed.
TEST_P(ConsultaNFe, NumeroDigitadoSemOsZeros) {
    const QDate d1(2026, 12, 1), d5(2026, 12, 5);
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, "
                            "vlDesconto) values ('77', 10, 'F', :E, 5, 0, 0)"));
    q.param(QStringLiteral("E"), QDateTime(QDate(2026, 12, 2), QTime(10, 0)));
    q.execSQL();
    const struct {
        const char* digitado;
        QStringList achados;
    } casos[] = {
        {"3", {"000003"}},       {" 3 ", {"000003"}}, {"0000003", {}}, {"000003", {"000003"}},
        {"03", {"000003"}},      {"30", {}},          {"4", {}},               {"77", {"77"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        EXPECT_EQ(numeros(d1, d5, false, QString::fromLatin1(c.digitado)), c.achados);
    }
}

// A sale whose customer's row is gone (the tables carry no foreign keys;
// another program removed the person): still a sale of the period, listed
// and counted with its customer's code and no name.
TEST_P(ConsultaNFe, VendaDePessoaRemovidaContinuaNaLista) {
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, "
                            "vlDesconto) values ('000009', 99, 'F', :E, 7, 0, 0)"));
    q.param(QStringLiteral("E"), QDateTime(QDate(2026, 12, 2), QTime(10, 0)));
    q.execSQL();
    const auto lista = consultarPedidosEmitidos(conexao(), QDate(2026, 12, 1), QDate(2026, 12, 5), false, {});
    QStringList linhas;
    for (const auto& p : lista)
        linhas << QStringLiteral("%1 %2 %3 %4").arg(p.numero, p.valor.formatar(2)).arg(p.codigo).arg(p.destinatario);
    EXPECT_EQ(linhas, (QStringList{"000001 11,50 10 MARIA", "000009 7,00 99 ", "000003 11,50 10 MARIA",
                                   "000002 11,50 11 JOSE"}));
}

TEST_P(ConsultaNFe, PeriodoCanceladosENumero) {
    const QDate d1(2026, 12, 1), d5(2026, 12, 5);
    // A time on the last day is included; the next midnight is not.
    EXPECT_EQ(numeros(d1, d5, false), (QStringList{"000001", "000003", "000002"}));
    EXPECT_EQ(numeros(d5, d5, false), (QStringList{"000003", "000002"}));
    EXPECT_EQ(numeros(d5, d1, false), QStringList{});
    EXPECT_EQ(numeros(d1, d5, true), QStringList{"000002"});
    EXPECT_EQ(numeros(d1, d5, false, QStringLiteral("000003")), QStringList{"000003"});
    EXPECT_EQ(numeros(d1, d5, false, QStringLiteral("000004")), QStringList{});
    const auto l = consultarPedidosEmitidos(conexao(), d5, d5, true, {});
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].valor.formatar(2), QStringLiteral("11,50"));
    EXPECT_TRUE(l[0].cancelado);
    EXPECT_EQ(l[0].destinatario, QStringLiteral("JOSE"));
}

// Another program's marks: the «only cancelled» filter takes what the row
// itself shows as cancelled ('s', 'S '), and not 'N' or 'n'.
TEST_P(ConsultaNFe, SoCanceladosComMarcasDeOutroPrograma) {
    const QDate d(2026, 12, 8);
    const struct {
        const char* n;
        const char* marca;
    } linhas[] = {{"000021", "s"}, {"000022", "S "}, {"000023", "N"}, {"000024", "n"}, {"000025", "S"}};
    for (const auto& l : linhas) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                "vlAcrescimo, vlDesconto, dsCancelado) values (:N, 10, 'F', :E, 10, 0, 0, :C)"));
        q.param(QStringLiteral("N"), QString::fromLatin1(l.n));
        q.param(QStringLiteral("E"), QDateTime(d, QTime(9, 0)));
        q.param(QStringLiteral("C"), QString::fromLatin1(l.marca));
        q.execSQL();
    }
    QStringList marcados;
    for (const auto& p : consultarPedidosEmitidos(conexao(), d, d, false, {}))
        if (p.cancelado) marcados << p.numero;
    EXPECT_EQ(marcados, (QStringList{"000021", "000022", "000025"}));
    EXPECT_EQ(numeros(d, d, true), marcados);
}

// The listed value of an order at the cent, halves away from zero on both
// signs at three and four places, from the launch's parts as they are
// stored (the server adds them; SQLite in binary): the same figure on both
// engines, and a value just below a half never rounded twice.
TEST_P(ConsultaNFe, ValorDoPedidoNoEmpateNosDoisSinais) {
    const struct {
        const char* n;
        const char *valor, *acrescimo, *desconto;
        const char* mostrado;
    } casos[] = {
        {"000031", "10.005", "0", "0", "10,01"},     {"000032", "-10.005", "0", "0", "-10,01"},
        {"000033", "0", "0", "10.005", "-10,01"},    {"000034", "0.125", "0", "0", "0,13"},
        {"000035", "-0.125", "0", "0", "-0,13"},     {"000036", "1.0045", "0", "0", "1,00"},
        {"000037", "-1.0045", "0", "0", "-1,00"},    {"000038", "10", "0.0025", "0.0075", "10,00"},
        {"000039", "10", "0.0075", "0.0025", "10,01"}, {"000040", "0.1", "0.2", "0.295", "0,01"},
    };
    for (const auto& c : casos) {
        // The parts as literals: stored as another program writes them.
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                "vlAcrescimo, vlDesconto) values ('%1', 10, 'F', :E, %2, %3, %4)")
                     .arg(QLatin1String(c.n), QLatin1String(c.valor), QLatin1String(c.acrescimo),
                          QLatin1String(c.desconto)));
        q.param(QStringLiteral("E"), QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        q.execSQL();
    }
    QStringList obtidos, esperados;
    for (const auto& p : consultarPedidosEmitidos(conexao(), QDate(2026, 12, 20), QDate(2026, 12, 20), false, {}))
        obtidos << p.numero + QLatin1Char(' ') + p.valor.formatar(2);
    for (const auto& c : casos) esperados << QString::fromLatin1(c.n) + QLatin1Char(' ') + QString::fromLatin1(c.mostrado);
    EXPECT_EQ(obtidos, esperados);
}

// Days whose midnight the computer's zone skipped (summer time began at 00:00
// in São Paulo until 2018): the period still has its sales, the emission kept
// as the store keeps it (the day) or with a time.
TEST_P(ConsultaNFe, PeriodoNumDiaSemMeiaNoite) {
    const FusoDoComputador fuso("America/Sao_Paulo");
    const QDate vespera(2018, 11, 3), transicao(2018, 11, 4), depois(2018, 11, 5);
    const struct {
        const char* n;
        QVariant emissao;
    } linhas[] = {{"000011", vespera}, {"000012", transicao}, {"000013", QDateTime(transicao, QTime(10, 0))},
                  {"000014", depois}};
    for (const auto& l : linhas) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                "vlAcrescimo, vlDesconto) values (:N, 10, 'F', :E, 10, 0, 0)"));
        q.param(QStringLiteral("N"), QString::fromLatin1(l.n));
        if (l.emissao.typeId() == QMetaType::QDate)
            q.param(QStringLiteral("E"), l.emissao.toDate());
        else
            q.param(QStringLiteral("E"), l.emissao.toDateTime());
        q.execSQL();
    }
    EXPECT_EQ(numeros(vespera, vespera, false), QStringList{"000011"});
    EXPECT_EQ(numeros(transicao, transicao, false), (QStringList{"000012", "000013"}));
    EXPECT_EQ(numeros(vespera, depois, false), (QStringList{"000011", "000012", "000013", "000014"}));
}

TEST_P(ConsultaNFe, Formulario) {
    TFrmConsultaNFe f(conexao());
    EXPECT_EQ(f.LblNota->text(), QStringLiteral("000"));   // nothing today
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.DateTimePicker1->setDate(QDate(2026, 12, 1));
    f.DateTimePicker2->setDate(QDate(2026, 12, 5));
    EXPECT_EQ(f.LblNota->text(), QStringLiteral("003"));
    EXPECT_EQ(f.adoConsulta->item(2, 0)->text(), QStringLiteral("000002"));
    EXPECT_EQ(f.adoConsulta->item(2, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(f.adoConsulta->item(0, 0)->foreground().color(), QColor(Qt::red));
    f.ckCanceladas->click();
    EXPECT_EQ(f.LblNota->text(), QStringLiteral("001"));
    f.ckCanceladas->click();
    f.EdtPesquisa->setFocus();
    QTest::keyClicks(f.EdtPesquisa, QStringLiteral("00x0003"));
    EXPECT_EQ(f.EdtPesquisa->text(), QStringLiteral("000003"));
    QTest::keyClick(f.EdtPesquisa, Qt::Key_Return);
    EXPECT_EQ(f.LblNota->text(), QStringLiteral("001"));
    EXPECT_EQ(f.adoConsulta->item(0, 2)->text(), QStringLiteral("11,50"));
}

// A period typed the wrong way round (the start after the end, by either
// date) is told as such, with no rows: an empty list with «000» read as «no
// order in the period»; the period set right lists again.
TEST_P(ConsultaNFe, PeriodoInvertidoDitoAoOperador) {
    TFrmConsultaNFe f(conexao(), nullptr, QDate(2026, 12, 1), QDate(2026, 12, 5));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_EQ(f.LblNota->text(), QStringLiteral("003"));
    const struct {
        const char* nome;
        std::function<void()> mover;
        QString aviso;   // empty: listed, `total` rows
        QString total;
    } casos[] = {
        {"inicial depois da final", [&] { f.DateTimePicker1->setDate(QDate(2026, 12, 6)); },
         QStringLiteral("A data inicial 06/12/2026 é posterior à data final 05/12/2026: corrija o período para "
                        "consultar os pedidos."), QStringLiteral("000")},
        {"filtrar com o período invertido", [&] { f.BtnPesquisar->click(); },
         QStringLiteral("A data inicial 06/12/2026 é posterior à data final 05/12/2026: corrija o período para "
                        "consultar os pedidos."), QStringLiteral("000")},
        {"final posta no mesmo dia", [&] { f.DateTimePicker2->setDate(QDate(2026, 12, 6)); }, QString(),
         QStringLiteral("001")},
        {"final antes da inicial", [&] { f.DateTimePicker2->setDate(QDate(2026, 11, 30)); },
         QStringLiteral("A data inicial 06/12/2026 é posterior à data final 30/11/2026: corrija o período para "
                        "consultar os pedidos."), QStringLiteral("000")},
        {"inicial posta antes da final", [&] { f.DateTimePicker1->setDate(QDate(2026, 11, 30)); }, QString(),
         QStringLiteral("001")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::RoteiroAtivo roteiro;
        EXPECT_NO_THROW(c.mover());
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(roteiro.mostradas().empty());
        } else {
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas().back().texto, c.aviso);
            EXPECT_EQ(f.adoConsulta->rowCount(), 0);
        }
        EXPECT_EQ(f.LblNota->text(), c.total);
    }
}

// The list opens on the till's business date, the day its sales are stored
// under, whatever the computer's clock says (here a day of 2026-12 that
// holds two orders, one of them cancelled, while the computer is elsewhere).
TEST_P(ConsultaNFe, AbreNoDiaDoNegocio) {
    const QDate dia(2026, 12, 5);
    ASSERT_NE(QDate::currentDate(), dia);
    TFrmConsultaNFe f(conexao(), nullptr, dia);
    EXPECT_EQ(f.DateTimePicker1->date(), dia);
    EXPECT_EQ(f.DateTimePicker2->date(), dia);
    EXPECT_EQ(f.LblNota->text(), QStringLiteral("002"));
    ASSERT_EQ(f.adoConsulta->rowCount(), 2);
    EXPECT_EQ(f.adoConsulta->item(0, 0)->text(), QStringLiteral("000003"));
    EXPECT_EQ(f.adoConsulta->item(1, 0)->text(), QStringLiteral("000002"));
}

// The period of a shift's list: from the shift's day to the server's, never
// ending before it starts (a server clock behind the shift's day) and never
// without a start.
TEST(PeriodoPedidosDoTurno, DoDiaDoTurnoAoDoServidor) {
    const QDate dia(2026, 12, 31);
    const struct {
        const char* nome;
        QDate turno, servidor, inicio, fim;
    } casos[] = {
        {"mesmo dia", dia, dia, dia, dia},
        {"turno que cruzou a meia-noite e o ano", dia, QDate(2027, 1, 1), dia, QDate(2027, 1, 1)},
        {"servidor atrás do turno", dia, dia.addDays(-1), dia, dia},
        {"servidor sem resposta", dia, QDate(), dia, dia},
        {"turno sem data", QDate(), dia, dia, dia},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TPeriodoPedidos p = periodoPedidosDoTurno(c.turno, c.servidor);
        EXPECT_EQ(p.inicio, c.inicio);
        EXPECT_EQ(p.fim, c.fim);
    }
}

// The database out of reach while the list is open (its connection closed):
// every move that reads the list tells why it could not, leaves no rows of
// the period before under the new filter, and throws nothing out of the
// date, the box, the button or Enter (it went through Qt's event loop); with
// the connection back, the next move lists again.
TEST_P(ConsultaNFe, BancoForaDoArDitoSemLancarPeloFormulario) {
    std::unique_ptr<db::Conexao> caixa = banco().novaConexao(QStringLiteral("CaixaDaLista"));
    TFrmConsultaNFe f(*caixa);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.DateTimePicker1->setDate(QDate(2026, 12, 1));
    f.DateTimePicker2->setDate(QDate(2026, 12, 5));
    ASSERT_EQ(f.LblNota->text(), QStringLiteral("003"));
    caixa->fechar();
    const struct {
        const char* nome;
        std::function<void()> mover;
    } casos[] = {
        {"data final", [&] { f.DateTimePicker2->setDate(QDate(2026, 12, 6)); }},
        {"data inicial", [&] { f.DateTimePicker1->setDate(QDate(2026, 11, 30)); }},
        {"somente cancelados", [&] { f.ckCanceladas->click(); }},
        {"filtrar", [&] { f.BtnPesquisar->click(); }},
        {"Enter no número",
         [&] {
             f.EdtPesquisa->setFocus();
             QTest::keyClick(f.EdtPesquisa, Qt::Key_Return);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::RoteiroAtivo roteiro;
        EXPECT_NO_THROW(c.mover());
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(
            QStringLiteral("Não foi possível consultar os pedidos emitidos. Motivo: ")))
            << roteiro.mostradas().back().texto.toStdString();
        EXPECT_EQ(f.adoConsulta->rowCount(), 0);
        EXPECT_EQ(f.LblNota->text(), QStringLiteral("000"));
    }
    caixa->abrir();
    ui::RoteiroAtivo roteiro;
    f.ckCanceladas->click();
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(f.LblNota->text(), QStringLiteral("005"));
}

INSTANCIAR_EM_CADA_BANCO(ConsultaNFe);

} // namespace

} // namespace arquivo_ConsultaNFeTest
