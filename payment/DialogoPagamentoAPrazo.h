#pragma once
// What the store-credit and customer-credit dialogs share: the two buttons
// with their popup menu (F2 confirms, F4 cancels), Enter moving to the next
// control, Esc closing on release, and the two ways a confirmation stops:
// a refusal ("Atenção", the field focused with its text selected) and a
// failure ("Erro" with the reason). Either way the dialog stays open and
// nothing leaves it: a tender dialog never throws at the payment screen.

#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <QList>
#include <QPair>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

class TBaseDialogoPagamentoAPrazo : public QDialog {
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

    // A currency amount written as a decimal text without trailing zeros ("12,5").
    static QString textoSemZeros(Currency valor);

protected:
    // The confirmation proper; may throw (told as a failure).
    virtual void confirmar() = 0;
    // Text of the failure box: what could not be done, before "Motivo: ".
    virtual QString acaoDaFalha() const = 0;

    // Hooks a field into the dialog's keys; `aoSair` runs when the focus
    // moves from it to another control of the dialog.
    void acompanhar(QWidget* campo, std::function<void()> aoSair = {});
    // Caption "Atenção", warning icon; the field (when given) takes the focus
    // with its text selected.
    void recusar(const QString& mensagem, QWidget* campo);
    // Any box with the sale screen's Enter-as-Tab switched off around it.
    static void semEnterComoTab(const std::function<void()>& acao);

    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    QList<QPair<QWidget*, std::function<void()>>> aoSair_;
};
