/*
 * Runs the payment screen of a sale: it gathers the tenders in the shared pagamentoComposto,
 * applies discounts and lets the payment be confirmed once the amount received equals the amount
 * due. A tender's handler asks the sale's context for leave, opens a dialog from the installed
 * set, redraws panels and grids from the payment and lets tratarBotoes decide on Confirm. A
 * discount goes to the payment first and to the items after it, and is taken back when the items
 * cannot be re-priced. A dialog may leave no payment behind, so handlers test the pointer again
 * after one. Confirmation checks the instalments edited in the grid before it copies them into the
 * payment.
 */
#include "payment/FrmPagamento.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/PerfilInstalacao.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "payment/DialogosChequeTransferencia.h"
#include "payment/FrmDesconto.h"
#include "payment/FrmPagamentoCartao.h"
#include "payment/FrmPagamentoCrediario.h"
#include "payment/FrmPagamentoCredito.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "payment/FrmTefTela.h"
#include "payment/PdvTroco.h"
#include "payment/TelaVendaPagamento.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

// The payment screen in existence, set by the constructor and cleared by the destructor; null
// while there is none.
TfrmPagamento* frmPagamento = nullptr;

namespace {

// Not owned. While it is null, contextoPagamento() falls back to contextoDaTela().
IContextoPagamento* contextoInstalado = nullptr;

// The percentage dialog, created and freed around each use.
bool abrirDescontoPercentual(TfrmPagamento& tela, Currency base) {
    if (!pagamentoComposto) return false;
    // The dialog keeps a reference to valorDesconto, so the payment must outlive exec(); without a
    // payment there is nothing to bind it to.
    TfrmDescontoPercentual dialogo(&tela, base, pagamentoComposto->valorDesconto);
    return dialogo.exec() == QDialog::Accepted;
}

// The value dialog: it works on the payment's discount and closes itself.
bool abrirDescontoEmValor(TfrmPagamento& tela, Currency valor, Currency valorItens) {
    if (!pagamentoComposto) return false;
    TfrmDescontoEmValor dialogo(&tela, valor, pagamentoComposto->valorDesconto, valorItens);
    return dialogo.exec() == QDialog::Accepted;
}

// The dialogs in use until definirDialogosPagamento swaps them. The terminal cancellation is
// wrapped because it takes one argument more, the terminal's context, and that is fetched only
// when a card is being cancelled.
TDialogosPagamento dialogosPadrao() {
    TDialogosPagamento d;
    d.descontoPercentual = abrirDescontoPercentual;
    d.descontoEmValor = abrirDescontoEmValor;
    d.cartao = abrirPagamentoCartao;
    d.cancelarCartaoTef = [](TfrmPagamento& tela, int indice) {
        return cancelarCartaoTef(tela, indice, contextoAdmTefTela());
    };
    d.cheque = abrirPagamentoEmCheque;
    d.transferencia = abrirPagamentoEmTransferencia;
    d.crediario = abrirPagamentoCrediarioDaVenda;
    d.credito = abrirPagamentoCreditoDaVenda;
    return d;
}
// Filled during static initialisation. That works because dialogosPadrao only stores functions and
// calls none of them.
TDialogosPagamento dialogosInstalados = dialogosPadrao();

// Defined at the end of this file: the context of the open sale screen.
IContextoPagamento& contextoDaTela();

void caixa(const QString& texto, const QString& titulo, ui::Icone icone) {
    SemEnterComoTab semEnter;
    ui::mostrar({texto, titulo, icone, ui::Botoes::Ok, ui::Resposta::Ok});
}
void atencao(const QString& texto) { caixa(texto, QStringLiteral("Atenção"), ui::Icone::Aviso); }
void atencaoErro(const QString& texto) { caixa(texto, QStringLiteral("Atenção"), ui::Icone::Erro); }
void atencaoInformacao(const QString& texto) { caixa(texto, QStringLiteral("Atenção"), ui::Icone::Informacao); }
bool confirmacao(const QString& texto) {
    SemEnterComoTab semEnter;
    // The preset answer is No, and a result other than Yes counts as No, so a destructive question
    // needs a deliberate choice.
    return ui::mostrar({texto, QStringLiteral("Confirmação"), ui::Icone::Nenhum, ui::Botoes::SimNao,
                        ui::Resposta::Nao}) == ui::Resposta::Sim;
}
void rotinaNaoDisponivel() {
    caixa(QStringLiteral("Rotina não disponível nesta versão."), QStringLiteral("Aviso"), ui::Icone::Informacao);
}

// The surcharge the items take with `percentual`: the one the amount due
// carries (none for a discount).
Currency acrescimoDoPercentual(Currency percentual) {
    // The sign convention of the whole screen: -5 is a surcharge of 5 % and takes
    // acrescimoDevido(), while 5 is a discount and 0 is neither, and both give zero here.
    return pagamentoComposto && percentual < Currency() ? pagamentoComposto->acrescimoDevido() : Currency();
}

// The sale's items re-priced by a discount percentage on the sale screen. A
// failure is told with its reason and answered false.
bool reprecificarItens(Currency percentual) {
    // The exception stops here and becomes false, which is what btnDescontoClick and
    // miDescontoRClick wait for to put the former discount back.
    try {
        contextoPagamento().aplicarPercentualDesconto(percentual, acrescimoDoPercentual(percentual));
        return true;
    } catch (const std::exception& e) {
        atencaoErro(QStringLiteral("Não foi possível recalcular os preços dos itens da venda. Motivo: ") +
                    mensagemDe(e));
        return false;
    }
}

// A label's or a cell's amount; 0 when it is not a number.
Currency lerMoeda(const QString& texto) {
    return TfrmPagamentoDinheiro::lerValor(texto).value_or(Currency());
}
QString mascara(Currency valor) { return valor.formatar(2); }

// Row 0 plays the header, since the real one is hidden, and row 1 is a blank data row. Entry i of
// a list therefore sits on row i + 1, and the handlers treat a current row below 1 as no
// selection. The captions only give the number of columns here; titulos() writes them later.
QTableWidget* criarGrid(QWidget* pai, const QStringList& titulos) {
    auto* grid = new QTableWidget(2, static_cast<int>(titulos.size()), pai);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// Title row (row 0) of a string grid.
void titulos(QTableWidget* grid, const QStringList& textos) {
    for (int c = 0; c < textos.size(); ++c) {
        auto* item = new QTableWidgetItem(textos.at(c));
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(0, c, item);
        // Each title whole: a column only widens to take it.
        const int largura = grid->columnWidth(c);
        grid->resizeColumnToContents(c);
        grid->setColumnWidth(c, std::max(largura, grid->columnWidth(c)));
    }
}

// A cell that was never written has no item and reads as empty text, which the handlers use to
// recognise a blank row.
QString celula(const QTableWidget* grid, int linha, int coluna) {
    const QTableWidgetItem* item = grid->item(linha, coluna);
    return item ? item->text() : QString();
}

void escrever(QTableWidget* grid, int linha, int coluna, const QString& texto, bool editavel = false) {
    // setItem takes ownership of the new item and deletes the one it replaces. A pointer to an old
    // cell, or data stored in it under a role, does not survive a redraw.
    auto* item = new QTableWidgetItem(texto);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editavel) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    grid->setItem(linha, coluna, item);
}

// A grid emptied down to its title row and `linhas` data rows.
void esvaziar(QTableWidget* grid, int linhas) {
    // Going down to one row first deletes the old data cells. Setting the final count directly
    // would leave old texts in the rows that both sizes share.
    grid->setRowCount(1);
    grid->setRowCount(1 + linhas);
}

// The column order of these lists is relied on by number elsewhere: the card handlers read columns
// 0, 3 and 4, confirmar reads the instalments' columns 0 to 3, and the transfer handler reads
// columns 0 and 1. Moving a caption means moving those indexes too.
const QStringList TITULOS_CARTAO{QStringLiteral("CARTÃO"), QStringLiteral("TIPO PAGAMENTO"),
                                 QStringLiteral("Nº PARCELAS"), QStringLiteral("VALOR"), QStringLiteral("ID")};
const QStringList TITULOS_CREDIARIO{QStringLiteral("PARCELA"), QStringLiteral("VALOR"), QStringLiteral("VENCIMENTO"),
                                    QStringLiteral("OBSERVAÇÃO")};
const QStringList TITULOS_CHEQUE{QStringLiteral("CHEQUE"), QStringLiteral("BANCO"), QStringLiteral("N. CHEQUE"),
                                 QStringLiteral("BOM PARA"), QStringLiteral("VALOR")};
const QStringList TITULOS_TRANSFERENCIA{QStringLiteral("ID"), QStringLiteral("VALOR"), QStringLiteral("CONTA")};

// The card a grid row stands for (kept in its first cell).
constexpr int PAPEL_CARTAO = Qt::UserRole + 1;

}  // namespace

