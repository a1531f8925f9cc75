#include "platform/db/Esquema.h"

namespace db {

// One row per write that moves money (a sale, a settlement, a card
// receivable, an interest save, a supply or withdrawal, an order
// cancellation), written inside that write's transaction under a key the
// till made before it started: it is in the database exactly when the write
// committed, and a second attempt of the same write fails on the key
// (platform/db/OperacaoUnica.h). dtConcluida: the steps that follow the
// commit (the event log of the write) were done.
extern const Migracao V047_OPERACOES_DE_CAIXA = {47, "Operacoes de caixa", R"SQL(
CREATE TABLE OperacaoCaixa (
  cdOperacao VARCHAR(40) NOT NULL,
  dsTipo VARCHAR(20) NOT NULL,
  dsReferencia VARCHAR(40),
  cdCaixa INTEGER,
  dtOperacao {DATETIME},
  dtConcluida {DATETIME},
  CONSTRAINT pk_operacaocaixa PRIMARY KEY (cdOperacao)
);
)SQL"};

} // namespace db
