#pragma once
// "Formulário de Importação": opened when "Importação" is ticked on the
// NF-e tab. Of what it collects only the foreign-trade identification of the
// recipient is used: F2 writes the country code and name (without accents)
// and the foreigner's id into the recipient, when there is one. The other
// fields are typed for the operator's reference. Kept for the sale while
// "Importação" stays ticked (Principal->frmDeclaracaoImportacao).

#include <QDialog>

class QAction;
class QComboBox;
class TCampoData;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

class TfrmDeclaracaoImportacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDeclaracaoImportacao(QWidget* pai = nullptr);

    void btnConfirmarClick();
    void cbxViaChange(int indice);
    void cbxIntermediacaoChange(int indice);

    QLineEdit* edtnrDI = nullptr;
    TCampoData* dtpDI = nullptr;
    QLineEdit* edtLocalDes = nullptr;
    QComboBox* edtUFDes = nullptr;
    TCampoData* dtpDes = nullptr;
    QLineEdit* edtcdExp = nullptr;
    QLineEdit* edtcdFab = nullptr;
    QLineEdit* edtnmPais = nullptr;
    QLineEdit* edtcdPais = nullptr;
    QComboBox* cbxVia = nullptr;
    QWidget* pnlMaritimo = nullptr;
    QLineEdit* edtvlAFRMM = nullptr;
    QComboBox* cbxIntermediacao = nullptr;
    QWidget* pnlEncomenda = nullptr;
    QLineEdit* edtCNPJAd = nullptr;
    QLineEdit* edtUFCNPJAd = nullptr;
    QLineEdit* edtIdEstrangeiro = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QMenu* menu = nullptr;
    QAction* Confirmar1 = nullptr;  // F2
};
