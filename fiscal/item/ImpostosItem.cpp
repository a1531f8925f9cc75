/*
 * Computes the prices and taxes of a document's lines, writing the results into each TItemNF, and
 * spreads freight, insurance and other expenses over them. The methods share ctx_, which holds the
 * options, the profile, the selected product, the sale with its list of lines and the screen.
 * recalcularTodosTributos runs the full chain in a fixed order, since later taxes read amounts
 * that earlier steps left on the line; DIFAL and the spreading are run apart from it. Amounts are
 * Currency values rounded at chosen points, with exact arithmetic where a rate fits four decimals.
 * The sums at the end read the lines back to give document totals.
 */
#include "fiscal/item/ImpostosItem.h"

#include "core/Funcoes.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CstItem.h"

#include <algorithm>
#include <cmath>

using LD = long double;

namespace {

LD ext(double v) { return static_cast<LD>(v); }

// 10^-casas as the platform computes it (1 / 10^casas in extended precision).
LD fatorCasas(int casas) {
    // Small powers of ten are exact in extended precision, so the single rounding is in the final
    // division. A count of zero skips the loop and gives 1.
    LD p = 1.0L;
    for (int i = 0; i < casas; ++i) p *= 10.0L;
    return 1.0L / p;
}

// The number 100 as a Currency, built from its raw count of ten-thousandths; it serves as the
// whole in the percentage formulas.
const Currency CEM = Currency::deBruto(100 * Currency::ESCALA);

// rate % of the base less `menos`, the exact difference rounded once to the
// cent (a rate of more than four decimals: its product kept to four first).
Currency percentualMenos(Currency base, double aliquota, Currency menos) {
    // Rounding the tax first and subtracting afterwards could shift a cent. For a base of 10.03 at
    // 18 less 0.90, the exact difference 1.8054 - 0.90 = 0.9054 is rounded once, to 0.91.
    if (const std::optional<Currency> t = decimal::taxaExata(aliquota))
        return Currency::diferencaDeProdutosArredondada(base, *t, menos, CEM, 100, 2);
    return (decimal::percentual(base, aliquota, 4) - menos).arredondada(2);
}

const QString TIPOS_ITEM_TODOS = QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99");

// The ST whose base takes the line's spread expenses: CST 30, CSOSN 201 to 203.
bool comDespesasAcessoriasST(const QString& cst) {
    // The length tells the two code tables apart: three characters for a CST, four for a CSOSN.
    // Both the length and the number must match.
    const int c = codigoCst(cst);
    return (cst.size() == 3 && c == 30) || (cst.size() == 4 && c >= 201 && c <= 203);
}

} // namespace

double round2(LD valor) { return arredondarCasasDecimais(2, static_cast<double>(valor)); }

double arredondarSimples(LD valor, int casas) {
    // Rounds halves away from zero by shifting half a unit outwards and cutting the rest. With no
    // decimals, 2.5 becomes trunc(3.0) = 3 and -2.5 becomes trunc(-3.0) = -3; adding the half to a
    // negative value would round it the wrong way.
    const LD f = fatorCasas(casas);
    const LD x = valor / f;
    const LD r = valor < 0 ? std::trunc(x - 0.5L) * f : std::trunc(x + 0.5L) * f;
    return static_cast<double>(r);
}

// Returns price x (100 - rate) / 100 to four decimals: 20.00 at 10 gives 18.00. A negative rate is
// a surcharge, so -10 gives 22.00. A zero rate returns the price untouched, which
// calcularPrecosItem uses to pass a price straight through.
Currency retornarPrecoComDesconto(const TOpcoesDocumento& /*opcoes*/, double percentual, Currency precoUnitario) {
    if (percentual == 0) return precoUnitario;
    const Currency cem = Currency::deBruto(100 * Currency::ESCALA);
    // The exact path needs a rate that loses nothing at four decimals and fits a Currency; other
    // rates go through extended precision below.
    if (decimal::arredondado(percentual, 4) == percentual && Currency::cabe(percentual))
        return Currency::produtoArredondado(precoUnitario, cem - Currency::deDouble(percentual), 100, 4);
    const LD v = (100.0L - ext(percentual)) / 100.0L * precoUnitario.paraExtended();
    // Currency keeps four decimals, so scaling by a million first preserves ten. A price too large
    // for that scaling is converted directly to four decimals instead.
    const std::optional<Currency> dezCasas = Currency::deExtendedSeCouber(v * 1000000.0L);
    if (!dezCasas) return Currency::deExtended(v);
    // The extended product kept to ten decimals (as a count of ten-thousandths
    // of a millionth), then rounded once to the price's four.
    return Currency::deBruto(dezCasas->bruto()).divididaArredondada(1000000, 4);
}

// Takes a surcharge back out of the line's prices. The price saved before the surcharge is
// preferred; without one, the prices are divided by the rate. Both ways rebuild the line totals
// from the unit prices and clear the discount.
void voltarPrecosDoAcrescimo(TItemNF& item, double acrescimo) {
    if (item._precoAntesDoAcrescimo) {
        // The saved price serves once: after the reset, a second call would go on to the division
        // below and lower the prices again.
        item._PrecoReal = item._precoUnitario = *item._precoAntesDoAcrescimo;
        item._precoAntesDoAcrescimo.reset();
        item._precoTotal = item._PrecoRealTotal = decimal::totalDaLinha(item._quantidade, item._PrecoReal);
        item._vDesconto = Currency();
        return;
    }
    // price x 100 / (100 + rate), exact, once to the price's four decimals:
    // the surcharged price lies within half a unit of the fourth place of
    // price x (1 + rate / 100), so this gives the price back as it was.
    const Currency cem = Currency::deBruto(100 * Currency::ESCALA);
    // A surcharge of 10 gives the divisor 110, so 11.00 x 100 / 110 returns 10.00.
    const Currency divisor = cem + Currency::deDouble(acrescimo);
    // A rate of -100 or less leaves nothing to divide by; the line then keeps its prices.
    if (divisor <= Currency()) return;
    item._precoUnitario = Currency::proporcaoArredondada(item._precoUnitario, cem, divisor, 4);
    item._PrecoReal = Currency::proporcaoArredondada(item._PrecoReal, cem, divisor, 4);
    item._precoTotal = decimal::totalDaLinha(item._quantidade, item._precoUnitario);
    item._PrecoRealTotal = decimal::totalDaLinha(item._quantidade, item._PrecoReal);
    item._vDesconto = Currency();
}