IContextoPagamento* definirContextoPagamento(IContextoPagamento* contexto) {
    // The former context is handed back so that the caller can reinstall it when done.
    IContextoPagamento* anterior = contextoInstalado;
    contextoInstalado = contexto;
    return anterior;
}

// Resolved at each call and not cached; an installed context wins over the sale screen's own.
IContextoPagamento& contextoPagamento() { return contextoInstalado ? *contextoInstalado : contextoDaTela(); }

TDialogosPagamento definirDialogosPagamento(TDialogosPagamento dialogos) {
    // The set in use is moved out and returned, so a caller can restore it. A member may be left
    // empty: the handler that needs it then answers with rotinaNaoDisponivel.
    TDialogosPagamento anterior = std::move(dialogosInstalados);
    dialogosInstalados = std::move(dialogos);
    return anterior;
}

// --- creation -------------------------------------------------------------------------

TfrmPagamento::TfrmPagamento(QWidget* AOwner, TValorVenda valorVenda, TDescontoNF descontoNF, TTipoNF tipoNF)
    : QDialog(AOwner) {
    IContextoPagamento& ctx = contextoPagamento();
    montarTela();
    montarMenu();
    frmPagamento = this;

    // Read once for the life of the screen. An amount above zero is entered as store credit below,
    // entered again after a discount dialog, and closes the credit button to the operator.
    valorFidelidade_ = lerMoeda(ctx.valorProdutoFidelizado());

    // The caller's discount stands unless the sale has no payment yet, in which case the
    // document's is taken. An existing payment without a card amount is replaced by an empty one,
    // so its other tenders are dropped while the caller's discount is kept.
    Currency desconto = descontoNF.valor;
    if (!pagamentoComposto) {
        pagamentoComposto = std::make_unique<TPagamentoComposto>(ctx.conexao());
        desconto = ctx.descontoDocumento();
    } else if (pagamentoComposto->cartao->valor.eZero()) {
        pagamentoComposto = std::make_unique<TPagamentoComposto>(ctx.conexao());
    } else {
        // A payment with authorised cards stays; every card gets its row, so
        // a row always names its own card.
        preencherGridCartao();
    }
    TPagamentoComposto& p = *pagamentoComposto;

    isNFC = tipoNF == TTipoNF::NFCe;
    if (valorFidelidade_ > Currency()) p.addPagamentoEmCredito(valorFidelidade_);

    if (isNFC) {
        const Currency convenio = ctx.descontoConvenioICMS();
        // The total comes in net, so the discount is added back to make the gross. With a total of
        // 90, a discount of 10 and a convênio part of 2, valor becomes 98 and valorDesconto 8,
        // leaving 90, while the subtotal label shows 2 + 98 = 100.
        p.valor = valorVenda.valor + desconto - convenio;
        lblSubtotal->setText(mascara(convenio + p.valor));
        p.valorDesconto = desconto - convenio;
    } else {
        // The retained ISS comes out of the gross while the discount stays whole. With a total of
        // 90, a discount of 10 and 3 retained, valor is 97, and less the discount 87 is left to
        // pay.
        p.valor = valorVenda.valor + desconto - ctx.issRetido();
        lblSubtotal->setText(mascara(p.valor));
        p.valorDesconto = desconto;
    }
    mostrarValores();
    // What the items carry when the screen opens: the percentage it shows.
    percentualNosItens_ = p.getDescontoPorcentagem(Currency());
    lblDesctoPorcentagem->setText(percentualNosItens_.formatar(4));
    tratarBotoes();
}

TfrmPagamento::~TfrmPagamento() {
    // Cleared only while it still names this screen; another one may have taken the pointer over
    // since.
    if (frmPagamento == this) frmPagamento = nullptr;
}

