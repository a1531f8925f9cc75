#include "platform/db/Esquema.h"

namespace db {

// The till that holds a pre-sale in use (dsEmUso 'S'): its number and the id
// of its folder, in columns of their own so that the back-office programs
// that read and write dsEmUso go on as before. A write that changes dsEmUso
// without naming the owner (a release or a mark by another program) clears
// the owner: a mark freed elsewhere and set again is nobody's known mark,
// never the till's that held it before.
extern const Migracao V049_DONO_DA_MARCA_EM_USO = {
    49, "Dono da marca em uso da pre-venda", R"SQL(
ALTER TABLE Orcamento ADD COLUMN cdCaixaEmUso INTEGER;
ALTER TABLE Orcamento ADD COLUMN idEmUso VARCHAR(40);
)SQL",
    R"SQL(
CREATE TRIGGER orcamento_dono_em_uso AFTER UPDATE OF dsEmUso ON Orcamento WHEN NEW.dsEmUso IS NOT OLD.dsEmUso AND NEW.idEmUso IS OLD.idEmUso AND NEW.idEmUso IS NOT NULL BEGIN UPDATE Orcamento SET cdCaixaEmUso = NULL, idEmUso = NULL WHERE rowid = NEW.rowid; END;
)SQL",
    R"SQL(
CREATE FUNCTION orcamento_dono_em_uso() RETURNS trigger AS $$ BEGIN IF NEW.dsEmUso IS DISTINCT FROM OLD.dsEmUso AND NEW.idEmUso IS NOT DISTINCT FROM OLD.idEmUso THEN NEW.cdCaixaEmUso := NULL; NEW.idEmUso := NULL; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;
CREATE TRIGGER orcamento_dono_em_uso BEFORE UPDATE ON Orcamento FOR EACH ROW EXECUTE FUNCTION orcamento_dono_em_uso();
)SQL"};

} // namespace db
