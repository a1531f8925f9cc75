/*
 * Supplies the shared helpers for text, check digits, key filtering, number formatting, amounts in
 * words and table grids. Numbers are read with textoParaFloat, which takes a decimal comma and
 * dots between thousands, and are written through masks: separarSecoes splits the mask, lerSecao
 * reads a section, arredondarDecimal rounds and aplicarSecao builds the text. Two roundings live
 * side by side: arredondarCasasDecimais works in extended arithmetic, while arredondarDecimal
 * works on the digits of the exact decimal expansion. Amounts in words start from a fixed text of
 * 12 characters. Bad input is answered in different ways, by an exception, an empty text or a
 * zero, so check the function before relying on it.
 */
#include "core/Funcoes.h"
#include "core/TeclaTrocada.h"

#include <climits>

#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// A double has 53 bits of mantissa, so the 64-bit type leaves 11 spare bits for scaling by powers
// of ten. Where long double has another size the build stops here instead of rounding differently.
static_assert(__LDBL_MANT_DIG__ == 64, "the rounding routines need the x87 80-bit extended type");

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
// Callers rely on this when they subtract '0' or narrow the character to char.
bool ehDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Trim as the platform does it: blanks and control characters (codes up to 32).
QString aparar(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 32) ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32) --fim;
    return texto.mid(inicio, fim - inicio);
}

// Keeps the ASCII digits and the characters listed in outros, in their original order, and drops
// the rest.
QString apenas(const QString& texto, const QString& outros) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (ehDigito(c) || outros.contains(c)) r.append(c);
    return r;
}

[[noreturn]] void erroInteiro(const QString& texto) {
    throw Excecao(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

int digitoDe(QChar c) {
    if (!ehDigito(c)) erroInteiro(QString(c));
    return c.unicode() - '0';
}

// Text to integer as the platform reads it: blanks before, an optional sign,
// digits; anything else is a conversion error.
long long inteiroDe(const QString& texto) {
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i) == QLatin1Char(' ')) ++i;
    bool negativo = false;
    if (i < texto.size() && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+'))) {
        negativo = texto.at(i) == QLatin1Char('-');
        ++i;
    }
    // An empty text, blanks alone or a lone sign end up here and are refused.
    if (i >= texto.size()) erroInteiro(texto);
    long long v = 0;
    for (; i < texto.size(); ++i) {
        if (!ehDigito(texto.at(i))) erroInteiro(texto);
        // Checked before multiplying, so v * 10 + 9 cannot overflow. The bound is slightly tight:
        // the largest magnitude accepted is 9223372036854775799, a little under the type's limit.
        if (v > (LLONG_MAX - 9) / 10) erroInteiro(texto);
        v = v * 10 + (texto.at(i).unicode() - '0');
    }
    return negativo ? -v : v;
}

// 10 raised to n, exact in the extended type up to 10^27.
long double potencia10(int n) {
    long double p = 1.0L;
    for (int i = 0; i < std::abs(n); ++i) p *= 10.0L;
    // A negative power is the inverse of the exact positive one, so it is rounded once and not at
    // each step.
    return n < 0 ? 1.0L / p : p;
}

// --- decimal text of floating-point values --------------------------------------

// The magnitude of a double rounded to casas decimals, halves away from zero,
// decided on the double's exact decimal expansion.
struct Decimal {
    bool negativo = false;
    std::string inteiro;  // at least one digit
    std::string fracao;   // exactly casas digits
    bool zero() const {
        return inteiro.find_first_not_of('0') == std::string::npos
               && fracao.find_first_not_of('0') == std::string::npos;
    }
};

// Writes the value out in full and then rounds the text by hand, so no intermediate result is
// rounded. 0.125 at two places has '5' as its third decimal and gives 0.13; 2.675 is stored as
// 2.67499… and gives 2.67.
Decimal arredondarDecimal(double valor, int casas) {
    casas = std::clamp(casas, 0, 340);
    Decimal d;
    const double a = std::fabs(valor);
    int expoente = 0;
    std::frexp(a, &expoente);
    // The lowest bit of the mantissa is worth 2^(expoente-53): that many
    // decimals write the value exactly, and one more than casas decides the rounding.
    const int precisao = std::clamp(std::max(casas + 1, 53 - expoente), casas + 1, 1200);
    // The whole part of a double has at most 309 digits, so 400 extra characters hold it together
    // with the point.
    std::string buffer(static_cast<size_t>(precisao) + 400, '\0');
    const auto fim = std::to_chars(buffer.data(), buffer.data() + buffer.size(), a,
                                   std::chars_format::fixed, precisao).ptr;
    const std::string texto(buffer.data(), fim);
    const auto ponto = texto.find('.');
    // The precision is at least 1, so the fixed form contains a point and find cannot miss it.
    d.inteiro = texto.substr(0, ponto);
    const std::string resto = texto.substr(ponto + 1);
    d.fracao = resto.substr(0, static_cast<size_t>(casas));
    if (resto[static_cast<size_t>(casas)] >= '5') {
        // Carries one unit leftwards through the nines. For 9.996 at two places the fraction
        // \"99\" becomes \"00\", the whole part \"9\" becomes \"0\", and the carry still left puts
        // a '1' in front: 10.00.
        bool vaiUm = true;
        for (auto it = d.fracao.rbegin(); vaiUm && it != d.fracao.rend(); ++it) {
            if (*it == '9') *it = '0';
            else { ++*it; vaiUm = false; }
        }
        for (auto it = d.inteiro.rbegin(); vaiUm && it != d.inteiro.rend(); ++it) {
            if (*it == '9') *it = '0';
            else { ++*it; vaiUm = false; }
        }
        if (vaiUm) d.inteiro.insert(d.inteiro.begin(), '1');
    }
    // The sign is dropped when nothing but zeros remains, so -0.004 at two places is a plain zero.
    // This also decides which mask section formatarFloat picks.
    d.negativo = std::signbit(valor) && !d.zero();
    return d;
}

