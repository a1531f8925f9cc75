// The customer's credit check of a term tender and the release form
// "Restrições", on SQLite and PostgreSQL: the rules over the figures our
// queries read, and the form driven by keys under the offscreen platform.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "core/TeclaEnter.h"
#include "customers/ConsultaCredito.h"
#include "payment/FrmLiberaVendas.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/core/PermissoesEmBanco.h"
#include "tests/fixtures/TurnoAbertoDeTeste.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SituacaoFinanceiraTest {

namespace {

class SituacaoFinanceira : public TesteComUsuarios {
protected:
    void SetUp() override {
        TesteComUsuarios::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (5, 'CLIENTE')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsLimCredito) values (5, 1000)"));
    }

public:
    using TesteComUsuarios::executar;
    db::Conexao& c() { return modulo().conexao(); }
    void configurar(const char* atraso, const char* limite, const char* cheque, int campo16 = 0) {
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, dschequedev, "
                                "CAMPO_16) values (1, :a, :l, :c, :t)"),
                 {{"a", QString::fromUtf8(atraso)}, {"l", QString::fromUtf8(limite)},
                  {"c", QString::fromUtf8(cheque)}, {"t", campo16}});
    }
    // An open store-credit instalment of the customer (a sale "F"), due
    // `dias` days from today.
    void parcela(const QString& documento, const char* valor, int dias, const char* status = "F",
                 const char* amortizado = "0") {
        const QString lancamento = documento.section(QLatin1Char('-'), 0, 0);
        db::Query q(c());
        q.setSQL(QStringLiteral("select count(*) from Lancto where dsLancamento = :L and dsStatus = :S"));
        q.param(QStringLiteral("L"), lancamento).param(QStringLiteral("S"), QString::fromUtf8(status));
        q.open();
        const bool existe = q.campo(0).asInteger() > 0;
        q.close();
        if (!existe)
            executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values (:l, 5, :s)"),
                     {{"l", lancamento}, {"s", QString::fromUtf8(status)}});
        q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "dtVencimento, vlAmortizado) values (:L, 5, :S, :D, :V, :VENC, :A)"));
        q.param(QStringLiteral("L"), lancamento).param(QStringLiteral("S"), QString::fromUtf8(status));
        q.param(QStringLiteral("D"), documento).param(QStringLiteral("V"), *Currency::deTexto(QString::fromUtf8(valor)));
        q.param(QStringLiteral("A"), *Currency::deTexto(QString::fromUtf8(amortizado)));
        q.param(QStringLiteral("VENC"), QDate::currentDate().addDays(dias));
        q.execSQL();
    }
    // A cheque of the customer good for `dias` days from today.
    void cheque(int numero, const char* valor, int dias, const char* situacao = nullptr, const char* status = "A") {
        db::Query q(c());
        q.setSQL(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque, dtBompara, dsstatus, dsSitCheque) "
                                "values (:N, 5, :V, :B, :S, :SIT)"));
        q.param(QStringLiteral("N"), numero).param(QStringLiteral("V"), *Currency::deTexto(QString::fromUtf8(valor)));
        q.param(QStringLiteral("B"), QDate::currentDate().addDays(dias)).param(QStringLiteral("S"), QString::fromUtf8(status));
        if (situacao)
            q.param(QStringLiteral("SIT"), QString::fromUtf8(situacao));
        else
            q.paramNulo(QStringLiteral("SIT"));
        q.execSQL();
    }
    TVerificacaoFinanceira verificacao(const char* valor) {
        TVerificacaoFinanceira v;
        v.valorAFaturar = *Currency::deTexto(QString::fromUtf8(valor));
        v.cdPessoa = 5;
        v.dataServidor = QDate::currentDate();
        v.diasBloqueio = 10;
        return v;
    }
};

