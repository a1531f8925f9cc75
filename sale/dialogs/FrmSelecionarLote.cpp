/*
 * Builds the dialog that splits an item's quantity over batches, and carries what the operator
 * types to the TSelecaoLote object that decides on it. The constructor creates that object from
 * fields that are still empty; preencherItem fills them and builds it again, and montarGridLotes
 * or definirLotes then supplies the batch entries. Adding and removing follow one path: the
 * handler passes the input to the rules, stops when they refuse, and otherwise copies difference
 * and status to the fields and redraws combo and grid. Confirming sets podeFechar_, the flag that
 * closeEvent and reject() consult before letting the window go.
 */
#include "sale/dialogs/FrmSelecionarLote.h"

#include "core/Funcoes.h"
#include "core/Objetos.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "fiscal/item/RegrasItem.h"
#include "sale/items/NumeroDigitado.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Read-only and without focus, so Tab passes over these fields and the cursor stays with the
// inputs. The parent owns the field.
QLineEdit* campoSomenteLeitura(QWidget* pai, const char* nome) {
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// The order here fixes the grid's columns: mostrarSelecao fills its cells in this same order, and
// the size of the list is the grid's column count.
const QStringList TITULOS_LOTES{QStringLiteral("Indice"), QStringLiteral("Lote"), QStringLiteral("Fabricação"),
                                QStringLiteral("Validade"), QStringLiteral("Quantidade")};

} // namespace

namespace {

// The batch quantity as its field shows it once left: with the places of
// the till's quantities, rounded on the digits typed with halves away from
// zero (2,675 at two places is 2,68, as the item's own quantity is; never
// the double nearest it, 2,67499…); blank, negative or no number is 0.
QString quantidadeDoLoteNaSaida(const QString& digitado, int casasDoCaixa) {
    // The number of places comes from counting what follows the mask's point: "0.000" has its
    // point at 1 and a size of 5, so 5 - 1 - 1 = 3. A mask without a point means whole quantities.
    const QString mascara = mascaraQuantidade(casasDoCaixa);
    const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
    const int casas = ponto < 0 ? 0 : static_cast<int>(mascara.size() - ponto - 1);
    const QString t = digitado.trimmed();
    bool ok = false;
    const double valor = textoParaFloat(t, &ok);
    if (t.isEmpty() || !ok || valor <= 0) return formatarFloat(0, mascara);
    // Rounding works on the digits as text. The double is formatted at the end when either step
    // gives no text back.
    if (const std::optional<QString> escrito = decimal::semMarcasBrasileiras(t))
        if (const std::optional<QString> arredondado = decimal::arredondarTexto(*escrito, casas)) return *arredondado;
    return formatarFloat(valor, mascara);
}

} // namespace