// Adds a percentage of the sale price to the acquisition cost. With 15 %, a price of 20.00 and a
// cost of 8.00, the raw terms are 3 x 10^10 and 8 x 10^10, together 1100 cents, or 11.00. Without
// a positive percentage the acquisition cost is returned as it is, not rounded to the cent.
Currency custoDeVendaDoItem(Currency custoFixo, Currency precoUnitario, Currency custoAquisicao) {
    if (custoFixo <= Currency()) return custoAquisicao;
    // In 10^-10: rate x price / 100 is (rate x price) in 10^-8, the cost
    // in 10^-4 times 10^6.
    const __int128 total = static_cast<__int128>(custoFixo.bruto()) * precoUnitario.bruto()
                           + static_cast<__int128>(custoAquisicao.bruto()) * 1000000;
    // The product of two raw amounts can exceed 64 bits, so the sum stays in 128 bits until it has
    // been reduced to cents.
    const __int128 passo = 100000000;   // 10^-10 to the cent
    const __int128 absoluto = total < 0 ? -total : total;
    // The half cent is decided on the absolute value and the sign put back afterwards, so negative
    // totals round as the mirror of positive ones.
    __int128 centavos = absoluto / passo + (absoluto % passo * 2 >= passo ? 1 : 0);
    if (total < 0) centavos = -centavos;
    return Currency::deBruto(100).vezes(static_cast<std::int64_t>(centavos));
}

int getModalidadeBcIcms() { return 3; }

// The product's own mode counts only for activity "H" with a product at hand; otherwise, a null
// product included, the result is 4. calcularIcmsSTItem passes the mode on to the search for the
// margin.
int getModalidadeBcIcmsST(const QString& tipoAtividade, const TLinhaProduto* produto) {
    if (tipoAtividade == QLatin1String("H") && produto) return produto->ModalidadeDeterminacaoST;
    return 4;
}

Currency getValorICMS(Currency base, double aliquota) { return decimal::percentual(base, aliquota); }

// One formula under a separate name for each tax, so the rule of one can change without touching
// the others. Which base applies is settled by the callers.
Currency calcularValorIPI(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }
Currency calcularValorPIS(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }
Currency calcularValorCOFINS(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }
Currency calcularValorCreditoSN(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }
Currency calcularValorII(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }
Currency calcularValorISSQN(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }
Currency calcularValorRetencao(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }
Currency calcularValorDiferido(double aliquota, Currency base) { return decimal::percentual(base, aliquota); }

Currency calcularBaseII(Currency valor, double aliquota) {
    // value x 100 / (100 + rate)
    if (const std::optional<Currency> t = decimal::taxaExata(aliquota)) {
        // A rate of -100 would make the divisor zero; the base is then zero.
        if ((CEM + *t).eZero()) return Currency();
        return Currency::proporcaoArredondada(valor, CEM, CEM + *t, 2);
    }
    // Rates that do not fit four decimals are divided in extended precision and rounded to the
    // cent at the end.
    return (valor / (1.0L + static_cast<LD>(aliquota) / 100.0L)).arredondada(2);
}

// The margin is added to the cost in a single percentage: a cost of 100.00 with a margin of 40 is
// 140 %, or 140.00.
Currency calcularBcIcmsSTRetido(double margem, Currency custo) { return decimal::percentual(custo, margem + 100.0, 2); }

Currency calcularValorIcmsSTRetido(double aliquotaCompra, double aliquotaInterna, Currency custo, Currency base) {
    const double aliquota = std::max(aliquotaCompra, aliquotaInterna);
    // Without a purchase rate there is nothing to take off, so the whole tax on the base is
    // returned: 25.20 in the same figures.
    if (aliquotaCompra <= 0) return decimal::percentual(base, aliquota);
    const std::optional<Currency> a = decimal::taxaExata(aliquota);
    const std::optional<Currency> compra = decimal::taxaExata(aliquotaCompra);
    // With both rates exact the difference is rounded once; otherwise each product keeps four
    // decimals so that the final cent is still decided on the difference.
    if (a && compra) return Currency::diferencaDeProdutosArredondada(base, *a, custo, *compra, 100, 2);
    return (decimal::percentual(base, aliquota, 4) - decimal::percentual(custo, aliquotaCompra, 4)).arredondada(2);
}

// Reads from the query's current row to its end and leaves it there, so the caller must pass it
// open and positioned, and must rewind it before reading the rows again.
Currency getValorItensLancamento(db::Query& itens, bool notaDeServico) {
    Currency total;
    while (!itens.eof()) {
        const QString flag = itens.campo(QStringLiteral("dsFlag")).asString().trimmed().toUpper();
        // A service note counts the rows flagged "S" alone. Any other note counts every row not
        // flagged "C", a blank flag included.
        const bool conta = notaDeServico ? flag == QLatin1String("S") : flag != QLatin1String("C");
        if (conta)
            total += decimal::totalDaLinha(itens.campo(QStringLiteral("nrQtd")).asFloat(),
                                           itens.campo(QStringLiteral("vlUnitario_bruto")).asCurrency());
        itens.next();
    }
    return total;
}

// --- prices ---------------------------------------------------------------------------------

