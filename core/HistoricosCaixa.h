#pragma once
#include <QString>

// The kinds of the till's rows (Caixa.dsCaixa) that rows of a launch carry.
// A sale's payment rows and the settlement of its instalments share the
// launch's customer, status and number; their kind tells them apart.

// The rows the store writes for a sale's payment (its own rows).
inline QString caixaVendaDeProdutos() { return QStringLiteral("Venda de Produtos"); }
// The rows a settlement writes for the instalments it received.
inline QString caixaRecebimentoDeContas() { return QStringLiteral("Recebimento de Contas"); }
