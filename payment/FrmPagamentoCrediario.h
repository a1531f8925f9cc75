#pragma once
// The store-credit dialog ("Pagamento com Crediário"): the part of the sale
// the customer pays in instalments, their number, the due-day rule and the
// kind of collection (Tp_Cobranca). Confirm records them in the store-credit
// part of the current payment, whose generator computes the instalments;
// nothing is written to the database.
//
// Two layouts: with the activity branch "D" (Configuracao.campo_8) or on the
// installations of PerfilInstalacao::crediarioSeisPrazos, six numbers of days
// (one per instalment, from the sale date); otherwise one due-day field, usable
// for the customers of due type "I" (no Cliente row) and "3", with three digits
// on the branch "H".

#include "payment/DialogoPagamentoAPrazo.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class TfrmPagamento;

namespace db {
class Conexao;
}

class TfrmPagamentoCrediario : public TBaseDialogoPagamentoAPrazo {
    Q_OBJECT
public:
    // Reads the collection kinds, the customer's due type and day numbers and
    // the activity branch on `conexao`; a database error throws Excecao.
    TfrmPagamentoCrediario(QWidget* AOwner, int codigoCliente, db::Conexao& conexao, bool perfilSeisPrazos);

    int codigoCliente = 0;

    QLabel* lblValor = nullptr;
    QLineEdit* edtValor = nullptr;          // "Valor"
    QLabel* lblNumParcelas = nullptr;
    QLineEdit* edtNumParcelas = nullptr;    // "Nº parcelas"
    QLabel* lblVencimento = nullptr;
    QLineEdit* edtVencimento = nullptr;     // days to the due date (single layout)
    std::array<QLineEdit*, 6> edtNumDias{}; // edtNumDias1 ... edtNumDias6 (six-day layout)
    QLabel* lblDias = nullptr;
    QLabel* lblTipoCobranca = nullptr;
    QComboBox* cbxTipoCobranca = nullptr;   // "code | description"

    bool seisPrazos() const { return seisPrazos_; }
    // The item of that collection code chosen (none when absent).
    void escolherTipoCobranca(int codigo);

protected:
    void confirmar() override;
    QString acaoDaFalha() const override { return QStringLiteral("Não foi possível lançar o crediário."); }

private:
    void edtNumParcelasExit();
    db::Conexao& conexao_;
    QString ramo_;
    bool seisPrazos_ = false;
};

// The payment screen's entry: the dialog for the sale's recipient, preset
// with the part already taken (amount, count and collection kind) or with
// `valorInicial`. Nothing it meets leaves it: a failure to build the dialog is
// told with its reason.
void abrirPagamentoCrediario(TfrmPagamento& tela, Currency valorInicial, db::Conexao* conexao, int codigoCliente,
                             bool perfilSeisPrazos);
// The same for the sale on the sale screen: its connection, recipient and profile.
void abrirPagamentoCrediarioDaVenda(TfrmPagamento& tela, Currency valorInicial);
