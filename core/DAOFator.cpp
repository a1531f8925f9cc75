/*
 * Loads one loyalty factor by its code, copying the row's columns into a new object.
 */
#include "core/DAOFator.h"

#include "core/DataModulo.h"

std::unique_ptr<TFator> TDaoFator::getFator(int idFator) {
    auto fator = std::make_unique<TFator>();
    db::Query q(DModulo->Conexao);
    // The columns are read by name below, so their order in the table does not matter.
    q.setSQL(QStringLiteral("select * from fator where idFator = :idFator"));
    q.param(QStringLiteral("idFator"), idFator);
    q.open();
    // The untouched object is returned, so its idFator does not repeat the code asked for.
    if (q.eof()) return fator;
    fator->setIdFator(q.campo(QStringLiteral("idFator")).asInteger());
    fator->setDsFator(q.campo(QStringLiteral("dsFator")).asString());
    fator->setVlFator(q.campo(QStringLiteral("vlFator")).asCurrency());
    fator->setDiasExpiracao(q.campo(QStringLiteral("diasExpiracao")).asInteger());
    return fator;
}
