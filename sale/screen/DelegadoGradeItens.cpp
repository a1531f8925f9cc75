#include "sale/screen/DelegadoGradeItens.h"

#include "core/Funcoes.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Texts kept at most: a long sale's cells, then the list starts over.
constexpr qsizetype TEXTOS_GUARDADOS = 8192;
// The standard delegate's room between a cell's left edge and its text.
constexpr int MARGEM_ESQUERDA = 3;

} // namespace

// The list has room for all it keeps from the start: grown as it fills, it
// would be rebuilt whole at each doubling, a millisecond or more spent in
// the painting of one line (the 334th and the 675th of a sale).
TDelegadoGradeItens::TDelegadoGradeItens(std::set<int> colunasADireita, QObject* pai)
    : QStyledItemDelegate(pai), colunasADireita_(std::move(colunasADireita)) {
    textos_.reserve(TEXTOS_GUARDADOS);
}

const QStaticText& TDelegadoGradeItens::textoPronto(const QString& texto, const QFont& fonte) const {
    if (fonte != fonteDosTextos_ || textos_.size() >= TEXTOS_GUARDADOS) {
        textos_.clear();
        textos_.reserve(TEXTOS_GUARDADOS);
        fonteDosTextos_ = fonte;
    }
    auto it = textos_.find(texto);
    if (it == textos_.end()) {
        QStaticText pronto(texto);
        pronto.setTextFormat(Qt::PlainText);
        pronto.setPerformanceHint(QStaticText::AggressiveCaching);
        pronto.prepare(QTransform(), fonte);
        it = textos_.insert(texto, pronto);
    }
    return *it;
}

void TDelegadoGradeItens::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                                const QModelIndex& indice) const {
    if (indice.row() < 1) {
        QStyledItemDelegate::paint(pintor, opcao, indice);
        return;
    }
    const QPalette::ColorGroup grupo = !(opcao.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : opcao.state & QStyle::State_Active   ? QPalette::Normal
                                                                              : QPalette::Inactive;
    const bool selecionada = opcao.state & QStyle::State_Selected;
    if (selecionada)
        pintor->fillRect(opcao.rect, opcao.palette.brush(grupo, QPalette::Highlight));
    else if (opcao.features & QStyleOptionViewItem::Alternate)
        pintor->fillRect(opcao.rect, opcao.palette.brush(grupo, QPalette::AlternateBase));

    const QString texto = indice.data(Qt::DisplayRole).toString();
    if (texto.isEmpty()) return;
    const QStaticText& pronto = textoPronto(texto, opcao.font);
    const QFontMetrics medidas(opcao.font);
    const int largura = qCeil(pronto.size().width());
    const QRect& r = opcao.rect;
    const QPoint lugar = colunasADireita_.count(indice.column())
                             ? posicaoTextoCelula(r, largura, medidas.height(), 2)
                             : QPoint(r.left() + MARGEM_ESQUERDA, r.top() + r.height() / 2 - medidas.height() / 2);
    const bool cabe = lugar.x() >= r.left() && lugar.x() + largura <= r.right() + 1;
    if (!cabe) {
        pintor->save();
        pintor->setClipRect(r, Qt::IntersectClip);
    }
    pintor->setFont(opcao.font);
    pintor->setPen(opcao.palette.color(grupo, selecionada ? QPalette::HighlightedText : QPalette::Text));
    pintor->drawStaticText(lugar, pronto);
    if (!cabe) pintor->restore();
}
