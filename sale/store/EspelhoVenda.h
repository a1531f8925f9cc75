#pragma once
// The line format of the sale mirror files and of the NF-e saved on this
// computer, and the file access they share. No window is involved, so the
// format is tested on its own; the sale screen's operations
// (TPrincipal::gravarEspelhoVenda and the others) use it.
//
// EspelhoKE.txt      one line per item: number | code | quantity | price,
//                    then four fields per batch of the item: batch |
//                    quantity | manufacturing date | expiry date (dates
//                    yyyy-MM-dd, empty when none); a line without them is
//                    an item without batches; "PREMIO" last on the line of
//                    the loyalty prize's product, "PREVENDA" last on the
//                    line of an item a loaded pre-sale brought, "PEDIDO"
//                    last on the line of an item an imported order brought;
//                    before that mark, on a line the item editor changed,
//                    "EDITADO" and the ten fields it writes (see
//                    TEdicaoItemEspelho); after those and before the mark,
//                    on the line of an item with an original price (a price
//                    Ctrl+F10 lowered, a pre-sale item's before its
//                    discount), "ORIGINAL" | that price
// EspelhoKEDest.txt  the recipient: code | seller | "NFC-e" or "NF-e" |
//                    CNPJ followed by CPF | name | buyer-presence indicator;
//                    then, for a comanda sale, "COMANDA" | the tables of
//                    its comandas (one field each, as the selection gave
//                    them); then one line per loaded pre-sale:
//                    number | seller | customer | value, and "C" when it is
//                    a comanda's taken by the selection; after them,
//                    "ITENS" | "PREVENDA" (the pre-sales' items are marked
//                    in the item file: the other lines and the cancelled
//                    items of a pre-sale come back with them);
//                    then one line per imported order: "PEDIDO" | number |
//                    person | the pre-sales the sale held when it was
//                    imported (its items are marked in the item file and come
//                    back with it, imported again);
//                    then, when a loyalty prize was chosen, "PREMIO" | its id;
//                    then, when the payment screen left a discount on the
//                    items, "DESCONTO" | its percentage (a surcharge is in
//                    the item lines' prices);
//                    then one line per kit sold: "KIT" | code | quantity |
//                    price x quantity (its components are the item lines);
//                    then the sale tab's table when it is not the
//                    customer's own: "ATACADO" (any customer) or "VAREJO"
//                    (a wholesale customer) (a file without these lines
//                    restores the kits and the table as before: none, the
//                    customer's)
// temp_NF.txt        REG0 (the recipient form's choices), REG1 (recipient and
//                    carrier), one REG2 per item
//
// Common rules: Windows-1252 text, one record per line ended by CR LF, fields
// separated by "|". A "|" inside a value is written as "¦" and read back as
// "|" (so a "¦" typed in a value also comes back as "|"). Numbers are written
// by floatParaTexto (decimal comma, no thousands separator, "1,5", "3").
// Fields are read back by position, trimmed (pegaCampoDelimitado), and a
// file is read up to its end or its first empty line.

#include "core/Objetos.h"
#include "core/RestauracaoVenda.h"
#include "platform/Excecao.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/store/MarcaDaVenda.h"
#include "sale/store/RotinasVenda.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TDestinatario2G;

// --- file names ------------------------------------------------------------------

inline QString nomeEspelhoItens() { return QStringLiteral("EspelhoKE.txt"); }
inline QString nomeEspelhoDestinatario() { return QStringLiteral("EspelhoKEDest.txt"); }
inline QString nomeNFeLocal() { return QStringLiteral("temp_NF.txt"); }
// The mark of a sale being stored: written right before the store commits,
// removed after the mirror files.
inline QString nomeEspelhoGravado() { return QStringLiteral("EspelhoKEGravado.txt"); }

// --- fields and lines -------------------------------------------------------------

// "|" becomes "¦".
QString protegerCampoEspelho(const QString& valor);
// "¦" becomes "|".
QString restaurarCampoEspelho(const QString& campo);
// The values, each protected, joined by "|".
QString montarLinhaEspelho(const QStringList& valores);
// Field n (from 1) of a line, trimmed, with its "|" restored; empty when the
// line has fewer fields.
QString campoEspelho(const QString& linha, int n);

