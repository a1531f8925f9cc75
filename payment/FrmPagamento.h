#pragma once
// The payment screen ("Formas de Pagamento"): the modal window in which the
// operator splits the amount due of the sale among cash, card, store credit,
// cheque, customer credit and transfer or PIX, may grant a discount, sees the
// change and its breakdown into notes and coins, and confirms. Confirmation
// leaves the current payment (pagamentoComposto) `confirmado`, with
// `imprimirRecibo` from the check box; the sale screen then stores the sale.
// The screen never writes the database.
//
// Confirm is enabled exactly when the tenders (montante) equal the amount
// due (TPagamentoComposto::valorDevido, valor - valorDesconto to the cent) to
// the last of the four decimals; the quick cash finish pays that amount. A menu shortcut clicks a button only while that button is
// enabled.
//
// What the screen reads and asks of the sale screen goes through
// IContextoPagamento (the default one is the open sale screen's); the tender and
// discount dialogs are reached through TDialogosPagamento, whose entries show
// "Rotina não disponível nesta versão." until their dialogs exist.

#include "payment/ClassesPagamento.h"
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class TPdvTroco;
class TfrmPagamento;

namespace db {
class Conexao;
}

// --- the arguments of the screen's creation, each its own type -------------------

// The document total (totaisNF._vTotalNF).
struct TValorVenda {
    explicit TValorVenda(Currency v) : valor(v) {}
    Currency valor;
};
// The document discount (totaisNF._vDesconto).
struct TDescontoNF {
    explicit TDescontoNF(Currency v) : valor(v) {}
    Currency valor;
};
// The tab the sale is on: the sale tab (NFC-e) or the NF-e tab.
enum class TTipoNF { NFe, NFCe };

// --- what the screen reads and asks of the sale screen ----------------------------

class IContextoPagamento {
public:
    virtual ~IContextoPagamento() = default;

    // DModulo->Conexao, handed to the new payment.
    virtual db::Conexao* conexao() = 0;
    // The sale screen's getValorProdutoFidelizado: "0.00" text or empty.
    virtual QString valorProdutoFidelizado() = 0;
    // totaisNF._vDesconto (0 without totals).
    virtual Currency descontoDocumento() = 0;
    // The ICMS-agreement discount of the items (sale tab).
    virtual Currency descontoConvenioICMS() = 0;
    // NF-e tab: the ISS withheld the payment leaves out: EdtValorISSQN (0
    // when no number) when the document is not a sale note and chkIssRetido
    // is ticked; 0 otherwise.
    virtual Currency issRetido() = 0;

    // The pre-sale payment kind check (may ask a supervisor).
    virtual bool permitirFormaPagamentoPrevenda(int tipo) = 0;
    // Silent permission look-up of the logged operator.
    virtual bool possuiPermissao(const QString& codigo, const QString& nivel) = 0;
    // The liberation-password screen for purpose 7 (transfer); on release it
    // runs pagarEmTransferencia and tratarBotoes on frmPagamento.
    virtual void liberarTransferencia() = 0;
    // dest._comprarAPrazo, or the note was restored from an XML file.
    virtual bool clientePodeComprarAPrazo() = 0;
    // The customer's credit check of a term tender (store credit, cheque),
    // given what is paid in cash-like tenders; false: the tender stops.
    virtual bool verificarFinanceiro(Currency valorPagoAvista) = 0;
    // The customer code of the recipient (0 without one).
    virtual int codigoCliente() = 0;

    // Installation profiles.
    virtual bool confirmaCartaoSoHabilitando() = 0;   // ZENTRAKO: a whole card payment only enables Confirm
    virtual bool permiteDescontoSoDinheiro() = 0;     // BREXU: the cash-only discount mode

    // Discount guards and amounts.
    virtual bool temPremioFidelidadeDeValor() = 0;    // premioFidelidade of type "%" or "R$"
    virtual bool descontoSoNaPrevenda() = 0;          // the customer's discount is the pre-sale's
    // The sale comes from an order, or from a pre-sale of a type other than "D" and "B".
    virtual bool origemPedidoOuPrevenda() = 0;
    virtual bool origemPermiteDescontoPercentual() = 0;   // ZUVRAKE or the exempt issuer
    virtual bool origemPermiteDescontoEmValor() = 0;      // ZUVRAKE
    virtual Currency valorProdutosPodemTerDesconto() = 0;
    virtual Currency valorProdutosNaoPodemTerDesconto() = 0;
    // totaisNF._pDesconto := p, every item recalculated, totals with p. A
    // surcharge (p below 0) comes with its amount, `acrescimo`: the raised
    // lines add up to the products' value before it plus that amount, to
    // the cent, as the amount due does.
    virtual void aplicarPercentualDesconto(Currency percentual, Currency acrescimo) = 0;
    // The surcharge taken back: each discountable item's price as it was
    // before the payment screen raised it (divided by acrescimo / 100 + 1
    // when the item kept no such price).
    virtual void voltarPrecos(double acrescimo) = 0;

