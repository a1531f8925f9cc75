/*
 * Lays out a report as pages of positioned items. gerar moves linha_ through the data rows and has
 * imprimirBanda turn each band into items at the current y; novaPagina and fecharPagina surround
 * the content with headers and footers. Field texts are read from the row linha_ points at, so it
 * must be set before a band is printed. Formulas are parsed by Formula, which calls back into
 * avaliar for fields and sums and computes in exact decimals rather than doubles. Text is measured
 * through the same font code that later draws it.
 */
#include "platform/report/Relatorio.h"

#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/report/CodigoBarras.h"
#include "platform/report/Desenho.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace rel {

// 25.4 mm are one inch, or 96 pixels; a width of 210 mm gives about 793.7.
double mmParaPixels(double mm) { return mm / 25.4 * 96.0; }

// --- bands -------------------------------------------------------------------------

Controle& Banda::adicionar(TipoControle tipo, const QString& nome, const QRectF& ret) {
    Controle c;
    c.tipo = tipo;
    c.nome = nome;
    c.ret = ret;
    controles.append(std::move(c));
    // The reference points into the band's own list. Adding another control may move the list's
    // storage, so finish setting this one up first.
    return controles.last();
}

Controle& Banda::rotulo(const QString& nome, const QRectF& ret, const QString& texto) {
    Controle& c = adicionar(TipoControle::Rotulo, nome, ret);
    c.texto = texto;
    return c;
}

Controle& Banda::memo(const QString& nome, const QRectF& ret, const QString& texto, bool cresce) {
    Controle& c = adicionar(TipoControle::Memo, nome, ret);
    c.texto = texto;
    // With cresce the height in ret is a minimum: imprimirBanda enlarges the memo to fit its
    // wrapped text.
    c.cresce = cresce;
    return c;
}

Controle& Banda::campo(const QString& nome, const QRectF& ret, const QString& campo, const QString& mascara) {
    Controle& c = adicionar(TipoControle::Campo, nome, ret);
    // Holds either a field name or a formula; which of the two is decided by ehFormula when the
    // control is printed, so a wrong name shows up only then.
    c.campo = campo;
    c.mascara = mascara;
    return c;
}

Controle& Banda::sistema(const QString& nome, const QRectF& ret, InfoSistema info, const QString& prefixo) {
    Controle& c = adicionar(TipoControle::Sistema, nome, ret);
    c.info = info;
    // The text serves as the prefix, to which date, time or page number is appended.
    c.texto = prefixo;
    return c;
}

Controle& Banda::imagem(const QString& nome, const QRectF& ret, const QImage& imagem) {
    Controle& c = adicionar(TipoControle::Imagem, nome, ret);
    c.imagem = imagem;
    return c;
}

Controle& Banda::linha(const QString& nome, const QRectF& ret) { return adicionar(TipoControle::Linha, nome, ret); }

Controle& Banda::moldura(const QString& nome, const QRectF& ret) {
    Controle& c = adicionar(TipoControle::Moldura, nome, ret);
    // The type itself paints nothing; this flag is what makes the frame appear.
    c.moldura = true;
    return c;
}

Controle& Banda::codigoBarras(const QString& nome, const QRectF& ret, Simbologia s, const QString& dados) {
    Controle& c = adicionar(TipoControle::CodigoBarras, nome, ret);
    c.simbologia = s;
    c.texto = dados;
    c.transparente = false;
    return c;
}

