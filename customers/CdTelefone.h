#pragma once
// "Cadastro de Telefones": lists, adds, changes and deletes the telephones of
// one customer; opened by the customer register's telephone button. Derived
// from the base registration form.

#include "customers/CadastroTelefone.h"
#include "customers/FrmMdCadastro.h"
#include "customers/PendenciaCadastro.h"

#include <QPair>

#include <vector>

namespace db {
class Conexao;
}

// The caller's customer, stored before the form is created (code cut to 8
// characters, name to 40).
void FormQueChamamouC(const QString& codigo);
void FormQueChamamouN(const QString& nome);

class TFrmCdTelefone : public TFrmMdCadastro {
    Q_OBJECT
public:
    // `pasta`: the till's folder, where an inclusion left in doubt waits for
    // the next opening for the same customer (empty: the installation folder).
    explicit TFrmCdTelefone(db::Conexao& conexao, QWidget* pai = nullptr, const QString& pasta = QString());

    // Reads the customer's telephones for the form about to open; on a
    // failure says why and returns false (the form is not to be shown).
    bool lerAntesDeAbrir();
    void FormActivate();
    void carregarTelefones();
    // Reads the list again; on a failure says why and shows none of it (false).
    bool lerTelefonesOuEsvaziar();
    void mostrarTelefone();
    void liberarCamposTelefone();
    void bloquearCamposTelefone();
    const std::vector<TTelefoneCliente>& telefones() const { return telefones_; }

    void PgCtrolMdCadastroChange() override;
    void DBGrid1DblClick() override;
    void BtnMdProximoClick() override;
    void BtnMdAnteriorClick() override;
    void BtnMdAlterarClick() override;
    void BtnMdCancelarClick() override;
    void BtnMdNovoClick() override;
    void BtnMdSalvarClick() override;
    void BtnMdExcluirClick() override;

    QLineEdit* EdtCdPessoa = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtNome = nullptr;
    QLineEdit* EdtTelefone = nullptr;
    QLineEdit* EdtRamal = nullptr;
    QLineEdit* EdtTipo = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    db::Conexao& conexao_;
    // The telephone being included: its key kept for every retry until it is
    // stored (or a new one begins), so a retry never stores it twice.
    db::Operacao inclusao_;
    // Its outcome not known: the key (and how the telephone it stored is
    // read) stays for the next inclusion for this customer, this form's or
    // the next opening's, until the key settles it.
    bool inclusaoEmDuvida_ = false;
    QString inclusaoOQue_;
    // The same for the alteration being saved (a new one at each «Alterar»).
    db::Operacao alteracao_;
    // The deletion whose answer was lost, and the telephone it was for (its
    // code and number as listed): deleting that telephone again settles it.
    db::Operacao exclusao_;
    QPair<int, QString> exclusaoDe_;
    std::vector<TTelefoneCliente> telefones_;
    QString pasta_;
};
