/*
 * Runs prepared statements through sqlite3 and libpq directly, on the connection handle that Qt's
 * driver opened and still owns. A session wraps that handle, prepares each text and keeps a list
 * of the statements made on it, so that closing the session can free them while the handle still
 * exists. Values are bound by position, the statement is run, and its rows are read one at a time
 * as QVariants. On PostgreSQL, writes inside a transaction can be sent without waiting; their
 * answers stay owed until the next run, preparation or explicit flush collects them in one round
 * trip, so a write's failure may surface in a later call. SQLite has no such queue and runs
 * everything at once.
 */
#include "platform/db/DeclaracaoNativa.h"

#include "platform/db/ContagemInstrucoes.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QtNumeric>
#include <QSqlDriver>
#include <QTime>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace db {

// Qt 6's isNull looks at the variant, not at the value inside it: a variant holding QString() says
// it is not null. Hence the look into each type that has a null or invalid state of its own. An
// empty but non-null string is not NULL and is bound as empty text.
bool valorNulo(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QTime: return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
    default: return false;
    }
}

namespace {

// The driver's handle when it is of one of these types (Qt names PGconn*
// after the struct behind the typedef).
void* handleDoDriver(QSqlDatabase& banco, std::initializer_list<const char*> tipos) {
    if (!banco.isValid() || !banco.driver()) return nullptr;
    const QVariant h = banco.driver()->handle();
    if (!h.isValid() || !h.typeName()) return nullptr;
    // The variant holds the pointer itself, so constData is the address of a pointer. The cast is
    // only valid once the type name has matched; a handle of another type gives null.
    for (const char* tipo : tipos)
        if (std::strcmp(h.typeName(), tipo) == 0) return *static_cast<void* const*>(h.constData());
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// SQLite

class DeclaracaoSqlite final : public DeclaracaoNativa {
public:
    // Takes over st, which liberar finalizes. Registering lets the session finalize it first if
    // the connection closes while this object is still held.
    DeclaracaoSqlite(std::shared_ptr<SessaoNativa> sessao, sqlite3_stmt* st)
        : DeclaracaoNativa(std::move(sessao)), st_(st) {
        sessao_->registrar(this);
    }
    // Works after the session has closed too: st_ is then null and esquecer ignores a statement it
    // no longer lists.
    ~DeclaracaoSqlite() override {
        liberar();
        sessao_->esquecer(this);
    }

    // Positions count from 0 here and from 1 in SQLite. SQLite refuses to bind on a statement that
    // is in the middle of its rows, so end the previous reading with terminar first.
    void vincular(int posicao, const QVariant& v) override {
        if (!st_) return;
        const int i = posicao + 1;
        if (valorNulo(v)) {
            sqlite3_bind_null(st_, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const auto& b = *static_cast<const QByteArray*>(v.constData());
            // SQLITE_TRANSIENT makes SQLite copy the bytes now, since the variant may be gone by
            // the time the statement runs.
            sqlite3_bind_blob(st_, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool: sqlite3_bind_int(st_, i, v.toInt()); break;
        case QMetaType::Double: sqlite3_bind_double(st_, i, v.toDouble()); break;
        // An unsigned value such as 3000000000 does not fit a 32-bit int, so it goes through the
        // 64-bit call.
        case QMetaType::UInt:
        case QMetaType::LongLong: sqlite3_bind_int64(st_, i, v.toLongLong()); break;
        case QMetaType::QDateTime: texto(i, v.toDateTime().toString(Qt::ISODateWithMs)); break;
        case QMetaType::QTime: texto(i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))); break;
        case QMetaType::QString: texto(i, *static_cast<const QString*>(v.constData())); break;
        default: texto(i, v.toString()); break;
        }
    }

    // Running means making the first step, so errors show here and not at the first read. With a
    // two-row SELECT, this steps onto row 1, the first proxima only hands it over, the second
    // steps to row 2 and the third finds the end.
    bool executar() override {
        linhaPronta_ = temLinha_ = false;
        if (!st_) return fechada();
        // A reset rewinds the statement but keeps its bound values, so it can be run again without
        // binding them anew.
        sqlite3_reset(st_);
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) {
            linhaPronta_ = temLinha_ = true;
            return true;
        }
        if (rc == SQLITE_DONE) {
            // The count belongs to the connection, not to the statement, so it is read before
            // another write can replace it.
            afetadas_ = sqlite3_changes(sqlite3_db_handle(st_));
            return true;
        }
        falha(rc);
        return false;
    }

    // Returns false both at the end and on a failure halfway through the rows; only the latter
    // sets erro_.
    bool proxima() override {
        if (linhaPronta_) {
            linhaPronta_ = false;
            return true;
        }
        if (!st_ || !temLinha_) return false;
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        // Cleared so that a further call does not step again: stepping a finished statement would
        // start it over from the first row.
        temLinha_ = false;
        if (rc != SQLITE_DONE) falha(rc);
        return false;
    }

    // The type comes from the value stored in this row, not from the column's declaration, so one
    // column may give different types from row to row.
    QVariant valor(int c) const override {
        if (!st_ || !temLinha_ || c < 0 || c >= sqlite3_column_count(st_)) return {};
        switch (sqlite3_column_type(st_, c)) {
        case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st_, c)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st_, c));
        case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const void* dados = sqlite3_column_blob(st_, c);
            return QByteArray(static_cast<const char*>(dados), sqlite3_column_bytes(st_, c));
        }
        default: {
            // The text is asked for before its size: this call may convert the value to UTF-8, and
            // sqlite3_column_bytes then counts the converted bytes.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
            return QString::fromUtf8(t, sqlite3_column_bytes(st_, c));
        }
        }
    }

    int colunas() const override { return st_ ? sqlite3_column_count(st_) : 0; }
    QString nomeDaColuna(int c) const override {
        if (!st_ || c < 0 || c >= sqlite3_column_count(st_)) return {};
        return QString::fromUtf8(sqlite3_column_name(st_, c)).remove(QLatin1Char('"'));
    }
    int linhasAfetadas() const override { return afetadas_; }
    // The reset matters even when no more rows are wanted: a SELECT left halfway keeps its read
    // open on the database. The statement stays prepared for another run.
    void terminar() override {
        linhaPronta_ = temLinha_ = false;
        if (st_) sqlite3_reset(st_);
    }

