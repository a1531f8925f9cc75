/*
 * Checks the payment code from the calendar up: holidays and business days, rounding, the split of
 * a store-credit amount into dated instalments, and the composite that totals cash, cheque,
 * credit, card, transfer and store credit. The tests before the CrediarioEmBanco fixture hand over
 * a null connection and fixed dates, so only the value rules are at work there. The fixture then
 * runs the same instalment rules on Cliente and Configuracao rows and on the server's date. The
 * shift reader and the open-shift origin are hooks that outlive a test, so a test that replaces
 * one has to put the previous one back.
 */
#include <gtest/gtest.h>

#include "core/PerfilInstalacao.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TurnoAbertoDeTeste.h"

#include <QStringList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ClassesPagamentoTest {

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount. Input here uses
// a point as decimal separator, while formatar and the messages give a comma.
Currency reais(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

// Formats with four places so that a fraction of a cent left in an instalment shows up in the
// comparison instead of being rounded out of sight.
QStringList valoresDe(const TLista<TParcela>& parcelas) {
    QStringList r;
    for (const TParcela* p : parcelas) r << p->valor.formatar(4);
    return r;
}

QList<QDate> datasDe(const TLista<TParcela>& parcelas) {
    QList<QDate> r;
    for (const TParcela* p : parcelas) r << p->dataVencimento;
    return r;
}

// Installs a shift reader for the life of the object.
class TurnoDeTeste {
public:
    // The shift is captured by value, so changing the caller's object afterwards does not alter
    // what the reader returns. Installing a reader hands back the previous one, which the
    // destructor restores; nested objects therefore unwind correctly only in reverse order of
    // creation.
    explicit TurnoDeTeste(TTurnoPagamento turno)
        : anterior_(definirLeitorTurnoPagamento([turno] { return turno; })) {}
    ~TurnoDeTeste() { definirLeitorTurnoPagamento(anterior_); }

private:
    LeitorTurnoPagamento anterior_;
};

// --- holidays and business days -----------------------------------------------

TEST(FeriadosPagamento, FeriadosDe2024) {
    const QList<QDate> f = getFeriados(2024);
    // The size together with the twelve distinct dates below pins the list exactly: an extra
    // holiday would fail here, a missing one there. Eight dates are fixed; the other four hang on
    // Easter, 31/03/2024: 48 and 47 days before it (12 and 13 February), 2 before (29 March) and
    // 60 after (30 May).
    ASSERT_EQ(f.size(), 12);
    for (const QDate& d : {QDate(2024, 1, 1), QDate(2024, 4, 21), QDate(2024, 5, 1), QDate(2024, 9, 7),
                           QDate(2024, 10, 12), QDate(2024, 11, 2), QDate(2024, 11, 15), QDate(2024, 12, 25),
                           QDate(2024, 2, 12), QDate(2024, 2, 13), QDate(2024, 3, 29), QDate(2024, 5, 30)})
        EXPECT_TRUE(f.contains(d)) << d.toString(Qt::ISODate).toStdString();
}

TEST(FeriadosPagamento, PascoaDeVariosAnos) {
    // Good Friday is Easter - 2: check Easter through it.
    const struct {
        int ano;
        QDate pascoa;
    } casos[] = {{2000, QDate(2000, 4, 23)}, {2019, QDate(2019, 4, 21)}, {2025, QDate(2025, 4, 20)},
                 {2038, QDate(2038, 4, 25)}, {2008, QDate(2008, 3, 23)}};
    // The years include Easter near both ends of its range: 23 March in 2008, and 25 April in
    // 2038, the latest date possible. In 2019 it falls on 21 April, itself a fixed holiday, which
    // is why the check goes through the dates derived from Easter and not through Easter Sunday.
    for (const auto& c : casos) {
        EXPECT_TRUE(isFeriado(c.pascoa.addDays(-2))) << c.ano;
        EXPECT_TRUE(isFeriado(c.pascoa.addDays(-47))) << c.ano;
        EXPECT_TRUE(isFeriado(c.pascoa.addDays(60))) << c.ano;
        // The Saturday before Easter is an ordinary day for isFeriado, so a calculation of Easter
        // that is off by one day fails here as well.
        EXPECT_FALSE(isFeriado(c.pascoa.addDays(-1))) << c.ano;
    }
}

TEST(FeriadosPagamento, DiasUteis) {
    EXPECT_TRUE(isDiaUtil(QDate(2024, 11, 20)));    // Wednesday: no regional holiday known
    EXPECT_FALSE(isDiaUtil(QDate(2024, 5, 30)));    // Corpus Christi
    EXPECT_FALSE(isDiaUtil(QDate(2024, 6, 1)));     // Saturday
    EXPECT_FALSE(isDiaUtil(QDate(2024, 6, 2)));     // Sunday
    EXPECT_TRUE(isDiaUtil(QDate(2024, 6, 3)));      // Monday
    // Movable dates must be worked out for the year asked about. Easter 2025 is 20 April, so the
    // day 60 days later is 19 June, not 30 May as in 2024.
    EXPECT_FALSE(isFeriado(QDate(2025, 5, 30)));    // another year's Corpus Christi date
}

// --- roundings ------------------------------------------------------------------

TEST(ArredondamentosPagamento, DuasCasasParEMoeda) {
    // 0.125 is exact in binary, so this is a true tie and goes to the even cent, 0.12. Rounding
    // half up would give 0.13.
    EXPECT_EQ(arredondarDuasCasasPar(0.125L), reais("0.12"));
    EXPECT_EQ(arredondarDuasCasasPar(0.135L), reais("0.14"));  // 0.135 in extended lies just above the tie
    EXPECT_EQ(arredondarDuasCasasPar(-0.125L), reais("-0.12"));
    EXPECT_EQ(arredondarDuasCasasPar(100.0L / 3), reais("33.33"));
    // Same tie rule at four places: 0.00005 lies midway between 0 and 0.0001 and goes to the even
    // 0, while 0.00015 goes up to the even 0.0002.
    EXPECT_EQ(arredondarParaMoeda(0.00005L), reais("0"));        // tie to even
    EXPECT_EQ(arredondarParaMoeda(0.00015L), reais("0.0002"));
    EXPECT_EQ(arredondarParaMoeda(2.0L / 3), reais("0.6667"));
}

// --- store-credit instalments --------------------------------------------------------

TEST(ParcelasCrediario, ValoresDasParcelas) {
    // The share is the amount divided by the count, rounded to cents with ties to even, and the
    // difference is settled a cent at a time from the first instalment on. 100 in 3 gives 33.33,
    // which adds up to 99.99, so the first gets 33.34. 1 in 6 gives 0.17, which adds up to 1.02,
    // so the first two drop to 0.16. A single instalment keeps the whole amount, fractions of a
    // cent included.
    const struct {
        const char* valor;
        int n;
        QStringList esperadas;
    } casos[] = {
        {"100", 3, {"33,3400", "33,3300", "33,3300"}},
        {"0.05", 3, {"0,0100", "0,0200", "0,0200"}},   // the share rounds up; the first takes less
        {"0.25", 2, {"0,1300", "0,1200"}},             // 0,125 ties to the even 0,12
        {"0.35", 2, {"0,1700", "0,1800"}},             // 0,175 in extended: the product is 17.5, to the even 0,18
        {"10", 4, {"2,5000", "2,5000", "2,5000", "2,5000"}},
        {"1234.5678", 1, {"1234,5678"}},
        // A remainder of several cents goes a cent each from the first on.
        {"1", 6, {"0,1600", "0,1600", "0,1700", "0,1700", "0,1700", "0,1700"}},
        {"0.10", 8, {"0,0200", "0,0200", "0,0100", "0,0100", "0,0100", "0,0100", "0,0100", "0,0100"}},
        {"0.08", 8, {"0,0100", "0,0100", "0,0100", "0,0100", "0,0100", "0,0100", "0,0100", "0,0100"}},
        {"0.03", 3, {"0,0100", "0,0100", "0,0100"}},
        {"1.27", 127, QStringList(127, QStringLiteral("0,0100"))},
    };
    const QDate hoje(2024, 3, 4);
    for (const auto& c : casos) {
        // This overload of gerarParcelas gets its day offsets and its date as arguments, so a null
        // connection is enough.
        TPagamentoEmCrediario cred(nullptr);
        cred.valor = reais(c.valor);
        cred.numeroParcelas = c.n;
        cred.gerarParcelas({10, 20, 30, 40, 50, 60}, hoje);
        EXPECT_EQ(valoresDe(cred.parcelas), c.esperadas) << c.valor << " em " << c.n;
        Currency soma;
        // Two rules hold whatever the split: the instalments add up exactly to the amount, and
        // none is zero or negative, even when the rounded share is too high and the first ones
        // have to give cents back.
        for (const TParcela* p : cred.parcelas) {
            soma += p->valor;
            EXPECT_GT(p->valor, Currency()) << c.valor << " em " << c.n;
        }
        EXPECT_EQ(soma, cred.valor) << c.valor;
    }
}

// An amount with fewer cents than instalments is not split: the reason
// names the most instalments it allows, and the instalments stay as they were.
TEST(ParcelasCrediario, MenosCentavosQueParcelasERecusado) {
    // The limit is the number of cents in the amount: 0.02 has 2 cents and allows 2 instalments,
    // 1.00 has 100 and allows 100. The message shows the amount with two places and a comma.
    const struct {
        const char* valor;
        int n;
        const char* mensagem;
    } casos[] = {
        {"0.02", 3, "O valor 0,02 não pode ser dividido em 3 parcelas: cada parcela deve ser de pelo menos 0,01. "
                    "Informe no máximo 2 parcela(s)."},
        {"1", 127, "O valor 1,00 não pode ser dividido em 127 parcelas: cada parcela deve ser de pelo menos 0,01. "
                   "Informe no máximo 100 parcela(s)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        // The same text is expected from the static query and from the exception below, so a
        // screen can ask for the reason beforehand and show what the generation would say.
        EXPECT_EQ(TPagamentoEmCrediario::motivoSemDivisao(reais(c.valor), c.n), QString::fromUtf8(c.mensagem));
        TPagamentoEmCrediario cred(nullptr);
        // One valid instalment of 9 is generated first, so that the refused call has something it
        // could wrongly clear or replace.
        cred.valor = reais("9");
        cred.numeroParcelas = 1;
        cred.gerarParcelas({10, 20, 30, 40, 50, 60}, QDate(2024, 3, 4));
        cred.valor = reais(c.valor);
        cred.numeroParcelas = c.n;
        try {
            cred.gerarParcelas({10, 20, 30, 40, 50, 60}, QDate(2024, 3, 4));
            // Reached only when no exception came; without it a split that was accepted would pass
            // this part unnoticed.
            ADD_FAILURE() << "dividido";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(valoresDe(cred.parcelas), QStringList{QStringLiteral("9,0000")});
    }
    // The boundary case: 3 cents in 3 instalments is exactly one cent each, and an empty reason
    // means the split is allowed.
    EXPECT_TRUE(TPagamentoEmCrediario::motivoSemDivisao(reais("0.03"), 3).isEmpty());
}

TEST(ParcelasCrediario, SeisPrazosEDepoisDeTrintaEmTrinta) {
    const QDate hoje(2024, 1, 15);
    // The first six dates come from the offsets, each counted from the sale and not from the date
    // before it. Past the sixth, 30 days are added to the last one: 60, then 90, then 120.
    EXPECT_EQ(TPagamentoEmCrediario::datasPorPrazos({10, 20, 35, 40, 50, 60}, 8, hoje),
              (QList<QDate>{hoje.addDays(10), hoje.addDays(20), hoje.addDays(35), hoje.addDays(40), hoje.addDays(50),
                            hoje.addDays(60), hoje.addDays(90), hoje.addDays(120)}));
    // With fewer instalments than offsets the remaining offsets are ignored, and with none the
    // list is empty.
    EXPECT_EQ(TPagamentoEmCrediario::datasPorPrazos({7, 14, 21, 28, 35, 42}, 2, hoje),
              (QList<QDate>{hoje.addDays(7), hoje.addDays(14)}));
    EXPECT_TRUE(TPagamentoEmCrediario::datasPorPrazos({7, 14, 21, 28, 35, 42}, 0, hoje).isEmpty());
}

TEST(ParcelasCrediario, CadaParcelaFicaComSeuVencimento) {
    TPagamentoEmCrediario cred(nullptr);
    cred.valor = reais("90");
    cred.numeroParcelas = 3;
    const QDate hoje(2024, 2, 1);
    // The three zero offsets are never reached with 3 instalments. 2024 is a leap year, so 35 days
    // after 1 February is 7 March.
    cred.gerarParcelas({5, 35, 65, 0, 0, 0}, hoje);
    EXPECT_EQ(datasDe(cred.parcelas), (QList<QDate>{QDate(2024, 2, 6), QDate(2024, 3, 7), QDate(2024, 4, 6)}));
    for (const TParcela* p : cred.parcelas) {
        EXPECT_TRUE(p->desconto.eZero());
        EXPECT_TRUE(p->observacao.isEmpty());
    }
    // A new generation replaces the instalments.
    cred.numeroParcelas = 1;
    cred.gerarParcelas({5, 35, 65, 0, 0, 0}, hoje);
    EXPECT_EQ(valoresDe(cred.parcelas), QStringList{QStringLiteral("90,0000")});
}

// Due dates by the customer's type, computed without the database.
struct CasoVencimento {
    // Used as the generated test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* nome;
    const char* tipo;
    // d1 and d2 are the customer's due days of the month, or intervals in days under the interval
    // rule of type "4"; dias is the step in days for types "I" and "3"; n is the number of
    // instalments.
    int d1, d2, dias, n;
    QDate hoje;
    // Fewest days there must be between the sale and a first due date under type "2"; a date
    // exactly this far away is accepted.
    int prazoMinimo;
    // The issuer's tax number, which selects among the variants of type "4".
    const char* cnpj;
    QList<QDate> esperadas;
};

class VencimentosPorTipo : public ::testing::TestWithParam<CasoVencimento> {};

TEST_P(VencimentosPorTipo, Datas) {
    const CasoVencimento& c = GetParam();
    TTurnoPagamento turno;
    turno.CNPJ_Emitente = QString::fromLatin1(c.cnpj);
    // The list holds the punctuated number while the table gives bare digits for the same issuer,
    // so the comparison has to disregard punctuation for the interval case to get its switch
    // turned on.
    turno.doisVencimentosPorIntervalo = documentoNaLista(turno.CNPJ_Emitente, {QStringLiteral("11.222.333/0001-81")});
    // Type "4" has three variants. Normally the dates start next month and stay on one day: with
    // days 5 and 20, a sale on the 12th is due on the 20th, one on the 25th is due on the 5th.
    // With tax number "0" both days of each month are used in turn. With the interval switch, d1
    // days lead to the first date and d2 days separate the others: 1 March with 10 and 15 gives 11
    // March, 26 March and 10 April.
    EXPECT_EQ(TPagamentoEmCrediario::datasPorTipoDeCliente(QString::fromLatin1(c.tipo), c.d1, c.d2, c.dias, c.n,
                                                           c.hoje, c.prazoMinimo, turno),
              c.esperadas);
}

// Types "I" and "3" step by dias from the sale: 31/01/2024 plus 30 is 1 March. Type "2" uses day
// d1 of each month, cut to the month's length but always starting again from d1, so day 31 gives
// 29 February and then 31 March, not 29 March. With a grace of 5, a sale on 3 May takes the 10th,
// 7 days away, while one on 8 May moves on to 10 June; a grace of 2 accepts 10 May.
const CasoVencimento CASOS_VENCIMENTO[] = {
    {"Normal", "I", 0, 0, 30, 3, QDate(2024, 1, 31), 5, "", {QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 30)}},
    {"DiasAposVenda", "3", 9, 9, 15, 2, QDate(2024, 12, 20), 5, "", {QDate(2025, 1, 4), QDate(2025, 1, 19)}},
    {"NormalMinusculo", " i ", 0, 0, 10, 1, QDate(2024, 1, 1), 5, "", {QDate(2024, 1, 11)}},
    {"DataBaseDia31", "2", 31, 0, 0, 4, QDate(2024, 1, 20), 5, "",
     {QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 31), QDate(2024, 4, 30)}},
    {"DataBaseDia31MesDe30", "2", 31, 0, 0, 2, QDate(2023, 4, 2), 5, "", {QDate(2023, 4, 30), QDate(2023, 5, 31)}},
    {"DataBaseFevereiroComum", "2", 31, 0, 0, 1, QDate(2023, 2, 1), 5, "", {QDate(2023, 2, 28)}},
    {"DataBaseDentroDoPrazo", "2", 10, 0, 0, 2, QDate(2024, 5, 3), 5, "", {QDate(2024, 5, 10), QDate(2024, 6, 10)}},
    {"DataBaseForaDoPrazo", "2", 10, 0, 0, 2, QDate(2024, 5, 8), 5, "", {QDate(2024, 6, 10), QDate(2024, 7, 10)}},
    {"DataBaseViraOAno", "2", 5, 0, 0, 2, QDate(2024, 12, 20), 5, "", {QDate(2025, 1, 5), QDate(2025, 2, 5)}},
    {"DataBasePrazoDoBanco", "2", 10, 0, 0, 1, QDate(2024, 5, 8), 2, "", {QDate(2024, 5, 10)}},
    // Day 31 of a shorter month is its last day, and the grace period counts
    // from that date: on 24/02/2025 the 28th is 4 days away (it was taken,
    // 31 >= 24 + 5), so the first is day 31 of March; the same on 26/04.
    {"DataBaseDia31NaCarenciaDeFevereiro", "2", 31, 0, 0, 2, QDate(2025, 2, 24), 5, "",
     {QDate(2025, 3, 31), QDate(2025, 4, 30)}},
    {"DataBaseDia31NaCarenciaDeAbril", "2", 31, 0, 0, 1, QDate(2024, 4, 26), 5, "", {QDate(2024, 5, 31)}},
    {"DataBaseDia31ForaDaCarencia", "2", 31, 0, 0, 1, QDate(2025, 2, 23), 5, "", {QDate(2025, 2, 28)}},
    // The grace holds on the next month's day too: a sale on 31/12 with day 2
    // (2 days away) or on 29/02 with day 3 (3 days away) first falls due a
    // month later; 5 days away (day 5 from 31/12) is still taken.
    {"DataBaseProximoMesNaCarenciaDoFimDoAno", "2", 2, 0, 0, 2, QDate(2024, 12, 31), 5, "",
     {QDate(2025, 2, 2), QDate(2025, 3, 2)}},
    {"DataBaseProximoMesNaCarenciaDe29DeFevereiro", "2", 3, 0, 0, 1, QDate(2024, 2, 29), 5, "", {QDate(2024, 4, 3)}},
    {"DataBaseProximoMesNaCarenciaDoBanco", "2", 1, 0, 0, 1, QDate(2024, 4, 30), 2, "", {QDate(2024, 6, 1)}},
    {"DataBaseProximoMesForaDaCarencia", "2", 5, 0, 0, 1, QDate(2024, 12, 31), 5, "", {QDate(2025, 1, 5)}},
    {"DoisVencimentosEntreOsDias", "4", 5, 20, 0, 3, QDate(2024, 3, 12), 5, "12.345.678/0001-95",
     {QDate(2024, 4, 20), QDate(2024, 5, 20), QDate(2024, 6, 20)}},
    {"DoisVencimentosForaDosDias", "4", 5, 20, 0, 3, QDate(2024, 3, 25), 5, "12.345.678/0001-95",
     {QDate(2024, 4, 5), QDate(2024, 5, 5), QDate(2024, 6, 5)}},
    {"DoisVencimentosTrocados", "4", 20, 5, 0, 2, QDate(2024, 11, 12), 5, "12.345.678/0001-95",
     {QDate(2024, 12, 20), QDate(2025, 1, 20)}},
    {"DoisVencimentosCnpjZero", "4", 5, 20, 0, 5, QDate(2024, 3, 25), 5, "0",
     {QDate(2024, 4, 20), QDate(2024, 4, 5), QDate(2024, 5, 20), QDate(2024, 5, 5), QDate(2024, 6, 20)}},
    {"DoisVencimentosCnpjZeroEntreOsDias", "4", 5, 20, 0, 4, QDate(2024, 3, 12), 5, "0",
     {QDate(2024, 4, 5), QDate(2024, 4, 20), QDate(2024, 5, 5), QDate(2024, 5, 20)}},
    {"DoisVencimentosPorIntervalo", "4", 10, 15, 0, 3, QDate(2024, 3, 1), 5, "11222333000181",
     {QDate(2024, 3, 11), QDate(2024, 3, 26), QDate(2024, 4, 10)}},
    {"DoisVencimentosDia31", "4", 31, 31, 0, 2, QDate(2024, 1, 10), 5, "12.345.678/0001-95",
     {QDate(2024, 2, 29), QDate(2024, 3, 31)}},
    {"SemParcelas", "I", 0, 0, 30, 0, QDate(2024, 1, 31), 5, "", {}},
};

// The name generator replaces the default numeric suffix, so a failure shows which rule broke, and
// inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Tipos, VencimentosPorTipo, ::testing::ValuesIn(CASOS_VENCIMENTO),
                         [](const ::testing::TestParamInfo<CasoVencimento>& i) {
                             return std::string(i.param.nome);
                         });

