#pragma once
#include <QString>

// The launch number as the operator typed it, in the form this system stores
// a launch's number (six digits, zeros before): "13", " 13 " and "013" name
// the launch 000013. Six characters or more are kept as typed: "0000013" is
// another launch's number (a card receivable's zero before the sale's), and
// "1000000" a number past the six digits. Blanks around go; a text that is
// not ASCII digits only is kept as typed (trimmed). Every look-up of a launch
// by a typed number takes it: the order's cancellation, the issued-orders
// list and the order's reprint.
QString numeroDoLancamentoDigitado(const QString& digitado);
