#pragma once
// The item's CFOP: derived from the product, its tax situation, the
// recipient and, on the NF-e tab, the launch type and nature; asked of the
// operator through the CFOP selector when no rule gives one, and remembered
// for the following items of the same tax situation when the operator asks.

#include "fiscal/item/ContextoItem.h"

#include <QString>

class TCfopItem {
public:
    explicit TCfopItem(TContextoItem& ctx) : ctx_(ctx) {}

    // The CFOP for the tax situation (the NFC-e form on the sale tab, the
    // product's CST on the NF-e tab) from the product row in use. Where no
    // rule applies cfop keeps what it had.
    void definirCfopItem(const QString& cst, QString& cfop);
    // CFOP of an item a customer returns.
    void definirCfopDevolucaoCliente(const QString& cst, QString& cfop);
    // The CFOP remembered for the tax situation, or the selector's answer.
    void solicitarCfopItem(const QString& codigo, const QString& descricao, const QString& cst, QString& cfop);

private:
    bool mercadoriaDeTerceiros() const;
    TContextoItem& ctx_;
};
