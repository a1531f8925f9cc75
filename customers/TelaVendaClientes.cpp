/*
 * Keeps one replaceable function pointer through which the customer forms reach the open sale
 * screen, if any.
 */
#include "customers/TelaVendaClientes.h"

#include <utility>

namespace {

OrigemTelaVendaClientes origem = nullptr;

} // namespace

OrigemTelaVendaClientes definirOrigemTelaVendaClientes(OrigemTelaVendaClientes nova) {
    return std::exchange(origem, nova);
}

ITelaVendaClientes* telaVendaClientes() { return origem ? origem() : nullptr; }
