/*
 * Finds NFC-e that were issued but still have no protocol, sends them to the authoriser and writes
 * the answers back; it can also advance a series' next number. enviarNFCeOffLine starts a worker
 * thread with its own connection, which runs executar. That method picks the waiting rows, leaves
 * out ambiguous ones and passes the rest, one at a time, to transmitirNFCe. There the answer is
 * checked, the distribution XML filed if there is one, and gravarProtocoloNFCe then updates Lancto
 * and XML_Emitidos in one transaction. A null protocol is what marks a row as waiting, so a note
 * whose write-back failed can be picked again.
 */
#include "fiscal/ReenvioNFCe.h"
#include "core/ComparacaoCodigos.h"

#include "core/EscritaEmDuvida.h"

#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "platform/fs/Arquivos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QHash>
#include <QSet>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

#include <pugixml.hpp>

#include <algorithm>

// Returns true only when the increment is known to be stored. False covers both a failed skip and
// one that could not be confirmed; just the message tells them apart, and mostrarMensagens = false
// silences every message, including the one for success.
bool pularNumeroNFCe(db::Conexao& conexao, const QString& serie, bool mostrarMensagens) {
    const QString falha = QStringLiteral("Não foi possível alterar a numeração da próxima NFC-e. Motivo: ");
    // The skip carries a key of its own: a COMMIT whose answer is lost is
    // looked up, never told as failed while the number moved (a second skip
    // would leave a gap of two numbers).
    db::Operacao operacao = db::novaOperacao(QStringLiteral("PULO_NFCE"), 0, serie);
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao);
    try {
        db::prepararOperacao(conexao);
        db::Transacao t(conexao);
        // Registered inside the same transaction as the update, so that finding the key later
        // answers for the update too.
        db::registrarOperacao(conexao, operacao);
        db::Query q(conexao);
        q.setSQL(QStringLiteral("Update sequencialNFC set nrNFC = nrNFC + 1 Where nrSerie = :SERIE"));
        q.param(QStringLiteral("SERIE"), serie);
        // Exactly one row must move. Any other count throws before confirmarEscrita, so the
        // increment is not confirmed.
        if (q.execSQL() != 1) throw Excecao(QStringLiteral("a série %1 não tem numeração cadastrada.").arg(serie));
        confirmarEscrita(t);
    } catch (const ErroCommitEmDuvida& e) {
        // The COMMIT's answer was lost, so the key decides. Gravada leaves the switch and joins
        // the normal success path below; the other two outcomes return false.
        switch (consultarEscrita(conexao, operacao, prazo)) {
        case db::SituacaoOperacao::Gravada: break;
        case db::SituacaoOperacao::NaoGravada:
            if (mostrarMensagens) ui::erro(falha + mensagemDe(e), QStringLiteral("Atenção"));
            return false;
        case db::SituacaoOperacao::EmDuvida:
            if (mostrarMensagens)
                ui::erro(QStringLiteral("Não foi possível confirmar se a numeração da próxima NFC-e foi alterada: a "
                                        "conexão com o banco de dados caiu. Confira o número da próxima NFC-e antes "
                                        "de alterá-lo de novo."),
                         QStringLiteral("Atenção"));
            return false;
        }
    } catch (const std::exception& e) {
        if (mostrarMensagens) ui::erro(falha + mensagemDe(e), QStringLiteral("Atenção"));
        return false;
    }
    if (mostrarMensagens) ui::informacao(QStringLiteral("Alterado o numero da próxima NFC-e com sucesso"), QStringLiteral("Aviso"));
    return true;
}

// Maps the authoriser's status code to the situation stored in nrCod_Sit. For example 150 gives
// SIT_REGULAR and 155 gives SIT_CANCELADO, while a code outside the list, such as 204, gives -1,
// which transmitirNFCe treats as a failure. A code added here is therefore also one that will be
// written to the database.
int situacaoDoStatus(int cStat) {
    switch (cStat) {
    case 100:
    case 150: return SIT_REGULAR;
    case 101:
    case 151:
    case 155: return SIT_CANCELADO;
    case 110:
    case 301:
    case 302: return SIT_DENEGADO;
    default: return -1;
    }
}

namespace {

// The note already holds this protocol in both tables (another till wrote it
// back while this one had the note out): nothing is left to write.
bool protocoloJaGravado(db::Conexao& conexao, const QString& protocolo, const QString& lancamento, int cdPessoa,
                        const QString& chave) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select (Select COUNT(*) From Lancto Where dsLancamento = :L and cdPessoa = :P "
                            "and ") + statusSql(QStringLiteral("dsStatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("dsModelo"), {"65"}) + QStringLiteral(" and NRPROTOCOLO = :PROTOCOLO) as lanctos, "
                            "(Select COUNT(*) From XML_Emitidos Where dsLancamento = :L and cdPessoa = :P "
                            "and ") + statusSql(QStringLiteral("dsStatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("dsModelo"), {"65"}) + QStringLiteral(" and ") + marcaDesligadaSql(QStringLiteral("dsCartaCorrecao")) + QStringLiteral(" "
                            "and chaveacesso = :CHAVE and nrProtocolo = :PROTOCOLO) as gravadas"));
    q.param(QStringLiteral("CHAVE"), chave);
    q.param(QStringLiteral("L"), lancamento);
    q.param(QStringLiteral("P"), cdPessoa);
    q.param(QStringLiteral("PROTOCOLO"), protocolo);
    q.open();
    // The query yields one row with two counts. The launch must match exactly once, but
    // XML_Emitidos may hold several rows of the same note, so one or more is enough there. Only
    // the second count compares the access key.
    return q.campo(0).asInteger() == 1 && q.campo(1).asInteger() >= 1;
}

} // namespace

