/*
 * Extends the product record with what one pre-sale line adds to it. The setters only store: none
 * of them checks a value or recalculates another field, so whoever changes a line must keep its
 * figures consistent.
 */
#pragma once
#include "core/DOMAmbiente.h"
#include "core/Produto.h"
#include "platform/money/Currency.h"

#include <QString>

// A product as an item of a pre-sale: quantity, prices and delivery data.
class TItemPrevenda : public TDOMProduto {
public:
    double quantidade() const { return Fquantidade; }
    void setQuantidade(double v) { Fquantidade = v; }
    Currency precoVenda() const { return FprecoVenda; }
    void setPrecoVenda(Currency v) { FprecoVenda = v; }
    Currency precoBruto() const { return FprecoBruto; }
    void setPrecoBruto(Currency v) { FprecoBruto = v; }
    Currency fatorConversao() const { return FfatorConversao; }
    void setFatorConversao(Currency v) { FfatorConversao = v; }
    const QString& lote() const { return Flote; }
    void setLote(const QString& v) { Flote = v; }
    int cdFabricanteLote() const { return FcdFabricanteLote; }
    void setCdFabricanteLote(int v) { FcdFabricanteLote = v; }
    // Not derived from the quantity and the price: after either changes, this keeps its old value
    // until setSubTotal is called.
    Currency SubTotal() const { return FSubTotal; }
    void setSubTotal(Currency v) { FSubTotal = v; }
    const QString& tipoForro() const { return FtipoForro; }
    void setTipoForro(const QString& v) { FtipoForro = v; }
    const QString& cfop() const { return Fcfop; }
    void setCfop(const QString& v) { Fcfop = v; }
    // Gives the item's own object for editing in place; the reference is good only while the item
    // lives.
    TAmbiente& ambiente() { return Fambiente; }
    const TAmbiente& ambiente() const { return Fambiente; }
    bool cancelado() const { return Fcancelado; }
    void setCancelado(bool v) { Fcancelado = v; }
    bool itemLinhaDestacada() const { return FitemLinhaDestacada; }
    void setItemLinhaDestacada(bool v) { FitemLinhaDestacada = v; }
    bool Promocao_desconto_Item() const { return FPromocao_desconto_Item; }
    void setPromocao_desconto_Item(bool v) { FPromocao_desconto_Item = v; }
    bool itemPromocao() const { return FitemPromocao; }
    void setItemPromocao(bool v) { FitemPromocao = v; }
    const QString& localEntrega() const { return FlocalEntrega; }
    void setLocalEntrega(const QString& v) { FlocalEntrega = v; }

private:
    // The quantity is a floating-point number while the prices are Currency, so a product of the
    // two needs a deliberate rounding.
    double Fquantidade = 0;
    Currency FprecoVenda, FprecoBruto;
    Currency FfatorConversao;
    QString Flote;
    int FcdFabricanteLote = 0;
    Currency FSubTotal;
    QString FtipoForro, Fcfop;
    TAmbiente Fambiente;  // owned by the item
    // Independent marks: setting one leaves the others alone, and cancelling an item clears
    // neither its quantity nor its values.
    bool Fcancelado = false, FitemLinhaDestacada = false, FPromocao_desconto_Item = false, FitemPromocao = false;
    QString FlocalEntrega;
};
