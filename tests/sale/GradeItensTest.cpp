// The item grid of the sale tab repaints only what a new line changes; what
// the window shows must stay what a full repaint of the grid would draw,
// while lines are added (before and after the grid scrolls), cancelled and
// cleared by F4.

#include <gtest/gtest.h>

#include "core/Permissoes.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>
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

    // The grid's area as the window shows it now (the window's backing
    // store) and as a full repaint of the grid draws it, without the rounded
    // corners of the grid's outline.
    void conferirPintura(const char* passo) {
        SCOPED_TRACE(passo);
        QApplication::processEvents();
        QWidget* area = (*c)->sgProdutosC->viewport();
        ASSERT_TRUE(area->isVisible());
        const QRect interna = area->rect().adjusted(10, 10, -10, -10);
        const QPoint naJanela = area->mapTo(c->tela.get(), interna.topLeft());
        const QImage mostrada = QGuiApplication::primaryScreen()
                                    ->grabWindow(c->tela->winId(), naJanela.x(), naJanela.y(), interna.width(),
                                                 interna.height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage completa = area->grab(interna).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(mostrada.isNull());
        ASSERT_EQ(mostrada.size(), completa.size());
        EXPECT_TRUE(mostrada == completa) << "a grade na tela difere da grade pintada por inteiro";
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
    for (int k = 0; k < 3; ++k) c->ler(codigos[linhas++ % 2]);
    EXPECT_EQ((*c)->sgProdutosC->rowCount(), linhas + 2);
    conferirPintura("linhas depois da rolagem");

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
