#include "platform/db/Esquema.h"

namespace db {

// What the monthly stock snapshot copies from the products that the
// foundation left out: the product's ICMS base reduction (Ite_Inventario
// keeps it in NRREDUCAO).
extern const Migracao V004_INVENTARIO = {4, "Inventário", R"SQL(
ALTER TABLE Produto ADD COLUMN nrReducao {FLOAT};
)SQL"};

} // namespace db
