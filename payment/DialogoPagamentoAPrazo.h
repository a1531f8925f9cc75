#pragma once
// What the store-credit and customer-credit dialogs share: the two buttons
// with their popup menu (F2 confirms, F4 cancels), Enter moving to the next
// control, Esc closing on release, and the two ways a confirmation stops:
// a refusal ("Atenção", the field focused with its text selected) and a
// failure ("Erro" with the reason). Either way the dialog stays open and
// nothing leaves it: a tender dialog never throws at the payment screen.

#include "payment/DialogoTender.h"

class QAction;
class QMenu;
class QPushButton;

class TBaseDialogoPagamentoAPrazo : public TDialogoTender {
    Q_OBJECT
public:
    explicit TBaseDialogoPagamentoAPrazo(QWidget* AOwner);

    QPushButton* btnConfirmar = nullptr;   // "F2 Confirmar"
    QPushButton* btnCancelar = nullptr;    // "F4 Cancelar"
    QMenu* menu = nullptr;
    QAction* Confirmar1 = nullptr;         // F2
    QAction* Cancelar1 = nullptr;          // F4

    // F2; the confirmation's failures are told here and never leave it.
    void btnConfirmarClick();
    void btnCancelarClick() { reject(); }

protected:
    // The confirmation proper; may throw (told as a failure).
    virtual void confirmar() = 0;
    // Text of the failure box: what could not be done, before "Motivo: ".
    virtual QString acaoDaFalha() const = 0;
};
