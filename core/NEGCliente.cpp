/*
 * Loads a customer together with its main address, and hands the net-purchase query on to the DAO
 * unchanged.
 */
#include "core/NEGCliente.h"

#include "core/DAOCliente.h"
#include "core/NEGEndereco.h"

std::unique_ptr<TCliente> TNEGCliente::getCliente(int codigoCliente, bool somenteAtivo) {
    auto cliente = TDAOCliente::getCliente(codigoCliente, somenteAtivo);
    // The address is read by the loaded record's own code, and only when a customer was found.
    if (cliente) cliente->setEndereco(TNEGEndereco::GetEnderecoPrincipal(cliente->codigo()));
    return cliente;
}

Currency TNEGCliente::GetValorLiquidoComprasCliente(const QDateTime& dtInicial, const QDateTime& dtFinal,
                                                    const TCliente& cliente) {
    return TDAOCliente::GetValorLiquidoComprasCliente(dtInicial, dtFinal, cliente);
}