// The rule over the figures, each case on a fresh database.
TEST_P(SituacaoFinanceira, RegrasDoCredito) {
    struct Caso {
        const char* nome;
        std::function<void(SituacaoFinanceira&)> preparar;
        std::function<void(TVerificacaoFinanceira&)> ajustar;
        bool livre;
        int consultas;   // figure statements run
    } casos[] = {
        {"todas as travas desligadas: nenhuma figura lida",
         [](SituacaoFinanceira& t) {
             t.configurar("N", "N", "N");
             t.parcela(QStringLiteral("L1-1"), "5000", -60);
             t.cheque(1, "10", 5, "D");
         },
         {}, true, 0},
        {"só o limite: 1000 >= 300,00 + 600,00 + 100,00",
         [](SituacaoFinanceira& t) {
             t.configurar("N", "S", "N");
             t.parcela(QStringLiteral("L1-1"), "400", 30);
             t.parcela(QStringLiteral("L1-2"), "250", 60, "F", "50");
             t.cheque(1, "100", 20);
         },
         [](TVerificacaoFinanceira& v) { v.valorAFaturar = *Currency::deTexto(u"300,00"); }, true, 5},
        {"só o limite: 300,01 passa do limite",
         [](SituacaoFinanceira& t) {
             t.configurar("N", "S", "N");
             t.parcela(QStringLiteral("L1-1"), "600", 30);
             t.cheque(1, "100", 20);
         },
         [](TVerificacaoFinanceira& v) { v.valorAFaturar = *Currency::deTexto(u"300,01"); }, false, 5},
        {"o limite não conta crédito do cliente, lançamento cancelado, parcela paga nem cheque compensado",
         [](SituacaoFinanceira& t) {
             t.configurar("N", "S", "N");
             t.parcela(QStringLiteral("L1-1"), "600", 30);
             t.parcela(QStringLiteral("CR-1"), "900", 30, "Y");
             t.parcela(QStringLiteral("L2-1"), "900", 30);
             t.executar(QStringLiteral("update Lancto set dsCancelado = 'S' where dsLancamento = 'L2'"));
             t.parcela(QStringLiteral("L3-1"), "900", -30, "F", "900");
             t.cheque(1, "100", 20);
             t.cheque(2, "900", 20, nullptr, "B");
             t.cheque(3, "900", -1);
         },
         [](TVerificacaoFinanceira& v) { v.valorAFaturar = *Currency::deTexto(u"300,00"); }, true, 5},
        {"só o atraso: vencida há menos dias que o bloqueio",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "N", "N");
             t.parcela(QStringLiteral("L1-1"), "100", -9);
         },
         {}, true, 5},
        {"só o atraso: vencida há tantos dias quanto o bloqueio",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "N", "N");
             t.parcela(QStringLiteral("L1-1"), "100", -10);
         },
         {}, false, 5},
        {"só o atraso: vencida além do bloqueio",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "N", "N");
             t.parcela(QStringLiteral("L1-1"), "100", -40);
         },
         {}, false, 5},
        {"nada a vencer: o atraso não é lido",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "S", "S");
             t.parcela(QStringLiteral("L1-1"), "100", -40, "F", "100");
         },
         {}, true, 4},
        {"cheque devolvido",
         [](SituacaoFinanceira& t) {
             t.configurar("N", "N", "S");
             t.cheque(1, "10", -40, "D");
         },
         {}, false, 4},
        {"cheque devolvido já resolvido",
         [](SituacaoFinanceira& t) {
             t.configurar("N", "N", "S");
             t.cheque(1, "10", -40, "D", "B");
         },
         {}, true, 4},
        {"pré-venda verificada ao ser feita",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "S", "S", 1);
             t.parcela(QStringLiteral("L1-1"), "5000", -60);
         },
         [](TVerificacaoFinanceira& v) { v.prevendasCarregadas = true; }, true, 0},
        {"verificada na pré-venda, mas sem pré-venda carregada",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "S", "S", 1);
             t.parcela(QStringLiteral("L1-1"), "5000", -60);
         },
         {}, false, 5},
        {"lançamento sem financeiro",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "S", "S");
             t.parcela(QStringLiteral("L1-1"), "5000", -60);
         },
         [](TVerificacaoFinanceira& v) { v.semFinanceiro = true; }, true, 0},
        {"nada a faturar",
         [](SituacaoFinanceira& t) {
             t.configurar("S", "S", "S");
             t.parcela(QStringLiteral("L1-1"), "5000", -60);
         },
         [](TVerificacaoFinanceira& v) { v.valorAFaturar = Currency(); }, true, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from Parcela"));
        executar(QStringLiteral("delete from Lancto"));
        executar(QStringLiteral("delete from Cheque"));
        caso.preparar(*this);
        TVerificacaoFinanceira v = verificacao("100");
        if (caso.ajustar) caso.ajustar(v);
        TSituacaoFinanceira s(c());
        EXPECT_EQ(s.semRestricoes(v), caso.livre);
        EXPECT_EQ(s.consultasDeFiguras(), caso.consultas);
    }
}

