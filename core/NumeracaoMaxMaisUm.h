#pragma once
// Numbers taken inside a store's transaction, so that two tills never get the
// same one and a rollback leaves nothing consumed:
//  - a MAX + 1 number of a table (Cheque.nrCodigo, MovConta.cdlancto): the
//    lock is held to the commit. SQL Server reads under WITH (HOLDLOCK,
//    UPDLOCK); PostgreSQL first takes a transaction-scoped advisory lock per
//    table (it refuses FOR UPDATE with an aggregate); SQLite already holds the
//    database since BEGIN IMMEDIATE.
//  - the next value of a Sequencial counter, read under the row's write lock
//    (SQL Server UPDLOCK, PostgreSQL FOR UPDATE, SQLite BEGIN IMMEDIATE); the
//    caller advances it in the same transaction.
// Both refuse to run without an open transaction on the query's connection:
// outside it the lock would end with the statement.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Dialeto;
class Query;
}

// MAX(coluna) + 1 of the table, 1 when it is empty (or every value is NULL).
// `tabela` and `coluna` are names written in code (letters, digits, "_").
// Throws Excecao without a transaction, db::ErroBanco on a database failure.
int proximoMaxMaisUm(db::Query& q, const QString& tabela, const QString& coluna);

// Inserts one row whose `coluna` takes MAX(coluna) + 1 of the table (1 when
// it is empty), under the same lock as proximoMaxMaisUm, and gives that
// number. `colunas` and `valores` are the other columns and their VALUES
// texts (named parameters, bound on `q` by `vincular`). On PostgreSQL the
// insert takes the number itself (INSERT ... SELECT ... RETURNING), one round
// trip less; SQL Server and SQLite read it first (see proximoMaxMaisUm).
int inserirComMaxMaisUm(db::Query& q, const QString& tabela, const QString& coluna, const QString& colunas,
                        const QString& valores, const std::function<void(db::Query&)>& vincular);

// The numbering locks of these tables, taken at once and held to the commit,
// in the order given (callers name them in one fixed order: MovConta before
// Cheque). On PostgreSQL one statement takes them all; the other engines need
// none (see above). Throws Excecao without a transaction.
void bloquearNumeracoes(db::Query& q, const QStringList& tabelas);
// The same locks, sent without waiting (db::Query::enfileirar): taken in the
// round trip of the connection's next statement, the insert that needs them.
void bloquearNumeracoesComAProxima(db::Query& q, const QStringList& tabelas);

// inserirComMaxMaisUm for a table whose numbering lock this transaction
// already holds (bloquearNumeracoes): no lock statement again.
int inserirComMaxMaisUmJaBloqueada(db::Query& q, const QString& tabela, const QString& coluna,
                                   const QString& colunas, const QString& valores,
                                   const std::function<void(db::Query&)>& vincular);

// The value of Sequencial.<coluna> plus one, 1 when it is NULL; the counter
// itself is not changed. Throws Excecao when the counter row is missing or
// without a transaction.
qint64 proximoDoContador(db::Query& q, const QString& coluna);

// The statements, for the dialect's tests: the MAX + 1 read, and the lock
// statement (empty when the engine needs none; parameter :tabela).
QString sqlMaxMaisUm(const QString& tabela, const QString& coluna);
QString sqlBloqueioMaxMaisUm(const db::Dialeto& dialeto);
// The lock statement of `tabelas` tables at once (parameters :tabela_1,
// :tabela_2 ...); empty when the engine needs none or cannot take them in
// one statement.
QString sqlBloqueioMaxMaisUm(const db::Dialeto& dialeto, int tabelas);
// The insert of inserirComMaxMaisUm on PostgreSQL.
QString sqlInsercaoMaxMaisUm(const QString& tabela, const QString& coluna, const QString& colunas,
                             const QString& valores);
