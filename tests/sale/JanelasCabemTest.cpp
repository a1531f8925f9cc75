// Every window the till opens fits a 1024x768 screen with no window manager
// and shows its captions whole: the frame within the screen, no visible
// control outside the widget that holds it, no label, button or column
// header whose text is wider than the room it has, no group or option lower
// than its contents need, no cell of a list whose text is cut (a list wider
// than its view scrolls sideways instead). Each form opened on the demo
// database, as the till opens it.

#include <gtest/gtest.h>

#include "core/FrmCancelamentoVenda.h"
#include "customers/CdCliente.h"
#include "customers/FrmNotaCidada.h"
#include "customers/FrmReceberParcial.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "platform/report/Saida.h"
#include "sale/dialogs/FrmConsultaPrevenda.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "sale/dialogs/FrmOutrasOpcoes.h"
#include "sale/dialogs/FrmQuantidade.h"
#include "sale/nfe/FrmReimpNFContinuo.h"
#include "sale/dialogs/FrmVendaComanda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QStyle>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_JanelasCabemTest {

namespace {

const QSize TELA(1024, 768);

QString semAtalho(QString texto) {
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(QLatin1Char('&'));
    texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return texto;
}

int larguraDoTexto(const QFontMetrics& fm, const QString& texto) {
    int maior = 0;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        maior = std::max(maior, fm.horizontalAdvance(linha));
    return maior;
}

QString nomeDe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Whether a widget lives inside a scrolled area (it may lie outside what shows).
bool rolavel(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

// The cells of a list whose text is wider than their column (the cell's own
// margin included); a list's sale-grid titles in its first row count too.
QStringList celulasCortadas(const QTableView* t) {
    QStringList r;
    const QAbstractItemModel* m = t->model();
    const int margem = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (t->isColumnHidden(c) || t->columnWidth(c) == 0) continue;
        for (int l = 0; l < std::min(m->rowCount(), 200); ++l) {
            if (t->isRowHidden(l)) continue;
            const QModelIndex i = m->index(l, c);
            const QString texto = i.data(Qt::DisplayRole).toString();
            if (texto.isEmpty()) continue;
            const QVariant f = i.data(Qt::FontRole);
            const QFontMetrics fm(f.isValid() ? f.value<QFont>() : t->font());
            const int largura = larguraDoTexto(fm, texto) + margem;
            if (largura > t->columnWidth(c))
                r << QStringLiteral("célula (%1, %2) \"%3\" de %4: texto de %5 px em %6 px")
                         .arg(l).arg(c).arg(texto, nomeDe(t)).arg(largura).arg(t->columnWidth(c));
        }
    }
    return r;
}

// What does not fit in `janela` (shown), on each page of its tab widgets.
QStringList oQueNaoCabe(QWidget* janela) {
    QStringList r;
    // With no window manager there is no frame: the window is its geometry.
    const QSize moldura = janela->size();
    if (moldura.width() > TELA.width() || moldura.height() > TELA.height())
        r << QStringLiteral("a janela %1 tem %2x%3").arg(nomeDe(janela)).arg(moldura.width()).arg(moldura.height());
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(janela) || w->isWindow() || rolavel(w)) continue;
        const QWidget* pai = w->parentWidget();
        if (pai && !pai->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            r << QStringLiteral("%1 fora de %2 (%3,%4 %5x%6 em %7x%8)")
                     .arg(nomeDe(w), nomeDe(pai))
                     .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                     .arg(pai->width()).arg(pai->height());
        if (auto* g = qobject_cast<QGroupBox*>(w); g && g->layout() &&
                                                     g->height() + 1 < g->layout()->minimumSize().height())
            r << QStringLiteral("grupo %1 \"%2\": pede %3 px de altura, tem %4 px")
                     .arg(nomeDe(g), g->title()).arg(g->layout()->minimumSize().height()).arg(g->height());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
            const int texto = larguraDoTexto(l->fontMetrics(), semAtalho(l->text()));
            if (texto > l->contentsRect().width() + 1)
                r << QStringLiteral("rótulo %1 \"%2\": texto de %3 px em %4 px")
                         .arg(nomeDe(l), l->text()).arg(texto).arg(l->contentsRect().width());
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().isEmpty()) continue;
            const int texto = larguraDoTexto(b->fontMetrics(), semAtalho(b->text())) + (b->icon().isNull() ? 0 : 20);
            if (texto + 4 > b->width())
                r << QStringLiteral("botão %1 \"%2\": texto de %3 px em %4 px")
                         .arg(nomeDe(b), b->text()).arg(texto).arg(b->width());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            if (!b->text().isEmpty() && b->sizeHint().width() > b->width() + 2)
                r << QStringLiteral("opção %1 \"%2\": pede %3 px, tem %4 px")
                         .arg(nomeDe(b), b->text()).arg(b->sizeHint().width()).arg(b->width());
            if (!b->text().isEmpty() && b->sizeHint().height() > b->height() + 2)
                r << QStringLiteral("opção %1 \"%2\": pede %3 px de altura, tem %4 px")
                         .arg(nomeDe(b), b->text()).arg(b->sizeHint().height()).arg(b->height());
        } else if (auto* t = qobject_cast<QTableView*>(w)) {
            if (!t->model()) continue;
            r << celulasCortadas(t);
            const QHeaderView* h = t->horizontalHeader();
            if (!h->isVisible()) continue;
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
                const QString titulo = t->model()->headerData(c, Qt::Horizontal).toString();
                const int texto = larguraDoTexto(h->fontMetrics(), titulo);
                if (texto + 6 > h->sectionSize(c))
                    r << QStringLiteral("coluna \"%1\" de %2: título de %3 px em %4 px")
                             .arg(titulo, nomeDe(t)).arg(texto).arg(h->sectionSize(c));
            }
        }
    }
    return r;
}

