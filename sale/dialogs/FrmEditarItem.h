#pragma once
// "Edição de item": a double click on an item row of either grid of the sale
// screen shows every fiscal field of that line (TItemNF) on a page of
// identification data and the tax tabs, walks through the lines and writes
// the changed values back into the item. Opened, filled and given its save
// permission by TPrincipal::subirTelaEditarItem; destroyed when it closes.
//
// Save ([F2]) writes the fields the operator changed (a field left as shown
// keeps its value exactly) after every changed amount was read: a text that
// is no number is refused with a message and nothing is written. The sale
// screen then recomputes the totals and redraws the row; the item's taxes
// stay as typed. Some fields are written as soon as they are left, also
// while saving is disabled (NCM, CEST, CFOP, FCI, the exchange voucher mark,
// the "Especificação" text and the supplier-return origin).

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TItemNF;

class TfrmEditarItem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditarItem(QWidget* pai = nullptr);

    // Shows the item (all controls filled as the item holds them now).
    void preencher(const TItemNF& item);
    // The grid walked by the navigation (the sale grid while isNFC).
    QTableWidget* gradeNavegada() const;
    void atualizarBotoesDeNavegacao(QTableWidget* grid);

    void BtnMdPrimeiroClick();
    void BtnMdAnteriorClick();
    void BtnMdProximoClick();
    void BtnMdUltimoClick();
    // False when a changed amount is no number (told; nothing written).
    bool BitMdSalvarClick();
    void BtnMdSairClick();
    void chkCupomTrocaClick();
    void edtNCMItemExit();
    void edtCestExit();
    void edtCFOPItemExit();
    void edtCodigoFCIItemExit();
    // The memo's and the four return-origin edits' exit.
    void mmoInfAdicionalExit();

    // Any control by its name (the names below and every tax edit).
    QLineEdit* campo(const QString& nome) const;

    // Identification.
    QLineEdit* edtNumeroItem = nullptr;
    QLineEdit* edtCodigoItem = nullptr;
    QLineEdit* edtDescricaoItem = nullptr;
    QLineEdit* edtUnidadeItem = nullptr;
    QLineEdit* edtQuantidadeItem = nullptr;
    QLineEdit* edtPrecoItem = nullptr;
    QLineEdit* edtPrecoTotalItem = nullptr;
    QLineEdit* edtDescontoItem = nullptr;
    QLineEdit* edtNCMItem = nullptr;
    QLineEdit* edtCest = nullptr;
    QLineEdit* edtCFOPItem = nullptr;
    QLineEdit* edtCodigoFCIItem = nullptr;
    QLineEdit* edtNumeroItemPedido = nullptr;
    QLineEdit* edtLocalEntrega = nullptr;
    QCheckBox* chkPromocao = nullptr;
    QCheckBox* chkPrevenda = nullptr;
    QCheckBox* chkFidelidade = nullptr;
    QCheckBox* chkCupomTroca = nullptr;
    // Tabs.
    QTabWidget* pgcImpostos = nullptr;
    QLineEdit* edtOrigemICMS = nullptr;
    QLineEdit* edtCSTICMS = nullptr;
    QLineEdit* edtDescontoConvenioICMS = nullptr;
    QTableWidget* SgLoteValidade = nullptr;
    QPlainTextEdit* mmoInfAdicional = nullptr;
    QLineEdit* edtCodigoItemOrigem = nullptr;
    QLineEdit* edtNotaOrigem = nullptr;
    QLineEdit* edtSerieNotaOrigem = nullptr;
    QLineEdit* edtNumItemNotaOrigem = nullptr;
    QLineEdit* edtDescontoEmValor = nullptr;
    // Buttons and keys.
    QPushButton* BtnMdPrimeiro = nullptr;
    QPushButton* BtnMdAnterior = nullptr;
    QPushButton* BtnMdProximo = nullptr;
    QPushButton* BtnMdUltimo = nullptr;
    QPushButton* BitMdSalvar = nullptr;
    QPushButton* BtnMdSair = nullptr;
    QMenu* ppmAlterarItem = nullptr;
    QAction* Salvar1 = nullptr;  // F2
    QAction* Sair1 = nullptr;    // F4

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    // A number of the item (a rate, a quantity) or an amount (Currency):
    // exactly one of the two members is set.
    struct CampoValor {
        QLineEdit* edit;
        QString rotulo;
        double TItemNF::*numero;
        Currency TItemNF::*moeda;
        bool salva;
    };
    struct CampoTexto {
        QLineEdit* edit;
        QString TItemNF::*campo;
    };
    QLineEdit* novoEdit(QWidget* pai, const QString& nome, int maximo = 0);
    void montar();
    TItemNF* itemMostrado() const;
    void mostrar(QLineEdit* e, const QString& texto);
    bool mudou(QLineEdit* e) const;
    void irParaLinha(int linha);
    bool lerValor(QLineEdit* e, const QString& rotulo, double& valor);
    // The warning on a value that cannot be saved; the field's tab comes to
    // the front and the field takes the keys.
    void recusarValor(QLineEdit* e, const QString& texto);

    QList<CampoValor> valores_;
    QList<CampoTexto> textos_;
    QHash<QLineEdit*, QString> mostrado_;
    QHash<QLineEdit*, QString> rotulos_;
};
