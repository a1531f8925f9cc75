/*
 * Person search dialog that queries on each change of the text and hands the chosen person to a
 * callback. The text box keeps the keyboard focus, and an event filter on it drives everything
 * else: arrows move the grid's row, function keys change the search mode, Enter chooses and Esc
 * leaves. pesquisar fills linhas_ and the grid's model together, so that row n of the grid is
 * element n of linhas_; escolher relies on this to turn the selected row back into a person. The
 * caller sets aoEscolher to receive the choice.
 */
#include "customers/formCdPessoa.h"

#include "core/DataModulo.h"
#include "core/FuncoesConsulta.h"
#include "platform/ui/Mensagem.h"
#include "core/TeclaEnter.h"
#include "customers/RespostaDaConsulta.h"
#include "platform/Excecao.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

TfrmCdPessoa* frmCdPessoa = nullptr;

namespace {

struct Coluna {
    const char* titulo;
    QString PessoaPesquisada::*campo;
};
// One table gives both the headings and the field read for each cell, so a column is added or
// moved here alone.
const Coluna COLUNAS[] = {
    {"Codigo", &PessoaPesquisada::Codigo},       {"Nome", &PessoaPesquisada::Nome},
    {"Razão Social", &PessoaPesquisada::Razao},  {"CNPJ / CPF", &PessoaPesquisada::CPF_CNPJ},
    {"UF", &PessoaPesquisada::UF},               {"Logradouro", &PessoaPesquisada::Logradouro},
    {"Cadastrado Como", &PessoaPesquisada::Cadastro},
};

// Indexed by the search mode, so the order must match the button ids given in the constructor: 0
// code, 1 name, 2 CPF/CNPJ, 3 Razão Social.
const char* const PROMPTS[] = {"Digite o código", "Digite o nome", "Digite o CNPJ ou CPF", "Digite o razão social"};

} // namespace

