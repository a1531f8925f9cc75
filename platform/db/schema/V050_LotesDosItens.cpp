#include "platform/db/Esquema.h"

namespace db {

// What each batch gave to an item line of a stored launch: the quantity the
// store subtracted from the batch's free row (negative where an entry CFOP
// put it in), one row per batch of the line, numbered from 1 within it. The order
// cancellation gives back exactly these; a launch stored before them has
// none, and only the name of the line's first batch in IteLcto.nrLote.
extern const Migracao V050_LOTES_DOS_ITENS = {50, "Quantidade de cada lote nos itens do lancamento", R"SQL(
CREATE TABLE IteLctoLote (
  dsLancamento VARCHAR(15) NOT NULL,
  cdPessoa INTEGER NOT NULL,
  dsStatus VARCHAR(1) NOT NULL,
  cdIteLcto INTEGER NOT NULL,
  nrParte INTEGER NOT NULL,
  cdProduto INTEGER NOT NULL,
  nrLote VARCHAR(30) NOT NULL,
  nrQtd {FLOAT} NOT NULL,
  PRIMARY KEY (dsLancamento, cdPessoa, dsStatus, cdIteLcto, nrParte)
);
)SQL"};

} // namespace db
