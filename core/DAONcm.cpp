/*
 * Loads one fiscal classification, with its description and rate, by its internal code.
 */
#include "core/DAONcm.h"

#include "core/DataModulo.h"

QString TDaoNcm::sqlNCM() {
    // The filter is on cdCodigo, not on the classification text. "distinct" merges only rows equal
    // in all four columns; of several that differ, GetNCM takes the first returned.
    return QStringLiteral("Select distinct C.cdClassificacao, C.dsClassificacao, C.cdCodigo, C.vlTaxa "
                          "from ClFiscal C {NOLOCK} where C.cdCodigo = :cdCodigo");
}

std::unique_ptr<TNcm> TDaoNcm::GetNCM(int cdCodigo) {
    auto ncm = std::make_unique<TNcm>();
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlNCM());
    q.param(QStringLiteral("cdCodigo"), cdCodigo);
    q.open();
    if (q.eof()) return ncm;
    ncm->setNcm(q.campo(QStringLiteral("cdClassificacao")).asString());
    ncm->setDescricao(q.campo(QStringLiteral("dsClassificacao")).asString());
    ncm->setCodigo(q.campo(QStringLiteral("cdCodigo")).asInteger());
    ncm->setVlTaxa(q.campo(QStringLiteral("vlTaxa")).asFloat());
    return ncm;
}
