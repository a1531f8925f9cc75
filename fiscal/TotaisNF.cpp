/*
 * Turns the item list of the sale into its document totals, then offers the same sums one by one,
 * the commission, the display texts, the group totals and the customer-credit sums. A run of
 * calcular goes through fixed stages: products total, spreading of freight and expenses over the
 * lines, one walk that gathers the other sums, document total, tax total, and last the check of a
 * discount agreed as an amount. The unrounded sums stay in venda.somasMantidas for the next run,
 * while venda.totaisNF receives mostly rounded copies. TImpostosItem does the tax arithmetic on
 * the lines, and some steps here write back to the lines too, so they are not mere reads.
 */
#include "fiscal/TotaisNF.h"

#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/db/Query.h"
#include "fiscal/item/ImpostosItem.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

using LD = long double;

namespace {

// Widens a factor before multiplying, so that weight x quantity is formed and added in long double
// rather than double.
LD ext(double v) { return static_cast<LD>(v); }

// Serves the two weights, which are summed in floating point but stored in the totals as Currency.
Currency moeda(double v) { return Currency::deDouble(v); }

// Null when the sale has no list; the sums below test for that and then give 0.
const TLista<TItemNF>* itensDe(const TContextoItem& ctx) { return ctx.venda.listaDeItensNF.get(); }

// Sum of one amount of every line, rounded to two decimals.
template <class F>
Currency somaArredondada(const TContextoItem& ctx, F campo) {
    Currency soma;
    if (const TLista<TItemNF>* itens = itensDe(ctx))
        for (const TItemNF* i : *itens) soma += campo(*i);
    // Rounding happens once, after the exact sum: two lines of 0,004 give 0,008 and so 0,01, where
    // rounding each line first would give 0,00.
    return soma.arredondada(2);
}

// Products total over the lines the filter accepts: the exact sum of the
// lines at the cent, so the lines shown add up to it.
template <class F>
Currency totalDasLinhas(const TContextoItem& ctx, F aceita) {
    Currency soma;
    if (const TLista<TItemNF>* itens = itensDe(ctx))
        for (const TItemNF* i : *itens)
            if (aceita(*i)) soma += valorDaLinha(*i);
    // No final rounding is needed, because each term is already at the cent.
    return soma;
}

// rate / 100 x the line's ISSQN base, exact, to the cent; 0 when it does not fit.
Currency retencao(double aliquota, Currency base) {
    // A line whose arithmetic fails adds 0 instead of stopping the whole calculation. In the
    // normal case 1,5% of 333,33 is 4,99995 and becomes 5,00.
    try {
        return decimal::percentual(base, aliquota);
    } catch (const Excecao&) {
        return Currency();
    }
}

// The base the ICMS-ST of a line is computed again from: its total less the
// ST reduction (four decimals), plus IPI and the spread bases.
Currency baseIcmsST(const TItemNF& i) {
    // The reduction applies to the line's total alone; IPI and the spread bases enter whole. A
    // line of 100,00 with a 30% reduction, 5,00 of IPI and a freight base of 2,00 gives 70,00 +
    // 5,00 + 2,00 = 77,00.
    return decimal::percentual(i._precoTotal, 100.0 - i._pRedBC_ST, 4) + i._vIPI + i._vBC_ICMS_Seg + i._vBC_ICMS_Outro
           + i._vBC_ICMS_Frete;
}

// The line's own ICMS, the ST value is the difference from.
Currency icmsProprio(const TItemNF& i) { return i._vICMS + i._vICMS_Seg + i._vICMS_Frete + i._vICMS_Outro; }

// Each line is rounded by retencao before it is added, so the result can differ from the rate
// applied to the summed base: two lines of 10,30 at 1,5% give 0,15 + 0,15 = 0,30, while 20,60 at
// once would give 0,31.
template <class F>
Currency somaRetencoes(const TContextoItem& ctx, F aliquota) {
    Currency soma;
    if (const TLista<TItemNF>* itens = itensDe(ctx))
        for (const TItemNF* i : *itens) soma += retencao(aliquota(*i), i->_vBC_ISSQN);
    return soma.arredondada(2);
}

// Uses the same product, type and item order as acumularItem, so the weight getters and the walk
// reach the same sums. Lines that are not goods are skipped.
template <class F>
double somaPesos(const TContextoItem& ctx, F peso) {
    LD soma = 0;
    if (const TLista<TItemNF>* itens = itensDe(ctx))
        for (const TItemNF* i : *itens)
            if (i->_isProduto) soma += ext(peso(*i)) * ext(i->_quantidade);
    return static_cast<double>(soma);
}

} // namespace

// --- the totals --------------------------------------------------------------------------------

TImpostosNF& TTotaisNF::totais() {
    // Creates the totals on first use. Methods that must not create them read ctx_.venda.totaisNF
    // directly and handle null themselves.
    if (!ctx_.venda.totaisNF) ctx_.venda.totaisNF = TImpostosNF::Novo();
    return *ctx_.venda.totaisNF;
}