// Writes the protocol to the launch and to its waiting rows, both or neither. True means the rows
// hold the protocol, whether this call wrote it or jaGravado says another till did. On false,
// emDuvida separates an unconfirmed COMMIT from a write that did not take, and motivo carries the
// text. The three output pointers may be null. The operation key joins launch and person, so
// launch 1234 of person 56 gives "1234/56".
bool gravarProtocoloNFCe(db::Conexao& conexao, const QString& xml, const QString& protocolo, bool enviado,
                         const QString& lancamento, int cdPessoa, const QString& chave, int nrCodSit,
                         QString* motivo, bool* jaGravado, bool* emDuvida) {
    if (jaGravado) *jaGravado = false;
    if (emDuvida) *emDuvida = false;
    // With enviado false nothing is touched and motivo keeps whatever the caller had in it.
    if (!enviado) return false;
    // The write-back carries a key of its own: a COMMIT whose answer is lost
    // is settled by the key, once the session it ran on can no longer
    // commit, never by the rows read at once (a COMMIT the server finishes
    // later would be told as not stored).
    db::Operacao operacao =
        db::novaOperacao(QStringLiteral("PROTOCOLO_NFCE"), 0, lancamento + QLatin1Char('/') + QString::number(cdPessoa));
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao);
    // Set when the launch was updated but no waiting row was left. It tells the last handler that,
    // if the rows turn out to hold this protocol, someone else put it there.
    bool semEspera = false;
    // The write did not take: the rows are looked at as they stand. Rows
    // that hold this very protocol were written by another till
    // (`outroCaixa`: no waiting row was left, or the COMMIT did not take).
    const auto jaNasLinhas = [&](const QString& porque, bool outroCaixa) {
        // A failure of this look-up counts as "not found": the caller then gets the reason of the
        // first failure, not that of the look-up. Finding the protocol turns the failed write into
        // a success.
        try {
            if (protocoloJaGravado(conexao, protocolo, lancamento, cdPessoa, chave)) {
                if (jaGravado) *jaGravado = outroCaixa;
                return true;
            }
        } catch (const std::exception&) {
        }
        if (motivo) *motivo = porque;
        return false;
    };
    try {
        db::prepararOperacao(conexao);
        db::Transacao t(conexao);
        db::registrarOperacao(conexao, operacao);
        db::Query q(conexao);
        // The launch of the note, issued ('E') as an NFC-e: exactly one row.
        // A launch that names its note's key takes only that note's protocol.
        // One that names none: NULL, or an empty or blank text (another
        // program's; PostgreSQL keeps a VARCHAR's blanks), as the look-up
        // below reads it trimmed.
        q.setSQL(QStringLiteral("Update Lancto set NRCOD_SIT = :NRCOD_SIT, NRPROTOCOLO = :PROTOCOLO "
                                "Where dsLancamento = :dsLancamento and cdPessoa = :cdPessoa and ") + statusSql(QStringLiteral("dsStatus"), {"E"}) + QStringLiteral(" "
                                "and ") + codigoSql(QStringLiteral("dsModelo"), {"65"}) + QStringLiteral(" and (nrChvAcesso is null or RTRIM(nrChvAcesso) = '' "
                                "or nrChvAcesso = :chave)"));
        q.param(QStringLiteral("NRCOD_SIT"), nrCodSit);
        q.param(QStringLiteral("PROTOCOLO"), protocolo);
        q.param(QStringLiteral("dsLancamento"), lancamento);
        q.param(QStringLiteral("cdPessoa"), cdPessoa);
        q.param(QStringLiteral("chave"), chave);
        const int lanctos = q.execSQL();
        // No row matched, so the launch is read again without the key condition, just to choose
        // the better message: it either belongs to another note's key or is not an issued NFC-e at
        // all. This runs only on the failure path.
        if (lanctos == 0) {
            q.setSQL(QStringLiteral("Select nrChvAcesso From Lancto Where dsLancamento = :dsLancamento "
                                    "and cdPessoa = :cdPessoa and ") + statusSql(QStringLiteral("dsStatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("dsModelo"), {"65"}) + QStringLiteral(""));
            q.param(QStringLiteral("dsLancamento"), lancamento);
            q.param(QStringLiteral("cdPessoa"), cdPessoa);
            q.open();
            // No row and a blank key both end up as an empty text here, and then the general
            // message below is the one thrown.
            const QString outra = q.eof() ? QString() : q.campo(0).asString().trimmed();
            q.close();
            if (!outra.isEmpty())
                throw Excecao(QStringLiteral("o lançamento %1 da pessoa %2 é da nota de chave %3")
                                  .arg(lancamento)
                                  .arg(cdPessoa)
                                  .arg(outra));
        }
        // Both zero rows and more than one row stop the write, because a launch holds a single
        // protocol.
        if (lanctos != 1)
            throw Excecao(QStringLiteral("o lançamento %1 da pessoa %2 não está emitido como NFC-e (status 'E') em "
                                         "Lancto (%3 linhas)")
                              .arg(lancamento)
                              .arg(cdPessoa)
                              .arg(lanctos));
        // Its waiting row(s): the protocol always, so that the note leaves the
        // waiting set; the authorised XML when there is one.
        QString semDeclaracao = xml;
        // Only this exact spelling of the declaration is taken out; a text that begins with any
        // other stays as it is.
        semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // The arquivo column enters the statement only when there is an authorised XML, so an
        // answer without one leaves the stored XML untouched. The :xml parameter further down is
        // bound under the same condition, and the two tests must stay equal. "nrProtocolo is null"
        // in the WHERE keeps a protocol already stored from being written over.
        q.setSQL(QStringLiteral("Update XML_Emitidos set nrProtocolo = :protocolo, nrCod_Sit = :nrCod_Sit") +
                 (xml.isEmpty() ? QString() : QStringLiteral(", arquivo = :xml")) +
                 QStringLiteral(" Where dsLancamento = :dsLancamento and cdPessoa = :cdPessoa and ") + statusSql(QStringLiteral("dsStatus"), {"E"}) + QStringLiteral(" "
                                "and ") + codigoSql(QStringLiteral("dsModelo"), {"65"}) + QStringLiteral(" and chaveacesso = :chave and nrProtocolo is null "
                                "and ") + marcaDesligadaSql(QStringLiteral("dsCartaCorrecao")));
        q.param(QStringLiteral("protocolo"), protocolo);
        q.param(QStringLiteral("nrCod_Sit"), nrCodSit);
        if (!xml.isEmpty()) q.param(QStringLiteral("xml"), semDeclaracao);
        q.param(QStringLiteral("dsLancamento"), lancamento);
        q.param(QStringLiteral("cdPessoa"), cdPessoa);
        q.param(QStringLiteral("chave"), chave);
        // More than one row is accepted, since a note may wait in two rows. With none, the throw
        // comes before confirmarEscrita, so the Lancto update made above is not confirmed alone.
        if (q.execSQL() < 1) {
            semEspera = true;
            throw Excecao(QStringLiteral("a nota %1 da pessoa %2 não está à espera (status 'E', sem protocolo) em "
                                         "xml_emitidos")
                              .arg(lancamento)
                              .arg(cdPessoa));
        }
        confirmarEscrita(t);
        return true;
    } catch (const ErroCommitEmDuvida& e) {
        // Gravada is this call's own write, so jaGravado stays false. NaoGravada still looks at
        // the rows, because another till may have stored the same protocol meanwhile. EmDuvida
        // claims neither result and leaves the decision to the caller.
        switch (consultarEscrita(conexao, operacao, prazo)) {
        case db::SituacaoOperacao::Gravada: return true;
        case db::SituacaoOperacao::NaoGravada: return jaNasLinhas(mensagemDe(e), true);
        case db::SituacaoOperacao::EmDuvida:
            if (emDuvida) *emDuvida = true;
            if (motivo)
                *motivo = mensagemEscritaEmDuvida(QStringLiteral("o protocolo %1").arg(protocolo),
                                                  QStringLiteral("foi gravado"));
            return false;
        }
        return false;
    } catch (const std::exception& e) {
        // Any other failure also ends with a look at the rows. Only when the waiting row was
        // missing is a protocol found there credited to another till.
        return jaNasLinhas(mensagemDe(e), semEspera);
    }
}

// Returns an empty text when the answer fits the note, otherwise the reason to refuse it. At least
// one key is required and every key must match; environments and CNPJs are compared only where the
// answer brings them, so empty lists pass. The left() calls bound how much of the service's text
// can enter a message.
QString respostaDeOutraNota(const nfe::RespostaSefaz& resposta, const QString& chave, int tpAmb) {
    if (resposta.chaves.isEmpty())
        return QStringLiteral("a resposta do serviço não diz de que nota é; nada foi gravado");
    for (const QString& c : resposta.chaves)
        if (c != chave)
            return QStringLiteral("a resposta do serviço é de outra nota (chave %1); nada foi gravado").arg(c.left(44));
    for (int a : resposta.ambientes)
        if (a != tpAmb)
            return QStringLiteral("a resposta do serviço é de outro ambiente (%1, pedido %2); nada foi gravado")
                .arg(a)
                .arg(tpAmb);
    // The issuer's CNPJ is part of the key (after the state and the month).
    const QString emitente = chave.mid(6, 14);
    // The key begins with two digits of state and four of year and month, so mid(6, 14) takes
    // characters 7 to 20.
    for (const QString& c : resposta.cnpjs)
        if (c != emitente)
            return QStringLiteral("a resposta do serviço é de outro emitente (CNPJ %1); nada foi gravado").arg(c.left(14));
    return {};
}

// Only 2 is sent as 2. Every other value goes as 1, including 3, the value that autorizadorDoEnvio
// routes to SVC-AN.
int tpAmbDoAmbiente(int ambienteNFe) { return ambienteNFe == 2 ? 2 : 1; }

// Environment 3 wins over the configured authoriser; SVRS is used when none is configured.
QString autorizadorDoEnvio(const TAmbienteReenvio& a) {
    if (a.ambienteNFe == 3) return QStringLiteral("SVC-AN");
    return a.autorizadorNFCe.isEmpty() ? QStringLiteral("SVRS") : a.autorizadorNFCe;
}

// Builds the text shown at the end of a run. The five main totals always appear, even at zero; the
// other counts only when above zero. The detail lists follow, each set off by a blank line, with
// "\r" as the line break throughout.
QString TRelatorioReenvio::texto() const {
    QString t = QStringLiteral("Notas encontradas: %1\rAutorizadas: %2\rDenegadas: %3\rCanceladas: %4\rNão enviadas: %5")
                    .arg(encontradas)
                    .arg(autorizadas)
                    .arg(denegadas)
                    .arg(canceladas)
                    .arg(falhas);
    if (semConfirmacao > 0) t += QStringLiteral("\rSem confirmação da gravação: %1").arg(semConfirmacao);
    if (foraDoStatus > 0) t += QStringLiteral("\rFora do status 'E' (não enviadas): %1").arg(foraDoStatus);
    if (comDuasNotas > 0)
        t += QStringLiteral("\rLançamentos com mais de uma nota à espera (não enviadas): %1").arg(comDuasNotas);
    if (emDoisLancamentos > 0)
        t += QStringLiteral("\rNotas à espera em mais de um lançamento (não enviadas): %1").arg(emDoisLancamentos);
    if (interrompido) t += QStringLiteral("\rEnvio interrompido pelo operador.");
    if (!falhasDetalhadas.isEmpty()) t += QStringLiteral("\r\r") + falhasDetalhadas.join(QLatin1Char('\r'));
    if (!semConfirmacaoDetalhadas.isEmpty())
        t += QStringLiteral("\r\r") + semConfirmacaoDetalhadas.join(QLatin1Char('\r'));
    if (!gravadasPorOutroCaixa.isEmpty()) t += QStringLiteral("\r\r") + gravadasPorOutroCaixa.join(QLatin1Char('\r'));
    if (!foraDetalhadas.isEmpty()) t += QStringLiteral("\r\r") + foraDetalhadas.join(QLatin1Char('\r'));
    if (!comDuasNotasDetalhadas.isEmpty()) t += QStringLiteral("\r\r") + comDuasNotasDetalhadas.join(QLatin1Char('\r'));
    if (!emDoisLancamentosDetalhadas.isEmpty())
        t += QStringLiteral("\r\r") + emDoisLancamentosDetalhadas.join(QLatin1Char('\r'));
    return t;
}

// The connection and the sender are held by reference and must outlive this object; the settings
// are a copy of its own.
TReenvioNFCe::TReenvioNFCe(db::Conexao& conexao, nfe::IEnvioNFCe& envio, TAmbienteReenvio ambiente)
    : conexao_(conexao), envio_(envio), ambiente_(std::move(ambiente)) {}

// The month comes from the server's date in the settings and not from the till's clock, month
// first, so that a date in March ends in "03-" and the year. The four kinds of file of a run all
// go through this path.
QString TReenvioNFCe::pastaDoMes(const QString& subpasta) const {
    return QDir(ambiente_.pastaBase)
        .filePath(QStringLiteral("Nota Fiscal Eletrônica/") + subpasta + QLatin1Char('/') +
                  ambiente_.dataServidor.toString(QStringLiteral("MM-yyyy")));
}

// Works in two stages: first the whole list of notes is read and filtered, then the notes are sent
// one by one. A limite of zero or less means no practical limit. Failures of a single note go into
// the report and the run goes on, but an exception from the queries leaves this method.
TRelatorioReenvio TReenvioNFCe::executar(int limite, const std::atomic_bool* cancelado) {
    TRelatorioReenvio r;
    // The folders come first because opening a file or a lock does not create the folder it lies
    // in.
    for (const QString& s : {QStringLiteral("Log(s)"), QStringLiteral("XML"), QStringLiteral("Contingência/XML"),
                             QStringLiteral("Distribuição")})
        QDir().mkpath(pastaDoMes(s));

    // Each note is copied into memory, so the queries of the block below are gone before the first
    // transmission and no cursor stays open while the service answers.
    struct Nota {
        int cdPessoa;
        QString lancamento;
        QByteArray arquivo;
        QString chave;
    };
    QList<Nota> notas;
    QDateTime desde;
    {
        db::Query q(conexao_);
        // Only a note whose rows the write-back can settle: issued ('E') in
        // xml_emitidos and in Lancto. Any other is reported apart, never sent.
        const QString aEspera = QStringLiteral(
            "From xml_emitidos X {NOLOCK} "
            "Where ") + codigoSql(QStringLiteral("X.dsModelo"), {"65"}) + QStringLiteral(" and ") + statusSql(QStringLiteral("X.dsStatus"), {"E"}) + QStringLiteral(" and X.nrProtocolo is null "
            "and X.arquivo is not null and ") + marcaDesligadaSql(QStringLiteral("X.dsCartaCorrecao")) + QStringLiteral(" and X.dtemissao >= :DESDE "
            "and exists (Select 1 From Lancto L {NOLOCK} Where L.dsLancamento = X.dsLancamento "
            "and L.cdPessoa = X.cdPessoa and ") + statusSql(QStringLiteral("L.dsStatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("L.dsModelo"), {"65"}) + QStringLiteral(") ");
        const int linhas = limite > 0 ? limite : 1000000;
        // The same number is written at both ends of the statement, so a limite of 75 gives {TOP
        // 75} and {LIMIT 75}. The order by issue date makes a limited run take the oldest notes.
        q.setSQL(QStringLiteral("Select {TOP %1} X.cdPessoa, X.dsLancamento, X.arquivo, X.chaveacesso ").arg(linhas) +
                 aEspera + QStringLiteral("Order by X.dtemissao, X.dsLancamento {LIMIT %1}").arg(linhas));
        // 31 days back from the server's date and time.
        db::Query agora(conexao_);
        agora.setSQL(conexao_.dialeto().sqlDataHoraServidor());
        agora.open();
        // Read once and bound to all three selections, so that they look at the same window of
        // time.
        desde = agora.campo(QStringLiteral("datahora")).asDateTime().addDays(-31);
        q.param(QStringLiteral("DESDE"), desde);
        q.open();
        // A note with two waiting rows is sent once: its write-back settles
        // both. A launch whose waiting rows hold different notes (access
        // keys) sends none: the write-back of one answer would land on the
        // other note's row, and the launch holds one protocol.
        QHash<QPair<QString, int>, QStringList> chaves;
        {
            // The rules look at every waiting row, not only the ones a limit
            // takes: a launch's other note, or a note's other launch, may lie
            // past it.
            db::Query todas(conexao_);
            todas.setSQL(QStringLiteral("Select X.cdPessoa, X.dsLancamento, X.chaveacesso ") + aEspera +
                         QStringLiteral("Order by X.dtemissao, X.dsLancamento"));
            todas.param(QStringLiteral("DESDE"), desde);
            todas.open();
            for (; !todas.eof(); todas.next()) {
                // Groups the waiting rows by launch and person and keeps each distinct access key
                // once. Two rows of one note leave a list of one key; two different notes leave a
                // list of two, which the filter below uses.
                QStringList& daNota = chaves[{todas.campo(1).asString(), todas.campo(0).asInteger()}];
                if (!daNota.contains(todas.campo(2).asString())) daNota << todas.campo(2).asString();
            }
        }
        QSet<QPair<QString, int>> tomados;
        for (; !q.eof(); q.next()) {
            const Nota n{q.campo(0).asInteger(), q.campo(1).asString(), q.campo(2).asString().toUtf8(),
                         q.campo(3).asString()};
            QStringList& daNota = chaves[{n.lancamento, n.cdPessoa}];
            // Only the first row of a launch enters the list, so it is that row's XML that is
            // sent.
            if (!tomados.contains({n.lancamento, n.cdPessoa})) notas << n;
            tomados.insert({n.lancamento, n.cdPessoa});
            // The limited query was opened before the full one, so a row may be in it and no
            // longer in the other. Adding its key here keeps both filters below complete for each
            // note in the list.
            if (!daNota.contains(n.chave)) daNota << n.chave;
        }
        // Walking backwards lets removeAt shift only entries already visited. The details are
        // prepended for the same reason: they come out oldest first.
        for (qsizetype i = notas.size() - 1; i >= 0; --i) {
            const QStringList& daNota = chaves.value({notas[i].lancamento, notas[i].cdPessoa});
            if (daNota.size() < 2) continue;
            ++r.comDuasNotas;
            r.comDuasNotasDetalhadas.prepend(
                QStringLiteral("lançamento %1: notas à espera com chaves diferentes (%2); nenhuma foi enviada. Confira "
                               "qual é a nota da venda.")
                    .arg(notas[i].lancamento, daNota.join(QStringLiteral(", "))));
            notas.removeAt(i);
        }
        // One note waiting under several launches sends none: its one
        // authorisation belongs to one sale.
        // (Every waiting launch counts, the ones left out above too.)
        QHash<QString, QStringList> lancamentos;
        // Turns the map round, from launch to keys into key to launches. A key listed under two or
        // more launches is what the next loop removes.
        for (auto l = chaves.cbegin(); l != chaves.cend(); ++l)
            for (const QString& c : l.value())
                lancamentos[c] << QStringLiteral("%1 da pessoa %2").arg(l.key().first).arg(l.key().second);
        for (qsizetype i = notas.size() - 1; i >= 0; --i) {
            QStringList daChave = lancamentos.value(notas[i].chave);
            if (daChave.size() < 2) continue;
            // True for the earliest entry of this key still in the list. If one key stands at
            // positions 1, 4 and 6, the loop removes 6 and 4 silently, since 1 is still ahead of
            // them, and counts and describes the note once when it reaches 1.
            const bool primeira = std::none_of(notas.cbegin(), notas.cbegin() + i,
                                               [&](const Nota& n) { return n.chave == notas[i].chave; });
            if (primeira) {
                ++r.emDoisLancamentos;
                // The launches were gathered from a hash, which has no fixed order; sorting keeps
                // the message the same from run to run.
                daChave.sort();
                r.emDoisLancamentosDetalhadas.prepend(
                    QStringLiteral("nota %1: à espera nos lançamentos %2; nenhum foi enviado. Confira qual é a venda "
                                   "da nota.")
                        .arg(notas[i].chave, daChave.join(QStringLiteral(", "))));
            }
            notas.removeAt(i);
        }

        // The waiting NFC-e left out: their rows are in another status.
        db::Query fora(conexao_);
        // The complement of the selection above, over the same window but without the limit. The
        // "is not null" test matters inside the negation: comparing a null status gives unknown,
        // and negating unknown would drop the row from both lists. The sub-select does not look at
        // the launch's model, so a row can be listed here with Lancto 'E' when that launch is not
        // of model 65.
        fora.setSQL(QStringLiteral("Select X.dsLancamento, X.chaveacesso, X.dsStatus, "
                                   "(Select MIN(L.dsStatus) From Lancto L {NOLOCK} "
                                   "Where L.dsLancamento = X.dsLancamento and L.cdPessoa = X.cdPessoa) as statusLancto "
                                   "From xml_emitidos X {NOLOCK} "
                                   "Where ") + codigoSql(QStringLiteral("X.dsModelo"), {"65"}) + QStringLiteral(" and X.nrProtocolo is null and X.arquivo is not null "
                                   "and ") + marcaDesligadaSql(QStringLiteral("X.dsCartaCorrecao")) + QStringLiteral(" and X.dtemissao >= :DESDE "
                                   "and not (X.dsStatus is not null and ") + statusSql(QStringLiteral("X.dsStatus"), {"E"}) + QStringLiteral(" and exists (Select 1 From Lancto L {NOLOCK} "
                                   "Where L.dsLancamento = X.dsLancamento and L.cdPessoa = X.cdPessoa "
                                   "and ") + statusSql(QStringLiteral("L.dsStatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("L.dsModelo"), {"65"}) + QStringLiteral(")) "
                                   "Order by X.dtemissao, X.dsLancamento"));
        fora.param(QStringLiteral("DESDE"), desde);
        fora.open();
        for (; !fora.eof(); fora.next()) {
            ++r.foraDoStatus;
            const QString lancto = fora.campo(3).isNull() ? QStringLiteral("sem lançamento")
                                                          : QStringLiteral("Lancto '%1'").arg(fora.campo(3).asString());
            r.foraDetalhadas << QStringLiteral("%1 (lançamento %2): xml_emitidos '%3', %4")
                                    .arg(fora.campo(1).asString(), fora.campo(0).asString(),
                                         fora.campo(2).asString(), lancto);
        }
    }
    // Counted after the filters, so it covers just the notes to be sent. The ones left out are in
    // their own counters.
    r.encontradas = notas.size();
    int feitas = 0;
    for (const Nota& n : notas) {
        // Cancelling takes effect between notes, never in the middle of one: a note already sent
        // still gets its answer written back before the run stops.
        if (cancelado && cancelado->load()) {
            r.interrompido = true;
            break;
        }
        // These fields describe the last note tried. Protocol and authorised XML are cleared
        // first, so that a note that fails does not show those of the one before it.
        r.ultimaChave = n.chave;
        r.ultimoXmlEnviado = QString::fromUtf8(n.arquivo);
        r.ultimoProtocolo.clear();
        r.ultimoXmlAutorizado.clear();
        if (transmitirNFCe(n.lancamento, n.chave, n.arquivo, n.cdPessoa, r)) {
            // The marker only once the write-back is committed.
            QFile marca(QDir(pastaDoMes(QStringLiteral("Log(s)"))).filePath(n.chave + QStringLiteral(".txt")));
            if (marca.open(QIODevice::WriteOnly | QIODevice::Truncate)) marca.write(" \r\n");
        }
        // Counts notes dealt with, failed ones included, so the progress reaches the total unless
        // the run is cancelled.
        ++feitas;
        if (aoProgredir) aoProgredir(feitas, r.encontradas);
    }
    return r;
}

namespace {

// The key of the note an XML holds, a stored NFe or a distribution file
// (infNFe's Id without its "NFe"); empty when it holds none.
QString chaveDoXml(const QByteArray& xml) {
    pugi::xml_document doc;
    // A text that does not parse gives an empty key, and so does one without infNFe or without Id,
    // since pugixml returns an empty value for a missing node or attribute. Callers treat empty as
    // "no known note".
    if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()))) return {};
    const QString id = QString::fromUtf8(nfe::procurarXml(doc, "infNFe").attribute("Id").value()).trimmed();
    return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : QString();
}

} // namespace

