#include "platform/db/Conexao.h"
#include "platform/db/ContagemInstrucoes.h"
#include "platform/db/MensagemConexao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/PrazoDeResposta.h"

#include "platform/db/Query.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QSqlDriver>
#include <QSqlResult>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <libpq-fe.h>

#ifdef KELV_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace db {

bool alteraEsquema(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(CREATE|ALTER|DROP|TRUNCATE)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

bool nomeDeArquivoSqlite(const QString& nome) {
    const QString n = nome.trimmed();
    return !n.isEmpty() && n.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) != 0 &&
           !n.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && !n.startsWith(QLatin1Char(':'));
}

bool colunasSeguemOEsquema(const QString& sql) { return QString(sql).remove(QStringLiteral("(*)")).contains(u'*'); }

namespace {

// ODBC counts its time-outs in whole seconds: a part of one is one.
int segundosDoTempoDeComando(int milissegundos) { return std::max(1, (milissegundos + 999) / 1000); }

// Texts kept per connection; past this the whole set starts again (a program
// runs a few hundred distinct texts at most).
constexpr int LIMITE_DE_TEXTOS = 2048;

// Statements that may run again on a reopened connection: they change
// nothing, or nothing that a second run would repeat.
bool podeRepetir(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(SELECT|BEGIN|SET|SHOW|PRAGMA)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// The session's name on the server: the program and twelve random hex digits.
QString novoNomeDeSessao() {
    const quint64 n = QRandomGenerator::system()->generate64();
    return QStringLiteral("kelv-%1").arg(n & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'));
}

} // namespace

PGconn* conexaoPg(QSqlDatabase& banco) {
    if (!banco.isValid() || !banco.driver()) return nullptr;
    const QVariant h = banco.driver()->handle();
    const bool ehPg = h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0);
    return ehPg ? *static_cast<PGconn* const*>(h.constData()) : nullptr;
}

namespace {

std::shared_ptr<TextoSql> trabalharTexto(const QString& sql, const Dialeto* dialeto) {
    auto t = std::make_shared<TextoSql>();
    t->expandido = dialeto != nullptr;
    t->preparado = trocarParametrosPorPosicionais(dialeto ? dialeto->expandir(sql) : sql, t->nomes);
    t->chaves.reserve(t->nomes.size());
    for (const QString& nome : t->nomes) t->chaves << nome.toLower();
    t->alteraEsquema = alteraEsquema(t->preparado);
    return t;
}

} // namespace

Conexao::Conexao(QString nomeComponente) : nome_(std::move(nomeComponente)) {
    // Qt's registry of connections needs unique names: several copies of the
    // data module may live in one process (tests), and connections are opened
    // by worker threads too (the self-update, two tills in one test).
    static std::atomic<int> contador{0};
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
    // The engine may differ from the last one: its texts are worked out again.
    textos_.clear();
    const StringConexao s = StringConexao::ler(stringConexao_);
    motor_ = s.motor;
    // The session's name on the server (its application name), new at every
    // opening: with the process number it names this session and never a
    // later one that got the same number (see OperacaoUnica).
    const QString sessao = novoNomeDeSessao();
    dialeto_ = criarDialeto(motor_);
    descricao_ = s.descricao();
    banco_ = QSqlDatabase();
    if (QSqlDatabase::contains(nome_)) QSqlDatabase::removeDatabase(nome_);

    switch (motor_) {
    case Motor::SQLite: {
        banco_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome_);
        QString arquivo = s.servidor;
        if (arquivo.trimmed().isEmpty()) throw ErroBanco(QStringLiteral("Arquivo do banco SQLite não informado."));
        // The installation's data lives in a file: a database in memory (or
        // named by a URI) would vanish with the program, sales and all.
        if (!nomeDeArquivoSqlite(arquivo))
            throw ErroBanco(QStringLiteral("O banco SQLite \"%1\" não é um arquivo: informe o arquivo do banco de "
                                           "dados da instalação.")
                                .arg(arquivo));
        if (QDir::isRelativePath(arquivo) && !pastaBase_.isEmpty()) arquivo = QDir(pastaBase_).filePath(arquivo);
        if (QFileInfo(arquivo).isDir())
            throw ErroBanco(QStringLiteral("O banco SQLite \"%1\" é uma pasta, não um arquivo.").arg(arquivo));
        banco_.setDatabaseName(arquivo);
        banco_.setConnectOptions(opcoesDeConexao(motor_, tempoLimite_, tempoDeComando_));
        break;
    }
    case Motor::PostgreSQL:
        banco_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome_);
        banco_.setHostName(s.servidor);
        if (s.porta > 0) banco_.setPort(s.porta);
        banco_.setDatabaseName(s.banco);
        banco_.setUserName(s.usuario);
        banco_.setPassword(s.senha);
        banco_.setConnectOptions(opcoesDeConexao(motor_, tempoLimite_, tempoDeComando_) +
                                 QStringLiteral(";application_name=") + sessao);
        break;
    case Motor::SQLServer: {
        banco_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nome_);
        QString odbc = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD={%6};TDS_Version=7.4;ClientCharset=UTF-8;APP=%7")
                           .arg(s.driverOdbc, s.servidor, QString::number(s.porta > 0 ? s.porta : 1433), s.banco,
                                s.usuario, QString(s.senha).replace(QLatin1Char('}'), QStringLiteral("}}")), sessao);
        banco_.setDatabaseName(odbc);
        banco_.setConnectOptions(opcoesDeConexao(motor_, tempoLimite_, tempoDeComando_));
        break;
    }
    }
    bool abriu = false;
    bool semResposta = false;
    if (motor_ == Motor::PostgreSQL) {
        // The driver runs statements of its own inside the opening, past
        // connect_timeout and before the connection's own bound is armed
        // (libpq waits on them with no limit): the whole opening is bounded
        // as a connection and a statement are. One opening at a time in the
        // process, so that no other opening's socket is taken for this one's.
        static std::mutex aberturas;
        const std::lock_guard trava(aberturas);
        const std::shared_ptr<AberturaVigiada> vigia = AberturaVigiada::vigiar(
            s.servidor.toStdString(), s.porta > 0 ? s.porta : 5432, tempoLimite_ * 1000,
            tempoDeComando_ > 0 ? tempoDeComando_ : tempoLimite_ * 1000);
        abriu = banco_.open();
        vigia->encerrar();
        semResposta = vigia->cortada();
    } else {
        abriu = banco_.open();
    }
    if (!abriu || semResposta) {
        // The driver's text only: the connection string (and its password) stays out.
        // (Cut past its bound, the opening may even have "succeeded" on a
        // connection that answers nothing: its cause is the time-out.)
        const QString msg = semResposta ? QStringLiteral("timeout expired: the opening got no answer in time")
                                        : banco_.lastError().text();
        if (semResposta) banco_.close();
        banco_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome_);
        // The driver's own text (English, several lines) goes to the log,
        // with the password masked should a driver ever echo it; the
        // operator reads ours, whose cause comes from the text as it was.
        qWarning().noquote() << QStringLiteral("Conexão %1 com o banco de dados não abriu: %2")
                                    .arg(nome_, semSenha(msg, s.senha).simplified());
        throw ErroBanco(mensagemFalhaDeConexao(s, msg));
    }
    nativa_ = SessaoNativa::abrir(banco_, motor_);
    // A backend that cannot cancel its own statement is not waited on past
    // the command time-out either.
    if (nativa_ && tempoDeComando_ > 0) nativa_->vigiar(tempoDeComando_);
    if (motor_ == Motor::SQLite) {
        executar(QStringLiteral("PRAGMA journal_mode=WAL"));
        executar(QStringLiteral("PRAGMA foreign_keys=ON"));
    } else if (motor_ == Motor::PostgreSQL) {
        executar(QStringLiteral("SET client_encoding TO 'UTF8'"));
    }
    if (esperaPorBloqueio_ > 0) {
        const QString espera = dialeto_->sqlEsperaPorBloqueio(esperaPorBloqueio_);
        if (!espera.isEmpty()) executar(espera);
    }
    if (tempoDeComando_ > 0) {
        const QString limite = dialeto_->sqlTempoDeComando(tempoDeComando_);
        if (!limite.isEmpty()) executar(limite);
    }
    // Whether a look-up in doubt can end this session and know it ended.
    sessaoSemConfirmacao_ = verificarSessaoPropria(*this);
    deveEstarAberta_ = true;
}

