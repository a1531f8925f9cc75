#pragma once
// "Calcula preço unitário": turns a line total that includes IPI into the
// unit price without IPI for the NF-e tab's price field. Quantity and IPI
// rate come from the NF-e tab; the operator types the total.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// total / (1 + ipi / 100) / quantidade formatted "0.0000" (decimal comma).
// The IPI rate counts as 0 when it is not a number. A total or quantity that
// is not a number, or a quantity of 0, throws Excecao with the message of the
// failed conversion or division.
QString calcularPrecoUnitarioSemIpi(const QString& quantidade, const QString& ipi, const QString& precoTotal);

class TFrmCalculaPrecoPetrobas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCalculaPrecoPetrobas(QWidget* pai = nullptr);
    ~TFrmCalculaPrecoPetrobas() override;

    // EdtQtd and EdtIpi from the NF-e tab's fields of Principal.
    void FormCreate();
    // EdtUnitario := the unit price; a failure is shown and EdtUnitario keeps
    // its value. Returns whether it worked.
    bool calcularPrecoUnitario();
    void EdtPrecoTotalExit();
    // Confirm: the NF-e tab's EdtPreco gets the unit price, focused and
    // selected, and the calculator closes; after a failure it stays open and
    // EdtPreco keeps its value.
    void BitBtn1Click();
    // Cancel: EdtPreco focused and selected, unchanged; close.
    void BitBtn2Click();

    QLineEdit* EdtQtd = nullptr;
    QLineEdit* EdtIpi = nullptr;
    QLineEdit* EdtPrecoTotal = nullptr;
    QLineEdit* EdtUnitario = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};
