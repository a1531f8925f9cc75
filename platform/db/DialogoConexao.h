#pragma once
#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace db {

// Our connection dialog: engine, server, port, database, user and password.
// Starts from a connection string and gives back the string built from the
// fields, or nothing when the operator cancels.
class DialogoConexao : public QDialog {
    Q_OBJECT
public:
    explicit DialogoConexao(const QString& stringInicial, QWidget* pai = nullptr);
    QString stringConexao() const;

    // Shows the dialog modally.
    static std::optional<QString> pedir(const QString& stringInicial, QWidget* pai = nullptr);

    QComboBox* cbMotor;
    QLineEdit* edtServidor;
    QSpinBox* edtPorta;
    QLineEdit* edtBanco;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;

private:
    void motorMudou();
};

} // namespace db
