#pragma once
// One row of the event log (LogEventos) bound on a query the caller runs
// itself, inside its own transaction: the sale store's rows commit with the
// sale (TRegistroDeEventos writes the others).

#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

namespace db {
class Query;
}

struct TLinhaDoLog {
    QString dsEvento;
    QDateTime dtEvento;
    QString hrEvento;
    QString dsLancamento;
    QString dsDocumento;
    Currency vlValor;
    int cdUsuario = 0;
    QString cdOpcao;
    // The date of a restored NF-e ("dd/mm/yyyy"): when it is one, the row
    // carries it instead of dtEvento.
    QString dataXmlRestaurado;
};

// The insert, parameters named as the columns (:dsLancamento the launch).
QString sqlLinhaDoLog();
// Sets the statement on `q` and binds the row (the texts cut to their columns).
void vincularLinhaDoLog(db::Query& q, const TLinhaDoLog& l);
