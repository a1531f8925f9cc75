#pragma once
// "Lista de pedidos do cliente": the customer's finished orders of a period
// (neither cancelled nor turned into a note), the items of the highlighted
// one, and the numbers collected to merge into one NF-e. "&Concluir / Sair"
// clears the NF-e tab and loads every collected order, in order; "Agrupar os
// Produtos" puts equal products of the orders on one line. Created by the
// recipient form's F3, shown modally and freed (global FrmListaPedidos
// meanwhile).

#include "fiscal/DestinatarioNFe.h"

#include <QDialog>

class QCheckBox;
class TCampoData;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TFrmListaPedidos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmListaPedidos(QWidget* pai = nullptr);
    ~TFrmListaPedidos() override;

    // Reloads the order list (leaving the collected ones out) and the items.
    void AtualizaLancto();
    // The items of the highlighted order.
    void MontaItens();
    void BtnAddClick();
    void BtnRemClick();
    void mover(int passo);
    void chkAgruparClick();
    void BtnMdSairClick();

    // The customer of every query (the recipient form's code field).
    QString codigoCliente;
    const QList<PedidoCliente>& pedidos() const { return pedidos_; }
    QStringList coletados() const;

    QLabel* LblCliente = nullptr;
    TCampoData* DtInicial = nullptr;
    TCampoData* Dt_Final = nullptr;
    QLineEdit* EdtLancamento = nullptr;
    QRadioButton* rbLancamento = nullptr;
    QRadioButton* rbData = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QLabel* LblListados = nullptr;
    QTableWidget* DBGrid2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnRem = nullptr;
    QPushButton* BtnMdAnterior = nullptr;
    QPushButton* BtnMdProximo = nullptr;
    QPushButton* BtnMdSair = nullptr;
    QCheckBox* chkAgrupar = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QList<PedidoCliente> pedidos_;
    bool montando_ = false;
};

extern TFrmListaPedidos* FrmListaPedidos;
