#include "platform/db/Esquema.h"

namespace db {

// The till summary of a range of days read from its indexes alone: the sale
// credits of Caixa with every column the summary reads, and the launches
// that are not copies of another (the summary's join), without their rows.
extern const Migracao V046_INDICES_RESUMO_CAIXA = {46, "Indices do resumo do caixa", R"SQL(
CREATE INDEX ix_caixa_resumo ON Caixa (dsCaixa, dsDeb_Cred, dtData, dsFlag, dsStatus, dsExtenso, vlValor, cdPessoa, dsLancamento);
CREATE INDEX ix_lancto_sem_origem ON Lancto (dsLancamento, cdPessoa, dsStatus) WHERE dsLancamento_1 IS NULL;
)SQL"};

} // namespace db
