#pragma once
// Batches and expiry dates of the sold lines. Products whose stock is held by
// batch (IteLote: batch, manufacturing date, expiry date, balance) get the
// batch of each line recorded in the line's batch list
// (TItemNF::_listaDeLoteValidade); storing the sale writes them.
//
// Here are the rules that need no window: whether batches apply to an item,
// the batch handed in with an item, the list of batches offered (earliest
// expiry first) and the selection that the form TFrmSelecionarLote drives
// (TSelecaoLote). Every statement binds its values.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TItemNF;

namespace db {
class Conexao;
}

// The document in front, as far as batches go.
struct TContextoLote {
    bool isNFC = true;   // sale tab (true) or NF-e tab
    // The text of the recipient form's operation-nature combo; empty while
    // that form does not exist.
    QString natureza;
    // The installation checks batch quantities on every note and lists the
    // sale note's batches without balance (profile FRUSKOLA).
    bool validarLotesEmToda = false;
};

// The recipient form's nature as the batch rules see it. The recipient form
// installs its reader when it is built; until then the answer is empty (no
// recipient form).
void definirLeitorNaturezaOperacao(std::function<QString()> leitor);
QString naturezaOperacaoAtual();

namespace lotes {

// The product has IteLote rows and does not hide its batches
// (Produto.dsOcultarLote <> 1).
bool produtoTemLotes(db::Conexao& conexao, const QString& codigoProduto);

// Whether the batch of the item is asked: never on the NF-e tab with the
// nature "Complementar" or "Nota de Serviços"; never when the batch option
// is off or the item is not goods (an absent item counts as not goods);
// otherwise produtoTemLotes.
bool existeLoteParaEsteProduto(db::Conexao& conexao, const TContextoLote& contexto, bool loteValidadeMarcado,
                               const TItemNF* item, const QString& codigoProduto);

// The batch handed in with the item: with a row of that batch with balance
// above 0 it is attached with the item's quantity and unit price and the
// batch's dates (their date parts); a balance below the item's quantity
// shows "A quantidade do produto <descrição> , é maior que a quantidade
// disponível deste lote." first and still attaches the batch. Without such
// a row (or without the item) nothing happens. Always false.
bool adicionarLoteInformado(db::Conexao& conexao, TItemNF* item, const QString& nrLote);

// One batch of the product as offered for choice.
struct TLoteDisponivel {
    QString nrLote;
    QDateTime dtFabricacao;   // the latest of the batch's rows; null: none
    QDateTime validade;       // the latest of the batch's rows; null: none
    double nrQtd = 0;         // the sum of the batch's balances

    // "lote | dd/mm/yyyy | dd/mm/yyyy | saldo": an absent date is empty; the
    // balance is written with the decimal comma and no needless zeros
    // ("60", "12,5").
    QString textoDaLista() const;
};

// The product's batches, one per batch number, ordered by expiry date
// (earliest first; batches without a date first). On the NF-e tab with the
// nature "Entrada Devolução de Clientes", "Complementar" or "Nota de
// Serviços" at most 500; on the NF-e tab with "Nota de Venda" only batches
// with a positive balance, unless validarLotesEmToda.
std::vector<TLoteDisponivel> lotesDoProduto(db::Conexao& conexao, const QString& codigoProduto,
                                            const TContextoLote& contexto);

// Whether the selection form starts with "Validar a quantidade digitada"
// ticked: not when the nature is "Entrada Devolução de Clientes",
// "Complementar", "Nota de Entrada" or "Nota de Serviços" (unless
// validarLotesEmToda).
bool validarQuantidadeAoAbrir(const TContextoLote& contexto);

// A quantity text read with the decimal comma ("12,5"); a text the server
// wrote with a decimal point ("12.5") is read too. 0 when it is no number.
double lerQuantidade(const QString& texto, bool* ok = nullptr);

} // namespace lotes

// The batch choice of one item, as the form TFrmSelecionarLote shows it:
// the list of batches (each entry "lote | fabricação | validade | saldo",
// the balance less what the grid already took) and the grid of chosen
// batches (rows numbered from 1; a removed row keeps its place with the
// quantity "Excluído"). An item carries at most one batch.
class TSelecaoLote {
public:
    static inline const QString EXCLUIDO = QStringLiteral("Excluído");

    struct Linha {
        QString indice;   // the row's number; empty: the free row at the end
        QString lote;
        QString fabricacao;
        QString validade;
        QString quantidade;   // as typed, or "Excluído"
    };

    // `item` receives the batches (not owned; may be null, then nothing is
    // recorded). The item's quantity and unit price are the form's.
    TSelecaoLote(TItemNF* item, double quantidadeItem, Currency precoItem);

    // The batch list (combo entries).
    void definirLotes(const QStringList& entradas);
    const QStringList& entradas() const { return entradas_; }
    const std::vector<Linha>& linhas() const { return linhas_; }

    bool validarQuantidade = true;   // "Validar a quantidade digitada"

    // The item's quantity less the quantities of the grid rows not removed.
    double diferenca() const;
    // "Excesso de quantidade" (below 0), "Quantidades ok" (0), "Falta
    // digitar" (above 0).
    QString situacao() const;

    // Every grid quantity back into / out of the balance of its batch's
    // first entry.
    void devolverSaldos();
    void tomarSaldos();

    // The quantity check (ticked option only, else true), on the entry text
    // chosen and the quantity typed: a quantity above the batch's balance,
    // or above what the item still lacks, is refused with its message; on
    // confirming, a difference other than 0 asks whether to go on (No: false).
    bool validarQuantidades(bool confirmando, const QString& textoLote, const QString& quantidadeDigitada);

    // "[F5] Adicionar Lote" with the chosen entry text (one of entradas();
    // any other text means no batch is chosen) and the typed quantity: true
    // when a row was added and recorded in the item (the form then clears
    // its fields).
    bool adicionarLote(const QString& textoLote, const QString& quantidadeDigitada);
    // "[F3] Excluir Lote": removes the row numbered `linha` (from 1); true
    // when something changed.
    bool excluirLote(int linha);
    // "[F2] Confirmar" with the entry text chosen and the quantity typed:
    // true when the form may close (no batch listed, or the check passed: the
    // item's batches are then those of the grid).
    bool confirmar(const QString& textoLote, const QString& quantidadeDigitada);

private:
    // Rewrites the first entry whose batch is `lote` with its balance
    // changed by `delta`; false when there is none.
    bool ajustarSaldo(const QString& lote, double delta);
    void gravarLotesNoItem();

    TItemNF* item_;
    double quantidadeItem_;
    Currency precoItem_;
    QStringList entradas_;
    std::vector<Linha> linhas_;   // the data rows under the titles, ending with the free row
};
