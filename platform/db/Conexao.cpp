#include "platform/db/Conexao.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

Conexao::Conexao(QString nomeComponente) : nome_(std::move(nomeComponente)) {
    static int contador = 0;
    // Qt's registry of connections needs unique names: several copies of the
    // data module may live in one process (tests).
    nome_ += QLatin1Char('#') + QString::number(++contador);
}

Conexao::~Conexao() {
    fechar();
    banco_ = QSqlDatabase();
    if (QSqlDatabase::contains(nome_)) QSqlDatabase::removeDatabase(nome_);
}

bool Conexao::conectada() const { return banco_.isValid() && banco_.isOpen(); }

void Conexao::abrir() {
    fechar();
    const StringConexao s = StringConexao::ler(stringConexao_);
    motor_ = s.motor;
    dialeto_ = criarDialeto(motor_);
    descricao_ = s.descricao();
    banco_ = QSqlDatabase();
    if (QSqlDatabase::contains(nome_)) QSqlDatabase::removeDatabase(nome_);

    switch (motor_) {
    case Motor::SQLite: {
        banco_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome_);
        QString arquivo = s.servidor;
        if (arquivo.isEmpty()) throw ErroBanco(QStringLiteral("Arquivo do banco SQLite não informado."));
        if (QDir::isRelativePath(arquivo) && !pastaBase_.isEmpty()) arquivo = QDir(pastaBase_).filePath(arquivo);
        banco_.setDatabaseName(arquivo);
        banco_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(tempoLimite_ * 1000));
        break;
    }
    case Motor::PostgreSQL:
        banco_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome_);
        banco_.setHostName(s.servidor);
        if (s.porta > 0) banco_.setPort(s.porta);
        banco_.setDatabaseName(s.banco);
        banco_.setUserName(s.usuario);
        banco_.setPassword(s.senha);
        banco_.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(tempoLimite_));
        break;
    case Motor::SQLServer: {
        banco_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nome_);
        QString odbc = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD={%6};TDS_Version=7.4;ClientCharset=UTF-8")
                           .arg(s.driverOdbc, s.servidor, QString::number(s.porta > 0 ? s.porta : 1433), s.banco,
                                s.usuario, QString(s.senha).replace(QLatin1Char('}'), QStringLiteral("}}")));
        banco_.setDatabaseName(odbc);
        banco_.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(tempoLimite_));
        break;
    }
    }
    if (!banco_.open()) {
        // The driver's text only: the connection string (and its password) stays out.
        QString msg = banco_.lastError().text();
        banco_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome_);
        throw ErroBanco(msg.isEmpty() ? QStringLiteral("Falha ao conectar ao banco de dados.") : msg);
    }
    if (motor_ == Motor::SQLite) {
        executar(QStringLiteral("PRAGMA journal_mode=WAL"));
        executar(QStringLiteral("PRAGMA foreign_keys=ON"));
    } else if (motor_ == Motor::PostgreSQL) {
        executar(QStringLiteral("SET client_encoding TO 'UTF8'"));
    }
}

void Conexao::fechar() {
    if (banco_.isValid() && banco_.isOpen()) {
        if (emTransacao_) {
            try {
                executar(dialeto_->sqlRollback());
            } catch (...) {
            }
        }
        banco_.close();
    }
    emTransacao_ = false;
    savepoints_ = 0;
}

void Conexao::executar(const QString& sql) {
    if (!conectada()) throw ErroBanco(QStringLiteral("Conexão com o banco de dados fechada."));
    QSqlQuery q(banco_);
    if (!q.exec(sql)) throw ErroBanco(q.lastError().text());
}

void Conexao::iniciarTransacao() {
    if (emTransacao_) throw ErroBanco(QStringLiteral("Já existe uma transação aberta nesta conexão."));
    executar(dialeto_->sqlInicioTransacao());
    emTransacao_ = true;
    savepoints_ = 0;
}

void Conexao::confirmarTransacao() {
    if (!emTransacao_) throw ErroBanco(QStringLiteral("Nenhuma transação aberta nesta conexão."));
    executar(dialeto_->sqlCommit());
    emTransacao_ = false;
}

void Conexao::desfazerTransacao() {
    if (!emTransacao_) return;
    emTransacao_ = false;
    executar(dialeto_->sqlRollback());
}

QString Conexao::proximoSavepoint() { return QStringLiteral("kelv_sp%1").arg(++savepoints_); }

} // namespace db
