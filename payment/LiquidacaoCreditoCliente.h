#pragma once
// The settlement with the customer's credit (the ILiquidacaoCredito of the
// sale store): the customer-credit part of a stored sale is deducted from
// the customer's credit documents, the open instalments (Parcela) of his
// uncancelled "Y" launches without agreement, inside the store's
// transaction. Each use is recorded in a receipt (Recibo) with one line per
// document (IteRecibo) and the instalments are amortised.
//
// Three variants: the general one consumes the documents in order of due
// date, launch and document; on the installations whose credit dialog
// references the launches (porCreditoReferenciado) the per-document one
// takes the referenced launches (creditosReferenciados) and the per-credit
// one (mode "D") the credit entries of the payment (listaDeCredito).
//
// Credit is never spent twice: the customer's credit instalments are read
// under the engine's row lock (PostgreSQL FOR UPDATE on those Parcela rows,
// SQL Server UPDLOCK, re-read after the procedure listed them; SQLite holds
// BEGIN IMMEDIATE), only that customer's rows; each amortisation is a
// conditional update that cannot take a balance below zero, its row count
// checked. When the locked balances do not cover the credit part the
// settlement raises mensagemCreditoInsuficiente() and the store writes
// nothing (except on the installations whose dialog compares nothing,
// creditoSemConferencia: there the general variant amortises what the
// balances hold). A document's dtPagamento is set exactly when its balance
// reaches zero at the cent. A receipt's value is what its lines consume.
//
// Windowless: the sale screen hands the values over in TDadosLiquidacaoCredito.

#include "platform/db/EscritaNaLinhaLida.h"
#include "platform/db/Dialeto.h"
#include "platform/money/Currency.h"
#include "payment/LiquidacaoCredito.h"
#include "fiscal/TotaisNF.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class TCredito;
template <class T>
class TLista;

struct TDadosLiquidacaoCredito {
    int cdPessoa = 0;            // the customer (dest._CODIGO)
    QVariant vendedor;           // the seller's code (Recibo.cdPessoa_1), NULL when none
    QDate hoje;                  // the business date (the store's, when it gives one)
    QString modo;                // vBaixaAutomatica_Credito: "S" or "D"
    // ZOBRINTALE, BREXU, QUILB: the dialog references the credit launches.
    bool porCreditoReferenciado = false;
    // VESKOLDRIN: the dialog compares the amount with nothing.
    bool creditoSemConferencia = false;
    // The launches the dialog referenced (launch, balance as text); an empty
    // launch ends the list.
    std::vector<TCreditoReferenciado> creditosReferenciados;
    const TLista<TCredito>* listaDeCredito = nullptr;   // the payment's credit entries (not owned)
    // The loyalty product's value the payment screen put into the credit
    // part: it is no use of stored credit and is not settled.
    Currency valorPremio;
};

class TLiquidacaoCreditoCliente : public ILiquidacaoCredito {
public:
    explicit TLiquidacaoCreditoCliente(TDadosLiquidacaoCredito dados);

    // The whole settlement, before the sale's number is taken (then the
    // store's call of baixarComCreditoDoCliente finds it done).
    void reservarCredito(db::Query& qry, Currency valor, const QDate& hoje) override;
    void baixarComCreditoDoCliente(db::Query& qry, Currency valor) override;
    std::vector<int> recibosGravados() const override { return recibos_; }
    std::optional<Currency> valorBaixado() const override { return baixado_; }

    static QString mensagemCreditoInsuficiente() {
        return QStringLiteral("O crédito do cliente não cobre o valor pago com crédito. Refaça o pagamento.");
    }

    // The customer's credit documents (columns Lançamento, Documento,
    // Vencimento, Saldo) read under the row lock, in order of due date,
    // launch and document; parameter :PESSOA.
    static QString sqlDocumentosBloqueados(db::Motor motor);
    // SP_CONSULTA_CREDITO: option "P" lists the documents (as above, no
    // lock), option "C" gives their sum as SALDO; parameters :OPCAO, :PESSOA.
    // On SQL Server the database's procedure.
    static QString sqlConsultaCredito(db::Motor motor, QChar opcao);
    // The open instalments of one credit launch of the customer (columns
    // dsDocumento, dtVencimento, Saldo) in the order both the credit dialog
    // and the per-document settlement take them: due date, then document.
    // Parameters :dslancamento, :cdpessoa.
    static QString sqlParcelasDoCredito();
    // The amortisation of one open credit document by `valor`, paid on
    // `data` when it `quita`: it touches the row only when its balance is
    // still `saldoGravado`, exactly as read under the lock.
    static db::EscritaNaLinhaLida amortizacao(const QString& lancamento, const QString& documento, int cdPessoa,
                                              Currency valor, bool quita, const QDate& data, Currency saldoGravado);
    // The customer's credit: the sum of his documents' balances, each at the
    // cent as it is spent (parcela::SaldoLido). On SQL Server the database's
    // procedure gives the sum.
    static Currency creditoDisponivel(db::Conexao& conexao, int cdPessoa);

    // One line of a receipt.
    struct TLinha {
        int recibo = 0;          // the receipt it belongs to (0, 1, ... within the settlement)
        QString lancamento;
        QString documento;
        QDate vencimento;
        Currency valor;          // consumed
        Currency valorParcela;   // IteRecibo.vlValorParcela
        bool quita = false;      // the balance at the cent reaches zero
        Currency saldoGravado;   // the document's balance as stored before this line
    };
    // The lines the last settlement wrote (or would write).
    const std::vector<TLinha>& linhas() const { return linhas_; }

private:
    struct TDocumento {
        QString lancamento;
        QString documento;
        QDate vencimento;
        Currency saldo;     // at the cent, less what the plan took
        Currency gravado;   // as stored, less what the plan took
    };
    void liquidar(db::Query& qry, Currency valor);
    void lerDocumentos(db::Query& qry);
    Currency valorALiquidar(Currency valor) const;
    // Records `linha` as taken from `d`, lessening its balances.
    void usar(TDocumento& d, TLinha linha);
    // What of `valor` settles `d` (parcela::SaldoLido::quitadoPor).
    static std::optional<Currency> quitacao(const TDocumento& d, Currency valor);
    void planejarGeral(Currency valor);
    void planejarPorDocumento(Currency valor);
    void planejarPorCredito(Currency valor);
    TDocumento* documento(const QString& lancamento, const QString& documento);
    TDocumento* primeiroAberto(const QString& lancamento);
    void gravar(db::Query& qry);
    int inserirRecibo(db::Query& qry, Currency valor, bool comObs);

    TDadosLiquidacaoCredito dados_;
    std::vector<TDocumento> documentos_;
    bool feita_ = false;   // by reservarCredito, for this store
    std::vector<TLinha> linhas_;
    std::vector<int> recibos_;   // written by the last settlement
    Currency baixado_;           // taken by the last settlement
};
