#include "platform/db/Esquema.h"

namespace db {

// The daily interest rate (percent) the overdue-instalment screen starts
// with; kept with four decimals, as rates such as 0,033 % are usual.
extern const Migracao V043_JUROS_RECEBIMENTO = {43, "Juros diarios do recebimento", R"SQL(
ALTER TABLE Configuracao ADD COLUMN nrJurosDia {MONEY};
)SQL"};

} // namespace db
