/*
 * Holds the rules for an instalment's balance on both sides of the database: SQL fragments that
 * compute, filter and order inside a query, and SaldoLido, which applies the cent rounding to a
 * balance already read. The SQL sums are built on parte, so a NULL column counts as zero in them,
 * and the ordering fragments nest, ordemDaParcela ending in ordemDoDocumento.
 */
#include "core/PartesParcela.h"

#include "platform/db/Query.h"

namespace parcela {

QString parte(Parte p, const QString& tabela) {
    const char* coluna = "vlValor";
    switch (p) {
    case Parte::Valor: coluna = "vlValor"; break;
    case Parte::Acrescimo: coluna = "vlAcrescimo"; break;
    case Parte::Desconto: coluna = "vlDesconto"; break;
    case Parte::Amortizado: coluna = "vlAmortizado"; break;
    }
    return QStringLiteral("COALESCE(") + (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) +
           QLatin1String(coluna) + QStringLiteral(", 0)");
}

// With value 100, surcharge 5, discount 3 and amortised 40 the balance is (100 + 5) - (3 + 40) =
// 62. The outer parentheses let the text sit inside ROUND or a larger sum.
QString saldo(const QString& tabela) {
    return QStringLiteral("((") + parte(Parte::Valor, tabela) + QStringLiteral(" + ") + parte(Parte::Acrescimo, tabela) +
           QStringLiteral(") - (") + parte(Parte::Desconto, tabela) + QStringLiteral(" + ") +
           parte(Parte::Amortizado, tabela) + QStringLiteral("))");
}

QString valorComAcrescimoEDesconto(const QString& tabela) {
    return QStringLiteral("(") + parte(Parte::Valor, tabela) + QStringLiteral(" + ") + parte(Parte::Acrescimo, tabela) +
           QStringLiteral(" - ") + parte(Parte::Desconto, tabela) + QStringLiteral(")");
}

QString devidoAcimaDeZero(const QString& tabela) {
    // Rounded to the column's four places first: on SQLite the parts add in
    // binary (10,005 - 10,00 is a hair below 0,005).
    return QStringLiteral("ROUND(") + saldo(tabela) + QStringLiteral(", 4) >= 0.005");
}

// The result is three ORDER BY terms, so a DESC put after it would reverse only the last.
QString ordemDoDocumento(const QString& tabela) {
    const QString coluna = (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) + QStringLiteral("dsDocumento");
    return QStringLiteral("CASE WHEN ") + coluna + QStringLiteral(" IS NULL THEN 1 ELSE 0 END, {LEN}(") + coluna +
           QStringLiteral("), ") + coluna;
}

QString ordemDaParcela(const QString& tabela) {
    const QString numero = (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) + QStringLiteral("nrParcelas");
    return QStringLiteral("CASE WHEN ") + numero + QStringLiteral(" IS NULL THEN 1 ELSE 0 END, ") + numero +
           QStringLiteral(", ") + ordemDoDocumento(tabela);
}

QString ordemDoVencimento(const QString& tabela) {
    const QString coluna = (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) + QStringLiteral("dtVencimento");
    return QStringLiteral("CASE WHEN ") + coluna + QStringLiteral(" IS NULL THEN 1 ELSE 0 END, ") + coluna;
}

SaldoLido saldoLido(Currency gravado) { return {gravado, gravado.arredondada(2)}; }

std::optional<Currency> SaldoLido::quitadoPor(Currency valor) const {
    // The exact match comes first: with 10,004 stored and 10,00 owed, paying 10,004 would
    // otherwise return 10,00. With 10,005 stored and 10,01 owed, 10,007 returns 10,005, 10,01 or
    // more returns 10,01, and 10,00 returns nothing.
    if (valor == gravado || (valor >= gravado && valor < devido)) return gravado;
    if (valor >= devido) return devido;
    return std::nullopt;
}

SaldoLido lerSaldo(const db::Campo& campo) { return saldoLido(campo.asCurrency()); }

} // namespace parcela