void TImpostosItem::calcularPrecosItem(TItemNF& item, Currency descontoPrevenda, double percentualDesconto) {
    // Derives the net unit price, both line totals and the discount from _PrecoReal. A surcharge
    // is written into _PrecoReal itself, so running this again with the same negative rate adds it
    // again; voltarPrecosDoAcrescimo is the way back. The tax methods read these totals, so prices
    // must be settled before them.
    const TOpcoesDocumento& o = ctx_.opcoes;
    // A line of quantity 0 (complementary notes) has no agreement discount
    // per unit; otherwise the agreement's amount shared per unit to four
    // decimals, like the price it is taken from.
    const Currency quantidade = Currency::deDouble(item._quantidade);
    // An agreement discount of 10.00 on a quantity of 3 gives 3.3333 per unit. The zero test also
    // keeps the quantity from becoming a zero divisor.
    const Currency convenio =
        !quantidade.eZero()
            ? Currency::proporcaoArredondada(item._vDescontoConvenioICMS, Currency::deBruto(Currency::ESCALA), quantidade, 4)
            : Currency();
    // A negative percentage raises both prices alike: -5 on 20.00 gives 21.00 in each. Gross and
    // net totals stay equal and no discount is recorded.
    if (percentualDesconto < 0) {
        item._PrecoReal = retornarPrecoComDesconto(o, percentualDesconto, item._PrecoReal);
        item._PrecoRealTotal = decimal::valorDaLinha(item._quantidade, item._PrecoReal);
        item._precoUnitario = item._PrecoReal;
        item._precoTotal = item._PrecoRealTotal;
    } else {
        // A pre-sale discount is an amount per unit and replaces both the percentage and the
        // agreement discount. A line that takes no discount still has the agreement's share
        // removed from its price.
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
    // The discount is the difference of the two rounded line totals rather than a percentage
    // worked out anew, so gross less discount equals net to the cent: 3 x 20.00 at 10 % gives
    // 60.00 - 54.00 = 6.00.
    const bool temDescontoPrevenda = item._itemDePrevenda && descontoPrevenda > Currency();
    if (temDescontoPrevenda || ((percentualDesconto > 0 || item._vDescontoConvenioICMS > Currency()) && item._temDesconto))
        item._vDesconto = item._PrecoRealTotal - item._precoTotal;
    else
        item._vDesconto = Currency();
}

// --- ICMS -------------------------------------------------------------------------------------

Currency TImpostosItem::getBaseCalculoICMS(const TItemNF& item, bool descontado) {
    // The flag chooses between the net and the gross line total. The line's reduction and rate
    // must be set beforehand, since both are read here.
    const TOpcoesDocumento& o = ctx_.opcoes;
    const Currency valor = descontado ? item._precoTotal : item._PrecoRealTotal;
    // The reduction is a percentage taken off the base: 200.00 with a reduction of 20 leaves
    // 160.00.
    const Currency reducao = Currency::deDouble(item._pRedBC_ICMS);
    const Currency aliquota = Currency::deDouble(item._pAliquota_ICMS);
    // A line without a positive rate has no ICMS base at all, whatever its value.
    if (aliquota <= Currency()) return Currency();
    Currency soma = valor;
    if (o.chkImportacao && ctx_.ufDestinatario() == QLatin1String("EX")) {
        // Import: customs value, IPI, PIS and COFINS. The item's share of
        // the insurance and other expenses enters the document's base through
        // its own spread bases (_vBC_ICMS_Seg, _vBC_ICMS_Outro).
        soma += item._vIPI + item._vPIS + item._vCOFINS;
    } else if (o.ckbAgregarIpiIcms) {
        // This reads the IPI already on the line, so calcularIpiItem has to run before the ICMS.
        soma += item._vIPI;
    }
    // The exact value less the reduction, rounded once to the cent as the
    // line's value is (3,805 gives 3,81 beside a products total of 3,81).
    return Currency::produtoArredondado(soma, CEM - reducao, 100, 2);
}

// Fills the line's own ICMS according to its tax situation. Codes in neither list below, such as
// 60 or 51, leave the fields as they were.
void TImpostosItem::calcularIcmsItem(TItemNF& item) {
    if (!item._isProduto) return;
    const int c = codigoCst(item._CST_ICMS);
    TCstItem cst(ctx_);
    if (c == 0 || c == 10 || c == 20 || c == 70 || c == 90 || c == 900) {
        item._modBC_ICMS = getModalidadeBcIcms();
        // Reduction and rate come first because getBaseCalculoICMS reads both, and the value comes
        // last because it is taken on that base. The base starts from the discounted total.
        item._pRedBC_ICMS = cst.definirReducaoBaseIcmsItem(item);
        item._pAliquota_ICMS = cst.definirAliquotaIcmsItem(item);
        item._vBC_ICMS = getBaseCalculoICMS(item, true);
        item._vICMS = getValorICMS(item._vBC_ICMS, item._pAliquota_ICMS);
    } else if (c == 40 || c == 400) {
        // Exempt lines are cleared explicitly, so figures from an earlier tax situation do not
        // remain on the line.
        item._modBC_ICMS = 3;
        item._pRedBC_ICMS = 0;
        item._pAliquota_ICMS = 0;
        item._vBC_ICMS = Currency();
        item._vICMS = Currency();
    }
}

// --- IPI --------------------------------------------------------------------------------------

void TImpostosItem::calcularIpiItem(TItemNF& item) {
    // Decides the rate, the code and the base of the IPI. Services and NFC documents are left
    // alone.
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!item._isProduto || o.isNFC) return;
    const double ipiDigitado = numeroDoCampo(o.EdtIpi);
    // With no typed rate, no rate on the line and no import, there is no IPI to compute and the
    // line's fields stay untouched.
    if (ipiDigitado <= 0 && item._pIPI <= 0 && !o.chkImportacao) return;
    item._clEnq_IPI.clear();
    item._CNPJProd_IPI.clear();
    item._cSelo_IPI.clear();
    item._qSelo_IPI = 0;
    item._cEnq_IPI = QStringLiteral("999");
    // The ComprasNet option forces the rate to zero. Otherwise the line's own rate wins, and the
    // typed one fills in when the line has none.
    if (o.chkComprasNet)
        item._pIPI = 0;
    else if (item._pIPI == 0)
        item._pIPI = ipiDigitado;
    // With the option on, the base includes the line's freight share, so it depends on _vFrete;
    // ratear runs this calculation again after setting freight.
    auto base = [&] { return o.chkAgregarFreteAoIPI ? item._precoTotal + item._vFrete : item._precoTotal; };
    // An import records code and base even at a zero rate, with a zero value; on other documents a
    // zero rate falls to the last branch.
    if (o.chkImportacao) {
        item._CST_IPI = QStringLiteral("50");
        item._vBC_IPI = base();
        item._vIPI = item._pIPI > 0 ? calcularValorIPI(item._pIPI, item._vBC_IPI) : Currency();
    } else if (item._pIPI > 0) {
        const QString& st = produto().dsStIPI;
        // The product's own code is used only when it has one and the nature is neither 1 nor 2;
        // in the other cases the code is "50".
        item._CST_IPI = (o.natureza == 1 || o.natureza == 2 || st.isEmpty()) ? QStringLiteral("50") : st;
        item._vBC_IPI = base();
        item._vIPI = calcularValorIPI(item._pIPI, item._vBC_IPI);
    } else {
        // Reached, for instance, when the ComprasNet option has just zeroed the rate; base and
        // value are cleared along with it.
        item._CST_IPI = QStringLiteral("99");
        item._vBC_IPI = Currency();
        item._vIPI = Currency();
    }
}

// --- ICMS-ST ----------------------------------------------------------------------------------