// The interval rule of type "4" is the logged-in issuer's switch, read from
// the open sale screen's shift with its business date and tax number.
TEST(TurnoPagamento, IntervaloVemDoPerfilDoTurnoAberto) {
    TurnoAbertoDeTeste aberto;
    aberto.cfg.CNPJ_Emitente = QStringLiteral("11222333000181");
    aberto.turno.dataServidor = QStringLiteral("10/03/2025");
    aberto.perfil.doisVencimentosPorIntervalo = true;
    // The lambda holds a reference to the local object, so a change made to the profile is seen by
    // the next read. The previous origin must be back before that object goes out of scope, or a
    // later read would use a dangling address.
    const OrigemTurnoAberto anterior = definirOrigemTurnoAberto([&aberto] { return &aberto; });
    // The result is a copy taken at this moment: it keeps the switch on although the profile is
    // changed on the next line.
    const TTurnoPagamento lido = lerTurnoPagamento();
    aberto.perfil.doisVencimentosPorIntervalo = false;
    const TTurnoPagamento semIntervalo = lerTurnoPagamento();
    // Restored before the checks because the last one reads again and needs the state without an
    // open sale screen.
    definirOrigemTurnoAberto(anterior);
    EXPECT_TRUE(lido.doisVencimentosPorIntervalo);
    EXPECT_EQ(lido.CNPJ_Emitente, QStringLiteral("11222333000181"));
    EXPECT_EQ(lido.dataServidor, QStringLiteral("10/03/2025"));
    EXPECT_FALSE(semIntervalo.doisVencimentosPorIntervalo);
    // Without a sale screen there is no issuer and no interval.
    EXPECT_FALSE(lerTurnoPagamento().doisVencimentosPorIntervalo);
}

