#pragma once
#include "platform/money/Currency.h"

#include <QString>

#include <optional>

namespace db {
class Campo;
}

// An instalment's money columns (Parcela.vlValor, vlAcrescimo, vlDesconto,
// vlAmortizado) as every query sums or shows them: a part left NULL (by
// another program or an old row) counts as zero, so an instalment never
// drops out of a balance, a list or a total because of it.
// `tabela` is the alias of Parcela in the query ("P" gives P.vlValor);
// empty when its columns go unqualified.
// scripts/verificar-partes-parcela.sh fails on a query doing sums over these
// columns by hand.
namespace parcela {

enum class Parte { Valor, Acrescimo, Desconto, Amortizado };

// COALESCE(<tabela>.<coluna>, 0)
QString parte(Parte p, const QString& tabela = {});

// What is still owed: (value + surcharge) - (discount + amortised).
QString saldo(const QString& tabela = {});

// The instalment's amount before any payment: value + surcharge - discount.
QString valorComAcrescimoEDesconto(const QString& tabela = {});

// The condition of an instalment that still owes something: its balance at
// the cent (`SaldoLido::devido` below) above zero, so at least half a cent.
// A fraction below it is not owed: the settlement neither charges it nor
// lists it, and settling 10,004 by its 10,00 leaves 0,004 in the columns.
QString devidoAcimaDeZero(const QString& tabela = {});

// The order of one launch's instalments, put after the launch in an ORDER
// BY: a shorter document first, then its text, so the instalments follow
// their numbers ("000300-2/12" before "000300-10/12", which the text alone
// puts after) on every engine, whatever number column another program left.
// A row another program left without a document comes after those that
// carry one on every engine (SQLite puts a NULL first, PostgreSQL last), so
// a list, a receipt and what a settlement pays first do not differ by server.
// Every list of the customer's instalments and the settlement that pays
// them in list order take it.
QString ordemDoDocumento(const QString& tabela = {});

// The order of one launch's instalments by their number column first
// (nrParcelas, which this system writes; a row left without it after those
// that carry it, on every engine), then `ordemDoDocumento`: a six-digit
// launch's documents are cut to their last ten characters ("4321-10/11",
// "54321-2/11"), which no rule on the text puts in order. The printed
// order, its receipt and the sale screen take it.
QString ordemDaParcela(const QString& tabela = {});

// The order of instalments by due date, the first term of every ORDER BY
// that takes them by it: one left without a due date (another program's
// row) after the dated ones on every engine, then the date. SQLite puts a
// NULL first and PostgreSQL last, so a list, what a partial settlement or
// the customer's credit pays first, and the order the settlement, the credit
// use and the order cancellation lock one customer's instalments in would
// differ by server. Put after it the launch and `ordemDaParcela`.
// scripts/verificar-partes-parcela.sh fails on a query ordering by
// dtVencimento by hand.
QString ordemDoVencimento(const QString& tabela = {});

// A balance (`saldo` above) as the till reads it. Another program sharing
// the database may leave more than two decimals (an instalment of 10,005,
// a credit document of 45,004): what is owed is the balance at the cent,
// halves away from zero (10,01; 45,00), and that is what every screen
// shows, charges and settles — paying it settles the instalment, so no
// fraction of a cent is carried to another one or left open unpayable.
// `gravado` is the value exactly as stored, which a write of the row
// compares with what it finds there.
struct SaldoLido {
    Currency gravado;
    Currency devido;

    // What of `valor` settles the balance: `devido` when `valor` covers it;
    // `gravado` when `valor` is exactly that (an amount spent to the
    // ten-thousandth) or lies between it and the cent above; empty when
    // `valor` is below both (a part payment).
    std::optional<Currency> quitadoPor(Currency valor) const;
};
SaldoLido lerSaldo(const db::Campo& campo);
// The same rule for a balance already read exactly.
SaldoLido saldoLido(Currency gravado);

} // namespace parcela