QString mensagemBancoOcupado() {
    return QStringLiteral("O banco de dados está ocupado por outro caixa. Tente novamente.");
}

QString mensagemTempoEsgotado() { return QStringLiteral("O banco de dados não respondeu a tempo. Tente novamente."); }

ErroBanco ErroBanco::doMotor(Motor motor, const QSqlError& erro) {
    const bool bloqueio = esperaPorBloqueioEsgotada(motor, erro);
    const bool tempo = !bloqueio && tempoDeComandoEsgotado(motor, erro);
    if (!bloqueio && !tempo) {
        ErroBanco e(erro.text(), false);
        e.codigoDoMotor_ = erro.nativeErrorCode().trimmed();
        return e;
    }
    // The engine's words stay in the program's log for whoever looks into it.
    qWarning().noquote() << QStringLiteral("Banco de dados: %1 (%2)")
                                .arg(bloqueio ? QStringLiteral("espera por bloqueio esgotada")
                                              : QStringLiteral("tempo de comando esgotado"),
                                     erro.text().simplified());
    ErroBanco e(bloqueio ? mensagemBancoOcupado() : mensagemTempoEsgotado(), bloqueio);
    e.tempoEsgotado_ = tempo;
    e.codigoDoMotor_ = erro.nativeErrorCode().trimmed();
    return e;
}

