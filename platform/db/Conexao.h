#pragma once
#include "platform/Excecao.h"
#include "platform/db/DeclaracaoNativa.h"
#include "platform/db/Dialeto.h"
#include "platform/db/StringConexao.h"

#include <QHash>
#include <QMultiHash>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {

// What the operator reads when a statement gave up waiting for another
// till's lock, and when the server did not answer within the command time-out.
QString mensagemBancoOcupado();
QString mensagemTempoEsgotado();

// A database failure: carries the engine's message unchanged, but for a lock
// wait or a command that ran out of time, told in our words (the engine's
// text goes to the program's log).
class ErroBanco : public Excecao {
public:
    using Excecao::Excecao;
    ErroBanco(const QString& mensagem, bool esperaPorBloqueio)
        : Excecao(mensagem), esperaPorBloqueio_(esperaPorBloqueio) {}
    // The failure of a statement as the engine reported it.
    static ErroBanco doMotor(Motor motor, const QSqlError& erro);
    // The statement gave up waiting for a lock that another connection held
    // (PostgreSQL lock_timeout, SQL Server LOCK_TIMEOUT, SQLite busy).
    bool esperaPorBloqueio() const { return esperaPorBloqueio_; }
    // The statement ran past the command time-out (PostgreSQL
    // statement_timeout, the ODBC query time-out) and was cancelled, or the
    // server did not answer within it and the connection was cut.
    bool tempoEsgotado() const { return tempoEsgotado_; }
    // The engine's own code of the failure (PostgreSQL's SQLSTATE, SQLite's
    // result code, what the ODBC driver gives for SQL Server); empty when the
    // failure is not the engine's.
    const QString& codigoDoMotor() const { return codigoDoMotor_; }

protected:
    bool esperaPorBloqueio_ = false;
    bool tempoEsgotado_ = false;
    QString codigoDoMotor_;
};

// Whether the engine's error is a lock wait that ran out (see ErroBanco).
bool esperaPorBloqueioEsgotada(Motor motor, const QSqlError& erro);
// Whether it is a statement cancelled by the command time-out.
bool tempoDeComandoEsgotado(Motor motor, const QSqlError& erro);
// The driver's connect options of a connection: the time-out to connect
// (seconds), the command time-out (milliseconds; 0 or less: none) and, on
// PostgreSQL, TCP keepalive so that a server gone silent is noticed.
QString opcoesDeConexao(Motor motor, int tempoLimite, int tempoDeComando);
// The connection was lost under a statement (server restarted, backend
// killed, network cut). Inside a transaction, the transaction is lost with it.
// A connection cut because the server did not answer within the command
// time-out is one too (the transaction is lost, a COMMIT's fate unknown),
// told as the time-out (tempoEsgotado).
class ErroConexaoPerdida : public ErroBanco {
public:
    using ErroBanco::ErroBanco;
    ErroConexaoPerdida(const QString& mensagem, bool tempoEsgotado) : ErroBanco(mensagem) {
        tempoEsgotado_ = tempoEsgotado;
    }
};

// A statement prepared on a connection, kept by the connection for reuse by
// its final text (markers expanded, "?" placeholders). A Query holds it while
// it runs or reads it (emUso); only a free one is handed out again.
// SQLite and PostgreSQL run it through the engine's own library (nativa);
// SQL Server through Qt's ODBC driver (q).
struct Preparada {
    QSqlQuery q;
    std::unique_ptr<DeclaracaoNativa> nativa;
    QString sql;
    // The result's columns, read once per statement: their names in order,
    // and the index of each name a caller asked for (names compare without
    // regard to case; the first column of a name wins).
    QStringList colunas;
    QHash<QString, int> indicePorNome;
    // Reads the columns of the result just run (again only when their
    // number changed: SQLite prepares a statement again after a schema change).
    void lerColunas();
    int indiceDaColuna(const QString& nome);
    quint64 geracao = 0;    // the connection's generation it was prepared in
    quint64 ultimoUso = 0;  // for dropping the least recently used
    bool emUso = false;
    bool reutilizada = false;  // handed out before: its plan may be stale
};