// May take the short path that adds just the appended line to the kept sums.
bool TTotaisNF::calcularTotaisNF(double pDesconto) { return calcular(pDesconto, false); }

// The entry to use once lines already counted have been altered in place, because the short path
// would keep their old amounts.
bool TTotaisNF::recontarTotaisNF(double pDesconto) { return calcular(pDesconto, true); }

// Compares the list's address, its count and the last line counted, not the amounts in the lines.
// With 3 lines kept, it holds when the list now has 4 and the third is still the same object. The
// count is compared before Items is called, which keeps the index within the list. A caller that
// changes an earlier line and then appends one needs recontarTotaisNF.
bool TTotaisNF::soUmaLinhaAcrescentada() const {
    const TSomasMantidas* m = ctx_.venda.somasMantidas.get();
    const TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    // The NF-e tab spreads its expenses over every line on each run.
    return m && itens && ctx_.opcoes.isNFC && m->lista == itens && !m->comIcmsST && m->itens >= 1
           && itens->Count() == m->itens + 1 && itens->Items(m->itens - 1) == m->ultimo;
}

// The order of the stages matters: the spreading divides by the products total, the walk sums what
// the spreading wrote into the lines, and the document total reads the sums of the walk.
bool TTotaisNF::calcular(double pDesconto, bool recontar) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!ctx_.venda.listaDeItensNF) return false;
    // Both refusals come before totais() is called, so a refused run does not even create the
    // totals object.
    if (!o.isNFC && o.natureza == 8 && !o.notaComplementarDeValor) return false;

    TImpostosItem impostos(ctx_);
    TImpostosNF& t = totais();
    TLista<TItemNF>& itens = *ctx_.venda.listaDeItensNF;
    const bool acrescimo = !recontar && soUmaLinhaAcrescentada();
    if (!ctx_.venda.somasMantidas) ctx_.venda.somasMantidas = std::make_shared<TSomasMantidas>();
    TSomasMantidas& m = *ctx_.venda.somasMantidas;
    t._pDesconto = pDesconto < 0 ? 0 : pDesconto;
    // The spreading needs the products total before anything else.
    if (acrescimo) {
        // m.itens still holds the old count, which is the index of the new line: with 3 lines
        // counted, Items(3) is the fourth.
        m.produtos += valorDaLinha(*itens.Items(m.itens));
    } else {
        // Clears every running sum and the ICMS-ST mark; without this a full walk would add the
        // lines on top of the previous run.
        m = TSomasMantidas();
        m.lista = &itens;
        for (const TItemNF* i : itens) m.produtos += valorDaLinha(*i);
    }
    // Stored now because the spreading calls below take it as their base.
    t._vTotalProdutos = m.produtos;

    // Freight: the typed field, or the delivery fee of the first pre-sale.
    t._vFrete = ctx_.freteDaNota();
    impostos.ratearFrete(t._vTotalProdutos);
    if (!o.isNFC) {
        t._vSeg = despesaDoCampo(o.edtvlSeguro);
        impostos.ratearSeguro(t._vTotalProdutos);
        t._vOutrasDespAcessoria = despesaDoCampo(o.EdtOutrasDesp);
        impostos.ratearOutrasDespesas(t._vTotalProdutos);
        // DIFAL takes the spread bases in; it touches only its own fields.
        const Currency bases = getBcIcmsFrete() + getBcIcmsOutrasDespesas() + getBcIcmsSeguro();
        // Has to run before the walk, which sums the lines' _vICMSUFDest, _vICMSUFRemet and
        // _vFCPUFDest.
        if (bases > Currency()) impostos.recalcularDifal();
    }

    // Every other per-item sum in one walk (ICMS-ST rewritten on the way),
    // or only the appended line added to the kept sums.
    if (acrescimo) {
        acumularItem(m, *itens.Items(m.itens), impostos);
    } else {
        for (TItemNF* i : itens) acumularItem(m, *i, impostos);
    }
    // Moved forward only now, since the two steps for an appended line used the old count as an
    // index. Together with ultimo it is what the next run compares the list against.
    m.itens = itens.Count();
    m.ultimo = m.itens > 0 ? itens.Items(m.itens - 1) : nullptr;
    // s is a copy prepared for the totals; m keeps its full precision so that the next appended
    // line adds to unrounded sums.
    const SomasDosItens s = somasDe(m);

    t._vBcIcmsFreteProdutos = s.bcIcmsFrete;
    t._vIcmsFreteProdutos = s.icmsFrete;
    // On the sale tab insurance and other expenses are written as zero rather than skipped: the
    // totals object is reused, and totalDaNota would add any amount left in it.
    if (o.isNFC) {
        t._vSeg = Currency();
        t._vBcIcmsSeg = Currency();
        t._vIcmsSeg = Currency();
        t._vOutrasDespAcessoria = Currency();
        t._vBcIcmsOutrasDespAcessorias = Currency();
        t._vIcmsOutrasDespAcessorias = Currency();
    } else {
        t._vBcIcmsSeg = s.bcIcmsSeguro;
        t._vIcmsSeg = s.icmsSeguro;
        t._vBcIcmsOutrasDespAcessorias = s.bcIcmsOutras;
        t._vIcmsOutrasDespAcessorias = s.icmsOutras;
    }

    t._vBcIcmsProdutos = s.bcIcms;
    t._vIcmsProdutos = s.icms;
    t._vBcIcmsSTProdutos = s.bcIcmsST;
    t._vIcmsSTProdutos = s.icmsST;
    t._vIpiProdutos = s.ipi;
    t._vPisProdutos = s.pis;
    t._vPisSTProdutos = s.pisST;
    t._vCofinsProdutos = s.cofins;
    t._vCofinsSTProdutos = s.cofinsST;
    t._vBcIssqnServicos = s.bcIssqn;
    t._vIIProdutos = s.ii;
    t._vIssqnServicos = s.issqn;
    t._vTotalIR = s.ir;
    t._vTotalCSL = s.csll;
    t._vTotalINSS = s.inss;
    t._vIcmsDesonerado = s.icmsDesonerado;

    // Must be set before totalDaNota, which reads the discount from the totals along with the ST,
    // IPI, import tax and relieved ICMS stored above.
    t._vDesconto = s.desconto;
    t._vTotalNF = totalDaNota(t);
    // Recorded for information: totalDaNota does not read it.
    t._vAcrescimo = impostos.getValorAcrescimo();

    t._vPesoBruto = moeda(s.pesoBruto);
    t._vPesoLiquido = moeda(s.pesoLiquido);

    t._vICMSUFDest_Opc = s.icmsUFDest;
    t._vICMSUFRemet_Opc = s.icmsUFRemet;
    t._vFCPUFDest_Opc = s.fcpUFDest;

    // The credit sum is handed over for any type of company; totalTributos uses it only for type
    // "S".
    totalTributos(t, s.creditoSimples);
    // Kept last because it reads the finished discount and products total, and may start a second
    // complete run through fixarDescontoDoDocumento. It receives the percentage as passed in,
    // before negatives are turned into 0.
    manterDescontoEmValor(pDesconto);
    return true;
}

