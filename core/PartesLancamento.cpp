/*
 * Builds pieces of SQL text, a sum and several row conditions, for callers to put into their own
 * queries; nothing here reaches the database. The conditions on dsStatus share one helper, and
 * devidaPeloCliente joins two of the others to tests of its own. An alias enters the text exactly
 * as given.
 */
#include "core/PartesLancamento.h"

namespace lancamento {

namespace {

QString parte(const char* coluna, const QString& tabela) {
    return QStringLiteral("COALESCE(") + (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) +
           QLatin1String(coluna) + QStringLiteral(", 0)");
}

} // namespace

QString valorComAcrescimoEDesconto(const QString& tabela) {
    return QStringLiteral("(") + parte("vlValor", tabela) + QStringLiteral(" + ") + parte("vlAcrescimo", tabela) +
           QStringLiteral(" - ") + parte("vlDesconto", tabela) + QStringLiteral(")");
}

QString linhaNaoCancelada(const QString& tabela) {
    // COALESCE turns NULL into 'N' before the comparison; without it NULL <> 'S' would be unknown
    // and the row would drop out.
    return QStringLiteral("UPPER(RTRIM(COALESCE(") + (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) +
           QStringLiteral("dsCancelado, 'N'))) <> 'S'");
}

namespace {

// Only the column is trimmed and upper-cased, so `status` must come in capitals without trailing
// blanks: "L", "=", "Y" gives UPPER(RTRIM(L.dsStatus)) = 'Y'.
QString statusComparado(const QString& tabela, const char* comparacao, const char* status) {
    return QStringLiteral("UPPER(RTRIM(") + (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) +
           QStringLiteral("dsStatus)) ") + QLatin1String(comparacao) + QStringLiteral(" '") + QLatin1String(status) +
           QLatin1Char('\'');
}

} // namespace

QString creditoDoCliente(const QString& tabela) { return statusComparado(tabela, "=", "Y"); }

QString naoCreditoDoCliente(const QString& tabela) { return statusComparado(tabela, "<>", "Y"); }

QString recebivelDeCartao(const QString& tabela) { return statusComparado(tabela, "=", "B"); }

QString naoRecebivelDeCartao(const QString& tabela) { return statusComparado(tabela, "<>", "B"); }

QString devidaPeloCliente(const QString& tabela) {
    // The alias is required here: inside the subquery an unqualified cdTipo would mean TPD's own
    // column.
    const QString l = tabela + QLatin1Char('.');
    return QStringLiteral("(") + naoCreditoDoCliente(tabela) + QStringLiteral(" and ") + l +
           QStringLiteral("cdConvenio is null and ") + linhaNaoCancelada(tabela) +
           QStringLiteral(" and exists (select 1 from TpLancto TPD {NOLOCK} where TPD.cdTipo = ") + l +
           QStringLiteral("cdTipo and UPPER(RTRIM(TPD.dsStatus)) = 'C'))");
}

} // namespace lancamento
