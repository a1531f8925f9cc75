#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <set>

// Paints the data rows of the sale's item grids: the cell's background (the
// selection's colour on the selected line) and its text on one line, left or
// flush right by column, clipped at the cell's edge; the cells hold text
// only. Each text is laid out once and kept, so that a line painted again (the
// selection leaving it, the grid scrolled or uncovered) costs only its glyphs.
// The title row (row 0) is painted by the standard delegate.
class TDelegadoGradeItens : public QStyledItemDelegate {
public:
    TDelegadoGradeItens(std::set<int> colunasADireita, QObject* pai);
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;

private:
    const QStaticText& textoPronto(const QString& texto, const QFont& fonte) const;

    std::set<int> colunasADireita_;
    mutable QHash<QString, QStaticText> textos_;
    mutable QFont fonteDosTextos_;
};
