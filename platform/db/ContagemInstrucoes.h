#pragma once
// The statements this thread has sent to the database so far, on any
// connection: every run of a Query, every write sent without waiting and
// every text run by Conexao::executar. The difference around a step of the
// till (a line entered, say) tells how many statements it cost; a
// connection is used by one thread at a time, so the count is the thread's.

#include <QtGlobal>

namespace db {

qint64 instrucoesEnviadas();
void contarInstrucaoEnviada();

// The round trips this thread waited for on PostgreSQL (a flight of
// statements sent together and answered together is one): the difference
// around a store tells how many times the till waited on the server.
qint64 viagensAoServidor();
void contarViagemAoServidor();

} // namespace db
