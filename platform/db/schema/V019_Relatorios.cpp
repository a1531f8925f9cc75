#include "platform/db/Esquema.h"

namespace db {

// What the A4 reports read besides the foundation: the identity number of an
// individual (the order report's "RG/IE").
extern const Migracao V019_RELATORIOS = {19, "Relatórios A4", R"SQL(
ALTER TABLE P_Fisica ADD COLUMN dsIdentidade VARCHAR(20);
)SQL"};

} // namespace db
