#pragma once
// The speed of a serial port as the settings write it: digits only (one to
// nine), above zero. A sign, a point, an exponent, a letter or a blank inside
// make no speed: the port takes none of them, and a speed read loosely
// ("9600a" as a default, "-1" as a refusal of the port) is told as anything
// but what it is. Each caller says which blanks around the digits it takes.

#include <QString>
#include <QStringView>

#include <optional>

inline std::optional<int> velocidadeDaPorta(QStringView digitos) {
    if (digitos.isEmpty() || digitos.size() > 9) return std::nullopt;
    int v = 0;
    for (const QChar c : digitos) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v <= 0) return std::nullopt;
    return v;
}
