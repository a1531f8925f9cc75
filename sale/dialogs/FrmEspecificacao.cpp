/*
 * Shows one product's sheet at a time and leaves the data access to whoever opened it. The
 * constructor builds all controls; btnNextClick and btnPriorClick move the row of resultado_ and
 * then ask that same object to fill the viewer again, passing the dialog itself. The filling side
 * writes to the public controls and uses mostrarCodigosAdicionais, carregarFoto and limpar. The
 * row position lives in resultado_, so the dialog keeps no copy of it.
 */
#include "sale/dialogs/FrmEspecificacao.h"

#include "sale/screen/FrmPrincipal.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One width per initial column of SgCodigos; the constructor's loop reads exactly seven entries.
// Columns that mostrarCodigosAdicionais adds later get the table's default width.
const int LARGURAS_CODIGOS[] = {70, 75, 88, 89, 100, 85, 76};
constexpr int TAMANHO_FOTO = 220;

QLabel* titulo(const QString& texto, QWidget* pai) {
    auto* rotulo = new QLabel(texto, pai);
    QFont negrito = rotulo->font();
    negrito.setBold(true);
    rotulo->setFont(negrito);
    return rotulo;
}

QLabel* valor(const char* nome, QWidget* pai) {
    auto* rotulo = new QLabel(QStringLiteral("Produto:"), pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return rotulo;
}

} // namespace

TFrmEspecificacao::TFrmEspecificacao(IResultadoEspecificacao* resultado, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint), resultado_(resultado) {
    setObjectName(QStringLiteral("FrmEspecificacao"));
    setWindowTitle(QStringLiteral("Cnsulta especificações dos itens"));
    setModal(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, corFundoPrincipal());
    setPalette(fundo);
    setAutoFillBackground(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QPalette info = Memo1->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));   // clInfoBk
    Memo1->setPalette(info);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("Foto do produto"));
    Image1->setAlignment(Qt::AlignCenter);
    // The fixed size is what carregarFoto scales to, so the result does not depend on the layout
    // having run, and a large picture cannot stretch the dialog.
    Image1->setFixedSize(TAMANHO_FOTO, TAMANHO_FOTO);

    LblProduto = valor("LblProduto", this);
    LblCod = valor("LblCod", this);
    LblRefer = valor("LblRefer", this);
    LblFab = valor("LblFab", this);

    SgCodigos = new QTableWidget(2, 7, this);
    SgCodigos->setObjectName(QStringLiteral("SgCodigos"));
    SgCodigos->horizontalHeader()->hide();
    SgCodigos->verticalHeader()->hide();
    SgCodigos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 7; ++c) SgCodigos->setColumnWidth(c, LARGURAS_CODIGOS[c]);

    btnPrior = new QPushButton(QStringLiteral("<"), this);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnPrior->setToolTip(QStringLiteral("Anterior"));
    btnNext = new QPushButton(QStringLiteral(">"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setToolTip(QStringLiteral("Próximo"));
    for (QPushButton* botao : {btnPrior, btnNext}) {
        botao->setCursor(Qt::PointingHandCursor);
        // Keeps QDialog from making an arrow its default button, which Enter would press.
        botao->setAutoDefault(false);
    }
    connect(btnPrior, &QPushButton::clicked, this, &TFrmEspecificacao::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TFrmEspecificacao::btnNextClick);

    pmEspecificacao = new QMenu(this);
    Sair1 = new QAction(QStringLiteral("Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    connect(Sair1, &QAction::triggered, this, &TFrmEspecificacao::Sair1Click);
    pmEspecificacao->addAction(Sair1);
    // The action also has to belong to the dialog: a shortcut that sits only in a popup menu
    // attached to nothing would not fire.
    addAction(Sair1);

    auto* grade = new QGridLayout;
    grade->addWidget(titulo(QStringLiteral("Descrição:"), this), 0, 0);
    grade->addWidget(LblProduto, 0, 1);
    grade->addWidget(titulo(QStringLiteral("Código do Produto:"), this), 1, 0);
    grade->addWidget(LblCod, 1, 1);
    grade->addWidget(titulo(QStringLiteral("Referência:"), this), 2, 0);
    grade->addWidget(LblRefer, 2, 1);
    grade->addWidget(titulo(QStringLiteral("Fabricante:"), this), 3, 0);
    grade->addWidget(LblFab, 3, 1);

    auto* colunaTexto = new QVBoxLayout;
    colunaTexto->addWidget(titulo(QStringLiteral("Especificações gerais"), this));
    colunaTexto->addWidget(Memo1, 1);
    colunaTexto->addLayout(grade);
    auto* colunaFoto = new QVBoxLayout;
    colunaFoto->addWidget(titulo(QStringLiteral("Foto"), this));
    colunaFoto->addWidget(Image1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnPrior);
    botoes->addWidget(btnNext);
    colunaFoto->addLayout(botoes);
    colunaFoto->addStretch();
    auto* linhaSuperior = new QHBoxLayout;
    linhaSuperior->addLayout(colunaTexto, 1);
    linhaSuperior->addLayout(colunaFoto);

    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(linhaSuperior, 1);
    coluna->addWidget(titulo(QStringLiteral("Códigos adicionais do produto"), this));
    coluna->addWidget(SgCodigos);
    coluna->addWidget(new QLabel(QStringLiteral("Pressione \"ESC\" para sair"), this));

    // The popup menu on the form and on each control.
    const auto controles = findChildren<QWidget*>();
    // Has to come after the last control is created, since findChildren returns only what exists
    // at that moment. It searches recursively, so inner widgets such as the grid's viewport are
    // covered too. Each lambda keeps its own w because the point arrives in that widget's
    // coordinates.
    for (QWidget* w : controles) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& ponto) { pmEspecificacao->exec(w->mapToGlobal(ponto)); });
    }
    // findChildren does not return the dialog itself, so its empty areas need their own
    // connection.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { pmEspecificacao->exec(mapToGlobal(ponto)); });
}

