/*
 * Exercises the sale window TPrincipal by building it, setting its fields, calling its methods and
 * reading its widgets back. The first fixture points the global DModulo at a module with no open
 * connection, which is enough for layout, colours, grids, rounding and text rules. The second
 * builds on TesteEmModulo and a temporary installation folder; its tests write ini files and table
 * rows first, then call FormCreate or one method and check the window, the tables and the recorded
 * messages. DModulo, the installation folder and the current directory are shared by the whole
 * process, so whatever changes them must put them back before the next test.
 */
#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "platform/ui/CampoData.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Embaralhador.h"
#include "core/ManutencaoInventario.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QBuffer>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTime>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmPrincipalTest {

// Texts in the failure messages as text.

namespace {

// The buffer writes into dados, so the result is the bytes of a whole image file, header included,
// as a stored logo would hold them. The default of 40 x 20 gives a size that a test can recognise
// afterwards.
QByteArray imagemCodificada(const char* formato, QColor cor, QSize tamanho = QSize(40, 20)) {
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(cor);
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, formato);
    return dados;
}

// A cell that was never given an item reads as an empty string, so the tests treat it the same as
// a cell holding blank text.
QString celula(const QTableWidget* grid, int linha, int coluna) {
    const QTableWidgetItem* item = grid->item(linha, coluna);
    return item ? item->text() : QString();
}

// The list has one entry per column, so comparing it with TITULOS also fails when the grid has the
// wrong number of columns.
QStringList linhaDaGrade(const QTableWidget* grid, int linha) {
    QStringList r;
    for (int c = 0; c < grid->columnCount(); ++c) r << celula(grid, linha, c);
    return r;
}

// The order is the column order of both sale grids. Counting from 0, CFOP is column 8 and CST ICMS
// is column 9, the two cells that the CFOP and CST test reads.
const QStringList TITULOS{QStringLiteral("Item"),   QStringLiteral("Código"), QStringLiteral("Descrição"),
                          QStringLiteral("Und."),   QStringLiteral("Quantd"), QStringLiteral("Preço"),
                          QStringLiteral("Total"),  QStringLiteral("Status"), QStringLiteral("CFOP"),
                          QStringLiteral("CST ICMS")};

// The sale screen on a data module whose connection is not open.
class TelaPrincipal : public ::testing::Test {
protected:
    // DModulo must point at dm before the window is built, because the constructor throws when
    // there is no data module.
    void SetUp() override {
        anterior = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
    }
    // The window goes first, while DModulo still points at a live module. The old pointer is put
    // back afterwards, so no later test sees the address of a destroyed fixture.
    void TearDown() override {
        tela.reset();
        DModulo = anterior;
    }

    // Declared before the window, so it is already there when the window is built and is destroyed
    // after it.
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    // The value DModulo had before the test, kept for TearDown.
    TDModulo* anterior = nullptr;
    std::unique_ptr<TPrincipal> tela;
};

} // namespace

