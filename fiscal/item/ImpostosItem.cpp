#include "fiscal/item/ImpostosItem.h"

#include "core/Funcoes.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CstItem.h"

#include <cmath>

using LD = long double;

namespace {

LD ext(double v) { return static_cast<LD>(v); }
LD ext(Currency c) { return c.paraExtended(); }

// 10^-casas as the platform computes it (1 / 10^casas in extended precision).
LD fatorCasas(int casas) {
    LD p = 1.0L;
    for (int i = 0; i < casas; ++i) p *= 10.0L;
    return 1.0L / p;
}

const QString TIPOS_ITEM_TODOS = QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99");

// The ST whose base takes the line's spread expenses: CST 30, CSOSN 201 to 203.
bool comDespesasAcessoriasST(const QString& cst) {
    const int c = codigoCst(cst);
    return (cst.size() == 3 && c == 30) || (cst.size() == 4 && c >= 201 && c <= 203);
}

} // namespace

double round2(LD valor) { return arredondarCasasDecimais(2, static_cast<double>(valor)); }

double arredondarSimples(LD valor, int casas) {
    const LD f = fatorCasas(casas);
    const LD x = valor / f;
    const LD r = valor < 0 ? std::trunc(x - 0.5L) * f : std::trunc(x + 0.5L) * f;
    return static_cast<double>(r);
}

Currency retornarPrecoComDesconto(const TOpcoesDocumento& /*opcoes*/, double percentual, Currency precoUnitario) {
    if (percentual == 0) return precoUnitario;
    const Currency cem = Currency::deBruto(100 * Currency::ESCALA);
    if (decimal::arredondado(percentual, 4) == percentual && Currency::cabe(percentual))
        return Currency::produtoArredondado(precoUnitario, cem - Currency::deDouble(percentual), 100, 4);
    const LD v = (100.0L - ext(percentual)) / 100.0L * precoUnitario.paraExtended();
    const std::optional<Currency> dezCasas = Currency::deExtendedSeCouber(v * 1000000.0L);
    if (!dezCasas) return Currency::deExtended(v);
    // The extended product kept to ten decimals (as a count of ten-thousandths
    // of a millionth), then rounded once to the price's four.
    return Currency::deBruto(dezCasas->bruto()).divididaArredondada(1000000, 4);
}

void voltarPrecosDoAcrescimo(TItemNF& item, double acrescimo) {
    // price x 100 / (100 + rate), exact, once to the price's four decimals:
    // the surcharged price lies within half a unit of the fourth place of
    // price x (1 + rate / 100), so this gives the price back as it was.
    const Currency cem = Currency::deBruto(100 * Currency::ESCALA);
    const Currency divisor = cem + Currency::deDouble(acrescimo);
    if (divisor <= Currency()) return;
    item._precoUnitario = Currency::proporcaoArredondada(item._precoUnitario, cem, divisor, 4);
    item._PrecoReal = Currency::proporcaoArredondada(item._PrecoReal, cem, divisor, 4);
    item._precoTotal = decimal::totalDaLinha(item._quantidade, item._precoUnitario);
    item._PrecoRealTotal = decimal::totalDaLinha(item._quantidade, item._PrecoReal);
    item._vDesconto = Currency();
}

Currency custoDeVendaDoItem(Currency custoFixo, Currency precoUnitario, Currency custoAquisicao) {
    if (custoFixo <= Currency()) return custoAquisicao;
    // In 10^-10: rate x price / 100 is (rate x price) in 10^-8, the cost
    // in 10^-4 times 10^6.
    const __int128 total = static_cast<__int128>(custoFixo.bruto()) * precoUnitario.bruto()
                           + static_cast<__int128>(custoAquisicao.bruto()) * 1000000;
    const __int128 passo = 100000000;   // 10^-10 to the cent
    const __int128 absoluto = total < 0 ? -total : total;
    __int128 centavos = absoluto / passo + (absoluto % passo * 2 >= passo ? 1 : 0);
    if (total < 0) centavos = -centavos;
    return Currency::deBruto(100).vezes(static_cast<std::int64_t>(centavos));
}

int getModalidadeBcIcms() { return 3; }

int getModalidadeBcIcmsST(const QString& tipoAtividade, const TLinhaProduto* produto) {
    if (tipoAtividade == QLatin1String("H") && produto) return produto->ModalidadeDeterminacaoST;
    return 4;
}

double getValorICMS(double base, double aliquota) { return round2(ext(aliquota) / 100.0L * ext(base)); }

double calcularValorIPI(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }
double calcularValorPIS(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }
double calcularValorCOFINS(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }
double calcularValorCreditoSN(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }
double calcularValorII(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }
double calcularValorISSQN(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }
double calcularValorRetencao(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }
double calcularValorDiferido(double aliquota, double base) { return round2(ext(aliquota) / 100.0L * ext(base)); }