// Shown, checked on every tab page, hidden again.
QStringList verificar(QWidget* janela) {
    janela->show();
    QApplication::processEvents();
    QStringList r = oQueNaoCabe(janela);
    for (QTabWidget* abas : janela->findChildren<QTabWidget*>()) {
        if (!abas->isVisibleTo(janela)) continue;
        const int atual = abas->currentIndex();
        for (int i = 0; i < abas->count(); ++i) {
            if (i == atual || !abas->isTabEnabled(i)) continue;
            abas->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString& falta : oQueNaoCabe(janela))
                if (!r.contains(falta)) r << falta;
        }
        abas->setCurrentIndex(atual);
    }
    janela->hide();
    return r;
}

// The height left empty below the lowest control (with no window manager the
// window is its geometry).
int faixaEmbaixo(const QWidget* janela) {
    int fundo = 0;
    for (const QWidget* w : janela->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(janela) && !w->isWindow()) fundo = std::max(fundo, w->geometry().bottom() + 1);
    return janela->height() - fundo;
}

// Descriptions as long as a shop writes them.
const QString DESCRICAO_LONGA = QStringLiteral("REFRIGERANTE COLA 2L GARRAFA PET RETORNAVEL");

class JanelasCabem : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path());
    }
    void TearDown() override {
        fechar();
        // The payment screen leaves its payment behind (a global).
        pagamentoComposto.reset();
        TesteEmModulo::TearDown();
    }
    QTemporaryDir pasta;
};

} // namespace

