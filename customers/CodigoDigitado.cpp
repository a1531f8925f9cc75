#include "customers/CodigoDigitado.h"

#include <limits>

namespace {

// The digits of the code, blanks around them and zeros before them gone;
// nothing when the text has anything but digits between its blanks.
std::optional<QString> digitosDoCodigo(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    qsizetype zeros = 0;
    while (zeros + 1 < t.size() && t.at(zeros) == QLatin1Char('0')) ++zeros;
    return t.mid(zeros);
}

} // namespace

std::optional<int> codigoDigitado(const QString& texto) {
    const std::optional<QString> d = digitosDoCodigo(texto);
    if (!d) return std::nullopt;
    bool ok = false;
    const qlonglong v = d->toLongLong(&ok);
    if (!ok || d->size() > 10 || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

QString inicioDoCodigoDigitado(const QString& texto) { return digitosDoCodigo(texto).value_or(texto); }
