#pragma once
// Every write that moves money (or what money buys) is stored once, whatever
// answer is lost: it is an operation with a key of its own, and the key's row
// (OperacaoCaixa) commits with it.
//
// How a write uses it:
//  1. Before its transaction, the till makes the operation once
//     (novaOperacao) and keeps it, with what it needs to settle the write,
//     until the write is settled (stored or surely not): in memory, and where
//     the write must outlive the program, in a file (the sale's mark).
//  2. Before BEGIN, prepararOperacao(conexao) (with the write's other
//     statements); right after BEGIN, registrarOperacao(conexao, op): the key's row is
//     queued (PostgreSQL: it goes with the transaction's next statement, no
//     round trip of its own) and `op` learns the server session it runs on.
//  3. COMMIT. A failure that lost the connection (ErroConexaoPerdida) on the
//     COMMIT, or on any statement after which the COMMIT may have been sent,
//     leaves the write in doubt: keep `op` and settle it with
//     consultarOperacao, never by writing again.
//  4. consultarOperacao(conexao, op, prazo): first makes sure the old
//     session can no longer commit (ends it and waits until the server no
//     longer lists it), then reads the key: Gravada (run the steps that
//     follow the commit), NaoGravada (never will be: the write may be tried
//     again, with the same `op`), EmDuvida (the server could not be reached or
//     the old session not ended: the form stays frozen; try again later).
//  5. A retry that runs the write again uses the same `op`: when an earlier
//     attempt took, it fails on the key (operacaoJaGravada) and is told as
//     already stored.
//  6. Once stored, concluirOperacao runs the steps of the database that follow
//     the commit (the event log) exactly once, wherever it is settled.
//
// One deadline bounds a whole retry (prazoDaConsulta): the command time-out
// plus a small margin, the store and the look-up together.

#include "platform/db/Conexao.h"

#include <QDeadlineTimer>
#include <QString>

#include <exception>
#include <functional>

namespace db {

struct Operacao {
    QString chave;        // made by the till before the transaction; the same on every retry
    QString tipo;         // what kind of write ("VENDA", "BAIXA", ...)
    QString referencia;   // what it settles (a launch number), for whoever reads the table
    int caixa = 0;
    // The server session the last attempt ran on (registrarOperacao): the
    // one the look-up ends before reading the key. 0/empty: none (SQLite).
    qint64 processo = 0;
    QString sessao;

