/*
 * Drives the password change form as an operator would: it fills in the fields, clicks save, then
 * checks the messages shown, the password stored in the database and what went back to the login's
 * fields. The fixture creates two users and a stand-alone login window, and opens the form over
 * them; tests that add a user reopen it. Failures are provoked with a dropped table, triggers, a
 * bad setting and, on PostgreSQL, a proxy that cuts the connection at COMMIT. A last test runs on
 * a PostgreSQL server of its own and searches the server's log for the passwords.
 */
#include <gtest/gtest.h>

#include "core/FrmAlteraSenha.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "tests/core/PermissoesEmBanco.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/ServidorPostgresProprio.h"

#include <QDeadlineTimer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmAlteraSenhaTest {

namespace {

const QString C = QStringLiteral("C");

} // namespace

// Length comes first: the samples of one to four characters are weak whatever they mix. From five
// on, letters alone or digits alone are medium and a mixture is strong, so "1234" is weak, "12345"
// medium and "1234x" strong.
TEST(ForcaDaSenha, Regras) {
    struct Caso {
        const char* senha;
        TForcaSenha forca;
    } casos[] = {
        {"", TForcaSenha::Vazia},
        {"a", TForcaSenha::Fraca},
        {"abc", TForcaSenha::Fraca},
        {"12a", TForcaSenha::Fraca},
        {"1234", TForcaSenha::Fraca},
        {"abcde", TForcaSenha::Media},   // letters only
        {"12345", TForcaSenha::Media},   // digits only
        {"abc1e", TForcaSenha::Forte},
        {"1234x", TForcaSenha::Forte},
        {"1 2 3", TForcaSenha::Forte},   // a blank is not a digit
        {"ABCDEF", TForcaSenha::Media},
    };
    for (const auto& c : casos) EXPECT_EQ(forcaDaSenha(QString::fromUtf8(c.senha)), c.forca) << c.senha;
    EXPECT_EQ(textoDaForca(TForcaSenha::Vazia), QString());
    EXPECT_EQ(textoDaForca(TForcaSenha::Fraca), QStringLiteral("Fraca"));
    EXPECT_EQ(textoDaForca(TForcaSenha::Media), QStringLiteral("Média"));
    EXPECT_EQ(textoDaForca(TForcaSenha::Forte), QStringLiteral("Forte"));
}