bool tempoDeComandoEsgotado(Motor motor, const QSqlError& erro) {
    const QString codigo = erro.nativeErrorCode().trimmed();
    switch (motor) {
    case Motor::PostgreSQL:
        return codigo == u"57014";   // query_canceled: statement_timeout (nothing else here cancels)
    case Motor::SQLServer:
        // ODBC's "timeout expired" state, however the driver hands it over.
        return codigo.contains(QLatin1String("HYT00")) || codigo.contains(QLatin1String("HYT01")) ||
               erro.databaseText().contains(QLatin1String("HYT00"));
    case Motor::SQLite:
        return false;   // its only wait is the busy time-out, a lock wait
    }
    return false;
}

QString opcoesDeConexao(Motor motor, int tempoLimite, int tempoDeComando) {
    switch (motor) {
    case Motor::SQLite:
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(tempoLimite * 1000);
    case Motor::PostgreSQL:
        // A server that stops answering (powered off, cable pulled) is found
        // out after about a minute of silence instead of the system's two hours.
        return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
                              "keepalives_count=3")
            .arg(tempoLimite);
    case Motor::SQLServer: {
        QString opcoes = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(tempoLimite);
        // Requests on the connection other than the statements (those take
        // the query time-out each) are bounded alike.
        if (tempoDeComando > 0)
            opcoes += QStringLiteral(";SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(segundosDoTempoDeComando(tempoDeComando));
        return opcoes;
    }
    }
    return {};
}

bool esperaPorBloqueioEsgotada(Motor motor, const QSqlError& erro) {
    const QString codigo = erro.nativeErrorCode().trimmed();
    switch (motor) {
    case Motor::PostgreSQL:
        return codigo == u"55P03";   // lock_not_available
    case Motor::SQLServer:
        return codigo == u"1222";    // lock request time out period exceeded
    case Motor::SQLite: {
        bool ok = false;
        const int n = codigo.toInt(&ok);
        return ok && (n & 0xFF) == 5;   // SQLITE_BUSY and its extended codes
    }
    }
    return false;
}

