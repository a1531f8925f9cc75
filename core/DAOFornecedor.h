#pragma once
#include "core/DOMFornecedor.h"
#include "platform/Excecao.h"

#include <QString>
#include <memory>

// The supplier look-up found no supplier ("Fornecedor não encontrado!").
class FornecedorNaoEncontrado : public Excecao {
public:
    FornecedorNaoEncontrado();
};

// Suppliers (persons with Ser "F"), on DModulo->Conexao.
class TDAOFornecedor {
public:
    // The supplier with its main address as stored (TDAOEndereco) and its
    // individual or company details (dsCPF, CGC, nmRazao,
    // dsInscricaoEstadual); TipoFreteFornecedor as stored. Throws
    // FornecedorNaoEncontrado when the code is no supplier.
    static std::unique_ptr<TFornecedor> getFornecedorPorCodigo(int codigoFornecedor);

    static QString sqlFornecedor();
};
