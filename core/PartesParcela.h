#pragma once
#include <QString>

// An instalment's money columns (Parcela.vlValor, vlAcrescimo, vlDesconto,
// vlAmortizado) as every query sums or shows them: a part left NULL (by
// another program or an old row) counts as zero, so an instalment never
// drops out of a balance, a list or a total because of it.
// `tabela` is the alias of Parcela in the query ("P" gives P.vlValor);
// empty when its columns go unqualified.
// scripts/verificar-partes-parcela.sh fails on a query doing sums over these
// columns by hand.
namespace parcela {

enum class Parte { Valor, Acrescimo, Desconto, Amortizado };

// COALESCE(<tabela>.<coluna>, 0)
QString parte(Parte p, const QString& tabela = {});

// What is still owed: (value + surcharge) - (discount + amortised).
QString saldo(const QString& tabela = {});

// The instalment's amount before any payment: value + surcharge - discount.
QString valorComAcrescimoEDesconto(const QString& tabela = {});

} // namespace parcela
