#pragma once
// The document discount of the sale screen, without a window. First the
// arithmetic: the percentage that brings the products total to a net value,
// the net values the two entry points of the NF-e tab work from, the
// percentage of imported pre-sales with its step towards the target total,
// and the spreading of the remainder between the document discount and the
// item discounts over the items. Then the routines on the sale in progress
// (TDescontoDocumento), which the sale screen calls with itself as the screen.

#include "core/Objetos.h"
#include "payment/RegraDesconto.h"
#include "platform/money/Currency.h"
#include "fiscal/item/ContextoItem.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;
class TRegistroDeEventos;
class TTabelaPermissoes;

// p := (P - N) / P x 100; 0 when the products total P is 0. A net value above
// P gives a negative percentage (a surcharge).
double percentualDoValorLiquido(Currency totalProdutos, Currency valorLiquido);

// N of the typed percentage: the document total shown, less IPI, ICMS-ST,
// freight, insurance and other expenses, plus the ICMS-agreement discount.
Currency valorLiquidoDoTotal(Currency totalNF, const TImpostosNF& totais, Currency descontoConvenio);
// N of the value dialog: the typed net value less IPI, freight, insurance,
// other expenses, import tax and ICMS-ST, plus the ICMS-agreement discount.
Currency valorLiquidoDigitado(Currency digitado, const TImpostosNF& totais, Currency descontoConvenio);

// The percentage of imported pre-sales: the discountable part B must come to
// T1 := pre-sales S + items added by hand A - the items that take no
// discount. (B - T1) / B x 100 when T1 and B are above 0, else 0.
double percentualDaPrevenda(Currency valorPrevendas, Currency itensForaDaPrevenda, Currency naoPodemTerDesconto,
                            Currency podemTerDesconto);

// The step of the pre-sale percentage: while the total `aplicar(p)` gives is
// above the target, p grows by 0,005. Never beyond 100 % (the last step is
// cut at 100) and never more than 20 000 steps. `aplicar` applies p and
// returns the document total. Returns the last p applied (p itself when the
// first total is already within the target, or p is not above 0).
inline constexpr double PASSO_PERCENTUAL_PREVENDA = 0.005;
double aproximarPercentualDoAlvo(double percentual, Currency alvo, Currency totalAtual,
                                 const std::function<Currency(double)>& aplicar);

// An item of a pre-sale as the load enters it (precoDoItemDaPrevenda):
// quantity, price, whether it takes the document discount and the pre-sale's
// own discount of it per unit.
struct TItemValorPrevenda {
    double quantidade = 0;
    Currency preco;
    bool comDesconto = false;
    Currency descontoPorUnidade;
};

// What each item of a pre-sale comes to in the sale that loads it alone on
// the sale tab and closes it (the items as stored and printed), by the same
// steps: each flagged item enters with its own discount per unit; the
// percentage from the pre-sale's value (percentualDaPrevenda, nothing added
// by hand), when not 0, prices every flagged item again (its unit price less
// the percentage, retornarPrecoComDesconto, four decimals) and steps towards
// the target (aproximarPercentualDoAlvo); the difference is put on the items
// (distribuirDiferencaDesconto) and the document discount spread to the cent
// over the lines that hold one (TTotaisNF::repartirDescontoNosItens). Items
// without a discount keep their line (decimal::valorDaLinha).
QList<Currency> valoresDosItensDaPrevenda(const QList<TItemValorPrevenda>& itens, Currency valorDaPrevenda);

// Puts the difference D between the document discount and the sum of the
// item discounts onto the items (the goods items on a goods note, the
// service items on a service note), in list order, R being an item's
// _precoTotal - _vDesconto:
//   - D negative: added to the item; what would take its discount below 0
//     passes on to the next item (the item keeps 0);
//   - D positive and below R: added to the item, done;
//   - D positive, R or more: the item takes R - 0,01 (one cent stays on the
//     item, so a discount never reaches the item's value) and the rest
//     passes on; an item with R of 0,01 or less is skipped.
// Returns what could not be placed (0 when all of it was).
Currency distribuirDiferencaDesconto(TLista<TItemNF>& itens, Currency diferenca, bool notaDeServico);

