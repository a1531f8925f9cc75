/*
 * Works out the unit, quantity, price and discount with which a pre-sale row enters a document,
 * and the wording that refuses a row. The functions keep no state and leave the number formatting
 * and the promotion question to the caller's callbacks. The motivo functions return a sentence
 * fragment that recusaDaLinhaDaPrevenda sets after the row number and product, so the wording of
 * both has to fit together.
 */
#include "sale/imports/RegrasItemPrevenda.h"

#include "core/Funcoes.h"
#include "platform/money/TextoDecimal.h"

#include <cmath>

TUnidadeQuantidadePrevenda unidadeEQuantidadeDaPrevenda(bool abaVenda, bool unidadeConvertida,
                                                        const QString& unidadeProduto, const QString& quantidadeTexto,
                                                        const QString& dsMetragem, double nrQtd,
                                                        double nrFatorConversao,
                                                        const std::function<QString(double)>& formatar) {
    if (abaVenda || !unidadeConvertida) return {unidadeProduto, quantidadeTexto};
    const double convertida = nrQtd * nrFatorConversao;
    return {dsMetragem.toUpper(), convertida == 0 ? quantidadeTexto : formatar(convertida)};
}

bool propoeComissaoDoGrupoNaPrevenda(bool abaVenda, const QString& tipoAtividade, bool comissaoPorItem, int natureza) {
    return !abaVenda && (tipoAtividade == QLatin1String("D") || comissaoPorItem) && natureza == 0;
}

TPrecoItemPrevenda precoDoItemDaPrevenda(const TLinhaItemPrevenda& l, bool ordemServico, bool osComDescontoItens,
                                         bool mostrarDescontoDado, bool mostrarDescontoItem,
                                         const std::function<bool()>& emPromocao) {
    TPrecoItemPrevenda r;
    if (ordemServico) {
        r.comDesconto = l.valorDesconto > Currency();
        // The zero test uses the same Currency value that divides below, so a quantity too small
        // for four places cannot cause a division by zero.
        const Currency quantidade = Currency::deDouble(l.nrQtd);
        if (osComDescontoItens || quantidade.eZero()) {
            r.preco = l.vlDesconto;
            return r;
        }
        // vlDesconto - valorDesconto / nrQtd on the exact decimal, the price
        // rounded once to its four places (halves away from zero).
        const __int128 escala = Currency::ESCALA;
        const __int128 q = quantidade.bruto();
        // Both terms carry the scale twice, and dividing by q leaves it once; the products can
        // outgrow 64 bits. For 10,00 with quantity 3 and discount 1,00: 100000 * 30000 - 10000 *
        // 10000 = 2900000000, over 30000 gives 96666, remainder 20000, rounded up to 9,6667.
        const __int128 n = static_cast<__int128>(l.vlDesconto.bruto()) * q - static_cast<__int128>(l.valorDesconto.bruto()) * escala;
        __int128 preco = n / q;
        const __int128 resto = n % q;
        // Division truncates toward zero, so the step's sign comes from n and q: a quotient of 0
        // has lost it.
        if ((resto < 0 ? -resto : resto) * 2 >= (q < 0 ? -q : q)) preco += (n < 0) != (q < 0) ? -1 : 1;
        r.preco = Currency::deBruto(static_cast<std::int64_t>(preco));
        return r;
    }
    // Under mostrarDescontoItem alone, a price charged above vlDesconto is kept: 12,00 against
    // 10,00 stays 12,00.
    if (!(mostrarDescontoDado || (mostrarDescontoItem && l.vlPreco <= l.vlDesconto))) {
        r.preco = l.vlPreco;
        return r;
    }
    r.preco = l.vlDesconto;
    if (l.descontoItem)
        r.comDesconto = *l.descontoItem;
    else
        r.semColunaDescontoItem = true;
    // The flag is tested first, so unflagged rows cost no promotion lookup.
    if (r.comDesconto && emPromocao && emPromocao()) r.comDesconto = false;
    if (r.comDesconto) {
        r.valorDesconto = l.vlDesconto - l.vlPreco;
    } else if (l.vlPreco < l.vlDesconto) {
        // A lower charged price sets the flag again even after a promotion cleared it: 10,00
        // charged at 8,00 gives a discount of 2,00, whereas equal prices stay unflagged.
        r.comDesconto = true;
        r.valorDesconto = l.vlDesconto - l.vlPreco;
    }
    return r;
}

namespace {

// The price as the pre-sale holds it, with at least two decimals ("-24,90",
// "-2,4995").
QString precoComoEscrito(Currency valor) {
    const QString t = decimal::textoSemZeros(valor);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    return virgula >= 0 && t.size() - virgula - 1 >= 2 ? t : valor.formatar(2);
}

} // namespace

QString motivoDaLinhaDaPrevendaQueNaoSeVende(const QString& cdProduto, double nrQtd, Currency vlPreco,
                                            Currency vlDesconto) {
    if (cdProduto.trimmed().isEmpty()) return QStringLiteral("não tem produto");
    // The isfinite test catches infinity, which would pass the comparison with 0.
    if (!std::isfinite(nrQtd) || !(nrQtd > 0))
        return QStringLiteral("tem a quantidade %1").arg(std::isfinite(nrQtd) ? floatParaTexto(nrQtd) : QStringLiteral("ilegível"));
    if (vlPreco < Currency()) return QStringLiteral("tem o preço ") + precoComoEscrito(vlPreco);
    if (vlDesconto < Currency()) return QStringLiteral("tem o preço sem desconto ") + precoComoEscrito(vlDesconto);
    return {};
}

QString motivoDoProdutoDaPrevendaSemCadastro() { return QStringLiteral("tem um produto que não está cadastrado"); }

QString recusaDaLinhaDaPrevenda(const QString& numero, int linha, const QString& cdProduto, const QString& motivo) {
    const QString codigo = cdProduto.trimmed();
    // The last two texts go into one arg call, so a percent sign in a product code is not taken
    // for a placeholder.
    return QStringLiteral("A pré-venda %1 não pode ser carregada: a linha %2 %3%4. Corrija a pré-venda e carregue de "
                          "novo.")
        .arg(numero)
        .arg(linha)
        .arg(codigo.isEmpty() ? QString() : QStringLiteral("(produto %1) ").arg(codigo), motivo);
}