protected:
    // Called by the session when it closes and by the destructor. Nulling st_ makes the second
    // call harmless and turns the other methods into no-ops or errors.
    void liberar() override {
        linhaPronta_ = temLinha_ = false;
        if (st_) sqlite3_finalize(st_);
        st_ = nullptr;
    }

private:
    // SQLite wants the length in bytes while QString counts UTF-16 units: "João" is 4 units, so 8
    // bytes.
    void texto(int i, const QString& s) {
        sqlite3_bind_text16(st_, i, s.utf16(), static_cast<int>(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    bool fechada() {
        erro_ = QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("Conexão com o banco de dados fechada."),
                          QSqlError::ConnectionError);
        return false;
    }
    // The message is copied before the reset, while it still describes this failure. The result
    // code travels as the native error code, in text form.
    void falha(int rc) {
        erro_ = QSqlError(QStringLiteral("Unable to fetch row"),
                          QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st_))), QSqlError::ConnectionError,
                          QString::number(rc));
        sqlite3_reset(st_);
    }

    sqlite3_stmt* st_ = nullptr;
    // The statement stands on a row that valor can read.
    bool temLinha_ = false;
    bool linhaPronta_ = false;  // executar stepped onto the first row already
    int afetadas_ = 0;
};

// ---------------------------------------------------------------------------
// PostgreSQL

namespace {

// The column's type as the Qt driver reads it, by the type's OID.
QMetaType::Type tipoDaColuna(Oid oid) {
    switch (oid) {
    case 16: return QMetaType::Bool;                        // bool
    case 20: return QMetaType::LongLong;                    // int8
    case 21: case 23: case 24: case 26: case 28: case 29:   // int2, int4, regproc, oid, xid, cid
        return QMetaType::Int;
    // A numeric column counts as Double here, which is the type its NULL gets, but valor hands its
    // digits over as text.
    case 700: case 701: case 1700: return QMetaType::Double;  // float4, float8, numeric
    case 702: case 703: case 1082: return QMetaType::QDate;   // abstime, reltime, date
    case 1083: case 1266: return QMetaType::QTime;            // time, timetz
    case 1114: case 1184: return QMetaType::QDateTime;        // timestamp, timestamptz
    case 17: return QMetaType::QByteArray;                     // bytea
    default: return QMetaType::QString;
    }
}

// r may be null when no answer came; the connection's message is then all there is, and the code
// stays empty.
QSqlError erroPg(PGconn* con, const PGresult* r, const QString& oQue) {
    QString msg = QString::fromUtf8(PQerrorMessage(con));
    const char* estado = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString codigo = estado ? QString::fromLatin1(estado) : QString();
    // The connection's message can be empty while the result carries its own, so the result's is
    // the fallback.
    if (r && msg.isEmpty()) msg = QString::fromUtf8(PQresultErrorMessage(r));
    if (!codigo.isEmpty()) msg += QStringLiteral("(%1)").arg(codigo);
    return QSqlError(QStringLiteral("QPSQL: ") + oQue, msg, QSqlError::StatementError, codigo);
}

} // namespace

