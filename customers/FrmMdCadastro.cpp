/*
 * Builds the base registration window (list, data and report tabs over one row of buttons) and
 * turns clicks, keys and tab changes into events of the screen's state. An event that concerns the
 * buttons takes three steps: lerBotoes copies the panel into estado, one method of estado applies
 * its rule, and aplicarBotoes copies the result back. Clicks enter through clicar and tab changes
 * through abaMudou, and both show an exception as a message instead of letting it reach Qt.
 * Navigation leaves estado alone and only moves the grid's current row, which the delegate paints.
 */
#include "customers/FrmMdCadastro.h"
#include "platform/Excecao.h"

#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid's rows: the current one sky blue and bold; the text colour of each
// row as the form says.
class DelegadoLinhas : public QStyledItemDelegate {
public:
    // The form is also the QObject parent: a view does not own its delegate, so this is what
    // deletes it, and form_ stays valid as long as the delegate lives.
    explicit DelegadoLinhas(TFrmMdCadastro* form) : QStyledItemDelegate(form), form_(form) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const QColor cor = form_->corDoTextoDaLinha(indice.row());
        // An invalid colour means the form has no wish for this row, and the palette's own text
        // colour stays.
        if (cor.isValid()) opcao->palette.setColor(QPalette::Text, cor);
        // linhaAtual() answers 0 when the grid has rows but no current index, so the first row is
        // painted as current even before the user picks one.
        const bool atual = indice.row() == form_->linhaAtual();
        if (atual || (opcao->state & QStyle::State_Selected)) {
            opcao->backgroundBrush = QColor(166, 202, 240);
            opcao->font.setBold(true);
            // With the selected flag left on, the style would paint its own highlight and
            // highlighted text colour over the blue background and the row's colour.
            opcao->state &= ~QStyle::State_Selected;
        }
    }

private:
    TFrmMdCadastro* form_;
};

QPushButton* botao(QWidget* pai, QBoxLayout* linha, const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    // Buttons in a QDialog are auto-default, so without this Enter in the filter edit could press
    // one of them.
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(p);
    linha->addWidget(b);
    return b;
}

} // namespace

