/*
 * Looks up one product subgroup by its code and copies the row into a new object that the caller
 * owns.
 */
#include "core/DAOSubGrupo.h"

#include "core/DataModulo.h"

QString TDAOSubGrupo::sqlSubGrupo() {
    return QStringLiteral("SELECT cdSubGrupo, nmSubGrupo, cdGrupo FROM SubGrupo {NOLOCK} WHERE cdSubGrupo = :CODIGO");
}

std::unique_ptr<TSubgrupo> TDAOSubGrupo::buscarSubGrupo(int cdSubGrupo) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlSubGrupo());
    q.param(QStringLiteral("CODIGO"), cdSubGrupo);
    q.open();
    if (q.eof()) return nullptr;
    auto subgrupo = std::make_unique<TSubgrupo>();
    subgrupo->setCodigo(q.campo(QStringLiteral("cdSubGrupo")).asInteger());
    subgrupo->setNome(q.campo(QStringLiteral("nmSubGrupo")).asString());
    // Only the code of the parent group is kept; the group record itself is not loaded here.
    subgrupo->setCdGrupo(q.campo(QStringLiteral("cdGrupo")).asInteger());
    return subgrupo;
}
