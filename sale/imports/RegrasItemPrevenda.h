#pragma once
// Rules of a pre-sale item brought into the document, windowless: the
// unit and quantity it takes and whether the group's commission rate is
// proposed for it (both differ only off the sale tab, the NF-e tab); and the
// price it enters with and whether it takes the document discount (the load
// and the pre-sale search both take it from here).

#include "platform/money/Currency.h"

#include <QString>

#include <functional>
#include <optional>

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

// A pre-sale row as it enters the sale: its price, whether the item takes a
// discount, and the pre-sale's own discount of the row.
struct TPrecoItemPrevenda {
    Currency preco;
    bool comDesconto = false;
    Currency valorDesconto;
    // With the price before the item discount and no descontoItem column:
    // the operator is told to update the issuer, and the row takes no flag
    // from it.
    bool semColunaDescontoItem = false;
};

struct TLinhaItemPrevenda {
    double nrQtd = 0;
    Currency vlPreco;         // the price the pre-sale charges
    Currency vlDesconto;      // the price before the item discount
    Currency valorDesconto;   // an O.S. row's discount
    std::optional<bool> descontoItem;
};

// The price and discount flag of a row:
//  - an O.S.: flagged when valorDesconto > 0; the price is vlDesconto when
//    the O.S. has item discounts (osComDescontoItens) or the quantity is 0,
//    else vlDesconto - valorDesconto / nrQtd;
//  - a pre-sale under mostrarDescontoDado, or under mostrarDescontoItem when
//    vlPreco <= vlDesconto: the price is vlDesconto; the flag is descontoItem
//    (lost when the product is on promotion, asked of `emPromocao` only
//    then); flagged, or when vlPreco < vlDesconto (then flagged), the row's
//    discount is vlDesconto - vlPreco;
//  - any other pre-sale row: vlPreco, no flag.
TPrecoItemPrevenda precoDoItemDaPrevenda(const TLinhaItemPrevenda& linha, bool ordemServico, bool osComDescontoItens,
                                         bool mostrarDescontoDado, bool mostrarDescontoItem,
                                         const std::function<bool()>& emPromocao);

// A pre-sale row as another program wrote it that cannot be sold as written:
// the reason (empty: it can be sold): no product, a quantity of 0 or below
// (or not a number), a negative price (the price charged or the one before
// the item discount). Such a row is never loaded as a line of 0 or left
// out: the whole pre-sale is refused with `recusaDaLinhaDaPrevenda`.
QString motivoDaLinhaDaPrevendaQueNaoSeVende(const QString& cdProduto, double nrQtd, Currency vlPreco,
                                            Currency vlDesconto);
// A product code that the shop has not registered.
QString motivoDoProdutoDaPrevendaSemCadastro();
// The message that refuses pre-sale `numero` (as the screen shows it,
// "000123") for its row `linha` (1 for the first row loaded).
QString recusaDaLinhaDaPrevenda(const QString& numero, int linha, const QString& cdProduto, const QString& motivo);
