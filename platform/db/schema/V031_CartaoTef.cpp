#include "platform/db/Esquema.h"

namespace db {

// The card administrators the card dialog offers (a Pessoa each, in the
// order of Prioridade) and the administrator of each card company.
extern const Migracao V031_CARTAO_TEF = {31, "CartaoTef", R"SQL(
CREATE TABLE admCartao (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  Prioridade INTEGER DEFAULT 0
);
ALTER TABLE Cartao ADD COLUMN idADM INTEGER;
)SQL"};

} // namespace db
