#pragma once
// A database of its own for one benchmark run on one engine: a SQLite file in
// a temporary folder, or a PostgreSQL database on KELV_TEST_PG's server named
// by the process, dropped at the end. Declared before any connection to it,
// so those close first.

#include "platform/db/Conexao.h"
#include "platform/db/Dialeto.h"
#include "platform/db/StringConexao.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

class BancoDeBench {
public:
    // `nome` tells the benchmark's databases apart on the server.
    BancoDeBench(db::Motor motor, const char* nome) {
        if (motor == db::Motor::SQLite) {
            string_ = QStringLiteral("Provider=SQLite;Data Source=") + pasta_.filePath(QStringLiteral("bench.db"));
            return;
        }
        admin_ = QString::fromLocal8Bit(qgetenv("KELV_TEST_PG"));
        if (admin_.isEmpty()) {
            indisponivel_ = "KELV_TEST_PG não definido: sem servidor PostgreSQL";
            return;
        }
        db::Conexao admin(QStringLiteral("AdminBench"));
        admin.definirStringConexao(admin_);
        admin.abrir();
        banco_ = QStringLiteral("kelv_bench_%1_%2").arg(QLatin1String(nome)).arg(QCoreApplication::applicationPid());
        admin.executar(QStringLiteral("CREATE DATABASE ") + banco_ +
                       QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
        auto s = db::StringConexao::ler(admin_);
        s.banco = banco_;
        string_ = s.texto();
    }
    ~BancoDeBench() {
        if (banco_.isEmpty()) return;
        try {
            db::Conexao admin(QStringLiteral("AdminBench"));
            admin.definirStringConexao(admin_);
            admin.abrir();
            admin.executar(QStringLiteral("DROP DATABASE IF EXISTS ") + banco_ + QStringLiteral(" WITH (FORCE)"));
        } catch (...) {
        }
    }
    BancoDeBench(const BancoDeBench&) = delete;
    BancoDeBench& operator=(const BancoDeBench&) = delete;

    // Null when the engine can be used; otherwise why not.
    const char* indisponivel() const { return indisponivel_; }
    const QString& stringConexao() const { return string_; }

private:
    QTemporaryDir pasta_;
    QString string_, admin_, banco_;
    const char* indisponivel_ = nullptr;
};