QString textoNaoFinito(double valor) {
    if (std::isnan(valor)) return QStringLiteral("NAN");
    return valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// General format of the platform on an extended value: 15 significant digits,
// decimal comma, exponent written "E20" / "E-5".
QString floatParaTextoExt(long double valor) {
    if (!std::isfinite(valor)) return textoNaoFinito(static_cast<double>(valor));
    if (valor == 0) return QStringLiteral("0");
    char buffer[64];
    const auto fim = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::general, 15).ptr;
    const std::string texto(buffer, fim);
    const auto e = texto.find('e');
    QString mantissa = QString::fromLatin1(texto.substr(0, e));
    mantissa.replace(QLatin1Char('.'), QLatin1Char(','));
    if (e == std::string::npos) return mantissa;
    // to_chars writes the exponent with a sign and at least two digits. Going through an integer
    // removes the plus and the leading zero: \"1e+20\" becomes \"1E20\" and \"5e-05\" becomes
    // \"5E-5\".
    const int expoente = std::stoi(texto.substr(e + 1));
    return mantissa % QLatin1Char('E') % QString::number(expoente);
}

// --- masks ---------------------------------------------------------------------------

struct SecaoMascara {
    QString prefixo;
    QString sufixo;
    bool temDigitos = false;
    bool milhar = false;
    // For \"#,##0.00\" the three limits are 1, 2 and 2; for \"0.0#\" they are 1, 1 and 2.
    int minInteiros = 0;
    int minDecimais = 0;
    int maxDecimais = 0;
};

// Splits the mask at semicolons outside quotes. The quotes stay in the text, because lerSecao
// needs them to tell literal characters from placeholders.
QStringList separarSecoes(const QString& mascara) {
    QStringList secoes{QString()};
    // Null while outside quotes; otherwise the character that opened them. Only the same character
    // closes them, so an apostrophe inside double quotes is plain text.
    QChar aspas;
    for (QChar c : mascara) {
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            secoes.append(QString());
            continue;
        }
        secoes.last().append(c);
    }
    return secoes;
}

// Reads one section from left to right. Text before the first placeholder becomes the prefix and
// text after the last one the suffix; a section with no placeholder is all prefix.
SecaoMascara lerSecao(const QString& secao) {
    SecaoMascara m;
    bool depoisDoPonto = false;
    bool viuZeroInteiro = false;
    int placeholdersInteiros = 0;
    int indicePrimeiroZero = -1;
    int decimais = 0;
    QString literal;  // literal text not yet placed
    for (qsizetype i = 0; i < secao.size(); ++i) {
        const QChar c = secao.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype fecha = secao.indexOf(c, i + 1);
            // A quote that is never closed runs to the end of the section.
            const qsizetype fim = fecha < 0 ? secao.size() : fecha;
            literal += secao.mid(i + 1, fim - i - 1);
            i = fim;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!m.temDigitos) m.prefixo = literal;
            literal.clear();  // literals between the digits are not supported
            m.temDigitos = true;
            if (depoisDoPonto) {
                ++decimais;
                // The last '0' after the point sets how many decimals must appear; any '#' beyond
                // it only raises the maximum.
                if (c == QLatin1Char('0')) m.minDecimais = decimais;
            } else {
                if (c == QLatin1Char('0') && !viuZeroInteiro) {
                    viuZeroInteiro = true;
                    // Placeholders from the first '0' on must be filled. In \"#0#\" that zero has
                    // index 1 of 3 placeholders, so at least two whole digits are written.
                    indicePrimeiroZero = placeholdersInteiros;
                }
                ++placeholdersInteiros;
            }
        } else if (c == QLatin1Char('.')) {
            depoisDoPonto = true;
        } else if (c == QLatin1Char(',')) {
            // The position of the comma does not matter: one anywhere outside quotes turns on the
            // thousands dots.
            m.milhar = true;
        } else {
            literal.append(c);
        }
    }
    if (m.temDigitos) m.sufixo = literal;
    else m.prefixo = literal;
    m.maxDecimais = decimais;
    m.minInteiros = viuZeroInteiro ? placeholdersInteiros - indicePrimeiroZero : 0;
    return m;
}

QString aplicarSecao(const SecaoMascara& m, const Decimal& d, bool comSinal) {
    // A section of literal text alone replaces the number altogether.
    if (!m.temDigitos) return m.prefixo;
    QString inteiro = QString::fromLatin1(d.inteiro);
    // Drop leading zeros, then pad to the digits the mask forces ("#.##" writes 0,5 as ",5").
    while (inteiro.size() > 0 && inteiro.at(0) == QLatin1Char('0')) inteiro.remove(0, 1);
    if (inteiro.size() < m.minInteiros) inteiro = QString(m.minInteiros - inteiro.size(), QLatin1Char('0')) + inteiro;
    // Dots go in from right to left, so the positions still to be visited do not shift:
    // \"1234567\" becomes \"1234.567\" and then \"1.234.567\".
    if (m.milhar)
        for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QLatin1Char('.'));
    // d.fracao comes with the maximum number of decimals; trailing zeros are cut until the forced
    // ones remain. If none is left, the comma is omitted too.
    QString fracao = QString::fromLatin1(d.fracao);
    while (fracao.size() > m.minDecimais && fracao.endsWith(QLatin1Char('0'))) fracao.chop(1);
    QString r = m.prefixo;
    // The minus stands after the prefix and next to the digits, so a prefix \"R$ \" gives \"R$
    // -5,00\".
    if (comSinal && d.negativo) r += QLatin1Char('-');
    r += inteiro;
    if (!fracao.isEmpty()) r += QLatin1Char(',') % fracao;
    return r + m.sufixo;
}

