/*
 * Rounds and converts decimal numbers on their written digits, so that halves are judged in base
 * ten and not on a binary approximation. Typed or stored text is first brought to a plain form
 * with a decimal point, then arredondarTexto rounds it and Currency::deTexto turns it into money;
 * doubles take the same road after being written out in decimal. Exact products and quotients of
 * scaled integers use 128 bits, and the line and percentage functions at the end rely on
 * Currency's own exact arithmetic.
 */
#include "platform/money/TextoDecimal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace decimal {

namespace {

bool digito(QChar c) { return c >= u'0' && c <= u'9'; }

// Adds one unit to the last digit of a string of digits; true when the carry
// runs out of the front (all nines).
bool somarUm(std::string& d) {
    for (auto i = d.size(); i-- > 0;) {
        if (d[i] != '9') {
            ++d[i];
            return false;
        }
        d[i] = '0';
    }
    d.insert(d.begin(), '1');
    return true;
}

} // namespace

// Takes a sign, digits with an optional point, and an exponent, with no blanks or comma; other
// text gives empty. The result has a decimal comma, so it cannot be passed in again as it is.
std::optional<QString> arredondarTexto(QStringView texto, int casas, bool milhares) {
    if (casas < 0) casas = 0;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    bool negativo = false;
    if (i < n && (texto[i] == u'-' || texto[i] == u'+')) negativo = texto[i++] == u'-';
    std::string digitos;
    qsizetype inteiros = 0;
    for (; i < n && digito(texto[i]); ++i, ++inteiros) digitos += static_cast<char>(texto[i].unicode());
    if (i < n && texto[i] == u'.')
        for (++i; i < n && digito(texto[i]); ++i) digitos += static_cast<char>(texto[i].unicode());
    if (digitos.empty()) return std::nullopt;
    long long expoente = 0;
    if (i < n && (texto[i] == u'e' || texto[i] == u'E')) {
        ++i;
        bool expNegativo = false;
        if (i < n && (texto[i] == u'-' || texto[i] == u'+')) expNegativo = texto[i++] == u'-';
        if (i >= n || !digito(texto[i])) return std::nullopt;
        for (; i < n && digito(texto[i]); ++i) {
            expoente = expoente * 10 + (texto[i].unicode() - u'0');
            // The limit also bounds the zeros inserted or appended below.
            if (expoente > 4000) return std::nullopt;   // far beyond any double
        }
        if (expNegativo) expoente = -expoente;
    }
    if (i != n) return std::nullopt;

    // The point after `ponto` digits of `digitos`.
    long long ponto = inteiros + expoente;
    // A point left of the first digit needs leading zeros: "12e-4" has its point at -2, so the
    // digits become "0012" with the point at 0.
    if (ponto < 0) {
        digitos.insert(0, static_cast<std::size_t>(-ponto), '0');
        ponto = 0;
    }
    const auto corte = static_cast<std::size_t>(ponto + casas);
    // Guarantees a digit at `corte` to look at, and fills missing decimals and the zeros of a
    // positive exponent.
    if (digitos.size() < corte + 1) digitos.resize(corte + 1, '0');
    const bool sobe = digitos[corte] >= '5';   // the first digit dropped decides: at least a half
    digitos.resize(corte);
    // "9.995" at two decimals keeps "999", which becomes "1000"; the point moves from 1 to 2 and
    // the text is "10,00".
    if (sobe && somarUm(digitos)) ++ponto;

    std::string inteiro = digitos.substr(0, static_cast<std::size_t>(ponto));
    const std::string fracao = digitos.substr(static_cast<std::size_t>(ponto));
    const auto primeiro = inteiro.find_first_not_of('0');
    inteiro = primeiro == std::string::npos ? std::string("0") : inteiro.substr(primeiro);
    if (milhares)
        for (auto k = static_cast<long long>(inteiro.size()) - 3; k > 0; k -= 3)
            inteiro.insert(static_cast<std::size_t>(k), 1, '.');
    // Judged after rounding, so "-0.004" at two decimals loses its minus.
    const bool zero = digitos.find_first_not_of('0') == std::string::npos;
    QString r = negativo && !zero ? QStringLiteral("-") : QString();
    r += QString::fromLatin1(inteiro);
    if (casas > 0) r += QLatin1Char(',') + QString::fromLatin1(fracao);
    return r;
}

