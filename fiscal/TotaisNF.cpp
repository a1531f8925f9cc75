#include "fiscal/TotaisNF.h"

#include "core/Funcoes.h"
#include "platform/money/TextoDecimal.h"
#include "platform/db/Query.h"
#include "fiscal/item/ImpostosItem.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

using LD = long double;

namespace {

LD ext(double v) { return static_cast<LD>(v); }
LD ext(Currency c) { return c.paraExtended(); }

double arred2(LD v) { return arredondarCasasDecimais(2, static_cast<double>(v)); }
Currency moeda(double v) { return Currency::deDouble(v); }

const TLista<TItemNF>* itensDe(const TContextoItem& ctx) { return ctx.venda.listaDeItensNF.get(); }

// Sum of one double field of every line, rounded to two decimals.
template <class F>
double somaArredondada(const TContextoItem& ctx, F campo) {
    LD soma = 0;
    if (const TLista<TItemNF>* itens = itensDe(ctx))
        for (const TItemNF* i : *itens) soma += ext(campo(*i));
    return arred2(soma);
}

// Products total over the lines the filter accepts: the exact sum of the
// lines at the cent, so the lines shown add up to it.
template <class F>
Currency totalDasLinhas(const TContextoItem& ctx, F aceita) {
    Currency soma;
    if (const TLista<TItemNF>* itens = itensDe(ctx))
        for (const TItemNF* i : *itens)
            if (aceita(*i)) soma += valorDaLinha(*i);
    return soma;
}

// rate / 100 x the line's ISSQN base, rounded; 0 when the arithmetic fails.
double retencao(double aliquota, double base) {
    const double v = arredondarCasasDecimais(2, static_cast<double>(ext(aliquota) / 100.0L * ext(base)));
    return std::isfinite(v) ? v : 0;
}

// The base the ICMS-ST of a line is computed again from: its total less the
// ST reduction, plus IPI and the spread bases.
double baseIcmsST(const TItemNF& i) {
    return static_cast<double>((100.0L - ext(i._pRedBC_ST)) / 100.0L * ext(i._precoTotal) + ext(i._vIPI)
                               + ext(i._vBC_ICMS_Seg) + ext(i._vBC_ICMS_Outro) + ext(i._vBC_ICMS_Frete));
}

// The line's own ICMS, the ST value is the difference from.
double icmsProprio(const TItemNF& i) {
    return static_cast<double>(ext(i._vICMS) + ext(i._vICMS_Seg) + ext(i._vICMS_Frete) + ext(i._vICMS_Outro));
}

template <class F>
double somaRetencoes(const TContextoItem& ctx, F aliquota) {
    LD soma = 0;
    if (const TLista<TItemNF>* itens = itensDe(ctx))
        for (const TItemNF* i : *itens) soma += ext(retencao(aliquota(*i), i->_vBC_ISSQN));
    return arred2(soma);
}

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
    if (!ctx_.venda.totaisNF) ctx_.venda.totaisNF = TImpostosNF::Novo();
    return *ctx_.venda.totaisNF;
}

bool TTotaisNF::calcularTotaisNF(double pDesconto) { return calcular(pDesconto, false); }

bool TTotaisNF::recontarTotaisNF(double pDesconto) { return calcular(pDesconto, true); }

bool TTotaisNF::soUmaLinhaAcrescentada() const {
    const TSomasMantidas* m = ctx_.venda.somasMantidas.get();
    const TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    // The NF-e tab spreads its expenses over every line on each run.
    return m && itens && ctx_.opcoes.isNFC && m->lista == itens && !m->comIcmsST && m->itens >= 1
           && itens->Count() == m->itens + 1 && itens->Items(m->itens - 1) == m->ultimo;
}