TFrmEspecificacao::~TFrmEspecificacao() = default;

void TFrmEspecificacao::Sair1Click() { close(); }

void TFrmEspecificacao::btnNextClick() {
    if (!resultado_) return;
    resultado_->proximo();
    // At either end the row stays where it is, so this simply fills the same product again.
    resultado_->consultarEspecificacao(*this);
}

void TFrmEspecificacao::btnPriorClick() {
    if (!resultado_) return;
    resultado_->anterior();
    resultado_->consultarEspecificacao(*this);
}

void TFrmEspecificacao::mostrarCodigosAdicionais(const QStringList& codigos) {
    // A product with more codes than columns gets the columns it needs.
    if (codigos.size() > SgCodigos->columnCount()) SgCodigos->setColumnCount(static_cast<int>(codigos.size()));
    // Runs over every column, not just the codes, so leftovers of the previous product are
    // overwritten: with 2 codes in 7 columns, columns 2 to 6 get empty text. setItem takes
    // ownership of the new item and deletes the one it replaces. The column count only grows;
    // after a product with 9 codes the grid keeps 9 columns.
    for (int c = 0; c < SgCodigos->columnCount(); ++c)
        SgCodigos->setItem(1, c, new QTableWidgetItem(c < codigos.size() ? codigos.at(c) : QString()));
}

bool TFrmEspecificacao::carregarFoto(const QString& caminho) {
    QPixmap foto;
    // An empty path is caught before load is tried. Either failure clears the label, so the
    // previous product's picture does not stay beside the new data.
    if (caminho.isEmpty() || !foto.load(caminho)) {
        Image1->clear();
        return false;
    }
    // Fits the picture inside the 220 by 220 label and keeps its proportions: 800 by 400 becomes
    // 220 by 110.
    Image1->setPixmap(foto.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void TFrmEspecificacao::limpar() {
    Memo1->clear();
    for (QLabel* rotulo : {LblProduto, LblCod, LblRefer, LblFab}) rotulo->clear();
    // An empty list blanks the whole of row 1; row 0 is left alone.
    mostrarCodigosAdicionais({});
    Image1->clear();
}
