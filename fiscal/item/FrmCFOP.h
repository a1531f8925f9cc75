#pragma once
// The CFOP selector: asks the operator the CFOP of an item for which no rule
// gave one, and can remember it for the following items of the same tax
// situation. One instance lives from its first use until the sale screen is
// reset, keeping what the operator last typed and ticked.

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TContextoItem;

class TFormCFOP : public QDialog {
    Q_OBJECT
public:
    explicit TFormCFOP(QWidget* pai = nullptr);

    // Fills the information fields for the item; the sale the answer is
    // checked against and recorded in is ctx's until the next preparar.
    void preparar(TContextoItem& ctx, const QString& codigo, const QString& descricao, const QString& cst);
    QString cfopDigitado() const;

    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* edtDescricao = nullptr;
    QLineEdit* edtCstIcms = nullptr;
    QLineEdit* edtCfop = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* btnConfirmarC = nullptr;
    QAction* Confirmar1 = nullptr;

public Q_SLOTS:
    void done(int resultado) override;
    void btnConfirmarCClick();
    void Confirmar1Click();
    void edtCfopExit();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void reject() override;

private:
    // The typed CFOP is valid for the item and registered; otherwise the
    // operator is told, and the edit takes the focus again.
    bool validarCfopDigitado();

    TContextoItem* ctx_ = nullptr;
    bool validando_ = false;
    bool confirmado_ = false;
};