bool TTotaisNF::calcular(double pDesconto, bool recontar) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!ctx_.venda.listaDeItensNF) return false;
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
        m.produtos += valorDaLinha(*itens.Items(m.itens));
    } else {
        m = TSomasMantidas();
        m.lista = &itens;
        for (const TItemNF* i : itens) m.produtos += valorDaLinha(*i);
    }
    t._vTotalProdutos = m.produtos;

    // Freight: the typed field, or the delivery fee of the first pre-sale.
    if (ctx_.temPrevendaCarregada())
        t._vFrete = ctx_.venda.listaDePrevendas->Items(0)->_txEntrega;
    else
        t._vFrete = moeda(valorDoCampo(o.EdtVlFrete));
    impostos.ratearFrete(t._vTotalProdutos);
    if (!o.isNFC) {
        t._vSeg = moeda(valorDoCampo(o.edtvlSeguro));
        impostos.ratearSeguro(t._vTotalProdutos);
        t._vOutrasDespAcessoria = moeda(valorDoCampo(o.EdtOutrasDesp));
        impostos.ratearOutrasDespesas(t._vTotalProdutos);
        // DIFAL takes the spread bases in; it touches only its own fields.
        const Currency bases = moeda(getBcIcmsFrete()) + moeda(getBcIcmsOutrasDespesas()) + moeda(getBcIcmsSeguro());
        if (bases > Currency()) impostos.recalcularDifal();
    }

    // Every other per-item sum in one walk (ICMS-ST rewritten on the way),
    // or only the appended line added to the kept sums.
    if (acrescimo) {
        acumularItem(m, *itens.Items(m.itens), impostos);
    } else {
        for (TItemNF* i : itens) acumularItem(m, *i, impostos);
    }
    m.itens = itens.Count();
    m.ultimo = m.itens > 0 ? itens.Items(m.itens - 1) : nullptr;
    const SomasDosItens s = somasDe(m);

    t._vBcIcmsFreteProdutos = moeda(s.bcIcmsFrete);
    t._vIcmsFreteProdutos = moeda(s.icmsFrete);
    if (o.isNFC) {
        t._vSeg = Currency();
        t._vBcIcmsSeg = Currency();
        t._vIcmsSeg = Currency();
        t._vOutrasDespAcessoria = Currency();
        t._vBcIcmsOutrasDespAcessorias = Currency();
        t._vIcmsOutrasDespAcessorias = Currency();
    } else {
        t._vBcIcmsSeg = moeda(s.bcIcmsSeguro);
        t._vIcmsSeg = moeda(s.icmsSeguro);
        t._vBcIcmsOutrasDespAcessorias = moeda(s.bcIcmsOutras);
        t._vIcmsOutrasDespAcessorias = moeda(s.icmsOutras);
    }

    t._vBcIcmsProdutos = moeda(s.bcIcms);
    t._vIcmsProdutos = moeda(s.icms);
    t._vBcIcmsSTProdutos = moeda(s.bcIcmsST);
    t._vIcmsSTProdutos = moeda(s.icmsST);
    t._vIpiProdutos = moeda(s.ipi);
    t._vPisProdutos = moeda(s.pis);
    t._vPisSTProdutos = moeda(s.pisST);
    t._vCofinsProdutos = moeda(s.cofins);
    t._vCofinsSTProdutos = moeda(s.cofinsST);
    t._vBcIssqnServicos = moeda(s.bcIssqn);
    t._vIIProdutos = moeda(s.ii);
    t._vIssqnServicos = moeda(s.issqn);
    t._vTotalIR = moeda(s.ir);
    t._vTotalCSL = moeda(s.csll);
    t._vTotalINSS = moeda(s.inss);
    t._vIcmsDesonerado = moeda(s.icmsDesonerado);

    t._vDesconto = s.desconto;
    t._vTotalNF = totalDaNota(t);
    t._vAcrescimo = moeda(impostos.getValorAcrescimo());

    t._vPesoBruto = moeda(s.pesoBruto);
    t._vPesoLiquido = moeda(s.pesoLiquido);

    t._vICMSUFDest_Opc = s.icmsUFDest;
    t._vICMSUFRemet_Opc = s.icmsUFRemet;
    t._vFCPUFDest_Opc = s.fcpUFDest;

    totalTributos(t, s.creditoSimples);
    return true;
}

