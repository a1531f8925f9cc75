#pragma once
// The one way to write a row that two tills can reach (an instalment, a
// pre-sale, a launch, a comanda...). Every column the write sets is named
// here with the value this till read, and the statement's WHERE is built
// from that same list: the row is written only where each of those columns
// still holds what was read. A row another till changed since the read is
// never overwritten: the statement hits no row, the caller is told (Excecao
// with the caller's message) and the caller's transaction stores nothing.
//
// A column that takes a value the server works out from the column itself
// (an amount added to what is stored, a note appended) overwrites nothing,
// and needs no value read: `somar` and `calcular` (whose SQL must name the
// column). What the till decided on besides the columns it sets (a balance
// listed, a state) goes in `exigir`.
//
// scripts/verificar-sql.sh fails on an UPDATE written as SQL text anywhere
// else, unless its table names the site and why it needs no guard.

#include "platform/db/Query.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <utility>
#include <variant>

namespace db {

class EscritaNaLinhaLida {
public:
    // `tabela`: the table; `chave`: the condition naming the row (its
    // ":nome" parameters bound with `param`).
    EscritaNaLinhaLida(QString tabela, QString chave);

    // `coluna` := `novo`, where it still holds `lido`.
    EscritaNaLinhaLida& definir(const QString& coluna, const Currency& novo, const Currency& lido);
    // Texts: a NULL read reads as empty and matches an empty text too.
    EscritaNaLinhaLida& definir(const QString& coluna, const QString& novo, const QString& lido);
    // Other values (numbers, dates, NULL): a NULL `lido` (an invalid
    // QVariant, QDateTime or QDate) means the row must hold NULL; a NULL
    // `novo` writes NULL.
    EscritaNaLinhaLida& definir(const QString& coluna, const QVariant& novo, const QVariant& lido);
    EscritaNaLinhaLida& definir(const QString& coluna, const QDateTime& novo, const QDateTime& lido);
    // A day: the row must hold any time of the day read.
    EscritaNaLinhaLida& definir(const QString& coluna, const QDate& novo, const QDate& lido);

    // `coluna` := what it holds (NULL as 0) + `parcela`: overwrites nothing.
    EscritaNaLinhaLida& somar(const QString& coluna, const Currency& parcela);
    // `coluna` := `expressao`, SQL worked out by the server from the column
    // as it is stored (it must name the column), with ":nome" parameters of
    // its own bound with `param`. An expression that does not name the
    // column is refused (ErroBanco) before anything is sent.
    EscritaNaLinhaLida& calcular(const QString& coluna, const QString& expressao);

    // A further condition the row must meet, besides the columns set.
    EscritaNaLinhaLida& exigir(const QString& condicao);

    // A parameter of the key, a condition or an expression: plain, money,
    // date or date-time, each bound as its type is.
    using Valor = std::variant<QVariant, Currency, QDate, QDateTime>;
    EscritaNaLinhaLida& param(const QString& nome, Valor valor);
    EscritaNaLinhaLida& param(const QString& nome, const QString& valor) { return param(nome, QVariant(valor)); }
    EscritaNaLinhaLida& param(const QString& nome, const char* valor) {
        return param(nome, QVariant(QString::fromUtf8(valor)));
    }
    EscritaNaLinhaLida& param(const QString& nome, int valor) { return param(nome, QVariant(valor)); }
    EscritaNaLinhaLida& param(const QString& nome, qint64 valor) { return param(nome, QVariant(valor)); }

    // The statement, with its markers: the columns set, and the key and
    // every guard joined by "and".
    QString sql() const;
    // The columns it sets, in order.
    QStringList colunas() const;

public:
    // Runs it on `q` (inside the caller's transaction): exactly the one row
    // must be written, else Excecao(`mensagem`) and the caller rolls back.
    void executar(Query& q, const QString& mensagem) const { executar(q, mensagem, 1); }
    // The same where the key names `linhas` rows read together, each equal
    // to the others in every column set (old data stored twice): exactly
    // that many must be written.
    void executar(Query& q, const QString& mensagem, int linhas) const;

private:
    struct Coluna {
        QString nome;
        QString valorSql;  // what it is set to
        QString guarda;    // the condition on the value read; empty: none needed
    };
    EscritaNaLinhaLida& acrescentar(const QString& coluna, const QString& valorSql, const QString& guarda);
    // A parameter of its own for `v`: its ":name".
    QString novoParametro(const QString& prefixo, Valor v);
    EscritaNaLinhaLida& definirValor(const QString& coluna, Valor novo, Valor lido, bool lidoNulo);

    QString tabela_;
    QString chave_;
    QList<Coluna> colunas_;
    QStringList condicoes_;
    QList<std::pair<QString, Valor>> parametros_;
    QSet<QString> limitesDeDia_;   // the parameters bounding a day read
};

} // namespace db