void Conexao::fechar() {
    deveEstarAberta_ = false;
    if (banco_.isValid() && banco_.isOpen()) {
        if (emTransacao_) {
            try {
                executar(dialeto_->sqlRollback());
            } catch (...) {
            }
        }
        // Kept statements are let go while the session still exists, and
        // those a query still holds read as finished from now on.
        esquecerPreparadas();
        if (nativa_) nativa_->encerrar(!caiu_);
        banco_.close();
    }
    if (nativa_) nativa_->encerrar(false);
    nativa_.reset();
    esquecerPreparadas();
    emTransacao_ = false;
    savepoints_ = 0;
    esquemaMudouNaTransacao_ = false;
    caiu_ = false;
}

bool Conexao::notarFalha(const QSqlError& erro) {
    if (motor_ == Motor::SQLite) return false;
    if (caiu_) return true;
    if (cortadaPorTempo()) {
        caiu_ = true;
        quedaSemRegistro_ = true;
        causaDaQueda_ = QStringLiteral("o servidor não respondeu em %1 ms e a conexão foi cortada")
                            .arg(tempoDeComando_ + PrazoDeResposta::MARGEM_MS);
        qWarning().noquote() << QStringLiteral("Conexão %1 com o banco de dados perdida: %2 (%3)")
                                    .arg(nome_, causaDaQueda_, erro.text().simplified());
        return true;
    }
    // Errors the server sends about a statement carry their state; a lost
    // connection carries none, a connection-class state (08...) or, on
    // PostgreSQL, the shutdown and termination ones (57P0x).
    const QString estado = erro.nativeErrorCode();
    const bool suspeita = estado.isEmpty() || estado.startsWith(QLatin1String("08")) ||
                          (motor_ == Motor::PostgreSQL && estado.startsWith(QLatin1String("57P")));
    if (!suspeita) return false;
    if (banco_.isValid() && banco_.isOpen()) {
        QSqlQuery sonda(banco_);
        const PrazoDeResposta::Ronda ronda(prazoDeResposta());
        if (sonda.exec(QStringLiteral("SELECT 1"))) return false;
        // An aborted transaction refuses it, on a connection that answers.
        if (sonda.lastError().nativeErrorCode() == u"25P02") return false;
    }
    caiu_ = true;
    quedaSemRegistro_ = true;
    causaDaQueda_ = erro.text().trimmed();
    qWarning().noquote() << QStringLiteral("Conexão %1 com o banco de dados perdida: %2").arg(nome_, causaDaQueda_);
    return true;
}

bool Conexao::encontradaFechada() {
    if (caiu_) return true;
    if (!deveEstarAberta_ || conectada()) return false;
    // The driver gave the session up (the server ended it while it was idle,
    // or right after a reopening that landed while the server was going
    // down): a drop like any other, or the connection would stay closed.
    caiu_ = true;
    quedaSemRegistro_ = true;
    const QString erro = banco_.isValid() ? banco_.lastError().text().trimmed() : QString();
    causaDaQueda_ = erro.isEmpty() ? QStringLiteral("a conexão foi encontrada fechada") : erro;
    qWarning().noquote() << QStringLiteral("Conexão %1 com o banco de dados encontrada fechada: %2").arg(nome_, causaDaQueda_);
    return true;
}

void Conexao::lancarFechada() {
    if (encontradaFechada() && cortadaPorTempo()) throw ErroConexaoPerdida(mensagemTempoEsgotado(), true);
    if (encontradaFechada())
        throw ErroConexaoPerdida(
            (emTransacao_ ? QStringLiteral("A conexão com o banco de dados caiu e a transação em andamento foi perdida. ")
                          : QStringLiteral("A conexão com o banco de dados caiu. ")) +
            causaDaQueda_);
    throw ErroBanco(QStringLiteral("Conexão com o banco de dados fechada."));
}

ErroConexaoPerdida Conexao::erroDeQueda(const QSqlError& erro) const {
    if (cortadaPorTempo()) return ErroConexaoPerdida(mensagemTempoEsgotado(), true);
    return ErroConexaoPerdida(mensagemDeQueda(erro));
}

QString Conexao::mensagemDeQueda(const QSqlError& erro) const {
    return (emTransacao_ ? QStringLiteral("A conexão com o banco de dados caiu e a transação em andamento foi perdida. ")
                         : QStringLiteral("A conexão com o banco de dados caiu. ")) +
           erro.text().trimmed();
}

