#pragma once
#include "core/DOMCliente.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace db {
class Conexao;
}

// Customers, on DModulo->Conexao.
class TDAOCliente {
public:
    // The customer (a person registered as customer) of the code, with its
    // loyalty factor and without its address; null when there is none or,
    // with somenteAtivo, when it is inactive.
    static std::unique_ptr<TCliente> getCliente(int codigoCliente, bool somenteAtivo);
    // Net value of the customer's purchases between two days, both included
    // (the times of day do not count): the cash rows of its sales (with the
    // cards the store wrote as receivables of their card companies) minus the
    // lines of products excluded from the loyalty programme, each at its value
    // at the cent (decimal::valorDaLinha); never negative.
    // An invalid date stands for day 0 (30/12/1899).
    static Currency GetValorLiquidoComprasCliente(const QDateTime& dtInicial, const QDateTime& dtFinal,
                                                  const TCliente& cliente);
    // The same on the given connection (inside its transaction, if any).
    static Currency GetValorLiquidoComprasCliente(db::Conexao& conexao, const QDateTime& dtInicial,
                                                  const QDateTime& dtFinal, const TCliente& cliente);

    // The statements, for the dialect checks of the tests.
    static QString sqlCliente(bool somenteAtivo);
    static QString sqlVendasCliente();
    static QString sqlProdutosExcluidosFidelidade();
};
