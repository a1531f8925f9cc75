/*
 * Declares the manufacturer lookup by person code; the caller owns the result.
 */
#pragma once
#include "core/DOMFabricante.h"

#include <memory>

class TNEGFabricante {
public:
    // As TDAOFabricante::buscarFabricante.
    static std::unique_ptr<TFabricante> buscarFabricante(int cdPessoa);
};
