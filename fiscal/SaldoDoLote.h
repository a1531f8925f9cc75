#pragma once
// The one statement that moves a batch's free row (ITELOTE with no launch and
// person -1), for the sale's store and the order's cancellation alike.

#include <QString>

namespace saldo_lote {

// Takes the quantity bound as `qtd` from the free row of batch `lote` of
// product `produto` (a negative quantity gives it back). The difference is
// worked out to six places, beyond any quantity the till keeps, so the float
// column holds the decimal balance of the moves and not the binary remainder
// of each one (0,3 − 0,1 would read 0,19999…, short of a line of 0,2; 0,2 +
// 0,1 read 0,30000000000000004; an emptied batch a hair above zero, still
// listed with balance). The arguments are parameter names, without the colon.
QString sqlTirar(const QString& qtd, const QString& lote, const QString& produto);

} // namespace saldo_lote