// Every successful calcular ends here, and this method may lead back to calcular. For an agreed
// 10,00 on 64,81, a recount of the percentage may leave 10,0008; the two differ, so 10,00 is put
// back as the discount and spread over the lines again.
void TTotaisNF::manterDescontoEmValor(double pDesconto) {
    TImpostosNF* t = ctx_.venda.totaisNF.get();
    TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    // The flag stops the nested run: fixarDescontoDoDocumento calls calcular, which calls this
    // method again, and without it the spreading could repeat without end.
    if (!t || !itens || mantendoDescontoEmValor_ || t->_vDescontoEmValor <= Currency()) return;
    // Zeroing the amount makes later runs leave at the guard above, so the percentage alone rules
    // from then on.
    const auto encerrar = [t] {
        t->_vDescontoEmValor = Currency();
        t->_pDescontoEmValor = 0;
    };
    // The field shows the percentage with 15 digits: read back, it may
    // differ in the last ones.
    if (std::abs(pDesconto - t->_pDescontoEmValor) > 1e-9) return encerrar();
    // Leaves without ending the agreement: the amount stays recorded, and a later run with the
    // option off can apply it again.
    if (!ctx_.opcoes.isNFC && ctx_.opcoes.CkbEditar) return;
    // The lines already add up to the agreed amount, so there is nothing to spread.
    if (t->_vDesconto == t->_vDescontoEmValor) return;
    Currency comDesconto;
    for (const TItemNF* i : *itens)
        if (i->_vDesconto > Currency()) comDesconto += valorDaLinha(*i);
    // The lines must be worth more than the amount, not just equal to it: with 10,00 agreed and
    // discounted lines worth 10,00, the agreement ends here.
    if (comDesconto <= t->_vDescontoEmValor) return encerrar();
    mantendoDescontoEmValor_ = true;
    // The destructor clears the flag on every way out, an exception included; left set, it would
    // disable this method for the rest of the object's life.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{mantendoDescontoEmValor_};
    // fixarDescontoDoDocumento takes the discount to spread from the totals, so the agreed amount
    // has to be placed there first.
    t->_vDesconto = t->_vDescontoEmValor;
    fixarDescontoDoDocumento();
}

