#include "platform/db/Esquema.h"

namespace db {

// The operation natures that may be printed on the DANFE, by kind (1 entry,
// -1 complementary, 0 the others); the additional-data dialog offers them.
extern const Migracao V041_NATUREZAS_OPERACAO = {41, "NaturezasOperacao", R"SQL(
CREATE TABLE TB_NaturezaOperacao (
  cdNatOperacao INTEGER NOT NULL PRIMARY KEY,
  dsNatOperacao VARCHAR(60) NOT NULL,
  itTipo INTEGER NOT NULL DEFAULT 0
);
)SQL"};

} // namespace db
