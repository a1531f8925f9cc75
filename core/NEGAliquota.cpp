/*
 * Passes both tax-rate lookups straight to TDAOAliquota, so results and failures are exactly the
 * DAO's.
 */
#include "core/NEGAliquota.h"

#include "core/DAOAliquota.h"

std::unique_ptr<TAliquota> TNEGAliquota::buscarAliquota(const QString& dsCodTributacao) {
    return TDAOAliquota::buscarAliquota(dsCodTributacao);
}

std::unique_ptr<TAliquota> TNEGAliquota::buscarAliquotaIPI(const QString& cdIPI) {
    return TDAOAliquota::buscarAliquotaIPI(cdIPI);
}
