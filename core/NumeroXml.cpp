/*
 * Checks number texts of a note's XML and converts them. numeroDoXml builds on decimalDoXml, while
 * numeroDaNotaDoXml has its own whole-number pattern; refusals end in recusar, which throws.
 */
#include "core/NumeroXml.h"

#include <QRegularExpression>

namespace {

[[noreturn]] void recusar(const QString& valor, const QString& campo) {
    throw ErroNumeroXml(QStringLiteral("O campo %1 do XML da nota não tem um número válido: \"%2\".")
                      .arg(campo, valor.trimmed().left(40)));
}

} // namespace

QString decimalDoXml(const QString& valor, const QString& campo) {
    const QString t = valor.trimmed();
    if (t.isEmpty()) return t;
    // No sign, no exponent, no "nan" or "inf": what a schema-valid NF-e holds.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,15}([.,][0-9]{1,10})?$"));
    if (!decimal.match(t).hasMatch()) recusar(valor, campo);
    return t;
}

double numeroDoXml(const QString& valor, const QString& campo) {
    const QString t = decimalDoXml(valor, campo);
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double n = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) recusar(valor, campo);
    return n;
}

int numeroDaNotaDoXml(const QString& valor, const QString& campo) {
    const QString t = valor.trimmed();
    static const QRegularExpression inteiro(QStringLiteral("^[0-9]{1,9}$"));
    bool ok = false;
    // Nine digits fit an int. "000" passes the pattern but gives 0, which the test below refuses.
    const int n = inteiro.match(t).hasMatch() ? t.toInt(&ok) : 0;
    if (!ok || n < 1) recusar(valor, campo);
    return n;
}
