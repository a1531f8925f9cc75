#pragma once
// The cash tender dialog ("Pagamento com Dinheiro"): how much of the sale is
// paid in cash and how much money the customer handed over. Confirm checks
// both against what remains to be paid and replaces the cash part of the
// current payment (pagamentoComposto); nothing else is written. The payment
// screen creates it into `frmPagamentoDinheiro`, presets the two fields,
// shows it modally and frees it.
//
// Keys: F2 confirms, F4 cancels, Esc (on release) closes, Enter moves to the
// next control (through the application's Enter-as-Tab switch when it is on,
// by the dialog itself otherwise).

#include "payment/DialogoTender.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TfrmPagamentoDinheiro : public TDialogoTender {
    Q_OBJECT
public:
    explicit TfrmPagamentoDinheiro(QWidget* AOwner = nullptr);
    ~TfrmPagamentoDinheiro() override;

    QLabel* lblValor = nullptr;
    QLineEdit* edtValor = nullptr;      // "Valor a pagar"
    QLabel* lblRecebido = nullptr;
    QLineEdit* edtRecebido = nullptr;   // "Valor recebido"
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QMenu* ppmDinheiro = nullptr;
    QAction* Confirmar1 = nullptr;      // F2
    QAction* Cancelar1 = nullptr;       // F4

    // F2: the checks, then addPagamentoEmDinheiro and the dialog closes.
    void btnConfirmarClick();
    // F4: closes without recording anything.
    void btnCancelarClick();

private:
    void edtValorExit();
    void edtRecebidoExit();
    void confirmar();
};

// The dialog while it exists (cleared when it is destroyed).
extern TfrmPagamentoDinheiro* frmPagamentoDinheiro;
