#include "platform/db/Esquema.h"

namespace db {

// The banks a cheque or a transfer names (Banco, looked up by its number) and
// the shop's bank accounts that receive deposits, PIX and transfers (Conta;
// ativo 1 while the account is in use).
extern const Migracao V034_CHEQUES_CONTAS = {34, "Bancos e contas correntes da loja", R"SQL(
CREATE TABLE Banco (
  cdBanco INTEGER NOT NULL PRIMARY KEY,
  nmBanco VARCHAR(60)
);
CREATE TABLE Conta (
  cdConta INTEGER NOT NULL PRIMARY KEY,
  cdBanco INTEGER,
  nrAgencia VARCHAR(10),
  nrConta VARCHAR(20),
  ativo SMALLINT DEFAULT 1
);
CREATE INDEX ix_conta_banco ON Conta (cdBanco, nrAgencia);
)SQL"};

} // namespace db
