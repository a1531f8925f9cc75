#pragma once
// The customer-credit dialog ("Pagamento com Crédito"): part of the sale paid
// with the credit the customer holds with the shop (launches "Y" whose
// instalments still have a balance). Depending on the installation it
//   - takes any amount up to what remains (creditoSemConferencia);
//   - checks the amount against the customer's whole balance (the credit
//     enquiry's option "C") when the automatic settlement is on (neither "N"
//     nor "D") and the launches are not referenced;
//   - otherwise asks for the credit launches one by one and records which
//     launches and how much of each are used: the credit entries of the tender
//     and the sale screen's register of referenced launches (launch, balance),
//     which the store's settlement reads. On the installations that reference
//     one launch (creditoReferenciado) the amount may not exceed that
//     launch's balance.
// A confirmation replaces what an earlier one recorded (tender, entries and
// register together); nothing is recorded until the launches are settled, so
// a stopped confirmation leaves the payment as it was. The register holds at
// most 50 launches. Nothing is written to the database.

#include "payment/DialogoPagamentoAPrazo.h"
#include "fiscal/TotaisNF.h"

#include <array>

class QLabel;
class QLineEdit;
class TfrmPagamento;

namespace db {
class Conexao;
}

using TRegistroCreditos = std::array<TCreditoReferenciado, MAXIMO_CREDITOS_REFERENCIADOS>;

struct TContextoCredito {
    db::Conexao* conexao = nullptr;
    int codigoCliente = 0;
    QString baixaAutomatica;          // vBaixaAutomatica_Credito: "S", "D" or "N"
    bool semConferencia = false;      // PerfilInstalacao::creditoSemConferencia
    bool porLancamento = false;       // PerfilInstalacao::creditoReferenciado
    TRegistroCreditos* registro = nullptr;   // the sale screen's creditosReferenciados (not owned)
};

class TfrmPagamentoCredito : public TBaseDialogoPagamentoAPrazo {
    Q_OBJECT
public:
    TfrmPagamentoCredito(QWidget* AOwner, TContextoCredito contexto);

    QLabel* lblValor = nullptr;
    QLineEdit* edtValor = nullptr;   // "Valor do crédito"

    // The register of the launches used (the one of the context).
    static void limpar_array_creditos(TRegistroCreditos& registro);
    // The pair goes to the first free slot; false when all 50 are used.
    static bool guarda_na_array_de_creditos(TRegistroCreditos& registro, const QString& lancamento,
                                            const QString& valor);
    static bool credito_ja_lancado(const TRegistroCreditos& registro, const QString& lancamento);

    static QString mensagemLimite() { return QStringLiteral("Limite de 50 lançamentos de crédito atingido."); }

protected:
    void confirmar() override;
    QString acaoDaFalha() const override { return QStringLiteral("Não foi possível consultar o crédito do cliente."); }

private:
    // The launch-by-launch turns; false when nothing was recorded.
    bool referenciarLancamentos(Currency valor);
    // Balance check; false when refused.
    bool conferirSaldo(Currency valor);
    TContextoCredito ctx_;
};

// The payment screen's entry: the dialog with `valorInicial`. Nothing it
// meets leaves it.
void abrirPagamentoCredito(TfrmPagamento& tela, Currency valorInicial, const TContextoCredito& contexto);
// The same for the sale on the sale screen: its connection, recipient,
// settlement mode, profile and register (creditosReferenciados).
void abrirPagamentoCreditoDaVenda(TfrmPagamento& tela, Currency valorInicial);