void TImpostosItem::calcularIcmsSTItem(TItemNF& item) {
    // Substitution tax is the line's value raised by the margin, taxed at the state's rate, less
    // the line's own ICMS. It therefore needs _vICMS, _vIPI, the base reduction and the expense
    // bases to be on the line already.
    if (!item._isProduto) return;
    const TOpcoesDocumento& o = ctx_.opcoes;
    const int c = codigoCst(item._CST_ICMS);
    TCstItem cst(ctx_);
    // For these codes this method settles just the CEST; the retained amounts are the work of
    // calcularIcmsSTRetidoItem.
    if (c == 60 || c == 500) {
        cst.definirCestItem(item);
        return;
    }
    if (c != 10 && c != 30 && c != 70 && c != 90 && c != 201 && c != 202 && c != 203 && c != 900) return;
    // Codes 90 and 900 may or may not carry substitution, so outside NFC they go on only when the
    // option asks for it.
    if (!o.isNFC && !o.chkCalcularST && (c == 90 || c == 900)) return;

    item._modBC_ST = getModalidadeBcIcmsST(ctx_.config.tipoAtividade, ctx_.produto);
    item._pMVAST = cst.definirMvaSTItem(item._modBC_ST, item._codigoGrupo, item._CFOP, item._CST_ICMS);
    const bool stDoDocumento = ctx_.perfil.stEscolhidoNoDocumento && ctx_.venda.vCalcSub;
    // A zero margin means no substitution for the line and ends here, unless the document itself
    // imposes it.
    if (item._pMVAST == 0 && !stDoDocumento) return;

    item._pRedBC_ST = item._pRedBC_ICMS;
    const bool painelComCst = o.painelImpostosAberto && o.cbxCST.size() >= 3;
    // With the tax panel open and a full code chosen in it, the rate is that of the configured
    // state; otherwise it is that of the recipient's state.
    item._pICMS_ST = cst.retornarAliquotaIcmsEstado(painelComCst ? ctx_.config.vEstado : ctx_.ufDestinatario());
    // The reduced total keeps four decimals because bcIcmsST does the rounding. For CST 10 with
    // 100.00, IPI 10.00 and a freight base of 5.00 this is 115.00; a margin of 40 gives 161.00,
    // and 18 % of that, 28.98, less own ICMS of 18.00 leaves 10.98.
    const Currency baseValor = decimal::percentual(item._precoTotal, 100.0 - item._pRedBC_ST, 4) + item._vIPI
                               + item._vBC_ICMS_Seg + item._vBC_ICMS_Outro + item._vBC_ICMS_Frete;
    if (stDoDocumento) {
        item._vBC_ST = calcularBcIcmsST(item._numeroItem, item._CST_ICMS, item._pMVAST, item._pRedBC_ST, baseValor);
        item._vICMS_ST = calcularValorIcmsST(item._pICMS_ST, item._vICMS, item._vBC_ST);
        // The document's mode works without a margin, so none stays recorded on the line.
        item._pMVAST = 0;
    } else if (item._pMVAST == 0 || o.isNFC) {
        item._vBC_ST = Currency();
        item._vICMS_ST = Currency();
    } else {
        item._vBC_ST = calcularBcIcmsST(item._numeroItem, item._CST_ICMS, item._pMVAST, item._pRedBC_ST, baseValor);
        item._vICMS_ST = calcularValorIcmsST(item._pICMS_ST, item._vICMS, item._vBC_ST);
    }
    cst.definirCestItem(item);
}

// Variant for callers that know only the line's number. When no line is looked up, or none is
// found, the spread expenses count as zero.
Currency TImpostosItem::calcularBcIcmsST(int numeroItem, const QString& cst, double margem, double /*reducao*/,
                                         Currency baseValor) {
    // The line is looked for only when its expenses count.
    const TItemNF* linha = comDespesasAcessoriasST(cst) && !ctx_.opcoes.isNFC
                               ? TItemNF::retonrarItemNF(numeroItem, ctx_.venda.listaDeItensNF.get())
                               : nullptr;
    return bcIcmsST(linha, cst, margem, baseValor);
}

// Takes the line itself, so no search by number is made; code and margin are read from it.
Currency TImpostosItem::calcularBcIcmsSTDaLinha(const TItemNF& linha, Currency baseValor) {
    return bcIcmsST(&linha, linha._CST_ICMS, linha._pMVAST, baseValor);
}

// Builds the substitution base from the line's value. The expenses are added after the margin and
// are not raised by it: 100.00 at a margin of 40 with 5.00 of expenses gives 145.00.
Currency TImpostosItem::bcIcmsST(const TItemNF* linha, const QString& cst, double margem, Currency baseValor) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    // For recipients in AL with the GNRE option, the sale's temporary margin replaces the line's.
    // This comes before the zero test below, so it can give a base to a margin of zero.
    if (ctx_.ufDestinatario() == QLatin1String("AL") && o.CkbGNREHabilitado && ctx_.venda.mvaSTTemp > 0)
        margem = ctx_.venda.mvaSTTemp;
    Currency acessorias;
    if (comDespesasAcessoriasST(cst) && ctx_.venda.totaisNF)
        acessorias = despesasAcessoriasST(linha, ctx_.venda.totaisNF->_vTotalProdutos);
    // In the document's mode the value and the expenses form the base with no margin. This must
    // precede the zero-margin test, which would otherwise return nothing.
    if (ctx_.perfil.stEscolhidoNoDocumento && ctx_.venda.vCalcSub) return acessorias + baseValor.arredondada(2);
    if (margem == 0) return Currency();
    return decimal::percentual(baseValor, margem + 100.0, 2) + acessorias;
}

Currency TImpostosItem::calcularValorIcmsST(double aliquota, Currency icmsProprio, Currency base) {
    if (base <= Currency()) return Currency();
    // Here 4 is the rate, not a number of decimals: a base of 150.00 gives 6.00, and the line's
    // own ICMS is not taken off.
    if (ctx_.perfil.stEscolhidoNoDocumento && ctx_.venda.vCalcSub) return decimal::percentual(base, 4);
    return percentualMenos(base, aliquota, icmsProprio);
}

// The checks come before the search, so the list is not scanned when the result is zero anyway.
Currency TImpostosItem::calcularDespesasAcessoriasST(int numeroItem, Currency totalProdutos) {
    if (ctx_.opcoes.isNFC || totalProdutos <= Currency()) return Currency();
    return despesasAcessoriasST(TItemNF::retonrarItemNF(numeroItem, ctx_.venda.listaDeItensNF.get()), totalProdutos);
}

