/*
 * Fits a table's columns to their contents and gives the spare width to one of them. The other
 * columns are sized first, because the share of the chosen one is what they leave of the viewport.
 * A helper object, one per view, remembers that column's content width and shares the room out
 * again at each viewport resize.
 */
#include "platform/ui/ColunasPeloConteudo.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace ui {

namespace {

// Watches the list's view: at each resize the column that takes the room
// left over is widened or narrowed again, never below its own contents.
class Sobra : public QObject {
public:
    // Owned by the view, so it lives exactly as long as the filter is needed.
    Sobra(QTableView* lista, int coluna) : QObject(lista), coluna_(coluna), lista_(lista) {
        lista->viewport()->installEventFilter(this);
    }
    // The width is measured by really shrinking the column to its contents; reading it as it
    // stands would record an earlier stretched width. A column out of range leaves conteudo_ at 0,
    // which turns repartir off.
    void medir() {
        conteudo_ = 0;
        if (coluna_ < 0 || coluna_ >= lista_->model()->columnCount()) return;
        lista_->resizeColumnToContents(coluna_);
        conteudo_ = lista_->columnWidth(coluna_);
        repartir();
    }
    void repartir() {
        if (conteudo_ <= 0 || coluna_ >= lista_->model()->columnCount() || lista_->isColumnHidden(coluna_)) return;
        int outras = 0;
        for (int c = 0; c < lista_->model()->columnCount(); ++c)
            if (c != coluna_ && !lista_->isColumnHidden(c)) outras += lista_->columnWidth(c);
        // With a viewport of 800 and contents of 120, other columns of 500 leave 300; at 750 they
        // leave 50, so the column stays at 120 and the list scrolls.
        const int largura = std::max(conteudo_, lista_->viewport()->width() - outras);
        if (lista_->columnWidth(coluna_) != largura) lista_->horizontalHeader()->resizeSection(coluna_, largura);
    }
    int coluna_;

protected:
    // Returns false so the viewport still handles its own resize.
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::Resize && alvo == lista_->viewport() && lista_->model()) repartir();
        return false;
    }

private:
    QPointer<QTableView> lista_;
    int conteudo_ = 0;
};

} // namespace

void ajustarColunasAoConteudo(QTableView* lista, int colunaQueSobra) {
    if (!lista || !lista->model()) return;
    for (int c = 0; c < lista->model()->columnCount(); ++c)
        if (c != colunaQueSobra && !lista->isColumnHidden(c)) lista->resizeColumnToContents(c);
    Sobra* sobra = nullptr;
    // A helper from an earlier fill is reused, so repeated calls do not pile up event filters.
    for (QObject* filho : lista->children())
        if (auto* s = dynamic_cast<Sobra*>(filho)) sobra = s;
    if (!sobra) sobra = new Sobra(lista, colunaQueSobra);
    sobra->coluna_ = colunaQueSobra;
    sobra->medir();
}

} // namespace ui