// Takes one note through checking, sending, filing and writing back. Returns true only when the
// rows hold the protocol; every other end is counted in the report, either as a failure or as
// unconfirmed. Nothing is stored before the answer has been matched with the note.
bool TReenvioNFCe::transmitirNFCe(const QString& lancamento, const QString& chave, const QByteArray& xml,
                                  int cdPessoa, TRelatorioReenvio& r) {
    const QString autorizador = autorizadorDoEnvio(ambiente_);
    const int tpAmb = tpAmbDoAmbiente(ambiente_.ambienteNFe);
    // Counts the failure, records its reason under the note's key and returns false, so each exit
    // can be a single return.
    auto falhou = [&](const QString& motivo) {
        ++r.falhas;
        r.falhasDetalhadas << chave + QStringLiteral(": ") + motivo;
        return false;
    };
    // Only the row's own note is sent: another note's XML would be
    // authorised and its answer, about that note, recorded nowhere.
    const QString doXml = chaveDoXml(xml);
    if (doXml.isEmpty())
        return falhou(QStringLiteral("o XML guardado desta nota não tem a chave de acesso; nada foi enviado"));
    if (doXml != chave)
        return falhou(QStringLiteral("o XML guardado desta nota é de outra nota (chave %1); nada foi enviado").arg(doXml.left(44)));
    nfe::RespostaSefaz resp;
    try {
        resp = envio_.enviar(xml, autorizador, tpAmb);
        // The consultation's answer replaces the first one and goes through the same checks below
        // as a direct authorisation. This is also how a note sent in an earlier run, whose
        // write-back failed, gets its protocol.
        if (resp.respondeu() && resp.cStat == 204) {
            // Already known to the authoriser: its protocol comes from the consultation.
            resp = envio_.consultar(chave, nfe::versaoDoLeiaute(xml), autorizador, tpAmb);
        }
    } catch (const std::exception& e) {
        return falhou(mensagemDe(e));
    }
    if (!resp.respondeu()) return falhou(resp.falha);
    const int situacao = situacaoDoStatus(resp.cStat);
    // A known status without a protocol number is refused too, because the protocol is what takes
    // the note out of the waiting set. The trim removes the blank left when the service sends no
    // reason.
    if (situacao < 0 || resp.nProt.isEmpty())
        return falhou(QStringLiteral("status %1 %2").arg(resp.cStat).arg(resp.xMotivo).trimmed());
    // Only an answer about this note is recorded as this note's: a misrouted
    // or replayed one leaves it pending.
    const QString outra = respostaDeOutraNota(resp, chave, tpAmb);
    if (!outra.isEmpty()) return falhou(outra);

    // Stays empty when the answer brings no protNFe. In that case no distribution file is written
    // and the stored XML is kept, but the protocol is still recorded.
    const QByteArray autorizado =
        resp.protNFe.isEmpty() ? QByteArray()
                               : nfe::montarNfeProc(nfe::elementoNFe(xml), resp.protNFe, nfe::versaoDoLeiaute(xml));
    try {
        // The file comes before the database. If it cannot be written, the row remains waiting and
        // a later run can try again; in the other order the note would leave the waiting set
        // without its file. If the database step fails instead, the next attempt finds a file of
        // the same key and replaces it.
        if (!autorizado.isEmpty()) salvarDistribuicao(lancamento, chave, autorizado);
    } catch (const std::exception& e) {
        return falhou(mensagemDe(e));
    }
    QString motivo;
    bool jaGravado = false;
    bool emDuvida = false;
    if (!gravarProtocoloNFCe(conexao_, QString::fromUtf8(autorizado), resp.nProt, true, lancamento, cdPessoa, chave,
                             situacao, &motivo, &jaGravado, &emDuvida)) {
        // A definite failure counts as not sent. An unconfirmed write goes to a counter of its own
        // and also returns false, so executar writes no marker for it.
        if (!emDuvida)
            return falhou(QStringLiteral("não foi possível gravar o protocolo %1: %2").arg(resp.nProt, motivo));
        // Neither sent nor not sent: said as it is.
        ++r.semConfirmacao;
        r.semConfirmacaoDetalhadas << chave + QStringLiteral(": ") + motivo +
                                          QStringLiteral(" O próximo envio confere a nota e só a envia de novo se "
                                                         "ela ainda estiver à espera.");
        return false;
    }
    if (jaGravado)
        r.gravadasPorOutroCaixa << chave + QStringLiteral(": protocolo %1 já gravado por outro caixa").arg(resp.nProt);
    r.ultimoProtocolo = resp.nProt;
    r.ultimoXmlAutorizado = QString::fromUtf8(autorizado);
    // Only the three known situations get this far, so the last branch is the denied one. Notes
    // already stored by another till are counted here as well.
    if (situacao == SIT_REGULAR)
        ++r.autorizadas;
    else if (situacao == SIT_CANCELADO)
        ++r.canceladas;
    else
        ++r.denegadas;
    return true;
}

