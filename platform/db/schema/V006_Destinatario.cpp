#include "platform/db/Esquema.h"

namespace db {

// What the recipient of a sale reads of the people: the e-mail that receives
// the NFC-e, the customer's cash-only flag, default seller, customer type and
// municipal registration, and the customer types.
extern const Migracao V006_DESTINATARIO = {6, "Destinatário", R"SQL(
ALTER TABLE Pessoa ADD COLUMN dsEmailNfe VARCHAR(100);
ALTER TABLE Pessoa ADD COLUMN dsIndIEDest INTEGER;
-- DSVISTA "S": the customer buys for cash only; cdPessoa_1 the customer's
-- default seller; cdCodigo the customer type (TpCliente)
ALTER TABLE Cliente ADD COLUMN DSVISTA VARCHAR(1);
ALTER TABLE Cliente ADD COLUMN cdPessoa_1 INTEGER;
ALTER TABLE Cliente ADD COLUMN cdCodigo INTEGER;
ALTER TABLE Cliente ADD COLUMN dsInscricaoMunicipal VARCHAR(20);
CREATE TABLE TpCliente (
  cdCodigo INTEGER NOT NULL PRIMARY KEY,
  nmTipo VARCHAR(40)
);
)SQL"};

} // namespace db
