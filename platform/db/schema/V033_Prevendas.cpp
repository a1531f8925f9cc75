#include "platform/db/Esquema.h"

namespace db {

// The columns the pre-sale search lists: the web order's reference, where
// the pre-sale came from (0 the counter, 1 the web shop) and the card plan's
// text; and the delivery places the pre-sale items point at. (The note an
// order was turned into, Lancto.dsLancamento_1, came with version 30.)
extern const Migracao V033_PREVENDAS = {33, "Pesquisa e importação de pré-vendas", R"SQL(
ALTER TABLE Orcamento ADD COLUMN dsReferencia VARCHAR(30);
ALTER TABLE Orcamento ADD COLUMN dsvendaweb SMALLINT DEFAULT 0;
ALTER TABLE Orcamento ADD COLUMN dsFPagamento VARCHAR(50);
CREATE TABLE LocalEntrega (
  id_Entrega INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(100)
);
)SQL"};

} // namespace db
