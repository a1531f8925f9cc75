#include "core/ReciboDaVenda.h"

#include "core/ComparacaoCodigos.h"
#include "core/HistoricosCaixa.h"
#include "platform/db/Query.h"

QString sqlRecibosDaVenda(bool semBloqueio) {
    return QStringLiteral("Select distinct C.nrRecibo From Caixa C") +
           (semBloqueio ? QStringLiteral(" {NOLOCK}") : QString()) +
           QStringLiteral(" Where C.cdPessoa = :RV_PESSOA and ") +
           codigoIgualAoParametroSql(QStringLiteral("C.dsStatus"), QStringLiteral("RV_STATUS")) +
           QStringLiteral(" and C.dsLancamento = :RV_LANCAMENTO and ") +
           caixaDoTipoSql(QStringLiteral("C.dsCaixa"), QStringLiteral(":RV_DA_VENDA")) +
           QStringLiteral(" and C.nrRecibo is not null");
}

void ligarRecibosDaVenda(db::Query& q, int cdPessoa, const QString& status, const QString& lancamento) {
    q.param(QStringLiteral("RV_PESSOA"), cdPessoa);
    // The sale's status as the screen or the sale's row has it, against rows
    // another program may have rewritten 'f' or 'F '.
    q.param(QStringLiteral("RV_STATUS"), codigoParaComparar(status));
    q.param(QStringLiteral("RV_LANCAMENTO"), lancamento);
    q.param(QStringLiteral("RV_DA_VENDA"), caixaVendaDeProdutos());
}
