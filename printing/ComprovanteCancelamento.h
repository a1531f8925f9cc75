#pragma once
// The cancellation receipt of a sale abandoned on screen: every product with
// quantity, unit price and total, the products' total, the person
// responsible and the date and time. The drawer opens first. The caller runs
// the port opening before and the port closing after it.

#include "platform/money/Currency.h"
#include "devices/ImpressaoComprovantes.h"

class TItemNF;
template <typename T> class TLista;

// Does nothing without items. Vendor results are reported; component and
// Texto.txt exceptions go on to the caller.
void impressaoCancelamento(TImpressaoComprovantes& impressao, const TLista<TItemNF>* itens, Currency totalProdutos);

// The item block of the model (one or two lines per product, end marks included).
QString blocoItensCancelamento(const QString& modelo, const TLista<TItemNF>& itens, int casasQtd, int casasPreco);
