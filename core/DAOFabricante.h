#pragma once
#include "core/DOMFabricante.h"

#include <QString>
#include <memory>

// Makers (persons registered as supplier with dsFlag "S"), on
// DModulo->Conexao.
class TDAOFabricante {
public:
    // The maker with its main address as stored (TDAOEndereco); null when
    // the code is no maker.
    static std::unique_ptr<TFabricante> buscarFabricante(int cdPessoa);

    static QString sqlFabricante();
};
