#pragma once
// "Simulação de cálculo de juros": the overdue instalments of a customer
// with the surcharge each would take, printed from the rows on screen (no
// table is shared between tills for it).

#include "customers/JurosParcelas.h"
#include "printing/RelModelo.h"

#include <QDate>
#include <QList>
#include <QString>

class TFrmRelRecJuros : public TFrmMdRel {
public:
    explicit TFrmRelRecJuros(db::Conexao& conexao);

    // Titles and rows: the customer, the rate and fine as typed, the base date.
    // Each row prints its balance and the surcharge computed on it (none
    // before the computation: the stored one is in the balance already).
    void preencher(const QString& cliente, const QString& taxa, const QString& multa, const QDate& dataBase,
                   const QList<TParcelaJuros>& parcelas);
};
