#pragma once
// Settling a customer's open instalments ("Baixa de documentos") without a
// window: the open instalments of a customer as typed records, the plan of
// what each ticked or partly paid instalment receives, and the store of one
// settlement in one transaction (Recibo, IteRecibo, Parcela, Caixa per
// tender, the customer's credit consumed, MovConta for the bank part, the
// event log).
//
// Money is never recorded against no instalment and no instalment gets more
// than was received: the plan refuses an amount above what the listed
// instalments can take, settles in list order only what the amount covers,
// and the amortisations, the receipt and the till rows all add up to the
// tenders.
//
// Two tills never settle one instalment twice: each Parcela update is
// conditional on the instalment still being open with the balance the list
// showed and must change exactly one row; the customer's credit instalments
// are read under a lock held to the commit. A lost race rolls everything
// back with mensagemConcorrencia().

#include "core/EscritaEmDuvida.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class TRegistroDeEventos;

namespace db {
class Conexao;
class Query;
}

// One open instalment of the settlement list.
struct TParcelaAberta {
    QString lancamento;            // Parcela.dsLancamento
    QString documento;             // Parcela.dsDocumento
    QDate vencimento;              // Parcela.dtVencimento
    Currency saldo;                // (vlValor + vlAcrescimo) - (vlAmortizado + vlDesconto), at the cent
    Currency saldoGravado;         // the same balance exactly as stored (the write compares it)
    QDate emissao;                 // Lancto.dtEmissao
    Currency descontoLancamento;   // Lancto.vlDesconto
    QString vendedor;              // Lancto.cdComissao as text, empty when none
    QString status;                // Lancto.dsStatus as stored (a key of the row: 'F ' of another program kept)
    // The launch and the document as stored (another program may leave a
    // space after them): the key the settlement writes the row by;
    // `lancamento` and `documento` are what the list, the receipt and the
    // till's line show.
    QString lancamentoGravado;
    QString documentoGravado;
    Currency valor;                // Parcela.vlValor
    Currency acrescimo;            // Parcela.vlAcrescimo
    Currency desconto;             // Parcela.vlDesconto
    Currency acrescimoBaixa;       // Parcela.vlAcrescimoBaixa (the store writes over this value only)
    bool marcada = false;

    // The line the list shows, ten fields joined by " |" and padded with
    // blanks to their widths; field 5 is the issue date, or with
    // `valorBruto` the balance plus the launch's discount.
    QString texto(bool valorBruto) const;
};

// The customer's open instalments of store-credit sales (not credit
// launches, not agreements, not cancelled), restricted to one launch when
// `lancamento` is not empty; ordered by due date and launch (with
// `valorBruto` by due date, issue date and launch).
std::vector<TParcelaAberta> lerParcelasAbertas(db::Conexao& conexao, int cdPessoa, const QString& lancamento,
                                               bool valorBruto);
// The customer's credit: the sum of the balances of his open credit
// instalments.
Currency lerCreditoDoCliente(db::Conexao& conexao, int cdPessoa);

// The tenders of a settlement, in the order their till rows are written.
struct TRecebimentoBaixa {
    Currency dinheiro, chequeVista, chequePrazo, deposito, credito, boleto, transferencia, pix, cartao;
    Currency soma() const;
    // boleto + deposit + transfer + PIX: the part that goes to a bank account.
    Currency bancario() const;
    Currency cheques() const { return chequeVista + chequePrazo; }
};

// Everything the settlement screen hands to the store.
struct TDadosBaixa {
    int cdPessoa = 0;
    QString textoCliente;          // "name | code", as the customer box shows it (the receipts)
    QDate dataBaixa;               // the settlement date typed (dtPagamento, Recibo.dtEmissao)
    QDate dataNegocio;             // the business date (Caixa.dtData, the log)
    QString obs;                   // the receipt's note
    Currency valorBaixa;           // the amount to settle
    Currency acrescimo;            // the surcharge, put on the first settled instalment
    Currency selecao;              // the selection; in discount mode the discounted amount
    bool modoDesconto = false;
    std::vector<TParcelaAberta> parcelas;   // the list in its order, with the ticks
    TRecebimentoBaixa recebido;
    QString nrConta;               // the bank account chosen (its number), empty when none
    QString cdConta;               // and its code (Caixa.cdParticipante)
    bool controleBancario = false; // a bank tender needs an account
    QString ultimoLancamentoMarcado;   // MovConta.dsCheque
    int operador = 0;
    int turno = 0;
    int caixa = 0;
    // "S": the credit tender consumes the customer's credit instalments.
    QString baixaAutomaticaCredito;
    Currency creditoDoCliente;     // the credit balance shown
    bool creditoSemConferencia = false;   // credit beyond the balance is taken
    bool valorBruto = false;       // see PerfilInstalacao::baixaComValorBruto
};

