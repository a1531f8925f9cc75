#pragma once
// The loyalty programme as the sale screen sees it: the loyalty step after
// the recipient is confirmed, the value text of a prize product and the
// receipt's loyalty line. This version has no prizes yet: the step leaves
// clienteSelecionado and premioFidelidade empty and both texts are empty.
// The prize look-ups and the choice form fill this one class later.

#include <QString>

class TPrincipal;

class TFidelidade {
public:
    explicit TFidelidade(TPrincipal& principal) : principal_(principal) {}

    // After the recipient is confirmed: chooses the customer's prize.
    void fidelidadeCliente();
    // The total of the prize line of a prize product of kind "R$" ("0.00");
    // empty otherwise.
    QString getValorProdutoFidelizado() const;
    // The loyalty line of the receipts; empty when there is nothing to say.
    QString mensagemProgFidelizacao() const;

private:
    TPrincipal& principal_;
};
