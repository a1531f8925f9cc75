#pragma once
// The payment screen's entries for cheques and for PIX and transfers (see
// TDialogosPagamento): they open the dialogs with the amount they start from
// and leave the current payment as the dialogs set it. A failure to open a
// dialog is told here ("Motivo: ..." under "Erro").
//
// Cheques go through the registration dialog when the shift's settings ask
// for registered cheques (cadastrarCehque), through the plain amount dialog
// otherwise. PIX and transfers require an account when bank control is on.

#include "platform/money/Currency.h"

class TfrmPagamento;

void abrirPagamentoEmCheque(TfrmPagamento& tela, Currency valorInicial);
void abrirPagamentoEmTransferencia(TfrmPagamento& tela, Currency valorInicial);