void Conexao::reabrirSeCaiu() {
    if (emTransacao_ || !encontradaFechada()) return;
    const QString causa = causaDaQueda_;
    // Attempts are spaced: one right after another (a caller retrying at
    // once) waits out the rest of the interval, never longer.
    if (ultimaTentativa_ >= 0 && intervaloReaberturas_ > 0) {
        const qint64 passou = QDeadlineTimer::current().deadline() - ultimaTentativa_;
        if (passou >= 0 && passou < intervaloReaberturas_) QThread::msleep(quint64(intervaloReaberturas_ - passou));
    }
    ultimaTentativa_ = QDeadlineTimer::current().deadline();
    try {
        abrir();
    } catch (const std::exception& e) {
        // Still down: found closed again at the next statement, and tried again.
        caiu_ = true;
        deveEstarAberta_ = true;
        causaDaQueda_ = causa;
        throw ErroConexaoPerdida(QStringLiteral("Não foi possível reabrir a conexão com o banco de dados. ") +
                                 mensagemDe(e));
    }
    qWarning().noquote() << QStringLiteral("Conexão %1 com o banco de dados reaberta após a queda: %2").arg(nome_, causa);
    // One line per outage: until the line is written (a reopening that did
    // not last, or whose own line failed) the next reopening writes it. The
    // reopening stands; a failure of its line is told in the program's log.
    if (aoReabrir_ && quedaSemRegistro_) {
        try {
            if (motor_ == Motor::PostgreSQL) {
                // The line's commit does not wait for the server to flush its
                // log: a backend stopped while holding the log's lock (a
                // frozen COMMIT) never holds the statement that reopened.
                Transacao linha(*this);
                executar(QStringLiteral("SET LOCAL synchronous_commit TO off"));
                aoReabrir_(causa);
                linha.confirmar();
            } else {
                aoReabrir_(causa);
            }
            quedaSemRegistro_ = false;
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("Conexão %1 reaberta, mas o registro da reabertura falhou: %2")
                                        .arg(nome_, mensagemDe(e));
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Conexão %1 reaberta, mas o registro da reabertura falhou.")
                                        .arg(nome_);
        }
    } else {
        quedaSemRegistro_ = false;
    }
}

bool Conexao::executarComPrazo(QSqlQuery& q, const QString& sql) {
    if (motor_ == Motor::PostgreSQL) contarViagemAoServidor();
    const PrazoDeResposta::Ronda ronda(prazoDeResposta());
    return q.exec(sql);
}

void Conexao::executar(const QString& sql) {
    contarInstrucaoEnviada();
    if (!emTransacao_) reabrirSeCaiu();
    if (!conectada()) lancarFechada();
    if (nativa_ && nativa_->temPendentes()) {
        // The writes sent without waiting are answered in this round trip,
        // the statement (a COMMIT, say) after them.
        QSqlError erro;
        bool rodou = false;
        const bool desfazer = sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
        if (nativa_->descarregar(sql.toUtf8(), erro, rodou)) {
            if (alteraEsquema(sql)) notarMudancaDeEsquema();
            else if (desfazer && esquemaMudouNaTransacao_) esquecerPreparadas();
            return;
        }
        // A ROLLBACK the failure before it left unrun is run below, on a
        // connection that still answers.
        const bool desfazerAbaixo = desfazer && !rodou && !notarFalha(erro);
        if (!desfazerAbaixo) lancarFalha(erro);
    }
    QSqlQuery q(banco_);
    if (!executarComPrazo(q, sql)) {
        const QSqlError erro = q.lastError();
        if (!notarFalha(erro)) throw ErroBanco::doMotor(motor_, erro);
        if (emTransacao_ || !podeRepetir(sql) || cortadaPorTempo()) throw erroDeQueda(erro);
        reabrirSeCaiu();
        q = QSqlQuery(banco_);
        if (!executarComPrazo(q, sql)) {
            const QSqlError deNovo = q.lastError();
            if (notarFalha(deNovo)) throw erroDeQueda(deNovo);
            throw ErroBanco::doMotor(motor_, deNovo);
        }
    }
    if (alteraEsquema(sql)) {
        notarMudancaDeEsquema();
    } else if (esquemaMudouNaTransacao_ && sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)) {
        // The schema change is undone (to a savepoint or wholly): kept
        // statements prepared since may expect the undone shape.
        esquecerPreparadas();
    }
}

