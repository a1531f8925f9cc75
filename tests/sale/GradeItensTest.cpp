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
#include <QPaintEvent>
#include <QRegion>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GradeItensTest {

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

// What a line added to a long sale tells the grid and what the grid then
// paints: the new line's cells and the new blank row below it, the row that
// loses the selection, nothing above; no reset or relayout of the model.
// The subtotal is drawn again only when its text changes.
class Vigilancia : public QObject {
public:
    explicit Vigilancia(QTableWidget* grade) : grade_(grade) {
        QAbstractItemModel* m = grade->model();
        ligacoes_ << QObject::connect(m, &QAbstractItemModel::dataChanged, this,
                                      [this](const QModelIndex& de, const QModelIndex& ate) {
                                          alteradas << qMakePair(de.row(), ate.row());
                                      });
        ligacoes_ << QObject::connect(m, &QAbstractItemModel::rowsInserted, this,
                                      [this](const QModelIndex&, int de, int ate) { inseridas << qMakePair(de, ate); });
        ligacoes_ << QObject::connect(m, &QAbstractItemModel::modelReset, this, [this] { ++refeitas; });
        ligacoes_ << QObject::connect(m, &QAbstractItemModel::layoutChanged, this, [this] { ++refeitas; });
        ligacoes_ << QObject::connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { ++refeitas; });
        grade->viewport()->installEventFilter(this);
    }
    ~Vigilancia() override {
        for (const auto& l : ligacoes_) QObject::disconnect(l);
        grade_->viewport()->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            pintada += static_cast<QPaintEvent*>(e)->region();
            ++pinturas;
        }
        return false;
    }

    QList<QPair<int, int>> alteradas, inseridas;
    int refeitas = 0;
    int pinturas = 0;
    QRegion pintada;

private:
    QTableWidget* grade_;
    QList<QMetaObject::Connection> ligacoes_;
};

TEST_P(GradeItens, CadaPassoSoMexeNaSuaLinha) {
    c->permitir({permissao::CANCELAR_VENDA_OU_ITEM, permissao::ALTERAR_PRECO_ITEM});
    const QStringList codigos{QStringLiteral("2"), QStringLiteral("1")};
    QTableWidget* grade = (*c)->sgProdutosC;
    // Long enough for the grid to have scrolled.
    for (int k = 0; k < 60; ++k) c->ler(codigos[k % 2]);
    ASSERT_GT(grade->verticalScrollBar()->value(), 0);
    // The first "(Canc)" may widen the description column (the whole grid
    // is drawn again then); the steps cancel a line of the same product.
    c->respostas << QStringLiteral("1");
    c->tecla(Qt::Key_F3);
    ASSERT_EQ(c->celula(1, 7), QStringLiteral("Cancelado"));
    QApplication::processEvents();
    struct Passo {
        const char* nome;
        std::function<int()> fazer;  // the row it changes
        bool linhaNova;
    };
    const Passo passos[] = {
        {"linha nova", [&] { const int r = grade->rowCount() - 1; c->ler(codigos[0]); return r; }, true},
        {"outra linha nova", [&] { const int r = grade->rowCount() - 1; c->ler(codigos[1]); return r; }, true},
        {"linha cancelada",
         [&] {
             const int r = grade->rowCount() - 3;
             c->respostas << QString::number(r);
             c->tecla(Qt::Key_F3);
             EXPECT_EQ(c->celula(r, 7), QStringLiteral("Cancelado"));
             return r;
         },
         false},
        {"preço baixado",
         [&] {
             const int r = grade->rowCount() - 2;
             const QString antes = c->celula(r, 5);
             c->respostas << QString::number(r) << QStringLiteral("1,99");
             c->tecla(Qt::Key_F10, Qt::ControlModifier);
             EXPECT_NE(c->celula(r, 5), antes);
             return r;
         },
         false},
        {"linha depois dos outros passos", [&] { const int r = grade->rowCount() - 1; c->ler(codigos[0]); return r; },
         true},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.nome);
        const int linhas = grade->rowCount();
        int r = -1;
        QRegion pintada;
        QList<QPair<int, int>> alteradas, inseridas;
        int refeitas = 0;
        {
            Vigilancia v(grade);
            r = passo.fazer();
            QApplication::processEvents();
            pintada = v.pintada;
            alteradas = v.alteradas;
            inseridas = v.inseridas;
            refeitas = v.refeitas;
        }
        EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QLatin1Char('/')).toStdString();
        ASSERT_EQ(grade->rowCount(), linhas + (passo.linhaNova ? 1 : 0));
        EXPECT_FALSE(alteradas.isEmpty());
        for (const auto& [de, ate] : alteradas) {
            EXPECT_EQ(de, r);
            EXPECT_EQ(ate, r);
        }
        const QList<QPair<int, int>> esperadas =
            passo.linhaNova ? QList<QPair<int, int>>{qMakePair(r + 1, r + 1)} : QList<QPair<int, int>>{};
        EXPECT_EQ(inseridas, esperadas);
        EXPECT_EQ(refeitas, 0);
        // Painted: the changed row and, for a new line, the row that lost
        // the selection and what lies below it.
        const int topo = grade->rowViewportPosition(passo.linhaNova ? r - 1 : r);
        const int altura = passo.linhaNova ? grade->viewport()->height() - topo : grade->rowHeight(r);
        const QRect permitida(0, topo, grade->viewport()->width(), altura);
        EXPECT_FALSE(pintada.isEmpty());
        EXPECT_TRUE((pintada - QRegion(permitida)).isEmpty())
            << "pintado " << pintada.boundingRect().y() << "+" << pintada.boundingRect().height() << ", permitido "
            << topo << "+" << altura << " de " << grade->viewport()->height();
    }
    conferirPintura("depois dos passos");

}

