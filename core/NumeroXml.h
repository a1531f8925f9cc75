#pragma once
// Numbers read from an NF-e XML, checked where they are read: a quantity,
// a value or a total is a finite decimal in the form the XML writes them
// (digits, a decimal point; a comma is taken too), never negative and of at
// most 15 integer digits; the note number is a whole number from 1 to
// 999999999. Anything else is refused with a message naming the field.

#include "platform/Excecao.h"

#include <QString>

// A number of the XML refused: the message names the field and the value.
class ErroNumeroXml : public Excecao {
public:
    using Excecao::Excecao;
};

// The text as read (trimmed) when it is such a decimal, or empty when it is
// empty; throws ErroNumeroXml naming `campo` otherwise.
QString decimalDoXml(const QString& valor, const QString& campo);
// The same, as a number (empty reads as 0).
double numeroDoXml(const QString& valor, const QString& campo);
// The note number (nNF); throws ErroNumeroXml naming the field when it is not one.
int numeroDaNotaDoXml(const QString& valor, const QString& campo = QStringLiteral("nNF"));
