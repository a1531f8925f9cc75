#pragma once
#include "core/DOMCliente.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <memory>

class TNEGCliente {
public:
    // The DAO's customer with its main address (cleaned texts) attached;
    // null when there is none.
    static std::unique_ptr<TCliente> getCliente(int codigoCliente, bool somenteAtivo);
    // As TDAOCliente::GetValorLiquidoComprasCliente.
    static Currency GetValorLiquidoComprasCliente(const QDateTime& dtInicial, const QDateTime& dtFinal,
                                                  const TCliente& cliente);

    // Loyalty enrolment and points: defined with the loyalty points (NEGUsoPontos.cpp).
    static bool isClienteFidelizado(const TCliente* cliente);
    static int GetTotalPontosClienteFidelidade(const TCliente* cliente);
};
