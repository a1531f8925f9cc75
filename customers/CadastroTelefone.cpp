#include "customers/CadastroTelefone.h"

#include "core/NumeracaoMaxMaisUm.h"
#include "platform/db/Query.h"

namespace {

// The row: by its code, or, without one, by its customer and number.
QString ondeTelefone(const TTelefoneCliente& t) {
    return t.cdTelefone > 0 ? QStringLiteral(" Where cdTelefone = :CODIGO")
                            : QStringLiteral(" Where cdPessoa = :CDPESSOA and cdTelefone Is Null and "
                                             "nmTelefone = :ANTIGO");
}

void vincularOnde(db::Query& q, const TTelefoneCliente& t, const QString& numeroAntigo) {
    if (t.cdTelefone > 0) {
        q.param(QStringLiteral("CODIGO"), t.cdTelefone);
    } else {
        q.param(QStringLiteral("CDPESSOA"), t.cdPessoa);
        q.param(QStringLiteral("ANTIGO"), numeroAntigo);
    }
}

} // namespace

std::vector<TTelefoneCliente> listarTelefones(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select cdTelefone, nmTelefone, dsRamal, dsTelefone From Telefone {NOLOCK} "
                            "Where cdPessoa = :CDPESSOA Order By nmTelefone, cdTelefone"));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.open();
    std::vector<TTelefoneCliente> lista;
    for (; !q.eof(); q.next()) {
        TTelefoneCliente t;
        t.cdTelefone = q.campo(QStringLiteral("cdTelefone")).isNull() ? 0 : q.campo(QStringLiteral("cdTelefone")).asInteger();
        t.cdPessoa = cdPessoa;
        t.numero = q.campo(QStringLiteral("nmTelefone")).asString().trimmed();
        t.ramal = q.campo(QStringLiteral("dsRamal")).asString().trimmed();
        t.tipo = q.campo(QStringLiteral("dsTelefone")).asString().trimmed();
        lista.push_back(std::move(t));
    }
    return lista;
}

int inserirTelefone(db::Conexao& conexao, const TTelefoneCliente& t) {
    db::Transacao tr(conexao);
    db::Query q(conexao);
    const int codigo = inserirComMaxMaisUm(
        q, QStringLiteral("Telefone"), QStringLiteral("cdTelefone"),
        QStringLiteral("cdPessoa, nmTelefone, dsRamal, dsTelefone"), QStringLiteral(":CDPESSOA, :TEL, :RAMAL, :DSTEL"),
        [&](db::Query& x) {
            x.param(QStringLiteral("CDPESSOA"), t.cdPessoa);
            x.param(QStringLiteral("TEL"), t.numero.trimmed());
            x.param(QStringLiteral("RAMAL"), t.ramal);
            x.param(QStringLiteral("DSTEL"), t.tipo);
        });
    tr.confirmar();
    return codigo;
}

void alterarTelefone(db::Conexao& conexao, const TTelefoneCliente& t, const QString& numeroAnterior) {
    db::Transacao tr(conexao);
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Update Telefone Set nmTelefone = :TEL, dsRamal = :RAMAL, dsTelefone = :DSTEL") +
             ondeTelefone(t));
    q.param(QStringLiteral("TEL"), t.numero.trimmed());
    q.param(QStringLiteral("RAMAL"), t.ramal);
    q.param(QStringLiteral("DSTEL"), t.tipo);
    vincularOnde(q, t, numeroAnterior);
    q.execSQL();
    tr.confirmar();
}

void excluirTelefone(db::Conexao& conexao, const TTelefoneCliente& t) {
    db::Transacao tr(conexao);
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Delete From Telefone") + ondeTelefone(t));
    vincularOnde(q, t, t.numero);
    q.execSQL();
    tr.confirmar();
}
