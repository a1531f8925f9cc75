#pragma once
#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace db {

// Our connection dialog: engine, server, port, database, user and password.
// Starts from a connection string and gives back the string built from the
// fields, or nothing when the operator cancels.
class DialogoConexao : public QDialog {
    Q_OBJECT
public:
    // Tries a connection string: empty when it opens, else why not.
    using Testar = std::function<QString(const QString& stringConexao)>;

    explicit DialogoConexao(const QString& stringInicial, QWidget* pai = nullptr, Testar testar = {});
    QString stringConexao() const;

    // Shows the dialog modally. With `testar`, OK first tries the connection:
    // one that does not open is told (with the reason) and the dialog stays
    // open for a correction or Cancel.
    static std::optional<QString> pedir(const QString& stringInicial, QWidget* pai = nullptr,
                                        const Testar& testar = {});

    void accept() override;

    // "Configure a Conexão com o Banco " and the engine chosen below it.
    QLabel* lblPedido;
    QComboBox* cbMotor;
    QLineEdit* edtServidor;
    QSpinBox* edtPorta;
    QLineEdit* edtBanco;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;

private:
    void motorMudou();
    Testar testar_;
};

} // namespace db
