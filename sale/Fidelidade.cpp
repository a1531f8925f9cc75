#include "sale/Fidelidade.h"

#include "sale/FrmPrincipal.h"

// This version has no prize look-ups, choice form or points yet: the step
// leaves clienteSelecionado and premioFidelidade empty, so the sale goes on
// without a prize and the receipts print no loyalty line.

void TFidelidade::fidelidadeCliente() {}

QString TFidelidade::getValorProdutoFidelizado() const { return QString(); }

QString TFidelidade::mensagemProgFidelizacao() const { return QString(); }

// --- the sale screen's entries --------------------------------------------------------

void TPrincipal::fidelidadeCliente() { TFidelidade(*this).fidelidadeCliente(); }

QString TPrincipal::getValorProdutoFidelizado() { return TFidelidade(*this).getValorProdutoFidelizado(); }

QString TPrincipal::mensagemProgFidelizacao() { return TFidelidade(*this).mensagemProgFidelizacao(); }