// Both the full walk and the appended line pass through here, which is what keeps their results
// equal. It also alters the item when the line has ICMS-ST.
void TTotaisNF::acumularItem(TSomasMantidas& a, TItemNF& item, TImpostosItem& impostos) {
    // Each amount summed exactly, in item order, as its own getter sums it.
    TItemNF* i = &item;
    a.bcIcmsFrete += i->_vBC_ICMS_Frete;
    a.icmsFrete += i->_vICMS_Frete;
    a.bcIcmsSeguro += i->_vBC_ICMS_Seg;
    a.icmsSeguro += i->_vICMS_Seg;
    a.bcIcmsOutras += i->_vBC_ICMS_Outro;
    a.icmsOutras += i->_vICMS_Outro;
    // Goods alone enter the ICMS base, while the ICMS value on the next line is taken from
    // services as well.
    if (i->_isProduto) a.bcIcms += i->_vBC_ICMS + i->_vBC_ICMS_Frete + i->_vBC_ICMS_Seg + i->_vBC_ICMS_Outro;
    a.icms += icmsProprio(*i);
    // A line's ST value depends on its own ST base only, so both are
    // rewritten here as getBcIcmsSTProdutos and getValorIcmsSTProdutos do.
    if (i->_vBC_ST > Currency()) {
        // Marks the kept sums as unfit for extension, since ST lines have their amounts rewritten
        // on each walk; the next run then counts every line.
        a.comIcmsST = true;
        i->_vBC_ST = impostos.calcularBcIcmsSTDaLinha(*i, baseIcmsST(*i));
        a.bcIcmsST += i->_vBC_ST;
    }
    // Tested apart from the base, so a line with an ST value but no ST base is still recomputed.
    // It comes after the base because the calculation reads the _vBC_ST just rewritten.
    if (i->_vICMS_ST > Currency()) {
        a.comIcmsST = true;
        i->_vICMS_ST = impostos.calcularValorIcmsST(i->_pICMS_ST, icmsProprio(*i), i->_vBC_ST);
        a.icmsST += i->_vICMS_ST;
    }
    a.ipi += i->_vIPI;
    a.pis += i->_vPIS;
    a.pisST += i->_vPIS_ST;
    a.cofins += i->_vCOFINS;
    a.cofinsST += i->_vCOFINS_ST;
    a.bcIssqn += i->_vBC_ISSQN;
    a.issqn += i->_vISSQN;
    a.ii += i->_vII;
    // The three withholdings have no stored amount on the line here; each is worked out from its
    // rate and the ISSQN base, at the cent, before being added.
    a.ir += retencao(i->_pIR, i->_vBC_ISSQN);
    a.csll += retencao(i->_pCSLL, i->_vBC_ISSQN);
    a.inss += retencao(i->_pINSS, i->_vBC_ISSQN);
    a.icmsDesonerado += i->_vICMSDeson;
    a.desconto += i->_vDesconto;
    if (i->_isProduto) {
        a.pesoBruto += ext(i->_pesoBruto) * ext(i->_quantidade);
        a.pesoLiquido += ext(i->_pesoLiquido) * ext(i->_quantidade);
        // Only positive credits count, so a negative one does not reduce the sum.
        if (i->_vCredICMSSN > Currency()) a.creditoSimples += i->_vCredICMSSN;
    }
    a.icmsUFDest += i->_vICMSUFDest;
    a.icmsUFRemet += i->_vICMSUFRemet;
    a.fcpUFDest += i->_vFCPUFDest;
}

// Reads the kept sums without changing them. Most amounts are rounded here, but the discount, the
// Simples credits and the three interstate sums pass through with their decimals.
TTotaisNF::SomasDosItens TTotaisNF::somasDe(const TSomasMantidas& a) {
    SomasDosItens s;
    s.bcIcmsFrete = a.bcIcmsFrete.arredondada(2);
    s.icmsFrete = a.icmsFrete.arredondada(2);
    s.bcIcmsSeguro = a.bcIcmsSeguro.arredondada(2);
    s.icmsSeguro = a.icmsSeguro.arredondada(2);
    s.bcIcmsOutras = a.bcIcmsOutras.arredondada(2);
    s.icmsOutras = a.icmsOutras.arredondada(2);
    s.bcIcms = a.bcIcms.arredondada(2);
    s.icms = a.icms.arredondada(2);
    s.bcIcmsST = a.bcIcmsST.arredondada(2);
    s.icmsST = a.icmsST.arredondada(2);
    s.ipi = a.ipi.arredondada(2);
    s.pis = a.pis.arredondada(2);
    s.pisST = a.pisST.arredondada(2);
    s.cofins = a.cofins.arredondada(2);
    s.cofinsST = a.cofinsST.arredondada(2);
    s.bcIssqn = a.bcIssqn.arredondada(2);
    s.issqn = a.issqn.arredondada(2);
    s.ii = a.ii.arredondada(2);
    s.ir = a.ir.arredondada(2);
    s.csll = a.csll.arredondada(2);
    s.inss = a.inss.arredondada(2);
    s.icmsDesonerado = a.icmsDesonerado.arredondada(2);
    // Left unrounded because totalDaNota rounds products less discount as one figure.
    s.desconto = a.desconto;
    s.pesoBruto = static_cast<double>(a.pesoBruto);
    s.pesoLiquido = static_cast<double>(a.pesoLiquido);
    s.creditoSimples = a.creditoSimples;
    s.icmsUFDest = a.icmsUFDest;
    s.icmsUFRemet = a.icmsUFRemet;
    s.fcpUFDest = a.fcpUFDest;
    return s;
}