// The widgets come first because prepararSelecao reads the quantity, the price and the tick box
// from them. The selection exists from here on, which definirLotes and the click handlers rely on,
// as they use it without a null check.
TFrmSelecionarLote::TFrmSelecionarLote(TItemNF* item, const TContextoLote& contexto, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), item_(item) {
    setObjectName(QStringLiteral("FrmSelecionarLote"));
    setWindowTitle(QStringLiteral("Seleção de lote(s) do produto"));
    setModal(true);

    // Item data.
    auto* grupoItem = new QGroupBox(QStringLiteral("Dados do Item"), this);
    auto* formItem = new QFormLayout(grupoItem);
    edtNumeroItem = campoSomenteLeitura(grupoItem, "edtNumeroItem");
    edtCodigoItem = campoSomenteLeitura(grupoItem, "edtCodigoItem");
    edtDescricaoItem = campoSomenteLeitura(grupoItem, "edtDescricaoItem");
    edtUnidadeItem = campoSomenteLeitura(grupoItem, "edtUnidadeItem");
    edtQuantidadeItem = campoSomenteLeitura(grupoItem, "edtQuantidadeItem");
    edtPrecoItem = campoSomenteLeitura(grupoItem, "edtPrecoItem");
    edtPrecoTotalItem = campoSomenteLeitura(grupoItem, "edtPrecoTotalItem");
    formItem->addRow(QStringLiteral("Número do item"), edtNumeroItem);
    formItem->addRow(QStringLiteral("Código"), edtCodigoItem);
    formItem->addRow(QStringLiteral("Descrição"), edtDescricaoItem);
    formItem->addRow(QStringLiteral("Unidade"), edtUnidadeItem);
    formItem->addRow(QStringLiteral("Quantidade"), edtQuantidadeItem);
    formItem->addRow(QStringLiteral("Preço unitário"), edtPrecoItem);
    formItem->addRow(QStringLiteral("Preço total"), edtPrecoTotalItem);

    // Batch choice.
    auto* grupoLote = new QGroupBox(QStringLiteral("Selecionar Lote"), this);
    lblCabecalhoLote = new QLabel(QStringLiteral("Lote  | Fabricação  | Validade     | Estoque |"), grupoLote);
    cbxLote = new QComboBox(grupoLote);
    cbxLote->setObjectName(QStringLiteral("cbxLote"));
    cbxLote->setToolTip(QStringLiteral("Selecione o lote"));
    EdtQtdLote = new QLineEdit(QStringLiteral("0,00"), grupoLote);
    EdtQtdLote->setObjectName(QStringLiteral("EdtQtdLote"));
    EdtQtdLote->setToolTip(QStringLiteral("Digite a quantidade do produto deste lote"));
    instalarFiltroTecla(EdtQtdLote, filtrarTeclaDecimal);
    // Brings the field's FocusOut to eventFilter, which rewrites the quantity when the cursor
    // leaves.
    EdtQtdLote->installEventFilter(this);
    Edtdiferenca = campoSomenteLeitura(grupoLote, "Edtdiferenca");
    Edtdiferenca->setToolTip(
        QStringLiteral("Diferença entre a quantidade do item e a quantidade selecionada dos lotes"));
    Label10 = new QLabel(QStringLiteral("Falta digitar"), grupoLote);
    Label10->setObjectName(QStringLiteral("Label10"));
    // Row 0 carries the titles, since the real headers are hidden, and row 1 is the first free
    // line. Batch lines therefore count from 1 in the grid.
    SgLoteValidade = new QTableWidget(2, TITULOS_LOTES.size(), grupoLote);
    SgLoteValidade->setObjectName(QStringLiteral("SgLoteValidade"));
    SgLoteValidade->horizontalHeader()->hide();
    SgLoteValidade->verticalHeader()->hide();
    SgLoteValidade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnAdicionar = new QPushButton(QStringLiteral("[F5] Adicionar Lote"), grupoLote);
    btnExcluir = new QPushButton(QStringLiteral("[F3] Excluir Lote"), grupoLote);
    btnConfirmar = new QPushButton(QStringLiteral("[F2] Confirmar"), grupoLote);
    // Without focus, a click on a button leaves the cursor in EdtQtdLote, so no FocusOut rewrites
    // the quantity first and the handler passes on the text as typed. Without autoDefault, Enter
    // in a field does not press one of them.
    for (QPushButton* botao : {btnAdicionar, btnExcluir, btnConfirmar}) {
        botao->setAutoDefault(false);
        botao->setFocusPolicy(Qt::NoFocus);
    }
    ckbValidarQuantidade = new QCheckBox(QStringLiteral("Validar a quantidade digitada"), grupoLote);
    ckbValidarQuantidade->setObjectName(QStringLiteral("ckbValidarQuantidade"));
    ckbValidarQuantidade->setToolTip(QStringLiteral("Validar a quantidade digitada com o estoque"));

    auto* gradeLote = new QGridLayout(grupoLote);
    gradeLote->addWidget(lblCabecalhoLote, 0, 0, 1, 3);
    gradeLote->addWidget(cbxLote, 1, 0);
    gradeLote->addWidget(EdtQtdLote, 1, 1);
    gradeLote->addWidget(Edtdiferenca, 1, 2);
    gradeLote->addWidget(Label10, 2, 2);
    gradeLote->addWidget(SgLoteValidade, 3, 0, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnExcluir);
    botoes->addWidget(btnConfirmar);
    gradeLote->addLayout(botoes, 4, 0, 1, 3);
    gradeLote->addWidget(ckbValidarQuantidade, 5, 0, 1, 3);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(grupoItem);
    coluna->addWidget(grupoLote);

    // The popup menu of the form and its controls, with the three keys.
    struct Acao {
        const char* texto;
        Qt::Key tecla;
        void (TFrmSelecionarLote::*metodo)();
    };
    // Each action serves twice: its key works anywhere in the window, and the dialog's context
    // menu lists it. Keys and buttons lead to the same three methods.
    for (const Acao& a : {Acao{"Confirmar", Qt::Key_F2, &TFrmSelecionarLote::btnConfirmarClick},
                          Acao{"Excluir lote", Qt::Key_F3, &TFrmSelecionarLote::btnExcluirClick},
                          Acao{"Adicionar lote", Qt::Key_F5, &TFrmSelecionarLote::btnAdicionarClick}}) {
        auto* acao = new QAction(QString::fromUtf8(a.texto), this);
        acao->setShortcut(QKeySequence(a.tecla));
        acao->setShortcutContext(Qt::WindowShortcut);
        connect(acao, &QAction::triggered, this, a.metodo);
        addAction(acao);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(btnAdicionar, &QPushButton::clicked, this, &TFrmSelecionarLote::btnAdicionarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFrmSelecionarLote::btnExcluirClick);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmSelecionarLote::btnConfirmarClick);
    // The guard is needed because the setChecked below can fire this signal while selecao_ is
    // still null. The tick is not lost then: prepararSelecao reads the box itself.
    connect(ckbValidarQuantidade, &QCheckBox::toggled, this, [this](bool marcado) {
        if (selecao_) selecao_->validarQuantidade = marcado;
    });

    ckbValidarQuantidade->setChecked(lotes::validarQuantidadeAoAbrir(contexto));
    prepararSelecao();
    mostrarSelecao();
}

