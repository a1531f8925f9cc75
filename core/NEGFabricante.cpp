/*
 * Fetches a manufacturer by person code, leaving the work to TDAOFabricante.
 */
#include "core/NEGFabricante.h"

#include "core/DAOFabricante.h"

std::unique_ptr<TFabricante> TNEGFabricante::buscarFabricante(int cdPessoa) {
    return TDAOFabricante::buscarFabricante(cdPessoa);
}