// A surcharge raises each unit price of the lines that take the document
// discount by the percentage, to four decimals, so the lines come to the net
// value asked for only within a few cents (three lines of 10,00 raised to
// 31,00 are 10,3333 each: 30,99). The difference between `valorLiquido` and
// the lines' values (valorDaLinha) is put on those lines in cents, in
// proportion to their values (the running proportion rounded with halves away
// from zero, so the shares add up to the difference), each line priced at
// the four-decimal unit price whose value is its value plus its share
// (_PrecoReal and _precoUnitario; _PrecoRealTotal and _precoTotal its value).
// A share no price of its line reaches passes on to the next line. Returns
// what could not be placed (0 when the lines now add up to `valorLiquido`).
Currency fecharAcrescimoNoValorLiquido(TLista<TItemNF>& itens, Currency valorLiquido);

// --- the document discount of the sale screen -----------------------------------

// What the document discount needs of the sale screen besides the item
// chain. Every call has a do-nothing default.
class ITelaDesconto {
public:
    virtual ~ITelaDesconto() = default;
    // "Desconto %" (EdtDesconto).
    virtual QString textoDesconto() const { return QString(); }
    virtual void setTextoDesconto(const QString& texto) {}
    // formatarCampoNumerico of EdtDesconto with two decimals.
    virtual void normalizarTextoDesconto() {}
    // "Total da NF" (EdtTotal) and the sale tab's subtotal (edtSubTotalC).
    virtual void mostrarTotalNF(const QString& texto) {}
    virtual void mostrarSubTotalVenda(const QString& texto) {}
    // Rebuilds the document totals (totaisNF) and shows them.
    virtual void calcularTotaisNF(double pDesconto) {}
    // The liberation-password screen: 0 discount within the limit, 5 above.
    virtual void subirTelaSenhaParaLibercao(int proposito) {}
    // The NF-e tab's code field: focused when enabled / colocarFocoNoCodigoNFE.
    virtual void focarCodigoNFe() {}
    virtual void colocarFocoNoCodigoNFE(bool selecionar) {}
    virtual void desligarEnterComoTab() {}
    virtual void ligarEnterComoTab() {}
};

// The moment of an event the sale screen logs as it happens: the server's
// date and hour in one read, so a shift opened before midnight logs on the
// server's day, as the sale it belongs to is stored; the shift's day with the
// server's hour only when the server's moment cannot be read.
struct TMomentoDoEvento {
    QDateTime dia;
    QString hora;
};
TMomentoDoEvento momentoDoEvento(db::Conexao& conexao, const QString& dataDoTurno);

// The permissions and the event log of the document discount: the limit read
// from Configuracao at each check, the operator's table at level "V", the
// supervisor dialog TfrmVerificarPermissao, and event rows (option "18")
// written at once, in a transaction of their own, with valorDoEvento, at
// the server's moment (momentoDoEvento).
class TPermissoesDescontoNF : public IContextoDesconto {
public:
    TPermissoesDescontoNF(db::Conexao& conexao, const TTabelaPermissoes& permissoes, TRegistroDeEventos& registro,
                          int codigoOperador, const QString& nomeUsuarioLogado, const QString& dataServidor,
                          QWidget* pai);
    // The value the next event row carries: the discount being granted.
    Currency valorDoEvento;

    double limiteDesconto() override;
    bool possuiPermissao(const QString& codigo) override;
    bool liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdPessoa) override;
    int codigoOperador() override { return codigoOperador_; }
    void registrarEvento(const QString& evento, int cdUsuario) override;

private:
    db::Conexao& conexao_;
    const TTabelaPermissoes& permissoes_;
    TRegistroDeEventos& registro_;
    int codigoOperador_;
    QString nomeUsuarioLogado_;
    QString dataServidor_;   // the business date "dd/mm/yyyy"
    QWidget* pai_;
};

