#pragma once
// Two rules of a pre-sale item brought into the document, windowless: the
// unit and quantity it takes, and whether the group's commission rate is
// proposed for it. Both differ only off the sale tab (the NF-e tab).

#include <QString>

#include <functional>

struct TUnidadeQuantidadePrevenda {
    QString unidade;
    QString quantidade;   // the converted quantity handed to the item
};

// On the sale tab, and off it without the switch unidadeConvertidaDaPrevenda:
// the product's unit and the quantity text. Off the sale tab with the
// switch: the pre-sale's unit (dsMetragem, upper case) and nrQtd times
// nrFatorConversao through `formatar`, or the quantity text when that
// product is 0.
TUnidadeQuantidadePrevenda unidadeEQuantidadeDaPrevenda(bool abaVenda, bool unidadeConvertida,
                                                        const QString& unidadeProduto, const QString& quantidadeTexto,
                                                        const QString& dsMetragem, double nrQtd,
                                                        double nrFatorConversao,
                                                        const std::function<QString(double)>& formatar);

// Off the sale tab, for a distributor (activity type "D") or an installation
// that keeps a commission rate per item (comissaoPorItem), on the nature
// "Nota de Venda" (index 0): the group's rate is proposed for each pre-sale
// item and the answer becomes the item's commission field.
bool propoeComissaoDoGrupoNaPrevenda(bool abaVenda, const QString& tipoAtividade, bool comissaoPorItem, int natureza);