void TfrmPagamento::montarTela() {
    setObjectName(QStringLiteral("frmPagamento"));
    setWindowTitle(QStringLiteral("Formas de Pagamento"));
    // There is no close button in the title bar; closeEvent still guards a close that comes from
    // elsewhere, such as the window system.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(567, 581);

    auto botao = [this](const QString& nome, const QString& legenda, const QString& dica) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(nome);
        b->setToolTip(dica);
        // A push button inside a QDialog is auto-default unless told otherwise, and Enter would
        // then press it.
        b->setAutoDefault(false);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // ppmPagamentos does not exist yet: montarMenu creates it afterwards. That order is fine
        // because the lambda reads the member only when a menu is asked for.
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, b](const QPoint& ponto) { ppmPagamentos->popup(b->mapToGlobal(ponto)); });
        return b;
    };
    btnDinheiro = botao(QStringLiteral("btnDinheiro"), QStringLiteral("[F5] &Dinheiro"),
                        QStringLiteral("Pagamento com dinheiro"));
    btnDesconto = botao(QStringLiteral("btnDesconto"), QStringLiteral("[F3] &Desconto em %"),
                        QStringLiteral("Aplicar um desconto em porcentagem"));
    btnCartao = botao(QStringLiteral("btnCartao"), QStringLiteral("[F6] &Cartão"), QStringLiteral("Pagamento com cartão"));
    btnDeposito = botao(QStringLiteral("btnDeposito"), QStringLiteral("[F10] PIX / &Transf."),
                        QStringLiteral("Pagamento através de transferência bancária ou PIX."));
    btnCrediario = botao(QStringLiteral("btnCrediario"), QStringLiteral("[F7] C&rediário"),
                         QStringLiteral("Pagamento a prazo"));
    btnCheque = botao(QStringLiteral("btnCheque"), QStringLiteral("[F8] C&heque"), QStringLiteral("Pagamento com cheque"));
    btnCredito = botao(QStringLiteral("btnCredito"), QStringLiteral("[F9] Cr&édito"),
                       QStringLiteral("Pagamento com crédito de devolução"));
    chkRecibo = new QCheckBox(QStringLiteral("&Imprimir Recibo"), this);
    chkRecibo->setToolTip(QStringLiteral("Imprimir recibo papel A4"));
    btnConfirmar = botao(QStringLiteral("btnConfirmar"), QStringLiteral("F2 &Confirmar"), QString());
    btnTroco = botao(QStringLiteral("btnTroco"), QStringLiteral("F12 Exibir Troco"),
                     QStringLiteral("Visualizar troco detalhado"));
    btnCancelar = botao(QStringLiteral("btnCancelar"), QStringLiteral("F4 Cancelar"), QString());

    pg = new QTabWidget(this);
    // The pages are created without a parent; addTab takes them over and they are deleted with the
    // tab widget.
    tabCartao = new QWidget;
    sgCartao = criarGrid(tabCartao, TITULOS_CARTAO);
    (new QVBoxLayout(tabCartao))->addWidget(sgCartao);
    pg->addTab(tabCartao, QStringLiteral("Cartão"));

    tabCrediario = new QWidget;
    lblTipoCobranca = new QLabel(tabCrediario);
    sgCrediario = criarGrid(tabCrediario, TITULOS_CREDIARIO);
    // The instalment grid is the one edited in place, so it selects single cells and opens the
    // editor on a key or a double click. What is typed stays in the cells until confirmar reads it
    // back.
    sgCrediario->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgCrediario->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    auto* layCrediario = new QVBoxLayout(tabCrediario);
    auto* linhaCobranca = new QHBoxLayout;
    linhaCobranca->addWidget(new QLabel(QStringLiteral("TIPO DE COBRANÇA:"), tabCrediario));
    linhaCobranca->addWidget(lblTipoCobranca, 1);
    layCrediario->addLayout(linhaCobranca);
    layCrediario->addWidget(sgCrediario);
    pg->addTab(tabCrediario, QStringLiteral("Crediário"));

    tabCheque = new QWidget;
    sgCheque = criarGrid(tabCheque, TITULOS_CHEQUE);
    (new QVBoxLayout(tabCheque))->addWidget(sgCheque);
    pg->addTab(tabCheque, QStringLiteral("Cheque(s)"));
    // Index 2 is the cheque page just added, after the card page at 0 and the instalment page at
    // 1. Inserting a page before it would disable another one.
    pg->setTabEnabled(2, false);

    TabTransferencia = new QWidget;
    sgTransferencia = criarGrid(TabTransferencia, TITULOS_TRANSFERENCIA);
    sgTransferencia->setToolTip(QStringLiteral("Dois clicks para excluir a transferência."));
    (new QVBoxLayout(TabTransferencia))->addWidget(sgTransferencia);
    pg->addTab(TabTransferencia, QStringLiteral("Transferência(s)"));

    titulos(sgCartao, TITULOS_CARTAO);
    titulos(sgCrediario, TITULOS_CREDIARIO);
    titulos(sgCheque, TITULOS_CHEQUE);
    titulos(sgTransferencia, TITULOS_TRANSFERENCIA);

    mmTroco = new QTextEdit(this);
    mmTroco->setReadOnly(true);
    QFont negrito = mmTroco->font();
    negrito.setBold(true);
    mmTroco->setFont(negrito);
    QPalette paleta = mmTroco->palette();
    paleta.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    mmTroco->setPalette(paleta);
    // The grids and the change breakdown share one place. ocultarTroco brings the grids to the
    // front and btnTrocoClick the breakdown, and exibirTroco has to follow which of them is up.
    pilhaTroco_ = new QStackedWidget(this);
    pilhaTroco_->addWidget(pg);
    pilhaTroco_->addWidget(mmTroco);

    // valor is a reference to the member pointer, so a call both builds the caption with its
    // amount and sets the member that the rest of the class writes to.
    auto painel = [this](QGridLayout* grade, int linha, int coluna, const QString& legenda, QLabel*& valor,
                         const QString& nome) {
        auto* caixaValor = new QVBoxLayout;
        caixaValor->addWidget(new QLabel(legenda, this));
        valor = new QLabel(QStringLiteral("0,00"), this);
        valor->setObjectName(nome);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = valor->font();
        f.setBold(true);
        valor->setFont(f);
        caixaValor->addWidget(valor);
        grade->addLayout(caixaValor, linha, coluna);
    };
    auto* paineis = new QGridLayout;
    painel(paineis, 0, 0, QStringLiteral("Dinheiro"), lblDinheiro, QStringLiteral("lblDinheiro"));
    painel(paineis, 0, 1, QStringLiteral("Cartão"), lblCartao, QStringLiteral("lblCartao"));
    painel(paineis, 0, 2, QStringLiteral("Crediário"), lblCrediario, QStringLiteral("lblCrediario"));
    painel(paineis, 0, 3, QStringLiteral("Cheque"), lblCheque, QStringLiteral("lblCheque"));
    painel(paineis, 1, 0, QStringLiteral("Crédito"), lblCredito, QStringLiteral("lblCredito"));
    painel(paineis, 1, 1, QStringLiteral("Desconto em %"), lblDesctoPorcentagem, QStringLiteral("lblDesctoPorcentagem"));
    painel(paineis, 1, 2, QStringLiteral("Recebido"), lblRecebido, QStringLiteral("lblRecebido"));
    painel(paineis, 1, 3, QStringLiteral("Transferência"), lblTransf, QStringLiteral("lblTransf"));
    painel(paineis, 2, 0, QStringLiteral("Subtotal"), lblSubtotal, QStringLiteral("lblSubtotal"));
    painel(paineis, 2, 1, QStringLiteral("Desconto"), lblDesctoValor, QStringLiteral("lblDesctoValor"));
    painel(paineis, 2, 2, QStringLiteral("Total"), lblTotal, QStringLiteral("lblTotal"));
    painel(paineis, 2, 3, QStringLiteral("Troco em Dinheiro"), lblTrocoDinheiro, QStringLiteral("lblTrocoDinheiro"));
    // The helper starts its labels at 0,00, but the percentage is shown with four decimals on this
    // screen.
    lblDesctoPorcentagem->setText(QStringLiteral("0,0000"));

    auto* tenders = new QGridLayout;
    tenders->addWidget(btnDinheiro, 0, 0);
    tenders->addWidget(btnDesconto, 0, 1);
    tenders->addWidget(btnCartao, 0, 2);
    tenders->addWidget(btnDeposito, 0, 3);
    tenders->addWidget(btnCrediario, 1, 0);
    tenders->addWidget(btnCheque, 1, 1);
    tenders->addWidget(btnCredito, 1, 2);
    tenders->addWidget(chkRecibo, 1, 3);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(btnConfirmar);
    rodape->addWidget(btnTroco);
    rodape->addWidget(btnCancelar);

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(tenders);
    principal->addWidget(pilhaTroco_, 1);
    principal->addLayout(paineis);
    principal->addLayout(rodape);

    PdvTroco1 = new TPdvTroco(this);
    PdvTroco1->SetStrCedula(QStringLiteral("Cédula"));
    PdvTroco1->SetStrMoeda(QStringLiteral("Moeda"));

    connect(btnDinheiro, &QPushButton::clicked, this, &TfrmPagamento::btnDinheiroClick);
    connect(btnDesconto, &QPushButton::clicked, this, &TfrmPagamento::btnDescontoClick);
    connect(btnCartao, &QPushButton::clicked, this, &TfrmPagamento::btnCartaoClick);
    connect(btnDeposito, &QPushButton::clicked, this, &TfrmPagamento::btnDepositoClick);
    connect(btnCrediario, &QPushButton::clicked, this, &TfrmPagamento::btnCrediarioClick);
    connect(btnCheque, &QPushButton::clicked, this, &TfrmPagamento::btnChequeClick);
    connect(btnCredito, &QPushButton::clicked, this, &TfrmPagamento::btnCreditoClick);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmPagamento::btnConfirmarClick);
    connect(btnTroco, &QPushButton::clicked, this, &TfrmPagamento::btnTrocoClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmPagamento::btnCancelarClick);
    // The row and column carried by the signal are dropped; both handlers work from the grid's
    // currentRow().
    connect(sgCartao, &QTableWidget::cellDoubleClicked, this, [this] { sgCartaoDblClick(); });
    connect(sgTransferencia, &QTableWidget::cellDoubleClicked, this, [this] { sgTransferenciaDblClick(); });
}

void TfrmPagamento::montarMenu() {
    ppmPagamentos = new QMenu(this);
    auto item = [this](const QString& legenda, const QKeySequence& tecla, auto acao) {
        QAction* a = ppmPagamentos->addAction(legenda);
        if (!tecla.isEmpty()) a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, acao);
        // Added to the form as well as to the menu: a window shortcut answers only through a
        // widget that holds the action, and the popup menu is closed most of the time.
        addAction(a);
        return a;
    };
    Confirmar1 = item(QStringLiteral("Confirmar"), QKeySequence(Qt::Key_F2), [this] { clicarSeHabilitado(btnConfirmar); });
    miDescontoP = item(QStringLiteral("Desconto em %"), QKeySequence(Qt::Key_F3),
                       [this] { clicarSeHabilitado(btnDesconto); });
    // This discount has no button of its own, so miDescontoRClick looks at the action's enabled
    // state where the others look at a button's.
    miDescontoR = item(QStringLiteral("Desconto em Valor (alterar o total)"), QKeySequence(Qt::CTRL | Qt::Key_F3),
                       [this] { miDescontoRClick(); });
    Cancelar1 = item(QStringLiteral("Cancelar"), QKeySequence(Qt::Key_F4), [this] { clicarSeHabilitado(btnCancelar); });
    PagaremDinheiro1 = item(QStringLiteral("Pagar com Dinheiro"), QKeySequence(Qt::Key_F5),
                            [this] { clicarSeHabilitado(btnDinheiro); });
    PagarcomCarto1 = item(QStringLiteral("Pagar com Cartão"), QKeySequence(Qt::Key_F6),
                          [this] { clicarSeHabilitado(btnCartao); });
    PagamentocomCredirio1 = item(QStringLiteral("Pagamento com Crediário"), QKeySequence(Qt::Key_F7),
                                 [this] { clicarSeHabilitado(btnCrediario); });
    PagarcomCheque1 = item(QStringLiteral("Pagar com Cheque"), QKeySequence(Qt::Key_F8),
                           [this] { clicarSeHabilitado(btnCheque); });
    PagarcomCrdito1 = item(QStringLiteral("Pagar com Crédito"), QKeySequence(Qt::Key_F9),
                           [this] { clicarSeHabilitado(btnCredito); });
    PagarcomPixouTransfernciaBancria1 = item(QStringLiteral("Pagar com Pix ou Transferência Bancária"),
                                             QKeySequence(Qt::Key_F10), [this] { clicarSeHabilitado(btnDeposito); });
    Finalizaorpidaemdinheiro1 = item(QStringLiteral("Finalização rápida em dinheiro"),
                                     QKeySequence(Qt::CTRL | Qt::Key_F11), [this] { finalizacaoRapidaEmDinheiro(); });
    Finalizaorpidaemdinheiro1->setToolTip(QStringLiteral("Finaliza a venda em dinheiro, e sem troco"));
    Exibirouocultarodetalhedotroco1 = item(QStringLiteral("Exibir ou ocultar o detalhe do troco"),
                                           QKeySequence(Qt::Key_F12), [this] { clicarSeHabilitado(btnTroco); });
    Descontosomentepgtoemdinheiro1 = item(QStringLiteral("Desconto somente pgto em dinheiro"),
                                          QKeySequence(Qt::CTRL | Qt::Key_D), [this] { descontoSomenteDinheiro(); });
    teste = item(QStringLiteral("Consultar parcela(s) cartão(ões)"), QKeySequence(), [this] {
        const int linha = sgCartao->currentRow();
        // Only a filled row of the visible card page counts. The title row fails the test on
        // linha, and the blank row of an empty grid fails it on the text.
        if (pg->currentWidget() == tabCartao && pagamentoComposto && pagamentoComposto->cartao->valor > Currency() &&
            linha >= 1 && !celula(sgCartao, linha, 0).isEmpty()) {
            // The row names its card; its index is looked up, not assumed from the row.
            const auto* registro =
                reinterpret_cast<const TCartao*>(sgCartao->item(linha, 0)->data(PAPEL_CARTAO).value<quintptr>());
            // The address kept in the cell is only compared with the list's entries and not read
            // through, so a card that has left the list is simply not found.
            const int indice = pagamentoComposto->cartao->cartoes.IndexOf(registro);
            if (indice >= 0) consultarParcelasCartao(*this, indice);
        }
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { ppmPagamentos->popup(mapToGlobal(ponto)); });
}

