#include "platform/db/Esquema.h"

namespace db {

// The sale whose customer-credit part a receipt records (the settlement of
// the customer's credit documents the sale store writes before the sale's
// number is taken): its launch, status and customer, written by the store
// in the same transaction once the number is known. The sale's cancellation
// deletes the receipts that name it and gives the credit back to the
// documents their lines settled. Every other receipt, and those stored
// before, leave them empty.
extern const Migracao V054_RECIBO_DA_VENDA_COM_CREDITO = {54, "Venda do recibo do credito do cliente", R"SQL(
ALTER TABLE Recibo ADD COLUMN dsLancamentoVenda VARCHAR(15);
ALTER TABLE Recibo ADD COLUMN dsStatusVenda VARCHAR(1);
ALTER TABLE Recibo ADD COLUMN cdPessoaVenda INTEGER;
CREATE INDEX ix_recibo_venda ON Recibo (dsLancamentoVenda, cdPessoaVenda);
)SQL"};

} // namespace db
