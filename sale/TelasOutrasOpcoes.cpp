/*
 * Both functions call TPrincipal::rotinaNaoDisponivel, and restaurarNotaNaTela then returns false.
 */
#include "sale/TelasOutrasOpcoes.h"

#include "sale/FrmPrincipal.h"

void abrirReimpressaoPedido(TPrincipal&, QWidget*) { TPrincipal::rotinaNaoDisponivel(); }

bool restaurarNotaNaTela(TPrincipal&, QWidget*) {
    TPrincipal::rotinaNaoDisponivel();
    return false;
}
