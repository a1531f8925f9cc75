#include "sale/imports/RegrasItemPrevenda.h"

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
        const Currency quantidade = Currency::deDouble(l.nrQtd);
        // The O.S.'s discount per unit, the exact quotient rounded once to
        // the price's four places.
        r.preco = osComDescontoItens || quantidade.eZero()
                      ? l.vlDesconto
                      : l.vlDesconto - Currency::proporcaoArredondada(l.valorDesconto,
                                                                      Currency::deBruto(Currency::ESCALA), quantidade, 4);
        return r;
    }
    if (!(mostrarDescontoDado || (mostrarDescontoItem && l.vlPreco <= l.vlDesconto))) {
        r.preco = l.vlPreco;
        return r;
    }
    r.preco = l.vlDesconto;
    if (l.descontoItem)
        r.comDesconto = *l.descontoItem;
    else
        r.semColunaDescontoItem = true;
    if (r.comDesconto && emPromocao && emPromocao()) r.comDesconto = false;
    if (r.comDesconto) {
        r.valorDesconto = l.vlDesconto - l.vlPreco;
    } else if (l.vlPreco < l.vlDesconto) {
        r.comDesconto = true;
        r.valorDesconto = l.vlDesconto - l.vlPreco;
    }
    return r;
}
