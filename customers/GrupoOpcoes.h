#pragma once
// A radio group of the registration screens: a titled frame of radio
// buttons, one item chosen by index (-1 none). Setting the index by code runs
// the click signal when it changes, as the operator's click does.

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

class TGrupoOpcoes : public QGroupBox {
    Q_OBJECT
public:
    TGrupoOpcoes(const QString& titulo, const QStringList& itens, QWidget* pai = nullptr, int colunas = 1);
    int itemIndex() const;
    void setItemIndex(int indice);
    QAbstractButton* botao(int indice) const;
    int quantidade() const;

Q_SIGNALS:
    void clicado();

private:
    QButtonGroup* grupo_;
};
