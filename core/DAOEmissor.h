#pragma once
#include "platform/money/Currency.h"

#include <QString>

// Questions about stored launches and pre-sales, on DModulo->Conexao. A
// failure is raised again as a plain Excecao with the same message.
class TDAOEmissor {
public:
    // The part of the launch paid with customer credit (its Caixa row
    // "Credito"); 0 when there is none.
    static Currency getValorPagoCredito(const QString& numeroLancamento, const QString& dsstatus, int cdpessoa);
    // The pre-sale was already turned into a sale (printed and with a launch
    // number).
    static bool prevendaJaFoiTransformada(const QString& numeroPrevenda);

    static QString sqlValorPagoCredito();
    static QString sqlPrevendaTransformada();
};
