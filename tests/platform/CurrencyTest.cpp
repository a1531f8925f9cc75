#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/money/Currency.h"

#include <limits>

TEST(Currency, ConversaoDeDoubleArredondaAoParMaisProximo) {
    struct Caso { double valor; std::int64_t bruto; };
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
    const Caso casos[] = {
        {"12.34", 123400}, {"12,34", 123400}, {"-0.0001", -1}, {"7", 70000},
        {"1.00005", 10000}, {"1.00015", 10002}, {"1.000051", 10001}, {"", std::nullopt},
        {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& c : casos) {
        auto r = Currency::deTexto(QString::fromUtf8(c.texto));
        ASSERT_EQ(r.has_value(), c.bruto.has_value()) << c.texto;
        if (r) { EXPECT_EQ(r->bruto(), *c.bruto) << c.texto; }
    }
    EXPECT_EQ(Currency::deBruto(-123456).paraTextoSql(), QStringLiteral("-12.3456"));
    EXPECT_EQ(Currency::deBruto(5).paraTextoSql(), QStringLiteral("0.0005"));
}

TEST(Currency, FormatacaoBrasileiraArredondaMeioParaLonge) {
    EXPECT_EQ(Currency::deBruto(12345).formatar(2), QStringLiteral("1,23"));
    EXPECT_EQ(Currency::deBruto(12350).formatar(2), QStringLiteral("1,24"));
    EXPECT_EQ(Currency::deBruto(-12350).formatar(2), QStringLiteral("-1,24"));
    EXPECT_EQ(Currency::deBruto(-1).formatar(2), QStringLiteral("0,00"));
    EXPECT_EQ(Currency::deBruto(123456789).formatar(0), QStringLiteral("12346"));
    EXPECT_EQ(Currency::deBruto(10000).formatar(3), QStringLiteral("1,000"));
}

// Halves away from zero on the exact decimal value: every x,xx5 goes up (the
// double 1.005 is 1.00499999…, which a rounding on the double takes down).
TEST(Currency, EmpatesArredondamParaLongeDoZeroNoValorDecimal) {
    struct Caso {
        const char* nome;
        Currency obtido;
        const char* esperado;
    };
    const Currency v = *Currency::deTexto(QStringLiteral("2,01"));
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
    for (const Caso& c : casos) EXPECT_EQ(c.obtido.formatar(4), QString::fromLatin1(c.esperado)) << c.nome;
}

// An amount the type cannot hold is refused wherever it enters, never
// wrapped into the type's minimum; text reads ASCII digits only.
TEST(Currency, ForaDoLimiteENaNSaoRecusados) {
    struct Caso {
        long double valor;
        std::optional<std::int64_t> bruto;   // empty: refused
    };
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
            EXPECT_THROW(Currency::deDouble(static_cast<double>(c.valor)), Excecao);
        }
    }

    struct CasoTexto {
        QString texto;
        std::optional<std::int64_t> bruto;
    };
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
        if (r) EXPECT_EQ(r->bruto(), *c.bruto);
    }
}
