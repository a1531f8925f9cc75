#pragma once
#include "platform/db/Conexao.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

// A stored wall time on the computer's clock. One its time zone skipped (a
// summer time that began at midnight, as Brazil's did until 2018) is moved
// forward by the gap and keeps its day: a day kept at midnight is never lost.
QDateTime dataHoraLocal(const QDate& dia, const QTime& hora);
// A stored date or date and time without a zone ("yyyy-MM-dd", then " " or
// "T" and "HH:mm:ss" with an optional fraction), as dataHoraLocal; invalid
// when the text is not one.
QDateTime dataHoraSemFuso(const QString& texto);

// One field of the current row, read with the conversions the system expects.
class Campo {
public:
    Campo(QVariant v, Motor m) : v_(std::move(v)), motor_(m) {}
    bool isNull() const { return v_.isNull() || !v_.isValid(); }
    const QVariant& valor() const { return v_; }
    // Text as the original showed it: dates dd/mm/yyyy, numbers with the
    // decimal comma, NULL empty.
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    // Money read without drift: exact from NUMERIC text, rounded to four
    // decimals from a REAL.
    Currency asCurrency() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

private:
    QVariant v_;
    Motor motor_;
};

// A statement on a connection with the ADO habits: SQL text (with the
// dialect's markers), parameters bound by name (":nome", the same name may
// appear more than once), fields read by name, open/exec.
// The prepared statement comes from the connection's kept ones: running the
// same text again skips preparing it. The Query holds it from open() until
// close(), the next run or its end; execSQL gives it back at once.
class Query {
public:
    explicit Query(Conexao& c);
    ~Query();
    Query(Query&&) = default;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Conexao& conexao() { return c_; }

    // Replaces the text and forgets the parameters' values. A text this
    // connection has seen before is not worked out again.
    void setSQL(const QString& sql);
    const QString& sql() const { return sqlOriginal_; }

    // For a text whose VALUES rows come from valoresEmLinhas: the parameters
    // bound from now on are those of row `linha` (1, 2, ...; ":NOME" of the
    // row is ":NOME_<linha>" in the text). 0, as after setSQL, binds names as
    // they are.
    void paraLinha(int linha);

    // Each placeholder named in `expressoes` (its whole name in lower case,
    // the row's suffix included: "n_lancamento_2") becomes that SQL in the
    // text, worked out by the server when the statement runs (a value an
    // earlier statement of the same flight gives). The values bound stay,
    // and the SQL may name placeholders of its own. One pass over the text.
    void calcularNoServidor(const QHash<QString, QString>& expressoes);

    Query& param(const QString& nome, const QVariant& valor);
    Query& param(const QString& nome, const QString& valor) { return param(nome, QVariant(valor)); }
    Query& param(const QString& nome, const char* valor) { return param(nome, QVariant(QString::fromUtf8(valor))); }
    Query& param(const QString& nome, int valor) { return param(nome, QVariant(valor)); }
    Query& param(const QString& nome, qint64 valor) { return param(nome, QVariant(valor)); }
    Query& param(const QString& nome, double valor) { return param(nome, QVariant(valor)); }
    Query& param(const QString& nome, const Currency& valor);
    Query& param(const QString& nome, const QDate& valor);
    Query& param(const QString& nome, const QDateTime& valor);
    Query& paramNulo(const QString& nome);

    // Runs a statement that returns rows and stands on the first one.
    void open();
    // Runs a statement without rows; returns the rows affected.
    int execSQL();
    // A write whose answer nothing here needs: on PostgreSQL, inside a
    // transaction, it is sent without waiting and answered in the round
    // trip of the connection's next statement (a failure of it is that
    // statement's failure); elsewhere the same as execSQL.
    void enfileirar();
    // The same for a write that returns a value (an id, a number) nothing
    // waits for now: the first value of its first row is there once the
    // round trip that answers it (the next statement's, the COMMIT's) is
    // over, or at once where the statement ran at once.
    std::shared_ptr<const RespostaAdiada> enfileirarComResposta();
    void close();

    bool eof() const { return !ativo_ || eof_; }
    bool isEmpty() const { return eof() && linha_ == 0; }
    void next();
    // Rows of the result (walks the result when the driver cannot tell).
    int recordCount();

    Campo campo(const QString& nome) const;
    Campo campo(int indice) const;
    bool temCampo(const QString& nome) const;
    int quantidadeDeCampos() const;
    QString nomeDoCampo(int indice) const;

    // The SQL as sent to the engine (markers expanded, "?" placeholders).
    const QString& sqlPreparado() const { return texto_->preparado; }
    const QStringList& nomesDosParametros() const { return texto_->nomes; }

private:
    void enfileirar(const std::shared_ptr<RespostaAdiada>& resposta);
    void preparar();
    void executar();
    void soltar(bool sadia = true);
    // The held statement, through the engine's own library or Qt's driver.
    bool rodar();
    QSqlError erroDaExecucao() const;
    bool avancar();
    QVariant valorDaColuna(int indice) const;

    Conexao& c_;
    std::shared_ptr<Preparada> prep_;
    QString sqlOriginal_;
    std::shared_ptr<const TextoSql> texto_;  // the text as sent, its parameters' names
    QHash<QString, QVariant> valores_;   // by lower-case name
    QString sufixo_;                     // of the row being bound ("_2"), see paraLinha
    bool ativo_ = false;
    bool eof_ = true;
    int linha_ = 0;
};

// The VALUES rows of a multi-row insert: `tupla` ("(:A, 'x', :B)") repeated
// `linhas` times, joined by ", ", with each ":nome" of row k renamed
// ":nome_k" (bind them after Query::paraLinha(k)).
QString valoresEmLinhas(const QString& tupla, int linhas);

// A row two tills can reach is written only where it still holds what this
// till read: "ROUND(<expressao>, 4) = :<parametro>", the money expression
// compared at its columns' four decimals with the value read (bound as
// Currency).
QString condicaoValorLido(const QString& expressao, const QString& parametro);
// Runs such a write, which must change exactly the one row it names;
// otherwise (another till changed the row since it was read) throws Excecao
// with `mensagem`, so that the caller's transaction writes nothing.
void executarNaLinhaLida(Query& q, const QString& mensagem);

// Splits ":nome" placeholders out of SQL text (outside quotes and comments;
// "::" casts are kept) into "?" and the names in order.
QString trocarParametrosPorPosicionais(const QString& sql, QStringList& nomes);
// "?" placeholders (as above, outside quotes and comments) to "$1", "$2"...,
// PostgreSQL's own; `quantos` their number.
QString numerarPosicionais(const QString& sql, int& quantos);

// The server's date, read by the dialect's statement as the sale store reads
// it (the computer's clock or zone may be a day apart); invalid when it
// cannot be read.
QDate lerDataDoServidor(Conexao& conexao);
// The server's hour (HH:mm:ss) by the dialect's statement, as the sale store
// reads it; empty when it cannot be read.
QString lerHoraDoServidor(Conexao& conexao);
// The server's moment, date and hour in one statement (both on the same side
// of midnight), to the second; read under a savepoint so a failed read leaves
// an open transaction usable. Invalid when it cannot be read.
QDateTime lerMomentoDoServidor(Conexao& conexao);

} // namespace db
