#pragma once
// The PIX and transfer tender ("Pagamento com PIX ou transferência"): one
// deposit, PIX or bank transfer (or digital wallet) into one of the shop's
// accounts. Each confirmation adds one transfer to the current payment with
// its amount, its payment-means code ("16" deposit, "17" PIX, "18" transfer)
// and the receiving account; the payment screen opens a new dialog each time.
// With bank control on, an account must be chosen.
//
// Keys: F2 confirms, F4 cancels, F6 / F7 / F8 choose the kind, Esc (on
// release) closes, Enter moves on.

#include "payment/DialogoTender.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace db {
class Conexao;
}

class TfrmPagamentoTransferencia : public TDialogoTender {
    Q_OBJECT
public:
    // Fills the bank list (banks with an active account) from `conexao`; a
    // database failure throws. `controleBancario`: an account is required.
    TfrmPagamentoTransferencia(QWidget* AOwner, db::Conexao& conexao, bool controleBancario);
    ~TfrmPagamentoTransferencia() override;

    QLineEdit* edtValor = nullptr;       // "Valor Transferido"
    QGroupBox* rgTipo = nullptr;         // "Tipo"
    QRadioButton* rbDeposito = nullptr;  // "F6 - Depósito Bancário"
    QRadioButton* rbPix = nullptr;       // "F7 - PIX"
    QRadioButton* rbTransferencia = nullptr;   // "F8 - Transferência bancária, Carteira Digital"
    QComboBox* CbnmBanco = nullptr;      // "Banco | Número | Agência"
    QComboBox* CbConta = nullptr;        // "Conta | Código"
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QMenu* ppmPagCredito = nullptr;
    QAction* Confirmar1 = nullptr;       // F2
    QAction* Cancelar1 = nullptr;        // F4
    QAction* Deposito1 = nullptr;        // F6
    QAction* Pix1 = nullptr;             // F7
    QAction* Transferencia1 = nullptr;   // F8

    // The payment-means code of the chosen kind.
    QString tPagEscolhido() const;

    void btnConfirmarClick();
    void btnCancelarClick();
    // The account list of the chosen bank and agency (active accounts only).
    void CbnmBancoChange();

private:
    db::Conexao& conexao_;
    bool controleBancario_;
};
