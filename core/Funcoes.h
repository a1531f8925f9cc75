#pragma once
// Free routines every screen uses: text clean-ups, check digits, key filters
// for edits, receipt-line helpers, the amount in words, the two rounding
// routines of this unit, number formatting with the Brazilian settings and
// string-grid helpers. None of them keeps state.
//
// Numbers and texts always use the Brazilian settings, whatever the machine:
// decimal comma, "." as thousands separator, no thousands separator in the
// plain masks ("0.00").

#include <QChar>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include "platform/money/Currency.h"

class QKeyEvent;
class QLineEdit;
class QPainter;
class QTableWidget;
class QWidget;

// --- text ------------------------------------------------------------------

// Copy without the accents of the Latin-1 letters (À-Ü, à-ü but Å, Æ, Ø, Ý,
// ß, ÿ...) and with "&", "<" and ">" turned into blanks.
QString RetiraAcento(const QString& texto);
// Deletes the second blank of every pair met on one walk from the start (a run
// of n blanks keeps ceil(n/2)), then trims blanks and control characters.
QString TiraEspacoDuplo(const QString& texto);
// Latin-1 case change by code: 97-122 and 224-253 lose 32; 65-90 and 192-221 gain 32.
QChar converterParaMaiuscula(QChar c);
QChar converterParaMinuscula(QChar c);
// Proper case for names: "maria da silva" -> "Maria da Silva".
QString formatarNomeProprio(const QString& texto);
QString retornarSomenteNumeros(const QString& texto);          // digits 0-9
QString retornarSomenteNumerosVirgula(const QString& texto);   // digits and ","
QString retornarSomenteNumerosDecimais(const QString& texto);  // digits, "," and "."
// Deletes every occurrence of parte, again and again until none is left.
QString removerTexto(const QString& texto, const QString& parte);
QString trocarPontoPorVirgula(const QString& texto);
// Field n (from 1) of the text split at a one-character separator, trimmed.
QString pegaCampoDelimitado(const QString& texto, const QString& separador, int n);
// What comes before the first one-character separator (all of it when absent), trimmed.
QString retornarTextoAteSeparador(const QString& texto, const QString& separador);
// Pads with blanks up to largura: after the text when lado is 1, before it otherwise.
QString completarComEspacos(const QString& texto, int largura, int lado);
// Receipt line: the label, blanks, and the value flush right at largura.
QString montarLinhaComValor(int largura, const QString& rotulo, const QString& valor);
// The text preceded by (largura div 2) - (length div 2) - 1 blanks.
QString centralizarTexto(int largura, const QString& texto);
// "2024-03-15" -> "15/03/2024"; empty stays empty.
QString converterDataXml(const QString& data);

// --- check digits ------------------------------------------------------------

// Modulo-11 digit with weights 2..9 from the right; "1" for remainders 0, 1
// and 10. A non-digit throws Excecao with the conversion message.
QString calcularDigitoModulo11(const QString& digitos);
// The base (9 digits: CPF, 12 digits: CNPJ) followed by its two check digits.
// Any other length throws Excecao("Número inválido").
QString calcularDigitosCpfCnpj(const QString& base);

// --- key filters ---------------------------------------------------------------
// They change the typed character in place; QChar() means the key is
// cancelled. Backspace arrives as QChar(8), Ctrl+V as QChar(22).

void filtrarTeclaDecimal(QChar& tecla);   // digits , - . backspace; "." becomes ","
void filtrarTeclaNumero(QChar& tecla);    // digits, backspace, Ctrl+V
void bloquearTeclaNumero(QChar& tecla);   // cancels digits, silently

using FiltroTecla = void (*)(QChar& tecla);

// The character a key press hands to a key-press handler: Enter 13, Esc 27,
// Backspace 8, Ctrl+letter its control character; QChar() for keys that type
// nothing (arrows, function keys, Alt combinations).
QChar caractereDigitado(const QKeyEvent& k);

// Event filter that runs a key filter on the key presses of a widget (an edit
// or an editable combo). Keys that type no character (arrows, Delete, F keys,
// shortcuts with Alt) and the dialog keys Enter, Tab and Esc are left to the
// widget and its form; Backspace and Ctrl+letter are filtered as their control
// characters (Ctrl+V is 22).
class FiltroTeclaEvento : public QObject {
public:
    FiltroTeclaEvento(FiltroTecla filtro, QObject* pai = nullptr);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    FiltroTecla filtro_;
    bool repassando_ = false;
};
// Installs a FiltroTeclaEvento owned by the widget and returns it.
FiltroTeclaEvento* instalarFiltroTecla(QWidget* widget, FiltroTecla filtro);