TfrmCdPessoa::TfrmCdPessoa(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCdPessoa"));
    setWindowTitle(QStringLiteral("Buscar Pessoa"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(760, 420);

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* campo = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("Digite o nome"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // pesquisar checks the text against this same limit.
    Edit1->setMaxLength(TAMANHO_TEXTO_PESQUISA_PESSOA);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFixedSize(12, 12);
    Shape1->hide();
    auto* linhaTexto = new QHBoxLayout;
    linhaTexto->addWidget(Edit1);
    linhaTexto->addWidget(Shape1);
    campo->addWidget(Label1);
    campo->addLayout(linhaTexto);
    topo->addLayout(campo, 1);

    rgPesquisa = new QGroupBox(QStringLiteral(" Pesquisar por "), this);
    rgPesquisa->setObjectName(QStringLiteral("rgPesquisa"));
    auto* modos = new QHBoxLayout(rgPesquisa);
    grupoModo_ = new QButtonGroup(this);
    rbCodigo = new QRadioButton(QStringLiteral("[F4] Código"), rgPesquisa);
    rbNome = new QRadioButton(QStringLiteral("[F5] Nome"), rgPesquisa);
    rbCpfCnpj = new QRadioButton(QStringLiteral("[F6] CPF/CNPJ"), rgPesquisa);
    rbRazao = new QRadioButton(QStringLiteral("[F7] Razão Social"), rgPesquisa);
    int id = 0;
    for (QRadioButton* rb : {rbCodigo, rbNome, rbCpfCnpj, rbRazao}) {
        // Without focus of their own, the buttons leave the keyboard with Edit1, where the event
        // filter listens.
        rb->setFocusPolicy(Qt::NoFocus);
        // The id is the button's position in this list and is cast straight to ModoPesquisaPessoa,
        // so the list, the enum and PROMPTS must keep one order.
        grupoModo_->addButton(rb, id++);
        modos->addWidget(rb);
    }
    rbNome->setChecked(true);
    connect(grupoModo_, &QButtonGroup::idClicked, this,
            [this](int modo) { modoEscolhido(static_cast<ModoPesquisaPessoa>(modo)); });
    topo->addWidget(rgPesquisa);
    raiz->addLayout(topo);

    LblListados = new QLabel(QStringLiteral("Listados--> "), this);
    LblListados->setObjectName(QStringLiteral("LblListados"));
    raiz->addWidget(LblListados);

    modelo_ = new QStandardItemModel(0, static_cast<int>(std::size(COLUNAS)), this);
    for (int c = 0; c < static_cast<int>(std::size(COLUNAS)); ++c)
        modelo_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(COLUNAS[c].titulo));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(modelo_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    // A click on a cell gives the focus back to the text.
    connect(DBGrid1, &QTableView::clicked, this, [this] { Edit1->setFocus(); });
    raiz->addWidget(DBGrid1, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &TfrmCdPessoa::textoMudou);
    Edit1->installEventFilter(this);
    Edit1->setFocus();
    // The most recently created dialog takes the global pointer.
    frmCdPessoa = this;
}

TfrmCdPessoa::~TfrmCdPessoa() {
    // Cleared only when it still points here, so that destroying an older dialog does not drop a
    // newer one.
    if (frmCdPessoa == this) frmCdPessoa = nullptr;
}

// ser is kept, and the searches started later by typing use it as well.
void TfrmCdPessoa::executaAdoDestinatario(const QStringList& ser_) {
    ser = ser_;
    pesquisar();
}

void TfrmCdPessoa::pesquisar() {
    // A text the search cannot take is told, and nothing is searched.
    const QString recusa = recusaTextoDePesquisa(Edit1->text(), TAMANHO_TEXTO_PESQUISA_PESSOA);
    if (!recusa.isEmpty()) ui::aviso(recusa);
    // The server out of reach is told too, and the list is emptied (no row
    // of an earlier text stays to be chosen).
    std::vector<PessoaPesquisada> achadas;
    if (recusa.isEmpty()) {
        // Needs DModulo to be set. The callback empties the rows and the model together, before
        // the error message appears, so the two still match while that message is on screen.
        auto lidas = respostaOuTelaVazia([&] { return pesquisarPessoas(DModulo->Conexao, ser, modo(), Edit1->text()); },
                                         [this] {
                                             linhas_.clear();
                                             modelo_->removeRows(0, modelo_->rowCount());
                                         });
        if (lidas) achadas = std::move(*lidas);
    }
    // A refused text or a failed query arrives here with achadas empty, so the list ends empty and
    // the count reads 0.
    linhas_ = std::move(achadas);
    modelo_->removeRows(0, modelo_->rowCount());
    for (const PessoaPesquisada& p : linhas_) {
        QList<QStandardItem*> linha;
        for (const Coluna& c : COLUNAS) linha << new QStandardItem(p.*c.campo);
        modelo_->appendRow(linha);
    }
    // With the first row selected at once, Enter takes the first match without any arrow key.
    if (!linhas_.empty()) DBGrid1->selectRow(0);
    LblListados->setText(QStringLiteral("Listados --> ") % QString::number(linhas_.size()));
}

ModoPesquisaPessoa TfrmCdPessoa::modo() const {
    const int id = grupoModo_->checkedId();
    // With no button checked the id is -1, and the search goes by name (1).
    return static_cast<ModoPesquisaPessoa>(id < 0 ? 1 : id);
}

void TfrmCdPessoa::setModo(ModoPesquisaPessoa modo) {
    if (QAbstractButton* b = grupoModo_->button(static_cast<int>(modo))) b->setChecked(true);
    // Checking a button from code does not emit idClicked, so the prompt and the focus are updated
    // by this call.
    modoEscolhido(modo);
}

// Changes the prompt and the focus only; the rows listed stay until the next search.
void TfrmCdPessoa::modoEscolhido(ModoPesquisaPessoa modo) {
    Label1->setText(QString::fromUtf8(PROMPTS[static_cast<int>(modo)]));
    Edit1->setFocus();
}

void TfrmCdPessoa::textoMudou() {
    Shape1->setVisible(!Edit1->text().isEmpty());
    pesquisar();
}

int TfrmCdPessoa::linhaAtual() const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TfrmCdPessoa::moverLinha(int passo) {
    const int total = modelo_->rowCount();
    if (total == 0) return;
    // The clamp stops at both ends: in 5 rows, a step down from row 4 gives 5 and is held at 4.
    // With no current row (-1), a step either way lands on row 0. The return above matters, since
    // an empty list would give an upper bound below the lower one.
    const int linha = std::clamp(linhaAtual() + passo, 0, total - 1);
    DBGrid1->selectRow(linha);
}

void TfrmCdPessoa::escolher() {
    const int linha = linhaAtual();
    // With nothing to choose the dialog still closes as accepted, but aoEscolher is not called:
    // only the callback tells that a person was chosen.
    if (linhas_.empty() || linha < 0) {
        accept();
        return;
    }
    // Taken as a copy, so the person stays valid whatever closing the dialog or the callback does
    // to linhas_.
    const PessoaPesquisada escolhida = linhas_.at(static_cast<std::size_t>(linha));
    accept();
    // Called last: accept() goes through done, so the result is set and ProcessaMsg has run by
    // now. An unset callback is skipped.
    if (aoEscolher) aoEscolher(escolhida);
}

bool TfrmCdPessoa::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo != Edit1) return QDialog::eventFilter(alvo, evento);
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        switch (k->key()) {
        // Held down, the key repeats and the row keeps moving.
        case Qt::Key_Up: moverLinha(-1); return true;
        case Qt::Key_Down: moverLinha(1); return true;
        // Handled when released.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_F4:
        case Qt::Key_F5:
        case Qt::Key_F6:
        // Returning true swallows the press, so QDialog does not close on Esc or act on Enter
        // before the release is handled below.
        case Qt::Key_F7: return true;
        // Other keys go on to Edit1, which keeps normal typing working.
        default: return false;
        }
    }
    if (evento->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // A key held down sends repeated releases; skipping them leaves one action for each real
        // release.
        if (k->isAutoRepeat()) return false;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: escolher(); return true;
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_F4: setModo(ModoPesquisaPessoa::Codigo); return true;
        case Qt::Key_F5: setModo(ModoPesquisaPessoa::Nome); return true;
        case Qt::Key_F6: setModo(ModoPesquisaPessoa::CpfCnpj); return true;
        case Qt::Key_F7: setModo(ModoPesquisaPessoa::RazaoSocial); return true;
        default: return false;
        }
    }
    return false;
}

// Both accept() and reject() end here, so ProcessaMsg runs on either way out, after QDialog has
// hidden the window and set the result.
void TfrmCdPessoa::done(int resultado) {
    QDialog::done(resultado);
    ProcessaMsg();
}
