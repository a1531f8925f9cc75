#include "core/ValorCheque.h"

#include "platform/db/Query.h"

namespace cheque {

Currency lerValor(const db::Campo& campo) {
    return campo.isNull() ? Currency() : campo.asCurrency().arredondada(2);
}

Currency somarValores(db::Query& q) {
    Currency soma;
    for (; !q.eof(); q.next()) soma += lerValor(q.campo(0));
    return soma;
}

} // namespace cheque