    // Before the value discount: a document discount in force is removed
    // (items recalculated, totals with 0 %) and the discount starts at 0;
    // otherwise the totals are recomputed with 0 % and it starts at
    // totaisNF._vDesconto.
    struct TTotaisDescontoEmValor {
        Currency totalNF;          // totaisNF._vTotalNF afterwards, less the retained ISS of the lines the discount reprices
        Currency valorDesconto;    // the payment's discount to start from
        Currency totalProdutos;    // totaisNF._vTotalProdutos
    };
    virtual TTotaisDescontoEmValor prepararDescontoEmValor() = 0;
    // Freight + insurance + other expenses of the document.
    virtual Currency acessoriosDocumento() = 0;
};

// Installs the context (not owned); nullptr brings back the one of the open
// sale screen (payment/TelaVendaPagamento.h). Returns the one installed before.
IContextoPagamento* definirContextoPagamento(IContextoPagamento* contexto);
IContextoPagamento& contextoPagamento();

// --- the tender and discount dialogs of later versions --------------------------------
// Each entry opens its dialog modally with the amount it starts from and
// leaves the current payment as the dialog set it; the screen refreshes its
// panels afterwards. An empty entry shows "Rotina não disponível nesta versão."
// (caption "Aviso"). The discount entries answer whether valorDesconto may
// have changed.
struct TDialogosPagamento {
    std::function<void(TfrmPagamento&, Currency valorInicial)> cartao;
    std::function<void(TfrmPagamento&, Currency valorInicial)> crediario;
    std::function<void(TfrmPagamento&, Currency valorInicial)> cheque;
    std::function<void(TfrmPagamento&, Currency valorInicial)> credito;
    std::function<void(TfrmPagamento&, Currency valorInicial)> transferencia;
    std::function<bool(TfrmPagamento&, Currency base)> descontoPercentual;
    std::function<bool(TfrmPagamento&, Currency valor, Currency valorItens)> descontoEmValor;
    // Cancels a card taken through TEF (row with an ID); true when undone.
    std::function<bool(TfrmPagamento&, int indiceCartao)> cancelarCartaoTef;
};
// Replaces the table; returns the one installed before.
TDialogosPagamento definirDialogosPagamento(TDialogosPagamento dialogos);

// --- the screen ----------------------------------------------------------------

class TfrmPagamento : public QDialog {
    Q_OBJECT
public:
    // The sale screen passes itself, totaisNF._vTotalNF, totaisNF._vDesconto
    // and its tab. Creates or replaces the current payment (one with card
    // amounts is kept) and shows the amounts.
    TfrmPagamento(QWidget* AOwner, TValorVenda valorVenda, TDescontoNF descontoNF, TTipoNF tipoNF);
    ~TfrmPagamento() override;

    // ---- fields ----
    bool isNFC = false;
    bool exibirTroco = true;          // the next F12 shows the breakdown
    bool descontoSoDinheiro = false;  // Ctrl+D on BREXU

    // ---- operations other screens call ----
    // Confirm enabled exactly when valorDevido == montante.
    void tratarBotoes();
    // The transfer dialog with the amount still due; then Transferência,
    // Recebido and the transfer grid.
    void pagarEmTransferencia();
    // The card grid, the Cartão label and the received amount, all read
    // from the card tender as it stands: the one way a change of the cards
    // reaches the screen, so the three never disagree.
    void mostrarCartoes();
    // Undoes a surcharge of acrescimo percent on the discountable items.
    void voltarPrecos(double acrescimo);
    // The percentage the discountable items are priced with now (negative
    // for a surcharge): the one a cancel undoes, whatever Desconto em % shows.
    Currency percentualNosItens() const { return percentualNosItens_; }

    // ---- button and key actions ----
    void btnDinheiroClick();
    void btnCartaoClick();
    void btnCrediarioClick();
    void btnChequeClick();
    void btnCreditoClick();
    void btnDepositoClick();
    void btnDescontoClick();
    void miDescontoRClick();
    void btnConfirmarClick();
    void btnCancelarClick();
    void btnTrocoClick();
    void finalizacaoRapidaEmDinheiro();
    void descontoSomenteDinheiro();
    void sgCartaoDblClick();
    void sgTransferenciaDblClick();

