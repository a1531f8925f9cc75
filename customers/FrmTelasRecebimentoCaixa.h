#pragma once
// The receivables screens the till's "Outras opções" menu opens, installed by
// the program at start-up (definirTelasRecebimento): "Baixar Crediário..."
// opens the settlement of instalments with its receipt, card receivable and
// interest form; "Consultar Financeiro..." opens the customer credit enquiry
// on the business date with the overdue tolerance of the configuration.

#include "customers/TelasRecebimento.h"

class TTelasRecebimentoCaixa : public ITelasRecebimento {
public:
    void abrirReceberParcial(QWidget* pai) override;
    void abrirCreditoCliente(QWidget* pai) override;
};

// The enquiry's door: created, shown modally and freed.
void abrirConsultaFinanceira(QWidget* pai = nullptr);
