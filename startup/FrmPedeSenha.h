#pragma once
// The login form "Login de Acesso (Emissor 1.0)": the last form created at
// start-up. It lists the users, takes a user name and a six-character
// password, and Enter in the password field starts the shift (BitBtn1Click,
// in startup/InicioTurnoTela.cpp). At its creation it runs the instance guard (at
// most two copies of the program per installation's parent folder, never two
// on the same database) and disables the sale screen; the shift start enables
// it again.
//
// Use from the start-up:
//     FrmPedeSenha = new TFrmPedeSenha();      // guard, user list, Principal disabled
//     if (FrmPedeSenha->exec() != QDialog::Accepted) -> the program ends
// The form frees itself when it closes (exec() still returns its result);
// the global is cleared then. Accepted means the shift started; Rejected
// means the operator cancelled (Esc, "Cancelar") and the program ends.
// Give it no parent that the form disables (the sale screen): it would be
// disabled with it.
//
// Where the program ends "at once" (a refused copy, the third failed login)
// the form calls the installed end routine (by default the process exits
// with code 0); a routine that returns (tests) leaves the form marked as
// ended and rejected.

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TInstanciaPrograma;

// The routine that ends the process at once.
using TEncerramentoPrograma = std::function<void()>;
// Installs it (an empty function brings back the default: the process exits).
// Returns the one installed before.
TEncerramentoPrograma definirEncerramentoPrograma(TEncerramentoPrograma encerrar);

class TFrmPedeSenha : public QDialog {
    Q_OBJECT
public:
    // Builds the form and runs FormCreate. DModulo must be connected and
    // Principal must exist.
    explicit TFrmPedeSenha(QWidget* pai = nullptr);
    // The same with the instance register given (tests: one register per
    // simulated copy; not owned). nullptr: the program's own register.
    TFrmPedeSenha(TInstanciaPrograma* instancia, QWidget* pai);
    ~TFrmPedeSenha() override;

    // ---- handlers ------------------------------------------------------------------

    // Company name, user list, instance guard, sale screen disabled.
    void FormCreate();
    // Focus on the user, attempt count back to 0, BitBtn1 not the default.
    void FormActivate();
    // Enter (13) in the password field: checks both fields, then BitBtn1Click.
    void EditSenhaKeyPress(QChar Key);
    // The shift start (startup/InicioTurnoTela.cpp). Failures of its steps are
    // reported by it; an exception that escapes it is shown by the caller.
    void BitBtn1Click();
    void BitBtn2Click() {}
    // Esc and the popup's "Cancelar": the program ends (the form is rejected).
    void Cancelar1Click();
    // "Alterar Senha": the password change, modal.
    void LblAlterarClick();
    // "Definir impressora 40 colunas...": the printer configuration, modal.
    void DefinirImpressora1Click();

    // ---- methods of the form that the shift start uses ---------------------------

    // The till number as two digits: Quorvel.ini [CAIXA] numero when not
    // empty (a text that is not a number counts as 1); otherwise the next
    // free number (MAX(cd_Caixa) + 1 of AbreCupom), written back to [CAIXA].
    QString obterNumeroCaixa();
    // Principal->aliquotaInterna_ICMS / _ISS from Estado for Principal->vEstado
    // (0 when the state has no row).
    void carregarAliquotasInternas();
    // The NF-e authoriser of a two-digit IBGE state code ("28" gives "SVRS");
    // a number without authoriser gives an empty text; a text that is not a
    // number throws Excecao "'x' não é um valor inteiro válido".
    static QString retornarAutorizadorNFe(const QString& codigoUF);

    // ---- state -----------------------------------------------------------------------

    // Login attempts since the form was shown.
    int tentativas() const { return tentativas_; }
    // True once the form called the end routine.
    bool programaEncerrado() const { return programaEncerrado_; }
    // True once the shift start finished and the form closed itself.
    bool turnoIniciado() const { return turnoIniciado_; }

    // ---- controls ----------------------------------------------------------------------

    QLabel* Image2 = nullptr;           // background
    QLabel* Label4 = nullptr;           // "Usuário:"
    QLabel* Label5 = nullptr;           // "Senha:"
    QLabel* Label2 = nullptr;           // "KELV100"
    QLabel* Label16 = nullptr;          // "Versão " and the build's version
    QLabel* LblNomeCliente = nullptr;   // the company name
    QLabel* EdtMensagem = nullptr;      // progress line of the shift start
    QLabel* LblAlterar = nullptr;       // "Alterar Senha"
    QComboBox* editUsuario = nullptr;   // user name, upper case
    QLineEdit* EditSenha = nullptr;     // password, at most 6 characters
    QPushButton* BitBtn1 = nullptr;     // "&Ok", invisible
    QPushButton* BitBtn2 = nullptr;     // "&Cancelar", invisible
    QLineEdit* EdtMensagemX = nullptr;  // invisible
    QMenu* PopupMenu1 = nullptr;
    QAction* DefinirImpressora1 = nullptr;
    QAction* Cancelar1 = nullptr;       // Esc

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void montarTela();
    void guardaDeInstancias();
    // Ends the program at once through the installed routine.
    void encerrarPrograma();
    // The progress line, repainted at once.
    void mostrarStatus(const QString& texto);
    // The password's text selected and focused (when the field is enabled).
    void focarSenha();
    // Keeps the focus the Enter handler set (see the .cpp).
    void manterFocoAposEnter();
    // The steps after the configuration row (startup/InicioTurnoTela.cpp).
    void concluirInicioTurno();

    TInstanciaPrograma* instancia_ = nullptr;
    int tentativas_ = 0;
    bool programaEncerrado_ = false;
    bool turnoIniciado_ = false;
};

// The login form while it exists.
extern TFrmPedeSenha* FrmPedeSenha;
