#include "fiscal/TotaisEditaveisNFe.h"

#include "core/Funcoes.h"

#include <algorithm>
#include <cmath>

namespace {

// A typed amount, 0 below 0.
Currency positivo(Currency valor) { return valor > Currency() ? valor : Currency(); }

} // namespace

Currency somaDoComplemento(const TImpostosNF& t) {
    return t._vIcmsSTProdutos + t._vIpiProdutos + t._vOutrasDespAcessoria + t._vSeg;
}

TTextosComplemento calcularComplementoImposto(TItemNF& item, const TCamposComplemento& c, bool simples,
                                              TImpostosNF& t) {
    TTextosComplemento textos;
    // 1. ICMS.
    item._modBC_ICMS = 3;
    item._pRedBC_ICMS = 0;
    item._pAliquota_ICMS = 0;
    item._vBC_ICMS = Currency();
    if (c.valorIcms <= Currency()) {
        item._vICMS = Currency();
    } else {
        item._CST_ICMS = item._CST_ICMS.left(1) + (simples ? QStringLiteral("900") : QStringLiteral("90"));
        item._vICMS = c.valorIcms;
    }
    textos.baseIcms = item._vBC_ICMS.formatar(2);
    // 2. ICMS-ST.
    item._modBC_ST = 4;
    item._pRedBC_ST = 0;
    if (c.icmsSub + c.baseIcmsSub <= Currency()) {
        textos.baseIcmsSub = QStringLiteral("0,00");
        item._pICMS_ST = 0;
        item._vBC_ST = Currency();
        item._vICMS_ST = Currency();
    } else {
        item._pICMS_ST = 100;
        item._vBC_ST = positivo(c.baseIcmsSub);
        item._vICMS_ST = positivo(c.icmsSub);
    }
    // 3. IPI.
    if (c.totalIpi <= Currency()) {
        item._pIPI = 0;
        item._vIPI = Currency();
    } else {
        item._cEnq_IPI = QStringLiteral("999");
        item._CST_IPI = QStringLiteral("50");
        item._pIPI = 100;
        item._vIPI = c.totalIpi;
    }
    item._vBC_IPI = Currency();
    // 4. Other costs and insurance follow the fields as shown: a field
    //    cleared to 0 clears the item's value.
    item._vOutro = positivo(c.outrasDesp);
    item._vBC_ICMS_Outro = Currency();
    item._pICMS_Outro = 0;
    item._vICMS_Outro = Currency();
    item._vSeg = positivo(c.seguro);
    item._vBC_ICMS_Seg = Currency();
    item._pICMS_Seg = 0;
    item._vICMS_Seg = Currency();
    // 6. The totals from the item alone, and 5. the note's total as the sum
    //    of those parts, on the exact decimal.
    t._pDesconto = 0;
    t._vTotalProdutos = Currency();
    t._vFrete = c.frete;
    t._vSeg = item._vSeg;
    t._vOutrasDespAcessoria = item._vOutro;
    t._vBcIcmsProdutos = item._vBC_ICMS;
    t._vIcmsProdutos = item._vICMS;
    t._vBcIcmsSTProdutos = item._vBC_ST;
    t._vIcmsSTProdutos = item._vICMS_ST;
    t._vIpiProdutos = item._vIPI;
    t._vTotalNF = somaDoComplemento(t);
    textos.total = t._vTotalNF.arredondada(2).formatar(2);
    for (Currency* zero : {&t._vBcIcmsFreteProdutos, &t._vIcmsFreteProdutos, &t._vBcIcmsSeg, &t._vIcmsSeg,
                           &t._vBcIcmsOutrasDespAcessorias, &t._vIcmsOutrasDespAcessorias, &t._vPisProdutos,
                           &t._vPisSTProdutos, &t._vCofinsProdutos, &t._vCofinsSTProdutos, &t._vBcIssqnServicos,
                           &t._vIIProdutos, &t._vIssqnServicos, &t._vTotalIR, &t._vTotalCSL, &t._vTotalINSS,
                           &t._vDesconto, &t._vAcrescimo, &t._vIcmsDesonerado, &t._vPesoBruto, &t._vPesoLiquido,
                           &t._vTotalTributos})
        *zero = Currency();
    return textos;
}

bool distribuirPeso(TLista<TItemNF>* itens, bool bruto, Currency peso) {
    if (!itens || peso <= Currency()) return false;
    auto pesoDe = [bruto](TItemNF& i) -> double& { return bruto ? i._pesoBruto : i._pesoLiquido; };
    // Weights and quantities in exact ten-thousandths, their products in
    // hundred-millionths: no binary rounding decides where a weight lands.
    auto dezMil = [](double v) -> __int128 { return Currency::deDouble(v).bruto(); };
    const __int128 alvo = static_cast<__int128>(peso.bruto()) * Currency::ESCALA;

    __int128 atual = 0;
    __int128 quantidades = 0;
    TItemNF* ultimo = nullptr;
    for (TItemNF* i : *itens) {
        if (!i->_isProduto) continue;
        atual += dezMil(pesoDe(*i)) * dezMil(i->_quantidade);
        quantidades += dezMil(i->_quantidade);
        if (dezMil(i->_quantidade) > 0) ultimo = i;
    }
    if (!ultimo || atual == alvo) return false;
    if (atual <= 0 && quantidades <= 0) return false;

    // Every weight but the last's is cut to four decimals, so their sum never
    // passes the typed weight; the last item takes the rest, cut the same
    // way. The items then carry the typed weight less under one step of the
    // last item's quantity (a ten-thousandth of a kilo per unit), never more.
    auto gravar = [&](TItemNF& i, __int128 dezMilesimos) {
        pesoDe(i) = dezMilesimos > 0 ? Currency::deBruto(static_cast<std::int64_t>(dezMilesimos)).paraDouble() : 0.0;
    };
    __int128 semUltimo = 0;
    for (TItemNF* i : *itens) {
        if (!i->_isProduto || i == ultimo) continue;
        const __int128 proporcional = atual > 0 ? dezMil(pesoDe(*i)) * alvo / atual : alvo / quantidades;
        gravar(*i, proporcional);
        semUltimo += dezMil(pesoDe(*i)) * dezMil(i->_quantidade);
    }
    const __int128 resto = alvo - semUltimo;
    gravar(*ultimo, resto > 0 ? resto / dezMil(ultimo->_quantidade) : 0);
    return true;
}