TFrmSelecionarLote::~TFrmSelecionarLote() = default;

// Builds the rules anew for the quantity and price now in the fields, so those must be filled
// before the call. The batch entries are taken from the old object before it is replaced and
// handed to the new one; the lines already added are not copied over.
void TFrmSelecionarLote::prepararSelecao() {
    const QStringList entradas = selecao_ ? selecao_->entradas() : QStringList();
    selecao_ = std::make_unique<TSelecaoLote>(item_, lotes::lerQuantidade(edtQuantidadeItem->text()),
                                              Currency::deDouble(lotes::lerQuantidade(edtPrecoItem->text())));
    selecao_->validarQuantidade = ckbValidarQuantidade->isChecked();
    selecao_->definirLotes(entradas);
}

void TFrmSelecionarLote::preencherItem(const QString& numero, const QString& codigo, const QString& descricao,
                                       const QString& unidade, const QString& quantidade,
                                       const QString& precoUnitario) {
    edtNumeroItem->setText(numero);
    edtCodigoItem->setText(codigo);
    edtDescricaoItem->setText(descricao);
    edtUnidadeItem->setText(unidade);
    edtQuantidadeItem->setText(quantidade);
    EdtQtdLote->setText(quantidade);
    Edtdiferenca->setText(quantidade);
    edtPrecoItem->setText(precoUnitario);
    // The sale line's value (the exact product rounded once to the cent), as
    // the grid and the receipt show it.
    const std::optional<Currency> preco = decimal::moedaDigitada(precoUnitario);
    // A price that cannot be read as money makes the total a default Currency instead of stopping
    // the filling.
    edtPrecoTotalItem->setText(
        decimal::formatarMoeda(preco ? decimal::valorDaLinha(lotes::lerQuantidade(quantidade), *preco) : Currency()));
    // Has to come last, because it reads the quantity and the price back from the fields set
    // above.
    prepararSelecao();
}

// Turns each batch of the product into its list text and leaves the rest to definirLotes, so both
// ways of filling end in the same state. A product without batches gives an empty combo.
void TFrmSelecionarLote::montarGridLotes(db::Conexao& conexao, const QString& codigoProduto,
                                         const TContextoLote& contexto) {
    QStringList entradas;
    for (const lotes::TLoteDisponivel& lote : lotes::lotesDoProduto(conexao, codigoProduto, contexto))
        entradas << lote.textoDaLista();
    definirLotes(entradas);
}

// The rules and the combo receive the same list in the same order.
void TFrmSelecionarLote::definirLotes(const QStringList& entradas) {
    selecao_->definirLotes(entradas);
    cbxLote->clear();
    cbxLote->addItems(entradas);
    // Filling an empty combo selects its first entry. Taking the selection away makes the operator
    // choose, and until then the handlers pass an empty text as the batch.
    cbxLote->setCurrentIndex(-1);
    // The grid starts over with its titles and one free row; the difference
    // stays as filled until the first change.
    SgLoteValidade->setRowCount(2);
    for (int c = 0; c < SgLoteValidade->columnCount(); ++c) {
        SgLoteValidade->setItem(0, c, new QTableWidgetItem(TITULOS_LOTES.at(c)));
        SgLoteValidade->setItem(1, c, new QTableWidgetItem(QString()));
    }
}