// --- key filters -----------------------------------------------------------------------

// The character a key press types, as the platform hands it to a key filter:
// QChar() for keys that type nothing.
QChar caractereDaTecla(const QKeyEvent& k) {
    const int tecla = k.key();
    if (tecla == Qt::Key_Backspace) return QChar(8);
    const auto mods = k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier) {
        // Ctrl with a letter gives its control code, Ctrl+A being 1 and Ctrl+V 22.
        // filtrarTeclaNumero tests for that 22.
        if (tecla >= Qt::Key_A && tecla <= Qt::Key_Z) return QChar(tecla - Qt::Key_A + 1);
        return QChar();
    }
    if (mods) return QChar();
    const QString texto = k.text();
    if (texto.isEmpty()) return QChar();
    const QChar c = texto.at(0);
    if (c.unicode() < 32 || c.unicode() == 127) return QChar();  // Enter, Tab, Esc, Delete
    return c;
}

// --- grids -----------------------------------------------------------------------------

int propriedadeInteira(const QTableWidget* grid, const char* nome, int padrao) {
    const QVariant v = grid->property(nome);
    bool ok = false;
    const int n = v.toInt(&ok);
    // A property that was never set, or that does not convert to a number, yields the default.
    return v.isValid() && ok ? n : padrao;
}

void desenharTextoCelula(QPainter* painter, const QRect& rect, const QString& texto, const QFont& fonte,
                         const QColor& cor, int alinhamento) {
    const QFontMetrics medidas(fonte);
    const QPoint p = posicaoTextoCelula(rect, medidas.horizontalAdvance(texto), medidas.height(), alinhamento);
    painter->save();
    // Intersecting keeps the clip the painter already had, so long text stays inside both the cell
    // and the area being painted.
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setFont(fonte);
    painter->setPen(cor);
    // drawText takes the baseline, while posicaoTextoCelula returns the top of the text; the
    // ascent is the distance between them.
    painter->drawText(p.x(), p.y() + medidas.ascent(), texto);
    painter->restore();
}

} // namespace

QChar caractereDigitado(const QKeyEvent& k) {
    // Enter and Esc are answered before the general routine, which returns a null character for
    // them.
    switch (k.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    default: return caractereDaTecla(k);
    }
}

// =====================================================================================
// Text

QString RetiraAcento(const QString& texto) {
    try {
        QString r = texto;
        // Characters are replaced one for one, so the length does not change. Accented letters are
        // matched by their single Latin-1 code; a letter followed by a separate combining accent
        // is left alone, as are letters outside the ranges, such as Å.
        for (QChar& c : r) {
            const char16_t u = c.unicode();
            char16_t novo = u;
            if (u == '&' || u == '<' || u == '>') novo = ' ';
            else if (u >= 0xC0 && u <= 0xC4) novo = 'A';
            else if (u == 0xC7) novo = 'C';
            else if (u >= 0xC8 && u <= 0xCB) novo = 'E';
            else if (u >= 0xCC && u <= 0xCF) novo = 'I';
            else if (u == 0xD1) novo = 'N';
            else if (u >= 0xD2 && u <= 0xD6) novo = 'O';
            else if (u >= 0xD9 && u <= 0xDC) novo = 'U';
            else if (u >= 0xE0 && u <= 0xE4) novo = 'a';
            else if (u == 0xE7) novo = 'c';
            else if (u >= 0xE8 && u <= 0xEB) novo = 'e';
            else if (u >= 0xEC && u <= 0xEF) novo = 'i';
            else if (u == 0xF1) novo = 'n';
            else if (u >= 0xF2 && u <= 0xF6) novo = 'o';
            else if (u >= 0xF9 && u <= 0xFC) novo = 'u';
            c = QChar(novo);
        }
        return r;
    } catch (const std::exception&) {
        ui::erro(QStringLiteral("Erro na função RetiraAcento. Variavel = ") + texto);
        return texto;
    }
}

QString TiraEspacoDuplo(const QString& texto) {
    try {
        QString s = texto;
        for (qsizetype i = 0; i + 1 < s.size(); ++i)
            if (s.at(i) == QLatin1Char(' ') && s.at(i + 1) == QLatin1Char(' ')) s.remove(i + 1, 1);
        return aparar(s);
    } catch (const std::exception&) {
        ui::erro(QStringLiteral("Erro na função TiraEspacoDuplo. Variavel = ") + texto);
        return texto;
    }
}

QChar converterParaMaiuscula(QChar c) {
    const char16_t u = c.unicode();
    // In both ranges the capital lies 32 codes below the small letter: ç is 231 and Ç is 199.
    // Characters outside them are returned unchanged.
    if ((u >= 97 && u <= 122) || (u >= 224 && u <= 253)) return QChar(char16_t(u - 32));
    return c;
}

QChar converterParaMinuscula(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 65 && u <= 90) || (u >= 192 && u <= 221)) return QChar(char16_t(u + 32));
    return c;
}