// Refreshes the discount alone; the other parts are taken as they stand in the totals, so calcular
// must have filled them. The result is returned and not written to _vTotalNF.
Currency TTotaisNF::getValorTotalNF() {
    TImpostosNF* t = ctx_.venda.totaisNF.get();
    if (!t) return Currency();
    t->_vDesconto = getValorDescontoItens(ctx_.venda.listaDeItensNF.get());
    return totalDaNota(*t);
}

Currency TTotaisNF::totalDaNota(const TImpostosNF& t) {
    // The net is rounded before the other amounts join it: 64,81 less 10,0008 is 54,8092, which
    // becomes 54,81. fixarDescontoDoDocumento repeats this same rounding, and the two must stay
    // alike or fixing the discount would move the total.
    const Currency liquido = (t._vTotalProdutos - t._vDesconto).arredondada(2);
    const Currency total = liquido + t._vIcmsSTProdutos + t._vIpiProdutos + t._vFrete + t._vSeg
                           + t._vOutrasDespAcessoria + t._vIIProdutos - t._vIcmsDesonerado;
    return total.arredondada(2);
}

// Works from the tax totals already stored, so they must be current. Credits are summed from the
// items only for type "S", the one case that uses them.
void TTotaisNF::calcularTotalTributos() {
    TImpostosNF& t = totais();
    const bool simples = ctx_.config.vTipoEmpresa == QLatin1String("S");
    totalTributos(t, simples ? TImpostosItem(ctx_).getValorCreditoSimples() : Currency());
}

void TTotaisNF::totalTributos(TImpostosNF& t, Currency creditosSimples) const {
    // Outside type "S" the sum takes ICMS, ICMS-ST, IPI, PIS, COFINS and import tax; ISSQN and the
    // withholdings are left out.
    if (ctx_.config.vTipoEmpresa != QLatin1String("S")) {
        t._vTotalTributos = t._vIcmsProdutos + t._vIcmsSTProdutos + t._vIpiProdutos + t._vPisProdutos
                            + t._vPisSTProdutos + t._vCofinsProdutos + t._vCofinsSTProdutos + t._vIIProdutos;
    } else {
        t._vTotalTributos = creditosSimples + t._vIcmsSTProdutos;
    }
}

// --- per-item sums -----------------------------------------------------------------------------

Currency precoOriginalDaLinha(const TItemNF& item) {
    // An original price of 0 or below counts as absent.
    return item._precoOriginal > Currency() ? item._precoOriginal : item._PrecoReal;
}

Currency valorProdutosPrecoOriginal(const TLista<TItemNF>* itens) {
    Currency soma;
    // The original price replaces the effective one, but each line is still rounded on its own: 3
    // x 1,333 is 3,999 and enters as 4,00.
    if (itens)
        for (const TItemNF* item : *itens)
            soma += decimal::valorDaLinha(item->_quantidade, precoOriginalDaLinha(*item));
    return soma;
}

Currency TTotaisNF::getValorTotalProdutos() const {
    return totalDasLinhas(ctx_, [](const TItemNF&) { return true; });
}

Currency TTotaisNF::getValorProdutosPodemTerDesconto() const {
    return totalDasLinhas(ctx_, [](const TItemNF& i) { return i._temDesconto; });
}

// The exact complement of the filter above, so the two results always add up to
// getValorTotalProdutos.
Currency TTotaisNF::getValorProdutosNaoPodemTerDesconto() const {
    return totalDasLinhas(ctx_, [](const TItemNF& i) { return !i._temDesconto; });
}

// Takes the stored _PrecoRealTotal rather than recomputing the line with valorDaLinha, so it can
// differ from the cent-rounded sums above.
Currency TTotaisNF::getValorItensForaDaPrevenda() const {
    Currency soma;
    if (const TLista<TItemNF>* itens = itensDe(ctx_))
        for (const TItemNF* i : *itens)
            if (!i->_itemDePrevenda) soma += i->_PrecoRealTotal;
    return soma;
}

Currency TTotaisNF::getValorDescontoItens(const TLista<TItemNF>* itens) {
    Currency soma;
    if (itens)
        for (const TItemNF* i : *itens) soma += i->_vDesconto;
    return soma;
}