// Each form of the till, as its door opens it.
TEST_P(JanelasCabem, CadaFormularioCabeNaTelaComOsTextosInteiros) {
    TTabelaPermissoes permissoes;
    permissoes.adicionar({QStringLiteral("11"), QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X"),
                          QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X")});
    // Long descriptions on the pre-sales' items.
    executar(QStringLiteral("update Produto set nmProduto = :d, dsProdutoNota = :e where cdProduto in "
                            "(select cdProduto from IteOrcamento) and cdProduto <> 1"),
             {{"d", DESCRICAO_LONGA}, {"e", DESCRICAO_LONGA}});
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<QWidget>()> criar;
        // What the form shows before it is measured.
        std::function<void(QWidget&)> preparar = {};
        // Its controls reach its bottom edge (no empty strip below them).
        bool semFaixa = false;
    };
    const std::vector<Caso> casos = {
        {"tela de venda", [] { return std::unique_ptr<QWidget>(); },
         [this](QWidget&) {
             Vigia identificacao = Vigia::quandoAbrir<TFrmNotaCidada>(
                 [](TFrmNotaCidada& f) { QTest::keyClick(f.EdtNome, Qt::Key_F2); });
             ler(QStringLiteral("1"));
             EXPECT_TRUE(identificacao.rodou());
             ASSERT_GE(tela->sgProdutosC->rowCount(), 2);
             EXPECT_EQ(tela->sgProdutosC->item(1, 2)->text(), QStringLiteral("REFRIGERANTE COLA 2L"));
         }},
        {"outras opções", [this] { return std::make_unique<TFrmOutrasOpcoes>(tela.get()); }},
        {"identificação do destinatário", [this] { return std::make_unique<TFrmNotaCidada>(tela.get()); }, {}, true},
        {"cadastro de clientes",
         [&] {
             TContextoCadastroCliente c;
             c.conexao = &modulo().conexao();
             c.permissoes = &permissoes;
             c.codigoOperador = QStringLiteral("5");
             c.dataNegocio = QDate::currentDate();
             return std::make_unique<TFrmCdCliente>(std::move(c));
         },
         [](QWidget& w) {
             // The list holds the demo's customers (the consumer among them).
             auto& f = static_cast<TFrmCdCliente&>(w);
             ASSERT_TRUE(f.DBGrid1->model());
             EXPECT_GT(f.DBGrid1->model()->rowCount(), 1);
         }},
        {"baixa de documentos",
         [&] {
             TContextoBaixa c;
             c.conexao = &modulo().conexao();
             c.permissoes = &permissoes;
             c.codigoOperador = QStringLiteral("5");
             c.dataNegocio = QDate::currentDate();
             return std::make_unique<TFrmReceberParcial>(std::move(c));
         }},
        {"seleção de comandas",
         [this] {
             TContextoVendaComanda c;
             c.conexao = &modulo().conexao();
             return std::make_unique<TFrmVendaComanda>(std::move(c), tela.get());
         }},
        {"consulta de pré-vendas", [this] { return std::make_unique<TConsulta_prevenca>(*tela, tela.get()); },
         [](QWidget& w) {
             // Every pre-sale, the first one's items below.
             auto& f = static_cast<TConsulta_prevenca&>(w);
             f.show();
             QApplication::processEvents();
             f.rgData->setItemIndex(2);
             QApplication::processEvents();
             EXPECT_GT(f.DBGrid1->rowCount(), 0);
             ASSERT_GT(f.SgDados->rowCount(), 1);
             EXPECT_EQ(f.SgDados->item(0, 1)->text(), DESCRICAO_LONGA);
         }},
        {"quantidade", [this] { return std::make_unique<TFrmQuantidade>(tela.get()); }},
        {"liberação do supervisor",
         [this] { return std::make_unique<TFrmCancelamentoVenda>(tela->contextoLiberacao(), nullptr); }},
        {"reimpressão de pedido", [this] { return std::make_unique<TFormReimpNFContinuo>(*tela, tela.get()); }},
        {"formas de pagamento",
         [] {
             return std::make_unique<TfrmPagamento>(nullptr, TValorVenda(Currency::deDouble(27.4)),
                                                    TDescontoNF(Currency()), TTipoNF::NFCe);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<QWidget> janela = c.criar();
        QWidget* alvo = janela ? janela.get() : tela.get();
        if (!janela) tela->resize(TELA);
        if (c.preparar) c.preparar(*alvo);
        if (c.semFaixa) {
            alvo->show();
            QApplication::processEvents();
            EXPECT_LE(faixaEmbaixo(alvo), 12) << "faixa vazia embaixo";
        }
        const QStringList faltas = verificar(alvo);
        EXPECT_TRUE(faltas.isEmpty()) << faltas.join(QLatin1Char('\n')).toStdString();
        if (!janela) tela->show();
    }
}

// The A4 preview takes the whole screen (a window manager would maximise it;
// without one the window itself takes the screen's size), so its toolbar
// shows the print button.
TEST_P(JanelasCabem, PreVisualizacaoA4OcupaATela) {
    rel::Documento d;
    d.titulo = QStringLiteral("Pedido");
    rel::SaidaNaTela saida;
    QRect geometria;
    QStringList escondidas;
    saida.aoAbrir = [&](QDialog* dialogo) {
        QApplication::processEvents();
        // What the window asks for itself, before any maximising (a window
        // manager's, or the offscreen platform's).
        geometria = dialogo->normalGeometry();
        for (QToolBar* barra : dialogo->findChildren<QToolBar*>())
            for (QAction* a : barra->actions())
                if (!a->isSeparator() && a->isVisible())
                    if (QWidget* w = barra->widgetForAction(a); !w || !w->isVisible()) escondidas << a->text();
        dialogo->reject();
    };
    saida.visualizar(d);
    const QScreen* tela = QGuiApplication::primaryScreen();
    ASSERT_TRUE(tela);
    EXPECT_EQ(geometria.size(), tela->availableGeometry().size());
    EXPECT_TRUE(escondidas.isEmpty()) << escondidas.join(QStringLiteral(", ")).toStdString();
}

INSTANCIAR_EM_CADA_BANCO(JanelasCabem);

} // namespace arquivo_JanelasCabemTest