// --- EspelhoKE.txt ------------------------------------------------------------------

// One batch of an item line.
struct TLoteEspelho {
    QString numero;
    double quantidade = 0;
    QDate fabricacao;   // null: none
    QDate validade;     // null: none
};

// What the item editor writes to a line (TfrmEditarItem: at once on either
// tab, and with [F2] on the NF-e tab) that the re-entry of the product would
// not give back: its codes, the exchange voucher mark, the "Especificação"
// text and the supplier-return origin. On the line after the batches, before
// the mark: marcaEdicaoEspelho() | CFOP | NCM | CEST | FCI | text | origin
// item code | origin note | origin series | origin item number | "S" or "N"
// (the voucher). The text fields are percent-encoded (UTF-8), so a line
// break, a "|", a "¦" or a character Windows-1252 lacks comes back as typed.
// Ten fields after the tag (two more than groups of four) never take the
// place of a batch, so a batch named like the tag stays a batch.
struct TEdicaoItemEspelho {
    QString CFOP;
    QString NCM;
    QString CEST;
    QString codigoFCI;
    QString especificacao;
    QString origemCodigoItem;
    QString origemNota;
    QString origemSerie;
    QString origemNumeroItem;
    bool cupomTroca = false;
    bool operator==(const TEdicaoItemEspelho&) const = default;
};
inline QString marcaEdicaoEspelho() { return QStringLiteral("EDITADO"); }
// The line's values as the editor left them.
TEdicaoItemEspelho edicaoDoItem(const TItemNF& item);
// Puts them back on the item re-entered from the line.
void aplicarEdicaoEspelho(TItemNF& item, const TEdicaoItemEspelho& edicao);

struct TLinhaEspelhoItem {
    int numeroItem = 0;
    QString codigo;
    QString quantidade;   // as written ("1,5"): the item entry normalises it
    QString preco;        // the effective unit price (_PrecoReal), as written
    QList<TLoteEspelho> lotes;   // the item's batches as chosen; empty: none
    bool premio = false;         // the line of the loyalty prize's product
    bool prevenda = false;       // a line a loaded pre-sale brought
    bool pedido = false;         // a line an imported order brought
    // What the item editor had written to the line; none on a line it never
    // changed (and on every line of a file of an earlier version).
    std::optional<TEdicaoItemEspelho> edicao;
    // The item's original price (_precoOriginal) when the line carries one;
    // none on a line without it (no original price, and every line of a file
    // of an earlier version): the item re-entered keeps the one it gets.
    std::optional<Currency> precoOriginal;
};

// numeroItem | _codigo | _quantidade | _PrecoReal, then per batch
// _nLote | _qLote | _dFab | _dVal, then marcaPremioEspelho() when the line
// is the loyalty prize's product (_itemFidelidade), or marcaPrevendaEspelho()
// when a loaded pre-sale brought it (_itemDePrevenda), or
// marcaPedidoEspelho() when an imported order brought it (_itemDePedido);
// with `editado` (the item editor changed the line) its TEdicaoItemEspelho
// before the mark; after them and before the mark, when the item has an
// original price (_precoOriginal above 0), marcaPrecoOriginalEspelho() | that
// price (the tag before a number, where a line without them has a batch's
// date, the editor's voucher mark or the item's quantity and price)
QString linhaEspelhoItem(int numeroItem, const TItemNF& item, bool editado = false);
inline QString marcaPrecoOriginalEspelho() { return QStringLiteral("ORIGINAL"); }
inline QString marcaPremioEspelho() { return QStringLiteral("PREMIO"); }
inline QString marcaPrevendaEspelho() { return QStringLiteral("PREVENDA"); }
inline QString marcaPedidoEspelho() { return QStringLiteral("PEDIDO"); }
// Attaches the batches of a mirror line to the item re-entered from it, as
// the batch form attached them (the item's unit price as the batch's).
void anexarLotesEspelho(TItemNF& item, const QList<TLoteEspelho>& lotes);
// Throws Excecao when a number of the line cannot be read: a code that is
// not an integer ("'x' não é um valor inteiro válido"), a quantity that is
// not a number above 0 or a price that is not a number of 0 or more, as
// written (digits with an optional decimal comma: no sign, no exponent, no
// NaN), or either above LIMITE_NUMERO_ESPELHO. The item number is not
// checked (the replay ignores it). A batch without a number or with a
// quantity that is not a number above 0, or a date that is not yyyy-MM-dd,
// is thrown the same way, and so is an original price above the limit.
TLinhaEspelhoItem lerLinhaEspelhoItem(const QString& linha);
// No quantity or price of a sale line comes near it: a number above it in
// the mirror is damage, not a sale.
inline constexpr double LIMITE_NUMERO_ESPELHO = 999999999.0;