// Works with running targets instead of separate shares. Three lines that each hold 1,00, with
// 10,00 to spread, get the targets 3,33, 6,67 and 10,00, hence shares of 3,33, 3,34 and 3,33.
// Rounding each third alone would give 9,99.
Currency TTotaisNF::repartirDescontoNosItens(TLista<TItemNF>& itens, Currency desconto) {
    // linhas, pesos and tetos run in parallel: the same index means the line, the discount it held
    // and its gross value.
    std::vector<TItemNF*> linhas;
    std::vector<Currency> pesos, tetos;
    Currency soma;
    for (TItemNF* i : itens) {
        if (!(i->_vDesconto > Currency())) continue;
        const Currency teto = valorDaLinha(*i);
        // A line with no positive value has no room for a discount and keeps its fields as they
        // are.
        if (teto <= Currency()) continue;
        linhas.push_back(i);
        pesos.push_back(i->_vDesconto);
        tetos.push_back(teto);
        soma += i->_vDesconto;
    }
    Currency limite;
    for (Currency t : tetos) limite += t;
    // Leaves before any line is written, and also keeps soma above 0 for the proportion below.
    if (linhas.empty() || desconto <= Currency()) return Currency();
    // The discount cannot exceed what the lines are worth: 50,00 over lines worth 40,00 is cut to
    // 40,00.
    if (desconto > limite) desconto = limite;
    Currency acumulado, repartido;
    for (std::size_t k = 0; k < linhas.size(); ++k) {
        acumulado += pesos[k];
        // The last target is the discount itself, so no rounding remainder is left over.
        const Currency alvo = k + 1 == linhas.size() ? desconto
                                                      : Currency::proporcaoArredondada(acumulado, desconto, soma, 2);
        // Held between 0 and the line's gross value. repartido counts what was really given, so an
        // amount cut off at one line is still in the difference when the next line's turn comes.
        const Currency parte = std::min(std::max(alvo - repartido, Currency()), tetos[k]);
        repartido += parte;
        TItemNF& i = *linhas[k];
        const Currency liquido = tetos[k] - parte;
        i._vDesconto = parte;
        i._precoTotal = liquido;
        double inteira = 0;
        // A whole quantity below 1e9 is divided as an integer: 10,00 over 3 gives 3,3333. Others
        // go through a proportion: 10,00 over 2,5 gives 4,0000. A quantity that becomes zero as
        // Currency leaves _precoUnitario untouched, which avoids a division by zero.
        if (i._quantidade >= 1 && std::modf(i._quantidade, &inteira) == 0.0 && inteira < 1e9)
            i._precoUnitario = liquido.divididaArredondada(static_cast<std::int64_t>(inteira), 4);
        else if (const Currency q = Currency::deDouble(i._quantidade); !q.eZero())
            i._precoUnitario = Currency::proporcaoArredondada(liquido, Currency::deBruto(Currency::ESCALA), q, 4);
    }
    return repartido;
}

// Needs totals already calculated, since both the discount and the products total come from there.
// It spreads the discount, remakes the taxes of the lines, then recounts.
Currency TTotaisNF::fixarDescontoDoDocumento() {
    TImpostosNF* t = ctx_.venda.totaisNF.get();
    TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    if (!t || !itens || t->_vDesconto <= Currency()) return t ? t->_vDesconto : Currency();
    // The net the total is made of, as totalDaNota rounds it.
    const Currency liquido = (t->_vTotalProdutos - t->_vDesconto).arredondada(2);
    // Passes the discount implied by the rounded net: with 64,81 and 10,0008 that is 64,81 - 54,81
    // = 10,00.
    repartirDescontoNosItens(*itens, t->_vTotalProdutos - liquido);
    // Each line's taxes follow its new value, and the totals the lines.
    TImpostosItem impostos(ctx_);
    // Lines open to the discount are remade even when their share came out as 0, because their
    // value may have changed too.
    for (TItemNF* i : *itens)
        if (i->_temDesconto || i->_vDesconto > Currency()) impostos.recalcularBasesDaLinha(*i);
    // A full recount is required, as the lines were changed in place. The recorded percentage is
    // passed on unaltered, and _vDesconto is then replaced by the sum of the new shares.
    calcular(t->_pDesconto, true);
    return t->_vDesconto;
}

// The getters from here on read the lines as they stand and store nothing, apart from the two for
// ICMS-ST, which rewrite the lines. calcular itself uses the three spread bases to decide whether
// DIFAL is remade.
Currency TTotaisNF::getBcIcmsFrete() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ICMS_Frete; });
}
Currency TTotaisNF::getValorIcmsFrete() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vICMS_Frete; });
}
Currency TTotaisNF::getBcIcmsSeguro() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ICMS_Seg; });
}
Currency TTotaisNF::getValorIcmsSeguro() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vICMS_Seg; });
}
Currency TTotaisNF::getBcIcmsOutrasDespesas() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ICMS_Outro; });
}
Currency TTotaisNF::getValorIcmsOutrasDespesas() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vICMS_Outro; });
}