double calcularBaseII(double valor, double aliquota) { return round2(ext(valor) / (1.0L + ext(aliquota) / 100.0L)); }

double calcularBcIcmsSTRetido(double margem, double custo) {
    const double base = round2((ext(margem) + 100.0L) / 100.0L * ext(custo));
    return Currency::deDouble(base).paraDouble();
}

double calcularValorIcmsSTRetido(double aliquotaCompra, double aliquotaInterna, double custo, double base) {
    const LD aliquota = ext(std::max(aliquotaCompra, aliquotaInterna));
    if (aliquotaCompra > 0)
        return round2(aliquota / 100.0L * ext(base) - ext(aliquotaCompra) / 100.0L * ext(custo));
    return round2(aliquota / 100.0L * ext(base));
}

Currency getValorItensLancamento(db::Query& itens, bool notaDeServico) {
    Currency total;
    while (!itens.eof()) {
        const QString flag = itens.campo(QStringLiteral("dsFlag")).asString().trimmed().toUpper();
        const bool conta = notaDeServico ? flag == QLatin1String("S") : flag != QLatin1String("C");
        if (conta)
            total += Currency::deExtended(ext(itens.campo(QStringLiteral("nrQtd")).asFloat())
                                          * itens.campo(QStringLiteral("vlUnitario_bruto")).asCurrency().paraExtended());
        itens.next();
    }
    return total;
}

// --- prices ---------------------------------------------------------------------------------

void TImpostosItem::calcularPrecosItem(TItemNF& item, Currency descontoPrevenda, double percentualDesconto) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    // A line of quantity 0 (complementary notes) has no agreement discount
    // per unit; otherwise the agreement's amount shared per unit to four
    // decimals, like the price it is taken from.
    const Currency quantidade = Currency::deDouble(item._quantidade);
    const Currency convenio =
        !quantidade.eZero()
            ? Currency::proporcaoArredondada(item._vDescontoConvenioICMS, Currency::deBruto(Currency::ESCALA), quantidade, 4)
            : Currency();
    if (percentualDesconto < 0) {
        item._PrecoReal = retornarPrecoComDesconto(o, percentualDesconto, item._PrecoReal);
        item._PrecoRealTotal = decimal::valorDaLinha(item._quantidade, item._PrecoReal);
        item._precoUnitario = item._PrecoReal;
        item._precoTotal = item._PrecoRealTotal;
    } else {
        const bool descontoDePrevenda = item._itemDePrevenda && descontoPrevenda > Currency();
        if (!item._temDesconto)
            item._precoUnitario = retornarPrecoComDesconto(o, 0, item._PrecoReal - convenio);
        else if (descontoDePrevenda)
            item._precoUnitario = retornarPrecoComDesconto(o, 0, item._PrecoReal - descontoPrevenda);
        else
            item._precoUnitario = retornarPrecoComDesconto(o, percentualDesconto, item._PrecoReal - convenio);
        item._precoTotal = decimal::totalDaLinha(item._quantidade, item._precoUnitario);
        item._PrecoRealTotal = decimal::totalDaLinha(item._quantidade, item._PrecoReal);
    }
    const bool temDescontoPrevenda = item._itemDePrevenda && descontoPrevenda > Currency();
    if (temDescontoPrevenda || ((percentualDesconto > 0 || item._vDescontoConvenioICMS > Currency()) && item._temDesconto))
        item._vDesconto = item._PrecoRealTotal - item._precoTotal;
    else
        item._vDesconto = Currency();
}

// --- ICMS -------------------------------------------------------------------------------------

double TImpostosItem::getBaseCalculoICMS(const TItemNF& item, bool descontado) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    const Currency valor = descontado ? item._precoTotal : item._PrecoRealTotal;
    const Currency reducao = Currency::deDouble(item._pRedBC_ICMS);
    const Currency aliquota = Currency::deDouble(item._pAliquota_ICMS);
    if (aliquota <= Currency()) return 0;
    Currency soma = valor;
    if (o.chkImportacao && ctx_.ufDestinatario() == QLatin1String("EX")) {
        // Import: customs value, IPI, PIS and COFINS. The item's share of
        // the insurance and other expenses enters the document's base through
        // its own spread bases (_vBC_ICMS_Seg, _vBC_ICMS_Outro).
        soma += Currency::deDouble(item._vIPI) + Currency::deDouble(item._vPIS) + Currency::deDouble(item._vCOFINS);
    } else if (o.ckbAgregarIpiIcms) {
        soma += Currency::deDouble(item._vIPI);
    }
    // The exact value less the reduction, rounded once to the cent as the
    // line's value is (3,805 gives 3,81 beside a products total of 3,81).
    const Currency cem = Currency::deBruto(100 * Currency::ESCALA);
    return Currency::produtoArredondado(soma, cem - reducao, 100, 2).paraDouble();
}

