/*
 * Declares the NCM lookup by code; the caller owns the result.
 */
#pragma once
#include "core/DOMNcm.h"

#include <memory>

class TNegNcm {
public:
    // As TDaoNcm::GetNCM.
    static std::unique_ptr<TNcm> GetNCM(int cdCodigo);
};
