/*
 * Looks up a tax rate by its code, for ICMS or IPI. Each search runs its own SELECT on the
 * connection of DModulo, which must already exist, and copies the first row into a new object the
 * caller owns.
 */
#include "core/DAOAliquota.h"

#include "core/ComparacaoCodigos.h"
#include "core/DataModulo.h"

QString TDAOAliquota::sqlAliquota() {
    return QStringLiteral("SELECT DSCODTRIBUTACAO, VLVALOR, DSFLAG, NRREDUCAO, VLALIQUOTAREDUZIDA "
                          "FROM ALIQUOTAS {NOLOCK} WHERE UPPER(RTRIM(DSCODTRIBUTACAO)) = :DSCODTRIBUTACAO");
}

QString TDAOAliquota::sqlAliquotaIPI() {
    return QStringLiteral("SELECT vlValor FROM AliquotasIPI WHERE UPPER(RTRIM(DSCODTRIBUTACAO)) = :DSCODTRIBUTACAO");
}

std::unique_ptr<TAliquota> TDAOAliquota::buscarAliquota(const QString& dsCodTributacao) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlAliquota());
    // The SQL trims and capitalises only the column, so the parameter must arrive in the same
    // form: "t1 " becomes "T1" and matches a stored "t1".
    q.param(QStringLiteral("DSCODTRIBUTACAO"), codigoParaComparar(dsCodTributacao));
    q.open();
    // Without an ORDER BY, codes differing only in case or trailing blanks leave the choice of row
    // to the database.
    if (q.eof()) return nullptr;
    auto aliquota = std::make_unique<TAliquota>();
    aliquota->setDsCodTributacao(q.campo(QStringLiteral("DSCODTRIBUTACAO")).asString());
    aliquota->setVlValor(q.campo(QStringLiteral("VLVALOR")).asFloat());
    aliquota->setDsFlag(q.campo(QStringLiteral("DSFLAG")).asString());
    aliquota->setNrReducao(q.campo(QStringLiteral("NRREDUCAO")).asFloat());
    aliquota->setVlAliquotaReduzida(q.campo(QStringLiteral("VLALIQUOTAREDUZIDA")).asFloat());
    return aliquota;
}

std::unique_ptr<TAliquota> TDAOAliquota::buscarAliquotaIPI(const QString& cdIPI) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlAliquotaIPI());
    q.param(QStringLiteral("DSCODTRIBUTACAO"), codigoParaComparar(cdIPI));
    q.open();
    if (q.eof()) return nullptr;
    auto aliquota = std::make_unique<TAliquota>();
    aliquota->setVlValor(q.campo(QStringLiteral("vlValor")).asFloat());
    return aliquota;
}
