#pragma once
// The database side of bringing a stored pre-sale, service order, order or
// coupon into the sale on screen: the pre-sale rows (the shared database's
// procedure QZT_ORCAMENTO_NFE, or our query with the same columns on SQLite
// and PostgreSQL), the in-use mark that keeps two tills from loading the same
// pre-sale, the guards of the load, and the statement that finds a stored
// launch for the order and coupon import, built from its fragments.
//
// Every routine takes the connection it works on, so a test can run two
// tills on one database. Nothing here opens a window.

#include "core/ComparacaoCodigos.h"
#include "platform/money/Currency.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace db {
class Conexao;
class Query;
enum class Motor;
}

// --- the pre-sale rows -------------------------------------------------------------

// One row of QZT_ORCAMENTO_NFE: an item with its pre-sale's header columns.
struct TLinhaOrcamento {
    // header
    int cdCliente = 0;
    int cdPessoa = 0;               // the seller
    int dsFormatacao = 0;           // the payment form
    QString dsMemo;
    QString tipoPedido;
    Currency vlTaxaEntrega;
    Currency nrDesconto;
    Currency vlvalor;
    int nrObjeto = 0;               // above 0: a service order
    QString cdMesa;                 // empty when null
    // item
    QString cdProduto;
    double nrQtd = 0;
    Currency vlPreco;               // the price the pre-sale charges
    Currency vlDesconto;            // the price before the item discount
    Currency valorDesconto;
    std::optional<bool> descontoItem;  // empty: the procedure has no such column
    int nrOrcamento = 0;
    QString id_Entrega;
    QString localEntrega;
    QString dsCFOP;
    QString nrLote;
    QString numeroItemPedido;
    QString dsServico;
    QString dsMetragem;
    double nrFatorConversao = 0;
};

// The condition of a pre-sale item still to be sold: one another program
// cancelled (dsSituacao 'C', in either case, blanks after it aside) is
// neither loaded, listed nor merged. `tabela` is the alias of IteOrcamento
// (empty: unqualified).
QString itemDaPrevendaNaoCancelado(const QString& tabela = {});

// The statement of the pre-sale rows on an engine. SQL Server: the
// procedure with :N_ORCAMENTO (text), :listarTodas and :Ordenacao. Other
// engines: our query with :N_ORCAMENTO (integer) and :Ordenacao (1 orders
// the items by product code, anything else in the order they were typed);
// cancelled items (dsSituacao 'C') are left out.
QString sqlOrcamentoNfe(db::Motor motor);
// The rows of the pre-sale, in the procedure's order (empty when none).
// The command waits at most 120 s. Failures are thrown.
QList<TLinhaOrcamento> lerOrcamentoNfe(db::Conexao& conexao, int numero, int ordenacao);

// --- guards of the load and the in-use mark ------------------------------------------

struct TSituacaoPrevenda {
    bool emUso = false;      // dsEmUso 'S'
    bool conferido = false;  // released by the conference
    bool impresso = false;   // dsImpresso 'S': invoiced
};
// dsEmUso, Conferido and dsImpresso of the pre-sale; empty when it does not
// exist.
std::optional<TSituacaoPrevenda> lerSituacaoPrevenda(db::Conexao& conexao, int numero);
// An open comanda (finalizada 0) belongs to the pre-sale.
bool existeComandaAberta(db::Conexao& conexao, int numero);
// A service order (nrobjeto > 0) that is not finished (dsflag not "5").
bool ordemServicoNaoFinalizada(db::Conexao& conexao, int numero);

// The till that sets a mark, as the row records it beside dsEmUso
// (cdCaixaEmUso, idEmUso): its number and the id its folder keeps. The mark
// is this till's only while the row holds both with dsEmUso 'S'; a write of
// dsEmUso by anyone else (a back-office release, a mark set again) clears
// them in the database itself, so a mark freed elsewhere and set again is
// never taken for this till's. The local file of marks only says where to
// look.
// SQL Server, whose schema this program never changes, has no such columns:
// there the marks are the plain dsEmUso and the file of this till's marks
// names its own (marcasComDonoNoBanco false).
struct TDonoDaMarca {
    int caixa = 0;
    QString id;
};
bool marcasComDonoNoBanco(const db::Conexao& conexao);

