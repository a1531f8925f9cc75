#pragma once
// The document totals of the sale in progress (TImpostosNF), rebuilt from the
// item list after every change, the per-item sums they are made of, the
// commission of the sale, the group totals of the items and the sums over the
// customer-credit launches chosen in the payment. Works on the item chain's
// context, without a window: the sale screen shows the results.
//
// Rounding: the lines' amounts are summed exactly and "to two decimals" is
// the exact sum rounded with halves away from zero. No truncation and no
// ABNT rounding here.
//
// calcularTotaisNF reads no database and walks the items a fixed number of
// times (the products total, the spreading and one walk for every other sum);
// when the one change since its last run is a line appended on the sale tab,
// it adds that line to the sums it kept (TSomasMantidas) instead, with the
// same results to the last bit. The commission reads the group rates (one
// query per group).

#include "fiscal/item/ContextoItem.h"

#include <QList>
#include <QString>

#include <span>

class TImpostosItem;

// The running sums of calcularTotaisNF, in item order and at the precision
// of the full walk, over the first `itens` lines of `lista` (the last of them
// `ultimo`). Extended by a line appended on the sale tab; anything else (a
// line changed, cancelled or re-priced, the NF-e tab's spreading, an ICMS-ST
// line, another list) walks every line again and starts them anew.
struct TSomasMantidas {
    using LD = long double;
    const TLista<TItemNF>* lista = nullptr;
    int itens = 0;
    const TItemNF* ultimo = nullptr;
    bool comIcmsST = false;   // a line with ICMS-ST: rewritten on every walk
    Currency produtos;   // the lines at the cent, summed exactly
    // The lines' amounts, summed exactly.
    Currency bcIcmsFrete, icmsFrete, bcIcmsSeguro, icmsSeguro, bcIcmsOutras, icmsOutras;
    Currency bcIcms, icms, bcIcmsST, ipi, pis, pisST, cofins, cofinsST;
    Currency bcIssqn, issqn, ii, ir, csll, inss, icmsDesonerado;
    Currency desconto;   // the lines' discounts, summed exactly
    LD pesoBruto = 0, pesoLiquido = 0;
    Currency creditoSimples;
    Currency icmsST, icmsUFDest, icmsUFRemet, fcpUFDest;
};

class TTotaisNF {
public:
    explicit TTotaisNF(TContextoItem& ctx) : ctx_(ctx) {}

    // Rebuilds venda.totaisNF (created when absent) from venda.listaDeItensNF.
    // False, and nothing changed, when the list does not exist, or on the
    // NF-e tab with the nature "Complementar" (8) and no value complement
    // (those totals come from the complementary note itself). A negative
    // percentage is recorded as 0. The fields _vDesconto2Casas, _vFCP,
    // _vFCPST, _vFCPSTRet and _vIPIDevol keep their values.
    bool calcularTotaisNF(double pDesconto);
    // The same, always walking every line (the kept sums started anew).
    bool recontarTotaisNF(double pDesconto);

    // --- per-item sums over venda.listaDeItensNF (0 without the list) ---
    // Each line's quantity x effective price (_PrecoReal) kept with four
    // decimals and rounded to two; the sum rounded to two. Lines are rounded
    // before they are summed: 2 x 1,004 gives 2,00.
    Currency getValorTotalProdutos() const;
    // The same over the lines that may (_temDesconto) or may not take the
    // document discount.
    Currency getValorProdutosPodemTerDesconto() const;
    Currency getValorProdutosNaoPodemTerDesconto() const;
    // Sum of _PrecoRealTotal of the lines not brought by a pre-sale, unrounded.
    Currency getValorItensForaDaPrevenda() const;
    // Sum of the lines' _vDesconto of the list given, unrounded.
    static Currency getValorDescontoItens(const TLista<TItemNF>* itens);

