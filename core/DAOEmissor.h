#pragma once
#include "platform/money/Currency.h"

#include <QString>

namespace db {
class Conexao;
}

// Questions about stored launches and pre-sales, on DModulo->Conexao. A
// failure is raised again as a plain Excecao with the same message.
class TDAOEmissor {
public:
    // The part of the sale paid with customer credit (its own Caixa row
    // "Credito", of kind caixaVendaDeProdutos: a settlement of its
    // instalments paid with credit writes one under the same number, kind
    // caixaRecebimentoDeContas); 0 when there is none.
    static Currency getValorPagoCredito(const QString& numeroLancamento, const QString& dsstatus, int cdpessoa);
    // The same on the connection given (inside the caller's transaction).
    static Currency valorPagoCredito(db::Conexao& conexao, const QString& numeroLancamento, const QString& dsstatus,
                                     int cdpessoa);
    // The pre-sale was already turned into a sale (printed and with a launch
    // number).
    static bool prevendaJaFoiTransformada(const QString& numeroPrevenda);

    static QString sqlValorPagoCredito();
    static QString sqlPrevendaTransformada();
};