class AlteraSenha : public TesteComUsuarios {
protected:
    void SetUp() override {
        TesteComUsuarios::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that method, so without this
        // line the inserts below would still run with no database ready.
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("INSERT INTO Configuracao (cdConfiguracao, nmEmpresa) VALUES (1, 'LOJA DO TESTE')"));
        usuario(QStringLiteral("CAIXA"), QStringLiteral("123"), 5);
        usuario(QStringLiteral("GERENTE"), QStringLiteral("456"), 6);
        login.show();
        abrir();
    }
    // The form goes before the base class takes its part down. If it has already freed itself, the
    // QPointer is null and the delete does nothing.
    void TearDown() override {
        delete form.data();
        TesteComUsuarios::TearDown();
    }
    // Replaces the open form with a fresh one, with empty fields and the user list as it stands
    // now. It waits for the window to become active because keyboard focus, which several tests
    // check, follows the active window.
    void abrir() {
        delete form.data();
        form = new TFormAlteraSenha(editUsuario, EditSenha);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    }
    // The passwords are typed key by key, so the length limit and the strength display react as
    // they do for an operator. keyClicks adds to what is already in a field, so this expects a
    // newly opened form.
    void preencher(const QString& usuarioDigitado, const QString& atual, const QString& nova, const QString& confirma) {
        form->CbxFun->setCurrentText(usuarioDigitado);
        QTest::keyClicks(form->EdtAtual, atual);
        QTest::keyClicks(form->EdtNova, nova);
        QTest::keyClicks(form->EdtConfirma, confirma);
    }
    // Reads through the module's own connection. In the test with the proxy the form uses another
    // one, so this still shows what the database holds after the form's connection is cut.
    QString senhaGravada(const QString& nome) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsSenha from Senha where dsNome = :n"));
        q.param(QStringLiteral("n"), nome);
        q.open();
        return q.campo(QStringLiteral("dsSenha")).asString();
    }
    // A trigger on Senha: `erro` makes every update fail, otherwise every
    // update is skipped (as if the row had changed meanwhile).
    void gatilhoNaAtualizacao(bool erro) {
        // In SQLite, RAISE(ABORT) fails the statement with the given text, while RAISE(IGNORE)
        // skips the row's update without any error.
        if (GetParam() == db::Motor::SQLite) {
            ddl(QStringLiteral("CREATE TRIGGER trSenha BEFORE UPDATE ON Senha BEGIN SELECT RAISE(%1); END")
                         .arg(erro ? QStringLiteral("ABORT, 'senha bloqueada'") : QStringLiteral("IGNORE")));
        } else {
            // PostgreSQL needs a function behind the trigger. Returning NULL from a BEFORE row
            // trigger cancels that row's update, so the statement succeeds with zero rows changed.
            ddl(QStringLiteral("CREATE FUNCTION fnSenha() RETURNS trigger AS $f$ BEGIN %1; END $f$ LANGUAGE plpgsql")
                         .arg(erro ? QStringLiteral("RAISE EXCEPTION 'senha bloqueada'") : QStringLiteral("RETURN NULL")));
            ddl(QStringLiteral("CREATE TRIGGER trSenha BEFORE UPDATE ON Senha FOR EACH ROW EXECUTE FUNCTION fnSenha()"));
        }
    }

    // Collects the messages the form shows. They pile up during a test, so loops that expect
    // exactly one message per round clear the list.
    ui::RoteiroAtivo roteiro;
    QWidget login;
    // Both fields are children of login, which frees them; login must therefore be declared before
    // them.
    QLineEdit* editUsuario = new QLineEdit(&login);
    QLineEdit* EditSenha = new QLineEdit(&login);
    // A QPointer, because the form can free itself after saving; it then turns null, and abrir and
    // TearDown can delete it without asking.
    QPointer<TFormAlteraSenha> form;
};

TEST_P(AlteraSenha, FormaDoFormulario) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Alterar Senha"));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->lblTitulo->text(), QStringLiteral("Troca de Senha"));
    EXPECT_EQ(form->lblNomeEmpresa->text(), QStringLiteral("LOJA DO TESTE"));
    EXPECT_EQ(form->BtnMdImprimir->text(), QStringLiteral("&Salvar"));
    QStringList usuarios;
    for (int i = 0; i < form->CbxFun->count(); ++i) usuarios << form->CbxFun->itemText(i);
    EXPECT_EQ(usuarios, (QStringList{QStringLiteral("CAIXA"), QStringLiteral("GERENTE")}));
    for (QLineEdit* e : {form->EdtAtual, form->EdtNova, form->EdtConfirma}) {
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        QTest::keyClicks(e, QStringLiteral("1234567"));
        EXPECT_EQ(e->text(), QStringLiteral("123456")) << "at most six characters";
        EXPECT_EQ(e->displayText(), QStringLiteral("******"));
    }
    EXPECT_EQ(form->EdtNova->toolTip(), QStringLiteral("Para uma maior segurança, mesclar letras e números."));
}

