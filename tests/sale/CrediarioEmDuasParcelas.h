// The crediário dialog as the crash tests answer it: two instalments, the
// first of 10,00 and the rest in the second, each a month apart on a working
// day (the screen asks about any other day).

#pragma once

#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"

#include <QDate>

#include <memory>

inline void crediarioEmDuasParcelas(TfrmPagamento&, Currency valor) {
    TPagamentoEmCrediario& cr = *pagamentoComposto->crediario;
    cr.valor = valor;
    const Currency primeira = Currency::deDouble(10);
    for (const Currency parcela : {primeira, valor - primeira}) {
        auto p = std::make_unique<TParcela>();
        p->valor = parcela;
        QDate vencimento = QDate::currentDate().addMonths(cr.parcelas.Count() + 1);
        while (vencimento.dayOfWeek() > 5) vencimento = vencimento.addDays(1);
        p->dataVencimento = vencimento;
        cr.parcelas.Add(std::move(p));
    }
    cr.numeroParcelas = 2;
    cr.codigoTipoCobranca = 4;
    cr.descricaoTipoCobranca = QStringLiteral("CARNÊ");
}