QString formatarNomeProprio(const QString& texto) {
    QString s = texto;
    if (s.isEmpty()) return s;
    s[0] = converterParaMaiuscula(s.at(0));
    for (qsizetype i = 1; i < s.size(); ++i) {
        // The previous character may already have been rewritten, but only in its case, so the
        // tests for blank and apostrophe still hold.
        const QChar anterior = s.at(i - 1);
        const QChar atual = s.at(i);
        // A small 'd' after a blank is left small for the particles: \"maria da silva\" becomes
        // \"Maria da Silva\". The test is on that one letter, not on the whole word.
        if (anterior == QLatin1Char(' ') && atual != QLatin1Char('d')) {
            s[i] = converterParaMaiuscula(atual);
        } else if (anterior == QLatin1Char('\'')) {
            // The letter after the apostrophe is raised and the one before it lowered, so \"JOANA
            // D'ARC\" becomes \"Joana d'Arc\".
            s[i] = converterParaMaiuscula(atual);
            // An apostrophe at the very start has no letter before it.
            if (i >= 2) s[i - 2] = converterParaMinuscula(s.at(i - 2));
        } else if (atual != QLatin1Char(' ')) {
            s[i] = converterParaMinuscula(atual);
        }
    }
    return s;
}

QString retornarSomenteNumeros(const QString& texto) { return apenas(texto, QString()); }
QString retornarSomenteNumerosVirgula(const QString& texto) { return apenas(texto, QStringLiteral(",")); }
QString retornarSomenteNumerosDecimais(const QString& texto) { return apenas(texto, QStringLiteral(",.")); }

QString removerTexto(const QString& texto, const QString& parte) {
    // Each text contains the empty text, so without this test the loop below would never end.
    if (parte.isEmpty()) return texto;
    // One pass is not enough, since a removal can join a new occurrence: taking \"ab\" out of
    // \"aabb\" leaves \"ab\", which the next pass removes.
    QString r = texto;
    while (r.contains(parte)) r.remove(parte);
    return r;
}

