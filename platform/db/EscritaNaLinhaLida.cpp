/*
 * Builds and runs an UPDATE that checks in its own WHERE that the columns still hold the values
 * read earlier. The defining calls collect three things in the object: the columns with their new
 * SQL and guard, further conditions, and the parameters. sql() joins the first two into the
 * statement, and executar binds the parameters and compares the rows written with the number
 * expected. The checking methods can throw ErroBanco while the statement is still being put
 * together, before the database is touched.
 */
#include "platform/db/EscritaNaLinhaLida.h"

#include "platform/Excecao.h"

#include <QRegularExpression>

namespace db {

namespace {

// Currency has no null state here, so money falls through to false and is written as a number.
bool nulo(const EscritaNaLinhaLida::Valor& v) {
    if (const auto* p = std::get_if<QVariant>(&v)) return p->isNull() || !p->isValid();
    if (const auto* p = std::get_if<QDate>(&v)) return !p->isValid();
    if (const auto* p = std::get_if<QDateTime>(&v)) return !p->isValid();
    return false;
}

// The visit picks the Query::param overload for the type held, so money and dates are bound as
// such and not as text.
void ligar(Query& q, const QString& nome, const EscritaNaLinhaLida::Valor& v) {
    std::visit([&](const auto& valor) { q.param(nome, valor); }, v);
}

// The column named as a whole word in the SQL (any case).
bool nomeia(const QString& sql, const QString& coluna) {
    // The neighbours may not be letters, digits or underscores: "valor" is found in
    // "COALESCE(valor, 0)" but not in "valor_pago". The name is escaped so that its characters are
    // matched literally.
    const QRegularExpression re(QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(coluna) +
                                    QStringLiteral("($|[^A-Za-z0-9_])"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

EscritaNaLinhaLida::EscritaNaLinhaLida(QString tabela, QString chave)
    : tabela_(std::move(tabela)), chave_(std::move(chave)) {}

// The number is the size of the whole parameter list plus one, shared by both prefixes and by
// param(): on a new object the first two are kelvNovo1 and kelvLido2. The list keeps the bare
// name; the colon is added only for the SQL.
QString EscritaNaLinhaLida::novoParametro(const QString& prefixo, Valor v) {
    const QString nome = prefixo + QString::number(parametros_.size() + 1);
    parametros_.append({nome, std::move(v)});
    return QLatin1Char(':') + nome;
}

EscritaNaLinhaLida& EscritaNaLinhaLida::acrescentar(const QString& coluna, const QString& valorSql,
                                                    const QString& guarda) {
    // Compared without regard to case, as SQL treats plain column names, so one column cannot get
    // two values or two guards.
    for (const Coluna& c : colunas_)
        if (c.nome.compare(coluna, Qt::CaseInsensitive) == 0)
            throw ErroBanco(QStringLiteral("Coluna definida duas vezes na mesma escrita: ") + coluna);
    colunas_.append({coluna, valorSql, guarda});
    return *this;
}

// A value read as NULL needs "is null", because in SQL "= NULL" is not true even for a NULL
// column. A new NULL is written as a literal and uses no parameter.
EscritaNaLinhaLida& EscritaNaLinhaLida::definirValor(const QString& coluna, Valor novo, Valor lido, bool lidoNulo) {
    const QString valorSql = nulo(novo) ? QStringLiteral("NULL") : novoParametro(QStringLiteral("kelvNovo"), novo);
    const QString guarda = lidoNulo ? QString(coluna + QStringLiteral(" is null"))
                                    : QString(coluna + QStringLiteral(" = ") +
                                              novoParametro(QStringLiteral("kelvLido"), lido));
    return acrescentar(coluna, valorSql, guarda);
}

EscritaNaLinhaLida& EscritaNaLinhaLida::definir(const QString& coluna, const Currency& novo, const Currency& lido) {
    const QString valorSql = novoParametro(QStringLiteral("kelvNovo"), novo);
    const QString parametro = novoParametro(QStringLiteral("kelvLido"), lido);
    // condicaoValorLido takes the parameter's bare name, hence mid(1) to drop the colon. COALESCE
    // lets a stored NULL enter the comparison as 0.
    return acrescentar(coluna, valorSql,
                       condicaoValorLido(QStringLiteral("COALESCE(") + coluna + QStringLiteral(", 0)"),
                                         parametro.mid(1)));
}

EscritaNaLinhaLida& EscritaNaLinhaLida::definir(const QString& coluna, const QString& novo, const QString& lido) {
    const QString valorSql = novo.isNull() ? QStringLiteral("NULL") : novoParametro(QStringLiteral("kelvNovo"), QVariant(novo));
    // A null text read is bound as an empty one: bound as NULL, the comparison would match no row.
    // The new value does keep the difference, null writing NULL and empty writing ''.
    const QString guarda = QStringLiteral("COALESCE(") + coluna + QStringLiteral(", '') = ") +
                           novoParametro(QStringLiteral("kelvLido"), QVariant(lido.isNull() ? QStringLiteral("") : lido));
    return acrescentar(coluna, valorSql, guarda);
}

EscritaNaLinhaLida& EscritaNaLinhaLida::definir(const QString& coluna, const QVariant& novo, const QVariant& lido) {
    return definirValor(coluna, novo, lido, nulo(lido));
}

EscritaNaLinhaLida& EscritaNaLinhaLida::definir(const QString& coluna, const QDateTime& novo, const QDateTime& lido) {
    return definirValor(coluna, novo, lido, !lido.isValid());
}

EscritaNaLinhaLida& EscritaNaLinhaLida::definir(const QString& coluna, const QDate& novo, const QDate& lido) {
    if (!lido.isValid()) return definirValor(coluna, novo, lido, true);
    // The day read, whatever time of it the column holds (SQLite keeps the
    // text each writer gave: a day alone or a day with its time).
    const QString valorSql = novo.isValid() ? novoParametro(QStringLiteral("kelvNovo"), novo) : QStringLiteral("NULL");
    // A half-open range: a day read as 2024-02-21 gives >= 2024-02-21 and < 2024-02-22, so 18:30
    // of that day matches and the next midnight does not.
    const QString desde = novoParametro(QStringLiteral("kelvLido"), lido);
    const QString ate = novoParametro(QStringLiteral("kelvLido"), lido.addDays(1));
    // Remembered by bare name so that executar can bind these two differently on SQLite.
    limitesDeDia_ << desde.mid(1) << ate.mid(1);
    return acrescentar(coluna, valorSql,
                       QLatin1Char('(') + coluna + QStringLiteral(" >= ") + desde + QStringLiteral(" and ") + coluna +
                           QStringLiteral(" < ") + ate + QLatin1Char(')'));
}

// The empty guard lets additions from two tills both count, since the server adds to whatever is
// stored at that moment.
EscritaNaLinhaLida& EscritaNaLinhaLida::somar(const QString& coluna, const Currency& parcela) {
    return acrescentar(coluna,
                       QStringLiteral("COALESCE(") + coluna + QStringLiteral(", 0) + ") +
                           novoParametro(QStringLiteral("kelvNovo"), parcela),
                       QString());
}

EscritaNaLinhaLida& EscritaNaLinhaLida::calcular(const QString& coluna, const QString& expressao) {
    // The column gets no guard below, so an expression that ignores the stored value would
    // overwrite another till's change unnoticed.
    if (!nomeia(expressao, coluna))
        throw ErroBanco(QStringLiteral("A expressão de ") + coluna +
                        QStringLiteral(" não parte do valor gravado; informe o valor lido (definir)."));
    return acrescentar(coluna, expressao, QString());
}

EscritaNaLinhaLida& EscritaNaLinhaLida::exigir(const QString& condicao) {
    condicoes_ << condicao;
    return *this;
}

// The names kelvNovo and kelvLido followed by a number are generated by novoParametro; a caller's
// own names must keep clear of them.
EscritaNaLinhaLida& EscritaNaLinhaLida::param(const QString& nome, Valor valor) {
    parametros_.append({nome, std::move(valor)});
    return *this;
}

// With the key "id = :id" and one text column obs defined first, the result is: Update t Set obs =
// :kelvNovo1 Where (id = :id) and COALESCE(obs, '') = :kelvLido2. The key and the further
// conditions are put in parentheses so that an "or" inside one cannot bypass the other guards.
QString EscritaNaLinhaLida::sql() const {
    QStringList sets, onde;
    onde << QLatin1Char('(') + chave_ + QLatin1Char(')');
    for (const Coluna& c : colunas_) {
        sets << c.nome + QStringLiteral(" = ") + c.valorSql;
        if (!c.guarda.isEmpty()) onde << c.guarda;
    }
    for (const QString& c : condicoes_) onde << QLatin1Char('(') + c + QLatin1Char(')');
    return QStringLiteral("Update ") + tabela_ + QStringLiteral(" Set ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" Where ") + onde.join(QStringLiteral(" and "));
}

QStringList EscritaNaLinhaLida::colunas() const {
    QStringList r;
    for (const Coluna& c : colunas_) r << c.nome;
    return r;
}

void EscritaNaLinhaLida::executar(Query& q, const QString& mensagem, int linhas) const {
    // With no column the Set list would be empty and the statement invalid.
    if (colunas_.isEmpty()) throw ErroBanco(QStringLiteral("Escrita sem coluna: ") + tabela_);
    q.setSQL(sql());
    // Generated names in limitesDeDia_ belong to parameters stored as QDate, which std::get below
    // relies on.
    for (const auto& [nome, valor] : parametros_) {
        // SQLite compares the text each writer stored ("2024-02-21",
        // "2024-02-21 00:00:00", "...00:00:00.000"): a bound of a day is the
        // bare day, which every text of that day starts with, else a time
        // written in fewer digits reads as before midnight.
        if (q.conexao().motor() == Motor::SQLite && limitesDeDia_.contains(nome))
            q.param(nome, QVariant(std::get<QDate>(valor).toString(Qt::ISODate)));
        else
            ligar(q, nome, valor);
    }
    // The count is known only after the rows were written, so too many is undone only by the
    // caller's rollback.
    if (linhas == 1) executarNaLinhaLida(q, mensagem);
    else if (q.execSQL() != linhas) throw Excecao(mensagem);
}

} // namespace db
