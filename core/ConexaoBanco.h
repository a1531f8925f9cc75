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

// Why ConfSQL.ini cannot keep this connection string: it has a character the
// scrambler brings back as another (core/Embaralhador.h), so the file would
// name another password, database or file. The operator's words, naming the
// character(s); empty when it can be kept. Every writer of the file refuses
// such a connection before anything is written.
QString conexaoQueOConfSqlNaoGuarda(const QString& stringConexao);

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
// The longest a statement of the till may run, in seconds, from the same
// section:
//
//   [Banco]
//   TempoDeComando=90
//
// A missing file or key (or an empty value) gives 90; anything but a whole
// number from 1 to 86400 throws Excecao naming the key. conectarBancoDeDados
// sets it on the connection (PostgreSQL statement_timeout, the ODBC query
// time-out on SQL Server; SQLite keeps its busy time-out). A statement
// cancelled by it is told as "O banco de dados não respondeu a tempo.".
int lerTempoDeComando(const QString& caminhoIni);
