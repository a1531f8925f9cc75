#pragma once
#include "platform/Excecao.h"
#include "platform/db/Dialeto.h"
#include "platform/db/StringConexao.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace db {

// A database failure: carries the engine's message unchanged.
class ErroBanco : public Excecao {
public:
    using Excecao::Excecao;
};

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
    void confirmarTransacao();
    void desfazerTransacao();
    bool emTransacao() const { return emTransacao_; }

    // Runs a statement with no result and no parameters (DDL, transaction text).
    void executar(const QString& sql);

    // Runs `passo` under a savepoint when a transaction is open, rolling back
    // to it when `passo` throws (so PostgreSQL's transaction stays usable);
    // the exception goes on to the caller.
    template <class F>
    void sobSavepoint(F&& passo);

private:
    QString proximoSavepoint();

    QString nome_;
    QString pastaBase_;
    QString stringConexao_;
    QString descricao_;
    int tempoLimite_ = 10;
    Motor motor_ = Motor::SQLServer;
    std::unique_ptr<Dialeto> dialeto_;
    QSqlDatabase banco_;
    bool emTransacao_ = false;
    int savepoints_ = 0;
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
