/*
 * Drives the permission dialog with key events against a test database and checks when it grants
 * and when it refuses. The fixture stores three users with their codes; abrir opens the dialog
 * without a modal loop, digitar enters a name and a password, and the tests read what the dialog
 * wrote into temPermissao and cdFuncionario. Messages are recorded by roteiro, so a refusal can be
 * counted and compared. One test calls the static liberar, which returns only after the dialog
 * closes, and so works the dialog from a timer.
 */
#include <gtest/gtest.h>

#include "core/FrmVerificarPermissao.h"
#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"
#include "tests/core/PermissoesEmBanco.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmVerificarPermissaoTest {

class VerificarPermissao : public TesteComUsuarios {
protected:
    void SetUp() override {
        TesteComUsuarios::SetUp();
        // A skip or a fatal failure in the base SetUp leaves that function only; without this
        // check the rows below would be written with no usable database.
        if (IsSkipped() || HasFatalFailure()) return;
        usuario(QStringLiteral("caixa"), QStringLiteral("123"), 5);
        permissao(QStringLiteral("caixa"), QStringLiteral("22"));
        usuario(QStringLiteral("GERENTE"), QStringLiteral("456"), 6);
        permissao(QStringLiteral("GERENTE"), QStringLiteral("612"));
        // The fourth flag decides: 615 has all the others set and must be refused, 616 has that
        // one alone, in lower case, and must be granted.
        permissao(QStringLiteral("GERENTE"), QStringLiteral("615"), "XXX-XX");
        permissao(QStringLiteral("GERENTE"), QStringLiteral("616"), "---x--");
        usuario(QStringLiteral("Beatriz"), QStringLiteral("789"), 7);
    }
    void TearDown() override {
        dialogo.reset();
        TesteComUsuarios::TearDown();
    }

    // Opens the dialog for a code, as a caller does, without a modal loop.
    void abrir(const QString& tag, const QString& operador = QStringLiteral("caixa")) {
        // The old dialog is destroyed before the next one is built. Assigning straight over it
        // would build the new one first and destroy the old one afterwards, while both use the one
        // global frmVerificarPermissao, which is null once a dialog is gone.
        dialogo.reset();
        temPermissao = true;  // the creation sets it to false
        // The dialog writes to temPermissao and cdFuncionario after its constructor has returned,
        // so both must outlive it.
        dialogo = std::make_unique<TfrmVerificarPermissao>(nullptr, tag, QStringLiteral("V"), temPermissao,
                                                           cdFuncionario, operador);
        dialogo->show();
        dialogo->activateWindow();
        // Focus and key events need an active window. The ASSERT leaves abrir only, not the test
        // that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialogo.get()));
    }
    void digitar(const QString& usuarioDigitado, const QString& senha) {
        dialogo->cbbUsuario->setCurrentText(usuarioDigitado);
        dialogo->EdtSenha->setFocus();
        QTest::keyClicks(dialogo->EdtSenha, senha);
        QTest::keyClick(dialogo->EdtSenha, Qt::Key_Return);
    }

    ui::RoteiroAtivo roteiro;
    bool temPermissao = false;
    // 99 is the code of no stored user, so finding it unchanged shows that a refusal wrote
    // nothing.
    int cdFuncionario = 99;
    std::unique_ptr<TfrmVerificarPermissao> dialogo;
};

TEST_P(VerificarPermissao, FormaDoDialogo) {
    abrir(QStringLiteral("612"));
    EXPECT_FALSE(temPermissao);
    EXPECT_EQ(frmVerificarPermissao, dialogo.get());
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Verificar Permissão"));
    EXPECT_FALSE(dialogo->windowFlags() & Qt::WindowCloseButtonHint);
    QStringList usuarios;
    // The names were stored as caixa, GERENTE and Beatriz, in that order; the list gives them in
    // capitals and sorted.
    for (int i = 0; i < dialogo->cbbUsuario->count(); ++i) usuarios << dialogo->cbbUsuario->itemText(i);
    EXPECT_EQ(usuarios, (QStringList{QStringLiteral("BEATRIZ"), QStringLiteral("CAIXA"), QStringLiteral("GERENTE")}));
    EXPECT_EQ(dialogo->cbbUsuario->currentText(), QStringLiteral("CAIXA"));
    EXPECT_EQ(dialogo->cbbUsuario->toolTip(), QStringLiteral("Selecione um usuário cadastrado no sistema"));
    EXPECT_EQ(dialogo->EdtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialogo->EdtSenha->maxLength(), 8);
    QTest::keyClicks(dialogo->EdtSenha, QStringLiteral("123456789"));
    EXPECT_EQ(dialogo->EdtSenha->displayText(), QStringLiteral("********"));
    EXPECT_EQ(dialogo->lblSair->text(), QStringLiteral("Pressione \"ESC\" para sair"));
    dialogo.reset();
    EXPECT_EQ(frmVerificarPermissao, nullptr);
}