// A statement's text as a Query sends it, worked out once per connection:
// the dialect's markers expanded, ":nome" placeholders turned into "?", the
// names in order of appearance and lower-cased (the keys of their values).
struct TextoSql {
    QString preparado;
    QStringList nomes;
    QStringList chaves;
    bool alteraEsquema = false;
    bool expandido = false;   // the markers were expanded (by an open connection)
};

// Whether a SQLite name is a file's: not empty, not ":memory:" (nor any
// name SQLite reads as a database in memory or a URI: ":...", "file:...").
bool nomeDeArquivoSqlite(const QString& nome);
// Whether a statement changes the schema (CREATE, ALTER, DROP, TRUNCATE).
bool alteraEsquema(const QString& sql);
// Whether its result's columns may follow the schema ("*" other than in
// "(*)": "select *", "t.*", and, to stay simple, a multiplication).
bool colunasSeguemOEsquema(const QString& sql);

// One database connection with the ADO habits the system relies on: a
// connection string, open/close, and one transaction at a time with
// savepoints inside it. Not shared between threads.
class Conexao {
public:
    explicit Conexao(QString nomeComponente);
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    const QString& nome() const { return nome_; }

    // Relative SQLite file names are taken from this folder.
    void definirPastaBase(const QString& pasta) { pastaBase_ = pasta; }
    void definirStringConexao(const QString& texto) { stringConexao_ = texto; }
    const QString& stringConexao() const { return stringConexao_; }
    void definirTempoLimite(int segundos) { tempoLimite_ = segundos; }
    // The longest a statement waits for another connection's lock, set when
    // the connection opens (PostgreSQL and SQL Server; SQLite waits its busy
    // time-out, definirTempoLimite). 0 or less: the engine's own (no bound).
    void definirEsperaPorBloqueio(int milissegundos) { esperaPorBloqueio_ = milissegundos; }
    int esperaPorBloqueio() const { return esperaPorBloqueio_; }
    // The longest a statement may run, set when the connection opens
    // (PostgreSQL statement_timeout, the ODBC query time-out on SQL Server;
    // SQLite waits its busy time-out). 0 or less: no bound.
    void definirTempoDeComando(int milissegundos) { tempoDeComando_ = milissegundos; }
    int tempoDeComando() const { return tempoDeComando_; }

    // Opens with the connection string; throws ErroBanco (or Excecao for a
    // string that names no engine).
    void abrir();
    void fechar();
    bool conectada() const;

    Motor motor() const { return motor_; }
    const Dialeto& dialeto() const { return *dialeto_; }
    QSqlDatabase& banco() { return banco_; }
    // Description without the password.
    QString descricao() const { return descricao_; }

    void iniciarTransacao();
    // The same, but on PostgreSQL BEGIN goes with the next statement's round
    // trip instead of one of its own (the connection is used as it stands:
    // one found dropped then fails that statement, not reopened here).
    void iniciarTransacaoSemEsperar();
    void confirmarTransacao();
    void desfazerTransacao();
    bool emTransacao() const { return emTransacao_; }

    // Runs a statement with no result and no parameters (DDL, transaction text).
    void executar(const QString& sql);
    // Collects the answers of the writes sent without waiting
    // (Query::enfileirar); throws ErroBanco with the first failure.
    void aguardarEscritas();
    // PostgreSQL, inside a transaction: the rows go into `tabela` (a table
    // of this session: a name, never input) by COPY ... FROM STDIN, as data
    // beside the statement, so that a server logging its statements and
    // their parameters never logs them (a password). Throws ErroBanco.
    void copiarSemRegistro(const QString& tabela, const QList<QStringList>& linhas);

