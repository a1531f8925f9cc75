/*
 * Pads a typed launch number to six digits, after trimming it and testing length and digits.
 */
#include "core/NumeroDoLancamento.h"

QString numeroDoLancamentoDigitado(const QString& digitado) {
    const QString t = digitado.trimmed();
    if (t.isEmpty() || t.size() >= 6) return t;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return t;
    return t.rightJustified(6, QLatin1Char('0'));
}
