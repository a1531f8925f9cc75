#pragma once
// Every sale line becomes a TItemNF here: the record is filled from the texts
// handed in and the product row, its CST decided, the ICMS-agreement gross-up
// applied, its prices and taxes computed in a fixed order, and it is appended
// (or, with order grouping, merged into the line of the same product); then
// the totals are refreshed and the item mirror written.

#include "fiscal/item/ContextoItem.h"

#include <QString>

class TConstrucaoItem {
public:
    explicit TConstrucaoItem(TContextoItem& ctx) : ctx_(ctx) {}

    // True when the line was built. False when a step failed: the line is
    // then not in listaDeItensNF (a merged line keeps what it had) and
    // motivo tells why. With grouping, posicao comes back as the number of
    // the line merged into. The product row in use must be the product's.
    bool instanciarItem(const QString& codigoProduto, const QString& descricao, const QString& unidade,
                        const QString& quantidade, const QString& precoUnitario, const QString& NCM,
                        const QString& CFOP, const QString& CST_ICMS, int& posicao, const QString& quantidadeQUPA,
                        bool itemDePrevenda, const QString& numeroItemPedido, bool itemComDesconto,
                        Currency valorDescontoItem, QString* motivo = nullptr);

    // Asks the order item number (the <nItemPed> tag): five digits at least;
    // "00000" for an empty or cancelled answer. An answer with anything but
    // digits (blanks around aside) is told and asked again, as typed.
    QString solicitarNumeroItemPedido();

private:
    void aplicarPremioFidelidade(TItemNF& item, const QString& codigoProduto, QString& preco, bool textoSimples);

    TContextoItem& ctx_;
};

// Copies every field of the line but its batches (the merge works on a copy
// and writes it back only when the whole construction succeeded).
void copiarCamposItem(const TItemNF& de, TItemNF& para);
