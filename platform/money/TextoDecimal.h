#pragma once
// Rounding of a number as it is written in decimal, for the places where the
// value comes as text or as a double and may carry more decimals or a larger
// magnitude than Currency holds (report masks, prices configured with up to
// seven decimals). Halves go away from zero on the written digits, so 1,005
// at two decimals gives 1,01 and -0,145 gives -0,15, whatever the binary
// double nearest to them is.

#include "platform/money/Currency.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace decimal {

// `texto` written "[-+]digits[.digits][e|E[-+]digits]" (ASCII digits, '.' as
// the point), rounded to `casas` decimals (0 when negative) and written with
// exactly `casas` decimals, a decimal comma and, with `milhares`, a dot
// between groups of thousands; "-" only when the rounded value is not zero.
// Empty when the text is not such a number.
std::optional<QString> arredondarTexto(QStringView texto, int casas, bool milhares = false);

// A number with Brazilian marks, as the screens and the report fields write
// it ("1.234,565", "-2,5", "1,5E3"), in the form arredondarTexto and
// Currency::deTexto read ("1234.565"): the dots between groups of three
// dropped and the comma made the point. Empty when it is not written so.
std::optional<QString> semMarcasBrasileiras(QStringView texto);

// An amount written with one point or comma as the decimal mark and no
// thousands ("1,00005", "-2.675"), read at Currency's four places with the
// halves away from zero on the written digits: 1,00005 gives 1,0001, as
// Currency::deTexto reads it. Empty when it is not such a number, has an
// exponent or does not fit.
std::optional<Currency> moedaDoTexto(QStringView texto);

// An amount as typed on the screens, with the Brazilian marks
// ("1.234,56785", "-2,5", ",5", "1,5E3"; "1.234" is a thousand and more),
// read at Currency's four places with the halves away from zero on the
// written digits (1.234,56785 gives 1234,5679, where the double nearest it
// gives 1234,5678). Empty when it is not so written or does not fit.
std::optional<Currency> moedaDigitada(QStringView texto);

// The number typed with the Brazilian marks written back as it is, exactly:
// a decimal comma, every decimal it has and no trailing zeros, no thousands
// ("1.234,00995" gives "1234,00995", "12345678901234,5678" stays, "1,5E3"
// gives "1500", "-0,0" gives "0"). Empty when it is not so written or has
// more than eighteen whole digits or decimals (a number with an exponent is
// written at eighteen decimals at most).
std::optional<QString> numeroDigitado(QStringView texto);

// A whole count of units of 10^-casas written as a decimal with every one of
// its `casas` places, a point as the mark ("-1.0050" for -10050 at four).
QString escalado(__int128 unidades, int casas);

// The exact product of two amounts written "[-+]digits[.digits]" (a point as
// the mark, up to 18 significant digits each), divided by 10^deslocamento,
// written by `escalado` with every decimal it has. Empty when either is not
// so written.
std::optional<QString> produtoExato(QStringView a, QStringView b, int deslocamento = 0);

// The quotient a / b of two counts of the same unit, rounded to `casas`
// places with the halves away from zero, as a count of units of
// 10^-casas. b must not be 0.
__int128 quocienteArredondado(__int128 a, __int128 b, int casas);

// A double read as the decimal it shows with 15 significant digits (2.675
// is "2,675", not 2,67499999…), rounded and written as above. Empty for an
// infinite value or NaN.
QString arredondarDouble(double valor, int casas, bool milhares = false);

// The same rounding for a double kept as a double (quantities, weights):
// the double nearest to the rounded decimal (1.0005 at three decimals gives
// 1.001). An infinite value or NaN comes back as it is.
double arredondado(double valor, int casas);

// The amount written with the decimals it has, up to four, and no trailing
// zeros ("1,005", "12", "-0,5"), as the item entry's price text reads it.
QString textoSemZeros(Currency valor);

// An amount with two decimals, halves away from zero on its exact value
// ("0.00", or with `milhares` "#,##0.00"): 1,0050 gives "1,01", where the
// double 1.005 would give "1,00".
QString formatarMoeda(Currency valor, bool milhares = false);

// The value of a sale line: the quantity (read at four decimals, as the
// columns keep it) times the price, the exact product rounded once to the
// cent with halves away from zero (1 x 1,005 gives 1,01; 3 x 0,335 gives
// 1,01). The grid, the products total, the tax base, the stored items, the
// receipts, the reprint and the reports take a line's value from here.
Currency valorDaLinha(double quantidade, Currency preco);

// The same exact product kept with four decimals (halves away from zero), as
// a line's totals before the cent are held (_precoTotal, _PrecoRealTotal).
Currency totalDaLinha(double quantidade, Currency preco);

// A rate (a percentage, a margin) as the exact decimal it is written with
// (7,6 is 7,6000): a rate of at most four decimals that fits; empty otherwise.
std::optional<Currency> taxaExata(double taxa);

// `taxa` % of `valor`: the exact rate / 100 x amount rounded once to `casas`
// decimals with halves away from zero (18 % of 3,25 gives 0,59, where the
// double nearest 0,585 lies below the half). A rate of more than four
// decimals is applied in extended precision and rounded the same way.
Currency percentual(Currency valor, double taxa, int casas = 2);

} // namespace decimal
