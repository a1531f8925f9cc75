/*
 * Answers tax look-ups from one hash per table: a method looks for its key, runs a one-row query
 * on a miss, stores the result and returns it from the hash. A key without a row is stored with
 * its default as well, so it is not queried again. The store comes after the read, so an exception
 * leaves no entry and the next call tries again. Entries stay until limpar().
 */
#include "fiscal/item/TabelasFiscais.h"

#include "fiscal/item/FuncoesFiscais.h"
#include "platform/db/Query.h"

// The reference points into estados_ and holds only until that hash changes; the callers copy one
// field out of it at once.
const TTabelasFiscais::Estado& TTabelasFiscais::estado(const QString& letras) {
    // The same normalised text is the hash key and the :UF parameter, so spellings that
    // siglaEstado brings together share one entry.
    const QString uf = siglaEstado(letras);
    auto it = estados_.constFind(uf);
    if (it != estados_.constEnd()) return *it;
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select nrIcms, aliqCombatePobreza, dsInscriEstadContribSubstituto From Estado {NOLOCK} "
                            "Where UPPER(RTRIM(dsUf)) = :UF"));
    q.param(QStringLiteral("UF"), uf);
    q.open();
    ++leituras_;
    Estado e;
    if (!q.eof()) {
        e.icms = q.campo(QStringLiteral("nrIcms")).asFloat();
        e.fcp = q.campo(QStringLiteral("aliqCombatePobreza")).asFloat();
        e.ieSubstituto = q.campo(QStringLiteral("dsInscriEstadContribSubstituto")).asString();
    }
    return *estados_.insert(uf, e);
}

double TTabelasFiscais::aliquotaIcmsEstado(const QString& uf) { return estado(uf).icms; }
double TTabelasFiscais::aliquotaFCP(const QString& uf) { return estado(uf).fcp; }
QString TTabelasFiscais::inscricaoSubstitutoTributario(const QString& uf) { return estado(uf).ieSubstituto; }

// An empty optional is a stored answer too: for a code without a row the first call adds 1 to
// leituras_, the second finds the entry and returns empty with the count unchanged.
std::optional<double> TTabelasFiscais::aliquotaIPI(const QString& codigo) {
    auto it = ipi_.constFind(codigo);
    if (it != ipi_.constEnd()) return *it;
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select vlvalor From AliquotasIPI {NOLOCK} Where dsCodtributacao = :codigoIPI"));
    q.param(QStringLiteral("codigoIPI"), codigo);
    q.open();
    ++leituras_;
    std::optional<double> v;
    if (!q.eof()) v = q.campo(QStringLiteral("vlvalor")).asFloat();
    return *ipi_.insert(codigo, v);
}

double TTabelasFiscais::aliquotaCreditoSN(const QString& cst) {
    auto it = creditoSN_.constFind(cst);
    if (it != creditoSN_.constEnd()) return *it;
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("SELECT ALIQCREDSN FROM CODIGOST {NOLOCK} WHERE DSSITUACAOTRIBUTARIA = :CST"));
    q.param(QStringLiteral("CST"), cst);
    q.open();
    ++leituras_;
    const double v = q.eof() ? 0 : q.campo(QStringLiteral("ALIQCREDSN")).asFloat();
    return *creditoSN_.insert(cst, v);
}

QString TTabelasFiscais::cest(int codigoNCM) {
    // A hit may also come from conhecerCest; an empty CEST given there counts as known and stops
    // the query.
    auto it = cest_.constFind(codigoNCM);
    if (it != cest_.constEnd()) return *it;
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select T.CEST From TB_CEST T {NOLOCK} Inner Join ClFiscal C {NOLOCK} "
                            "On C.IdCEST = T.IdCEST Where C.cdCodigo = :NCM"));
    q.param(QStringLiteral("NCM"), codigoNCM);
    q.open();
    ++leituras_;
    const QString v = q.eof() ? QString() : q.campo(QStringLiteral("CEST")).asString().trimmed();
    return *cest_.insert(codigoNCM, v);
}

bool TTabelasFiscais::cfopAlteraEstoque(const QString& cfop) {
    auto it = cfopEstoque_.constFind(cfop);
    if (it != cfopEstoque_.constEnd()) return *it;
    ++leituras_;
    // The :: picks the free function; without it the name would resolve to this one-argument
    // member.
    return *cfopEstoque_.insert(cfop, ::cfopAlteraEstoque(conexao_, cfop));
}

// Also drops what conhecerCest supplied, so those NCMs are queried again; leituras_ keeps its
// total.
void TTabelasFiscais::limpar() {
    estados_.clear();
    ipi_.clear();
    creditoSN_.clear();
    cest_.clear();
    cfopEstoque_.clear();
}

// Keeps nothing between calls: each one runs the statement, and the member of the same name adds
// the memory.
bool cfopAlteraEstoque(db::Conexao& conexao, const QString& cfop) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select COALESCE(FL_AlterarEstoque, 1) as FLAG From CFOP {NOLOCK} "
                            "Where cdCFOP = :CFOP_ITEM"));
    q.param(QStringLiteral("CFOP_ITEM"), cfop);
    q.open();
    if (q.eof()) return true;
    return q.campo(QStringLiteral("FLAG")).asInteger() != 0;
}
