#pragma once
#include <QString>
#include <QVariant>
#include <memory>

class Currency;
class QDate;
class QDateTime;

namespace db {

enum class Motor { SQLite, PostgreSQL, SQLServer };

QString nomeDoMotor(Motor m);

// Everything that differs between the engines. SQL is written once, close to
// the system's own statements, with these markers where the engines differ:
//   {NOLOCK}      table hint for dirty reads           SQL Server: WITH (NOLOCK)
//   {UPDLOCK}     counter read under a write lock      SQL Server: WITH (UPDLOCK)
//   {HOLDLOCK}    lock kept to the commit               SQL Server: WITH (HOLDLOCK, UPDLOCK)
//   {FOR_UPDATE}  at the end of a locking SELECT        PostgreSQL: FOR UPDATE
//   {TOP n}       right after SELECT                    SQL Server: TOP n
//   {LIMIT n}     at the end of the SELECT              SQLite, PostgreSQL: LIMIT n
//   {GETDATE}     the server's current date and time
//   {HOJE}        the server's current date at 00:00
//   {CONCAT}      string concatenation operator
//   {LEN}         length of a text
//   {MAIUSCULAS}  a text in capitals, every letter (SQLite's own UPPER
//                 folds only ASCII letters; there a function of the
//                 program's, registered on each connection, does it)
//   {ESCAPE}      after "LIKE <typed text>": ESCAPE with the character of
//                 TextoLike.h (the same on every engine)
// and, in DDL only: {MONEY} {FLOAT} {DATETIME} {BLOB} {AUTOINC}.
// SQLite takes its write lock with BEGIN IMMEDIATE; PostgreSQL with FOR UPDATE
// or, for MAX+1 numbers, a transaction-scoped advisory lock.
class Dialeto {
public:
    virtual ~Dialeto() = default;
    virtual Motor motor() const = 0;

    // Replaces the markers above by this engine's text.
    QString expandir(const QString& sql) const;

    // The business date as "dd/mm/yyyy" in column Data, the time "hh:mm:ss"
    // in column hora, and the date-time in column datahora.
    virtual QString sqlDataServidor() const = 0;
    virtual QString sqlHoraServidor() const = 0;
    virtual QString sqlDataHoraServidor() const = 0;
    // The name of the database in use, column DataBaseName.
    virtual QString sqlNomeBanco() const = 0;

    virtual QString sqlInicioTransacao() const = 0;
    virtual QString sqlCommit() const { return QStringLiteral("COMMIT"); }
    virtual QString sqlRollback() const { return QStringLiteral("ROLLBACK"); }
    virtual QString sqlSavepoint(const QString& nome) const { return QStringLiteral("SAVEPOINT ") + nome; }
    virtual QString sqlVoltarAoSavepoint(const QString& nome) const {
        return QStringLiteral("ROLLBACK TO SAVEPOINT ") + nome;
    }
    // Empty when the engine has no release.
    virtual QString sqlLiberarSavepoint(const QString& nome) const {
        return QStringLiteral("RELEASE SAVEPOINT ") + nome;
    }
    // Statement (parameter :tabela) that serialises MAX+1 numbering of a table
    // until the commit; empty when the engine's table hints or transaction
    // lock already do it.
    virtual QString sqlBloqueioDeNumeracao() const { return {}; }
    // Statement run once after the connection opens so that a statement
    // waiting for another connection's lock gives up after `milissegundos`
    // (an error the driver reports as a lock wait); empty when the engine
    // bounds the wait otherwise (SQLite: the busy time-out).
    virtual QString sqlEsperaPorBloqueio(int /*milissegundos*/) const { return {}; }
    // Statement run once after the connection opens so that a statement
    // running past `milissegundos` is cancelled by the server; empty when
    // the engine has none (SQL Server: the ODBC query time-out of each
    // statement; SQLite: the busy time-out).
    virtual QString sqlTempoDeComando(int /*milissegundos*/) const { return {}; }

    // Values as the engine's driver binds them (typed, never locale text).
    virtual QVariant valorMoeda(const Currency& c) const = 0;
    virtual QVariant valorData(const QDate& d) const = 0;
    virtual QVariant valorDataHora(const QDateTime& dt) const = 0;

protected:
    virtual QString marcador(const QString& nome, const QString& argumento) const = 0;
};

std::unique_ptr<Dialeto> criarDialeto(Motor m);

} // namespace db
