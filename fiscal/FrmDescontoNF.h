#pragma once
// "Desconto no valor da NF-e": the operator types the net value the NF-e
// should have and the sale screen works out the discount percentage from it
// (Ctrl+F3 of the NF-e tab). The dialog only reads and checks the value;
// Confirm hands it to the sale screen, which checks the limit, applies the
// discount and answers whether it was granted (the dialog then closes).

#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TFormDescontoNF : public QDialog {
    Q_OBJECT
public:
    // aplicarValorLiquido: the typed net value in; true when the discount was
    // granted and applied.
    using AplicarValorLiquido = std::function<bool(Currency valorDigitado)>;
    TFormDescontoNF(QWidget* AOwner, AplicarValorLiquido aplicarValorLiquido);
    ~TFormDescontoNF() override;

    QLabel* lblValorLiquido = nullptr;
    QLineEdit* edtValorLiquido = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QMenu* ppmPagCredito = nullptr;
    QAction* Confirmar1 = nullptr;   // F2
    QAction* Cancelar1 = nullptr;    // F4

    // Checks the value, hands it over and closes when it was granted. A text
    // that is no number shows the conversion error and changes nothing.
    void btnConfirmarClick();
    void btnCancelarClick();
    void Confirmar1Click();
    void Cancelar1Click();
    // Leaving the field: two decimals, a negative value becomes "0".
    void edtValorLiquidoExit();
    void edtValorLiquidoKeyPress(QChar& Key);

    // False after the warning "O valor líquido deve ser maior que zero."
    // (focus back on the field). Throws Excecao when the text is no number.
    bool validarValorLiquido();
    bool valorLiquidoMaiorQueZero();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    AplicarValorLiquido aplicarValorLiquido_;
};

// The dialog while it is open (one at a time), else nullptr.
extern TFormDescontoNF* FormDescontoNF;
