/*
 * Declares the group lookup by code; the caller owns the result.
 */
#pragma once
#include "core/Grupo.h"

#include <memory>

class TNEGGrupo {
public:
    // As TDAOGrupo::getGrupo.
    static std::unique_ptr<TGrupo> getGrupo(int cdGrupo);
};
