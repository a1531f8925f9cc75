#include <gtest/gtest.h>

#include "platform/money/Currency.h"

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
