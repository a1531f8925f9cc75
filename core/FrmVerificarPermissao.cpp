/*
 * Asks for a second user's name and password in a modal dialog and reports the outcome through two
 * references held from construction. Key events reach tratarTecla either through the event filter
 * on the input fields or through the dialog's own key handlers, and Enter in the password leads on
 * to EdtSenhaEnter. A grant writes the person code and the flag before the dialog closes, because
 * done reads that flag to decide whether ProcessaMsg runs. The free functions at the top prepare
 * the fields, fill the user list and centre a window, and need nothing from the dialog class.
 */
#include "core/FrmVerificarPermissao.h"

#include "core/DataModulo.h"
#include "core/Permissoes.h"
#include "core/Senha.h"
#include "core/FuncoesConsulta.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <memory>

TfrmVerificarPermissao* frmVerificarPermissao = nullptr;

namespace {

// The combo's text in upper case as it is typed.
class ValidadorMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // QValidator passes the text by reference, so it can be rewritten in place. The answer is
    // Acceptable whatever was typed, so no key is refused here.
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

}  // namespace

void prepararCamposDeSenha(QComboBox* cbbUsuario, QLineEdit* EdtSenha, const QString& dicaUsuario,
                           const QString& dicaSenha) {
    cbbUsuario->setEditable(true);
    cbbUsuario->setInsertPolicy(QComboBox::NoInsert);
    // The inner line edit exists only once the combo is editable, so setEditable must come first.
    // The combo is the validator's parent and frees it.
    cbbUsuario->lineEdit()->setValidator(new ValidadorMaiusculas(cbbUsuario));
    cbbUsuario->setToolTip(dicaUsuario);
    EdtSenha->setEchoMode(QLineEdit::Password);
    EdtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    EdtSenha->setMaxLength(8);
    EdtSenha->setToolTip(dicaSenha);
}

void preencherComboUsuarios(db::Conexao& conexao, QComboBox* cbbUsuario, const QString& nomeUsuarioLogado) {
    db::Query q(conexao);
    q.setSQL(sqlUsuariosEmMaiusculas());
    preencherListaComConsulta(q, cbbUsuario);
    // SQLite's UPPER folds only ASCII letters («João» comes as «JOãO»): the
    // names are upper-cased here as well, and put in order again.
    QStringList nomes;
    for (int i = 0; i < cbbUsuario->count(); ++i) nomes << cbbUsuario->itemText(i).toUpper();
    // QString compares by character code, so accented capitals sort after Z: «ÁLVARO» comes below
    // «ZECA».
    std::sort(nomes.begin(), nomes.end());
    {
        // Changing the text of the current item would make the combo emit signals; they are held
        // back while the names are rewritten.
        const QSignalBlocker bloqueio(cbbUsuario);
        for (int i = 0; i < nomes.size(); ++i) cbbUsuario->setItemText(i, nomes[i]);
    }
    // On an editable combo this sets the edit text even when the name is not in the list.
    cbbUsuario->setCurrentText(nomeUsuarioLogado.toUpper());
}

QList<QObject*> objetosDeTeclado(QComboBox* cbbUsuario, QLineEdit* EdtSenha) {
    QList<QObject*> objetos{cbbUsuario, EdtSenha};
    // lineEdit() is null on a combo that is not editable, so prepararCamposDeSenha has to run
    // before this for the inner edit to be included.
    if (cbbUsuario->lineEdit()) objetos << cbbUsuario->lineEdit();
    return objetos;
}

void centralizarNaTela(QWidget* janela) {
    if (const QScreen* tela = janela->screen()) {
        // frameGeometry includes the title bar and border, and move() places that same outer
        // corner, so the whole window is centred and not just its client area.
        QRect r = janela->frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        janela->move(r.topLeft());
    }
}