TEST_P(VerificarPermissao, SupervisorLibera) {
    // Turned on first, so that finding it off after the opening shows that the dialog did it.
    ProcessaMsg();
    abrir(QStringLiteral("612"));
    EXPECT_FALSE(processaMsgAtivo()) << "the dialog handles Enter itself";
    // typed in lower case, the name reads upper case
    dialogo->cbbUsuario->setFocus();
    // The combo opens on CAIXA; without the selection the typed name would be added to that text
    // instead of replacing it.
    dialogo->cbbUsuario->lineEdit()->selectAll();
    QTest::keyClicks(dialogo->cbbUsuario, QStringLiteral("gerente"));
    EXPECT_EQ(dialogo->cbbUsuario->currentText(), QStringLiteral("GERENTE"));
    // Enter moves on to the password
    QTest::keyClick(dialogo->cbbUsuario, Qt::Key_Return);
    // Lets a queued focus change run before the check, so that a second step would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogo->focusWidget(), dialogo->EdtSenha) << "one step, not two";
    EXPECT_EQ(dialogo->cbbUsuario->count(), 3) << "a typed name is not added to the list";

    QTest::keyClicks(dialogo->EdtSenha, QStringLiteral("456"));
    QTest::keyClick(dialogo->EdtSenha, Qt::Key_Return);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(temPermissao);
    EXPECT_EQ(cdFuncionario, 6);
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
    EXPECT_FALSE(processaMsgAtivo()) << "after a grant the caller turns Enter-as-Tab back on";
}

TEST_P(VerificarPermissao, NegacoesDeixamODialogoAberto) {
    struct Caso {
        const char* usuario;
        const char* senha;
        const char* tag;
    } casos[] = {
        {"GERENTE", "455", "612"},   // wrong password
        {"GERENTE", "", "612"},      // no password
        {"GERENTE", "456", "615"},   // every flag but dsVisualizar
        {"GERENTE", "456", "22"},    // no row for the code
        {"CAIXA", "123", "612"},     // the operator himself, without the code
        {"NINGUEM", "456", "612"},   // not a user
        {"BEATRIZ", "789", "612"},   // a user without any code
    };
    // Each case gets a new dialog with temPermissao set again. abrir does not reset cdFuncionario,
    // so it must stay 99 through all seven refusals.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + "/" + c.tag);
        abrir(QString::fromUtf8(c.tag));
        digitar(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha));
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Acesso Negado"));
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Restrição de Acesso"));
        EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
        EXPECT_TRUE(dialogo->isVisible());
        EXPECT_FALSE(temPermissao);
        EXPECT_EQ(cdFuncionario, 99);
        EXPECT_EQ(dialogo->focusWidget(), dialogo->EdtSenha);
        // The refused password is left selected, so the next key replaces it. With no password
        // typed both texts are empty and the check still holds.
        EXPECT_EQ(dialogo->EdtSenha->selectedText(), dialogo->EdtSenha->text());
        roteiro.roteiro().mostradas.clear();
    }
}

