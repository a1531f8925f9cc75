/*
 * Declares the product lookup, whose result the caller owns, and the question of a composite
 * product's possible stock.
 */
#pragma once
#include "core/PerfilInstalacao.h"
#include "core/Produto.h"

#include <memory>

class TNEGProduto {
public:
    // As TDAOProduto.
    static std::unique_ptr<TDOMProduto> buscarProduto(int cdProduto, bool buscarNaNuvem,
                                                      const PerfilInstalacao& perfil);
    static int getEstoquePossivelProdutoComposto(int codigoProdutoComposto, int comReservas);
};
