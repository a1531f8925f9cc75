#include "platform/db/Esquema.h"

namespace db {

// The columns the pre-sale search lists: the web order's reference, where
// the pre-sale came from (0 the counter, 1 the web shop) and the card plan's
// text; the note an order was turned into (an order with one is no longer
// offered for import); and the delivery places the pre-sale items point at.
extern const Migracao V020_PREVENDAS = {20, "Pesquisa e importação de pré-vendas", R"SQL(
ALTER TABLE Orcamento ADD COLUMN dsReferencia VARCHAR(30);
ALTER TABLE Orcamento ADD COLUMN dsvendaweb SMALLINT DEFAULT 0;
ALTER TABLE Orcamento ADD COLUMN dsFPagamento VARCHAR(50);
ALTER TABLE Lancto ADD COLUMN dsLancamento_1 VARCHAR(15);
CREATE TABLE LocalEntrega (
  id_Entrega INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(100)
);
)SQL"};

} // namespace db