// --- EspelhoKEDest.txt ----------------------------------------------------------------

struct TLinhaEspelhoDestinatario {
    QString codigo;           // dest._CODIGO
    QString codigoVendedor;   // dest._codigoVendedor
    QString tipoDocumento;    // "NFC-e" or "NF-e"
    QString cpfCnpj;          // CNPJ followed by CPF (one of them is empty)
    QString nome;             // dest._xNome
    int indPres = 1;          // 1 when the field is not a number
    bool isNFC() const { return tipoDocumento == QLatin1String("NFC-e"); }
};

QString linhaEspelhoDestinatario(const TDestinatario2G& dest, bool isNFC, int indPres);
TLinhaEspelhoDestinatario lerLinhaEspelhoDestinatario(const QString& linha);

struct TLinhaEspelhoPrevenda {
    int numero = 0;
    int codigoVendedor = 0;
    int codigoCliente = 0;
    QString valor;            // as written
    bool comanda = false;     // a comanda's pre-sale taken by the selection
    QString linhasLidas;      // the lines the load read (empty: not kept)
};

// _numero | _codigoVendedor | _codigoCliente | _valor, then "C" when
// _isComanda (empty when not), then _linhasLidas when kept.
QString linhaEspelhoPrevenda(const TPrevenda& prevenda);
// Throws Excecao when the number is not an integer; the other fields are 0
// when they are not numbers.
TLinhaEspelhoPrevenda lerLinhaEspelhoPrevenda(const QString& linha);

// A comanda sale (the selection's): marcaComandaEspelho() | each table the
// selection gave the sale, right after the recipient line.
inline QString marcaComandaEspelho() { return QStringLiteral("COMANDA"); }
QString linhaEspelhoComanda(const QList<int>& mesas);
// The tables of a comanda line (a field that is not a number is left out).
QList<int> lerLinhaEspelhoComanda(const QString& linha);

// An order of goods imported into the sale (on the sale tab): the sale has no
// receivables, and its lines are the order's, imported again at the restore.
// marcaPedidoEspelho() | _numero | _codigoPessoa | _prevendasAntes, after the
// pre-sale lines.
struct TLinhaEspelhoPedido {
    QString numero;
    int codigoPessoa = 0;
    // The pre-sales loaded before it; -1 for a line written without the
    // count (imported again once the rest of the sale is back).
    int prevendasAntes = -1;
};
QString linhaEspelhoPedido(const TPedido& pedido);
// The order of an order line; empty when the line is not one or names no
// order.
std::optional<TLinhaEspelhoPedido> lerLinhaEspelhoPedido(const QString& linha);

// Whether the screen leaves the sale out of the mirror files: the NF-e tab's
// launches without receivables (lancamentoSemFinanceiro). The sale tab is
// always mirrored: its imported orders are in the mirror and imported again.
bool vendaForaDoEspelho(const TSituacaoFinanceiro& situacao);

// Written after the pre-sale lines: the item file marks the lines the
// pre-sales brought (a file without it comes from before the mark, and its
// pre-sales come back whole, without the other lines).
QString linhaEspelhoItensMarcados();
bool eLinhaEspelhoItensMarcados(const QString& linha);

