/*
 * Builds the test customer and its debts through plain inserts run on the module the caller hands
 * in, so the only state the helpers share is that database. Customer 51 is written first, then
 * each launch, then its instalments, which name the launch by number and status. One helper runs
 * the whole scenario; a test that needs other amounts can call the smaller ones itself in the same
 * order.
 */
#pragma once
// A customer with receivables for the settlement tests: customer 51 "ANA
// RECEBE" (limit 1.000,00) with a store-credit sale 000100 of three
// instalments (100,00 due 08/02/2024, 100,00 due 09/03/2024, 100,00 due
// 10/04/2024), an agreement sale 000101 (left out of the lists) and a credit
// launch 000102 "Y" of 50,00, all of a sale's launch type (TIPO_VENDA, status
// "C"). The business date is 09/03/2024.

#include "tests/fixtures/ModuloDeTeste.h"

#include <QDate>
#include <QDateTime>

namespace receber {

// Against this date the instalments of 000100 cover three cases: 08/02 is 30 days late (2024 is a
// leap year), 09/03 falls due today and 10/04 is 32 days ahead.
inline const QDate HOJE(2024, 3, 9);

inline QDateTime dia(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }

// The key 51 is fixed and nothing checks for an existing row, so call this once per database.
inline void criarCliente(ModuloDeTeste& m) {
    m.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) "
                              "values (51, 'ANA RECEBE', 'C', 'F', 'S')"));
    m.executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF, dsIdentidade) values (51, '11144477735', '778899')"));
    m.executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado, dsLimCredito) values (51, 'N', 1000)"));
    m.executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, dsUF, dsCEP) "
                              "values (51, 'RUA DO RECIBO', '7', 'CENTRO', 'RECIFE', 'PE', '50000000')"));
}

// The launch type of a sale the settlement receives (status "C").
inline constexpr int TIPO_VENDA = 60;

inline void criarLancamento(ModuloDeTeste& m, const QString& lancamento, const QString& status, const QDateTime& emissao,
                            const QVariant& convenio = QVariant()) {
    // Inserts the type only when absent, so several launches can be created in one test: the first
    // call adds it, later ones add no row.
    m.executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) select :t, '55', 'C' where not exists "
                              "(select 1 from TpLancto where cdTipo = :t2)"),
               {{"t", TIPO_VENDA}, {"t2", TIPO_VENDA}});
    // The launch's own value stays 0; the amounts owed are in its instalments.
    m.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, CDCONVENIO, "
                              "cdTipo) values (:l, 51, :s, :e, 0, :c, :t)"),
               {{"l", lancamento}, {"s", status}, {"e", emissao}, {"c", convenio}, {"t", TIPO_VENDA}});
}

// Pass the same number and status as the launch. No payment date is written, even when
// `amortizado` equals `valor`.
inline void criarParcela(ModuloDeTeste& m, const QString& lancamento, const QString& status, int n,
                         const QString& documento, double valor, const QDateTime& vencimento, double acrescimo = 0,
                         double amortizado = 0) {
    m.executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                              "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) "
                              "values (:l, 51, :s, :d, :n, :v, :dt, :am, :ac, 0, 'obs')"),
               {{"l", lancamento}, {"s", status}, {"d", documento}, {"n", n}, {"v", valor}, {"dt", vencimento},
                {"am", amortizado}, {"ac", acrescimo}});
}

inline void criarCenario(ModuloDeTeste& m) {
    criarCliente(m);
    criarLancamento(m, QStringLiteral("000100"), QStringLiteral("F"), dia(2024, 1, 8));
    criarParcela(m, QStringLiteral("000100"), QStringLiteral("F"), 1, QStringLiteral("000100-1/3"), 100, dia(2024, 2, 8));
    criarParcela(m, QStringLiteral("000100"), QStringLiteral("F"), 2, QStringLiteral("000100-2/3"), 100, dia(2024, 3, 9));
    criarParcela(m, QStringLiteral("000100"), QStringLiteral("F"), 3, QStringLiteral("000100-3/3"), 100, dia(2024, 4, 10));
    // The last argument, 9, fills CDCONVENIO. Its instalment is already overdue, so a list that
    // failed to leave it out would show 80,00 too much.
    criarLancamento(m, QStringLiteral("000101"), QStringLiteral("F"), dia(2024, 1, 8), 9);
    criarParcela(m, QStringLiteral("000101"), QStringLiteral("F"), 1, QStringLiteral("000101-1/1"), 80, dia(2024, 2, 1));
    criarLancamento(m, QStringLiteral("000102"), QStringLiteral("Y"), dia(2024, 1, 8));
    criarParcela(m, QStringLiteral("000102"), QStringLiteral("Y"), 1, QStringLiteral("000102-1/1"), 50, dia(2024, 2, 1));
}

} // namespace receber