void TFrmSelecionarLote::mostrarSelecao() {
    const QStringList& entradas = selecao_->entradas();
    // Remembered before the combo is touched, because clear() loses it. With entry 2 chosen and
    // two entries left, 2 < 2 fails and nothing stays selected.
    const int escolhida = cbxLote->currentIndex();
    if (cbxLote->count() != entradas.size()) {
        cbxLote->clear();
        cbxLote->addItems(entradas);
        cbxLote->setCurrentIndex(escolhida < entradas.size() ? escolhida : -1);
    } else {
        // With the same number of entries the texts are replaced in place, which keeps the
        // operator's choice while the entries change.
        for (int i = 0; i < entradas.size(); ++i) cbxLote->setItemText(i, entradas.at(i));
    }

    const auto& linhas = selecao_->linhas();
    // One row per line plus the titles: two lines make three rows, and an empty selection leaves
    // the titles alone. Line i of the rules goes to row i + 1.
    SgLoteValidade->setRowCount(static_cast<int>(linhas.size()) + 1);
    for (int c = 0; c < SgLoteValidade->columnCount(); ++c)
        SgLoteValidade->setItem(0, c, new QTableWidgetItem(TITULOS_LOTES.at(c)));
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const TSelecaoLote::Linha& l = linhas[i];
        // Must keep the order of TITULOS_LOTES and have as many cells as the loop below counts.
        const QString celulas[] = {l.indice, l.lote, l.fabricacao, l.validade, l.quantidade};
        for (int c = 0; c < 5; ++c) SgLoteValidade->setItem(static_cast<int>(i) + 1, c, new QTableWidgetItem(celulas[c]));
    }
}

// A refusal returns before anything is touched, so batch and quantity stay for correction. After a
// success the choice is cleared before mostrarSelecao, which would otherwise carry the old index
// over to the new list.
void TFrmSelecionarLote::btnAdicionarClick() {
    const QString texto = cbxLote->currentIndex() >= 0 ? cbxLote->currentText() : QString();
    if (!selecao_->adicionarLote(texto, EdtQtdLote->text())) return;
    Edtdiferenca->setText(formatarFloat(selecao_->diferenca(), QStringLiteral("0.000")));
    Label10->setText(selecao_->situacao());
    cbxLote->setCurrentIndex(-1);
    EdtQtdLote->setText(QStringLiteral("0,00"));
    mostrarSelecao();
}

void TFrmSelecionarLote::btnExcluirClick() {
    // An answer that is not a line's number is told and asked again.
    const std::optional<int> linha =
        perguntarNumero(QStringLiteral("Cancelamento de item"), QStringLiteral("Digite o número do item a ser cancelado"),
                        QStringLiteral("um número de item"), this);
    // Without an answer nothing is removed and the fields keep their contents.
    if (!linha) return;
    // The rules decide whether the number names a line. When they refuse, difference, status and
    // grid stay as they were.
    if (!selecao_->excluirLote(*linha)) return;
    Edtdiferenca->setText(formatarFloat(selecao_->diferenca(), QStringLiteral("0.000")));
    Label10->setText(selecao_->situacao());
    cbxLote->setCurrentIndex(-1);
    EdtQtdLote->setText(QStringLiteral("0,00"));
    mostrarSelecao();
}

// The batch and quantity still in the input fields go along, so the rules judge them together with
// the lines already added. If they refuse, the dialog stays open. podeFechar_ is set before
// accept(), and nothing else sets it.
void TFrmSelecionarLote::btnConfirmarClick() {
    const QString texto = cbxLote->currentIndex() >= 0 ? cbxLote->currentText() : QString();
    if (!selecao_->confirmar(texto, EdtQtdLote->text())) return;
    podeFechar_ = true;
    accept();
}

// Ignoring the event keeps the window open when the system asks it to close, as Alt+F4 does. Once
// podeFechar_ is set the base handler runs, and the reject() it may call passes too.
void TFrmSelecionarLote::closeEvent(QCloseEvent* evento) {
    if (podeFechar_)
        QDialog::closeEvent(evento);
    else
        evento->ignore();
}

// No Esc: the form closes only by confirming.
void TFrmSelecionarLote::reject() {
    if (podeFechar_) QDialog::reject();
}

// Rewrites the quantity as the cursor leaves, with the till's decimal places, or 2 when there is
// no Principal. The event still goes on to the base class, so the field completes its own focus
// handling.
bool TFrmSelecionarLote::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == EdtQtdLote && evento->type() == QEvent::FocusOut) {
        EdtQtdLote->setText(quantidadeDoLoteNaSaida(EdtQtdLote->text(), Principal ? Principal->vCasasQtd : 2));
    }
    return QDialog::eventFilter(objeto, evento);
}