// The routines of the document discount on the sale in progress. Works on the
// item chain's context (the items, the totals, the document options), asks
// the screen for what it shows, and checks grants through the permissions.
class TDescontoDocumento {
public:
    TDescontoDocumento(TContextoItem& ctx, ITelaDesconto& tela, TPermissoesDescontoNF& permissoes);

    // totaisNF._pDesconto := p (totaisNF created when absent); every item's
    // taxes and discounted price again; the DIFAL; the totals with p.
    void aplicarPercentual(double p);
    // The discount from a net value N: p := (P - N) / P x 100 applied as
    // above; when N is below P, totaisNF._vDesconto := P - N, fixed to the
    // cent on the lines that take the discount (TTotaisNF::
    // fixarDescontoDoDocumento: a line without it keeps its value, the
    // total is N); when N is above
    // P (a surcharge), the cents the raised prices leave are put on the lines
    // (fecharAcrescimoNoValorLiquido) and the totals made again: the products
    // total is N.
    void aplicarValorLiquido(Currency valorLiquido);
    // The payment screen's percentage p (four decimals): totaisNF._pDesconto
    // := p (when there are totals), every item's price and taxes again, the
    // totals with p, the discount fixed to the cent on the lines. A
    // surcharge (p below 0) raises the discountable lines' prices, each
    // keeping the price it had (_precoAntesDoAcrescimo) so taking the
    // surcharge back gives it exactly; the cents the raised prices leave
    // are put on them (fecharAcrescimoNoValorLiquido) so the lines add up
    // to their value before it plus `acrescimo`, the amount the payment
    // charges, and the totals are made again.
    void aplicarDoPagamento(Currency percentual, Currency acrescimo);
    // N of the typed percentage (from the document total shown).
    Currency valorLiquidoDoTotal() const;

    // Leaving "Desconto %" (see TPrincipal::EdtDescontoExit). A text that is
    // no number on a note other than a sale throws the conversion error; a
    // percentage above 100 is refused (recusarAcimaDeCem) on any note.
    void EdtDescontoExit(bool& usuarioAlterouDesconto);
    // The typed percentage on a sale note: applied at once when the operator
    // holds 613 and 615 (logged) or holds 613 and it is within the limit
    // (not logged); otherwise the liberation-password screen, purpose 0
    // within the limit, 5 above it.
    void verificarPossibilidadeDesconto(bool& usuarioAlterouDesconto);
    // The check of the value dialog: granted without a row when p <= 0 or the
    // note is no sale note; otherwise the rule of payment/RegraDesconto.h
    // with the event value valorDoDesconto.
    bool verificarLimiteDesconto(double p, Currency valorDoDesconto);
    // Confirm of the value dialog with the typed net value: the check, then
    // EdtDesconto := p and the discount from the net value. False when
    // refused (nothing changed): a net value of 0 or less (the amount typed
    // does not cover the additions) is told and refused before the check.
    bool confirmarValorLiquido(Currency valorDigitado);

    // The percentage of the loaded pre-sales (0 without pre-sales), applied
    // and raised by 0,005 while the total is above the pre-sales' target;
    // shows the result and spreads the remainder over the items.
    void calcularDescontoPrevendaPedido();
    // The remainder between the totals' discount and the items' discounts
    // spread over the items (distribuirDiferencaDesconto); totaisNF._vDesconto
    // := the items' sum; on the NF-e tab with taxes or expenses the total is
    // made up again and shown. Nothing unless totaisNF._vDesconto > 0.
    void ajustarDiferencaDescontoItens();

private:
    // A percentage above 100 (a note below zero): told, the field back to the
    // percentage in force; true when refused.
    bool recusarAcimaDeCem(double p);
    TImpostosNF& totais();
    void recalcularItens();
    TContextoItem& ctx_;
    ITelaDesconto& tela_;
    TPermissoesDescontoNF& permissoes_;
};
