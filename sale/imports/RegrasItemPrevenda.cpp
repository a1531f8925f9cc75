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