Currency TImpostosItem::despesasAcessoriasST(const TItemNF* item, Currency totalProdutos) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (o.isNFC || totalProdutos <= Currency()) return Currency();
    // Tolerates a null line, which is what the callers that search by number may hand over.
    if (!item || !comDespesasAcessoriasST(item->_CST_ICMS)) return Currency();
    // Each expense's share of the line, exact, to the cent.
    Currency soma;
    const Currency frete = ctx_.freteDaNota();
    const Currency seguro = despesaDoCampo(o.edtvlSeguro);
    const Currency outras = despesaDoCampo(o.EdtOutrasDesp);
    // Freight of type 3 stays out. Otherwise freight of 30.00, on a line of 50.00 in a total of
    // 200.00, contributes 7.50.
    if (o.tipoFrete != 3 && frete > Currency())
        soma += Currency::proporcaoArredondada(frete, item->_PrecoRealTotal, totalProdutos, 2);
    if (seguro > Currency()) soma += Currency::proporcaoArredondada(seguro, item->_precoTotal, totalProdutos, 2);
    if (outras > Currency()) soma += Currency::proporcaoArredondada(outras, item->_precoTotal, totalProdutos, 2);
    return soma;
}

// Works out the tax retained at an earlier stage, from the purchase price and the product's
// retained margin. A product without that margin leaves the line's retained fields unchanged.
void TImpostosItem::calcularIcmsSTRetidoItem(TItemNF& item) {
    if (!item._isProduto) return;
    const int c = codigoCst(item._CST_ICMS);
    if (c != 60 && c != 500) return;
    const TLinhaProduto& p = produto();
    if (p.MVASTRET <= 0) return;
    const TOpcoesDocumento& o = ctx_.opcoes;
    TCstItem cst(ctx_);
    const double interna = cst.retornarAliquotaIcmsEstado(ctx_.config.vEstado);
    // With nature 2 the cost takes the line's own IPI and the purchase rate is the typed one, so
    // calcularIpiItem must come first.
    if (!o.isNFC && o.natureza == 2) {
        const Currency custo = item._precoCompra + item._vIPI;
        item._vBC_STRet = calcularBcIcmsSTRetido(p.MVASTRET, custo);
        item._vICMS_STRet = calcularValorIcmsSTRetido(numeroDoCampo(o.EdtIcmsDevolucao), interna, custo, item._vBC_STRet);
    } else {
        // Here the IPI is estimated from the product's registered rate. Under Simples the purchase
        // rate counts as zero, so no purchase tax is taken off the retained amount.
        const Currency custo = item._precoCompra + decimal::percentual(item._precoCompra, p.nrIPI);
        item._vBC_STRet = calcularBcIcmsSTRetido(p.MVASTRET, custo);
        // The purchase rate is kept in a MONEY column: a rate (a number).
        const double compra = ctx_.simples() ? 0 : p.IcmsDeCompra.paraDouble();
        item._vICMS_STRet = calcularValorIcmsSTRetido(compra, interna, custo, item._vBC_STRet);
    }
}

// --- Simples credit, exempted and deferred ICMS -------------------------------------------

void TImpostosItem::calcularCreditoSNItem(TItemNF& item) {
    if (!item._isProduto) return;
    const int c = codigoCst(item._CST_ICMS);
    // Code 500 earns the credit only when the profile allows it and the line carries an
    // observation on its tax situation.
    const bool csosn500 = c == 500 && ctx_.perfil.creditoSNCsosn500 && !item._observacao_CST_ICMS.isEmpty();
    if (c != 101 && c != 201 && c != 900 && !csosn500) return;
    const double aliquota = TCstItem(ctx_).retornarAliquotaCreditoSN();
    // Without a positive rate the method leaves before writing, so credit fields already on the
    // line are kept.
    if (aliquota <= 0) return;
    item._pCredSN = aliquota;
    // The credit is taken on the discounted line total, not on the ICMS base.
    item._vCredICMSSN = calcularValorCreditoSN(aliquota, item._precoTotal);
}

Currency TImpostosItem::calcularValorIcmsDesonerado(const TItemNF& item) {
    if (!isCstDesoneracaoICMS(item._CST_ICMS)) return Currency();
    return (item._precoTotal - item._vBC_ICMS).arredondada(2);
}

// The ComprasNet option is tested first and outweighs the profile's setting.
int TImpostosItem::retornarMotivoDesoneracaoICMS() {
    if (ctx_.opcoes.chkComprasNet) return 8;
    return ctx_.perfil.motivoDesoneracaoAgropecuario ? 3 : 9;
}

