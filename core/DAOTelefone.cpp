/*
 * Lists a person's telephones and supplies the ordering text other statements use to pick the main
 * one.
 */
#include "core/DAOTelefone.h"

#include "core/DataModulo.h"

QList<TTelefone> TDaoTelefone::GetTelefones(int cdPessoa) {
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("select nmTelefone as numero, dsTelefone as tipo, nrDDD from telefone "
                            "where cdPessoa = :cdPessoa"));
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.open();
    QList<TTelefone> lista;
    for (; !q.eof(); q.next()) {
        TTelefone t;
        // The aliases untangle the columns: nmTelefone holds the number and dsTelefone its type.
        t.setNumero(q.campo(QStringLiteral("numero")).asString());
        t.setTipo(q.campo(QStringLiteral("tipo")).asString());
        t.setDdd(q.campo(QStringLiteral("nrDDD")).asString());
        lista.append(t);
    }
    return lista;
}

// Blank or null numbers get sort key 1 and filled ones 0, so "33334444" comes before an empty row.
QString TDaoTelefone::ordemTelefonePrincipal(const QString& alias) {
    return QStringLiteral("case when COALESCE(RTRIM(%1.nmTelefone), '') = '' then 1 else 0 end, "
                          "COALESCE(%1.nmTelefone, '')")
        .arg(alias);
}
