#pragma once
// What every dialog of the payment screen shares (the tenders, the cheque
// registration, the withdrawal): Enter moves to the next control (through
// the application's Enter-as-Tab switch when it is on, by the dialog itself
// otherwise), Esc on release closes when the dialog allows it, a field is
// "left" only when the focus moves to another control of the dialog,
// refusals are warning boxes with the Enter switch off around them, and a
// failure raised by the dialog's own work is told in the dialog ("Motivo: ..."
// under "Erro") and leaves it open: nothing reaches the payment screen.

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

    // An amount typed with the Brazilian settings ("1.234,56", "12,5", "12.5",
    // "1,5E3"), rounded to four places on the typed digits with halves away
    // from zero ("1.234,56785" is 1234,5679); empty when the text is not a
    // number or beyond what an amount holds.
    static std::optional<Currency> lerValor(const QString& texto);
    // An amount of money as typed ("1.234,565", "10,005", "12.5"): at the
    // cent, rounded on the typed digits with halves away from zero, the
    // amount the field shows once left. Every tender's amount (cash and the
    // cash received, cheque, store credit, customer credit, transfer, the
    // card keyed on the terminal apart or asked of the TEF client) and the
    // drawer's withdrawal are read by it, also when F2 is pressed without
    // leaving the field: the amount due is at the cent, and
    // a tender with a fraction of a centavo is money nobody hands over.
    // Empty when the text is not a number.
    static std::optional<Currency> lerValorNoCentavo(const QString& texto);
    // A currency amount as a decimal text with every decimal it has and no
    // trailing zeros ("12,5", "9999999999999,995"), from the exact amount.
    static QString textoSemZeros(Currency valor);
    // The text as an amount written with two decimals rounded on its own
    // digits, halves away from zero: what an amount field of these dialogs
    // shows once left. Blanks are 0,00; a text that is no amount ("25,0,0")
    // comes back as it is, for the confirmation to refuse.
    static QString duasCasas(const QString& texto);

    // A box with the sale screen's Enter-as-Tab switched off around it.
    static void caixa(const QString& texto, const QString& titulo, int icone);
    static void atencao(const QString& texto);
    // Runs `acao` with the sale screen's Enter-as-Tab switched off.
    static void semEnterComoTab(const std::function<void()>& acao);

protected:
    // Runs `acao`; an exception is shown as `acaoDaFalha` + "Motivo: <message>"
    // under "Erro" and the dialog stays open. True when `acao` ran to its end.
    bool protegido(const std::function<void()>& acao, const QString& acaoDaFalha = {});
    // The warning box ("Atenção"), then the field (when given) takes the focus
    // with its text selected.
    void recusar(const QString& mensagem, QWidget* campo);
    // Hooks a control into the dialog's keys; `aoSair` (when given) runs when
    // the focus moves from it to another control of the dialog.
    void acompanhar(QWidget* campo, std::function<void()> aoSair = {});

    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    bool escFecha_;
    QHash<QObject*, std::function<void()>> saidas_;
};
