#pragma once
#include "core/DOMFornecedor.h"

#include <QString>
#include <memory>

class TNEGFornecedor {
public:
    // The DAO's supplier with its freight type as text ("CIF", "FOB" or
    // empty). Throws FornecedorNaoEncontrado as the DAO.
    static std::unique_ptr<TFornecedor> getFornecedorPorCodigo(int codigoFornecedor);
    // 0 "CIF", 1 "FOB", anything else empty.
    static QString getTipoFreteFornecedor(int TipoFreteFornecedor);
};
