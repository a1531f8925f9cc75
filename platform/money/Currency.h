#pragma once
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

static_assert(sizeof(long double) > sizeof(double) && __LDBL_MANT_DIG__ == 64,
              "the rounding rules need the x87 80-bit extended type (x86-64)");

// Fixed-point money: a 64-bit count of ten-thousandths, like the original's
// currency type. Arithmetic between currencies is exact; mixing with floating
// point goes through the extended type and rounds to nearest, ties to even,
// as the original's conversion did.
class Currency {
public:
    static constexpr std::int64_t ESCALA = 10000;

    constexpr Currency() = default;
    static constexpr Currency deBruto(std::int64_t dezMilesimos) {
        Currency c;
        c.v_ = dezMilesimos;
        return c;
    }
    // Conversion of a double: nearest ten-thousandth, ties to even. A value
    // the type cannot hold (beyond ±922 337 203 685 477,5807, infinite or
    // NaN) is refused with Excecao (mensagemForaDoLimite), never wrapped.
    static Currency deDouble(double valor) { return deExtended(valor); }
    static Currency deExtended(long double valor);
    // The same conversion, empty when the value does not fit.
    static std::optional<Currency> deExtendedSeCouber(long double valor);
    static bool cabe(long double valor);
    static QString mensagemForaDoLimite();
    // Exact decimal text with '.' or ',' as separator ("-12.5", "0,0001");
    // digits past the fourth decimal round to nearest with halves away from
    // zero, as money rounds everywhere (1.00005 gives 1,0001; -1.00005 gives
    // -1,0001).
    // Only the ASCII digits 0-9 count. Empty when the text is not a number
    // or the amount does not fit.
    static std::optional<Currency> deTexto(QStringView texto);

    constexpr std::int64_t bruto() const { return v_; }
    double paraDouble() const { return static_cast<double>(paraExtended()); }
    long double paraExtended() const { return static_cast<long double>(v_) / ESCALA; }

    // "1234.5600": exact text for binding to NUMERIC parameters.
    QString paraTextoSql() const;
    // Brazilian mask text: decimal comma, no thousands separator, the last
    // decimal kept rounded with halves away from zero ("0,00" for casas 2).
    QString formatar(int casas = 2) const;

    // Halves away from zero on the exact decimal value, to `casas` decimals
    // (0 to 4): 1,005 gives 1,01 and -1,005 gives -1,01 at two decimals.
    Currency arredondada(int casas) const;
    // The exact quotient by a whole number, rounded like `arredondada`
    // (2,01 / 2 gives 1,01 at two decimals). divisor must not be 0.
    Currency divididaArredondada(std::int64_t divisor, int casas) const;
    // The exact a x b / divisor, rounded like `arredondada` (40,20 x 2,5 / 100
    // gives 1,01 at two decimals). divisor must not be 0.
    static Currency produtoArredondado(Currency a, Currency b, std::int64_t divisor, int casas);

    // The exact a x b / c, rounded like `arredondada` (a share of b in the
    // proportion a / c: 1,00 x 0,03 / 3,00 gives 0,01 at two decimals).
    // c must not be zero.
    static Currency proporcaoArredondada(Currency a, Currency b, Currency c, int casas);
    // The exact (a x b - c x d) / divisor, rounded like `arredondada` (a tax
    // on a base less another: (4,55 x 18 - 0,59 x 100) / 100 gives 0,23).
    // divisor must not be 0.
    static Currency diferencaDeProdutosArredondada(Currency a, Currency b, Currency c, Currency d,
                                                   std::int64_t divisor, int casas);
    // The exact a x b x c / (d x divisor), rounded like `arredondada` (the
    // share b / d of an amount a reduced to c / divisor). d and divisor must
    // not be zero.
    static Currency produtoDuploArredondado(Currency a, Currency b, Currency c, Currency d, std::int64_t divisor,
                                            int casas);

    // Sums, differences and negation are exact and checked: a result outside
    // the range is refused with Excecao (mensagemForaDoLimite), never wrapped.
    constexpr Currency operator-() const {
        if (v_ == INT64_MIN) foraDoLimite();
        return deBruto(-v_);
    }
    constexpr Currency operator+(Currency o) const {
        std::int64_t r = 0;
        if (__builtin_add_overflow(v_, o.v_, &r) || r == INT64_MIN) foraDoLimite();
        return deBruto(r);
    }
    constexpr Currency operator-(Currency o) const {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(v_, o.v_, &r) || r == INT64_MIN) foraDoLimite();
        return deBruto(r);
    }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // The exact product by a whole number, checked like the sum.
    Currency vezes(std::int64_t n) const;
    // Products and quotients with a rate (floating point), computed in
    // extended precision. Two amounts multiply only through
    // produtoArredondado and its siblings: exact, rounded once.
    Currency operator*(long double f) const { return deExtended(paraExtended() * f); }
    Currency operator/(long double f) const { return deExtended(paraExtended() / f); }

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool eZero() const { return v_ == 0; }

private:
    [[noreturn]] static void foraDoLimite();
    std::int64_t v_ = 0;
};