void TTotaisNF::acumularItem(TSomasMantidas& a, TItemNF& item, TImpostosItem& impostos) {
    // Each field is summed in item order with the same precision as its own
    // getter, so the results are exactly the getters' results.
    TItemNF* i = &item;
    a.bcIcmsFrete += ext(i->_vBC_ICMS_Frete);
    a.icmsFrete += ext(i->_vICMS_Frete);
    a.bcIcmsSeguro += ext(i->_vBC_ICMS_Seg);
    a.icmsSeguro += ext(i->_vICMS_Seg);
    a.bcIcmsOutras += ext(i->_vBC_ICMS_Outro);
    a.icmsOutras += ext(i->_vICMS_Outro);
    if (i->_isProduto)
        a.bcIcms += ext(i->_vBC_ICMS) + ext(i->_vBC_ICMS_Frete) + ext(i->_vBC_ICMS_Seg) + ext(i->_vBC_ICMS_Outro);
    a.icms += ext(i->_vICMS) + ext(i->_vICMS_Frete) + ext(i->_vICMS_Seg) + ext(i->_vICMS_Outro);
    // A line's ST value depends on its own ST base only, so both are
    // rewritten here as getBcIcmsSTProdutos and getValorIcmsSTProdutos do.
    if (i->_vBC_ST > 0) {
        a.comIcmsST = true;
        i->_vBC_ST = impostos.calcularBcIcmsSTDaLinha(*i, baseIcmsST(*i));
        a.bcIcmsST += ext(i->_vBC_ST);
    }
    if (i->_vICMS_ST > 0) {
        a.comIcmsST = true;
        i->_vICMS_ST = impostos.calcularValorIcmsST(i->_pICMS_ST, icmsProprio(*i), i->_vBC_ST);
        a.icmsST += moeda(i->_vICMS_ST);
    }
    a.ipi += ext(i->_vIPI);
    a.pis += ext(i->_vPIS);
    a.pisST += ext(i->_vPIS_ST);
    a.cofins += ext(i->_vCOFINS);
    a.cofinsST += ext(i->_vCOFINS_ST);
    a.bcIssqn += ext(i->_vBC_ISSQN);
    a.issqn += ext(i->_vISSQN);
    a.ii += ext(i->_vII);
    a.ir += ext(retencao(i->_pIR, i->_vBC_ISSQN));
    a.csll += ext(retencao(i->_pCSLL, i->_vBC_ISSQN));
    a.inss += ext(retencao(i->_pINSS, i->_vBC_ISSQN));
    a.icmsDesonerado += ext(i->_vICMSDeson);
    a.desconto += i->_vDesconto;
    if (i->_isProduto) {
        a.pesoBruto += ext(i->_pesoBruto) * ext(i->_quantidade);
        a.pesoLiquido += ext(i->_pesoLiquido) * ext(i->_quantidade);
        if (i->_vCredICMSSN > 0) a.creditoSimples += ext(i->_vCredICMSSN);
    }
    a.icmsUFDest += Currency::deDouble(i->_vICMSUFDest);
    a.icmsUFRemet += Currency::deDouble(i->_vICMSUFRemet);
    a.fcpUFDest += Currency::deDouble(i->_vFCPUFDest);
}

