/*
 * Forwards both calls to one installed object through a plain pointer, so whoever installs it must
 * keep it alive until it is replaced.
 */
#include "core/RestauracaoVenda.h"

namespace {
IRestauracaoVenda* restauracaoInstalada = nullptr;
}

IRestauracaoVenda* definirRestauracaoVenda(IRestauracaoVenda* restauracao) {
    IRestauracaoVenda* anterior = restauracaoInstalada;
    restauracaoInstalada = restauracao;
    return anterior;
}

bool restaurarVendaInacabada() { return restauracaoInstalada ? restauracaoInstalada->restaurarVendaInacabada() : false; }

void terminarOperacaoDeCaixaPendente() {
    if (restauracaoInstalada) restauracaoInstalada->terminarOperacaoDeCaixaPendente();
}