void TImpostosItem::calcularIcmsItem(TItemNF& item) {
    if (!item._isProduto) return;
    const int c = codigoCst(item._CST_ICMS);
    TCstItem cst(ctx_);
    if (c == 0 || c == 10 || c == 20 || c == 70 || c == 90 || c == 900) {
        item._modBC_ICMS = getModalidadeBcIcms();
        item._pRedBC_ICMS = cst.definirReducaoBaseIcmsItem(item);
        item._pAliquota_ICMS = cst.definirAliquotaIcmsItem(item);
        item._vBC_ICMS = getBaseCalculoICMS(item, true);
        item._vICMS = getValorICMS(item._vBC_ICMS, item._pAliquota_ICMS);
    } else if (c == 40 || c == 400) {
        item._modBC_ICMS = 3;
        item._pRedBC_ICMS = 0;
        item._pAliquota_ICMS = 0;
        item._vBC_ICMS = 0;
        item._vICMS = 0;
    }
}

// --- IPI --------------------------------------------------------------------------------------

void TImpostosItem::calcularIpiItem(TItemNF& item) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!item._isProduto || o.isNFC) return;
    const double ipiDigitado = valorDoCampo(o.EdtIpi);
    if (ipiDigitado <= 0 && item._pIPI <= 0 && !o.chkImportacao) return;
    item._clEnq_IPI.clear();
    item._CNPJProd_IPI.clear();
    item._cSelo_IPI.clear();
    item._qSelo_IPI = 0;
    item._cEnq_IPI = QStringLiteral("999");
    if (o.chkComprasNet)
        item._pIPI = 0;
    else if (item._pIPI == 0)
        item._pIPI = ipiDigitado;
    auto base = [&] {
        LD b = ext(item._precoTotal);
        if (o.chkAgregarFreteAoIPI) b += ext(item._vFrete);
        return static_cast<double>(b);
    };
    if (o.chkImportacao) {
        item._CST_IPI = QStringLiteral("50");
        item._vBC_IPI = base();
        item._vIPI = item._pIPI > 0 ? calcularValorIPI(item._pIPI, item._vBC_IPI) : 0;
    } else if (item._pIPI > 0) {
        const QString& st = produto().dsStIPI;
        item._CST_IPI = (o.natureza == 1 || o.natureza == 2 || st.isEmpty()) ? QStringLiteral("50") : st;
        item._vBC_IPI = base();
        item._vIPI = calcularValorIPI(item._pIPI, item._vBC_IPI);
    } else {
        item._CST_IPI = QStringLiteral("99");
        item._vBC_IPI = 0;
        item._vIPI = 0;
    }
}

// --- ICMS-ST ----------------------------------------------------------------------------------

void TImpostosItem::calcularIcmsSTItem(TItemNF& item) {
    if (!item._isProduto) return;
    const TOpcoesDocumento& o = ctx_.opcoes;
    const int c = codigoCst(item._CST_ICMS);
    TCstItem cst(ctx_);
    if (c == 60 || c == 500) {
        cst.definirCestItem(item);
        return;
    }
    if (c != 10 && c != 30 && c != 70 && c != 90 && c != 201 && c != 202 && c != 203 && c != 900) return;
    if (!o.isNFC && !o.chkCalcularST && (c == 90 || c == 900)) return;

    item._modBC_ST = getModalidadeBcIcmsST(ctx_.config.tipoAtividade, ctx_.produto);
    item._pMVAST = cst.definirMvaSTItem(item._modBC_ST, item._codigoGrupo, item._CFOP, item._CST_ICMS);
    const bool stDoDocumento = ctx_.perfil.stEscolhidoNoDocumento && ctx_.venda.vCalcSub;
    if (item._pMVAST == 0 && !stDoDocumento) return;

    item._pRedBC_ST = item._pRedBC_ICMS;
    const bool painelComCst = o.painelImpostosAberto && o.cbxCST.size() >= 3;
    item._pICMS_ST = cst.retornarAliquotaIcmsEstado(painelComCst ? ctx_.config.vEstado : ctx_.ufDestinatario());
    const double baseValor = static_cast<double>((100.0L - ext(item._pRedBC_ST)) / 100.0L * ext(item._precoTotal)
                                                 + ext(item._vIPI) + ext(item._vBC_ICMS_Seg)
                                                 + ext(item._vBC_ICMS_Outro) + ext(item._vBC_ICMS_Frete));
    if (stDoDocumento) {
        item._vBC_ST = calcularBcIcmsST(item._numeroItem, item._CST_ICMS, item._pMVAST, item._pRedBC_ST, baseValor);
        item._vICMS_ST = calcularValorIcmsST(item._pICMS_ST, item._vICMS, item._vBC_ST);
        item._pMVAST = 0;
    } else if (item._pMVAST == 0 || o.isNFC) {
        item._vBC_ST = 0;
        item._vICMS_ST = 0;
    } else {
        item._vBC_ST = calcularBcIcmsST(item._numeroItem, item._CST_ICMS, item._pMVAST, item._pRedBC_ST, baseValor);
        item._vICMS_ST = calcularValorIcmsST(item._pICMS_ST, item._vICMS, item._vBC_ST);
    }
    cst.definirCestItem(item);
}