TTotaisNF::SomasDosItens TTotaisNF::somasDe(const TSomasMantidas& a) {
    SomasDosItens s;
    s.bcIcmsFrete = arred2(a.bcIcmsFrete);
    s.icmsFrete = arred2(a.icmsFrete);
    s.bcIcmsSeguro = arred2(a.bcIcmsSeguro);
    s.icmsSeguro = arred2(a.icmsSeguro);
    s.bcIcmsOutras = arred2(a.bcIcmsOutras);
    s.icmsOutras = arred2(a.icmsOutras);
    s.bcIcms = arred2(a.bcIcms);
    s.icms = arred2(a.icms);
    s.bcIcmsST = arred2(a.bcIcmsST);
    s.icmsST = arredondarCasasDecimais(2, a.icmsST.paraDouble());
    s.ipi = arred2(a.ipi);
    s.pis = arred2(a.pis);
    s.pisST = arred2(a.pisST);
    s.cofins = arred2(a.cofins);
    s.cofinsST = arred2(a.cofinsST);
    s.bcIssqn = arred2(a.bcIssqn);
    s.issqn = arred2(a.issqn);
    s.ii = arred2(a.ii);
    s.ir = arred2(a.ir);
    s.csll = arred2(a.csll);
    s.inss = arred2(a.inss);
    s.icmsDesonerado = arred2(a.icmsDesonerado);
    s.desconto = a.desconto;
    s.pesoBruto = static_cast<double>(a.pesoBruto);
    s.pesoLiquido = static_cast<double>(a.pesoLiquido);
    s.creditoSimples = static_cast<double>(a.creditoSimples);
    s.icmsUFDest = a.icmsUFDest;
    s.icmsUFRemet = a.icmsUFRemet;
    s.fcpUFDest = a.fcpUFDest;
    return s;
}

Currency TTotaisNF::getValorTotalNF() {
    TImpostosNF* t = ctx_.venda.totaisNF.get();
    if (!t) return Currency();
    t->_vDesconto = getValorDescontoItens(ctx_.venda.listaDeItensNF.get());
    return totalDaNota(*t);
}

Currency TTotaisNF::totalDaNota(const TImpostosNF& t) {
    const Currency liquido = (t._vTotalProdutos - t._vDesconto).arredondada(2);
    const Currency total = liquido + t._vIcmsSTProdutos + t._vIpiProdutos + t._vFrete + t._vSeg
                           + t._vOutrasDespAcessoria + t._vIIProdutos - t._vIcmsDesonerado;
    return total.arredondada(2);
}

void TTotaisNF::calcularTotalTributos() {
    TImpostosNF& t = totais();
    const bool simples = ctx_.config.vTipoEmpresa == QLatin1String("S");
    totalTributos(t, simples ? TImpostosItem(ctx_).getValorCreditoSimples() : 0);
}

void TTotaisNF::totalTributos(TImpostosNF& t, double creditosSimples) const {
    if (ctx_.config.vTipoEmpresa != QLatin1String("S")) {
        t._vTotalTributos = t._vIcmsProdutos + t._vIcmsSTProdutos + t._vIpiProdutos + t._vPisProdutos
                            + t._vPisSTProdutos + t._vCofinsProdutos + t._vCofinsSTProdutos + t._vIIProdutos;
    } else {
        t._vTotalTributos = Currency::deExtended(ext(creditosSimples) + ext(t._vIcmsSTProdutos));
    }
}

// --- per-item sums -----------------------------------------------------------------------------

Currency valorProdutosPrecoOriginal(const TLista<TItemNF>* itens) {
    Currency soma;
    if (itens)
        for (const TItemNF* item : *itens)
            soma += decimal::valorDaLinha(item->_quantidade, item->_precoOriginal);
    return soma;
}

Currency TTotaisNF::getValorTotalProdutos() const {
    return totalDasLinhas(ctx_, [](const TItemNF&) { return true; });
}

Currency TTotaisNF::getValorProdutosPodemTerDesconto() const {
    return totalDasLinhas(ctx_, [](const TItemNF& i) { return i._temDesconto; });
}

Currency TTotaisNF::getValorProdutosNaoPodemTerDesconto() const {
    return totalDasLinhas(ctx_, [](const TItemNF& i) { return !i._temDesconto; });
}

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