    bool vazia() const { return chave.isEmpty(); }
    // "chave;processo;sessao", to be kept in a file; lida() reads it back
    // (an empty or unreadable text gives an empty operation).
    QString texto() const;
    static Operacao lida(const QString& texto);
};

// A new operation: a key unique across tills and restarts (the till, the
// moment and 64 random bits).
Operacao novaOperacao(const QString& tipo, int caixa, const QString& referencia = QString());

// Before the transaction: the key's statement prepared on the connection
// (kept), so that registering it sends nothing of its own.
void prepararOperacao(Conexao& conexao);

// The server session `op` would run on over this connection, as
// registrarOperacao records it, where that costs no round trip (PostgreSQL:
// libpq knows it; SQLite has none). False on SQL Server, which must be asked.
bool sessaoSemViagem(Conexao& conexao, Operacao& op);

// Inside the transaction, as its first write: the key's row, queued; `op`
// gets the session it runs on. Throws ErroBanco (PostgreSQL: the failure comes
// with the next statement).
void registrarOperacao(Conexao& conexao, Operacao& op);

// The failure was the key taken already: an earlier attempt of the same
// operation committed (it is stored; nothing of this attempt is).
bool operacaoJaGravada(const std::exception& e);

enum class SituacaoOperacao { Gravada, NaoGravada, EmDuvida };

// The bound of a retry from its start: the command time-out plus the margin
// (30 s when the connection has no command time-out).
QDeadlineTimer prazoDaConsulta(const Conexao& conexao);
int margemDaConsulta();

// The look-up, on a connection of its own opened from `conexao`'s settings
// (never the caller's: its reopening and its event-log row wait for nothing
// here), all of it within `prazo`. `motivo` (may be null) gets why it is still
// in doubt.
SituacaoOperacao consultarOperacao(Conexao& conexao, const Operacao& op, QDeadlineTimer prazo,
                                   QString* motivo = nullptr);

// A write in doubt whose look-up cannot end its old session (behind a
// connection pooler: SESSAO_SEM_CONFIRMACAO) settled by claiming its key: on
// a connection of its own, the key's row is inserted marked as annulled
// (dsTipo ANULADA) and committed. Inserting a key the old transaction holds
// waits (bounded by `prazo`) until it ends; a key committed by it fails,
// and that write is stored (Gravada). The annulled row in first, the old
// write can never commit (its key is taken): NaoGravada for good. A wait
// that runs out, or the server out of reach, stays EmDuvida. Only for a
// write that is never tried again under the same operation (a retry with
// the same key would fail on the annulled row).
SituacaoOperacao anularOperacaoEmDuvida(Conexao& conexao, const Operacao& op, QDeadlineTimer prazo,
                                        QString* motivo = nullptr);
// The row of a write that committed under :CHAVE (not an annulled key's):
// the condition every reader of OperacaoCaixa that asks "stored?" uses.
QString condicaoDaChaveGravada();

// The look-up's statements on an engine (text-tested for SQL Server):
// ending the session (its process number written into the text where the
// engine takes no parameter; on SQL Server one batch that ends it only while
// it is still listed under :SESSAO), whether it is still listed (:PROCESSO,
// :SESSAO; a row while it is listed: 1 while it runs a statement, 0 when
// idle) and whether the key is there (:CHAVE). Empty where the engine has
// no such step (SQLite).
struct TextosDaConsulta {
    QString encerrar;
    QString listada;
    QString chave;
};
TextosDaConsulta textosDaConsulta(Motor motor, qint64 processo);

// Whether a look-up in doubt can end this till's old session and know that
// it ended, checked at each opening of a connection (Conexao::abrir keeps the
// answer: sessaoSemConfirmacao). PostgreSQL: the server lists the session
// under the backend number and application name libpq gives (behind a
// connection pooler libpq talks to the pooler, whose numbers the server does
// not list). SQL Server: the login holds VIEW SERVER STATE (without it the
// server shows it its own session only, so an old one reads as ended) and
// ALTER ANY CONNECTION (to KILL it). Where it cannot, the write's operation
// records no session (processo SESSAO_SEM_CONFIRMACAO) and its look-up stays
// in doubt, never reading the key while the old session may still commit.
struct TSessaoVerificada {
    bool listada = true;      // PostgreSQL: the server lists it under its name
    bool veSessoes = true;    // SQL Server: VIEW SERVER STATE
    bool encerra = true;      // SQL Server: ALTER ANY CONNECTION
};
// Empty when a look-up can end the session; else why not (our words).
QString motivoSemConfirmacao(Motor motor, const TSessaoVerificada& v);
// The check's statement: PostgreSQL with :PROCESSO and :SESSAO (one row, a
// count); SQL Server the two rights (one row, two columns of 1 or 0); empty
// on SQLite.
QString sqlVerificacaoSessao(Motor motor);
// Runs the check on the connection just opened (a failure of it counts as
// "cannot end"; nothing is thrown). The answer as motivoSemConfirmacao.
QString verificarSessaoPropria(Conexao& conexao);
inline constexpr qint64 SESSAO_SEM_CONFIRMACAO = -1;

// Once the write is stored: runs `passos` (writes of the database that follow
// the commit, the event log) in one transaction with the operation's mark of
// completion, so that they run once whoever settles it (F2, the next login).
// False (nothing run) when they were run already. Throws ErroBanco.
bool concluirOperacao(Conexao& conexao, const Operacao& op, const std::function<void()>& passos);

} // namespace db
