/*
 * Turns an ADO-style connection string into separate connection fields and back again. Reading
 * runs through pares, which cuts the text into a map of keys and values, then ler, which settles
 * the engine from the provider first, because the engine decides how a port is split from the data
 * source. Writing quotes values through citar, so that separators and quotes inside them survive
 * the next reading.
 */
#include "platform/db/StringConexao.h"

#include "platform/Excecao.h"

#include <QMap>

namespace db {
namespace {

// Splits "k=v;k2='v;2'" into lower-case keys and their values.
QMap<QString, QString> pares(const QString& texto) {
    QMap<QString, QString> m;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        while (i < n && (texto[i] == u';' || texto[i].isSpace())) ++i;
        qsizetype ig = texto.indexOf(QLatin1Char('='), i);
        // Trailing text without "=" is dropped without an error.
        if (ig < 0) break;
        const qsizetype inicioChave = i;
        QString chave = texto.mid(i, ig - i).trimmed().toLower();
        i = ig + 1;
        while (i < n && texto[i] == u' ') ++i;
        QString valor;
        if (i < n && (texto[i] == u'"' || texto[i] == u'\'')) {
            QChar aspa = texto[i++];
            bool fechada = false;
            while (i < n) {
                // Inside quotes a doubled quote stands for one character, so "a""b" reads as a"b;
                // a single one ends the value.
                if (texto[i] == aspa) {
                    if (i + 1 < n && texto[i + 1] == aspa) {
                        valor += aspa;
                        i += 2;
                        continue;
                    }
                    ++i;
                    fechada = true;
                    break;
                }
                valor += texto[i++];
            }
            // A quote another writer never closed takes the pairs after it
            // (the user, the password): the value is not read, and no part
            // of it goes into a message or the program's log. A last value
            // left open with no pair after it reads as before.
            if (!fechada && valor.contains(QLatin1Char(';')))
                throw Excecao(QStringLiteral("A conexão com o banco de dados está ilegível: o valor de %1 tem aspas "
                                             "sem fechamento.")
                                  .arg(texto.mid(inicioChave, ig - inicioChave).trimmed()));
            while (i < n && texto[i] != u';') ++i;
        } else {
            qsizetype fim = texto.indexOf(QLatin1Char(';'), i);
            if (fim < 0) fim = n;
            valor = texto.mid(i, fim - i).trimmed();
            i = fim;
        }
        // A key given twice keeps its last value, since insert replaces the earlier one.
        m.insert(chave, valor);
    }
    return m;
}

// Quotes only what pares would misread bare: a semicolon, either quote mark, or spaces at the
// ends, which the unquoted branch trims away. For example a;b"c becomes "a;b""c".
QString citar(const QString& v) {
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\'')) &&
        v.trimmed() == v)
        return v;
    QString d = v;
    d.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + d + QLatin1Char('"');
}

} // namespace

StringConexao StringConexao::ler(const QString& texto) {
    auto m = pares(texto);
    StringConexao s;
    s.provedor = m.value(QStringLiteral("provider"));
    // Lowered only for the comparison; provedor keeps its spelling for texto(). SQL Server
    // providers match by prefix, so a suffix as in "SQLOLEDB.1" is accepted, while the other
    // engines need the exact name.
    const QString p = s.provedor.toLower();
    if (p.startsWith(QLatin1String("sqloledb")) || p.startsWith(QLatin1String("sqlncli")) ||
        p.startsWith(QLatin1String("msoledbsql")))
        s.motor = Motor::SQLServer;
    else if (p == u"postgresql" || p == u"postgres" || p == u"pgsql")
        s.motor = Motor::PostgreSQL;
    else if (p == u"sqlite")
        s.motor = Motor::SQLite;
    else
        throw Excecao(texto.trimmed().isEmpty() ? QStringLiteral("Conexão com o banco de dados não configurada.")
                                                : QStringLiteral("Provedor de banco de dados não suportado: ") +
                                                      s.provedor);
    // The second key counts only when the first is absent: an empty "Data Source=" still wins over
    // a filled "Server=".
    QString fonte = m.value(QStringLiteral("data source"), m.value(QStringLiteral("server")));
    s.banco = m.value(QStringLiteral("initial catalog"), m.value(QStringLiteral("database")));
    s.usuario = m.value(QStringLiteral("user id"), m.value(QStringLiteral("uid")));
    s.senha = m.value(QStringLiteral("password"), m.value(QStringLiteral("pwd")));
    if (m.contains(QStringLiteral("odbc driver"))) s.driverOdbc = m.value(QStringLiteral("odbc driver"));
    // A file name is kept whole, so a drive's colon is not taken for a port separator.
    if (s.motor == Motor::SQLite) {
        s.servidor = fonte;
    } else {
        // "host,port" (SQL Server's habit) or "host:port"
        qsizetype sep = fonte.lastIndexOf(QLatin1Char(s.motor == Motor::SQLServer ? ',' : ':'));
        if (sep < 0) sep = fonte.lastIndexOf(QLatin1Char(','));
        bool ok = false;
        // With "host,1433" the separator is at 4, giving server "host" and port 1433. If the host
        // is empty or the tail is not a number, ok stays false and the whole text remains the
        // server, with port 0.
        int porta = sep > 0 ? fonte.mid(sep + 1).trimmed().toInt(&ok) : 0;
        if (ok) {
            s.servidor = fonte.left(sep).trimmed();
            s.porta = porta;
        } else {
            s.servidor = fonte;
        }
    }
    return s;
}

QString StringConexao::texto() const {
    QString prov = provedor;
    if (prov.isEmpty())
        prov = motor == Motor::SQLServer ? QStringLiteral("SQLOLEDB.1")
               : motor == Motor::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QString fonte = servidor;
    // Uses the separator ler looks for first on each engine, so the port is read back.
    if (porta > 0) fonte += (motor == Motor::SQLServer ? QLatin1Char(',') : QLatin1Char(':')) + QString::number(porta);
    if (motor == Motor::SQLite) return QStringLiteral("Provider=%1;Data Source=%2").arg(prov, citar(fonte));
    // One arg call fills all five places in a single pass; chained calls would replace a "%3" that
    // happened to be inside the password.
    QString t = QStringLiteral("Provider=%1;Password=%2;Persist Security Info=True;User ID=%3;Initial Catalog=%4;Data Source=%5")
                    .arg(prov, citar(senha), citar(usuario), citar(banco), citar(fonte));
    // The default driver is left out because ler restores it when the key is missing.
    if (motor == Motor::SQLServer && driverOdbc != u"FreeTDS") t += QStringLiteral(";ODBC Driver=") + citar(driverOdbc);
    return t;
}

// For display only: the port follows ":" even on SQL Server, and the user name is left out too.
QString StringConexao::descricao() const {
    if (motor == Motor::SQLite) return QStringLiteral("SQLite: ") + servidor;
    return nomeDoMotor(motor) + QStringLiteral(": ") + banco + QStringLiteral(" em ") + servidor +
           (porta > 0 ? QLatin1Char(':') + QString::number(porta) : QString());
}

} // namespace db
