/*
 * Runs the credit enquiry window, which has a list tab and a cheques tab. On the list tab a
 * customer is chosen by code or in the box, and both ways end in calcularLista, which reads the
 * code box, queries the chosen option and remembers the customer for the period totals. The
 * cheques tab works alike through listarChequesDaAba, by customer or by document. Both tabs index
 * the one customer list read when the window is built. Figures are cleared whenever the customer
 * or option they belong to changes, so old values do not stay under a new name.
 */
#include "customers/CreditoCliente.h"
#include "customers/CodigoDigitado.h"
#include "customers/RespostaDaConsulta.h"

#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/ui/GrupoOpcoes.h"
#include "platform/ui/Mensagem.h"
#include "platform/money/TextoDecimal.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString vMil(Currency v) { return decimal::formatarMoeda(v, true); }

// Read-only unless told otherwise, since most boxes here show results; the two code boxes and the
// document box pass false.
QLineEdit* caixa(QWidget* pai, const QString& nome, bool somenteLeitura = true) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(somenteLeitura);
    return e;
}

// In the order of the items of RadioGroup1, whose index picks the number of months.
const int MESES[] = {3, 6, 12};

// The cheques tab with no customer and no list: nothing of the one before
// stays on screen under a code or document that is not his.
void esquecerCheques(QComboBox* cliente, QStandardItemModel* lista, QLineEdit* total) {
    cliente->setCurrentIndex(-1);
    lista->removeRows(0, lista->rowCount());
    total->setText(QStringLiteral("0,00"));
}

}  // namespace

