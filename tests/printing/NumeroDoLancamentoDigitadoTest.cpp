// The launch number as the operator types it, read by one rule at every
// place that looks a launch up by its number: the order's cancellation and
// the issued-orders list (fiscal) and the order's reprint (printing).

#include <gtest/gtest.h>

#include "fiscal/CancelamentoPedido.h"
#include "printing/ReimpressaoPedido.h"

#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NumeroDoLancamentoDigitadoTest {

namespace {

struct CasoNumero {
    const char* digitado;
    const char* guardado;
};

// The store keeps six digits with zeros before; a number of six characters
// or more, or anything that is not digits only, is kept as typed (trimmed).
const CasoNumero kCasos[] = {
    {"12", "000012"},
    {" 12 ", "000012"},
    {"\t12\n", "000012"},
    {"012", "000012"},
    {"00012", "000012"},
    {"0", "000000"},
    {"1", "000001"},
    {"99999", "099999"},
    {"000012", "000012"},
    {"123456", "123456"},
    {"0000012", "0000012"},
    {"1000000", "1000000"},
    {"", ""},
    {"   ", ""},
    {"-2", "-2"},
    {"+2", "+2"},
    {"1 2", "1 2"},
    {"1,2", "1,2"},
    {"12a", "12a"},
    {"A12", "A12"},
    {"\xef\xbc\x91\xef\xbc\x92", "\xef\xbc\x91\xef\xbc\x92"},  // full-width "12": not the digits the store keeps
    {"\xd9\xa1\xd9\xa2", "\xd9\xa1\xd9\xa2"},                  // Arabic-Indic "12"
    {"\xc2\xa0" "12", "000012"},                                // a no-break space before
};

TEST(NumeroDoLancamentoDigitado, AsDuasBuscasLeemONumeroPelaMesmaRegra) {
    for (const CasoNumero& c : kCasos) {
        const QString digitado = QString::fromUtf8(c.digitado);
        const QString esperado = QString::fromUtf8(c.guardado);
        SCOPED_TRACE(digitado.toStdString());
        EXPECT_EQ(numeroDoLancamentoDigitado(digitado), esperado) << "cancelamento e lista de pedidos";
        EXPECT_EQ(numeroDoPedidoDigitado(digitado), esperado) << "reimpressão do pedido";
    }
}

}  // namespace

}  // namespace arquivo_NumeroDoLancamentoDigitadoTest
