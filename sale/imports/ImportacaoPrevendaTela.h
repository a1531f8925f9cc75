#pragma once
// What the pre-sale, order and coupon import reads from the NF-e tab's
// recipient form and hands back to it. That form fills it; until it exists
// the import runs with none (the sale tab's roads only), and tests install
// their own.

#include <QString>

class IDestinatarioImportacao {
public:
    virtual ~IDestinatarioImportacao() = default;
    // The launch-type option (0 coupon, 1 order, 2 nature, 3 service order).
    virtual int tipoLancamento() const = 0;
    // The nature of operation's index.
    virtual int natureza() const = 0;
    // The recipient code field's text (EdtCdDestinatario).
    virtual QString codigoDestinatario() const = 0;
    // The launch field (EdtLancto) gets the number, selected and focused.
    virtual void receberLancamento(const QString& numero) = 0;
    // The launch field is cleared and focused (a refused import).
    virtual void limparLancamento() = 0;
    // The referenced-documents form for an automatic reference of a customer
    // return.
    virtual void subirTelaReferenciamento(int codigoPessoa, const QString& texto, const QString& numero) = 0;
};
