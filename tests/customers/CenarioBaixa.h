/*
 * Seeds a database with a fixed debtor, builds the input of a settlement from it and reads the
 * resulting tables back as text that a test can compare. prepararClienteDevedor has to run first,
 * because baixa takes the instalments and the credit from the database and not from constants.
 * What baixa returns is a snapshot, so a settlement made after the call does not change it. The
 * table readers all go through linhas, which needs one type letter per selected column. The only
 * shared state is the connection passed in.
 */
#pragma once
// The customer of the settlement tests and what he owes: customer 5 with an
// address, three open instalments of store-credit sales (60,00 and 70,00 of
// launch 100, 20,00 of launch 101), two credit instalments (20,00 and 25,00),
// an active bank account and a card administrator; customer 6 holds 50,00
// of credit and owes nothing; MovConta's last number
// is 40. Rows of any table are read back as "a|b|c" lines.

#include "customers/BaixaParcelas.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "tests/fixtures/TextoNasFalhas.h"

#include <QDate>
#include <QStringList>

namespace cenario_baixa {

// A fixed day keeps results independent of when the tests run. Against it 100-1/2 is 34 days
// overdue, 100-2/2 is 4 days overdue and 101-1/1 falls due 27 days later.
inline const QDate DATA_BAIXA(2026, 12, 14);

// Only inserts, with fixed codes, and clears nothing first, so it expects tables that don't hold
// these rows yet. People come before the rows that carry their code and the bank before its
// account, an order that matters wherever the schema enforces those references.
inline void prepararClienteDevedor(db::Conexao& c) {
    for (const char* sql : {
             "insert into Pessoa (cdPessoa, nmPessoa, existir, Ser) values (5, 'MARIA DEVEDORA', 'F', 'C')",
             "insert into P_Fisica (cdPessoa, dsCPF) values (5, '11122233344')",
             "insert into Pessoa (cdPessoa, nmPessoa, existir, Ser) values (6, 'JOAO SEM DIVIDA', 'F', 'C')",
             "insert into Pessoa (cdPessoa, nmPessoa, existir, Ser) values (30, 'ADMINISTRADORA CARTAO', 'J', 'T')",
             "insert into Endereco (cdPessoa, nmLogradouro, dsBairro, dsCidade, dsCEP, dsUF) values "
             "(5, 'RUA A', 'CENTRO', 'ARACAJU', '49000000', 'SE')",
             "insert into TpLancto (cdTipo, dsModelo, dsStatus) values (1, '55', 'C')",
             "insert into TpLancto (cdTipo, dsModelo, dsStatus) values (6, '', 'Y')",
             "insert into Banco (cdBanco, nmBanco) values (1, 'BANCO UM')",
             "insert into Conta (cdConta, cdBanco, nrAgencia, nrConta, ativo) values (3, 1, '0001', '12345-6', 1)",
             "insert into MovConta (cdlancto, nrConta) values (40, 'X')",
         })
        c.executar(QString::fromUtf8(sql));
    db::Query q(c);
    // Both lambdas share q, so each call sets its SQL again and binds every parameter anew.
    // Commission 7 and discount 2 are the same for every launch.
    auto lancto = [&](const char* l, const char* status, int tipo, const QDate& emissao, int pessoa = 5) {
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, cdComissao, "
                                "vlDesconto) values (:L, :P, :S, :T, :E, 7, 2)"));
        q.param(QStringLiteral("P"), pessoa);
        q.param(QStringLiteral("L"), QString::fromLatin1(l)).param(QStringLiteral("S"), QString::fromLatin1(status));
        q.param(QStringLiteral("T"), tipo).param(QStringLiteral("E"), emissao);
        q.execSQL();
    };
    // The amortised, surcharge and discount columns start at zero, so nothing has been paid yet.
    // The value text must be one that Currency::deTexto can parse, as its result is dereferenced
    // untested.
    auto parcela = [&](const char* l, const char* status, const char* doc, const char* valor, const QDate& venc,
                       int pessoa = 5) {
        q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) values "
                                "(:L, :P, :S, :D, :V, :VENC, 0, 0, 0, '')"));
        q.param(QStringLiteral("P"), pessoa);
        q.param(QStringLiteral("L"), QString::fromLatin1(l)).param(QStringLiteral("S"), QString::fromLatin1(status));
        q.param(QStringLiteral("D"), QString::fromLatin1(doc));
        q.param(QStringLiteral("V"), *Currency::deTexto(QString::fromLatin1(valor)));
        q.param(QStringLiteral("VENC"), venc);
        q.execSQL();
    };
    lancto("100", "F", 1, QDate(2026, 10, 1));
    lancto("101", "F", 1, QDate(2026, 10, 5));
    lancto("CR1", "Y", 6, QDate(2026, 9, 1));
    lancto("CR2", "Y", 6, QDate(2026, 9, 2));
    parcela("100", "F", "100-1/2", "60", QDate(2026, 11, 10));
    parcela("100", "F", "100-2/2", "70", QDate(2026, 12, 10));
    parcela("101", "F", "101-1/1", "20", QDate(2027, 1, 10));
    parcela("CR1", "Y", "CR1-1/1", "20", QDate(2026, 10, 1));
    parcela("CR2", "Y", "CR2-1/1", "25", QDate(2026, 10, 2));
    // Another customer's credit, due before customer 5's.
    lancto("CR9", "Y", 6, QDate(2026, 8, 1), 6);
    // Larger and older than customer 5's credits, which total 45,00: a credit search that forgot
    // to filter by customer would reach this row first by due date.
    parcela("CR9", "Y", "CR9-1/1", "50", QDate(2026, 8, 1), 6);
}