// Dots are thousands marks and the comma is the decimal one: "1.234,56" gives "1234.56" and
// "1.234" gives "1234", while "1.5" is refused for its short last group.
std::optional<QString> semMarcasBrasileiras(QStringView texto) {
    texto = texto.trimmed();
    QString r;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    if (i < n && (texto[i] == u'-' || texto[i] == u'+')) r += texto[i++];
    int noGrupo = 0;
    bool agrupado = false, algum = false;
    for (; i < n && (digito(texto[i]) || texto[i] == u'.'); ++i) {
        if (texto[i] == u'.') {
            // The first group has one to three digits, the later ones exactly three; a dot with no
            // digit before it is refused.
            if (noGrupo == 0 || (agrupado ? noGrupo != 3 : noGrupo > 3)) return std::nullopt;
            agrupado = true;
            noGrupo = 0;
        } else {
            r += texto[i];
            ++noGrupo;
            algum = true;
        }
    }
    if (agrupado && noGrupo != 3) return std::nullopt;
    if (i < n && texto[i] == u',') {
        r += u'.';
        for (++i; i < n && digito(texto[i]); ++i) {
            r += texto[i];
            algum = true;
        }
    }
    if (!algum) return std::nullopt;
    for (; i < n; ++i) r += texto[i];   // the exponent, checked by the reader
    return r;
}

// Here a dot or a comma is the decimal mark and there is no grouping: "1.234" is 1,2340, where
// moedaDigitada reads 1234. Two marks or an exponent give empty.
std::optional<Currency> moedaDoTexto(QStringView texto) {
    QString t = texto.trimmed().toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.count(QLatin1Char('.')) > 1 || t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return std::nullopt;
    const std::optional<QString> quatro = arredondarTexto(t, 4);
    return quatro ? Currency::deTexto(*quatro) : std::nullopt;
}

std::optional<Currency> moedaDigitada(QStringView texto) {
    const std::optional<QString> semMarcas = semMarcasBrasileiras(texto);
    const std::optional<QString> quatro = semMarcas ? arredondarTexto(*semMarcas, 4) : std::nullopt;
    return quatro ? Currency::deTexto(*quatro) : std::nullopt;
}

std::optional<QString> numeroDigitado(QStringView texto) {
    const std::optional<QString> semMarcas = semMarcasBrasileiras(texto);
    if (!semMarcas) return std::nullopt;
    // At eighteen places nothing typed within a plain number is cut, and the
    // exponent, if any, is applied on the digits.
    std::optional<QString> r = arredondarTexto(*semMarcas, 18);
    if (!r) return std::nullopt;
    const qsizetype virgula = r->indexOf(QLatin1Char(','));
    const qsizetype inteiros = (virgula < 0 ? r->size() : virgula) - (r->startsWith(QLatin1Char('-')) ? 1 : 0);
    if (inteiros > 18) return std::nullopt;
    // A digit cut past the eighteenth place: not the number typed.
    const qsizetype ponto = semMarcas->indexOf(QLatin1Char('.'));
    const bool expoente = semMarcas->contains(QLatin1Char('e'), Qt::CaseInsensitive);
    // Counted on the text as typed, so even a zero in the nineteenth place is refused.
    if (!expoente && ponto >= 0 && semMarcas->size() - ponto - 1 > 18) return std::nullopt;
    while (r->endsWith(QLatin1Char('0')) && virgula >= 0) r->chop(1);
    // The comma stopped the loop above, so "100,000" ends as "100" with its whole zeros kept.
    if (r->endsWith(QLatin1Char(','))) r->chop(1);
    return r;
}