TEST(VencimentosPorTipoDesconhecido, RecusaComMensagem) {
    // The date calculation has no fallback for a type it does not know. The reading of NULL or
    // blanks as "I" belongs to getTipoVencimento, before a type gets this far.
    for (const char* tipo : {"", "X", "5", "P"}) {
        try {
            TPagamentoEmCrediario::datasPorTipoDeCliente(QString::fromLatin1(tipo), 5, 10, 30, 2, QDate(2024, 1, 1),
                                                         5, {});
            ADD_FAILURE() << "aceitou o tipo '" << tipo << "'";
        } catch (const Excecao& e) {
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("tipo de vencimento"))) << e.mensagem().toStdString();
        }
    }
}

// --- the composite ------------------------------------------------------------

class PagamentoComposto : public ::testing::Test {
protected:
    // Built without a connection, so tests on this fixture must stay on paths that do not query
    // the database.
    TPagamentoComposto p{nullptr};

    // The cards' total is a field of its own, not a sum over the list, so both have to be updated
    // here. The amount is added before the move, since the pointer is empty once the list has
    // taken the card.
    void cartao(const char* valor) {
        auto c = std::make_unique<TCartao>();
        c->valor = reais(valor);
        p.cartao->valor += c->valor;
        p.cartao->cartoes.Add(std::move(c));
    }
};