// Runs the statement now and fills in the answer as colher would have done later, so the caller
// reads it the same way in both cases. No row leaves nulo true; a failed run leaves the answer
// untouched and the cause in erro_.
bool DeclaracaoNativa::executarEGuardar(const std::shared_ptr<RespostaAdiada>& resposta) {
    if (!executar()) return false;
    if (resposta) {
        resposta->chegou = true;
        resposta->nulo = true;
        if (proxima()) {
            const QVariant v = valor(0);
            resposta->nulo = v.isNull();
            resposta->valor = v.toLongLong();
            for (int c = 0, n = colunas(); c < n; ++c) resposta->textos << valor(c).toString();
        }
    }
    terminar();
    return true;
}

// The behaviour for an engine without a queue: the write is finished on return. DeclaracaoPg
// overrides it.
bool DeclaracaoNativa::enfileirar(const std::shared_ptr<RespostaAdiada>& resposta) {
    return executarEGuardar(resposta);
}

class DeclaracaoPg final : public DeclaracaoNativa {
public:
    // Every parameter starts as NULL in text format, so one that is not bound is sent as NULL.
    DeclaracaoPg(std::shared_ptr<SessaoNativa> sessao, QByteArray nome, int parametros)
        : DeclaracaoNativa(std::move(sessao)), nome_(std::move(nome)), valores_(static_cast<std::size_t>(parametros)),
          nulos_(static_cast<std::size_t>(parametros), 1), formatos_(static_cast<std::size_t>(parametros), 0),
          tamanhos_(static_cast<std::size_t>(parametros), 0), ponteiros_(static_cast<std::size_t>(parametros)) {
        sessao_->registrar(this);
    }
    // The server's copy is not dropped here, because this may happen inside a transaction or with
    // writes unanswered. Its name is left for desalocarPendentes; with the session closed there is
    // nothing to drop.
    ~DeclaracaoPg() override {
        terminar();
        if (sessao_->viva()) sessao_->aDesalocar_.push_back(nome_);
        sessao_->esquecer(this);
    }

    void vincular(int posicao, const QVariant& v) override {
        if (posicao < 0 || static_cast<std::size_t>(posicao) >= valores_.size()) return;
        const auto i = static_cast<std::size_t>(posicao);
        // An earlier run may have bound bytes at this position. Without going back to 0, the
        // server would read the new text as binary data.
        formatos_[i] = 0;
        nulos_[i] = valorNulo(v);
        if (nulos_[i]) return;
        QByteArray& t = valores_[i];
        switch (v.typeId()) {
        case QMetaType::Bool: t = v.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f"); break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong: t = QByteArray::number(v.toLongLong()); break;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong: t = QByteArray::number(v.toULongLong()); break;
        case QMetaType::Float:
        case QMetaType::Double: {
            // PostgreSQL spells the special values in its own way, and other numbers use the
            // fewest digits that read back as the same double: 0.1 goes as "0.1".
            const double d = v.toDouble();
            if (std::isnan(d))
                t = QByteArrayLiteral("NaN");
            else if (std::isinf(d))
                t = d < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
            else
                t = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
            break;
        }
        case QMetaType::QDate: t = v.toDate().toString(Qt::ISODate).toLatin1(); break;
        case QMetaType::QTime: t = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1(); break;
        case QMetaType::QDateTime:
            // Sent without a zone: the date and time go exactly as the value shows them.
            t = v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
            break;
        case QMetaType::QByteArray:
            t = *static_cast<const QByteArray*>(v.constData());
            formatos_[i] = 1;   // bytes as they are
            break;
        case QMetaType::QString: t = static_cast<const QString*>(v.constData())->toUtf8(); break;
        default: t = v.toString().toUtf8(); break;
        }
        // libpq looks at the length for binary parameters only; text ends at its terminating zero.
        tamanhos_[i] = static_cast<int>(t.size());
    }

    bool enfileirar() override { return enfileirar(nullptr); }

    // True means sent, not done: a failure of the write comes out of the call that later collects
    // the answers. Outside a transaction, or when sending fails, it is run at once instead.
    bool enfileirar(const std::shared_ptr<RespostaAdiada>& resposta) override {
        if (!valida() || !sessao_->podeEnfileirar()) return executarEGuardar(resposta);
        terminar();
        if (sessao_->entrarNoLote() && enviar()) {
            ++sessao_->pendentes_;
            // Pushed even when null, so that the n-th entry belongs to the n-th pending command;
            // colher matches them by index.
            sessao_->respostas_.push_back(resposta);
            return true;
        }
        // Not sent: run it now, out of pipeline mode when nothing waits.
        if (sessao_->pendentes_ == 0) PQexitPipelineMode(static_cast<PGconn*>(sessao_->handle_));
        // If other writes are still pending, executar sends this one behind them and collects them
        // all together.
        return executarEGuardar(resposta);
    }

