#pragma once
// "Funções Administrativas TEF": the administrative functions of both card
// modules — the TEF Dial client's menu, the Banese module's menu, the
// cancellation of a Banese card and the reprint of its last voucher.

#include "payment/AdmTef.h"
#include "payment/ComprovanteTef.h"

#include <QDialog>

class QPushButton;

class TFormAdmTef : public QDialog {
    Q_OBJECT
public:
    TFormAdmTef(QWidget* pai, TContextoAdmTef adm, TContextoComprovanteTef comprovante);

    QPushButton* btnOutros = nullptr;              // F2
    QPushButton* BtnBanese = nullptr;              // F3
    QPushButton* btnCancelarBanese = nullptr;      // F5
    QPushButton* btnReimpressaoBanese = nullptr;   // F6
    QPushButton* btnSair = nullptr;                // F4

    void btnOutrosClick();
    void BtnBaneseClick();
    void btnCancelarBaneseClick();
    void btnReimpressaoBaneseClick();

private:
    TContextoAdmTef adm_;
    TContextoComprovanteTef comprovante_;
};
