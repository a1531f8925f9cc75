#pragma once
// What the typed totals of the NF-e tab do without a window: the tax
// complement note carried into its single item and its totals, and a typed
// gross or net weight spread over the items.

#include "core/Objetos.h"
#include "platform/money/Currency.h"

#include <QString>

#include <optional>

// The amounts of the totals edits (moedaDoCampo: exact, 0 for text that is
// no number).
struct TCamposComplemento {
    Currency valorIcms;     // EdtValorIcms
    Currency icmsSub;       // EdtIcmsSub
    Currency baseIcmsSub;   // EdtBaseCalcIcmsSub
    Currency totalIpi;      // EdtTotalIpi
    Currency outrasDesp;    // EdtOutrasDesp
    Currency seguro;        // edtvlSeguro
    Currency frete;         // EdtVlFrete
};

// The texts the edits take afterwards (an empty optional leaves the edit).
struct TTextosComplemento {
    QString baseIcms;                    // EdtBaseCalculoICMS
    std::optional<QString> baseIcmsSub;  // EdtBaseCalcIcmsSub
    QString total;                       // EdtTotal
};

// The total of a complement note: ICMS-ST + IPI + other costs + insurance
// of its totals (the ICMS and the freight are not part of it).
Currency somaDoComplemento(const TImpostosNF& totais);

// The complement of a tax: the typed ICMS, ICMS-ST, IPI, other costs and
// insurance go into the item (ICMS under CST origin + "90", or "900" under
// Simples Nacional, with no base of its own), each as the field shows it (a
// field cleared to 0 clears the item's value; a negative one counts as 0),
// and the totals are rebuilt from the item alone. The base edit shows the
// item's ICMS base (0,00), the one the totals keep. The total of the note is
// somaDoComplemento of those totals.
TTextosComplemento calcularComplementoImposto(TItemNF& item, const TCamposComplemento& campos, bool simples,
                                              TImpostosNF& totais);

// A typed weight spread over the goods items (services carry no weight):
// nothing when the weight is not above 0 or the items' weight x quantity
// already sums to it. Otherwise each item's weight per unit is scaled by
// typed / current sum when that sum is above 0, or set to typed / the sum
// of the quantities when it is 0; cut to four decimals each, the last goods
// item with a quantity taking what is left, cut the same way: the items'
// sum is never above the typed weight and falls short of it by less than a
// ten-thousandth times the last item's quantity. True when an item changed.
bool distribuirPeso(TLista<TItemNF>* itens, bool bruto, Currency peso);