    // A connection found broken (a statement failed and the connection no
    // longer answers) or found closed (the driver gave it up: a session the
    // server ended, a reopening that landed while the server was going down)
    // is opened again before the next statement outside a transaction, every
    // time it is found so; a read, BEGIN or a preparation that found it
    // broken is run once more on the new one. Inside a transaction the
    // failure is ErroConexaoPerdida and the transaction is over. Only a
    // connection closed by fechar() (or never opened) stays closed.
    bool caiu() const { return caiu_; }
    // Why a look-up in doubt could not end this connection's session on the
    // server and know it ended (OperacaoUnica: verificarSessaoPropria, run at
    // each opening); empty when it can.
    const QString& sessaoSemConfirmacao() const { return sessaoSemConfirmacao_; }
    // Called after such a reopening, with the cause (the event-log line):
    // once per outage, however many attempts it took. The outage ends once
    // a statement ran on the reopened connection (the line itself, say).
    void definirAoReabrir(std::function<void(const QString& causa)> aoReabrir) { aoReabrir_ = std::move(aoReabrir); }
    // Opens again a connection found broken or closed (nothing otherwise);
    // throws ErroConexaoPerdida when it cannot. An attempt that follows
    // another within intervaloEntreReaberturas waits out the rest of it
    // (bounded by it), so a caller that retries at once does not hammer a
    // server still going down.
    void reabrirSeCaiu();
    // A connection that is not open: ErroConexaoPerdida when it was lost
    // (found closed while it should be open), ErroBanco when it was closed
    // on purpose or never opened.
    [[noreturn]] void lancarFechada();
    void definirIntervaloEntreReaberturas(int milissegundos) { intervaloReaberturas_ = milissegundos; }
    int intervaloEntreReaberturas() const { return intervaloReaberturas_; }
    // After a failed statement: whether it lost the connection (then marked
    // broken). Asks the server once when the error does not tell.
    bool notarFalha(const QSqlError& erro);
    // The message of a failure that lost the connection.
    QString mensagemDeQueda(const QSqlError& erro) const;
    // The failure that lost the connection, as thrown: the time-out's when
    // the connection was cut for not answering in time (cortadaPorTempo).
    ErroConexaoPerdida erroDeQueda(const QSqlError& erro) const;
    // PostgreSQL: the server did not answer a round trip within the command
    // time-out and a margin (a backend that cannot cancel it itself, its
    // process stopped), and the connection was cut so as not to wait on.
    // It is a drop (opened again before the next statement outside a
    // transaction), told as the time-out; a read is not run again on the
    // reopened connection (the operator decides).
    bool cortadaPorTempo() const { return nativa_ && nativa_->cortadaPorTempo(); }
    // The bound to arm around a round trip made through Qt's driver on this
    // connection (PrazoDeResposta::Ronda; null: none).
    std::shared_ptr<PrazoDeResposta> prazoDeResposta() const { return nativa_ ? nativa_->prazo() : nullptr; }
    // Throws a statement's failure: ErroConexaoPerdida when it lost the
    // connection (notarFalha), else ErroBanco with the engine's text.
    [[noreturn]] void lancarFalha(const QSqlError& erro);

    // Prepared statements kept for reuse. At most `limite` are kept (the
    // least recently used free one makes room); 0 turns reuse off. Not used
    // on SQL Server (ODBC), where statements are prepared each time.
    void definirLimiteDePreparadas(int limite);
    int limiteDePreparadas() const { return limitePreparadas_; }
    int preparadasGuardadas() const { return static_cast<int>(preparadas_.size()); }
    // Statements prepared on this connection so far (reused ones not counted).
    int preparacoes() const { return preparacoes_; }
    // Drops every kept statement; the ones in use are dropped when freed.
    // Done on close and after a schema change.
    void esquecerPreparadas();

    // For Query: a free kept statement with this text, or one prepared now
    // (kept when `guardar` and there is room; on SQLite never a statement
    // whose columns follow the schema: SQLite prepares it again by itself
    // after another connection's schema change, and Qt's driver cannot take
    // a changed number of columns). Throws ErroBanco when the
    // engine refuses the text. Give it back with devolverPreparada.
    std::shared_ptr<Preparada> tomarPreparada(const QString& sql, bool guardar = true);
    // `sadia` false when its run failed: it is dropped, not reused.
    void devolverPreparada(const std::shared_ptr<Preparada>& p, bool sadia);
    // A statement run through a Query changed the schema.
    void notarMudancaDeEsquema();

