/*
 * Declares the unit lookup by text code; the caller owns the result.
 */
#pragma once
#include "core/DOMUnidade.h"

#include <QString>
#include <memory>

class TNEGUnidade {
public:
    // As TDAOUnidade::getUnidade.
    static std::unique_ptr<TUnidade> getUnidade(const QString& und);
};
