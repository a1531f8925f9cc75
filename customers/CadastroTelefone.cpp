/*
 * Lists, inserts, alters and deletes the rows of the table Telefone for one customer. Each write
 * is a private function working in a transaction already open, reached by two roads: a plain
 * Transacao, or incluirUmaVez, which stores the operation's key along with the rows. The listing
 * keeps the raw column values in `lido`; an alteration or a deletion compares the row with them,
 * so that one changed since the listing ends in mensagemTelefoneMudou with nothing written. Rows
 * without a code travel as cdTelefone 0 and are found by customer and number.
 */
#include "customers/CadastroTelefone.h"

#include "core/ClienteNaGravacao.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "platform/Excecao.h"
#include "platform/db/EscritaNaLinhaLida.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace {

// The row: by its code, or, without one, by its customer and number.
QString ondeTelefone(const TTelefoneCliente& t) {
    // The number compared is the one the row had when listed, not the new one typed; the Is Null
    // keeps rows that do have a code out of the match.
    return t.cdTelefone > 0 ? QStringLiteral("cdTelefone = :CODIGO")
                            : QStringLiteral("cdPessoa = :CDPESSOA and cdTelefone Is Null and nmTelefone = :ANTIGO");
}

// Binds just the parameters named by the condition of ondeTelefone, so both must test the code
// alike: code 12 binds CODIGO alone, code 0 binds CDPESSOA and ANTIGO.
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
        // A null code becomes 0, the value the other functions here take as a row without a code.
        t.cdTelefone = q.campo(QStringLiteral("cdTelefone")).isNull() ? 0 : q.campo(QStringLiteral("cdTelefone")).asInteger();
        t.cdPessoa = cdPessoa;
        t.numero = q.campo(QStringLiteral("nmTelefone")).asString().trimmed();
        t.ramal = q.campo(QStringLiteral("dsRamal")).asString().trimmed();
        t.tipo = q.campo(QStringLiteral("dsTelefone")).asString().trimmed();
        // The shown fields are trimmed, these are not: a later write compares with what the row
        // really holds, trailing blanks included.
        for (const char* coluna : {"nmTelefone", "dsRamal", "dsTelefone"})
            t.lido.insert(QString::fromLatin1(coluna).toLower(), q.campo(QString::fromLatin1(coluna)).valor());
        lista.push_back(std::move(t));
    }
    // Equal rows without a code: each knows how many were listed.
    for (TTelefoneCliente& t : lista) {
        if (t.cdTelefone > 0) continue;
        // The row counts itself, so a lone one gets 1 and three equal ones get 3 each; rows with a
        // code keep the default of 1.
        t.iguais = static_cast<int>(std::count_if(lista.begin(), lista.end(), [&t](const TTelefoneCliente& o) {
            return o.cdTelefone == 0 && o.lido == t.lido;
        }));
    }
    return lista;
}

namespace {

// Inside the caller's transaction: the customer is looked at again first.
int inserirLinhaDoTelefone(db::Conexao& conexao, const TTelefoneCliente& t) {
    exigirClienteNaGravacao(conexao, t.cdPessoa);
    db::Query q(conexao);
    // The numbering lock lasts to the commit, so the caller's transaction must already be open
    // here.
    return inserirComMaxMaisUm(
        q, QStringLiteral("Telefone"), QStringLiteral("cdTelefone"),
        QStringLiteral("cdPessoa, nmTelefone, dsRamal, dsTelefone"), QStringLiteral(":CDPESSOA, :TEL, :RAMAL, :DSTEL"),
        [&](db::Query& x) {
            x.param(QStringLiteral("CDPESSOA"), t.cdPessoa);
            x.param(QStringLiteral("TEL"), t.numero.trimmed());
            x.param(QStringLiteral("RAMAL"), t.ramal);
            x.param(QStringLiteral("DSTEL"), t.tipo);
        });
}

} // namespace

int inserirTelefone(db::Conexao& conexao, const TTelefoneCliente& t) {
    db::Transacao tr(conexao);
    const int codigo = inserirLinhaDoTelefone(conexao, t);
    tr.confirmar();
    return codigo;
}

TInclusaoCliente incluirTelefone(db::Conexao& conexao, const TTelefoneCliente& t, db::Operacao& operacao) {
    return incluirUmaVez(conexao, operacao, QStringLiteral("TELEFONE"), [&](const RegistrarInclusao& registrar) {
        const int codigo = inserirLinhaDoTelefone(conexao, t);
        // The code exists only after the insert, hence registrar second; the alteration and the
        // deletion know theirs beforehand and register it first.
        registrar(codigo);
        return codigo;
    });
}

