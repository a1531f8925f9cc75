#include "platform/db/Esquema.h"

namespace db {

// The kinds of collection a store-credit sale may take (carnê, boleto...):
// the crediário dialog lists them and the launch keeps the code chosen
// (Lancto.cdCobranca).
extern const Migracao V035_CREDIARIO = {35, "Tipos de cobrança do crediário", R"SQL(
CREATE TABLE Tp_Cobranca (
  cdCobranca INTEGER NOT NULL PRIMARY KEY,
  dsDescricao VARCHAR(50)
);
)SQL"};

} // namespace db
