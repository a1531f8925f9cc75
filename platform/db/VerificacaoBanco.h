#pragma once
#include <QString>

namespace db {

class Conexao;

// The SQLite file a connection string names, when that file does not exist
// (relative names taken from `pastaBase`); empty for any other engine or an
// existing file. Opening would create an empty database in its place.
QString arquivoSqliteAusente(const QString& stringConexao, const QString& pastaBase);

// Whether the open connection's database refuses writes: a SQLite file the
// program may not write, a PostgreSQL server in recovery or with read-only
// transactions, a SQL Server database set read-only. Nothing is written.
bool bancoSomenteLeitura(Conexao& conexao);

} // namespace db