QString escalado(__int128 unidades, int casas) {
    const bool negativo = unidades < 0;
    // Negated as unsigned, since the lowest 128-bit value has no positive counterpart.
    unsigned __int128 a = negativo ? -static_cast<unsigned __int128>(unidades) : static_cast<unsigned __int128>(unidades);
    std::string d;
    do {
        d.insert(d.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
        a /= 10;
    } while (a > 0);
    if (casas > 0) {
        // Leaves at least one digit before the point: 5 with three places is padded to "0005" and
        // gives "0.005".
        if (d.size() <= static_cast<std::size_t>(casas)) d.insert(0, static_cast<std::size_t>(casas) + 1 - d.size(), '0');
        d.insert(d.size() - static_cast<std::size_t>(casas), 1, '.');
    }
    return (negativo ? QStringLiteral("-") : QString()) + QString::fromLatin1(d);
}

namespace {

// "[-+]digits[.digits]" as its digits and places; empty past 18 significant digits.
std::optional<std::pair<__int128, int>> lerEscalado(QStringView t) {
    t = t.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negativo = t[i++] == u'-';
    __int128 m = 0;
    int casas = 0, significativos = 0;
    bool algum = false, ponto = false;
    for (; i < t.size(); ++i) {
        if (t[i] == u'.' && !ponto) {
            ponto = true;
            continue;
        }
        if (!digito(t[i])) return std::nullopt;
        algum = true;
        m = m * 10 + (t[i].unicode() - u'0');
        // Leading zeros do not count. With at most 18 digits each, the product of two such numbers
        // stays below 10^36 and fits 128 bits.
        if (m != 0 && ++significativos > 18) return std::nullopt;
        if (ponto) ++casas;
    }
    if (!algum) return std::nullopt;
    return std::make_pair(negativo ? -m : m, casas);
}

} // namespace

// The places of both factors add up, and `deslocamento` moves the point further left: "1.25" x
// "0.4" is 500 with three places, "0.500", and a shift of 2 divides it by 100.
std::optional<QString> produtoExato(QStringView a, QStringView b, int deslocamento) {
    const auto x = lerEscalado(a), y = lerEscalado(b);
    if (!x || !y || deslocamento < 0) return std::nullopt;
    return escalado(x->first * y->first, x->second + y->second + deslocamento);
}

// The result counts units of the last decimal kept, halves away from zero: 1 / 8 at two places is
// 100 / 8, and (200 + 8) / 16 gives 13. b must not be 0, and `a` with its added zeros must fit 128
// bits.
__int128 quocienteArredondado(__int128 a, __int128 b, int casas) {
    for (int k = 0; k < casas; ++k) a *= 10;
    const bool negativo = (a < 0) != (b < 0);
    const unsigned __int128 na = a < 0 ? -static_cast<unsigned __int128>(a) : static_cast<unsigned __int128>(a);
    const unsigned __int128 nb = b < 0 ? -static_cast<unsigned __int128>(b) : static_cast<unsigned __int128>(b);
    const unsigned __int128 q = (2 * na + nb) / (2 * nb);
    return negativo ? -static_cast<__int128>(q) : static_cast<__int128>(q);
}

QString arredondarDouble(double valor, int casas, bool milhares) {
    if (!std::isfinite(valor)) return {};
    // to_chars, not printf: the decimal point must not follow the locale.
    char texto[40];
    // Fifteen significant digits recover the decimal meant: the double nearest 1.005 lies just
    // below it, yet is written as 1.00500000000000 and rounds to 1,01.
    const auto fim = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::scientific, 14).ptr;
    return arredondarTexto(QString::fromLatin1(texto, fim - texto), casas, milhares).value_or(QString());
}

double arredondado(double valor, int casas) {
    if (!std::isfinite(valor)) return valor;
    std::string t = arredondarDouble(valor, casas).toStdString();
    for (char& c : t)
        if (c == ',') c = '.';
    double r = 0;
    std::from_chars(t.data(), t.data() + t.size(), r);
    return r;
}

QString formatarMoeda(Currency valor, bool milhares) {
    return arredondarTexto(valor.paraTextoSql(), 2, milhares).value_or(QString());
}

QString textoSemZeros(Currency valor) {
    QString t = valor.formatar(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char(','))) t.chop(1);
    return t;
}

// The quantity is first brought to four decimals, then the exact product is rounded once to cents:
// 1,5 x 0,33 is 0,4950 and gives 0,50. totalDaLinha keeps the 0,4950.
Currency valorDaLinha(double quantidade, Currency preco) {
    return Currency::produtoArredondado(Currency::deDouble(quantidade), preco, 1, 2);
}

Currency totalDaLinha(double quantidade, Currency preco) {
    return Currency::produtoArredondado(Currency::deDouble(quantidade), preco, 1, 4);
}

std::optional<Currency> taxaExata(double taxa) {
    if (!std::isfinite(taxa) || !Currency::cabe(taxa) || arredondado(taxa, 4) != taxa) return std::nullopt;
    return Currency::deDouble(taxa);
}

Currency percentual(Currency valor, double taxa, int casas) {
    if (const std::optional<Currency> t = taxaExata(taxa)) return Currency::produtoArredondado(valor, *t, 100, casas);
    // A finer rate goes through the extended type, where operator* already rounds to
    // ten-thousandths before the final rounding to `casas`.
    return (valor * (static_cast<long double>(taxa) / 100.0L)).arredondada(casas);
}

} // namespace decimal
