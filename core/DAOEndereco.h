#pragma once
#include "core/DOMEndereco.h"

#include <memory>

// Addresses of persons, on DModulo->Conexao.
class TDAOEndereco {
public:
    // The person's main address as stored (texts not cleaned): of several
    // rows, the first by ordemEnderecoPrincipal. Never null:
    // without an address row every text is empty and every number 0.
    // cdMunicipio falls back to the store's municipality; cdCidade and
    // cdBairro are -1 when missing or not numeric.
    static std::unique_ptr<TEndereco> GetEnderecoPrincipal(int cdPessoa);
    // Delivery fee of a neighbourhood; 0 when it has no row.
    static Currency GetTaxaEntrega(int cdBairro);

    // The order that makes one of a person's address rows (another program
    // may write none or several) the main one, as an SQL ORDER BY list over
    // the Endereco row `alias`: a filled street before an empty or blank one,
    // then by street, number, complement, district, city, state, postcode and
    // the codes, nulls as empty text. Every reader that takes one row of a
    // person's addresses (the sale's recipient, the customer, the printed
    // copies) orders by it, so they show the same address on every engine
    // whatever the order the rows were written in.
    static QString ordemEnderecoPrincipal(const QString& alias);

    // The statements, for the dialect checks of the tests.
    static QString sqlEnderecoPrincipal();
    static QString sqlTaxaEntrega();
};