TfrmVerificarPermissao::TfrmVerificarPermissao(QWidget* AOwner, const QString& vTag_, const QString& vColuna_,
                                               bool& TemPermissao, int& cdfuncionario,
                                               const QString& nomeUsuarioLogado)
    : QDialog(AOwner), vTag(vTag_), vColuna(vColuna_), TemPermissao_(TemPermissao), cdfuncionario_(cdfuncionario) {
    TemPermissao_ = false;

    setObjectName(QStringLiteral("frmVerificarPermissao"));
    setWindowTitle(QStringLiteral("Verificar Permissão"));
    // Single border, no border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblUsuario = new QLabel(QStringLiteral("Usuário"), this);
    lblSenha = new QLabel(QStringLiteral("Senha"), this);
    lblSair = new QLabel(QStringLiteral("Pressione \"ESC\" para sair"), this);
    cbbUsuario = new QComboBox(this);
    cbbUsuario->setObjectName(QStringLiteral("cbbUsuario"));
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    prepararCamposDeSenha(cbbUsuario, EdtSenha, QStringLiteral("Selecione um usuário cadastrado no sistema"),
                          QStringLiteral("Digite a senha e press. ENTER, ou press. ESC para retornar"));

    auto* grade = new QGridLayout(this);
    grade->addWidget(lblUsuario, 0, 0);
    grade->addWidget(cbbUsuario, 1, 0);
    grade->addWidget(lblSenha, 2, 0);
    grade->addWidget(EdtSenha, 3, 0);
    grade->addWidget(lblSair, 4, 0);
    setTabOrder(cbbUsuario, EdtSenha);

    // Key preview: the dialog sees the keys of its controls first.
    for (QObject* o : objetosDeTeclado(cbbUsuario, EdtSenha)) o->installEventFilter(this);

    preencherComboUsuarios(DModulo->Conexao, cbbUsuario, nomeUsuarioLogado);
    // Set last on purpose: if filling the combo throws, the destructor does not run, and a global
    // set earlier would point to a destroyed dialog. A dialog already registered keeps its place.
    if (!frmVerificarPermissao) frmVerificarPermissao = this;
}

TfrmVerificarPermissao::~TfrmVerificarPermissao() {
    if (frmVerificarPermissao == this) frmVerificarPermissao = nullptr;
}

bool TfrmVerificarPermissao::liberar(QWidget* pai, const QString& vTag, const QString& vColuna,
                                     const QString& caption, const QString& nomeUsuarioLogado, int& cdfuncionario) {
    bool temPermissao = false;
    // The dialog writes to this copy, and the caller's variable is changed below only after a
    // grant. Both locals are declared before the dialog, which holds references to them.
    int cdPessoa = cdfuncionario;
    auto dialogo = std::make_unique<TfrmVerificarPermissao>(pai, vTag, vColuna, temPermissao, cdPessoa,
                                                            nomeUsuarioLogado);
    if (!caption.isEmpty()) dialogo->setWindowTitle(caption);
    dialogo->exec();
    dialogo.reset();
    if (temPermissao) cdfuncionario = cdPessoa;
    return temPermissao;
}

void TfrmVerificarPermissao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    NaoProcessaMsg();
    centralizarNaTela(this);
}

void TfrmVerificarPermissao::done(int resultado) {
    // accept() and reject() both end here, so the flag must have its final value before either is
    // called.
    if (!TemPermissao_) ProcessaMsg();
    QDialog::done(resultado);
}

bool TfrmVerificarPermissao::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress || evento->type() == QEvent::KeyRelease)
        if (tratarTecla(alvo, static_cast<QKeyEvent*>(evento))) return true;
    return QDialog::eventFilter(alvo, evento);
}

// Reached when the dialog itself receives the key. With the dialog as target, Enter moves the
// focus on and does not run the password check.
void TfrmVerificarPermissao::keyPressEvent(QKeyEvent* evento) {
    if (!tratarTecla(this, evento)) QDialog::keyPressEvent(evento);
}

void TfrmVerificarPermissao::keyReleaseEvent(QKeyEvent* evento) {
    if (!tratarTecla(this, evento)) QDialog::keyReleaseEvent(evento);
}

bool TfrmVerificarPermissao::tratarTecla(QObject* alvo, QKeyEvent* evento) {
    const int tecla = evento->key();
    if (tecla == Qt::Key_Escape) {
        // Closes on release; the press is kept from the dialog's own Esc.
        if (evento->type() == QEvent::KeyRelease && !evento->isAutoRepeat()) reject();
        return true;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    // Repeated at each key press in the password, ahead of the Enter test, so the switch is off
    // when Enter is handled.
    if (alvo == EdtSenha) NaoProcessaMsg();
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
    if (alvo == EdtSenha)
        EdtSenhaEnter();
    else
        focusNextChild();
    return true;
}

void TfrmVerificarPermissao::EdtSenhaEnter() {
    TLiberacaoSupervisor r;
    try {
        r = verificarLiberacaoSupervisor(DModulo->Conexao, cbbUsuario->currentText(),
                                         codificarSenha(EdtSenha->text(), QStringLiteral("C")), vTag);
    } catch (const std::exception& e) {
        // The dialog stays open for another try.
        ui::erro(mensagemDe(e));
        return;
    }
    if (r.concedida) {
        // Both results are stored before accept(), since done reads TemPermissao_. After an error
        // or a refusal neither reference is touched.
        cdfuncionario_ = r.cdPessoa;
        TemPermissao_ = true;
        accept();
        return;
    }
    ui::aviso(QStringLiteral("Acesso Negado"), QStringLiteral("Restrição de Acesso"));
    // With the old password selected, the next character typed replaces it.
    EdtSenha->selectAll();
    EdtSenha->setFocus();
}
