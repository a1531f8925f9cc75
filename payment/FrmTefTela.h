#pragma once
// What the TEF routines take of the sale screen when the program runs them:
// the voucher printing (model, copies, the receipt-printer component, the
// fiscal-printer documents, the undoing of the payment screen's cards) and
// the administrative functions (operator, business date, shift, till).

#include "payment/AdmTef.h"
#include "payment/ComprovanteTef.h"

TContextoComprovanteTef contextoComprovanteTefTela();
TContextoAdmTef contextoAdmTefTela();
