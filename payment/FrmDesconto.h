#pragma once
// The percentage discount dialog of the payment screen ("DESCONTO EM %"):
// a percentage of the discountable items, checked against the company's
// limit and the operator's permissions 613 (within the limit) and 615 (above
// it), released by a supervisor when the operator lacks the permission, and
// recorded as the sale's pending event with option code "18". A granted
// discount empties every tender but the cards and sets the payment's
// valorDesconto; the payment screen then re-prices the items.

#include "payment/RegraDesconto.h"
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// Installs the context of both dialogs (not owned); nullptr brings back the
// one of the open sale screen (payment/TelaVendaPagamento.h).
IContextoDesconto* definirContextoDesconto(IContextoDesconto* contexto);
IContextoDesconto& contextoDesconto();

// The check of both discount dialogs (payment/RegraDesconto.h) on that
// context; the grant's event is kept until the sale is stored.
bool verificarPermissaoDesconto(double p, const QString& texto,
                                TDialogoDesconto dialogo = TDialogoDesconto::Percentual);

class TfrmDescontoPercentual : public QDialog {
    Q_OBJECT
public:
    // `valor` is the base the percentage applies to; `valorDesconto` the
    // payment's discount, which Confirm sets. The edit shows the current
    // discount as a percentage of the base.
    TfrmDescontoPercentual(QWidget* AOwner, Currency valor, Currency& valorDesconto);

    QLabel* lblDesconto = nullptr;
    QLineEdit* edtDesconto = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QMenu* ppmPagCredito = nullptr;
    QAction* Confirmar1 = nullptr;   // F2
    QAction* Cancelar1 = nullptr;    // F4

    void btnConfirmarClick();
    // Undoes a surcharge in force (prices divided back, discount 0), then closes.
    void btnCancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    void recusar(const QString& mensagem);
    Currency valor_;
    Currency& valorDesconto_;
};

// "Alterar o total da venda em R$": the operator types the new total and the
// discount is worked out (negative when the total was raised: a surcharge).
class TfrmDescontoEmValor : public QDialog {
    Q_OBJECT
public:
    // `valor`: the sale total before the discount; `valorDesconto`: the
    // payment's discount, which Confirm sets; `valorItens`: the products total.
    TfrmDescontoEmValor(QWidget* AOwner, Currency valor, Currency& valorDesconto, Currency valorItens);

    QLabel* lblValorBruto = nullptr;
    QLineEdit* edtValorBruto = nullptr;     // "SubTotal", disabled
    QLabel* lblValorLiquido = nullptr;
    QLineEdit* edtValorLiquido = nullptr;   // "Valor líquido"
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QMenu* ppmPagCredito = nullptr;
    QAction* Confirmar1 = nullptr;   // F2
    QAction* Cancelar1 = nullptr;    // F4

    void btnConfirmarClick();
    void btnCancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    void recusar(const QString& mensagem);
    Currency valor_;
    Currency& valorDesconto_;
    Currency valorTotalItens_;
};
