/*
 * Lets the operator gather several orders of one customer and load them into the sale screen
 * together. The filter fields feed AtualizaLancto, which queries the orders into pedidos_ and the
 * left grid; MontaItens then shows the items of the current row. ListBox1 holds the collected
 * numbers: they are left out of the next query and are what BtnMdSairClick finally imports.
 * codigoCliente has to be filled in before the listing is refreshed, because both queries read it.
 * Nothing reaches the sale screen's items until the closing button is pressed.
 */
#include "sale/nfe/FrmListaPedidos.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/PerfilInstalacao.h"
#include "platform/ui/CampoData.h"
#include "sale/nfe/FrmDestinatario.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "platform/money/TextoDecimal.h"

#include <QButtonGroup>

#include <algorithm>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

// The constructor does not set this pointer, so whoever creates the form assigns it; the
// destructor resets it.
TFrmListaPedidos* FrmListaPedidos = nullptr;

namespace {

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    // Without this, Enter in the order number field could press one of the dialog's buttons, since
    // QDialog makes its push buttons auto-default.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the controls first and connects them last, so the initial dates and the checked radio
// button trigger no query. The lists stay empty until AtualizaLancto runs, as the customer code is
// not known here.
TFrmListaPedidos::TFrmListaPedidos(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmListaPedidos"));
    setWindowTitle(QStringLiteral("Lista de pedidos do cliente"));
    // CustomizeWindowHint with only the title hint leaves the window without a close button, which
    // steers the operator to the closing button that imports the selection.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(860, 520);
    auto* g = new QGridLayout(this);

    LblCliente = new QLabel(this);
    LblCliente->setObjectName(QStringLiteral("LblCliente"));
    g->addWidget(LblCliente, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Emitidas entre -->"), this), 1, 0);
    DtInicial = new TCampoData(QDate::currentDate(), this);
    DtInicial->setObjectName(QStringLiteral("DtInicial"));
    g->addWidget(DtInicial, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("e"), this), 1, 2);
    Dt_Final = new TCampoData(QDate::currentDate(), this);
    Dt_Final->setObjectName(QStringLiteral("Dt_Final"));
    g->addWidget(Dt_Final, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("N° do Pedido ---->"), this), 2, 0);
    EdtLancamento = new QLineEdit(this);
    EdtLancamento->setObjectName(QStringLiteral("EdtLancamento"));
    EdtLancamento->setToolTip(
        QStringLiteral("Digite o número do pedido ou pressione seta para cima ou para baixo"));
    // The filter sees keys before the edit does, which is what lets the arrows move through the
    // grid and unwanted characters be dropped.
    EdtLancamento->installEventFilter(this);
    g->addWidget(EdtLancamento, 2, 1);
    auto* ordem = new QGroupBox(QStringLiteral("Ordenar por"), this);
    rbLancamento = new QRadioButton(QStringLiteral("&Lançamento"), ordem);
    rbData = new QRadioButton(QStringLiteral("&Data"), ordem);
    rbLancamento->setChecked(true);
    auto* lo = new QHBoxLayout(ordem);
    lo->addWidget(rbLancamento);
    lo->addWidget(rbData);
    g->addWidget(ordem, 2, 2, 1, 2);

    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("PEDIDO"), QStringLiteral("Valor")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(DBGrid1, 3, 0, 1, 2);
    DBGrid2 = new QTableWidget(0, 5, this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                        QStringLiteral("Quantidade"), QStringLiteral("Valor"), QStringLiteral("Total")});
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(DBGrid2, 3, 2, 1, 2);
    LblListados = new QLabel(this);
    LblListados->setObjectName(QStringLiteral("LblListados"));
    g->addWidget(LblListados, 4, 0);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(
        QStringLiteral("Nº dos cupons para impressão da nota fiscal (selecione no máximo 10 cupons)"));
    g->addWidget(ListBox1, 5, 2, 2, 2);

    BtnAdd = botao(this, "BtnAdd", QStringLiteral("&Adicionar"), QStringLiteral("Adiciona os itens a grade a direita"));
    BtnRem = botao(this, "BtnRem", QStringLiteral("&Remover"), QStringLiteral("Remove os itens da grade da direita"));
    BtnMdAnterior = botao(this, "BtnMdAnterior", QStringLiteral("An&terior"), QString());
    BtnMdProximo = botao(this, "BtnMdProximo", QStringLiteral("Pró&ximo"), QString());
    BtnMdSair = botao(this, "BtnMdSair", QStringLiteral("&Concluir / Sair"),
                      QStringLiteral("Fecha este formulário e confirma a seleção de pedidos"));
    g->addWidget(BtnAdd, 5, 0);
    g->addWidget(BtnRem, 5, 1);
    g->addWidget(BtnMdAnterior, 6, 0);
    g->addWidget(BtnMdProximo, 6, 1);
    g->addWidget(BtnMdSair, 7, 3);
    chkAgrupar = new QCheckBox(QStringLiteral("Agrupar os Produtos"), this);
    chkAgrupar->setObjectName(QStringLiteral("chkAgrupar"));
    chkAgrupar->setToolTip(QStringLiteral("Agrupa os produtos na nota fiscal"));
    g->addWidget(chkAgrupar, 7, 0, 1, 2);

    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnRem, &QPushButton::clicked, this, [this] { BtnRemClick(); });
    connect(BtnMdAnterior, &QPushButton::clicked, this, [this] { mover(-1); });
    connect(BtnMdProximo, &QPushButton::clicked, this, [this] { mover(1); });
    connect(BtnMdSair, &QPushButton::clicked, this, [this] { BtnMdSairClick(); });
    connect(chkAgrupar, &QCheckBox::toggled, this, [this](bool) { chkAgruparClick(); });
    // Focus goes back to the number field after a click so that the up and down arrows keep
    // working, as they are handled only there.
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this](int, int) {
        EdtLancamento->setFocus();
        MontaItens();
    });
    auto atualizar = [this] {
        if (!montando_) AtualizaLancto();
    };
    connect(DtInicial, &TCampoData::dateChanged, this, atualizar);
    connect(Dt_Final, &TCampoData::dateChanged, this, atualizar);
    connect(EdtLancamento, &QLineEdit::textChanged, this, atualizar);
    // One radio button is enough: the two exclude each other, so rbLancamento toggles on either
    // choice and a change of order runs a single query.
    connect(rbLancamento, &QRadioButton::toggled, this, atualizar);

    montando_ = true;
    // The toggled signal is already connected, so ticking the box here also sets
    // Principal->agruparPedidos to true. If the profile does not ask for grouping no signal is
    // emitted and that flag keeps its value.
    if (Principal && Principal->perfil.formDestinatario.agruparPedidos) chkAgrupar->setChecked(true);
    montando_ = false;
}

