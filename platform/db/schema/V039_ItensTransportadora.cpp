#include "platform/db/Esquema.h"

namespace db {

// The carrier of a stored launch and its volumes (the order reprint reads it
// through a left join).
extern const Migracao V039_ITENS_TRANSPORTADORA = {39, "Transportadora do lançamento", R"SQL(
CREATE TABLE ITETRANSPORTADORA (
  CDPESSOA INTEGER NOT NULL,
  DSSTATUS VARCHAR(1) NOT NULL,
  DSLANCAMENTO VARCHAR(15) NOT NULL,
  CDTRANSPORTADORA INTEGER,
  NRQTD {FLOAT},
  DSESPECIE VARCHAR(30),
  DSMARCA VARCHAR(30),
  NRPESOBRUTO {FLOAT},
  NRPESOLIQUIDO {FLOAT},
  DSPLACA VARCHAR(10),
  DSUFPLACA VARCHAR(2),
  PRIMARY KEY (DSLANCAMENTO, CDPESSOA, DSSTATUS)
);
)SQL"};

} // namespace db
