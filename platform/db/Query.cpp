/*
 * Runs parameterised SQL on a Conexao and turns the values read into application types. setSQL
 * gets the expanded text from the connection, param collects values by lower-case name, and open
 * or execSQL takes a prepared statement, binds by position and runs it, with one retry in a few
 * cases. A Query holds at most one prepared statement, either native or Qt's, and gives it back on
 * close, on error or when destroyed. Campo then converts a single value, with null becoming an
 * empty or zero result. The placeholder rewriters share one scanner that leaves quoted text alone.
 */
#include "platform/db/Query.h"

#include "platform/Excecao.h"
#include "platform/db/ContagemInstrucoes.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QVarLengthArray>
#include <cmath>

namespace db {

namespace {
// One counter per thread, so no locking is needed and a thread sees its own work only. They are
// not reset here: the cost of a stretch of code is the difference between two readings.
thread_local qint64 instrucoesDaThread = 0;
thread_local qint64 viagensDaThread = 0;
} // namespace

qint64 instrucoesEnviadas() { return instrucoesDaThread; }
void contarInstrucaoEnviada() { ++instrucoesDaThread; }
qint64 viagensAoServidor() { return viagensDaThread; }
void contarViagemAoServidor() { ++viagensDaThread; }

namespace {

// Copies SQL text; outside quotes, brackets and comments (and past "::"
// casts), `marca(sql, i)` gives the length of a placeholder starting at i
// (0: none) and `trocar` appends what replaces it.
template <class Marca, class F>
QString trocarMarcas(const QString& sql, Marca&& marca, F&& trocar) {
    // A single pass from left to right: what `trocar` appends is not scanned again, so a
    // replacement may itself contain placeholders without being expanded twice.
    QString saida;
    saida.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        QChar c = sql[i];
        // Quoted text is copied up to its closing mark; an unclosed one runs to the end of the
        // SQL.
        if (c == u'\'' || c == u'"' || c == u'[') {
            QChar fecha = c == u'[' ? QChar(u']') : c;
            saida += c;
            ++i;
            while (i < n) {
                saida += sql[i];
                if (sql[i] == fecha) {
                    // A doubled quote is an escaped one and does not end the text: in 'it''s :x'
                    // the :x stays literal. Brackets have no such escape here.
                    if (fecha != u']' && i + 1 < n && sql[i + 1] == fecha) {
                        saida += sql[++i];
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // The line break is left for the main loop, which copies it as an ordinary character.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') saida += sql[i++];
            continue;
        }
        // Both colons are consumed together; otherwise the second one in x::date would start a
        // placeholder named date.
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            saida += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (const qsizetype k = marca(sql, i)) {
            trocar(saida, QStringView(sql).mid(i, k));
            i += k;
            continue;
        }
        saida += c;
        ++i;
    }
    return saida;
}

// Each ":nome" placeholder handed (without its colon) to `trocar`.
template <class F>
QString trocarParametros(const QString& sql, F&& trocar) {
    // Length of the name with its colon: 5 for ":id_2". A digit right after the colon is refused,
    // so a slice such as [1:3] or a bare 12:30 is not a parameter.
    const auto nome = [](const QString& s, qsizetype i) -> qsizetype {
        if (s[i] != u':' || i + 1 >= s.size() || !(s[i + 1].isLetter() || s[i + 1] == u'_')) return 0;
        qsizetype j = i + 1;
        while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
        return j - i;
    };
    return trocarMarcas(sql, nome, [&](QString& saida, QStringView marca) { trocar(saida, marca.mid(1)); });
}

} // namespace

// `nomes` gets one entry per occurrence, in the order of the question marks and with the case as
// written: "a = :x OR b = :x OR c = :y" gives x, x, y.
QString trocarParametrosPorPosicionais(const QString& sql, QStringList& nomes) {
    nomes.clear();
    return trocarParametros(sql, [&](QString& saida, QStringView nome) {
        nomes << nome.toString();
        saida += QLatin1Char('?');
    });
}

// "a = ? AND b = ?" becomes "a = $1 AND b = $2" with `quantos` 2. A question mark inside quotes is
// neither replaced nor counted.
QString numerarPosicionais(const QString& sql, int& quantos) {
    quantos = 0;
    return trocarMarcas(
        sql, [](const QString& s, qsizetype i) -> qsizetype { return s[i] == u'?' ? 1 : 0; },
        [&](QString& saida, QStringView) { saida += QLatin1Char('$') + QString::number(++quantos); });
}

// Compares at four decimals, so a column holding 10.12341 still matches the 10.1234 read from it
// earlier. `parametro` comes without its colon.
QString condicaoValorLido(const QString& expressao, const QString& parametro) {
    return QStringLiteral("ROUND(") + expressao + QStringLiteral(", 4) = :") + parametro;
}

// Zero rows means the condition no longer matches, more than one that it matches too much. The
// statement has already run by then, so undoing it is up to the caller's transaction.
void executarNaLinhaLida(Query& q, const QString& mensagem) {
    if (q.execSQL() != 1) throw Excecao(mensagem);
}

// "(:a, :b)" with 2 rows gives "(:a_1, :b_1), (:a_2, :b_2)", the names that param produces after
// paraLinha(1) and paraLinha(2). No rows gives an empty text.
QString valoresEmLinhas(const QString& tupla, int linhas) {
    QString saida;
    for (int k = 1; k <= linhas; ++k) {
        if (k > 1) saida += QStringLiteral(", ");
        const QString sufixo = QLatin1Char('_') + QString::number(k);
        saida += trocarParametros(tupla, [&](QString& s, QStringView nome) {
            s += QLatin1Char(':');
            s += nome;
            s += sufixo;
        });
    }
    return saida;
}

namespace {

// Decides whether a statement may be repeated after a lost connection. Text that opens with WITH
// or a comment counts as no read, which only costs it the retry.
bool ehLeitura(const QString& sql) {
    return QStringView(sql).trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

// Shared by new queries so that texto_ can be dereferenced before setSQL is called.
const std::shared_ptr<const TextoSql>& textoVazio() {
    static const std::shared_ptr<const TextoSql> vazio = std::make_shared<TextoSql>();
    return vazio;
}

} // namespace

Query::Query(Conexao& c) : c_(c), texto_(textoVazio()) {}

// Uses the connection to give the statement back, so the Conexao must outlive its queries.
Query::~Query() { soltar(); }

// Clears the values and the row suffix too, so parameters have to be set after this call.
void Query::setSQL(const QString& sql) {
    close();
    sqlOriginal_ = sql;
    valores_.clear();
    sufixo_.clear();
    texto_ = c_.textoSql(sql);
}

// With "agora" mapped to now(), ":Agora" in the text becomes now(). Keys must be in lower case,
// since the name found is lowered before the lookup. The expression enters the SQL as written, not
// as a bound value.
void Query::calcularNoServidor(const QHash<QString, QString>& expressoes) {
    // Most placeholders are none of these: their length alone tells.
    QVarLengthArray<qsizetype, 8> tamanhos;
    for (auto it = expressoes.constBegin(); it != expressoes.constEnd(); ++it)
        if (!tamanhos.contains(it.key().size())) tamanhos.append(it.key().size());
    const QString texto = trocarParametros(sqlOriginal_, [&](QString& s, QStringView n) {
        const auto it = tamanhos.contains(n.size()) ? expressoes.constFind(n.toString().toLower())
                                                    : expressoes.constEnd();
        if (it != expressoes.constEnd()) {
            s += *it;
        } else {
            s += QLatin1Char(':');
            s += n;
        }
    });
    // Unlike setSQL, the values already set are kept; those of replaced names are simply no longer
    // asked for.
    close();
    sqlOriginal_ = texto;
    texto_ = c_.textoSql(texto);
}

// After paraLinha(2), param("valor", v) stores valor_2. Zero or less goes back to plain names.
void Query::paraLinha(int linha) {
    sufixo_ = linha > 0 ? QLatin1Char('_') + QString::number(linha) : QString();
}

// Names are stored in lower case, so they match in any case; setting one again replaces its value.
Query& Query::param(const QString& nome, const QVariant& valor) {
    valores_.insert(sufixo_.isEmpty() ? nome.toLower() : (nome + sufixo_).toLower(), valor);
    return *this;
}
Query& Query::param(const QString& nome, const Currency& valor) { return param(nome, c_.dialeto().valorMoeda(valor)); }
// An invalid date is bound as NULL rather than as text the server would refuse.
Query& Query::param(const QString& nome, const QDate& valor) {
    return param(nome, valor.isValid() ? c_.dialeto().valorData(valor) : QVariant());
}
Query& Query::param(const QString& nome, const QDateTime& valor) {
    return param(nome, valor.isValid() ? c_.dialeto().valorDataHora(valor) : QVariant());
}
Query& Query::paramNulo(const QString& nome) { return param(nome, QVariant()); }

// `sadia` tells the connection whether the statement may be kept for another run. Does nothing
// when none is held, so repeated calls are harmless.
void Query::soltar(bool sadia) {
    if (!prep_) return;
    c_.devolverPreparada(prep_, sadia);
    prep_.reset();
}

void Query::preparar() {
    soltar();
    // Not inside a transaction: a new connection would not have the work already done in it, and
    // the rest would run as if it had.
    if (!c_.emTransacao()) c_.reabrirSeCaiu();
    if (!c_.conectada()) c_.lancarFechada();
    // The text was expanded at setSQL time only if the connection was open then.
    if (!texto_->expandido) texto_ = c_.textoSql(sqlOriginal_);
    // Every value before the statement is taken, so a missing one leaves nothing held.
    const TextoSql& t = *texto_;
    QVariantList valores;
    valores.reserve(t.chaves.size());
    // Position i of the prepared text takes the value of key i, so a name used twice is bound
    // twice.
    for (qsizetype i = 0; i < t.chaves.size(); ++i) {
        auto it = valores_.constFind(t.chaves[i]);
        // Only a name that was never set ends here; paramNulo stores a null under the name and
        // passes.
        if (it == valores_.constEnd()) throw ErroBanco(QStringLiteral("Parâmetro sem valor: ") + t.nomes[i]);
        valores << *it;
    }
    // A schema change is not kept: it would change what the kept ones see.
    prep_ = c_.tomarPreparada(t.preparado, !t.alteraEsquema);
    if (DeclaracaoNativa* n = prep_->nativa.get())
        for (int i = 0; i < valores.size(); ++i) n->vincular(i, valores[i]);
    else
        for (int i = 0; i < valores.size(); ++i) prep_->q.bindValue(i, valores[i]);
}

bool Query::rodar() {
    contarInstrucaoEnviada();
    // A native statement is left out of the count at this point; only the runs through Qt's driver
    // are added here.
    if (!prep_->nativa && c_.motor() == Motor::PostgreSQL) contarViagemAoServidor();
    return prep_->nativa ? prep_->nativa->executar() : prep_->q.exec();
}

QSqlError Query::erroDaExecucao() const { return prep_->nativa ? prep_->nativa->erro() : prep_->q.lastError(); }

bool Query::avancar() { return prep_->nativa ? prep_->nativa->proxima() : prep_->q.next(); }

QVariant Query::valorDaColuna(int indice) const {
    return prep_->nativa ? prep_->nativa->valor(indice) : prep_->q.value(indice);
}

// Runs the text at most twice. A lost connection allows a second run for a read outside a
// transaction, and a stale kept plan allows one outside a transaction. On success prep_ stays held
// so that the caller can read rows or counts; on failure it is released before the error is
// thrown.
void Query::executar() {
    preparar();
    if (rodar()) {
        if (texto_->alteraEsquema) c_.notarMudancaDeEsquema();
        return;
    }
    // Copied first, because the error is read from prep_, which soltar resets.
    const QSqlError erro = erroDaExecucao();
    if (c_.notarFalha(erro)) {
        soltar(false);
        // A read outside a transaction runs once more on the reopened
        // connection; anything else is told (a write may have reached the server).
        if (c_.emTransacao() || !ehLeitura(texto_->preparado) || c_.cortadaPorTempo()) throw c_.erroDeQueda(erro);
        // The old statement belonged to the lost connection, so a new one is taken after preparar
        // reopens it. A read cut for outliving its bound does not get this far, so the caller
        // waits for one bound and not two.
        preparar();
        if (rodar()) return;
        const QSqlError deNovo = erroDaExecucao();
        soltar(false);
        if (c_.notarFalha(deNovo)) throw c_.erroDeQueda(deNovo);
        throw ErroBanco::doMotor(c_.motor(), deNovo);
    }
    // Read before soltar, which lets go of prep_.
    const bool reutilizada = prep_->reutilizada;
    // PostgreSQL: an aborted transaction refuses every statement, the kept one is still good.
    const bool transacaoAbortada = c_.motor() == Motor::PostgreSQL && erro.nativeErrorCode() == u"25P02";
    soltar(transacaoAbortada);
    // PostgreSQL refuses a kept plan whose result columns changed under it
    // (another connection altered a table). Outside a transaction the text
    // is prepared afresh and run once more; inside one the transaction is
    // already aborted, so the error goes to the caller (the statement is
    // dropped and the next run prepares it again).
    const bool planoVencido = c_.motor() == Motor::PostgreSQL && erro.nativeErrorCode() == u"0A000";
    // 0A000 is also the code for a feature the server does not support. A statement prepared just
    // now cannot have a stale plan, so for it the error is final.
    if (reutilizada && planoVencido && !c_.emTransacao()) {
        preparar();
        if (rodar()) return;
        const QSqlError deNovo = erroDaExecucao();
        soltar(false);
        throw ErroBanco::doMotor(c_.motor(), deNovo);
    }
    throw ErroBanco::doMotor(c_.motor(), erro);
}

// The first row is fetched at once: the query already stands on it when this returns, and an empty
// result shows as eof.
void Query::open() {
    close();
    executar();
    ativo_ = true;
    linha_ = 0;
    eof_ = !avancar();
    // The columns stay the same for the whole result, and a kept statement
    // keeps them from one run to the next.
    prep_->lerColunas();
}

int Query::execSQL() {
    close();
    executar();
    // The count lives in the statement and must be read before it is given back. Qt gives -1 when
    // it cannot tell, which executarNaLinhaLida treats as a failure.
    const int n = prep_->nativa ? prep_->nativa->linhasAfetadas() : prep_->q.numRowsAffected();
    soltar();
    return n;
}

void Query::enfileirar() { enfileirar(nullptr); }

// Inside a transaction a native statement may leave the answer unfilled on return; `chegou` tells
// when its values can be read. On the other paths it is filled already.
std::shared_ptr<const RespostaAdiada> Query::enfileirarComResposta() {
    auto resposta = std::make_shared<RespostaAdiada>();
    enfileirar(resposta);
    return resposta;
}

void Query::enfileirar(const std::shared_ptr<RespostaAdiada>& resposta) {
    // Only inside a transaction is anything sent without waiting; outside
    // one this is a plain run, with its retries.
    if (!c_.emTransacao()) {
        if (!resposta) {
            execSQL();
            return;
        }
        // The answer is the first row: its first column as an integer and its columns as text. No
        // row gives nulo, 0 and no texts, while a NULL first column gives nulo and 0 but still
        // fills the texts.
        open();
        resposta->chegou = true;
        resposta->nulo = eof() || campo(0).isNull();
        resposta->valor = resposta->nulo ? 0 : campo(0).asLargeInt();
        for (int c = 0, n = eof() ? 0 : quantidadeDeCampos(); c < n; ++c)
            resposta->textos << campo(c).valor().toString();
        close();
        return;
    }
    close();
    preparar();
    DeclaracaoNativa* n = prep_->nativa.get();
    // This path does not go through rodar, which does its own counting.
    if (n) contarInstrucaoEnviada();
    if (n ? n->enfileirar(resposta) : rodar()) {
        if (texto_->alteraEsquema) c_.notarMudancaDeEsquema();
        if (!n && resposta) {
            resposta->chegou = true;
            // next() has to come first, as it moves onto the row that the lines below read.
            resposta->nulo = !prep_->q.next() || prep_->q.value(0).isNull();
            resposta->valor = resposta->nulo ? 0 : prep_->q.value(0).toLongLong();
            // isValid is false when there was no row, which leaves the texts empty. This n is a
            // column count and hides the statement pointer of the same name.
            for (int c = 0, n = prep_->q.isValid() ? prep_->q.record().count() : 0; c < n; ++c)
                resposta->textos << prep_->q.value(c).toString();
        }
        soltar();
        return;
    }
    const QSqlError erro = erroDaExecucao();
    soltar(false);
    c_.lancarFalha(erro);
}

// The SQL and the values stay, so open can run the same query again. With eof_ true, a reading
// loop on a closed query ends at once.
void Query::close() {
    soltar();
    ativo_ = false;
    eof_ = true;
    linha_ = 0;
}

// linha_ also grows when the last row is left, so at the end it equals the number of rows: after
// three rows the third call sets it to 3 and finds eof.
void Query::next() {
    if (eof()) return;
    ++linha_;
    eof_ = !avancar();
}

// Away from the end this costs a full second run. It uses a separate QSqlQuery, so the current row
// is not disturbed, and it binds the values set now, so a param changed after open changes what is
// counted.
int Query::recordCount() {
    if (!ativo_) return 0;
    if (eof_) return linha_;
    // Forward-only results: count the rest by running the statement again
    // (through Qt's driver, after the writes sent without waiting).
    c_.aguardarEscritas();
    QSqlQuery contar(c_.banco());
    contar.setForwardOnly(true);
    contar.prepare(texto_->preparado);
    for (int i = 0; i < texto_->chaves.size(); ++i) contar.bindValue(i, valores_.value(texto_->chaves[i]));
    bool contou = false;
    contarInstrucaoEnviada();
    {
        // The bound covers the execution only; the braces disarm it before the rows are counted.
        const db::PrazoDeResposta::Ronda ronda(c_.prazoDeResposta());
        contou = contar.exec();
    }
    if (!contou) throw ErroBanco::doMotor(c_.motor(), contar.lastError());
    int n = 0;
    while (contar.next()) ++n;
    return n;
}

bool Query::temCampo(const QString& nome) const { return ativo_ && prep_->indiceDaColuna(nome) >= 0; }
int Query::quantidadeDeCampos() const { return ativo_ ? static_cast<int>(prep_->colunas.size()) : 0; }
QString Query::nomeDoCampo(int indice) const { return ativo_ ? prep_->colunas.value(indice) : QString(); }

// A closed query or an unknown name throws, but a known name past the last row gives a null Campo,
// which the conversions read as zero or empty.
Campo Query::campo(const QString& nome) const {
    if (!ativo_) throw ErroBanco(QStringLiteral("Consulta fechada ao ler o campo ") + nome);
    const int i = prep_->indiceDaColuna(nome);
    if (i < 0) throw ErroBanco(QStringLiteral("Campo não encontrado: ") + nome);
    return Campo(eof_ ? QVariant() : valorDaColuna(i), c_.motor());
}

Campo Query::campo(int indice) const {
    if (!ativo_) throw ErroBanco(QStringLiteral("Consulta fechada."));
    return Campo(eof_ ? QVariant() : valorDaColuna(indice), c_.motor());
}

// ---------------------------------------------------------------------------

namespace {

// SQLite keeps dates as ISO text; recognise it when a date is asked for.
QDateTime lerDataHoraIso(const QString& t) { return db::dataHoraSemFuso(t); }

// The length and the dash are tested first, so ordinary text seldom reaches the expression.
// "2024-03-05" and "2024-03-05T14:30:00.123" pass; "2024-3-5" does not.
bool pareceDataIso(const QString& t) {
    static const QRegularExpression re(QStringLiteral(R"(^\d{4}-\d\d-\d\d([ T]\d\d:\d\d:\d\d(\.\d+)?)?$)"));
    return t.size() >= 10 && t[4] == u'-' && re.match(t).hasMatch();
}

QString textoDeData(const QDateTime& dt) {
    // A day whose midnight the zone skipped starts later: still a bare day.
    if (dt.time() == QTime(0, 0) || dt == dt.date().startOfDay())
        return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Fifteen digits hide binary noise: 0.1 + 0.2 gives "0,3".
QString textoDeDouble(double v) {
    // General format, 15 significant digits, decimal comma.
    QString s = QString::number(v, 'g', 15);
    // Exponents are written out and trailing zeros dropped: 1e-05 becomes 0.000010000000000, then
    // 0.00001, and finally "0,00001".
    if (s.contains(QLatin1Char('e'))) s = QString::number(v, 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString Campo::asString() const {
    if (isNull()) return {};
    switch (v_.typeId()) {
    case QMetaType::QDate: return v_.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return textoDeData(v_.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float: return textoDeDouble(v_.toDouble());
    case QMetaType::QString: {
        QString t = v_.toString();
        // Limited to SQLite: on another engine, text that looks like a date is returned as it was
        // stored.
        if (motor_ == Motor::SQLite && pareceDataIso(t)) return textoDeData(lerDataHoraIso(t));
        return t;
    }
    default: return v_.toString();
    }
}

// Fractions are cut toward zero: a double 2.9 gives 2, and the text "12.7", which is no integer,
// goes through a double and gives 12. Text that is no number gives 0.
int Campo::asInteger() const {
    if (isNull()) return 0;
    if (v_.typeId() == QMetaType::Double) return static_cast<int>(v_.toDouble());
    bool ok = false;
    int i = v_.toInt(&ok);
    if (ok) return i;
    return static_cast<int>(v_.toString().trimmed().toDouble());
}

// Tries the exact integer first; the fallback through a double is exact only up to 2^53.
qint64 Campo::asLargeInt() const {
    if (isNull()) return 0;
    bool ok = false;
    qint64 i = v_.toLongLong(&ok);
    return ok ? i : static_cast<qint64>(v_.toString().trimmed().toDouble());
}

double Campo::asFloat() const {
    if (isNull()) return 0;
    if (v_.typeId() == QMetaType::QString) {
        bool ok = false;
        double d = v_.toString().trimmed().toDouble(&ok);
        // Second try with a decimal comma: "1234,5" reads as 1234.5. With a thousands point as
        // well, "1.234,5" becomes "1.234.5", fails and gives 0.
        if (!ok) d = QString(v_.toString()).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return v_.toDouble();
}

// Text is true only for 1, TRUE, T or S, in any case and with spaces around it; other text is
// false.
bool Campo::asBoolean() const {
    if (isNull()) return false;
    if (v_.typeId() == QMetaType::QString) {
        const QString t = v_.toString().trimmed().toUpper();
        return t == u"1" || t == u"TRUE" || t == u"T" || t == u"S";
    }
    return v_.toBool();
}

Currency Campo::asCurrency() const {
    if (isNull()) return {};
    // An amount the type cannot hold is refused, never wrapped nor read as 0.
    const auto foraDoLimite = [this] {
        return ErroBanco(Currency::mensagemForaDoLimite() + QStringLiteral(" Valor lido do banco de dados: ") +
                         v_.toString().left(40));
    };
    if (v_.typeId() == QMetaType::QString) {
        const QString t = v_.toString().trimmed();
        if (auto c = Currency::deTexto(t)) return *c;
        // NUMERIC text the exact reading refuses: beyond the range, or
        // written with an exponent.
        bool ok = false;
        const double d = t.toDouble(&ok);
        // NaN and infinities are matched by their spelling, since NUMERIC text can carry them and
        // no amount can.
        if ((ok && !Currency::cabe(d)) || t.startsWith(QLatin1String("nan"), Qt::CaseInsensitive) ||
            t.contains(QLatin1String("inf"), Qt::CaseInsensitive))
            throw foraDoLimite();
        // Empty or unreadable text gives a default Currency, as null does; text with an exponent,
        // such as 1.5E+3, goes on through the double.
        if (t.isEmpty() || !ok) return {};
        return Currency::deDouble(d);
    }
    if (v_.typeId() == QMetaType::Double || v_.typeId() == QMetaType::Float) {
        const std::optional<Currency> c = Currency::deExtendedSeCouber(v_.toDouble());
        if (!c) throw foraDoLimite();
        return *c;
    }
    const qint64 inteiro = v_.toLongLong();
    qint64 bruto = 0;
    // Whole numbers stay in integer arithmetic, because a double would lose digits above 2^53; an
    // overflow is caught instead of wrapping.
    if (__builtin_mul_overflow(inteiro, Currency::ESCALA, &bruto)) throw foraDoLimite();
    return Currency::deBruto(bruto);
}

QDate Campo::asDate() const { return asDateTime().date(); }

QDateTime Campo::asDateTime() const {
    if (isNull()) return {};
    switch (v_.typeId()) {
    case QMetaType::QDate: return v_.toDate().startOfDay();
    case QMetaType::QDateTime: return v_.toDateTime();
    default: return lerDataHoraIso(v_.toString().trimmed());
    }
}

QByteArray Campo::asBytes() const { return isNull() ? QByteArray() : v_.toByteArray(); }

// When the zone skips this time and Qt calls the pair invalid, the time is counted from the start
// of the day. With 02:00 to 03:00 skipped, 02:30 becomes midnight plus two and a half hours, which
// is 03:30.
QDateTime dataHoraLocal(const QDate& dia, const QTime& hora) {
    if (!dia.isValid() || !hora.isValid()) return {};
    const QDateTime r(dia, hora);
    if (r.isValid()) return r;
    return dia.startOfDay().addMSecs(QTime(0, 0).msecsTo(hora));
}

QDateTime dataHoraSemFuso(const QString& texto) {
    const QDate dia = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!dia.isValid()) return {};
    if (texto.size() == 10) return dataHoraLocal(dia, QTime(0, 0));
    // Seconds are required: "2024-03-05 14:30" has 16 characters and gives an invalid value.
    if (texto.size() < 19 || (texto[10] != u' ' && texto[10] != u'T')) return {};
    const QString resto = texto.mid(11);
    // Only a fraction may follow the seconds. An offset such as "14:30:00-03" is refused rather
    // than dropped, which would shift the moment.
    if (resto.size() > 8 && resto[8] != u'.') return {};
    return dataHoraLocal(dia, QTime::fromString(resto, Qt::ISODate));
}

QDate lerDataDoServidor(Conexao& conexao) {
    try {
        Query q(conexao);
        q.setSQL(conexao.dialeto().sqlDataServidor());
        q.open();
        // asString writes date columns as dd/MM/yyyy, so a real date and a text in that form are
        // both read. An error or an empty result gives an invalid date, which the caller has to
        // test for.
        if (!q.eof()) return QDate::fromString(q.campo(0).asString().trimmed(), QStringLiteral("dd/MM/yyyy"));
    } catch (const std::exception&) {
    }
    return {};
}

QString lerHoraDoServidor(Conexao& conexao) {
    try {
        Query q(conexao);
        q.setSQL(conexao.dialeto().sqlHoraServidor());
        q.open();
        // The server's text is passed on without being parsed; a failure shows only as an empty
        // string.
        if (!q.eof()) return q.campo(0).asString().trimmed();
    } catch (const std::exception&) {
    }
    return {};
}

QDateTime lerMomentoDoServidor(Conexao& conexao) {
    QDateTime momento;
    try {
        // On PostgreSQL a failed statement aborts the whole transaction. The savepoint confines
        // the failure, so swallowing the exception below does not leave the caller's transaction
        // unusable.
        conexao.sobSavepoint([&] {
            Query q(conexao);
            q.setSQL(conexao.dialeto().sqlDataHoraServidor());
            q.open();
            if (!q.eof()) momento = q.campo(QStringLiteral("datahora")).asDateTime();
            // Closed inside the block, so the statement is given back before the savepoint ends.
            q.close();
        });
    } catch (const std::exception&) {
        return {};
    }
    // Drops the fraction without rounding: 14:30:05.789 becomes 14:30:05.
    if (momento.isValid()) momento.setTime(QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
    return momento;
}

} // namespace db