// --- amounts and grids --------------------------------------------------------------

Currency TfrmPagamento::valorAPagar() const {
    return pagamentoComposto ? pagamentoComposto->valorAPagar() : Currency();
}

void TfrmPagamento::mostrarRecebido() {
    if (!pagamentoComposto) return;
    // What the customer handed over is the amount the payment keeps plus the change given back: a
    // montante of 80 with 20 of change shows 100.
    lblRecebido->setText(mascara(pagamentoComposto->montante() + pagamentoComposto->getTrocoEmDinheiro()));
}

void TfrmPagamento::mostrarValores() {
    if (!pagamentoComposto) return;
    // Redraws the amounts that move with the tenders. The subtotal is written by the constructor
    // alone, and the percentage by whoever sets the discount, because the base it is worked out on
    // differs between them.
    const TPagamentoComposto& p = *pagamentoComposto;
    lblDinheiro->setText(mascara(p.dinheiro->valor));
    lblCartao->setText(mascara(p.cartao->valor));
    lblCrediario->setText(mascara(p.crediario->valor));
    lblCheque->setText(mascara(p.cheque->valor));
    lblCredito->setText(mascara(p.credito->valor));
    lblTransf->setText(mascara(p.transferencia->valor));
    lblDesctoValor->setText(mascara(p.descontoDevido()));
    lblTotal->setText(mascara(p.valorDevido()));
    lblTrocoDinheiro->setText(mascara(p.getTrocoEmDinheiro()));
    mostrarRecebido();
}

void TfrmPagamento::tratarBotoes() {
    TPagamentoComposto* p = pagamentoComposto.get();
    // Exact to the ten-thousandth: no tolerance, no rounding to cents.
    const bool fecha = p && p->valorDevido() == p->montante();
    // Too much shuts the button as much as too little: 99,99 or 100,01 against 100,00 due both
    // leave it disabled. So does having no payment at all.
    btnConfirmar->setEnabled(fecha);
    // A payment confirmed before (a store that failed shows this screen
    // again) and changed since so that it no longer adds up is confirmed
    // again, never stored as it is when the screen is closed: the rule the
    // card's removal keeps, for every tender and discount.
    if (p && !fecha) p->confirmado = false;
}

void TfrmPagamento::ocultarTroco() {
    pilhaTroco_->setCurrentWidget(pg);
    // True means that the next F12 opens the breakdown, so it goes together with the grids being
    // in view.
    exibirTroco = true;
    btnTroco->setText(QStringLiteral("F12 Exibir Troco"));
}

void TfrmPagamento::preencherGridCartao() {
    const TLista<TCartao>& cartoes = pagamentoComposto->cartao->cartoes;
    // One data row stays even when the list is empty, blank, so the grid keeps its look and row 1
    // exists. The payment must exist here: the callers test it.
    esvaziar(sgCartao, std::max(1, cartoes.Count()));
    for (int i = 0; i < cartoes.Count(); ++i) {
        const TCartao* c = cartoes[i];
        escrever(sgCartao, i + 1, 0, c->nomeCartaoSistema);
        // Two cards can share name, type and amount, so the cell carries the address of its own
        // card. It is good only as long as that card is in the list, hence the redraw after a card
        // comes or goes.
        sgCartao->item(i + 1, 0)->setData(PAPEL_CARTAO, QVariant::fromValue(reinterpret_cast<quintptr>(c)));
        escrever(sgCartao, i + 1, 1, c->DescricaoTipoTransacao());
        escrever(sgCartao, i + 1, 2, QString::number(c->parcelas.Count()));
        escrever(sgCartao, i + 1, 3, mascara(c->valor));
        escrever(sgCartao, i + 1, 4, c->identificacao);
    }
}

void TfrmPagamento::preencherGridCrediario() {
    limparGrid(sgCrediario);
    const TLista<TParcela>& parcelas = pagamentoComposto->crediario->parcelas;
    // One row more than the title and the instalments need: three instalments give five rows, the
    // last one blank. confirmar counts by the list and not by the rows, so the blank row is
    // ignored.
    sgCrediario->setRowCount(2 + parcelas.Count());
    for (int i = 0; i < parcelas.Count(); ++i) {
        const TParcela* parcela = parcelas[i];
        escrever(sgCrediario, i + 1, 0, QString::number(i + 1));
        // Amount, due date and note are editable and read back by confirmar. The number in the
        // first column stays fixed because the messages there quote it.
        escrever(sgCrediario, i + 1, 1, mascara(parcela->valor), true);
        escrever(sgCrediario, i + 1, 2, parcela->dataVencimento.toString(QStringLiteral("dd/MM/yyyy")), true);
        escrever(sgCrediario, i + 1, 3, parcela->observacao, true);
    }
}

void TfrmPagamento::preencherGridCheque() {
    const TLista<TCheque>& cheques = pagamentoComposto->cheque->cheques;
    esvaziar(sgCheque, std::max(1, cheques.Count()));
    for (int i = 0; i < cheques.Count(); ++i) {
        const TCheque* c = cheques[i];
        escrever(sgCheque, i + 1, 0, QString::number(i + 1));
        escrever(sgCheque, i + 1, 1, c->numeroBanco);
        escrever(sgCheque, i + 1, 2, c->numeroCheque);
        escrever(sgCheque, i + 1, 3, c->data.toString(QStringLiteral("dd/MM/yyyy")));
        escrever(sgCheque, i + 1, 4, mascara(c->valor));
    }
}

void TfrmPagamento::preencherGridTransferencia() {
    const TLista<TTransferencia>& lista = pagamentoComposto->transferencia->listaTransferencias;
    esvaziar(sgTransferencia, std::max(1, lista.Count()));
    for (int i = 0; i < lista.Count(); ++i) {
        const TTransferencia* t = lista[i];
        // This is the transfer's own _index and not its position in the list; a double click reads
        // it back to tell the payment which transfer to remove.
        escrever(sgTransferencia, i + 1, 0, QString::number(t->_index));
        escrever(sgTransferencia, i + 1, 1, mascara(t->valor));
        escrever(sgTransferencia, i + 1, 2, t->_conta);
    }
}

void TfrmPagamento::mostrarCartoes() {
    if (!pagamentoComposto) return;
    // Confirm is left to the caller, since btnCartaoClick goes on to finalizarCartao and
    // sgCartaoDblClick to tratarBotoes.
    preencherGridCartao();
    lblCartao->setText(mascara(pagamentoComposto->cartao->valor));
    mostrarRecebido();
}

