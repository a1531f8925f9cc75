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
        t.setNumero(q.campo(QStringLiteral("numero")).asString());
        t.setTipo(q.campo(QStringLiteral("tipo")).asString());
        t.setDdd(q.campo(QStringLiteral("nrDDD")).asString());
        lista.append(t);
    }
    return lista;
}
