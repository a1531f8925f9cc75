#pragma once
// A text as the receipt printer prints it, one column per printed letter.
// Some programs store «ã» as «a» followed by its combining tilde (two UTF-16
// units, one letter) and a character outside the basic plane (an emoji) takes
// two units too: cut and padded as they stand they push the value column and
// print «a?». Every receipt line that cuts or pads a stored text to its
// columns (a product's description, a name) takes it through here first.

#include "platform/text/Windows1252.h"

#include <QByteArray>
#include <QString>

inline QString textoComoImpresso(const QString& texto) {
    QString r = texto.normalized(QString::NormalizationForm_C);
    for (qsizetype i = 0; i + 1 < r.size(); ++i)
        if (r[i].isHighSurrogate() && r[i + 1].isLowSurrogate()) r.replace(i, 2, QStringLiteral("?"));
    return r;
}

// The bytes for a printer (or its library, or the text file) that takes
// Windows-1252.
inline QByteArray windows1252ComoImpresso(const QString& texto) { return toWindows1252(textoComoImpresso(texto)); }
