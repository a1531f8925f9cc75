#pragma once
#include <QString>

// A launch's money columns (Lancto.vlValor, vlAcrescimo, vlDesconto) as every
// query adds them: a part left NULL (by another program or an old row) counts
// as zero, as an instalment's part does (core/PartesParcela.h), so a launch
// never shows 0,00 nor drops out of a total it is counted in because of it.
// `tabela` is the alias of Lancto in the query ("L" gives L.vlValor); empty
// when its columns go unqualified.
namespace lancamento {

// The launch's total: value + surcharge - discount.
QString valorComAcrescimoEDesconto(const QString& tabela = {});

} // namespace lancamento
