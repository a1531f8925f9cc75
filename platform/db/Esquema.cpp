/*
 * Creates and upgrades the schema of the program's own databases, and only checks the tables of
 * shared ones. prepararEsquema decides which case applies and walks the migrations in order.
 * aplicarMigracao runs each in a transaction, splitting its scripts into statements and recording
 * the version in the version table. That table is the state everything turns on: it marks a
 * database as the program's own and tells which steps are still due.
 */
#include "platform/db/Esquema.h"

#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QSqlDatabase>

namespace db {

extern const char* const SQL_DADOS_DEMO;

// A ";" splits only at the end of a line, so "a; b;" on one line stays one statement. The inner
// statements of a trigger body must therefore not end their lines with ";".
QStringList dividirScript(const QString& script) {
    static const QRegularExpression fim(QStringLiteral(";[ \\t]*(\\r?\\n|$)"));
    QStringList partes;
    for (const QString& p : script.split(fim)) {
        // drop whole-line comments
        QStringList linhas;
        for (const QString& l : p.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QLatin1String("--"))) linhas << l;
        const QString s = linhas.join(QLatin1Char('\n')).trimmed();
        if (!s.isEmpty()) partes << s;
    }
    return partes;
}

// Case is ignored because engines differ in how they store unquoted names; PostgreSQL folds them
// to lower case.
bool tabelaExiste(Conexao& c, const QString& tabela) {
    const QStringList tabelas = c.banco().tables(QSql::Tables);
    for (const QString& t : tabelas)
        if (t.compare(tabela, Qt::CaseInsensitive) == 0) return true;
    return false;
}

int versaoDoEsquema(Conexao& c) {
    if (!tabelaExiste(c, QString::fromLatin1(TABELA_VERSAO))) return 0;
    Query q(c);
    q.setSQL(QStringLiteral("select max(versao) as versao from ") + QString::fromLatin1(TABELA_VERSAO));
    q.open();
    return q.campo(QStringLiteral("versao")).asInteger();
}

QString esquemaMaisNovo(Conexao& c) {
    if (c.motor() == Motor::SQLServer || migracoes().empty()) return {};
    const int conhecida = migracoes().back().versao;
    const int atual = versaoDoEsquema(c);
    // If the last known migration is 12, a database at 12 or below passes and one at 13 gets the
    // message.
    if (atual <= conhecida) return {};
    return QStringLiteral("O banco de dados está na versão %1, de uma versão mais nova do programa (esta conhece até "
                          "a %2): outro caixa já foi atualizado. Atualize o programa deste caixa antes de usá-lo; "
                          "nada foi gravado.")
        .arg(atual)
        .arg(conhecida);
}

namespace {

void verificarTabelas(Conexao& c, const QStringList& exigidas) {
    for (const QString& t : exigidas)
        if (!tabelaExiste(c, t))
            throw Excecao(QStringLiteral("A tabela %1 não existe no banco de dados %2.").arg(t, c.descricao()));
}

void executarScript(Conexao& c, const QString& script) {
    for (const QString& comando : dividirScript(c.dialeto().expandir(script))) c.executar(comando);
}

} // namespace

bool aplicarMigracao(Conexao& c, const Migracao& m) {
    Transacao t(c);
    // Every till that starts brings the schema up to date: two starting at
    // once after an update both find a migration to apply. The version is
    // read again under the schema's lock (SQLite: the transaction's own
    // write lock), so the second finds it applied and does nothing.
    const QString bloqueio = c.dialeto().sqlBloqueioDeNumeracao();
    // The query is run for its lock, which outlasts close() and holds until the transaction ends;
    // its result is not used.
    if (!bloqueio.isEmpty()) {
        Query q(c);
        q.setSQL(bloqueio);
        q.param(QStringLiteral("tabela"), QString::fromLatin1(TABELA_VERSAO));
        q.open();
        q.close();
    }
    // Looked up only after the lock, since another till may have just created the table. The early
    // return leaves without confirmar, having written nothing.
    const bool temVersao = tabelaExiste(c, QString::fromLatin1(TABELA_VERSAO));
    if (temVersao && versaoDoEsquema(c) >= m.versao) return false;
    if (!temVersao)
        c.executar(QStringLiteral("CREATE TABLE %1 (versao INTEGER NOT NULL, descricao VARCHAR(200), aplicada %2)")
                       .arg(QString::fromLatin1(TABELA_VERSAO), c.dialeto().expandir(QStringLiteral("{DATETIME}"))));
    executarScript(c, QString::fromUtf8(m.sql));
    // The engine's own script comes second because its triggers need the tables the common one
    // creates.
    const char* proprio = c.motor() == Motor::PostgreSQL ? m.sqlPostgreSQL : m.sqlSQLite;
    if (proprio) executarScript(c, QString::fromUtf8(proprio));
    // Recorded in the same transaction as the scripts, so a step that fails leaves no version
    // behind and is tried again at the next start.
    Query q(c);
    q.setSQL(QStringLiteral("insert into %1 (versao, descricao, aplicada) values (:versao, :descricao, :aplicada)")
                 .arg(QString::fromLatin1(TABELA_VERSAO)));
    q.param(QStringLiteral("versao"), m.versao)
        .param(QStringLiteral("descricao"), QString::fromUtf8(m.descricao))
        .param(QStringLiteral("aplicada"), QDateTime::currentDateTime());
    q.execSQL();
    t.confirmar();
    return true;
}

SituacaoEsquema prepararEsquema(Conexao& c, const QStringList& tabelasExigidas) {
    if (c.motor() == Motor::SQLServer) {
        verificarTabelas(c, tabelasExigidas);
        return SituacaoEsquema::Compartilhado;
    }
    const bool nossa = tabelaExiste(c, QString::fromLatin1(TABELA_VERSAO));
    // Tables without the version table mean the database belongs to other programs; one with no
    // tables at all goes on to be created.
    if (!nossa && !c.banco().tables(QSql::Tables).isEmpty()) {
        verificarTabelas(c, tabelasExigidas);
        return SituacaoEsquema::Compartilhado;
    }
    if (const QString maisNovo = esquemaMaisNovo(c); !maisNovo.isEmpty()) throw Excecao(maisNovo);
    const int atual = versaoDoEsquema(c);
    bool aplicou = false;
    // Versions must ascend: aplicarMigracao compares with the highest one recorded, so a lower
    // step placed after a higher one would be skipped.
    for (const Migracao& m : migracoes()) {
        if (m.versao <= atual) continue;
        // The call stands left of the || on purpose: the other way round, short-circuiting would
        // skip every migration after the first one applied.
        aplicou = aplicarMigracao(c, m) || aplicou;
    }
    verificarTabelas(c, tabelasExigidas);
    if (!aplicou) return SituacaoEsquema::EmDia;
    // Judged by the version before the loop: from 0 it is Criado, from 3 to 5 Atualizado. If
    // another till applied every step meanwhile, the result was EmDia above.
    return atual == 0 ? SituacaoEsquema::Criado : SituacaoEsquema::Atualizado;
}

// One transaction for the whole script, so a failing statement leaves no half-loaded demo data.
void carregarDadosDemo(Conexao& c) {
    Transacao t(c);
    executarScript(c, QString::fromUtf8(SQL_DADOS_DEMO));
    t.confirmar();
}

} // namespace db
