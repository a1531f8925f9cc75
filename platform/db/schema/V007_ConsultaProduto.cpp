#include "platform/db/Esquema.h"

namespace db {

// The product look-up by internal reference compares the references
// upper-cased and without trailing blanks; these indexes carry exactly those
// expressions (the bar code and the product code use the indexes of the
// foundation).
extern const Migracao V007_CONSULTA_PRODUTO = {7, "Consulta de produtos", R"SQL(
CREATE INDEX ix_produto_referencia_consulta ON Produto (UPPER(RTRIM(dsReferencia)));
CREATE INDEX ix_produto_refinterna_consulta ON Produto (UPPER(RTRIM(cdCodigoDic)));
)SQL"};

} // namespace db
