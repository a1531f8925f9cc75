#include "core/DAOUsoPontos.h"

#include "core/ComparacaoCodigos.h"
#include "core/DataModulo.h"

namespace {
const QString PREMIO_ZERAR = QStringLiteral("ZERAR PONTUAÇÃO");
}

QString TDAOUsoPontos::sqlUltimoUso() {
    return QStringLiteral(
        "SELECT {TOP 1} L.dtDataHora as dtemissao FROM Lancto L {NOLOCK} INNER JOIN Usopontos U {NOLOCK} "
        "ON L.dslancamento = U.dslancamento AND L.cdpessoa = U.cdpessoa AND L.dsstatus = U.dsstatus "
        "WHERE L.cdpessoa = :cdPessoa AND (L.dscancelado IS NULL OR UPPER(RTRIM(L.dscancelado)) <> 'S') "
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
    return QStringLiteral("insert into UsoPontos (idPremio, cdPessoa, dsLancamento, dsStatus, dtUso) "
                          "values (:idPremio, :cdPessoa, :dsLancamento, :dsStatus, :dtUso)");
}

QDateTime TDAOUsoPontos::GetUltimaDataDeUsoDePontos(const TCliente& cliente) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlUltimoUso());
    q.param(QStringLiteral("cdPessoa"), cliente.codigo());
    q.open();
    return q.eof() ? QDateTime() : q.campo(QStringLiteral("dtemissao")).asDateTime();
}

QDateTime TDAOUsoPontos::GetUltimaDataZerouPontos(const TCliente& cliente) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlUltimaZerada());
    q.param(QStringLiteral("cdPessoa"), cliente.codigo());
    q.open();
    for (; !q.eof(); q.next())
        if (mesmoCodigo(q.campo(QStringLiteral("DSPREMIO")).asString(), PREMIO_ZERAR))
            return q.campo(QStringLiteral("dtUso")).asDateTime();
    return QDateTime();
}

void TDAOUsoPontos::RegistraUsoPontosFidelidade(db::Query& qry, const TPremio* Premio, const TCliente* Cliente,
                                                const QString& dsLancamento, const QString& dsStatus,
                                                const QDateTime& agora) {
    try {
        if (!Premio) throw Excecao(QStringLiteral("prêmio não informado."));
        if (!Cliente) throw Excecao(QStringLiteral("cliente não informado."));
        qry.setSQL(sqlRegistrarUso());
        qry.param(QStringLiteral("idPremio"), Premio->idPremio());
        qry.param(QStringLiteral("cdPessoa"), Cliente->codigo());
        qry.param(QStringLiteral("dsLancamento"), dsLancamento);
        qry.param(QStringLiteral("dsStatus"), dsStatus);
        qry.param(QStringLiteral("dtUso"), agora);
        qry.execSQL();
    } catch (const std::exception& e) {
        throw Excecao(QStringLiteral("Erro ao registrar uso de pontos. Motivo: ") + mensagemDe(e));
    }
}