TEST_P(SituacaoFinanceira, FigurasLidas) {
    configurar("S", "S", "S");
    parcela(QStringLiteral("L1-1"), "600", 30);
    parcela(QStringLiteral("L1-2"), "70", -20);
    cheque(1, "100", 20);
    cheque(2, "15", -40, "D");
    TSituacaoFinanceira s(c());
    EXPECT_FALSE(s.semRestricoes(verificacao("1")));
    const TFigurasFinanceiras& f = s.figuras();
    EXPECT_EQ(f.limite.formatar(2), QStringLiteral("1000,00"));
    EXPECT_EQ(f.aVencer.formatar(2), QStringLiteral("670,00"));
    EXPECT_EQ(f.emAtraso.formatar(2), QStringLiteral("70,00"));
    EXPECT_EQ(f.chequesPre.formatar(2), QStringLiteral("100,00"));
    EXPECT_EQ(f.chequesDevolvidos.formatar(2), QStringLiteral("15,00"));
    EXPECT_EQ(f.saldoDevedor().formatar(2), QStringLiteral("770,00"));
}

// A sale's instalments another program wrote with its status as 'f' or
// 'F ' are owed all the same: they count in the figures (and so in the limit
// and the delay), as the settlement charges them.
TEST_P(SituacaoFinanceira, ParcelaComStatusDeOutroProgramaContaNasFiguras) {
    configurar("S", "S", "S");
    parcela(QStringLiteral("L1-1"), "600", 30, "F ");
    parcela(QStringLiteral("L2-1"), "70", -20, "f");
    parcela(QStringLiteral("L3-1"), "30", -15, "F ");
    parcela(QStringLiteral("L4-1"), "400", 10);
    TSituacaoFinanceira s(c());
    EXPECT_FALSE(s.semRestricoes(verificacao("1")));
    const TFigurasFinanceiras& f = s.figuras();
    EXPECT_EQ(f.aVencer.formatar(2), QStringLiteral("1100,00"));
    EXPECT_EQ(f.emAtraso.formatar(2), QStringLiteral("100,00"));
}

// Balances another program left beyond the cent: each instalment counts
// with what it is owed at the cent (what the settlement charges), so two of
// 100,005 owe 200,02, not 200,01, when the limit is compared, both when the
// tender is chosen and when the sale is stored.
TEST_P(SituacaoFinanceira, SaldosAlemDoCentavoSomadosNoCentavo) {
    configurar("N", "S", "N");
    parcela(QStringLiteral("L1-1"), "100,005", 30);
    parcela(QStringLiteral("L1-2"), "100,005", -20);
    const TFigurasFinanceiras f = TSituacaoFinanceira(c()).lerFiguras(5, QDate::currentDate(), 10);
    EXPECT_EQ(f.aVencer, *Currency::deTexto(u"200,02"));
    EXPECT_EQ(f.emAtraso, *Currency::deTexto(u"100,01"));

    // 1000,00 of limit: 200,02 open + 799,98 fits, 799,99 does not.
    TSituacaoFinanceira s(c());
    EXPECT_TRUE(s.semRestricoes(verificacao("799,98")));
    EXPECT_NO_THROW(s.conferirLimiteNaGravacao(5, QDate::currentDate(), *Currency::deTexto(u"799,98")));
    EXPECT_FALSE(s.semRestricoes(verificacao("799,99")));
    EXPECT_EQ(s.figuras().aVencer, *Currency::deTexto(u"200,02"));
    EXPECT_THROW(s.conferirLimiteNaGravacao(5, QDate::currentDate(), *Currency::deTexto(u"799,99")),
                 ErroLimiteDeCredito);
}