QString trocarPontoPorVirgula(const QString& texto) {
    if (texto == QLatin1String(" ")) return texto;
    QString r = texto;
    return r.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Fields count from 1 and come back trimmed: field 2 of \"a; b;c\" is \"b\". A number below 1 or
// past the last field gives an empty text, as does a separator longer than one character. With no
// separator the whole text is field 1.
QString pegaCampoDelimitado(const QString& texto, const QString& separador, int n) {
    if (n < 1 || separador.size() > 1) return {};
    if (separador.isEmpty()) return n == 1 ? aparar(texto) : QString();
    const QStringList campos = texto.split(separador.at(0));
    if (campos.size() < n) return {};
    return aparar(campos.at(n - 1));
}

// Without the separator in it, the text is returned whole, only trimmed. truncarCasasDecimais
// relies on that for numbers written without a comma.
QString retornarTextoAteSeparador(const QString& texto, const QString& separador) {
    if (texto.isEmpty() || separador.size() > 1) return {};
    const qsizetype p = separador.isEmpty() ? -1 : texto.indexOf(separador.at(0));
    return aparar(p < 0 ? texto : texto.left(p));
}

QString completarComEspacos(const QString& texto, int largura, int lado) {
    // Side 1 puts the blanks on the right; other values put them on the left. Text longer than the
    // width is not cut.
    return lado == 1 ? texto.leftJustified(largura, QLatin1Char(' ')) : texto.rightJustified(largura, QLatin1Char(' '));
}

QString montarLinhaComValor(int largura, const QString& rotulo, const QString& valor) {
    // The label is padded to what the value leaves free: width 20 with \"9,90\" pads it to 16. A
    // label longer than that is kept whole, and the line exceeds the width.
    return rotulo.leftJustified(largura - valor.size(), QLatin1Char(' ')) + valor;
}

QString centralizarTexto(int largura, const QString& texto) {
    // Only blanks on the left are added, and one fewer than half the gap: width 40 and 10 letters
    // give 20 - 5 - 1 = 14. With none to add the text is returned as it is.
    const qsizetype brancos = largura / 2 - texto.size() / 2 - 1;
    return brancos > 0 ? QString(brancos, QLatin1Char(' ')) + texto : texto;
}

QString converterDataXml(const QString& data) {
    if (data.isEmpty()) return data;
    // Works by position on \"AAAA-MM-DD\" and does not check the separators; whatever follows the
    // tenth character, such as a time, is ignored.
    return data.mid(8, 2) % QLatin1Char('/') % data.mid(5, 2) % QLatin1Char('/') % data.left(4);
}

// =====================================================================================
// Check digits

QString calcularDigitoModulo11(const QString& digitos) {
    // Weights run from 2 to 9 from the rightmost digit and then start again. For \"123\" the sum
    // is 3*2 + 2*3 + 1*4 = 16, the remainder 5 and the digit 6. A result of 10 or 11 becomes
    // \"1\", and an empty text also gives \"1\".
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitoDe(digitos.at(i)) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int d = 11 - soma % 11;
    if (d < 2 || d > 9) return QStringLiteral("1");
    return QString::number(d);
}

QString calcularDigitosCpfCnpj(const QString& base) {
    const bool cnpj = base.size() == 12;
    if (base.size() != 9 && !cnpj) throw Excecao(QStringLiteral("Número inválido"));
    QString r = base;
    // The second pass includes the digit appended by the first. For \"000000001\" the first sum is
    // 2, giving 9; the second is 9*2 + 1*3 = 21, remainder 10, giving 1, so the result ends in
    // \"91\".
    for (int vez = 0; vez < 2; ++vez) {
        int soma = 0;
        int peso = 2;
        for (qsizetype i = r.size() - 1; i >= 0; --i) {
            soma += digitoDe(r.at(i)) * peso;
            ++peso;
            // With 12 digits the weights return to 2 after 9; with 9 digits they keep rising, up
            // to 10 in the first pass and 11 in the second.
            if (cnpj && peso > 9) peso = 2;
        }
        const int resto = soma % 11;
        r += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return r;
}

// =====================================================================================
// Key filters

void filtrarTeclaDecimal(QChar& tecla) {
    if (tecla == QChar(8) || ehDigito(tecla) || tecla == QLatin1Char(',') || tecla == QLatin1Char('-')) return;
    if (tecla == QLatin1Char('.')) {
        tecla = QLatin1Char(',');
        return;
    }
    // A null character tells the caller to swallow the key. Only single keys are judged here, so a
    // second comma or a minus in the middle passes and is left for the conversion to refuse.
    tecla = QChar();
    ui::bip();
}

void filtrarTeclaNumero(QChar& tecla) {
    if (tecla == QChar(8) || tecla == QChar(22) || ehDigito(tecla)) return;
    tecla = QChar();
    ui::bip();
}

void bloquearTeclaNumero(QChar& tecla) {
    // The reverse of the number filter: digits are swallowed, without a beep, and other keys pass.
    if (ehDigito(tecla)) tecla = QChar();
}

FiltroTeclaEvento::FiltroTeclaEvento(FiltroTecla filtro, QObject* pai) : QObject(pai), filtro_(filtro) {}

bool FiltroTeclaEvento::eventFilter(QObject* alvo, QEvent* evento) {
    // While repassando_ is set, key presses go straight through, so a character sent in place of
    // another is not filtered again.
    if (evento->type() != QEvent::KeyPress || repassando_ || !filtro_) return false;
    const auto* k = static_cast<QKeyEvent*>(evento);
    // Selecting the whole text is no character typed.
    if (k->matches(QKeySequence::SelectAll)) return false;
    QChar tecla = caractereDaTecla(*k);
    if (tecla.isNull()) return false;
    const QChar digitada = tecla;
    filtro_(tecla);
    // An unchanged character lets the original event continue to the widget, with its modifiers
    // intact.
    if (tecla == digitada) return false;
    // The filter swapped the character: the widget gets the new one instead.
    if (!tecla.isNull()) enviarTeclaTrocada(alvo, *k, tecla, repassando_);
    return true;
}

FiltroTeclaEvento* instalarFiltroTecla(QWidget* widget, FiltroTecla filtro) {
    // The widget is the parent of the filter, so the filter lives as long as the widget and the
    // caller need not delete it.
    auto* f = new FiltroTeclaEvento(filtro, widget);
    widget->installEventFilter(f);
    return f;
}

int estadoDaTecla(int codigoVirtual) {
    int bit = 0;
    switch (codigoVirtual) {
    case 0x14: bit = 0; break;  // VK_CAPITAL
    case 0x90: bit = 1; break;  // VK_NUMLOCK
    case 0x91: bit = 2; break;  // VK_SCROLL
    default: return 0;
    }
#if QT_CONFIG(xcb)
    // The interface is null when the application does not run on X11; the key is then reported as
    // off.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return 0;
    // Xkb indicators 1-3 are Caps, Num and Scroll Lock in the standard keyboard
    // configuration. libX11 is loaded only here, so nothing links against it.
    using LerIndicadores = int (*)(Display*, unsigned int, unsigned int*);
    // The static is initialised once, so a failed load is remembered as null and not tried again.
    // The library stays open because the function pointer remains in use.
    static const LerIndicadores lerIndicadores = []() -> LerIndicadores {
        void* biblioteca = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return biblioteca ? reinterpret_cast<LerIndicadores>(dlsym(biblioteca, "XkbGetIndicatorState")) : nullptr;
    }();
    if (!lerIndicadores) return 0;
    unsigned int estado = 0;
    constexpr unsigned int tecladoPrincipal = 0x0100;  // XkbUseCoreKbd
    // A result other than 0 means that the indicators could not be read.
    if (lerIndicadores(x11->display(), tecladoPrincipal, &estado) != 0) return 0;
    // Bit 0 is indicator 1. With only Num Lock lit the state is 2, and shifting by 1 leaves 1.
    return static_cast<int>((estado >> bit) & 1u);
#else
    Q_UNUSED(bit);
    return 0;
#endif
}

// =====================================================================================
// Numbers

double arredondarCasasDecimais(int casas, double valor) {
    // f is the unit to round to: 0.01 for two places, 100 for -2. The value is counted in units,
    // moved half a unit away from zero and cut: 2.346 gives 234.6, then 235.1, 235 and 2.35. The
    // negative branch subtracts the half, so -2.346 gives -2.35.
    const long double f = potencia10(-casas);
    const long double x = static_cast<long double>(valor) / f;
    const long double r = valor >= 0 ? f * std::trunc(x + 0.5L) : f * std::trunc(x - 0.5L);
    return static_cast<double>(r);
}

double truncarCasasDecimais(int casas, double valor) {
    // Powers of ten fit a float exactly up to 10^10.
    const float p = static_cast<float>(potencia10(casas));
    const long double produto = static_cast<long double>(valor) * p;
    // Fifteen digits absorb the binary error before the cut. 2.3 is stored slightly below its
    // value, so times 100 it is 229.99999999999998; the text says \"230\" and the result stays
    // 2.3, where a direct cut would give 2.29.
    const QString texto = floatParaTextoExt(produto);
    long double inteiro = 0;
    const qsizetype e = texto.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        // Scientific form: below 0,0001 the whole part is 0; from 10^15 up the
        // 15 digits are all whole already. (Cutting "2,9E-5" at its comma would
        // read 2.)
        if (texto.at(e + 1) != QLatin1Char('-')) inteiro = textoParaFloat(texto);
    } else {
        bool ok = false;
        const double lido = textoParaFloat(retornarTextoAteSeparador(texto, QStringLiteral(",")), &ok);
        // Infinity and NaN come as words that do not convert, so they end as 0.
        inteiro = ok ? lido : 0;
    }
    return static_cast<double>(inteiro / p);
}

QString montarMascaraDecimal(int casas) {
    if (casas <= 0) return QStringLiteral("0");
    return QStringLiteral("0.") + QString(casas, QLatin1Char('0'));
}

QString formatarValorComCasas(int casas, double valor) {
    return formatarFloat(valor, montarMascaraDecimal(casas));
}

// Writes exactly casas decimals and no thousands dots: 1234.5 at two places is \"1234,50\".
QString formatarNumero(double valor, int casas) {
    if (!std::isfinite(valor)) return textoNaoFinito(valor);
    const Decimal d = arredondarDecimal(valor, casas);
    QString r = d.negativo ? QStringLiteral("-") : QString();
    r += QString::fromLatin1(d.inteiro);
    if (!d.fracao.empty()) r += QLatin1Char(',') % QString::fromLatin1(d.fracao);
    return r;
}

QString formatarCampoNumerico(QLineEdit* edit, int casas, bool zerarNegativo) {
    // The edit itself is changed in two cases, when it is blank and when a negative is zeroed;
    // otherwise the formatted text is only returned and the caller decides where it goes.
    if (aparar(edit->text()).isEmpty()) edit->setText(QStringLiteral("0"));
    bool ok = false;
    double valor = textoParaFloat(edit->text(), &ok);
    if (!ok) valor = 0;
    if (zerarNegativo && valor < 0) {
        edit->setText(QStringLiteral("0"));
        valor = 0;
    }
    // A number of places outside 0 to 6 falls back to 2.
    const int lugares = (casas >= 0 && casas <= 6 && casas != 2) ? casas : 2;
    // What was typed is rounded on its own digits (2,675 at two places is
    // 2,68), never on the double nearest to it (2,67499…).
    if (ok && valor != 0)
        if (const auto escrito = decimal::semMarcasBrasileiras(aparar(edit->text())))
            if (const auto arredondado = decimal::arredondarTexto(*escrito, lugares)) return *arredondado;
    // Used for zero, for text that is not a number, which counts as zero, and when the digits
    // could not be rounded as text.
    return formatarFloat(valor, lugares == 0 ? QStringLiteral("0")
                                             : QStringLiteral("0.") + QString(lugares, QLatin1Char('0')));
}

QString formatarFloat(double valor, const QString& mascara) {
    if (mascara.isEmpty()) return floatParaTexto(valor);
    if (!std::isfinite(valor)) return textoNaoFinito(valor);
    const QStringList secoes = separarSecoes(mascara);
    const SecaoMascara positiva = lerSecao(secoes.at(0));
    // The first section's decimals decide whether the value counts as zero or negative. With
    // \"0.00;(0.00)\", -0.004 rounds to zero and is written \"0,00\", without the brackets.
    const Decimal d = arredondarDecimal(valor, positiva.maxDecimais);
    if (d.zero() && secoes.size() > 2 && !secoes.at(2).isEmpty()) {
        const SecaoMascara zero = lerSecao(secoes.at(2));
        return aplicarSecao(zero, arredondarDecimal(0.0, zero.maxDecimais), false);
    }
    if (d.negativo && secoes.size() > 1 && !secoes.at(1).isEmpty()) {
        const SecaoMascara negativa = lerSecao(secoes.at(1));
        // The negative section gets the magnitude and no sign, because the mask carries its own
        // mark, such as brackets. If that section is missing or empty, the first one is used with
        // a minus.
        return aplicarSecao(negativa, arredondarDecimal(std::fabs(valor), negativa.maxDecimais), false);
    }
    return aplicarSecao(positiva, d, true);
}

double textoParaFloat(const QString& texto, bool* ok) {
    // Set to false first, so each early return of 0 below reports a failure. Without ok the caller
    // cannot tell a bad text from a real zero.
    if (ok) *ok = false;
    const QString s = aparar(texto);
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negativo = false;
    if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negativo = s.at(i) == QLatin1Char('-');
        ++i;
    }
    // Whole part: plain digits, or groups of three after the first "."
    std::string numero;
    int digitosDoGrupo = 0;
    bool agrupado = false;
    while (i < n && (ehDigito(s.at(i)) || s.at(i) == QLatin1Char('.'))) {
        if (s.at(i) == QLatin1Char('.')) {
            // The first group may have one to three digits and the later ones exactly three.
            // \"1.234,5\" is read as 1234.5, while \"1234.567\" is refused here and \"1.5\" just
            // after the loop.
            if (digitosDoGrupo == 0 || (agrupado ? digitosDoGrupo != 3 : digitosDoGrupo > 3)) return 0;
            agrupado = true;
            digitosDoGrupo = 0;
        } else {
            numero += static_cast<char>(s.at(i).unicode());
            ++digitosDoGrupo;
        }
        ++i;
    }
    if (agrupado && digitosDoGrupo != 3) return 0;
    bool temDigito = !numero.empty();
    // Lets \",5\" be read as 0.5. temDigito is taken before this, so a lone comma or sign is still
    // refused.
    if (numero.empty()) numero.push_back('0');
    if (i < n && s.at(i) == QLatin1Char(',')) {
        numero += '.';
        for (++i; i < n && ehDigito(s.at(i)); ++i) {
            numero += static_cast<char>(s.at(i).unicode());
            temDigito = true;
        }
    }
    if (!temDigito) return 0;
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        numero += 'e';
        ++i;
        if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
            numero += static_cast<char>(s.at(i).unicode());
            ++i;
        }
        if (i >= n || !ehDigito(s.at(i))) return 0;
        for (; i < n && ehDigito(s.at(i)); ++i) numero += static_cast<char>(s.at(i).unicode());
    }
    // Anything left over, such as a unit or a second comma, makes the whole text invalid.
    if (i != n) return 0;
    double valor = 0;
    // from_chars ignores the locale, which is why the comma was turned into a point above. A value
    // outside the range of a double is reported as an error.
    const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    if (r.ec != std::errc() || r.ptr != numero.data() + numero.size()) return 0;
    if (ok) *ok = true;
    return negativo ? -valor : valor;
}

