#include "platform/db/Esquema.h"

namespace db {

// What the settlement of the customer's credit took for the sale (the part
// of the credit payment that was stored credit, not the loyalty prize): the
// store writes it on every sale whose settlement ran, zero when the prize
// paid the whole credit part and no receipt was written. The cancellation
// gives back only what the receipts naming the sale settled; a sale without
// it (empty) was stored before and gives back what its till row tells.
extern const Migracao V055_CREDITO_BAIXADO_PELA_VENDA = {55, "Credito baixado pela venda", R"SQL(
ALTER TABLE Lancto ADD COLUMN vlCreditoBaixado {MONEY};
)SQL"};

} // namespace db
