#include "sale/screen/FrmPrincipal.h"

#include "customers/FrmReceberParcial.h"
#include "platform/ui/CampoData.h"
#include "sale/screen/FrmPrincipalInterno.h"
#include "sale/screen/FrmPrincipalPortas.h"
#include "sale/screen/DelegadoGradeItens.h"

#include "core/ComparacaoCodigos.h"
#include "core/ConexaoBanco.h"
#include "core/DataModulo.h"
#include "core/EtapasDaPartida.h"
#include "core/Funcoes.h"
#include "core/FuncoesArquivo.h"
#include "core/NEGLoja.h"
#include "core/TeclaEnter.h"
#include "fiscal/ContingenciaNFCe.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "platform/ui/MolduraSimples.h"
#include "platform/ui/RetomadaDeFoco.h"
#include "payment/AdmTef.h"
#include "payment/CaixaOperacoes.h"
#include "payment/FrmTefTela.h"
#include "fiscal/TotaisNF.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// One button of the sale screen's button panels: a coloured shape with its
// caption, placed in the panel's grid.
void criarBotao(QGridLayout* grade, int largura, TForma*& forma, const char* nomeForma, TRotuloBotao*& rotulo,
                const char* nomeRotulo, int linha, int coluna, const QString& legenda, const QString& dica) {
    forma = new TForma(corBotao(), grade->parentWidget());
    forma->setObjectName(QString::fromLatin1(nomeForma));
    forma->setFixedSize(largura, 47);
    rotulo = new TRotuloBotao(legenda, forma);
    rotulo->setObjectName(QString::fromLatin1(nomeRotulo));
    rotulo->setToolTip(dica);
    grade->addWidget(forma, linha, coluna);
}

} // namespace

TPrincipal* Principal = nullptr;

namespace {

IManutencaoInventario* manutencaoInstalada = nullptr;

// Creates the control and names it after the member that holds it.
#define CRIAR(membro, Tipo, pai)                                                                                     \
    do {                                                                                                             \
        membro = new Tipo(pai);                                                                                      \
        membro->setObjectName(QStringLiteral(#membro));                                                              \
    } while (false)

// Lays a panel over the whole of its parent without a layout between them.
// Qt carries a change of any layout up to the window (a widget shown or
// hidden, as the idle picture giving way to the grid at a sale's first
// line), and the tab widget on the way lays its tabs out again and repaints
// its whole frame. Here the change stops at the parent, which takes the
// panel's minimum size only when that size really changes.
class TPainelQueOcupaOPai : public QObject {
public:
    TPainelQueOcupaOPai(QWidget* painel, QWidget* pai) : QObject(pai), painel_(painel), pai_(pai) {
        pai->installEventFilter(this);
        acertarMinimo();
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto != pai_) return false;
        if (evento->type() == QEvent::Resize) painel_->setGeometry(pai_->rect());
        else if (evento->type() == QEvent::LayoutRequest) acertarMinimo();
        return false;
    }

private:
    void acertarMinimo() {
        const QSize minimo = painel_->minimumSizeHint().expandedTo(painel_->minimumSize());
        if (pai_->minimumSize() != minimo) pai_->setMinimumSize(minimo);
    }

    QWidget* painel_;
    QWidget* pai_;
};

const char* const TITULOS_GRID[10] = {"Item",   "Código", "Descrição", "Und.", "Quantd",
                                      "Preço", "Total",  "Status",    "CFOP", "CST ICMS"};
const int LARGURAS_GRID_C[10] = {34, 93, 262, 30, 75, 72, 87, 91, 52, 81};
const int LARGURAS_GRID_E[10] = {43, 114, 398, 42, 81, 88, 71, 79, 49, 64};

const QString DICA_CODIGO = QStringLiteral(
    "Digite o código do produto ou pressione a tecla * para visualizar todos, ou + para alterar a quantidade.");

void pintarFundo(QWidget* w, const QColor& cor) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, cor);
    w->setPalette(p);
}

void pintarEdit(QLineEdit* e, const QColor& fundo, const QColor& texto) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, fundo);
    p.setColor(QPalette::Text, texto);
    e->setPalette(p);
}

// The pictures of the form: a rounded panel with a caption.
QPixmap desenho(const QSize& tamanho, const QString& texto, const QColor& fundo) {
    QPixmap pixmap(tamanho);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(tamanho)), 12, 12);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    f.setPixelSize(std::max(10, tamanho.height() / 6));
    p.setFont(f);
    p.drawText(QRect(QPoint(0, 0), tamanho), Qt::AlignCenter | Qt::TextWordWrap, texto);
    return pixmap;
}

QLabel* novaImagem(QLabel*& membro, const char* nome, QWidget* pai, const QPixmap& figura) {
    membro = new QLabel(pai);
    membro->setObjectName(QString::fromLatin1(nome));
    membro->setPixmap(figura);
    membro->setScaledContents(true);
    return membro;
}

// The scroll bars of the item grids. Qt repaints a whole scroll bar on
// every change of its range or steps, even one that moves nothing, and the
// bar is not opaque: the grid's frame and the panel behind are painted again
// under it. Here a change repaints only what it changed against what was
// last painted: the slider's old and new place, an arrow that became usable
// or not. While the grid lays out a new line (adiar) the changes are only
// noted, and the bar is marked once at the end.
class TBarraDaGrade : public QScrollBar {
public:
    TBarraDaGrade(Qt::Orientation o, QWidget* pai) : QScrollBar(o, pai) {}

    void adiar() { adiando_ = true; }
    void concluir() {
        adiando_ = false;
        if (mudou_) marcar();
        mudou_ = false;
    }

protected:
    void sliderChange(SliderChange mudanca) override {
        if (adiando_) {
            mudou_ = true;
            return;
        }
        if (!pintadaValida_) {
            QScrollBar::sliderChange(mudanca);
            return;
        }
        marcar();
    }
    void paintEvent(QPaintEvent* e) override {
        QScrollBar::paintEvent(e);
        pintada_ = aparencia();
        pintadaValida_ = true;
    }
    void resizeEvent(QResizeEvent* e) override {
        pintadaValida_ = false;
        QScrollBar::resizeEvent(e);
    }
    void changeEvent(QEvent* e) override {
        pintadaValida_ = false;
        QScrollBar::changeEvent(e);
    }

private:
    struct Aparencia {
        QRect cursor, menos, mais;  // the slider and the two arrows
        bool habilitada = false, semFaixa = false, noInicio = false, noFim = false;
    };
    Aparencia aparencia() const {
        QStyleOptionSlider opcao;
        initStyleOption(&opcao);
        const auto parte = [&](QStyle::SubControl sc) {
            return style()->subControlRect(QStyle::CC_ScrollBar, &opcao, sc, this);
        };
        return {parte(QStyle::SC_ScrollBarSlider), parte(QStyle::SC_ScrollBarSubLine),
                parte(QStyle::SC_ScrollBarAddLine), isEnabled(), minimum() == maximum(), value() == minimum(),
                value() == maximum()};
    }
    // Marks what differs from the last painting: the slider's old and new
    // place, an arrow that changed between usable and not; anything else
    // the whole bar.
    void marcar() {
        if (!pintadaValida_) {
            update();
            return;
        }
        const Aparencia agora = aparencia();
        if (agora.habilitada != pintada_.habilitada || agora.semFaixa != pintada_.semFaixa ||
            agora.menos != pintada_.menos || agora.mais != pintada_.mais) {
            update();
            return;
        }
        QRegion mudou;
        if (agora.cursor != pintada_.cursor) {
            // What one slider covers and the other does not, its ends (the
            // style's outline reaches past the rectangle) and the grips at
            // both centres: the rest of a longer or shorter slider is drawn
            // the same.
            const auto pontas = [](const QRect& r) {
                QRegion p;
                p += r.adjusted(-2, -2, 2, -r.height() + 8);
                p += r.adjusted(-2, r.height() - 8, 2, 2);
                const QPoint c = r.center();
                p += QRect(c.x() - r.width(), c.y() - 8, 2 * r.width(), 17);
                return p;
            };
            mudou += QRegion(agora.cursor).xored(pintada_.cursor);
            mudou += pontas(agora.cursor);
            mudou += pontas(pintada_.cursor);
            mudou &= rect();
        }
        if (agora.noInicio != pintada_.noInicio) mudou += agora.menos;
        if (agora.noFim != pintada_.noFim) mudou += agora.mais;
        if (!mudou.isEmpty()) update(mudou);
    }

    Aparencia pintada_;
    bool pintadaValida_ = false;
    bool adiando_ = false;
    bool mudou_ = false;
};

// The item grids. Qt lays a view out again after rows are inserted and
// then repaints its whole viewport; a line added at the end of the sale
// needs only the rows from the new one down. Any other change (rows
// removed, a reset) keeps Qt's full layout and repaint.
class TGradeItens : public QTableWidget {
public:
    static constexpr int COLUNAS = 10;

    explicit TGradeItens(QWidget* pai) : QTableWidget(pai) {
        setVerticalScrollBar(new TBarraDaGrade(Qt::Vertical, this));
        setHorizontalScrollBar(new TBarraDaGrade(Qt::Horizontal, this));
    }

    // Runs now the layout Qt would run on the next turn of the event loop,
    // so that the new line, the scroll bar and the rest of the screen are
    // painted together once, not in two passes. While lines are held the
    // layout waits for soltarLinhas.
    void disporAgora() {
        if (!segurando_) executeDelayedItemsLayout();
    }

