#pragma once
// The loyalty programme as the sale screen sees it: the loyalty step after
// the recipient is confirmed (the customer's prize chosen in
// TFormConsultaPremios), the value text of a prize product and the
// receipt's loyalty line.

#include <QString>

class TPrincipal;

class TFidelidade {
public:
    explicit TFidelidade(TPrincipal& principal) : principal_(principal) {}

    // After the recipient is confirmed, once per sale: an enrolled customer
    // with a prize within reach picks it; a product prize becomes a line, a
    // "%" prize on the NF-e tab the document discount, any other waits for F2.
    void fidelidadeCliente();
    // The total of the prize line of a prize product of kind "R$" ("0.00");
    // empty otherwise.
    QString getValorProdutoFidelizado() const;
    // The loyalty line of the receipts; empty when there is nothing to say.
    QString mensagemProgFidelizacao() const;

private:
    void lancarProdutoPremiado();
    void aplicarPercentualNaNFe();

    TPrincipal& principal_;
};