// The comparison keeps the global intact when it already points to another instance.
TFrmListaPedidos::~TFrmListaPedidos() {
    if (FrmListaPedidos == this) FrmListaPedidos = nullptr;
}

// Returning true swallows the key, false lets the edit handle it. Up and down step through the
// orders without leaving the field.
bool TFrmListaPedidos::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo != EdtLancamento || evento->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_Down) {
        mover(1);
        return true;
    }
    if (k->key() == Qt::Key_Up) {
        mover(-1);
        return true;
    }
    QChar tecla = caractereDigitado(*k);
    // Keys that produce no character, and Enter (13), go through unfiltered.
    if (tecla.isNull() || tecla == QChar(13)) return false;
    // The filter works on the character in place: a null character afterwards means it was
    // refused, so the key press is swallowed.
    filtrarTeclaNumero(tecla);
    return tecla.isNull();
}

// Keeps the order in which the numbers were added, which is also the order of the import.
QStringList TFrmListaPedidos::coletados() const {
    QStringList l;
    for (int i = 0; i < ListBox1->count(); ++i) l << ListBox1->item(i)->text();
    return l;
}

// Row r of DBGrid1 must always match pedidos_[r], as the other methods index the list by the
// grid's row; both are therefore refilled together here. When the date check fails, the previous
// listing stays as it was.
void TFrmListaPedidos::AtualizaLancto() {
    if (!TCampoData::conferidas({{DtInicial, QStringLiteral("inicial")}, {Dt_Final, QStringLiteral("final")}})) return;
    FiltroPedidosCliente f;
    bool ok = false;
    f.cliente = codigoCliente.trimmed().toInt(&ok);
    // An empty or non-numeric customer code becomes 0, and the query still runs with it.
    if (!ok) f.cliente = 0;
    f.inicio = DtInicial->date();
    f.fim = Dt_Final->date();
    f.prefixo = EdtLancamento->text().trimmed();
    f.excluidos = coletados();
    f.porData = rbData->isChecked();
    pedidos_ = listarPedidosCliente(DModulo->Conexao, f);
    DBGrid1->setRowCount(static_cast<int>(pedidos_.size()));
    for (int r = 0; r < pedidos_.size(); ++r) {
        DBGrid1->setItem(r, 0, new QTableWidgetItem(pedidos_.at(r).numero));
        DBGrid1->setItem(r, 1, new QTableWidgetItem(decimal::formatarMoeda(pedidos_.at(r).valor)));
    }
    if (!pedidos_.isEmpty()) DBGrid1->setCurrentCell(0, 0);
    LblListados->setText(QStringLiteral("Listados --> ") + QString::number(pedidos_.size()));
    // Called even for an empty result, so that the items of an order no longer listed disappear.
    // Selecting a cell from code does not emit cellClicked, hence the explicit call.
    MontaItens();
}