// Files the authorised XML under the launch number. That number does not identify the note, so a
// file of another note found under the same name is renamed first, while one of the same note is
// replaced. Throws when the lock, the renaming or every attempt to write fails, and transmitirNFCe
// turns that into a failure of this note.
void TReenvioNFCe::salvarDistribuicao(const QString& lancamento, const QString& chave, const QByteArray& xml) {
    const QDir pasta(pastaDoMes(QStringLiteral("Distribuição")));
    const QString nome = pasta.filePath(lancamento + QStringLiteral(".xml"));
    // Another till (or run) may be filing a note of the same launch number
    // at this moment: the look at the file, its setting aside and the write
    // are one step under the name's lock, or each would find no other note
    // and the last write would take the place of the first. A lock left by a
    // stopped program is taken over after a while; the wait is bounded.
    QLockFile trava(pasta.filePath(QStringLiteral(".") + lancamento + QStringLiteral(".xml.trava")));
    // In milliseconds: a lock older than 30 seconds may be taken over, and the wait for it ends
    // after 20. The lock is released when the method ends, also by an exception.
    trava.setStaleLockTime(30000);
    if (!trava.tryLock(20000))
        throw Excecao(QStringLiteral("o arquivo de distribuição %1 está sendo gravado por outro caixa; tente de novo")
                          .arg(nome));
    QFile antigo(nome);
    if (antigo.open(QIODevice::ReadOnly)) {
        const QString outra = chaveDoXml(antigo.readAll());
        // Closed before the renaming below, because Windows does not rename a file that is held
        // open this way.
        antigo.close();
        if (outra != chave) {
            // A file of launch 1234 that holds another key K becomes "1234 - K.xml"; if no key can
            // be read from it, "1234 - anterior.xml". Where that name is taken, the loop goes on
            // to "1234 - K (2).xml", then (3), until one is free.
            const QString base = lancamento + QStringLiteral(" - ") + (outra.isEmpty() ? QStringLiteral("anterior") : outra);
            QString destino = pasta.filePath(base + QStringLiteral(".xml"));
            for (int k = 2; QFile::exists(destino); ++k) destino = pasta.filePath(base + QStringLiteral(" (%1).xml").arg(k));
            // Without this stop, the write below would replace the other note's file.
            if (!QFile::rename(nome, destino))
                throw Excecao(QStringLiteral("não foi possível guardar à parte o arquivo de distribuição %1, de outra "
                                             "nota, antes de gravar o desta")
                                  .arg(nome));
        }
    }
    // At least one attempt is made even if the setting is zero or negative, with a pause of 200 ms
    // after each one that fails.
    for (int i = 0; i < qMax(1, ambiente_.tentativasDeGravacao); ++i) {
        // Written whole under a name of its own, then put in place: a reader
        // or a stop never meets half a file.
        QSaveFile f(nome);
        if (f.open(QIODevice::WriteOnly) && f.write(xml) == xml.size() && confirmarArquivoNovo(f)) {
            // The size is read back from the disk, and an empty file counts as a failed attempt.
            if (QFileInfo(nome).size() > 0) return;
        }
        QThread::msleep(200);
    }
    throw Excecao(QStringLiteral("não foi possível gravar o arquivo de distribuição %1").arg(nome));
}

