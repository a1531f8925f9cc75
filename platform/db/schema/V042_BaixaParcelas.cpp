#include "platform/db/Esquema.h"

namespace db {

// The settlement of instalments keeps, per instalment, the surcharge that a
// settlement added (besides adding it to vlAcrescimo).
extern const Migracao V042_BAIXA_PARCELAS = {42, "Acréscimo da baixa de parcelas", R"SQL(
ALTER TABLE Parcela ADD COLUMN vlAcrescimoBaixa {MONEY} DEFAULT 0;
)SQL"};

} // namespace db
