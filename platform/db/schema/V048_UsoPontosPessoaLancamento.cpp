#include "platform/db/Esquema.h"

namespace db {

// The person of the launch a prize was used in: launch numbers repeat across
// persons (a pre-sale's number, the counter's), so the number and status alone
// do not name the launch. Older rows keep it empty and are read as the prize
// customer's own launch.
extern const Migracao V048_USO_PONTOS_PESSOA_LANCAMENTO = {48, "Pessoa do lancamento do uso de pontos", R"SQL(
ALTER TABLE UsoPontos ADD COLUMN cdPessoaLancto INTEGER;
)SQL"};

} // namespace db
