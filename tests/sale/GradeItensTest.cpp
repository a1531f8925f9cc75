// The item grid of the sale tab, its scroll bar and the banner repaint only
// what a new line changes; what the window shows must stay what a full
// repaint would draw, while lines are added (before and after the grid
// scrolls), cancelled and cleared by F4.

#include <gtest/gtest.h>

#include "core/Permissoes.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QImage>
#include <QScreen>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class GradeItens : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        c = std::make_unique<CenarioTela>(pasta.path());
        (*c)->isNFC = true;
        c->permitir({permissao::CANCELAR_VENDA_OU_ITEM});
        c->consumidorFinal();
    }

    void TearDown() override {
        c.reset();
        TesteEmModulo::TearDown();
    }

    // What the window shows now (its backing store) in `area` of `w`,
    // against what a full repaint of the window draws there.
    void conferirArea(QWidget* w, const QRect& area, const char* oQue) {
        const QRect naJanela(w->mapTo(c->tela.get(), area.topLeft()), area.size());
        const QImage mostrada = QGuiApplication::primaryScreen()
                                    ->grabWindow(c->tela->winId(), naJanela.x(), naJanela.y(), naJanela.width(),
                                                 naJanela.height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage completa = c->tela->grab(naJanela).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(mostrada.isNull());
        ASSERT_EQ(mostrada.size(), completa.size());
        EXPECT_TRUE(mostrada == completa) << oQue << " na tela difere do que uma pintura completa desenha";
    }

    // The grid's area without the rounded corners of its outline, its
    // scroll bar and the banner above it.
    void conferirPintura(const char* passo) {
        SCOPED_TRACE(passo);
        QApplication::processEvents();
        QWidget* area = (*c)->sgProdutosC->viewport();
        ASSERT_TRUE(area->isVisible());
        conferirArea(area, area->rect().adjusted(10, 10, -10, -10), "a grade");
        QScrollBar* barra = (*c)->sgProdutosC->verticalScrollBar();
        if (barra->isVisible()) conferirArea(barra, barra->rect(), "a barra de rolagem");
        conferirArea((*c)->edtCaixaLivreC, (*c)->edtCaixaLivreC->rect(), "a faixa");

        // The quick layout of a new line leaves the scroll bar and the rows
        // where Qt's full layout puts them.
        QTableWidget* grade = (*c)->sgProdutosC;
        const auto estado = [&] {
            return std::vector<int>{barra->minimum(),    barra->maximum(),
                                    barra->pageStep(),   barra->singleStep(),
                                    barra->value(),      grade->verticalHeader()->offset(),
                                    grade->horizontalScrollBar()->maximum()};
        };
        const std::vector<int> rapido = estado();
        grade->doItemsLayout();
        EXPECT_EQ(rapido, estado()) << "mínimo, máximo, página, passo, valor, deslocamento, máximo horizontal";
    }

    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
};

TEST_P(GradeItens, TelaMostraOQueUmaPinturaCompletaMostra) {
    // Water and soft drink in turns: every code is a new line.
    const QStringList codigos{QStringLiteral("2"), QStringLiteral("1")};
    c->ler(codigos[0]);
    ASSERT_EQ((*c)->sgProdutosC->rowCount(), 3) << c->textosMostrados().join(QLatin1Char('/')).toStdString();
    conferirPintura("primeira linha");
    c->ler(codigos[1]);
    conferirPintura("segunda linha");

    // Past the visible rows the grid scrolls to each new line.
    QScrollBar* barra = (*c)->sgProdutosC->verticalScrollBar();
    int linhas = 2;
    while (barra->value() == 0 && linhas < 80) c->ler(codigos[linhas++ % 2]);
    ASSERT_GT(barra->value(), 0) << "a grade não rolou";
    conferirPintura("primeira rolagem");
    // The slider shrinks by whole pixels on the first lines past the page,
    // by less than a pixel later.
    for (int k = 0; k < 40; ++k) {
        c->ler(codigos[linhas++ % 2]);
        conferirPintura("linhas depois da rolagem");
    }
    EXPECT_EQ((*c)->sgProdutosC->rowCount(), linhas + 2);

    // A cancelled line changes its texts in place.
    c->respostas << QString::number(linhas);
    c->tecla(Qt::Key_F3);
    ASSERT_EQ(c->celula(linhas, 7), QStringLiteral("Cancelado"));
    conferirPintura("linha cancelada");

    // F4 takes every line away; the next sale starts at the top again.
    c->responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    c->tecla(Qt::Key_F4);
    ASSERT_TRUE((*c)->listaDeItensEstaVazia());
    EXPECT_EQ((*c)->sgProdutosC->rowCount(), 2);
    c->consumidorFinal();
    c->ler(codigos[0]);
    ASSERT_EQ((*c)->sgProdutosC->rowCount(), 3);
    conferirPintura("nova venda");
}

INSTANCIAR_EM_CADA_BANCO(GradeItens);

} // namespace