TEST_F(PagamentoComposto, NasceVazio) {
    EXPECT_TRUE(p.valor.eZero());
    EXPECT_TRUE(p.valorDesconto.eZero());
    EXPECT_TRUE(p.montante().eZero());
    EXPECT_FALSE(p.confirmado);
    EXPECT_FALSE(p.imprimirRecibo);
    // The object for each form of payment exists from construction, with its default folders
    // filled in, so callers can reach through it without creating anything first.
    EXPECT_EQ(p.cartao->pastaRequisicao, QStringLiteral("C:\\TEF_DIAL\\Req\\"));
    EXPECT_EQ(p.cartao->pastaRespostaBanese, QStringLiteral("C:\\Bcard\\Resp\\"));
}

TEST_F(PagamentoComposto, TotaisETroco) {
    p.valor = reais("500");
    p.valorDesconto = reais("20");
    p.addPagamentoEmDinheiro(reais("100"), reais("150"));
    p.addPagamentoEmCheque(reais("50"));
    p.addPagamentoEmCredito(reais("30"));
    p.addPagamentoEmTransferencia(reais("40"), QStringLiteral("001-1"), QStringLiteral("17"), QString());
    cartao("60");
    cartao("70");
    p.crediario->valor = reais("110");

    // 100 cash + 50 cheque + 30 credit + 40 transfer + 130 cards + 110 store credit. The 150
    // received in cash does not count, only the 100 that it pays.
    EXPECT_EQ(p.montante(), reais("460"));
    EXPECT_EQ(p.valorPagoAvista(), reais("220"));           // cash, credit, cheque, transfer
    EXPECT_EQ(p.valorPagoMenosDinheiro(), reais("180"));    // 500 - (30 + 50 + 130 + 110)
    // What is still owed takes off both the discount and the amounts entered: 500 - 20 - 460.
    EXPECT_EQ(p.valorAPagar(), reais("20"));
    // Change is the cash received less the cash amount, 150 - 100, and does not depend on the
    // other forms.
    EXPECT_EQ(p.getTrocoEmDinheiro(), reais("50"));

    // Cash, cheque and credit replace; transfers add up.
    p.addPagamentoEmDinheiro(reais("120"), reais("120"));
    p.addPagamentoEmCheque(reais("10"));
    p.addPagamentoEmTransferencia(reais("0.01"), QStringLiteral("002-2"), QStringLiteral("18"), QStringLiteral("X"));
    EXPECT_EQ(p.dinheiro->valor, reais("120"));
    EXPECT_TRUE(p.getTrocoEmDinheiro().eZero());
    EXPECT_EQ(p.cheque->valor, reais("10"));
    // 40 + 0.01. The amounts accumulate, but the account kept on the group is that of the latest
    // transfer.
    EXPECT_EQ(p.transferencia->valor, reais("40.01"));
    EXPECT_EQ(p.transferencia->conta, QStringLiteral("002-2"));
}