Currency TTotaisNF::getValorIcmsProdutos() const { return TImpostosItem(ctx_).getValorIcmsProdutos(); }

// Call it before getValorIcmsSTProdutos, which reads the bases written here. The document totals
// themselves are not updated.
Currency TTotaisNF::getBcIcmsSTProdutos() {
    Currency soma;
    if (!ctx_.venda.listaDeItensNF) return soma;
    TImpostosItem impostos(ctx_);
    for (TItemNF* i : *ctx_.venda.listaDeItensNF) {
        // A line without an ST base is left alone, so this never gives ST to a line that had none.
        if (i->_vBC_ST <= Currency()) continue;
        i->_vBC_ST = impostos.calcularBcIcmsSTDaLinha(*i, baseIcmsST(*i));
        soma += i->_vBC_ST;
    }
    return soma.arredondada(2);
}

// Uses each line's current _vBC_ST and own ICMS, so both must be up to date before the call.
Currency TTotaisNF::getValorIcmsSTProdutos() {
    Currency soma;
    if (!ctx_.venda.listaDeItensNF) return soma;
    TImpostosItem impostos(ctx_);
    for (TItemNF* i : *ctx_.venda.listaDeItensNF) {
        if (i->_vICMS_ST <= Currency()) continue;
        i->_vICMS_ST = impostos.calcularValorIcmsST(i->_pICMS_ST, icmsProprio(*i), i->_vBC_ST);
        soma += i->_vICMS_ST;
    }
    return soma.arredondada(2);
}

Currency TTotaisNF::getValorIpiProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vIPI; });
}
Currency TTotaisNF::getValorPisProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vPIS; });
}
Currency TTotaisNF::getValorPisSTProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vPIS_ST; });
}
Currency TTotaisNF::getValorCofinsProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vCOFINS; });
}
Currency TTotaisNF::getValorCofinsSTProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vCOFINS_ST; });
}
Currency TTotaisNF::getBcIssqnServicos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ISSQN; });
}
Currency TTotaisNF::getValorIssqnServicos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vISSQN; });
}
Currency TTotaisNF::getValorIR() const {
    return somaRetencoes(ctx_, [](const TItemNF& i) { return i._pIR; });
}
Currency TTotaisNF::getValorCSLL() const {
    return somaRetencoes(ctx_, [](const TItemNF& i) { return i._pCSLL; });
}
Currency TTotaisNF::getValorINSS() const {
    return somaRetencoes(ctx_, [](const TItemNF& i) { return i._pINSS; });
}
Currency TTotaisNF::getValorIcmsDesonerado() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vICMSDeson; });
}
double TTotaisNF::calcularPesoBrutoTotal() const {
    return somaPesos(ctx_, [](const TItemNF& i) { return i._pesoBruto; });
}
double TTotaisNF::calcularPesoLiquidoTotal() const {
    return somaPesos(ctx_, [](const TItemNF& i) { return i._pesoLiquido; });
}

// --- commission --------------------------------------------------------------------------------

Currency TTotaisNF::calcularComissaoItens(bool semFinanceiro, const QString& tipoOperacao) {
    if (semFinanceiro) {
        const bool semDevolucao = !ctx_.venda.listaDeDevCliente || ctx_.venda.listaDeDevCliente->isEmpty();
        // Answers from the stored products total, so the totals must be current; without them the
        // commission is 0.
        if (tipoOperacao.startsWith(QLatin1String("04")) && semDevolucao && ctx_.venda.totaisNF)
            return ctx_.venda.totaisNF->_vTotalProdutos;
        return Currency();
    }
    if (!ctx_.venda.listaDeItensNF) return Currency();
    const bool taxaDoItem =
        !ctx_.opcoes.isNFC && (ctx_.config.tipoAtividade == QLatin1String("D") || ctx_.perfil.comissaoPorItem);
    // Lives for this call only, so a rate changed in the database is seen by the next call. A
    // group whose rate is 0 is remembered as well and not queried again.
    QHash<int, double> taxasDosGrupos;
    Currency soma;
    for (TItemNF* i : *ctx_.venda.listaDeItensNF) {
        double taxa = 0;
        if (taxaDoItem) {
            taxa = i->_aliqComissaoDistribuidora;
        } else {
            auto it = taxasDosGrupos.constFind(i->_codigoGrupo);
            if (it == taxasDosGrupos.constEnd()) it = taxasDosGrupos.insert(i->_codigoGrupo, getComissaoGrupo(i->_codigoGrupo));
            taxa = *it;
        }
        // The rate (a number) of the line's net, exact, to four decimals.
        const Currency comissao = Currency::produtoArredondado(Currency::deDouble(taxa), i->_precoTotal, 100, 4);
        // The commission falls on _precoTotal, the net, so discounts must be spread beforehand. A
        // rate of 2,5 on 199,99 gives 4,99975, kept as 4,9998.
        i->_valorComissao = comissao;
        soma += comissao;
    }
    return soma;
}

