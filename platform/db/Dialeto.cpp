/*
 * Turns SQL written once, with markers such as {TOP 10} or {GETDATE}, into the text one of three
 * engines accepts, and money and date values into what is bound there. The dialect is picked by
 * engine; expanding a statement copies its plain text and hands each marker to the dialect's
 * virtual marcador, which answers with engine text, an empty string where the engine has no such
 * construct, or an exception for a name it does not know. The three dialects declare no fields of
 * their own, so nothing carries over from one call to the next.
 */
#include "platform/db/Dialeto.h"
#include "platform/db/TextoLike.h"

#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace db {

QString nomeDoMotor(Motor m) {
    switch (m) {
    case Motor::SQLite: return QStringLiteral("SQLite");
    case Motor::PostgreSQL: return QStringLiteral("PostgreSQL");
    case Motor::SQLServer: return QStringLiteral("SQL Server");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// Example: "select {TOP 5} n from t {LIMIT 5}" becomes "select  n from t LIMIT 5" on SQLite and
// PostgreSQL, and "select TOP 5 n from t " on SQL Server, so a portable statement carries both
// markers.
QString Dialeto::expandir(const QString& sql) const {
    if (!sql.contains(QLatin1Char('{'))) return sql;
    // Group 1 is the name (capitals and underscores), group 2 the optional argument up to the
    // closing brace. Braces around anything else, such as {abc}, do not match and stay in the text
    // as they are.
    static const QRegularExpression re(QStringLiteral(R"(\{([A-Z_]+)(?:\s+([^}]*))?\})"));
    QString saida;
    saida.reserve(sql.size());
    // Index of the first character of `sql` not yet copied; each turn copies from here to the
    // marker, then moves past it.
    qsizetype ultimo = 0;
    auto it = re.globalMatch(sql);
    while (it.hasNext()) {
        auto m = it.next();
        saida += QStringView(sql).mid(ultimo, m.capturedStart() - ultimo);
        // The escape of typed text in LIKE is the same on every engine (TextoLike.h).
        if (m.captured(1) == u"ESCAPE")
            saida += QStringLiteral("ESCAPE '") + ESCAPE_LIKE + QLatin1Char('\'');
        else
            saida += marcador(m.captured(1), m.captured(2).trimmed());
        ultimo = m.capturedEnd();
    }
    // The tail after the last marker, or the whole text when braces were present but none matched.
    saida += QStringView(sql).mid(ultimo);
    return saida;
}

namespace {

QString textoData(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
// Fixed width down to the milliseconds, so comparing two of these texts also compares the times.
// No offset is written: the clock time goes as the QDateTime holds it.
QString textoDataHora(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

// Throwing leaves expandir before it returns, so a half-expanded statement never reaches the
// engine. [[noreturn]] lets each marcador end with this call instead of a return.
[[noreturn]] void marcadorDesconhecido(const QString& nome) {
    throw std::invalid_argument("marcador de SQL desconhecido: " + nome.toStdString());
}

class DialetoSQLite final : public Dialeto {
public:
    Motor motor() const override { return Motor::SQLite; }
    QString sqlDataServidor() const override {
        return QStringLiteral("select strftime('%d/%m/%Y','now','localtime') as Data");
    }
    QString sqlHoraServidor() const override {
        return QStringLiteral("select strftime('%H:%M:%S','now','localtime') as hora");
    }
    QString sqlDataHoraServidor() const override {
        // %f gives seconds with three decimals, the same shape textoDataHora writes.
        return QStringLiteral("select strftime('%Y-%m-%d %H:%M:%f','now','localtime') as datahora");
    }
    QString sqlNomeBanco() const override {
        return QStringLiteral("select file as DataBaseName from pragma_database_list where name = 'main'");
    }
    // IMMEDIATE takes the write lock at the start. A plain BEGIN takes it at the first write,
    // where a transaction that has already read can be refused as busy.
    QString sqlInicioTransacao() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // SQLite keeps NUMERIC as REAL: the value goes as a double.
    QVariant valorMoeda(const Currency& c) const override { return c.paraDouble(); }
    // Dates are stored as ISO text with the time, so that dates and
    // date-times compare alike.
    QVariant valorData(const QDate& d) const override { return QString(textoData(d) + QStringLiteral(" 00:00:00.000")); }
    QVariant valorDataHora(const QDateTime& dt) const override { return textoDataHora(dt); }

protected:
    QString marcador(const QString& nome, const QString& arg) const override {
        if (nome == u"NOLOCK" || nome == u"UPDLOCK" || nome == u"HOLDLOCK" || nome == u"FOR_UPDATE" ||
            nome == u"TOP")
            return {};
        if (nome == u"LIMIT") return QStringLiteral("LIMIT ") + arg;
        if (nome == u"GETDATE") return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
        if (nome == u"HOJE") return QStringLiteral("strftime('%Y-%m-%d 00:00:00.000','now','localtime')");
        if (nome == u"CONCAT") return QStringLiteral("||");
        if (nome == u"LEN") return QStringLiteral("LENGTH");
        // Not a built-in of SQLite: it has to be registered on the connection before a statement
        // using it is prepared. SQLite's own UPPER changes ASCII letters only.
        if (nome == u"MAIUSCULAS") return QStringLiteral("KELV_MAIUSCULAS");
        if (nome == u"SUBSTR") return QStringLiteral("SUBSTR");
        if (nome == u"MONEY") return QStringLiteral("NUMERIC(18,4)");
        if (nome == u"FLOAT") return QStringLiteral("REAL");
        if (nome == u"DATETIME") return QStringLiteral("TEXT");
        if (nome == u"BLOB") return QStringLiteral("BLOB");
        // Already holds the type and the key, as on the other engines, so the table definition
        // must not declare another primary key.
        if (nome == u"AUTOINC") return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        marcadorDesconhecido(nome);
    }
};

class DialetoPostgreSQL final : public Dialeto {
public:
    Motor motor() const override { return Motor::PostgreSQL; }
    // PostgreSQL folds unquoted aliases to lower case ("data" here), so a lookup of the column by
    // name has to ignore case.
    QString sqlDataServidor() const override {
        return QStringLiteral("select to_char(localtimestamp,'DD/MM/YYYY') as Data");
    }
    QString sqlHoraServidor() const override {
        return QStringLiteral("select to_char(localtimestamp,'HH24:MI:SS') as hora");
    }
    QString sqlDataHoraServidor() const override {
        // localtimestamp is the start of the transaction: reading it twice inside one gives the
        // same value.
        return QStringLiteral("select localtimestamp(3) as datahora");
    }
    QString sqlNomeBanco() const override { return QStringLiteral("select current_database() as DataBaseName"); }
    QString sqlInicioTransacao() const override { return QStringLiteral("BEGIN"); }
    QString sqlBloqueioDeNumeracao() const override {
        // Held until the transaction ends, so it must run inside one; alone it would be released
        // with its own statement. Two names with the same hash share a lock, which costs waiting
        // but still excludes.
        return QStringLiteral("select pg_advisory_xact_lock(hashtext(:tabela))");
    }
    QString sqlEsperaPorBloqueio(int milissegundos) const override {
        // The number is written into the text because SET takes no bound parameters. It lasts for
        // the session, and 0 means waiting without limit.
        return QStringLiteral("SET lock_timeout = %1").arg(milissegundos);
    }
    QString sqlTempoDeComando(int milissegundos) const override {
        // Counts the whole statement, lock waits included, so a value below lock_timeout ends the
        // statement first.
        return QStringLiteral("SET statement_timeout = %1").arg(milissegundos);
    }
    // Exact decimal text, typed by the server from the column or expression.
    QVariant valorMoeda(const Currency& c) const override { return c.paraTextoSql(); }
    QVariant valorData(const QDate& d) const override { return textoData(d); }
    QVariant valorDataHora(const QDateTime& dt) const override { return textoDataHora(dt); }

protected:
    QString marcador(const QString& nome, const QString& arg) const override {
        if (nome == u"NOLOCK" || nome == u"UPDLOCK" || nome == u"HOLDLOCK" || nome == u"TOP") return {};
        // Row locks are a clause at the end of the query here, while SQL Server puts a hint after
        // the table: "from t {UPDLOCK} where id = 1 {FOR_UPDATE}" serves both.
        if (nome == u"FOR_UPDATE") return QStringLiteral("FOR UPDATE");
        if (nome == u"LIMIT") return QStringLiteral("LIMIT ") + arg;
        if (nome == u"GETDATE") return QStringLiteral("localtimestamp(3)");
        if (nome == u"HOJE") return QStringLiteral("current_date::timestamp");
        if (nome == u"CONCAT") return QStringLiteral("||");
        if (nome == u"LEN") return QStringLiteral("LENGTH");
        if (nome == u"MAIUSCULAS") return QStringLiteral("UPPER");
        if (nome == u"SUBSTR") return QStringLiteral("SUBSTR");
        if (nome == u"MONEY") return QStringLiteral("NUMERIC(18,4)");
        if (nome == u"FLOAT") return QStringLiteral("DOUBLE PRECISION");
        if (nome == u"DATETIME") return QStringLiteral("TIMESTAMP(3)");
        if (nome == u"BLOB") return QStringLiteral("BYTEA");
        if (nome == u"AUTOINC") return QStringLiteral("SERIAL PRIMARY KEY");
        marcadorDesconhecido(nome);
    }
};

class DialetoSQLServer final : public Dialeto {
public:
    Motor motor() const override { return Motor::SQLServer; }
    QString sqlDataServidor() const override {
        return QStringLiteral("Select CONVERT(CHAR(10),GETDATE(),103) as Data ");
    }
    // Style 14 gives 13:05:09:123; CHAR(8) cuts it to 13:05:09.
    QString sqlHoraServidor() const override { return QStringLiteral("Select CONVERT(CHAR(8),GETDATE(),14) as hora"); }
    QString sqlDataHoraServidor() const override { return QStringLiteral("select getdate() datahora"); }
    QString sqlNomeBanco() const override { return QStringLiteral("SELECT DB_NAME() AS DataBaseName"); }
    QString sqlInicioTransacao() const override { return QStringLiteral("BEGIN TRANSACTION"); }
    QString sqlCommit() const override { return QStringLiteral("COMMIT TRANSACTION"); }
    QString sqlRollback() const override { return QStringLiteral("ROLLBACK TRANSACTION"); }
    QString sqlSavepoint(const QString& nome) const override { return QStringLiteral("SAVE TRANSACTION ") + nome; }
    // With a name it undoes the work back to that savepoint and the transaction stays open;
    // without one it would end the whole transaction. The name goes in unquoted, so it must be a
    // plain identifier.
    QString sqlVoltarAoSavepoint(const QString& nome) const override {
        return QStringLiteral("ROLLBACK TRANSACTION ") + nome;
    }
    // SQL Server has no release of a savepoint; empty means there is nothing to send.
    QString sqlLiberarSavepoint(const QString&) const override { return {}; }
    // Unlike PostgreSQL, 0 here means not waiting at all, and -1 waits without limit.
    QString sqlEsperaPorBloqueio(int milissegundos) const override {
        return QStringLiteral("SET LOCK_TIMEOUT %1").arg(milissegundos);
    }
    QVariant valorMoeda(const Currency& c) const override { return c.paraTextoSql(); }
    // Goes as a QDateTime at the start of the day, where the other dialects bind text.
    QVariant valorData(const QDate& d) const override { return d.startOfDay(); }
    QVariant valorDataHora(const QDateTime& dt) const override { return dt; }

protected:
    QString marcador(const QString& nome, const QString& arg) const override {
        if (nome == u"NOLOCK") return QStringLiteral("WITH (NOLOCK)");
        if (nome == u"UPDLOCK") return QStringLiteral("WITH (UPDLOCK)");
        // HOLDLOCK keeps the locks until the transaction ends; UPDLOCK stops two readers from both
        // holding shared locks and then deadlocking when they write. Each marker brings its own
        // WITH, so one table takes a single hint marker.
        if (nome == u"HOLDLOCK") return QStringLiteral("WITH (HOLDLOCK, UPDLOCK)");
        if (nome == u"FOR_UPDATE" || nome == u"LIMIT") return {};
        if (nome == u"TOP") return QStringLiteral("TOP ") + arg;
        if (nome == u"GETDATE") return QStringLiteral("GETDATE()");
        if (nome == u"HOJE") return QStringLiteral("CAST(CAST(GETDATE() AS DATE) AS DATETIME)");
        // + adds when an operand is a number, so numbers must be converted to text before joining.
        if (nome == u"CONCAT") return QStringLiteral("+");
        // LEN ignores trailing spaces: 'ab ' counts 2 here and 3 with SQLite's LENGTH.
        if (nome == u"LEN") return QStringLiteral("LEN");
        if (nome == u"MAIUSCULAS") return QStringLiteral("UPPER");
        if (nome == u"SUBSTR") return QStringLiteral("SUBSTRING");
        if (nome == u"MONEY") return QStringLiteral("NUMERIC(18,4)");
        if (nome == u"FLOAT") return QStringLiteral("FLOAT");
        // DATETIME rounds to steps of about 3 ms: .005 is stored as .007.
        if (nome == u"DATETIME") return QStringLiteral("DATETIME");
        if (nome == u"BLOB") return QStringLiteral("VARBINARY(MAX)");
        if (nome == u"AUTOINC") return QStringLiteral("INT IDENTITY(1,1) PRIMARY KEY");
        marcadorDesconhecido(nome);
    }
};

} // namespace

// The caller owns the dialect. A value outside the enumerators gives nullptr.
std::unique_ptr<Dialeto> criarDialeto(Motor m) {
    switch (m) {
    case Motor::SQLite: return std::make_unique<DialetoSQLite>();
    case Motor::PostgreSQL: return std::make_unique<DialetoPostgreSQL>();
    case Motor::SQLServer: return std::make_unique<DialetoSQLServer>();
    }
    return nullptr;
}

} // namespace db