double TImpostosItem::calcularBcIcmsST(int numeroItem, const QString& cst, double margem, double /*reducao*/,
                                       double baseValor) {
    // The line is looked for only when its expenses count.
    const TItemNF* linha = comDespesasAcessoriasST(cst) && !ctx_.opcoes.isNFC
                               ? TItemNF::retonrarItemNF(numeroItem, ctx_.venda.listaDeItensNF.get())
                               : nullptr;
    return bcIcmsST(linha, cst, margem, baseValor);
}

double TImpostosItem::calcularBcIcmsSTDaLinha(const TItemNF& linha, double baseValor) {
    return bcIcmsST(&linha, linha._CST_ICMS, linha._pMVAST, baseValor);
}

double TImpostosItem::bcIcmsST(const TItemNF* linha, const QString& cst, double margem, double baseValor) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (ctx_.ufDestinatario() == QLatin1String("AL") && o.CkbGNREHabilitado && ctx_.venda.mvaSTTemp > 0)
        margem = ctx_.venda.mvaSTTemp;
    double acessorias = 0;
    if (comDespesasAcessoriasST(cst) && ctx_.venda.totaisNF)
        acessorias = despesasAcessoriasST(linha, ctx_.venda.totaisNF->_vTotalProdutos);
    if (ctx_.perfil.stEscolhidoNoDocumento && ctx_.venda.vCalcSub) return acessorias + round2(ext(baseValor));
    if (margem == 0) return 0;
    return round2((ext(margem) + 100.0L) / 100.0L * ext(baseValor)) + acessorias;
}

double TImpostosItem::calcularValorIcmsST(double aliquota, double icmsProprio, double base) {
    if (base <= 0) return 0;
    if (ctx_.perfil.stEscolhidoNoDocumento && ctx_.venda.vCalcSub) return round2(ext(base) * 0.04L);
    return round2(ext(base) * ext(aliquota) / 100.0L - ext(icmsProprio));
}

double TImpostosItem::calcularDespesasAcessoriasST(int numeroItem, Currency totalProdutos) {
    if (ctx_.opcoes.isNFC || totalProdutos <= Currency()) return 0;
    return despesasAcessoriasST(TItemNF::retonrarItemNF(numeroItem, ctx_.venda.listaDeItensNF.get()), totalProdutos);
}

double TImpostosItem::despesasAcessoriasST(const TItemNF* item, Currency totalProdutos) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (o.isNFC || totalProdutos <= Currency()) return 0;
    if (!item || !comDespesasAcessoriasST(item->_CST_ICMS)) return 0;
    const LD total = ext(totalProdutos);
    double soma = 0;
    const double frete = valorDoCampo(o.EdtVlFrete);
    const double seguro = valorDoCampo(o.edtvlSeguro);
    const double outras = valorDoCampo(o.EdtOutrasDesp);
    if (o.tipoFrete != 3 && frete > 0) soma += round2(ext(frete) * ext(item->_PrecoRealTotal) / total);
    if (seguro > 0) soma += round2(ext(seguro) * ext(item->_precoTotal) / total);
    if (outras > 0) soma += round2(ext(outras) * ext(item->_precoTotal) / total);
    return soma;
}

void TImpostosItem::calcularIcmsSTRetidoItem(TItemNF& item) {
    if (!item._isProduto) return;
    const int c = codigoCst(item._CST_ICMS);
    if (c != 60 && c != 500) return;
    const TLinhaProduto& p = produto();
    if (p.MVASTRET <= 0) return;
    const TOpcoesDocumento& o = ctx_.opcoes;
    TCstItem cst(ctx_);
    const double interna = cst.retornarAliquotaIcmsEstado(ctx_.config.vEstado);
    if (!o.isNFC && o.natureza == 2) {
        const double custo = static_cast<double>(ext(item._precoCompra) + ext(item._vIPI));
        item._vBC_STRet = calcularBcIcmsSTRetido(p.MVASTRET, custo);
        item._vICMS_STRet = calcularValorIcmsSTRetido(valorDoCampo(o.EdtIcmsDevolucao), interna, custo, item._vBC_STRet);
    } else {
        const double custo =
            static_cast<double>(ext(item._precoCompra) + ext(round2(ext(p.nrIPI) / 100.0L * ext(item._precoCompra))));
        item._vBC_STRet = calcularBcIcmsSTRetido(p.MVASTRET, custo);
        const double compra = ctx_.simples() ? 0 : p.IcmsDeCompra.paraDouble();
        item._vICMS_STRet = calcularValorIcmsSTRetido(compra, interna, custo, item._vBC_STRet);
    }
}