Currency TTotaisNF::repartirDescontoNosItens(TLista<TItemNF>& itens, Currency desconto) {
    std::vector<TItemNF*> linhas;
    std::vector<Currency> pesos, tetos;
    Currency soma;
    for (TItemNF* i : itens) {
        if (!(i->_vDesconto > Currency())) continue;
        const Currency teto = valorDaLinha(*i);
        if (teto <= Currency()) continue;
        linhas.push_back(i);
        pesos.push_back(i->_vDesconto);
        tetos.push_back(teto);
        soma += i->_vDesconto;
    }
    Currency limite;
    for (Currency t : tetos) limite += t;
    if (linhas.empty() || desconto <= Currency()) return Currency();
    if (desconto > limite) desconto = limite;
    Currency acumulado, repartido;
    for (std::size_t k = 0; k < linhas.size(); ++k) {
        acumulado += pesos[k];
        const Currency alvo = k + 1 == linhas.size() ? desconto
                                                      : Currency::proporcaoArredondada(acumulado, desconto, soma, 2);
        const Currency parte = std::min(std::max(alvo - repartido, Currency()), tetos[k]);
        repartido += parte;
        TItemNF& i = *linhas[k];
        const Currency liquido = tetos[k] - parte;
        i._vDesconto = parte;
        i._precoTotal = liquido;
        double inteira = 0;
        if (i._quantidade >= 1 && std::modf(i._quantidade, &inteira) == 0.0 && inteira < 1e9)
            i._precoUnitario = liquido.divididaArredondada(static_cast<std::int64_t>(inteira), 4);
        else if (const Currency q = Currency::deDouble(i._quantidade); !q.eZero())
            i._precoUnitario = Currency::proporcaoArredondada(liquido, Currency::deBruto(Currency::ESCALA), q, 4);
    }
    return repartido;
}

Currency TTotaisNF::fixarDescontoDoDocumento() {
    TImpostosNF* t = ctx_.venda.totaisNF.get();
    TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    if (!t || !itens || t->_vDesconto <= Currency()) return t ? t->_vDesconto : Currency();
    // The net the total is made of, as totalDaNota rounds it.
    const Currency liquido = (t->_vTotalProdutos - t->_vDesconto).arredondada(2);
    repartirDescontoNosItens(*itens, t->_vTotalProdutos - liquido);
    // Each line's taxes follow its new value, and the totals the lines.
    TImpostosItem impostos(ctx_);
    for (TItemNF* i : *itens)
        if (i->_temDesconto || i->_vDesconto > Currency()) impostos.recalcularBasesDaLinha(*i);
    calcular(t->_pDesconto, true);
    return t->_vDesconto;
}

double TTotaisNF::getBcIcmsFrete() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ICMS_Frete; });
}
double TTotaisNF::getValorIcmsFrete() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vICMS_Frete; });
}
double TTotaisNF::getBcIcmsSeguro() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ICMS_Seg; });
}
double TTotaisNF::getValorIcmsSeguro() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vICMS_Seg; });
}
double TTotaisNF::getBcIcmsOutrasDespesas() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ICMS_Outro; });
}
double TTotaisNF::getValorIcmsOutrasDespesas() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vICMS_Outro; });
}

double TTotaisNF::getValorIcmsProdutos() const { return TImpostosItem(ctx_).getValorIcmsProdutos(); }

double TTotaisNF::getBcIcmsSTProdutos() {
    LD soma = 0;
    if (!ctx_.venda.listaDeItensNF) return 0;
    TImpostosItem impostos(ctx_);
    for (TItemNF* i : *ctx_.venda.listaDeItensNF) {
        if (i->_vBC_ST <= 0) continue;
        i->_vBC_ST = impostos.calcularBcIcmsSTDaLinha(*i, baseIcmsST(*i));
        soma += ext(i->_vBC_ST);
    }
    return arred2(soma);
}

