/*
 * Turns the raw text of a failed connection into one Portuguese sentence, and separately masks a
 * password inside a text. mensagemFalhaDeConexao hands the driver's text to causa, which answers
 * with one of its own fixed phrases, and joins that phrase to the file, or the server and port, of
 * the StringConexao. No part of the driver's text is copied into the result. semSenha is not
 * called on that path, so a raw text is masked only where a caller asks for it.
 */
#include "platform/db/MensagemConexao.h"

#include <QRegularExpression>

#include <initializer_list>
#include <utility>

namespace db {

namespace {

// The cause, from the words the drivers use (libpq, FreeTDS/ODBC, SQLite).
QString causa(const QString& driver) {
    // The text is lowered once, so each fragment below must be written in lower case or it never
    // matches.
    const QString t = driver.toLower();
    const auto tem = [&t](std::initializer_list<const char*> partes) {
        for (const char* p : partes)
            if (t.contains(QLatin1String(p))) return true;
        return false;
    };
    // The first test that matches wins, whatever the order of the words in the text: one holding
    // both "timed out" and "connection refused" is told as refused.
    if (tem({"connection refused", "recusad"})) return QStringLiteral("conexão recusada");
    if (tem({"timeout expired", "timed out", "login timeout", "tempo esgotado"}))
        return QStringLiteral("o servidor não respondeu no tempo limite");
    if (tem({"could not translate host name", "name or service not known", "unknown host", "temporary failure in name"}))
        return QStringLiteral("servidor não encontrado (verifique o nome do servidor)");
    if (tem({"no route to host", "network is unreachable", "host is unreachable"}))
        return QStringLiteral("servidor inalcançável pela rede");
    if (tem({"password authentication failed", "login failed", "no password supplied", "authentication failed"}))
        return QStringLiteral("usuário ou senha recusados pelo servidor");
    // The quoted name alone is not enough: a "no pg_hba.conf entry" text may also hold user "x"
    // and database "y", and must fall through to the permission test.
    if (tem({"role \"", "user \""}) && t.contains(QLatin1String("does not exist")))
        return QStringLiteral("o usuário não existe no servidor");
    if (t.contains(QLatin1String("database \"")) && t.contains(QLatin1String("does not exist")))
        return QStringLiteral("o banco de dados não existe no servidor");
    if (tem({"no pg_hba.conf entry", "not permitted", "permission denied", "access denied"}))
        return QStringLiteral("o servidor não permite esta conexão (permissão negada)");
    if (tem({"too many clients", "too many connections", "remaining connection slots"}))
        return QStringLiteral("o servidor atingiu o limite de conexões");
    if (tem({"the database system is starting up", "the database system is shutting down", "in recovery mode"}))
        return QStringLiteral("o servidor está iniciando ou sendo desligado; tente de novo em instantes");
    if (tem({"unable to open database file", "out of memory"}))
        return QStringLiteral("o arquivo não pôde ser aberto (verifique a pasta e as permissões)");
    if (tem({"file is not a database", "file is encrypted", "malformed"}))
        return QStringLiteral("o arquivo não é um banco de dados SQLite válido");
    if (tem({"driver not loaded"})) return QStringLiteral("o driver do banco de dados não está instalado");
    // An empty or unknown text ends here.
    return QStringLiteral("falha na conexão (a causa está no registro do programa)");
}

} // namespace

QString mensagemFalhaDeConexao(const StringConexao& c, const QString& textoDoDriver) {
    const QString porque = causa(textoDoDriver);
    // For SQLite, servidor holds the file's path. Both values go in by one arg call, so a "%2"
    // within the path stays as written.
    if (c.motor == Motor::SQLite)
        return QStringLiteral("Não foi possível abrir o banco de dados (arquivo %1): %2.").arg(c.servidor, porque);
    int porta = c.porta;
    // SQLite has already returned, so an unset port becomes 5432 or 1433.
    if (porta <= 0) porta = c.motor == Motor::PostgreSQL ? 5432 : 1433;
    return QStringLiteral("Não foi possível conectar ao banco de dados (%1, %2): %3.")
        .arg(c.servidor.isEmpty() ? QStringLiteral("localhost") : c.servidor)
        .arg(porta)
        .arg(porque);
}

QString semSenha(const QString& texto, const QString& senha) {
    // An empty password would give the pattern below empty matches, putting "***" between
    // neighbouring signs and spaces.
    if (senha.isEmpty()) return texto;
    QString r = texto;
    if (senha.size() >= 3) return r.replace(senha, QStringLiteral("***"));
    // The password is escaped so that its signs match literally. With "12", "porta 5412,
    // senha=12;" becomes "porta 5412, senha=***;".
    const QRegularExpression sozinha(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(senha) +
                                     QStringLiteral("(?![\\p{L}\\p{N}])"));
    return r.replace(sozinha, QStringLiteral("***"));
}

} // namespace db
