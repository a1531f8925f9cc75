/*
 * Fills a read-only window of five grids from one TConteudoListas, and does it entirely inside the
 * constructor. The widgets are built first, then FormCreate writes the titles and the header
 * fields, and preencherListasLancamentos adds the rows. One list at most is shown: the first that
 * holds something, in a fixed order of preference, with its page brought to the front. The grids
 * share a layout that the helpers depend on: row 0 holds the titles and the last row is an empty
 * one waiting for the next line. The content is read during construction and no reference to it is
 * kept.
 */
#include "sale/dialogs/FrmConsultaListas.h"

#include "core/Funcoes.h"
#include "platform/money/TextoDecimal.h"

#include <QAction>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

TFrmConsultaListas* FrmConsultaListas = nullptr;

namespace {

// The two starting rows are the title row and the first empty row, which linha() counts on. Qt's
// own headers are hidden because the titles are ordinary cells of row 0.
QTableWidget* novaGrade(const char* nome, QWidget* pai) {
    auto* g = new QTableWidget(2, 0, pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The grid takes ownership of the new item and deletes the one it replaces. The cell must already
// lie inside the grid's rows and columns, so titulos() has to set the column count first.
void escrever(QTableWidget* grid, int linha, int coluna, const QString& texto) {
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(linha, coluna, item);
}

// Sets the column count from the titles, so it must run before linha() writes to the same grid.
void titulos(QTableWidget* grid, const QStringList& textos) {
    grid->setColumnCount(static_cast<int>(textos.size()));
    for (int c = 0; c < textos.size(); ++c) escrever(grid, 0, c, textos[c]);
}

// Writes a line into the first empty row and adds a row below it.
void linha(QTableWidget* grid, const QStringList& textos) {
    // The last row is the empty one. On a new grid of 2 rows the first launch goes to row 1 and
    // the count becomes 3; the next goes to row 2. After n launches the grid has n + 2 rows.
    const int r = grid->rowCount() - 1;
    for (int c = 0; c < textos.size(); ++c) escrever(grid, r, c, textos[c]);
    grid->setRowCount(grid->rowCount() + 1);
}

QLineEdit* campo(const char* nome, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    return e;
}

QString dinheiro(Currency valor) { return decimal::formatarMoeda(valor); }

} // namespace

// The code is the position in the table, so the order of the texts is the mapping: 0 gives "À
// Vista", 2 "Cartão a Vista" and 14 the last entry. Inserting a text in the middle would rename
// the codes after it.
QString TFrmConsultaListas::textoFormaDePagamento(int codigo) {
    static const char* const textos[] = {"À Vista",          "A Prazo",           "Cartão a Vista",
                                         "Cartão Parcelado", "Cheque Pré",        "Entrada + a Prazo",
                                         "Entrada + Cartão", "Entrada + Cheque Pré", "Garantia",
                                         "Transito",         "Empenho",           "Depósito",
                                         "Cheque a Vista",   "Cartao Debito",     "Deposito em Banco"};
    // Checked before indexing: -1 or 15 would read outside the 15 entries.
    if (codigo < 0 || codigo >= static_cast<int>(std::size(textos))) return QStringLiteral("Não Identificado");
    return QString::fromUtf8(textos[codigo]);
}

// The model is compared exactly as stored, without trimming; whatever matches none of the three
// codes, an empty model included, reads as a manual note.
QString TFrmConsultaListas::textoModeloReferenciado(const QString& modelo) {
    if (modelo == u"55") return QStringLiteral("NF-e");
    if (modelo == u"65") return QStringLiteral("NFC-e");
    if (modelo == u"2D") return QStringLiteral("Cupom Fiscal");
    return QStringLiteral("Nota Manual");
}

TFrmConsultaListas::TFrmConsultaListas(const TConteudoListas& conteudo, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmConsultaListas"));
    setWindowTitle(QStringLiteral("Consulta lançamentos selecionados"));
    // The title bar comes without a close button, so the ways out are the button, F12 and the Esc
    // key that QDialog handles itself.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing only hides the dialog; whoever created it still owns it and can read it afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);

    edtDestinatario = campo("edtDestinatario", this);
    edtTipoDocumento = campo("edtTipoDocumento", this);
    edtTipoXML = campo("edtTipoXML", this);
    edtTipoXML->setText(QStringLiteral("Dados digitados"));
    edtFlag = campo("edtFlag", this);
    edtCSC = campo("edtCSC", this);

    pgcConsulta = new QTabWidget(this);
    pgcConsulta->setObjectName(QStringLiteral("pgcConsulta"));
    sgPrevenda = novaGrade("sgPrevenda", pgcConsulta);
    sgPedidos = novaGrade("sgPedidos", pgcConsulta);
    sgCupomFiscal = novaGrade("sgCupomFiscal", pgcConsulta);
    sgReferenciamento = novaGrade("sgReferenciamento", pgcConsulta);
    sgDevolucao = novaGrade("sgDevolucao", pgcConsulta);
    // The order of these calls fixes the page numbers that preencherListasLancamentos passes to
    // setCurrentIndex. Moving a page here means changing the numbers there.
    pgcConsulta->addTab(sgPrevenda, QStringLiteral("Pré-Venda(s)"));
    pgcConsulta->addTab(sgPedidos, QStringLiteral("Pedido(s)"));
    pgcConsulta->addTab(sgCupomFiscal, QStringLiteral("Cupom Fiscal"));
    pgcConsulta->addTab(sgReferenciamento, QStringLiteral("Doc Referenciados"));
    pgcConsulta->addTab(sgDevolucao, QStringLiteral("Doc Devolução"));

    btnSair = new QPushButton(QStringLiteral("[F12] Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    PpMenuListas = new QMenu(this);
    Sair1 = PpMenuListas->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(Qt::Key_F12);
    // The action is added to the dialog as well as to the menu, since a shortcut needs its action
    // on a visible widget and the menu is normally closed.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, &TFrmConsultaListas::Sair1Click);
    connect(btnSair, &QPushButton::clicked, this, &TFrmConsultaListas::btnSairClick);

    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Destinatário"), edtDestinatario);
    formulario->addRow(QStringLiteral("Emissão de"), edtTipoDocumento);
    formulario->addRow(QStringLiteral("Tipo"), edtTipoXML);
    formulario->addRow(QStringLiteral("Flag"), edtFlag);
    formulario->addRow(QStringLiteral("idToken|CSC"), edtCSC);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(formulario);
    principal->addWidget(pgcConsulta);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(btnSair);
    principal->addLayout(rodape);
    resize(640, 420);
    // There may be no screen, and then the position is left to the system. The resize above must
    // come first, because rect() supplies the size being centred.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    // Called after the last widget is made, since it writes into the fields and the grids.
    FormCreate(conteudo);
    FrmConsultaListas = this;
}

TFrmConsultaListas::~TFrmConsultaListas() {
    // The comparison keeps the pointer of a newer dialog when an older one is destroyed after it.
    if (FrmConsultaListas == this) FrmConsultaListas = nullptr;
}

// The grid titles and the XML text are set before the recipient is tested, so they appear even
// when the rest stays empty.
void TFrmConsultaListas::FormCreate(const TConteudoListas& conteudo) {
    titulos(sgPrevenda, {QStringLiteral("Lançamento"), QStringLiteral("Valor"), QStringLiteral("Forma Pagamento")});
    titulos(sgPedidos, {QStringLiteral("Lançamento"), QStringLiteral("Valor")});
    titulos(sgCupomFiscal, {QStringLiteral("Lançamento"), QStringLiteral("Valor")});
    titulos(sgReferenciamento, {QStringLiteral("Tipo"), QStringLiteral("Lançamento"), QStringLiteral("Chave de Acesso")});
    titulos(sgDevolucao, {QStringLiteral("Lançamento"), QStringLiteral("Valor")});
    if (conteudo.xmlImportado)
        edtTipoXML->setText(QStringLiteral("Dados importados a partir de um Xml de distribuição"));
    // Without a recipient neither the other fields nor the lists are filled, even if the content
    // carries launches.
    if (!conteudo.temDestinatario) return;
    edtDestinatario->setText(conteudo.codigoDestinatario + QStringLiteral(" - ") + conteudo.nomeDestinatario);
    edtTipoDocumento->setText(conteudo.tipoDocumento);
    edtFlag->setText(conteudo.vEmpresa.toUpper());
    // The token's identifier only: the CSC is a secret and is never shown.
    edtCSC->setText(conteudo.idTokenCSC + QStringLiteral(" | ") +
                    (conteudo.cscConfigurado ? QStringLiteral("******") : QString()));
    preencherListasLancamentos(conteudo);
}

// Walks the lists in order of preference and stops at the first that is neither null nor empty;
// the others are ignored. With two orders and one coupon, the two orders are shown on page 1 and
// the coupon does not appear.
void TFrmConsultaListas::preencherListasLancamentos(const TConteudoListas& conteudo) {
    if (conteudo.prevendas && !conteudo.prevendas->isEmpty()) {
        setWindowTitle(QStringLiteral("Consulta Pré-vendas selecionados"));
        for (const TPrevenda* p : *conteudo.prevendas)
            linha(sgPrevenda, {p->_numero, dinheiro(p->_valor), textoFormaDePagamento(p->_formaDePagamento)});
        pgcConsulta->setCurrentIndex(0);
    } else if (conteudo.pedidos && !conteudo.pedidos->isEmpty()) {
        for (const TPedido* p : *conteudo.pedidos) linha(sgPedidos, {p->_numero, dinheiro(p->_valor)});
        pgcConsulta->setCurrentIndex(1);
    } else if (conteudo.cupons && !conteudo.cupons->isEmpty()) {
        for (const TCupomFiscal* c : *conteudo.cupons)
            linha(sgCupomFiscal, {c->_numero, dinheiro(c->_valor)});
        pgcConsulta->setCurrentIndex(2);
    } else if (conteudo.devolucoes && !conteudo.devolucoes->isEmpty()) {
        for (const TDevCliente* d : *conteudo.devolucoes) linha(sgDevolucao, {d->_numero, dinheiro(d->_valor)});
        // Returns are preferred to referenced documents although their page comes later, which is
        // why 4 appears before 3.
        pgcConsulta->setCurrentIndex(4);
    } else if (conteudo.referenciados && !conteudo.referenciados->isEmpty()) {
        for (const TNotaReferenciada* r : *conteudo.referenciados)
            linha(sgReferenciamento, {textoModeloReferenciado(r->_modelo), r->_numero, r->_chaveAcesso});
        pgcConsulta->setCurrentIndex(3);
    } else {
        pgcConsulta->setCurrentIndex(0);
    }
}

void TFrmConsultaListas::btnSairClick() { close(); }
// Goes through the button, so F12 and a click share one path.
void TFrmConsultaListas::Sair1Click() { btnSair->click(); }