enum class ResultadoReserva {
    Reservada,    // this till holds it now
    EmUso,        // another till held it first (or it does not exist)
    Propria,      // the login: it held this till's mark already, kept as it was
};
// The claim of a load: one conditional update in a transaction of its own
// (dsEmUso to 'S' with this till as its owner, only while it is not 'S'; null
// counts as free), whose row count decides; a row that already holds this
// till's mark (a claim of this till whose answer was lost) is Reservada too.
// Failures are thrown (nothing changed).
ResultadoReserva reservarPrevenda(db::Conexao& conexao, int numero, const TDonoDaMarca& dono);
// The claim again at the login, for a pre-sale the sale left by a stop held:
// Propria where the row still holds this till's mark, Reservada where it is
// free and now claimed, EmUso where another till (or the back office) holds
// it. `nomeada`: the file of this till's marks names it (the proof only where
// the row cannot record its owner).
ResultadoReserva retomarPrevenda(db::Conexao& conexao, int numero, const TDonoDaMarca& dono, bool nomeada);
// The plain mark, where no setting guards the pre-sale: the same claim, in a
// transaction of its own. True when this call set it (so the caller owns the
// mark and frees it on a refusal); a mark found set belongs to whoever set it.
// A failure is rolled back and swallowed (false).
bool marcarPrevendaEmUso(db::Conexao& conexao, int numero, const TDonoDaMarca& dono);
// The pre-sales whose row holds this till's mark (none where the rows record
// no owner).
QList<int> marcasDoCaixaNoBanco(db::Conexao& conexao, const TDonoDaMarca& dono);
// The mark freed (dsEmUso 'N') only where the row holds this till's mark and
// the pre-sale is not printed; `nomeada` as above. True when it freed it.
// Throws Excecao with the reason (nothing changed).
bool liberarPrevendaPropria(db::Conexao& conexao, int numero, const TDonoDaMarca& dono, bool nomeada);
// Invoiced (sold: printed and tied to its launch), on the pre-sale row's own
// columns, unqualified: for "... from Orcamento where ... and not (" + this + ")".
QString condicaoPrevendaFaturada();
// Not printed: dsImpresso other than 'S', a NULL counting as not printed (as
// in the search). For "update orcamento ... where ... and " + this.
// `tabela` qualifies the column (the pre-sale's alias in a join); empty, the
// column stands alone. A mark another program left blank, NULL or 'n' is
// not printed: every look at a pre-sale still to be sold or merged (the
// load, the store, the merge of comandas, the table freed) takes this one.
QString condicaoPrevendaNaoImpressa(const QString& tabela = QString());
// Inside the caller's transaction on `q`: holds the pre-sale's row while it
// is free for the store's claim (the same condition), so that a store of it
// waits for the caller's commit and then finds it gone. True when held; false
// when it was invoiced or merged meanwhile (or does not exist).
bool reterPrevendaLivre(db::Query& q, int numero);

// --- the store's claim ---------------------------------------------------------------

// The store's write of a loaded pre-sale, inside the store's transaction on
// `q`: dsImpresso, dtEntrega and dsLancamento_1 are written only while the
// pre-sale is neither invoiced (dsImpresso 'S' with a launch) nor merged into
// another pre-sale (a comanda of it whose OrcamentoPrincipal is another
// number), and still of the customer `cdCliente` the load read (0: none).
// A pre-sale gone, merged or of another customer now is told so; anything
// else throws "A pré-venda de número: <n>, já fora faturada anteriormente."
// The store then writes nothing.
// `linhasLidas` (linhasDaPrevenda at the load; empty: not compared): lines
// added, removed or changed since by another program (the waiter's terminal)
// or till refuse the claim with conferirLinhasDaPrevenda's message.
void baixarPrevendaNaGravacao(db::Query& q, const QString& numeroExibido, int numero, int cdCliente,
                              const QString& impresso, const QDate& data, const QString& numeroDaNota,
                              const QString& linhasLidas = QString());
