/*
 * Loads one product group by its code and builds it directly from the row through the TGrupo
 * constructor.
 */
#include "core/DAOGrupo.h"

#include "core/DataModulo.h"

QString TDAOGrupo::sqlGrupo() {
    return QStringLiteral("Select G.cdGrupo, G.nmGrupo, G.dsAtivoDULMComanda From grupo G {NOLOCK} "
                          "Where G.cdGrupo = :CDGRUPO");
}

std::unique_ptr<TGrupo> TDAOGrupo::getGrupo(int cdGrupo) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlGrupo());
    q.param(QStringLiteral("CDGRUPO"), cdGrupo);
    q.open();
    // Callers must test for null, since no empty group stands in for a missing row.
    if (q.eof()) return nullptr;
    return std::make_unique<TGrupo>(q.campo(QStringLiteral("cdGrupo")).asInteger(),
                                    q.campo(QStringLiteral("nmGrupo")).asString(),
                                    q.campo(QStringLiteral("dsAtivoDULMComanda")).asBoolean());
}
