/*
 * Hands out the next number of a table or counter while the caller's transaction keeps other tills
 * off it. For a table the path is: check the names and the transaction, take the numbering lock,
 * then read the maximum or insert with it. The two locking calls share bloquearTodas and the two
 * inserting calls share inserirSobBloqueio, each pair differing by one flag. Every statement runs
 * on the caller's query q and replaces its SQL, so q must not hold a result the caller still
 * needs.
 */
#include "core/NumeracaoMaxMaisUm.h"

#include "platform/Excecao.h"
#include "platform/db/Dialeto.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace {

// Names are spliced into the SQL text, where a parameter cannot stand, so they are held to this
// pattern. A qualified name such as "dbo.Cheque" is refused for its dot.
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

QString sqlBloqueioMaxMaisUm(const db::Dialeto& dialeto, int tabelas) {
    // "select <lock of :tabela>" becomes "select <lock of :tabela_1>, <lock of :tabela_2>".
    const QString um = dialeto.sqlBloqueioDeNumeracao();
    const QString select = QStringLiteral("select ");
    // An empty result covers both an engine without a lock statement and one whose statement is no
    // plain select. A caller that must tell them apart asks the one-table form first, as
    // bloquearTodas does.
    if (tabelas < 1 || !um.startsWith(select, Qt::CaseInsensitive)) return QString();
    return um.left(select.size()) + db::valoresEmLinhas(um.mid(select.size()), tabelas);
}

QString sqlInsercaoMaxMaisUm(const QString& tabela, const QString& coluna, const QString& colunas,
                             const QString& valores) {
    // An aggregate without GROUP BY gives one row even on an empty table, so the first insert also
    // finds a row to add and takes number 1.
    return QStringLiteral("Insert Into %1 (%2, %3) Select COALESCE(Max(%2), 0) + 1, %4 From %1 Returning %2")
        .arg(tabela, coluna, colunas, valores);
}

namespace {

// The table's numbering lock, held to the commit (where the engine needs a
// statement for it).
void bloquearNumeracao(db::Query& q, const QString& tabela) {
    const QString bloqueio = sqlBloqueioMaxMaisUm(q.conexao().dialeto());
    if (bloqueio.isEmpty()) return;
    q.setSQL(bloqueio);
    // One lock per table, whatever the case of its name in the caller.
    q.param(QStringLiteral("tabela"), tabela.toLower());
    q.open();
    q.close();
}

} // namespace

namespace {

// The whole list is checked before the first lock, so a bad second name throws with nothing locked
// yet.
void bloquearTodas(db::Query& q, const QStringList& tabelas, bool esperar) {
    for (const QString& tabela : tabelas) {
        exigirNome(tabela);
        exigirTransacao(q, tabela);
    }
    if (tabelas.isEmpty() || sqlBloqueioMaxMaisUm(q.conexao().dialeto()).isEmpty()) return;
    const QString todas = sqlBloqueioMaxMaisUm(q.conexao().dialeto(), static_cast<int>(tabelas.size()));
    if (todas.isEmpty()) {
        // Taken one by one, each lock is waited for, even when esperar is false.
        for (const QString& tabela : tabelas) bloquearNumeracao(q, tabela);
        return;
    }
    q.setSQL(todas);
    for (qsizetype k = 0; k < tabelas.size(); ++k) {
        q.paraLinha(static_cast<int>(k + 1));
        // The lower-casing must match bloquearNumeracao, or the joint and the single form would
        // lock different keys for one table.
        q.param(QStringLiteral("tabela"), tabelas[k].toLower());
    }
    if (esperar) {
        q.open();
        q.close();
    } else {
        q.enfileirar();
    }
}

} // namespace

void bloquearNumeracoes(db::Query& q, const QStringList& tabelas) { bloquearTodas(q, tabelas, true); }

void bloquearNumeracoesComAProxima(db::Query& q, const QStringList& tabelas) { bloquearTodas(q, tabelas, false); }

int proximoMaxMaisUm(db::Query& q, const QString& tabela, const QString& coluna) {
    exigirNome(tabela);
    exigirNome(coluna);
    exigirTransacao(q, tabela);
    // The lock comes before the read: two tills reading first could both see 41 and both take 42.
    bloquearNumeracao(q, tabela);
    q.setSQL(sqlMaxMaisUm(tabela, coluna));
    q.open();
    const int proximo = q.eof() || q.campo(0).isNull() ? 1 : q.campo(0).asInteger();
    q.close();
    return proximo;
}

namespace {

// bloquear counts only on PostgreSQL; the other engines go through proximoMaxMaisUm whatever its
// value. vincular runs after setSQL because it binds the parameters of the statement just set, and
// valores must not use the name PROXIMO_MAX_MAIS_UM itself.
int inserirSobBloqueio(db::Query& q, const QString& tabela, const QString& coluna, const QString& colunas,
                       const QString& valores, const std::function<void(db::Query&)>& vincular, bool bloquear) {
    exigirNome(tabela);
    exigirNome(coluna);
    exigirTransacao(q, tabela);
    if (q.conexao().motor() != db::Motor::PostgreSQL) {
        // Read, then insert: SQL Server refuses OUTPUT on tables with
        // triggers; SQLite runs in the process (no round trip to save) and
        // would copy the SELECT into a temporary table.
        const int proximo = proximoMaxMaisUm(q, tabela, coluna);
        q.setSQL(QStringLiteral("Insert Into %1 (%2, %3) Values (:PROXIMO_MAX_MAIS_UM, %4)")
                     .arg(tabela, coluna, colunas, valores));
        q.param(QStringLiteral("PROXIMO_MAX_MAIS_UM"), proximo);
        vincular(q);
        q.execSQL();
        return proximo;
    }
    if (bloquear) bloquearNumeracao(q, tabela);
    q.setSQL(sqlInsercaoMaxMaisUm(tabela, coluna, colunas, valores));
    vincular(q);
    q.open();
    const int numero = q.eof() ? 0 : q.campo(0).asInteger();
    q.close();
    // The insert may already have run here, so undoing it is left to the caller's rollback.
    if (numero < 1) throw Excecao(QStringLiteral("O número de %1 não foi devolvido pelo banco de dados.").arg(tabela));
    return numero;
}

} // namespace

int inserirComMaxMaisUm(db::Query& q, const QString& tabela, const QString& coluna, const QString& colunas,
                        const QString& valores, const std::function<void(db::Query&)>& vincular) {
    return inserirSobBloqueio(q, tabela, coluna, colunas, valores, vincular, true);
}

int inserirComMaxMaisUmJaBloqueada(db::Query& q, const QString& tabela, const QString& coluna,
                                   const QString& colunas, const QString& valores,
                                   const std::function<void(db::Query&)>& vincular) {
    return inserirSobBloqueio(q, tabela, coluna, colunas, valores, vincular, false);
}

// A stored 41 gives 42. Two calls without an update of the counter between them give the same
// value, so the caller advances it before asking again.
qint64 proximoDoContador(db::Query& q, const QString& coluna) {
    exigirNome(coluna);
    exigirTransacao(q, QStringLiteral("Sequencial"));
    q.setSQL(QStringLiteral("Select %1 From Sequencial {UPDLOCK} Where cdCodigo = 1 {FOR_UPDATE}").arg(coluna));
    q.open();
    if (q.eof()) {
        q.close();
        throw Excecao(QStringLiteral("A tabela Sequencial não tem o registro do contador."));
    }
    const db::Campo atual = q.campo(0);
    const qint64 proximo = atual.isNull() ? 1 : atual.asLargeInt() + 1;
    q.close();
    return proximo;
}