// The same check without writing the pre-sale (installations whose store
// leaves the pre-sale as it was): the row is read under a lock held to the
// commit, and an invoiced or merged pre-sale throws the same message.
void conferirPrevendaNaGravacao(db::Query& q, const QString& numeroExibido, int numero,
                                const QString& linhasLidas = QString());

// --- the lines loaded ----------------------------------------------------------------

// The pre-sale's lines not cancelled (each line's number, product, quantity,
// prices, discounts, batch, service and measures), as one text to keep:
// "<count>:<digest>". Read by the load before it reads the lines it shows,
// so that a line added in between is seen as a change, never missed.
QString linhasDaPrevenda(db::Query& q, int numero);
QString linhasDaPrevenda(db::Conexao& conexao, int numero);
// Inside the store's transaction, after the pre-sale's row is locked: the
// lines now against `linhasLidas` (nothing compared when it is empty). Lines
// added after the ones loaded (those unchanged) throw "A comanda <n>
// recebeu itens depois de carregada..." (a pre-sale of no comanda: "A
// pré-venda de número: <n> recebeu itens..."); a line removed, cancelled or
// changed throws "... teve itens tirados ou mudados ...". Both say nothing
// was stored and that the pre-sale must be loaded again.
void conferirLinhasDaPrevenda(db::Query& q, const QString& numeroExibido, int numero, const QString& linhasLidas);
// With the pre-sale left unwritten, the sale of it another till stored first
// is its launch under the pre-sale's number: read after the lock above, it
// throws the same message (never the engine's duplicate-key text).
void conferirLancamentoDaPrevenda(db::Query& q, const QString& numeroExibido, const QString& numeroDaNota,
                                  int cdPessoa, const QString& status);
// After the store's claim of the pre-sale (so it was not invoiced): a launch
// of the buyer already under the pre-sale's number is another sale's (the
// counter gave it before the pre-sale held it). Throws Excecao saying so,
// never the engine's duplicate-key text.
void conferirNumeroLivreParaAPrevenda(db::Query& q, const QString& numeroExibido, const QString& numeroDaNota,
                                      int cdPessoa, const QString& status);

// --- orders of goods sold once -------------------------------------------------------

// A loaded order of goods the store claims: its launch (number and person).
struct TPedidoAVender {
    QString numero;
    int cdPessoa = 0;
    // The sale charges it (the sale tab): a launch already charged at a till
    // is refused.
    bool cobradoNaVenda = false;
    // The order's value and discount as the import read them (TPedido's
    // _valor and _vDesconto); absent, not compared.
    struct Lido {
        Currency valor;
        Currency desconto;
        // linhasDoPedido at the import (TPedido's _linhasLidas); empty: a
        // mirror written before it was kept, not compared.
        QString linhas;
    };
    std::optional<Lido> lido;
    // The launch's status: "F", an order of goods; another ("G", "K", "M",
    // "Q"), a return or transfer brought into an NF-e, claimed the same way
    // and told as a launch taken to a note.
    QString status = QStringLiteral("F");
    bool pedido() const { return codigoParaComparar(status) == QLatin1String("F"); }
};
// An order's lines not cancelled (each line's number, product, quantity,
// prices, CFOP and service), of its "F" launch, by person: one text
// "<count>:<digest>" to keep per person. The import reads it before the lines
// it shows (a line changed in between is seen as a change, never missed);
// the store reads the one person's again under the order's lock.
QMap<int, QString> linhasDosPedidos(db::Conexao& conexao, const QString& numero);
QString linhasDoPedido(db::Query& q, const QString& numero, int cdPessoa);
// "exists (…)": the launch of alias `lancto` was charged at a till (its own
// till rows). On the sale tab such a launch is a paid sale, not an order.
QString vendaJaCobradaSql(const QString& lancto);
// What the operator reads when a paid sale is brought in as an order.
QString mensagemVendaJaPaga(const QString& numero);
// The sale that sold the order (its number), empty when none did.
QString vendaDoPedido(db::Conexao& conexao, const QString& numero, int cdPessoa);
// What the operator reads when the order was sold already (by `venda`).
QString mensagemPedidoJaVendido(const QString& numero, const QString& venda);
// What the operator reads when the order was cancelled (or cancelled and
// taken away) after it was brought into the sale.
QString mensagemPedidoCancelado(const QString& numero);
// The same two for a return or transfer launch brought into an NF-e: taken
// to the note of launch `nota` already; cancelled.
QString mensagemLancamentoJaNaNota(const QString& numero, const QString& nota);
QString mensagemLancamentoCancelado(const QString& numero);
// Inside the store's transaction on `q`, before its number is taken: each
// order's (or return's) launch row is held to the commit (in the order of their numbers,
// so that two tills never wait on each other), and an order cancelled or
// gone, or already sold, or (charged by the sale) already paid at a till,
// or whose value or discount is no longer what the import read (another
// program changed its lines), or turned into a note by another program (its
// link written), throws an Excecao with the messages above, so
// that the store writes nothing.
void reservarPedidosNaGravacao(db::Query& q, QList<TPedidoAVender> pedidos);
// The claim rows, after the number: each order sold by the sale `numeroDaNota`
// (of `cdPessoaVenda`, status `statusVenda`). A second sale of an order fails
// on the key.
void gravarPedidosVendidos(db::Query& q, const QList<TPedidoAVender>& pedidos, const QString& numeroDaNota,
                           int cdPessoaVenda, const QString& statusVenda);

