#include "platform/db/Esquema.h"

namespace db {

// The sums of one shift (partial closing: date, shift, till, operator) and
// of a range of days of sales (till summary: date, kind of row, means).
extern const Migracao V038_INDICES_CAIXA = {38, "Indices do caixa", R"SQL(
CREATE INDEX ix_caixa_turno ON Caixa (dtData, cdTurno, cd_Caixa, cdPessoa_1, dsCaixa, dsExtenso);
CREATE INDEX ix_caixa_meios ON Caixa (dsCaixa, dtData, dsDeb_Cred, dsExtenso);
)SQL"};

} // namespace db
