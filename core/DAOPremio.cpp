/*
 * Finds the loyalty prizes a customer can claim with its points on a given day, and loads each
 * with its kind, product and value. The list query returns only codes; every code is then loaded
 * in full by getPremio. A count with the same basic conditions answers whether there is any prize
 * at all. The TNegPremio functions sit on top: they work out the customer's points and, for the
 * list, turn failures into a plain Excecao.
 */
#include "core/DAOPremio.h"

#include "core/DAOProduto.h"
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
    // An unknown kind gives an object left as constructed, never null.
    if (!q.eof()) {
        tipo->setIdTipo(q.campo(QStringLiteral("idTipo")).asInteger());
        tipo->setDsTipo(q.campo(QStringLiteral("dsTipo")).asString());
    }
    return tipo;
}

// --- prizes --------------------------------------------------------------------------------

namespace {

// The offer is open on the day (written into each statement below): it
// starts before the next day begins and ends on the day or later, bound as
// the day's and the next day's midnight.
void vincularDia(db::Query& q, const QDate& dia) {
    // For 10 May the bounds are 10 May 00:00 and 11 May 00:00. An offer starting on 10 May at
    // 15:00 is already open, and one ending on 10 May at 00:00 still counts.
    q.param(QStringLiteral("dia"), dia);
    q.param(QStringLiteral("diaSeguinte"), dia.addDays(1));
}

} // namespace

QString TDaoPremio::sqlPremio() { return QStringLiteral("Select * From Premio {NOLOCK} where idPremio = :idPremio"); }

namespace {

// A prize of a product is offered only while the till can read its product
// (another program may leave it without its rate row, or remove it): read
// without it, a "R$" prize was worth 0,00 and a "%" one went to the whole
// note, and choosing it spent the points for that. `premio` is the alias or
// name of Premio in the query.
QString produtoDoPremioLegivel(const QString& premio) {
    // The outer parentheses are needed: the callers join this with "and", which binds tighter than
    // the OR inside.
    return QStringLiteral("(") + premio + QStringLiteral(".cdProduto IS NULL OR ") +
           TDAOProduto::sqlProdutoLegivel(premio + QStringLiteral(".cdProduto")) + QStringLiteral(")");
}

} // namespace

QString TDaoPremio::sqlPremios(bool comProdutos) {
    // The condition names the alias PR, so the statements it is added to must call Premio that.
    const QString legivel = QStringLiteral(" and ") + produtoDoPremioLegivel(QStringLiteral("PR")) + QLatin1Char(' ');
    if (!comProdutos)
        return QStringLiteral("Select PR.idPremio, PR.vlValor From PREMIO PR {NOLOCK} "
                              "Where NRPONTOS <= :pontosCliente "
                              "and DTINICIO < :diaSeguinte and DTFINAL >= :dia and NRPONTOS > 0") +
               legivel + QStringLiteral("Order by idPremio, vlValor desc");
    // The union merges equal rows, so a prize found by both halves is listed once. Only this form
    // contains :tipo, and getPremios binds it only then.
    return QStringLiteral("Select PR.idPremio, PR.vlValor From PREMIO PR {NOLOCK} "
                          "Where NRPONTOS <= :pontosCliente and NRPONTOS > 0 "
                          "and DTINICIO < :diaSeguinte and DTFINAL >= :dia") +
           legivel + QStringLiteral(
                          "union "
                          "Select PR.idPremio, PR.vlValor From PREMIO PR {NOLOCK} LEFT JOIN "
                          "Produto P {NOLOCK} ON PR.CDPRODUTO = P.cdProduto "
                          "Left join Aliquotas A {NOLOCK} ON P.dsCodtributacao = A.dsCodtributacao "
                          "Where NRPONTOS <= :pontosCliente and NRPONTOS > 0 "
                          "and DTINICIO < :diaSeguinte and DTFINAL >= :dia "
                          "and P.nrqtdcontab > 0 and P.dsAtivo = 'S' and A.dsFlag = :tipo "
                          "Order by idPremio, vlValor desc");
}

// The conditions repeat those of the simple list, so the yes-or-no answer and the list agree; a
// change to one belongs in the other. Premio has no alias here, hence the table name as prefix.
QString TDaoPremio::sqlContagem() {
    return QStringLiteral("select count(*) as totPremios From PREMIO {NOLOCK} "
                          "Where NRPONTOS <= :pontosCliente "
                          "and DTINICIO < :diaSeguinte and DTFINAL >= :dia and NRPONTOS > 0 and ") +
           produtoDoPremioLegivel(QStringLiteral("PREMIO"));
}