void TFrmListaPedidos::MontaItens() {
    // Cleared before the row check, so having no current order leaves an empty grid.
    DBGrid2->setRowCount(0);
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= pedidos_.size()) return;
    bool ok = false;
    const int cliente = codigoCliente.trimmed().toInt(&ok);
    const QList<ItemPedidoCliente> itens = itensPedidoCliente(DModulo->Conexao, ok ? cliente : 0, pedidos_.at(r).numero);
    DBGrid2->setRowCount(static_cast<int>(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const ItemPedidoCliente& it = itens.at(i);
        DBGrid2->setItem(i, 0, new QTableWidgetItem(it.codigo));
        DBGrid2->setItem(i, 1, new QTableWidgetItem(it.descricao));
        DBGrid2->setItem(i, 2, new QTableWidgetItem(formatarFloat(it.quantidade, QStringLiteral("#0.000"))));
        DBGrid2->setItem(i, 3, new QTableWidgetItem(decimal::formatarMoeda(it.valor)));
        DBGrid2->setItem(i, 4, new QTableWidgetItem(decimal::formatarMoeda(it.total)));
    }
}

void TFrmListaPedidos::mover(int passo) {
    // Also protects the clamp below, whose upper limit would be -1, under its lower limit of 0.
    if (pedidos_.isEmpty()) return;
    // Stops at both ends instead of wrapping: with 3 orders, row 2 plus 1 gives 3 and is held at
    // 2; with no current row (-1), a step of -1 gives -2 and lands on row 0.
    const int r = std::clamp(DBGrid1->currentRow() + passo, 0, static_cast<int>(pedidos_.size()) - 1);
    DBGrid1->setCurrentCell(r, 0);
    MontaItens();
}

void TFrmListaPedidos::BtnAddClick() {
    const int r = DBGrid1->currentRow();
    if (pedidos_.isEmpty() || r < 0 || r >= pedidos_.size()) return;
    // The number has to be in ListBox1 before the refresh, which reads the collected numbers to
    // exclude them from the listing.
    ListBox1->addItem(pedidos_.at(r).numero);
    AtualizaLancto();
}

void TFrmListaPedidos::BtnRemClick() {
    const int r = ListBox1->currentRow();
    // A list can have a current item that is not selected; removal requires both.
    if (r < 0 || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected()) return;
    // takeItem hands ownership to the caller, so the item must be deleted here. The refresh then
    // no longer excludes its number.
    delete ListBox1->takeItem(r);
    AtualizaLancto();
}

void TFrmListaPedidos::chkAgruparClick() {
    if (Principal) Principal->agruparPedidos = chkAgrupar->isChecked();
}

// With nothing collected the form just closes and the NF-e tab keeps its data.
void TFrmListaPedidos::BtnMdSairClick() {
    const QStringList numeros = coletados();
    if (numeros.isEmpty()) {
        accept();
        return;
    }
    // Runs once, ahead of the loop: the collected orders replace what was on the tab, and clearing
    // inside the loop would discard the orders already loaded.
    if (FrmDestinatario) FrmDestinatario->cancelarDadosAnteriores();
    bool ok = false;
    const int cliente = codigoCliente.trimmed().toInt(&ok);
    // An order the sale screen refuses (with its own message) does not stop
    // the following ones.
    for (const QString& n : numeros) Principal->carregarPedidoCupomFiscalSelecionado(n, 1, QString(), ok ? cliente : 0);
    accept();
}
