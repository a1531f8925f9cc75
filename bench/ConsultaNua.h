#pragma once
// The anchor of the product look-up: one statement, prepared once, bound and
// run through the bare driver (libsqlite3 or libpq), every column of its row
// read as the driver gives it. No Qt, no text work per call: what a look-up
// cannot do without. The statement's text is the one the look-up sends
// (markers expanded, "?" placeholders, see db::Conexao::textoSql).

#include "platform/db/Dialeto.h"
#include "platform/db/StringConexao.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

class ConsultaNua {
public:
    // `sql` with "?" placeholders; `string` the ADO-style connection string.
    ConsultaNua(db::Motor motor, const QString& string, const QString& sql) : motor_(motor) {
        const db::StringConexao s = db::StringConexao::ler(string);
        if (motor == db::Motor::SQLite) {
            if (sqlite3_open_v2(s.servidor.toUtf8().constData(), &lite_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                throw std::runtime_error("sqlite3_open_v2");
            const QByteArray texto = sql.toUtf8();
            if (sqlite3_prepare_v3(lite_, texto.constData(), static_cast<int>(texto.size()), SQLITE_PREPARE_PERSISTENT,
                                   &stmt_, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(lite_));
            return;
        }
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                    .arg(s.servidor, QString::number(s.porta > 0 ? s.porta : 5432), s.banco,
                                         s.usuario, s.senha)
                                    .toUtf8();
        pg_ = PQconnectdb(info.constData());
        if (PQstatus(pg_) != CONNECTION_OK) throw std::runtime_error("PQconnectdb");
        // "?" to "$n" (the look-up's text has no "?" inside quotes).
        QString numerado;
        int n = 0;
        for (QChar c : sql) {
            if (c == u'?')
                numerado += QLatin1Char('$') + QString::number(++n);
            else
                numerado += c;
        }
        PGresult* r = PQprepare(pg_, "consulta_nua", numerado.toUtf8().constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) throw std::runtime_error(PQerrorMessage(pg_));
    }
    ~ConsultaNua() {
        if (stmt_) sqlite3_finalize(stmt_);
        if (lite_) sqlite3_close_v2(lite_);
        if (pg_) PQfinish(pg_);
    }
    ConsultaNua(const ConsultaNua&) = delete;
    ConsultaNua& operator=(const ConsultaNua&) = delete;

    // Runs the statement with these values (integers bound as integers on
    // SQLite, everything as text on PostgreSQL); the first row's bytes, 0
    // without a row.
    std::size_t consultar(const std::vector<QVariant>& valores) {
        std::size_t bytes = 0;
        if (motor_ == db::Motor::SQLite) {
            for (std::size_t i = 0; i < valores.size(); ++i) {
                const int pos = static_cast<int>(i) + 1;
                if (valores[i].typeId() == QMetaType::Int) {
                    sqlite3_bind_int(stmt_, pos, valores[i].toInt());
                } else {
                    textos_[i] = valores[i].toString().toUtf8();
                    sqlite3_bind_text(stmt_, pos, textos_[i].constData(), static_cast<int>(textos_[i].size()),
                                      SQLITE_STATIC);
                }
            }
            if (sqlite3_step(stmt_) == SQLITE_ROW) {
                const int n = sqlite3_column_count(stmt_);
                for (int c = 0; c < n; ++c) {
                    sqlite3_column_text(stmt_, c);
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)) + 1;
                }
            }
            sqlite3_reset(stmt_);
            return bytes;
        }
        std::vector<const char*> ponteiros(valores.size());
        for (std::size_t i = 0; i < valores.size(); ++i) {
            textos_[i] = valores[i].toString().toUtf8();
            ponteiros[i] = textos_[i].constData();
        }
        PGresult* r = PQexecPrepared(pg_, "consulta_nua", static_cast<int>(valores.size()), ponteiros.data(), nullptr,
                                     nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
            const int n = PQnfields(r);
            for (int c = 0; c < n; ++c) {
                PQgetvalue(r, 0, c);
                bytes += static_cast<std::size_t>(PQgetlength(r, 0, c)) + 1;
            }
        }
        PQclear(r);
        return bytes;
    }

private:
    db::Motor motor_;
    sqlite3* lite_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    PGconn* pg_ = nullptr;
    QByteArray textos_[16];
};