// A limit another program left beyond the cent (1000,005) is compared as
// the restrictions screen shows it (1000,01), both when the tender is
// chosen and when the sale is stored: 200,02 open and 799,99 to bill fit.
TEST_P(SituacaoFinanceira, LimiteAlemDoCentavoComparadoComoMostrado) {
    configurar("N", "S", "N");
    parcela(QStringLiteral("L1-1"), "100,005", 30);
    parcela(QStringLiteral("L1-2"), "100,005", -20);
    const struct {
        const char* limite;
        const char* cabe;
        const char* naoCabe;
    } casos[] = {{"1000,005", "799,99", "800,00"}, {"1000,0049", "799,98", "799,99"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.limite);
        {
            db::Query q(c());
            q.setSQL(QStringLiteral("update Cliente set dsLimCredito = :l where cdPessoa = 5"));
            q.param(QStringLiteral("l"), *Currency::deTexto(QString::fromUtf8(caso.limite)));
            q.execSQL();
        }
        TSituacaoFinanceira s(c());
        EXPECT_TRUE(s.semRestricoes(verificacao(caso.cabe)));
        EXPECT_NO_THROW(s.conferirLimiteNaGravacao(5, QDate::currentDate(),
                                                   *Currency::deTexto(QString::fromUtf8(caso.cabe))));
        EXPECT_FALSE(s.semRestricoes(verificacao(caso.naoCabe)));
        // What the restrictions screen shows is what was compared.
        EXPECT_EQ(s.figuras().limite, Currency::deTexto(s.figuras().limite.formatar(2)));
        EXPECT_THROW(s.conferirLimiteNaGravacao(5, QDate::currentDate(),
                                                *Currency::deTexto(QString::fromUtf8(caso.naoCabe))),
                     ErroLimiteDeCredito);
    }
}

// The payment screen let a term sale of 400,00 through (limit 1000,00,
// 300,00 open); before the store, the customer's limit was changed on
// another till, another term sale of his was stored, or both. The store
// refuses each, and tells what happened: a lowered limit was told as
// another term sale stored (in the message, 300,00 still open).
TEST_P(SituacaoFinanceira, LimiteMudadoEmOutroCaixaDitoComoFoi) {
    const QString fim = QStringLiteral(". Nada foi gravado; refaça o pagamento para pedir a liberação ou escolha "
                                       "outra forma.");
    struct Caso {
        const char* nome;
        const char* novoLimite;   // nullptr: not changed
        bool outraVenda;
        QString mensagem;
    };
    const Caso casos[] = {
        {"limite reduzido", "500", false,
         QStringLiteral("O limite de crédito do cliente 5 não cobre mais esta venda: o limite foi mudado em outro "
                        "caixa enquanto esta era paga, de 1000,00 para 500,00 (em aberto 300,00, a faturar 400,00)") +
             fim},
        {"outra venda", nullptr, true,
         QStringLiteral("O limite de crédito do cliente 5 (1000,00) não cobre mais esta venda: outra venda a prazo dele "
                        "foi gravada enquanto esta era paga (em aberto 700,00, a faturar 400,00)") +
             fim},
        {"os dois", "900", true,
         QStringLiteral("O limite de crédito do cliente 5 não cobre mais esta venda: o limite foi mudado em outro "
                        "caixa enquanto esta era paga, de 1000,00 para 900,00, e outra venda a prazo dele foi "
                        "gravada (em aberto 700,00, a faturar 400,00)") +
             fim},
    };
    configurar("N", "S", "N");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from Parcela"));
        executar(QStringLiteral("delete from Lancto"));
        executar(QStringLiteral("update Cliente set dsLimCredito = 1000 where cdPessoa = 5"));
        parcela(QStringLiteral("L1-1"), "300", 30);
        TSituacaoFinanceira tela(c());
        ASSERT_TRUE(tela.semRestricoes(verificacao("400")));
        ASSERT_TRUE(tela.limiteConferido());
        if (caso.novoLimite)
            executar(QStringLiteral("update Cliente set dsLimCredito = :l where cdPessoa = 5"),
                     {{"l", QString::fromLatin1(caso.novoLimite).toInt()}});
        if (caso.outraVenda) parcela(QStringLiteral("L2-1"), "400", 30);
        try {
            TSituacaoFinanceira(c()).conferirLimiteNaGravacao(5, QDate::currentDate(), *Currency::deTexto(u"400"),
                                                              &tela.figuras());
            ADD_FAILURE() << "gravada";
        } catch (const ErroLimiteDeCredito& e) {
            EXPECT_EQ(e.mensagem().toStdString(), caso.mensagem.toStdString());
        }
    }
}

