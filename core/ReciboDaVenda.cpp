#include "core/ReciboDaVenda.h"

#include "core/HistoricosCaixa.h"
#include "platform/db/Query.h"

QString sqlRecibosDaVenda(bool semBloqueio) {
    return QStringLiteral("Select distinct C.nrRecibo From Caixa C") +
           (semBloqueio ? QStringLiteral(" {NOLOCK}") : QString()) +
           QStringLiteral(" Where C.cdPessoa = :RV_PESSOA and C.dsStatus = :RV_STATUS and C.dsLancamento = "
                          ":RV_LANCAMENTO and ") +
           caixaDoTipoSql(QStringLiteral("C.dsCaixa"), QStringLiteral(":RV_DA_VENDA")) +
           QStringLiteral(" and C.nrRecibo is not null");
}

void ligarRecibosDaVenda(db::Query& q, int cdPessoa, const QString& status, const QString& lancamento) {
    q.param(QStringLiteral("RV_PESSOA"), cdPessoa);
    q.param(QStringLiteral("RV_STATUS"), status);
    q.param(QStringLiteral("RV_LANCAMENTO"), lancamento);
    q.param(QStringLiteral("RV_DA_VENDA"), caixaVendaDeProdutos());
}