// The pre-sale lines of the sale that came back (code, quantity and price as
// linhaEspelhoItem writes them) against the lines the pre-sales brought back
// when loaded again: the item numbers of those with no line in the mirror
// (the items cancelled before the stop). A line is paired with an item of
// the same code, quantity and price first, then with one of the same code
// (a pre-sale changed meanwhile keeps its items).
QList<int> itensDePrevendaForaDoEspelho(const TLista<TItemNF>* itens, const QList<TLinhaEspelhoItem>& linhas);
// By the same pairing: the item numbers of the pre-sale lines that came back
// whose mirror line carries what the item editor had written, with it.
QList<QPair<int, TEdicaoItemEspelho>> edicoesDosItensDePrevenda(const TLista<TItemNF>* itens,
                                                                const QList<TLinhaEspelhoItem>& linhas);
// The same for the lines of imported orders (_itemDePedido).
QList<QPair<int, TEdicaoItemEspelho>> edicoesDosItensDePedido(const TLista<TItemNF>* itens,
                                                              const QList<TLinhaEspelhoItem>& linhas);

// The loyalty prize chosen for the sale, after the pre-sale lines:
// marcaPremioEspelho() | idPremio. Its product's line (when it has one) is
// marked in the item file.
QString linhaEspelhoPremio(int idPremio);
// The prize's id; 0 when the line is not a prize line (or names none).
int lerLinhaEspelhoPremio(const QString& linha);

// The percentage the payment screen put on the items and left there when it
// closed without a sale, after the prize line: marcaDescontoEspelho() | the
// percentage with its four decimals ("7,3788"; a negative one, a surcharge,
// is read as well). The replay puts it on the lines that came back as the
// payment screen put it, so the total is the one shown.
inline QString marcaDescontoEspelho() { return QStringLiteral("DESCONTO"); }
QString linhaEspelhoDesconto(Currency percentual);
// The percentage of a discount line; empty when the line is not one or its
// percentage is no number of at most four decimals within -1000 and 100.
std::optional<Currency> lerLinhaEspelhoDesconto(const QString& linha);

// The kits sold (listaDeProdutosCompostos: what the store writes to
// iteComposicao and what the next read of a kit counts against its stock),
// one line each after the discount line: marcaKitEspelho() | _codigo |
// _quantidade | _precoTotal (four decimals). The replay puts them back as
// the sale's whole list once the item lines are back.
inline QString marcaKitEspelho() { return QStringLiteral("KIT"); }
struct TLinhaEspelhoKit {
    QString codigo;
    double quantidade = 0;
    Currency precoTotal;
    bool operator==(const TLinhaEspelhoKit&) const = default;
};
QString linhaEspelhoKit(const TProdutoComposto& kit);
// The kit of a kit line; empty when the line is not one, its code is not a
// number, its quantity not a number above 0 (up to LIMITE_NUMERO_ESPELHO)
// or its price not a number of at most four decimals of 0 or more.
std::optional<TLinhaEspelhoKit> lerLinhaEspelhoKit(const QString& linha);

// The sale tab's table, alone on the last line, when a restore would not
// take it from the customer: the wholesale table (thirty drinks, a wholesale
// customer), or the retail one at a wholesale customer (the tab put back at
// retail when an item cancelled left fewer than thirty drinks; an
// installation that prices without the customer's type). The replay puts the
// tab back on it once the lines are back (the lines come at the prices they
// had); without the line the tab keeps the customer's own table.
inline QString marcaAtacadoEspelho() { return QStringLiteral("ATACADO"); }
inline QString marcaVarejoEspelho() { return QStringLiteral("VAREJO"); }
// True for either line of the table.
bool eLinhaEspelhoTabela(const QString& linha);

// The lines above for a sale: one per kit, then the wholesale line when the
// tab is not at retail, or the retail line when it is and the customer's own
// table (`varejoDoCliente`, what the restore takes without a line) is not. A
// retail customer at retail writes no table line: its file reads as before.
// What the screen compares to know whether the recipient file written for
// the sale is behind it.
QStringList linhasEspelhoKitsETabela(const TLista<TProdutoComposto>* kits, bool precoDeVarejo,
                                     bool varejoDoCliente = true);

// --- EspelhoKEGravado.txt ---------------------------------------------------------------