int Dados::indice(const QString& campo) const {
    // Case is ignored, and with duplicate names the first column wins.
    for (int i = 0; i < campos.size(); ++i)
        if (campos.at(i).compare(campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// --- pages ---------------------------------------------------------------------------

QList<const Item*> Pagina::de(const QString& nome) const {
    // The pointers refer to the page's own items and hold only while that list is unchanged.
    QList<const Item*> r;
    for (const Item& i : itens)
        if (i.nome == nome) r << &i;
    return r;
}

QStringList Pagina::textos() const {
    QStringList r;
    // Barcode data is left out because it is drawn as bars, not as readable text.
    for (const Item& i : itens)
        if (!i.texto.isEmpty() && i.tipo != TipoControle::CodigoBarras) r << i.texto;
    return r;
}

const Item* Documento::item(const QString& nome) const {
    // Searches in page order, so a control repeated on several rows gives its first occurrence;
    // textos returns them all.
    for (const Pagina& p : paginas)
        for (const Item& i : p.itens)
            if (i.nome == nome) return &i;
    return nullptr;
}

QStringList Documento::textos(const QString& nome) const {
    QStringList r;
    // Empty texts are kept here, so the result has one entry for each printed occurrence of the
    // name.
    for (const Pagina& p : paginas)
        for (const Item& i : p.itens)
            if (i.nome == nome) r << i.texto;
    return r;
}

// --- numbers -------------------------------------------------------------------------

namespace {

// An exact decimal: m x 10^-escala. The numbers of a formula are kept so,
// money (Currency) at its ten-thousandths and a double as the decimal it
// shows with 15 significant digits, so that a product or a sum prints what
// the decimal gives (3 x 0,335 is 1,005 and rounds to 1,01).
struct Numero {
    __int128 m = 0;
    int escala = 0;
};

// Limit of decimals kept by reduzido; intermediate products may have more until they are reduced.
constexpr int ESCALA_MAXIMA = 18;

[[noreturn]] void foraDoLimite() { throw Excecao(QStringLiteral("Valor fora do limite no relatório.")); }

__int128 potencia10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

__int128 vezes(__int128 a, __int128 b) {
    __int128 r = 0;
    // Leaving the 128-bit range raises Excecao instead of giving a wrong amount.
    if (__builtin_mul_overflow(a, b, &r)) foraDoLimite();
    return r;
}

// The quotient n / d, halves away from zero.
__int128 divididoArredondado(__int128 n, __int128 d) {
    __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 ar = r < 0 ? -r : r, ad = d < 0 ? -d : d;
    // Same test as 2 x ar >= ad, written without a doubling that could overflow. For -7 / 2 the
    // quotient is -3 and ar is 1, so 1 >= 1 moves it to -4; the signs of n and d choose the
    // direction, since q may be 0.
    if (ar >= ad - ar) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

Numero comEscala(Numero a, int escala) {
    // Adding decimals is exact; dropping them rounds. 1.005 is m 1005 at scale 3, and at scale 2
    // it becomes 1005 / 10 = 100 remainder 5, rounded to 101, that is 1.01.
    if (escala >= a.escala) return {vezes(a.m, potencia10(escala - a.escala)), escala};
    return {divididoArredondado(a.m, potencia10(a.escala - escala)), escala};
}

Numero reduzido(Numero a) {
    // Trailing zeros carry no value but use up range: 1.500 goes from m 1500, scale 3 to m 15,
    // scale 1. This keeps later products from overflowing early.
    while (a.escala > 0 && a.m % 10 == 0) {
        a.m /= 10;
        --a.escala;
    }
    if (a.escala > ESCALA_MAXIMA) a = comEscala(a, ESCALA_MAXIMA);
    return a;
}

Numero somado(Numero a, Numero b, bool subtrair) {
    // Both sides go to the finer scale first: 0.5 + 0.25 is computed as 50 + 25 at scale 2.
    const int e = std::max(a.escala, b.escala);
    a = comEscala(a, e);
    b = comEscala(b, e);
    __int128 r = 0;
    if (subtrair ? __builtin_sub_overflow(a.m, b.m, &r) : __builtin_add_overflow(a.m, b.m, &r)) foraDoLimite();
    return reduzido({r, e});
}

Numero multiplicado(Numero a, Numero b) {
    a = reduzido(a);
    b = reduzido(b);
    // Scales add up in a product: 1.5 x 0.02 is 15 x 2 = 30 at scale 3, reduced to 3 at scale 2,
    // or 0.03.
    return reduzido({vezes(a.m, b.m), a.escala + b.escala});
}

// A division by zero gives 0, as the report engine always did.
Numero dividido(Numero a, Numero b) {
    a = reduzido(a);
    b = reduzido(b);
    if (b.m == 0) return {};
    // Tries for 18 decimals and gives up one at a time while the enlarged dividend does not fit in
    // 128 bits. 1 / 3 fits at once and gives eighteen threes. If not even a whole quotient can be
    // computed this way, the loop ends and Excecao is raised.
    for (int e = ESCALA_MAXIMA; e >= 0; --e) {
        // a / b at e decimals: a.m x 10^(e - a.escala + b.escala) / b.m
        const int k = e - a.escala + b.escala;
        __int128 n = 0;
        if (k >= 0) {
            if (__builtin_mul_overflow(a.m, potencia10(k), &n)) continue;
            return reduzido({divididoArredondado(n, b.m), e});
        }
        return reduzido({divididoArredondado(divididoArredondado(a.m, potencia10(-k)), b.m), e});
    }
    foraDoLimite();
}

// "[-+]digits[.digits]" with '.' or ',' as the point; empty otherwise.
std::optional<Numero> numeroDoTexto(QStringView t) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negativo = false;
    // The sign is consumed here, so a second one is refused by the loop.
    if (i < n && (t[i] == u'-' || t[i] == u'+')) negativo = t[i++] == u'-';
    Numero r;
    bool digitos = false, ponto = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            r.m = vezes(r.m, 10) + (c.unicode() - u'0');
            if (ponto) ++r.escala;
            digitos = true;
            // More than 22 decimals are refused here; for a text value numeroDe then falls back to
            // reading it as a double.
            if (r.escala > ESCALA_MAXIMA + 4) return std::nullopt;
        } else if ((c == u'.' || c == u',') && !ponto) {
            // A second point or comma is refused, so a text with thousands separators such as
            // 1.234,56 is not taken as a number.
            ponto = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or point is no number, while .5 and 5. are both accepted.
    if (!digitos) return std::nullopt;
    if (negativo) r.m = -r.m;
    return reduzido(r);
}

// A double as the decimal it shows with 15 significant digits.
Numero numeroDoDouble(double v) {
    // Infinity and NaN count as zero in formulas.
    if (!std::isfinite(v)) return {};
    const QString e = QString::number(v, 'e', 14);   // "-d.dddddddddddddde+XX"
    const qsizetype x = e.indexOf(QLatin1Char('e'));
    Numero r = numeroDoTexto(QStringView(e).left(x)).value_or(Numero{});
    const int expoente = QStringView(e).mid(x + 1).toInt();
    if (expoente >= 0) {
        // The exponent is taken off the scale, which must not become negative. 100000 arrives as m
        // 1 with exponent 5, so it is first widened to m 100000 at scale 5 and then drops to scale
        // 0. 1234.5 arrives as m 12345, scale 4, exponent 3 and simply ends at scale 1.
        r = comEscala(r, std::max(r.escala, expoente)); // room for the shift
        r.escala -= expoente;
    } else {
        // The exponent is negative here, so the scale grows: 0.05 is m 5 with exponent -2 and gets
        // scale 2.
        r.escala -= expoente;
    }
    return reduzido(r);
}

QString textoDoNumero(Numero a) {
    a = reduzido(a);
    const bool negativo = a.m < 0;
    // Adding 1 before negating and again afterwards lets even the lowest __int128 give its
    // magnitude without overflow.
    unsigned __int128 u = negativo ? static_cast<unsigned __int128>(-(a.m + 1)) + 1 : static_cast<unsigned __int128>(a.m);
    std::string d;
    do {
        d.insert(d.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    } while (u > 0);
    // Pads so that a digit stands before the point: m 5 at scale 2 becomes 005, and the point then
    // goes in as 0.05.
    if (static_cast<int>(d.size()) <= a.escala) d.insert(0, static_cast<std::size_t>(a.escala - d.size() + 1), '0');
    if (a.escala > 0) d.insert(d.size() - static_cast<std::size_t>(a.escala), 1, '.');
    return (negativo ? QStringLiteral("-") : QString()) + QString::fromLatin1(d);
}

Numero numeroDe(const QVariant& v) {
    // A null field counts as zero, so a missing amount does not break a sum.
    if (!v.isValid() || v.isNull()) return {};
    // The raw amount is in ten-thousandths: 12345 is 1.2345.
    if (v.metaType() == QMetaType::fromType<Currency>()) return reduzido({v.value<Currency>().bruto(), 4});
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // The exact reading comes first; forms such as 1e3 go through a double, and text that is
        // no number counts as zero.
        if (const auto n = numeroDoTexto(t)) return *n;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? numeroDoDouble(d) : Numero{};
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return {v.toLongLong(), 0};
    default: return numeroDoDouble(v.toDouble());
    }
}

int casasDaMascara(const QString& mascara, bool& milhares) {
    const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
    int casas = 0;
    // Both 0 and # count as one decimal, up to the first other character. #,##0.00 gives 2
    // decimals with thousands, since its comma stands before the point; 0.00 gives 2 without.
    if (ponto >= 0)
        for (qsizetype i = ponto + 1; i < mascara.size() && (mascara[i] == u'0' || mascara[i] == u'#'); ++i) ++casas;
    milhares = mascara.left(ponto < 0 ? mascara.size() : ponto).contains(QLatin1Char(','));
    return casas;
}

}  // namespace

QString formatarDecimal(QStringView exato, const QString& mascara) {
    if (mascara.isEmpty()) {
        // Without a mask the number keeps all its decimals and just gets a decimal comma; a text
        // that is no number gives an empty result.
        const std::optional<Numero> n = numeroDoTexto(exato);
        return n ? textoDoNumero(*n).replace(QLatin1Char('.'), QLatin1Char(',')) : QString();
    }
    bool milhares = false;
    const int casas = casasDaMascara(mascara, milhares);
    // Halves away from zero on the decimal (1,005 -> 1,01).
    return decimal::arredondarTexto(exato, casas, milhares).value_or(QString());
}

QString formatarValor(Currency valor, const QString& mascara) { return formatarDecimal(valor.paraTextoSql(), mascara); }

QString formatarNumeroPadrao(double valor, const QString& mascara) {
    if (!std::isfinite(valor)) return {};
    if (mascara.isEmpty()) {
        QString t = QString::number(valor, 'g', 15);
        return t.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    bool milhares = false;
    const int casas = casasDaMascara(mascara, milhares);
    // Halves away from zero on the decimal text of the value (1,005 -> 1,01).
    return decimal::arredondarDouble(valor, casas, milhares);
}

// --- formulas ------------------------------------------------------------------------

namespace {

// Recursive descent over: soma := termo (('+'|'-') termo)*; termo := fator
// (('*'|'/') fator)*; fator := número | campo | Sum(soma) | (soma) | -fator.
class Formula {
public:
    // The callbacks supply what the parser cannot know: campo gives a field's value on the current
    // row, and soma receives the unparsed inside of a Sum.
    Formula(const QString& texto, std::function<Numero(const QString&)> campo,
            std::function<Numero(const QString&)> soma)
        : t_(texto), campo_(std::move(campo)), soma_(std::move(soma)) {}

    Numero avaliar() {
        const Numero v = somaExpr();
        pular();
        // Text left over after a complete expression, as in 1 2, is an error rather than being
        // ignored.
        if (i_ < t_.size()) erro();
        return v;
    }

private:
    void pular() {
        while (i_ < t_.size() && t_[i_].isSpace()) ++i_;
    }
    [[noreturn]] void erro() const {
        throw Excecao(QStringLiteral("Expressão inválida no relatório: ") + t_);
    }
    Numero somaExpr() {
        // Looping over terms makes the operators group from the left: 10 - 4 - 3 is 3. As termo
        // takes its products first, 2 + 3 * 4 is 14.
        Numero v = termo();
        for (;;) {
            pular();
            if (i_ < t_.size() && t_[i_] == u'+') {
                ++i_;
                v = somado(v, termo(), false);
            } else if (i_ < t_.size() && t_[i_] == u'-') {
                ++i_;
                v = somado(v, termo(), true);
            } else {
                return v;
            }
        }
    }
    Numero termo() {
        // Also groups from the left, so 10 / 4 * 2 is 5.
        Numero v = fator();
        for (;;) {
            pular();
            if (i_ < t_.size() && t_[i_] == u'*') {
                ++i_;
                v = multiplicado(v, fator());
            } else if (i_ < t_.size() && t_[i_] == u'/') {
                ++i_;
                v = dividido(v, fator());
            } else {
                return v;
            }
        }
    }
    Numero fator() {
        pular();
        if (i_ >= t_.size()) erro();
        const QChar c = t_[i_];
        // The minus applies to the next factor alone, and repeated signs recurse.
        if (c == u'-') {
            ++i_;
            const Numero f = fator();
            return {-f.m, f.escala};
        }
        if (c == u'(') {
            ++i_;
            const Numero v = somaExpr();
            pular();
            if (i_ >= t_.size() || t_[i_] != u')') erro();
            ++i_;
            return v;
        }
        if (c.isDigit()) {
            const qsizetype inicio = i_;
            while (i_ < t_.size() && (t_[i_].isDigit() || t_[i_] == u'.')) ++i_;
            // The scan takes any run of digits and points; numeroDoTexto then refuses one with two
            // points. A comma is not part of a number here, unlike in field values.
            const std::optional<Numero> n = numeroDoTexto(QStringView(t_).mid(inicio, i_ - inicio));
            if (!n) erro();
            return *n;
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype inicio = i_;
            while (i_ < t_.size() && (t_[i_].isLetterOrNumber() || t_[i_] == u'_')) ++i_;
            const QString nome = t_.mid(inicio, i_ - inicio);
            pular();
            if (i_ < t_.size() && t_[i_] == u'(') {
                if (nome.compare(QLatin1String("Sum"), Qt::CaseInsensitive) != 0) erro();
                ++i_;
                // Finds the matching parenthesis by depth without evaluating anything, because the
                // inside has to be evaluated anew on each row. For Sum((a+b)*2) the depth goes 1,
                // 2, 1, 0 and (a+b)*2 is passed on; the -1 drops the closing parenthesis.
                int profundidade = 1;
                const qsizetype dentro = i_;
                while (i_ < t_.size() && profundidade > 0) {
                    if (t_[i_] == u'(') ++profundidade;
                    if (t_[i_] == u')') --profundidade;
                    ++i_;
                }
                if (profundidade != 0) erro();
                return soma_(t_.mid(dentro, i_ - dentro - 1));
            }
            return campo_(nome);
        }
        erro();
    }

    QString t_;
    qsizetype i_ = 0;
    std::function<Numero(const QString&)> campo_;
    std::function<Numero(const QString&)> soma_;
};

bool ehFormula(const QString& campo) {
    // Any operator, space, point or parenthesis makes it a formula. A text of digits alone counts
    // as a field name.
    for (QChar c : campo)
        if (!(c.isLetterOrNumber() || c == u'_')) return true;
    return false;
}

}  // namespace

// --- the report ----------------------------------------------------------------------

Relatorio::Relatorio() = default;
Relatorio::~Relatorio() = default;

Banda& Relatorio::adicionarBanda(TipoBanda tipo, double altura, const QString& nome) {
    Banda b;
    b.tipo = tipo;
    b.altura = altura;
    b.nome = nome;
    bandas.append(std::move(b));
    // Valid until the next band is added, which may move the list's storage.
    return bandas.last();
}

Banda& Relatorio::banda(const QString& nome) {
    for (Banda& b : bandas)
        if (b.nome == nome) return b;
    // Raises instead of returning null, so callers need no check; for controls temControle can ask
    // beforehand.
    throw Excecao(QStringLiteral("Banda inexistente no relatório: ") + nome);
}

Controle& Relatorio::controle(const QString& nome) {
    for (Banda& b : bandas)
        for (Controle& c : b.controles)
            if (c.nome == nome) return c;
    throw Excecao(QStringLiteral("Controle inexistente no relatório: ") + nome);
}

bool Relatorio::temControle(const QString& nome) const {
    for (const Banda& b : bandas)
        for (const Controle& c : b.controles)
            if (c.nome == nome) return true;
    return false;
}

QVariant Relatorio::valor(const QString& campo) const {
    const int i = dados.indice(campo);
    // No current row (linha_ is -1), an unknown field or a row shorter than the column list gives
    // an invalid value, which prints as empty and computes as zero.
    if (i < 0 || linha_ < 0 || linha_ >= dados.linhas.size()) return {};
    const QVariantList& l = dados.linhas.at(linha_);
    return i < l.size() ? l.at(i) : QVariant();
}

QString Relatorio::avaliar(const QString& formula, int casasDaSoma) const {
    // A sum has to visit earlier rows, and fields are read through linha_, so that member is moved
    // for the duration and put back before returning.
    auto* eu = const_cast<Relatorio*>(this);
    // Declared ahead of the lambdas because soma and numero call each other; soma captures it by
    // reference and it is filled in below.
    std::function<Numero(const QString&)> numero;
    auto campo = [this](const QString& nome) {
        if (dados.indice(nome) < 0) throw Excecao(QStringLiteral("Campo inexistente no relatório: ") + nome);
        return numeroDe(valor(nome));
    };
    auto soma = [this, eu, &numero, casasDaSoma](const QString& dentro) {
        const int atual = linha_;
        Numero total;
        // A running total: it covers the first row up to the current one. In a detail band it
        // grows row by row, in the summary it is the grand total, and without rows it is 0. A
        // nested Sum stops at the row the outer one has reached.
        for (int l = 0; l <= atual && l < dados.linhas.size(); ++l) {
            eu->linha_ = l;
            try {
                const Numero termo = numero(dentro);
                // Rounding each term makes the total match the printed lines: three rows of 0.335
                // at two decimals add up to 3 x 0.34 = 1.02, while the unrounded sum 1.005 would
                // print 1.01.
                total = somado(total, casasDaSoma < 0 ? termo : comEscala(termo, casasDaSoma), false);
            } catch (...) {
                // An error must not leave the report standing on another row.
                eu->linha_ = atual;
                throw;
            }
        }
        eu->linha_ = atual;
        return total;
    };
    numero = [&](const QString& f) { return Formula(f, campo, soma).avaliar(); };
    return textoDoNumero(numero(formula));
}

QString Relatorio::textoDoValor(const QVariant& v, const QString& mascara) const {
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<Currency>()) return formatarValor(v.value<Currency>(), mascara);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return formatarNumeroPadrao(v.toDouble(), mascara);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a pure date and not printed.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default: return v.toString();
    }
}

QString Relatorio::textoDoControle(const Controle& c) const {
    switch (c.tipo) {
    case TipoControle::Campo:
        if (ehFormula(c.campo)) {
            // A sum adds each row as a line with this mask prints it.
            bool milhares = false;
            // -1 means the terms are added unrounded, since without a mask there is no printed
            // precision to match.
            return formatarDecimal(avaliar(c.campo, c.mascara.isEmpty() ? -1 : casasDaMascara(c.mascara, milhares)),
                                   c.mascara);
        }
        if (dados.indice(c.campo) < 0) throw Excecao(QStringLiteral("Campo inexistente no relatório: ") + c.campo);
        return textoDoValor(valor(c.campo), c.mascara);
    case TipoControle::Sistema:
        switch (c.info) {
        case InfoSistema::DataImpressao: return c.texto + dataImpressao.toString(QStringLiteral("dd/MM/yyyy"));
        case InfoSistema::HoraImpressao: return c.texto + dataImpressao.toString(QStringLiteral("hh:mm:ss"));
        case InfoSistema::NumeroPagina: return c.texto;   // the number is put in when the page is known
        }
        return c.texto;
    case TipoControle::Imagem:
    case TipoControle::Linha:
    case TipoControle::Moldura: return {};
    default: return c.texto;
    }
}

// Working state of one gerar run, passed through the page and band methods. y runs from topo down
// to fundo on each page.
struct Relatorio::Estado {
    Documento doc;
    double largura = 0;        // page, pixels
    double altura = 0;
    double esquerda = 0;       // content box
    double topo = 0;
    double fundo = 0;          // bottom of the content, above the footers
    double y = 0;
    double inicioConteudo = 0; // y below the page headers (and title) of the page
    bool emPagina = false;
};

void Relatorio::novaPagina(Estado& e) {
    // Closing comes before the new page is appended, because footers are written to the last page
    // in the list.
    if (e.emPagina) fecharPagina(e);
    e.doc.paginas.append(Pagina());
    e.emPagina = true;
    e.y = e.topo;
    for (Banda& b : bandas)
        if (b.tipo == TipoBanda::CabecalhoPagina) imprimirBanda(e, b);
    // The title prints on the first page only, below the page headers whatever the order of the
    // bands.
    if (e.doc.paginas.size() == 1)
        for (Banda& b : bandas)
            if (b.tipo == TipoBanda::Titulo) imprimirBanda(e, b);
    // Marks the empty content area; imprimirBanda compares y with it to tell whether a break would
    // gain any room.
    e.inicioConteudo = e.y;
}

void Relatorio::fecharPagina(Estado& e) {
    double alturaRodape = 0;
    for (const Banda& b : bandas)
        if (b.tipo == TipoBanda::RodapePagina && b.visivel) alturaRodape += b.altura;
    // Footers start at the content limit, however little of the page was used. fundo is lowered
    // meanwhile and restored by the same amount, as the next page uses it again.
    e.y = e.fundo;
    e.fundo += alturaRodape;   // footers go below the content limit
    for (Banda& b : bandas)
        if (b.tipo == TipoBanda::RodapePagina) imprimirBanda(e, b);
    e.fundo -= alturaRodape;
    e.emPagina = false;
}

void Relatorio::imprimirBanda(Estado& e, Banda& b) {
    if (!b.visivel) return;
    bool imprimir = true;
    if (b.antesDeImprimir) b.antesDeImprimir(b, imprimir);
    // Visibility is checked again because the callback may have hidden the band. A skipped band
    // takes up no height.
    if (!imprimir || !b.visivel) return;

    // The band's items at y 0, grown where a memo asks for it.
    struct Pendente {
        Item item;
        // Points into b.controles, which must therefore stay unchanged until the band is finished.
        // Its ret keeps the designed place while the item's own ret grows and moves.
        const Controle* controle;
    };
    QList<Pendente> itens;
    double altura = b.altura;
    for (const Controle& c : b.controles) {
        if (!c.visivel) continue;
        QString texto = textoDoControle(c);
        bool imprimirControle = true;
        // The callback sees the full text, before any cutting, and can replace it or drop the
        // control.
        if (c.antesDeImprimir) c.antesDeImprimir(texto, imprimirControle);
        if (!imprimirControle) continue;
        // Memos wrap, so they are not cut; other controls are cut to their width unless ajustar is
        // set.
        if (!c.ajustar && c.tipo != TipoControle::Memo) texto = cortarNaLargura(texto, c.fonte, c.ret.width());
        Item it;
        it.tipo = c.tipo;
        it.nome = c.nome;
        it.banda = b.nome;
        it.ret = c.ret;
        it.texto = texto;
        it.fonte = c.fonte;
        it.alinhamento = c.alinhamento;
        it.quebraLinhas = c.tipo == TipoControle::Memo;
        it.moldura = c.moldura;
        it.bordas = c.bordas;
        it.transparente = c.transparente;
        it.imagem = c.imagem;
        // Bars are computed from the origin and moved later, once the item's place on the page is
        // known.
        if (c.tipo == TipoControle::CodigoBarras) it.barras = barrasCode128(texto, c.simbologia, QRectF(QPointF(0, 0), c.ret.size()));
        if (c.tipo == TipoControle::Memo && c.cresce) {
            const double precisa = alturaDoTexto(texto, c.fonte, c.ret.width());
            // A memo only grows; a short text leaves the designed height.
            if (precisa > c.ret.height()) it.ret.setHeight(precisa);
        }
        itens.append({it, &c});
    }
    // A grown memo pushes down the band's bottom and every control that lies
    // below it.
    for (qsizetype a = 0; a < itens.size(); ++a) {
        const Pendente memo = itens.at(a);
        const double extra = memo.item.ret.height() - memo.controle->ret.height();
        if (memo.item.tipo != TipoControle::Memo || extra <= 0) continue;
        altura += extra;
        // Compares designed positions, so shifts already made do not change who lies below whom,
        // and the shifts of several memos add up. If a memo from 20 to 40 grows by 15, a control
        // at 40 moves to 55 and one at 30 stays.
        for (qsizetype k = 0; k < itens.size(); ++k)
            if (k != a && itens[k].controle->ret.top() >= memo.controle->ret.bottom())
                itens[k].item.ret.translate(0, extra);
    }

    // A detail or summary that does not fit goes to the next page.
    const bool quebraPermitida = b.tipo == TipoBanda::Detalhe || b.tipo == TipoBanda::Sumario;
    // The last condition stops a band taller than the page from breaking again and again: at the
    // start of the content it is printed even if it overflows. Headers and footers printed by
    // novaPagina cannot break themselves, so the recursion ends there.
    if (quebraPermitida && e.y + altura > e.fundo && e.y > e.inicioConteudo) novaPagina(e);

    const int numeroPagina = static_cast<int>(e.doc.paginas.size());
    // Taken only after the possible break, as appending a page may move the list and changes which
    // page is last.
    Pagina& pagina = e.doc.paginas.last();
    const QRectF caixa(e.esquerda, e.y, e.largura - e.esquerda - mmParaPixels(margemDireitaMm), altura);
    if (b.bordaSuperior) {
        Item borda;
        borda.tipo = TipoControle::Linha;
        borda.banda = b.nome;
        // With height 0 the drawing code paints it as a horizontal line from margin to margin.
        borda.ret = QRectF(caixa.left(), caixa.top(), caixa.width(), 0);
        pagina.itens << borda;
    }
    for (Pendente& p : itens) {
        p.item.ret.translate(e.esquerda, e.y);
        // Only now is the page final, so the number is added here and not in textoDoControle.
        if (p.item.tipo == TipoControle::Sistema && p.controle->info == InfoSistema::NumeroPagina)
            p.item.texto += QString::number(numeroPagina);
        // Has to follow the translation above, since the bars are moved by the item's final top
        // left corner.
        if (p.item.tipo == TipoControle::CodigoBarras)
            for (QRectF& barra : p.item.barras) barra.translate(p.item.ret.topLeft());
        pagina.itens << p.item;
    }
    if (b.bordaInferior) {
        Item borda;
        borda.tipo = TipoControle::Linha;
        borda.banda = b.nome;
        borda.ret = QRectF(caixa.left(), caixa.bottom(), caixa.width(), 0);
        pagina.itens << borda;
    }
    e.y += altura;
    // Runs after the items are on the page and receives the text as printed, page number included.
    for (const Pendente& p : itens)
        if (p.controle->depoisDeImprimir) p.controle->depoisDeImprimir(p.item.texto);
}

Documento Relatorio::gerar() {
    // A date set beforehand is kept. Otherwise the current time is stored in the report, so
    // generating again prints the same date and time.
    if (dataImpressao.isNull()) dataImpressao = QDateTime::currentDateTime();
    Estado e;
    e.doc.titulo = titulo;
    e.doc.papelMm = papelMm;
    e.largura = mmParaPixels(papelMm.width());
    e.altura = mmParaPixels(papelMm.height());
    e.esquerda = mmParaPixels(margemEsquerdaMm);
    e.topo = mmParaPixels(margemSuperiorMm);
    double alturaRodape = 0;
    for (const Banda& b : bandas)
        if (b.tipo == TipoBanda::RodapePagina && b.visivel) alturaRodape += b.altura;
    // Reserves the footers' height on every page. A 297 mm sheet is 1122.5 pixels; a 10 mm margin
    // (37.8) and a 40 pixel footer leave the content limit at 1044.7.
    e.fundo = e.altura - mmParaPixels(margemInferiorMm) - alturaRodape;

    // Headers and title are printed before the loop, so they need the first row to be current for
    // their fields.
    linha_ = dados.linhas.isEmpty() ? -1 : 0;
    novaPagina(e);
    for (int l = 0; l < dados.linhas.size(); ++l) {
        linha_ = l;
        for (Banda& b : bandas)
            if (b.tipo == TipoBanda::Detalhe) imprimirBanda(e, b);
    }
    // The summary reads its fields from the last row, which also makes its sums cover the whole
    // data.
    linha_ = dados.linhas.isEmpty() ? -1 : static_cast<int>(dados.linhas.size()) - 1;
    for (Banda& b : bandas)
        if (b.tipo == TipoBanda::Sumario) imprimirBanda(e, b);
    // novaPagina closes only the page before it, so the last page gets its footers here.
    fecharPagina(e);
    return e.doc;
}

} // namespace rel
