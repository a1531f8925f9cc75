/*
 * Records one product's retail, wholesale and purchase prices on both sides of a price change. The
 * old and new values are independent: no setter moves a new price into the old one, so the caller
 * fills both. The class has only value members, so each copy of an item stands on its own, as a
 * list of items needs.
 */
#pragma once
#include "platform/money/Currency.h"

#include <QString>

// One product of a price change, with its prices before and after.
class TItemRemarcacao {
public:
    int codigo() const { return Fcodigo; }
    void setCodigo(int v) { Fcodigo = v; }
    // The product's code, separate from codigo; both are 0 until set.
    int codigoProduto() const { return FcodigoProduto; }
    void setCodigoProduto(int v) { FcodigoProduto = v; }
    const QString& descricaoProduto() const { return FdescricaoProduto; }
    void setDescricaoProduto(const QString& v) { FdescricaoProduto = v; }
    Currency precoVarejoAntigo() const { return FprecoVarejoAntigo; }
    void setPrecoVarejoAntigo(Currency v) { FprecoVarejoAntigo = v; }
    Currency precoVarejoNovo() const { return FprecoVarejoNovo; }
    void setPrecoVarejoNovo(Currency v) { FprecoVarejoNovo = v; }
    Currency precoAtacadoAntigo() const { return FprecoAtacadoAntigo; }
    void setPrecoAtacadoAntigo(Currency v) { FprecoAtacadoAntigo = v; }
    Currency precoAtacadoNovo() const { return FprecoAtacadoNovo; }
    void setPrecoAtacadoNovo(Currency v) { FprecoAtacadoNovo = v; }
    Currency precoCompraAntigo() const { return FprecoCompraAntigo; }
    void setPrecoCompraAntigo(Currency v) { FprecoCompraAntigo = v; }
    Currency precoCompraNovo() const { return FprecoCompraNovo; }
    void setPrecoCompraNovo(Currency v) { FprecoCompraNovo = v; }
    // The two final costs exist only as values from before the change; the item has no matching
    // pair for after it.
    Currency nrCustoFinal_A_Antes() const { return FnrCustoFinal_A_Antes; }
    void setNrCustoFinal_A_Antes(Currency v) { FnrCustoFinal_A_Antes = v; }
    Currency nrCustoFinal_V_Antes() const { return FnrCustoFinal_V_Antes; }
    void setNrCustoFinal_V_Antes(Currency v) { FnrCustoFinal_V_Antes = v; }

private:
    int Fcodigo = 0;
    int FcodigoProduto = 0;
    QString FdescricaoProduto;
    // For a retail price going from 10.00 to 12.00, precoVarejoAntigo holds 10.00 and
    // precoVarejoNovo 12.00.
    Currency FprecoVarejoAntigo, FprecoVarejoNovo, FprecoAtacadoAntigo, FprecoAtacadoNovo, FprecoCompraAntigo,
        FprecoCompraNovo;
    Currency FnrCustoFinal_A_Antes, FnrCustoFinal_V_Antes;
};
