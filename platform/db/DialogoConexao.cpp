/*
 * Lets an operator edit the parts of a database connection and turns them back into one connection
 * string. The constructor builds the widgets and fills them from the initial string, motorMudou
 * keeps the fields in step with the chosen engine, and stringConexao reads them back. pedir runs
 * the dialog modally, and accept stands between OK and closing: with a test function it tries the
 * string first.
 */
#include "platform/db/DialogoConexao.h"

#include "platform/db/StringConexao.h"
#include "platform/ui/Mensagem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace db {

DialogoConexao::DialogoConexao(const QString& stringInicial, QWidget* pai, Testar testar)
    : QDialog(pai), testar_(std::move(testar)) {
    setWindowTitle(QStringLiteral("Propriedades da conexão"));
    lblPedido = new QLabel(this);
    lblPedido->setObjectName(QStringLiteral("lblPedido"));
    cbMotor = new QComboBox(this);
    cbMotor->addItem(QStringLiteral("SQL Server"), int(Motor::SQLServer));
    cbMotor->addItem(QStringLiteral("PostgreSQL"), int(Motor::PostgreSQL));
    cbMotor->addItem(QStringLiteral("SQLite"), int(Motor::SQLite));
    edtServidor = new QLineEdit(this);
    edtPorta = new QSpinBox(this);
    edtPorta->setRange(0, 65535);
    // The special text replaces the lowest value of the range, so port 0 is shown as "padrão"
    // while value() still gives 0.
    edtPorta->setSpecialValueText(QStringLiteral("padrão"));
    edtBanco = new QLineEdit(this);
    edtUsuario = new QLineEdit(this);
    edtSenha = new QLineEdit(this);
    edtSenha->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Banco:"), cbMotor);
    form->addRow(QStringLiteral("&Servidor ou arquivo:"), edtServidor);
    form->addRow(QStringLiteral("&Porta:"), edtPorta);
    form->addRow(QStringLiteral("&Nome do banco:"), edtBanco);
    form->addRow(QStringLiteral("&Usuário:"), edtUsuario);
    form->addRow(QStringLiteral("S&enha:"), edtSenha);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPedido);
    layout->addLayout(form);
    layout->addWidget(botoes);

    // An exception while reading the string is swallowed so that the dialog still opens for
    // typing; if reading fails, the engine stays on the first entry, SQL Server.
    try {
        const StringConexao s = StringConexao::ler(stringInicial);
        cbMotor->setCurrentIndex(cbMotor->findData(int(s.motor)));
        edtServidor->setText(s.servidor);
        edtPorta->setValue(s.porta);
        edtBanco->setText(s.banco);
        edtUsuario->setText(s.usuario);
        edtSenha->setText(s.senha);
    } catch (...) {
    }
    connect(cbMotor, &QComboBox::currentIndexChanged, this, &DialogoConexao::motorMudou);
    // Called by hand because the engine was set before the connect, and currentIndexChanged is
    // silent anyway when the index does not change.
    motorMudou();
}

// The fields a file database has no use for are disabled but keep their text, so switching to
// SQLite and back loses nothing typed.
void DialogoConexao::motorMudou() {
    lblPedido->setText(QStringLiteral("Configure a Conexão com o Banco ") + cbMotor->currentText());
    const bool arquivo = Motor(cbMotor->currentData().toInt()) == Motor::SQLite;
    edtPorta->setEnabled(!arquivo);
    edtBanco->setEnabled(!arquivo);
    edtUsuario->setEnabled(!arquivo);
    edtSenha->setEnabled(!arquivo);
}

QString DialogoConexao::stringConexao() const {
    StringConexao s;
    s.motor = Motor(cbMotor->currentData().toInt());
    s.servidor = edtServidor->text().trimmed();
    // Text left in the disabled fields must stay out of a SQLite string, where the server field
    // holds the file.
    if (s.motor != Motor::SQLite) {
        s.porta = edtPorta->value();
        s.banco = edtBanco->text().trimmed();
        s.usuario = edtUsuario->text().trimmed();
        // Not trimmed like the others, since spaces can belong to a password.
        s.senha = edtSenha->text();
    }
    return s.texto();
}

void DialogoConexao::accept() {
    if (testar_) {
        setCursor(Qt::WaitCursor);
        const QString motivo = testar_(stringConexao());
        unsetCursor();
        if (!motivo.isEmpty()) {
            ui::mostrar({QStringLiteral("Não foi possível conectar com estes dados; nada foi gravado.\r") + motivo,
                         QStringLiteral("Conexão"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                        this);
            // Leaving without QDialog::accept keeps exec running, with the fields as typed.
            return;
        }
    }
    QDialog::accept();
}

std::optional<QString> DialogoConexao::pedir(const QString& stringInicial, QWidget* pai, const Testar& testar) {
    DialogoConexao d(stringInicial, pai, testar);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.stringConexao();
}

} // namespace db