TEST_F(PagamentoComposto, DescontoEmPorcentagem) {
    p.valor = reais("200");
    p.valorDesconto = reais("10");
    // The base is the total less the accessories passed in. With none it is 10 of 200, or 5 %;
    // with 50 it is 10 of 150, or 6.6667 %; when the accessories equal the total the base is zero
    // and the result is zero, not a division error.
    EXPECT_EQ(p.getDescontoPorcentagem({}), reais("5"));
    EXPECT_EQ(p.getDescontoPorcentagem(reais("50")), reais("6.6667"));
    EXPECT_TRUE(p.getDescontoPorcentagem(reais("200")).eZero());   // nothing to divide by
    p.valorDesconto = reais("-3");                                 // a surcharge
    EXPECT_EQ(p.getDescontoPorcentagem({}), reais("-1.5"));
    p.valor = reais("3");
    p.valorDesconto = reais("1");
    EXPECT_EQ(p.getDescontoPorcentagem({}), reais("33.3333"));

    // A tie at the fifth place goes away from zero on both signs, on the
    // exact decimal (1,00 of 3.200,00 is 0,03125 %).
    const struct {
        const char* valor;
        const char* desconto;
        const char* acessorios;
        const char* percentual;
    } empates[] = {
        {"3200", "1", "0", "0.0313"},      {"3200", "-1", "0", "-0.0313"}, {"32", "0.01", "0", "0.0313"},
        {"6.4", "0.01", "0", "0.1563"},    {"3210", "1", "10", "0.0313"},  {"3200", "0.0001", "0", "0"},
    };
    // These ties go the other way from arredondarParaMoeda, whose ties to even would turn 0.03125
    // into 0.0312. Here 0.01 of 6.40 is 0.15625 % and gives 0.1563, and 3210 less 10 of
    // accessories gives the 3200 base again. The last row is far below half of the fourth place
    // and rounds to zero.
    for (const auto& e : empates) {
        SCOPED_TRACE(std::string(e.valor) + " " + e.desconto);
        p.valor = reais(e.valor);
        p.valorDesconto = reais(e.desconto);
        EXPECT_EQ(p.getDescontoPorcentagem(reais(e.acessorios)).formatar(4), reais(e.percentual).formatar(4));
    }
}

