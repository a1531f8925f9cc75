#pragma once
// The Banese card module: one-line questions in Bcard/Req, status and answers
// in Bcard/Resp. Its answer carries the voucher as 40-character slices, which
// are turned into TEF Dial voucher lines for the voucher printing.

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
// (1234,5 gives 000000123450).
QString perguntaPagamentoBanese(const QString& valorTexto);

// The voucher of an answer line as TEF Dial lines: for a payment the
// network, the slice count, NSU, instalments and kind when a slice names
// them, the slices (the eleventh from the end with the sale number after its
// 34th character) and two empty 029 lines, all twice; for an administrative
// answer only the slices, twice. A length that is not a number throws Excecao.
QStringList converterRespostaBanese(const QString& linhaResposta, const QString& numeroDaNota, bool administrativa);
