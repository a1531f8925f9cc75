#pragma once
// A phone as the printed documents show it (the DANFE, the correction
// letter): masked by its count of digits, also after the country's "+55";
// any other number printed as typed, never dropped.

#include <QString>

// 8 digits "3333-4444", 10 "(82)3333-4444", 11 "(82)99999-1234". A written
// "+55" goes before the mask (12 or 13 digits with it); without the plus sign
// 55 may be an area code, so twelve digits are not guessed at. A number the
// masks do not know (a mobile without the area code, an extension) comes back
// as typed, trimmed; empty when it has no digit at all.
QString telefoneImpresso(const QString& fone);