void TfrmPagamento::voltarPrecos(double acrescimo) { contextoPagamento().voltarPrecos(acrescimo); }

bool TfrmPagamento::reprecificar(Currency percentual) {
    if (!reprecificarItens(percentual)) return false;
    // Moves only after the sale screen has taken the new prices, so it tells what the items carry
    // and not what was asked for. btnCancelarClick depends on that to undo a surcharge by the
    // right percentage.
    percentualNosItens_ = percentual;
    return true;
}

void TfrmPagamento::aplicarCreditoFidelidade() {
    // Called after either discount dialog, because a granted discount empties the tenders other
    // than cards and the loyalty credit would go with them.
    if (valorFidelidade_ > Currency() && pagamentoComposto) {
        pagamentoComposto->addPagamentoEmCredito(valorFidelidade_);
        lblCredito->setText(mascara(pagamentoComposto->credito->valor));
    }
}

// --- keys and closing ----------------------------------------------------------------

void TfrmPagamento::clicarSeHabilitado(QPushButton* botao) {
    // A disabled button stays shut to its key too (the cash-only discount
    // mode disables tenders that their keys would otherwise still open).
    if (botao->isEnabled()) botao->click();
}

void TfrmPagamento::keyPressEvent(QKeyEvent* evento) {
    // No key of its own: Esc does not close the screen, Enter presses nothing.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        // Marked as handled and not passed on: QDialog would reject on Esc and press its default
        // button on Enter.
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmPagamento::showEvent(QShowEvent* evento) {
    exibirTroco = true;
    QDialog::showEvent(evento);
}

void TfrmPagamento::closeEvent(QCloseEvent* evento) {
    const TPagamentoComposto* p = pagamentoComposto.get();
    // An unconfirmed payment with a card amount may not be left behind, so the close is refused
    // until the card is cancelled. A confirmed payment closes with its cards, and so does a screen
    // that has no payment.
    if (p && !p->confirmado && p->cartao->valor > Currency()) {
        atencao(QStringLiteral("Cancele o pagamento em cartão."));
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TfrmPagamento::done(int resultado) {
    QDialog::done(resultado);
    // Accepting and rejecting both end here, so Enter-as-Tab is turned on again whatever the
    // result.
    ProcessaMsg();
}

// --- tenders --------------------------------------------------------------------------

void TfrmPagamento::btnDinheiroClick() {
    if (!pagamentoComposto) return;
    ocultarTroco();
    try {
        if (!frmPagamentoDinheiro) frmPagamentoDinheiro = new TfrmPagamentoDinheiro(this);
        const TPagamentoEmDinheiro& dinheiro = *pagamentoComposto->dinheiro;
        // A cash tender entered before comes back with its amount and what was received, to be
        // corrected; otherwise the amount still to pay is proposed.
        if (dinheiro.valor > Currency()) {
            frmPagamentoDinheiro->edtValor->setText(mascara(dinheiro.valor));
            frmPagamentoDinheiro->edtRecebido->setText(mascara(dinheiro.recebido));
        } else {
            frmPagamentoDinheiro->edtValor->setText(mascara(valorAPagar()));
        }
        frmPagamentoDinheiro->edtValor->selectAll();
        frmPagamentoDinheiro->exec();
    } catch (const std::exception&) {
        // The dialog's failures end the tender; the payment keeps what it set.
    }
    // Reached whether or not the dialog failed. Clearing the shared pointer as well makes the next
    // click build a fresh dialog instead of reusing a deleted one.
    delete frmPagamentoDinheiro;
    frmPagamentoDinheiro = nullptr;
    if (!pagamentoComposto) return;
    lblDinheiro->setText(mascara(pagamentoComposto->dinheiro->valor));
    lblTrocoDinheiro->setText(mascara(pagamentoComposto->getTrocoEmDinheiro()));
    mostrarRecebido();
    tratarBotoes();
    if (btnConfirmar->isEnabled()) btnConfirmar->setFocus();
}

void TfrmPagamento::btnCartaoClick() {
    if (!pagamentoComposto) return;
    IContextoPagamento& ctx = contextoPagamento();
    // The number names the tender in the pre-sale's rules. The handlers pass 2 for card, 3 for
    // store instalments, 4 for cheque, 5 for store credit and 14 for transfer.
    if (!ctx.permitirFormaPagamentoPrevenda(2)) {
        atencaoErro(QStringLiteral("Esta pré-venda não foi feita com a forma de pagamento cartão."));
        return;
    }
    ocultarTroco();
    // Compared after the dialog, so that the grid is redrawn only when a card was really added.
    const int antes = pagamentoComposto->cartao->cartoes.Count();
    if (dialogosInstalados.cartao) dialogosInstalados.cartao(*this, valorAPagar());
    else rotinaNaoDisponivel();
    if (!pagamentoComposto) return;
    if (pagamentoComposto->cartao->cartoes.Count() > antes) mostrarCartoes();
    pg->setCurrentWidget(tabCartao);
    // Takes the place of tratarBotoes here, because a card that completes the payment may confirm
    // it without another key.
    finalizarCartao();
}

void TfrmPagamento::finalizarCartao() {
    const TPagamentoComposto& p = *pagamentoComposto;
    // The shortcut holds when cash, instalments, store credit and cheque are all zero and the
    // amounts meet exactly. In other cases tratarBotoes decides and the operator confirms.
    const bool soCartao = p.dinheiro->valor.eZero() && p.crediario->valor.eZero() && p.credito->valor.eZero() &&
                          p.cheque->valor.eZero() && p.montante() == p.valorDevido();
    if (!soCartao) return tratarBotoes();
    // Some sales want the operator to press Confirm even then; for those the button is only
    // enabled.
    if (contextoPagamento().confirmaCartaoSoHabilitando()) {
        btnConfirmar->setEnabled(true);
        return;
    }
    btnConfirmar->setEnabled(false);
    confirmar();
}

void TfrmPagamento::btnCrediarioClick() {
    if (!pagamentoComposto) return;
    IContextoPagamento& ctx = contextoPagamento();
    if (!ctx.clientePodeComprarAPrazo()) {
        atencao(QStringLiteral("Está definido no cadastro deste cliente que ele não poderá comprar a prazo."));
        return;
    }
    if (!ctx.permitirFormaPagamentoPrevenda(3)) {
        atencaoErro(QStringLiteral("Esta pré-venda não foi feita com a forma de pagamento a prazo."));
        return;
    }
    // The customer's register and the pre-sale's tender come first, then this check, which is
    // given the part paid at sight. A refusal ends the handler with no message from this screen.
    if (!ctx.verificarFinanceiro(pagamentoComposto->valorPagoAvista())) return;
    ocultarTroco();
    const TPagamentoEmCrediario& crediario = *pagamentoComposto->crediario;
    // Reopening the tender offers the amount it already has, so that it is edited and not added
    // to; a new one starts from what is left to pay.
    const Currency inicial = crediario.valor > Currency() ? crediario.valor : valorAPagar();
    try {
        if (dialogosInstalados.crediario) dialogosInstalados.crediario(*this, inicial);
        else rotinaNaoDisponivel();
    } catch (const std::exception&) {
    }
    if (!pagamentoComposto) return;
    lblTipoCobranca->setText(pagamentoComposto->crediario->descricaoTipoCobranca);
    // Drawn again even when the dialog was cancelled. Texts typed in the cells and not yet
    // confirmed give way to what the payment holds.
    preencherGridCrediario();
    pg->setCurrentWidget(tabCrediario);
    lblCrediario->setText(mascara(pagamentoComposto->crediario->valor));
    mostrarRecebido();
    tratarBotoes();
}

void TfrmPagamento::btnChequeClick() {
    if (!pagamentoComposto) return;
    IContextoPagamento& ctx = contextoPagamento();
    if (!ctx.permitirFormaPagamentoPrevenda(4)) {
        atencaoErro(QStringLiteral("Essa pré-venda não foi feita com a forma de pagamento a prazo."));
        return;
    }
    if (!ctx.verificarFinanceiro(pagamentoComposto->valorPagoAvista())) return;
    ocultarTroco();
    const Currency cheque = pagamentoComposto->cheque->valor;
    // A dialog that throws is treated like one that was closed: the code below redraws from
    // whatever the payment holds by then.
    try {
        if (dialogosInstalados.cheque) dialogosInstalados.cheque(*this, cheque > Currency() ? cheque : valorAPagar());
        else rotinaNaoDisponivel();
    } catch (const std::exception&) {
    }
    if (!pagamentoComposto) return;
    // Always redrawn: the registration may have deleted every cheque.
    preencherGridCheque();
    if (!pagamentoComposto->cheque->cheques.isEmpty()) pg->setCurrentWidget(tabCheque);
    lblCheque->setText(mascara(pagamentoComposto->cheque->valor));
    mostrarRecebido();
    tratarBotoes();
}

void TfrmPagamento::btnCreditoClick() {
    if (!pagamentoComposto) return;
    IContextoPagamento& ctx = contextoPagamento();
    if (!ctx.permitirFormaPagamentoPrevenda(5)) {
        atencaoErro(QStringLiteral("Esta pré-venda não foi feita com a forma de pagamento a crédito."));
        return;
    }
    // On a sale with a loyalty product the credit tender already carries that product's value, so
    // the operator may not use it for anything else.
    if (valorFidelidade_ > Currency()) {
        atencaoErro(QStringLiteral("Esta venda possoui um produto oriundo do programa de filelidade, com isso, não é "
                                   "permidito pagar com crédito."));
        return;
    }
    ocultarTroco();
    const Currency credito = pagamentoComposto->credito->valor;
    if (dialogosInstalados.credito) dialogosInstalados.credito(*this, credito > Currency() ? credito : valorAPagar());
    else rotinaNaoDisponivel();
    if (!pagamentoComposto) return;
    lblCredito->setText(mascara(pagamentoComposto->credito->valor));
    mostrarRecebido();
    tratarBotoes();
}

void TfrmPagamento::btnDepositoClick() {
    if (!pagamentoComposto) return;
    ocultarTroco();
    IContextoPagamento& ctx = contextoPagamento();
    // Without the permission this handler must stop after asking for the release; going on would
    // open the transfer dialog for a user who was not cleared for it.
    if (!ctx.possuiPermissao(QStringLiteral("852"), QStringLiteral("V"))) {
        // On release the liberation screen runs pagarEmTransferencia and tratarBotoes.
        ctx.liberarTransferencia();
        return;
    }
    if (!ctx.permitirFormaPagamentoPrevenda(14)) {
        atencaoErro(QStringLiteral("Essa pré-venda não foi feita com a forma de pagamento a depósito bancário."));
        return;
    }
    pagarEmTransferencia();
    tratarBotoes();
}

// Kept apart from the button's handler so that the release screen can run it too. It redraws the
// transfer panel and grid by itself but leaves Confirm to the caller, which has to run
// tratarBotoes afterwards.
void TfrmPagamento::pagarEmTransferencia() {
    if (!pagamentoComposto) return;
    try {
        if (dialogosInstalados.transferencia) dialogosInstalados.transferencia(*this, valorAPagar());
        else rotinaNaoDisponivel();
        if (!pagamentoComposto) return;
        lblTransf->setText(mascara(pagamentoComposto->transferencia->valor));
        mostrarRecebido();
        preencherGridTransferencia();
    } catch (const std::exception&) {
    }
}

// --- grids' double clicks ----------------------------------------------------------

void TfrmPagamento::sgCartaoDblClick() {
    const int linha = sgCartao->currentRow();
    // Double clicks on the title row or on the blank row of an empty grid end here.
    if (!pagamentoComposto || linha < 1 || celula(sgCartao, linha, 0).isEmpty()) return;
    const QString nome = celula(sgCartao, linha, 0);
    const QString id = celula(sgCartao, linha, 4);
    const QString valor = celula(sgCartao, linha, 3);
    if (!confirmacao(QStringLiteral("Deseja realmente cancelar o cartão: \r\n") + nome + QStringLiteral(" ") + id +
                     QStringLiteral("\r\nR$ ") + valor))
        return;

    // The row names its card; its index is looked up, not assumed from the row.
    TPagamentoEmCartao& cartao = *pagamentoComposto->cartao;
    const auto* registro =
        reinterpret_cast<const TCartao*>(sgCartao->item(linha, 0)->data(PAPEL_CARTAO).value<quintptr>());
    const int indice = cartao.cartoes.IndexOf(registro);
    if (indice < 0) return;

    // The count tells whether the card really went: the terminal may refuse, and then the card
    // stays and an earlier confirmation is left alone.
    const int antes = cartao.cartoes.Count();
    // A card with an identification has to be cancelled through the terminal's dialog; one without
    // it is simply taken out of the payment.
    if (!id.isEmpty()) {
        if (dialogosInstalados.cancelarCartaoTef) dialogosInstalados.cancelarCartaoTef(*this, indice);
        else rotinaNaoDisponivel();
    } else {
        cartao.cancelarCartao(indice);
    }
    // A payment confirmed before (a store that failed) no longer adds up
    // without the card: it is confirmed again, never stored as it was.
    if (pagamentoComposto && cartao.cartoes.Count() != antes) pagamentoComposto->confirmado = false;
    // Whatever the terminal answered, the screen shows what the tender holds.
    mostrarCartoes();
    tratarBotoes();
}

void TfrmPagamento::sgTransferenciaDblClick() {
    const int linha = sgTransferencia->currentRow();
    if (!pagamentoComposto || linha < 1 || celula(sgTransferencia, linha, 0).isEmpty()) return;
    bool ok = false;
    int id = celula(sgTransferencia, linha, 0).trimmed().toInt(&ok);
    if (!ok) id = 0;
    const Currency valor = lerMoeda(celula(sgTransferencia, linha, 1));
    if (!confirmacao(QStringLiteral("Deseja realmente cancelar a transferência / PIX: \r\nValor R$ ") + mascara(valor)))
        return;
    pagamentoComposto->transferencia->removerTransferencia(id);
    preencherGridTransferencia();
    lblTransf->setText(mascara(pagamentoComposto->transferencia->valor));
    mostrarRecebido();
    // Taking the transfer out lowers the amount received, so this also withdraws an earlier
    // confirmation when the payment no longer adds up.
    tratarBotoes();
}

// --- confirmation, cancel, change -------------------------------------------------------

void TfrmPagamento::btnConfirmarClick() { confirmar(); }

bool TfrmPagamento::confirmar() {
    // Checks everything before it changes anything. Dates and amounts are gathered from the grid
    // into two lists, and the payment is written only after all instalments pass, so a refusal
    // leaves it as it was. It does not compare the amount received with the amount due: its
    // callers reach it only when those meet.
    if (!pagamentoComposto) return false;
    TPagamentoComposto& p = *pagamentoComposto;
    TLista<TParcela>& parcelas = p.crediario->parcelas;

    // Takes the operator to the cell at fault with its editor open. The page has to come to the
    // front first, since another tender's grid may be showing.
    auto abrirCelula = [this](int linha, int coluna) {
        pg->setCurrentWidget(tabCrediario);
        sgCrediario->setCurrentCell(linha, coluna);
        sgCrediario->setFocus();
        if (QTableWidgetItem* item = sgCrediario->item(linha, coluna)) sgCrediario->editItem(item);
    };

    // A store-credit part is stored as its instalments: without them the sale
    // would be written with the amount and no receivable.
    if (p.crediario->valor > Currency() && parcelas.isEmpty()) {
        atencao(QStringLiteral("O crediário de R$ ") + mascara(p.crediario->valor) +
                QStringLiteral(" está sem parcelas. Abra o crediário (F7) e informe as parcelas antes de confirmar."));
        pg->setCurrentWidget(tabCrediario);
        return false;
    }

    QList<QDate> datas;
    for (int i = 0; i < parcelas.Count(); ++i) {
        const int linha = i + 1;
        const QString numero = celula(sgCrediario, linha, 0);
        const QString texto = celula(sgCrediario, linha, 2);
        // Text that is not a real calendar date, such as the 31st of February, gives an invalid
        // QDate and stops the confirmation.
        const QDate data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid()) {
            atencao(QStringLiteral("A data da parcela ") + numero + QStringLiteral(" é inválida: ") + texto);
            abrirCelula(linha, 2);
            return false;
        }
        // A due date on a non-working day is a question and not an error. It is asked for each
        // such instalment, and a No goes back to its cell.
        if (!isDiaUtil(data) &&
            !confirmacao(QStringLiteral("O vencimento da parcela ") + numero + QStringLiteral(", ") + texto +
                         QStringLiteral(", não é um dia útil. Deseja continuar?"))) {
            abrirCelula(linha, 2);
            return false;
        }
        datas.append(data);
    }
    QList<Currency> valores;
    Currency soma;
    for (int i = 0; i < parcelas.Count(); ++i) {
        const int linha = i + 1;
        const QString texto = celula(sgCrediario, linha, 1);
        // An instalment is charged in centavos: at the cent on the digits
        // typed in the cell, so the sum checked is the one printed.
        const std::optional<Currency> valor = TfrmPagamentoDinheiro::lerValorNoCentavo(texto);
        // Zero and negative amounts are refused as well as text that cannot be read, so one
        // instalment cannot offset another in the sum.
        if (!valor || *valor <= Currency()) {
            atencao(QStringLiteral("O valor da parcela ") + celula(sgCrediario, linha, 0) +
                    QStringLiteral(" é inválido: ") + texto);
            abrirCelula(linha, 1);
            return false;
        }
        valores.append(*valor);
        soma += *valor;
    }
    // The match is exact. A total of 100,00 in three instalments of 33,33 sums to 99,99 and is
    // refused until one of them becomes 33,34. With no instalments and no amount both sides are
    // zero and the test passes.
    if (soma != p.crediario->valor) {
        atencao(QStringLiteral("A soma dos valores das parcelas está diferente do valor no Crediário. Soma: ") +
                decimal::textoSemZeros(soma));
        return false;
    }

    p.imprimirRecibo = chkRecibo->isChecked();
    // From here on nothing refuses. The indexes line up because both lists got one entry per
    // instalment, in the same order as the rows.
    for (int i = 0; i < parcelas.Count(); ++i) {
        parcelas[i]->observacao = celula(sgCrediario, i + 1, 3);
        parcelas[i]->dataVencimento = datas.at(i);
        parcelas[i]->valor = valores.at(i);
    }
    // Set before accept(), so that whoever sees the dialog accepted finds a confirmed payment and
    // closeEvent does not hold back one with cards.
    p.confirmado = true;
    accept();
    return true;
}

void TfrmPagamento::btnCancelarClick() {
    // An authorised card amount has to be cancelled first; leaving now would drop the record of
    // money already taken.
    if (pagamentoComposto && pagamentoComposto->cartao->valor > Currency()) {
        atencao(QStringLiteral("Opção não permitida por que existe uma valor autorizado em cartão. Cancele o "
                               "recebimento do cartão para sair."));
        return;
    }
    pagamentoComposto.reset();
    // The surcharge the items carry, not the percentage the label shows
    // (with freight in the document the two differ).
    const Currency percentual = percentualNosItens_;
    // Only a surcharge is undone. With -5 on the items voltarPrecos gets 5, and the re-pricing at
    // zero then leaves percentualNosItens_ at zero too. The payment is already gone by then, which
    // acrescimoDoPercentual allows for.
    if (percentual < Currency()) {
        voltarPrecos(-percentual.paraDouble());
        reprecificar(Currency());
    }
    reject();
}

void TfrmPagamento::btnTrocoClick() {
    mmTroco->clear();
    // Taken from the label, so the breakdown adds up to the change the operator sees.
    const Currency troco = lerMoeda(lblTrocoDinheiro->text());
    if (troco.eZero()) {
        atencaoInformacao(QStringLiteral("Troco igual a zero."));
        return;
    }
    // The second press of F12: the breakdown is up, so the grids come back and nothing is worked
    // out again.
    if (!exibirTroco) {
        ocultarTroco();
        return;
    }
    exibirTroco = false;
    btnTroco->setText(QStringLiteral("F12 Ocultar Troco"));
    pilhaTroco_->setCurrentWidget(mmTroco);
    try {
        // Splits the amount into the entries of TrocoList, each of which becomes one line of the
        // text. If it fails, the message appears and the panel stays empty, as it was cleared
        // above.
        PdvTroco1->SetTroco(troco);
    } catch (const std::exception&) {
        caixa(QStringLiteral("Valor invalido"), QString(), ui::Icone::Nenhum);
        return;
    }
    QStringList linhas;
    for (int i = 0; i < PdvTroco1->TrocoList().Count(); ++i)
        linhas << PdvTroco1->TrocoList().GetObject(i)->DescricaoCompleta();
    mmTroco->setPlainText(linhas.join(QLatin1Char('\n')));
}

void TfrmPagamento::finalizacaoRapidaEmDinheiro() {
    if (!pagamentoComposto) return;
    TPagamentoComposto& p = *pagamentoComposto;
    // Works only on a payment with nothing received yet, since it puts the whole amount due in
    // cash and would otherwise count the other tenders on top.
    if (!p.montante().eZero()) {
        atencaoInformacao(QStringLiteral("Esta operação não é permitida quando já existe pelo menos uma forma de "
                                         "pagamento selecionada pelo usuário."));
        return;
    }
    // The Total as shown, the amount due to the cent, paid with nothing to change.
    const Currency total = p.valorDevido();
    p.addPagamentoEmDinheiro(total, total);
    mostrarValores();
    tratarBotoes();
    // tratarBotoes has just compared the amounts, so the button's state is the test of whether the
    // payment closes.
    if (btnConfirmar->isEnabled()) confirmar();
}

// --- discounts -------------------------------------------------------------------------

bool TfrmPagamento::guardasDesconto(bool percentual) {
    // The common gate of both discounts. The first rule that fails tells its reason and ends the
    // check: loyalty value, customer limited to pre-sale discounts, origin of the document, and
    // last the products. The flag percentual picks which permission of the origin counts.
    IContextoPagamento& ctx = contextoPagamento();
    if (ctx.temPremioFidelidadeDeValor()) {
        caixa(QStringLiteral("Essa opção está disponível para esse lançamento com porduto oriundo do programa de "
                             "fidelidade do cliente."),
              QStringLiteral("Aviso"), ui::Icone::Aviso);
        if (percentual) ocultarTroco();
        return false;
    }
    if (ctx.descontoSoNaPrevenda()) {
        caixa(QStringLiteral("Permitido desconto para esse cliente só na pré-venda."), QStringLiteral("Aviso"),
              ui::Icone::Aviso);
        return false;
    }
    if (ctx.origemPedidoOuPrevenda()) {
        if (percentual && !ctx.origemPermiteDescontoPercentual()) {
            atencaoInformacao(
                QStringLiteral("Não é permitido dar desconto em um lançamento cuja origem é uma prevenda ou pedido."));
            return false;
        }
        if (!percentual && !ctx.origemPermiteDescontoEmValor()) {
            atencaoInformacao(QStringLiteral("Não é permitido dar desconto em um lançamento cuja origem é uma prevenda."));
            return false;
        }
    }
    // With no product that accepts a discount, there is no price it could be spread over, so the
    // dialog is not opened.
    if (ctx.valorProdutosPodemTerDesconto().eZero()) {
        caixa(QStringLiteral("Nessa venda não existem pordutos com permissão para aplicar desconto."),
              QStringLiteral("Aviso"), ui::Icone::Informacao);
        return false;
    }
    return true;
}

void TfrmPagamento::btnDescontoClick() {
    if (!pagamentoComposto || !guardasDesconto(true)) return;
    ocultarTroco();
    // In the cash-only mode the percentage dialog has nothing to offer yet.
    if (descontoSoDinheiro) return;
    if (!dialogosInstalados.descontoPercentual) return rotinaNaoDisponivel();

    IContextoPagamento& ctx = contextoPagamento();
    // Kept to go back to if the items refuse the new prices.
    const Currency anterior = pagamentoComposto->valorDesconto;
    // Cleared first, so that a value found after the dialog was typed in this round. The typed
    // figure matters because of rounding: 3 % of 33,33 is 0,9999, and once rounded to 1,00 it
    // works back to 3,0003 %.
    pagamentoComposto->percentualDigitado.reset();
    bool concedido = false;
    try {
        concedido = dialogosInstalados.descontoPercentual(*this, ctx.valorProdutosPodemTerDesconto());
    } catch (const std::exception&) {
    }
    if (!pagamentoComposto) return;
    TPagamentoComposto& p = *pagamentoComposto;
    // Has to come before the amounts are drawn and the buttons judged, or both would miss the
    // loyalty credit.
    aplicarCreditoFidelidade();
    // The percentage as typed prices the items and is shown; worked back
    // from the rounded discount only when the dialog gave none.
    const Currency percentual = p.percentualDigitado
                                    ? *p.percentualDigitado
                                    : p.getDescontoPorcentagem(ctx.valorProdutosNaoPodemTerDesconto());
    // A discount granted emptied every tender but the cards (also when it is
    // the one in force again): every panel and grid is drawn from what the
    // payment holds now, never left showing a tender that is gone. Without
    // one the tenders stay, and so do the grids (with what was typed there).
    mostrarValores();
    if (concedido) {
        preencherGridCrediario();
        preencherGridCheque();
        preencherGridTransferencia();
        lblTipoCobranca->setText(p.crediario->descricaoTipoCobranca);
    }
    lblDesctoPorcentagem->setText(percentual.formatar(4));
    tratarBotoes();
    // Runs after a cancelled dialog as well, because cancelling may have undone a surcharge and
    // the items have to follow the discount now in force.
    if (!reprecificar(percentual)) return desfazerDesconto(anterior, ctx.valorProdutosNaoPodemTerDesconto());
}

void TfrmPagamento::miDescontoRClick() {
    if (!miDescontoR->isEnabled() || !pagamentoComposto || !guardasDesconto(false)) return;
    if (!dialogosInstalados.descontoEmValor) return rotinaNaoDisponivel();
    IContextoPagamento& ctx = contextoPagamento();
    // Read before valorDesconto is overwritten with the sale screen's figure, so a failure goes
    // back to the discount the payment really had.
    const Currency anterior = pagamentoComposto->valorDesconto;
    try {
        const IContextoPagamento::TTotaisDescontoEmValor totais = ctx.prepararDescontoEmValor();
        TPagamentoComposto& p = *pagamentoComposto;
        // The new total is what the customer pays: on an NF-e the part of the
        // note the sale screen left out of this payment (the issuer's
        // freight, the retained ISS of the lines the discount does not
        // reprice) stays out of the gross the dialog
        // shows and of the amount due. A second new total finds the same part.
        if (!isNFC) p.foraDoPagamento = std::max(totais.totalNF - p.valor, Currency());
        // Both amounts are set before the dialog opens: it is given valor as its gross and works
        // directly on valorDesconto.
        p.valorDesconto = totais.valorDesconto;
        // With a note of 110 and a payment of 100, foraDoPagamento is 10 and valor stays 100;
        // doing it again finds the same 10. With a note of 95 the difference would be negative, so
        // it is held at zero and valor becomes 95.
        p.valor = totais.totalNF - p.foraDoPagamento;
        dialogosInstalados.descontoEmValor(*this, p.valor, totais.totalProdutos);
    } catch (const std::exception&) {
    }
    if (!pagamentoComposto) return;
    TPagamentoComposto& p = *pagamentoComposto;
    aplicarCreditoFidelidade();
    lblDesctoValor->setText(mascara(p.descontoDevido()));
    // The label shows the discount over the whole amount, while the items below get its share of
    // the discountable part. A discount of 10 on 100, with 20 that take none, shows 10 % here but
    // prices the other 80 at 12,5 %.
    lblDesctoPorcentagem->setText(p.getDescontoPorcentagem(Currency()).formatar(4));
    lblTotal->setText(mascara(p.valorDevido()));
    mostrarRecebido();
    lblTrocoDinheiro->setText(mascara(p.getTrocoEmDinheiro()));
    tratarBotoes();
    // The items that take no discount (a promotion's) keep their prices: the
    // percentage is the discount's share of the others alone, so the items
    // make the total typed.
    const Currency semDesconto =
        p.semDescontoNoPagamento(ctx.acessoriosDocumento(), ctx.valorProdutosNaoPodemTerDesconto());
    if (!reprecificar(p.getDescontoPorcentagem(semDesconto))) desfazerDesconto(anterior, semDesconto);
}

void TfrmPagamento::desfazerDesconto(Currency anterior, Currency base) {
    // The items could not take the new discount: the payment goes back to the
    // one they had, so the amount due and the items tell the same story.
    if (!pagamentoComposto) return;
    TPagamentoComposto& p = *pagamentoComposto;
    // Only the discount returns. Tenders that a granted discount emptied are not brought back, and
    // the redraw below shows them as they now are.
    p.valorDesconto = anterior;
    try {
        const Currency percentual = p.getDescontoPorcentagem(base);
        // Goes straight to the context and not through reprecificar, which would show a second
        // message for the same trouble. percentualNosItens_ follows only if the items accept.
        contextoPagamento().aplicarPercentualDesconto(percentual, acrescimoDoPercentual(percentual));
        percentualNosItens_ = percentual;
    } catch (const std::exception&) {
        // Told once already.
    }
    mostrarValores();
    lblDesctoPorcentagem->setText(p.getDescontoPorcentagem(base).formatar(4));
    tratarBotoes();
}

void TfrmPagamento::descontoSomenteDinheiro() {
    // Asked each time. A refusal also clears the flag, so the percentage button goes on opening
    // its dialog.
    if (!contextoPagamento().permiteDescontoSoDinheiro()) {
        descontoSoDinheiro = false;
        caixa(QStringLiteral("Essa funcionalidade se aplica somente para a empresa BREXU"), QStringLiteral("Aviso"),
              ui::Icone::Informacao);
        return;
    }
    // Nothing on this screen enables these again, so the mode lasts until the screen is rebuilt.
    // The flag is needed besides the disabled actions because btnDesconto itself stays enabled:
    // its handler looks at the flag and stops.
    descontoSoDinheiro = true;
    miDescontoP->setEnabled(false);
    miDescontoR->setEnabled(false);
    for (QPushButton* b : {btnCartao, btnCrediario, btnCheque, btnCredito}) b->setEnabled(false);
}

// --- the context without a sale screen -------------------------------------------------

namespace {

// The payment screen's context while no sale screen is open: the data
// module's connection, and every other question refused.
class ContextoPagamentoSemTela : public IContextoPagamento {
public:
    // The one question that has an answer without a sale; it is null while the data module does
    // not exist.
    db::Conexao* conexao() override { return DModulo ? &DModulo->Conexao : nullptr; }
    // This body and the ones below return no value although their types promise one, so they rely
    // on recusarSemTelaDeVenda() not coming back.
    QString valorProdutoFidelizado() override { recusarSemTelaDeVenda(); }
    Currency descontoDocumento() override { recusarSemTelaDeVenda(); }
    Currency descontoConvenioICMS() override { recusarSemTelaDeVenda(); }
    Currency issRetido() override { recusarSemTelaDeVenda(); }
    bool permitirFormaPagamentoPrevenda(int) override { recusarSemTelaDeVenda(); }
    bool possuiPermissao(const QString&, const QString&) override { recusarSemTelaDeVenda(); }
    void liberarTransferencia() override { recusarSemTelaDeVenda(); }
    bool clientePodeComprarAPrazo() override { recusarSemTelaDeVenda(); }
    bool verificarFinanceiro(Currency) override { recusarSemTelaDeVenda(); }
    int codigoCliente() override { recusarSemTelaDeVenda(); }
    bool confirmaCartaoSoHabilitando() override { recusarSemTelaDeVenda(); }
    bool permiteDescontoSoDinheiro() override { recusarSemTelaDeVenda(); }
    bool temPremioFidelidadeDeValor() override { recusarSemTelaDeVenda(); }
    bool descontoSoNaPrevenda() override { recusarSemTelaDeVenda(); }
    bool origemPedidoOuPrevenda() override { recusarSemTelaDeVenda(); }
    bool origemPermiteDescontoPercentual() override { recusarSemTelaDeVenda(); }
    bool origemPermiteDescontoEmValor() override { recusarSemTelaDeVenda(); }
    Currency valorProdutosPodemTerDesconto() override { recusarSemTelaDeVenda(); }
    Currency valorProdutosNaoPodemTerDesconto() override { recusarSemTelaDeVenda(); }
    void aplicarPercentualDesconto(Currency, Currency) override { recusarSemTelaDeVenda(); }
    void voltarPrecos(double) override { recusarSemTelaDeVenda(); }
    TTotaisDescontoEmValor prepararDescontoEmValor() override { recusarSemTelaDeVenda(); }
    Currency acessoriosDocumento() override { recusarSemTelaDeVenda(); }
};

IContextoPagamento& contextoDaTela() {
    // Looked up at each call, so a sale screen opened or closed in between is noticed. The
    // fallback holds no state and is static, so the reference returned stays valid.
    if (ITelaVendaPagamento* tela = telaVendaPagamento()) return tela->contextoPagamento();
    static ContextoPagamentoSemTela semTela;
    return semTela;
}

}  // namespace
