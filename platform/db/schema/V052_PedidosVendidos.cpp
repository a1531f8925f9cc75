#include "platform/db/Esquema.h"

namespace db {

// The stored order (a launch "F" brought into a sale as an order of goods)
// each sale sold: one row per order, written in the sale's transaction. The
// key is the order, so a second sale of it fails even without the look-up
// that tells it first; the order's own row is not touched (the till summary
// and the other programs read it as before). The selling launch's cancellation
// deletes its rows, and the order can be sold again.
extern const Migracao V052_PEDIDOS_VENDIDOS = {52, "Pedidos vendidos", R"SQL(
CREATE TABLE PedidoVendido (
  dsLancamento VARCHAR(15) NOT NULL,
  cdPessoa INTEGER NOT NULL,
  dsLancamentoVenda VARCHAR(15) NOT NULL,
  cdPessoaVenda INTEGER NOT NULL,
  dsStatusVenda VARCHAR(1) NOT NULL,
  CONSTRAINT pk_pedidovendido PRIMARY KEY (dsLancamento, cdPessoa)
);
CREATE INDEX ix_pedidovendido_venda ON PedidoVendido (dsLancamentoVenda, cdPessoaVenda);
)SQL"};

} // namespace db