// Checks what the constructor alone leaves, with no call to FormCreate. That is why the title is
// still the design one here; a successful FormCreate replaces it with the version.
TEST_F(TelaPrincipal, AbasCamposEBarraDeStatus) {
    TPrincipal& t = *tela;
    EXPECT_EQ(t.objectName(), QStringLiteral("Principal"));
    EXPECT_EQ(t.windowTitle(), QStringLiteral("KELV100 vs 1.0"));
    EXPECT_TRUE(t.windowState() & Qt::WindowMaximized);

    // Two tabs; only the sale tab's header shows.
    ASSERT_EQ(t.pgcNFC->count(), 2);
    EXPECT_EQ(t.pgcNFC->widget(0), t.tsNFC);
    EXPECT_EQ(t.pgcNFC->widget(1), t.tsNFE);
    EXPECT_EQ(t.pgcNFC->tabText(0), QStringLiteral("Emissão de Pedidos"));
    EXPECT_EQ(t.pgcNFC->tabText(1), QStringLiteral("[F10] Emissão de NF-e"));
    EXPECT_TRUE(t.pgcNFC->isTabVisible(0));
    EXPECT_FALSE(t.pgcNFC->isTabVisible(1));
    EXPECT_EQ(t.pgcNFC->currentWidget(), t.tsNFC);
    EXPECT_EQ(t.pgcNFC->focusPolicy(), Qt::NoFocus);

    // Sale tab fields.
    EXPECT_EQ(t.edtCodigoC->maxLength(), 15);
    EXPECT_FALSE(t.edtCodigoC->isReadOnly());
    EXPECT_TRUE(t.edtCodigoC->toolTip().startsWith(QStringLiteral("Digite o código do produto")));
    EXPECT_EQ(t.edtCodigoC->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(t.edtCodigoC->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(t.edtCodigoC->font().pointSize(), 24);
    struct Campo {
        QLineEdit* edit;
        const char* texto;
        bool somenteLeitura;
        // A value of -1 means the maximum length is not checked for that field.
        int maximo;
    } campos[] = {
        {t.edtQtdC, "1", true, 15},
        {t.edtPrecoC, "0,00", true, -1},
        {t.edtPrevendaC, "", false, 10},
        {t.edtSubTotalC, "0,00", true, -1},
        {t.edtCaixaLivreC, "", true, -1},
    };
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(c.edit->isReadOnly(), c.somenteLeitura);
        // Read-only fields are no tab stops; neither is the pre-sale number.
        EXPECT_NE(c.edit->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        if (c.maximo > 0) {
            EXPECT_EQ(c.edit->maxLength(), c.maximo);
        }
    }
    EXPECT_EQ(t.edtPrevendaC->toolTip(), QStringLiteral("Pressione a tecla * para visualizar todas as pré-vendas."));
    EXPECT_EQ(t.lbl3->text(), QStringLiteral("Quantidade"));
    EXPECT_EQ(t.lbl4->text(), QStringLiteral("Valor"));
    EXPECT_EQ(t.lbl5->text(), QStringLiteral("Pré-Venda"));
    EXPECT_EQ(t.lbl1->text(), QStringLiteral("Sub Total"));
    EXPECT_EQ(t.edtCaixaLivreC->font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(t.edtCaixaLivreC->font().pointSize(), 36);
    // The window was never shown, so isVisible would be false for every control. isHidden tells
    // which ones were hidden on purpose. The grid hidden and the picture showing is the same state
    // that caixaLivre(true) leaves.
    EXPECT_TRUE(t.sgProdutosC->isHidden());
    EXPECT_FALSE(t.imgLivre->isHidden());
    EXPECT_TRUE(t.imgLogoClienteC->isHidden());
    EXPECT_TRUE(t.Editor->isHidden());
    EXPECT_FALSE(t.Editor->isEnabled());
    EXPECT_EQ(t.lblHint->text(), t.edtCodigoC->toolTip());
    EXPECT_EQ(t.lblLinkSite->toolTip(), QStringLiteral("Clique aqui para ir ao nosso site."));
    EXPECT_EQ(t.EdtEspecieNota->text(), QStringLiteral("VOL"));
    EXPECT_EQ(t.pnl1->palette().color(QPalette::Window), QColor(204, 218, 255));

    // Status bar: three panels, the first raised.
    ASSERT_EQ(t.statStbPrincipal->quantidadeDePaineis(), 3);
    EXPECT_EQ(t.statusBar(), t.statStbPrincipal);
    EXPECT_EQ(t.statStbPrincipal->painel(0)->width(), 250);
    EXPECT_EQ(t.statStbPrincipal->painel(1)->width(), 380);
    EXPECT_EQ(t.statStbPrincipal->painel(2)->width(), 35);
    EXPECT_EQ(t.statStbPrincipal->painel(0)->frameShadow(), QFrame::Raised);

    // The components as the form defines them.
    EXPECT_EQ(t.PdvPosPrinter->Modelo(), ppEscDaruma);
    EXPECT_TRUE(t.PdvPosPrinter->ControlePorta);
    EXPECT_EQ(t.PdvPosPrinter->ConfigQRCode.Tipo(), 2);
    EXPECT_EQ(t.PdvPosPrinter->ConfigQRCode.LarguraModulo(), 4);
    EXPECT_EQ(t.PdvBAL->Porta(), QStringLiteral("COM1"));

    // The current sale is empty.
    EXPECT_FALSE(t.listaDeItensNF);
    EXPECT_FALSE(t.totaisNF);
    EXPECT_FALSE(t.logEvento);
}

// Searching by name from the window must lead back to the same pointer as the member. That proves
// the control sits in the window's widget tree, and that the search does not meet another widget
// of the same name first.
TEST_F(TelaPrincipal, ControlesTemONomeDoMembro) {
    TPrincipal& t = *tela;
    const std::pair<const char*, QWidget*> controles[] = {
        {"pgcNFC", t.pgcNFC},       {"tsNFC", t.tsNFC},           {"tsNFE", t.tsNFE},
        {"pnl1", t.pnl1},           {"pnl2", t.pnl2},             {"edtCodigoC", t.edtCodigoC},
        {"edtCaixaLivreC", t.edtCaixaLivreC}, {"sgProdutosC", t.sgProdutosC}, {"sgProdutosE", t.sgProdutosE},
        {"imgLivre", t.imgLivre},   {"img2", t.img2},             {"img3", t.img3},
        {"pnlButonsC", t.pnlButonsC}, {"pnlButonsE", t.pnlButonsE}, {"Editor", t.Editor},
        {"statStbPrincipal", t.statStbPrincipal}, {"cbxCST", t.cbxCST}, {"dtUsoMaterial", t.dtUsoMaterial},
        {"CkbGNRE", t.CkbGNRE},     {"chkCalcularST", t.chkCalcularST}, {"EdtVlFrete", t.EdtVlFrete},
        {"EdtDesconto", t.EdtDesconto}, {"lbl17", t.lbl17},        {"grp1", t.grp1},
        {"Panel1", t.Panel1},       {"EdtPesoBruto", t.EdtPesoBruto}, {"BtBTnCarro", t.BtBTnCarro},
        {"btnExpandir", t.btnExpandir}, {"pnlCamposImposto", t.pnlCamposImposto},
        {"pnlAliqAdicionaisISSQN", t.pnlAliqAdicionaisISSQN}, {"edtAliqINSS", t.edtAliqINSS},
        {"pnlTributos", t.pnlTributos}, {"pnl3", t.pnl3},           {"pnlOpcao", t.pnlOpcao},
    };
    for (const auto& [nome, controle] : controles) {
        // An assertion that stops the test, because the next line dereferences the pointer.
        ASSERT_NE(controle, nullptr) << nome;
        EXPECT_EQ(controle->objectName(), QString::fromLatin1(nome));
        EXPECT_EQ(t.findChild<QWidget*>(QString::fromLatin1(nome)), controle) << nome;
    }
}

// A button here is a pair: a coloured shape and a label on it that carries the caption, the hint
// and the click. The label keeps a pointer to its shape, and the hover test relies on that link to
// see the shape change colour.
TEST_F(TelaPrincipal, BotoesDasDuasAbas) {
    TPrincipal& t = *tela;
    struct Botao {
        TForma* forma;
        TRotuloBotao* rotulo;
        const char* nomeForma;
        const char* nomeRotulo;
        const char* legenda;
        const char* dica;
    } botoes[] = {
        {t.shpConfirmarC, t.LblConfirmarC, "shpConfirmarC", "LblConfirmarC", "[F2] Confirmar",
         "Confirmar para escolher a forma de pagamento da NFC-e"},
        {t.shpExcluirItemC, t.lblExcluirItemC, "shpExcluirItemC", "lblExcluirItemC", "[F3] Excluir Item",
         "Excluir um item da NFC-e"},
        {t.shpCancelarC, t.lblCancelarC, "shpCancelarC", "lblCancelarC", "[F4] Cancelar", "Cancelar esta NFC-e"},
        {t.shpPrevendaC, t.lblPrevendaC, "shpPrevendaC", "lblPrevendaC", "[F5] Pré-venda", "Selecionar uma pré-venda"},
        {t.shpComandaC, t.lblComandaC, "shpComandaC", "lblComandaC", "[F6] Comanda", "Selecionar uma comanda..."},
        {t.shpGavetaC, t.lblGavetaC, "shpGavetaC", "lblGavetaC", "[F7] Abrir Gaveta", "Abrir gaveta do dinheiro"},
        {t.shpCPF, t.lblPedidoC, "shpCPF", "lblPedidoC", "Não Disponível", ""},
        {t.shpMenuC, t.lblMenuC, "shpMenuC", "lblMenuC", "[F9] Menu", "Selecionar as opções do menu"},
        {t.shpSairC, t.lblSairC, "shpSairC", "lblSairC", "[F12] Sair", "Sair do sistema"},
        {t.shpConfirmarE, t.lblConfirmarE, "shpConfirmarE", "lblConfirmarE", "[F2] Confirmar",
         "Confirmar esta nota fiscal"},
        {t.shpExcluirItemE, t.lblExcluirItemE, "shpExcluirItemE", "lblExcluirItemE", "[F3] Excluir Item",
         "Excluir um item da NF-e ou NFS-e"},
        {t.shpCancelarE, t.lblCancelarE, "shpCancelarE", "lblCancelarE", "[F4] Cancelar",
         "Cancelar esta NF-e ou NFS-e"},
        {t.shpIniciarNFe, t.lblIniciarNF, "shpIniciarNFe", "lblIniciarNF", "[F5] NF-e, NFS-e",
         "Iniciar uma NF-e ou NFS-e..."},
        {t.shpMenuE, t.lblMenuE, "shpMenuE", "lblMenuE", "[F9] Menu", "Selecionar as opções do menu"},
        {t.shpSairE, t.lblSairE, "shpSairE", "lblSairE", "[F12] Sair", "Sair do sistema"},
    };
    for (const Botao& b : botoes) {
        SCOPED_TRACE(b.nomeRotulo);
        EXPECT_EQ(b.forma->objectName(), QString::fromLatin1(b.nomeForma));
        EXPECT_EQ(b.rotulo->objectName(), QString::fromLatin1(b.nomeRotulo));
        EXPECT_EQ(b.rotulo->text(), QString::fromUtf8(b.legenda));
        EXPECT_EQ(b.rotulo->toolTip(), QString::fromUtf8(b.dica));
        EXPECT_EQ(b.rotulo->forma(), b.forma);
        // The colour at rest, the same one the hover test expects to return when the mouse leaves.
        EXPECT_EQ(b.forma->cor(), QColor(130, 164, 255));
        EXPECT_TRUE(b.rotulo->font().bold());
    }
    EXPECT_EQ(t.shpConfirmarC->size(), QSize(109, 47));
    EXPECT_EQ(t.shpConfirmarE->size(), QSize(103, 47));
    EXPECT_EQ(t.pnlButonsC->size(), QSize(350, 161));
    EXPECT_EQ(t.pnlButonsE->size(), QSize(224, 153));
    // This is the label captioned as not available; the click test relies on it being disabled.
    EXPECT_FALSE(t.lblPedidoC->isEnabled());
}

TEST_F(TelaPrincipal, BotaoMudaDeCorSobOMouseEClica) {
    TRotuloBotao* rotulo = tela->LblConfirmarC;
    int cliques = 0;
    QObject::connect(rotulo, &TRotuloBotao::clicado, [&] { ++cliques; });

    // sendEvent delivers the event at once and does not take ownership, so a local event object is
    // enough and the colours can be checked on the next line without a visible window or an event
    // loop.
    QEnterEvent entrar(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(rotulo, &entrar);
    EXPECT_EQ(tela->shpConfirmarC->cor(), QColor(0, 124, 195));
    EXPECT_EQ(rotulo->palette().color(QPalette::WindowText), QColor(Qt::white));

    QEvent sair(QEvent::Leave);
    QCoreApplication::sendEvent(rotulo, &sair);
    EXPECT_EQ(tela->shpConfirmarC->cor(), QColor(130, 164, 255));
    EXPECT_EQ(rotulo->palette().color(QPalette::WindowText), QColor(Qt::black));

    tela->show();
    QTest::mouseClick(rotulo, Qt::LeftButton);
    EXPECT_EQ(cliques, 1);
    // The disabled one does not click.
    int desabilitado = 0;
    QObject::connect(tela->lblPedidoC, &TRotuloBotao::clicado, [&] { ++desabilitado; });
    QTest::mouseClick(tela->lblPedidoC, Qt::LeftButton);
    EXPECT_EQ(desabilitado, 0);
}

// The grids hide their real headers and keep the titles in row 0 as ordinary cells. The two
// starting rows are therefore the titles and one line for an item.
TEST_F(TelaPrincipal, GradesComTitulosELarguras) {
    // The grids share the column order but not the widths, hence one list for each.
    const int larguraC[10] = {34, 93, 262, 30, 75, 72, 87, 91, 52, 81};
    const int larguraE[10] = {43, 114, 398, 42, 81, 88, 71, 79, 49, 64};
    for (QTableWidget* g : {tela->sgProdutosC, tela->sgProdutosE}) {
        EXPECT_EQ(g->columnCount(), 10);
        EXPECT_EQ(g->rowCount(), 2);
        EXPECT_TRUE(g->horizontalHeader()->isHidden());
        EXPECT_TRUE(g->verticalHeader()->isHidden());
        EXPECT_EQ(g->verticalHeader()->defaultSectionSize(), 22);
        // Users cannot type into the cells; the text comes from code alone.
        EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(g->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(g->font().bold());
    }
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(tela->sgProdutosC->columnWidth(c), larguraC[c]) << c;
        EXPECT_EQ(tela->sgProdutosE->columnWidth(c), larguraE[c]) << c;
    }
    EXPECT_EQ(tela->sgProdutosC->toolTip(), QStringLiteral("Clique duas vezes no item para visualizar todo seu conteúdo"));

    // The titles are written by this static call, not by the constructor's sizing checked above.
    // It takes any table, and the copy test uses it on a plain one.
    TPrincipal::montarTituloGrid(tela->sgProdutosC);
    EXPECT_EQ(linhaDaGrade(tela->sgProdutosC, 0), TITULOS);
}

TEST_F(TelaPrincipal, CopiarGradeLevaTamanhoECelulas) {
    // The destination starts with more rows than the source, so the copy has to shrink it from 6
    // rows to 4 and not only fill it.
    QTableWidget origem(4, 10), destino(6, 10);
    TPrincipal::montarTituloGrid(&origem);
    origem.setItem(1, 2, new QTableWidgetItem(QStringLiteral("ARROZ")));
    origem.setItem(3, 6, new QTableWidgetItem(QStringLiteral("12,50")));
    // The source has no item at row 2, column 2, so this old text must disappear. The one at row 5
    // must go with the rows that are cut off.
    destino.setItem(2, 2, new QTableWidgetItem(QStringLiteral("velho")));
    destino.setItem(5, 0, new QTableWidgetItem(QStringLiteral("fora")));

    TPrincipal::copiarGrid(&origem, &destino);

    EXPECT_EQ(destino.rowCount(), 4);
    EXPECT_EQ(destino.columnCount(), 10);
    // Rows are compared through celula, so a source cell without an item matches a destination
    // cell that is either missing or blank.
    for (int l = 0; l < 4; ++l) EXPECT_EQ(linhaDaGrade(&destino, l), linhaDaGrade(&origem, l)) << l;
    // The copy is independent of the source.
    origem.item(1, 2)->setText(QStringLiteral("FEIJÃO"));
    EXPECT_EQ(celula(&destino, 1, 2), QStringLiteral("ARROZ"));
}

// With a sale open, the strip gains the price only if no pending sale is being redone and the
// pre-sale number is blank, where spaces count as blank; otherwise it is emptied. The price must
// be read before its field is reset: "ARROZ 5KG" becomes "ARROZ 5KG   R$  23,90" while the price
// field ends at "0,00". A free till shows "Caixa Livre" and clears the pre-sale number.
TEST_F(TelaPrincipal, CaixaLivreEItemNaFaixa) {
    struct Caso {
        const char* nome;
        bool livre, pendente;
        const char* prevenda;
        const char* faixa;
        const char* faixaDepois;
        const char* prevendaDepois;
    } casos[] = {
        {"item comum", false, false, "", "ARROZ 5KG", "ARROZ 5KG   R$  23,90", ""},
        {"pré-venda em branco", false, false, "   ", "ARROZ 5KG", "ARROZ 5KG   R$  23,90", "   "},
        {"venda pendente sendo refeita", false, true, "", "ARROZ 5KG", "", ""},
        {"pré-venda digitada", false, false, "1234", "ARROZ 5KG", "", "1234"},
        {"caixa livre", true, false, "1234", "ARROZ 5KG", "Caixa Livre", ""},
    };
    TPrincipal& t = *tela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All the inputs are set again in each round, because the cases share one window and the
        // call below rewrites most of these fields.
        t.existeVendaPendente = c.pendente;
        t.edtPrevendaC->setText(QString::fromUtf8(c.prevenda));
        t.edtCaixaLivreC->setText(QString::fromUtf8(c.faixa));
        t.edtPrecoC->setText(QStringLiteral("23,90"));
        t.edtQtdC->setText(QStringLiteral("3"));
        t.edtCodigoC->setText(QStringLiteral("789123"));
        t.edtSubTotalC->setText(QStringLiteral("R$ 71,70"));

        t.caixaLivre(c.livre);

        EXPECT_EQ(t.edtCaixaLivreC->text(), QString::fromUtf8(c.faixaDepois));
        EXPECT_EQ(t.edtPrevendaC->text(), QString::fromUtf8(c.prevendaDepois));
        // Quantity, price and code go back to their starting values in every case, ready for the
        // next item. The subtotal is cleared only for a free till: 3 x 23,90 = 71,70 stays while
        // the sale goes on.
        EXPECT_EQ(t.edtQtdC->text(), QStringLiteral("1"));
        EXPECT_EQ(t.edtPrecoC->text(), QStringLiteral("0,00"));
        EXPECT_EQ(t.edtCodigoC->text(), QString());
        EXPECT_EQ(t.imgLivre->isHidden(), !c.livre);
        EXPECT_EQ(t.sgProdutosC->isHidden(), c.livre);
        EXPECT_EQ(t.edtSubTotalC->text(), c.livre ? QStringLiteral("R$ 0,00") : QStringLiteral("R$ 71,70"));
    }
}

// The results fit a plain cut of the first three characters, whatever they are: "R$ 12,50" gives
// "12,50", but "1234,5", which has no symbol, gives "4,5". Text of three characters or fewer gives
// an empty string. Pass only text that carries the symbol and its space.
TEST_F(TelaPrincipal, RetirarSimboloMoeda) {
    const std::pair<const char*, const char*> casos[] = {
        {"R$ 12,50", "12,50"}, {"R$ 0,00", "0,00"}, {"R$ ", ""}, {"R$", ""}, {"", ""}, {"1234,5", "4,5"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(TPrincipal::retirarSimboloMoeda(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
}

// The flag isNFC picks the grid, not the tab on screen. The second argument is the row, counted
// with the titles as row 0, and the codes are kept as text, so the leading zeros of "060" and
// "0500" survive.
TEST_F(TelaPrincipal, CfopECstVaoParaAGradeDoDocumento) {
    TPrincipal& t = *tela;
    // The grids start with two rows; a third is needed for row 2 to exist.
    for (QTableWidget* g : {t.sgProdutosC, t.sgProdutosE}) g->setRowCount(3);

    // Not a sale-tab document: the NF-e grid, whichever tab is shown.
    t.isNFC = false;
    // Makes sure the sale tab is the one showing, so that a write landing in the other grid can
    // only be due to isNFC.
    ASSERT_EQ(t.pgcNFC->currentWidget(), t.tsNFC);
    t.atualizarCfopNaGrid(QStringLiteral("5102"), 2);
    t.atualizarCstNaGrid(QStringLiteral("060"), 2);
    EXPECT_EQ(celula(t.sgProdutosE, 2, 8), QStringLiteral("5102"));
    EXPECT_EQ(celula(t.sgProdutosE, 2, 9), QStringLiteral("060"));
    EXPECT_EQ(celula(t.sgProdutosC, 2, 8), QString());

    t.isNFC = true;
    t.atualizarCfopNaGrid(QStringLiteral("5405"), 1);
    t.atualizarCstNaGrid(QStringLiteral("0500"), 1);
    EXPECT_EQ(celula(t.sgProdutosC, 1, 8), QStringLiteral("5405"));
    EXPECT_EQ(celula(t.sgProdutosC, 1, 9), QStringLiteral("0500"));
    EXPECT_EQ(celula(t.sgProdutosE, 1, 8), QString());
    // Overwrites.
    t.atualizarCfopNaGrid(QStringLiteral("5102"), 1);
    EXPECT_EQ(celula(t.sgProdutosC, 1, 8), QStringLiteral("5102"));
}

// The total is zero both when the list does not exist yet and when it exists but is empty. After
// that each line is rounded to cents before it is added.
TEST_F(TelaPrincipal, ValorDosProdutosPeloPrecoOriginal) {
    EXPECT_EQ(tela->getValorProdutosPrecoOriginal(), Currency());
    auto& itens = garantirLista(tela->listaDeItensNF);
    EXPECT_EQ(tela->getValorProdutosPrecoOriginal(), Currency());
    auto item = [&](double quantidade, double preco) {
        auto i = TItemNF::Novo();
        i->_quantidade = quantidade;
        // Currency keeps four decimals, so 1,115 and 1,0049 arrive here unrounded and the rounding
        // to cents is left to the method under test.
        i->_precoOriginal = Currency::deDouble(preco);
        // The list takes ownership of the item, so i must not be used after this.
        itens.Add(std::move(i));
    };
    // Each line rounded with halves away from zero on its decimal value (the
    // doubles 3 x 1,115 and 2,675 lie just below the tie, their decimals on it):
    // 3,345 gives 3,35; 2,675 gives 2,68; 0,125 gives 0,13; 1,0049 gives 1,00.
    item(3, 1.115);
    item(1, 2.675);
    item(1, 0.125);
    // deBruto counts ten-thousandths: 3,35 + 2,68 + 0,13 = 6,16, which is 61600. Rounding only the
    // sum would give a different answer, since 3,345 + 2,675 + 0,125 = 6,145 rounds to 6,15.
    EXPECT_EQ(tela->getValorProdutosPrecoOriginal(), Currency::deBruto(61600));
    // The total is computed over the whole list on each call: half a unit at 10,00 adds 5,00 and
    // takes 6,16 to 11,16. The last item then adds 1,00 and gives 12,16.
    item(0.5, 10.0);
    EXPECT_EQ(tela->getValorProdutosPrecoOriginal(), Currency::deBruto(111600));
    item(1, 1.0049);
    EXPECT_EQ(tela->getValorProdutosPrecoOriginal(), Currency::deBruto(121600));
}

TEST_F(TelaPrincipal, BordasArredondadas) {
    TPrincipal& t = *tela;
    t.resize(1016, 659);
    t.show();
    // Lets the pending layout and resize events run, so the fields have their final sizes when the
    // rounded masks are computed from them.
    QCoreApplication::processEvents();
    t.arredondarCamposDaVenda();
    for (QLineEdit* e : {t.edtCodigoC, t.edtPrecoC, t.edtQtdC, t.edtPrevendaC, t.edtSubTotalC}) {
        SCOPED_TRACE(e->objectName().toStdString());
        const QRegion mascara = e->mask();
        // An empty region means the widget has no mask at all. It would also not contain the
        // corner, so without this check an unrounded field would pass the next line.
        ASSERT_FALSE(mascara.isEmpty());
        EXPECT_FALSE(mascara.contains(QPoint(0, 0)));                       // corner cut off
        EXPECT_TRUE(mascara.contains(QPoint(e->width() / 2, e->height() / 2)));
        // Near the top edge but halfway across, the field is still drawn; only the corners may be
        // cut.
        EXPECT_TRUE(mascara.contains(QPoint(e->width() / 2, 1)));
        EXPECT_EQ(e->textMargins(), QMargins(4, 4, 4, 4));
    }
}

// A mask does not grow with its widget. One left over from the old size would clip the strip and
// the grid after the window is enlarged, so both must be recomputed on resize.
TEST_F(TelaPrincipal, RedimensionarMantemOContornoDaFaixaEDaGrade) {
    TPrincipal& t = *tela;
    // The window is created maximized; the state is cleared so that the two sizes given below take
    // effect.
    t.setWindowState(Qt::WindowNoState);
    t.resize(1016, 659);
    t.show();
    // The product grid is hidden at the start, and opening the sale shows it so that it takes part
    // in the layout.
    t.caixaLivre(false);
    QCoreApplication::processEvents();
    t.resize(1280, 800);
    QCoreApplication::processEvents();
    // The casts give both pointers one common type, which the braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(t.edtCaixaLivreC), static_cast<QWidget*>(t.sgProdutosC)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QRegion mascara = w->mask();
        ASSERT_FALSE(mascara.isEmpty());
        // The outline must reach all four edges of the new size. A mask kept from the smaller
        // window would have a smaller bounding rectangle.
        EXPECT_EQ(mascara.boundingRect().size(), w->size());
        EXPECT_FALSE(mascara.contains(QPoint(w->width() - 1, w->height() - 1)));
    }
}

TEST_F(TelaPrincipal, FecharAJanelaNaoFazNada) {
    tela->show();
    // Starts as true so that the refusal can be seen: the method answers by changing its argument.
    // close() then returns false for the same reason and the window stays on screen.
    bool pode = true;
    tela->FormCloseQuery(pode);
    EXPECT_FALSE(pode);
    EXPECT_FALSE(tela->close());
    EXPECT_TRUE(tela->isVisible());
}

TEST_F(TelaPrincipal, DataDoNegocioEDocumentoDaParcela) {
    tela->turno.dataServidor = QStringLiteral("15/01/2024");
    // The date is parsed from the shift's own text, so no open connection is needed, and the
    // result is midnight of that day. The text must be day/month/year; the year-first form below
    // throws instead of being guessed at.
    EXPECT_EQ(tela->PegaDatabanco(), QDate(2024, 1, 15).startOfDay());
    tela->turno.dataServidor = QStringLiteral("2024-01-15");
    EXPECT_THROW(tela->PegaDatabanco(), Excecao);

    // The arguments are the number, how many parcels there are and which one this is, so 12 and 2
    // are written "-2/12". The ten-digit number loses its five leading zeros while the six-digit
    // one keeps its three, so zeros are not simply stripped everywhere.
    EXPECT_EQ(TPrincipal::montarDocumentoParcela(QStringLiteral("0000082731"), 12, 2), QStringLiteral("82731-2/12"));
    EXPECT_EQ(TPrincipal::montarDocumentoParcela(QStringLiteral("000123"), 3, 1), QStringLiteral("000123-1/3"));
    EXPECT_EQ(TPrincipal::montarDocumentoParcela(QStringLiteral("7"), 1, 1), QStringLiteral("7-1/1"));
    EXPECT_EQ(TPrincipal::retornarVersaoExecutavel(), QStringLiteral(KELV_VERSAO));
    // The version must have four parts separated by dots.
    EXPECT_EQ(TPrincipal::retornarVersaoExecutavel().split(QLatin1Char('.')).size(), 4);
}

TEST_F(TelaPrincipal, FocoNaPrevendaVemDoQuorvelIni) {
    QTemporaryDir pasta;
    // The installation folder is a process-wide setting, while the temporary folder is deleted
    // when the test ends; the last line of the test undoes this.
    definirPastaInstalacao(pasta.path());
    const QString ini = pasta.filePath(QStringLiteral("Quorvel.ini"));
    // Only a capital S turns the focus on; a lower-case one does not.
    const std::pair<const char*, bool> casos[] = {{"S", true}, {"N", false}, {"s", false}, {"", false}};
    for (const auto& [valor, esperado] : casos) {
        ArquivoIni::gravarTexto(ini, QStringLiteral("FOCONAPREVENDA"), QStringLiteral("flag"), QString::fromUtf8(valor));
        // The flag is first set to the opposite of the expected value, so the check passes only if
        // reading the file really wrote it.
        tela->focoNoEditPreVenda = !esperado;
        tela->lerFocoNaPrevenda();
        EXPECT_EQ(tela->focoNoEditPreVenda, esperado) << valor;
    }
    // Without the file the answer is no, even though the flag was on just before the call.
    QFile::remove(ini);
    tela->focoNoEditPreVenda = true;
    tela->lerFocoNaPrevenda();
    EXPECT_FALSE(tela->focoNoEditPreVenda);
    definirPastaInstalacao(QString());
}

// The logo is looked for first in the stored bytes, then in a file of the current folder, and
// otherwise the design pictures stay. Each source has its own size here (40 x 20 or 16 x 8 stored,
// 30 x 10 in the file), so the size of the picture tells where it came from.
TEST_F(TelaPrincipal, LogoDaEmpresa) {
    TPrincipal& t = *tela;
    QTemporaryDir pasta;
    // The current directory belongs to the whole process, so it is kept here and put back at the
    // end of the test.
    const QString atual = QDir::currentPath();
    QDir::setCurrent(pasta.path());
    // The cache key identifies the contents of a pixmap, so an equal key later means that the very
    // same picture was kept, not merely one of the same size.
    const qint64 figuraLogo = t.imgLogoClienteC->pixmap().cacheKey();
    const qint64 figura3 = t.img3->pixmap().cacheKey();

    // Nothing stored and no file: the design pictures, now visible.
    t.atribuirLogoMarca();
    EXPECT_FALSE(t.imgLogoClienteC->isHidden());
    EXPECT_EQ(t.imgLogoClienteC->pixmap().cacheKey(), figuraLogo);
    EXPECT_EQ(t.img3->pixmap().cacheKey(), figura3);

    // Logo_Cupom.JPG of the current folder (its name in any case).
    QImage(QSize(30, 10), QImage::Format_RGB32).save(pasta.filePath(QStringLiteral("logo_cupom.jpg")), "JPG");
    t.atribuirLogoMarca();
    EXPECT_EQ(t.imgLogoClienteC->pixmap().size(), QSize(30, 10));
    EXPECT_EQ(t.img3->pixmap().size(), QSize(30, 10));

    // A stored JPEG goes to both pictures.
    t.vLogoMarca = imagemCodificada("JPG", Qt::red, QSize(40, 20));
    t.atribuirLogoMarca();
    EXPECT_EQ(t.imgLogoClienteC->pixmap().size(), QSize(40, 20));
    EXPECT_EQ(t.img3->pixmap().size(), QSize(40, 20));

    // A stored bitmap only to the logo.
    t.vLogoMarca = imagemCodificada("BMP", Qt::blue, QSize(16, 8));
    t.atribuirLogoMarca();
    EXPECT_EQ(t.imgLogoClienteC->pixmap().size(), QSize(16, 8));
    // Still the size of the JPEG from the step before, which shows that the bitmap did not touch
    // this picture.
    EXPECT_EQ(t.img3->pixmap().size(), QSize(40, 20));
    // The colour is checked on the bitmap because that format keeps pixels exactly; JPEG may shift
    // them.
    EXPECT_EQ(t.imgLogoClienteC->pixmap().toImage().pixelColor(1, 1), QColor(Qt::blue));

    // Neither: the failure goes to the caller.
    t.vLogoMarca = QByteArray("nada de imagem aqui");
    EXPECT_THROW(t.atribuirLogoMarca(), Excecao);
    QDir::setCurrent(atual);
}

TEST_F(TelaPrincipal, SemModuloDeDadosNaoHaTela) {
    DModulo = nullptr;
    EXPECT_THROW(TPrincipal(), Excecao);
    // Put back before TearDown, because the fixture's own window is still alive and must be
    // destroyed with its module in place.
    DModulo = &dm;
}

// --- on a database ----------------------------------------------------------------

namespace {

// Runs each test on a real database prepared by TesteEmModulo. The window is built here, but
// FormCreate is left to the tests, because the ini files and rows it reads have to be written
// first.
class PrincipalEmBanco : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        // A skip or a fatal failure in the base only ends the base's own SetUp. Without this check
        // the window would be built on a module that was never prepared.
        if (IsSkipped() || HasFatalFailure()) return;
        definirPastaInstalacao(pasta.path());
        tela = std::make_unique<TPrincipal>();
    }
    // Also runs when SetUp stopped early, in which case tela is null and the reset does nothing.
    // The window must go before the base takes down the module it works on.
    void TearDown() override {
        tela.reset();
        definirPastaInstalacao(QString());
        // FormCreate turns message processing on for the process, so it is turned off again for
        // the next test.
        NaoProcessaMsg();
        TesteEmModulo::TearDown();
    }
    // ConfSQL.ini of the installation pointing at the test database.
    void gravarConfSql() {
        ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"),
                                QStringLiteral("Path"), embaralharTexto(QStringLiteral("C"), banco().stringConexao()));
    }
    // The texts come in the order they were shown, for counting them and for printing them when a
    // check fails.
    QStringList textosMostrados() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }

    // Declared before the window, so the folder is deleted only after the window is gone.
    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    std::unique_ptr<TPrincipal> tela;
};

} // namespace

// Only the first row found for a product counts: product 10 has S and then N and is on promotion,
// product 20 has N and then S and is not. A lower-case s counts as yes, while a null flag or no
// row at all means no.
TEST_P(PrincipalEmBanco, ProdutoEmPromocaoPelaPrimeiraLinha) {
    executar(QStringLiteral("insert into ItePromocao (cdProduto, dsPromocao) values (10, 'S')"));
    executar(QStringLiteral("insert into ItePromocao (cdProduto, dsPromocao) values (10, 'N')"));
    executar(QStringLiteral("insert into ItePromocao (cdProduto, dsPromocao) values (20, 'N')"));
    executar(QStringLiteral("insert into ItePromocao (cdProduto, dsPromocao) values (20, 'S')"));
    executar(QStringLiteral("insert into ItePromocao (cdProduto, dsPromocao) values (30, 's')"));
    executar(QStringLiteral("insert into ItePromocao (cdProduto, dsPromocao) values (40, null)"));

    EXPECT_TRUE(tela->produtoEstaEmPromocao(QStringLiteral("10")));
    EXPECT_FALSE(tela->produtoEstaEmPromocao(QStringLiteral("20")));
    EXPECT_TRUE(tela->produtoEstaEmPromocao(QStringLiteral("30")));
    EXPECT_FALSE(tela->produtoEstaEmPromocao(QStringLiteral("40")));
    EXPECT_FALSE(tela->produtoEstaEmPromocao(QStringLiteral("99")));
    // A code that is no product number answers no.
    EXPECT_FALSE(tela->produtoEstaEmPromocao(QStringLiteral("ABC")));

    // An issuer allowed to discount promotions never sees one.
    tela->perfil.liberarDescontoProdutosPromocao = true;
    EXPECT_FALSE(tela->produtoEstaEmPromocao(QStringLiteral("10")));
    // The permission is withdrawn again so that the last answer comes from the dropped table and
    // not from this setting.
    tela->perfil.liberarDescontoProdutosPromocao = false;

    // Any failure answers no.
    modulo().conexao().executar(QStringLiteral("drop table ItePromocao"));
    EXPECT_FALSE(tela->produtoEstaEmPromocao(QStringLiteral("10")));
    // The failed lookup is silent as well: the seller sees no message.
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(PrincipalEmBanco, HoraDoServidor) {
    const QString hora = tela->pegaHoraBanco();
    EXPECT_TRUE(QTime::fromString(hora, QStringLiteral("HH:mm:ss")).isValid()) << hora.toStdString();
    // With the connection closed the method throws; it does not fall back to the clock of the
    // local machine.
    modulo().conexao().fechar();
    EXPECT_THROW(tela->pegaHoraBanco(), Excecao);
}

// A complete start with every step succeeding. The connection comes from ConfSQL.ini, the focus
// flag from Quorvel.ini, and the rates and the accountant from the tables filled here.
TEST_P(PrincipalEmBanco, CriacaoDaTela) {
    gravarConfSql();
    ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("Quorvel.ini")), QStringLiteral("FOCONAPREVENDA"),
                            QStringLiteral("flag"), QStringLiteral("S"));
    // The rates have up to four decimals and must arrive whole: 13.4567 is read back as 134567
    // ten-thousandths and 3.5 as 35000.
    executar(QStringLiteral("insert into Configuracao (cdConfiguracao, NrOutrosImpostos, NrCustoFixo) "
                            "values (1, 13.4567, 3.5)"));
    executar(QStringLiteral("insert into Contabilista (dsCNPJ, dsCPF) values ('24.681.357/0001-40', '')"));
    // The Windows script runner beside the executable is not started here:
    // a runnable one that would leave a file behind leaves none.
    const QString paxmoril = pasta.filePath(QStringLiteral("Paxmoril.exe"));
    const QString rastro = pasta.filePath(QStringLiteral("paxmoril-rodou"));
    {
        // The enclosing block closes the file, so the script is completely written before it is
        // made runnable.
        QFile f(paxmoril);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + rastro.toUtf8() + "'\n");
    }
    QFile(paxmoril).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Message processing is switched off first, so finding it on afterwards proves that FormCreate
    // did it.
    NaoProcessaMsg();

    ASSERT_TRUE(tela->FormCreate());

    EXPECT_TRUE(roteiro.mostradas().empty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(modulo().conexao().conectada());
    EXPECT_FALSE(tela->isECF);
    EXPECT_TRUE(tela->bloqueioDulm);
    EXPECT_TRUE(processaMsgAtivo());
    // The date comes from the database server and is compared with the local one, so both clocks
    // must be on the same day.
    EXPECT_EQ(tela->turno.dataServidor, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Versão: ") + QStringLiteral(KELV_VERSAO));
    EXPECT_EQ(linhaDaGrade(tela->sgProdutosC, 0), TITULOS);
    EXPECT_EQ(linhaDaGrade(tela->sgProdutosE, 0), TITULOS);
    EXPECT_EQ(tela->sgProdutosE->rowCount(), 2);
    EXPECT_EQ(tela->sgProdutosC->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(tela->sgProdutosE->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A mask on the code field shows that the start also rounds the fields, without a separate
    // call to arredondarCamposDaVenda.
    EXPECT_FALSE(tela->edtCodigoC->mask().isEmpty());
    // The row holds the number with its punctuation; the window keeps only the 14 digits.
    EXPECT_EQ(tela->cnpj_cpf_CONTABILISTA, QStringLiteral("24681357000140"));
    EXPECT_EQ(tela->getImpostosFederais(), Currency::deBruto(134567));
    EXPECT_EQ(tela->getCustoFixoVariavel(), Currency::deBruto(35000));
    EXPECT_TRUE(tela->focoNoEditPreVenda);
    QTest::qWait(200);   // a process started detached would have run by now
    EXPECT_FALSE(QFile::exists(rastro));
}

// The CNPJ is taken when it has 14 digits. With 13 the CPF is used instead, stripped to its 11
// digits, and if that is also the wrong length (10 digits in the third case) the document is
// empty. The last case has no accountant row at all.
TEST_P(PrincipalEmBanco, DocumentoDoContabilista) {
    gravarConfSql();
    struct Caso {
        const char* cnpj;
        const char* cpf;
        const char* esperado;
    } casos[] = {
        {"24681357000140", "123.456.789-09", "24681357000140"},
        {"2468135700014", "123.456.789-09", "12345678909"},
        {"", "1234567890", ""},
        {nullptr, nullptr, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        executar(QStringLiteral("delete from Contabilista"));
        // A null cnpj leaves the table empty for that case.
        if (c.cnpj)
            executar(QStringLiteral("insert into Contabilista (dsCNPJ, dsCPF) values (:cnpj, :cpf)"),
                     {{"cnpj", QString::fromUtf8(c.cnpj)}, {"cpf", QString::fromUtf8(c.cpf)}});
        // An old value is planted so that the empty results prove the field was cleared, not just
        // never filled. FormCreate runs once per case on the same window and reads the table
        // afresh each time.
        tela->cnpj_cpf_CONTABILISTA = QStringLiteral("velho");
        ASSERT_TRUE(tela->FormCreate());
        EXPECT_EQ(tela->cnpj_cpf_CONTABILISTA, QString::fromUtf8(c.esperado));
    }
}

// Without a database the start stops at the connection: one message, a false result and none of
// the later steps. This differs from a later step failing, where FormCreate still returns true.
TEST_P(PrincipalEmBanco, SemConexaoACriacaoParaNoBanco) {
    ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"), QStringLiteral("Path"),
                            QStringLiteral("ZZ"));
    // A marker that the server date would overwrite if the start went on past the connection.
    tela->turno.dataServidor = QStringLiteral("intocada");

    EXPECT_FALSE(tela->FormCreate());

    ASSERT_EQ(textosMostrados().size(), 1);
    // Only the beginning is compared, because the reason at the end comes from the failed
    // connection attempt.
    EXPECT_TRUE(textosMostrados()[0].startsWith(QStringLiteral(
        "Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema\rMotivo: ")))
        << textosMostrados()[0].toStdString();
    EXPECT_EQ(tela->turno.dataServidor, QStringLiteral("intocada"));
    // The title is still the one given by the constructor, so the step that writes the version was
    // not reached.
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("KELV100 vs 1.0"));
    EXPECT_TRUE(tela->bloqueioDulm);
}

// A step of the start that fails is told by name, and the steps after it
// still run: the store's rates and the pre-sale focus are read all the same
// (they were left at their defaults, and the message did not say which step
// failed).
TEST_P(PrincipalEmBanco, FalhaNoMeioDaCriacaoMostraENaoPulaAsSeguintes) {
    gravarConfSql();
    ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("Quorvel.ini")), QStringLiteral("FOCONAPREVENDA"),
                            QStringLiteral("flag"), QStringLiteral("S"));
    executar(QStringLiteral("insert into Configuracao (cdConfiguracao, NrOutrosImpostos, NrCustoFixo) "
                            "values (1, 13.4567, 3.5)"));
    // Takes away the table that the accountant step reads, so that step fails while the connection
    // stays good.
    modulo().conexao().executar(QStringLiteral("drop table Contabilista"));

    // The result is true despite the failure: after the connection, a failed step is reported but
    // does not refuse the start.
    EXPECT_TRUE(tela->FormCreate());

    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
        QStringLiteral("Não foi possível completar esta etapa da abertura do sistema:\r- ler o contabilista: ")))
        << roteiro.mostradas()[0].texto.toStdString();
    // The date and the scroll bars come from steps that do not need the missing table. The rates
    // and the focus checked below are read after the failed one.
    EXPECT_FALSE(tela->turno.dataServidor.isEmpty());
    EXPECT_EQ(tela->sgProdutosC->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(tela->cnpj_cpf_CONTABILISTA.isEmpty());
    EXPECT_EQ(tela->getImpostosFederais(), Currency::deBruto(134567));
    EXPECT_EQ(tela->getCustoFixoVariavel(), Currency::deBruto(35000));
    EXPECT_TRUE(tela->focoNoEditPreVenda);
}

