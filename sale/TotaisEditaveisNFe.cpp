/*
 * Applies typed tax and weight totals to the items of a note. One function writes typed tax and
 * expense amounts into a single item and then rebuilds the note's totals from it; the other
 * rescales the unit weights of the products to reach a typed total weight. Items hold doubles and
 * totals hold Currency, so values are rounded to four places on the way.
 */
#include "sale/TotaisEditaveisNFe.h"

#include "core/Funcoes.h"

#include <cmath>

namespace {

// An item's double carried into the totals: x 10 000 rounded to the nearest.
Currency moedaDoItem(double valor) { return Currency::deBruto(std::llround(static_cast<long double>(valor) * 10000)); }

double quatroCasas(long double valor) { return static_cast<double>(std::llround(valor * 10000)) / 10000.0; }

} // namespace

TTextosComplemento calcularComplementoImposto(TItemNF& item, const TCamposComplemento& c, bool simples,
                                              TImpostosNF& t) {
    TTextosComplemento textos;
    // 1. ICMS.
    item._modBC_ICMS = 3;
    item._pRedBC_ICMS = 0;
    item._pAliquota_ICMS = 0;
    item._vBC_ICMS = 0;
    if (c.valorIcms <= 0) {
        item._vICMS = 0;
    } else {
        // Keeps the first character and replaces the rest: "000" becomes "090", or "0900" when
        // simples is set.
        item._CST_ICMS = item._CST_ICMS.left(1) + (simples ? QStringLiteral("900") : QStringLiteral("90"));
        item._vICMS = c.valorIcms;
    }
    textos.baseIcms = formatarFloat(item._vBC_ICMS, QStringLiteral("0.00"));
    // 2. ICMS-ST.
    item._modBC_ST = 4;
    item._pRedBC_ST = 0;
    // The two are tested as a sum, so a base typed without a tax amount is still stored.
    if (c.icmsSub + c.baseIcmsSub <= 0) {
        textos.baseIcmsSub = QStringLiteral("0,00");
        item._pICMS_ST = 0;
        item._vBC_ST = 0;
        item._vICMS_ST = 0;
    } else {
        item._pICMS_ST = 100;
        item._vBC_ST = c.baseIcmsSub;
        item._vICMS_ST = c.icmsSub;
    }
    // 3. IPI.
    if (c.totalIpi <= 0) {
        item._pIPI = 0;
        item._vIPI = 0;
    } else {
        item._cEnq_IPI = QStringLiteral("999");
        item._CST_IPI = QStringLiteral("50");
        item._pIPI = 100;
        item._vIPI = c.totalIpi;
    }
    item._vBC_IPI = 0;
    // 4. A value of 0 leaves the item's other costs and insurance alone.
    if (c.outrasDesp > 0) {
        item._vOutro = c.outrasDesp;
        item._vBC_ICMS_Outro = 0;
        item._pICMS_Outro = 0;
        item._vICMS_Outro = 0;
    }
    if (c.seguro > 0) {
        item._vSeg = c.seguro;
        item._vBC_ICMS_Seg = 0;
        item._pICMS_Seg = 0;
        item._vICMS_Seg = 0;
    }
    // 5.
    const long double total = static_cast<long double>(item._vICMS_ST) + item._vIPI + item._vOutro + item._vSeg;
    // Reads the item, not the typed values, so costs and insurance left alone in step 4 still
    // count.
    textos.total = formatarFloat(static_cast<double>(total), QStringLiteral("0.00"));
    // 6. The totals from the item alone.
    t._pDesconto = 0;
    t._vTotalProdutos = Currency();
    t._vFrete = Currency::deDouble(c.frete);
    t._vSeg = Currency::deDouble(c.seguro);
    t._vOutrasDespAcessoria = Currency::deDouble(c.outrasDesp);
    t._vBcIcmsProdutos = moedaDoItem(item._vBC_ICMS);
    t._vIcmsProdutos = moedaDoItem(item._vICMS);
    t._vBcIcmsSTProdutos = moedaDoItem(item._vBC_ST);
    t._vIcmsSTProdutos = moedaDoItem(item._vICMS_ST);
    t._vIpiProdutos = moedaDoItem(item._vIPI);
    // Goes through the two-decimal text so that the stored total equals the one handed back for
    // display.
    t._vTotalNF = Currency::deDouble(textoParaFloat(textos.total));
    for (Currency* zero : {&t._vBcIcmsFreteProdutos, &t._vIcmsFreteProdutos, &t._vBcIcmsSeg, &t._vIcmsSeg,
                           &t._vBcIcmsOutrasDespAcessorias, &t._vIcmsOutrasDespAcessorias, &t._vPisProdutos,
                           &t._vPisSTProdutos, &t._vCofinsProdutos, &t._vCofinsSTProdutos, &t._vBcIssqnServicos,
                           &t._vIIProdutos, &t._vIssqnServicos, &t._vTotalIR, &t._vTotalCSL, &t._vTotalINSS,
                           &t._vDesconto, &t._vAcrescimo, &t._vIcmsDesonerado, &t._vPesoBruto, &t._vPesoLiquido,
                           &t._vTotalTributos})
        *zero = Currency();
    return textos;
}

// Weights are per unit, so each counts times its quantity. Returns true only when the items were
// changed.
bool distribuirPeso(TLista<TItemNF>* itens, bool bruto, Currency peso) {
    if (!itens || peso <= Currency()) return false;
    auto pesoDe = [bruto](TItemNF& i) -> double& { return bruto ? i._pesoBruto : i._pesoLiquido; };
    const long double alvo = peso.paraExtended();

    long double atual = 0;
    long double quantidades = 0;
    TItemNF* ultimo = nullptr;
    for (TItemNF* i : *itens) {
        if (!i->_isProduto) continue;
        atual += static_cast<long double>(pesoDe(*i)) * i->_quantidade;
        quantidades += i->_quantidade;
        // The last product with a positive quantity takes the remainder, which is divided by that
        // quantity below.
        if (i->_quantidade > 0) ultimo = i;
    }
    if (!ultimo || Currency::deExtended(atual) == peso) return false;
    // Negative quantities can cancel the positive ones, and the even split must not divide by
    // zero.
    if (atual <= 0 && quantidades <= 0) return false;

    long double semUltimo = 0;
    for (TItemNF* i : *itens) {
        if (!i->_isProduto || i == ultimo) continue;
        double& p = pesoDe(*i);
        // Existing weights keep their proportions; without any, each unit gets the same. For a
        // target of 10 and quantities 2 and 1 with no weights, the first gets 3.3333 per unit and
        // the last 10 - 6.6666 = 3.3334.
        p = atual > 0 ? quatroCasas(static_cast<long double>(p) * alvo / atual) : quatroCasas(alvo / quantidades);
        semUltimo += static_cast<long double>(p) * i->_quantidade;
    }
    const long double resto = alvo - semUltimo;
    // Earlier items rounded up can use the whole target, and the last weight then becomes 0
    // instead of negative.
    pesoDe(*ultimo) = resto > 0 ? quatroCasas(resto / ultimo->_quantidade) : 0.0;
    return true;
}