TFrmMdCadastro::TFrmMdCadastro(QWidget* pai) : QDialog(pai) {
    setWindowTitle(QStringLiteral("Modelo"));
    // Naming the hints one by one leaves the title bar with the system menu and the close button
    // only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* principal = new QVBoxLayout(this);

    PgCtrolMdCadastro = new QTabWidget(this);
    PgCtrolMdCadastro->setObjectName(QStringLiteral("PgCtrolMdCadastro"));
    TBSheetMdCadastroConsulta = new QWidget;
    TBSheetMdCadastroConsulta->setObjectName(QStringLiteral("TBSheetMdCadastroConsulta"));
    TBSheetMdCadastroDados = new QWidget;
    TBSheetMdCadastroDados->setObjectName(QStringLiteral("TBSheetMdCadastroDados"));
    TBSheetMdCdRelatorio = new QWidget;
    TBSheetMdCdRelatorio->setObjectName(QStringLiteral("TBSheetMdCdRelatorio"));
    PgCtrolMdCadastro->addTab(TBSheetMdCadastroConsulta, QStringLiteral("Consulta em &Lista"));
    PgCtrolMdCadastro->addTab(TBSheetMdCadastroDados, QStringLiteral("&Dados"));
    PgCtrolMdCadastro->addTab(TBSheetMdCdRelatorio, QStringLiteral("Imprime Dad&os"));
    principal->addWidget(PgCtrolMdCadastro, 1);

    // The list tab: grid and filter panel.
    auto* lista = new QVBoxLayout(TBSheetMdCadastroConsulta);
    DBGrid1 = new QTableView(TBSheetMdCadastroConsulta);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Resultado da pesquisa"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette pg = DBGrid1->palette();
    pg.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    DBGrid1->setPalette(pg);
    ADOQryConsulta = new QStandardItemModel(this);
    DBGrid1->setModel(ADOQryConsulta);
    DBGrid1->setItemDelegate(new DelegadoLinhas(this));
    // The row height follows the font: a font 15 pixels high gives rows of 21.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    lista->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });

    PnlMdConsulta = new QFrame(TBSheetMdCadastroConsulta);
    PnlMdConsulta->setObjectName(QStringLiteral("PnlMdConsulta"));
    auto* filtro = new QHBoxLayout(PnlMdConsulta);
    LblCmbConsulta = new QLabel(QStringLiteral("Filtrar Por:"), PnlMdConsulta);
    CmbConsulta = new QComboBox(PnlMdConsulta);
    CmbConsulta->setObjectName(QStringLiteral("CmbConsulta"));
    CmbConsulta->setToolTip(QStringLiteral("Gostaria de filtrar por"));
    LblMdConsulta = new QLabel(QStringLiteral("Texto Para Filtro"), PnlMdConsulta);
    EdtConsulta = new QLineEdit(PnlMdConsulta);
    EdtConsulta->setObjectName(QStringLiteral("EdtConsulta"));
    EdtConsulta->setToolTip(QStringLiteral("Digite aqui o texto para filtro"));
    EdtConsulta->setMaxLength(35);
    // Lets eventFilter see the arrow keys before the edit does, so they move the grid's row while
    // the focus stays in the filter text.
    EdtConsulta->installEventFilter(this);
    filtro->addWidget(LblCmbConsulta);
    filtro->addWidget(CmbConsulta);
    filtro->addWidget(LblMdConsulta);
    filtro->addWidget(EdtConsulta, 1);
    lista->addWidget(PnlMdConsulta);
    // activated is emitted only when the user chooses an item, so filling the combo or setting its
    // index by code does not move the focus.
    connect(CmbConsulta, &QComboBox::activated, this, [this] { CmbConsultaClick(); });

    // The button panel.
    PnlMoBotoes = new QFrame(this);
    PnlMoBotoes->setObjectName(QStringLiteral("PnlMoBotoes"));
    auto* linha = new QHBoxLayout(PnlMoBotoes);
    BtnMdNovo = botao(PnlMoBotoes, linha, "BtnMdNovo", QStringLiteral("&Novo"), QStringLiteral("Inclui novo"));
    BtnMdSalvar = botao(PnlMoBotoes, linha, "BtnMdSalvar", QStringLiteral("&Salvar"), QStringLiteral("Salva dados"));
    BtnMdAlterar = botao(PnlMoBotoes, linha, "BtnMdAlterar", QStringLiteral("&Alterar"), QStringLiteral("Altera dados"));
    BtnMdExcluir = botao(PnlMoBotoes, linha, "BtnMdExcluir", QStringLiteral("&Excluir"), QStringLiteral("Exclui dados"));
    BtnMdPrimeiro =
        botao(PnlMoBotoes, linha, "BtnMdPrimeiro", QStringLiteral("&Primeiro"), QStringLiteral("Primeiro registro"));
    BtnMdProximo =
        botao(PnlMoBotoes, linha, "BtnMdProximo", QStringLiteral("Pró&ximo"), QStringLiteral("Próximo registro"));
    BtnMdAnterior =
        botao(PnlMoBotoes, linha, "BtnMdAnterior", QStringLiteral("An&terior"), QStringLiteral("Registro anterior"));
    BtnMdUltimo = botao(PnlMoBotoes, linha, "BtnMdUltimo", QStringLiteral("Últi&mo"), QStringLiteral("Último registro"));
    BtnMdImprimir = botao(PnlMoBotoes, linha, "BtnMdImprimir", QStringLiteral("&Imprimir"),
                          QStringLiteral("Impressão de relatório"));
    BtnMdSair = botao(PnlMoBotoes, linha, "BtnMdSair", QStringLiteral("Sai&r"), QStringLiteral("Fecha este formulário"));
    BtnMdCancelar =
        botao(PnlMoBotoes, linha, "BtnMdCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancela as alterações"));
    principal->addWidget(PnlMoBotoes);

    // One connection per button, all through clicar, so the enabled check and the error message
    // are the same for each of them.
    for (QPushButton* b : {BtnMdNovo, BtnMdSalvar, BtnMdAlterar, BtnMdExcluir, BtnMdPrimeiro, BtnMdProximo,
                           BtnMdAnterior, BtnMdUltimo, BtnMdImprimir, BtnMdSair, BtnMdCancelar})
        connect(b, &QPushButton::clicked, this, [this, b] { clicar(b); });

    PopupMenu1 = new QMenu(this);
    Help1 = PopupMenu1->addAction(QStringLiteral("Ajuda..."));
    Help1->setShortcut(QKeySequence(Qt::Key_F1));
    Help1->setShortcutContext(Qt::WindowShortcut);
    // The menu alone would not make F1 work: a shortcut is active only for an action added to a
    // widget of the window.
    addAction(Help1);
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });

    // Connected last: adding the first tab already changes the current index, and abaMudou must
    // not run on a half-built form.
    connect(PgCtrolMdCadastro, &QTabWidget::currentChanged, this, &TFrmMdCadastro::abaMudou);
}

