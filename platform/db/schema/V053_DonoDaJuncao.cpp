#include "platform/db/Esquema.h"

namespace db {

// The till whose comanda merge set the table's mark in use (Mesa.cdCaixaEmUso,
// idEmUso), kept on each merged comanda's row while the merge is open. Two
// tills merging comandas of one table leave the mark with the last one; an
// undo that leaves another merge of the table open hands the mark over to
// that merge's till, so that whichever undo comes last finds its own mark and
// puts the table back. Older merges keep it empty.
extern const Migracao V053_DONO_DA_JUNCAO = {53, "Dono da marca da mesa na juncao", R"SQL(
ALTER TABLE Comanda ADD COLUMN cdCaixaJuncao INTEGER;
ALTER TABLE Comanda ADD COLUMN idJuncao VARCHAR(40);
)SQL"};

} // namespace db
