/*
 * Counts a customer's points and, when a prize is within reach, runs a modal form whose choice
 * lands in a pointer owned by the caller. BuscaPremios makes the count, opens the form and returns
 * that pointer. The constructor empties it and carregarPremios fills the grid; selecionarPremio
 * later moves the chosen prize out of ListaPremios. The link between screen and data is the row
 * number: row n of the grid is element n of the list. The ways out without a choice leave the
 * pointer null.
 */
#include "sale/dialogs/FrmConsultaPremios.h"

#include "core/Funcoes.h"
#include "core/NEGUsoPontos.h"
#include "platform/ui/Mensagem.h"
#include "platform/money/TextoDecimal.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormConsultaPremios* FormConsultaPremios = nullptr;

namespace {

// Column positions in SgDados, in the order of the header labels; COLUNAS, being last, is their
// count. A new column goes before it, with its label in the same place.
enum Coluna { PREMIO, TIPO, VALOR, CODIGO_PRODUTO, PRODUTO, ID_PREMIO, COLUNAS };

} // namespace

// The customer and the output pointer are kept as references, so both must outlive the form. The
// context is the form's own copy.
TFormConsultaPremios::TFormConsultaPremios(QWidget* AOwner, const TCliente& cliente, int pontos,
                                           std::unique_ptr<TPremio>& premio, ContextoPremios contexto)
    : QDialog(AOwner), Cliente(cliente), pontos_(pontos), PremioSelecionado(premio), contexto_(std::move(contexto)) {
    // Emptied at once, so that closing the window by its title bar also returns no prize.
    PremioSelecionado.reset();
    setObjectName(QStringLiteral("FormConsultaPremios"));
    setWindowTitle(QStringLiteral("Consulta de prêmios para escolha do cliente"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    gbCliente = new QGroupBox(QStringLiteral("Dados do Cliente"), this);
    auto* rotuloDocumento = new QLabel(QStringLiteral("CPF/ CNPJ: "), gbCliente);
    LblCPFCNPJ = new QLabel(gbCliente);
    LblCPFCNPJ->setObjectName(QStringLiteral("LblCPFCNPJ"));
    auto* rotuloNome = new QLabel(QStringLiteral("Nome........:"), gbCliente);
    LblNomeCliente = new QLabel(gbCliente);
    LblNomeCliente->setObjectName(QStringLiteral("LblNomeCliente"));
    auto* dados = new QGridLayout(gbCliente);
    dados->addWidget(rotuloDocumento, 0, 0);
    dados->addWidget(LblCPFCNPJ, 0, 1);
    dados->addWidget(rotuloNome, 1, 0);
    dados->addWidget(LblNomeCliente, 1, 1);
    dados->setColumnStretch(1, 1);

    gbPontos = new QGroupBox(QStringLiteral("Pontuação:"), this);
    LblPontos = new QLabel(gbPontos);
    LblPontos->setObjectName(QStringLiteral("LblPontos"));
    QFont grande = LblPontos->font();
    grande.setPointSize(grande.pointSize() + 6);
    grande.setBold(true);
    LblPontos->setFont(grande);
    LblPontos->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(gbPontos))->addWidget(LblPontos);

    SgDados = new QTableWidget(0, COLUNAS, this);
    SgDados->setObjectName(QStringLiteral("SgDados"));
    SgDados->setHorizontalHeaderLabels({QStringLiteral("Prêmio"), QStringLiteral("Tipo"), QStringLiteral("Valor"),
                                        QStringLiteral("Codigo do Produto"), QStringLiteral("Descrição do produto"),
                                        QStringLiteral("Id Premio")});
    SgDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    SgDados->setSelectionMode(QAbstractItemView::SingleSelection);
    SgDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SgDados->verticalHeader()->setVisible(false);
    SgDados->verticalHeader()->setDefaultSectionSize(35);
    SgDados->horizontalHeader()->setStretchLastSection(false);
    SgDados->setColumnWidth(PREMIO, 230);
    SgDados->setColumnWidth(TIPO, 50);
    SgDados->setColumnWidth(VALOR, 80);
    SgDados->setColumnWidth(PRODUTO, 260);
    SgDados->setColumnHidden(CODIGO_PRODUTO, true);
    SgDados->setColumnHidden(ID_PREMIO, true);
    SgDados->setMinimumSize(640, 220);
    // With the focus on the grid, Enter and Esc arrive here first; eventFilter gives them their
    // meaning before the table or the dialog does.
    SgDados->installEventFilter(this);

    BtnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    // Without this, Enter inside the dialog could press a button instead of taking the current
    // row.
    BtnConfirmar->setAutoDefault(false);
    BtnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setAutoDefault(false);
    connect(BtnConfirmar, &QPushButton::clicked, this, &TFormConsultaPremios::BtnConfirmarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormConsultaPremios::BtnCancelarClick);

    PopupMenu = new QMenu(this);
    Confirmar1 = PopupMenu->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = PopupMenu->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    // Added to the form itself so that F2 and F4 work while the menu is closed.
    addActions({Confirmar1, Cancelar1});
    connect(Confirmar1, &QAction::triggered, this, &TFormConsultaPremios::BtnConfirmarClick);
    connect(Cancelar1, &QAction::triggered, this, &TFormConsultaPremios::BtnCancelarClick);

    auto* topo = new QHBoxLayout;
    topo->addWidget(gbCliente, 1);
    topo->addWidget(gbPontos);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(topo);
    principal->addWidget(SgDados, 1);
    principal->addLayout(botoes);

    LblCPFCNPJ->setText(Cliente.CPF_CNPJ());
    LblNomeCliente->setText(Cliente.nome());
    LblPontos->setText(QString::number(pontos_));
    // Needs the grid built above and must precede the selection of row 0, which gives
    // selecionarPremio a current row from the start.
    carregarPremios();
    if (SgDados->rowCount() > 0) SgDados->selectRow(0);
    SgDados->setFocus();
    FormConsultaPremios = this;
}

TFormConsultaPremios::~TFormConsultaPremios() {
    // Leaves the pointer alone if another form has taken it over.
    if (FormConsultaPremios == this) FormConsultaPremios = nullptr;
}

// Replaces the list and rebuilds the rows in the same order. Sorting the grid on screen would
// break the match between row and prize that selecionarPremio uses.
void TFormConsultaPremios::carregarPremios() {
    ListaPremios = TNegPremio::getPremios(pontos_, Cliente.tioPremioFidelizacao(), contexto_.dia, contexto_.perfil);
    limparGrid(SgDados);
    SgDados->setRowCount(static_cast<int>(ListaPremios.size()));
    int linha = 0;
    for (const auto& premio : ListaPremios) {
        // Captures linha by reference, so the increment at the end of the loop moves the writing
        // to the next row.
        auto celula = [&](int coluna, const QString& texto) {
            SgDados->setItem(linha, coluna, new QTableWidgetItem(texto));
        };
        celula(PREMIO, premio->dsPremio());
        // A prize may come without a kind; its cell is then empty.
        celula(TIPO, premio->tipo() ? premio->tipo()->dsTipo() : QString());
        celula(VALOR, decimal::formatarMoeda(premio->vlValor()));
        // A prize without a product leaves both product cells unset. With one, code 12 shows as
        // "12 - " followed by the description.
        if (const TDOMProduto* produto = premio->produto()) {
            const QString codigo = QString::number(produto->cdProduto());
            celula(CODIGO_PRODUTO, codigo);
            celula(PRODUTO, codigo + QStringLiteral(" - ") + produto->descricao());
        }
        celula(ID_PREMIO, QString::number(premio->idPremio()));
        ++linha;
    }
}

// Moving the prize out leaves a null entry in ListaPremios, so the form closes right afterwards
// and the list is not used again. With no current row it still closes, and the caller's pointer
// remains null.
void TFormConsultaPremios::selecionarPremio() {
    const int linha = SgDados->currentRow();
    if (linha >= 0 && linha < static_cast<int>(ListaPremios.size()))
        PremioSelecionado = std::move(ListaPremios[static_cast<size_t>(linha)]);
    accept();
}

void TFormConsultaPremios::BtnConfirmarClick() {
    // When confirmarUso is off the question is skipped by the short circuit. When it is on, just
    // an explicit Sim selects, and Não is the default answer.
    const bool selecionar =
        !contexto_.confirmarUso ||
        ui::mostrar({QStringLiteral("Confirma o uso do premio de fidelidade agora?"), QStringLiteral("Aviso"),
                     ui::Icone::Nenhum, ui::Botoes::SimNao, ui::Resposta::Nao},
                    this) == ui::Resposta::Sim;
    if (selecionar && SgDados->rowCount() > 0) {
        selecionarPremio();
        return;
    }
    // Answering Não, or confirming an empty list, closes the form with no prize rather than going
    // back to the grid.
    reject();
}

void TFormConsultaPremios::BtnCancelarClick() {
    PremioSelecionado.reset();
    reject();
}

// Enter selects directly, without the question that BtnConfirmarClick may ask; on an empty list it
// does nothing. Returning true stops the key here, so the dialog does not react to it a second
// time.
bool TFormConsultaPremios::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == SgDados && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (SgDados->rowCount() > 0) selecionarPremio();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            PremioSelecionado.reset();
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFormConsultaPremios::mousePressEvent(QMouseEvent* evento) {
    // A click on the form's background returns the focus to the grid, where Enter and Esc are
    // handled.
    SgDados->setFocus();
    QDialog::mousePressEvent(evento);
}

std::unique_ptr<TPremio> TBuscaObjeto::BuscaPremios(const TCliente& Cliente, const ContextoPremios& contexto) {
    // The points are counted once, for the count, the label and the list.
    const int pontos = TNEGUsoPontos::GetTotalPontosClienteFidelidade(&Cliente, contexto.agora);
    // Tested before the form is built, so a customer with no prize in reach sees no window.
    if (!TDaoPremio::existePremio(pontos, contexto.dia)) return nullptr;
    // Declared before the form because the form holds a reference to it: locals are destroyed in
    // reverse order, so the pointer outlives the form.
    std::unique_ptr<TPremio> premio;
    TFormConsultaPremios form(nullptr, Cliente, pontos, premio, contexto);
    // The result code is not needed: a null pointer already says that nothing was chosen.
    form.exec();
    return premio;
}
