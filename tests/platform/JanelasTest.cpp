// The program's windows as the operator sees them: Qt's own texts in
// Portuguese, message boxes never hidden behind a window that stays on top,
// the keyboard handed back when a dialog closes, and the connection dialog
// that keeps a connection that does not open from being taken.

#include <gtest/gtest.h>

#include "platform/db/DialogoConexao.h"
#include "platform/db/StringConexao.h"
#include "platform/ui/Mensagem.h"
#include "platform/ui/RetomadaDeFoco.h"
#include "platform/ui/Traducao.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_JanelasTest {

namespace {

TEST(TraducoesQt, BotoesEDialogosDoQtEmPortugues) {
    QTranslator* t = ui::instalarTraducoesQt(*qApp);
    ASSERT_TRUE(t) << "qtbase_pt_BR.qm não encontrado (pacote qt6-translations-l10n)";
    struct Caso {
        const char* contexto;
        const char* ingles;
        const char* portugues;
    };
    const Caso casos[] = {
        {"QPlatformTheme", "Cancel", "Cancelar"},
        {"QPlatformTheme", "&Yes", "&Sim"},
        {"QPlatformTheme", "&No", "&Não"},
        {"QPlatformTheme", "Close", "Fechar"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(QCoreApplication::translate(c.contexto, c.ingles), QString::fromUtf8(c.portugues)) << c.ingles;
    // Qt's own boxes take them: no "Cancel" on a standard button.
    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fechar"));
    QCoreApplication::removeTranslator(t);
    delete t;
}

// Shows a box (no script: the real QMessageBox) and, from inside its loop,
// reads whether it stays on top, then closes it.
bool caixaFicaPorCima(QWidget* pai) {
    bool porCima = false;
    bool vista = false;
    QTimer::singleShot(0, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa) return;
        vista = true;
        porCima = caixa->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        caixa->button(QMessageBox::Ok)->click();
    });
    ui::mostrar({QStringLiteral("Mensagem"), QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok,
                 ui::Resposta::Ok},
                pai);
    EXPECT_TRUE(vista) << "a caixa não abriu";
    return porCima;
}

// The login form stays on top of the other windows; a message shown while
// it is open (whatever window it is shown for) must not open behind it.
TEST(Mensagens, CaixaDuranteOLoginFicaAcimaDele) {
    QWidget principal;
    principal.show();
    EXPECT_FALSE(caixaFicaPorCima(&principal));

    QDialog login(&principal, Qt::Dialog | Qt::WindowStaysOnTopHint);
    login.show();
    EXPECT_TRUE(caixaFicaPorCima(&principal));
    EXPECT_TRUE(caixaFicaPorCima(nullptr));
    login.hide();
    EXPECT_FALSE(caixaFicaPorCima(&principal));
}

// When a dialog closes the main window is activated again and the field
// that had the keys gets them back; a dialog still open in front is
// activated instead.
TEST(RetomadaDeFoco, DialogoFechadoDevolveOTecladoAoCampo) {
    QWidget janela;
    auto* campo = new QLineEdit(&janela);
    auto* outro = new QLineEdit(&janela);
    outro->move(0, 40);
    new ui::RetomadaDeFoco(&janela, [campo] { return campo; });
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));

    QDialog d1(&janela);
    d1.show();
    QApplication::setActiveWindow(&d1);
    d1.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d1));
    d1.hide();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_TRUE(QTest::qWaitFor([&] { return campo->hasFocus(); }, 2000));

    // Two dialogs, the first modal: closing the second gives it the keys.
    QDialog modal(&janela);
    modal.setModal(true);
    modal.show();
    QDialog segundo(&modal);
    segundo.show();
    QApplication::setActiveWindow(&segundo);
    segundo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&segundo));
    segundo.hide();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&modal));
    modal.hide();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// OK tries the connection: one that does not open is told with its reason
// and the dialog stays open; corrected, OK takes it.
TEST(DialogoConexao, ConexaoQueNaoAbreMantemODialogo) {
    ui::RoteiroAtivo roteiro;
    QStringList testadas;
    const QString erro = QStringLiteral("connection refused");
    db::DialogoConexao d(db::MODELO_STRING_CONEXAO, nullptr, [&](const QString& s) {
        testadas << s;
        return s.endsWith(QStringLiteral("Data Source=127.0.0.1:1")) ? erro : QString();
    });
    d.show();
    QApplication::setActiveWindow(&d);
    d.cbMotor->setCurrentIndex(d.cbMotor->findText(QStringLiteral("PostgreSQL")));
    d.edtServidor->setFocus();
    QTest::keyClicks(d.edtServidor, QStringLiteral("127.0.0.1"));
    d.edtPorta->setValue(1);
    QTest::keyClicks(d.edtBanco, QStringLiteral("loja"));
    QTest::keyClicks(d.edtUsuario, QStringLiteral("caixa"));
    QTest::keyClick(d.edtUsuario, Qt::Key_Return);

    ASSERT_EQ(testadas.size(), 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Conexão"));
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(erro));
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("nada foi gravado")));

    d.edtPorta->setValue(5432);
    QTest::keyClick(d.edtUsuario, Qt::Key_Return);
    EXPECT_EQ(testadas.size(), 2);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.stringConexao().contains(QStringLiteral("Data Source=127.0.0.1:5432")));
}

} // namespace

} // namespace arquivo_JanelasTest
