// The unit-price calculator of the fuel sale with a quotient beyond what an
// amount holds: a small quantity under a large total. The price is refused
// with the amount's limit, never shown wrapped around.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/money/Currency.h"
#include "sale/dialogs/FrmCalculaPrecoPetrobas.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CalculoPrecoAlemDoLimiteTest {

namespace {

struct CasoLimite {
    const char* quantidade;
    const char* ipi;
    const char* total;
    const char* unitario;   // nullptr: refused with the limit
};

class CalculoPrecoAlemDoLimite : public ::testing::TestWithParam<CasoLimite> {};

TEST_P(CalculoPrecoAlemDoLimite, QuocienteForaDoLimiteRecusado) {
    const CasoLimite& c = GetParam();
    const QString q = QString::fromUtf8(c.quantidade), ipi = QString::fromUtf8(c.ipi),
                  total = QString::fromUtf8(c.total);
    if (c.unitario) {
        EXPECT_EQ(calcularPrecoUnitarioSemIpi(q, ipi, total), QString::fromUtf8(c.unitario));
        return;
    }
    try {
        const QString preco = calcularPrecoUnitarioSemIpi(q, ipi, total);
        ADD_FAILURE() << "calculou " << preco.toStdString();
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), Currency::mensagemForaDoLimite());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, CalculoPrecoAlemDoLimite,
    ::testing::Values(
        CasoLimite{"0,001", "0", "1000000000000", nullptr}, CasoLimite{"0,001", "0", "-1000000000000", nullptr},
        CasoLimite{"0,0001", "-50", "100000000000", nullptr},
        // Near the limit, still inside it.
        CasoLimite{"0,001", "0", "900000000000", "900000000000000,0000"},
        CasoLimite{"0,001", "0", "-900000000000", "-900000000000000,0000"}));

}  // namespace

} // namespace arquivo_CalculoPrecoAlemDoLimiteTest