void Conexao::aguardarEscritas() {
    if (!nativa_ || !nativa_->temPendentes()) return;
    QSqlError erro;
    bool rodou = false;
    if (!nativa_->descarregar({}, erro, rodou)) lancarFalha(erro);
}

void Conexao::copiarSemRegistro(const QString& tabela, const QList<QStringList>& linhas) {
    if (motor_ != Motor::PostgreSQL || !emTransacao_)
        throw ErroBanco(QStringLiteral("A cópia de linhas exige o PostgreSQL e uma transação aberta."));
    if (!conectada()) throw ErroBanco(QStringLiteral("Conexão com o banco de dados fechada."));
    aguardarEscritas();
    PGconn* pg = conexaoPg(banco_);
    if (!pg) throw ErroBanco(QStringLiteral("Conexão com o banco de dados fechada."));
    const auto falha = [&](PGresult* r) {
        const QString texto = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
        const QString estado = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        if (r) PQclear(r);
        // What follows a failed COPY finds its error (a lost connection too).
        const QSqlError erro(QStringLiteral("QPSQL: Unable to copy"), texto, QSqlError::StatementError, estado);
        if (notarFalha(erro)) throw erroDeQueda(erro);
        throw ErroBanco::doMotor(motor_, erro);
    };
    const PrazoDeResposta::Ronda ronda(prazoDeResposta());
    PGresult* r = PQexec(pg, (QStringLiteral("COPY ") + tabela + QStringLiteral(" FROM STDIN")).toUtf8().constData());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) falha(r);
    PQclear(r);
    // The text format: a row per line, its values by tabs, "\" escapes.
    QByteArray dados;
    for (const QStringList& linha : linhas) {
        QStringList valores;
        for (QString v : linha)
            valores << v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                           .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                           .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                           .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        dados += valores.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    const bool enviado = PQputCopyData(pg, dados.constData(), static_cast<int>(dados.size())) == 1;
    if (PQputCopyEnd(pg, enviado ? nullptr : "cancelada") != 1) falha(nullptr);
    r = PQgetResult(pg);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    // Up to the end of the command's answers.
    if (ok) PQclear(r);
    while (PGresult* resto = PQgetResult(pg)) PQclear(resto);
    if (!ok || !enviado) falha(ok ? nullptr : r);
}

void Conexao::lancarFalha(const QSqlError& erro) {
    if (notarFalha(erro)) throw erroDeQueda(erro);
    throw ErroBanco::doMotor(motor_, erro);
}

void Conexao::iniciarTransacao() { abrirTransacao(false); }

void Conexao::iniciarTransacaoSemEsperar() { abrirTransacao(true); }

void Conexao::abrirTransacao(bool semEsperar) {
    if (emTransacao_) throw ErroBanco(QStringLiteral("Já existe uma transação aberta nesta conexão."));
    const QString inicio = dialeto_->sqlInicioTransacao();
    bool enfileirado = false;
    if (semEsperar) {
        reabrirSeCaiu();
        if (!conectada()) lancarFechada();
        enfileirado = nativa_ && nativa_->enfileirarTexto(inicio.toUtf8());
    }
    if (enfileirado)
        contarInstrucaoEnviada();
    else
        executar(inicio);
    emTransacao_ = true;
    savepoints_ = 0;
    esquemaMudouNaTransacao_ = false;
}

