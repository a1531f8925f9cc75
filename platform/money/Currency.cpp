/*
 * Rounds, checks, reads and writes money held as a count of ten-thousandths. The rounded products
 * and quotients build an exact fraction in 128 bits from the raw counts and pass it to
 * razaoArredondada with the step from passoDe, so they round once, at the end. Floating-point
 * values must pass cabe before conversion. An amount out of range ends in Excecao, or in an empty
 * optional from deExtendedSeCouber and deTexto.
 */
#include "platform/money/Currency.h"

#include "platform/Excecao.h"

#include <cmath>
#include <cstdlib>

namespace {

// numerador / denominador ten-thousandths, rounded to a multiple of `passo`
// ten-thousandths with halves away from zero; exact in 128 bits.
std::int64_t razaoArredondada(__int128 numerador, __int128 denominador, std::int64_t passo) {
    if (denominador < 0) {
        numerador = -numerador;
        denominador = -denominador;
    }
    const bool negativo = numerador < 0;
    // The sign is set aside so that -1,005 rounds as 1,005 does: 10050 units with a step of 100
    // give 100 and 50 left over, twice 50 reaches 100, and the result is 101 steps, or 10100.
    const __int128 n = negativo ? -numerador : numerador;
    const __int128 d = denominador * passo;
    __int128 q = n / d;
    if (2 * (n % d) >= d) ++q;
    q *= passo;
    // The range is symmetric: the 64-bit minimum is no amount.
    if (q > static_cast<__int128>(INT64_MAX)) throw Excecao(Currency::mensagemForaDoLimite());
    return static_cast<std::int64_t>(negativo ? -q : q);
}

// Ten-thousandths in one unit of the last decimal kept: 100 for 2 decimals, 1 for 4, 10000 for 0.
// Values outside 0 to 4 are taken as the nearer end.
std::int64_t passoDe(int casas) {
    if (casas < 0) casas = 0;
    if (casas > 4) casas = 4;
    std::int64_t passo = 1;
    for (int k = casas; k < 4; ++k) passo *= 10;
    return passo;
}

} // namespace

Currency Currency::arredondada(int casas) const { return deBruto(razaoArredondada(v_, 1, passoDe(casas))); }

Currency Currency::divididaArredondada(std::int64_t divisor, int casas) const {
    return deBruto(razaoArredondada(v_, divisor, passoDe(casas)));
}

Currency Currency::produtoArredondado(Currency a, Currency b, std::int64_t divisor, int casas) {
    // Each raw amount carries a factor of ESCALA, so the product carries two and one is divided
    // out. 40,20 x 2,5 / 100 is 402000 x 25000 over 1000000, or 10050, which rounds to 10100.
    return deBruto(razaoArredondada(static_cast<__int128>(a.v_) * b.v_, static_cast<__int128>(divisor) * ESCALA,
                                    passoDe(casas)));
}

Currency Currency::proporcaoArredondada(Currency a, Currency b, Currency c, int casas) {
    // The raw c carries the factor too and cancels the extra one, so ESCALA does not appear here.
    return deBruto(razaoArredondada(static_cast<__int128>(a.v_) * b.v_, c.v_, passoDe(casas)));
}

Currency Currency::diferencaDeProdutosArredondada(Currency a, Currency b, Currency c, Currency d,
                                                  std::int64_t divisor, int casas) {
    return deBruto(razaoArredondada(static_cast<__int128>(a.v_) * b.v_ - static_cast<__int128>(c.v_) * d.v_,
                                    static_cast<__int128>(divisor) * ESCALA, passoDe(casas)));
}

Currency Currency::produtoDuploArredondado(Currency a, Currency b, Currency c, Currency d, std::int64_t divisor,
                                           int casas) {
    // Three factors of ESCALA above and two below (in d and ESCALA itself) leave the one a raw
    // amount needs.
    return deBruto(razaoArredondada(static_cast<__int128>(a.v_) * b.v_ * c.v_,
                                    static_cast<__int128>(d.v_) * divisor * ESCALA, passoDe(casas)));
}

Currency Currency::vezes(std::int64_t n) const {
    std::int64_t r = 0;
    // INT64_MIN is refused as well, so that a product returned here can be negated.
    if (__builtin_mul_overflow(v_, n, &r) || r == INT64_MIN) foraDoLimite();
    return deBruto(r);
}

void Currency::foraDoLimite() { throw Excecao(mensagemForaDoLimite()); }

