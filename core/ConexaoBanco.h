#pragma once
#include <QString>
#include <functional>
#include <optional>

class TDModulo;
class QWidget;

// Asks the operator for a connection (engine, server, database, user,
// password) starting from a template; nothing when cancelled.
using PedirConexao = std::function<std::optional<QString>(const QString& modelo)>;

// Reads ConfSQL.ini ([BD] Path, the scrambled connection string) of the
// installation folder, or asks for a connection and writes the file when it is
// missing, then connects `dm.Conexao`. Every failure is reported here; the
// result says whether the connection is open (when not, start-up ends).
bool conectarBancoDeDados(TDModulo& dm, QWidget* pai = nullptr, const PedirConexao& pedir = {});

// The longest a statement waits for a lock another till holds, in seconds:
// Instalacao.ini of the installation folder,
//
//   [Banco]
//   EsperaPorBloqueio=30
//
// A missing file or key (or an empty value) gives 30. A value that is not a
// whole number above 0 throws Excecao naming the key. conectarBancoDeDados
// sets it on the connection (PostgreSQL lock_timeout, SQL Server
// LOCK_TIMEOUT; SQLite keeps its busy time-out).
int lerEsperaPorBloqueio(const QString& caminhoIni);