void TImpostosItem::calcularIcmsDesoneradoItem(TItemNF& item) {
    // The length test restricts this to CST codes; a four-character CSOSN leaves at once.
    if (!item._isProduto || item._CST_ICMS.size() != 3) return;
    const int c = codigoCst(item._CST_ICMS);
    if (c != 30 && c != 70) return;
    item._vICMSDeson = calcularValorIcmsDesonerado(item);
    // The reason accompanies an exempted amount and is written only when that amount is positive.
    if (item._vICMSDeson > Currency()) item._motDesICMS = retornarMotivoDesoneracaoICMS();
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
    // Computes the rate difference owed on an interstate sale and splits it between destination
    // and issuer. A line that fails one of the tests below keeps its DIFAL fields as they were, so
    // they are not cleared here.
    const TDestinatario2G* dest = ctx_.venda.dest.get();
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!item._isProduto || !dest) return;
    if (!isCstDifal(item._CST_ICMS, ctx_.perfil.difalSemCst40e41)) return;
    // The three recipient marks must hold together; a single one that differs takes the line out
    // of the calculation.
    if (dest->_indFinal != 1 || dest->_idDest != 2 || dest->_indIEDest != QLatin1String("9")) return;
    if (o.natureza == 1 || o.natureza == 2) return;

    const QString& uf = dest->_UF;
    const Currency acessorios = item._vBC_ICMS_Frete + item._vBC_ICMS_Seg + item._vBC_ICMS_Outro;
    // A line with a reduction starts from its reduced ICMS base, any other from its net total.
    // Expense bases and IPI are added in both cases, so they must have been computed and spread
    // beforehand.
    const Currency base = item._pRedBC_ICMS > 0 ? item._vBC_ICMS + acessorios + item._vIPI
                                                : item._precoTotal + acessorios + item._vIPI;
    item._vBCUFDest = base;
    // The interstate rate depends on the origin digit of the tax situation as well as on the two
    // states, and throws when that digit is missing.
    item._pICMSInter = retornarAliquotaInterestadual(uf, ctx_.config.vEstado, item._CST_ICMS);
    item._pICMSUFDest = ctx_.tabelas.aliquotaIcmsEstado(uf);
    item._pICMSInterPart = retornarPercentualDifalDestino(ctx_.dataServidor);
    // This only warns: the calculation goes on, and equal rates simply give a difference of zero.
    if (item._pICMSInter >= item._pICMSUFDest)
        ui::aviso(QStringLiteral("A alíquota interna da uf: ") + uf
                      + QStringLiteral(", está menor ou iugal a permitida para o cálculo do Difal. Providenciar a "
                                       "alteração desta alíquota no cadastro de estados."),
                  QStringLiteral("Atenção"));
    if (item._vBCUFDest.eZero()) item._vBCUFDest = item._precoTotal + acessorios;

    if (item._calcularFundoCombPobreza) {
        // The poverty-fund contribution is cleared for an empty base and for an issuer under
        // Simples. Lines without the flag do not get here and keep their fields.
        if (item._vBCUFDest.eZero() || ctx_.simples()) {
            item._pFCPUFDest = 0;
            item._vFCPUFDest = Currency();
        } else {
            item._pFCPUFDest = ctx_.tabelas.aliquotaFCP(uf);
            // A zero rate warns the user and then gives a zero amount; the document is not stopped
            // here.
            if (item._pFCPUFDest == 0)
                ui::aviso(QStringLiteral("A alíquota do fundo de combate a pobreza do estado de ") + uf
                              + QStringLiteral(", está igual a zero."),
                          QStringLiteral("Favor providenciar a correção"));
            item._vFCPUFDest = decimal::percentual(item._vBCUFDest, item._pFCPUFDest);
        }
    }
    // The rates' difference as the decimal both are written with (18 - 12,5).
    const Currency difal =
        decimal::percentual(base, decimal::arredondado(item._pICMSUFDest - item._pICMSInter, 4));
    // With a base of 1000.00 and rates 18 and 12 the difference is 60.00; at a share of 80, 48.00
    // goes to the destination and 12.00 to the issuer. The issuer's part is a subtraction, so the
    // two add up to the difference without a stray cent.
    item._vICMSUFDest = decimal::percentual(difal, item._pICMSInterPart);
    item._vICMSUFRemet = ctx_.simples() ? Currency() : difal - item._vICMSUFDest;
    // Listed customers in BA lose the destination share after the split, so the issuer's part
    // computed above does not change.
    if (ctx_.perfil.difalDestinoZeroClientesBA && uf == QLatin1String("BA")
        && ctx_.perfil.destinatariosSemDifalDestinoBA.contains(dest->_CODIGO.trimmed()))
        item._vICMSUFDest = Currency();
}

// --- import tax, PIS, COFINS, ISSQN ---------------------------------------------------------

void TImpostosItem::calcularImpostoImportacaoItem(TItemNF& item, double aliquota) {
    if (!item._isProduto || aliquota <= 0) return;
    // The argument serves as the condition for entering; the rate applied is the one in the
    // document's field.
    aliquota = numeroDoCampo(ctx_.opcoes.edtImpostoImp);
    // The line total is treated as already containing the tax: 110.00 at 10 % gives a base of
    // 100.00 and a tax of 10.00.
    item._vBC_II = calcularBaseII(item._precoTotal, aliquota);
    item._vDespAdu_II = Currency();
    item._vII = calcularValorII(aliquota, item._vBC_II);
    item._vIOF_II = Currency();
}

// Code, base and rate are settled on the line in this order before the value. calcularCofinsItem
// then reuses the code and the base.
void TImpostosItem::calcularPisItem(TItemNF& item) {
    TCstItem cst(ctx_);
    item._CST_PIS = cst.definirCstPisCofins(item);
    item._vBC_PIS = cst.definirBasePisCofins(item, item._precoTotal);
    item._pPIS = cst.definirAliquotaPis(item);
    item._vPIS = calcularValorPIS(item._pPIS, item._vBC_PIS);
}

// Copies code and base from the PIS fields, so calcularPisItem must have run on the same line;
// only the rate is worked out separately.
void TImpostosItem::calcularCofinsItem(TItemNF& item) {
    TCstItem cst(ctx_);
    item._CST_COFINS = item._CST_PIS;
    item._vBC_COFINS = item._vBC_PIS;
    item._pCOFINS = cst.definirAliquotaCofins(item);
    item._vCOFINS = calcularValorCOFINS(item._pCOFINS, item._vBC_COFINS);
}

// Applies to services alone, the opposite of the goods taxes above. The rate and the service list
// code come from the product's row, the latter from its NCM field.
void TImpostosItem::calcularIssqnItem(TItemNF& item, bool lerRetencoes) {
    if (item._isProduto) return;
    const TLinhaProduto& p = produto();
    item._vBC_ISSQN = item._precoTotal;
    item._vAliq_ISSQN = p.aliquotaICMS_ISSQN;
    item._vISSQN = calcularValorISSQN(item._vAliq_ISSQN, item._vBC_ISSQN);
    item._cMunFG_ISSQN = ctx_.config.cdMunicipioDoEmitente;
    item._cListServ_ISSQN = p.NCM;
    // The withholding rates are read on request, and a text that is no number throws. By then the
    // ISSQN fields have been written, so the line can be left partly updated.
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
    // Runs the whole chain for one line, replacing its computed figures.
    const TOpcoesDocumento& o = ctx_.opcoes;
    // With manual editing on, the line is left exactly as the user typed it; NFC documents ignore
    // that option.
    if (!o.isNFC && o.CkbEditar) return;
    const TLinhaProduto* linha = ctx_.tela.selecionarProduto(item._codigo, TIPOS_ITEM_TODOS, 3, QStringLiteral("S"));
    if (!linha) throw Excecao(QStringLiteral("Produto não encontrado: ") + item._codigo);
    // The steps below read the product through the context, so it must point to this line's
    // product before the first of them. After the call it still points there.
    ctx_.produto = linha;
    // The document's percentage reaches only lines that accept a discount; a negative one is a
    // surcharge and follows the same path.
    const double percentual =
        item._temDesconto && ctx_.venda.totaisNF ? ctx_.venda.totaisNF->_pDesconto : 0.0;
    calcularPrecosItem(item, Currency(), percentual);
    if (item._isProduto && (item._Orig_ICMS == QLatin1String("3") || item._Orig_ICMS == QLatin1String("5")
                            || item._Orig_ICMS == QLatin1String("8")))
        item._codigoFCI = linha->cdControleFCI;
    // The order matters: the ICMS base may include the IPI, the substitution tax subtracts the
    // line's ICMS, and the exempted amount reads the ICMS base.
    calcularIpiItem(item);
    calcularIcmsItem(item);
    calcularIcmsSTItem(item);
    calcularIcmsSTRetidoItem(item);
    calcularCreditoSNItem(item);
    calcularIcmsDesoneradoItem(item);
    calcularIcmsDiferidoItem(item);
    if (!o.isNFC) calcularImpostoImportacaoItem(item, numeroDoCampo(o.edtImpostoImp));
    calcularPisItem(item);
    calcularCofinsItem(item);
    // Passing false keeps the withholding rates already on the line, so a recomputation does not
    // depend on those text fields.
    calcularIssqnItem(item, false);
}