    // The document discount made exact to the cent, whatever brought it (a
    // percentage, a value, the customer's cash discount, a prize, a pre-sale,
    // a comanda or an order): a percentage leaves the lines' discounts with
    // four decimals (a 10,00 prize on 64,81 summed 10,0008), so the discount
    // the total shows (the products total less the net the total is made of,
    // to the cent) is spread again over the lines that took a discount with
    // repartirDescontoNosItens. Each line's ICMS, PIS, COFINS and ISSQN bases
    // follow its new value and the totals are counted again from the lines:
    // the lines add up to the total, which does not change. Nothing without
    // totals, lines or a discount. Returns the discount now held.
    Currency fixarDescontoDoDocumento();
    // `desconto` (cents) spread over the lines whose _vDesconto is above 0, in
    // proportion to the discount each line holds (the document's percentage
    // of its gross line, or the per-unit discount a pre-sale line came with):
    // each share is the step of the running proportion rounded with halves
    // away from zero, so the shares add up to the discount exactly and each
    // line keeps its own discount within a cent; no share passes its gross
    // line (valorDaLinha). Each such line takes its share as _vDesconto, the
    // line less its share as _precoTotal, and that net over the quantity
    // (four decimals) as _precoUnitario. Returns the amount spread.
    static Currency repartirDescontoNosItens(TLista<TItemNF>& itens, Currency desconto);
    // A discount granted as an amount (_vDescontoEmValor) after a recount of
    // the lines (an option of the note, an item's taxes made again) that put
    // the percentage back on them: while the percentage in force is the one
    // it came with, the amount is spread again over the lines holding a
    // discount (fixarDescontoDoDocumento), so the total stays what was
    // agreed; a line that takes no discount keeps its value. Another
    // percentage in force ends it; so do lines that take a discount no
    // longer worth more than it (the percentage stays). Typed totals
    // ("Editar") are left as typed.
    void manterDescontoEmValor(double pDesconto);
    // Sums of the spread freight, insurance and other expenses' ICMS bases
    // and values, each rounded to two.
    Currency getBcIcmsFrete() const;
    Currency getValorIcmsFrete() const;
    Currency getBcIcmsSeguro() const;
    Currency getValorIcmsSeguro() const;
    Currency getBcIcmsOutrasDespesas() const;
    Currency getValorIcmsOutrasDespesas() const;
    // _vICMS + the three spread ICMS values of every line (goods and
    // services), rounded to two.
    Currency getValorIcmsProdutos() const;
    // The ICMS-ST base of every line whose base is above 0 is computed again
    // from its total, IPI and spread bases, written back and summed; rounded.
    Currency getBcIcmsSTProdutos();
    // The ICMS-ST value of every line whose value is above 0 is computed again
    // from its rate, own ICMS and ST base, written back and summed with four
    // decimals; rounded to two.
    Currency getValorIcmsSTProdutos();
    Currency getValorIpiProdutos() const;
    Currency getValorPisProdutos() const;
    Currency getValorPisSTProdutos() const;
    Currency getValorCofinsProdutos() const;
    Currency getValorCofinsSTProdutos() const;
    Currency getBcIssqnServicos() const;
    Currency getValorIssqnServicos() const;
    // Rate / 100 x the line's ISSQN base, rounded to two per line (0 when the
    // arithmetic fails); the sum rounded to two.
    Currency getValorIR() const;
    Currency getValorCSLL() const;
    Currency getValorINSS() const;
    Currency getValorIcmsDesonerado() const;
    // Weight x quantity of the goods lines, unrounded.
    double calcularPesoBrutoTotal() const;
    double calcularPesoLiquidoTotal() const;

    // The document total: writes _vDesconto (the lines' discounts), then
    // (products - discount) rounded, plus ICMS-ST, IPI, freight, insurance,
    // other expenses and import tax, less the relieved ICMS, rounded to two.
    // Freight, insurance and other expenses are not discounted. 0 without
    // totals.
    Currency getValorTotalNF();
    // _vTotalTributos: the taxes of the document; for a Simples Nacional
    // issuer (vTipoEmpresa "S") the positive Simples credits plus ICMS-ST.
    void calcularTotalTributos();