double TTotaisNF::getComissaoGrupo(int codigoGrupo) const {
    db::Query q(ctx_.conexao);
    q.setSQL(QStringLiteral("Select G.vlComissao, G.vlComissao1, G.vlComissao2 From Grupo G {NOLOCK} "
                            "Where G.cdGrupo = :COD_GRUPO"));
    q.param(QStringLiteral("COD_GRUPO"), codigoGrupo);
    q.open();
    if (q.eof()) return 0;
    // The query brings three rates, but only vlComissao is used.
    return q.campo(QStringLiteral("vlComissao")).asFloat();
}

// --- display texts -----------------------------------------------------------------------------

TTextosTotais textosDosTotais(const TImpostosNF& t) {
    // Only formats what is stored, so it must follow a calculation. Freight, insurance and other
    // expenses have no text here.
    TTextosTotais r;
    r.EdtPesoLiquido = t._vPesoLiquido.formatar(3);
    r.EdtPesoBruto = t._vPesoBruto.formatar(3);
    r.EdtBaseCalculoICMS = t._vBcIcmsProdutos.formatar(2);
    r.EdtValorIcms = t._vIcmsProdutos.formatar(2);
    r.EdtBaseCalcIcmsSub = t._vBcIcmsSTProdutos.formatar(2);
    r.EdtIcmsSub = t._vIcmsSTProdutos.formatar(2);
    r.EdtTotalIpi = t._vIpiProdutos.formatar(2);
    r.EdtvlPIS = t._vPisProdutos.formatar(2);
    r.EdtvlCOFINS = t._vCofinsProdutos.formatar(2);
    r.EdtBaseCalculoISSQN = t._vBcIssqnServicos.formatar(2);
    r.EdtValorISSQN = t._vIssqnServicos.formatar(2);
    r.EdtValorIR = t._vTotalIR.formatar(2);
    r.edtValorCSLL = t._vTotalCSL.formatar(2);
    r.EdtValorINSS = t._vTotalINSS.formatar(2);
    r.edtVlII = t._vIIProdutos.formatar(2);
    r.EdtSubTotal = t._vTotalProdutos.formatar(2);
    r.EdtTotal = t._vTotalNF.formatar(2);
    // Despite its name this text shows the document total, whereas EdtSubTotal above shows the
    // products total.
    r.edtSubTotalC = textoSubtotalVenda(t);
    return r;
}

QString textoSubtotalVenda(const TImpostosNF& t) { return QStringLiteral("R$ ") + t._vTotalNF.formatar(2); }

// --- group totals ------------------------------------------------------------------------------

QList<TTotalGrupo> totalizarGrupos(const TLista<TItemNF>* itens) {
    QList<TTotalGrupo> grupos;
    if (!itens) return grupos;
    // Maps each group code to an index in grupos rather than to a pointer, since appending may
    // move the elements.
    QHash<int, qsizetype> posicao;
    for (const TItemNF* i : *itens) {
        auto it = posicao.constFind(i->_codigoGrupo);
        if (it == posicao.constEnd()) {
            // The size before the append is the index the new group is about to take, so this must
            // come first.
            it = posicao.insert(i->_codigoGrupo, grupos.size());
            TTotalGrupo g;
            g.codigoGrupo = i->_codigoGrupo;
            // The name comes from the first line of the group; a different name on a later line
            // with the same code is ignored.
            g.nomeGrupo = i->_nomeGrupo;
            grupos.append(g);
        }
        TTotalGrupo& g = grupos[*it];
        g.quantidade += i->_quantidade;
        // Sums net values, so the groups reflect the discounts already on the lines.
        g.valor += i->_precoTotal;
    }
    return grupos;
}

// --- customer credits --------------------------------------------------------------------------

int getQuantidadeCreditosReferenciados(std::span<const TCreditoReferenciado> creditos) {
    int n = 0;
    for (const TCreditoReferenciado& c : creditos) {
        // An empty number ends the count even if filled entries follow: "12", "", "15" counts 1.
        if (n >= MAXIMO_CREDITOS_REFERENCIADOS || c.lancamento.isEmpty()) break;
        ++n;
    }
    return n;
}

Currency getValorCreditosReferenciados(std::span<const TCreditoReferenciado> creditos) {
    // Takes its limit from the counting function, so the sum and the count always cover the same
    // entries.
    const int n = getQuantidadeCreditosReferenciados(creditos);
    Currency soma;
    for (int i = 0; i < n; ++i) soma += moedaDoCampo(creditos[static_cast<std::size_t>(i)].valor);
    return soma;
}