TEST_F(PagamentoComposto, TransferenciasNumeradasERemovidas) {
    for (const char* v : {"10", "20", "30"})
        p.addPagamentoEmTransferencia(reais(v), QStringLiteral("C") + QLatin1String(v), QStringLiteral("17"), {});
    // The argument is the transfer's own number, not its place in the list. The total is kept in
    // step: 60 - 10.
    EXPECT_TRUE(p.transferencia->removerTransferencia(1));
    EXPECT_EQ(p.transferencia->valor, reais("50"));
    // A transfer added after a removal takes a number never handed out in
    // this payment, not the count + 1 (3, the number of one still listed).
    p.addPagamentoEmTransferencia(reais("5"), QStringLiteral("C5"), QStringLiteral("16"), QStringLiteral("Banco"));
    // A position, counted from zero: after the removal the list holds numbers 2 and 3, and the new
    // one comes last.
    const TTransferencia* nova = p.transferencia->listaTransferencias[2];
    EXPECT_EQ(nova->_index, 4);
    EXPECT_EQ(nova->_conta, QStringLiteral("C5"));
    EXPECT_EQ(nova->tPag, QStringLiteral("16"));
    EXPECT_EQ(nova->participante, QStringLiteral("Banco"));
    // Removing number 3 removes that transfer only.
    EXPECT_TRUE(p.transferencia->removerTransferencia(3));
    // Must stop the test on failure, because the next lines index the list.
    ASSERT_EQ(p.transferencia->listaTransferencias.Count(), 2);
    EXPECT_EQ(p.transferencia->listaTransferencias[0]->_index, 2);
    EXPECT_EQ(p.transferencia->listaTransferencias[1]->_index, 4);
    EXPECT_EQ(p.transferencia->valor, reais("25"));
    // Removing the last one and adding again does not bring its number back.
    EXPECT_TRUE(p.transferencia->removerTransferencia(4));
    p.addPagamentoEmTransferencia(reais("7"), QStringLiteral("C7"), QStringLiteral("17"), {});
    EXPECT_EQ(p.transferencia->listaTransferencias[1]->_index, 5);
    // An unknown number is reported by the return value, without an exception, and the total stays
    // at 20 + 7.
    EXPECT_FALSE(p.transferencia->removerTransferencia(9));
    EXPECT_EQ(p.transferencia->valor, reais("27"));
}

TEST_F(PagamentoComposto, ChequeRemovidoPeloNumero) {
    // Two cheques share a number on purpose, to show that a removal takes out each one that
    // matches.
    for (const char* n : {"0001", "0002", "0001"}) {
        auto c = std::make_unique<TCheque>();
        c->numeroCheque = QString::fromLatin1(n);
        p.cheque->cheques.Add(std::move(c));
    }
    p.addPagamentoEmCheque(reais("300"));
    // The number read as the registration reads it: blanks around it and
    // leading zeros do not count, anything else does.
    EXPECT_FALSE(p.cheque->removerCheque(QStringLiteral("10")));
    // Blank text must match nothing, even though stripping blanks and zeros could reduce other
    // numbers to nothing too.
    EXPECT_FALSE(p.cheque->removerCheque(QStringLiteral("   ")));
    EXPECT_EQ(p.cheque->cheques.Count(), 3);
    EXPECT_TRUE(p.cheque->removerCheque(QStringLiteral(" 1 ")));
    // Both cheques numbered 0001 are gone after a single call, which leaves one of the three.
    ASSERT_EQ(p.cheque->cheques.Count(), 1);
    EXPECT_EQ(p.cheque->cheques[0]->numeroCheque, QStringLiteral("0002"));
    EXPECT_EQ(p.cheque->valor, reais("300"));   // the dialog sets it again
}

TEST_F(PagamentoComposto, CartaoCanceladoPelaPosicao) {
    cartao("60");
    cartao("70");
    // Cards go by zero-based position, unlike transfers and cheques. The cancelled card's amount
    // leaves the total: 130 - 60.
    p.cartao->cancelarCartao(0);
    EXPECT_EQ(p.cartao->valor, reais("70"));
    ASSERT_EQ(p.cartao->cartoes.Count(), 1);
    // With one card left, position 1 is just past the end. The refusal comes before the total is
    // touched, as the next check shows.
    EXPECT_THROW(p.cartao->cancelarCartao(1), Excecao);
    EXPECT_EQ(p.cartao->valor, reais("70"));
}

TEST_F(PagamentoComposto, ExcluirFormasEsvaziaAsListasTambem) {
    p.valor = reais("100");
    p.valorDesconto = reais("5");
    p.addPagamentoEmDinheiro(reais("10"), reais("20"));
    p.addPagamentoEmCheque(reais("10"));
    // Entries are put straight into the lists, apart from the totals, so the test can tell a
    // cleared list from an amount merely set to zero.
    p.cheque->cheques.Add(std::make_unique<TCheque>());
    p.addPagamentoEmCredito(reais("10"));
    p.credito->listaDeCredito.Add(std::make_unique<TCredito>());
    p.addPagamentoEmTransferencia(reais("10"), QStringLiteral("123-4"), QStringLiteral("17"), {});
    p.crediario->valor = reais("10");
    p.crediario->numeroParcelas = 2;
    p.crediario->codigoTipoCobranca = 3;
    p.crediario->descricaoTipoCobranca = QStringLiteral("CARNE");
    p.crediario->parcelas.Add(std::make_unique<TParcela>());
    cartao("25");

    // The argument says whether the cards go as well. With false, the other forms and the discount
    // are reset while the cards stay, so the sum of payments falls to 25 and the sale total stays
    // at 100.
    p.excluirFormasDePagamento(false);
    EXPECT_TRUE(p.valorDesconto.eZero());
    EXPECT_TRUE(p.dinheiro->valor.eZero());
    EXPECT_TRUE(p.dinheiro->recebido.eZero());
    EXPECT_TRUE(p.cheque->valor.eZero());
    EXPECT_TRUE(p.cheque->cheques.isEmpty());
    EXPECT_TRUE(p.credito->valor.eZero());
    EXPECT_TRUE(p.credito->listaDeCredito.isEmpty());
    EXPECT_TRUE(p.transferencia->valor.eZero());
    EXPECT_TRUE(p.transferencia->listaTransferencias.isEmpty());
    EXPECT_TRUE(p.transferencia->conta.isEmpty());
    EXPECT_TRUE(p.crediario->valor.eZero());
    EXPECT_EQ(p.crediario->numeroParcelas, 0);
    EXPECT_EQ(p.crediario->codigoTipoCobranca, 0);
    EXPECT_TRUE(p.crediario->descricaoTipoCobranca.isEmpty());
    EXPECT_TRUE(p.crediario->parcelas.isEmpty());
    // Authorised cards survive a discount.
    EXPECT_EQ(p.cartao->valor, reais("25"));
    EXPECT_EQ(p.cartao->cartoes.Count(), 1);
    EXPECT_EQ(p.montante(), reais("25"));
    EXPECT_EQ(p.valor, reais("100"));

    p.excluirFormasDePagamento(true);
    EXPECT_TRUE(p.cartao->valor.eZero());
    EXPECT_TRUE(p.cartao->cartoes.isEmpty());
}