// --- Simples credit, exempted and deferred ICMS -------------------------------------------

void TImpostosItem::calcularCreditoSNItem(TItemNF& item) {
    if (!item._isProduto) return;
    const int c = codigoCst(item._CST_ICMS);
    const bool csosn500 = c == 500 && ctx_.perfil.creditoSNCsosn500 && !item._observacao_CST_ICMS.isEmpty();
    if (c != 101 && c != 201 && c != 900 && !csosn500) return;
    const Currency aliquota = Currency::deDouble(TCstItem(ctx_).retornarAliquotaCreditoSN());
    if (aliquota <= Currency()) return;
    item._pCredSN = aliquota.paraDouble();
    item._vCredICMSSN = round2(ext(aliquota) / 100.0L * ext(item._precoTotal));
}

double TImpostosItem::calcularValorIcmsDesonerado(const TItemNF& item) {
    if (!isCstDesoneracaoICMS(item._CST_ICMS)) return 0;
    return round2(ext(item._precoTotal) - ext(item._vBC_ICMS));
}

int TImpostosItem::retornarMotivoDesoneracaoICMS() {
    if (ctx_.opcoes.chkComprasNet) return 8;
    return ctx_.perfil.motivoDesoneracaoAgropecuario ? 3 : 9;
}

void TImpostosItem::calcularIcmsDesoneradoItem(TItemNF& item) {
    if (!item._isProduto || item._CST_ICMS.size() != 3) return;
    const int c = codigoCst(item._CST_ICMS);
    if (c != 30 && c != 70) return;
    item._vICMSDeson = calcularValorIcmsDesonerado(item);
    if (item._vICMSDeson > 0) item._motDesICMS = retornarMotivoDesoneracaoICMS();
}

void TImpostosItem::calcularIcmsDiferidoItem(TItemNF& item) {
    if (!item._isProduto || item._CST_ICMS.size() != 3 || codigoCst(item._CST_ICMS) != 51) return;
    // The deferral percentage comes from the base-reduction rule, which has
    // none for CST 51: the deferral fields stay as they are.
    const double percentual = TCstItem(ctx_).definirReducaoBaseIcmsItem(item);
    if (percentual <= 0) return;
    item._pDif = percentual;
    item._vICMSOp = getValorICMS(item._vBC_ICMS, item._pAliquota_ICMS);
    item._vICMSDif = calcularValorDiferido(item._pDif, item._vICMSOp);
}

// --- DIFAL and FCP ------------------------------------------------------------------------

void TImpostosItem::calcularDifalItem(TItemNF& item) {
    const TDestinatario2G* dest = ctx_.venda.dest.get();
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!item._isProduto || !dest) return;
    if (!isCstDifal(item._CST_ICMS, ctx_.perfil.difalSemCst40e41)) return;
    if (dest->_indFinal != 1 || dest->_idDest != 2 || dest->_indIEDest != QLatin1String("9")) return;
    if (o.natureza == 1 || o.natureza == 2) return;

    const QString& uf = dest->_UF;
    const LD acessorios = ext(item._vBC_ICMS_Frete) + ext(item._vBC_ICMS_Seg) + ext(item._vBC_ICMS_Outro);
    const Currency base = item._pRedBC_ICMS > 0
                              ? Currency::deExtended(ext(item._vBC_ICMS) + acessorios + ext(item._vIPI))
                              : Currency::deExtended(ext(item._precoTotal) + acessorios + ext(item._vIPI));
    item._vBCUFDest = base.paraDouble();
    item._pICMSInter = retornarAliquotaInterestadual(uf, ctx_.config.vEstado, item._CST_ICMS);
    item._pICMSUFDest = ctx_.tabelas.aliquotaIcmsEstado(uf);
    item._pICMSInterPart = retornarPercentualDifalDestino(ctx_.dataServidor);
    if (item._pICMSInter >= item._pICMSUFDest)
        ui::aviso(QStringLiteral("A alíquota interna da uf: ") + uf
                      + QStringLiteral(", está menor ou iugal a permitida para o cálculo do Difal. Providenciar a "
                                       "alteração desta alíquota no cadastro de estados."),
                  QStringLiteral("Atenção"));
    if (item._vBCUFDest == 0) item._vBCUFDest = static_cast<double>(ext(item._precoTotal) + acessorios);

    if (item._calcularFundoCombPobreza) {
        if (item._vBCUFDest == 0 || ctx_.simples()) {
            item._pFCPUFDest = 0;
            item._vFCPUFDest = 0;
        } else {
            item._pFCPUFDest = ctx_.tabelas.aliquotaFCP(uf);
            if (item._pFCPUFDest == 0)
                ui::aviso(QStringLiteral("A alíquota do fundo de combate a pobreza do estado de ") + uf
                              + QStringLiteral(", está igual a zero."),
                          QStringLiteral("Favor providenciar a correção"));
            item._vFCPUFDest = arredondarSimples(ext(item._pFCPUFDest) / 100.0L * ext(item._vBCUFDest));
        }
    }
    const Currency difal = Currency::deDouble(
        arredondarSimples(ext(base) * (ext(item._pICMSUFDest) - ext(item._pICMSInter)) / 100.0L));
    item._vICMSUFDest = arredondarSimples(ext(item._pICMSInterPart) / 100.0L * ext(difal));
    item._vICMSUFRemet = ctx_.simples() ? 0 : static_cast<double>(ext(difal) - ext(item._vICMSUFDest));
    if (ctx_.perfil.difalDestinoZeroClientesBA && uf == QLatin1String("BA")
        && ctx_.perfil.destinatariosSemDifalDestinoBA.contains(dest->_CODIGO.trimmed()))
        item._vICMSUFDest = 0;
}

