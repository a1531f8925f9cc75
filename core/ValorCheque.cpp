#include "core/ValorCheque.h"

#include "platform/db/Query.h"

namespace cheque {

Currency lerValor(const db::Campo& campo) {
    return campo.isNull() ? Currency() : campo.asCurrency().arredondada(2);
}

} // namespace cheque
