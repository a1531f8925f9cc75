#pragma once
// "Define o modelo da Impressora 40 colunas": chooses between printing
// through print.bat and printing through the receipt-printer component on a
// port or print queue, and writes the printer keys of Quorvel.ini for this
// program ("KELV100": [IMP_KELV] flag, [PORTAIMP_KELV] porta,
// [PosPrinter_KELV] Modelo) or for the pre-sale program ("PREVENDA": the
// *_PREVENDA twins). The new keys take effect at the next login.
//
// Confirming needs the access code typed in "Chave": Instalacao.ini
// [Impressora] Chave, "VIRDANE" when the file, the key or its value is
// missing.

#include <QDialog>
#include <QString>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TPdvPosPrinter;

// The access code of the form (see above).
QString chaveConfiguracaoImpressora();

class TFormConfImpresNFCe : public QDialog {
    Q_OBJECT
public:
    // Reads the keys of `executavel` ("KELV100" or "PREVENDA"; any other name
    // reads nothing) from Quorvel.ini of the installation folder: the model
    // text (upper-cased) into modeloImpressora, the command set into the model
    // box (default: the component's current one) and its index into
    // driveSpooler (-1 for a number outside 0 to 12), the port into the port
    // box. portaImpressora is not changed.
    TFormConfImpresNFCe(QWidget* AOwner, TPdvPosPrinter& componentePdv, QString& modeloImpressora,
                        QString& portaImpressora, int& driveSpooler, const QString& executavel);

    // Creates the form, shows it modally and frees it; an error on the way is
    // swallowed (the login form's "Definir impressora 40 colunas...").
    static void definirImpressora(QWidget* dono, TPdvPosPrinter& componentePdv, QString& modeloImpressora,
                                  QString& portaImpressora, int& driveSpooler, const QString& executavel);

    // Controls.
    QGroupBox* rgImpressora = nullptr;
    QRadioButton* rbPrintBat = nullptr;
    QRadioButton* rbSpooler = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbxModelo = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cbxPorta = nullptr;
    QToolButton* btSearchPorts = nullptr;
    QLabel* lblChave = nullptr;
    QLineEdit* edtChave = nullptr;
    QPushButton* btnConfirmarC = nullptr;
    QPushButton* btnSairC = nullptr;
    QMenu* pmDefineImpressora = nullptr;
    QAction* Confirmar1 = nullptr;
    QAction* Sair1 = nullptr;

    // The radio group's selected item: 0 "Print.bat", 1 "Spooler (Impressora
    // Windows)", -1 none.
    int itemSelecionado() const;
    const QString& nomeExecutavel() const { return nomeExecutavel_; }

    // Fills the port box: serial ports, "USB:" + each USB printer, "RAW:" +
    // each print queue, then the fixed examples.
    void buscarPortas();

    void btnConfirmarCClick();
    void Confirmar1Click();
    void btnSairCClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void criarControles();
    void edtChaveKeyPress();

    TPdvPosPrinter& componentePdv_;
    QString nomeExecutavel_;
    QButtonGroup* grupo_ = nullptr;
    QString chave_;
};
