#pragma once
// The supervisor dialog "Verificar Permissão": another user (a supervisor)
// types his password to release an action the operator may not perform. The
// dialog only answers yes or no and the supervisor's person code; the caller
// carries out the action itself.
//
//     bool tem = false;
//     int cdFuncionario = 0;
//     frmVerificarPermissao = new TfrmVerificarPermissao(this, "629", "V", tem, cdFuncionario, nomeUsuarioLogado);
//     frmVerificarPermissao->setWindowTitle("Alterar forma pagamento pré-venda");
//     frmVerificarPermissao->exec();
//     delete frmVerificarPermissao;   // clears the global
//
// or, the same in one call, TfrmVerificarPermissao::liberar.
//
// Enter moves to the next control; Enter in the password runs the check;
// Esc (on release) closes without a grant. The dialog handles Enter itself,
// so the application's Enter-as-Tab switch is off while it is open; it is
// back on after a close without a grant, and left off after a grant (the
// caller turns it on).

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace db {
class Conexao;
}

class TfrmVerificarPermissao : public QDialog {
    Q_OBJECT
public:
    // Fills the user combo (every user, upper case) and preselects the logged
    // operator; sets TemPermissao to false. Both references must outlive the
    // dialog. A database failure while filling the combo throws.
    TfrmVerificarPermissao(QWidget* AOwner, const QString& vTag, const QString& vColuna, bool& TemPermissao,
                           int& cdfuncionario, const QString& nomeUsuarioLogado);
    ~TfrmVerificarPermissao() override;

    // Creates the dialog into the global, gives it the caption, shows it
    // modally and frees it. True when a supervisor granted the code;
    // cdfuncionario then holds his person code (else it keeps its value).
    // Throws what the creation throws.
    static bool liberar(QWidget* pai, const QString& vTag, const QString& vColuna, const QString& caption,
                        const QString& nomeUsuarioLogado, int& cdfuncionario);

    QLabel* lblUsuario = nullptr;
    QLabel* lblSenha = nullptr;
    QLabel* lblSair = nullptr;
    QComboBox* cbbUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;

    const QString vTag;     // the code asked
    const QString vColuna;  // the level asked (every caller passes "V"; the check reads dsVisualizar)

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

private:
    // Enter in the password: the supervisor's check.
    void EdtSenhaEnter();
    // Key preview: Enter moves on (runs the check in the password), Esc
    // closes when released. True when the key was handled.
    bool tratarTecla(QObject* alvo, QKeyEvent* evento);

    bool& TemPermissao_;
    int& cdfuncionario_;
};

// The dialog while it exists (one at a time).
extern TfrmVerificarPermissao* frmVerificarPermissao;

// --- shared by both release screens ---------------------------------------------

// The user combo (editable, upper case, typed names are not added to the list)
// and the password edit (mask "*", at most 8 characters) with their hints.
void prepararCamposDeSenha(QComboBox* cbbUsuario, QLineEdit* EdtSenha, const QString& dicaUsuario,
                           const QString& dicaSenha);
// Fills the combo with every user in upper case (list emptied first) and
// sets its text to the logged operator's name in upper case.
void preencherComboUsuarios(db::Conexao& conexao, QComboBox* cbbUsuario, const QString& nomeUsuarioLogado);
// The objects that receive the keys typed in the two fields.
QList<QObject*> objetosDeTeclado(QComboBox* cbbUsuario, QLineEdit* EdtSenha);
// Centres the window on its screen.
void centralizarNaTela(QWidget* janela);