// A due date stored with a time of day (by another program) is that day:
// with 10 grace days, an instalment due ten days ago at 15:00 is overdue, as
// the financial look-up lists it; one due nine days ago at 23:59 is not.
TEST_P(SituacaoFinanceira, VencimentoComHoraContaPeloDia) {
    configurar("S", "N", "N");
    const struct {
        int dias;
        QTime hora;
        bool atrasada;
    } casos[] = {
        {-10, QTime(15, 0), true},
        {-10, QTime(0, 0), true},
        {-9, QTime(23, 59), false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.dias);
        executar(QStringLiteral("delete from Parcela"));
        executar(QStringLiteral("delete from Lancto"));
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('L1', 5, 'F')"));
        db::Query q(c());
        q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "dtVencimento, vlAmortizado) values ('L1', 5, 'F', 'L1-1', :V, :VENC, 0)"));
        q.param(QStringLiteral("V"), *Currency::deTexto(u"70"));
        q.param(QStringLiteral("VENC"), QDateTime(QDate::currentDate().addDays(caso.dias), caso.hora));
        q.execSQL();
        TSituacaoFinanceira s(c());
        EXPECT_EQ(s.semRestricoes(verificacao("1")), !caso.atrasada);
        EXPECT_EQ(s.figuras().emAtraso, caso.atrasada ? *Currency::deTexto(u"70") : Currency());
    }
}

// Given no date, the check counts by the server's date at the check, as the
// store's own comparison and the customer's financial look-up do (the sale
// screen gives none: the date it read when the shift started is yesterday's
// in a shift past midnight). An instalment due today with no grace, or
// yesterday with one day of grace, is overdue; a cheque good for today is
// not post-dated, and one good for tomorrow is.
TEST_P(SituacaoFinanceira, SemDataContaPelaDoServidorNaHora) {
    const QDate servidor = db::lerDataDoServidor(c());
    ASSERT_TRUE(servidor.isValid());
    // Days from the computer's date (the fixture's helpers count from it),
    // so that the rows fall on the server's days.
    const int ajuste = static_cast<int>(QDate::currentDate().daysTo(servidor));
    const struct {
        const char* nome;
        int dias;           // grace days
        int vencimento;     // the instalment's due day from the server's
        int bomPara;        // a cheque of 100,00 good for this day (99: none)
        const char* aFaturar;
        bool livre;
        const char* emAtraso;
        const char* chequesPre;
    } casos[] = {
        {"vence hoje, sem carência", 0, 0, 99, "10", false, "50,00", "0,00"},
        {"venceu ontem, um dia de carência", 1, -1, 99, "10", false, "50,00", "0,00"},
        {"vence amanhã, sem carência", 0, 1, 99, "10", true, "0,00", "0,00"},
        {"venceu ontem, dois dias de carência", 2, -1, 99, "10", true, "0,00", "0,00"},
        {"cheque bom para hoje no limite exato", 0, 30, 0, "950", true, "0,00", "0,00"},
        {"cheque bom para amanhã passa do limite", 0, 30, 1, "950", false, "0,00", "100,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from Parcela"));
        executar(QStringLiteral("delete from Lancto"));
        executar(QStringLiteral("delete from Cheque"));
        configurar("S", "S", "N");
        parcela(QStringLiteral("L1-1"), "50", ajuste + caso.vencimento);
        if (caso.bomPara != 99) cheque(1, "100", ajuste + caso.bomPara);
        TVerificacaoFinanceira v = verificacao(caso.aFaturar);
        v.dataServidor = QDate();
        v.diasBloqueio = caso.dias;
        TSituacaoFinanceira s(c());
        const bool livre = s.semRestricoes(v);
        const QStringList visto{livre ? QStringLiteral("livre") : QStringLiteral("recusado"),
                                s.figuras().emAtraso.formatar(2), s.figuras().chequesPre.formatar(2)};
        const QStringList esperado{caso.livre ? QStringLiteral("livre") : QStringLiteral("recusado"),
                                   QString::fromLatin1(caso.emAtraso), QString::fromLatin1(caso.chequesPre)};
        EXPECT_EQ(visto, esperado) << visto.join(QStringLiteral(" | ")).toStdString();
    }
}

