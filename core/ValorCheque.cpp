/*
 * Reads cheque values at the cent and builds the SQL texts that queries use to pick cheques by
 * their marks.
 */
#include "core/ValorCheque.h"

#include "platform/db/Query.h"

namespace cheque {

// A NULL value counts as zero, so it adds nothing to a sum.
Currency lerValor(const db::Campo& campo) {
    return campo.isNull() ? Currency() : campo.asCurrency().arredondada(2);
}

namespace {
QString coluna(const QString& tabela, const char* nome) {
    return (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) + QLatin1String(nome);
}
} // namespace

QString status(const QString& tabela) {
    return QStringLiteral("UPPER(RTRIM(") + coluna(tabela, "dsStatus") + QStringLiteral("))");
}

QString situacao(const QString& tabela) {
    return QStringLiteral("UPPER(RTRIM(COALESCE(") + coluna(tabela, "dsSitCheque") + QStringLiteral(", 'N')))");
}

// The outer parentheses keep the "or" together when the caller joins this to other conditions with
// "and".
QString devolvido(const QString& tabela) {
    return QStringLiteral("(") + status(tabela) + QStringLiteral(" = 'D' or (") + status(tabela) +
           QStringLiteral(" = 'A' and ") + situacao(tabela) + QStringLiteral(" = 'D'))");
}

} // namespace cheque
