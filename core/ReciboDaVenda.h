#pragma once
// The receipt of a stored sale: the one its own till rows name (the rows of
// kind "Venda de Produtos" under the launch's customer, status and number
// carry its idRecibo). One rule for whoever prints the sale's receipt and
// whoever undoes the sale.

#include <QString>

namespace db {
class Query;
}

// The receipts those rows name (nrRecibo, never null, each once): a whole
// SELECT, or the inside of "in (...)". Its parameters are :RV_PESSOA,
// :RV_STATUS, :RV_LANCAMENTO and :RV_DA_VENDA, which ligarRecibosDaVenda
// binds. `semBloqueio` reads past other tills' locks ({NOLOCK}), as a
// printout reads; a write's own statement reads without it.
QString sqlRecibosDaVenda(bool semBloqueio);
// Binds the parameters above; status and number as given (not trimmed).
void ligarRecibosDaVenda(db::Query& q, int cdPessoa, const QString& status, const QString& lancamento);
