#include "core/DAOUsoPontos.h"

#include "core/ComparacaoCodigos.h"
#include "core/DataModulo.h"

namespace {
const QString PREMIO_ZERAR = QStringLiteral("ZERAR PONTUAÇÃO");
}

// The use belongs to the prize's customer, whoever the launch's recipient
// is: the launch is found by its number, status and person (the recipient
// recorded with the use; the prize's customer for uses recorded before it
// was kept), since numbers repeat across persons.
QString TDAOUsoPontos::sqlUltimoUso() {
    return QStringLiteral(
        "SELECT {TOP 1} L.dtDataHora as dtemissao, L.dtEmissao as diaDoMovimento FROM Lancto L {NOLOCK} "
        "INNER JOIN Usopontos U {NOLOCK} "
        "ON L.dslancamento = U.dslancamento AND L.dsstatus = U.dsstatus "
        "AND L.cdPessoa = COALESCE(U.cdPessoaLancto, U.cdPessoa) "
        "WHERE U.cdpessoa = :cdPessoa AND (L.dscancelado IS NULL OR UPPER(RTRIM(L.dscancelado)) <> 'S') "
        "ORDER BY U.iduso DESC {LIMIT 1}");
}

// The prize's name is narrowed here by its plain-letter start and compared in
// full by the code, since SQLite upper-cases only unaccented letters.
QString TDAOUsoPontos::sqlUltimaZerada() {
    return QStringLiteral("SELECT U.dtUso, P.DSPREMIO FROM Usopontos U {NOLOCK} "
                          "inner join PREMIO P {NOLOCK} on U.IDPREMIO = P.IDPREMIO "
                          "WHERE U.cdpessoa = :cdPessoa and UPPER(P.DSPREMIO) LIKE 'ZERAR PONTUA%' "
                          "ORDER BY U.iduso DESC");
}

QString TDAOUsoPontos::sqlRegistrarUso() {
    return QStringLiteral("insert into UsoPontos (idPremio, cdPessoa, dsLancamento, dsStatus, dtUso, cdPessoaLancto) "
                          "values (:idPremio, :cdPessoa, :dsLancamento, :dsStatus, :dtUso, :cdPessoaLancto)");
}

QDateTime TDAOUsoPontos::GetUltimaDataDeUsoDePontos(const TCliente& cliente) {
    return GetUltimaDataDeUsoDePontos(DModulo->Conexao, cliente);
}

QDateTime TDAOUsoPontos::GetUltimaDataDeUsoDePontos(db::Conexao& conexao, const TCliente& cliente) {
    db::Query q(conexao);
    q.setSQL(sqlUltimoUso());
    q.param(QStringLiteral("cdPessoa"), cliente.codigo());
    q.open();
    if (q.eof()) return QDateTime();
    // The launch's business day at its stamp's hour: purchases belong to the
    // period by their business day (TDAOCliente), so a prize sold after the
    // server's midnight in a shift opened the day before starts the period
    // on that shift's day, as one sold before midnight does (and as the
    // reset's stamp, momentoDoMovimento, is taken).
    const QDateTime carimbo = q.campo(QStringLiteral("dtemissao")).asDateTime();
    const QDate dia = q.campo(QStringLiteral("diaDoMovimento")).asDate();
    if (!carimbo.isValid() || !dia.isValid()) return carimbo;
    return QDateTime(dia, carimbo.time());
}

QDateTime TDAOUsoPontos::GetUltimaDataZerouPontos(const TCliente& cliente) {
    return GetUltimaDataZerouPontos(DModulo->Conexao, cliente);
}

QDateTime TDAOUsoPontos::GetUltimaDataZerouPontos(db::Conexao& conexao, const TCliente& cliente) {
    db::Query q(conexao);
    q.setSQL(sqlUltimaZerada());
    q.param(QStringLiteral("cdPessoa"), cliente.codigo());
    q.open();
    for (; !q.eof(); q.next())
        if (mesmoCodigo(q.campo(QStringLiteral("DSPREMIO")).asString(), PREMIO_ZERAR))
            return q.campo(QStringLiteral("dtUso")).asDateTime();
    return QDateTime();
}

void TDAOUsoPontos::bloquearPontosDoCliente(db::Query& qry, int cdPessoa) {
    // The customer's Cliente row (the one that holds his loyalty factor and
    // his credit limit), not Pessoa: a term sale's store holds that row
    // already when it compares the limit, and the customer's record is saved
    // Pessoa first, then Cliente. Holding Pessoa here, after Cliente, crossed
    // the record's order: the server threw one of the two out as a deadlock.
    // On PostgreSQL FOR NO KEY UPDATE: two uses of the customer's points
    // still wait for each other, but nothing that only holds the row against
    // a deletion (FOR KEY SHARE) waits for them.
    if (qry.conexao().motor() == db::Motor::PostgreSQL)
        qry.setSQL(QStringLiteral("Select cdPessoa From Cliente Where cdPessoa = :cdPessoa For No Key Update"));
    else
        qry.setSQL(QStringLiteral("Select cdPessoa From Cliente {UPDLOCK} Where cdPessoa = :cdPessoa {FOR_UPDATE}"));
    qry.param(QStringLiteral("cdPessoa"), cdPessoa);
    qry.open();
    qry.close();
}

void TDAOUsoPontos::RegistraUsoPontosFidelidade(db::Query& qry, const TPremio* Premio, const TCliente* Cliente,
                                                const QString& dsLancamento, const QString& dsStatus,
                                                int cdPessoaLancamento, const QDateTime& agora) {
    try {
        if (!Premio) throw Excecao(QStringLiteral("prêmio não informado."));
        if (!Cliente) throw Excecao(QStringLiteral("cliente não informado."));
        qry.setSQL(sqlRegistrarUso());
        qry.param(QStringLiteral("idPremio"), Premio->idPremio());
        qry.param(QStringLiteral("cdPessoa"), Cliente->codigo());
        qry.param(QStringLiteral("dsLancamento"), dsLancamento);
        qry.param(QStringLiteral("dsStatus"), dsStatus);
        qry.param(QStringLiteral("dtUso"), agora.isValid() ? agora : momentoDoMovimento(qry.conexao()));
        qry.param(QStringLiteral("cdPessoaLancto"), cdPessoaLancamento);
        qry.execSQL();
    } catch (const std::exception& e) {
        throw Excecao(QStringLiteral("Erro ao registrar uso de pontos. Motivo: ") + mensagemDe(e));
    }
}