// Lighter than the full chain: refreshes bases and values from the line's current total while
// keeping its codes and rates. Prices, IPI and substitution tax are not touched.
void TImpostosItem::recalcularBasesDaLinha(TItemNF& item) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    if (!o.isNFC && o.CkbEditar) return;
    if (item._isProduto) {
        const int c = codigoCst(item._CST_ICMS);
        // The same codes as in calcularIcmsItem; a code added there needs adding here too, or its
        // base would stay behind the line's total.
        if (c == 0 || c == 10 || c == 20 || c == 70 || c == 90 || c == 900) {
            item._vBC_ICMS = getBaseCalculoICMS(item, true);
            item._vICMS = getValorICMS(item._vBC_ICMS, item._pAliquota_ICMS);
        }
    } else {
        item._vBC_ISSQN = item._precoTotal;
        item._vISSQN = calcularValorISSQN(item._vAliq_ISSQN, item._vBC_ISSQN);
    }
    TCstItem cst(ctx_);
    item._vBC_PIS = cst.definirBasePisCofins(item, item._precoTotal);
    item._vPIS = calcularValorPIS(item._pPIS, item._vBC_PIS);
    item._vBC_COFINS = item._vBC_PIS;
    item._vCOFINS = calcularValorCOFINS(item._pCOFINS, item._vBC_COFINS);
}

// Applies the full chain to every line in list order. A product that is not found throws, leaving
// earlier lines recomputed and later ones not.
void TImpostosItem::recalcularPrecoUnitarioItens() {
    if (!ctx_.venda.listaDeItensNF) return;
    for (TItemNF* item : *ctx_.venda.listaDeItensNF) recalcularTodosTributos(*item);
}

// Kept apart from the full chain because DIFAL reads the expense bases, which exist once the
// expenses have been spread.
void TImpostosItem::recalcularDifal() {
    if (!ctx_.venda.listaDeItensNF) return;
    for (TItemNF* item : *ctx_.venda.listaDeItensNF) calcularDifalItem(*item);
}

bool TImpostosItem::calcularCustoVendaItem(TItemNF& item) {
    // Reads the net unit price, so it has to run after calcularPrecosItem.
    item._nrCustoVenda =
        custoDeVendaDoItem(ctx_.venda.custoFixoVariavel, item._precoUnitario, item._nrCustoAquisicao);
    return false;
}

QString TImpostosItem::retornarCodigoBarrasDanfe(const QString& codigo) {
    // A code of 10 characters or fewer is not returned: a 13-digit one passes, a short internal
    // one gives an empty text.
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
    // The freight is the note's (a loaded pre-sale's delivery fee counts).
    const Currency digitado = despesa == Despesa::Frete ? ctx_.freteDaNota() : despesaDoCampo(texto);
    // With this option on, insurance and other expenses are still shared out but write no ICMS
    // base; freight is unaffected by it.
    const bool pularBase = despesa != Despesa::Frete && o.chkAgregarSeguroBcICMS;

    // These accessors return references to the fields of the chosen expense, so the same two
    // passes can write any of the three sets.
    auto valor = [despesa](TItemNF& i) -> Currency& {
        return despesa == Despesa::Frete ? i._vFrete : despesa == Despesa::Seguro ? i._vSeg : i._vOutro;
    };
    auto base = [despesa](TItemNF& i) -> Currency& {
        return despesa == Despesa::Frete    ? i._vBC_ICMS_Frete
               : despesa == Despesa::Seguro ? i._vBC_ICMS_Seg
                                            : i._vBC_ICMS_Outro;
    };
    auto aliquota = [despesa](TItemNF& i) -> double& {
        return despesa == Despesa::Frete ? i._pICMS_Frete : despesa == Despesa::Seguro ? i._pICMS_Seg : i._pICMS_Outro;
    };
    auto icms = [despesa](TItemNF& i) -> Currency& {
        return despesa == Despesa::Frete ? i._vICMS_Frete : despesa == Despesa::Seguro ? i._vICMS_Seg : i._vICMS_Outro;
    };

    // The line's ICMS base of the expense, with its rate and value.
    auto tributar = [&](TItemNF& item, Currency valorBase) {
        // The rate is copied from the line's ICMS, so that must be settled before spreading.
        // Without a base, rate and value are cleared together with it.
        base(item) = valorBase;
        const bool comBase = despesa == Despesa::Frete ? valorBase > Currency() : !valorBase.eZero();
        if (comBase) {
            aliquota(item) = item._pAliquota_ICMS;
            icms(item) = getValorICMS(valorBase, aliquota(item));
        } else {
            aliquota(item) = 0;
            icms(item) = Currency();
        }
    };
    auto comBaseDaDespesa = [&](const TItemNF& item) { return !pularBase && isCstTributadoICMS(item._CST_ICMS); };

    Currency soma;
    TItemNF* ultimo = nullptr;
    for (TItemNF* item : *itens) {
        ultimo = item;
        // The line's share of the typed amount (its part of the products
        // total), exact, to the cent; an empty products total spreads nothing.
        const bool comParte = !totalProdutos.eZero();
        // Service lines get a zero share, and the zero test keeps an empty total from becoming a
        // divisor.
        valor(*item) = item->_isProduto && comParte
                           ? Currency::proporcaoArredondada(digitado, item->_PrecoRealTotal, totalProdutos, 2)
                           : Currency();
        soma += valor(*item);
        // A line whose situation is not taxed by ICMS receives its share, but its base fields for
        // the expense are not written.
        if (!comBaseDaDespesa(*item)) continue;
        const Currency reducao = Currency::deDouble(item->_pRedBC_ICMS);
        // Share and reduction are combined in one rounding: 30.00 on a line of 50.00 in 200.00,
        // reduced by 20, gives 6.00.
        tributar(*item, !comParte ? Currency()
                        : item->_pRedBC_ICMS > 0
                            ? Currency::produtoDuploArredondado(digitado, item->_PrecoRealTotal, CEM - reducao,
                                                                totalProdutos, 100, 2)
                            : Currency::proporcaoArredondada(digitado, item->_PrecoRealTotal, totalProdutos, 2));
    }
    // The remainder goes to the first goods line; an excess larger than its
    // share passes on to the next goods lines, so no line's share goes below
    // zero and the shares still add up to the typed amount.
    Currency sobra = digitado - soma;
    // When rounding up shared out too much, several lines may give back: 0.02 over four equal
    // lines gives 0.01 each, an excess of 0.02, so the first two lines drop to zero and the last
    // two keep 0.01.
    for (TItemNF* item : *itens) {
        if (sobra.eZero()) break;
        if (!item->_isProduto) continue;
        // A missing amount goes whole to the first goods line. An excess is limited to what the
        // line holds, and a line holding nothing is passed over.
        const Currency parte = sobra > Currency() ? sobra : std::max(sobra, -valor(*item));
        if (parte.eZero()) continue;
        valor(*item) += parte;
        sobra -= parte;
        ultimo = item;
        // The expense in the line's amount is in its ICMS base: the base
        // follows the share it now has (less the line's base reduction).
        if (comBaseDaDespesa(*item))
            tributar(*item, item->_pRedBC_ICMS > 0
                                ? Currency::produtoArredondado(valor(*item),
                                                               CEM - Currency::deDouble(item->_pRedBC_ICMS), 100, 2)
                                : valor(*item));
    }
    if (despesa == Despesa::Frete && o.chkAgregarFreteAoIPI && ultimo) calcularIpiItem(*ultimo);
    if (ultimo) {
        if (isCstTributadoICMS(ultimo->_CST_ICMS) && !pularBase) {
            // The screen totals are summed from the lines again, so they are written after both
            // passes have finished.
            ctx_.tela.escreverCampo(CampoTela::EdtBaseCalculoICMS, getBcIcmsProdutos().formatar(2));
            ctx_.tela.escreverCampo(CampoTela::EdtValorIcms, getValorIcmsProdutos().formatar(2));
        }
        if (isCstSubstitutoTributario(ultimo->_CST_ICMS, o.isNFC, o.chkCalcularST)) ctx_.tela.mostrarTotaisIcmsST();
    }
}

