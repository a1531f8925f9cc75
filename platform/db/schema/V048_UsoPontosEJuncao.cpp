#include "platform/db/Esquema.h"

namespace db {

// The person of the launch a prize was used in: launch numbers repeat across
// persons (a pre-sale's number, the counter's), so the number and status alone
// do not name the launch. Older rows keep it empty and are read as the prize
// customer's own launch.
//
// What a comanda merge changes on each merged comanda's order progress and
// table, kept on the comanda's row so that an undo (also at the next login of
// a till that stopped before the sale) puts them back as they were.
extern const Migracao V048_USO_PONTOS_E_JUNCAO = {48, "Pessoa do uso de pontos e estado antes da juncao", R"SQL(
ALTER TABLE UsoPontos ADD COLUMN cdPessoaLancto INTEGER;
ALTER TABLE Comanda ADD COLUMN juncaoGuardada SMALLINT;
ALTER TABLE Comanda ADD COLUMN dsStatusAntesJuncao VARCHAR(1);
ALTER TABLE Comanda ADD COLUMN dtFinalizacaoAntesJuncao {DATETIME};
ALTER TABLE Comanda ADD COLUMN hrChegadaAntesJuncao VARCHAR(8);
ALTER TABLE Comanda ADD COLUMN mesaEmUsoAntesJuncao SMALLINT;
)SQL"};

} // namespace db
