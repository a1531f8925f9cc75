/*
 * Fetches a unit by its text code through TDAOUnidade, unchanged.
 */
#include "core/NEGUnidade.h"

#include "core/DAOUnidade.h"

std::unique_ptr<TUnidade> TNEGUnidade::getUnidade(const QString& und) { return TDAOUnidade::getUnidade(und); }
