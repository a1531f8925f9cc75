#pragma once
// The automatic settlement with the customer's credit that the sale store
// runs inside its transaction (when vBaixaAutomatica_Credito is "S" or "D"
// and the payment has a customer-credit part): the credit amount is deducted
// from the customer's credit documents (launches "Y"), with a receipt and its
// lines, and the documents' instalments are amortised.
//
// The implementation is wired by the sale screen. The store treats a failure
// as a failure of the sale: the implementation raises (never swallows), and
// the whole store is rolled back, so no receipt is left without its lines.
// When no implementation is given and the settlement is due, the store
// refuses the sale with a clear message (nothing is written).

#include "platform/money/Currency.h"

#include <optional>
#include <vector>

class QDate;
namespace db {
class Query;
}

class ILiquidacaoCredito {
public:
    virtual ~ILiquidacaoCredito() = default;
    // Called by the store inside its transaction before the sale's number is
    // taken, with the same amount and the business date the store uses: what
    // the settlement reads and locks (and writes, when none of it needs the
    // sale's number) is done here, not under the counter's lock. Raises on
    // any failure.
    virtual void reservarCredito(db::Query& /*qry*/, Currency /*valor*/, const QDate& /*hoje*/) {}
    // Writes on `qry` (the store's query, inside its transaction); `valor` is
    // the customer-credit part of the payment. Raises on any failure.
    virtual void baixarComCreditoDoCliente(db::Query& qry, Currency valor) = 0;
    // The receipts (idRecibo) the last settlement wrote: the store names its
    // sale on them once the number is known, in the same transaction, so the
    // sale's cancellation finds them.
    virtual std::vector<int> recibosGravados() const { return {}; }
    // What the last settlement took from the customer's credit documents
    // (zero when the loyalty prize paid the whole credit part): the store
    // records it on the sale, telling its cancellation that the receipts
    // naming the sale are all it settled. Empty when not known.
    virtual std::optional<Currency> valorBaixado() const { return std::nullopt; }
};