bool Currency::cabe(long double valor) {
    // Ten-thousandths within the 64-bit range, after rounding (the bound is
    // exact in the extended type: 2^63).
    const long double bruto = valor * static_cast<long double>(ESCALA);
    // Well inside the range no rounding can reach the bound (2^63 - 1 is
    // exact in the extended type); nearbyintl, slow as it is, decides only
    // at the edge.
    if (std::fabs(bruto) < 9223372036854775807.0L) return true;
    return std::isfinite(bruto) && std::fabs(std::nearbyintl(bruto)) < 9223372036854775808.0L;
}

QString Currency::mensagemForaDoLimite() {
    return QStringLiteral("Valor fora do limite aceito (até 922.337.203.685.477,58 em valor absoluto).");
}

std::optional<Currency> Currency::deExtendedSeCouber(long double valor) {
    // Must come first: llrintl gives no usable result for a value outside 64 bits.
    if (!cabe(valor)) return std::nullopt;
    // llrintl follows the default rounding mode: to nearest, ties to even.
    return deBruto(std::llrintl(valor * static_cast<long double>(ESCALA)));
}

Currency Currency::deExtended(long double valor) {
    if (const std::optional<Currency> c = deExtendedSeCouber(valor)) return *c;
    throw Excecao(mensagemForaDoLimite());
}

std::optional<Currency> Currency::deTexto(QStringView texto) {
    texto = texto.trimmed();
    if (texto.isEmpty()) return std::nullopt;
    bool negativo = false;
    qsizetype i = 0;
    if (texto[0] == u'-' || texto[0] == u'+') {
        negativo = texto[0] == u'-';
        ++i;
    }
    __int128 inteiro = 0;
    int digitos = 0;
    auto digito = [&](qsizetype k) { return texto[k] >= u'0' && texto[k] <= u'9'; };
    for (; i < texto.size() && digito(i); ++i, ++digitos) {
        inteiro = inteiro * 10 + (texto[i].unicode() - u'0');
        // Checked at each digit, so a long run of digits cannot overflow and the later product by
        // ESCALA still fits 128 bits.
        if (inteiro > (__int128)INT64_MAX) return std::nullopt;
    }
    std::int64_t fracao = 0;
    int casas = 0;
    bool resto = false, restoMeio = false, restoAcima = false;
    if (i < texto.size() && (texto[i] == u'.' || texto[i] == u',')) {
        ++i;
        for (; i < texto.size() && digito(i); ++i, ++digitos) {
            int d = texto[i].unicode() - u'0';
            if (casas < 4) {
                fracao = fracao * 10 + d;
                ++casas;
            } else if (!resto) {
                // The first dropped digit decides: 5 or more adds one unit at the end, while 4 or
                // less is not raised by what follows, so 1.000049 stays 1,0000.
                resto = true;
                restoMeio = d == 5;
                restoAcima = d > 5;
            } else if (d != 0 && restoMeio) {
                restoMeio = false;
                restoAcima = true;
            }
        }
    }
    // Digits on both sides of the separator count: "5," and ",5" are read, a lone sign is not, nor
    // is "1.234,56", whose second mark stops the scan.
    if (i != texto.size() || digitos == 0) return std::nullopt;
    while (casas < 4) {
        fracao *= 10;
        ++casas;
    }
    __int128 total = inteiro * ESCALA + fracao;
    if (restoAcima || restoMeio) ++total;   // halves away from zero, as every money rounding
    if (total > (__int128)INT64_MAX) return std::nullopt;
    return deBruto(static_cast<std::int64_t>(negativo ? -total : total));
}

QString Currency::paraTextoSql() const {
    std::int64_t a = v_ < 0 ? -v_ : v_;
    // The sign is written apart because the whole part of -0,5 is 0 and would lose it.
    return QStringLiteral("%1%2.%3")
        .arg(v_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / ESCALA)
        .arg(a % ESCALA, 4, 10, QLatin1Char('0'));
}

QString Currency::formatar(int casas) const {
    if (casas < 0) casas = 0;
    if (casas > 4) casas = 4;
    // In 128 bits: the half added to the largest amount must not wrap.
    const __int128 a = v_ < 0 ? -static_cast<__int128>(v_) : v_;
    std::int64_t passo = 1;
    for (int k = casas; k < 4; ++k) passo *= 10;
    const auto arred = static_cast<std::int64_t>((a + passo / 2) / passo); // halves away from zero
    std::int64_t divisor = 1;
    for (int k = 0; k < casas; ++k) divisor *= 10;
    // No minus on an amount that rounds to zero: -0,0040 at two decimals gives "0,00".
    QString s = (v_ < 0 && arred != 0) ? QStringLiteral("-") : QString();
    s += QString::number(arred / divisor);
    if (casas > 0) s += QLatin1Char(',') + QStringLiteral("%1").arg(arred % divisor, casas, 10, QLatin1Char('0'));
    return s;
}