// Rows of a query; `tipos` says how to show each column: t text, m money
// ("30,00"), d date (dd/mm/yyyy); NULL shows as "null".
inline QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList col;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo f = q.campo(i);
            // Tested before the type letter, so a NULL stays distinct from a zero amount or an
            // empty text.
            if (f.isNull())
                col << QStringLiteral("null");
            else if (tipos[i] == 'm')
                col << f.asCurrency().formatar(2);
            else if (tipos[i] == 'd')
                col << f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
            else
                col << f.asString().trimmed();
        }
        r << col.join(QLatin1Char('|'));
    }
    return r;
}

inline QStringList recibos(db::Conexao& c) {
    return linhas(c, QStringLiteral("select idRecibo, cdPessoa, cdPessoa_1, vlValor, dtEmissao, dsObs from Recibo "
                                    "order by idRecibo"),
                  "tttmdt");
}
inline QStringList itensDeRecibo(db::Conexao& c) {
    return linhas(c, QStringLiteral("select nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc, "
                                    "dtVencimento_Doc, vlAcrescimo, vlDesconto, vlValorParcela from IteRecibo order by "
                                    "nrRecibo, dsLancamento, dsDocumento"),
                  "tttmddmmm");
}
// Every instalment of customer 5: launch, document, amortised, surcharge, surcharge of the
// settlement, discount, payment date.
inline QStringList parcelas(db::Conexao& c) {
    // Sorting by dsStatus first puts the F instalments ahead of the Y credits. Paid rows stay in
    // the list, but a change to customer 6's CR9 would not show here.
    return linhas(c, QStringLiteral("select dsLancamento, dsDocumento, vlAmortizado, vlAcrescimo, vlAcrescimoBaixa, "
                                    "vlDesconto, dtPagamento from Parcela where cdPessoa = 5 order by dsStatus, dsLancamento, "
                                    "dsDocumento"),
                  "ttmmmmd");
}
inline QStringList caixas(db::Conexao& c) {
    return linhas(c, QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, nrRecibo, vlValor, "
                                    "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dstPag, cdParticipante from "
                                    "Caixa order by dsExtenso, dstPag"),
                  "ttttdtmttttttt");
}
inline QStringList movimentos(db::Conexao& c) {
    // The filter leaves out the seeded movement 40, so only movements numbered after it appear.
    return linhas(c, QStringLiteral("select cdlancto, nrConta, dtdata, dstipo, vlValor, dsCheque, dsHistorico, "
                                    "nrRecibo from MovConta where cdlancto > 40 order by cdlancto"),
                  "ttdtmttt");
}

inline Currency v(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

// A settlement of customer 5 as the screen hands it over: the list read from
// the database, the documents of `marcadas` ticked, the amount `valor`.
inline TDadosBaixa baixa(db::Conexao& c, const QStringList& marcadas, const char* valor) {
    TDadosBaixa d;
    d.cdPessoa = 5;
    d.dataBaixa = DATA_BAIXA;
    d.dataNegocio = DATA_BAIXA;
    d.parcelas = lerParcelasAbertas(c, 5, QString(), false);
    // Iterates by reference so that the ticks stay in d.parcelas. Documents must match exactly,
    // and one that isn't in the list is ignored. Ticking balances of 60 and 20 adds 80 to selecao,
    // while ultimoLancamentoMarcado ends as the launch of the last ticked row in list order, not
    // in the order of `marcadas`.
    for (TParcelaAberta& p : d.parcelas) {
        p.marcada = marcadas.contains(p.documento);
        if (p.marcada) {
            d.selecao += p.saldo;
            d.ultimoLancamentoMarcado = p.lancamento;
        }
    }
    // Independent of selecao, so a test can pay less or more than the ticked total.
    d.valorBaixa = v(valor);
    d.operador = 17;
    d.turno = 2;
    d.caixa = 3;
    d.baixaAutomaticaCredito = QStringLiteral("S");
    d.creditoDoCliente = lerCreditoDoCliente(c, 5);
    return d;
}

} // namespace cenario_baixa