namespace {

// Runs one resend away from the interface. The caller sets progresso before start() and reads
// relatorio and erro only after wait(), which is why these fields need no lock. The cancel flag is
// the one value both threads use during the run, hence atomic; it is not owned and must outlive
// the thread.
class TrabalhoReenvio : public QThread {
public:
    TrabalhoReenvio(int limite, QString stringConexao, std::function<std::unique_ptr<nfe::IEnvioNFCe>()> criarEnvio,
                    TAmbienteReenvio ambiente, std::atomic_bool* cancelado)
        : limite_(limite), string_(std::move(stringConexao)), criar_(std::move(criarEnvio)),
          ambiente_(std::move(ambiente)), cancelado_(cancelado) {}
    TRelatorioReenvio relatorio;
    QString erro;
    std::function<void(int, int)> progresso;

protected:
    void run() override {
        try {
            // A connection of this thread's own: the program's main one stays with its thread.
            db::Conexao c(QStringLiteral("ReenvioNFCe%1").arg(reinterpret_cast<quintptr>(this)));
            // The connection text and both time limits are set before the connection is opened.
            c.definirStringConexao(string_);
            c.definirTempoDeComando(ambiente_.tempoDeComando);
            c.definirEsperaPorBloqueio(ambiente_.esperaPorBloqueio);
            c.abrir();
            // The sender is created here, in the thread that uses it. Being declared after the
            // connection and before reenvio, it outlives the object that refers to it.
            auto envio = criar_();
            TReenvioNFCe reenvio(c, *envio, ambiente_);
            reenvio.aoProgredir = progresso;
            relatorio = reenvio.executar(limite_, cancelado_);
        } catch (const std::exception& e) {
            // An exception must not leave run(), as it would end the program. It becomes a text
            // for the caller, and relatorio stays as constructed because the assignment was never
            // reached.
            erro = mensagemDe(e);
        }
    }

private:
    int limite_;
    QString string_;
    std::function<std::unique_ptr<nfe::IEnvioNFCe>()> criar_;
    TAmbienteReenvio ambiente_;
    std::atomic_bool* cancelado_;
};

} // namespace

