#pragma once
#include "core/Grupo.h"

#include <QString>
#include <memory>

// Product groups, on DModulo->Conexao.
class TDAOGrupo {
public:
    // Null when the group has no row.
    static std::unique_ptr<TGrupo> getGrupo(int cdGrupo);

    static QString sqlGrupo();
};