// --- import tax, PIS, COFINS, ISSQN ---------------------------------------------------------

void TImpostosItem::calcularImpostoImportacaoItem(TItemNF& item, double aliquota) {
    if (!item._isProduto || aliquota <= 0) return;
    aliquota = valorDoCampo(ctx_.opcoes.edtImpostoImp);
    item._vBC_II = calcularBaseII(item._precoTotal.paraDouble(), aliquota);
    item._vDespAdu_II = 0;
    item._vII = calcularValorII(aliquota, item._vBC_II);
    item._vIOF_II = 0;
}

void TImpostosItem::calcularPisItem(TItemNF& item) {
    TCstItem cst(ctx_);
    item._CST_PIS = cst.definirCstPisCofins(item);
    item._vBC_PIS = cst.definirBasePisCofins(item, item._precoTotal.paraDouble());
    item._pPIS = cst.definirAliquotaPis(item);
    item._vPIS = calcularValorPIS(item._pPIS, item._vBC_PIS);
}

void TImpostosItem::calcularCofinsItem(TItemNF& item) {
    TCstItem cst(ctx_);
    item._CST_COFINS = item._CST_PIS;
    item._vBC_COFINS = item._vBC_PIS;
    item._pCOFINS = cst.definirAliquotaCofins(item);
    item._vCOFINS = calcularValorCOFINS(item._pCOFINS, item._vBC_COFINS);
}

void TImpostosItem::calcularIssqnItem(TItemNF& item, bool lerRetencoes) {
    if (item._isProduto) return;
    const TLinhaProduto& p = produto();
    item._vBC_ISSQN = item._precoTotal.paraDouble();
    item._vAliq_ISSQN = p.aliquotaICMS_ISSQN;
    item._vISSQN = calcularValorISSQN(item._vAliq_ISSQN, item._vBC_ISSQN);
    item._cMunFG_ISSQN = ctx_.config.cdMunicipioDoEmitente;
    item._cListServ_ISSQN = p.NCM;
    if (lerRetencoes) {
        auto ler = [](const QString& texto) {
            bool ok = false;
            const double v = textoParaFloat(texto, &ok);
            if (!ok) throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
            return v;
        };
        item._pIR = ler(ctx_.opcoes.EdtAliqIR);
        item._pCSLL = ler(ctx_.opcoes.edtAliqCSLL);
        item._pINSS = ler(ctx_.opcoes.edtAliqINSS);
    }
}

// --- recomputation --------------------------------------------------------------------------

