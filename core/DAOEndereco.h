#pragma once
#include "core/DOMEndereco.h"

#include <memory>

// Addresses of persons, on DModulo->Conexao.
class TDAOEndereco {
public:
    // The person's main address as stored (texts not cleaned). Never null:
    // without an address row every text is empty and every number 0.
    // cdMunicipio falls back to the store's municipality; cdCidade and
    // cdBairro are -1 when missing or not numeric.
    static std::unique_ptr<TEndereco> GetEnderecoPrincipal(int cdPessoa);
    // Delivery fee of a neighbourhood; 0 when it has no row.
    static Currency GetTaxaEntrega(int cdBairro);

    // The statements, for the dialect checks of the tests.
    static QString sqlEnderecoPrincipal();
    static QString sqlTaxaEntrega();
};
