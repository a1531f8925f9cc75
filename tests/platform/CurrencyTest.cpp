/*
 * Checks a fixed-point money type whose raw value counts ten-thousandths in 64 bits, together with
 * the decimal-text routines and report masks that must round as it does. Inputs come in as
 * doubles, text or raw counts, go through one conversion or calculation, and are compared as raw
 * counts or as text with a decimal comma. Apart from the conversion from double, which takes ties
 * to even, the expected results send halves away from zero. Values that do not fit come back as an
 * empty optional or raise Excecao, depending on the routine. Most tests walk a local table; the
 * one on ties reads its cases from a shared fixture, so that several routines answer for the same
 * values.
 */
#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/money/Currency.h"
#include "platform/money/TextoDecimal.h"
#include "platform/report/Relatorio.h"
#include "tests/fixtures/EmpatesDecimais.h"

#include <functional>
#include <limits>
#include <string>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CurrencyTest {

namespace {
// Two places give "0.00"; zero or fewer give a bare "0", so that no point is left without digits
// after it. The mask is written with a point even though the formatted number carries a comma.
QString montarMascara(int casas) { return casas <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(casas, u'0'); }
} // namespace

TEST(Currency, ConversaoDeDoubleArredondaAoParMaisProximo) {
    struct Caso { double valor; std::int64_t bruto; };
    // The first two values are exact binary fractions, so they are real ties and need each other:
    // 10312.5 goes down to 10312 and 10937.5 goes up to 10938, which neither truncation nor
    // rounding halves up would give for both.
    const Caso casos[] = {
        {1.03125, 10312},    // exactly 10312.5 ten-thousandths: ties go to even
        {1.09375, 10938},
        {0.00005, 1},        // the double lies just above the half
        {1.23456, 12346},
        {-1.23456, -12346},
        {0.1 + 0.2, 3000},
    };
    for (const auto& c : casos) EXPECT_EQ(Currency::deDouble(c.valor).bruto(), c.bruto) << c.valor;
}

