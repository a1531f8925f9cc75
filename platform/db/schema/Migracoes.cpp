#include "platform/db/Esquema.h"

namespace db {

extern const Migracao V001_FUNDACAO;

const std::vector<Migracao>& migracoes() {
    static const std::vector<Migracao> lista = {
        V001_FUNDACAO,
    };
    return lista;
}

} // namespace db
