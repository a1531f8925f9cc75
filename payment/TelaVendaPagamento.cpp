/*
 * Holds one function pointer for the whole program and calls it anew at each look-up, so the
 * screen's address is never cached here.
 */
#include "payment/TelaVendaPagamento.h"

#include "platform/Excecao.h"

#include <utility>

namespace {

OrigemTelaVendaPagamento origem = nullptr;

} // namespace

OrigemTelaVendaPagamento definirOrigemTelaVendaPagamento(OrigemTelaVendaPagamento nova) {
    return std::exchange(origem, nova);
}

ITelaVendaPagamento* telaVendaPagamento() { return origem ? origem() : nullptr; }

void recusarSemTelaDeVenda() { throw Excecao(QStringLiteral("A tela de venda não está aberta.")); }