// The launch the sale of the mirror files is being stored under, named as
// the look-up of a COMMIT left unanswered finds it (confirmarLancamento):
// number | status | customer code | till | business date (yyyy-MM-dd) |
// header value ("1234,5600") | the store's operation ("key;process;session")
// | the note's total | operator | "S" when from pre-sales | "A" written
// before the COMMIT, "R" written again when its answer was lost (empty in a
// mark of an older version) | the panel ticket's number | the comandas to let
// out at the turnstile ("11,12") | the drawer: "G" due, "P" being pulsed;
// these three only when the sale has any of them.
// The same line stays while the store cannot
// tell whether its COMMIT took.

QString linhaMarcaVendaGravada(const TMarcaVendaGravada& marca);
// Throws Excecao when a field is missing or unreadable. A mark of the old
// three-field form is read with formaAntiga set (it names neither the till,
// the day nor the value: the caller fills the till).
TMarcaVendaGravada lerMarcaVendaGravada(const QString& linha);

// --- temp_NF.txt ------------------------------------------------------------------------

// The recipient form's choices (TFrmDestinatario), as its controls hold them.
struct TOpcoesDestinatarioNFe {
    int tipoLancamento = -1;      // RgTipo index (2: "[F7] Natureza da Operação")
    int natureza = -1;            // CbxNatureza index
    int indicadorPresenca = -1;   // cbxIndPresenca index
    int tipoFrete = -1;           // RGFrete index
    QString valorFrete;           // EdtVlFrete text
    QString transportadora;       // CbxTransp text: "name | code"
};

struct TItemNFeLocal {
    QString codigo;
    QString descricao;
    QString CFOP;
    QString CST_ICMS;
    QString aliquotaICMS;
    QString aliquotaIPI;
    QString codigoANVISA;
    QString quantidade;
    QString precoUnitario;
    QString codigoProdutoNoDestinatario;
    QString unidade;
    QString NCM;
    QString codigoSIMPRO;
};

struct TNFeLocal {
    TOpcoesDestinatarioNFe opcoes;   // tipoLancamento ... valorFrete and transportadora
    QString codigoDestinatario;
    QString codigoVendedor;
    QString codigoTransportadora;    // the part after "|" of the carrier text
    QList<TItemNFeLocal> itens;

    // The carrier's name: the part before "|" of the carrier text.
    QString nomeTransportadora() const;
};

// The lines of temp_NF.txt: REG0, REG1 and one REG2 per item. REG0's launch
// type is always written as 2. Without a recipient its codes are empty.
QStringList linhasNFeLocal(const TOpcoesDestinatarioNFe& opcoes, const TDestinatario2G* dest,
                           const TLista<TItemNF>* itens);
// Reads the lines back; unknown records are skipped, a missing field reads as
// empty and a missing index as -1. A REG1 written before "|" was protected
// (the carrier text spread over fields 6 and 7) is read as well. A REG2's
// code is what comes before the first "-" of field 2, the description all
// that follows it.
TNFeLocal lerNFeLocal(const QStringList& linhas);

// --- files ------------------------------------------------------------------------------

// Called after each line is written (its index from 0); a test uses it to
// fail or stop the program in the middle of a file.
using AposLinhaGravada = std::function<void(int linha)>;

// Writes the lines to a temporary file beside `caminho` and renames it over
// `caminho` only when every line was written, so a failure or a crash in the
// middle leaves the previous file whole. Throws Excecao on failure.
void gravarLinhasSubstituindo(const QString& caminho, const QStringList& linhas,
                              const AposLinhaGravada& aposLinha = {});
// Appends one line, creating the file when it does not exist. Throws Excecao.
void acrescentarLinha(const QString& caminho, const QString& linha);

// A file that takes one line after another (the item mirror): kept open
// between lines, each line handed to the system as it is written, as
// acrescentarLinha does, so what is on disk after each line is the same.
// The file is found (acharArquivo) and opened again when the folder is
// another, or when its name no longer leads to the file held (set aside,
// deleted or replaced by a rename): never a line into a file that left.
class TArquivoDeLinhas {
public:
    TArquivoDeLinhas();
    ~TArquivoDeLinhas();
    TArquivoDeLinhas(const TArquivoDeLinhas&) = delete;
    TArquivoDeLinhas& operator=(const TArquivoDeLinhas&) = delete;

