/*
 * Looks up one customer's row by code under an engine-specific lock, and takes the row's presence
 * as proof that the customer still exists. A store either asks and waits, with a missing row
 * throwing at once, or queues the same query and has its answer judged later by a separate call. A
 * deletion asks with a stronger lock and gets a plain true or false.
 */
#include "core/ClienteNaGravacao.h"

#include "platform/db/Conexao.h"
#include "platform/db/DeclaracaoNativa.h"
#include "platform/db/Query.h"

namespace {

QString sqlOlharDoCliente(db::Motor motor) {
    switch (motor) {
    case db::Motor::PostgreSQL:
        return QStringLiteral("Select cdPessoa From Pessoa Where cdPessoa = :CODIGO For Key Share");
    case db::Motor::SQLServer:
        return QStringLiteral("Select cdPessoa From Pessoa With (HOLDLOCK, ROWLOCK) Where cdPessoa = :CODIGO");
    case db::Motor::SQLite:
        break;
    }
    // SQLite reaches this plain select because it has no row-lock clause.
    return QStringLiteral("Select cdPessoa From Pessoa Where cdPessoa = :CODIGO");
}

// The lock belongs to the transaction, not to `q`, so it outlives this function; outside a
// transaction it would end with the select.
bool lerTravado(db::Conexao& conexao, int cdPessoa, const QString& sql) {
    db::Query q(conexao);
    q.setSQL(sql);
    q.param(QStringLiteral("CODIGO"), cdPessoa);
    q.open();
    return !q.eof();
}

} // namespace

QString mensagemClienteExcluido(int cdPessoa, const QString& nome) {
    // Code 12 gives "12" with a blank name and "12 (Ana)" with " Ana ". The name is substituted
    // last, so a "%1" inside it stays as text.
    const QString quem = nome.trimmed().isEmpty() ? QString::number(cdPessoa)
                                                  : QStringLiteral("%1 (%2)").arg(cdPessoa).arg(nome.trimmed());
    return QStringLiteral("O cliente %1 foi excluído em outro caixa depois de escolhido aqui; nada foi gravado. "
                          "Escolha o cliente de novo (ou outro cliente) e grave novamente.")
        .arg(quem);
}

void exigirClienteNaGravacao(db::Conexao& conexao, int cdPessoa, const QString& nome) {
    if (!lerTravado(conexao, cdPessoa, sqlOlharDoCliente(conexao.motor())))
        throw ErroClienteExcluido(mensagemClienteExcluido(cdPessoa, nome));
}

std::shared_ptr<const db::RespostaAdiada> enfileirarClienteNaGravacao(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(sqlOlharDoCliente(conexao.motor()));
    q.param(QStringLiteral("CODIGO"), cdPessoa);
    return q.enfileirarComResposta();
}

void conferirClienteNaGravacao(const db::RespostaAdiada* resposta, int cdPessoa, const QString& nome) {
    // A null pointer or a pending answer passes silently, so passing here proves the customer
    // exists only once `chegou` is set.
    if (resposta && resposta->chegou && resposta->nulo)
        throw ErroClienteExcluido(mensagemClienteExcluido(cdPessoa, nome));
}

bool travarClienteParaExclusao(db::Conexao& conexao, int cdPessoa) {
    QString sql;
    switch (conexao.motor()) {
    case db::Motor::PostgreSQL:
        sql = QStringLiteral("Select cdPessoa From Pessoa Where cdPessoa = :CODIGO For Update");
        break;
    case db::Motor::SQLServer:
        // UPDLOCK makes two deletions of one customer queue here, where shared locks would let
        // both in to deadlock at the delete.
        sql = QStringLiteral("Select cdPessoa From Pessoa With (UPDLOCK, HOLDLOCK, ROWLOCK) Where cdPessoa = :CODIGO");
        break;
    case db::Motor::SQLite:
        sql = QStringLiteral("Select cdPessoa From Pessoa Where cdPessoa = :CODIGO");
        break;
    }
    return lerTravado(conexao, cdPessoa, sql);
}
