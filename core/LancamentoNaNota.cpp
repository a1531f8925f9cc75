#include "core/LancamentoNaNota.h"

#include "core/HistoricosCaixa.h"
#include "core/PartesLancamento.h"
#include "core/RecebivelCartao.h"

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

QString semNotaNemVendaNaNota(const QString& tabela, const QString& linhaCaixa) {
    return QStringLiteral("(") + semNota(tabela) + QStringLiteral(" and not (") + recebivelDeCartao(tabela) +
           QStringLiteral(" and exists (select 1 from Caixa VNC {NOLOCK} inner join Lancto VNL {NOLOCK} on "
                          "VNL.cdPessoa = VNC.cdPessoa and VNL.dsStatus = VNC.dsStatus and VNL.dsLancamento = "
                          "VNC.dsLancamento where ") +
           naoRecebivelDeCartao(QStringLiteral("VNL")) + QStringLiteral(" and ") + naNota(QStringLiteral("VNL")) +
           QStringLiteral(" and ") +
           caixaDoTipoSql(QStringLiteral("VNC.dsCaixa"), caixaTipoSql(caixaVendaDeProdutos())) +
           QStringLiteral(" and ") +
           recebivelCartaoDaVendaSql(tabela, linhaCaixa, QStringLiteral("VNL"), QStringLiteral("VNC")) +
           QStringLiteral(")))");
}

} // namespace lancamento