TEST(Currency, TextoExatoIdaEVolta) {
    struct Caso { const char* texto; std::optional<std::int64_t> bruto; };
    // The cases that tell the two tie rules apart are those with an even fourth decimal: 1.00025
    // is 10002.5 raw and must give 10003, where ties to even would give 10002. 1.00015 gives 10002
    // under either rule. Unreadable text has to come back empty, not as zero.
    const Caso casos[] = {
        {"12.34", 123400}, {"12,34", 123400}, {"-0.0001", -1}, {"7", 70000},
        // Past the fourth decimal, halves go away from zero as in every
        // money rounding (not to the even ten-thousandth).
        {"1.00005", 10001}, {"1.00015", 10002}, {"1.000051", 10001}, {"1.00025", 10003},
        {"-1.00005", -10001}, {"-1,00025", -10003}, {"1.000049999", 10000}, {"-0.00005", -1},
        {"2.67500", 26750}, {"0,00004", 0}, {"", std::nullopt},
        {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& c : casos) {
        auto r = Currency::deTexto(QString::fromUtf8(c.texto));
        // Has to be an ASSERT: if a text were accepted where none is expected, the next line would
        // dereference an empty optional.
        ASSERT_EQ(r.has_value(), c.bruto.has_value()) << c.texto;
        if (r) { EXPECT_EQ(r->bruto(), *c.bruto) << c.texto; }
    }
    // SQL text uses a point whatever the screen shows, drops no decimals, and pads the fraction:
    // raw 5 must become 0.0005, not 0.5.
    EXPECT_EQ(Currency::deBruto(-123456).paraTextoSql(), QStringLiteral("-12.3456"));
    EXPECT_EQ(Currency::deBruto(5).paraTextoSql(), QStringLiteral("0.0005"));
}

TEST(Currency, FormatacaoBrasileiraArredondaMeioParaLonge) {
    EXPECT_EQ(Currency::deBruto(12345).formatar(2), QStringLiteral("1,23"));
    EXPECT_EQ(Currency::deBruto(12350).formatar(2), QStringLiteral("1,24"));
    EXPECT_EQ(Currency::deBruto(-12350).formatar(2), QStringLiteral("-1,24"));
    // A negative amount that rounds to zero loses its sign, so "-0,00" is never the expected text
    // here.
    EXPECT_EQ(Currency::deBruto(-1).formatar(2), QStringLiteral("0,00"));
    EXPECT_EQ(Currency::deBruto(123456789).formatar(0), QStringLiteral("12346"));
    EXPECT_EQ(Currency::deBruto(10000).formatar(3), QStringLiteral("1,000"));
}

// Halves away from zero on the exact decimal value: every x,xx5 goes up (the
// double 1.005 is 1.00499999…, which a rounding on the double takes down).
TEST(Currency, EmpatesArredondamParaLongeDoZeroNoValorDecimal) {
    // The calculation runs while the table is being built, so an exception in one row ends the
    // test before the first comparison.
    struct Caso {
        const char* nome;
        Currency obtido;
        const char* esperado;
    };
    const Currency v = *Currency::deTexto(QStringLiteral("2,01"));
    // The division takes the divisor and then the places; the product takes both factors, a
    // divisor (100 for percentages, 1 for a plain product) and the places. Rounding must happen
    // once, on the exact quotient: 3,0149 / 3 is 1,00496..., which gives 1,00, but cutting it
    // first to four places makes 1,0050 and then 1,01.
    const Caso casos[] = {
        {"1,005 a 2 casas", Currency::deBruto(10050).arredondada(2), "1,0100"},
        {"-1,005 a 2 casas", Currency::deBruto(-10050).arredondada(2), "-1,0100"},
        {"1,0049 a 2 casas", Currency::deBruto(10049).arredondada(2), "1,0000"},
        {"2,675 a 2 casas", Currency::deBruto(26750).arredondada(2), "2,6800"},
        {"0,125 a 2 casas", Currency::deBruto(1250).arredondada(2), "0,1300"},
        {"0,0005 a 3 casas", Currency::deBruto(5).arredondada(3), "0,0010"},
        {"2,5 a 0 casas", Currency::deBruto(25000).arredondada(0), "3,0000"},
        {"-2,5 a 0 casas", Currency::deBruto(-25000).arredondada(0), "-3,0000"},
        {"4 casas: o mesmo", Currency::deBruto(12345).arredondada(4), "1,2345"},
        {"2,01 em 2", v.divididaArredondada(2, 2), "1,0100"},
        {"-2,01 em 2", (-v).divididaArredondada(2, 2), "-1,0100"},
        {"100 em 3", Currency::deBruto(1000000).divididaArredondada(3, 2), "33,3300"},
        {"200 em 3", Currency::deBruto(2000000).divididaArredondada(3, 2), "66,6700"},
        {"0,05 em 2", Currency::deBruto(500).divididaArredondada(2, 2), "0,0300"},
        {"3,0149 em 3 (1,00496...)", Currency::deBruto(30149).divididaArredondada(3, 2), "1,0000"},
        {"50 % de 2,01", Currency::produtoArredondado(v, Currency::deBruto(500000), 100, 2), "1,0100"},
        {"2,5 % de 40,20", Currency::produtoArredondado(Currency::deBruto(402000), Currency::deBruto(25000), 100, 2),
         "1,0100"},
        {"12,5 % de 0,04", Currency::produtoArredondado(Currency::deBruto(400), Currency::deBruto(125000), 100, 2),
         "0,0100"},
        {"-50 % de 2,01", Currency::produtoArredondado(v, Currency::deBruto(-500000), 100, 2), "-1,0100"},
        {"1,5 x 0,67", Currency::produtoArredondado(Currency::deBruto(15000), Currency::deBruto(6700), 1, 2),
         "1,0100"},
    };
    // Shown at four places, the type's full precision, so that formatting cannot round away a
    // leftover third or fourth decimal.
    for (const Caso& c : casos) EXPECT_EQ(c.obtido.formatar(4), QString::fromLatin1(c.esperado)) << c.nome;
}

// An amount the type cannot hold is refused wherever it enters, never
// wrapped into the type's minimum; text reads ASCII digits only.
TEST(Currency, ForaDoLimiteENaNSaoRecusados) {
    struct Caso {
        long double valor;
        std::optional<std::int64_t> bruto;   // empty: refused
    };
    // The limit is INT64_MAX / 10000, that is 922337203685477.5807, so the whole amount ending in
    // 477 fits and the one ending in 478 does not. Infinities and NaN belong here because no range
    // comparison can place a NaN.
    const Caso casos[] = {
        {0, 0},
        {922337203685477.0L, 9223372036854770000},    // the largest whole amount
        {-922337203685477.0L, -9223372036854770000},
        {922337203685478.0L, std::nullopt},
        {-922337203685478.0L, std::nullopt},          // never the type's minimum
        {1e15L, std::nullopt},
        {-1e300L, std::nullopt},
        {std::numeric_limits<long double>::infinity(), std::nullopt},
        {-std::numeric_limits<long double>::infinity(), std::nullopt},
        {std::numeric_limits<long double>::quiet_NaN(), std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<double>(c.valor));
        // Three ways of asking the same question must agree: one returns empty, one answers yes or
        // no, and one throws.
        const std::optional<Currency> r = Currency::deExtendedSeCouber(c.valor);
        ASSERT_EQ(r.has_value(), c.bruto.has_value());
        EXPECT_EQ(Currency::cabe(c.valor), c.bruto.has_value());
        if (c.bruto) {
            EXPECT_EQ(r->bruto(), *c.bruto);
            EXPECT_EQ(Currency::deExtended(c.valor).bruto(), *c.bruto);
        } else {
            try {
                Currency::deExtended(c.valor);
                ADD_FAILURE() << "aceitou um valor fora do limite";
            } catch (const Excecao& e) {
                EXPECT_EQ(e.mensagem(), Currency::mensagemForaDoLimite());
            }
            // Narrowing to double does not bring a refused value back into range: 922337203685478
            // is below 2^53 and stays exact, and infinities and NaN survive the cast.
            EXPECT_THROW(Currency::deDouble(static_cast<double>(c.valor)), Excecao);
        }
    }

    struct CasoTexto {
        QString texto;
        std::optional<std::int64_t> bruto;
    };
    // 922337203685477.58075 is below the first amount that does not fit, but its fifth decimal
    // rounds the raw value up to INT64_MAX + 1, so the range must be checked after rounding.
    // Exponents are refused by this reader, unlike the one for typed amounts.
    const CasoTexto textos[] = {
        {QStringLiteral("922337203685477.5807"), INT64_MAX},
        {QStringLiteral("-922337203685477,5807"), -INT64_MAX},
        {QStringLiteral("922337203685477.5808"), std::nullopt},
        {QStringLiteral("922337203685477.58075"), std::nullopt},   // rounds past the end
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("NaN"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("1e3"), std::nullopt},
        {QString::fromUtf8("\u0661\u0662"), std::nullopt},         // Arabic-Indic digits
        {QString::fromUtf8("\uFF11,5"), std::nullopt},             // full-width 1
        {QString::fromUtf8("1,\u0665"), std::nullopt},
        {QStringLiteral("12,5"), 125000},
    };
    for (const CasoTexto& c : textos) {
        SCOPED_TRACE(c.texto.toStdString());
        const std::optional<Currency> r = Currency::deTexto(c.texto);
        ASSERT_EQ(r.has_value(), c.bruto.has_value());
        if (r) { EXPECT_EQ(r->bruto(), *c.bruto); }
    }
}

// The table of ties through the routines of the platform that round: the
// exact decimal (Currency, where the value fits its four decimals), the
// decimal text, the double read as the decimal it shows, and the report's
// number masks.
TEST(Currency, TabelaDeEmpatesEmCadaRotina) {
    for (const empates::Caso& c : empates::CASOS) {
        SCOPED_TRACE(std::string(c.valor) + " a " + std::to_string(c.casas) + " casas");
        const QString esperado = QString::fromLatin1(c.esperado);
        const std::string ponto = empates::comPonto(c.valor);
        // With more than four decimals, reading the text into Currency would already round once,
        // and rounding again to fewer places could turn a value just under a half into a tie.
        if (empates::decimaisDe(c) <= 4) {
            const Currency v = *Currency::deTexto(QString::fromLatin1(c.valor));
            EXPECT_EQ(v.arredondada(c.casas).formatar(c.casas), esperado);
            EXPECT_EQ(v.formatar(c.casas), esperado);
        }
        EXPECT_EQ(decimal::arredondarTexto(QString::fromStdString(ponto), c.casas), esperado);
        const double d = std::stod(ponto);
        EXPECT_EQ(decimal::arredondarDouble(d, c.casas), esperado);
        // Exact comparison of doubles is intended: both sides should be the double nearest to the
        // same short decimal.
        EXPECT_EQ(decimal::arredondado(d, c.casas), std::stod(empates::comPonto(c.esperado)));
        EXPECT_EQ(rel::formatarNumeroPadrao(d, montarMascara(c.casas)), esperado);
    }
}

// The decimal text: any magnitude and places, exponents, and what it refuses.
TEST(Currency, TextoDecimalArredondado) {
    struct Caso {
        const char* texto;
        int casas;
        bool milhares;
        std::optional<const char*> esperado;
    };
    // In 999.995 the carry adds a digit, so grouping has to follow rounding to give 1.000,00.
    // Exponents are applied before rounding: 5e-3 is 0.005, a tie that goes to 0,01. A negative
    // number of places acts as zero, so 9.999 gives 10. A comma is refused on input even though
    // the output uses one.
    const Caso casos[] = {
        {"1234567.891", 2, true, "1.234.567,89"}, {"999.995", 2, true, "1.000,00"},
        {"123456789012345678901.5", 0, false, "123456789012345678902"},
        {"1.2345678", 7, false, "1,2345678"}, {"1.23456785", 7, false, "1,2345679"},
        {"1.5e3", 2, false, "1500,00"}, {"2.5E-3", 2, false, "0,00"}, {"5e-3", 2, false, "0,01"},
        {"-0.0000001", 4, false, "0,0000"}, {".5", 0, false, "1"}, {"+7", 1, false, "7,0"}, {"9.999", -1, false, "10"},
        {"", 2, false, std::nullopt}, {"-", 2, false, std::nullopt}, {"1,5", 2, false, std::nullopt},
        {"1e", 2, false, std::nullopt}, {"1.2.3", 2, false, std::nullopt}, {"abc", 2, false, std::nullopt},
        {"1e99999", 2, false, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const std::optional<QString> r = decimal::arredondarTexto(QString::fromLatin1(c.texto), c.casas, c.milhares);
        ASSERT_EQ(r.has_value(), c.esperado.has_value());
        if (r) { EXPECT_EQ(*r, QString::fromLatin1(*c.esperado)); }
    }
    // Brazilian marks: dots only between groups of three.
    EXPECT_EQ(decimal::semMarcasBrasileiras(u"1.234,565"), QStringLiteral("1234.565"));
    EXPECT_EQ(decimal::semMarcasBrasileiras(u" -2,5 "), QStringLiteral("-2.5"));
    EXPECT_EQ(decimal::semMarcasBrasileiras(u"1,5E3"), QStringLiteral("1.5E3"));
    // A dot not followed by three digits is refused outright; reading it as 1.5 or as 15 would be
    // a guess about what was typed.
    EXPECT_FALSE(decimal::semMarcasBrasileiras(u"1.5"));
    EXPECT_FALSE(decimal::semMarcasBrasileiras(u"1234.567,8"));
    EXPECT_FALSE(decimal::semMarcasBrasileiras(u","));
    // A value with no decimal form gives empty text, not an exception.
    EXPECT_TRUE(decimal::arredondarDouble(std::numeric_limits<double>::infinity(), 2).isEmpty());
}

// Sums, differences and products at the range's edge: the exact result when
// it fits, Excecao with the range's message when it does not; never a
// wrapped value.
// The amount typed on a screen read at four places on its digits, and the
// number typed written back exactly: no double in between (1234,56785 is
// 1234,56784999… and 12345678901234,5678 has more digits than a double).
TEST(Currency, MoedaENumeroDigitados) {
    // The two readings refuse independently. 999.999.999.999.999,99995 is too large for money but
    // is kept as a number, while 0,1234567890123456789 rounds to a valid amount but has too many
    // digits as a number.
    const struct {
        const char* digitado;
        const char* moeda;    // moedaDigitada; empty: refused
        const char* numero;   // numeroDigitado; empty: refused
    } casos[] = {
        {"1.234,56785", "1234.5679", "1234,56785"},
        {"-1.234,56785", "-1234.5679", "-1234,56785"},
        {"1.234,01495", "1234.015", "1234,01495"},
        {"-1.234,00005", "-1234.0001", "-1234,00005"},
        {"0,00995", "0.01", "0,00995"},
        {"12345678901234,5678", "12345678901234.5678", "12345678901234,5678"},
        {"999.999.999.999.999,99995", "", "999999999999999,99995"},
        {"1,23401495E3", "1234.015", "1234,01495"},
        {"1,5E3", "1500", "1500"},
        {"2,50", "2.5", "2,5"},
        {"007", "7", "7"},
        {"-0,0", "0", "0"},
        {",5", "0.5", "0,5"},
        {"0,1234567890123456789", "0.1235", ""},
        {"1234567890123456789", "", ""},
        {"12.5", "", ""},   // a point as the decimal mark is not the Brazilian way
        {"abc", "", ""},
        {"", "", ""},
        {"1,2,3", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        const QString texto = QString::fromUtf8(c.digitado);
        const std::optional<Currency> moeda = decimal::moedaDigitada(texto);
        // An empty string, not a null pointer, marks a refusal, so the test looks at the first
        // character.
        if (*c.moeda)
            EXPECT_EQ(moeda, Currency::deTexto(QString::fromUtf8(c.moeda)));
        else
            EXPECT_FALSE(moeda.has_value()) << moeda->formatar(4).toStdString();
        // The number comes back in plain form: grouping dots, leading zeros and trailing decimal
        // zeros go, the exponent is worked out, and -0,0 loses its sign.
        const std::optional<QString> numero = decimal::numeroDigitado(texto);
        if (*c.numero)
            EXPECT_EQ(numero, QString::fromUtf8(c.numero));
        else
            EXPECT_FALSE(numero.has_value()) << numero->toStdString();
    }
}

TEST(Currency, SomasNaBordaDoLimite) {
    const Currency maximo = Currency::deBruto(INT64_MAX);
    // The lower edge is -INT64_MAX, not INT64_MIN, so the range is symmetric. That is why taking
    // 0,0001 from it must be refused below, although the result would still fit the integer.
    const Currency minimo = -maximo;
    const Currency dezMilesimo = Currency::deBruto(1);
    // Returning at all is a failure, reported with the raw value obtained. Matching the message
    // tells a range refusal from an Excecao raised for some other reason.
    auto recusa = [](const char* nome, const std::function<Currency()>& conta) {
        try {
            const Currency r = conta();
            ADD_FAILURE() << nome << " deu " << r.bruto();
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), Currency::mensagemForaDoLimite()) << nome;
        }
    };
    // Evaluated from left to right, the step back comes first and no partial result leaves the
    // range.
    EXPECT_EQ((maximo - dezMilesimo + dezMilesimo).bruto(), INT64_MAX);
    EXPECT_EQ((minimo + dezMilesimo - dezMilesimo).bruto(), -INT64_MAX);
    EXPECT_EQ((maximo + minimo).bruto(), 0);
    // INT64_MAX leaves a remainder of 1 when divided by 3, so the product ends one raw unit below
    // the maximum, the closest a multiple of three can get.
    EXPECT_EQ(Currency::deBruto(INT64_MAX / 3).vezes(3).bruto(), INT64_MAX / 3 * 3);
    EXPECT_EQ(maximo.formatar(2), QStringLiteral("922337203685477,58"));
    // Formatting may round to 922337203685478, beyond what the type holds, because the result is
    // text. Rounding the maximum to a Currency with no decimals must be refused instead, as
    // checked further down.
    EXPECT_EQ(minimo.formatar(0), QStringLiteral("-922337203685478"));
    recusa("máximo + 0,0001", [&] { return maximo + dezMilesimo; });
    recusa("mínimo - 0,0001", [&] { return minimo - dezMilesimo; });
    recusa("+= além do máximo", [&] {
        Currency c = maximo;
        c += dezMilesimo;
        return c;
    });
    recusa("-= além do mínimo", [&] {
        Currency c = minimo;
        c -= maximo;
        return c;
    });
    // INT64_MIN can be built from a raw count but has no positive counterpart in 64 bits, so
    // negating it must be caught before the integer overflows. Multiplying it by -1 reaches the
    // same case by another path.
    recusa("o mínimo do tipo inteiro negado", [] { return -Currency::deBruto(INT64_MIN); });
    recusa("vezes 2", [&] { return maximo.vezes(2); });
    recusa("vezes -1 do mínimo do tipo", [] { return Currency::deBruto(INT64_MIN).vezes(-1); });
    recusa("produto com taxa", [&] { return maximo * 1.5L; });
    recusa("produto arredondado", [&] { return Currency::produtoArredondado(maximo, maximo, 1, 2); });
    recusa("proporção", [&] { return Currency::proporcaoArredondada(maximo, maximo, dezMilesimo, 2); });
    recusa("arredondar o máximo para cima", [&] { return maximo.arredondada(0); });
    // A sum of many amounts that passes the range on the way is refused.
    recusa("soma de uma lista", [&] {
        Currency total;
        // Two halves add up to INT64_MAX - 1 and still fit; the third addition is the one that
        // must throw.
        for (int i = 0; i < 3; ++i) total += Currency::deBruto(INT64_MAX / 2);
        return total;
    });
    // Proportions are exact: a share of a discount in 128 bits.
    EXPECT_EQ(Currency::proporcaoArredondada(maximo, Currency::deBruto(10000), maximo, 2).bruto(), 10000);
    EXPECT_EQ(Currency::proporcaoArredondada(Currency::deBruto(10000), Currency::deBruto(100), Currency::deBruto(20000), 2)
                  .bruto(),
              100);   // 1,00 x 0,01 / 2,00 = 0,005: up
}

} // namespace arquivo_CurrencyTest
