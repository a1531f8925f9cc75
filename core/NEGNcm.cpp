/*
 * Fetches an NCM record by code, just as TDaoNcm returns it.
 */
#include "core/NEGNcm.h"

#include "core/DAONcm.h"

std::unique_ptr<TNcm> TNegNcm::GetNCM(int cdCodigo) { return TDaoNcm::GetNCM(cdCodigo); }