// --- sums ---------------------------------------------------------------------------------------

namespace {

// The sum of one amount over the lines (those `aceita` takes).
template <class F, class A>
Currency somaDasLinhas(const TContextoItem& ctx, F campo, A aceita) {
    // A sale without a list of lines gives zero rather than an error.
    Currency soma;
    if (ctx.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx.venda.listaDeItensNF)
            if (aceita(*i)) soma += campo(*i);
    return soma;
}
// Accepts service lines as well as goods, for sums where the amount itself decides what counts.
const auto TODAS = [](const TItemNF&) { return true; };

} // namespace

// The document's base is each goods line's own base plus the bases that ratear wrote for its three
// expenses, so it is complete only after the spreading.
Currency TImpostosItem::getBcIcmsProdutos() const {
    return somaDasLinhas(
               ctx_, [](const TItemNF& i) { return i._vBC_ICMS + i._vBC_ICMS_Frete + i._vBC_ICMS_Seg + i._vBC_ICMS_Outro; },
               [](const TItemNF& i) { return i._isProduto; })
        .arredondada(2);
}

// The counterpart of the base total: the ICMS on the three expenses is included, and the sum is
// rounded once at the end.
Currency TImpostosItem::getValorIcmsProdutos() const {
    return somaDasLinhas(
               ctx_, [](const TItemNF& i) { return i._vICMS + i._vICMS_Frete + i._vICMS_Seg + i._vICMS_Outro; }, TODAS)
        .arredondada(2);
}

// This sum and the next two add up what calcularDifalItem left on the lines, so recalcularDifal
// has to run before them.
Currency TImpostosItem::getICMSUFDest_Opc() const {
    return somaDasLinhas(ctx_, [](const TItemNF& i) { return i._vICMSUFDest; }, TODAS);
}

Currency TImpostosItem::getICMSUFRemet_Opc() const {
    return somaDasLinhas(ctx_, [](const TItemNF& i) { return i._vICMSUFRemet; }, TODAS);
}

Currency TImpostosItem::getFCPUFDest_opc() const {
    return somaDasLinhas(ctx_, [](const TItemNF& i) { return i._vFCPUFDest; }, TODAS);
}

Currency TImpostosItem::getValorDescontoConvenioICMS() const {
    return somaDasLinhas(ctx_, [](const TItemNF& i) { return i._vDescontoConvenioICMS; },
                         [](const TItemNF& i) { return i._isProduto; })
        .arredondada(2);
}

Currency TImpostosItem::getValorIIProdutos() const {
    return somaDasLinhas(ctx_, [](const TItemNF& i) { return i._vII; }, TODAS).arredondada(2);
}

// Restricted to goods lines with a positive credit, so a negative amount on a line does not reduce
// the total.
Currency TImpostosItem::getValorCreditoSimples() const {
    return somaDasLinhas(ctx_, [](const TItemNF& i) { return i._vCredICMSSN; },
                         [](const TItemNF& i) { return i._isProduto && i._vCredICMSSN > Currency(); });
}

Currency TImpostosItem::getValorAcrescimo() const {
    const TImpostosNF* t = ctx_.venda.totaisNF.get();
    // A surcharge is stored as a negative discount percentage, so zero or a real discount gives no
    // surcharge.
    if (!t || t->_pDesconto >= 0) return Currency();
    // The sign is turned to give a positive amount, kept to four decimals: a total of 200.00 with
    // -5 gives 10.00.
    return decimal::percentual(t->_vTotalNF, -t->_pDesconto, 4);
}

Currency TImpostosItem::getValorDescontoPelosTotais() const {
    const TImpostosNF* t = ctx_.venda.totaisNF.get();
    if (!t) return Currency();
    // The additions are first removed from the note's total, and what the products then lack is
    // the discount. With products of 200.00, a total of 205.00, IPI of 10.00 and freight of 15.00,
    // it is 200.00 - 180.00 = 20.00.
    return t->_vTotalProdutos - (t->_vTotalNF - (t->_vIpiProdutos + t->_vFrete + t->_vSeg + t->_vOutrasDespAcessoria));
}
