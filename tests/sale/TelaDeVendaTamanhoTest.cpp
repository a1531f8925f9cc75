// The sale screen on the screens tills have: 1024x768 and 1366x768. The
// banner keeps the item and its price whole, the grid's columns all show
// inside the grid, and nothing of the sale tab falls outside the window.

#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TelaDeVendaTamanhoTest {

namespace {

class TelaDeVendaTamanho : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        c = std::make_unique<CenarioTela>(pasta.path());
        // The titles the form's creation writes.
        (*c)->montarTituloGrid((*c)->sgProdutosC);
    }
    void TearDown() override {
        c.reset();
        TesteEmModulo::TearDown();
    }

    // The rectangle of a widget in the window's coordinates.
    QRect naJanela(const QWidget* w) const {
        return QRect(w->mapTo((*c).tela.get(), QPoint(0, 0)), w->size());
    }

    // The banner's whole text fits inside it, inner margins included.
    void faixaCabe(const QString& contexto) {
        const QLineEdit* faixa = (*c)->edtCaixaLivreC;
        const QMargins m = faixa->textMargins();
        const int largura = QFontMetrics(faixa->font()).horizontalAdvance(faixa->text());
        EXPECT_LE(largura, faixa->width() - m.left() - m.right() - 4)
            << contexto.toStdString() << ": \"" << faixa->text().toStdString() << "\" em "
            << faixa->font().pointSize() << " pt, faixa de " << faixa->width() << " px";
        EXPECT_GE(faixa->font().pointSize(), 10) << contexto.toStdString();
    }

    // Every column of the sale grid shows inside its viewport, each wide
    // enough for its title; the grid and the buttons lie inside the window.
    void gradeCabe(const QSize& tamanho) {
        const QTableWidget* g = (*c)->sgProdutosC;
        const QFontMetrics fm(g->font());
        int soma = 0;
        for (int col = 0; col < g->columnCount(); ++col) {
            soma += g->columnWidth(col);
            const QTableWidgetItem* titulo = g->item(0, col);
            ASSERT_TRUE(titulo);
            EXPECT_GE(g->columnWidth(col), fm.horizontalAdvance(titulo->text()) + 4)
                << "coluna \"" << titulo->text().toStdString() << "\" em " << tamanho.width() << "x" << tamanho.height();
        }
        EXPECT_LE(soma, g->viewport()->width()) << tamanho.width() << "x" << tamanho.height();
        // Every cell shows whole, the longest description a product may have
        // (40 characters) among them: the other columns give up what their
        // contents do not use.
        for (int linha = 1; linha < g->rowCount(); ++linha)
            for (int col = 0; col < g->columnCount(); ++col)
                if (const QTableWidgetItem* item = g->item(linha, col)) {
                    EXPECT_GE(g->columnWidth(col), fm.horizontalAdvance(item->text()) + 4)
                        << "\"" << item->text().toStdString() << "\" cortado em " << tamanho.width() << "x"
                        << tamanho.height();
                }
        EXPECT_GE(g->columnWidth(2), 120) << tamanho.width() << "x" << tamanho.height();
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible()) << tamanho.width() << "x" << tamanho.height();
        const QRect janela(QPoint(0, 0), tamanho);
        EXPECT_TRUE(janela.contains(naJanela(g))) << tamanho.width() << "x" << tamanho.height();
        EXPECT_TRUE(janela.contains(naJanela((*c)->pnlButonsC))) << tamanho.width() << "x" << tamanho.height();
        EXPECT_TRUE(janela.contains(naJanela((*c)->edtCaixaLivreC))) << tamanho.width() << "x" << tamanho.height();
    }

    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
};

TEST_P(TelaDeVendaTamanho, FaixaEGradeCabemEm1024E1366) {
    // A line of the sale with the longest description a product may have:
    // the banner shows the description and the price, the grid the whole line.
    executar(QStringLiteral("update Produto set nmProduto = 'PAPEL HIGIENICO FOLHA DUPLA NEUTRO 30 RL', "
                            "dsProdutoNota = 'PAPEL HIGIENICO FOLHA DUPLA NEUTRO 30 RL' where cdProduto = 12"));
    {
        Vigia v = c->identificarPorCpf(QStringLiteral("52998224725"));
        c->ler(QStringLiteral("7899999000121"));
        ASSERT_TRUE(v.rodou()) << "a identificação do destinatário não abriu";
    }
    ASSERT_TRUE((*c)->sgProdutosC->isVisible());
    const QString faixaDaVenda = (*c)->edtCaixaLivreC->text();
    ASSERT_TRUE(faixaDaVenda.endsWith(QStringLiteral("R$  19,90"))) << faixaDaVenda.toStdString();

    for (const QSize tamanho : {QSize(1024, 768), QSize(1366, 768)}) {
        SCOPED_TRACE(testing::Message() << tamanho.width() << "x" << tamanho.height());
        (*c)->setWindowState(Qt::WindowNoState);
        (*c)->resize(tamanho);
        QApplication::processEvents();
        ASSERT_EQ((*c)->size(), tamanho) << "tamanho mínimo da janela: " << (*c)->minimumSizeHint().width() << "x"
                                          << (*c)->minimumSizeHint().height();
        (*c)->edtCaixaLivreC->setText(faixaDaVenda);
        faixaCabe(QStringLiteral("item da venda"));
        gradeCabe(tamanho);
        // The longest description a product may have (40 characters) and a
        // price in the thousands: the text shrinks, the price stays.
        (*c)->edtCaixaLivreC->setText(QStringLiteral("PAPEL HIGIENICO FOLHA DUPLA NEUTRO 30 RL   R$  1.234,56"));
        faixaCabe(QStringLiteral("descrição longa"));
        // Back to a short text: the design size again.
        (*c)->edtCaixaLivreC->setText(QStringLiteral("Caixa Livre"));
        EXPECT_EQ((*c)->edtCaixaLivreC->font().pointSize(), 36);
    }
    // On the wider screen the description column takes the room left over,
    // with the grid's text at its design size.
    EXPECT_GT((*c)->sgProdutosC->columnWidth(2), 262);
    EXPECT_EQ((*c)->sgProdutosC->font().pointSize(), 8);
}

INSTANCIAR_EM_CADA_BANCO(TelaDeVendaTamanho);

} // namespace

} // namespace arquivo_TelaDeVendaTamanhoTest
