/*
 * Fills the module's database with three launches through four local lambdas, each writing one row
 * to its own table. The rows of a launch are tied together by its number, customer 2 and status
 * 'F', which the SQL fixes, so a changed number must change in every call that carries it.
 */
#pragma once
// Stored orders of customer 2 (demo data) for the reprint tests: 000123 with
// two items, a discount, cash and store credit in two unpaid instalments;
// 000124 cancelled; 000125 of a gift item (gross and net zero).

#include "tests/fixtures/ModuloDeTeste.h"

#include <QDate>
#include <QDateTime>

inline void inserirPedidosReimpressao(ModuloDeTeste& m) {
    const QDateTime dia(QDate(2026, 3, 9), QTime(0, 0));
    // A null cancelado is bound as a typed null string, so dsCancelado holds NULL and not an empty
    // text.
    auto lancto = [&](const char* numero, double valor, double desconto, const char* cancelado) {
        m.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, vlValor, "
                                  "vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA, dsOBS, dsCancelado) values "
                                  "(:n, 2, 'F', :dia, :hora, :valor, :desconto, 0, 4, 1, 'ENTREGAR A TARDE', :canc)"),
                   {{"n", QString::fromLatin1(numero)},
                    {"dia", dia},
                    {"hora", QDateTime(QDate(2026, 3, 9), QTime(10, 11, 12))},
                    {"valor", valor},
                    {"desconto", desconto},
                    {"canc", cancelado ? QVariant(QString::fromLatin1(cancelado)) : QVariant(QMetaType(QMetaType::QString))}});
    };
    // bruto is a QVariant so that a row can store NULL as its gross unit price, which a double
    // could not express.
    auto item = [&](const char* numero, int n, int produto, double qtd, double unitario, QVariant bruto) {
        m.executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                  "vlUnitario, vlUnitario_Bruto) values (:n, 2, 'F', :i, :p, :q, :u, :b)"),
                   {{"n", QString::fromLatin1(numero)}, {"i", n}, {"p", produto}, {"q", qtd}, {"u", unitario}, {"b", bruto}});
    };
    auto caixa = [&](const char* numero, double valor, const char* extenso, const char* tipo) {
        m.executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                  "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                  "(:n, 2, 'F', 5, :dia, :v, 'C', :e, :t, 1, 1)"),
                   {{"n", QString::fromLatin1(numero)},
                    {"dia", dia},
                    {"v", valor},
                    {"e", QString::fromUtf8(extenso)},
                    {"t", QString::fromUtf8(tipo)}});
    };
    // The launch number is fixed to 000123 in the SQL, so this lambda serves that launch only.
    // paga chooses between the launch day and NULL for dtPagamento.
    auto parcela = [&](const char* documento, int n, double valor, const QDate& vencimento, bool paga) {
        m.executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                                  "dtVencimento, vlAcrescimo, vlDesconto, dtPagamento) values "
                                  "('000123', 2, 'F', :d, :n, :v, :venc, 0, 0, :pag)"),
                   {{"d", QString::fromLatin1(documento)},
                    {"n", n},
                    {"v", valor},
                    {"venc", QDateTime(vencimento, QTime(0, 0))},
                    {"pag", paga ? QVariant(dia) : QVariant(QMetaType(QMetaType::QDateTime))}});
    };
    // The figures agree: items 2 x 22.50 + 1 x 45.00 = 90, and cash 40 + credit 50 = 90.
    lancto("000123", 90, 10, nullptr);
    item("000123", 1, 3, 2, 22.5, 25.0);
    item("000123", 2, 5, 1, 45, QVariant(QMetaType(QMetaType::Double)));
    caixa("000123", 40, "Dinheiro", "Venda de Produtos");
    caixa("000123", 50, "Vend Prazo", "Venda de Produtos");
    // Same launch but another dsCaixa: adding this row to the sale's payments would give 189
    // instead of 90.
    caixa("000123", 99, "Dinheiro", "Recebimento de Contas");
    parcela("000123-1/2", 1, 25, QDate(2026, 4, 9), false);
    parcela("000123-2/2", 2, 25, QDate(2026, 5, 9), false);
    // Already paid, so it stays out of the 25 + 25 = 50 still open; counting it would give 57.
    parcela("000123-0/2", 3, 7, QDate(2026, 3, 9), true);

    lancto("000124", 20, 0, "S");
    item("000124", 1, 3, 1, 20, 20.0);

    lancto("000125", 0, 0, nullptr);
    // The gross price here is a stored zero, unlike the NULL of the second item of 000123.
    item("000125", 1, 5, 1, 0, 0.0);
    caixa("000125", 0, "Dinheiro", "Venda de Produtos");
}