// The month's inventory snapshot that throws at the start (here a column of
// its table gone; for real a product the engine refuses, a lost connection)
// is told, and the accountant, the store's rates (the cost rate goes into
// every sold item's cost) and the pre-sale focus are read after it, as the
// program starts them (the real inventory maintenance installed).
TEST_P(PrincipalEmBanco, InstantaneoQueFalhaNaPartidaNaoPulaAsConfiguracoes) {
    gravarConfSql();
    ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("Quorvel.ini")), QStringLiteral("FOCONAPREVENDA"),
                            QStringLiteral("flag"), QStringLiteral("S"));
    executar(QStringLiteral("insert into Configuracao (cdConfiguracao, NrOutrosImpostos, NrCustoFixo) "
                            "values (1, 13.4567, 3.5)"));
    executar(QStringLiteral("insert into Contabilista (dsCNPJ, dsCPF) values ('24.681.357/0001-40', '')"));
    // The product and its tax rate, joined by the code T18, give the inventory snapshot something
    // to record; with no product the missing column might never be touched.
    executar(QStringLiteral("insert into Aliquotas (dsCodTributacao, vlValor, dsFlag) values ('T18', 18, 'C')"));
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, dsCodTributacao) values (1, 'P1', 'T18')"));
    modulo().conexao().executar(QStringLiteral("alter table Ite_Inventario drop column NRFRETE"));
    // The date is passed as a function because the shift's date is filled in only during
    // FormCreate; taking its value here would hand over an empty one.
    TManutencaoInventario manutencao(modulo().conexao(), [this] { return tela->turno.dataServidor; });
    IManutencaoInventario* anterior = definirManutencaoInventario(&manutencao);
    // Puts the previous maintenance object back even when an ASSERT leaves the test early. It is
    // declared after manutencao and so destroyed before it, which means the global pointer never
    // refers to a dead object.
    struct Repor {
        IManutencaoInventario* a;
        ~Repor() { definirManutencaoInventario(a); }
    } repor{anterior};

    EXPECT_TRUE(tela->FormCreate());

    ASSERT_EQ(roteiro.mostradas().size(), 1u) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
        QStringLiteral("Não foi possível completar esta etapa da abertura do sistema:\r- gerar o inventário do "
                       "mês: ")))
        << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Versão: ") + QStringLiteral(KELV_VERSAO));
    EXPECT_EQ(tela->cnpj_cpf_CONTABILISTA, QStringLiteral("24681357000140"));
    EXPECT_EQ(tela->getImpostosFederais(), Currency::deBruto(134567));
    EXPECT_EQ(tela->getCustoFixoVariavel(), Currency::deBruto(35000));
    EXPECT_TRUE(tela->focoNoEditPreVenda);
    // The failed snapshot must not leave a transaction open, or whatever is written next would
    // fall into it.
    EXPECT_FALSE(modulo().conexao().emTransacao());
}

