#pragma once
#include "platform/money/Currency.h"

#include <QString>

#include <optional>

class QWidget;

// The whole numbers the operator types in the sale's questions (a comanda to
// release, the line of the sale to cancel or re-price, a lot's line), read by
// one rule: blanks around, then digits only — no sign, no mark, no letter —
// at most nine of them and above zero. Nothing is taken from part of what was
// typed ("12a" is not 12, "-2" is not 2, "1,2,3" is not 123).
struct TNumeroDigitado {
    bool vazio = false;        // only blanks were typed
    std::optional<int> numero; // the number, when it is one
    QString recusa;            // why it was not taken, in the operator's words
};

// `oQue` names the number in the message: "um número de comanda".
// `brancosEntreAlgarismos`: the blanks between the digits are dropped too
// (a field whose number is read without its blanks, "1 2 3" as 123); the
// message still shows the text as typed.
TNumeroDigitado lerNumeroDigitado(const QString& digitado, const QString& oQue, bool brancosEntreAlgarismos = false);

// Asks with the platform's input box until the answer is such a number; an
// answer that is not is told (why, with the text as typed) and proposed
// again to be corrected. Empty when the operator cancels or leaves the
// answer blank.
std::optional<int> perguntarNumero(const QString& titulo, const QString& rotulo, const QString& oQue,
                                   QWidget* pai = nullptr);

// A percentage the operator types (a commission's rate, a pre-sale's
// markup), read with the screen's marks for amounts (decimal::moedaDigitada:
// "7,5", "13,495"), at zero or above. Blanks only is `vazio`; anything else
// that is not such a number has `recusa`, naming it by `oQue` ("uma
// alíquota de comissão").
struct TPercentualDigitado {
    bool vazio = false;
    std::optional<Currency> valor;
    QString recusa;
};
TPercentualDigitado lerPercentualDigitado(const QString& digitado, const QString& oQue);

// A quantity or a price the operator types, read with the screen's marks for
// amounts ("2,5", "1.234,5678", exactly, every decimal kept), at zero or
// above. `numero` is the number written back exactly (decimal::numeroDigitado:
// "1234,5678"); blanks only is `vazio`; anything else has `recusa`, with the
// text as typed and naming it by `oQue` ("uma quantidade").
struct TDecimalDigitado {
    bool vazio = false;
    std::optional<QString> numero;
    QString recusa;
};
TDecimalDigitado lerDecimalDigitado(const QString& digitado, const QString& oQue);
