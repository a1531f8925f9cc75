#include "platform/db/Esquema.h"

namespace db {

// What the payment model reads: the card companies (one Cartao row per card
// company, keyed by its Pessoa) with their fees in percent and their terms in
// days, the fees by number of instalments (financed by the shop and by the
// card administrator), and the store-credit minimum term of Configuracao.
// Rates are read as Currency, so they are NUMERIC(18,4).
extern const Migracao V011_PAGAMENTO = {11, "Pagamento", R"SQL(
ALTER TABLE Configuracao ADD COLUMN Campo_12 INTEGER;
-- cdRede not 0: the card company takes TEF payments
CREATE TABLE Cartao (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  cdRede INTEGER DEFAULT 0,
  nrTaxa {MONEY},
  nrTaxa11 {MONEY},
  nrTaxa12 {MONEY},
  nrTaxa20 {MONEY},
  nrPrazo INTEGER,
  nrPrazoDebito INTEGER
);
CREATE TABLE tb_TaxaCartaoParcelado (
  cdCartao INTEGER NOT NULL,
  parcela INTEGER NOT NULL,
  taxa {MONEY},
  PRIMARY KEY (cdCartao, parcela)
);
CREATE TABLE tb_TaxaCartaoParceladoADM (
  cdCartao INTEGER NOT NULL,
  parcela INTEGER NOT NULL,
  taxa {MONEY},
  PRIMARY KEY (cdCartao, parcela)
);
)SQL"};

} // namespace db