// The first line shows the grid in the idle picture's place, and the
// columns are shared out for the new sale: the grid is painted once, in the
// same pass as the line, not again a turn of the event loop later.
TEST_P(GradeItens, PrimeiraLinhaPintaAGradeUmaVez) {
    QTableWidget* grade = (*c)->sgProdutosC;
    ASSERT_FALSE(grade->isVisible());
    Vigilancia v(grade);
    c->ler(QStringLiteral("2"));
    for (int volta = 0; volta < 5; ++volta) QApplication::processEvents();
    ASSERT_TRUE(grade->isVisible());
    EXPECT_EQ(v.pinturas, 1);
    EXPECT_EQ(v.pintada.boundingRect(), grade->viewport()->rect());
    conferirPintura("primeira linha");
}

// A kit's components are written one after the other. Once the grid shows
// its end, the rows move once for the kit's two lines, not once a line; the
// grid is left as Qt's own layout leaves it and the screen as a full repaint
// draws it, the last line in view.
TEST_P(GradeItens, KitMoveAGradeUmaVezPorLeitura) {
    // The toilet paper (12), a kit of one rice and two beans.
    executar(QStringLiteral("update Produto set tipoComposicao = 2 where cdProduto = 12"));
    executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (12, 3, 1)"));
    executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (12, 4, 2)"));
    QTableWidget* grade = (*c)->sgProdutosC;
    QScrollBar* barra = grade->verticalScrollBar();
    int movimentos = 0;
    QObject::connect(barra, &QScrollBar::valueChanged, grade, [&] { ++movimentos; });
    int noFim = 0;
    // From an empty grid to well past its visible rows, a kit at a time.
    for (int leitura = 0; leitura < 30; ++leitura) {
        SCOPED_TRACE(leitura);
        const bool mostravaOFim = barra->isVisible() && barra->maximum() > 0 && barra->value() == barra->maximum();
        const int antes = movimentos;
        const int linhas = grade->rowCount();
        c->ler(QStringLiteral("12"));
        ASSERT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QLatin1Char('/')).toStdString();
        ASSERT_EQ(grade->rowCount(), linhas == 2 ? 4 : linhas + 2);
        if (mostravaOFim) {
            ++noFim;
            EXPECT_EQ(movimentos - antes, 1);
        }
        const int ultima = grade->rowCount() - 2;
        EXPECT_EQ(c->celula(ultima, 1), QStringLiteral("4"));
        EXPECT_GE(grade->rowViewportPosition(ultima), 0);
        EXPECT_LE(grade->rowViewportPosition(ultima) + grade->rowHeight(ultima), grade->viewport()->height());
        conferirPintura("kit");
        if (HasFailure()) return;
    }
    EXPECT_GE(noFim, 10);
}

INSTANCIAR_EM_CADA_BANCO(GradeItens);

} // namespace

} // namespace arquivo_GradeItensTest
