/*
 * Hands out the next number for a record, either as the largest value of a column plus one or as
 * the value after a counter kept in the Sequencial table. Both ways check the names, insist on an
 * open transaction, and run and close their queries on the caller's Query. Neither writes the
 * number back, so storing it is left to the caller.
 */
#include "sale/NumeracaoMaxMaisUm.h"

#include "platform/Excecao.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace {

// Names are pasted into the SQL text, where a parameter cannot stand for them, so even a qualified
// name such as dbo.Venda is refused.
void exigirNome(const QString& nome) {
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identificador.match(nome).hasMatch())
        throw Excecao(QStringLiteral("'%1' não é um nome de tabela ou coluna válido.").arg(nome));
}

void exigirTransacao(db::Query& q, const QString& oQue) {
    if (!q.conexao().emTransacao())
        throw Excecao(QStringLiteral("A numeração de %1 exige uma transação aberta.").arg(oQue));
}

} // namespace

QString sqlMaxMaisUm(const QString& tabela, const QString& coluna) {
    // Max of the bare column: the key's index answers it without reading the table.
    return QStringLiteral("Select COALESCE(Max(%1), 0) + 1 as Proximo From %2 {HOLDLOCK}").arg(coluna, tabela);
}

QString sqlBloqueioMaxMaisUm(const db::Dialeto& dialeto) { return dialeto.sqlBloqueioDeNumeracao(); }

int proximoMaxMaisUm(db::Query& q, const QString& tabela, const QString& coluna) {
    exigirNome(tabela);
    exigirNome(coluna);
    exigirTransacao(q, tabela);
    const QString bloqueio = sqlBloqueioMaxMaisUm(q.conexao().dialeto());
    // The lock has to come before the Max, or two callers could read the same maximum.
    if (!bloqueio.isEmpty()) {
        q.setSQL(bloqueio);
        // One lock per table, whatever the case of its name in the caller.
        q.param(QStringLiteral("tabela"), tabela.toLower());
        q.open();
        q.close();
    }
    q.setSQL(sqlMaxMaisUm(tabela, coluna));
    q.open();
    const int proximo = q.eof() || q.campo(0).isNull() ? 1 : q.campo(0).asInteger();
    q.close();
    return proximo;
}

qint64 proximoDoContador(db::Query& q, const QString& coluna) {
    exigirNome(coluna);
    exigirTransacao(q, QStringLiteral("Sequencial"));
    q.setSQL(QStringLiteral("Select %1 From Sequencial {UPDLOCK} {FOR_UPDATE}").arg(coluna));
    q.open();
    if (q.eof()) {
        q.close();
        throw Excecao(QStringLiteral("A tabela Sequencial não tem o registro do contador."));
    }
    const db::Campo atual = q.campo(0);
    // A NULL counter yields 1; a stored 41 yields 42.
    const qint64 proximo = atual.isNull() ? 1 : atual.asLargeInt() + 1;
    q.close();
    return proximo;
}
