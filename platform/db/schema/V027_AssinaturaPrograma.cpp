#include "platform/db/Esquema.h"

namespace db {

// The detached signatures of the executables published in ProgramasQuorvel,
// one per program code. ProgramasQuorvel is shared with the other programs of
// the retail system and keeps its four columns; the signature lives here.
extern const Migracao V027_ASSINATURA_PROGRAMA = {27, "Assinatura dos programas publicados", R"SQL(
CREATE TABLE kelv_assinatura_programa (
  cdSistema INTEGER NOT NULL PRIMARY KEY,
  dsAssinatura {BLOB} NOT NULL
);
)SQL"};

} // namespace db