QString floatParaTexto(double valor) { return floatParaTextoExt(valor); }

// --- amount in words ---------------------------------------------------------------

namespace {

const char* const CENTENAS[] = {"", "CENTO", "DUZENTOS", "TREZENTOS", "QUATROCENTOS", "QUINHENTOS",
                                "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};
const char* const DEZENAS[] = {"", "DEZ", "VINTE", "TRINTA", "QUARENTA", "CINQUENTA",
                               "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
// Reaches 19 because the numbers from 11 to 19 have words of their own; DEZENAS takes over from
// 20.
const char* const UNIDADES[] = {"", "UM", "DOIS", "TRES", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE",
                                "DEZ", "ONZE", "DOZE", "TREZE", "QUATORZE", "QUINZE", "DEZESSEIS",
                                "DEZESSETE", "DEZOITO", "DEZENOVE"};

QString palavra(const char* const* tabela, int i) { return QString::fromLatin1(tabela[i]); }

// Words of a three-character group ("  1", " 23", "100", "215"...).
QString palavrasDoGrupo(const QString& g) {
    // The round hundred has its own word; from 101 to 199 the table's \"CENTO\" is used.
    if (g == QLatin1String("100")) return QStringLiteral("CEM");
    QString r;
    // The lone 1 is written \"HUM\": this H is joined by the \"UM\" added below. It needs the two
    // leading blanks, so \"001\" gives plain \"UM\".
    if (g == QLatin1String("  1")) r = QStringLiteral("H");
    else if (ehDigito(g.at(0)) && g.at(0) != QLatin1Char('0')) {
        r = palavra(CENTENAS, digitoDe(g.at(0)));
        // The joining \" E \" is added only when something follows: \"215\" gives \"DUZENTOS E
        // QUINZE\" and \"200\" just \"DUZENTOS\".
        if (g.right(2) != QLatin1String("00")) r += QStringLiteral(" E ");
    }
    const int n = static_cast<int>(inteiroDe(g.right(2)));
    if (n != 0) {
        if (n < 20) {
            r += palavra(UNIDADES, n);
        } else {
            r += palavra(DEZENAS, digitoDe(g.at(1)));
            if (g.at(2) != QLatin1Char('0')) r += QStringLiteral(" E ") + palavra(UNIDADES, digitoDe(g.at(2)));
        }
    }
    return r;
}

bool grupoVazio(const QString& g) { return g.trimmed().isEmpty() || g == QLatin1String("000"); }

} // namespace

QString valorPorExtenso(const QString& doze) {
    // The layout is fixed: three characters each for millions, thousands and units, one for the
    // comma and two for the cents. 1234567,89 comes with two leading blanks and splits into \"
    // 1\", \"234\", \"567\" and \"89\".
    if (doze.size() != 12)
        throw Excecao(QStringLiteral("Valor inválido para escrever por extenso: '%1'").arg(doze));
    const QString milhoes = doze.mid(0, 3);
    const QString milhares = doze.mid(3, 3);
    const QString unidades = doze.mid(6, 3);
    const QString centavos = doze.mid(10, 2);
    const bool inteiroZero = inteiroDe(doze.left(9)) == 0;

    QString parteMilhoes;
    if (!grupoVazio(milhoes)) {
        parteMilhoes = palavrasDoGrupo(milhoes)
                       + (milhoes.at(2) == QLatin1Char('1') ? QStringLiteral(" MILHAO ") : QStringLiteral(" MILHOES "));
        // An exact number of millions takes \"DE REAIS\", since neither of the lower groups will
        // add the currency.
        if (milhares == QLatin1String("000") && unidades == QLatin1String("000"))
            parteMilhoes += QStringLiteral("DE REAIS");
    }
    QString parteMilhares;
    if (!grupoVazio(milhares)) {
        parteMilhares = palavrasDoGrupo(milhares) + QStringLiteral(" MIL ");
        // With no units the currency has to be added here: 1000,00 gives \"HUM MIL REAIS\".
        if (unidades == QLatin1String("000")) parteMilhares += QStringLiteral("REAIS");
    }
    QString parteUnidades;
    if (!grupoVazio(unidades)) {
        parteUnidades = palavrasDoGrupo(unidades);
        if (!inteiroZero) {
            bool ok = false;
            // The whole amount, cents included, decides the singular: 1,50 is below 2 and gives
            // \"HUM REAL E CINQUENTA CENTAVOS\".
            const double valor = textoParaFloat(doze, &ok);
            if (!ok) throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(aparar(doze)));
            parteUnidades += valor < 2 ? QStringLiteral(" REAL") : QStringLiteral(" REAIS");
        }
    }
    QString parteCentavos;
    if (centavos != QLatin1String("  ") && centavos != QLatin1String("00")) {
        // The joining word is left out when there is no whole part: 0,50 gives just \"CINQUENTA
        // CENTAVOS\".
        if (!inteiroZero) parteCentavos = QStringLiteral(" E ");
        const QString sufixo = QStringLiteral(" CENTAVOS");
        // The order of these cases matters: the single cent, round tens, values below ten, 11 to
        // 19 from the units table, and last the pairs of words such as \"VINTE E TRES\".
        if (centavos == QLatin1String("01")) parteCentavos += QStringLiteral("UM CENTAVO");
        else if (centavos.at(1) == QLatin1Char('0')) parteCentavos += palavra(DEZENAS, digitoDe(centavos.at(0))) + sufixo;
        else if (centavos.at(0) == QLatin1Char('0')) parteCentavos += palavra(UNIDADES, digitoDe(centavos.at(1))) + sufixo;
        else if (const int n = static_cast<int>(inteiroDe(centavos)); n < 20) parteCentavos += palavra(UNIDADES, n) + sufixo;
        else
            parteCentavos += palavra(DEZENAS, digitoDe(centavos.at(0))) + QStringLiteral(" E ")
                             + palavra(UNIDADES, digitoDe(centavos.at(1))) + sufixo;
    }
    return parteMilhoes + parteMilhares + parteUnidades + parteCentavos;
}

QString montarTextoExtenso(Currency valor) {
    // Side 0 puts the blanks on the left, as the group layout expects. A text over 12 characters
    // is not cut, and valorPorExtenso then refuses it with an exception.
    return completarComEspacos(decimal::formatarMoeda(valor), 12, 0);
}

QString valorPorExtenso(Currency valor) { return valorPorExtenso(montarTextoExtenso(valor)); }

// =====================================================================================
// String grids

void limparGrid(QTableWidget* grid) {
    // Row 0 keeps its contents. takeItem hands over ownership of the item, so it must be deleted
    // here; deleting null for an empty cell does nothing.
    for (int linha = 1; linha < grid->rowCount(); ++linha)
        for (int coluna = 0; coluna < grid->columnCount(); ++coluna) delete grid->takeItem(linha, coluna);
    // The grid ends with two rows whatever it had before: row 0 and one blank row.
    grid->setRowCount(2);
    grid->viewport()->update();
}

void excluirLinhaGrid(QTableWidget* grid, int linha, bool reduzir) {
    const int linhas = grid->rowCount();
    if (linha < 0 || linha >= linhas) return;
    for (int r = linha; r < linhas - 1; ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            delete grid->takeItem(r, c);
            // An item belongs to one cell at a time, so it is taken from the row below before
            // being placed here. An empty cell below leaves this one empty.
            if (QTableWidgetItem* abaixo = grid->takeItem(r + 1, c)) grid->setItem(r, c, abaixo);
        }
    }
    // Matters when the last row is the one removed, as the loop above then does not run.
    for (int c = 0; c < grid->columnCount(); ++c) delete grid->takeItem(linhas - 1, c);
    // Without reduzir the row count stays and a blank row remains at the end.
    if (reduzir) grid->setRowCount(linhas - 1);
}

