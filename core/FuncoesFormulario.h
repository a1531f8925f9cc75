#pragma once
// Form helpers of the shared utility unit: clearing a tab and the checks of
// required fields.
//
// Only the widgets placed directly on the given container are considered, in
// the order they were created. The kinds recognised:
//   edit         QLineEdit without an input mask
//   masked edit  QLineEdit with an input mask (the date mask "99/99/9999")
//   memo         QTextEdit or QPlainTextEdit
//   combo box    QComboBox
//   list box     QListWidget (a check list is a QListWidget with checkable items)

#include <QColor>

class QWidget;

// Name of the dynamic property that marks a widget as a required field.
inline constexpr char PROPRIEDADE_OBRIGATORIO[] = "obrigatorio";

// Marks (or unmarks) the widget as a required field.
void marcarObrigatorio(QWidget* widget, bool obrigatorio = true);
bool eObrigatorio(const QWidget* widget);

// Frees a form held in a global reference. A form still showing (the reset
// came from one of its own handlers) is hidden and goes once its loop ends.
void liberarFormulario(QWidget* formulario);

// Background of an empty required field (the colour value 10135288).
inline QColor corCampoObrigatorioVazio() { return QColor(0xF8, 0xA7, 0x9A); }

// Empties the edits, masked edits and memos, leaves combo and list boxes with
// no item selected, unchecks radio buttons and check boxes and clears the
// picture of the labels that show one.
void limparCamposDaAba(QWidget* aba);

// The first required edit, masked edit, memo or combo box with an empty text,
// or required list box with no item selected, gets "Você não preencheu os
// campos obrigatórios!" and the focus; the answer is then false. True when
// every required field is filled. A masked edit holds its literals, so it is
// never empty here.
bool verificarCamposObrigatorios(QWidget* container);

// The recipient panel's check before an NF-e is completed, with Enter-as-Tab
// off meanwhile. Every empty required edit and masked edit (empty or the
// empty date mask) is coloured light red, filled ones get the window colour;
// an empty memo, combo box (coloured too) or list box stops the walk. Any gap
// shows one warning and the answer is false.
bool verificarCamposObrigatoriosNota(QWidget* painel);
