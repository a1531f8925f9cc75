#pragma once
// "Alterar Senha": a user changes his own password before logging in. The
// login form opens it; after a change the user name goes back to the login
// form's user field and the cursor to its password field. The form frees
// itself when it closes.

#include <QDialog>
#include <QString>

namespace db {
class Conexao;
}

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// Strength of a new password: empty; 1 to 4 characters weak; 5 or more
// holding a digit and a non-digit strong; any other medium.
enum class TForcaSenha { Vazia, Fraca, Media, Forte };
TForcaSenha forcaDaSenha(const QString& senha);
// "", "Fraca", "Média" or "Forte".
QString textoDaForca(TForcaSenha forca);

class TFormAlteraSenha : public QDialog {
    Q_OBJECT
public:
    // editUsuario and EditSenha are the login form's user and password edits
    // (either may be null). Fills the user combo and shows the company name;
    // a database failure there throws. `conexao` null: DModulo's.
    TFormAlteraSenha(QLineEdit* editUsuario, QLineEdit* EditSenha, QWidget* AOwner = nullptr,
                     db::Conexao* conexao = nullptr);

    // The strength label and bars follow the new password.
    void EdtNovaChange();
    // Saves the new password.
    void BtnMdImprimirClick();
    // Closes the form.
    void BtnMdSairClick();

    QLabel* Image1 = nullptr;          // the picture behind the panel
    QFrame* pnlFundo = nullptr;        // the rounded panel
    QLabel* lblTitulo = nullptr;       // "Troca de Senha"
    QLabel* lblUsuario = nullptr;
    QLabel* lblAtual = nullptr;
    QLabel* lblNova = nullptr;
    QLabel* lblConfirma = nullptr;
    QLabel* lblSair = nullptr;
    QLabel* lblNomeEmpresa = nullptr;  // Configuracao.nmEmpresa
    QComboBox* CbxFun = nullptr;
    QLineEdit* EdtAtual = nullptr;
    QLineEdit* EdtNova = nullptr;
    QLineEdit* EdtConfirma = nullptr;
    QFrame* pnlForca = nullptr;        // white panel of the strength bars
    QLabel* lblSenha = nullptr;        // strength of the new password
    QLabel* Image2 = nullptr;          // weak bar
    QLabel* Image3 = nullptr;          // medium bar
    QLabel* Image4 = nullptr;          // strong bar
    QLabel* imgBaixa = nullptr;        // hidden source pictures
    QLabel* imgNormal = nullptr;
    QLabel* imgAlta = nullptr;
    QLabel* imgTransparente = nullptr;
    QPushButton* BtnMdImprimir = nullptr;  // "&Salvar"
    QMenu* PopupMenu1 = nullptr;
    QAction* Sair1 = nullptr;              // "Sair", Esc

private:
    // A refusal of the save: the box and the focus.
    void recusar(const QString& mensagem, QWidget* foco);

    db::Conexao& conexao_;
    QLineEdit* editUsuario_;
    QLineEdit* EditSenha_;
};