TEST_P(AlteraSenha, ForcaAcompanhaANovaSenha) {
    // Copies of a QPixmap share its cache key, so equal keys mean the label shows that very
    // picture, with no need to compare pixels.
    const auto mesmaFigura = [](QLabel* a, QLabel* b) { return a->pixmap().cacheKey() == b->pixmap().cacheKey(); };
    EXPECT_EQ(form->lblSenha->text(), QString());
    EXPECT_TRUE(mesmaFigura(form->Image2, form->imgTransparente));

    QTest::keyClicks(form->EdtNova, QStringLiteral("ab1"));
    EXPECT_EQ(form->lblSenha->text(), QStringLiteral("Fraca"));
    EXPECT_TRUE(mesmaFigura(form->Image2, form->imgBaixa));
    EXPECT_TRUE(mesmaFigura(form->Image3, form->imgTransparente));
    EXPECT_TRUE(mesmaFigura(form->Image4, form->imgTransparente));

    // The keys add to the text already there, giving "ab1de": five characters, letters and a
    // digit, hence strong. The weak picture must go out as the strong one lights up.
    QTest::keyClicks(form->EdtNova, QStringLiteral("de"));
    EXPECT_EQ(form->lblSenha->text(), QStringLiteral("Forte"));
    EXPECT_TRUE(mesmaFigura(form->Image2, form->imgTransparente));
    EXPECT_TRUE(mesmaFigura(form->Image3, form->imgTransparente));
    EXPECT_TRUE(mesmaFigura(form->Image4, form->imgAlta));

    form->EdtNova->clear();
    QTest::keyClicks(form->EdtNova, QStringLiteral("abcde"));
    EXPECT_EQ(form->lblSenha->text(), QStringLiteral("Média"));
    EXPECT_TRUE(mesmaFigura(form->Image2, form->imgTransparente));
    EXPECT_TRUE(mesmaFigura(form->Image3, form->imgNormal));
    EXPECT_TRUE(mesmaFigura(form->Image4, form->imgTransparente));

    // Image3 was the one lit by "abcde", so it is the one that shows whether emptying the field
    // puts the picture out.
    form->EdtNova->clear();
    EXPECT_EQ(form->lblSenha->text(), QString());
    EXPECT_TRUE(mesmaFigura(form->Image3, form->imgTransparente));
}

// Some cases break two rules at once to fix which message wins: a blank new password also differs
// from "abc12", and an empty confirmation differs from the new one, yet the missing field is what
// gets reported. Fields holding blanks alone count as empty.
TEST_P(AlteraSenha, RecusasNaOrdem) {
    struct Caso {
        const char *usuario, *atual, *nova, *confirma;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"  ", "123", "abc12", "abc12", "Selecione um usuário!", "CbxFun"},
        {"CAIXA", "   ", "abc12", "abc12", "Digite a senha atual!", "EdtAtual"},
        {"CAIXA", "123", " ", "abc12", "Digite a nova senha!", "EdtNova"},
        {"CAIXA", "123", "abc12", "", "Digite novamente a nova senha!", "EdtConfirma"},
        {"CAIXA", "123", "abc12", "abc13", "A nova senha difere da confirmação da senha ou não é uma senha válida!",
         "EdtNova"},
        {"CAIXA", "124", "abc12", "abc12", "A senha atual está incorreta!", "EdtAtual"},
        {"CAIXA", "456", "abc12", "abc12", "A senha atual está incorreta!", "EdtAtual"},  // another user's
        {"FULANO", "123", "abc12", "abc12", "A senha atual está incorreta!", "EdtAtual"},  // not a user
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        abrir();
        preencher(QString::fromUtf8(c.usuario), QString::fromUtf8(c.atual), QString::fromUtf8(c.nova),
                  QString::fromUtf8(c.confirma));
        QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
        ASSERT_NE(form->focusWidget(), nullptr);
        // The focus must land on the field the operator has to correct; the control's object name
        // tells which one it is.
        EXPECT_EQ(form->focusWidget()->objectName(), QString::fromUtf8(c.foco));
        EXPECT_TRUE(form->isVisible());
        roteiro.roteiro().mostradas.clear();
    }
    // After all the refusals the stored password is still the first one, and the login has been
    // given no user name.
    EXPECT_EQ(senhaGravada(QStringLiteral("CAIXA")), codificarSenha(QStringLiteral("123"), C));
    EXPECT_EQ(editUsuario->text(), QString());
}

