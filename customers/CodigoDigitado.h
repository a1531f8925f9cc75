#pragma once
#include <QString>

#include <optional>

// A customer's or seller's code as the operator types it on the customer
// screens: the number it is, blanks around it and zeros before it gone
// (" 012 " is 12). A text that is no code — a sign ("+12", "-12"), a letter,
// a blank or a mark inside ("1 2", "12,0"), more digits than a code holds —
// is none: a lookup finds no customer for it (never customer 0, as a loose
// reading of "abc" would give), and a search lists none.

// The code typed, or nothing when the text is no code.
std::optional<int> codigoDigitado(const QString& texto);

// The code typed as the beginning of the codes to search for ("012 " gives
// "12", zeros alone give "0"); a text that is no code as typed, which no
// code begins with.
QString inicioDoCodigoDigitado(const QString& texto);
