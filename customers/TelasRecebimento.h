#pragma once
// The receivables screens the "Outras opções" menu opens: the settlement of
// instalments ("Baixa de documentos") and the customer credit enquiry
// ("Consulta crédito de clientes"). Until a version installs them each one
// answers "Rotina não disponível nesta versão." (caption "Aviso").

class QWidget;

class ITelasRecebimento {
public:
    virtual ~ITelasRecebimento() = default;
    virtual void abrirReceberParcial(QWidget* pai);
    virtual void abrirCreditoCliente(QWidget* pai);
};

// Installs the screens (not owned; nullptr brings back the notice). Returns
// the ones installed before.
ITelasRecebimento* definirTelasRecebimento(ITelasRecebimento* telas);
ITelasRecebimento& telasRecebimento();
