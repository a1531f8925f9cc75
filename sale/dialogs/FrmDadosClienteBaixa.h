#pragma once
// "Informações Complementares": F2 of the NF-e tab opens it on hospital
// installations. The patient, doctor and health plan are picked from the
// active persons of each kind ("name | code"), with the date the material
// was used; F2 stores them in Principal->hospitalar (read by the additional
// data and the store of the sale). Esc and F4 leave without storing. A
// patient typed by hand, not picked from the list, is refused. Lives for one
// use.

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class TCampoData;
class QPushButton;

class TFrmDadosCliente_Baixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDadosCliente_Baixa(QWidget* pai = nullptr);

    void CbxPacienteChange();
    void CbxMedicoChange();
    void CbxConvenioChange();
    // False when the patient was typed by hand (told; nothing stored).
    bool btnConfirmarClick();
    void BtnSairClick();

    QComboBox* CbxPaciente = nullptr;
    QComboBox* CbxMedico = nullptr;
    QComboBox* CbxConvenio = nullptr;
    TCampoData* dataUsoMaterial = nullptr;
    QCheckBox* ckbDtUsoMaterial = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;
    QAction* Confirmar1 = nullptr;  // F2
    QAction* Cancelar1 = nullptr;   // F4

    QString codigoPaciente;
    QString codigoMedico;
    QString codigoConvenio;
};