    // Appends `linha` to the file `nome` in `pasta`, creating it when it
    // does not exist. Throws Excecao (the file is let go).
    void acrescentar(const QString& pasta, const QString& nome, const QString& linha);
    // Lets the file go (before it is replaced, set aside or deleted).
    void fechar();
    bool aberto() const;

private:
    struct Estado;
    std::unique_ptr<Estado> e_;
};
// The lines up to the end or the first empty line (a CR before LF is
// dropped). Throws Excecao when the file cannot be read.
QStringList lerLinhasAteVazia(const QString& caminho);
// Sets files aside: each existing one is renamed in its folder to
// "<name>-<yyyyMMdd-HHmmss>.<extension>" with the stamp of `quando` ("-2",
// "-3"... added when that name is taken). Answers the new names (without
// folder) of the files that existed. Throws Excecao when one cannot be renamed.
QStringList guardarComData(const QStringList& caminhos, const QDateTime& quando);

// --- the replay at login ---------------------------------------------------------------

// What the mirror files need from the parts of the sale screen built
// elsewhere: the recipient form of the NF-e tab and the steps of the replay.
// TPrincipal uses the one installed in its `telaEspelho`, and its own steps
// (sale/screen/FrmPrincipalEspelho.cpp) when none is.
class ITelaEspelho {
public:
    virtual ~ITelaEspelho() = default;
    // The recipient form's choices; false when the form does not exist.
    virtual bool opcoesDestinatarioNFe(TOpcoesDestinatarioNFe& opcoes) = 0;
    // The recipient of the mirror: the customer's due-day rules
    // (PegaVencimento), the price table (getTipoPreco) and the recipient
    // record (getDestinatario) into Principal.dest.
    virtual void restaurarDestinatario(const TLinhaEspelhoDestinatario& linha) = 0;
    // Loads the pre-sale again (carregarPrevendaSelecionada as a sale taken
    // up again): claimed anew, never freed first, so that a claim another
    // till made meanwhile is not lost.
    virtual void recarregarPrevenda(int numero) = 0;
    // Re-enters one item: quantity and price normalised, the product looked
    // up, its unit, NFC-e CST, NCM without ".", CFOP and description taken,
    // and the item added through setDadosItem (marked as the prize's line
    // when the mirror line was). Throws when the product is not found.
    virtual void reentrarItem(const TLinhaEspelhoItem& linha) = 0;
    // The loyalty prize chosen before the stop, once the lines are back: the
    // customer and the prize taken again, so that the store uses its points
    // as it would have; a product prize whose line did not come back is
    // dropped. Throws when the prize or the customer cannot be read.
    virtual void restaurarPremio(int /*idPremio*/) {}
    // A comanda sale: the sale is the selection's again, with its tables,
    // before its pre-sales are loaded again.
    virtual void restaurarComanda(const QList<int>& /*mesas*/) {}
    // The payment screen's percentage, once the lines and the prize are back:
    // put on the lines as the payment screen put it. Throws when it cannot.
    virtual void restaurarDescontoDoPagamento(Currency /*percentual*/) {}
    // A comanda's pre-sale the selection had taken, loaded again as it.
    virtual void recarregarPrevendaDeComanda(int numero) { recarregarPrevenda(numero); }
    // After the pre-sale is loaded again: the lines its first load read (the
    // mirror's), so that the store compares with what the operator saw
    // before the stop, not with what the reload found.
    virtual void manterLinhasLidasDaPrevenda(int /*numero*/, const QString& /*linhasLidas*/) {}
    // Once the pre-sales are back: the lines they brought of which the mirror
    // has no line (`linhas`: its pre-sale lines) are cancelled again, as
    // the operator cancelled them; those it has take what the item editor
    // had written to them (edicoesDosItensDePrevenda).
    virtual void cancelarItensDePrevendaForaDoEspelho(const QList<TLinhaEspelhoItem>& /*linhas*/) {}
    // Imports the order again, as the operator imported it, its items
    // marked as the order's. Throws (with the reason) when it cannot be
    // imported: sold by another till meanwhile, gone, refused. Steps that
    // cannot import orders say so (never an order dropped in silence).
    virtual void reimportarPedido(const TLinhaEspelhoPedido& /*pedido*/) {
        throw Excecao(QStringLiteral("a importação de pedidos não está disponível aqui"));
    }
    // Once the orders are back: the orders' lines of the mirror that carry
    // what the item editor had written (`linhas`) give it back to the lines
    // imported again (edicoesDosItensDePedido).
    virtual void restaurarEdicoesDosPedidos(const QList<TLinhaEspelhoItem>& /*linhas*/) {}
    // The kits of the mirror, once the lines are back: the sale's list of
    // kits becomes them (a pre-sale loaded again brought its kits anew).
    virtual void restaurarKits(const QList<TLinhaEspelhoKit>& /*kits*/) {}
    // The sale tab at the wholesale table, once the lines are back.
    virtual void restaurarAtacado() {}
    // The sale tab at the retail table, once the lines are back (whatever
    // the customer's own table).
    virtual void restaurarVarejo() {}
};

