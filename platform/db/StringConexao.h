#pragma once
#include "platform/db/Dialeto.h"

#include <QString>

namespace db {

// The ADO-style connection string kept (scrambled) in ConfSQL.ini. Its
// provider selects the engine:
//   Provider=SQLOLEDB.1;Password=...;User ID=...;Initial Catalog=...;Data Source=server[,port]
//       SQL Server, through ODBC and FreeTDS
//   Provider=PostgreSQL;Data Source=host[:port];Initial Catalog=db;User ID=...;Password=...
//   Provider=SQLite;Data Source=file (relative to the installation folder)
struct StringConexao {
    Motor motor = Motor::SQLServer;
    QString provedor;
    QString servidor;
    int porta = 0;
    QString banco;
    QString usuario;
    QString senha;
    QString driverOdbc = QStringLiteral("FreeTDS");

    // Throws Excecao for an empty string or an unknown provider.
    static StringConexao ler(const QString& texto);
    QString texto() const;
    // A description without the password, for the status bar and messages.
    QString descricao() const;
};

// The template offered by the connection dialog when ConfSQL.ini is missing.
inline const QString MODELO_STRING_CONEXAO = QStringLiteral(
    "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;Initial Catalog=;Data Source=");

} // namespace db