TEST_F(PagamentoComposto, CrediarioComValorZeroEsvazia) {
    p.crediario->valor = reais("10");
    p.crediario->numeroParcelas = 2;
    p.crediario->parcelas.Add(std::make_unique<TParcela>());
    // The empty amount means zero, which clears the store credit instead of generating anything.
    // It has to be handled before the customer is looked up, since there is no connection here.
    p.addPagamentoEmCrediario(1, {}, 3, 30, 4, QStringLiteral("BOLETO"));   // no database needed
    EXPECT_TRUE(p.crediario->valor.eZero());
    EXPECT_EQ(p.crediario->numeroParcelas, 0);
    EXPECT_TRUE(p.crediario->descricaoTipoCobranca.isEmpty());
    EXPECT_TRUE(p.crediario->parcelas.isEmpty());
}

TEST_F(PagamentoComposto, CrediarioAcimaDe127ParcelasRecusado) {
    p.crediario->valor = reais("10");
    p.crediario->numeroParcelas = 2;
    // One instalment above the limit of 127. The earlier amount and count must survive the
    // refusal, so nothing may be assigned before the check.
    EXPECT_THROW(p.addPagamentoEmCrediario(1, reais("500"), 128, 30, 4, QStringLiteral("BOLETO")), Excecao);
    EXPECT_EQ(p.crediario->valor, reais("10"));
    EXPECT_EQ(p.crediario->numeroParcelas, 2);
}

TEST(ChequeAVista, DataDoServidor) {
    TTurnoPagamento turno;
    // The server date comes as day/month/year text, and the trailing blank must not stop it from
    // being parsed.
    turno.dataServidor = QStringLiteral("15/03/2024 ");
    // Needs a name: an unnamed temporary would restore the previous reader at the end of this
    // statement, before isAVista asks for the date.
    TurnoDeTeste t(turno);
    TCheque c;
    c.data = QDate(2024, 3, 15);
    // A cheque counts as paid at sight when its date is the shift's server date. The day after
    // does not qualify, and neither does an invalid date.
    EXPECT_TRUE(c.isAVista());
    c.data = QDate(2024, 3, 16);
    EXPECT_FALSE(c.isAVista());
    c.data = QDate();
    EXPECT_FALSE(c.isAVista());
}

// --- what the store credit reads from the database ---------------------------------

class CrediarioEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Campo_12, the minimum days before a first due date, is left out and therefore NULL,
        // which lets a later test see the default.
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, Campo_19, Campo_8) values (1, 'fruskola', 'D')"));
        // The customers cover the type codes: 2 is "I", 3 and 4 use due days, 5 has an unknown
        // code, 6 has NULL, 7 and 8 are blank, and 9 is lower case with a trailing blank. Changing
        // one of them affects the tests that refer to it by number.
        cliente(2, QStringLiteral("I"), 0, 0);
        cliente(3, QStringLiteral("2 "), 10, 0);
        cliente(4, QStringLiteral("4"), 20, 5);
        cliente(5, QStringLiteral("Z"), 0, 0);
        cliente(6, QVariant(), 0, 0);
        cliente(7, QStringLiteral(""), 0, 0);
        cliente(8, QStringLiteral("   "), 0, 0);
        cliente(9, QStringLiteral("i "), 0, 0);
    }
    void executar(const QString& sql) { conexao().executar(sql); }
    void cliente(int codigo, const QVariant& tipo, int d1, int d2) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Cliente (cdPessoa, dsPublicoPrivado, nrDiaVenc, nrDiaVenc2) "
                                "values (:c, :t, :d1, :d2)"));
        // Bound as a parameter so that an empty QVariant is stored as NULL, which is a different
        // case from a blank string.
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("t"), tipo);
        q.param(QStringLiteral("d1"), d1).param(QStringLiteral("d2"), d2);
        q.execSQL();
    }
    // Takes the date from the database server through the dialect's own query, because the
    // generated due dates count from that clock and the test machine may be on another day.
    QDate hojeNoServidor() {
        db::Query q(conexao());
        q.setSQL(conexao().dialeto().sqlDataHoraServidor());
        q.open();
        return q.campo(QStringLiteral("datahora")).asDate();
    }
};

TEST_P(CrediarioEmBanco, TipoDeVencimentoDoCliente) {
    TPagamentoEmCrediario cred(&conexao());
    // Starting at -1 shows that both output days are really written, also when the customer has no
    // row and they become 0.
    int d1 = -1, d2 = -1;
    EXPECT_EQ(cred.getTipoVencimento(4, d1, d2), QStringLiteral("4"));
    EXPECT_EQ(d1, 20);
    EXPECT_EQ(d2, 5);
    // Stored as "2 "; the code comes back without the blank, otherwise it would match no rule.
    EXPECT_EQ(cred.getTipoVencimento(3, d1, d2), QStringLiteral("2"));
    EXPECT_EQ(d1, 10);
    EXPECT_EQ(cred.getTipoVencimento(99, d1, d2), QStringLiteral("I"));   // no Cliente row
    EXPECT_EQ(d1, 0);
    EXPECT_EQ(d2, 0);
    // Stored in lower case and returned in upper case, so callers can compare it with upper-case
    // names.
    EXPECT_EQ(cred.getFlagEmpresa(), QStringLiteral("FRUSKOLA"));
    EXPECT_EQ(cred.getRamoAtividade(), QStringLiteral("D"));
}