// What the replay did.
struct TResultadoReplay {
    bool restaurada = false;      // false when the recipient line said "NF-e"
    int indPres = 1;
    int prevendas = 0;            // pre-sale lines replayed
    int itens = 0;                // item lines replayed
    QStringList pedidos;          // the orders imported again
    int premio = 0;               // the loyalty prize's id in the recipient file (0: none)
    Currency descontoDoPagamento; // the payment screen's percentage in the file (0: none)
    QList<TLinhaEspelhoKit> kits; // the kits put back
    bool atacado = false;         // the tab put back at the wholesale table
    bool varejo = false;          // the tab put back at the retail table
    // Item lines whose numbers could not be read, left out of the sale:
    // "linha N: <reason>", in file order; then the orders that did not come
    // back: "pedido N: <reason>"; a kit line that cannot be read, "kit:
    // <the line>" (the kits then stay as the lines brought them).
    QStringList linhasDeixadasDeFora;
    // The item lines that came back (their numbers in the file, from 1).
    QList<int> linhasRestauradas;
    // The step that stopped the replay: "linha N: <reason>" for an item line,
    // "destinatário: <reason>" or "pré-venda N: <reason>"; empty when the
    // replay went to the end (or stopped at a mirror of "NF-e").
    QString parada;
    // The item lines never tried because the replay stopped before them (the
    // whole file for a mirror of "NF-e").
    QList<int> linhasNaoTentadas;
    // True when everything in the files came back.
    bool inteira() const { return restaurada && parada.isEmpty() && linhasDeixadasDeFora.isEmpty(); }
};

// Replays the two mirror files through the steps: the recipient line, then
// each pre-sale line, then, when the file has no pre-sale line, each item
// line; with pre-sale lines, of the item lines those no pre-sale brought
// (the loyalty prize's only, in a file without the marks: the pre-sales'
// items come with them), then the pre-sales' items the mirror no longer
// holds are cancelled. The orders are imported again (the item lines they
// brought are never replayed) with as many pre-sales back as the sale held
// when they were imported: in the place of their first line, or before the
// next pre-sale is loaded again; a line without that count after the rest.
// An order that cannot be is left out and noted as "pedido N: <reason>", and
// the rest of the sale comes back.
// `aoLerDestinatario` sees the recipient line as soon as it is read,
// whatever its kind; a line of "NF-e" ends the replay there (restaurada
// false). An item line that cannot be read (lerLinhaEspelhoItem) is left out
// and noted; the others are replayed. A failing step stops the replay after
// the lines already replayed and is noted in `parada`. A file that cannot be
// read is thrown.
TResultadoReplay reproduzirEspelhos(const QString& caminhoItens, const QString& caminhoDestinatario,
                                    ITelaEspelho& passos,
                                    const std::function<void(const TLinhaEspelhoDestinatario&)>& aoLerDestinatario = {});
