/*
 * Fetches a product subgroup by code, just as TDAOSubGrupo returns it.
 */
#include "core/NEGSubGrupo.h"

#include "core/DAOSubGrupo.h"

std::unique_ptr<TSubgrupo> TNEGSubGrupo::buscarSubGrupo(int cdSubGrupo) {
    return TDAOSubGrupo::buscarSubGrupo(cdSubGrupo);
}
