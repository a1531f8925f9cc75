#pragma once
// A radio group: a titled frame of radio buttons laid in `colunas` columns,
// one item chosen by index (-1 none). Setting the index by code runs the
// click signal when it changes, as the operator's click does; replacing the
// items leaves none chosen.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TGrupoOpcoes : public QGroupBox {
    Q_OBJECT
public:
    TGrupoOpcoes(const QString& titulo, const QStringList& itens = {}, QWidget* pai = nullptr, int colunas = 1);
    // The items replaced by `itens`, none chosen (no click signal).
    void definirItens(const QStringList& itens);
    QStringList itens() const;
    int itemIndex() const;
    void setItemIndex(int indice);
    QRadioButton* botao(int indice) const;
    int quantidade() const;

Q_SIGNALS:
    void clicado();

private:
    QButtonGroup* grupo_;
    QGridLayout* grade_;
    int colunas_;
};