void Conexao::confirmarTransacao() {
    if (!emTransacao_) throw ErroBanco(QStringLiteral("Nenhuma transação aberta nesta conexão."));
    try {
        try {
            executar(dialeto_->sqlCommit());
        } catch (const ErroConexaoPerdida& e) {
            // The COMMIT may have reached the server before the connection
            // went (or was cut for the time-out): nobody here can tell whether
            // it was stored, so it is neither told as lost nor to be tried
            // again (a caller that must know looks it up).
            if (e.tempoEsgotado())
                throw ErroConexaoPerdida(QStringLiteral("O banco de dados não respondeu a tempo à confirmação da "
                                                        "transação, e não é possível saber se ela foi gravada. "
                                                        "Confira antes de repetir."),
                                         true);
            throw ErroConexaoPerdida(
                QStringLiteral("A conexão com o banco de dados caiu durante a confirmação da transação, e não é "
                               "possível saber se ela foi gravada. Confira antes de repetir. ") +
                causaDaQueda_);
        }
    } catch (...) {
        // The transaction is over either way (whether it was committed is
        // for the caller to find out); one a live engine kept open (SQLite
        // after a busy COMMIT) is rolled back.
        emTransacao_ = false;
        esquemaMudouNaTransacao_ = false;
        if (!caiu_ && conectada()) {
            QSqlQuery q(banco_);
            q.exec(dialeto_->sqlRollback());
        }
        throw;
    }
    emTransacao_ = false;
    esquemaMudouNaTransacao_ = false;
}

void Conexao::desfazerTransacao() {
    if (!emTransacao_) return;
    emTransacao_ = false;
    esquemaMudouNaTransacao_ = false;
    // A lost connection took its transaction with it.
    if (caiu_) return;
    executar(dialeto_->sqlRollback());
}

// --- kept prepared statements ---------------------------------------------------

void Conexao::definirLimiteDePreparadas(int limite) {
    limitePreparadas_ = std::max(0, limite);
    while (preparadasGuardadas() > limitePreparadas_ && descartarMenosUsada()) {
    }
}

int Conexao::limiteEfetivo() const {
    // The ODBC driver is not exercised here: SQL Server keeps preparing each time.
    return motor_ == Motor::SQLServer ? 0 : limitePreparadas_;
}

void Conexao::esquecerPreparadas() {
    ++geracao_;
    preparadas_.clear();
}

void Conexao::notarMudancaDeEsquema() {
    esquecerPreparadas();
    if (emTransacao_) esquemaMudouNaTransacao_ = true;
}

bool Conexao::descartarMenosUsada() {
    auto menos = preparadas_.end();
    for (auto it = preparadas_.begin(); it != preparadas_.end(); ++it)
        if (!(*it)->emUso && (menos == preparadas_.end() || (*it)->ultimoUso < (*menos)->ultimoUso)) menos = it;
    if (menos == preparadas_.end()) return false;
    preparadas_.erase(menos);
    return true;
}

std::shared_ptr<Preparada> Conexao::tomarPreparada(const QString& sql, bool guardar) {
    // A reopening that fails is told as it is.
    if (!emTransacao_) reabrirSeCaiu();
    try {
        return tomarPreparadaUmaVez(sql, guardar);
    } catch (const ErroConexaoPerdida& e) {
        // Preparing changes nothing: on a reopened connection it is tried
        // once more (not after a server that did not answer in time).
        // (PostgreSQL's driver may already call the lost connection closed:
        // the reopening below opens it again.)
        if (emTransacao_ || e.tempoEsgotado()) throw;
    }
    return tomarPreparadaUmaVez(sql, guardar);
}

