/*
 * Builds the UPDATE text from parameter names; the caller binds the values, and without a matching
 * free row nothing changes.
 */
#include "fiscal/SaldoDoLote.h"

namespace saldo_lote {

QString sqlTirar(const QString& qtd, const QString& lote, const QString& produto) {
    return QStringLiteral("UPDATE ITELOTE SET NRQTD = ROUND(CAST(NRQTD - :%1 AS NUMERIC(18,6)), 6) WHERE NRLOTE = "
                          ":%2 AND CDPRODUTO = :%3 AND dsLancamento = '' AND cdPessoa = -1")
        .arg(qtd, lote, produto);
}

} // namespace saldo_lote
