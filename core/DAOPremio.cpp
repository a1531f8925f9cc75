#include "core/DAOPremio.h"

#include "core/DataModulo.h"
#include "core/NEGProduto.h"
#include "core/NEGUsoPontos.h"
#include "platform/Excecao.h"

// --- kinds ---------------------------------------------------------------------------------

QString TDAOTipoPremio::sqlTipo() {
    return QStringLiteral("select * from TipoValorPremio {NOLOCK} where idTipo = :idTipo");
}

std::unique_ptr<TTipoPremio> TDAOTipoPremio::GetTipoPremio(int idTipo) {
    auto tipo = std::make_unique<TTipoPremio>();
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlTipo());
    q.param(QStringLiteral("idTipo"), idTipo);
    q.open();
    if (!q.eof()) {
        tipo->setIdTipo(q.campo(QStringLiteral("idTipo")).asInteger());
        tipo->setDsTipo(q.campo(QStringLiteral("dsTipo")).asString());
    }
    return tipo;
}

// --- prizes --------------------------------------------------------------------------------

namespace {

// The offer is open on the day: it starts before the next day begins and
// ends on the day or later (bounds bound as the day's and the next day's
// midnight).
const char* const OFERTA_ABERTA = "DTINICIO < :diaSeguinte and DTFINAL >= :dia";

void vincularDia(db::Query& q, const QDate& dia) {
    q.param(QStringLiteral("dia"), dia.startOfDay());
    q.param(QStringLiteral("diaSeguinte"), dia.addDays(1).startOfDay());
}

} // namespace

QString TDaoPremio::sqlPremio() { return QStringLiteral("Select * From Premio {NOLOCK} where idPremio = :idPremio"); }

QString TDaoPremio::sqlPremios(bool comProdutos) {
    const QString aberta = QString::fromLatin1(OFERTA_ABERTA);
    if (!comProdutos)
        return QStringLiteral("Select PR.idPremio, PR.vlValor From PREMIO PR {NOLOCK} "
                              "Where NRPONTOS <= :pontosCliente and %1 and NRPONTOS > 0 "
                              "Order by idPremio, vlValor desc")
            .arg(aberta);
    return QStringLiteral("Select PR.idPremio, PR.vlValor From PREMIO PR {NOLOCK} "
                          "Where NRPONTOS <= :pontosCliente and NRPONTOS > 0 and %1 "
                          "union "
                          "Select PR.idPremio, PR.vlValor From PREMIO PR {NOLOCK} LEFT JOIN "
                          "Produto P {NOLOCK} ON PR.CDPRODUTO = P.cdProduto "
                          "Left join Aliquotas A {NOLOCK} ON P.dsCodtributacao = A.dsCodtributacao "
                          "Where NRPONTOS <= :pontosCliente and NRPONTOS > 0 and %1 "
                          "and P.nrqtdcontab > 0 and P.dsAtivo = 'S' and A.dsFlag = :tipo "
                          "Order by idPremio, vlValor desc")
        .arg(aberta);
}

QString TDaoPremio::sqlContagem() {
    return QStringLiteral("select count(*) as totPremios From PREMIO {NOLOCK} "
                          "Where NRPONTOS <= :pontosCliente and %1 and NRPONTOS > 0")
        .arg(QString::fromLatin1(OFERTA_ABERTA));
}

std::unique_ptr<TPremio> TDaoPremio::getPremio(int idPremio, const PerfilInstalacao& perfil) {
    auto premio = std::make_unique<TPremio>();
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlPremio());
    q.param(QStringLiteral("idPremio"), idPremio);
    q.open();
    if (q.eof()) {
        premio->setTipo(std::make_unique<TTipoPremio>());
        return premio;
    }
    premio->setIdPremio(q.campo(QStringLiteral("idPremio")).asInteger());
    premio->setTipo(TNegTipoPremio::GetTipoPremio(q.campo(QStringLiteral("idTipo")).asInteger()));
    const bool temProduto = !q.campo(QStringLiteral("cdProduto")).isNull();
    const int cdProduto = q.campo(QStringLiteral("cdProduto")).asInteger();
    const Currency valor = q.campo(QStringLiteral("vlValor")).asCurrency();
    premio->setDsPremio(q.campo(QStringLiteral("dsPremio")).asString());
    premio->setNrPontos(q.campo(QStringLiteral("nrPontos")).asInteger());
    auto dia = [&](const char* campo) {
        const QDateTime d = q.campo(QString::fromLatin1(campo)).asDateTime();
        return d.isValid() ? d.date().startOfDay() : QDateTime();
    };
    premio->setDtInicial(dia("dtInicio"));
    premio->setDtFinal(dia("dtFinal"));

    if (temProduto) premio->setProduto(TNEGProduto::buscarProduto(cdProduto, false, perfil));
    // A product prize is worth the product's retail price.
    if (premio->tipo()->dsTipo() != QLatin1String("%") && temProduto)
        premio->setVlValor(premio->produto() ? Currency::deDouble(premio->produto()->vlPreco()) : Currency());
    else
        premio->setVlValor(valor);
    return premio;
}

ListaDePremios TDaoPremio::getPremios(const TCliente& cliente, const QDate& dia, const PerfilInstalacao& perfil,
                                      const QDateTime& agora) {
    const int pontos = TNEGUsoPontos::GetTotalPontosClienteFidelidade(&cliente, agora);
    const int tipo = cliente.tioPremioFidelizacao();
    const bool comProdutos = tipo == 1 || tipo == 2;
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlPremios(comProdutos));
    q.param(QStringLiteral("pontosCliente"), pontos);
    vincularDia(q, dia);
    if (comProdutos) q.param(QStringLiteral("tipo"), tipo == 1 ? QStringLiteral("S") : QStringLiteral("C"));
    q.open();
    std::vector<int> codigos;
    for (; !q.eof(); q.next()) codigos.push_back(q.campo(QStringLiteral("idPremio")).asInteger());
    ListaDePremios lista;
    lista.reserve(codigos.size());
    for (int id : codigos) lista.push_back(getPremio(id, perfil));
    return lista;
}

bool TDaoPremio::VerificaSeClienteFoiContempladoFidelidade(const TCliente& cliente, const QDate& dia,
                                                           const QDateTime& agora) {
    const int pontos = TNEGUsoPontos::GetTotalPontosClienteFidelidade(&cliente, agora);
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlContagem());
    q.param(QStringLiteral("pontosCliente"), pontos);
    vincularDia(q, dia);
    q.open();
    return q.campo(QStringLiteral("totPremios")).asInteger() > 0;
}

ListaDePremios TNegPremio::getPremios(const TCliente& cliente, const QDate& dia, const PerfilInstalacao& perfil,
                                      const QDateTime& agora) {
    try {
        return TDaoPremio::getPremios(cliente, dia, perfil, agora);
    } catch (const std::exception& e) {
        throw Excecao(mensagemDe(e));
    }
}
