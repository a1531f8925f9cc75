/*
 * Builds a titled frame of radio buttons whose ids in the button group equal their positions in
 * the list, so an index and a checked id are the same number and -1 means none.
 */
#include "customers/GrupoOpcoes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TGrupoOpcoes::TGrupoOpcoes(const QString& titulo, const QStringList& itens, QWidget* pai, int colunas)
    : QGroupBox(titulo, pai), grupo_(new QButtonGroup(this)) {
    auto* grade = new QGridLayout(this);
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens.at(i), this);
        grupo_->addButton(r, i);
        // With 3 columns, item 4 lands in row 1, column 1; `colunas` must not be zero.
        grade->addWidget(r, i / colunas, i % colunas);
    }
    // idClicked does not fire on setChecked, so setItemIndex emits the signal itself.
    connect(grupo_, &QButtonGroup::idClicked, this, [this] { Q_EMIT clicado(); });
}

int TGrupoOpcoes::itemIndex() const { return grupo_->checkedId(); }

void TGrupoOpcoes::setItemIndex(int indice) {
    if (indice == itemIndex()) return;
    if (indice < 0 || indice >= quantidade()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
        // meanwhile; clearing emits no signal.
        grupo_->setExclusive(false);
        if (QAbstractButton* b = grupo_->checkedButton()) b->setChecked(false);
        grupo_->setExclusive(true);
        return;
    }
    grupo_->button(indice)->setChecked(true);
    Q_EMIT clicado();
}

QAbstractButton* TGrupoOpcoes::botao(int indice) const { return grupo_->button(indice); }

int TGrupoOpcoes::quantidade() const { return static_cast<int>(grupo_->buttons().size()); }
