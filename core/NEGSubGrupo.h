/*
 * Declares the subgroup lookup by code; the caller owns the result.
 */
#pragma once
#include "core/Subgrupo.h"

#include <memory>

class TNEGSubGrupo {
public:
    // As TDAOSubGrupo::buscarSubGrupo.
    static std::unique_ptr<TSubgrupo> buscarSubGrupo(int cdSubGrupo);
};
