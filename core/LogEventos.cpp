/*
 * Inserts rows into the event log, either at once or from one deferred entry kept in memory.
 * SalvarLogEventos is the common path: it fills logEvento or runs the insert, and
 * gravarEventoAdiado sends the held entry back through it. The SQL and its binding stand apart
 * from the class, so a caller with its own query writes the same row. The expected order is a
 * deferred call, gravarEventoAdiado once the sale has its number, then descartarEventoAdiado,
 * since writing does not clear the entry.
 */
#include "core/LogEventos.h"

#include "core/LinhaDoLog.h"
#include "core/TurnoAberto.h"

#include "platform/db/Query.h"

#include "platform/Excecao.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

TRegistroDeEventos::TRegistroDeEventos(db::Conexao& conexao, DescontoAtual descontoAtual)
    : conexao_(conexao), descontoAtual_(std::move(descontoAtual)) {}

Currency TRegistroDeEventos::descontoAtual() const { return descontoAtual_ ? descontoAtual_() : Currency(); }

QString sqlLinhaDoLog() {
    return QStringLiteral(
        "INSERT INTO LogEventos(dtEvento,hrEvento,dsEvento,dsLancamento,dsDocumento,vlValor,cdUsuario,cdOpcao) "
        "VALUES (:dtEvento,:hrEvento,:dsEvento,:dsLancamento,:dsDocumento,:vlValor,:cdUsuario,:cdOpcao)");
}

