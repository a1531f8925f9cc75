/*
 * Drives the connection dialog with simulated keys and checks both directions of its work: fields
 * typed by hand become a connection string, and a given string fills the fields. The dialogs built
 * directly are shown without a modal loop, or not shown at all, so their widgets can be read
 * between keys. The cancel case instead goes through the blocking call, with its key scheduled
 * beforehand.
 */
#include <gtest/gtest.h>

#include "platform/db/DialogoConexao.h"
#include "platform/db/StringConexao.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DialogoConexaoTest {

TEST(DialogoConexao, CamposDigitadosViramStringDeConexao) {
    db::DialogoConexao d(db::MODELO_STRING_CONEXAO);
    d.show();
    d.cbMotor->setFocus();
    QTest::keyClick(d.cbMotor, Qt::Key_Down);  // SQL Server -> PostgreSQL
    QTest::keyClicks(d.edtServidor, QStringLiteral("10.1.1.9"));
    // Selecting first makes the typed digits replace whatever port the field already holds, rather
    // than join it.
    d.edtPorta->selectAll();
    QTest::keyClicks(d.edtPorta, QStringLiteral("5433"));
    QTest::keyClicks(d.edtBanco, QStringLiteral("loja"));
    QTest::keyClicks(d.edtUsuario, QStringLiteral("caixa"));
    // The semicolon also separates the parts of the string, so reading back the whole password
    // shows that it was not cut there.
    QTest::keyClicks(d.edtSenha, QStringLiteral("p;w"));
    QTest::keyClick(d.edtSenha, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const auto s = db::StringConexao::ler(d.stringConexao());
    EXPECT_EQ(s.motor, db::Motor::PostgreSQL);
    EXPECT_EQ(s.servidor, QStringLiteral("10.1.1.9"));
    EXPECT_EQ(s.porta, 5433);
    EXPECT_EQ(s.banco, QStringLiteral("loja"));
    EXPECT_EQ(s.usuario, QStringLiteral("caixa"));
    EXPECT_EQ(s.senha, QStringLiteral("p;w"));
}

TEST(DialogoConexao, EscCancela) {
    // Queued before the call because pedir does not return until the dialog closes; the timer
    // fires inside its event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d) QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(db::DialogoConexao::pedir(db::MODELO_STRING_CONEXAO).has_value());
}

TEST(DialogoConexao, ComecaDaStringRecebida) {
    db::DialogoConexao d(QStringLiteral("Provider=SQLite;Data Source=demo.db"));
    EXPECT_EQ(d.cbMotor->currentText(), QStringLiteral("SQLite"));
    // For SQLite the Data Source, a file name, goes in the server field.
    EXPECT_EQ(d.edtServidor->text(), QStringLiteral("demo.db"));
    EXPECT_FALSE(d.edtSenha->isEnabled());
    EXPECT_EQ(d.stringConexao(), QStringLiteral("Provider=SQLite;Data Source=demo.db"));
}

// The prompt names the engine being configured, following the choice.
TEST(DialogoConexao, PedidoNomeiaOBancoEscolhido) {
    db::DialogoConexao d(db::MODELO_STRING_CONEXAO);
    d.show();
    EXPECT_TRUE(d.lblPedido->isVisible());
    EXPECT_EQ(d.lblPedido->text(), QStringLiteral("Configure a Conexão com o Banco SQL Server"));
    d.cbMotor->setFocus();
    QTest::keyClick(d.cbMotor, Qt::Key_Down);
    EXPECT_EQ(d.lblPedido->text(), QStringLiteral("Configure a Conexão com o Banco PostgreSQL"));
    QTest::keyClick(d.cbMotor, Qt::Key_Down);
    EXPECT_EQ(d.lblPedido->text(), QStringLiteral("Configure a Conexão com o Banco SQLite"));
    // Never shown and given no key: the prompt must already match the received string on
    // construction.
    db::DialogoConexao sqlite(QStringLiteral("Provider=SQLite;Data Source=demo.db"));
    EXPECT_EQ(sqlite.lblPedido->text(), QStringLiteral("Configure a Conexão com o Banco SQLite"));
}

} // namespace arquivo_DialogoConexaoTest
