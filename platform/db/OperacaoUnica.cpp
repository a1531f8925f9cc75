#include "platform/db/OperacaoUnica.h"

#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"

#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <optional>

#include <libpq-fe.h>

namespace db {

// libpq's handle of a PostgreSQL connection Qt opened (null: none); Conexao.cpp.
PGconn* conexaoPg(QSqlDatabase& banco);

namespace {

// Beyond the command time-out, what a retry may take: the cut of a server
// that did not answer (half a second past the time-out) and the look-up.
constexpr int MARGEM_MS = 3000;
// Without a command time-out the look-up is bounded all the same.
constexpr int SEM_TEMPO_DE_COMANDO_MS = 30000;
// The look-up never gets less than this, however late it starts (the store
// used the retry's time up to a cut).
constexpr int MINIMO_DA_CONSULTA_MS = 1500;
// Between two readings of the server's list of sessions.
constexpr int PAUSA_MS = 50;
// A statement the old session still runs is let finish until this much of
// the look-up's time is left; then the session is ended all the same.
constexpr int RESERVA_PARA_ENCERRAR_MS = 1000;

} // namespace

QString Operacao::texto() const {
    if (vazia()) return {};
    return chave + QLatin1Char(';') + QString::number(processo) + QLatin1Char(';') + sessao;
}

Operacao Operacao::lida(const QString& texto) {
    Operacao op;
    const QStringList partes = texto.trimmed().split(QLatin1Char(';'));
    if (partes.size() != 3 || partes[0].isEmpty()) return op;
    bool ok = false;
    const qint64 processo = partes[1].toLongLong(&ok);
    if (!ok) return op;
    op.chave = partes[0];
    op.processo = processo;
    op.sessao = partes[2];
    return op;
}

Operacao novaOperacao(const QString& tipo, int caixa, const QString& referencia) {
    Operacao op;
    op.tipo = tipo;
    op.caixa = caixa;
    op.referencia = referencia;
    // 40 characters at most: till (up to 5 digits), the moment in ms (13), 64 random bits (16).
    op.chave = QStringLiteral("%1-%2-%3")
                   .arg(caixa)
                   .arg(QDateTime::currentMSecsSinceEpoch())
                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    return op;
}

namespace {

const QString& sqlDaChave() {
    static const QString sql =
        QStringLiteral("Insert Into OperacaoCaixa (cdOperacao, dsTipo, dsReferencia, cdCaixa, dtOperacao) "
                       "Values (:CHAVE, :TIPO, :REFERENCIA, :CAIXA, :DATA)");
    return sql;
}

} // namespace

void prepararOperacao(Conexao& conexao) {
    Query q(conexao);
    q.setSQL(sqlDaChave());
    conexao.devolverPreparada(conexao.tomarPreparada(q.sqlPreparado()), true);
}

namespace {

// The backend number and application name libpq gives for the connection.
bool sessaoDoLibpq(Conexao& conexao, qint64& processo, QString& sessao) {
    PGconn* pg = conexaoPg(conexao.banco());
    if (!pg) return false;
    processo = PQbackendPID(pg);
    sessao = QString::fromUtf8(PQparameterStatus(pg, "application_name"));
    return true;
}

} // namespace

QString motivoSemConfirmacao(Motor motor, const TSessaoVerificada& v) {
    switch (motor) {
    case Motor::PostgreSQL:
        if (!v.listada)
            return QStringLiteral("o servidor não lista a sessão deste caixa pelo seu número e nome (um "
                                  "intermediário de conexões entre o caixa e o servidor?)");
        break;
    case Motor::SQLServer: {
        QStringList faltam;
        if (!v.veSessoes) faltam << QStringLiteral("VIEW SERVER STATE");
        if (!v.encerra) faltam << QStringLiteral("ALTER ANY CONNECTION");
        if (!faltam.isEmpty())
            return QStringLiteral("o usuário do banco de dados não tem a permissão %1 para ver e encerrar a sessão "
                                  "antiga deste caixa")
                .arg(faltam.join(QStringLiteral(" nem ")));
        break;
    }
    case Motor::SQLite:
        break;
    }
    return {};
}

QString sqlVerificacaoSessao(Motor motor) {
    switch (motor) {
    case Motor::PostgreSQL:
        return QStringLiteral("Select count(*) From pg_stat_activity Where pid = :PROCESSO and application_name = "
                              ":SESSAO");
    case Motor::SQLServer:
        return QStringLiteral("Select HAS_PERMS_BY_NAME(null, null, 'VIEW SERVER STATE'), "
                              "HAS_PERMS_BY_NAME(null, null, 'ALTER ANY CONNECTION')");
    case Motor::SQLite:
        break;
    }
    return {};
}

QString verificarSessaoPropria(Conexao& conexao) {
    const Motor motor = conexao.motor();
    const QString sql = sqlVerificacaoSessao(motor);
    if (sql.isEmpty()) return {};
    TSessaoVerificada v;
    try {
        Query q(conexao);
        q.setSQL(sql);
        if (motor == Motor::PostgreSQL) {
            qint64 processo = 0;
            QString sessao;
            if (!sessaoDoLibpq(conexao, processo, sessao))
                return QStringLiteral("a sessão deste caixa no servidor não é conhecida");
            q.param(QStringLiteral("PROCESSO"), processo);
            q.param(QStringLiteral("SESSAO"), sessao);
        }
        q.open();
        if (motor == Motor::PostgreSQL) {
            v.listada = !q.eof() && q.campo(0).asInteger() > 0;
        } else {
            v.veSessoes = !q.eof() && !q.campo(0).isNull() && q.campo(0).asInteger() == 1;
            v.encerra = !q.eof() && !q.campo(1).isNull() && q.campo(1).asInteger() == 1;
        }
        q.close();
    } catch (const std::exception& e) {
        return QStringLiteral("a sessão deste caixa no servidor não pôde ser verificada (%1)").arg(mensagemDe(e));
    }
    const QString motivo = motivoSemConfirmacao(motor, v);
    if (!motivo.isEmpty())
        qWarning().noquote() << QStringLiteral("Conexão %1: uma gravação em dúvida não poderá ser confirmada: %2")
                                    .arg(conexao.nome(), motivo);
    return motivo;
}

bool sessaoSemViagem(Conexao& conexao, Operacao& op) {
    // PostgreSQL's libpq knows its backend's number and the application name
    // the server reported at the start-up.
    op.processo = 0;
    op.sessao.clear();
    if (conexao.motor() == Motor::SQLServer) return false;
    if (conexao.motor() == Motor::PostgreSQL) sessaoDoLibpq(conexao, op.processo, op.sessao);
    // A session the server does not list as this till's cannot be ended by
    // the look-up: none is recorded, and the look-up stays in doubt.
    if (!conexao.sessaoSemConfirmacao().isEmpty()) op.processo = SESSAO_SEM_CONFIRMACAO;
    return true;
}

void registrarOperacao(Conexao& conexao, Operacao& op) {
    if (op.vazia()) throw ErroBanco(QStringLiteral("A operação não tem chave."));
    if (!conexao.emTransacao()) throw ErroBanco(QStringLiteral("A operação é registrada dentro da sua transação."));
    // The session it runs on; SQL Server is asked.
    if (!sessaoSemViagem(conexao, op)) {
        Query s(conexao);
        s.setSQL(QStringLiteral("Select @@SPID, APP_NAME()"));
        s.open();
        if (!s.eof()) {
            op.processo = s.campo(0).asLargeInt();
            op.sessao = s.campo(1).asString();
        }
        // Without the rights to see and end it, the look-up could not tell.
        if (!conexao.sessaoSemConfirmacao().isEmpty()) op.processo = SESSAO_SEM_CONFIRMACAO;
    }
    Query q(conexao);
    q.setSQL(sqlDaChave());
    q.param(QStringLiteral("CHAVE"), op.chave);
    q.param(QStringLiteral("TIPO"), op.tipo);
    if (op.referencia.isEmpty())
        q.paramNulo(QStringLiteral("REFERENCIA"));
    else
        q.param(QStringLiteral("REFERENCIA"), op.referencia);
    q.param(QStringLiteral("CAIXA"), op.caixa);
    q.param(QStringLiteral("DATA"), QDateTime::currentDateTime());
    q.enfileirar();
}

bool operacaoJaGravada(const std::exception& e) {
    const auto* erro = dynamic_cast<const ErroBanco*>(&e);
    if (!erro || dynamic_cast<const ErroConexaoPerdida*>(&e)) return false;
    // Only the key taken, told apart from every other failure of the key's
    // row that names its table (the table absent, as on a database another
    // program made; no right to it; a rule of the table broken), which
    // stored nothing. Each engine's words for it, whatever language the
    // server speaks: SQLite names the key's column (its texts are never
    // translated); PostgreSQL and SQL Server name the key's constraint, and
    // PostgreSQL's code tells a unique violation from a wait on that key's
    // index that failed (a deadlock names the index too).
    const QString texto = erro->mensagem().toLower();
    if (texto.contains(QLatin1String("unique constraint failed: operacaocaixa.cdoperacao"))) return true;
    if (!texto.contains(QLatin1String("pk_operacaocaixa"))) return false;
    // A SQLSTATE (five characters) is an integrity violation's: 23505 on
    // PostgreSQL, 23000 through SQL Server's ODBC driver.
    const QString& codigo = erro->codigoDoMotor();
    return codigo.size() != 5 || codigo.startsWith(QLatin1String("23"));
}

int margemDaConsulta() { return MARGEM_MS; }

QDeadlineTimer prazoDaConsulta(const Conexao& conexao) {
    const int tempo = conexao.tempoDeComando() > 0 ? conexao.tempoDeComando() : SEM_TEMPO_DE_COMANDO_MS;
    return QDeadlineTimer(tempo + MARGEM_MS);
}

namespace {
const QString ANULADA = QStringLiteral("ANULADA");
} // namespace

QString condicaoDaChaveGravada() {
    return QStringLiteral("cdOperacao = :CHAVE and dsTipo <> '") + ANULADA + QLatin1Char('\'');
}

TextosDaConsulta textosDaConsulta(Motor motor, qint64 processo) {
    const QString chave = QStringLiteral("Select count(*) From OperacaoCaixa Where ") + condicaoDaChaveGravada();
    switch (motor) {
    case Motor::PostgreSQL:
        return {QStringLiteral("Select pg_terminate_backend(pid) From pg_stat_activity Where pid = :PROCESSO and "
                               "application_name = :SESSAO"),
                QStringLiteral("Select case when state = 'active' then 1 else 0 end From pg_stat_activity Where "
                               "pid = :PROCESSO and application_name = :SESSAO"),
                chave};
    case Motor::SQLServer:
        // KILL takes no parameter: the number is the server's own, never
        // input. It goes in one batch with the check that the number is
        // still this till's session (its program name), so that no other
        // session that took the number in between is ended.
        return {QStringLiteral("IF EXISTS (Select 1 From sys.dm_exec_sessions Where session_id = %1 and program_name "
                               "= :SESSAO) KILL %1")
                    .arg(processo),
                QStringLiteral("Select case when status = 'running' then 1 else 0 end From sys.dm_exec_sessions "
                               "Where session_id = :PROCESSO and program_name = :SESSAO"),
                chave};
    case Motor::SQLite:
        break;
    }
    return {QString(), QString(), chave};
}

namespace {

// Runs a look-up statement with the operation's values; the first column of
// its first row (nullopt: no row).
std::optional<int> ler(Conexao& c, const QString& sql, const Operacao& op) {
    Query q(c);
    q.setSQL(sql);
    if (sql.contains(QLatin1String(":PROCESSO"))) q.param(QStringLiteral("PROCESSO"), op.processo);
    if (sql.contains(QLatin1String(":SESSAO"))) q.param(QStringLiteral("SESSAO"), op.sessao);
    if (sql.contains(QLatin1String(":CHAVE"))) q.param(QStringLiteral("CHAVE"), op.chave);
    q.open();
    std::optional<int> valor;
    if (!q.eof()) valor = q.campo(0).asInteger();
    q.close();
    return valor;
}

} // namespace

namespace {

// A look-up that cannot tell: logged, and the reason handed back.
SituacaoOperacao operacaoEmDuvida(const QString& porque, QString* motivo) {
    qWarning().noquote() << QStringLiteral("Operação ainda em dúvida: %1").arg(porque);
    if (motivo) *motivo = porque;
    return SituacaoOperacao::EmDuvida;
}

// The look-up's own connection, opened from `modelo`'s settings, every wait
// of it within `limite`.
void abrirConexaoDaConsulta(Conexao& c, Conexao& modelo, const QDeadlineTimer& limite) {
    const int resta = static_cast<int>(std::max<qint64>(limite.remainingTime(), 1));
    StringConexao s = StringConexao::ler(modelo.stringConexao());
    // SQLite: the file the connection opened (a relative name was taken from its folder).
    if (s.motor == Motor::SQLite && modelo.banco().isValid() && !modelo.banco().databaseName().isEmpty())
        s.servidor = modelo.banco().databaseName();
    c.definirStringConexao(s.texto());
    c.definirTempoLimite(std::max(1, std::min(10, resta / 1000)));
    c.definirTempoDeComando(resta);
    c.definirEsperaPorBloqueio(resta);
    c.abrir();
}

} // namespace

SituacaoOperacao anularOperacaoEmDuvida(Conexao& modelo, const Operacao& op, QDeadlineTimer prazo, QString* motivo) {
    const auto emDuvida = [motivo](const QString& porque) { return operacaoEmDuvida(porque, motivo); };
    if (op.vazia()) return emDuvida(QStringLiteral("a operação não tem chave"));
    const QDeadlineTimer limite(static_cast<int>(std::max<qint64>(prazo.remainingTime(), MINIMO_DA_CONSULTA_MS)));
    Conexao c(modelo.nome() + QStringLiteral("-anulacao"));
    try {
        abrirConexaoDaConsulta(c, modelo, limite);
        try {
            Transacao t(c);
            Query q(c);
            q.setSQL(QStringLiteral("Insert Into OperacaoCaixa (cdOperacao, dsTipo, dsReferencia, cdCaixa, dtOperacao, "
                                    "dtConcluida) Values (:CHAVE, :TIPO, :REFERENCIA, :CAIXA, :DATA, :DATA)"));
            q.param(QStringLiteral("CHAVE"), op.chave);
            q.param(QStringLiteral("TIPO"), ANULADA);
            q.param(QStringLiteral("REFERENCIA"), op.tipo.left(40));
            q.param(QStringLiteral("CAIXA"), op.caixa);
            q.param(QStringLiteral("DATA"), QDateTime::currentDateTime());
            q.execSQL();
            t.confirmar();
            return SituacaoOperacao::NaoGravada;
        } catch (const ErroConexaoPerdida&) {
            throw;
        } catch (const std::exception& e) {
            if (!operacaoJaGravada(e)) throw;
        }
        // The key is there: the write's own row, or this claim's from an
        // earlier look-up whose answer was lost.
        Query q(c);
        q.setSQL(QStringLiteral("Select count(*) From OperacaoCaixa Where ") + condicaoDaChaveGravada());
        q.param(QStringLiteral("CHAVE"), op.chave);
        q.open();
        return q.campo(0).asInteger() > 0 ? SituacaoOperacao::Gravada : SituacaoOperacao::NaoGravada;
    } catch (const std::exception& e) {
        return emDuvida(mensagemDe(e));
    }
}

SituacaoOperacao consultarOperacao(Conexao& modelo, const Operacao& op, QDeadlineTimer prazo, QString* motivo) {
    const auto emDuvida = [motivo](const QString& porque) { return operacaoEmDuvida(porque, motivo); };
    if (op.vazia()) return emDuvida(QStringLiteral("a operação não tem chave"));
    // The session it ran on could not be ended by this till (checked when
    // its connection opened): the key read now could still be written later.
    if (op.processo == SESSAO_SEM_CONFIRMACAO)
        return emDuvida(QStringLiteral("a sessão do servidor em que a gravação correu não pode ser encerrada por este "
                                       "caixa, então não se pode saber se ela ainda vai gravar"));
    const QDeadlineTimer limite(static_cast<int>(std::max<qint64>(prazo.remainingTime(), MINIMO_DA_CONSULTA_MS)));

    Conexao c(modelo.nome() + QStringLiteral("-consulta"));
    try {
        abrirConexaoDaConsulta(c, modelo, limite);
        const TextosDaConsulta t = textosDaConsulta(c.motor(), op.processo);
        if (!t.encerrar.isEmpty() && op.processo > 0) {
            // The old session first: once the server no longer lists it, it
            // can no longer commit, and the key tells for good. A statement
            // it is still running (a slow COMMIT) is let finish while time
            // allows; then, or at once when it runs nothing, it is ended.
            bool encerrada = false;
            while (const std::optional<int> ativa = ler(c, t.listada, op)) {
                if (!encerrada && (*ativa == 0 || limite.remainingTime() < RESERVA_PARA_ENCERRAR_MS)) {
                    if (c.motor() == Motor::SQLServer) {
                        Query k(c);
                        k.setSQL(t.encerrar);
                        k.param(QStringLiteral("SESSAO"), op.sessao);
                        k.execSQL();
                    } else {
                        ler(c, t.encerrar, op);
                    }
                    encerrada = true;
                }
                if (limite.hasExpired())
                    return emDuvida(QStringLiteral("a sessão %1 do servidor não terminou").arg(op.processo));
                QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(limite.remainingTime(), 1, PAUSA_MS)));
            }
        }
        return ler(c, t.chave, op).value_or(0) > 0 ? SituacaoOperacao::Gravada : SituacaoOperacao::NaoGravada;
    } catch (const std::exception& e) {
        return emDuvida(mensagemDe(e));
    }
}

bool concluirOperacao(Conexao& conexao, const Operacao& op, const std::function<void()>& passos) {
    Transacao t(conexao);
    Query q(conexao);
    q.setSQL(QStringLiteral("Update OperacaoCaixa Set dtConcluida = :DATA Where cdOperacao = :CHAVE and "
                            "dtConcluida is null"));
    q.param(QStringLiteral("DATA"), QDateTime::currentDateTime());
    q.param(QStringLiteral("CHAVE"), op.chave);
    if (q.execSQL() == 0) return false;
    if (passos) passos();
    t.confirmar();
    return true;
}

} // namespace db