std::shared_ptr<Preparada> Conexao::tomarPreparadaUmaVez(const QString& sql, bool guardar) {
    if (!emTransacao_) reabrirSeCaiu();
    if (!conectada()) lancarFechada();
    ++relogio_;
    const auto [inicio, fim] = preparadas_.equal_range(sql);
    for (auto it = inicio; it != fim; ++it) {
        const std::shared_ptr<Preparada>& p = *it;
        if (p->emUso) continue;
        p->emUso = true;
        p->reutilizada = true;
        p->ultimoUso = relogio_;
        return p;
    }
    const bool seguemOEsquema = motor_ == Motor::SQLite && colunasSeguemOEsquema(sql);
    if (seguemOEsquema) {
        // After another connection changed the schema, SQLite would prepare
        // this text on the schema it knew and prepare it again at its first
        // step with more columns, which Qt's driver does not survive. Reading
        // the schema table first brings the schema up to date.
        QSqlQuery ler(banco_);
        ler.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
    }
    auto p = std::make_shared<Preparada>();
    ++preparacoes_;
    QSqlError erro;
    bool preparada = false;
    if (nativa_) {
        p->nativa = nativa_->preparar(sql, erro);
        preparada = p->nativa != nullptr;
    } else {
        p->q = QSqlQuery(banco_);
        p->q.setForwardOnly(true);
        if (motor_ == Motor::PostgreSQL) p->q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        preparada = p->q.prepare(sql);
        if (!preparada) erro = p->q.lastError();
    }
    if (!preparada) {
        p.reset();
        // The answer of a write sent without waiting arrives here too (a
        // lock wait that ran out on a product row, say).
        if (notarFalha(erro)) throw erroDeQueda(erro);
        throw ErroBanco::doMotor(motor_, erro);
    }
    if (!nativa_) limitarTempoOdbc(p->q);
    p->sql = sql;
    p->geracao = geracao_;
    p->ultimoUso = relogio_;
    p->emUso = true;
    const int limite = limiteEfetivo();
    if (seguemOEsquema) guardar = false;
    if (guardar && limite > 0 && (preparadasGuardadas() < limite || descartarMenosUsada())) preparadas_.insert(sql, p);
    return p;
}

void Conexao::devolverPreparada(const std::shared_ptr<Preparada>& p, bool sadia) {
    if (!p) return;
    p->emUso = false;
    if (sadia && p->geracao == geracao_ && conectada()) {
        // Ends its result (SQLite resets the statement, freeing its read lock).
        if (p->nativa)
            p->nativa->terminar();
        else
            p->q.finish();
        return;
    }
    // Failed, or prepared before a close or a schema change: not reused.
    preparadas_.remove(p->sql, p);
}

std::shared_ptr<const TextoSql> Conexao::textoSql(const QString& sql) {
    if (!conectada()) return trabalharTexto(sql, nullptr);
    if (auto it = textos_.constFind(sql); it != textos_.constEnd()) return *it;
    std::shared_ptr<const TextoSql> t = trabalharTexto(sql, dialeto_.get());
    if (textos_.size() >= LIMITE_DE_TEXTOS) textos_.clear();
    textos_.insert(sql, t);
    return t;
}

void Preparada::lerColunas() {
    const int n = nativa ? nativa->colunas() : q.record().count();
    if (n == colunas.size()) return;
    colunas.clear();
    indicePorNome.clear();
    if (nativa) {
        for (int i = 0; i < n; ++i) colunas << nativa->nomeDaColuna(i);
    } else {
        const QSqlRecord r = q.record();
        for (int i = 0; i < n; ++i) colunas << r.fieldName(i);
    }
}

int Preparada::indiceDaColuna(const QString& nome) {
    if (auto it = indicePorNome.constFind(nome); it != indicePorNome.constEnd()) return *it;
    for (int i = 0; i < colunas.size(); ++i) {
        if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) {
            indicePorNome.insert(nome, i);
            return i;
        }
    }
    return -1;
}

void Conexao::limitarTempoOdbc(QSqlQuery& q) const {
    if (motor_ != Motor::SQLServer || tempoDeComando_ <= 0 || !q.result()) return;
#ifdef KELV_ODBC
    // Qt's ODBC driver hands its statement handle over; the time-out is an
    // attribute of the statement, kept from its preparation to its runs.
    const QVariant h = q.result()->handle();
    if (!h.isValid() || h.metaType() != QMetaType::fromType<void*>()) return;
    SQLHANDLE declaracao = *static_cast<SQLHANDLE const*>(h.constData());
    if (!declaracao) return;
    const auto segundos = static_cast<SQLULEN>(segundosDoTempoDeComando(tempoDeComando_));
    SQLSetStmtAttr(declaracao, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(segundos), 0);
#endif
}

QString Conexao::proximoSavepoint() { return QStringLiteral("kelv_sp%1").arg(++savepoints_); }

} // namespace db
