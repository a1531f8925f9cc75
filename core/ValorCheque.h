#pragma once
#include "platform/money/Currency.h"

#include <QString>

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

// A cheque's marks as the shop's database compares flags (any case, trailing
// blanks aside: core/ComparacaoCodigos.h), for `tabela` the alias of Cheque
// in the query (empty when its columns go unqualified). `status` is the
// status (dsStatus: 'A' to clear, 'P' cleared, 'D' returned) and `situacao`
// the returned mark of one still to clear (dsSitCheque 'D'; NULL reads 'N'),
// each upper-cased, to be compared with an upper-case letter. Every reader
// that picks cheques by a mark takes them, so a cheque another program
// marked 'a' counts where one marked 'A' does.
QString status(const QString& tabela = {});
QString situacao(const QString& tabela = {});

// Whether the cheque is returned, by either mark: returned for good (status
// 'D') or still to clear and marked returned (dsSitCheque 'D', to be
// presented again). The credit check, the release form and the financial
// look-up's returned list all take it. A condition for a WHERE clause; a
// cheque with both marks is one cheque.
QString devolvido(const QString& tabela = {});

} // namespace cheque
