#pragma once
#include "platform/money/Currency.h"

namespace db {
class Campo;
}

// A cheque's value (Cheque.vlCheque) as the till reads it. A cheque is
// written for cents; another program sharing the database may leave more
// places (10,005). Each cheque counts at the cent, halves away from zero
// (10,01), as its line shows it, and a sum of cheques is the sum of those
// lines: the financial look-up's lists and totals and the sale's credit
// check add the same figures, never the raw column summed by the server.
namespace cheque {

Currency lerValor(const db::Campo& campo);

} // namespace cheque