// A cheque «Bom Para» today with a time of day (as another program may store
// it) is good today, not post-dated: a cheque counts by the day, as a due
// instalment does. Today at 15:00 counted among the post-dated cheques.
TEST_P(SituacaoFinanceira, BomParaComHoraContaPeloDia) {
    configurar("S", "S", "S");
    const struct {
        int dias;
        QTime hora;
        bool preDatado;
    } casos[] = {
        {0, QTime(15, 0), false}, {0, QTime(0, 0), false}, {1, QTime(0, 0), true}, {1, QTime(9, 30), true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 dia(s), %2").arg(caso.dias).arg(caso.hora.toString()).toStdString());
        executar(QStringLiteral("delete from Cheque"));
        db::Query q(c());
        q.setSQL(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque, dtBompara, dsstatus) "
                                "values (1, 5, :V, :B, 'A')"));
        q.param(QStringLiteral("V"), *Currency::deTexto(u"100"));
        q.param(QStringLiteral("B"), QDateTime(QDate::currentDate().addDays(caso.dias), caso.hora));
        q.execSQL();
        TSituacaoFinanceira s(c());
        s.semRestricoes(verificacao("1"));
        EXPECT_EQ(s.figuras().chequesPre, caso.preDatado ? *Currency::deTexto(u"100") : Currency());
    }
}

