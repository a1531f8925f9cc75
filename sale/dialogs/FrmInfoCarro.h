#pragma once
// "Detalhamento de veículo novo (somente para carros zero Km)": the NF-e
// tab's vehicle button opens it on installations that sell new vehicles. Its
// fields are typed for the operator's reference; nothing reads them. Kept for
// the sale (Principal->FormInfoCarro), freed by the screen reset.

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFormInfoCarro : public QDialog {
    Q_OBJECT
public:
    explicit TFormInfoCarro(QWidget* pai = nullptr);

    void BtBtnConfirmarClick();

    QComboBox* CbxTpOp = nullptr;
    QLineEdit* EdtChassi = nullptr;
    QLineEdit* EdtRENAVAM = nullptr;
    QPushButton* BtBtnConfirmar = nullptr;
    QAction* Confirmar1 = nullptr;  // F2

protected:
    void showEvent(QShowEvent* evento) override;
};
