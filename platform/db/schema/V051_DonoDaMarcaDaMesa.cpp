#include "platform/db/Esquema.h"

namespace db {

// The till whose comanda merge holds a table in use (Mesa.emUso 1): its
// number and the id of its folder, beside emUso as on the pre-sale. A write
// that changes emUso without naming the owner (the back office, a waiter's
// program, a table freed by a sale) clears the owner: a table freed
// elsewhere and taken again is nobody's known mark, never the till's that
// held it before.
extern const Migracao V051_DONO_DA_MARCA_DA_MESA = {
    51, "Dono da marca em uso da mesa", R"SQL(
ALTER TABLE Mesa ADD COLUMN cdCaixaEmUso INTEGER;
ALTER TABLE Mesa ADD COLUMN idEmUso VARCHAR(40);
)SQL",
    R"SQL(
CREATE TRIGGER mesa_dono_em_uso AFTER UPDATE OF emUso ON Mesa WHEN NEW.emUso IS NOT OLD.emUso AND NEW.idEmUso IS OLD.idEmUso AND NEW.idEmUso IS NOT NULL BEGIN UPDATE Mesa SET cdCaixaEmUso = NULL, idEmUso = NULL WHERE rowid = NEW.rowid; END;
)SQL",
    R"SQL(
CREATE FUNCTION mesa_dono_em_uso() RETURNS trigger AS $$ BEGIN IF NEW.emUso IS DISTINCT FROM OLD.emUso AND NEW.idEmUso IS NOT DISTINCT FROM OLD.idEmUso THEN NEW.cdCaixaEmUso := NULL; NEW.idEmUso := NULL; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;
CREATE TRIGGER mesa_dono_em_uso BEFORE UPDATE ON Mesa FOR EACH ROW EXECUTE FUNCTION mesa_dono_em_uso();
)SQL"};

} // namespace db