Currency TTotaisNF::getValorIcmsSTProdutos() {
    Currency soma;
    if (!ctx_.venda.listaDeItensNF) return soma;
    TImpostosItem impostos(ctx_);
    for (TItemNF* i : *ctx_.venda.listaDeItensNF) {
        if (i->_vICMS_ST <= 0) continue;
        i->_vICMS_ST = impostos.calcularValorIcmsST(i->_pICMS_ST, icmsProprio(*i), i->_vBC_ST);
        soma += moeda(i->_vICMS_ST);
    }
    return soma.arredondada(2);
}

double TTotaisNF::getValorIpiProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vIPI; });
}
double TTotaisNF::getValorPisProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vPIS; });
}
double TTotaisNF::getValorPisSTProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vPIS_ST; });
}
double TTotaisNF::getValorCofinsProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vCOFINS; });
}
double TTotaisNF::getValorCofinsSTProdutos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vCOFINS_ST; });
}
double TTotaisNF::getBcIssqnServicos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vBC_ISSQN; });
}
double TTotaisNF::getValorIssqnServicos() const {
    return somaArredondada(ctx_, [](const TItemNF& i) { return i._vISSQN; });
}
double TTotaisNF::getValorIR() const {
    return somaRetencoes(ctx_, [](const TItemNF& i) { return i._pIR; });
}
double TTotaisNF::getValorCSLL() const {
    return somaRetencoes(ctx_, [](const TItemNF& i) { return i._pCSLL; });
}
double TTotaisNF::getValorINSS() const {
    return somaRetencoes(ctx_, [](const TItemNF& i) { return i._pINSS; });
}
double TTotaisNF::getValorIcmsDesonerado() const {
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
        if (tipoOperacao.startsWith(QLatin1String("04")) && semDevolucao && ctx_.venda.totaisNF)
            return ctx_.venda.totaisNF->_vTotalProdutos;
        return Currency();
    }
    if (!ctx_.venda.listaDeItensNF) return Currency();
    const bool taxaDoItem =
        !ctx_.opcoes.isNFC && (ctx_.config.tipoAtividade == QLatin1String("D") || ctx_.perfil.comissaoPorItem);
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
    return q.campo(QStringLiteral("vlComissao")).asFloat();
}

// --- display texts -----------------------------------------------------------------------------

TTextosTotais textosDosTotais(const TImpostosNF& t) {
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
    r.edtSubTotalC = textoSubtotalVenda(t);
    return r;
}

QString textoSubtotalVenda(const TImpostosNF& t) { return QStringLiteral("R$ ") + t._vTotalNF.formatar(2); }

// --- group totals ------------------------------------------------------------------------------

QList<TTotalGrupo> totalizarGrupos(const TLista<TItemNF>* itens) {
    QList<TTotalGrupo> grupos;
    if (!itens) return grupos;
    QHash<int, qsizetype> posicao;
    for (const TItemNF* i : *itens) {
        auto it = posicao.constFind(i->_codigoGrupo);
        if (it == posicao.constEnd()) {
            it = posicao.insert(i->_codigoGrupo, grupos.size());
            TTotalGrupo g;
            g.codigoGrupo = i->_codigoGrupo;
            g.nomeGrupo = i->_nomeGrupo;
            grupos.append(g);
        }
        TTotalGrupo& g = grupos[*it];
        g.quantidade += i->_quantidade;
        g.valor += i->_precoTotal;
    }
    return grupos;
}

// --- customer credits --------------------------------------------------------------------------

int getQuantidadeCreditosReferenciados(std::span<const TCreditoReferenciado> creditos) {
    int n = 0;
    for (const TCreditoReferenciado& c : creditos) {
        if (n >= MAXIMO_CREDITOS_REFERENCIADOS || c.lancamento.isEmpty()) break;
        ++n;
    }
    return n;
}

double getValorCreditosReferenciados(std::span<const TCreditoReferenciado> creditos) {
    const int n = getQuantidadeCreditosReferenciados(creditos);
    LD soma = 0;
    for (int i = 0; i < n; ++i) soma += ext(valorDoCampo(creditos[static_cast<std::size_t>(i)].valor));
    return static_cast<double>(soma);
}