TEST_P(VerificarPermissao, OutraTentativaDepoisDaNegacao) {
    abrir(QStringLiteral("616"));
    digitar(QStringLiteral("GERENTE"), QStringLiteral("4"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    // the selected wrong password is typed over
    QTest::keyClicks(dialogo->EdtSenha, QStringLiteral("456"));
    EXPECT_EQ(dialogo->EdtSenha->text(), QStringLiteral("456"));
    // Key_Enter is the key of the numeric keypad, while digitar sends Key_Return; either one must
    // start the check.
    QTest::keyClick(dialogo->EdtSenha, Qt::Key_Enter);
    EXPECT_TRUE(temPermissao);  // "x" in dsVisualizar grants: flags ignore case
    EXPECT_EQ(cdFuncionario, 6);
}

TEST_P(VerificarPermissao, EscAoSoltarFechaSemLiberar) {
    abrir(QStringLiteral("612"));
    // Press and release are sent apart, because a keyClick would not show which of the two closes
    // the dialog.
    QTest::keyPress(dialogo->EdtSenha, Qt::Key_Escape);
    EXPECT_TRUE(dialogo->isVisible()) << "closes when the key is released";
    QTest::keyRelease(dialogo->EdtSenha, Qt::Key_Escape);
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(dialogo->result(), QDialog::Rejected);
    EXPECT_FALSE(temPermissao);
    EXPECT_EQ(cdFuncionario, 99);
    EXPECT_TRUE(processaMsgAtivo()) << "Enter-as-Tab is back on";

    abrir(QStringLiteral("612"));
    QTest::keyClick(dialogo->cbbUsuario, Qt::Key_Escape);
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(VerificarPermissao, FalhaDoBancoNaVerificacaoMantemODialogo) {
    abrir(QStringLiteral("612"));
    // The table is dropped only once the dialog is open, so that the query that fails is the one
    // made at Enter.
    ddl(QStringLiteral("DROP TABLE Permissao"));
    digitar(QStringLiteral("GERENTE"), QStringLiteral("456"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_FALSE(temPermissao);
}

TEST_P(VerificarPermissao, LiberarComoOsChamadoresFazem) {
    int cd = 0;
    QString titulo;
    // liberar blocks until the dialog closes, so the input is queued beforehand. The zero timer
    // fires when the dialog's event loop runs, and by then the global pointer is set.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmVerificarPermissao, nullptr);
        titulo = frmVerificarPermissao->windowTitle();
        frmVerificarPermissao->cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
        QTest::keyClicks(frmVerificarPermissao->EdtSenha, QStringLiteral("456"));
        QTest::keyClick(frmVerificarPermissao->EdtSenha, Qt::Key_Return);
        // If the password was not accepted, closing the dialog here lets liberar return, and the
        // test fails instead of hanging.
        if (frmVerificarPermissao && frmVerificarPermissao->isVisible()) frmVerificarPermissao->reject();
    });
    EXPECT_TRUE(TfrmVerificarPermissao::liberar(nullptr, QStringLiteral("612"), QStringLiteral("V"),
                                                QStringLiteral("Cancelar Pedido"), QStringLiteral("CAIXA"), cd));
    EXPECT_EQ(titulo, QStringLiteral("Cancelar Pedido"));
    EXPECT_EQ(cd, 6);
    EXPECT_EQ(frmVerificarPermissao, nullptr);

    // refused: the caller's code stays
    cd = 42;
    QTimer::singleShot(0, [] {
        if (frmVerificarPermissao) QTest::keyClick(frmVerificarPermissao->EdtSenha, Qt::Key_Escape);
    });
    EXPECT_FALSE(TfrmVerificarPermissao::liberar(nullptr, QStringLiteral("612"), QStringLiteral("V"), QString(),
                                                 QStringLiteral("CAIXA"), cd));
    EXPECT_EQ(cd, 42);
}

// A user whose name has letters beyond ASCII («João», «Érica») is listed in
// capitals on every engine (SQLite's UPPER folds only ASCII letters), and
// picking him from the list releases.
TEST_P(VerificarPermissao, NomeComAcentoNaListaEmMaiusculas) {
    usuario(QStringLiteral("João"), QStringLiteral("321"), 24);
    permissao(QStringLiteral("João"), QStringLiteral("612"));
    usuario(QStringLiteral("érica"), QStringLiteral("654"), 25);
    abrir(QStringLiteral("612"));
    QStringList usuarios;
    for (int i = 0; i < dialogo->cbbUsuario->count(); ++i) usuarios << dialogo->cbbUsuario->itemText(i);
    // É has a code beyond Z, so ÉRICA comes after JOÃO and not between CAIXA and GERENTE. The
    // order must be the same on each engine.
    EXPECT_EQ(usuarios, (QStringList{QStringLiteral("BEATRIZ"), QStringLiteral("CAIXA"), QStringLiteral("GERENTE"),
                                     QStringLiteral("JOÃO"), QStringLiteral("ÉRICA")}));
    // Chosen by its place in the list, the capitals JOÃO must still lead to the row stored as
    // João.
    dialogo->cbbUsuario->setCurrentIndex(usuarios.indexOf(QStringLiteral("JOÃO")));
    dialogo->EdtSenha->setFocus();
    QTest::keyClicks(dialogo->EdtSenha, QStringLiteral("321"));
    QTest::keyClick(dialogo->EdtSenha, Qt::Key_Return);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(temPermissao);
    EXPECT_EQ(cdFuncionario, 24);
}

INSTANCIAR_EM_CADA_BANCO(VerificarPermissao);

} // namespace arquivo_FrmVerificarPermissaoTest