    bool executar() override {
        terminar();
        if (!valida()) {
            erro_ = QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                              QStringLiteral("Conexão com o banco de dados fechada."), QSqlError::ConnectionError);
            return false;
        }
        PGconn* con = static_cast<PGconn*>(sessao_->handle_);
        const PrazoDeResposta::Ronda ronda(sessao_->prazo_);
        if (sessao_->temPendentes()) {
            // In the round trip of the writes sent before it.
            if (!enviar()) {
                erro_ = erroPg(con, nullptr, QStringLiteral("Unable to create query"));
                // The send's own error is already in erro_. The earlier writes must still be
                // collected to leave pipeline mode, and their outcome must not replace that error.
                QSqlError ignorado;
                sessao_->colher(nullptr, ignorado);
                return false;
            }
            PGresult* r = nullptr;
            // The error may be that of an earlier queued write and not of this statement, which
            // the server then skipped.
            if (!sessao_->colher(&r, erro_)) return false;
            res_ = r;
        } else {
            montarPonteiros();
            contarViagemAoServidor();
            res_ = PQexecPrepared(con, nome_.constData(), static_cast<int>(valores_.size()), ponteiros_.data(),
                                  tamanhos_.data(), formatos_.data(), 0);
        }
        const ExecStatusType estado = res_ ? PQresultStatus(res_) : PGRES_FATAL_ERROR;
        if (estado == PGRES_TUPLES_OK) {
            linhas_ = PQntuples(res_);
            const int n = PQnfields(res_);
            // The types are worked out once and reused by later runs for as long as the number of
            // columns stays the same.
            if (static_cast<int>(tipos_.size()) != n) {
                tipos_.resize(static_cast<std::size_t>(n));
                for (int c = 0; c < n; ++c) tipos_[static_cast<std::size_t>(c)] = tipoDaColuna(PQftype(res_, c));
            }
            return true;
        }
        // The result is kept although it has no rows, because linhasAfetadas reads its count from
        // it.
        if (estado == PGRES_COMMAND_OK) return true;
        // The error is built before terminar frees the result it is read from.
        erro_ = erroPg(con, res_, QStringLiteral("Unable to create query"));
        terminar();
        return false;
    }

    // linha_ starts at -1. With two rows the calls move it to 0, 1 and 2, the last returning
    // false; from then on it stays at linhas_ and valor gives nothing.
    bool proxima() override {
        if (!res_ || linha_ >= linhas_) return false;
        return ++linha_ < linhas_;
    }

    QVariant valor(int c) const override {
        if (!res_ || linha_ < 0 || linha_ >= linhas_ || c < 0 || c >= static_cast<int>(tipos_.size())) return {};
        const QMetaType::Type tipo = tipos_[static_cast<std::size_t>(c)];
        // A NULL still carries the column's type, so the caller gets a null of that type rather
        // than an invalid variant.
        if (PQgetisnull(res_, linha_, c)) return QVariant(QMetaType(tipo));
        const char* v = PQgetvalue(res_, linha_, c);
        const int tamanho = PQgetlength(res_, linha_, c);
        switch (tipo) {
        case QMetaType::Bool: return QVariant(v[0] == 't');
        case QMetaType::LongLong: {
            // fromRawData copies nothing: the bytes belong to res_ and are parsed before it can be
            // freed.
            const QByteArray t = QByteArray::fromRawData(v, tamanho);
            return v[0] == '-' ? QVariant(t.toLongLong()) : QVariant(t.toULongLong());
        }
        case QMetaType::Int: return QVariant(std::atoi(v));
        case QMetaType::Double: {
            // Returned as text so that no digit is rounded and the scale survives: 0.10 stays
            // "0.10".
            if (PQftype(res_, c) == 1700) return QString::fromLatin1(v, tamanho);
            bool ok = false;
            double d = QByteArray::fromRawData(v, tamanho).toDouble(&ok);
            if (!ok) {
                if (qstricmp(v, "NaN") == 0)
                    d = qQNaN();
                else if (qstricmp(v, "Infinity") == 0)
                    d = qInf();
                else if (qstricmp(v, "-Infinity") == 0)
                    d = -qInf();
                else
                    return {};
            }
            return QVariant(d);
        }
        case QMetaType::QDate: return QVariant(QDate::fromString(QString::fromLatin1(v, tamanho), Qt::ISODate));
        case QMetaType::QTime: return QVariant(QTime::fromString(QString::fromLatin1(v, tamanho), Qt::ISODate));
        case QMetaType::QDateTime: {
            QString t = QString::fromLatin1(v, tamanho);
            // PostgreSQL's "infinity" (8 characters) and "-infinity" (9) hold no date, and become
            // an invalid QDateTime.
            if (t.size() < 10) return QVariant(QDateTime());
            // "+03" is read as "+03:00".
            const QChar sinal = t.size() >= 3 ? t[t.size() - 3] : QChar();
            // Take "hh:mm:ss+03" after a date: 22 characters, with the sign third from the end. It
            // becomes "+03:00", 25 characters, and the sign is now sixth from the end, where the
            // next test looks. A zone sent as "+05:30" already has it there.
            if (sinal == u'-' || sinal == u'+') t += QStringLiteral(":00");
            // Date and time to the second take 19 characters, so a zone can only exist in a longer
            // text.
            const QChar fuso = t.size() > 19 ? t[t.size() - 6] : QChar();
            if (fuso == u'-' || fuso == u'+' || t.endsWith(u'Z'))
                return QVariant(QDateTime::fromString(t, Qt::ISODate).toLocalTime());
            // Without a zone: the computer's wall time.
            return QVariant(db::dataHoraSemFuso(t));
        }
        case QMetaType::QByteArray: {
            size_t n = 0;
            // Bytes arrive as escaped text: "\x4142" becomes two bytes, n = 2. libpq allocates the
            // buffer, so it is copied into b and given back with PQfreemem.
            unsigned char* dados = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
            QByteArray b(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n));
            PQfreemem(dados);
            return QVariant(b);
        }
        default: return QString::fromUtf8(v, tamanho);
        }
    }

    int colunas() const override { return res_ ? PQnfields(res_) : 0; }
    QString nomeDaColuna(int c) const override {
        return res_ && c >= 0 && c < PQnfields(res_) ? QString::fromUtf8(PQfname(res_, c)) : QString();
    }
    // PQcmdTuples gives an empty text for commands that count no rows, which atoi turns into 0.
    int linhasAfetadas() const override { return res_ ? std::atoi(PQcmdTuples(res_)) : 0; }
    // Resetting linha_ and linhas_ along with the result is what makes proxima and valor refuse
    // until the next run.
    void terminar() override {
        if (res_) PQclear(res_);
        res_ = nullptr;
        linha_ = -1;
        linhas_ = 0;
    }

