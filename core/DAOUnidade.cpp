/*
 * Finds a unit of sale by its code and returns it as a new object owned by the caller.
 */
#include "core/DAOUnidade.h"

#include "core/ComparacaoCodigos.h"
#include "core/DataModulo.h"

QString TDAOUnidade::sqlUnidade() {
    return QStringLiteral("SELECT DSUNIDADE, DSDESCRICAOUNIDADE, FRACIONADO, NUMERO FROM UNIDADE "
                          "WHERE UPPER(RTRIM(DSUNIDADE)) = :UND");
}

std::unique_ptr<TUnidade> TDAOUnidade::getUnidade(const QString& und) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlUnidade());
    // The statement normalises only the column, so the code must be normalised here or a
    // lower-case "un" would miss the row "UN".
    q.param(QStringLiteral("UND"), codigoParaComparar(und));
    q.open();
    if (q.eof()) return nullptr;
    auto unidade = std::make_unique<TUnidade>();
    unidade->setUnidade(q.campo(QStringLiteral("DSUNIDADE")).asString());
    unidade->setDsDescricaoUnidade(q.campo(QStringLiteral("DSDESCRICAOUNIDADE")).asString());
    unidade->setFracionado(q.campo(QStringLiteral("FRACIONADO")).asBoolean());
    unidade->setNumero(q.campo(QStringLiteral("NUMERO")).asInteger());
    return unidade;
}
