#pragma once
// Prices, discount and taxes of one item (ICMS with base reduction, ICMS-ST
// charged by the issuer and charged earlier, the Simples credit, exempted
// and deferred ICMS, the interstate share for final consumers (DIFAL) with
// the poverty fund (FCP), IPI, import tax, PIS, COFINS and ISSQN), the
// spreading of the document's freight, insurance and other expenses over the
// items, the recomputation of every item, and the item sums the totals use.
//
// Rounding: every tax base and value is Currency, computed on the exact
// decimal (a rate of up to four decimals times the amount, exactly) and
// rounded once to the cent with halves away from zero (18 % of 3,25 gives
// 0,59: the double nearest 0,585 lies below the half and gave 0,58). The
// same half-away rule the named routines below keep for doubles (round2,
// arredondarSimples). Prices are Currency at the price columns' four
// decimals;
//   - item totals (_precoTotal, _PrecoRealTotal): the exact quantity x price
//     kept with four decimals, halves away from zero (decimal::totalDaLinha).

#include "fiscal/item/ContextoItem.h"

#include <QString>

// arredondarCasasDecimais(2, v) of an extended value narrowed to a double.
double round2(long double valor);
// Halves away from zero on the extended value itself (the platform's simple
// rounding), then narrowed.
double arredondarSimples(long double valor, int casas = 2);

// The unit price after the percentage off (a negative percentage raises it),
// kept with four decimals like the price columns: (100 - rate) / 100 x price
// computed on the exact decimal when the rate has up to four decimals and
// rounded once with halves away from zero (5 % off 0,335 gives 0,3183).
// A rate with more decimals (worked back from an amount) is applied in
// extended precision and rounded the same way.
Currency retornarPrecoComDesconto(const TOpcoesDocumento& opcoes, double percentual, Currency precoUnitario);

// A line's prices back from a surcharge of `acrescimo` percent: each price
// divided by (1 + rate / 100) on the exact decimal, rounded once to four
// decimals, and the line totals made again from the prices so found (the
// surcharged line's value divided back is off by up to half a cent).
void voltarPrecosDoAcrescimo(TItemNF& item, double acrescimo);

// The sale cost of one unit: the fixed cost rate / 100 x the unit price plus
// the acquisition cost, the exact sum rounded once to the cent (halves away
// from zero). With no fixed cost rate, the acquisition cost as it is.
Currency custoDeVendaDoItem(Currency custoFixo, Currency precoUnitario, Currency custoAquisicao);

// The ICMS base modality: always 3 (the operation value).
int getModalidadeBcIcms();
// The ICMS-ST base modality: the product's ModalidadeDeterminacaoST for a
// hospital ("H" activity), otherwise 4.
int getModalidadeBcIcmsST(const QString& tipoAtividade, const TLinhaProduto* produto);
// rate / 100 x base, exact, to the cent.
Currency getValorICMS(Currency base, double aliquota);

// Percentage helpers: rate / 100 x base, exact, to the cent.
Currency calcularValorIPI(double aliquota, Currency base);
Currency calcularValorPIS(double aliquota, Currency base);
Currency calcularValorCOFINS(double aliquota, Currency base);
Currency calcularValorCreditoSN(double aliquota, Currency base);
Currency calcularValorII(double aliquota, Currency base);
Currency calcularValorISSQN(double aliquota, Currency base);
Currency calcularValorRetencao(double aliquota, Currency base);
Currency calcularValorDiferido(double aliquota, Currency base);
// value / (1 + rate / 100), exact, to the cent (0 for a rate of -100).
Currency calcularBaseII(Currency valor, double aliquota);
// (margin + 100) / 100 x cost, exact, to the cent.
Currency calcularBcIcmsSTRetido(double margem, Currency custo);
// The larger of the purchase and internal rates on the base, less the
// purchase ICMS on the cost when there is a purchase rate; the exact
// difference rounded once to the cent.
Currency calcularValorIcmsSTRetido(double aliquotaCompra, double aliquotaInterna, Currency custo, Currency base);

class TImpostosItem {
public:
    explicit TImpostosItem(TContextoItem& ctx) : ctx_(ctx) {}

