/*
 * Passes product loading and the possible stock of a composite product to TDAOProduto, with the
 * cloud switch, profile and reservation setting handed on untouched.
 */
#include "core/NEGProduto.h"

#include "core/DAOProduto.h"

std::unique_ptr<TDOMProduto> TNEGProduto::buscarProduto(int cdProduto, bool buscarNaNuvem,
                                                        const PerfilInstalacao& perfil) {
    return TDAOProduto::BuscarProduto(cdProduto, buscarNaNuvem, perfil);
}

int TNEGProduto::getEstoquePossivelProdutoComposto(int codigoProdutoComposto, int comReservas) {
    return TDAOProduto::getEstoquePossivelProdutoComposto(codigoProdutoComposto, comReservas);
}