void TImpostosItem::recalcularTodosTributos(TItemNF& item) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!o.isNFC && o.CkbEditar) return;
    const TLinhaProduto* linha = ctx_.tela.selecionarProduto(item._codigo, TIPOS_ITEM_TODOS, 3, QStringLiteral("S"));
    if (!linha) throw Excecao(QStringLiteral("Produto não encontrado: ") + item._codigo);
    ctx_.produto = linha;
    const double percentual =
        item._temDesconto && ctx_.venda.totaisNF ? ctx_.venda.totaisNF->_pDesconto : 0.0;
    calcularPrecosItem(item, Currency(), percentual);
    if (item._isProduto && (item._Orig_ICMS == QLatin1String("3") || item._Orig_ICMS == QLatin1String("5")
                            || item._Orig_ICMS == QLatin1String("8")))
        item._codigoFCI = linha->cdControleFCI;
    calcularIpiItem(item);
    calcularIcmsItem(item);
    calcularIcmsSTItem(item);
    calcularIcmsSTRetidoItem(item);
    calcularCreditoSNItem(item);
    calcularIcmsDesoneradoItem(item);
    calcularIcmsDiferidoItem(item);
    if (!o.isNFC) calcularImpostoImportacaoItem(item, valorDoCampo(o.edtImpostoImp));
    calcularPisItem(item);
    calcularCofinsItem(item);
    calcularIssqnItem(item, false);
}

void TImpostosItem::recalcularBasesDaLinha(TItemNF& item) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!o.isNFC && o.CkbEditar) return;
    if (item._isProduto) {
        const int c = codigoCst(item._CST_ICMS);
        if (c == 0 || c == 10 || c == 20 || c == 70 || c == 90 || c == 900) {
            item._vBC_ICMS = getBaseCalculoICMS(item, true);
            item._vICMS = getValorICMS(item._vBC_ICMS, item._pAliquota_ICMS);
        }
    } else {
        item._vBC_ISSQN = item._precoTotal.paraDouble();
        item._vISSQN = calcularValorISSQN(item._vAliq_ISSQN, item._vBC_ISSQN);
    }
    TCstItem cst(ctx_);
    item._vBC_PIS = cst.definirBasePisCofins(item, item._precoTotal.paraDouble());
    item._vPIS = calcularValorPIS(item._pPIS, item._vBC_PIS);
    item._vBC_COFINS = item._vBC_PIS;
    item._vCOFINS = calcularValorCOFINS(item._pCOFINS, item._vBC_COFINS);
}

void TImpostosItem::recalcularPrecoUnitarioItens() {
    if (!ctx_.venda.listaDeItensNF) return;
    for (TItemNF* item : *ctx_.venda.listaDeItensNF) recalcularTodosTributos(*item);
}

void TImpostosItem::recalcularDifal() {
    if (!ctx_.venda.listaDeItensNF) return;
    for (TItemNF* item : *ctx_.venda.listaDeItensNF) calcularDifalItem(*item);
}

bool TImpostosItem::calcularCustoVendaItem(TItemNF& item) {
    item._nrCustoVenda =
        custoDeVendaDoItem(ctx_.venda.custoFixoVariavel, item._precoUnitario, item._nrCustoAquisicao);
    return false;
}

QString TImpostosItem::retornarCodigoBarrasDanfe(const QString& codigo) {
    if (!ctx_.opcoes.isNFC && ctx_.config.tipoCampoDanf == QLatin1String("B") && codigo.size() > 10) return codigo;
    return QString();
}

// --- spreading --------------------------------------------------------------------------------

void TImpostosItem::ratearFrete(Currency totalProdutos) { ratear(Despesa::Frete, totalProdutos); }
void TImpostosItem::ratearSeguro(Currency totalProdutos) { ratear(Despesa::Seguro, totalProdutos); }
void TImpostosItem::ratearOutrasDespesas(Currency totalProdutos) { ratear(Despesa::Outras, totalProdutos); }

