#pragma once
#include "core/DOMEndereco.h"
#include "platform/money/Currency.h"

#include <QString>
#include <memory>

// Single settings of the store, read from the settings row (row 1 of
// Configuracao, as the login reads it) on DModulo->Conexao when a routine
// needs them. Without the row: empty text, 0, an empty address.
class TDAOLoja {
public:
    // Campo_19, the installation profile code, as stored.
    static QString getFlagEmpresaConfiguracao();
    // The item order of printed pre-sales and orders; 0 when null.
    static int getConfiguracaoOrdemImpressaoPreVenda();
    // The store's address: street, complement, neighbourhood and city
    // upper-cased, the state by siglaEstado (as the shift and the CFOP check
    // read it), CEP and number as stored, cdMunicipio and cdCidade from
    // Codigo_Municipio (-1 when it is not a number). Never null.
    static std::unique_ptr<TEndereco> getConfiguracaoEndereco();
    // The store's CNPJ as stored (punctuation included).
    static QString getCongiguracaoCNPJ();
    // The federal-tax percentage.
    static Currency getConfiguracaoImpostosFederais();
    // The fixed-cost percentage.
    static Currency getConfiguracaoCustoFixo();

    static QString sqlFlagEmpresa();
    static QString sqlOrdemImpressaoPreVenda();
    static QString sqlEndereco();
    static QString sqlCNPJ();
    static QString sqlImpostosFederais();
    static QString sqlCustoFixo();
};