// Toggle bit of a lock key by its Windows virtual-key code: Caps Lock (0x14),
// Num Lock (0x90) and Scroll Lock (0x91) are read from the keyboard indicators
// on X11. Any other key, and every key where the platform cannot tell
// (Wayland, offscreen), gives 0.
int estadoDaTecla(int codigoVirtual);

// --- numbers -------------------------------------------------------------------

// Halves away from zero on the double's value, computed in x87 extended
// precision: 2.675 -> 2.67 (its double lies below the half), 0.125 -> 0.13.
double arredondarCasasDecimais(int casas, double valor);
// Toward zero, after the product by 10^casas is rounded to 15 significant
// digits: 0.29 at 2 decimals stays 0.29.
double truncarCasasDecimais(int casas, double valor);
// "0" for casas <= 0, else "0." followed by casas zeros.
QString montarMascaraDecimal(int casas);
// The value written with the mask of montarMascaraDecimal(casas).
QString formatarValorComCasas(int casas, double valor);
// Mask formatting core: the exact value of the double rounded to casas
// decimals with halves away from zero, decimal comma, no thousands separator,
// no sign on a result of zero. formatarNumero(2.675, 2) == "2,67".
QString formatarNumero(double valor, int casas);
// Normalises a numeric edit ("0" when blank; "0" when negative and
// zerarNegativo) and returns its value formatted with casas decimals (0, 1,
// 3, 4, 5 or 6; any other casas gives 2). The edit keeps its own text.
QString formatarCampoNumerico(QLineEdit* edit, int casas, bool zerarNegativo);

// Mask formatting with the Brazilian settings: '0' digit, '#' optional digit,
// ',' anywhere in the digits groups thousands with ".", '.' is the decimal
// point (written ","). Up to three sections "positive;negative;zero", and
// literal text (plain or quoted) before and after the digits. An empty mask
// gives floatParaTexto. Scientific masks are not supported.
QString formatarFloat(double valor, const QString& mascara);
// Reads "1234,56", "1.234,56", "-12,5", ",5", "1,5E3" (blanks around are
// ignored). A "." only counts as a thousands separator between groups of three
// digits. Returns 0 and sets *ok to false when the text is not a number.
double textoParaFloat(const QString& texto, bool* ok = nullptr);
// General format: 15 significant digits, decimal comma, no trailing zeros,
// scientific ("1,5E20", "1E-5") below 0,0001 or beyond 15 integer digits.
QString floatParaTexto(double valor);

// Amount in words from the 12-character text of an amount ("     1234,56"):
// "HUM MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS".
// Throws Excecao on a text of another length or with unreadable digits.
QString valorPorExtenso(const QString& doze);
// The 12-character text valorPorExtenso reads: the amount at two decimals
// (halves away from zero on the exact decimal), right-aligned.
QString montarTextoExtenso(Currency valor);
// Same as valorPorExtenso(montarTextoExtenso(valor)).
QString valorPorExtenso(Currency valor);

// --- string grids ----------------------------------------------------------------
// A string grid is a QTableWidget whose row 0 holds the titles. The number of
// fixed rows and columns (not drawn by alinharTextoCelula unless forced) comes
// from the grid's "linhasFixas" and "colunasFixas" properties: 1 and 0 when unset.

// Empties every row but the title row, sets the row count to 2 and repaints.
void limparGrid(QTableWidget* grid);
// Moves the rows below linha up by one and empties the last row; with reduzir
// the row count drops by one. A row outside the grid changes nothing.
void excluirLinhaGrid(QTableWidget* grid, int linha, bool reduzir);

// Top-left corner of a cell text in rect: x at left + 2 (alinhamento 0), centred
// (1) or at right - width - 2 (2); y centred. Halves are truncated.
QPoint posicaoTextoCelula(const QRect& rect, int larguraTexto, int alturaTexto, int alinhamento);
// Whether (linha, coluna) is in the grid's fixed rows or columns.
bool celulaFixa(const QTableWidget* grid, int linha, int coluna);
// Draws the text of the cell at posicaoTextoCelula, clipped to rect, with the
// grid's font and text colour. Cells in the fixed rows and columns are drawn
// only when forcar is set. Returns whether it drew. The background is the
// caller's (DelegadoAlinhamentoCelula paints it).
bool alinharTextoCelula(QTableWidget* grid, QPainter* painter, const QRect& rect, int linha,
                        int alinhamento, bool forcar, int coluna);

// Text to a 32-bit integer as the platform reads it: blanks before, an
// optional sign, digits and nothing else; anything else, or a number out of
// range, raises "'x' não é um valor inteiro válido".
int textoParaInteiro(const QString& texto);