std::unique_ptr<TPremio> TDaoPremio::getPremio(int idPremio, const PerfilInstalacao& perfil) {
    auto premio = std::make_unique<TPremio>();
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlPremio());
    q.param(QStringLiteral("idPremio"), idPremio);
    q.open();
    if (q.eof()) {
        // An empty kind is set so that callers can read tipo() on an unknown prize too.
        premio->setTipo(std::make_unique<TTipoPremio>());
        return premio;
    }
    premio->setIdPremio(q.campo(QStringLiteral("idPremio")).asInteger());
    // Must be set before the value is chosen below, which reads dsTipo through it.
    premio->setTipo(TNegTipoPremio::GetTipoPremio(q.campo(QStringLiteral("idTipo")).asInteger()));
    // Null is tested on the field itself, because the integer alone could not tell a missing
    // product from a code.
    const bool temProduto = !q.campo(QStringLiteral("cdProduto")).isNull();
    const int cdProduto = q.campo(QStringLiteral("cdProduto")).asInteger();
    // Kept for "%" prizes and those without a product. A prize stored with 10,00 on a product
    // priced 25,00 is worth 25,00, but stays at 10 when its kind is "%".
    const Currency valor = q.campo(QStringLiteral("vlValor")).asCurrency();
    premio->setDsPremio(q.campo(QStringLiteral("dsPremio")).asString());
    premio->setNrPontos(q.campo(QStringLiteral("nrPontos")).asInteger());
    // Drops the time of day; an invalid date stays an invalid QDateTime instead of becoming some
    // real day.
    auto dia = [&](const char* campo) {
        const QDateTime d = q.campo(QString::fromLatin1(campo)).asDateTime();
        return d.isValid() ? d.date().startOfDay() : QDateTime();
    };
    premio->setDtInicial(dia("dtInicio"));
    premio->setDtFinal(dia("dtFinal"));

    if (temProduto) {
        premio->setProduto(TNEGProduto::buscarProduto(cdProduto, false, perfil));
        // Without its product the prize would be another one (see
        // produtoDoPremioLegivel): refused, with the reason.
        if (!premio->produto())
            throw Excecao(QStringLiteral("O prêmio \"%1\" não pode ser usado: o produto %2 não foi encontrado com a sua "
                                         "alíquota.")
                              .arg(premio->dsPremio().trimmed())
                              .arg(cdProduto));
    }
    // A product prize is worth the product's retail price.
    if (premio->tipo()->dsTipo() != QLatin1String("%") && temProduto)
        premio->setVlValor(premio->produto() ? premio->produto()->vlPreco() : Currency());
    else
        premio->setVlValor(valor);
    return premio;
}

ListaDePremios TDaoPremio::getPremios(int pontos, int tipoPremioFidelizacao, const QDate& dia,
                                      const PerfilInstalacao& perfil) {
    // 1 looks for products with tax flag "S" and 2 for "C"; any other value uses the simple list
    // without the product half.
    const bool comProdutos = tipoPremioFidelizacao == 1 || tipoPremioFidelizacao == 2;
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlPremios(comProdutos));
    q.param(QStringLiteral("pontosCliente"), pontos);
    vincularDia(q, dia);
    if (comProdutos)
        q.param(QStringLiteral("tipo"), tipoPremioFidelizacao == 1 ? QStringLiteral("S") : QStringLiteral("C"));
    q.open();
    // The codes are collected first, in query order, and getPremio then runs its own queries for
    // each.
    std::vector<int> codigos;
    for (; !q.eof(); q.next()) codigos.push_back(q.campo(QStringLiteral("idPremio")).asInteger());
    ListaDePremios lista;
    lista.reserve(codigos.size());
    // A prize refused by getPremio ends the whole call with its exception; no partial list is
    // returned.
    for (int id : codigos) lista.push_back(getPremio(id, perfil));
    return lista;
}

bool TDaoPremio::existePremio(int pontos, const QDate& dia) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlContagem());
    q.param(QStringLiteral("pontosCliente"), pontos);
    vincularDia(q, dia);
    q.open();
    // A count gives one row even when nothing matches, so no eof test is needed.
    return q.campo(QStringLiteral("totPremios")).asInteger() > 0;
}

ListaDePremios TNegPremio::getPremios(int pontos, int tipoPremioFidelizacao, const QDate& dia,
                                      const PerfilInstalacao& perfil) {
    // Callers see one exception type with the original message, whatever failed below.
    try {
        return TDaoPremio::getPremios(pontos, tipoPremioFidelizacao, dia, perfil);
    } catch (const std::exception& e) {
        throw Excecao(mensagemDe(e));
    }
}

ListaDePremios TNegPremio::getPremios(const TCliente& cliente, const QDate& dia, const PerfilInstalacao& perfil,
                                      const QDateTime& agora) {
    // The points are those at `agora`, while the offers are checked against `dia`; the two are
    // passed separately. Computing the points happens outside the other overload's try, so a
    // failure there keeps its type.
    return getPremios(TNEGUsoPontos::GetTotalPontosClienteFidelidade(&cliente, agora), cliente.tioPremioFidelizacao(),
                      dia, perfil);
}

bool TNegPremio::VerificaSeClienteFoiContempladoFidelidade(const TCliente& cliente, const QDate& dia,
                                                           const QDateTime& agora) {
    // The customer's tioPremioFidelizacao plays no part here, only its points and the day.
    // Exceptions are not converted.
    return TDaoPremio::existePremio(TNEGUsoPontos::GetTotalPontosClienteFidelidade(&cliente, agora), dia);
}