// --- orders and coupons --------------------------------------------------------------

// Where the import runs and what it asks for.
struct TFiltroLancamentoImportado {
    bool abaVenda = true;         // the sale tab (page 0)
    int tipoLancamento = 1;       // NF-e tab: the recipient form's launch type
    int natureza = 0;             // NF-e tab: the nature of operation's index
    bool comPessoa = false;       // the person condition (an order or coupon already loaded)
    bool comData = false;         // an issue date was given
};
// The statement of the launch import: the base text, the person condition,
// the status condition of the tab, launch type and nature, and the date
// condition; parameters :N_LANCAMENTO, :PESSOA and :DATA.
QString sqlLancamentoImportado(const TFiltroLancamentoImportado& filtro);
// The status fragment alone (empty when none applies).
QString fragmentoStatusLancamento(const TFiltroLancamentoImportado& filtro);

// One row of the launch import.
struct TLinhaLancamento {
    int cdPessoa = 0;
    QString dsLancamento;
    QString dsStatus;
    QString dsObs;
    QString cdProduto;
    double nrQtd = 0;
    Currency vlUnitario;
    Currency vlUnitario_Bruto;
    QString dsCFOP;
    QString dsFlag;           // the tax group's flag: "S" service, "C" goods
    Currency valor;           // vlvalor + vlAcrescimo - vlDesconto
    Currency vlDesconto;
    int cdVendedor = 0;
    QString nrChvAcesso;
    QString dsServico;
};
// Runs the import's statement (60 s at most). Items whose product or tax
// group is missing are not dropped: the import is refused with an Excecao
// naming them (the statement's INNER JOINs would hide them). On the sale tab
// a launch already charged at a till is left out, and when nothing else came
// the import is refused with mensagemVendaJaPaga.
QList<TLinhaLancamento> lerLancamentoImportado(db::Conexao& conexao, const TFiltroLancamentoImportado& filtro,
                                               const QString& numero, int pessoa, const QString& data);
// The rows of one person's launch out of what the number brought: looked up
// without a person, a number may bring launches of several people (a sale
// from a pre-sale keeps the pre-sale's number, another sale takes the
// counter's). With the recipient known (pessoaDoDestinatario > 0) and among
// them, the recipient's rows; with the recipient known and not among them,
// the rows as read (the caller refuses another person's launch); without a
// recipient, none, and `recusa` says why.
QList<TLinhaLancamento> linhasDeUmaPessoa(const QList<TLinhaLancamento>& linhas, int pessoaDoDestinatario,
                                          const QString& numero, QString& recusa);