TEST_P(AlteraSenha, SalvaEDevolveAoLogin) {
    preencher(QStringLiteral("caixa"), QStringLiteral("123"), QStringLiteral("nova12"), QStringLiteral("nova12"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(senhaGravada(QStringLiteral("CAIXA")), codificarSenha(QStringLiteral("nova12"), C));
    // The update must reach the chosen user's row and leave the other user's password alone.
    EXPECT_EQ(senhaGravada(QStringLiteral("GERENTE")), codificarSenha(QStringLiteral("456"), C));
    // the typed name snaps to the listed one when the combo is left
    EXPECT_EQ(editUsuario->text(), QStringLiteral("CAIXA"));
    EXPECT_EQ(login.focusWidget(), EditSenha);
    EXPECT_FALSE(form->isVisible());
    // A deferred deletion waits for the event loop, which is not running here, so the pending
    // delete events are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "the form frees itself";

    // the old password no longer works, the new one does
    abrir();
    preencher(QStringLiteral("CAIXA"), QStringLiteral("123"), QStringLiteral("x"), QStringLiteral("x"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("A senha atual está incorreta!"));
}

TEST_P(AlteraSenha, SenhaGravadaComBrancosAoFim) {
    // The stored form is written as given, with four blanks after it, as a fixed-width column
    // would return it. Password "77" must still be accepted, and the new form is saved without the
    // blanks.
    usuarioComSenhaGravada(QStringLiteral("BETO"), QString(codificarSenha(QStringLiteral("77"), C) + QStringLiteral("    ")), 9);
    abrir();
    preencher(QStringLiteral("BETO"), QStringLiteral("77"), QStringLiteral("88"), QStringLiteral("88"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(senhaGravada(QStringLiteral("BETO")), codificarSenha(QStringLiteral("88"), C));
}

// A name with letters beyond ASCII, typed in another case: the user is found
// on every engine and his password changed.
TEST_P(AlteraSenha, NomeComAcentoEmOutraCaixa) {
    // SQLite's built-in UPPER() changes ASCII letters only and gives "JOãO", where Qt's toUpper()
    // gives "JOÃO"; comparing one with the other would miss this user.
    usuario(QStringLiteral("João"), QStringLiteral("77"), 24);
    abrir();
    preencher(QStringLiteral("joão"), QStringLiteral("77"), QStringLiteral("88"), QStringLiteral("88"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    EXPECT_TRUE(roteiro.mostradas().empty()) << (roteiro.mostradas().empty() ? std::string()
                                                                             : roteiro.mostradas()[0].texto.toStdString());
    EXPECT_EQ(senhaGravada(QStringLiteral("João")), codificarSenha(QStringLiteral("88"), C));
}

TEST_P(AlteraSenha, FalhaAoConferirMantemOFormulario) {
    preencher(QStringLiteral("CAIXA"), QStringLiteral("123"), QStringLiteral("abc12"), QStringLiteral("abc12"));
    // Dropped after the form is open and filled in, so that the check of the current password is
    // what fails. The form stays open and the login's field stays empty.
    ddl(QStringLiteral("DROP TABLE Senha"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(editUsuario->text(), QString());
}

TEST_P(AlteraSenha, AjusteDaSenhaInvalidoEErroClaro) {
    QTemporaryDir pasta;
    QFile ini(pasta.filePath(QStringLiteral("Instalacao.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // "dez" is not a number; the error has to name the section and the key, so that whoever
    // installs the system can find the wrong line.
    ini.write("[Senha]\r\nInicio=dez\r\n");
    ini.close();
    definirPastaInstalacao(pasta.path());
    redefinirConfiguracaoSenha();
    preencher(QStringLiteral("CAIXA"), QStringLiteral("123"), QStringLiteral("abc12"), QStringLiteral("abc12"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    // Put back before the assertions: a failed ASSERT leaves the test at once, and the later tests
    // would go on with this test's folder.
    definirPastaInstalacao(QString());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("[Senha] Inicio")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(editUsuario->text(), QString());
}

// Unlike a failure while checking the current password, a failure while saving shows the error and
// still closes the form and hands the user name to the login. The old password remains stored.
TEST_P(AlteraSenha, FalhaAoGravarAindaDevolveAoLogin) {
    gatilhoNaAtualizacao(true);
    preencher(QStringLiteral("CAIXA"), QStringLiteral("123"), QStringLiteral("abc12"), QStringLiteral("abc12"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("senha bloqueada")))
        << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_EQ(editUsuario->text(), QStringLiteral("CAIXA"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(senhaGravada(QStringLiteral("CAIXA")), codificarSenha(QStringLiteral("123"), C));
}

// Here the update raises no error but changes no row, so the form has to look at the number of
// rows changed. It answers as for a wrong current password and stays open.
TEST_P(AlteraSenha, SenhaMudadaNoMeioDoCaminhoNaoPassaEmSilencio) {
    gatilhoNaAtualizacao(false);  // the update finds no row
    preencher(QStringLiteral("CAIXA"), QStringLiteral("123"), QStringLiteral("abc12"), QStringLiteral("abc12"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("A senha atual está incorreta!"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(editUsuario->text(), QString());
}

TEST_P(AlteraSenha, EscFecha) {
    form->EdtAtual->setFocus();
    QTest::keyClick(form->EdtAtual, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(form->Sair1->text(), QStringLiteral("Sair"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// The new password's COMMIT whose answer is lost (PostgreSQL, through the
// suite's proxy; SQLite cannot lose one): the operator is told what the
// database holds. Stored: no error, back to the login; not stored: the
// failure; the server out of reach for the look-up: that it is not known,
// and which password to try.
TEST_P(AlteraSenha, RespostaDoCommitPerdidaDitaPeloQueFoiGravado) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta do COMMIT";
    using Corte = ProxyPostgres::Corte;
    const QString duvida = QStringLiteral(
        "Não foi possível confirmar se a senha foi alterada: a conexão com o banco de dados caiu. Entre com a senha "
        "nova; se ela não for aceita, a senha continua a atual.");
    // Cutting after the COMMIT arrives leaves the new password stored; cutting before leaves the
    // old one. The third case also refuses new connections, so the form cannot look up the result
    // and has to show the message of doubt, marked "?" here.
    const struct {
        const char* nome;
        Corte corte;
        bool foraDoAr;
        bool gravada;
        const char* mensagem;  // "" none; "*" the connection's failure
    } casos[] = {
        {"gravada", Corte::DepoisDeChegar, false, true, ""},
        {"nao gravada", Corte::AntesDeChegar, false, false, "*"},
        {"fora do ar", Corte::DepoisDeChegar, true, true, "?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // An earlier round may have stored "abc12", so each round puts "123" back; otherwise the
        // form would refuse the current password and no COMMIT would be sent.
        executar(QStringLiteral("UPDATE Senha SET dsSenha = :s WHERE dsNome = 'CAIXA'"),
                 {{"s", codificarSenha(QStringLiteral("123"), C)}});
        roteiro.roteiro().mostradas.clear();
        editUsuario->clear();
        auto proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        // The form alone works through the proxy. The fixture's connection goes straight to the
        // server, so resetting and reading the password are not touched by the cut.
        auto caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
        caixa->abrir();
        delete form.data();
        form = new TFormAlteraSenha(editUsuario, EditSenha, nullptr, caixa.get());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
        preencher(QStringLiteral("CAIXA"), QStringLiteral("123"), QStringLiteral("abc12"), QStringLiteral("abc12"));
        // Armed after the form is open and filled in, so that the COMMIT it catches is the one
        // sent by the save.
        proxy->cortarNo("COMMIT", c.corte);
        proxy->recusarConexoes(c.foraDoAr);
        QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
        proxy->recusarConexoes(false);
        EXPECT_EQ(proxy->cortesFeitos(), 1);
        // Waits for the answers still on their way, so that the read below does not run ahead of
        // the server finishing the COMMIT it received.
        ASSERT_TRUE(proxy->esperarRespostasPendentes());
        EXPECT_EQ(senhaGravada(QStringLiteral("CAIXA")),
                  codificarSenha(c.gravada ? QStringLiteral("abc12") : QStringLiteral("123"), C));
        QStringList textos;
        for (const auto& m : roteiro.mostradas()) textos << m.texto;
        const QString esperado = QString::fromUtf8(c.mensagem);
        if (esperado.isEmpty()) {
            EXPECT_TRUE(textos.isEmpty()) << textos.join(QLatin1Char('|')).toStdString();
        } else if (esperado == u"?") {
            EXPECT_EQ(textos, QStringList{duvida});
        } else {
            // The connection failure's wording is not fixed here: one message is enough, as long
            // as it is not the one of doubt, since the look-up did get an answer.
            ASSERT_EQ(textos.size(), 1) << textos.join(QLatin1Char('|')).toStdString();
            EXPECT_NE(textos.first(), duvida);
        }
        EXPECT_EQ(editUsuario->text(), QStringLiteral("CAIXA"));
        // The form holds a plain pointer to this round's connection, so it must go before caixa is
        // destroyed at the end of the round.
        delete form.data();
    }
}

INSTANCIAR_EM_CADA_BANCO(AlteraSenha);

namespace {

// The password change on a PostgreSQL cluster of the test's own with every
// statement in the server's log (log_statement = all, bound values included).
class AlteraSenhaComLogDoServidor : public ComServidorPostgresProprio<AlteraSenha> {
protected:
    // Returns the log from byte position desde onwards, leaving out what was written earlier. A
    // log that cannot be opened gives an empty array, which the test's search for the UPDATE
    // statement turns into a failure.
    QByteArray logDoServidor(qint64 desde) {
        QFile f(servidor().arquivoDeLog());
        if (!f.open(QIODevice::ReadOnly)) return {};
        f.seek(desde);
        return f.readAll();
    }
    QString texto(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.campo(0).asString();
    }
};

} // namespace

// The current password is compared in the program, the new one travels as
// COPY data: neither of them, nor their stored forms, reaches the server's
// log; the new one is stored as the typed one scrambles (accented letters
// of the stored form included).
TEST_P(AlteraSenhaComLogDoServidor, NenhumaSenhaChegaAoLogDoServidor) {
    // Both passwords have six characters, the most the fields accept, so they are typed whole and
    // the log is searched for exactly what was entered.
    const QString atual = QStringLiteral("Kq7Zw9");
    const QString nova = QStringLiteral("Zx8t9q");
    usuario(QStringLiteral("BETO"), atual, 9);
    // ALTER SYSTEM changes the setting for the whole cluster, which is why this test runs on a
    // server of its own. The reload below makes the server read it without a restart.
    ddl(QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"));
    ddl(QStringLiteral("SELECT pg_reload_conf()"));
    QString ligado;
    // The server takes the new setting on its own time (bounded).
    for (QDeadlineTimer prazo(30000); ligado != u"all" && !prazo.hasExpired();) {
        QThread::msleep(10);
        ligado = texto(QStringLiteral("SELECT current_setting('log_statement')"));
    }
    ASSERT_EQ(ligado, QStringLiteral("all"));
    // The log's size before the form opens: the search starts here, leaving out the statements
    // that created the user with his password.
    const qint64 inicio = QFileInfo(servidor().arquivoDeLog()).size();
    abrir();

    preencher(QStringLiteral("BETO"), atual, nova, nova);
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    ASSERT_TRUE(roteiro.mostradas().empty()) << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_EQ(senhaGravada(QStringLiteral("BETO")), codificarSenha(nova, C));

    const QByteArray log = logDoServidor(inicio);
    // The log is on: the change's statements are there.
    EXPECT_TRUE(log.toUpper().contains("UPDATE SENHA SET DSSENHA")) << log.left(4000).toStdString();
    // Looks for each password both as typed and in its stored form, since either one in the log
    // would give it away.
    for (const QString& senha : {atual, nova}) {
        SCOPED_TRACE(senha.toStdString());
        EXPECT_FALSE(log.contains(senha.toUtf8()));
        EXPECT_FALSE(log.contains(codificarSenha(senha, C).toUtf8())) << log.left(4000).toStdString();
    }
    // The user logs in with the new one: the stored form is exactly the typed one's.
    abrir();
    // The new password now goes in as the current one; a change that ends without a message shows
    // that it was accepted.
    preencher(QStringLiteral("BETO"), nova, QStringLiteral("x1"), QStringLiteral("x1"));
    QTest::mouseClick(form->BtnMdImprimir, Qt::LeftButton);
    EXPECT_TRUE(roteiro.mostradas().empty()) << roteiro.mostradas()[0].texto.toStdString();
}

// PostgreSQL alone, because the test reads a server's log and SQLite runs inside the program, with
// no server.
INSTANTIATE_TEST_SUITE_P(Bancos, AlteraSenhaComLogDoServidor, ::testing::Values(db::Motor::PostgreSQL),
                         nomeDoMotorNoTeste);

} // namespace arquivo_FrmAlteraSenhaTest
