/*
 * A framed set of radio buttons in which each item's index is both its QButtonGroup id and its
 * place in the grid. definirItens hands out the ids from 0 upwards, and the reading and choosing
 * methods rely on them having no gaps. A user click reaches clicado through the group's idClicked.
 */
#include "platform/ui/GrupoOpcoes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TGrupoOpcoes::TGrupoOpcoes(const QString& titulo, const QStringList& itens, QWidget* pai, int colunas)
    : QGroupBox(titulo, pai), grupo_(new QButtonGroup(this)), grade_(new QGridLayout(this)),
      colunas_(std::max(1, colunas)) {
    definirItens(itens);
    connect(grupo_, &QButtonGroup::idClicked, this, [this] { Q_EMIT clicado(); });
}

void TGrupoOpcoes::definirItens(const QStringList& itens) {
    // buttons() returns a separate list, so taking buttons out of the group does not disturb the
    // loop.
    for (QAbstractButton* b : grupo_->buttons()) {
        grupo_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens.at(i), this);
        grupo_->addButton(r, i);
        // Filled row by row: with 3 columns, item 4 goes to row 1, column 1. The constructor keeps
        // colunas_ at 1 or more, so the division holds.
        grade_->addWidget(r, i / colunas_, i % colunas_);
    }
}

QStringList TGrupoOpcoes::itens() const {
    QStringList r;
    for (int i = 0; i < quantidade(); ++i) r << grupo_->button(i)->text();
    return r;
}

int TGrupoOpcoes::itemIndex() const { return grupo_->checkedId(); }

void TGrupoOpcoes::setItemIndex(int indice) {
    if (indice == itemIndex()) return;
    if (indice < 0 || indice >= quantidade()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment of clearing.
        grupo_->setExclusive(false);
        if (QAbstractButton* b = grupo_->checkedButton()) b->setChecked(false);
        grupo_->setExclusive(true);
        return;
    }
    grupo_->button(indice)->setChecked(true);
    // setChecked does not raise idClicked, so the signal is sent by hand.
    Q_EMIT clicado();
}

QRadioButton* TGrupoOpcoes::botao(int indice) const { return qobject_cast<QRadioButton*>(grupo_->button(indice)); }

int TGrupoOpcoes::quantidade() const { return static_cast<int>(grupo_->buttons().size()); }
