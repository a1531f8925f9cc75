/*
 * Two checks on a database, one made before opening it and one after. The first works from the
 * connection string and the file system alone, without a connection. The second asks the open
 * connection, with a different probe for each engine: a trial write lock on SQLite, a query on the
 * others.
 */
#include "platform/db/VerificacaoBanco.h"

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"

#include <QDir>
#include <QFileInfo>

namespace db {

QString arquivoSqliteAusente(const QString& stringConexao, const QString& pastaBase) {
    StringConexao s;
    try {
        s = StringConexao::ler(stringConexao);
    } catch (const Excecao&) {
        // An unreadable string names no file, so it gives the same empty answer as a file that
        // exists.
        return {};
    }
    // A name that is not a file (":memory:") is refused when the connection opens.
    if (s.motor != Motor::SQLite || !nomeDeArquivoSqlite(s.servidor)) return {};
    QString arquivo = s.servidor;
    // With an empty pastaBase a relative name is resolved against the process's working directory.
    if (QDir::isRelativePath(arquivo) && !pastaBase.isEmpty()) arquivo = QDir(pastaBase).filePath(arquivo);
    return QFileInfo::exists(arquivo) ? QString() : QDir::cleanPath(QFileInfo(arquivo).absoluteFilePath());
}

bool bancoSomenteLeitura(Conexao& conexao) {
    switch (conexao.motor()) {
    case Motor::SQLite:
        // Taking the write lock needs write access to the file; nothing is
        // written and the lock is let go at once.
        try {
            conexao.executar(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const ErroBanco& e) {
            // Only a message about read-only access counts. Other failures, such as a lock held by
            // another program, return false, and so does a call inside an open transaction, where
            // SQLite refuses a second BEGIN.
            const QString m = mensagemDe(e).toLower();
            return m.contains(QLatin1String("readonly")) || m.contains(QLatin1String("read-only")) ||
                   m.contains(QLatin1String("read only"));
        }
        // Without this the connection would keep the write lock and block other writers.
        conexao.executar(QStringLiteral("ROLLBACK"));
        return false;
    case Motor::PostgreSQL: {
        Query q(conexao);
        q.setSQL(QStringLiteral("select current_setting('transaction_read_only') as somente, "
                                "pg_is_in_recovery() as recuperacao"));
        q.open();
        // Either sign is enough: the setting comes back as the text "on" or "off", the recovery
        // state as a boolean.
        return q.campo(QStringLiteral("somente")).asString() == u"on" ||
               q.campo(QStringLiteral("recuperacao")).asBoolean();
    }
    case Motor::SQLServer: {
        Query q(conexao);
        q.setSQL(QStringLiteral("select cast(DATABASEPROPERTYEX(DB_NAME(), 'Updateability') as varchar(20)) as estado"));
        q.open();
        // A NULL property reads as empty text and so counts as writable.
        return q.campo(QStringLiteral("estado")).asString().trimmed().compare(QLatin1String("READ_ONLY"),
                                                                              Qt::CaseInsensitive) == 0;
    }
    }
    return false;
}

} // namespace db