// What one instalment receives.
struct TBaixaPlanejada {
    int indice = -1;               // in TDadosBaixa::parcelas
    bool integral = false;         // settled in full (else paid in part)
    Currency pagamento;            // IteRecibo.vlpagamento: the money it takes
    Currency amortizado;           // added to Parcela.vlAmortizado
    Currency acrescimo;            // the surcharge it takes (the first settled one only)
    Currency desconto;             // its share of the discount (discount mode)
    bool quita = false;            // its balance reaches zero
};

// What the last store leaves for the receipt and the card receivable.
struct TResultadoBaixa {
    QString numeroDoRecibo;
    QString lancamentoDaParcela;   // the last settled instalment's launch
    QString statusDaParcela;
    QString mensagemRestante;      // the text of a partial payment
    Currency auxiliarAcrescimo;    // the surcharge applied
    std::vector<TBaixaPlanejada> plano;
};

// The COMMIT's answer was lost: the settlement may be stored or not (the
// look-up of its operation tells); `resultado` is what it leaves when stored.
class ErroBaixaEmDuvida : public ErroCommitEmDuvida {
public:
    ErroBaixaEmDuvida(const QString& mensagem, TResultadoBaixa r)
        : ErroCommitEmDuvida(mensagem), resultado(std::move(r)) {}
    TResultadoBaixa resultado;
};

class TBaixaParcelas {
public:
    explicit TBaixaParcelas(db::Conexao& conexao, TRegistroDeEventos* registro = nullptr);

    // The checks that need no question, then the plan. Throws Excecao with
    // the message for the operator; nothing is written.
    static std::vector<TBaixaPlanejada> planejar(const TDadosBaixa& d);

    // Checks, plans and stores in one transaction whose first write is the
    // key of `operacao` (none: an operation of its own); on any failure the
    // transaction is rolled back and the exception passes on, a COMMIT
    // without answer as ErroBaixaEmDuvida.
    TResultadoBaixa gravar(const TDadosBaixa& d);
    db::Operacao* operacao = nullptr;

    // For tests: runs inside the transaction just before the commit.
    std::function<void(db::Query&)> antesDeConfirmar;
    // Runs inside the transaction right before the COMMIT, with what the
    // settlement leaves (the form keeps its plan then); what it throws rolls
    // the settlement back.
    std::function<void(const TResultadoBaixa&)> antesDoCommit;

    static QString mensagemConcorrencia() {
        return QStringLiteral("Outro caixa alterou as parcelas deste cliente enquanto esta baixa era feita. "
                              "Nada foi gravado: confira a lista e faça a baixa de novo.");
    }
    static QString mensagemCreditoMaior() { return QStringLiteral("O valor do crédito digitado é maior que o do cliente!"); }
    static QString mensagemSomaDiverge() { return QStringLiteral("A soma dos valores digitados divergem do valor para baixa!"); }
    static QString mensagemContaBancaria() { return QStringLiteral("É obrigado selecionar uma conta bancária."); }
    static QString mensagemMaiorQueParcelas() {
        return QStringLiteral("O valor da baixa é maior que a soma de todas as parcelas!");
    }
    static QString mensagemDiferencaSemParcelas() {
        return QStringLiteral("A diferença entre o valor para baixa e o valor da seleção com desconto é maior que a "
                              "soma das parcelas não selecionadas.");
    }

    // The statements, for the dialect's tests.
    static QString sqlParcelasAbertas(bool porLancamento, bool valorBruto);
    static QString sqlRecibo(bool sqlServer);

private:
    void inserirRecibo(db::Query& q, const TDadosBaixa& d, const TParcelaAberta& p, Currency valor,
                       TResultadoBaixa& r);
    void consumirCredito(db::Query& q, const TDadosBaixa& d);

    db::Conexao& conexao_;
    TRegistroDeEventos* registro_;
};