    // --- per item, in the order of the item construction ---
    void calcularPrecosItem(TItemNF& item, Currency descontoPrevenda, double percentualDesconto);
    void calcularIpiItem(TItemNF& item);
    void calcularIcmsItem(TItemNF& item);
    void calcularIcmsSTItem(TItemNF& item);
    void calcularIcmsSTRetidoItem(TItemNF& item);
    void calcularCreditoSNItem(TItemNF& item);
    void calcularIcmsDesoneradoItem(TItemNF& item);
    void calcularIcmsDiferidoItem(TItemNF& item);
    void calcularDifalItem(TItemNF& item);
    void calcularImpostoImportacaoItem(TItemNF& item, double aliquota);
    void calcularPisItem(TItemNF& item);
    void calcularCofinsItem(TItemNF& item);
    // With lerRetencoes the IR, CSLL and INSS rates are read from the NF-e
    // tab (a text that is no number throws).
    void calcularIssqnItem(TItemNF& item, bool lerRetencoes);
    // The ICMS base: the discounted total (descontado) or the full one, with
    // IPI where it is aggregated, reduced; 0 without a rate.
    Currency getBaseCalculoICMS(const TItemNF& item, bool descontado);
    // Every tax of the item after the product row was read again (nothing
    // with "Editar" ticked on the NF-e tab). The CST and the DIFAL stay.
    void recalcularTodosTributos(TItemNF& item);
    // The bases that follow the line's net value (_precoTotal) computed again
    // with the rates the line holds, with no product look-up: the ICMS base
    // and value of a taxed CST, the PIS and COFINS bases and values, the
    // ISSQN base and value of a service. Nothing with "Editar" ticked on the
    // NF-e tab.
    void recalcularBasesDaLinha(TItemNF& item);
    bool calcularCustoVendaItem(TItemNF& item);
    // The product's bar code for the DANFE; empty unless asked for.
    QString retornarCodigoBarrasDanfe(const QString& codigo);

    // --- over the items ---
    void recalcularPrecoUnitarioItens();
    void recalcularDifal();
    // Spreads the typed freight (insurance, other expenses) over the items
    // by their share of the products total; the first goods item takes the
    // rounding remainder.
    void ratearFrete(Currency totalProdutos);
    void ratearSeguro(Currency totalProdutos);
    void ratearOutrasDespesas(Currency totalProdutos);

    // --- ST helpers ---
    Currency calcularBcIcmsST(int numeroItem, const QString& cst, double margem, double reducao, Currency baseValor);
    // The same for a line of the list the caller holds (its number, CST,
    // MVA and reduction): its accessory expenses come from that line, with
    // no search of the list by its number.
    Currency calcularBcIcmsSTDaLinha(const TItemNF& linha, Currency baseValor);
    Currency calcularValorIcmsST(double aliquota, Currency icmsProprio, Currency base);
    Currency calcularDespesasAcessoriasST(int numeroItem, Currency totalProdutos);
    Currency calcularValorIcmsDesonerado(const TItemNF& item);
    int retornarMotivoDesoneracaoICMS();

    // --- sums ---
    Currency getBcIcmsProdutos() const;
    Currency getValorIcmsProdutos() const;
    Currency getICMSUFDest_Opc() const;
    Currency getICMSUFRemet_Opc() const;
    Currency getFCPUFDest_opc() const;
    Currency getValorDescontoConvenioICMS() const;
    Currency getValorIIProdutos() const;
    Currency getValorCreditoSimples() const;
    // The surcharge of a negative document discount: -_pDesconto % of the
    // document total (four decimals); 0 otherwise.
    Currency getValorAcrescimo() const;
    Currency getValorDescontoPelosTotais() const;

private:
    enum class Despesa { Frete, Seguro, Outras };
    void ratear(Despesa despesa, Currency totalProdutos);
    const TLinhaProduto& produto() const { return ctx_.linhaProduto(); }
    // calcularBcIcmsST with the line of the number found (null: none).
    Currency bcIcmsST(const TItemNF* linha, const QString& cst, double margem, Currency baseValor);
    Currency despesasAcessoriasST(const TItemNF* linha, Currency totalProdutos);

    TContextoItem& ctx_;
};

// Over the rows of an item query of a stored launch (dsFlag,
// vlUnitario_bruto, nrQtd): nrQtd x vlUnitario_bruto of the services on a
// service note, of the rows that are no goods otherwise.
Currency getValorItensLancamento(db::Query& itens, bool notaDeServico);