// Runs the resend in a worker thread and returns when it has ended, while a local event loop keeps
// the interface alive. With mostrarMensagens at 0 it takes at most 75 notes and shows no window or
// message; any other value takes all of them, with a progress window and a closing message. It
// must be called from the interface's thread in that case, since it creates widgets.
TRelatorioReenvio enviarNFCeOffLine(int mostrarMensagens, const QString& stringConexao,
                                    std::function<std::unique_ptr<nfe::IEnvioNFCe>()> criarEnvio,
                                    const TAmbienteReenvio& ambiente, std::atomic_bool* cancelado,
                                    std::function<void(int, int)> aoProgredir) {
    // Stands in when the caller gives no flag, so the code below never tests for null. It may be
    // local because the thread is waited for before the return.
    std::atomic_bool cancelarProprio{false};
    if (!cancelado) cancelado = &cancelarProprio;
    TrabalhoReenvio t(mostrarMensagens == 0 ? 75 : 0, stringConexao, std::move(criarEnvio), ambiente, cancelado);
    QObject contexto;
    std::unique_ptr<QProgressDialog> progresso;
    if (mostrarMensagens != 0) {
        // A range of 0 to 0 shows a busy indicator until the first progress report brings the real
        // total.
        progresso = std::make_unique<QProgressDialog>(QStringLiteral("Enviando as NFC-e off-line..."),
                                                      QStringLiteral("Cancelar"), 0, 0, QApplication::activeWindow());
        progresso->setObjectName(QStringLiteral("ProgressoReenvioNFCe"));
        progresso->setWindowTitle(QStringLiteral("Reenviar NFC-e off-line"));
        progresso->setWindowModality(Qt::ApplicationModal);
        progresso->setMinimumDuration(0);
        // Without these two, the window would close or reset itself on reaching the maximum, while
        // the run may still be finishing.
        progresso->setAutoClose(false);
        progresso->setAutoReset(false);
        // The button only raises the flag; executar reads it before the next note.
        QObject::connect(progresso.get(), &QProgressDialog::canceled, &contexto, [cancelado, &progresso] {
            *cancelado = true;
            progresso->setLabelText(QStringLiteral("Cancelando após a nota em envio..."));
        });
        progresso->show();
    }
    QProgressDialog* janela = progresso.get();
    // Called in the worker thread, so it posts the update to contexto, which lives in the caller's
    // thread, and the widgets are touched only there. The counts are captured by value because the
    // worker has moved on by the time the update runs.
    t.progresso = [&contexto, aoProgredir, janela](int feitas, int total) {
        QMetaObject::invokeMethod(
            &contexto,
            [aoProgredir, janela, feitas, total] {
                // Updates still queued after a cancel leave the window alone, but aoProgredir goes
                // on being told.
                if (janela && !janela->wasCanceled()) {
                    janela->setMaximum(total);
                    janela->setValue(feitas);
                    janela->setLabelText(QStringLiteral("Enviando as NFC-e off-line: %1 de %2").arg(feitas).arg(total));
                }
                if (aoProgredir) aoProgredir(feitas, total);
            },
            Qt::QueuedConnection);
    };
    QEventLoop laco;
    // Connected before start(). The signal comes from the worker and is queued, so even a thread
    // that ends before exec() still makes the loop quit.
    QObject::connect(&t, &QThread::finished, &laco, &QEventLoop::quit);
    t.start();
    laco.exec();
    t.wait();
    // Updates still queued hold the window's bare pointer, so they are delivered before the window
    // is destroyed on the next line. The order of wait, delivery and reset matters: after wait()
    // no new update can arrive.
    QCoreApplication::sendPostedEvents(&contexto);
    progresso.reset();
    if (mostrarMensagens != 0) {
        if (!t.erro.isEmpty())
            ui::erro(QStringLiteral("Não foi possível reenviar as NFC-e off-line. Motivo: ") + t.erro,
                     QStringLiteral("Atenção"));
        else if (t.relatorio.encontradas == 0 && t.relatorio.foraDoStatus == 0 && t.relatorio.comDuasNotas == 0 &&
                 t.relatorio.emDoisLancamentos == 0)
            ui::aviso(QStringLiteral("Não foi encontrado nenhuma nota off-line na base de dados!"), QStringLiteral("Aviso"));
        else
            ui::informacao(QStringLiteral("Método de envio de NFC-e finalizado.\r\r") + t.relatorio.texto(),
                           QStringLiteral("Informação"));
    }
    return t.relatorio;
}