    // Lines appended one after the other wait for one layout, which moves
    // the rows once, when the grid shows its end with its scroll bar and no
    // layout waits already; otherwise nothing is held. Selecting a
    // new line would bring it into view at once (laying the grid out for
    // it): until soltarLinhas the selection does not scroll, and the layout
    // at the end leaves the grid at its end, the last line in view.
    void segurarLinhas() {
        const QScrollBar* barra = verticalScrollBar();
        if (segurando_ || !isVisible() || !barra->isVisible() || barra->maximum() <= 0 ||
            barra->value() != barra->maximum() || primeiraAcrescentada_ != -1)
            return;
        rolagemAntes_ = hasAutoScroll();
        setAutoScroll(false);
        segurando_ = true;
    }
    void soltarLinhas() {
        if (!segurando_) return;
        segurando_ = false;
        setAutoScroll(rolagemAntes_);
        executeDelayedItemsLayout();
    }

    // The widest text of a column below the titles' row. Kept as cells are
    // written (one measure per cell); counted again only after rows left.
    QString maisLarga(int coluna) {
        if (recontar_) {
            recontar_ = false;
            for (QString& t : maisLarga_) t.clear();
            for (int& l : larguraMaisLarga_) l = 0;
            medidasDoProjeto_.reset();
            for (int l = 1; l < rowCount(); ++l)
                for (int c = 0; c < columnCount() && c < COLUNAS; ++c)
                    if (const QTableWidgetItem* i = item(l, c)) guardarSeMaisLarga(c, i->text());
        }
        return coluna >= 0 && coluna < COLUNAS ? maisLarga_[coluna] : QString();
    }

    // Called when a cell gets a text wider than its column: the columns are
    // shared out again.
    std::function<void()> aoAlargar;

    // New column widths, laid out and marked for painting now. Qt would note
    // each width and lay the columns out on the next turn of the event loop,
    // repainting the viewport then: at a sale's first line (the grid shown
    // again, its widths shared out for the new sale) the whole grid was
    // painted twice, once with the line and once more a turn later.
    void mudarLarguras(const int (&larguras)[COLUNAS]) {
        bool mudou = false;
        {
            const QSignalBlocker semAviso(horizontalHeader());
            for (int c = 0; c < COLUNAS && c < columnCount(); ++c)
                if (columnWidth(c) != larguras[c]) {
                    setColumnWidth(c, larguras[c]);
                    mudou = true;
                }
        }
        if (!mudou) return;
        updateGeometries();
        viewport()->update();
    }

    void doItemsLayout() override {
        const int primeira = primeiraAcrescentada_;
        primeiraAcrescentada_ = -1;
        if (primeira < 0 || columnCount() != colunas_) {
            colunas_ = columnCount();
            QTableWidget::doItemsLayout();
            return;
        }
        int deslocamento = verticalHeader()->offset();
        auto* vertical = static_cast<TBarraDaGrade*>(verticalScrollBar());
        vertical->adiar();
        if (!acertarBarraVertical(deslocamento)) updateGeometries();
        vertical->concluir();
        // The new length may move the rows already drawn (a grid scrolled to
        // its end keeps its last row at the bottom edge): they are moved as a
        // scroll moves them, with the grid line of the top row drawn again.
        const int dy = deslocamento - verticalHeader()->offset();
        if (dy != 0) {
            viewport()->scroll(0, dy);
            if (dy > 0 && showGrid()) viewport()->update(0, dy, viewport()->width(), dy);
        }
        const int topo = std::max(0, rowViewportPosition(primeira));
        if (rowViewportPosition(primeira) < viewport()->height())
            viewport()->update(QRect(0, topo, viewport()->width(), viewport()->height() - topo));
    }

protected:
    // While lines are held, the old and the new current line are marked for
    // painting where they lie now: Qt's own marking asks for their place
    // through a layout of the whole grid, one a line. The held layout then
    // moves them with the rest. A screen reader still hears of each line.
    void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override {
        if (!segurando_ || QAccessible::isActive()) {
            QTableWidget::currentChanged(atual, anterior);
            return;
        }
        for (const QModelIndex& i : {anterior, atual})
            if (i.isValid()) viewport()->update(0, rowViewportPosition(i.row()), viewport()->width(), rowHeight(i.row()));
    }
    void dataChanged(const QModelIndex& de, const QModelIndex& ate, const QList<int>& papeis) override {
        QTableWidget::dataChanged(de, ate, papeis);
        if (recontar_ || !(papeis.isEmpty() || papeis.contains(Qt::DisplayRole))) return;
        bool alargar = false;
        for (int l = std::max(de.row(), 1); l <= ate.row(); ++l)
            for (int c = de.column(); c <= ate.column() && c < COLUNAS; ++c) {
                const QTableWidgetItem* i = item(l, c);
                if (!i || !guardarSeMaisLarga(c, i->text())) continue;
                if (fontMetrics().horizontalAdvance(i->text()) + MARGEM > columnWidth(c)) alargar = true;
            }
        if (alargar && aoAlargar) aoAlargar();
    }
    void rowsInserted(const QModelIndex& pai, int inicio, int fim) override {
        // Rows appended after the last one; the earliest start wins when
        // several appends wait for the same layout.
        const bool noFim = !pai.isValid() && fim == model()->rowCount() - 1;
        if (!noFim)
            primeiraAcrescentada_ = -2;
        else if (primeiraAcrescentada_ != -2)
            primeiraAcrescentada_ = primeiraAcrescentada_ < 0 ? inicio : std::min(primeiraAcrescentada_, inicio);
        QTableWidget::rowsInserted(pai, inicio, fim);
    }
    void rowsAboutToBeRemoved(const QModelIndex& pai, int inicio, int fim) override {
        primeiraAcrescentada_ = -2;
        recontar_ = true;
        QTableWidget::rowsAboutToBeRemoved(pai, inicio, fim);
    }
    void reset() override {
        primeiraAcrescentada_ = -2;
        recontar_ = true;
        QTableWidget::reset();
    }

private:
    // What Qt's layout of a table does for the rows when rows are appended to
    // a grid already longer than its viewport, with the headers hidden and
    // the vertical bar shown: the columns, the viewport and the bars'
    // places stay as they are, and only the vertical bar's range and the
    // rows' offset follow the new length. Qt's full layout, and a new range
    // told the usual way, would also place the scroll bars again, repainting
    // both whole. False when the quick way does not apply.
    // A grid scrolled to its end stays at its end, the new blank row at the
    // bottom edge: the rows move up once, by the new row, and the next line
    // written there is already in view (Qt would keep the bar's value, move
    // the rows by the pixels its last row overhung, and move them again when
    // that line is selected). That move is Qt's own scroll; `deslocamento`
    // then becomes the rows' new offset.
    bool acertarBarraVertical(int& deslocamento) {
        QHeaderView* linhas = verticalHeader();
        // The vertical bar stays as it is: always shown, or shown already
        // (more rows do not take it away).
        const bool barraFica = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                               (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && verticalScrollBar()->isVisible());
        if (verticalScrollMode() != QAbstractItemView::ScrollPerItem || !barraFica || !linhas->isHidden() ||
            !horizontalHeader()->isHidden())
            return false;
        // While every row fits, the horizontal bar's room may still change: Qt's way.
        if (maximumViewportSize().height() >= linhas->length()) return false;
        const int altura = viewport()->height();
        const int total = linhas->count();
        int cabem = 0;
        for (int soma = 0, visual = total - 1; visual >= 0; --visual) {
            const int logica = linhas->logicalIndex(visual);
            if (linhas->isSectionHidden(logica)) continue;
            soma += linhas->sectionSize(logica);
            if (soma > altura) break;
            ++cabem;
        }
        cabem = std::max(cabem, 1);
        const int visiveis = total - linhas->hiddenSectionCount();
        QScrollBar* barra = verticalScrollBar();
        // A range that would move the bar's value is Qt's way too.
        if (visiveis - cabem < barra->value()) return false;
        const bool noFim = barra->value() == barra->maximum() && barra->maximum() > 0;
        {
            // A new range makes the scroll area place both bars again on the
            // next turn of the event loop (repainting both whole), to show or
            // hide them: here they stay as they are.
            const QSignalBlocker semAviso(barra);
            barra->setRange(0, visiveis - cabem);
        }
        barra->setPageStep(cabem);
        if (cabem >= visiveis) linhas->setOffset(0);
        barra->setSingleStep(1);
        if (noFim && barra->value() != barra->maximum()) {
            barra->setValue(barra->maximum());
            deslocamento = linhas->offset();
        }
        if (barra->maximum() > 0 && barra->value() == barra->maximum())
            linhas->setOffsetToLastSection();
        else
            linhas->setOffsetToSectionPosition(barra->value());
        return true;
    }