protected:
    void liberar() override { terminar(); }

private:
    // Rebuilt before each send, because binding a new value may move a buffer. A null pointer is
    // how libpq is told NULL; an empty value keeps a valid pointer and goes as empty text.
    void montarPonteiros() {
        for (std::size_t i = 0; i < valores_.size(); ++i) ponteiros_[i] = nulos_[i] ? nullptr : valores_[i].constData();
    }
    // Sends the run in pipeline mode, without waiting.
    bool enviar() {
        montarPonteiros();
        const PrazoDeResposta::Ronda ronda(sessao_->prazo_);
        // A result of 1 only says that libpq accepted the run. Its answer has to be collected with
        // colher before any ordinary call on the connection.
        return PQsendQueryPrepared(static_cast<PGconn*>(sessao_->handle_), nome_.constData(),
                                   static_cast<int>(valores_.size()), ponteiros_.data(), tamanhos_.data(),
                                   formatos_.data(), 0) == 1;
    }

    QByteArray nome_;
    std::vector<QByteArray> valores_;
    std::vector<char> nulos_;
    // Per parameter: 0 for text, 1 for binary.
    std::vector<int> formatos_;
    std::vector<int> tamanhos_;
    std::vector<const char*> ponteiros_;
    std::vector<QMetaType::Type> tipos_;
    PGresult* res_ = nullptr;
    // -1 before the first row, linhas_ once past the last.
    int linha_ = -1;
    int linhas_ = 0;
};

// ---------------------------------------------------------------------------

