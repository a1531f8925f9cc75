#pragma once
#include "platform/db/Dialeto.h"
#include "platform/db/PrazoDeResposta.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct pg_result;
typedef struct pg_result PGresult;

namespace db {

class DeclaracaoNativa;

// The answer of a statement sent without waiting whose first value is read
// later (an id the insert returns): filled when the round trip that collects
// it comes (or at once where nothing is sent without waiting). `chegou` is
// false while it has not come, and stays so when the statement failed or
// the answer was lost.
struct RespostaAdiada {
    bool chegou = false;
    bool nulo = true;   // no row, or the first column NULL
    qint64 valor = 0;
    QStringList textos;   // every column of the first row as text (NULL empty)
};

// The engine's own handle of a connection Qt opened (libsqlite3's sqlite3*,
// libpq's PGconn*), shared by the statements prepared on it. encerrar() is
// called before Qt closes the connection: every statement still alive lets
// go of the engine then, and those still held by a query read as finished.
class SessaoNativa : public std::enable_shared_from_this<SessaoNativa> {
public:
    // nullptr for an engine without a native road here (SQL Server).
    static std::shared_ptr<SessaoNativa> abrir(QSqlDatabase& banco, Motor motor);
    ~SessaoNativa();

    Motor motor() const { return motor_; }
    bool viva() const { return viva_; }
    // `servidorResponde` false when the connection was lost: nothing more is
    // sent to the server.
    void encerrar(bool servidorResponde);

    // Prepares `sql` ("?" placeholders). nullptr and `erro` when the engine
    // refuses it.
    std::unique_ptr<DeclaracaoNativa> preparar(const QString& sql, QSqlError& erro);

    // PostgreSQL: writes sent inside a transaction without waiting for
    // their answer (DeclaracaoNativa::enfileirar) and not answered yet. The
    // next statement of the connection goes in the same round trip and
    // collects their answers first.
    bool temPendentes() const { return pendentes_ > 0; }
    // Sends `texto` (a statement without parameters; empty: none) after
    // the pending writes and collects every answer. False with the first
    // failure; `textoRodou` tells whether `texto` itself was run (a
    // failure before it leaves it unrun).
    bool descarregar(const QByteArray& texto, QSqlError& erro, bool& textoRodou);
    // PostgreSQL: `texto` (a statement without parameters, BEGIN) sent
    // without waiting, answered with the next round trip like the writes.
    // False when it could not be sent (nothing was).
    bool enfileirarTexto(const QByteArray& texto);

    // PostgreSQL: bounds each round trip to `limite` milliseconds and a
    // margin (see PrazoDeResposta); a connection past it is cut.
    void vigiar(int limite);
    // Null when nothing is watched. Arm it (PrazoDeResposta::Ronda) around
    // a round trip made through Qt's driver on this connection.
    const std::shared_ptr<PrazoDeResposta>& prazo() const { return prazo_; }
    bool cortadaPorTempo() const { return prazo_ && prazo_->cortado(); }

private:
    friend class DeclaracaoSqlite;
    friend class DeclaracaoPg;
    SessaoNativa() = default;
    void registrar(DeclaracaoNativa* d) { vivas_.push_back(d); }
    void esquecer(DeclaracaoNativa* d);
    // PostgreSQL: names of statements no longer used, deallocated on the
    // server together before the next preparation.
    void desalocarPendentes();
    // Marks the pipeline's end, reads the answers of the pending writes and,
    // when `ultimo` is given, of one more command sent after them (its
    // result handed over in *ultimo), and leaves pipeline mode.
    // `falhaEm`: the index of the command whose answer was the first
    // failure (-1 when an answer was missing).
    bool colher(PGresult** ultimo, QSqlError& erro, int* falhaEm = nullptr);
    bool podeEnfileirar() const;
    bool entrarNoLote();

    Motor motor_ = Motor::SQLite;
    void* handle_ = nullptr;
    bool viva_ = true;
    quint64 proximoNome_ = 0;
    int pendentes_ = 0;
    // Where the pending writes' answers go, in the order they were sent
    // (null: nothing is kept of that one).
    std::vector<std::shared_ptr<RespostaAdiada>> respostas_;
    std::vector<DeclaracaoNativa*> vivas_;
    std::vector<QByteArray> aDesalocar_;
    std::shared_ptr<PrazoDeResposta> prazo_;
};

// A statement prepared once through the engine's own library and run with
// no per-run work of Qt's: values bound by position, the row read column by
// column as the Qt driver gives it (the same QVariant types, a NULL as a
// typed null), failures as a QSqlError with the engine's code.
class DeclaracaoNativa {
public:
    virtual ~DeclaracaoNativa() = default;
    DeclaracaoNativa(const DeclaracaoNativa&) = delete;
    DeclaracaoNativa& operator=(const DeclaracaoNativa&) = delete;

    // Whether its session still holds the engine (not closed since).
    bool valida() const { return sessao_ && sessao_->viva(); }

    // 0-based; a null QString, QByteArray or an invalid date binds NULL.
    virtual void vincular(int posicao, const QVariant& valor) = 0;
    // Runs with the values bound; false on failure (see erro()).
    virtual bool executar() = 0;
    // A write whose answer nothing waits for: on PostgreSQL inside a
    // transaction it is sent and answered with the next statement (its
    // failure is that statement's); elsewhere it runs now.
    virtual bool enfileirar() { return executar(); }
    // The same, keeping the first value of the first row into `resposta`
    // when its answer is collected.
    virtual bool enfileirar(const std::shared_ptr<RespostaAdiada>& resposta);
    // To the next row (the first one after executar); false past the last
    // row or on failure.
    virtual bool proxima() = 0;
    virtual QVariant valor(int coluna) const = 0;
    virtual int colunas() const = 0;
    virtual QString nomeDaColuna(int coluna) const = 0;
    virtual int linhasAfetadas() const = 0;
    // Ends the result (SQLite resets the statement, freeing its read lock).
    virtual void terminar() = 0;
    const QSqlError& erro() const { return erro_; }

protected:
    friend class SessaoNativa;
    // Runs now and keeps the first value of the first row into `resposta` (may be null).
    bool executarEGuardar(const std::shared_ptr<RespostaAdiada>& resposta);
    explicit DeclaracaoNativa(std::shared_ptr<SessaoNativa> sessao) : sessao_(std::move(sessao)) {}
    // Lets go of the engine's statement (the session is closing).
    virtual void liberar() = 0;

    std::shared_ptr<SessaoNativa> sessao_;
    QSqlError erro_;
};

// Whether Qt's drivers bind this value as NULL: an empty QVariant, a null
// QString or QByteArray, an invalid date or time.
bool valorNulo(const QVariant& v);

} // namespace db