TFrmMdCadastro::~TFrmMdCadastro() = default;

void TFrmMdCadastro::Help1Click() {
    // No help file is installed with this program.
    ui::mostrar({QStringLiteral("Rotina não disponível nesta versão."), QStringLiteral("Aviso"), ui::Icone::Informacao,
                 ui::Botoes::Ok, ui::Resposta::Ok});
}

void TFrmMdCadastro::clicar(QPushButton* b) {
    // Esc also arrives here without a real click. isVisible is false as well while the form itself
    // is hidden, so a call before it is shown does nothing.
    if (!b->isEnabled() || !b->isVisible()) return;
    // A failure no handler told (the server out of reach while it reads):
    // told here, never thrown out of the click through Qt's event loop.
    try {
        clicarSemGuarda(b);
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
}

// Runs the button's handler and then, for delete and cancel, ends the dialog if the form asked for
// it. An exception from the handler skips that ending, so the form stays open with its data.
void TFrmMdCadastro::clicarSemGuarda(QPushButton* b) {
    if (b == BtnMdNovo) BtnMdNovoClick();
    else if (b == BtnMdSalvar) BtnMdSalvarClick();
    else if (b == BtnMdAlterar) BtnMdAlterarClick();
    else if (b == BtnMdExcluir) BtnMdExcluirClick();
    else if (b == BtnMdPrimeiro) BtnMdPrimeiroClick();
    else if (b == BtnMdProximo) BtnMdProximoClick();
    else if (b == BtnMdAnterior) BtnMdAnteriorClick();
    else if (b == BtnMdUltimo) BtnMdUltimoClick();
    else if (b == BtnMdImprimir) BtnMdImprimirClick();
    else if (b == BtnMdSair) BtnMdSairClick();
    else if (b == BtnMdCancelar) BtnMdCancelarClick();
    // The modal result of the two buttons that carry one.
    if ((b == BtnMdExcluir && excluirEncerra) || (b == BtnMdCancelar && cancelarEncerra)) {
        // Checked after the handler, which may itself have closed the form; done is called only
        // while it is still open and modal.
        if (isModal() && isVisible()) done(QDialog::Rejected);
    }
}

// Copies the ten flags onto the panel. BtnMdSair has no flag, so the way out is never switched off
// here.
void TFrmMdCadastro::aplicarBotoes() {
    const BotoesCadastro& b = estado.botoes;
    BtnMdNovo->setEnabled(b.novo);
    BtnMdSalvar->setEnabled(b.salvar);
    BtnMdAlterar->setEnabled(b.alterar);
    BtnMdExcluir->setEnabled(b.excluir);
    BtnMdPrimeiro->setEnabled(b.primeiro);
    BtnMdProximo->setEnabled(b.proximo);
    BtnMdAnterior->setEnabled(b.anterior);
    BtnMdUltimo->setEnabled(b.ultimo);
    BtnMdImprimir->setEnabled(b.imprimir);
    BtnMdCancelar->setEnabled(b.cancelar);
}

namespace {
// Reads the panel into the state's buttons, so an event changes only what
// its rule names.
void lerBotoes(TFrmMdCadastro* f) {
    // isEnabled gives the effective state: if the panel or the form is disabled, its buttons read
    // as off.
    BotoesCadastro& b = f->estado.botoes;
    b.novo = f->BtnMdNovo->isEnabled();
    b.salvar = f->BtnMdSalvar->isEnabled();
    b.alterar = f->BtnMdAlterar->isEnabled();
    b.excluir = f->BtnMdExcluir->isEnabled();
    b.primeiro = f->BtnMdPrimeiro->isEnabled();
    b.proximo = f->BtnMdProximo->isEnabled();
    b.anterior = f->BtnMdAnterior->isEnabled();
    b.ultimo = f->BtnMdUltimo->isEnabled();
    b.imprimir = f->BtnMdImprimir->isEnabled();
    b.cancelar = f->BtnMdCancelar->isEnabled();
}
} // namespace

void TFrmMdCadastro::TrataBotoesPadrao(Tstatus s) {
    lerBotoes(this);
    estado.TrataBotoesPadrao(s);
    aplicarBotoes();
}

void TFrmMdCadastro::BtnMdNovoClick() {
    lerBotoes(this);
    estado.novo();
    aplicarBotoes();
}

// Changes only the state and the buttons; the fields of the data tab are not touched here.
void TFrmMdCadastro::BtnMdAlterarClick() {
    lerBotoes(this);
    estado.alterar();
    aplicarBotoes();
}

void TFrmMdCadastro::BtnMdCancelarClick() {
    lerBotoes(this);
    estado.cancelar();
    aplicarBotoes();
}

// Status is left as it is, so after this step a new record still counts as Novo and a changed one
// as Alterar.
void TFrmMdCadastro::BtnMdSalvarClick() {
    lerBotoes(this);
    estado.salvarOuExcluir();
    aplicarBotoes();
}

void TFrmMdCadastro::BtnMdExcluirClick() {
    lerBotoes(this);
    estado.salvarOuExcluir();
    aplicarBotoes();
}

int TFrmMdCadastro::quantidadeDeLinhas() const { return ADOQryConsulta->rowCount(); }

// Answers -1 for an empty grid and 0 when there are rows but none is current, so callers must test
// for -1 before using it as an index.
int TFrmMdCadastro::linhaAtual() const {
    if (ADOQryConsulta->rowCount() == 0) return -1;
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TFrmMdCadastro::irParaLinha(int linha) {
    const int n = ADOQryConsulta->rowCount();
    // Must come before the clamp: with n = 0 the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (n == 0) return;
    // Keeps a step past either end on the grid: with 5 rows, 5 becomes 4 and -1 becomes 0.
    linha = std::clamp(linha, 0, n - 1);
    // Stays in the column the user was in; without a current index the column is -1 and becomes 0.
    const int coluna = std::max(0, DBGrid1->currentIndex().column());
    DBGrid1->setCurrentIndex(ADOQryConsulta->index(linha, coluna));
    // Repaints the whole grid, because the delegate decides by linhaAtual() and both the row left
    // and the row entered change their look.
    DBGrid1->viewport()->update();
}

void TFrmMdCadastro::BtnMdPrimeiroClick() { irParaLinha(0); }
// On the last row the clamp in irParaLinha keeps the position. With no current row yet,
// linhaAtual() counts as 0 and this goes to row 1.
void TFrmMdCadastro::BtnMdProximoClick() { irParaLinha(linhaAtual() + 1); }
void TFrmMdCadastro::BtnMdAnteriorClick() { irParaLinha(linhaAtual() - 1); }
void TFrmMdCadastro::BtnMdUltimoClick() { irParaLinha(quantidadeDeLinhas() - 1); }
void TFrmMdCadastro::BtnMdSairClick() { close(); }

// Changes tab without the events of a user's change: setCurrentWidget emits currentChanged before
// it returns, and the flag makes abaMudou leave at once. State and buttons stay as they were, so
// the caller sets them itself.
void TFrmMdCadastro::mostrarAba(QWidget* aba) {
    trocaPorCodigo_ = true;
    PgCtrolMdCadastro->setCurrentWidget(aba);
    trocaPorCodigo_ = false;
}

// Runs a user's change of tab in a fixed order: focus, change handler, entry handler of the tab.
// The entry handler has the last word on the buttons: going to the report tab,
// PgCtrolMdCadastroChange first sets those of the current state, then the entry leaves only print
// on.
void TFrmMdCadastro::abaMudou(int) {
    if (trocaPorCodigo_) return;
    // Stays set until the entry handler is done, since TBSheetMdCdRelatorioEnter acts only while
    // it is true.
    trocandoAba_ = true;
    try {
        PgCtrolMdCadastro->currentWidget()->setFocus();
        PgCtrolMdCadastroChange();
        // Read again after the change handler, which may have moved to another tab; the entry
        // handler must match the tab now shown.
        QWidget* aba = PgCtrolMdCadastro->currentWidget();
        if (aba == TBSheetMdCadastroConsulta) TBSheetMdCadastroConsultaEnter();
        else if (aba == TBSheetMdCadastroDados) TBSheetMdCadastroDadosEnter();
        else if (aba == TBSheetMdCdRelatorio) TBSheetMdCdRelatorioEnter();
    } catch (const std::exception& e) {
        // As a click's failure: told, not thrown.
        trocandoAba_ = false;
        // The flag is already cleared here, so a tab change that failed does not leave it set
        // while the message is up.
        ui::erro(mensagemDe(e));
        return;
    }
    trocandoAba_ = false;
}

// For the list tab only Status changes, back to Padrao, and the method returns without writing the
// buttons; TBSheetMdCadastroConsultaEnter sets them next. For another tab the buttons are set
// again from the kept Status.
void TFrmMdCadastro::PgCtrolMdCadastroChange() {
    lerBotoes(this);
    if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroConsulta) {
        estado.mudouParaLista();
        if (EdtConsulta->isEnabled() && EdtConsulta->isVisible()) {
            // With the old filter text selected, the first key typed replaces it.
            EdtConsulta->selectAll();
            EdtConsulta->setFocus();
        }
        return;
    }
    estado.mudouParaOutraAba();
    aplicarBotoes();
}

// Switches off the record buttons, print, save and cancel; first, next, previous and last keep the
// state they had on the tab before.
void TFrmMdCadastro::TBSheetMdCadastroConsultaEnter() {
    lerBotoes(this);
    estado.entrouNaLista();
    aplicarBotoes();
}

void TFrmMdCadastro::TBSheetMdCadastroDadosEnter() {
    lerBotoes(this);
    estado.entrouNosDados();
    aplicarBotoes();
}

void TFrmMdCadastro::TBSheetMdCdRelatorioEnter() {
    lerBotoes(this);
    // Outside a change of tab the flag is false and estado leaves the buttons untouched, so focus
    // coming back to the report tab alters nothing.
    estado.entrouNoRelatorio(trocandoAba_);
    aplicarBotoes();
}

void TFrmMdCadastro::CmbConsultaClick() {
    // Only an edit that can take the focus gets it.
    if (EdtConsulta->isEnabled() && EdtConsulta->isVisible()) EdtConsulta->setFocus();
}

// The invalid colour returned here tells the delegate to keep the normal text colour for the row.
QColor TFrmMdCadastro::corDoTextoDaLinha(int) const { return {}; }

// Makes Up and Down in the filter edit move the grid's row. Returning true consumes the key; other
// keys go on to the edit.
bool TFrmMdCadastro::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == EdtConsulta && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Down) {
            // The qualified name always runs this class's own row step, even if a derived form has
            // its own handler for the button.
            TFrmMdCadastro::BtnMdProximoClick();
            return true;
        }
        if (k->key() == Qt::Key_Up) {
            TFrmMdCadastro::BtnMdAnteriorClick();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFrmMdCadastro::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        // Esc is the cancel button's key, while that button is enabled.
        if (BtnMdCancelar->isEnabled() && BtnMdCancelar->isVisible()) clicar(BtnMdCancelar);
        // Esc ends here even when cancel is disabled or hidden; passed on to QDialog, it would
        // close the form.
        return;
    }
    QDialog::keyPressEvent(evento);
}