    // ---- controls ----
    QPushButton* btnDinheiro = nullptr;
    QPushButton* btnDesconto = nullptr;
    QPushButton* btnCartao = nullptr;
    QPushButton* btnDeposito = nullptr;
    QPushButton* btnCrediario = nullptr;
    QPushButton* btnCheque = nullptr;
    QPushButton* btnCredito = nullptr;
    QCheckBox* chkRecibo = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnTroco = nullptr;
    QPushButton* btnCancelar = nullptr;

    QTabWidget* pg = nullptr;
    QWidget* tabCartao = nullptr;
    QTableWidget* sgCartao = nullptr;
    QWidget* tabCrediario = nullptr;
    QLabel* lblTipoCobranca = nullptr;
    QTableWidget* sgCrediario = nullptr;
    QWidget* tabCheque = nullptr;
    QTableWidget* sgCheque = nullptr;
    QWidget* TabTransferencia = nullptr;
    QTableWidget* sgTransferencia = nullptr;
    QTextEdit* mmTroco = nullptr;

    QLabel* lblDinheiro = nullptr;
    QLabel* lblCartao = nullptr;
    QLabel* lblCrediario = nullptr;
    QLabel* lblCheque = nullptr;
    QLabel* lblCredito = nullptr;
    QLabel* lblDesctoPorcentagem = nullptr;
    QLabel* lblRecebido = nullptr;
    QLabel* lblTransf = nullptr;
    QLabel* lblSubtotal = nullptr;
    QLabel* lblDesctoValor = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblTrocoDinheiro = nullptr;

    TPdvTroco* PdvTroco1 = nullptr;

    QMenu* ppmPagamentos = nullptr;
    QAction* Confirmar1 = nullptr;                           // F2
    QAction* miDescontoP = nullptr;                          // F3
    QAction* miDescontoR = nullptr;                          // Ctrl+F3
    QAction* Cancelar1 = nullptr;                            // F4
    QAction* PagaremDinheiro1 = nullptr;                     // F5
    QAction* PagarcomCarto1 = nullptr;                       // F6
    QAction* PagamentocomCredirio1 = nullptr;                // F7
    QAction* PagarcomCheque1 = nullptr;                      // F8
    QAction* PagarcomCrdito1 = nullptr;                      // F9
    QAction* PagarcomPixouTransfernciaBancria1 = nullptr;    // F10
    QAction* Finalizaorpidaemdinheiro1 = nullptr;            // Ctrl+F11
    QAction* Exibirouocultarodetalhedotroco1 = nullptr;      // F12
    QAction* Descontosomentepgtoemdinheiro1 = nullptr;       // Ctrl+D
    QAction* teste = nullptr;                                // "Consultar parcela(s) cartão(ões)"

protected:
    // The close query: refused while an unconfirmed payment holds a card amount.
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    // Every way out turns the sale screen's Enter-as-Tab back on.
    void done(int resultado) override;

private:
    void montarTela();
    void montarMenu();
    // The amount still due, valorDevido - montante.
    Currency valorAPagar() const;
    void mostrarValores();          // every panel from the payment
    void mostrarRecebido();
    void ocultarTroco();
    void preencherGridCartao();
    void preencherGridCrediario();
    void preencherGridCheque();
    void preencherGridTransferencia();
    void finalizarCartao();
    // The confirmation: due dates and values of the instalments, then
    // confirmado; false when a check stopped it.
    bool confirmar();
    // A key of the menu: clicks the button only while it is enabled.
    void clicarSeHabilitado(QPushButton* botao);
    bool guardasDesconto(bool percentual);
    // After a failed re-pricing: the payment's discount back to `anterior`,
    // the items re-priced by it (percentage over `base`) and the panels shown.
    void desfazerDesconto(Currency anterior, Currency base);
    void aplicarCreditoFidelidade();
    // The items re-priced by `percentual` on the sale screen, kept as the
    // percentage in force; a failure is told and answered false.
    bool reprecificar(Currency percentual);

    Currency valorFidelidade_;
    Currency percentualNosItens_;
    class QStackedWidget* pilhaTroco_ = nullptr;   // the tabs, or the breakdown memo over them
};

// The payment screen while it exists (cleared when it is destroyed).
extern TfrmPagamento* frmPagamento;