QPoint posicaoTextoCelula(const QRect& rect, int larguraTexto, int alturaTexto, int alinhamento) {
    // In a cell starting at 0 and 100 wide, a text of 30 starts at 2 by default, at 50 - 15 = 35
    // with alignment 1 and at 100 - 30 - 2 = 68 with alignment 2.
    int x = rect.left() + 2;
    if (alinhamento == 1) x = rect.left() + rect.width() / 2 - larguraTexto / 2;
    else if (alinhamento == 2) x = rect.left() + rect.width() - larguraTexto - 2;  // right edge exclusive
    const int y = rect.top() + rect.height() / 2 - alturaTexto / 2;
    return {x, y};
}

bool celulaFixa(const QTableWidget* grid, int linha, int coluna) {
    // The grid carries the number of fixed rows and columns as dynamic properties; without them
    // row 0 is fixed and no column is.
    return linha < propriedadeInteira(grid, "linhasFixas", 1) || coluna < propriedadeInteira(grid, "colunasFixas", 0);
}

bool alinharTextoCelula(QTableWidget* grid, QPainter* painter, const QRect& rect, int linha, int alinhamento,
                        bool forcar, int coluna) {
    // False means that nothing was painted, so the caller still has the cell to draw; forcar
    // paints fixed cells as well.
    if (!forcar && celulaFixa(grid, linha, coluna)) return false;
    const QTableWidgetItem* item = grid->item(linha, coluna);
    desenharTextoCelula(painter, rect, item ? item->text() : QString(), grid->font(),
                        grid->palette().color(QPalette::Text), alinhamento);
    return true;
}

int textoParaInteiro(const QString& texto) {
    const long long v = inteiroDe(texto);
    // The number is read in 64 bits so that the range can be tested before narrowing: 2147483648
    // raises the same error as a text that is not a number.
    if (v < INT_MIN || v > INT_MAX) erroInteiro(texto);
    return static_cast<int>(v);
}
