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
    return QStringLiteral("UPPER(RTRIM(COALESCE(") + (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) +
           QStringLiteral("dsCancelado, 'N'))) <> 'S'");
}

namespace {

QString statusDeCredito(const QString& tabela, const char* comparacao) {
    return QStringLiteral("UPPER(RTRIM(") + (tabela.isEmpty() ? QString() : tabela + QLatin1Char('.')) +
           QStringLiteral("dsStatus)) ") + QLatin1String(comparacao) + QStringLiteral(" 'Y'");
}

} // namespace

QString creditoDoCliente(const QString& tabela) { return statusDeCredito(tabela, "="); }

QString naoCreditoDoCliente(const QString& tabela) { return statusDeCredito(tabela, "<>"); }

QString devidaPeloCliente(const QString& tabela) {
    const QString l = tabela + QLatin1Char('.');
    return QStringLiteral("(") + naoCreditoDoCliente(tabela) + QStringLiteral(" and ") + l +
           QStringLiteral("cdConvenio is null and ") + linhaNaoCancelada(tabela) +
           QStringLiteral(" and exists (select 1 from TpLancto TPD {NOLOCK} where TPD.cdTipo = ") + l +
           QStringLiteral("cdTipo and UPPER(RTRIM(TPD.dsStatus)) = 'C'))");
}

} // namespace lancamento