// Builds the widgets, then fills both customer boxes, and connects this form's own handlers last,
// so that filling the boxes does not run them.
TFrmCreditoCliente::TFrmCreditoCliente(db::Conexao& conexao, const QDate& hoje, int toleranciaDias, QWidget* pai)
    : TFrmMdCadastro(pai), conexao_(conexao), hoje_(hoje), tolerancia_(toleranciaDias) {
    setObjectName(QStringLiteral("FrmCreditoCliente"));
    setWindowTitle(QStringLiteral("Consulta crédito de clientes"));
    // With the customize hint Qt shows only the decorations named, here the title bar, without its
    // usual buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The form only consults, so the base form's editing buttons and its data and report tabs are
    // hidden.
    for (QPushButton* b : {BtnMdNovo, BtnMdSalvar, BtnMdAlterar, BtnMdExcluir, BtnMdCancelar}) b->hide();
    BtnMdImprimir->setEnabled(false);
    PgCtrolMdCadastro->setTabVisible(PgCtrolMdCadastro->indexOf(TBSheetMdCadastroDados), false);
    PgCtrolMdCadastro->setTabVisible(PgCtrolMdCadastro->indexOf(TBSheetMdCdRelatorio), false);

    // The list tab: customer, options, position and period totals above the grid.
    LblCmbConsulta->setText(QStringLiteral("Valor"));
    LblMdConsulta->setText(QStringLiteral("Limite de Crédito"));
    CmbConsulta->setToolTip(QStringLiteral("Esconha o cliente a ser consultado"));
    EdtConsulta->setReadOnly(true);
    auto* painel = new QWidget(TBSheetMdCadastroConsulta);
    auto* g = new QGridLayout(painel);
    EdtCdCliente = caixa(painel, QStringLiteral("EdtCdCliente"), false);
    EdtCdCliente->setToolTip(QStringLiteral("Digite o código do cliente e pressione enter"));
    instalarFiltroTecla(EdtCdCliente, filtrarTeclaNumero);
    // The items stand in the order of OpcaoCredito, because calcularLista casts the index straight
    // to it. Index 2, set below, opens the form on the credit limit.
    RgConsulta = new TGrupoOpcoes(QStringLiteral("Opções:"),
                                  {QStringLiteral("Cheques &devolvidos"), QStringLiteral("Em &atraso"),
                                   QStringLiteral("Limite de &crédito"), QStringLiteral("Crédito")},
                                  painel);
    RgConsulta->setObjectName(QStringLiteral("RgConsulta"));
    RgConsulta->setItemIndex(2);
    EdtValor = caixa(painel, QStringLiteral("EdtValor"));
    Edit1 = caixa(painel, QStringLiteral("Edit1"));
    Lblend = new QLabel(painel);
    LblBairro = new QLabel(painel);
    LblRazao = new QLabel(painel);
    LblCPF = new QLabel(painel);
    LblRG = new QLabel(painel);
    RadioGroup1 = new TGrupoOpcoes(QStringLiteral("Opções:"),
                                   {QStringLiteral("Ultimos 3 meses"), QStringLiteral("Ultimos 6 meses"),
                                    QStringLiteral("Ultimos 12 meses")},
                                   painel);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItemIndex(0);
    EdtQtdCompras = caixa(painel, QStringLiteral("EdtQtdCompras"));
    EdtValorCompras = caixa(painel, QStringLiteral("EdtValorCompras"));
    EdtTicketMedio = caixa(painel, QStringLiteral("EdtTicketMedio"));
    EdtChCompensados = caixa(painel, QStringLiteral("EdtChCompensados"));
    EdtReceber = caixa(painel, QStringLiteral("EdtReceber"));
    EdtAtraso = caixa(painel, QStringLiteral("EdtAtraso"));
    EdtRecebimentos = caixa(painel, QStringLiteral("EdtRecebimentos"));
    EdtChCompensar = caixa(painel, QStringLiteral("EdtChCompensar"));
    BitBtn1 = new QPushButton(QStringLiteral("C&alcular"), painel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Calcula os campos ao lado"));
    // Enter ends the editing of the code box. In a Qt dialog an auto-default button could be
    // pressed by that same key.
    BitBtn1->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(painel);
    ProgressBar1->setValue(0);

    int l = 0;
    g->addWidget(new QLabel(QStringLiteral("Código"), painel), l, 0);
    g->addWidget(EdtCdCliente, l, 1);
    g->addWidget(new QLabel(QStringLiteral("Limite - Saldo"), painel), l, 2);
    g->addWidget(Edit1, l++, 3);
    g->addWidget(new QLabel(QStringLiteral("Total"), painel), l, 0);
    g->addWidget(EdtValor, l++, 1);
    for (QLabel* r : {Lblend, LblBairro, LblRazao, LblCPF, LblRG}) g->addWidget(r, l++, 0, 1, 4);
    g->addWidget(RgConsulta, l, 0, 1, 2);
    g->addWidget(RadioGroup1, l++, 2, 1, 2);
    const std::pair<const char*, QLineEdit*> totais[] = {
        {"Qtd de Compras", EdtQtdCompras},       {"Valor das Compras", EdtValorCompras},
        {"Ticket Médio", EdtTicketMedio},        {"Cheque Compensados", EdtChCompensados},
        {"Contas a Receber", EdtReceber},        {"Contas em atraso", EdtAtraso},
        {"Recebimentos", EdtRecebimentos},       {"Cheque a Compensar", EdtChCompensar}};
    int i = 0;
    // Two label and box pairs to a row: the pair with i = 3 goes to row l + 1, columns 2 and 3.
    // The eight pairs fill four rows, which is the 4 added to `l` afterwards; another pair would
    // need that number changed.
    for (const auto& [rotulo, edit] : totais) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), painel), l + i / 2, (i % 2) * 2);
        g->addWidget(edit, l + i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    l += 4;
    g->addWidget(BitBtn1, l, 0);
    g->addWidget(ProgressBar1, l, 1, 1, 3);
    // The cast relies on the base form giving this tab a vertical box layout. Position 0 puts the
    // panel ahead of what the tab already holds.
    static_cast<QVBoxLayout*>(TBSheetMdCadastroConsulta->layout())->insertWidget(0, painel);

    auto* localizar = new QAction(QStringLiteral("Localiza lançamento..."), DBGrid1);
    localizar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Ctrl+L works only while the grid has the focus. The same action also appears in the grid's
    // context menu.
    localizar->setShortcutContext(Qt::WidgetShortcut);
    DBGrid1->addAction(localizar);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(localizar, &QAction::triggered, this, [this] { localizarLancamento(); });

    // The cheques tab.
    TabCheques = new QWidget;
    TabCheques->setObjectName(QStringLiteral("TabCheques"));
    PgCtrolMdCadastro->addTab(TabCheques, QStringLiteral("Consulta Cheques"));
    auto* gc = new QGridLayout(TabCheques);
    Edit3 = caixa(TabCheques, QStringLiteral("Edit3"), false);
    Edit3->setToolTip(QStringLiteral("Digite o código do cliente e pressione enter"));
    instalarFiltroTecla(Edit3, filtrarTeclaNumero);
    ComboBox1 = new QComboBox(TabCheques);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    EdtCPF = caixa(TabCheques, QStringLiteral("EdtCPF"), false);
    EdtCPF->setToolTip(QStringLiteral("Digite o CPF ou CNPJ do cheque para ser consultado"));
    // In the order of StatusCheque, to which listarChequesDaAba casts the index.
    RadioGroup2 = new TGrupoOpcoes(QStringLiteral("Opções:"),
                                   {QStringLiteral("Cheques &devolvidos"), QStringLiteral("C&heques compensados"),
                                    QStringLiteral("Cheques a c&ompensar")},
                                   TabCheques);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setItemIndex(0);
    DBGrid2 = new QTableView(TabCheques);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ADOQryConsulta1 = new QStandardItemModel(this);
    DBGrid2->setModel(ADOQryConsulta1);
    Edit2 = caixa(TabCheques, QStringLiteral("Edit2"));
    Edit2->setText(QStringLiteral("0,00"));
    gc->addWidget(new QLabel(QStringLiteral("Código"), TabCheques), 0, 0);
    gc->addWidget(Edit3, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Nome do cliente"), TabCheques), 0, 2);
    gc->addWidget(ComboBox1, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("CPF / CNPJ"), TabCheques), 1, 0);
    gc->addWidget(EdtCPF, 1, 1);
    gc->addWidget(RadioGroup2, 1, 2, 1, 2);
    gc->addWidget(DBGrid2, 2, 0, 1, 4);
    gc->addWidget(new QLabel(QStringLiteral("Total"), TabCheques), 3, 2);
    gc->addWidget(Edit2, 3, 3);

    // Read once and not changed afterwards. Both boxes are filled in the same order, so a position
    // in either box is a position in `clientes_`; sorting or filtering one of them alone would
    // show the wrong customer.
    clientes_ = lerClientesCredito(conexao_);
    for (const TClienteCredito& c : clientes_) {
        CmbConsulta->addItem(c.item());
        ComboBox1->addItem(c.item());
    }
    // Qt selects the first item added to an empty box, so the selection is taken back and the form
    // opens with no customer.
    CmbConsulta->setCurrentIndex(-1);
    ComboBox1->setCurrentIndex(-1);
    zerarTotais();

    connect(EdtCdCliente, &QLineEdit::editingFinished, this, [this] { EdtCdClienteExit(); });
    connect(RgConsulta, &TGrupoOpcoes::clicado, this, [this] { RgConsultaClick(); });
    // Another period only zeroes the totals; they are counted again when the button is pressed.
    connect(RadioGroup1, &TGrupoOpcoes::clicado, this, [this] { zerarTotais(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(EdtCPF, &QLineEdit::editingFinished, this, [this] { EdtCPFExit(); });
    connect(Edit3, &QLineEdit::editingFinished, this, [this] { Edit3Exit(); });
    // `activated` comes only from the user's choice, so when Edit3Exit sets the box by code the
    // cheques are not listed twice.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(RadioGroup2, &TGrupoOpcoes::clicado, this, [this] {
        if (!EdtCPF->text().trimmed().isEmpty() || !Edit3->text().trimmed().isEmpty()) listarChequesDaAba();
    });
}

void TFrmCreditoCliente::showEvent(QShowEvent* evento) {
    TFrmMdCadastro::showEvent(evento);
    EdtCdCliente->setFocus();
}

// Gives null when the text is no code or no customer has it. The pointer goes into `clientes_`,
// which lets callers get the customer's position by subtracting the start of the list.
const TClienteCredito* TFrmCreditoCliente::clienteDigitado(const QString& texto) const {
    const std::optional<int> codigo = codigoDigitado(texto);
    if (!codigo) return nullptr;
    for (const TClienteCredito& c : clientes_)
        if (c.codigo == *codigo) return &c;
    return nullptr;
}

void TFrmCreditoCliente::zerarTotais() {
    EdtQtdCompras->setText(QStringLiteral("0"));
    for (QLineEdit* e : {EdtValorCompras, EdtTicketMedio, EdtChCompensados, EdtReceber, EdtAtraso, EdtRecebimentos,
                         EdtChCompensar})
        e->setText(QStringLiteral("0,00"));
}

void TFrmCreditoCliente::esquecerCliente() {
    // With no customer remembered, BitBtn1Click stops before any query.
    codigoClienteConsultado.clear();
    zerarTotais();
    ADOQryConsulta->removeRows(0, ADOQryConsulta->rowCount());
    for (QLineEdit* e : {EdtValor, EdtConsulta, Edit1}) e->clear();
    for (QLabel* r : {Lblend, LblBairro, LblRazao, LblCPF, LblRG}) r->clear();
}

void TFrmCreditoCliente::mostrarDetalhes(const TClienteCredito& c) {
    Lblend->setText(QStringLiteral("Endereço.......:  ") + c.logradouro);
    LblBairro->setText(QStringLiteral("Bairro...........:  ") + c.bairro);
    LblCPF->setText(QStringLiteral("CPF / CNPJ....:  ") + c.cpf);
    // `razao` holds different things by kind: a company's name goes on its own line with the state
    // registration below, while an individual's identity goes on the RG line and the name line
    // stays blank.
    if (!c.razao.isEmpty() && c.juridica()) {
        LblRazao->setText(c.razao);
        LblRG->setText(QStringLiteral("RG / I.E..........:  ") + c.rg);
    } else {
        LblRazao->setText(QStringLiteral("Razão..........: "));
        LblRG->setText(QStringLiteral("RG / I.E........:  ") + c.razao);
    }
}

void TFrmCreditoCliente::CmbConsultaClick() {
    TFrmMdCadastro::CmbConsultaClick();
    const int i = CmbConsulta->currentIndex();
    if (i < 0 || i >= clientes_.size()) {
        EdtCdCliente->clear();
        esquecerCliente();
        return;
    }
    // Set before calcularLista, which takes the customer from this box and not from the selection.
    EdtCdCliente->setText(QString::number(clientes_.at(i).codigo));
    zerarTotais();
    mostrarDetalhes(clientes_.at(i));
    calcularLista();
}

void TFrmCreditoCliente::EdtCdClienteExit() {
    const QString texto = EdtCdCliente->text().trimmed();
    if (texto.isEmpty()) {
        CmbConsulta->setCurrentIndex(-1);
        esquecerCliente();
        return;
    }
    const TClienteCredito* c = clienteDigitado(texto);
    if (!c) {
        // The list stays whole: another code may be typed at once.
        CmbConsulta->setCurrentIndex(-1);
        esquecerCliente();
        ui::aviso(QStringLiteral("Cliente de código ") + texto + QStringLiteral(" não encontrado."));
        return;
    }
    // The distance from the start of `clientes_` is also the position in the box, as both share
    // one order.
    CmbConsulta->setCurrentIndex(static_cast<int>(c - clientes_.constData()));
    mostrarDetalhes(*c);
    calcularLista();
    zerarTotais();
}

void TFrmCreditoCliente::RgConsultaClick() {
    zerarTotais();
    if (CmbConsulta->currentIndex() >= 0) calcularLista();
}

void TFrmCreditoCliente::mostrarLista(QStandardItemModel* modelo, const TListaCredito& l) {
    // `clear` drops the headings as well as the rows, so they are set again; the columns differ
    // from one option to another. The model owns the items appended to it.
    modelo->clear();
    modelo->setHorizontalHeaderLabels(l.colunas);
    for (const QVariantList& linha : l.linhas) {
        QList<QStandardItem*> itens;
        for (const QVariant& v : linha) itens << new QStandardItem(v.toString());
        modelo->appendRow(itens);
    }
}

void TFrmCreditoCliente::calcularLista(const QString& lancamento) {
    LblCmbConsulta->setText(QStringLiteral("Saldo"));
    const TClienteCredito* c = clienteDigitado(EdtCdCliente->text());
    if (!c) return;
    // Remembered before the query runs, so the period totals can still be asked for this customer
    // when the list fails.
    codigoClienteConsultado = QString::number(c->codigo);
    const auto opcao = static_cast<OpcaoCredito>(RgConsulta->itemIndex());
    ProgressBar1->setValue(40);
    // A failed query leaves no row nor figure of the option, launch or
    // customer listed before; the customer stays chosen for another try.
    const std::optional<TListaCredito> lida = respostaOuTelaVazia(
        [&] { return listarCredito(conexao_, c->codigo, opcao, hoje_, tolerancia_, lancamento); },
        [this] {
            ProgressBar1->setValue(0);
            ADOQryConsulta->removeRows(0, ADOQryConsulta->rowCount());
            for (QLineEdit* e : {EdtValor, EdtConsulta, Edit1}) e->clear();
        });
    if (!lida) return;
    const TListaCredito& l = *lida;
    // Changed only once the list has come back; the plain label set at the top stays for the other
    // options and after a failure.
    if (opcao == OpcaoCredito::LimiteCredito) LblCmbConsulta->setText(QStringLiteral("Saldo + Cheques P"));
    mostrarLista(ADOQryConsulta, l);
    ProgressBar1->setValue(90);
    EdtValor->setText(vMil(l.total));
    EdtConsulta->setText(vMil(c->limite));
    // Only the credit limit option has a difference to show. A limit of 1.000,00 and a total of
    // 1.200,00 leave -200,00, in red; the other options show zero in black.
    const Currency diferenca = opcao == OpcaoCredito::LimiteCredito ? c->limite - l.total : Currency();
    Edit1->setText(vMil(diferenca));
    QPalette p = Edit1->palette();
    p.setColor(QPalette::Text, diferenca < Currency() ? Qt::red : Qt::black);
    Edit1->setPalette(p);
    ProgressBar1->setValue(0);
}

void TFrmCreditoCliente::BitBtn1Click() {
    zerarTotais();
    // Works on the customer last listed, not on a code still being typed.
    if (codigoClienteConsultado.isEmpty()) return;
    TTotaisPeriodo t;
    try {
        ProgressBar1->setValue(20);
        // The bound keeps the index inside MESES even with nothing selected: -1 becomes 0, the 3
        // months.
        t = calcularTotaisPeriodo(conexao_, codigoClienteConsultado.toInt(), MESES[qBound(0, RadioGroup1->itemIndex(), 2)],
                                  hoje_, tolerancia_);
    } catch (const Excecao& e) {
        ProgressBar1->setValue(0);
        ui::erro(e.mensagem());
        return;
    }
    EdtQtdCompras->setText(QString::number(t.quantidadeCompras));
    EdtValorCompras->setText(vMil(t.valorCompras));
    EdtTicketMedio->setText(vMil(t.ticketMedio));
    EdtChCompensar->setText(vMil(t.chequesACompensar));
    EdtChCompensados->setText(vMil(t.chequesCompensados));
    EdtReceber->setText(vMil(t.receber));
    EdtAtraso->setText(vMil(t.atraso));
    EdtRecebimentos->setText(vMil(t.recebimentos));
    ProgressBar1->setValue(0);
}

void TFrmCreditoCliente::localizarLancamento() {
    // A launch is searched among the customer's credits only, so the option moves to credit and
    // its whole list is shown first. Cancelling or leaving the number blank keeps that list; a
    // number lists again, narrowed to the launch.
    RgConsulta->setItemIndex(3);
    RgConsultaClick();
    QString lancamento;
    if (!ui::pedirTexto(QStringLiteral("Pesquisar lançamento"),
                        QStringLiteral("Entre com o número do lançamento para pesquisa!"), lancamento, this))
        return;
    if (lancamento.trimmed().isEmpty()) return;
    calcularLista(lancamento);
}

void TFrmCreditoCliente::listarChequesDaAba() {
    // Zeroed first, so a failed query leaves no total above an empty grid.
    Edit2->setText(QStringLiteral("0,00"));
    const auto status = static_cast<StatusCheque>(qBound(0, RadioGroup2->itemIndex(), 2));
    const std::optional<TListaCredito> l = respostaOuTelaVazia(
        [&] { return listarCheques(conexao_, status, codigoDigitado(Edit3->text()), EdtCPF->text().trimmed()); },
        [this] { ADOQryConsulta1->removeRows(0, ADOQryConsulta1->rowCount()); });
    if (!l) return;
    mostrarLista(ADOQryConsulta1, *l);
    Edit2->setText(vMil(l->total));
}

void TFrmCreditoCliente::EdtCPFExit() {
    // Punctuation is taken out and the box rewritten, because the cheques are compared by digits
    // alone.
    QString t = EdtCPF->text();
    for (const QChar c : {QLatin1Char('.'), QLatin1Char(','), QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('\\')})
        t.remove(c);
    EdtCPF->setText(t);
    // The check digits are worked out again from the first `base` characters and the result must
    // equal the whole text: 9 of 11 for a CPF, 12 of 14 for a CNPJ. An Excecao from the
    // calculation counts as not valid.
    auto valido = [&t](int base) {
        try {
            return calcularDigitosCpfCnpj(t.left(base)) == t;
        } catch (const Excecao&) {
            return false;
        }
    };
    // A wrong document lists nothing: the cheques of the one before stay not
    // under it (with a customer's code the list is his and stays).
    const bool invalido = (t.size() == 11 && !valido(9)) || (t.size() == 14 && !valido(12));
    if (invalido && codigoDigitado(Edit3->text()) == std::nullopt) esquecerCheques(ComboBox1, ADOQryConsulta1, Edit2);
    // The focus returns with the text selected, ready to be typed over, and nothing is listed.
    // Only texts of 11 or 14 characters are checked; an empty box goes on to the listing, where a
    // customer's code may still apply.
    if (t.size() == 11 && !valido(9)) {
        ui::aviso(QStringLiteral("CPF inválido. Redigite ou deixe em branco!"));
        EdtCPF->setFocus();
        EdtCPF->selectAll();
        return;
    }
    if (t.size() == 14 && !valido(12)) {
        ui::aviso(QStringLiteral("CNPJ inválido. Redigite ou deixe em branco!"));
        EdtCPF->setFocus();
        EdtCPF->selectAll();
        return;
    }
    listarChequesDaAba();
}

void TFrmCreditoCliente::Edit3Exit() {
    const QString texto = Edit3->text().trimmed();
    if (texto.isEmpty()) {
        // No customer: the cheques of the document typed, if any.
        esquecerCheques(ComboBox1, ADOQryConsulta1, Edit2);
        if (!EdtCPF->text().trimmed().isEmpty()) listarChequesDaAba();
        return;
    }
    const TClienteCredito* c = clienteDigitado(texto);
    if (!c) {
        // Emptied so that a later listing does not take the unknown code for a customer; the text
        // shown in the message was copied before.
        Edit3->clear();
        esquecerCheques(ComboBox1, ADOQryConsulta1, Edit2);
        ui::aviso(QStringLiteral("Cliente de código ") + texto + QStringLiteral(" não encontrado."));
        return;
    }
    ComboBox1->setCurrentIndex(static_cast<int>(c - clientes_.constData()));
    listarChequesDaAba();
}

void TFrmCreditoCliente::ComboBox1Change() {
    const int i = ComboBox1->currentIndex();
    // The code box is brought into line first, since listarChequesDaAba reads the customer from
    // it.
    if (i >= 0 && i < clientes_.size()) Edit3->setText(QString::number(clientes_.at(i).codigo));
    else Edit3->clear();
    listarChequesDaAba();
}
