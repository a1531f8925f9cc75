#pragma once
#include "core/Subgrupo.h"

#include <QString>
#include <memory>

// Product subgroups, on DModulo->Conexao.
class TDAOSubGrupo {
public:
    // Null when the subgroup has no row.
    static std::unique_ptr<TSubgrupo> buscarSubGrupo(int cdSubGrupo);

    static QString sqlSubGrupo();
};
