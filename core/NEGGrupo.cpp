/*
 * Fetches a product group by code, just as TDAOGrupo returns it.
 */
#include "core/NEGGrupo.h"

#include "core/DAOGrupo.h"

std::unique_ptr<TGrupo> TNEGGrupo::getGrupo(int cdGrupo) { return TDAOGrupo::getGrupo(cdGrupo); }