// A returned cheque, by either of its marks: returned for good (status 'D')
// or still to clear and marked returned (dsSitCheque 'D', to be presented
// again), both listed under the look-up's «Cheques devolvidos». The
// customer with one is refused when the store blocks returned cheques, and
// the release form shows what the look-up lists; one marked returned and
// then cleared is not returned any more. A cheque with both marks counts
// once.
TEST_P(SituacaoFinanceira, ChequeDevolvidoPorQualquerDasMarcas) {
    configurar("N", "N", "S");
    struct Caso {
        const char* nome;
        const char* status;
        const char* situacao;   // nullptr: NULL
        const char* consulta;   // the look-up's «Cheques devolvidos»
        const char* liberacao;  // the release form's returned cheques
        bool livre;
    };
    const Caso casos[] = {
        {"devolvido de vez", "D", nullptr, "90,00", "90,00", false},
        {"devolvido de vez, marca de outro programa", "d ", nullptr, "90,00", "90,00", false},
        {"devolvido de vez e marcado", "D", "D", "90,00", "90,00", false},
        {"a compensar marcado devolvido", "A", "D", "90,00", "90,00", false},
        {"marcado devolvido e depois compensado", "P", "D", "0,00", "0,00", true},
        {"a compensar", "A", nullptr, "0,00", "0,00", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from Cheque"));
        cheque(1, "90", -40, caso.situacao, caso.status);
        TSituacaoFinanceira s(c());
        const bool livre = s.semRestricoes(verificacao("100"));
        const QStringList visto{
            QStringLiteral("consulta ") +
                listarCredito(c(), 5, OpcaoCredito::ChequesDevolvidos, QDate::currentDate(), 0).total.formatar(2),
            QStringLiteral("liberação ") + s.figuras().chequesDevolvidos.formatar(2),
            livre ? QStringLiteral("livre") : QStringLiteral("recusado")};
        const QStringList esperado{QStringLiteral("consulta ") + QString::fromLatin1(caso.consulta),
                                   QStringLiteral("liberação ") + QString::fromLatin1(caso.liberacao),
                                   caso.livre ? QStringLiteral("livre") : QStringLiteral("recusado")};
        EXPECT_EQ(visto, esperado) << visto.join(QStringLiteral(" | ")).toStdString();
    }
}

// The release form, driven by keys.
class LiberaVendas : public SituacaoFinanceira {
protected:
    void SetUp() override {
        SituacaoFinanceira::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        usuario(QStringLiteral("CAIXA"), QStringLiteral("123"), 17);
        usuario(QStringLiteral("GERENTE"), QStringLiteral("456"), 6);
        permissao(QStringLiteral("GERENTE"), QStringLiteral("618"));
        registro = std::make_unique<TRegistroDeEventos>(c());
        form = std::make_unique<TFrmLiberaVendas>(nullptr, c(), QStringLiteral("caixa"), registro.get(),
                                                  QStringLiteral("618"));
        TFigurasFinanceiras f;
        f.limite = Currency::deDouble(1000);
        f.aVencer = Currency::deDouble(600);
        f.chequesPre = Currency::deDouble(100);
        form->mostrar(QStringLiteral("5 | cliente"), f, *Currency::deTexto(u"300,01"));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override {
        form.reset();
        registro.reset();
        SituacaoFinanceira::TearDown();
    }
    void senha(const QString& usuario, const QString& s) {
        form->cbbUsuario->setCurrentText(usuario);
        form->EdtSenha->setFocus();
        form->EdtSenha->clear();
        QTest::keyClicks(form->EdtSenha, s);
        QTest::keyClick(form->EdtSenha, Qt::Key_Return);
    }
    QStringList log() {
        db::Query q(c());
        q.setSQL(QStringLiteral("select dsEvento, dsLancamento, vlValor, cdUsuario, cdOpcao from LogEventos"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << QStringList{q.campo(0).asString(), q.campo(1).asString(), q.campo(2).asCurrency().formatar(2),
                             q.campo(3).asString(), q.campo(4).asString()}
                     .join(QLatin1Char('|'));
        return r;
    }
    ui::RoteiroAtivo roteiro;
    std::unique_ptr<TRegistroDeEventos> registro;
    std::unique_ptr<TFrmLiberaVendas> form;
};

TEST_P(LiberaVendas, MostraAsFiguras) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Restrições"));
    EXPECT_EQ(form->EdtCliente->text(), QStringLiteral("5 | CLIENTE"));
    EXPECT_EQ(form->EdtLimiteCredito->text(), QStringLiteral("1000,00"));
    EXPECT_EQ(form->EdtAVencer->text(), QStringLiteral("600,00"));
    EXPECT_EQ(form->EdtChPre->text(), QStringLiteral("100,00"));
    EXPECT_EQ(form->EdtSaldoDevedor->text(), QStringLiteral("700,00"));
    EXPECT_EQ(form->EdtChDevolvido->text(), QStringLiteral("0,00"));
    EXPECT_EQ(form->EdtParcelaAtraso->text(), QStringLiteral("0,00"));
    EXPECT_EQ(form->EdtAFaturar->text(), QStringLiteral("300,01"));
    EXPECT_TRUE(form->EdtLimiteCredito->isReadOnly());
    EXPECT_EQ(form->cbbUsuario->currentText(), QStringLiteral("CAIXA"));
    EXPECT_EQ(form->EdtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->EdtSenha->maxLength(), 8);
}

TEST_P(LiberaVendas, UsuarioAutorizadoLiberaEFicaNoLog) {
    ProcessaMsg();
    // Enter in the user moves to the password.
    form->cbbUsuario->setFocus();
    form->cbbUsuario->lineEdit()->selectAll();
    QTest::keyClicks(form->cbbUsuario, QStringLiteral("gerente"));
    QTest::keyClick(form->cbbUsuario, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->EdtSenha);
    QTest::keyClicks(form->EdtSenha, QStringLiteral("456"));
    QTest::keyClick(form->EdtSenha, Qt::Key_Return);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(form->permissaoLiberada);
    EXPECT_EQ(form->cdPessoaLiberou, 6);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Logged under the user who released, not the operator.
    EXPECT_EQ(log(), QStringList{QStringLiteral("Liberação de Vendas|Valor a fatu|300,01|6|18")});
    EXPECT_TRUE(processaMsgAtivo()) << "Enter-as-Tab comes back as it was";
}

// A shift that ran past midnight keeps the date it was opened on, and so do
// the sale's rows and its other log rows: the release of a sale in it is
// logged on that date too, a year's last day among them. Without a sale
// screen open the form logs the server's date.
TEST_P(LiberaVendas, LiberacaoNoLogComADataDoTurno) {
    const QDate hoje = db::lerDataDoServidor(c());
    ASSERT_TRUE(hoje.isValid());
    const struct {
        const char* turno;   // null: no sale screen open
        QDate noLog;
    } casos[] = {{"31/12/2026", QDate(2026, 12, 31)}, {"01/03/2024", QDate(2024, 3, 1)}, {nullptr, hoje}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.turno ? caso.turno : "sem tela de venda");
        executar(QStringLiteral("delete from LogEventos"));
        TurnoAbertoDeTeste aberto;
        aberto.turno.dataServidor = QString::fromLatin1(caso.turno);
        const OrigemTurnoAberto anterior =
            definirOrigemTurnoAberto([&aberto, &caso]() -> const ITurnoAberto* { return caso.turno ? &aberto : nullptr; });
        form->permissaoLiberada = false;
        form->show();
        senha(QStringLiteral("GERENTE"), QStringLiteral("456"));
        definirOrigemTurnoAberto(anterior);
        ASSERT_TRUE(form->permissaoLiberada);
        db::Query q(c());
        q.setSQL(QStringLiteral("select dtEvento, dsEvento from LogEventos"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo(1).asString(), QStringLiteral("Liberação de Vendas"));
        EXPECT_EQ(q.campo(0).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                  caso.noLog.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

TEST_P(LiberaVendas, TerceiraSenhaErradaRecusa) {
    senha(QStringLiteral("GERENTE"), QStringLiteral("455"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Acesso Negado!"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Informação"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->EdtSenha);
    // The operator without the code, then a wrong password again.
    senha(QStringLiteral("CAIXA"), QStringLiteral("123"));
    EXPECT_TRUE(form->isVisible());
    senha(QStringLiteral("GERENTE"), QStringLiteral("999"));
    EXPECT_EQ(roteiro.mostradas().size(), 3u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->permissaoLiberada);
    EXPECT_TRUE(log().isEmpty());
}

TEST_P(LiberaVendas, EscRecusaSemEscreverNada) {
    for (QWidget* alvo : {static_cast<QWidget*>(form->EdtSenha), static_cast<QWidget*>(form->cbbUsuario)}) {
        form->show();
        alvo->setFocus();
        QTest::keyClick(alvo, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->permissaoLiberada);
    }
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(log().isEmpty());
}

INSTANCIAR_EM_CADA_BANCO(SituacaoFinanceira);
INSTANCIAR_EM_CADA_BANCO(LiberaVendas);

} // namespace

} // namespace arquivo_SituacaoFinanceiraTest
