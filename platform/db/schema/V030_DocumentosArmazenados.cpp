#include "platform/db/Esquema.h"

namespace db {

// The cancellation of a stored order (its date and the note an order was
// turned into), the professional of a pre-sale, and the NFC-e numbering
// counter per series.
extern const Migracao V030_DOCUMENTOS_ARMAZENADOS = {30, "Cancelamento de pedidos e numeração da NFC-e", R"SQL(
ALTER TABLE Lancto ADD COLUMN dtCancelamento {DATETIME};
ALTER TABLE Lancto ADD COLUMN dsLancamento_1 VARCHAR(15);
ALTER TABLE Orcamento ADD COLUMN cdProfissional INTEGER;
CREATE TABLE sequencialNFC (
  nrSerie VARCHAR(3) NOT NULL PRIMARY KEY,
  nrNFC INTEGER DEFAULT 0
);
)SQL"};

} // namespace db