    // Measured in the grid's design font (the font may go a point smaller).
    // A cell written costs one measure: the widest width of each column is
    // kept beside its text, and the design font's metrics are built once
    // (the font is set before the first cell and never again).
    bool guardarSeMaisLarga(int coluna, const QString& texto) {
        if (texto.isEmpty()) return false;
        if (!medidasDoProjeto_) medidasDoProjeto_.emplace(property("fonteDoProjeto").value<QFont>());
        const int largura = medidasDoProjeto_->horizontalAdvance(texto);
        if (largura <= larguraMaisLarga_[coluna]) return false;
        maisLarga_[coluna] = texto;
        larguraMaisLarga_[coluna] = largura;
        return true;
    }

public:
    // The room a cell's text needs besides the text: the cell's own margin.
    static constexpr int MARGEM = 8;

private:
    QString maisLarga_[COLUNAS];
    int larguraMaisLarga_[COLUNAS] = {};
    std::optional<QFontMetrics> medidasDoProjeto_;
    bool recontar_ = false;
    // -1: nothing waits; -2: a change that needs the full layout waits;
    // otherwise the first row appended since the last layout.
    int primeiraAcrescentada_ = -1;
    int colunas_ = -1;  // the column count of the last full layout
    bool rolagemAntes_ = true;  // the selection's scrolling while lines are held
    bool segurando_ = false;
};

// The sale tab's grid, made a TGradeItens when the tab is built.
TGradeItens& gradeDeItens(QTableWidget* grade) { return *static_cast<TGradeItens*>(grade); }

void configurarGrid(QTableWidget* grid, const int (&larguras)[10]) {
    grid->setColumnCount(10);
    grid->setRowCount(2);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    // A cell shows its text on one line, clipped at the cell's edge: no
    // wrapping and no "..." (each repaint of the grid lays every visible
    // cell out again, and wrapping and eliding are most of that work).
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);
    QFont f = grid->font();
    f.setBold(true);
    grid->setFont(f);
    grid->setProperty("fonteDoProjeto", f);
    for (int c = 0; c < 10; ++c) grid->setColumnWidth(c, larguras[c]);
    // Quantity, price and total: the data rows flush right.
    grid->setItemDelegate(new TDelegadoGradeItens({4, 5, 6}, grid));
}

// The banner's text at its design size when it fits, otherwise as large as
// fits its width (never below 10 pt): a long description keeps its price
// on screen.
void ajustarFonteDaFaixa(QLineEdit* faixa) {
    constexpr int PONTOS = 36;
    const QMargins m = faixa->textMargins();
    // The line edit's own inner margin, 2 pixels each side, and a little air.
    const int largura = faixa->width() - m.left() - m.right() - 8;
    const QString texto = faixa->text();
    QFont f = faixa->font();
    f.setPointSize(PONTOS);
    int pontos = PONTOS;
    const int medida = QFontMetrics(f).horizontalAdvance(texto);
    if (medida > largura && largura > 0) {
        pontos = std::clamp(PONTOS * largura / medida, 10, PONTOS);
        f.setPointSize(pontos);
        while (pontos > 10 && QFontMetrics(f).horizontalAdvance(texto) > largura) f.setPointSize(--pontos);
    }
    if (faixa->font().pointSize() != pontos) faixa->setFont(f);
}

// The sale grid's columns share the grid's width: at the design widths when
// there is room, on a narrower screen each in proportion, and the
// description takes what is left over. Every text in the grid shows whole:
// when the description left over is too narrow for the widest one in the
// sale, the other columns give up what their titles and contents do not use,
// and when that is not enough either the grid's text goes one point smaller.
void distribuirColunas(TGradeItens* grid, const int (&larguras)[10]) {
    constexpr int DESCRICAO_MINIMA = 120;
    // Called on the grid's resize, before its viewport follows: the width
    // inside the frame less the vertical scroll bar.
    const bool barra = grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn || grid->verticalScrollBar()->isVisible();
    const int disponivel = grid->contentsRect().width() - (barra ? grid->verticalScrollBar()->sizeHint().width() : 0);
    if (disponivel <= 0) return;
    int projeto = 0;
    for (int c = 0; c < 10; ++c) projeto += larguras[c];
    QFont fonte = grid->property("fonteDoProjeto").value<QFont>();
    const int pontosDoProjeto = fonte.pointSize();
    int novas[10];
    for (int pontos = pontosDoProjeto; pontos >= pontosDoProjeto - 1 && pontos > 0; --pontos) {
        fonte.setPointSize(pontos);
        const QFontMetrics fm(fonte);
        int precisa[10];
        for (int c = 0; c < 10; ++c) {
            const QTableWidgetItem* titulo = grid->item(0, c);
            precisa[c] = std::max(fm.horizontalAdvance(titulo ? titulo->text() : QString()),
                                  fm.horizontalAdvance(grid->maisLarga(c))) + TGradeItens::MARGEM;
        }
        const int descricao = std::max(precisa[2], DESCRICAO_MINIMA);
        int usadas = 0;
        for (int c = 0; c < 10; ++c) {
            if (c == 2) continue;
            novas[c] = std::max(precisa[c], disponivel >= projeto ? larguras[c] : larguras[c] * disponivel / projeto);
            usadas += novas[c];
        }
        if (disponivel - usadas < descricao) {
            // The others down to what they show.
            usadas = 0;
            for (int c = 0; c < 10; ++c)
                if (c != 2) usadas += novas[c] = precisa[c];
        }
        novas[2] = std::max(precisa[2], disponivel - usadas);
        if (disponivel - usadas >= descricao) break;
    }
    if (grid->font() != fonte) grid->setFont(fonte);
    grid->mudarLarguras(novas);
}

using principal_interno::escreverCelula;

// Label and field side by side in a grid.
void rotular(QGridLayout* grade, int linha, int coluna, const QString& texto, QWidget* campo) {
    auto* rotulo = new QLabel(texto, campo->parentWidget());
    rotulo->setBuddy(campo);
    grade->addWidget(rotulo, linha, coluna * 2);
    grade->addWidget(campo, linha, coluna * 2 + 1);
}

} // namespace

// --- shared by the form's source files ----------------------------------------------

void principal_interno::escreverCampo(QLineEdit* campo, const QString& texto) {
    if (campo->text() != texto) campo->setText(texto);
}

// The model tells the view of the one cell: only that cell is drawn again,
// so a changed line needs no repaint of the whole grid after it.
void principal_interno::escreverCelula(QTableWidget* grid, int linha, int coluna, const QString& texto) {
    if (linha < 0 || linha >= grid->rowCount() || coluna < 0 || coluna >= grid->columnCount()) return;
    if (QTableWidgetItem* item = grid->item(linha, coluna))
        item->setText(texto);
    else
        grid->setItem(linha, coluna, new QTableWidgetItem(texto));
}

QString principal_interno::celula(const QTableWidget* grid, int linha, int coluna) {
    const QTableWidgetItem* item = grid->item(linha, coluna);
    return item ? item->text() : QString();
}

bool principal_interno::flagDePromocao(const QString& dsPromocao) { return mesmoCodigo(dsPromocao, QStringLiteral("S")); }

void principal_interno::avisarFalhaNaTela(const QString& oQue) noexcept {
    try {
        QString motivo;
        try {
            throw;
        } catch (const std::exception& e) {
            motivo = mensagemDe(e);
        } catch (...) {
            motivo = QStringLiteral("erro desconhecido.");
        }
        const QString texto = motivo.trimmed().isEmpty() ? oQue : oQue + QStringLiteral("\rMotivo: ") + motivo;
        qWarning().noquote() << texto.simplified();
        ui::aviso(texto, QStringLiteral("Atenção"));
    } catch (...) {
        // The box itself failed: the log line above is all that can be done.
    }
}

int principal_interno::inteiroOuZero(const QString& numero) {
    bool ok = false;
    const int n = numero.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// --- TForma, TRotuloBotao, TBarraDeStatus -----------------------------------------------

TForma::TForma(const QColor& cor, QWidget* pai) : QWidget(pai), cor_(cor) {}

void TForma::setCor(const QColor& cor) {
    cor_ = cor;
    update();
}

void TForma::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cor_);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

TRotuloBotao::TRotuloBotao(const QString& legenda, TForma* forma) : QLabel(legenda, forma), forma_(forma) {
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    auto* camada = new QVBoxLayout(forma);
    camada->setContentsMargins(0, 0, 0, 0);
    camada->addWidget(this);
    pintar(false);
}

void TRotuloBotao::pintar(bool sobMouse) {
    forma_->setCor(sobMouse ? corBotaoSobMouse() : corBotao());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, sobMouse ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(p);
}

void TRotuloBotao::enterEvent(QEnterEvent* evento) {
    pintar(true);
    QLabel::enterEvent(evento);
}

void TRotuloBotao::leaveEvent(QEvent* evento) {
    pintar(false);
    QLabel::leaveEvent(evento);
}

void TRotuloBotao::mouseReleaseEvent(QMouseEvent* evento) {
    QLabel::mouseReleaseEvent(evento);
    if (isEnabled() && rect().contains(evento->position().toPoint())) Q_EMIT clicado();
}

TBarraDeStatus::TBarraDeStatus(const QList<int>& larguras, QWidget* pai) : QStatusBar(pai) {
    setSizeGripEnabled(false);
    pintarFundo(this, corFundoPrincipal());
    for (int i = 0; i < larguras.size(); ++i) {
        auto* painel = new QLabel(this);
        painel->setObjectName(QStringLiteral("Painel%1").arg(i));
        painel->setFixedWidth(larguras[i]);
        painel->setFrameStyle(QFrame::Panel | (i == 0 ? QFrame::Raised : QFrame::Sunken));
        addWidget(painel);
        paineis_ << painel;
    }
}

// --- start-up steps built elsewhere ---------------------------------------------------

