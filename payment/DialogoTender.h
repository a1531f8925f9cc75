#pragma once
// What the tender dialogs of cheque, transfer and the cheque registration
// share: Enter moves to the next control (through the application's
// Enter-as-Tab switch when it is on, by the dialog itself otherwise), Esc on
// release closes when the dialog allows it, a field is "left" only when the
// focus moves to another control of the dialog, refusals are warning boxes
// with the Enter switch off around them, and a failure raised by the dialog's
// own work is told in the dialog ("Motivo: ..." under "Erro") and leaves it
// open: nothing reaches the payment screen.

#include "platform/money/Currency.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

class TDialogoTender : public QDialog {
    Q_OBJECT
public:
    explicit TDialogoTender(QWidget* AOwner, bool escFecha);

    // An amount typed with the Brazilian settings; empty when it is no number.
    static std::optional<Currency> lerValor(const QString& texto);
    // A currency amount as a decimal text without trailing zeros ("12,5").
    static QString textoSemZeros(Currency valor);
    // The text as an amount, 0 when it is no number, written with two decimals.
    static QString duasCasas(const QString& texto);

    // A box with the sale screen's Enter-as-Tab switched off around it.
    static void caixa(const QString& texto, const QString& titulo, int icone);
    static void atencao(const QString& texto);

protected:
    // Runs `acao`; an exception is shown as "Motivo: <message>" under "Erro"
    // and the dialog stays open. True when `acao` ran to its end.
    bool protegido(const std::function<void()>& acao);
    // The warning box, then the field takes the focus with its text selected.
    void recusar(const QString& mensagem, QWidget* campo);
    // `aoSair` runs when the focus leaves `campo` for another control.
    void aoSair(QWidget* campo, std::function<void()> aoSair);
    // Watches the keys and the leaving of `w` (the controls of the dialog).
    void observar(QWidget* w);

    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    bool escFecha_;
    QHash<QObject*, std::function<void()>> saidas_;
};
