#pragma once
// The sale release "Restrições": shown when the customer of a term tender is
// restricted (TSituacaoFinanceira). It shows the customer's figures and lets
// an authorised user release the sale with name and password.
//
// Enter in the password checks the user: on SQL Server the database's
// procedure Qzt_PermissaoLiberarVenda (its field `permissao` not zero); on
// SQLite and PostgreSQL a Senha user with that scrambled password who holds
// the release code (codigoLiberarVenda, dsVisualizar granted). A release is
// logged ("Liberação de Vendas", option "18") under the Senha.cdPessoa of
// the user who released it. A wrong password shows "Acesso Negado!"; the
// third ends the form refusing the release. Esc in the user or the password
// refuses it.
//
// The release code lives in "Instalacao.ini" of the installation folder:
//
//   [Liberacao]
//   ; permission code (Permissao.nrTag) that allows releasing a restricted sale
//   LiberarVenda=618

#include "payment/SituacaoFinanceira.h"
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class TRegistroDeEventos;

namespace db {
class Conexao;
}

// The release code of the installation (see above).
QString codigoLiberarVenda();

class TFrmLiberaVendas : public QDialog {
    Q_OBJECT
public:
    // Fills cbbUsuario (every user, upper case) with the logged user chosen.
    // `registro` writes the release's log row (null: none). A database
    // failure while filling the list throws.
    TFrmLiberaVendas(QWidget* pai, db::Conexao& conexao, const QString& nomeUsuarioLogado,
                     TRegistroDeEventos* registro, const QString& codigoLiberacao = codigoLiberarVenda());

    // The figures, as the check shows them ("0,00").
    void mostrar(const QString& cliente, const TFigurasFinanceiras& f, Currency valorAFaturar);

    bool permissaoLiberada = false;
    int cdPessoaLiberou = 0;   // Senha.cdPessoa of the user who released
    static constexpr int TENTATIVAS = 3;

    QLineEdit* EdtCliente = nullptr;
    QLineEdit* EdtLimiteCredito = nullptr;
    QLineEdit* EdtAVencer = nullptr;
    QLineEdit* EdtChPre = nullptr;
    QLineEdit* EdtSaldoDevedor = nullptr;
    QLineEdit* EdtChDevolvido = nullptr;
    QLineEdit* EdtParcelaAtraso = nullptr;
    QLineEdit* EdtAFaturar = nullptr;
    QComboBox* cbbUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QLabel* LblValorFaturar = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

private:
    void EdtSenhaEnter();
    // True when the user may release (his person code in `cdPessoa`).
    bool autorizado(const QString& usuario, const QString& senhaCodificada, int& cdPessoa);
    void registrarLiberacao();

    db::Conexao& conexao_;
    TRegistroDeEventos* registro_;
    QString codigoLiberacao_;
    int erros_ = 0;
    bool hookLigado_ = false;
};
