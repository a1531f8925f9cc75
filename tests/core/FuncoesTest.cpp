/*
 * Pins down the exact results of the shared helpers for text, check digits, key filters, numbers
 * and table grids. Most tests run a table of inputs and expected outputs through one function and
 * print the failing input. Several helpers build on the same value in different ways, so the
 * tables separate rounding the stored double from rounding the typed or exact decimal digits.
 * Failures raised as Excecao are compared by message, and beeps are counted through
 * ui::RoteiroAtivo. The key filters are tested first as plain functions and then installed on real
 * widgets.
 */
#include "core/Funcoes.h"

#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FuncoesTest {

namespace {

// The literals hold accented text in UTF-8, so they must be decoded as such before comparing.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs f and returns the message of the Excecao it throws (empty when none).
template <typename F>
QString mensagemLancada(F f) {
    // Another exception type is not caught here and fails the test. Since "nothing thrown" gives
    // an empty string, callers compare with the full message or check that it is not empty.
    try {
        f();
    } catch (const Excecao& e) {
        return e.mensagem();
    }
    return QString();
}

// =====================================================================================
// Text

TEST(FuncoesTexto, RetiraAcentoTiraOsAcentosDoLatin1ETrocaSimbolosPorBranco) {
    EXPECT_EQ(RetiraAcento(u("ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜ")), u("AAAAACEEEEIIIINOOOOOUUUU"));
    EXPECT_EQ(RetiraAcento(u("àáâãäçèéêëìíîïñòóôõöùúûü")), u("aaaaaceeeeiiiinooooouuuu"));
    // Each symbol becomes one blank and nothing is trimmed: " & " turns into three blanks and the
    // closing ">" leaves one at the end.
    EXPECT_EQ(RetiraAcento(u("Pão & Cia <Ltda>")), u("Pao   Cia  Ltda "));
    // Letters outside the list stay as they are.
    const QString outras = u("ÅÆÐ×ØÝÞßåæð÷øýþÿŒ€");
    EXPECT_EQ(RetiraAcento(outras), outras);
    EXPECT_EQ(RetiraAcento(QString()), QString());
}

// The result is that of replacing each pair of blanks once, left to right: five blanks are two
// pairs and one over, so three remain. The ends are then trimmed, tabs and line breaks included.
// Repeating the replacement until no pair is left would break these cases.
TEST(FuncoesTexto, TiraEspacoDuploDeixaMetadeDeCadaSequenciaArredondadaParaCimaEApara) {
    struct Caso { const char* entrada; const char* esperado; };
    const Caso casos[] = {
        {"a  b", "a b"},          // 2 -> 1
        {"a   b", "a  b"},        // 3 -> 2
        {"a    b", "a  b"},       // 4 -> 2
        {"a     b", "a   b"},     // 5 -> 3
        {"x  y   z", "x y  z"},
        {"   texto   ", "texto"},
        {"\t linha \r\n", "linha"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(TiraEspacoDuplo(u(c.entrada)), u(c.esperado)) << c.entrada;
}

TEST(FuncoesTexto, ConversaoDeCaixaPeloCodigoLatin1) {
    struct Caso { char16_t entrada, maiuscula, minuscula; };
    // Columns are input, upper case, lower case. The shift of 32 covers a to z and à to ý; the
    // characters just outside the plain letters, such as @ and [, guard the limits. ÿ and ß also
    // lie 32 apart but must not be swapped.
    const Caso casos[] = {
        {u'a', u'A', u'a'}, {u'z', u'Z', u'z'}, {u'A', u'A', u'a'}, {u'Z', u'Z', u'z'},
        {u'à', u'À', u'à'}, {u'ý', u'Ý', u'ý'}, {u'À', u'À', u'à'}, {u'Ý', u'Ý', u'ý'},
        {u'ç', u'Ç', u'ç'}, {u'ã', u'Ã', u'ã'},
        // The rule goes by code: division sign and multiplication sign swap too.
        {u'÷', u'×', u'÷'}, {u'×', u'×', u'÷'},
        // Outside the ranges nothing changes.
        {u'ÿ', u'ÿ', u'ÿ'}, {u'ß', u'ß', u'ß'}, {u'`', u'`', u'`'}, {u'{', u'{', u'{'},
        {u'@', u'@', u'@'}, {u'[', u'[', u'['}, {u'1', u'1', u'1'}, {u'Œ', u'Œ', u'Œ'},
    };
    for (const auto& c : casos) {
        // The character code is printed on failure, because several of these characters are hard
        // to tell apart on a console.
        EXPECT_EQ(converterParaMaiuscula(QChar(c.entrada)), QChar(c.maiuscula)) << int(c.entrada);
        EXPECT_EQ(converterParaMinuscula(QChar(c.entrada)), QChar(c.minuscula)) << int(c.entrada);
    }
}

// The first letter of the text goes up even when it is a "d", so "dANIEL" gives "Daniel", while
// "dias" as a second word stays as typed. In "o'neil" the "n" after the apostrophe goes up and the
// "o" two places before it goes down, which undoes its initial capital.
TEST(FuncoesTexto, FormatarNomeProprio) {
    struct Caso { const char* entrada; const char* esperado; };
    const Caso casos[] = {
        {"maria da silva", "Maria da Silva"},
        {"joão dos santos", "João dos Santos"},
        {"JOÃO", "João"},
        // Connectives stay lower case only when typed in lower case.
        {"MARIA DA SILVA", "Maria Da Silva"},
        // A word starting with a lower-case "d" keeps it lower case.
        {"ana dias", "Ana dias"},
        {"dANIEL", "Daniel"},
        // Apostrophe: the letter after it goes up, the one two places before goes down.
        {"maria d'avila", "Maria d'Avila"},
        {"o'neil", "o'Neil"},
        // An apostrophe at the very start has nothing two places before it.
        {"'abc", "'Abc"},
        {"ana  maria", "Ana  Maria"},
        {" ana", " Ana"},
        {"x", "X"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(formatarNomeProprio(u(c.entrada)), u(c.esperado)) << c.entrada;
}

TEST(FuncoesTexto, SomenteNumerosVirgulasEPontos) {
    // The Arabic digit and the fraction sign count as digits in Unicode but must be dropped, and
    // the minus sign goes too. The trailing 9 joins the digits before it, so the result is a
    // filtered string, not a parsed number.
    const QString t = u("R$ 1.234,56 (٣) - ½x9");
    EXPECT_EQ(retornarSomenteNumeros(t), u("1234569"));
    EXPECT_EQ(retornarSomenteNumerosVirgula(t), u("1234,569"));
    EXPECT_EQ(retornarSomenteNumerosDecimais(t), u("1.234,569"));
    EXPECT_EQ(retornarSomenteNumeros(QString()), QString());
}

// Removing one match can create another, hence the repetition. An empty search text would be found
// for ever under that rule, so it has to return the input untouched.
TEST(FuncoesTexto, RemoverTextoRepeteAteNaoSobrarNenhuma) {
    EXPECT_EQ(removerTexto(u("aabb"), u("ab")), u(""));  // "aabb" -> "ab" -> ""
    EXPECT_EQ(removerTexto(u("12.345.678"), u(".")), u("12345678"));
    EXPECT_EQ(removerTexto(u("abc"), u("x")), u("abc"));
    EXPECT_EQ(removerTexto(u("abc"), QString()), u("abc"));
}

// Each dot is replaced wherever it stands, with no check that the text is a valid number.
TEST(FuncoesTexto, TrocarPontoPorVirgula) {
    EXPECT_EQ(trocarPontoPorVirgula(u("1.234.5")), u("1,234,5"));
    EXPECT_EQ(trocarPontoPorVirgula(u(" ")), u(" "));
    EXPECT_EQ(trocarPontoPorVirgula(u("")), u(""));
}

// Fields count from 1 and come back trimmed; a number out of range gives an empty text. Adjacent
// separators enclose an empty field, so in "a;;c" the "c" is field 3. With an empty separator the
// whole text is field 1.
TEST(FuncoesTexto, PegaCampoDelimitado) {
    const QString item = u("Fulano de Tal | 12");
    struct Caso { QString texto; const char* separador; int n; const char* esperado; };
    const Caso casos[] = {
        {item, "|", 1, "Fulano de Tal"},
        {item, "|", 2, "12"},
        {item, "|", 3, ""},
        {item, " | ", 2, ""},  // separator longer than one character
        {item, "|", 0, ""},
        {item, "|", -1, ""},
        {u("  tudo  "), "", 1, "tudo"},
        {u("tudo"), "", 2, ""},
        {u("a;;c"), ";", 2, ""},
        {u("a;;c"), ";", 3, "c"},
        {u(""), "|", 1, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(pegaCampoDelimitado(c.texto, u(c.separador), c.n), u(c.esperado))
            << c.texto.toStdString() << " [" << c.separador << "] " << c.n;
}

// A one-character separator that does not occur yields the whole trimmed text, as "1250" shows. A
// longer one yields an empty text, even though "||" does not occur in "a|b" either.
TEST(FuncoesTexto, RetornarTextoAteSeparador) {
    struct Caso { const char* texto; const char* separador; const char* esperado; };
    const Caso casos[] = {
        {"12,50", ",", "12"},
        {"1250", ",", "1250"},
        {" nome | 3 ", "|", "nome"},
        {"a|b", "||", ""},
        {"", ",", ""},
        {" abc ", "", "abc"},
        {",5", ",", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(retornarTextoAteSeparador(u(c.texto), u(c.separador)), u(c.esperado)) << c.texto;
}

TEST(FuncoesTexto, LinhasDeCupom) {
    // The last argument picks the side: 1 puts the blanks after the text, 0 and 2 put them before
    // it. A text longer than the width is not cut.
    EXPECT_EQ(completarComEspacos(u("ab"), 5, 1), u("ab   "));
    EXPECT_EQ(completarComEspacos(u("ab"), 5, 0), u("   ab"));
    EXPECT_EQ(completarComEspacos(u("ab"), 5, 2), u("   ab"));
    EXPECT_EQ(completarComEspacos(u("abcdef"), 3, 1), u("abcdef"));

    // The gap takes what the two parts leave: 20 less 5 and 5 is ten blanks. When the parts exceed
    // the width, as with 14 and 4 in 10, they are joined with no blank and nothing is cut.
    EXPECT_EQ(montarLinhaComValor(20, u("TOTAL"), u("12,50")), u("TOTAL          12,50"));
    EXPECT_EQ(montarLinhaComValor(20, u("TOTAL"), u("12,50")).size(), 20);
    EXPECT_EQ(montarLinhaComValor(10, u("DESCRICAO LONGA"), u("1,00")), u("DESCRICAO LONGA1,00"));

    // Blanks go in front only, and fewer than half of the free room: "AB" in 6 leaves 4 free and
    // gets 1 blank, in 4 it leaves 2 and gets none.
    EXPECT_EQ(centralizarTexto(40, u("ABCDE")), QString(17, QLatin1Char(' ')) + u("ABCDE"));
    EXPECT_EQ(centralizarTexto(6, u("AB")), u(" AB"));
    EXPECT_EQ(centralizarTexto(4, u("ABCDE")), u("ABCDE"));
    EXPECT_EQ(centralizarTexto(4, u("AB")), u("AB"));  // count 0: no blank
}

TEST(FuncoesTexto, ConverterDataXml) {
    // The time and its offset are ignored, so the day is never shifted to another time zone.
    EXPECT_EQ(converterDataXml(u("2024-03-15")), u("15/03/2024"));
    EXPECT_EQ(converterDataXml(u("2024-03-15T10:20:30-03:00")), u("15/03/2024"));
    EXPECT_EQ(converterDataXml(QString()), QString());
}

// =====================================================================================
// Check digits

TEST(FuncoesDigitos, Modulo11) {
    // Weights run from 2 to 9 from the right and then start again at 2. For "123456789" the sum is
    // 202, the remainder by 11 is 4, and 11 - 4 gives 7. For "261533" the sum is 90, remainder 2,
    // digit 9. Results of 10 or 11 become 1, which is what the remainder 0 and 1 cases show;
    // remainder 10 gives 1 directly.
    struct Caso { const char* digitos; const char* dv; };
    const Caso casos[] = {
        {"261533", "9"},
        {"123456789", "7"},
        {"7", "8"},
        {"30", "2"},
        {"0", "1"},   // remainder 0
        {"6", "1"},   // remainder 1
        {"19", "1"},  // remainder 10
        {"00190500954014481606906809350314337370000000100", "1"},
    };
    for (const auto& c : casos) EXPECT_EQ(calcularDigitoModulo11(u(c.digitos)), u(c.dv)) << c.digitos;
}

// The message quotes just the character that failed, not the whole text; a blank is refused like a
// letter.
TEST(FuncoesDigitos, Modulo11ComCaractereQueNaoEDigitoLancaErroDeConversao) {
    EXPECT_EQ(mensagemLancada([] { calcularDigitoModulo11(u("12a4")); }), u("'a' não é um valor inteiro válido"));
    EXPECT_EQ(mensagemLancada([] { calcularDigitoModulo11(u("12 4")); }), u("' ' não é um valor inteiro válido"));
}

// The second digit depends on the first. For 111444777 the weights 10 down to 2 give 162,
// remainder 8, digit 3; with that 3 appended, 11 down to 2 give 204, remainder 6, digit 5. A zero
// sum yields digit 0 here, while calcularDigitoModulo11 yields 1, so the two are not
// interchangeable.
TEST(FuncoesDigitos, CpfECnpj) {
    struct Caso { const char* base; const char* completo; };
    const Caso casos[] = {
        {"111444777", "11144477735"},
        {"529982247", "52998224725"},
        {"123456789", "12345678909"},
        {"000000000", "00000000000"},
        {"112223330001", "11222333000181"},
        {"115180550001", "11518055000104"},
        {"987654321000", "98765432100060"},
    };
    for (const auto& c : casos) EXPECT_EQ(calcularDigitosCpfCnpj(u(c.base)), u(c.completo)) << c.base;
}

// Bases of 9 or 12 digits are accepted; these have 10, 0, 8, 13 and 11, the last being a number
// that already has its check digits.
TEST(FuncoesDigitos, CpfCnpjDeTamanhoErradoLancaNumeroInvalido) {
    for (const char* base : {"1114447770", "", "11144477", "1122233300011", "11144477735"})
        EXPECT_EQ(mensagemLancada([&] { calcularDigitosCpfCnpj(u(base)); }), u("Número inválido")) << base;
    // Nine characters pass the length test, so the error comes from converting the "x".
    EXPECT_EQ(mensagemLancada([] { calcularDigitosCpfCnpj(u("11144477x")); }),
              u("'x' não é um valor inteiro válido"));
}

// =====================================================================================
// Key filters

TEST(FuncoesTeclas, FiltrosTrocamATeclaNoLugar) {
    // A filter receives the key by reference and rewrites it: unchanged to accept, another
    // character to replace.
    struct Caso { FiltroTecla filtro; QChar entrada; QChar saida; int bips; };
    // A default QChar is the null character, which is how a filter reports a refused key.
    const QChar nada;
    // Ctrl with a letter arrives as that letter's position in the alphabet: V is 22 and C is 3.
    const QChar bs(8), ctrlV(22), ctrlC(3);
    // The two filters that restrict to numbers beep on a refusal, while bloquearTeclaNumero
    // swallows digits silently. Ctrl+V passes filtrarTeclaNumero but not filtrarTeclaDecimal, and
    // the dot becomes a comma in the decimal filter alone.
    const Caso casos[] = {
        {filtrarTeclaDecimal, QLatin1Char('0'), QLatin1Char('0'), 0},
        {filtrarTeclaDecimal, QLatin1Char('9'), QLatin1Char('9'), 0},
        {filtrarTeclaDecimal, QLatin1Char(','), QLatin1Char(','), 0},
        {filtrarTeclaDecimal, QLatin1Char('-'), QLatin1Char('-'), 0},
        {filtrarTeclaDecimal, QLatin1Char('.'), QLatin1Char(','), 0},
        {filtrarTeclaDecimal, bs, bs, 0},
        {filtrarTeclaDecimal, QLatin1Char('a'), nada, 1},
        {filtrarTeclaDecimal, QLatin1Char(' '), nada, 1},
        {filtrarTeclaDecimal, ctrlV, nada, 1},
        {filtrarTeclaDecimal, QChar(u'٣'), nada, 1},  // only 0-9 are digits
        {filtrarTeclaNumero, QLatin1Char('5'), QLatin1Char('5'), 0},
        {filtrarTeclaNumero, bs, bs, 0},
        {filtrarTeclaNumero, ctrlV, ctrlV, 0},
        {filtrarTeclaNumero, ctrlC, nada, 1},
        {filtrarTeclaNumero, QLatin1Char(','), nada, 1},
        {filtrarTeclaNumero, QLatin1Char('.'), nada, 1},
        {filtrarTeclaNumero, QLatin1Char('-'), nada, 1},
        {bloquearTeclaNumero, QLatin1Char('5'), nada, 0},
        {bloquearTeclaNumero, QLatin1Char('a'), QLatin1Char('a'), 0},
        {bloquearTeclaNumero, QLatin1Char('.'), QLatin1Char('.'), 0},
        {bloquearTeclaNumero, bs, bs, 0},
    };
    for (const auto& c : casos) {
        // A new recorder per case starts the beep count at zero.
        ui::RoteiroAtivo roteiro;
        QChar tecla = c.entrada;
        c.filtro(tecla);
        EXPECT_EQ(tecla, c.saida) << int(c.entrada.unicode());
        EXPECT_EQ(roteiro.roteiro().bips, c.bips) << int(c.entrada.unicode());
    }
}

class FuncoesFiltroNaEdicao : public ::testing::Test {
protected:
    ui::RoteiroAtivo roteiro;
    QLineEdit edit;
    // A running count for the whole test, so checks made after several keys expect totals.
    int bips() { return roteiro.roteiro().bips; }
};

TEST_F(FuncoesFiltroNaEdicao, DecimalTrocaPontoPorVirgulaERecusaLetrasComBip) {
    instalarFiltroTecla(&edit, filtrarTeclaDecimal);
    // "a" and "x" are refused, which makes the two beeps. The filter judges one character at a
    // time, not its position, so a minus sign after the digits is accepted.
    QTest::keyClicks(&edit, "12a.5-x");
    EXPECT_EQ(edit.text(), u("12,5-"));
    EXPECT_EQ(bips(), 2);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u("12,5"));
    EXPECT_EQ(bips(), 2);
}

TEST_F(FuncoesFiltroNaEdicao, NumeroAceitaDigitosBackspaceEColar) {
    instalarFiltroTecla(&edit, filtrarTeclaNumero);
    QTest::keyClicks(&edit, "1,2 3");
    EXPECT_EQ(edit.text(), u("123"));
    EXPECT_EQ(bips(), 2);

    // Ctrl+V reaches the filter as character 22, which it lets through, so the edit carries out
    // the paste.
    QGuiApplication::clipboard()->setText(u("45"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), u("12345"));

    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u("1234"));
    EXPECT_EQ(bips(), 2);

    // Ctrl+A selects the whole text (no character for the filter); other
    // Ctrl+letter keys are characters the filter refuses.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), u("1234"));
    EXPECT_EQ(bips(), 2);
    QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(bips(), 3);
}

TEST_F(FuncoesFiltroNaEdicao, TeclasSemCaractereETeclasDeDialogoPassamSemBip) {
    instalarFiltroTecla(&edit, filtrarTeclaNumero);
    QTest::keyClicks(&edit, "12");
    // Home puts the 3 in front, giving "312"; End, Left and Delete then remove the 2. The result
    // proves that the keys without a character did their normal work.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, "3");
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), u("31"));

    // Return must still reach the edit, otherwise a filtered field could not trigger what is tied
    // to Enter.
    QSignalSpy enter(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(bips(), 0);
}

TEST_F(FuncoesFiltroNaEdicao, BloquearNumeroEmComboEditavelNaoBipa) {
    QComboBox combo;
    combo.setEditable(true);
    instalarFiltroTecla(&combo, bloquearTeclaNumero);
    // The keys are sent to the combo itself, and the digits must vanish before its inner editor
    // receives them.
    QTest::keyClicks(&combo, "ad1m2i3n");
    EXPECT_EQ(combo.currentText(), u("admin"));
    EXPECT_EQ(bips(), 0);
}

TEST(FuncoesTeclas, EstadoDaTeclaSemIndicadoresDaPlataformaDaZero) {
    // The tests run on the offscreen platform, which has no keyboard indicators.
    EXPECT_EQ(estadoDaTecla(0x14), 0);
    // Zero is also the answer when the state of a lock key cannot be read, so it does not prove
    // that the key is off.
    EXPECT_EQ(estadoDaTecla(0x90), 0);
    EXPECT_EQ(estadoDaTecla(0x41), 0);  // not a lock key
}

// =====================================================================================
// Numbers

TEST(FuncoesNumeros, ArredondarCasasDecimaisMetadeParaLongeDoZeroNoValorDoDouble) {
    struct Caso { int casas; double valor; double esperado; };
    // Rounding looks at the stored double, so 2.675 gives 2.67. Adding 0.5 and cutting would fail
    // for 0.49999999999999994, since that sum is already 1 as a double. Negative places round to
    // the left of the decimal point: -1 takes 125 to 130 and -2 takes -150 to -200.
    const Caso casos[] = {
        {2, 2.675, 2.67},   // the double lies just below the half
        {2, 0.125, 0.13},   // an exact half goes away from zero
        {2, -0.125, -0.13},
        {2, 1.005, 1.00},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {2, 1.234, 1.23},
        {2, 1.236, 1.24},
        {2, 0.285, 0.28},
        {0, 0.5, 1},
        {0, -0.5, -1},
        {0, 0.49999999999999994, 0},
        {3, 1.0005, 1.0},   // 1.000499999... as a double
        {4, 12.34565, 12.3456},  // 12.345649999... as a double
        {2, 0.0, 0.0},
        {2, 1234567.891, 1234567.89},
        {-1, 125, 130},
        {-2, -150, -200},
    };
    for (const auto& c : casos)
        EXPECT_EQ(arredondarCasasDecimais(c.casas, c.valor), c.esperado) << c.valor << " casas " << c.casas;
}

// The scaled value is read with fifteen digits before the cut. 1.15 times 100 is slightly under
// 115 as a double and a direct cut would lose a cent; at fifteen digits it reads 115. The cut goes
// towards zero on both signs.
TEST(FuncoesNumeros, TruncarCasasDecimaisPassaPorQuinzeDigitosSignificativos) {
    struct Caso { int casas; double valor; double esperado; };
    const Caso casos[] = {
        {2, 0.29, 0.29},    // 28.999999999999998 reads as 29
        {2, 0.57, 0.57},
        {2, 1.15, 1.15},
        {2, 1.999, 1.99},
        {2, -1.999, -1.99},
        {3, 2.0005, 2.0},
        {0, 123.99, 123},
        {0, -123.99, -123},
        {2, 0.0, 0.0},
        {2, 12.0, 12.0},
        // Products below 0,0001 come out in scientific form: the whole part is 0.
        {2, 2.9e-7, 0.0},
        {2, -3e-8, 0.0},
        // From 10^15 up the digits are whole already.
        {2, 1.5e20, 1.5e20},
    };
    for (const auto& c : casos)
        EXPECT_EQ(truncarCasasDecimais(c.casas, c.valor), c.esperado) << c.valor << " casas " << c.casas;
    // Not a number yields zero instead of spreading through later sums.
    EXPECT_EQ(truncarCasasDecimais(2, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(FuncoesNumeros, MascaraDecimalEValorComCasas) {
    // A negative count is treated as zero places, so the mask never ends in a bare dot.
    EXPECT_EQ(montarMascaraDecimal(-1), u("0"));
    EXPECT_EQ(montarMascaraDecimal(0), u("0"));
    EXPECT_EQ(montarMascaraDecimal(1), u("0.0"));
    EXPECT_EQ(montarMascaraDecimal(3), u("0.000"));

    EXPECT_EQ(formatarValorComCasas(2, 1234.5), u("1234,50"));
    EXPECT_EQ(formatarValorComCasas(2, 2.675), u("2,67"));
    EXPECT_EQ(formatarValorComCasas(0, 2.5), u("3"));
    EXPECT_EQ(formatarValorComCasas(0, -2.5), u("-3"));
    EXPECT_EQ(formatarValorComCasas(3, 0.0005), u("0,001"));
    // Negative places mean none here, unlike arredondarCasasDecimais, where -2 would round to
    // hundreds.
    EXPECT_EQ(formatarValorComCasas(-2, 7.4), u("7"));
}

// The digits come from the exact binary value, not from its short printed form: 9.995 is stored
// just below the half and gives 9,99, while the exact half 0.125 goes up to 0,13. A carry can
// lengthen the whole part, as 99.5 becoming 100. The sign is dropped when the rounded result is
// zero, and negative places count as none.
TEST(FuncoesNumeros, FormatarNumeroArredondaOValorExatoDoDouble) {
    struct Caso { double valor; int casas; const char* esperado; };
    const Caso casos[] = {
        {2.675, 2, "2,67"},
        {0.125, 2, "0,13"},
        {-0.125, 2, "-0,13"},
        {1.005, 2, "1,00"},
        {9.995, 2, "9,99"},
        {9.996, 2, "10,00"},
        {99.5, 0, "100"},
        {-1.5, 0, "-2"},
        {0.0, 2, "0,00"},
        {-0.0, 2, "0,00"},
        {-0.001, 2, "0,00"},  // no sign on a zero
        {123.456, 4, "123,4560"},
        {1234567.891, 2, "1234567,89"},
        {0.3, 20, "0,29999999999999998890"},  // exact expansion 0,299999999999999988897...
        {1e20, 0, "100000000000000000000"},
        {1e-300, 2, "0,00"},
        {5e-324, 2, "0,00"},
        {7.4, -3, "7"},
    };
    for (const auto& c : casos) EXPECT_EQ(formatarNumero(c.valor, c.casas), u(c.esperado)) << c.valor;
    // Infinity and not-a-number have no digits to round, so they come out as fixed words.
    EXPECT_EQ(formatarNumero(std::numeric_limits<double>::infinity(), 2), u("INF"));
    EXPECT_EQ(formatarNumero(-std::numeric_limits<double>::infinity(), 2), u("-INF"));
    EXPECT_EQ(formatarNumero(std::numeric_limits<double>::quiet_NaN(), 2), u("NAN"));
}

// The mask is written with a comma for thousands and a dot for decimals, and the output swaps them
// to the Brazilian form. A 0 forces a digit and a # shows one only if needed, so 0.5 under "#.##"
// loses its leading zero and 0 under "#" vanishes.
TEST(FuncoesNumeros, FormatarFloatComAsMascarasDoSistema) {
    struct Caso { double valor; const char* mascara; const char* esperado; };
    // Semicolons split the mask into positive, negative and zero sections. The negative section
    // supplies its own sign, hence "(5,00)" without a minus. If it is empty the first section is
    // used with a minus. The zero section is chosen after rounding: 0.001 at two places counts as
    // zero. Quoted text is copied as it stands, and digits beyond the mask's width are kept, as
    // 1234 under "00".
    const Caso casos[] = {
        {2.675, "0.00", "2,67"},
        {0.125, "0.00", "0,13"},
        {-0.125, "0.00", "-0,13"},
        {12.5, "0.000", "12,500"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {123456, "#,##0", "123.456"},
        {1000000, "###,##0", "1.000.000"},
        {999.996, "#,##0.00", "1.000,00"},
        {0.5, "#,##0.00", "0,50"},
        {1.5, "0", "2"},
        {-0.4, "0", "0"},
        {5, "000", "005"},
        {1234, "00", "1234"},
        {1.5, "0.##", "1,5"},
        {1, "0.##", "1"},
        {1.005, "0.##", "1"},
        {0.5, "#.##", ",5"},
        {0, "#", ""},
        {12.3, "R$ #,##0.00", "R$ 12,30"},
        {12.3, "0.00 'kg'", "12,30 kg"},
        {12.3, "\"Total: \"0.00", "Total: 12,30"},
        {-5, "0.00;(0.00)", "(5,00)"},
        {5, "0.00;(0.00)", "5,00"},
        {0, "0.00;-0.00;'zero'", "zero"},
        {0.001, "0.00;;'zero'", "zero"},
        {-5, "0.00;;'zero'", "-5,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatarFloat(c.valor, u(c.mascara)), u(c.esperado)) << c.valor << " " << c.mascara;
    // Without a mask the result is the general format, with as many decimals as the value needs.
    EXPECT_EQ(formatarFloat(1.5, QString()), u("1,5"));
}

TEST(FuncoesNumeros, TextoParaFloatComAsConfiguracoesBrasileiras) {
    struct Caso { const char* texto; double valor; };
    // Dots are accepted between full groups of three digits, so "1.234.567" is valid while "1.5"
    // and "12.34,5" in the refused list are not. Blanks are tolerated at the ends but not inside.
    // One side of the comma may be missing, but not both.
    const Caso validos[] = {
        {"1234,56", 1234.56}, {"1.234,56", 1234.56}, {"12,5", 12.5}, {" -12,5 ", -12.5},
        {"+3", 3}, {",5", 0.5}, {"12,", 12}, {"1.234.567", 1234567}, {"0", 0},
        {"1,5E3", 1500}, {"1E-5", 1e-5}, {"2,5e+2", 250}, {"0,1", 0.1},
    };
    for (const auto& c : validos) {
        // ok starts with the opposite of the expected value, here and in the refused cases, so a
        // call that leaves it unset is noticed.
        bool ok = false;
        EXPECT_EQ(textoParaFloat(u(c.texto), &ok), c.valor) << c.texto;
        EXPECT_TRUE(ok) << c.texto;
    }
    for (const char* texto : {"", " ", "abc", "1.5", "12.34,5", "1,2,3", "1.2345", ".123", "1..234",
                              "-", ",", "1e", "12a", "1 234", "1E999", "R$ 1,00"}) {
        bool ok = true;
        // A refused text returns 0, the same as a valid "0", so ok is what tells them apart.
        // "1E999" is refused because it overflows a double.
        EXPECT_EQ(textoParaFloat(u(texto), &ok), 0.0) << texto;
        EXPECT_FALSE(ok) << texto;
    }
    EXPECT_EQ(textoParaFloat(u("7,25")), 7.25);  // ok is optional
}

TEST(FuncoesNumeros, FloatParaTextoFormatoGeralDeQuinzeDigitos) {
    struct Caso { double valor; const char* texto; };
    // Fifteen digits hide binary noise, so 0.1 + 0.2 reads "0,3". The scientific form starts at
    // 1E15 and below 0,0001; 123456789012345 has exactly fifteen digits and stays plain.
    const Caso casos[] = {
        {0, "0"}, {-0.0, "0"}, {1.5, "1,5"}, {-2.25, "-2,25"}, {100, "100"}, {0.1, "0,1"},
        {0.1 + 0.2, "0,3"}, {1.0 / 3, "0,333333333333333"}, {2.0 / 3, "0,666666666666667"},
        {123456789012345, "123456789012345"}, {1e15, "1E15"}, {-1.5e20, "-1,5E20"},
        {0.0001, "0,0001"}, {1e-5, "1E-5"}, {1.5e-7, "1,5E-7"}, {28.999999999999996, "29"},
    };
    for (const auto& c : casos) EXPECT_EQ(floatParaTexto(c.valor), u(c.texto)) << c.texto;
    // The text must read back as the same double. That holds for values of up to fifteen
    // significant digits such as these; 1.0 / 3 is cut and would not return.
    for (double v : {1234.56, -0.001, 1e-5, 987654.321, 1.5e20}) {
        bool ok = false;
        EXPECT_EQ(textoParaFloat(floatParaTexto(v), &ok), v);
        EXPECT_TRUE(ok);
    }
}

TEST(FuncoesNumeros, FormatarCampoNumerico) {
    // Two results are checked: the formatted text that is returned and what is left in the edit.
    struct Caso { const char* texto; int casas; bool zerar; const char* retorno; const char* textoFinal; };
    // The edit is rewritten to "0" when it is blank, or negative with zerar on; otherwise the
    // typed text stays, even for "abc", which returns zero. Rounding works on the typed digits, so
    // "2,675" gives "2,68", where formatarValorComCasas gives "2,67" for the double 2.675.
    const Caso casos[] = {
        {"-5,5", 2, true, "0,00", "0"},
        {"-5,5", 2, false, "-5,50", "-5,5"},
        {"", 2, false, "0,00", "0"},
        {"   ", 3, true, "0,000", "0"},
        {"abc", 2, false, "0,00", "abc"},
        {"abc", 2, true, "0,00", "abc"},
        {"1.234,567", 2, false, "1234,57", "1.234,567"},
        {"2,5", 0, false, "3", "2,5"},
        {"2,25", 1, false, "2,3", "2,25"},
        {"1,23456", 4, false, "1,2346", "1,23456"},
        {"1,2345", 5, false, "1,23450", "1,2345"},
        {"1,5", 6, false, "1,500000", "1,5"},
        {"1,5", 7, false, "1,50", "1,5"},  // any other casas: two
        {"0,125", 2, false, "0,13", "0,125"},
        // ties rounded on the typed digits, halves away from zero on both signs
        {"2,675", 2, false, "2,68", "2,675"},
        {"-2,675", 2, false, "-2,68", "-2,675"},
        {"1,005", 2, true, "1,01", "1,005"},
        {"0,145", 2, false, "0,15", "0,145"},
        {"-0,145", 2, false, "-0,15", "-0,145"},
        {"1,0005", 3, true, "1,001", "1,0005"},
        {"-1,0005", 3, false, "-1,001", "-1,0005"},
        {"8,12345", 4, false, "8,1235", "8,12345"},
        {"-8,12345", 4, false, "-8,1235", "-8,12345"},
        {"1.234,565", 2, false, "1234,57", "1.234,565"},
    };
    for (const auto& c : casos) {
        QLineEdit edit;
        edit.setText(u(c.texto));
        EXPECT_EQ(formatarCampoNumerico(&edit, c.casas, c.zerar), u(c.retorno)) << c.texto << " " << c.casas;
        EXPECT_EQ(edit.text(), u(c.textoFinal)) << c.texto << " " << c.casas;
    }
}

TEST(FuncoesNumeros, ValorPorExtenso) {
    struct Caso { const char* valor; const char* extenso; };
    // One is HUM before MIL, MILHAO and REAL, but UM in cents and at the end of a larger amount.
    // DE comes before REAIS when nothing follows the millions, so 1500000 goes without it. The
    // plural MILHOES appears for 2 but not for 21. Groups are joined without E, as in "CEM MIL
    // CEM", and zero gives an empty text.
    const Caso casos[] = {
        {"1234.56", "HUM MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"},
        {"1.00", "HUM REAL"},
        {"1.99", "HUM REAL E NOVENTA E NOVE CENTAVOS"},
        {"100.00", "CEM REAIS"},
        {"0.50", "CINQUENTA CENTAVOS"},
        {"0.01", "UM CENTAVO"},
        {"1001.00", "HUM MIL UM REAIS"},
        {"1000000.00", "HUM MILHAO DE REAIS"},
        {"1500000.00", "HUM MILHAO QUINHENTOS MIL REAIS"},
        {"21000000.00", "VINTE E UM MILHAO DE REAIS"},
        {"2", "DOIS REAIS"},
        {"1000", "HUM MIL REAIS"},
        {"110", "CENTO E DEZ REAIS"},
        {"215.15", "DUZENTOS E QUINZE REAIS E QUINZE CENTAVOS"},
        {"0.10", "DEZ CENTAVOS"},
        {"0.05", "CINCO CENTAVOS"},
        {"0.21", "VINTE E UM CENTAVOS"},
        {"2000000.5", "DOIS MILHOES DE REAIS E CINQUENTA CENTAVOS"},
        {"1000.5", "HUM MIL REAIS E CINQUENTA CENTAVOS"},
        {"100100", "CEM MIL CEM REAIS"},
        {"999999999.99", "NOVECENTOS E NOVENTA E NOVE MILHOES NOVECENTOS E NOVENTA E NOVE MIL "
                       "NOVECENTOS E NOVENTA E NOVE REAIS E NOVENTA E NOVE CENTAVOS"},
        {"0", ""},
    };
    // The parsed amount is dereferenced unchecked, so the texts in the table must be valid for
    // Currency::deTexto, with a dot as the decimal mark.
    for (const auto& c : casos)
        EXPECT_EQ(valorPorExtenso(*Currency::deTexto(QString::fromLatin1(c.valor))), u(c.extenso)) << c.valor;
}

TEST(FuncoesNumeros, ValorPorExtensoLeOTextoDeDozeCaracteres) {
    // The raw integer counts ten-thousandths: 12345600 is 1234,56. The text is padded on the left
    // to twelve characters, the fixed layout that the reading side relies on.
    EXPECT_EQ(montarTextoExtenso(Currency::deBruto(12345600)), u("     1234,56"));
    EXPECT_EQ(montarTextoExtenso(Currency::deBruto(5000)), u("        0,50"));
    // The amount rounds on its exact decimal: 2,675 is 2,68.
    EXPECT_EQ(montarTextoExtenso(Currency::deBruto(26750)), u("        2,68"));
    EXPECT_EQ(valorPorExtenso(u("     1234,56")),
              u("HUM MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"));
    EXPECT_EQ(valorPorExtenso(u("        1,00")), u("HUM REAL"));
}

TEST(FuncoesNumeros, ValorPorExtensoRecusaOQueNaoConsegueLer) {
    // From a billion up the amount does not fit the twelve characters.
    EXPECT_EQ(mensagemLancada([] { valorPorExtenso(Currency::deBruto(1000000000LL * Currency::ESCALA)); }),
              u("Valor inválido para escrever por extenso: '1000000000,00'"));
    // Seven characters without the leading blanks are refused, although the amount itself is
    // readable.
    EXPECT_FALSE(mensagemLancada([] { valorPorExtenso(u("1234,56")); }).isEmpty());
    EXPECT_TRUE(mensagemLancada([] { valorPorExtenso(u("     12a4,56")); }).endsWith(u("não é um valor inteiro válido")));
    // Which text is quoted depends on the whole part: with 0 just the cents are named, with 12 the
    // entire amount is.
    EXPECT_EQ(mensagemLancada([] { valorPorExtenso(u("        0,5x")); }), u("'5x' não é um valor inteiro válido"));
    EXPECT_EQ(mensagemLancada([] { valorPorExtenso(u("       12,5x")); }), u("'12,5x' não é um valor numérico válido"));
}

// =====================================================================================
// String grids

class FuncoesGrid : public ::testing::Test {
protected:
    // Row 0 plays the title row, which is an ordinary table row here and not a Qt header.
    QTableWidget grid{5, 3};
    void SetUp() override {
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.columnCount(); ++c) {
                auto* item = new QTableWidgetItem(QStringLiteral("L%1C%2").arg(r).arg(c));
                // The hidden number encodes the origin of the cell, so a test can tell a moved
                // cell from one whose text alone was copied. The grid takes ownership of the item.
                item->setData(Qt::UserRole, r * 10 + c);
                grid.setItem(r, c, item);
            }
    }
    // A missing item reads as an empty text, so tests that need the cell to be really gone check
    // for nullptr separately.
    QString texto(int r, int c) const { return grid.item(r, c) ? grid.item(r, c)->text() : QString(); }
    QStringList coluna0() const {
        QStringList l;
        for (int r = 0; r < grid.rowCount(); ++r) l << texto(r, 0);
        return l;
    }
};

TEST_F(FuncoesGrid, LimparGridDeixaOTituloEUmaLinhaVazia) {
    limparGrid(&grid);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(texto(0, 0), u("L0C0"));
    EXPECT_EQ(texto(0, 2), u("L0C2"));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.item(1, c), nullptr);

    // With the title alone, the grid has to grow, as the result is two rows in both directions.
    grid.setRowCount(1);
    limparGrid(&grid);
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(FuncoesGrid, ExcluirLinhaSobeAsDeBaixoEEsvaziaAUltima) {
    // Without the reduction the grid keeps its five rows: rows 3 and 4 move up one place and the
    // last row is left without items.
    excluirLinhaGrid(&grid, 2, false);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(coluna0(), (QStringList{u("L0C0"), u("L1C0"), u("L3C0"), u("L4C0"), u("")}));
    EXPECT_EQ(texto(2, 2), u("L3C2"));
    EXPECT_EQ(grid.item(2, 1)->data(Qt::UserRole).toInt(), 31);  // the whole cell moves
    EXPECT_EQ(grid.item(4, 1), nullptr);
}

TEST_F(FuncoesGrid, ExcluirLinhaComReducao) {
    excluirLinhaGrid(&grid, 1, true);
    EXPECT_EQ(coluna0(), (QStringList{u("L0C0"), u("L2C0"), u("L3C0"), u("L4C0")}));
    // One row is already gone, so index 3 is now the last one and there is nothing below to move
    // up.
    excluirLinhaGrid(&grid, 3, true);  // the last row
    EXPECT_EQ(coluna0(), (QStringList{u("L0C0"), u("L2C0"), u("L3C0")}));
}

TEST_F(FuncoesGrid, ExcluirLinhaForaDoGridNaoMexeEmNada) {
    const QStringList antes = coluna0();
    // Index 5 equals the row count and is the first one past the end; with -1 it covers both
    // limits.
    excluirLinhaGrid(&grid, 5, true);
    excluirLinhaGrid(&grid, -1, true);
    EXPECT_EQ(coluna0(), antes);
}

// Alignment 0 is left, 1 centre and 2 right, with a margin of 2 at the sides. Halves are taken
// separately: height 30 and text 13 give 15 - 6 = 9, so y is 29, whereas half of the difference
// would give 28. A text larger than the cell gets a position before its edge; it is not clamped.
TEST(FuncoesGridAlinhamento, PosicaoDoTextoNaCelula) {
    struct Caso { QRect rect; int largura, altura, alinhamento; QPoint esperado; };
    const Caso casos[] = {
        {QRect(10, 20, 100, 30), 40, 13, 0, QPoint(12, 29)},
        {QRect(10, 20, 100, 30), 40, 13, 1, QPoint(40, 29)},
        {QRect(10, 20, 100, 30), 40, 13, 2, QPoint(68, 29)},
        {QRect(10, 20, 101, 31), 41, 14, 1, QPoint(40, 28)},
        {QRect(0, 0, 20, 10), 41, 13, 1, QPoint(-10, -1)},
        {QRect(0, 0, 20, 10), 41, 13, 2, QPoint(-23, -1)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(posicaoTextoCelula(c.rect, c.largura, c.altura, c.alinhamento), c.esperado)
            << c.alinhamento << " " << c.largura;
}

TEST(FuncoesGridAlinhamento, CelulasFixasVemDasPropriedadesDoGrid) {
    QTableWidget grid(4, 4);
    // Without the properties, row 0 is fixed and no column is. Setting them replaces both
    // defaults, so the title row can stop being fixed.
    EXPECT_TRUE(celulaFixa(&grid, 0, 2));
    EXPECT_FALSE(celulaFixa(&grid, 1, 0));
    grid.setProperty("linhasFixas", 0);
    grid.setProperty("colunasFixas", 1);
    EXPECT_FALSE(celulaFixa(&grid, 0, 2));
    EXPECT_TRUE(celulaFixa(&grid, 2, 0));
}

TEST(FuncoesGridAlinhamento, AlinharTextoCelulaSoDesenhaDentroDoRetanguloEForaDasFixas) {
    QTableWidget grid(3, 2);
    grid.setItem(0, 0, new QTableWidgetItem(u("TITULO")));
    // Wider than the 60 pixel cell on purpose, so that drawing without a clip would leave marks
    // outside it.
    grid.setItem(1, 0, new QTableWidgetItem(u("UM TEXTO BEM MAIS LARGO QUE A CELULA")));
    QImage imagem(200, 60, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    const QRect celula(20, 10, 60, 30);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&imagem);
        // The return value tells whether the cell was drawn: row 0 is fixed and is left to the
        // caller, row 1 is drawn.
        EXPECT_FALSE(alinharTextoCelula(&grid, &painter, celula, 0, 0, false, 0));
        EXPECT_TRUE(alinharTextoCelula(&grid, &painter, celula, 1, 0, false, 0));
    }
    int dentro = 0, fora = 0;
    // Each pixel that is no longer white is counted on its side of the cell border. Some inside
    // prove the text was drawn, none outside prove the clip, without depending on the font.
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (imagem.pixel(x, y) != qRgb(255, 255, 255)) ++(celula.contains(x, y) ? dentro : fora);
    EXPECT_GT(dentro, 0);
    EXPECT_EQ(fora, 0);

    QPainter outro(&imagem);
    EXPECT_TRUE(alinharTextoCelula(&grid, &outro, celula, 0, 1, true, 0));  // forced on the title row
}

} // namespace

} // namespace arquivo_FuncoesTest