namespace {

// {MAIUSCULAS} on SQLite: the text in capitals as Qt puts it (every letter,
// «João» gives «JOÃO»), where SQLite's own UPPER folds only ASCII letters.
// NULL stays NULL.
void maiusculasSqlite(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray r = QString::fromUtf8(texto, sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    // The size is taken from the converted text, which can be longer than the original: "ß"
    // becomes "SS". SQLite copies it, since r ends with this function.
    sqlite3_result_text(ctx, r.constData(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

} // namespace

// Gives null for SQL Server, or when the driver's handle is not of the expected type. The handle
// is borrowed: this class does not close it.
std::shared_ptr<SessaoNativa> SessaoNativa::abrir(QSqlDatabase& banco, Motor motor) {
    void* handle = nullptr;
    if (motor == Motor::SQLite)
        handle = handleDoDriver(banco, {"sqlite3*"});
    else if (motor == Motor::PostgreSQL)
        handle = handleDoDriver(banco, {"PGconn*", "pg_conn*"});
    if (!handle) return nullptr;
    // SQLite keeps such functions per connection, so this is done again at each opening.
    if (motor == Motor::SQLite)
        sqlite3_create_function_v2(static_cast<sqlite3*>(handle), "KELV_MAIUSCULAS", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, maiusculasSqlite, nullptr, nullptr,
                                   nullptr);
    // Held by a shared_ptr from the start, because preparar calls shared_from_this.
    std::shared_ptr<SessaoNativa> s(new SessaoNativa);
    s->motor_ = motor;
    s->handle_ = handle;
    return s;
}

SessaoNativa::~SessaoNativa() { encerrar(false); }

// Does nothing without a positive limit, and only applies to PostgreSQL, where there is a socket
// to watch.
void SessaoNativa::vigiar(int limite) {
    if (motor_ != Motor::PostgreSQL || !viva_ || limite <= 0) return;
    prazo_ = PrazoDeResposta::vigiar(PQsocket(static_cast<PGconn*>(handle_)), limite);
}

// The last entry fills the gap, so the list keeps no order. A statement not found is normal:
// encerrar has emptied the list by the time later destructors run.
void SessaoNativa::esquecer(DeclaracaoNativa* d) {
    const auto it = std::find(vivas_.begin(), vivas_.end(), d);
    if (it == vivas_.end()) return;
    *it = vivas_.back();
    vivas_.pop_back();
}

// Must run while the handle is still open, since freeing SQLite statements and collecting answers
// both use it. With servidorResponde false it does not wait for the server. A second call ends at
// the viva_ test.
void SessaoNativa::encerrar(bool servidorResponde) {
    // Before libpq lets the socket go, and whether or not it still answers.
    if (prazo_) prazo_->soltar();
    if (!viva_) return;
    // Writes still unanswered go with the connection's transaction.
    if (pendentes_ > 0 && servidorResponde) {
        QSqlError ignorado;
        colher(nullptr, ignorado);
    }
    pendentes_ = 0;
    // Answers not collected by now stay without chegou set, which is how their holders can tell
    // that nothing came.
    respostas_.clear();
    // Closing the connection frees the server's side of every statement.
    for (DeclaracaoNativa* d : vivas_) d->liberar();
    // The loop above walks this list, so liberar must not call esquecer; the list is emptied only
    // afterwards.
    vivas_.clear();
    aDesalocar_.clear();
    viva_ = false;
    handle_ = nullptr;
}

// With commands in flight libpq reports the connection as active, not as in a transaction, so
// pending commands are tested first. That also lets writes follow a BEGIN that is itself still
// queued. A transaction already in error is refused, and the write then runs at once.
bool SessaoNativa::podeEnfileirar() const {
    if (!viva_ || motor_ != Motor::PostgreSQL) return false;
    // Only inside a transaction: outside one, the writes of a pipeline
    // would share one implicit transaction.
    return pendentes_ > 0 || PQtransactionStatus(static_cast<PGconn*>(handle_)) == PQTRANS_INTRANS;
}

// Can be called for each write: a connection already in pipeline mode is left as it is.
bool SessaoNativa::entrarNoLote() {
    PGconn* con = static_cast<PGconn*>(handle_);
    return PQpipelineStatus(con) == PQ_PIPELINE_ON || PQenterPipelineMode(con) == 1;
}

// Collects the answers of all commands sent so far, in sending order, and leaves pipeline mode.
// Pass ultimo when one more command was sent after the pending ones; on success its result goes to
// the caller, who must clear it. erro gets the first failure, and falhaEm the index of the command
// that failed, or -1 when that is not known.
bool SessaoNativa::colher(PGresult** ultimo, QSqlError& erro, int* falhaEm) {
    PGconn* con = static_cast<PGconn*>(handle_);
    const PrazoDeResposta::Ronda ronda(prazo_);
    contarViagemAoServidor();
    // With 3 pending writes and an ultimo there are 4 answers: indexes 0 to 2 are the writes, 3 is
    // the last command.
    const int comandos = pendentes_ + (ultimo ? 1 : 0);
    // Emptied before anything can fail, so the session owes no answers however this ends.
    pendentes_ = 0;
    std::vector<std::shared_ptr<RespostaAdiada>> respostas;
    respostas.swap(respostas_);
    if (ultimo) *ultimo = nullptr;
    if (falhaEm) *falhaEm = -1;
    bool ok = true;
    int k = 0;
    const auto falhou = [&](const PGresult* r) {
        // Only the first failure is kept: the commands after it are merely reported as skipped.
        if (ok) {
            erro = erroPg(con, r, QStringLiteral("Unable to create query"));
            if (falhaEm) *falhaEm = r ? k : -1;   // -1: no answer, nothing known
        }
        ok = false;
    };
    // The synchronisation point marks the end of the batch and makes the server send its answers.
    // If it cannot be sent, the loop below is not entered.
    if (PQpipelineSync(con) != 1) falhou(nullptr);
    for (; k < comandos && ok; ++k) {
        PGresult* r = PQgetResult(con);
        if (!r) {
            falhou(nullptr);
            break;
        }
        const ExecStatusType estado = PQresultStatus(r);
        const bool ultimoComando = ultimo && k == comandos - 1;
        if (estado == PGRES_PIPELINE_ABORTED || estado == PGRES_FATAL_ERROR || estado == PGRES_NONFATAL_ERROR ||
            estado == PGRES_BAD_RESPONSE) {
            falhou(r);
            PQclear(r);
        } else if (ultimoComando) {
            *ultimo = r;
        } else {
            // An answer kept for later: the first value of its first row.
            if (static_cast<std::size_t>(k) < respostas.size() && respostas[static_cast<std::size_t>(k)] &&
                estado == PGRES_TUPLES_OK) {
                RespostaAdiada& resposta = *respostas[static_cast<std::size_t>(k)];
                resposta.chegou = true;
                // No row, no column and a NULL first value all count as null, with valor 0.
                resposta.nulo = PQntuples(r) < 1 || PQnfields(r) < 1 || PQgetisnull(r, 0, 0);
                resposta.valor = resposta.nulo ? 0 : std::atoll(PQgetvalue(r, 0, 0));
                // A NULL column adds an empty text, so the positions in textos keep matching the
                // columns.
                for (int c = 0, n = PQntuples(r) < 1 ? 0 : PQnfields(r); c < n; ++c)
                    resposta.textos << QString::fromUtf8(PQgetvalue(r, 0, c));
            }
            PQclear(r);
        }
        // The end of this command's answers.
        while (PGresult* resto = PQgetResult(con)) {
            if (PQresultStatus(resto) == PGRES_PIPELINE_SYNC) {
                PQclear(resto);
                break;
            }
            PQclear(resto);
        }
    }
    // Whatever is left up to the synchronisation point (after a failure the
    // server skips the rest of the pipeline).
    for (int voltas = 0; voltas < comandos * 2 + 4; ++voltas) {
        // The number of rounds is bounded so that a connection in an odd state cannot hold the
        // loop forever. Each command may take two reads, its answer and the null that ends it,
        // plus a few for the synchronisation: 3 commands allow 10 rounds.
        if (PQpipelineStatus(con) == PQ_PIPELINE_OFF) break;
        PGresult* r = PQgetResult(con);
        if (!r) {
            // A null may only separate two commands. libpq refuses to leave pipeline mode while
            // answers remain, so a refusal means reading on, unless the connection is gone.
            if (PQexitPipelineMode(con) == 1) break;
            if (PQstatus(con) != CONNECTION_OK) break;
            continue;
        }
        const bool sincronizou = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sincronizou && PQexitPipelineMode(con) == 1) break;
    }
    // The caller gets a result only together with true.
    if (!ok && ultimo && *ultimo) {
        PQclear(*ultimo);
        *ultimo = nullptr;
    }
    return ok;
}

// Collects the pending writes, with texto sent behind them in the same round trip. When nothing is
// pending it returns true with textoRodou false: texto was not sent and the caller still has to
// run it.
bool SessaoNativa::descarregar(const QByteArray& texto, QSqlError& erro, bool& textoRodou) {
    textoRodou = false;
    if (pendentes_ == 0) return true;
    PGconn* con = static_cast<PGconn*>(handle_);
    const PrazoDeResposta::Ronda ronda(prazo_);
    // Read before colher sets it to zero; it is also the index of texto's answer. With 2 writes
    // pending, a failure at 2 is texto's own, so it did run; at 0 or 1 the server skipped it; at
    // -1 nothing is known.
    const int pendentesAntes = pendentes_;
    if (texto.isEmpty()) return colher(nullptr, erro);
    // In pipeline mode libpq does not accept PQsendQuery, so the form with parameters is used,
    // with none.
    if (PQsendQueryParams(con, texto.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
        const bool ok = colher(nullptr, erro);
        // The writes went through but texto was not sent, which is still a failure. If a write
        // failed, its error is the one kept.
        if (ok) erro = erroPg(con, nullptr, QStringLiteral("Unable to create query"));
        return false;
    }
    PGresult* r = nullptr;
    int falhaEm = -1;
    const bool ok = colher(&r, erro, &falhaEm);
    // Run unless a write before it failed (the server then skipped it) or
    // the answer was lost.
    textoRodou = ok || falhaEm == pendentesAntes;
    // r is null after a failure, which PQclear accepts.
    PQclear(r);
    return ok;
}

// Unlike podeEnfileirar, this asks for no open transaction, so it can queue the BEGIN itself.
// False means nothing was sent and the caller has to run the text another way.
bool SessaoNativa::enfileirarTexto(const QByteArray& texto) {
    if (!viva_ || motor_ != Motor::PostgreSQL || !entrarNoLote()) return false;
    PGconn* con = static_cast<PGconn*>(handle_);
    if (PQsendQueryParams(con, texto.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
        // With nothing queued the connection must leave pipeline mode again, as blocking calls
        // such as PQexec fail in it.
        if (pendentes_ == 0) PQexitPipelineMode(con);
        return false;
    }
    ++pendentes_;
    // The text has no answer to keep, but the empty entry keeps the list aligned with the pending
    // commands.
    respostas_.push_back(nullptr);
    return true;
}

void SessaoNativa::desalocarPendentes() {
    if (aDesalocar_.empty() || !viva_ || motor_ != Motor::PostgreSQL || pendentes_ > 0) return;
    PGconn* con = static_cast<PGconn*>(handle_);
    // Only between transactions: a failure here must not touch one.
    if (PQtransactionStatus(con) != PQTRANS_IDLE) return;
    QByteArray sql;
    // All names go in one round trip, as in "DEALLOCATE kelv_3;DEALLOCATE kelv_7;". They need no
    // quoting because preparar made them.
    for (const QByteArray& nome : aDesalocar_) sql += "DEALLOCATE " + nome + ";";
    aDesalocar_.clear();
    const PrazoDeResposta::Ronda ronda(prazo_);
    contarViagemAoServidor();
    // The outcome is not looked at and the names are already forgotten, so a failed attempt is not
    // repeated.
    PQclear(PQexec(con, sql.constData()));
}

// Returns null with erro filled when the text is refused, the session is closed or, on PostgreSQL,
// a write queued earlier turns out to have failed.
std::unique_ptr<DeclaracaoNativa> SessaoNativa::preparar(const QString& sql, QSqlError& erro) {
    if (!viva_) {
        erro = QSqlError(QStringLiteral("Unable to execute statement"),
                         QStringLiteral("Conexão com o banco de dados fechada."), QSqlError::ConnectionError);
        return nullptr;
    }
    std::shared_ptr<SessaoNativa> self = shared_from_this();
    if (motor_ == Motor::SQLite) {
        auto* db = static_cast<sqlite3*>(handle_);
        const QByteArray texto = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* resto = nullptr;
        const int rc = sqlite3_prepare_v3(db, texto.constData(), static_cast<int>(texto.size()),
                                          SQLITE_PREPARE_PERSISTENT, &st, &resto);
        // An empty text, or one with only a comment, gives SQLITE_OK but no statement; it is
        // reported as SQLITE_MISUSE so that the error carries a code.
        if (rc != SQLITE_OK || !st) {
            erro = QSqlError(QStringLiteral("Unable to execute statement"), QString::fromUtf8(sqlite3_errmsg(db)),
                             QSqlError::StatementError, QString::number(rc == SQLITE_OK ? SQLITE_MISUSE : rc));
            if (st) sqlite3_finalize(st);
            return nullptr;
        }
        // SQLite compiles only the first statement and points resto at what follows. "SELECT 1;
        // SELECT 2" leaves " SELECT 2" and is refused, while blanks after the semicolon are
        // accepted.
        if (resto && !QByteArray(resto).trimmed().isEmpty()) {
            sqlite3_finalize(st);
            erro = QSqlError(QStringLiteral("Unable to execute multiple statements at a time"),
                             QStringLiteral("Only one sql statement allowed"), QSqlError::StatementError,
                             QString::number(SQLITE_MISUSE));
            return nullptr;
        }
        return std::make_unique<DeclaracaoSqlite>(self, st);
    }
    // Preparing is not done in the pipeline: the pending writes are answered first.
    const PrazoDeResposta::Ronda ronda(prazo_);
    if (pendentes_ > 0 && !colher(nullptr, erro)) return nullptr;
    // A good moment to drop old statements, as no answers are pending here; inside a transaction
    // it leaves them for later.
    desalocarPendentes();
    PGconn* con = static_cast<PGconn*>(handle_);
    int parametros = 0;
    // PostgreSQL wants numbered parameters ($1, $2) where the text has "?". The count sizes the
    // value arrays of the new statement.
    const QByteArray texto = numerarPosicionais(sql, parametros).toUtf8();
    // The counter only goes up, so a name still waiting to be deallocated cannot be that of a
    // newer statement.
    QByteArray nome = "kelv_" + QByteArray::number(++proximoNome_);
    contarViagemAoServidor();
    // No parameter types are given, so the server infers them from the text.
    PGresult* r = PQprepare(con, nome.constData(), texto.constData(), 0, nullptr);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) erro = erroPg(con, r, QStringLiteral("Unable to prepare statement"));
    PQclear(r);
    if (!ok) return nullptr;
    return std::make_unique<DeclaracaoPg>(self, std::move(nome), parametros);
}

} // namespace db