IManutencaoInventario* definirManutencaoInventario(IManutencaoInventario* manutencao) {
    IManutencaoInventario* anterior = manutencaoInstalada;
    manutencaoInstalada = manutencao;
    return anterior;
}

// --- the form -----------------------------------------------------------------------

namespace {
db::Conexao& conexaoDoModulo() {
    if (!DModulo) throw Excecao(QStringLiteral("O módulo de dados não foi criado."));
    return DModulo->Conexao;
}
} // namespace

TPrincipal::TPrincipal(QWidget* pai)
    : QMainWindow(pai),
      listaDeItensNF(venda.listaDeItensNF),
      listaDeItensCancelados(venda.listaDeItensCancelados),
      listaDePrevendas(venda.listaDePrevendas),
      listaDePedidos(venda.listaDePedidos),
      listaDeCupons(venda.listaDeCupons),
      listaDeDevCliente(venda.listaDeDevCliente),
      listaDeReferenciamento(venda.listaDeReferenciamento),
      listaDeCFOP(venda.listaDeCFOP),
      listaDeMensagemNCM(venda.listaDeMensagemNCM),
      listaDeProdutosCompostos(venda.listaDeProdutosCompostos),
      totaisNF(venda.totaisNF),
      dest(venda.dest),
      premioFidelidade(venda.premioFidelidade),
      registroDeEventos(conexaoDoModulo(), [this] { return totaisNF ? totaisNF->_vDesconto : Currency(); }),
      logEvento(registroDeEventos.logEvento),
      dataXmlRestaruado(registroDeEventos.dataXmlRestaruado),
      existeVendaPendente(venda.existeVendaPendente),
      alterarCfopQuandise(venda.alterarCfopQuandise),
      agruparPedidos(venda.agruparPedidos),
      vCalcSub(venda.vCalcSub),
      lancamentoDeOS(venda.lancamentoDeOS),
      isPrecoVenda(venda.isPrecoVenda),
      precoBrexuAtacado(venda.precoBrexuAtacado),
      precoDeVarejo(venda.precoDeVarejo),
      vTpCLIENTE(venda.vTpCLIENTE),
      PdvPosPrinter(std::make_unique<TPdvPosPrinter>()),
      PdvBAL(std::make_unique<TPdvBAL>()),
      custoFixoVariavel(venda.custoFixoVariavel),
      mvaSTTemp(venda.mvaSTTemp) {
    // The units without a window read the shift of the screen `Principal` points at.
    definirOrigemTurnoAberto([] { return static_cast<const ITurnoAberto*>(Principal); });
    // The payment and customer forms reach the screen through its doors.
    abrirPortasDaTela();
    setObjectName(QStringLiteral("Principal"));
    setWindowTitle(QStringLiteral("KELV100 vs 1.0"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(1016, 659);
    setWindowState(Qt::WindowMaximized);

    // The components as the form defines them.
    PdvPosPrinter->setModelo(ppEscDaruma);
    PdvPosPrinter->ControlePorta = true;
    PdvPosPrinter->ConfigQRCode.setTipo(2);
    PdvPosPrinter->ConfigQRCode.setLarguraModulo(4);
    PdvBAL->setPorta(QStringLiteral("COM1"));

    CRIAR(pgcNFC, QTabWidget, this);
    pgcNFC->setFocusPolicy(Qt::NoFocus);
    pgcNFC->tabBar()->setFocusPolicy(Qt::NoFocus);
    CRIAR(tsNFC, QWidget, pgcNFC);
    CRIAR(tsNFE, QWidget, pgcNFC);
    pgcNFC->addTab(tsNFC, QStringLiteral("Emissão de Pedidos"));
    pgcNFC->addTab(tsNFE, QStringLiteral("[F10] Emissão de NF-e"));
    pgcNFC->setTabVisible(1, false);
    pgcNFC->setCurrentWidget(tsNFC);
    setCentralWidget(pgcNFC);

    montarAbaVenda();
    montarAbaNFe();

    statStbPrincipal = new TBarraDeStatus({250, 380, 35}, this);
    statStbPrincipal->setObjectName(QStringLiteral("statStbPrincipal"));
    setStatusBar(statStbPrincipal);

    // The banner and the sale grid stretch with the window: their outline
    // follows their size.
    edtCaixaLivreC->installEventFilter(this);
    sgProdutosC->installEventFilter(this);
    connect(edtCaixaLivreC, &QLineEdit::textChanged, this, [this] { ajustarFonteDaFaixa(edtCaixaLivreC); });

    // The popup menus with the keys, the label buttons, the tab guard and the
    // code fields' key handling.
    montarMenus();
    // The NF-e tab's price, quantity and discount fields.
    montarEventosAbaNFe();
    ligarEventosDesconto();
    montarEventosPrevenda();
    // The NF-e tab's options, CFOP and CST, totals and weights.
    montarEventosOpcoesNFe();
    montarEventosDadosNFe();
    instalarPortaoDeEntrada();

    // When a dialog or message closes the keys come back here, to the field
    // that had them or to the product code of the tab on screen.
    new ui::RetomadaDeFoco(this, [this]() -> QWidget* {
        QWidget* f = focusWidget();
        if (f && f->isVisible() && f->isEnabled()) return f;
        return pgcNFC->currentWidget() == tsNFE ? EdtCodigo : edtCodigoC;
    });
}

TPrincipal::~TPrincipal() {
    if (Principal == this) Principal = nullptr;
    fecharPortasDaTela();
    desligarDaJanela();
}

void TPrincipal::desligarDaJanela() {
    // QWidget's destructor, which runs after this body when the window is no
    // longer a TPrincipal, hides and destroys the fields: their last focus,
    // change and key events must reach nothing that reads this window. The
    // helpers that hold the fields' filters and connections go first...
    for (QObject** auxiliar :
         {&eventosPrevenda_, &eventosAbaNFe_, &eventosDesconto_, &eventosOpcoesNFe_, &eventosDadosNFe_}) {
        delete *auxiliar;
        *auxiliar = nullptr;
    }
    // ...then the filters this window set on its own fields, and every
    // connection of a field (or of the application) to this window.
    for (QObject* filho : findChildren<QObject*>()) {
        filho->removeEventFilter(this);
        QObject::disconnect(filho, nullptr, this, nullptr);
    }
    if (QCoreApplication::instance()) QObject::disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
}

void TPrincipal::montarAbaVenda() {
    CRIAR(pnl1, QWidget, tsNFC);
    pintarFundo(pnl1, corFundoPrincipal());

    auto* grade = new QGridLayout(pnl1);
    grade->setContentsMargins(8, 8, 8, 8);
    grade->setHorizontalSpacing(10);

    // The banner across the top.
    shpEdtDescricao = new TForma(QColor(0, 128, 0), pnl1);
    shpEdtDescricao->setObjectName(QStringLiteral("shpEdtDescricao"));
    shpEdtDescricao->setFixedHeight(72);
    CRIAR(edtCaixaLivreC, QLineEdit, shpEdtDescricao);
    edtCaixaLivreC->setReadOnly(true);
    edtCaixaLivreC->setFocusPolicy(Qt::NoFocus);
    edtCaixaLivreC->setAlignment(Qt::AlignCenter);
    edtCaixaLivreC->setFrame(false);
    edtCaixaLivreC->setFont(QFont(QStringLiteral("Times New Roman"), 36));
    pintarEdit(edtCaixaLivreC, QColor(0, 128, 0), Qt::white);
    pintarFundo(edtCaixaLivreC, QColor(0, 128, 0));
    // The banner's green filled once, as a plain rectangle: the style's
    // rounded and smoothed panel, over the background already filled in the
    // same green, drew the same pixels twice on every line.
    ui::usarMolduraSimples(edtCaixaLivreC);
    // Frameless, the banner covers its whole rectangle with its own green:
    // a new text repaints the banner alone, not the shape and the panel
    // behind it.
    auto* camadaFaixa = new QVBoxLayout(shpEdtDescricao);
    camadaFaixa->setContentsMargins(6, 4, 6, 4);
    camadaFaixa->addWidget(edtCaixaLivreC);
    grade->addWidget(shpEdtDescricao, 0, 0, 1, 2);

    // Left column: pictures, the code, quantity, price, pre-sale and total,
    // the help text, the buttons and the maker's address.
    auto* esquerda = new QVBoxLayout;
    auto* figuras = new QHBoxLayout;
    figuras->addWidget(novaImagem(img2, "img2", pnl1, desenho(QSize(170, 80), QStringLiteral("KELV100"), QColor(0, 90, 170))));
    figuras->addWidget(novaImagem(imgLogoClienteC, "imgLogoClienteC", pnl1,
                                  desenho(QSize(170, 80), QStringLiteral("Sua marca aqui"), QColor(90, 120, 200))));
    img2->setFixedSize(170, 80);
    imgLogoClienteC->setFixedSize(170, 80);
    imgLogoClienteC->hide();
    figuras->addStretch();
    esquerda->addLayout(figuras);

    CRIAR(edtCodigoC, QLineEdit, pnl1);
    edtCodigoC->setMaxLength(15);
    edtCodigoC->setToolTip(DICA_CODIGO);
    edtCodigoC->setAlignment(Qt::AlignCenter);
    edtCodigoC->setFont(QFont(QStringLiteral("Tahoma"), 24));
    edtCodigoC->setFixedSize(350, 48);
    pintarEdit(edtCodigoC, Qt::black, Qt::white);
    ui::usarMolduraSimples(edtCodigoC);
    // The code's Enter adds the line and the field waits for the next code.
    enterSemTab(edtCodigoC);
    esquerda->addWidget(edtCodigoC);

    auto* valores = new QGridLayout;
    auto editValor = [this](QLineEdit*& membro, const char* nome, QLabel*& rotulo, const char* nomeRotulo,
                            const QString& legenda, const QString& texto, bool somenteLeitura) {
        membro = new QLineEdit(texto, pnl1);
        membro->setObjectName(QString::fromLatin1(nome));
        membro->setReadOnly(somenteLeitura);
        membro->setFocusPolicy(somenteLeitura ? Qt::NoFocus : Qt::ClickFocus);
        membro->setFixedSize(170, 34);
        membro->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f(QStringLiteral("Tahoma"), 14);
        f.setBold(true);
        membro->setFont(f);
        ui::usarMolduraSimples(membro);
        rotulo = new QLabel(legenda, pnl1);
        rotulo->setObjectName(QString::fromLatin1(nomeRotulo));
        rotulo->setBuddy(membro);
    };
    editValor(edtQtdC, "edtQtdC", lbl3, "lbl3", QStringLiteral("Quantidade"), QStringLiteral("1"), true);
    edtQtdC->setMaxLength(15);
    editValor(edtPrecoC, "edtPrecoC", lbl4, "lbl4", QStringLiteral("Valor"), QStringLiteral("0,00"), true);
    editValor(edtPrevendaC, "edtPrevendaC", lbl5, "lbl5", QStringLiteral("Pré-Venda"), QString(), false);
    edtPrevendaC->setMaxLength(10);
    edtPrevendaC->setToolTip(QStringLiteral("Pressione a tecla * para visualizar todas as pré-vendas."));
    editValor(edtSubTotalC, "edtSubTotalC", lbl1, "lbl1", QStringLiteral("Sub Total"), QStringLiteral("0,00"), true);
    valores->addWidget(lbl3, 0, 0);
    valores->addWidget(lbl4, 0, 1);
    valores->addWidget(edtQtdC, 1, 0);
    valores->addWidget(edtPrecoC, 1, 1);
    valores->addWidget(lbl5, 2, 0);
    valores->addWidget(lbl1, 2, 1);
    valores->addWidget(edtPrevendaC, 3, 0);
    valores->addWidget(edtSubTotalC, 3, 1);
    esquerda->addLayout(valores);

    CRIAR(lblHint, QLabel, pnl1);
    lblHint->setText(DICA_CODIGO);
    lblHint->setWordWrap(true);
    lblHint->setFixedWidth(350);
    esquerda->addStretch();
    esquerda->addWidget(lblHint);

    CRIAR(pnlButonsC, QWidget, pnl1);
    pnlButonsC->setFixedSize(350, 161);
    auto* botoes = new QGridLayout(pnlButonsC);
    botoes->setContentsMargins(4, 4, 4, 4);
    auto botao = [botoes](TForma*& forma, const char* nomeForma, TRotuloBotao*& rotulo, const char* nomeRotulo,
                          int linha, int coluna, const QString& legenda, const QString& dica) {
        criarBotao(botoes, 109, forma, nomeForma, rotulo, nomeRotulo, linha, coluna, legenda, dica);
    };
    botao(shpConfirmarC, "shpConfirmarC", LblConfirmarC, "LblConfirmarC", 0, 0, QStringLiteral("[F2] Confirmar"),
          QStringLiteral("Confirmar para escolher a forma de pagamento da NFC-e"));
    botao(shpExcluirItemC, "shpExcluirItemC", lblExcluirItemC, "lblExcluirItemC", 0, 1,
          QStringLiteral("[F3] Excluir Item"), QStringLiteral("Excluir um item da NFC-e"));
    botao(shpCancelarC, "shpCancelarC", lblCancelarC, "lblCancelarC", 0, 2, QStringLiteral("[F4] Cancelar"),
          QStringLiteral("Cancelar esta NFC-e"));
    botao(shpPrevendaC, "shpPrevendaC", lblPrevendaC, "lblPrevendaC", 1, 0, QStringLiteral("[F5] Pré-venda"),
          QStringLiteral("Selecionar uma pré-venda"));
    botao(shpComandaC, "shpComandaC", lblComandaC, "lblComandaC", 1, 1, QStringLiteral("[F6] Comanda"),
          QStringLiteral("Selecionar uma comanda..."));
    botao(shpGavetaC, "shpGavetaC", lblGavetaC, "lblGavetaC", 1, 2, QStringLiteral("[F7] Abrir Gaveta"),
          QStringLiteral("Abrir gaveta do dinheiro"));
    botao(shpCPF, "shpCPF", lblPedidoC, "lblPedidoC", 2, 0, QStringLiteral("Não Disponível"), QString());
    lblPedidoC->setEnabled(false);
    botao(shpMenuC, "shpMenuC", lblMenuC, "lblMenuC", 2, 1, QStringLiteral("[F9] Menu"),
          QStringLiteral("Selecionar as opções do menu"));
    botao(shpSairC, "shpSairC", lblSairC, "lblSairC", 2, 2, QStringLiteral("[F12] Sair"),
          QStringLiteral("Sair do sistema"));
    esquerda->addWidget(pnlButonsC, 0, Qt::AlignLeft | Qt::AlignBottom);

    CRIAR(lblLinkSite, QLabel, pnl1);
    lblLinkSite->setText(QStringLiteral("www.kelv100.com.br"));
    lblLinkSite->setToolTip(QStringLiteral("Clique aqui para ir ao nosso site."));
    lblLinkSite->setCursor(Qt::PointingHandCursor);
    {
        QPalette p = lblLinkSite->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        lblLinkSite->setPalette(p);
    }
    esquerda->addWidget(lblLinkSite);
    grade->addLayout(esquerda, 1, 0);

    // Right: the item grid and, in its place while the till is idle, the idle picture.
    auto* lugarDaGrade = new QGridLayout;
    CRIAR(sgProdutosC, TGradeItens, pnl1);
    configurarGrid(sgProdutosC, LARGURAS_GRID_C);
    gradeDeItens(sgProdutosC).aoAlargar = [this] {
        distribuirColunas(&gradeDeItens(sgProdutosC), LARGURAS_GRID_C);
    };
    sgProdutosC->setToolTip(QStringLiteral("Clique duas vezes no item para visualizar todo seu conteúdo"));
    sgProdutosC->hide();
    novaImagem(imgLivre, "imgLivre", pnl1, desenho(QSize(600, 400), QStringLiteral("Caixa Livre"), QColor(0, 90, 170)));
    imgLivre->setMinimumSize(200, 150);
    // The grid and the idle picture take turns in one place: with one
    // minimum size the turn changes no size around them.
    sgProdutosC->setMinimumSize(imgLivre->minimumSize());
    imgLivre->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lugarDaGrade->addWidget(sgProdutosC, 0, 0);
    lugarDaGrade->addWidget(imgLivre, 0, 0);
    grade->addLayout(lugarDaGrade, 1, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(1, 1);

    // The hidden line buffer of the 40-column receipt.
    CRIAR(Editor, QTextEdit, pnl1);
    Editor->setPlainText(QStringLiteral("Editor\n\n\n\n\n\n"));
    Editor->hide();
    Editor->setEnabled(false);

    setTabOrder(edtCodigoC, edtPrevendaC);
    new TPainelQueOcupaOPai(pnl1, tsNFC);
}

void TPrincipal::montarAbaNFe() {
    CRIAR(pnl2, QWidget, tsNFE);
    pintarFundo(pnl2, corFundoPrincipal());
    auto* camadaAba = new QVBoxLayout(tsNFE);
    camadaAba->setContentsMargins(0, 0, 0, 0);
    // The NF-e tab's many fields scroll on a small screen instead of
    // widening the whole window past it.
    auto* rolagem = new QScrollArea(tsNFE);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(pnl2);
    camadaAba->addWidget(rolagem);
    auto* coluna = new QVBoxLayout(pnl2);

    auto edit = [](QLineEdit*& membro, const char* nome, QWidget* pai) {
        membro = new QLineEdit(pai);
        membro->setObjectName(QString::fromLatin1(nome));
        return membro;
    };

    // The product line.
    auto* linhaProduto = new QGridLayout;
    rotular(linhaProduto, 0, 0, QStringLiteral("Código"), edit(EdtCodigo, "EdtCodigo", pnl2));
    rotular(linhaProduto, 0, 1, QStringLiteral("Descrição"), edit(EdtDescricao, "EdtDescricao", pnl2));
    rotular(linhaProduto, 0, 2, QStringLiteral("Und."), edit(EdtUnd, "EdtUnd", pnl2));
    rotular(linhaProduto, 0, 3, QStringLiteral("Qtd."), edit(EdtQtd, "EdtQtd", pnl2));
    rotular(linhaProduto, 0, 4, QStringLiteral("Preço"), edit(EdtPreco, "EdtPreco", pnl2));
    rotular(linhaProduto, 1, 0, QStringLiteral("CFOP"), edit(EdtCFOP, "EdtCFOP", pnl2));
    rotular(linhaProduto, 1, 1, QStringLiteral("Comissão"), edit(EdtComissao, "EdtComissao", pnl2));
    rotular(linhaProduto, 1, 2, QStringLiteral("ANVISA"), edit(EdtANVISA, "EdtANVISA", pnl2));
    rotular(linhaProduto, 1, 3, QStringLiteral("Cód. no Destinatário"),
            edit(EdtCodigoNoDestinatario, "EdtCodigoNoDestinatario", pnl2));
    CRIAR(dtUsoMaterial, TCampoData, pnl2);
    dtUsoMaterial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtUsoMaterial->setCalendarPopup(true);
    rotular(linhaProduto, 1, 4, QStringLiteral("Uso do Material"), dtUsoMaterial);
    coluna->addLayout(linhaProduto);

    // The tax fields of the line.
    auto* linhaImpostos = new QHBoxLayout;
    CRIAR(pnlCamposImposto, QWidget, pnl2);
    auto* impostos = new QGridLayout(pnlCamposImposto);
    impostos->setContentsMargins(0, 0, 0, 0);
    CRIAR(cbxCST, QComboBox, pnlCamposImposto);
    rotular(impostos, 0, 0, QStringLiteral("CST"), cbxCST);
    rotular(impostos, 0, 1, QStringLiteral("ICMS Devolução"), edit(EdtIcmsDevolucao, "EdtIcmsDevolucao", pnlCamposImposto));
    rotular(impostos, 0, 2, QStringLiteral("Redução ICMS"), edit(edtReducaoICMS, "edtReducaoICMS", pnlCamposImposto));
    rotular(impostos, 0, 3, QStringLiteral("Imp. Importação"), edit(edtImpostoImp, "edtImpostoImp", pnlCamposImposto));
    rotular(impostos, 0, 4, QStringLiteral("IPI"), edit(EdtIpi, "EdtIpi", pnlCamposImposto));
    linhaImpostos->addWidget(pnlCamposImposto);
    CRIAR(pnlAliqAdicionaisISSQN, QWidget, pnl2);
    auto* aliquotas = new QGridLayout(pnlAliqAdicionaisISSQN);
    aliquotas->setContentsMargins(0, 0, 0, 0);
    rotular(aliquotas, 0, 0, QStringLiteral("Alíq. IR"), edit(EdtAliqIR, "EdtAliqIR", pnlAliqAdicionaisISSQN));
    rotular(aliquotas, 0, 1, QStringLiteral("Alíq. CSLL"), edit(edtAliqCSLL, "edtAliqCSLL", pnlAliqAdicionaisISSQN));
    rotular(aliquotas, 0, 2, QStringLiteral("Alíq. INSS"), edit(edtAliqINSS, "edtAliqINSS", pnlAliqAdicionaisISSQN));
    linhaImpostos->addWidget(pnlAliqAdicionaisISSQN);
    coluna->addLayout(linhaImpostos);

    CRIAR(sgProdutosE, TGradeItens, pnl2);
    configurarGrid(sgProdutosE, LARGURAS_GRID_E);
    coluna->addWidget(sgProdutosE, 1);

    // Options.
    CRIAR(pnlOpcao, QWidget, pnl2);
    auto* opcoes = new QGridLayout(pnlOpcao);
    opcoes->setContentsMargins(0, 0, 0, 0);
    CRIAR(btnExpandir, QPushButton, pnlOpcao);
    btnExpandir->setText(QStringLiteral("Expandir"));
    CRIAR(btnExibirII, QPushButton, pnlOpcao);
    btnExibirII->setText(QStringLiteral("Exibir II"));
    opcoes->addWidget(btnExpandir, 0, 0);
    opcoes->addWidget(btnExibirII, 1, 0);
    struct Opcao {
        QCheckBox** membro;
        const char* nome;
        const char* legenda;
    };
    const Opcao caixas[] = {
        {&CkbDtSaida, "CkbDtSaida", "Data de Saída"},
        {&CkbDuplicata, "CkbDuplicata", "Duplicata"},
        {&ckbHabilitarCampoIPI, "ckbHabilitarCampoIPI", "Habilitar IPI"},
        {&CkbFatura, "CkbFatura", "Fatura"},
        {&CkbEditar, "CkbEditar", "Editar"},
        {&ckbAgregarIpiIcms, "ckbAgregarIpiIcms", "Agregar IPI ao ICMS"},
        {&CkbEspecificacao, "CkbEspecificacao", "Especificação"},
        {&chkAgregarFreteAoIPI, "chkAgregarFreteAoIPI", "Agregar Frete ao IPI"},
        {&ckIsencaoICMS, "ckIsencaoICMS", "Isenção de ICMS"},
        {&chkLoteValidade, "chkLoteValidade", "Lote e Validade"},
        {&chkComprasNet, "chkComprasNet", "ComprasNet"},
        {&chkReferenciarProduto, "chkReferenciarProduto", "Referenciar Produto"},
        {&chkBaixaEstoque, "chkBaixaEstoque", "Baixar Estoque"},
        {&chkImportacao, "chkImportacao", "Importação"},
        {&chkIssRetido, "chkIssRetido", "ISS Retido"},
        {&chkCalcularST, "chkCalcularST", "Calcular ST"},
        {&chkAgregarSeguroBcICMS, "chkAgregarSeguroBcICMS", "Agregar Seguro à BC do ICMS"},
        {&chkMaterial, "chkMaterial", "Material"},
        {&CkbGNRE, "CkbGNRE", "GNRE"},
    };
    int n = 0;
    for (const Opcao& o : caixas) {
        *o.membro = new QCheckBox(QString::fromUtf8(o.legenda), pnlOpcao);
        (*o.membro)->setObjectName(QString::fromLatin1(o.nome));
        opcoes->addWidget(*o.membro, n % 2, 1 + n / 2);
        ++n;
    }
    coluna->addWidget(pnlOpcao);

    // Totals, volumes, picture and buttons.
    auto* rodape = new QHBoxLayout;
    CRIAR(pnlTributos, QWidget, pnl2);
    auto* tributos = new QGridLayout(pnlTributos);
    tributos->setContentsMargins(0, 0, 0, 0);
    struct Campo {
        QLineEdit** membro;
        const char* nome;
        const char* legenda;
    };
    const Campo totais[] = {
        {&EdtBaseCalculoICMS, "EdtBaseCalculoICMS", "Base ICMS"},
        {&EdtValorIcms, "EdtValorIcms", "Valor ICMS"},
        {&EdtBaseCalcIcmsSub, "EdtBaseCalcIcmsSub", "Base ICMS ST"},
        {&EdtIcmsSub, "EdtIcmsSub", "ICMS ST"},
        {&EdtTotalIpi, "EdtTotalIpi", "Total IPI"},
        {&edtVlII, "edtVlII", "Valor II"},
        {&EdtvlPIS, "EdtvlPIS", "PIS"},
        {&EdtvlCOFINS, "EdtvlCOFINS", "COFINS"},
        {&EdtBaseCalculoISSQN, "EdtBaseCalculoISSQN", "Base ISSQN"},
        {&EdtValorISSQN, "EdtValorISSQN", "Valor ISSQN"},
        {&EdtValorIR, "EdtValorIR", "Valor IR"},
        {&edtValorCSLL, "edtValorCSLL", "Valor CSLL"},
        {&EdtValorINSS, "EdtValorINSS", "Valor INSS"},
        {&edtvlSeguro, "edtvlSeguro", "Seguro"},
        {&EdtOutrasDesp, "EdtOutrasDesp", "Outras Despesas"},
        {&EdtVlFrete, "EdtVlFrete", "Frete"},
    };
    n = 0;
    for (const Campo& c : totais) {
        rotular(tributos, n / 4, n % 4, QString::fromUtf8(c.legenda), edit(*c.membro, c.nome, pnlTributos));
        (*c.membro)->setText(QStringLiteral("0,00"));
        ++n;
    }
    rodape->addWidget(pnlTributos, 1);

    CRIAR(pnl3, QWidget, pnl2);
    auto* documento = new QGridLayout(pnl3);
    documento->setContentsMargins(0, 0, 0, 0);
    rotular(documento, 0, 0, QStringLiteral("Desconto"), edit(EdtDesconto, "EdtDesconto", pnl3));
    rotular(documento, 1, 0, QStringLiteral("Sub Total"), edit(EdtSubTotal, "EdtSubTotal", pnl3));
    rotular(documento, 2, 0, QStringLiteral("Total"), edit(EdtTotal, "EdtTotal", pnl3));
    for (QLineEdit* e : {EdtDesconto, EdtSubTotal, EdtTotal}) e->setText(QStringLiteral("0,00"));
    CRIAR(grp1, QGroupBox, pnl3);
    CRIAR(lbl17, QLabel, grp1);
    lbl17->setText(QStringLiteral("Detalhes"));
    lbl17->setCursor(Qt::PointingHandCursor);
    (new QVBoxLayout(grp1))->addWidget(lbl17);
    documento->addWidget(grp1, 3, 0, 1, 2);
    rodape->addWidget(pnl3);

    CRIAR(Panel1, QWidget, pnl2);
    auto* volumes = new QGridLayout(Panel1);
    volumes->setContentsMargins(0, 0, 0, 0);
    rotular(volumes, 0, 0, QStringLiteral("Espécie"), edit(EdtEspecieNota, "EdtEspecieNota", Panel1));
    EdtEspecieNota->setText(QStringLiteral("VOL"));
    rotular(volumes, 1, 0, QStringLiteral("Marca"), edit(EdtMarcaNota, "EdtMarcaNota", Panel1));
    rotular(volumes, 2, 0, QStringLiteral("Quantidade"), edit(EdtQtdNota, "EdtQtdNota", Panel1));
    rotular(volumes, 3, 0, QStringLiteral("Número"), edit(EdtNumeroNota, "EdtNumeroNota", Panel1));
    rotular(volumes, 4, 0, QStringLiteral("Peso Líquido"), edit(EdtPesoLiquido, "EdtPesoLiquido", Panel1));
    rotular(volumes, 5, 0, QStringLiteral("Peso Bruto"), edit(EdtPesoBruto, "EdtPesoBruto", Panel1));
    rodape->addWidget(Panel1);

    auto* ladoDireito = new QVBoxLayout;
    novaImagem(img3, "img3", pnl2, desenho(QSize(224, 80), QStringLiteral("Sua marca aqui"), QColor(90, 120, 200)));
    img3->setFixedSize(224, 80);
    ladoDireito->addWidget(img3);
    CRIAR(BtBTnCarro, QPushButton, pnl2);
    BtBTnCarro->setText(QStringLiteral("Veículo"));
    ladoDireito->addWidget(BtBTnCarro);

    CRIAR(pnlButonsE, QWidget, pnl2);
    pnlButonsE->setFixedSize(224, 153);
    auto* botoes = new QGridLayout(pnlButonsE);
    botoes->setContentsMargins(4, 4, 4, 4);
    auto botao = [botoes](TForma*& forma, const char* nomeForma, TRotuloBotao*& rotulo, const char* nomeRotulo,
                          int linha, int coluna, const QString& legenda, const QString& dica) {
        criarBotao(botoes, 103, forma, nomeForma, rotulo, nomeRotulo, linha, coluna, legenda, dica);
    };
    botao(shpConfirmarE, "shpConfirmarE", lblConfirmarE, "lblConfirmarE", 0, 0, QStringLiteral("[F2] Confirmar"),
          QStringLiteral("Confirmar esta nota fiscal"));
    botao(shpExcluirItemE, "shpExcluirItemE", lblExcluirItemE, "lblExcluirItemE", 0, 1,
          QStringLiteral("[F3] Excluir Item"), QStringLiteral("Excluir um item da NF-e ou NFS-e"));
    botao(shpCancelarE, "shpCancelarE", lblCancelarE, "lblCancelarE", 1, 0, QStringLiteral("[F4] Cancelar"),
          QStringLiteral("Cancelar esta NF-e ou NFS-e"));
    botao(shpIniciarNFe, "shpIniciarNFe", lblIniciarNF, "lblIniciarNF", 1, 1, QStringLiteral("[F5] NF-e, NFS-e"),
          QStringLiteral("Iniciar uma NF-e ou NFS-e..."));
    botao(shpMenuE, "shpMenuE", lblMenuE, "lblMenuE", 2, 0, QStringLiteral("[F9] Menu"),
          QStringLiteral("Selecionar as opções do menu"));
    botao(shpSairE, "shpSairE", lblSairE, "lblSairE", 2, 1, QStringLiteral("[F12] Sair"),
          QStringLiteral("Sair do sistema"));
    ladoDireito->addWidget(pnlButonsE);
    rodape->addLayout(ladoDireito);
    coluna->addLayout(rodape);
}

// --- creation, closing, resizing ---------------------------------------------------------

bool TPrincipal::FormCreate() {
    isECF = false;
    bloqueioDulm = true;
    ProcessaMsg();

    // Without the database start-up ends here (the caller ends the program).
    if (!conectarBancoDeDados()) return false;

    // Each step on its own: one that fails is told with the others that
    // failed, and never leaves a setting after it at its default.
    const QStringList falhas = executarEtapasDaPartida({
        {QStringLiteral("preparar a tela de venda"),
         [this] {
             arredondarCamposDaVenda();
             // The lists of the sale are all absent at this point.
             montarTituloGrid(sgProdutosC);
             copiarGrid(sgProdutosC, sgProdutosE);
             setWindowTitle(QStringLiteral("Versão: ") + retornarVersaoExecutavel());
             sgProdutosC->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
             sgProdutosE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
         }},
        {QStringLiteral("ler a data do servidor"),
         [this] {
             db::Query q(DModulo->Conexao);
             q.setSQL(DModulo->Conexao.dialeto().sqlDataServidor());
             q.open();
             turno.dataServidor = q.campo(QStringLiteral("Data")).asString().trimmed();
         }},
        {QStringLiteral("gerar o inventário do mês"),
         [] {
             if (manutencaoInstalada)
                 manutencaoInstalada->gerarInventarioMensal();
             else
                 qInfo("Inventário mensal não disponível nesta versão: nenhum inventário foi gerado.");
         }},
        // Paxmoril.exe, the Windows script runner that the Windows till starts
        // here when it lies beside the executable, is not started on this
        // system: it is a Windows program and nothing here depends on it.
        {QStringLiteral("atualizar o procedimento de inventário"),
         [] {
             if (manutencaoInstalada)
                 manutencaoInstalada->atualizarProcedimentoInventario();
             else
                 qInfo("Procedimento de inventário não disponível nesta versão: nada foi atualizado.");
         }},
        {QStringLiteral("ler o contabilista"), [this] { lerContabilista(); }},
        {QStringLiteral("ler o percentual de impostos federais"),
         [this] { impostosFederais = TNEGLoja::getConfiguracaoImpostosFederais(); }},
        {QStringLiteral("ler o percentual de custo fixo"),
         [this] { custoFixoVariavel = TNEGLoja::getConfiguracaoCustoFixo(); }},
        {QStringLiteral("ler o foco na pré-venda (Quorvel.ini)"), [this] { lerFocoNaPrevenda(); }},
    });
    if (!falhas.isEmpty())
        ui::mostrar({mensagemDasEtapasQueFalharam(falhas), QGuiApplication::applicationDisplayName(),
                     ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
    return true;
}

void TPrincipal::lerContabilista() {
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("select dsCNPJ, dsCPF from CONTABILISTA"));
    q.open();
    cnpj_cpf_CONTABILISTA.clear();
    if (q.eof()) return;
    const QString cnpj = retornarSomenteNumeros(q.campo(QStringLiteral("dsCNPJ")).asString());
    const QString cpf = retornarSomenteNumeros(q.campo(QStringLiteral("dsCPF")).asString());
    if (cnpj.size() == 14)
        cnpj_cpf_CONTABILISTA = cnpj;
    else if (cpf.size() == 11)
        cnpj_cpf_CONTABILISTA = cpf;
}

void TPrincipal::FormCloseQuery(bool& CanClose) { CanClose = false; }

void TPrincipal::closeEvent(QCloseEvent* evento) {
    bool podeFechar = true;
    FormCloseQuery(podeFechar);
    if (!podeFechar) {
        evento->ignore();
        return;
    }
    QMainWindow::closeEvent(evento);
}

void TPrincipal::FormResize() {
    arredondarBordas(edtCaixaLivreC);
    arredondarBordas(sgProdutosC);
}

void TPrincipal::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    FormResize();
}

bool TPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    if (tratarEventoDoCodigo(objeto, evento)) return true;
    if (evento->type() == QEvent::Resize && (objeto == edtCaixaLivreC || objeto == sgProdutosC)) {
        arredondarBordas(static_cast<QWidget*>(objeto));
        if (objeto == edtCaixaLivreC) ajustarFonteDaFaixa(edtCaixaLivreC);
        else distribuirColunas(&gradeDeItens(sgProdutosC), LARGURAS_GRID_C);
    }
    return QMainWindow::eventFilter(objeto, evento);
}

bool TPrincipal::conectarBancoDeDados() {
    if (!DModulo) return false;
    return ::conectarBancoDeDados(*DModulo, this);
}

void TPrincipal::SalvarLogEventos(const QString& dsEvento, const QDateTime& dtEvento, const QString& hrEvento,
                                  const QString& dsLancamento, const QString& dsDocumento, Currency vlvalor,
                                  int cdUsuario, const QString& cdOpcao, bool salvarAgora, bool transacao) {
    registroDeEventos.SalvarLogEventos(dsEvento, dtEvento, hrEvento, dsLancamento, dsDocumento, vlvalor, cdUsuario,
                                       cdOpcao, salvarAgora, transacao);
}

QString TPrincipal::retornarVersaoExecutavel() { return QStringLiteral(KELV_VERSAO); }

QString TPrincipal::montarDocumentoParcela(const QString& numero, int quantidade, int indice) {
    const QString documento = numero + QLatin1Char('-') + QString::number(indice) + QLatin1Char('/') +
                              QString::number(quantidade);
    return documento.size() > 10 ? documento.right(10) : documento;
}

void TPrincipal::SalvarLogEventoAgora(const QString& dsEvento, const QString& dsLancamento,
                                      const QString& dsDocumento, Currency vlvalor, int cdUsuario,
                                      const QString& cdOpcao, bool salvarAgora, bool transacao) {
    const TMomentoDoEvento agora = momentoDoEvento(conexaoDoModulo(), turno.dataServidor);
    SalvarLogEventos(dsEvento, agora.dia, agora.hora, dsLancamento, dsDocumento, vlvalor, cdUsuario, cdOpcao,
                     salvarAgora, transacao);
}

// --- operations other screens call --------------------------------------------------------

QDateTime TPrincipal::PegaDatabanco() const { return converterDataServidor(turno.dataServidor); }

QString TPrincipal::pegaHoraBanco() const { return lerHoraServidor(conexaoDoModulo()); }

void TPrincipal::caixaLivre(bool livre) {
    if (livre) {
        imgLivre->show();
        sgProdutosC->hide();
        edtCaixaLivreC->setText(QStringLiteral("Caixa Livre"));
        edtQtdC->setText(QStringLiteral("1"));
        edtPrecoC->setText(QStringLiteral("0,00"));
        edtSubTotalC->setText(QStringLiteral("R$ 0,00"));
        edtCodigoC->clear();
        edtPrevendaC->clear();
        return;
    }
    imgLivre->hide();
    sgProdutosC->show();
    // While an unfinished sale is replayed, or a pre-sale is loaded, the
    // banner stays empty; otherwise it shows the item entry's description
    // with the price.
    if (existeVendaPendente || !edtPrevendaC->text().trimmed().isEmpty())
        edtCaixaLivreC->clear();
    else
        edtCaixaLivreC->setText(edtCaixaLivreC->text() + QStringLiteral("   R$  ") + edtPrecoC->text());
    gradeDeItens(sgProdutosC).disporAgora();
    principal_interno::escreverCampo(edtQtdC, QStringLiteral("1"));
    edtCodigoC->clear();
    principal_interno::escreverCampo(edtPrecoC, QStringLiteral("0,00"));
}

// A kit's components written one after the other each moved the grid's rows
// up by one, a copy of the whole viewport a line. While the grid shows its
// end they wait for one layout at the end of the read (the rows move once);
// otherwise, or when a dialog in between lets Qt lay the grid out, each
// line is laid out as it comes.
void TPrincipal::comecarLinhasDeUmaLeitura() {
    if (isNFC) gradeDeItens(sgProdutosC).segurarLinhas();
}

void TPrincipal::terminarLinhasDeUmaLeitura() noexcept {
    gradeDeItens(sgProdutosC).soltarLinhas();
}

void TPrincipal::atribuirLogoMarca() {
    imgLogoClienteC->setVisible(true);
    if (!vLogoMarca.isEmpty()) {
        QImage imagem;
        if (imagem.loadFromData(vLogoMarca, "JPG")) {
            const QPixmap figura = QPixmap::fromImage(imagem);
            imgLogoClienteC->setPixmap(figura);
            img3->setPixmap(figura);
            return;
        }
        if (!imagem.loadFromData(vLogoMarca, "BMP")) throw Excecao(QStringLiteral("Imagem do logotipo inválida."));
        imgLogoClienteC->setPixmap(QPixmap::fromImage(imagem));
        return;
    }
    const QString arquivo = acharArquivo(pastaAtual(), QStringLiteral("Logo_Cupom.JPG"));
    if (!QFileInfo(arquivo).isFile()) return;
    QImage imagem;
    if (!imagem.load(arquivo, "JPG"))
        throw Excecao(QStringLiteral("Não foi possível ler a imagem ") + QFileInfo(arquivo).fileName() +
                      QLatin1Char('.'));
    const QPixmap figura = QPixmap::fromImage(imagem);
    imgLogoClienteC->setPixmap(figura);
    img3->setPixmap(figura);
}

bool TPrincipal::produtoEstaEmPromocao(const QString& codigo) {
    if (perfil.liberarDescontoProdutosPromocao) return false;
    try {
        db::Query q(conexaoDoModulo());
        q.setSQL(QStringLiteral("Select dsPromocao From ItePromocao {NOLOCK} Where cdProduto = :codigo"));
        q.param(QStringLiteral("codigo"), codigo);
        q.open();
        if (q.eof()) return false;
        return principal_interno::flagDePromocao(q.campo(QStringLiteral("dsPromocao")).asString());
    } catch (...) {
        return false;
    }
}

Currency TPrincipal::getValorProdutosPrecoOriginal() const { return valorProdutosPrecoOriginal(listaDeItensNF.get()); }

void TPrincipal::atualizarCfopNaGrid(const QString& cfop, int linha) {
    escreverCelula(isNFC ? sgProdutosC : sgProdutosE, linha, 8, cfop);
}

void TPrincipal::atualizarCstNaGrid(const QString& cst, int linha) {
    escreverCelula(isNFC ? sgProdutosC : sgProdutosE, linha, 9, cst);
}

QString TPrincipal::retirarSimboloMoeda(const QString& texto) { return texto.mid(3); }

void TPrincipal::montarTituloGrid(QTableWidget* grid) {
    for (int c = 0; c < 10; ++c) escreverCelula(grid, 0, c, QString::fromUtf8(TITULOS_GRID[c]));
}

void TPrincipal::copiarGrid(QTableWidget* origem, QTableWidget* destino) {
    limparGrid(destino);
    destino->setRowCount(origem->rowCount());
    destino->setColumnCount(origem->columnCount());
    for (int l = 0; l < origem->rowCount(); ++l)
        for (int c = 0; c < origem->columnCount(); ++c) {
            const QTableWidgetItem* item = origem->item(l, c);
            if (item)
                escreverCelula(destino, l, c, item->text());
            else
                delete destino->takeItem(l, c);
        }
    destino->viewport()->update();
}

void TPrincipal::arredondarBordas(QWidget* controle) {
    QPainterPath caminho;
    caminho.addRoundedRect(QRectF(controle->rect()), 7.5, 7.5);
    controle->setMask(QRegion(caminho.toFillPolygon().toPolygon()));
    if (auto* edit = qobject_cast<QLineEdit*>(controle)) edit->setTextMargins(4, 4, 4, 4);
    controle->update();
}

void TPrincipal::arredondarCamposDaVenda() {
    for (QWidget* w : {static_cast<QWidget*>(edtCodigoC), static_cast<QWidget*>(edtPrecoC),
                       static_cast<QWidget*>(edtQtdC), static_cast<QWidget*>(edtPrevendaC),
                       static_cast<QWidget*>(edtSubTotalC)})
        arredondarBordas(w);
}

void TPrincipal::lerFocoNaPrevenda() {
    focoNoEditPreVenda = lerValorIni(QStringLiteral("FOCONAPREVENDA"), QStringLiteral("flag"), QString()) == u"S";
}

std::unique_ptr<TCaixaOperacoes> operacoesDoCaixa(TPrincipal& p) {
    auto operacao = std::make_unique<TCaixaOperacoes>(conexaoDoModulo(), p.registroDeEventos);
    operacao->codigoOperador = p.turno.codigoOperador;
    operacao->dataServidor = p.turno.dataServidor;
    operacao->numeroDoCaixaECF = p.numeroDoCaixaECF;
    operacao->vTurno = p.vTurno;
    operacao->textoBarraDeStatus = p.statStbPrincipal->texto(0);
    return operacao;
}

QString TPrincipal::salvarSupSangAberturaCaixa(int tipo, Currency valor, const QString& codigoQuemAutorizou,
                                               const QString& justificativaSangria, int tipoSangria) {
    return operacoesDoCaixa(*this)->salvarSupSangAberturaCaixa(tipo, valor, codigoQuemAutorizou, justificativaSangria,
                                                              tipoSangria);
}

// The shift's start settles first what the last run left in doubt or
// unfinished: an opening, supply or withdrawal (the look-up of its
// operation; stored, its receipt and log once), a phone top-up stored and
// not confirmed to the TEF client (its CNF, or its NCN when not stored), a
// card approval never confirmed (its NCN, told), a
// settlement (its cheques, card part and receipt once), then the sale.
// Each on its own: one that fails is told and never keeps the others, the
// unfinished sale above all, from coming back (skipped, its mirror would
// take the next sale's lines after its own).
bool TRestauracaoVendaPrincipal::restaurarVendaInacabada() {
    const QStringList falhas = executarEtapasDaPartida({
        {QStringLiteral("terminar a operação de caixa que ficou pendente"),
         [this] { operacoesDoCaixa(principal_)->resolverEscritaPendente(); }},
        {QStringLiteral("terminar a recarga de celular que ficou pendente"),
         [] {
             retomarRecargaPendente(QStringLiteral("C:\\TEF_DIAL\\Req\\"), QStringLiteral("C:\\TEF_DIAL\\Resp\\"),
                                    contextoAdmTefTela());
         }},
        {QStringLiteral("desfazer a transação TEF aprovada e não confirmada"),
         [] {
             desfazerAprovacaoDeixada(QStringLiteral("C:\\TEF_DIAL\\Req\\"), QStringLiteral("C:\\TEF_DIAL\\Resp\\"),
                                      contextoAdmTefTela());
         }},
        {QStringLiteral("terminar a baixa que ficou pendente"), [this] { retomarBaixaPendente(&principal_); }},
        {QStringLiteral("restaurar a venda que ficou em aberto"), [this] { principal_.restaurarVendaPendente(); }},
    });
    if (!falhas.isEmpty())
        ui::mostrar({mensagemDasEtapasQueFalharam(
                         falhas, QStringLiteral("As demais etapas foram feitas. Chame o suporte do sistema antes de vender.")),
                     QGuiApplication::applicationDisplayName(), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok},
                    &principal_);
    return principal_.existeVendaPendente;
}

void TRestauracaoVendaPrincipal::terminarOperacaoDeCaixaPendente() {
    operacoesDoCaixa(principal_)->resolverEscritaPendente();
}

int TPrincipal::getTpEmis() const { return ::getTpEmis(); }
