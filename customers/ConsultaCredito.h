#pragma once
#include <optional>
// A customer's financial position, without a window: the customer list of
// the credit enquiry, the lists of its four options (returned cheques,
// overdue, credit limit, customer credit) with their totals, the totals of a
// recent period and the cheque list by status. Every date is counted from
// the business date handed in (one clock).

#include "platform/money/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Conexao;
}

struct TClienteCredito {
    QString nome;          // Devedor
    int codigo = 0;
    QString existir;       // "F" or "J", as written (another program may write "j")
    QString logradouro, bairro;
    Currency limite;       // Cliente.dsLimCredito at the cent (halves away from zero)
    QString razao;         // an individual's identity, a company's corporate name
    QString cpf;           // CPF or CNPJ
    QString rg;            // state registration
    // "name | code", as the customer box lists it.
    QString item() const { return nome + QStringLiteral(" | ") + QString::number(codigo); }
    // A company by the same reading as the query: upper-cased, trailing blanks cut.
    bool juridica() const { return existir.trimmed().toUpper() == QLatin1String("J"); }
};

// Customers and employees ("C", "U"), individuals and companies, by name.
QList<TClienteCredito> lerClientesCredito(db::Conexao& conexao);

enum class OpcaoCredito { ChequesDevolvidos = 0, EmAtraso = 1, LimiteCredito = 2, Credito = 3 };

struct TListaCredito {
    QStringList colunas;
    QList<QVariantList> linhas;   // texts as the grid shows them
    Currency total;               // balances, plus the cheques to clear (limit and credit)
    Currency chequesAClarear;     // cheques "A" (limit and credit only)
};

// The list of an option for a customer. `toleranciaDias` is the overdue
// tolerance (Configuracao.dsDiasAtrazo); `lancamento`, when given, narrows
// the credit option to that launch.
TListaCredito listarCredito(db::Conexao& conexao, int cdPessoa, OpcaoCredito opcao, const QDate& hoje,
                            int toleranciaDias, const QString& lancamento = {});

struct TTotaisPeriodo {
    int quantidadeCompras = 0;
    Currency valorCompras;
    Currency ticketMedio;
    Currency chequesACompensar;
    Currency chequesCompensados;
    Currency receber;
    Currency atraso;
    Currency recebimentos;
};

// The first day of the period of the last `meses` months: the month `meses`
// months before the business date's, whole months up to the current one.
QDate inicioDoPeriodo(const QDate& hoje, int meses);

// "C&alcular": purchases, cheques, receivables and receipts of the period.
TTotaisPeriodo calcularTotaisPeriodo(db::Conexao& conexao, int cdPessoa, int meses, const QDate& hoje,
                                     int toleranciaDias);

enum class StatusCheque { Devolvido = 0, Compensado = 1, ACompensar = 2 };

// The cheques of a status of a customer (cdPessoa, also 0) or else of an issuer's
// CPF/CNPJ: Banco, Cheque, Data, Saldo, Código; `total` their sum. Returned
// by either mark (cheque::devolvido), so one still to clear and marked
// returned is under Devolvido and not ACompensar.
TListaCredito listarCheques(db::Conexao& conexao, StatusCheque status, std::optional<int> cdPessoa, const QString& cpfCnpj);