    // The worked-out text of a statement (see TextoSql), kept for the next
    // Query that sets the same text. Without an open connection the markers
    // cannot be expanded: the text is worked out without them and not kept.
    std::shared_ptr<const TextoSql> textoSql(const QString& sql);
    // Texts kept so far (they are forgotten when the connection opens again).
    int textosGuardados() const { return static_cast<int>(textos_.size()); }

    // Runs `passo` under a savepoint when a transaction is open, rolling back
    // to it when `passo` throws (so PostgreSQL's transaction stays usable);
    // the exception goes on to the caller.
    template <class F>
    void sobSavepoint(F&& passo);

private:
    // BEGIN, run now or (semEsperar, when the engine can) queued for the
    // next round trip.
    void abrirTransacao(bool semEsperar);
    std::shared_ptr<Preparada> tomarPreparadaUmaVez(const QString& sql, bool guardar);
    // SQL Server: the command time-out on a statement prepared through Qt's driver.
    void limitarTempoOdbc(QSqlQuery& q) const;
    QString proximoSavepoint();
    bool executarComPrazo(QSqlQuery& q, const QString& sql);
    int limiteEfetivo() const;
    bool descartarMenosUsada();

    QString nome_;
    QString pastaBase_;
    QString stringConexao_;
    QString descricao_;
    int tempoLimite_ = 10;
    int esperaPorBloqueio_ = 30000;
    int tempoDeComando_ = 0;
    Motor motor_ = Motor::SQLServer;
    std::unique_ptr<Dialeto> dialeto_;
    QSqlDatabase banco_;
    std::shared_ptr<SessaoNativa> nativa_;   // the engine's own handle of banco_ (not on SQL Server)
    bool emTransacao_ = false;
    int savepoints_ = 0;
    bool caiu_ = false;
    QString sessaoSemConfirmacao_;
    QString causaDaQueda_;
    std::function<void(const QString&)> aoReabrir_;
    // abrir() succeeded and fechar() was not called since: a connection
    // found closed is to be opened again.
    bool deveEstarAberta_ = false;
    // The outage's line is still to be written (by aoReabrir_).
    bool quedaSemRegistro_ = false;
    int intervaloReaberturas_ = 1000;
    qint64 ultimaTentativa_ = -1;   // the monotonic clock (ms) at the last reopening attempt
    // Whether the connection is lost: broken, or closed by the driver while
    // it should be open (then counted as a drop from now on).
    bool encontradaFechada();

    QMultiHash<QString, std::shared_ptr<Preparada>> preparadas_;
    QHash<QString, std::shared_ptr<const TextoSql>> textos_;
    int limitePreparadas_ = 64;
    quint64 geracao_ = 0;
    quint64 relogio_ = 0;
    int preparacoes_ = 0;
    bool esquemaMudouNaTransacao_ = false;
};

template <class F>
void Conexao::sobSavepoint(F&& passo) {
    if (!emTransacao_) {
        passo();
        return;
    }
    const QString sp = proximoSavepoint();
    executar(dialeto_->sqlSavepoint(sp));
    try {
        passo();
        // A write of the step sent without waiting fails here, inside.
        aguardarEscritas();
    } catch (...) {
        executar(dialeto_->sqlVoltarAoSavepoint(sp));
        throw;
    }
    const QString liberar = dialeto_->sqlLiberarSavepoint(sp);
    if (!liberar.isEmpty()) executar(liberar);
}

// Rolls back on scope exit unless confirmed: the common shape of a store.
class Transacao {
public:
    explicit Transacao(Conexao& c) : c_(c) { c_.iniciarTransacao(); }
    // BEGIN sent with the next statement (Conexao::iniciarTransacaoSemEsperar).
    struct SemEsperar {};
    Transacao(Conexao& c, SemEsperar) : c_(c) { c_.iniciarTransacaoSemEsperar(); }
    ~Transacao() {
        if (aberta_) {
            try {
                c_.desfazerTransacao();
            } catch (...) {
            }
        }
    }
    void confirmar() {
        c_.confirmarTransacao();
        aberta_ = false;
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

private:
    Conexao& c_;
    bool aberta_ = true;
};

} // namespace db