void vincularLinhaDoLog(db::Query& q, const TLinhaDoLog& l) {
    q.setSQL(sqlLinhaDoLog());
    // The restored NF-e date is read as dd/mm/yyyy and bound as a date.
    const QDate restaurada = QDate::fromString(l.dataXmlRestaurado.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // A valid restored date wins over dtEvento; "31/02/2024" or an empty text is not valid and
    // leaves the event's own day in place.
    if (restaurada.isValid())
        q.param(QStringLiteral("dtEvento"), restaurada);
    else   // the day alone: its midnight may not exist on the computer's clock
        q.param(QStringLiteral("dtEvento"), l.dtEvento.date());
    q.param(QStringLiteral("hrEvento"), l.hrEvento);
    q.param(QStringLiteral("dsEvento"), l.dsEvento.left(50));
    q.param(QStringLiteral("dsLancamento"), l.dsLancamento.left(12));
    q.param(QStringLiteral("dsDocumento"), l.dsDocumento.left(12));
    q.param(QStringLiteral("vlValor"), l.vlValor);
    q.param(QStringLiteral("cdUsuario"), l.cdUsuario);
    q.param(QStringLiteral("cdOpcao"), l.cdOpcao);
}

void TRegistroDeEventos::inserir(const QString& dsEvento, const QDateTime& dtEvento, const QString& hrEvento,
                                 const QString& dsLancamento, const QString& dsDocumento, Currency vlvalor,
                                 int cdUsuario, const QString& cdOpcao) {
    db::Query q(conexao_);
    // The braces fill TLinhaDoLog by position, so this order must follow the order of its fields.
    // The restored date is read at this moment, not when a deferred entry was made.
    vincularLinhaDoLog(q, {dsEvento, dtEvento, hrEvento, dsLancamento, dsDocumento, vlvalor, cdUsuario, cdOpcao,
                           dataXmlRestaruado});
    q.execSQL();
}

bool TRegistroDeEventos::SalvarLogEventos(const QString& dsEvento, const QDateTime& dtEvento,
                                          const QString& hrEvento, const QString& dsLancamento,
                                          const QString& dsDocumento, Currency vlvalor, int cdUsuario,
                                          const QString& cdOpcao, bool salvarAgora, bool transacao) {
    if (!salvarAgora) {
        if (!logEvento) logEvento = std::make_unique<TLogEvento>();
        logEvento->dtEvento = dtEvento;
        logEvento->hrEvento = hrEvento;
        logEvento->dsEvento = dsEvento;
        logEvento->dsLancamento = dsLancamento;
        logEvento->dsDocumento = dsDocumento;
        // A provisional value: gravarEventoAdiado asks for the discount again, because it can
        // still change before the sale is stored.
        logEvento->vlValor = descontoAtual();
        logEvento->cdUsuario = cdUsuario;
        logEvento->cdOpcao = cdOpcao;
        return true;
    }

    auto gravar = [&] { inserir(dsEvento, dtEvento, hrEvento, dsLancamento, dsDocumento, vlvalor, cdUsuario, cdOpcao); };
    // A failed log write never stops the operation that logs it, and is
    // never lost without a word.
    ultimaFalha_.clear();
    try {
        // When a transaction is already open, the row goes under a savepoint even if `transacao`
        // is true; it then stays or goes with the outer work.
        if (transacao && !conexao_.emTransacao()) {
            db::Transacao t(conexao_);
            gravar();
            t.confirmar();
        } else {
            // Inside the caller's transaction: a failure must not leave it
            // aborted (PostgreSQL), so the insert runs under a savepoint.
            conexao_.sobSavepoint(gravar);
        }
        return true;
    } catch (const std::exception& e) {
        ultimaFalha_ = mensagemDe(e);
    } catch (...) {
        ultimaFalha_ = QStringLiteral("erro desconhecido");
    }
    qWarning().noquote() << QStringLiteral("Registro de eventos não gravado (%1, lançamento %2): %3")
                                .arg(dsEvento.left(50), dsLancamento.isEmpty() ? QStringLiteral("-") : dsLancamento,
                                     ultimaFalha_);
    return false;
}

bool TRegistroDeEventos::gravarEventoAdiado(const QString& numeroDaNota) {
    // Nothing deferred counts as success, so a sale without such an event is not reported as a
    // failed write.
    if (!logEvento) return true;
    logEvento->dsLancamento = numeroDaNota;
    logEvento->vlValor = descontoAtual();
    // The reference stays good through the call, because the immediate path does not touch
    // logEvento.
    const TLogEvento& e = *logEvento;
    return SalvarLogEventos(e.dsEvento, e.dtEvento, e.hrEvento, e.dsLancamento, QString(), e.vlValor, e.cdUsuario,
                            e.cdOpcao, true, true);
}

void TRegistroDeEventos::descartarEventoAdiado() { logEvento.reset(); }

void TRegistroDeEventos::restaurarEventoAdiado(const TLogEvento& evento) {
    logEvento = std::make_unique<TLogEvento>(evento);
    logEvento->vlValor = descontoAtual();
}

// The positions are the format: eventoAdiadoDosCampos reads the same five fields by index. Only
// the day of dtEvento is kept, the time being in hrEvento.
QStringList camposDoEventoAdiado(const TLogEvento& evento) {
    return {evento.dsEvento, evento.dtEvento.date().toString(Qt::ISODate), evento.hrEvento,
            QString::number(evento.cdUsuario), evento.cdOpcao};
}

std::optional<TLogEvento> eventoAdiadoDosCampos(const QStringList& campos) {
    // Fields beyond the fifth are accepted and ignored.
    if (campos.size() < 5) return std::nullopt;
    static const QRegularExpression hora(QStringLiteral("^[0-9]{2}:[0-9]{2}(:[0-9]{2})?$"));
    // At most nine digits, so the largest, 999999999, fits an int and toInt below cannot overflow.
    static const QRegularExpression usuario(QStringLiteral("^[0-9]{1,9}$"));
    const QDate dia = QDate::fromString(campos.at(1), Qt::ISODate);
    if (campos.at(0).trimmed().isEmpty() || !dia.isValid() || !hora.match(campos.at(2)).hasMatch() ||
        !usuario.match(campos.at(3)).hasMatch())
        return std::nullopt;
    TLogEvento e;
    e.dsEvento = campos.at(0);
    e.dtEvento = db::dataHoraLocal(dia, QTime(0, 0));
    e.hrEvento = campos.at(2);
    e.cdUsuario = campos.at(3).toInt();
    e.cdOpcao = campos.at(4);
    return e;
}

void registrarReaberturasNoLog(db::Conexao& conexao) {
    conexao.definirAoReabrir([&conexao](const QString&) {
        // One of the shift's log rows: the shift's business date and the
        // server's hour; the computer's clock only when they cannot be read.
        QDate dia = dataDoMovimento(conexao);
        QString hora = db::lerHoraDoServidor(conexao);
        // Each half falls back by itself: with a valid shift date and no server hour, the row
        // takes the shift date and the computer's hour.
        if (!dia.isValid() || hora.isEmpty()) {
            const QDateTime agora = QDateTime::currentDateTime();
            if (!dia.isValid()) dia = agora.date();
            if (hora.isEmpty()) hora = agora.toString(QStringLiteral("HH:mm:ss"));
        }
        // A local register without a discount function or a restored date, so the row carries
        // exactly the day worked out above.
        TRegistroDeEventos registro(conexao);
        // SalvarLogEventos swallows the error and returns false; it is thrown again here so that
        // the connection's reopening code learns of it.
        if (!registro.SalvarLogEventos(textoConexaoReaberta(), db::dataHoraLocal(dia, QTime(0, 0)), hora, QString(),
                                       QString(), Currency(), 0,
                                       QString(), true, true))
            throw Excecao(registro.ultimaFalha());
    });
}