void TImpostosItem::ratear(Despesa despesa, Currency totalProdutos) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    if (o.isNFC || !itens || itens->isEmpty()) return;
    const QString& texto = despesa == Despesa::Frete    ? o.EdtVlFrete
                           : despesa == Despesa::Seguro ? o.edtvlSeguro
                                                        : o.EdtOutrasDesp;
    const double digitado = valorDoCampo(texto);
    const bool pularBase = despesa != Despesa::Frete && o.chkAgregarSeguroBcICMS;
    const LD total = ext(totalProdutos);

    auto valor = [despesa](TItemNF& i) -> double& {
        return despesa == Despesa::Frete ? i._vFrete : despesa == Despesa::Seguro ? i._vSeg : i._vOutro;
    };
    auto base = [despesa](TItemNF& i) -> double& {
        return despesa == Despesa::Frete    ? i._vBC_ICMS_Frete
               : despesa == Despesa::Seguro ? i._vBC_ICMS_Seg
                                            : i._vBC_ICMS_Outro;
    };
    auto aliquota = [despesa](TItemNF& i) -> double& {
        return despesa == Despesa::Frete ? i._pICMS_Frete : despesa == Despesa::Seguro ? i._pICMS_Seg : i._pICMS_Outro;
    };
    auto icms = [despesa](TItemNF& i) -> double& {
        return despesa == Despesa::Frete ? i._vICMS_Frete : despesa == Despesa::Seguro ? i._vICMS_Seg : i._vICMS_Outro;
    };

    Currency soma;
    TItemNF* ultimo = nullptr;
    for (TItemNF* item : *itens) {
        ultimo = item;
        // An empty products total spreads nothing (no share can be taken).
        const LD parte = total != 0 ? ext(item->_PrecoRealTotal) / total : 0.0L;
        valor(*item) = item->_isProduto ? round2(ext(digitado) * parte) : 0;
        soma += Currency::deDouble(valor(*item));
        if (pularBase || !isCstTributadoICMS(item->_CST_ICMS)) continue;
        const LD b = item->_pRedBC_ICMS > 0 ? ext(digitado) * parte * (100.0L - ext(item->_pRedBC_ICMS)) / 100.0L
                                            : ext(digitado) * parte;
        base(*item) = round2(b);
        const bool comBase = despesa == Despesa::Frete ? base(*item) > 0 : base(*item) != 0;
        if (comBase) {
            aliquota(*item) = item->_pAliquota_ICMS;
            icms(*item) = getValorICMS(base(*item), aliquota(*item));
        } else {
            aliquota(*item) = 0;
            icms(*item) = 0;
        }
    }
    const Currency digitadoMoeda = Currency::deDouble(digitado);
    if (digitadoMoeda != soma) {
        for (TItemNF* item : *itens) {
            if (!item->_isProduto) continue;
            valor(*item) = static_cast<double>(ext(valor(*item)) + ext(digitadoMoeda - soma));
            ultimo = item;
            break;
        }
    }
    if (despesa == Despesa::Frete && o.chkAgregarFreteAoIPI && ultimo) calcularIpiItem(*ultimo);
    if (ultimo) {
        if (isCstTributadoICMS(ultimo->_CST_ICMS) && !pularBase) {
            ctx_.tela.escreverCampo(CampoTela::EdtBaseCalculoICMS, formatarFloat(getBcIcmsProdutos(), QStringLiteral("0.00")));
            ctx_.tela.escreverCampo(CampoTela::EdtValorIcms, formatarFloat(getValorIcmsProdutos(), QStringLiteral("0.00")));
        }
        if (isCstSubstitutoTributario(ultimo->_CST_ICMS, o.isNFC, o.chkCalcularST)) ctx_.tela.mostrarTotaisIcmsST();
    }
}

// --- sums ---------------------------------------------------------------------------------------

double TImpostosItem::getBcIcmsProdutos() const {
    LD soma = 0;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF)
            if (i->_isProduto)
                soma += ext(i->_vBC_ICMS) + ext(i->_vBC_ICMS_Frete) + ext(i->_vBC_ICMS_Seg) + ext(i->_vBC_ICMS_Outro);
    return round2(soma);
}

double TImpostosItem::getValorIcmsProdutos() const {
    LD soma = 0;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF)
            soma += ext(i->_vICMS) + ext(i->_vICMS_Frete) + ext(i->_vICMS_Seg) + ext(i->_vICMS_Outro);
    return round2(soma);
}

Currency TImpostosItem::getICMSUFDest_Opc() const {
    Currency soma;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF) soma += Currency::deDouble(i->_vICMSUFDest);
    return soma;
}

Currency TImpostosItem::getICMSUFRemet_Opc() const {
    Currency soma;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF) soma += Currency::deDouble(i->_vICMSUFRemet);
    return soma;
}

Currency TImpostosItem::getFCPUFDest_opc() const {
    Currency soma;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF) soma += Currency::deDouble(i->_vFCPUFDest);
    return soma;
}

Currency TImpostosItem::getValorDescontoConvenioICMS() const {
    Currency soma;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF)
            if (i->_isProduto) soma += i->_vDescontoConvenioICMS;
    return soma.arredondada(2);
}

double TImpostosItem::getValorIIProdutos() const {
    LD soma = 0;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF) soma += ext(i->_vII);
    return round2(soma);
}

double TImpostosItem::getValorCreditoSimples() const {
    LD soma = 0;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF)
            if (i->_isProduto && i->_vCredICMSSN > 0) soma += ext(i->_vCredICMSSN);
    return static_cast<double>(soma);
}

double TImpostosItem::getValorAcrescimo() const {
    const TImpostosNF* t = ctx_.venda.totaisNF.get();
    if (!t || t->_pDesconto >= 0) return 0;
    return static_cast<double>(-ext(t->_pDesconto) / 100.0L * ext(t->_vTotalNF));
}

Currency TImpostosItem::getValorDescontoPelosTotais() const {
    const TImpostosNF* t = ctx_.venda.totaisNF.get();
    if (!t) return Currency();
    return t->_vTotalProdutos - (t->_vTotalNF - (t->_vIpiProdutos + t->_vFrete + t->_vSeg + t->_vOutrasDespAcessoria));
}
