#pragma once
// The rules an item passes while it is entered and built: the work-order
// restriction, the quantity and price limits, fractional units, stock,
// composite products (kits sold as one code and stored as their components),
// retail, wholesale and quantity-wholesale prices, the ICMS-agreement
// gross-up, the re-pricing of every line, the installation rules the CST
// decision asks, and the price and quantity texts of the screen.
// A refusing check tells the operator itself and answers False.

#include "fiscal/item/ContextoItem.h"

#include <QString>
#include <QStringList>
#include <optional>

class TRegrasItem {
public:
    explicit TRegrasItem(TContextoItem& ctx) : ctx_(ctx) {}

    // False (with the message) while the sale comes from a work order.
    bool verificarLancamentoOS();
    // Quantity and price above 0 (but on a complementary NF-e), the line
    // worth at least one cent (but weighed codes: the quantity at the four
    // places the columns keep times the price, exactly), at most vMaxQtd, whole
    // units where the unit may not be split, stock, and on a customer return
    // the quantities of the referenced notes.
    bool validarQuantidadePrecoItem(const QString& codigoProduto, const QString& descricao,
                                    const QString& codigoTributacao, double quantidade, Currency precoUnitario);
    // False when the unit may not be sold in fractions, and when its flag
    // cannot be read (a unit without a row imposes nothing).
    // `naoFraciona`, when the product's row brought the unit's flag, answers
    // without a statement.
    bool verificarUnidadeFracionada(const QString& unidade, std::optional<bool> naoFraciona = std::nullopt);
    bool verificarEstoqueDisponivel(const QString& codigoProduto, double quantidade);

    // What the referenced documents of a customer return sold of a product:
    // each document by its number, and by its model and key when the
    // reference has them (never another document of the number); the live
    // ones summed, and those found only cancelled named.
    struct QuantidadeReferenciada {
        Currency quantidade;
        QStringList canceladas;   // "132 (modelo 55)"
    };
    QuantidadeReferenciada quantidadeReferenciada(const TLista<TNotaReferenciada>& notas, int cliente, int produto);

    // True when the product is a kit whose components were added instead of
    // it. With recusado the caller learns that the kit was refused (nothing
    // added, the operator told); the answer is then True as well, so the
    // kit is not added as an ordinary item.
    bool tratarProdutoComposto(const QString& codigoProduto, const QString& quantidade, const QString& precoUnitario,
                               bool itemDePrevenda, bool itemFidelidade, const QString& localEntrega,
                               bool* recusado = nullptr);
    bool adicionarComponentesProdutoComposto(const QString& codigoProduto, const QString& quantidade,
                                             const QString& precoUnitario, bool itemDePrevenda, bool itemFidelidade,
                                             const QString& localEntrega, bool* recusado = nullptr);
    // The kit's components with their value in one kit (retail and
    // wholesale), parameter :CODIGO; the statement the kit's addition runs.
    static QString sqlComponentesDoKit();
    bool verificarEstoqueProdutoComposto(const QString& vEstqNegativo, const QString& codigoProduto,
                                         const QString& descricao, const QString& quantidade,
                                         const QString& tipoComposicao, const QString& pagina);

    // The price for the quantity (retail or wholesale, wholesale from the
    // product's own quantity on), written into the price field and returned.
    QString retornarPrecoPorQuantidade(Currency quantidade);
    void ajustarTabelaPrecoPorQuantidade(double quantidade);
    void somarQuantidadeVolumes(bool somar, double quantidade);
    // Whole units of the group's lines (every line for a group <= 0), as text.
    QString somarQuantidadeItensGrupo(int grupo);
    // Re-prices every line at the current table (retail or wholesale) and
    // rebuilds the sale tab's grid.
    void aplicarTabelaPrecoItens();
    // The unit price raised so that 18 % off brings it back to the list
    // price, with that discount recorded on the line; unchanged where the
    // agreement does not apply.
    QString aplicarDescontoConvenioICMS(TItemNF& item, const QString& precoUnitario);

    bool entrouNaRegraSTProducaoPropria();
    bool entrouNaRegraX40DaTilvem(const TItemNF& item);
    bool entrouNaRegraX20DaTilvem(const TItemNF& item);

    // Asks the operator the unit price (edtPrecoC).
    void solicitarPrecoItem();

    // A price written with the places the shift sets for prices (0 to 7),
    // rounded on its exact decimal; with a pre-sale loaded, as it came.
    QString retornarPrecoFormatado(const QString& preco);
    QString retornarPrecoFormatado(Currency preco);
    QString retornarQuantidadeFormatada(const QString& quantidade);

private:
    bool regraOleaginosas(const TItemNF& item);
    void avisar(const QString& texto, const QString& titulo);
    // The kit's components as the screen's look-up brings them in one
    // statement, read once for the stock check and the addition; null when
    // the look-up cannot.
    const std::vector<TComponenteKit>* componentesDaConsulta(const QString& codigoProduto);

    TContextoItem& ctx_;
    std::optional<std::pair<QString, std::vector<TComponenteKit>>> componentesLidos_;
};

// The mask of vCasasPreco (0 to 7 decimals; any other value 2) and of
// vCasasQtd (0, 1, 3, 4, 5; any other value 2).
QString mascaraPreco(int casas);
// The places of a price: the shift's setting from 0 to 7, otherwise 2.
int casasDoPreco(int casas);
QString mascaraQuantidade(int casas);
