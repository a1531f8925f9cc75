/*
 * Builds two opposite SQL conditions over the same column, as in RTRIM(L.dsLancamento_1) <> '' for
 * alias L; a NULL makes that comparison unknown, so naNota needs no null test.
 */
#include "core/LancamentoNaNota.h"


namespace lancamento {

namespace {

QString coluna(const QString& tabela) {
    return (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) + QStringLiteral("dsLancamento_1");
}

} // namespace

QString semNota(const QString& tabela) {
    const QString c = coluna(tabela);
    return QStringLiteral("(") + c + QStringLiteral(" is null or RTRIM(") + c + QStringLiteral(") = '')");
}

QString naNota(const QString& tabela) {
    return QStringLiteral("RTRIM(") + coluna(tabela) + QStringLiteral(") <> ''");
}

} // namespace lancamento