namespace {

// The alteration's write, in the open transaction.
void escreverAlteracaoTelefone(db::Conexao& conexao, const TTelefoneCliente& t, const TTelefoneCliente& listado) {
    db::Query q(conexao);
    db::EscritaNaLinhaLida escrita(QStringLiteral("Telefone"), ondeTelefone(listado));
    // The raw number listed serves twice: as the value the column must still hold, and as the
    // ANTIGO that finds a row without a code.
    const QVariant numero = listado.lido.value(QStringLiteral("nmtelefone"));
    escrita.definir(QStringLiteral("nmTelefone"), QVariant(t.numero.trimmed()), numero)
        .definir(QStringLiteral("dsRamal"), QVariant(t.ramal), listado.lido.value(QStringLiteral("dsramal")))
        .definir(QStringLiteral("dsTelefone"), QVariant(t.tipo), listado.lido.value(QStringLiteral("dstelefone")));
    if (listado.cdTelefone > 0) {
        escrita.param(QStringLiteral("CODIGO"), listado.cdTelefone);
    } else {
        escrita.param(QStringLiteral("CDPESSOA"), listado.cdPessoa);
        escrita.param(QStringLiteral("ANTIGO"), numero);
    }
    // The last argument is the number of rows the write goes with: 1 for a row with a code, 3 when
    // three equal ones were listed, and not below 1.
    escrita.executar(q, mensagemTelefoneMudou(listado.numero), listado.cdTelefone > 0 ? 1 : std::max(1, listado.iguais));
}

} // namespace

void alterarTelefone(db::Conexao& conexao, const TTelefoneCliente& t, const TTelefoneCliente& listado) {
    db::Transacao tr(conexao);
    escreverAlteracaoTelefone(conexao, t, listado);
    tr.confirmar();
}

TInclusaoCliente alterarTelefone(db::Conexao& conexao, const TTelefoneCliente& t, const TTelefoneCliente& listado,
                                 db::Operacao& operacao) {
    return incluirUmaVez(conexao, operacao, QStringLiteral("ALTERACAO_TELEFONE"),
                         [&](const RegistrarInclusao& registrar) {
                             // A write refused after this line leaves no key behind, because the
                             // key's row belongs to the same transaction.
                             registrar(listado.cdTelefone);
                             escreverAlteracaoTelefone(conexao, t, listado);
                             return listado.cdTelefone;
                         });
}

QString mensagemTelefoneMudou(const QString& numero) {
    return QStringLiteral("O telefone ") + numero +
           QStringLiteral(" foi alterado ou excluído em outro caixa depois de listado aqui; nada foi gravado. "
                          "Consulte os telefones de novo.");
}

namespace {

// The deletion, in the open transaction.
void apagarTelefone(db::Conexao& conexao, const TTelefoneCliente& t) {
    db::Query q(conexao);
    // Only as listed: another till's telephone (changed under the same code)
    // is not this one's to delete, and a row no longer there is not told as
    // deleted. Equal rows without a code go together, as they were listed.
    QString sql = QStringLiteral("Delete From Telefone Where ") + ondeTelefone(t);
    // The values as the engine gave them when listed (else as shown).
    const auto lido = [&t](const char* coluna, const QString& mostrado) {
        const QString chave = QString::fromLatin1(coluna).toLower();
        return t.lido.contains(chave) ? t.lido.value(chave).toString() : mostrado;
    };
    const QList<QPair<QString, QString>> lidos{
        {QStringLiteral("nmTelefone"), lido("nmTelefone", t.numero)},
        {QStringLiteral("dsRamal"), lido("dsRamal", t.ramal)},
        {QStringLiteral("dsTelefone"), lido("dsTelefone", t.tipo)}};
    // COALESCE on both sides makes a null column equal to a blank one: a row listed with a null
    // extension still matches, where a plain comparison with null would be unknown and delete
    // nothing.
    for (const auto& [coluna, valor] : lidos)
        sql += QStringLiteral(" and COALESCE(%1, '') = COALESCE(:LIDO_%2, '')").arg(coluna, coluna.toUpper());
    q.setSQL(sql);
    // The first of `lidos` is the number as listed, untrimmed, which is what finds a row without a
    // code.
    vincularOnde(q, t, lidos.front().second);
    for (const auto& [coluna, valor] : lidos) q.param(QStringLiteral("LIDO_") + coluna.toUpper(), valor);
    // No row reached means changed or gone, and the throw comes before the caller's confirmar.
    // More than one is accepted, since equal rows without a code go together.
    if (q.execSQL() < 1) throw Excecao(mensagemTelefoneMudou(t.numero));
}

} // namespace

void excluirTelefone(db::Conexao& conexao, const TTelefoneCliente& t) {
    db::Transacao tr(conexao);
    apagarTelefone(conexao, t);
    tr.confirmar();
}

TInclusaoCliente excluirTelefone(db::Conexao& conexao, const TTelefoneCliente& t, db::Operacao& operacao) {
    return incluirUmaVez(conexao, operacao, QStringLiteral("EXCLUSAO_TELEFONE"), [&](const RegistrarInclusao& registrar) {
        registrar(t.cdTelefone);
        apagarTelefone(conexao, t);
        return t.cdTelefone;
    });
}
