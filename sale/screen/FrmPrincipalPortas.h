#pragma once
// The sale screen's doors to the folders below it: what the payment forms
// (payment/TelaVendaPagamento.h) and the customer forms
// (customers/TelaVendaClientes.h) read of the screen and ask it to do. Each
// TPrincipal opens them at its creation and closes them at its destruction;
// they stay open while any screen lives, and answer nullptr while
// `Principal` points at none.

void abrirPortasDaTela();
void fecharPortasDaTela();
