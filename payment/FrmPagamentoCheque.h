#pragma once
// The plain cheque tender ("Pagamento com Cheque"): only the amount paid by
// cheque. Confirm checks it against what remains to be paid (the cheque part
// already taken counting as free) and replaces the cheque amount of the
// current payment; 0 removes it. The payment screen creates one per use.
//
// Keys: F2 confirms, F4 cancels, Esc (on release) closes, Enter moves on.

#include "payment/DialogoTender.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

class TfrmPagamentoCheque : public TDialogoTender {
    Q_OBJECT
public:
    explicit TfrmPagamentoCheque(QWidget* AOwner = nullptr);
    ~TfrmPagamentoCheque() override;

    QLabel* lblValor = nullptr;
    QLineEdit* edtValor = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QMenu* ppmCheque = nullptr;
    QAction* Confirmar1 = nullptr;   // F2
    QAction* Cancelar1 = nullptr;    // F4

    void btnConfirmarClick();
    void btnCancelarClick();
};

// The dialog while it exists (cleared when it is destroyed).
extern TfrmPagamentoCheque* frmPagamentoCheque;