// The till operation takes its operator, date, till and shift from the window's fields, not from
// arguments, so they all have to be set first. The texts become numbers in the table: till "07" is
// stored as 7 and "03/06/2024" as 3 June.
TEST_P(PrincipalEmBanco, OperacaoDeCaixaComOsDadosDoTurno) {
    tela->turno.codigoOperador = QStringLiteral("25");
    tela->turno.dataServidor = QStringLiteral("03/06/2024");
    tela->numeroDoCaixaECF = QStringLiteral("07");
    tela->vTurno = QStringLiteral("3");
    // The event text takes the operator's name from this panel, up to the first bar. The space
    // before the bar is kept, which is why the expected event ends in a space.
    tela->statStbPrincipal->setTexto(0, QStringLiteral("JOANA | Cx. 07 | Turno 3 | N"));

    // The amount is 50,00, given as 500000 ten-thousandths, and the same value must appear in the
    // event log.
    EXPECT_EQ(tela->salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency::deBruto(500000), QString(), QString(), 0),
              QStringLiteral("1"));

    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select cd_Caixa, cdPessoa, cdTurno, dtCaixa from AbreCupom"));
    q.open();
    // Stops the test when no row was written, since the fields below can only be read from a
    // current row.
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("cd_Caixa")).asInteger(), 7);
    EXPECT_EQ(q.campo(QStringLiteral("cdPessoa")).asInteger(), 25);
    EXPECT_EQ(q.campo(QStringLiteral("cdTurno")).asInteger(), 3);
    EXPECT_EQ(q.campo(QStringLiteral("dtCaixa")).asDate(), QDate(2024, 6, 3));
    q.setSQL(QStringLiteral("select dsEvento, cdUsuario, vlValor from LogEventos"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dsEvento")).asString(), QStringLiteral("Abertura Emissor JOANA "));
    EXPECT_EQ(q.campo(QStringLiteral("cdUsuario")).asInteger(), 25);
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), Currency::deBruto(500000));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// Tests written with TEST_P run only once they are instantiated; this line makes each of them run
// on every configured database.
INSTANCIAR_EM_CADA_BANCO(PrincipalEmBanco);

} // namespace arquivo_FrmPrincipalTest