TEST_P(CrediarioEmBanco, DataBaseComOPrazoMinimoDaConfiguracao) {
    TPagamentoEmCrediario cred(&conexao());
    cred.valor = reais("100");
    cred.numeroParcelas = 1;
    // Campo_12 NULL: 5 days; the 10th is not 5 days after the 8th.
    cred.gerarParcelas(3, 30, QDate(2024, 5, 8));
    EXPECT_EQ(datasDe(cred.parcelas), QList<QDate>{QDate(2024, 6, 10)});
    executar(QStringLiteral("update Configuracao set Campo_12 = 2"));
    // The same object sees the new setting, so the minimum is read again at each generation. The
    // 10th is exactly 2 days after the 8th and is accepted.
    cred.gerarParcelas(3, 30, QDate(2024, 5, 8));
    EXPECT_EQ(datasDe(cred.parcelas), QList<QDate>{QDate(2024, 5, 10)});
    executar(QStringLiteral("update Configuracao set Campo_12 = 0"));
    // Zero counts as not set and falls back to 5 days. Taken literally it would allow 10 May.
    cred.gerarParcelas(3, 30, QDate(2024, 5, 8));
    EXPECT_EQ(datasDe(cred.parcelas), QList<QDate>{QDate(2024, 6, 10)});
}

TEST_P(CrediarioEmBanco, ParcelasPeloTipoDoClienteComADataDoServidor) {
    TPagamentoComposto p(&conexao());
    p.addPagamentoEmCrediario(2, reais("100"), 3, 30, 7, QStringLiteral("CARNE"));
    // Read between the two generations, so the next one may already run on the following day; the
    // comparison of dates below allows for that.
    const QDate hoje = hojeNoServidor();
    EXPECT_EQ(p.crediario->valor, reais("100"));
    EXPECT_EQ(p.crediario->numeroParcelas, 3);
    EXPECT_EQ(p.crediario->codigoTipoCobranca, 7);
    EXPECT_EQ(p.crediario->descricaoTipoCobranca, QStringLiteral("CARNE"));
    EXPECT_EQ(valoresDe(p.crediario->parcelas),
              (QStringList{QStringLiteral("33,3400"), QStringLiteral("33,3300"), QStringLiteral("33,3300")}));
    // A customer without a row counts as "I".
    p.addPagamentoEmCrediario(99, reais("50"), 2, 15, 7, QStringLiteral("CARNE"));
    const QList<QDate> datas = datasDe(p.crediario->parcelas);
    ASSERT_EQ(datas.size(), 2);
    // The server's date may turn between the two reads at midnight.
    EXPECT_TRUE(datas[0] == hoje.addDays(15) || datas[0] == hoje.addDays(16));
    // The gap between the dates does not depend on the day the call ran, so it can be checked
    // exactly.
    EXPECT_EQ(datas[0].daysTo(datas[1]), 15);

    // Six offsets, from the server's date too.
    p.addPagamentoEmCrediario(2, reais("10"), 2, 3, 6, 9, 12, 15, 18, 8, QStringLiteral("BOLETO"));
    // This overload takes six offsets and does not apply the customer's type: 3 and 6 days from
    // today are 3 days apart, and the four other offsets are unused.
    const QList<QDate> seis = datasDe(p.crediario->parcelas);
    ASSERT_EQ(seis.size(), 2);
    EXPECT_EQ(seis[0].daysTo(seis[1]), 3);
    EXPECT_EQ(p.crediario->codigoTipoCobranca, 8);

    // A positive amount without instalments keeps the amount.
    p.addPagamentoEmCrediario(2, reais("10"), 0, 30, 7, QStringLiteral("CARNE"));
    EXPECT_EQ(p.crediario->valor, reais("10"));
    EXPECT_TRUE(p.crediario->parcelas.isEmpty());
}

TEST_P(CrediarioEmBanco, TipoDesconhecidoRecusadoSemPerderOQueHavia) {
    TPagamentoComposto p(&conexao());
    // A complete, valid store credit is set up first, so the refused call has each field to lose.
    p.addPagamentoEmCrediario(2, reais("90"), 3, 30, 7, QStringLiteral("CARNE"));
    for (int cliente : {5}) {   // "Z"
        // The type is found to be unknown only after the customer is read, so the new amount,
        // count, billing type and instalments must not replace the old ones before the dates are
        // known to be valid.
        EXPECT_THROW(p.addPagamentoEmCrediario(cliente, reais("500"), 2, 30, 9, QStringLiteral("OUTRO")), Excecao);
        EXPECT_EQ(p.crediario->valor, reais("90"));
        EXPECT_EQ(p.crediario->numeroParcelas, 3);
        EXPECT_EQ(p.crediario->codigoTipoCobranca, 7);
        EXPECT_EQ(p.crediario->descricaoTipoCobranca, QStringLiteral("CARNE"));
        EXPECT_EQ(p.crediario->parcelas.Count(), 3);
    }
    EXPECT_EQ(p.montante(), reais("90"));
}

// The back-office program may leave the due-date rule NULL or blank; the
// registration shows such a customer as "Normal (30 dias após a venda)" and
// saves it as "I", and the store-credit dialog offers the days field: the
// instalments are those of "I", as for a customer without a row.
TEST_P(CrediarioEmBanco, TipoNuloOuEmBrancoValeComoNormal) {
    // Steps of 30 days across the year end, in a year that is not a leap year: 31 December gives
    // 30 January, and that gives 1 March.
    const QDate hoje(2024, 12, 31);
    for (int cliente : {6, 7, 8, 9}) {   // NULL, '', blanks, "i "
        // Puts the customer's number in the failure text, since the four cases share the same
        // checks.
        SCOPED_TRACE(cliente);
        TPagamentoEmCrediario cred(&conexao());
        int d1 = -1, d2 = -1;
        EXPECT_EQ(cred.getTipoVencimento(cliente, d1, d2), QStringLiteral("I"));
        cred.valor = reais("100");
        cred.numeroParcelas = 2;
        // Stops on an exception, because the dates compared next would otherwise come from a list
        // that was not generated.
        ASSERT_NO_THROW(cred.gerarParcelas(cliente, 30, hoje));
        EXPECT_EQ(datasDe(cred.parcelas), (QList<QDate>{QDate(2025, 1, 30), QDate(2025, 3, 1)}));
    }
}

// The TEST_P bodies on this fixture run only through an instantiation, here one for each database;
// without it they would compile but not execute.
INSTANCIAR_EM_CADA_BANCO(CrediarioEmBanco);

} // namespace

} // namespace arquivo_ClassesPagamentoTest
