#pragma once
// The Banese card module: one-line questions in Bcard/Req, status and answers
// in Bcard/Resp. Its answer carries the voucher as 40-character slices, which
// are turned into TEF Dial voucher lines for the voucher printing.

#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the Banese conversion and card read of the sale screen: its
// numeroDaNota and the number the next stored sale takes
// (getNumeroNotaFiscal). Unset: empty.
struct TNotaTef {
    std::function<QString()> numeroDaNota;
    std::function<QString()> proximoNumero;
};
// Installs the source; returns the one before.
TNotaTef definirNotaTef(TNotaTef nota);
const TNotaTef& notaTef();

// The question line of a payment: "SP0001TTTTC" and the amount in 12 digits
// of cents (1234,5 gives 000000123450), at the cent on the exact decimal.
QString perguntaPagamentoBanese(Currency valor);

// The module's answer line read by its table, by position: the return code
// (characters 19-20, two ASCII digits) always; an approval ("00") carries
// the voucher length (21-24, four ASCII digits) and that many characters of
// voucher text from character 25, whole 40-character slices and nothing
// past them; a refusal carries its message from character 25. The question
// names nothing the answer returns (the payment question is an amount, the
// others a letter), so no field of it can be compared with the question.
struct RespostaBanese {
    QString codigo;
    int tamanho = 0;       // of an approval
    QString texto;         // the voucher text of an approval, the message of a refusal
    QString falha;         // why the line cannot be read; empty when it can
    bool aprovada() const { return falha.isEmpty() && codigo == QLatin1String("00"); }
};
RespostaBanese lerRespostaBanese(const QString& linhaResposta);

// The voucher of an answer line as TEF Dial lines: for a payment the
// network, the slice count, NSU, instalments and kind when a slice names
// them, the slices (the eleventh from the end with the sale number after its
// 34th character) and two empty 029 lines, all twice; for an administrative
// answer only the slices, twice. A line lerRespostaBanese cannot read, or a
// refusal, throws Excecao with why.
QStringList converterRespostaBanese(const QString& linhaResposta, const QString& numeroDaNota, bool administrativa);