    // --- commission ---
    // The commission of the sale. For a launch without receivables
    // (semFinanceiro): the products total when the operation is a customer
    // return ("04...") and no customer return is loaded, else 0; no line is
    // touched. Otherwise each line's _valorComissao := rate / 100 x
    // _precoTotal rounded to four decimals, and the result is their sum. The
    // rate is the line's group rate, except on the NF-e tab for activity "D"
    // or the profile of per-item commission, where it is the line's own
    // _aliqComissaoDistribuidora. Each group's rate is read once per call.
    Currency calcularComissaoItens(bool semFinanceiro, const QString& tipoOperacao);
    // Grupo.vlComissao of the group (on ctx.conexao); 0 without the group.
    // Database errors go on to the caller.
    double getComissaoGrupo(int codigoGrupo) const;

private:
    // Set while manterDescontoEmValor spreads the amount (its own recount).
    bool mantendoDescontoEmValor_ = false;
    // The rounded per-item sums calcularTotaisNF needs, gathered in one walk.
    struct SomasDosItens {
        Currency bcIcmsFrete, icmsFrete, bcIcmsSeguro, icmsSeguro, bcIcmsOutras, icmsOutras;
        Currency bcIcms, icms, bcIcmsST, icmsST, ipi, pis, pisST, cofins, cofinsST;
        Currency bcIssqn, issqn, ii, ir, csll, inss, icmsDesonerado;
        Currency desconto;
        double pesoBruto = 0, pesoLiquido = 0;
        Currency creditoSimples;
        Currency icmsUFDest, icmsUFRemet, fcpUFDest;
    };
    // Adds one line to the running sums (ICMS-ST rewritten on the way).
    static void acumularItem(TSomasMantidas& a, TItemNF& i, TImpostosItem& impostos);
    static SomasDosItens somasDe(const TSomasMantidas& a);
    // Whether the one change since the kept sums is a line appended on the sale tab.
    bool soUmaLinhaAcrescentada() const;
    bool calcular(double pDesconto, bool recontar);
    static Currency totalDaNota(const TImpostosNF& t);
    void totalTributos(TImpostosNF& t, Currency creditosSimples) const;

    TContextoItem& ctx_;
    TImpostosNF& totais();
};

// The texts the sale screen shows for the totals: the NF-e tab's fields
// ("0.00", the weights "0.000") and the sale tab's subtotal ("R$ " + total).
struct TTextosTotais {
    QString EdtPesoLiquido;
    QString EdtPesoBruto;
    QString EdtBaseCalculoICMS;
    QString EdtValorIcms;
    QString EdtBaseCalcIcmsSub;
    QString EdtIcmsSub;
    QString EdtTotalIpi;
    QString EdtvlPIS;
    QString EdtvlCOFINS;
    QString EdtBaseCalculoISSQN;
    QString EdtValorISSQN;
    QString EdtValorIR;
    QString edtValorCSLL;
    QString EdtValorINSS;
    QString edtVlII;
    QString EdtSubTotal;
    QString EdtTotal;
    QString edtSubTotalC;
};
TTextosTotais textosDosTotais(const TImpostosNF& totais);
// Its edtSubTotalC alone.
QString textoSubtotalVenda(const TImpostosNF& totais);

// A line's price before any discount of its own: its original price when it
// carries one, else the price it is sold at (a line read at the shelf price
// went below nothing). The same rule as the item's stored gross unit price.
Currency precoOriginalDaLinha(const TItemNF& item);

// The products total at original prices: each line's quantity x
// precoOriginalDaLinha (through currency) rounded to two decimals with halves
// away from zero on its decimal value, the sum rounded to two by
// arredondarCasasDecimais. 0 without items.
Currency valorProdutosPrecoOriginal(const TLista<TItemNF>* itens);

// --- group totals ---------------------------------------------------------------

// One product group of the sale: quantities and values summed as numbers
// (the screen formats each once).
struct TTotalGrupo {
    int codigoGrupo = 0;
    QString nomeGrupo;
    double quantidade = 0;
    Currency valor;   // sum of the lines' _precoTotal
};
// The groups in order of first appearance (empty without items).
QList<TTotalGrupo> totalizarGrupos(const TLista<TItemNF>* itens);

// --- customer credits chosen in the payment ---------------------------------------

// One customer-credit launch chosen in the payment: its number and its value
// as text (decimal comma). An empty number ends the list.
struct TCreditoReferenciado {
    QString lancamento;
    QString valor;
};
inline constexpr int MAXIMO_CREDITOS_REFERENCIADOS = 50;

// The sum of the values from the first pair to the first empty number (at
// most 50 pairs), each read exactly from its digits; a value that is no
// number counts as 0.
Currency getValorCreditosReferenciados(std::span<const TCreditoReferenciado> creditos);
// The number of pairs that sum counts (0 to 50).
int getQuantidadeCreditosReferenciados(std::span<const TCreditoReferenciado> creditos);
