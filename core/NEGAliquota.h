/*
 * Declares static lookups of a TAliquota by taxation code or IPI code; the caller owns the result.
 */
#pragma once
#include "core/Aliquota.h"

#include <QString>
#include <memory>

class TNEGAliquota {
public:
    // As TDAOAliquota.
    static std::unique_ptr<TAliquota> buscarAliquota(const QString& dsCodTributacao);
    static std::unique_ptr<TAliquota> buscarAliquotaIPI(const QString& cdIPI);
};
