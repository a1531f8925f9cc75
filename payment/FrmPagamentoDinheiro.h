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

#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TfrmPagamentoDinheiro : public QDialog {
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

    // An amount typed with the Brazilian settings ("1.234,56", "12,5", "12.5");
    // empty when the text is not a number.
    static std::optional<Currency> lerValor(const QString& texto);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    void edtValorExit();
    void edtRecebidoExit();
    // The warning box, then the field takes the focus with its text selected.
    void recusar(const QString& mensagem, QLineEdit* campo);
};

// The dialog while it exists (cleared when it is destroyed).
extern TfrmPagamentoDinheiro* frmPagamentoDinheiro;
