/*
 * Copies the products and their costs into Ite_Inventario once per month, under a key made from
 * the previous month. COLUNAS describes the row for both ways of doing it: on SQL Server it
 * generates the text of a stored procedure that is then executed, and on the other engines it
 * drives a select and an insert per product that imitate that procedure. gerarInventarioMensal
 * runs the steps in order: tables, cost columns, procedure, key look-up, header, rows. The header
 * in Inventario is what marks a month as done. Products whose numbers do not fit are listed in
 * InventarioProdutoErro and inserted in a second pass.
 */
#include "core/ManutencaoInventario.h"

#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

// --- the columns of a snapshot row ----------------------------------------------------

enum class Origem { Produto, Alteracao, DataHora, Ano };
// Real and Moeda are the types that get rounding, range and null handling; Inteiro and Texto are
// copied as they are.
enum class Tipo { Inteiro, Real, Moeda, Texto };

// One entry feeds the SQL Server text and the emulation alike, so a change here alters both.
// `decimal` and `nuloZero` have an effect only on Real and Moeda columns.
struct Coluna {
    const char* nome;   // in Ite_Inventario and, for Origem::Produto, in Produto
    Origem origem;
    Tipo tipo;
    bool decimal;       // kept at three decimals (DECIMAL(10, 3))
    bool nuloZero;      // an empty number counts as 0
};

// The 29 columns in the order the procedure writes them; the first 11 and
// the two final costs are those of the simple form.
constexpr Coluna COLUNAS[] = {
    {"CDPRODUTO", Origem::Produto, Tipo::Inteiro, false, false},
    {"NRQTDREAL", Origem::Produto, Tipo::Real, true, false},
    {"NRQTDCONTAB", Origem::Produto, Tipo::Real, true, false},
    {"VLCOMPRA", Origem::Produto, Tipo::Moeda, false, false},
    {"VLPRECO", Origem::Produto, Tipo::Moeda, false, false},
    {"VLCUSTOMEDIO", Origem::Produto, Tipo::Moeda, true, false},
    {"DSALTERACAO", Origem::Alteracao, Tipo::Texto, false, false},
    {"DTDATA", Origem::DataHora, Tipo::Texto, false, false},
    {"ANO", Origem::Ano, Tipo::Inteiro, false, false},
    {"NRIPI", Origem::Produto, Tipo::Real, false, false},
    {"NRFRETE", Origem::Produto, Tipo::Real, false, false},
    {"NRCUSTOFINAL_V", Origem::Produto, Tipo::Moeda, true, true},
    {"NRCUSTOFINAL_A", Origem::Produto, Tipo::Moeda, true, true},
    {"NRMARGEM", Origem::Produto, Tipo::Moeda, true, true},
    {"NRICMS", Origem::Produto, Tipo::Real, true, true},
    {"NRREDUCAO", Origem::Produto, Tipo::Real, true, true},
    {"NROUTROSIMPOSTOS", Origem::Produto, Tipo::Real, true, true},
    {"NRCUSTOFIXO", Origem::Produto, Tipo::Real, true, true},
    {"NRICMSSUB", Origem::Produto, Tipo::Real, true, true},
    {"NRMARGEMATACADO", Origem::Produto, Tipo::Moeda, true, true},
    {"VLATACADO", Origem::Produto, Tipo::Moeda, true, true},
    {"NRMARKUP_A", Origem::Produto, Tipo::Real, true, true},
    {"NRMARKUP_V", Origem::Produto, Tipo::Real, true, true},
    {"MARGTEORICA", Origem::Produto, Tipo::Real, true, true},
    {"NRCUSTOAQUISICAO", Origem::Produto, Tipo::Moeda, true, true},
    {"MVAST", Origem::Produto, Tipo::Real, true, true},
    {"MVASTRET", Origem::Produto, Tipo::Real, true, true},
    {"NRREDICMSCOMPRA", Origem::Produto, Tipo::Real, true, true},
    {"DSICMSCOMBATEPOBREZA", Origem::Produto, Tipo::Texto, false, false},
};
// These two counts are positions in COLUNAS. A column inserted among the first 13 shifts the
// limits, and with them the simple form and the columns that the guarded fallback replaces.
constexpr std::size_t PRIMEIRAS_COLUNAS = 11;   // CDPRODUTO .. NRFRETE
constexpr std::size_t COLUNAS_SIMPLES = 13;     // and the two final costs

QString nomeDe(const Coluna& c) { return QString::fromLatin1(c.nome); }

bool numerica(const Coluna& c) { return c.tipo == Tipo::Real || c.tipo == Tipo::Moeda; }

QString listaDeColunas(std::span<const Coluna> colunas) {
    QStringList nomes;
    for (const Coluna& c : colunas) nomes << nomeDe(c);
    return nomes.join(QStringLiteral(", "));
}

// --- SQL Server text ------------------------------------------------------------------------

// The value of a column as the procedure's statements write it.
enum class Forma { Simples, PorProduto, Reinsercao, SemNumeros };

// Gives the select expression of one column. In the per-product form NRICMS becomes
// CAST(ISNULL(P.NRICMS, 0) AS DECIMAL(10, 3)), while NRIPI, neither decimal nor null-to-zero,
// stays P.NRIPI. `indice` is the position in COLUNAS and counts only for SemNumeros.
QString expressaoSqlServer(const Coluna& c, Forma forma, std::size_t indice) {
    switch (c.origem) {
    case Origem::Alteracao: return QStringLiteral("@DSALTERACAO");
    case Origem::DataHora: return QStringLiteral("GETDATE()");
    case Origem::Ano: return QStringLiteral("@ANO");
    case Origem::Produto: break;
    }
    // The guarded form's fallback: 0 for the final costs, NULL after them.
    if (forma == Forma::SemNumeros && indice >= PRIMEIRAS_COLUNAS)
        return indice < COLUNAS_SIMPLES ? QStringLiteral("0") : QStringLiteral("NULL");
    const QString campo = QStringLiteral("P.") + nomeDe(c);
    if (forma == Forma::Simples || !numerica(c)) return campo;
    const QString valor = c.nuloZero ? QStringLiteral("ISNULL(%1, 0)").arg(campo) : campo;
    // The second insertion drops the DECIMAL cast, the conversion that can overflow, and tests the
    // number's text instead.
    if (forma == Forma::Reinsercao) {
        const QString texto = QStringLiteral("CAST(%1 AS VARCHAR(30))").arg(valor);
        // arg() replaces only a percent sign followed by a number, so the LIKE patterns '%E+%' and
        // '%E-%' come through intact. %1 is used twice and %2 once, in a single replacement.
        return QStringLiteral("CASE WHEN %1 LIKE '%E+%' OR %1 LIKE '%E-%' THEN 0 ELSE %2 END").arg(texto, valor);
    }
    return c.decimal ? QStringLiteral("CAST(%1 AS DECIMAL(10, 3))").arg(valor) : valor;
}

// "INSERT INTO ITE_INVENTARIO (...) SELECT ... FROM produto ... WHERE ..."
QString insercaoSqlServer(Forma forma, const QString& filtro, const QString& recuo) {
    // Names and values are both built from this one span, which keeps the insert's two lists the
    // same length and in the same order. The simple form stops after the two final costs.
    const std::span<const Coluna> colunas(COLUNAS, forma == Forma::Simples ? COLUNAS_SIMPLES : std::size(COLUNAS));
    QStringList valores;
    for (std::size_t i = 0; i < colunas.size(); ++i) valores << expressaoSqlServer(colunas[i], forma, i);
    QString sql = recuo + QStringLiteral("INSERT INTO ITE_INVENTARIO (") + listaDeColunas(colunas) +
                  QStringLiteral(")\n") + recuo + QStringLiteral("SELECT ") +
                  valores.join(QStringLiteral(",\n") + recuo + QStringLiteral("       ")) + QStringLiteral("\n") +
                  recuo + QStringLiteral("FROM produto P WITH (NOLOCK)\n") + recuo +
                  QStringLiteral("INNER JOIN Aliquotas A WITH (NOLOCK) ON A.dsCodtributacao = P.dsCodtributacao\n") +
                  recuo + QStringLiteral("WHERE A.dsFlag <> 'S'");
    // The filter is joined by a bare AND, so one with an OR at its top level must bring its own
    // parentheses. It may refer to the aliases P and A.
    if (!filtro.isEmpty()) sql += QStringLiteral(" AND ") + filtro;
    return sql + QLatin1Char('\n');
}

// Leaves the outer BEGIN open: each text built on it has to end with its own END. `verbo` is
// CREATE or ALTER, the rest being the same for both.
QString cabecalhoProcedimento(const char* verbo) {
    return QString::fromLatin1(verbo) + QStringLiteral(" PROCEDURE SP_INVENTARIO\n"
                                                       "  @ANO INT,\n"
                                                       "  @DSALTERACAO VARCHAR(1)\n"
                                                       "AS\n"
                                                       "BEGIN\n"
                                                       "  SET NOCOUNT ON\n");
}

// The loop over the product codes, with the body of one product.
QString lacoPorProduto(const QString& corpo) {
    // Walks every code from 1 to the highest one; a code with no product simply makes the body's
    // select return no row. With an empty table MAX gives NULL, the WHILE test is not true and the
    // loop is never entered. The body must leave @CDPRODUTO alone, since the increment comes after
    // it.
    return QStringLiteral("  DECLARE @CDPRODUTO INT, @ULTIMO INT\n"
                          "  SELECT @ULTIMO = MAX(cdproduto) FROM produto WITH (NOLOCK)\n"
                          "  SET @CDPRODUTO = 1\n"
                          "  WHILE @CDPRODUTO <= @ULTIMO\n"
                          "  BEGIN\n") +
           corpo +
           QStringLiteral("    SET @CDPRODUTO = @CDPRODUTO + 1\n"
                          "  END\n");
}

// Names the variable declared by lacoPorProduto, so it only makes sense in text placed inside that
// loop.
const QString FILTRO_PRODUTO = QStringLiteral("P.cdproduto = @CDPRODUTO");

// --- the emulation on our own engines ---------------------------------------------------

constexpr double LIMITE_DECIMAL = 1e7;   // DECIMAL(10, 3) holds up to 9 999 999,999

// The text of a floating-point number as SQL Server writes it (six
// significant digits) is in scientific notation.
bool emNotacaoCientifica(double v) {
    // With six digits, 999999 is written plainly and gives false, while 1234567 becomes
    // 1.23457e+06 and gives true. Small values count too: 0.0001 stays plain, 0.00001 becomes
    // 1e-05.
    return QString::number(v, 'g', 6).contains(QLatin1Char('e'), Qt::CaseInsensitive);
}

// Works on the raw integer and rounds its last digit away, halves going away from zero: raw 12345
// becomes 12350, 12344 becomes 12340 and -12345 becomes -12350. The sign is put back at the end
// because the rounding is done on the absolute value.
Currency tresCasas(Currency v) {
    const std::int64_t b = v.bruto();
    const std::int64_t a = (std::llabs(b) + 5) / 10 * 10;
    return Currency::deBruto(b < 0 ? -a : a);
}

double tresCasas(double v) { return decimal::arredondado(v, 3); }

// UPPER and RTRIM make the match ignore case and trailing blanks, as SQL Server's usual comparison
// does. The lower bound of 1 matches the first code of the procedure's loop. `filtroExtra` is
// appended as it stands, so it must begin with a blank and "and".
QString selecaoDosProdutos(const QString& filtroExtra) {
    QStringList campos;
    for (const Coluna& c : COLUNAS)
        if (c.origem == Origem::Produto) campos << QStringLiteral("P.") + nomeDe(c);
    return QStringLiteral("select ") + campos.join(QStringLiteral(", ")) +
           QStringLiteral(" from Produto P {NOLOCK} "
                          "inner join Aliquotas A {NOLOCK} "
                          "on UPPER(RTRIM(A.dsCodTributacao)) = UPPER(RTRIM(P.dsCodTributacao)) "
                          "where UPPER(RTRIM(A.dsFlag)) <> 'S' and P.cdProduto >= 1") +
           filtroExtra + QStringLiteral(" order by P.cdProduto");
}

QString insercaoEmulada() {
    QStringList valores;
    for (const Coluna& c : COLUNAS) {
        switch (c.origem) {
        // The date is a dialect token, not a parameter, which is why inserirProdutos binds nothing
        // for this column.
        case Origem::DataHora: valores << QStringLiteral("{GETDATE}"); break;
        default: valores << QLatin1Char(':') + nomeDe(c); break;
        }
    }
    return QStringLiteral("insert into Ite_Inventario (") + listaDeColunas(COLUNAS) + QStringLiteral(") values (") +
           valores.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The products' fields, read whole before anything is written (a driver may
// stream a result and lose it when another statement runs).
using Linha = std::vector<std::pair<QString, db::Campo>>;

std::vector<Linha> lerProdutos(db::Conexao& c, const QString& filtroExtra, std::optional<int> ano) {
    db::Query q(c);
    q.setSQL(selecaoDosProdutos(filtroExtra));
    // `ano` has to be given exactly when `filtroExtra` names :Ano; the unfiltered select has no
    // such parameter.
    if (ano) q.param(QStringLiteral("Ano"), *ano);
    q.open();
    std::vector<Linha> linhas;
    for (; !q.eof(); q.next()) {
        Linha l;
        for (const Coluna& col : COLUNAS)
            if (col.origem == Origem::Produto) l.emplace_back(nomeDe(col), q.campo(nomeDe(col)));
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// Returns a reference into the row, so the row must outlive its use. A name that lerProdutos did
// not read throws, which shows a mismatch between the two at once.
const db::Campo& campoDe(const Linha& l, const QString& nome) {
    for (const auto& [n, campo] : l)
        if (n == nome) return campo;
    throw Excecao(QStringLiteral("Campo %1 não encontrado.").arg(nome));
}

// Inserts the rows of the products. `reinsercao`: the final step for the
// products that failed (scientific numbers zeroed); otherwise a product that
// does not fit is recorded in InventarioProdutoErro.
void inserirProdutos(db::Conexao& c, const std::vector<Linha>& produtos, int ano, const QString& dsAlteracao,
                     bool reinsercao) {
    db::Query ins(c);
    db::Query erro(c);
    erro.setSQL(QStringLiteral("insert into InventarioProdutoErro (cdProduto, Ano) values (:cdProduto, :Ano)"));
    for (const Linha& produto : produtos) {
        ins.setSQL(insercaoEmulada());
        // One value out of range rejects the whole product: the remaining columns are still bound,
        // but the insert is not run and only the code and key are recorded.
        bool cabe = true;
        for (const Coluna& col : COLUNAS) {
            const QString nome = nomeDe(col);
            switch (col.origem) {
            // Inside this switch `continue` belongs to the loop over the columns, so it goes on to
            // the next column; only a product column breaks out to the code below.
            case Origem::Alteracao: ins.param(nome, dsAlteracao); continue;
            case Origem::Ano: ins.param(nome, ano); continue;
            case Origem::DataHora: continue;
            case Origem::Produto: break;
            }
            const db::Campo& campo = campoDe(produto, nome);
            if (col.tipo == Tipo::Inteiro) {
                ins.param(nome, campo.asInteger());
                continue;
            }
            if (col.tipo == Tipo::Texto) {
                if (campo.isNull())
                    ins.paramNulo(nome);
                else
                    ins.param(nome, campo.asString());
                continue;
            }
            const bool nulo = campo.isNull();
            // An empty NRIPI stays NULL, while an empty NRICMS goes on as 0 because its column has
            // nuloZero.
            if (nulo && !col.nuloZero) {
                ins.paramNulo(nome);
                continue;
            }
            if (col.tipo == Tipo::Real) {
                double v = nulo ? 0.0 : campo.asFloat();
                // The second pass neither rounds nor checks the range, so `cabe` stays true and
                // every product is inserted. In a product that failed, 12.3456 is kept whole, and
                // 1234567 becomes 0 although it would have fitted.
                if (reinsercao) {
                    if (emNotacaoCientifica(v)) v = 0.0;
                } else if (col.decimal) {
                    v = tresCasas(v);
                    // Tested after the rounding, as the cast would do: 9999999.999 fits, but
                    // 9999999.9996 rounds up to 10000000 and does not.
                    if (std::fabs(v) >= LIMITE_DECIMAL) cabe = false;
                }
                ins.param(nome, v);
            } else {
                // Money never reads as scientific notation.
                Currency v = nulo ? Currency() : campo.asCurrency();
                // In the second pass money goes in whole: a VLATACADO of 12345678 fails the first
                // time and is then stored with its full value, not zeroed.
                if (!reinsercao && col.decimal) {
                    v = tresCasas(v);
                    // The same limit as for Real columns, put in raw units so that the comparison
                    // is between integers.
                    if (std::llabs(v.bruto()) >= static_cast<std::int64_t>(LIMITE_DECIMAL) * Currency::ESCALA)
                        cabe = false;
                }
                ins.param(nome, v);
            }
        }
        if (cabe) {
            ins.execSQL();
        } else {
            // The pair recorded here is what tirarInstantaneo counts and then uses to select the
            // products of the second pass.
            erro.param(QStringLiteral("cdProduto"), campoDe(produto, QStringLiteral("CDPRODUTO")).asInteger())
                .param(QStringLiteral("Ano"), ano);
            erro.execSQL();
        }
    }
}

// Meant for catch blocks: an exception from the rollback would take the place of the error being
// handled, so it is dropped. The check covers a transaction that has already ended.
void desfazerSemFalhar(db::Conexao& c) {
    try {
        if (c.emTransacao()) c.desfazerTransacao();
    } catch (...) {
    }
}

// Serves the engines other than SQL Server, whose own check is part of its SQL text. Names are
// compared in upper case because engines store them in different cases, and current_schema() keeps
// a table of the same name in another schema from counting.
bool colunaExiste(db::Conexao& c, const QString& tabela, const QString& coluna) {
    db::Query q(c);
    if (c.motor() == db::Motor::SQLite)
        q.setSQL(QStringLiteral("select count(*) from pragma_table_info(:tabela) where upper(name) = upper(:coluna)"));
    else
        q.setSQL(QStringLiteral("select count(*) from information_schema.columns "
                                "where upper(table_name) = upper(:tabela) and upper(column_name) = upper(:coluna) "
                                "and table_schema = current_schema()"));
    q.param(QStringLiteral("tabela"), tabela).param(QStringLiteral("coluna"), coluna);
    q.open();
    return q.campo(0).asInteger() > 0;
}

} // namespace

// --- the key -------------------------------------------------------------------------------

int chaveInventarioMensal(const QString& dataServidor) {
    // Reads month and year by position, so the date must be dd/mm/yyyy. The key is the previous
    // month followed by its year: "15/03/2024" gives 2 and 2024, so 22024; "10/01/2024" steps back
    // to December and gives 122023.
    int ano = textoParaInteiro(dataServidor.mid(6, 4));
    int mes = textoParaInteiro(dataServidor.mid(3, 2)) - 1;
    if (mes == 0) {
        mes = 12;
        --ano;
    }
    // The month has no leading zero, so keys do not sort by date: 122023 is greater than 22024
    // though it is the earlier month. Compare them for equality only.
    return textoParaInteiro(QString::number(mes) + QString::number(ano));
}

// --- SQL Server text -------------------------------------------------------------------------

namespace sqlInventario {

// Only NRCUSTOFINAL_V is looked up, as both columns are added by the same statement. NOT NULL with
// DEFAULT 0 gives the rows already there a cost of 0.
QString verificarColunasCusto() {
    return QStringLiteral("IF (SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS "
                          "WHERE TABLE_NAME = 'Ite_Inventario' AND COLUMN_NAME = 'NRCUSTOFINAL_V') = 0\n"
                          "  ALTER TABLE Ite_Inventario ADD NRCUSTOFINAL_V MONEY NOT NULL DEFAULT 0, "
                          "NRCUSTOFINAL_A MONEY NOT NULL DEFAULT 0");
}

QString procedimentoExiste() { return QStringLiteral("select * from sysobjects where name = 'SP_INVENTARIO' "); }

QString criarProcedimento() {
    return cabecalhoProcedimento("CREATE") + insercaoSqlServer(Forma::Simples, QString(), QStringLiteral("  ")) +
           QStringLiteral("END\n");
}

QString procedimentoComListaDeErros() {
    // @@ERROR is reset by every statement, so the test must come directly after the INSERT, with
    // nothing between them.
    const QString corpo = insercaoSqlServer(Forma::PorProduto, FILTRO_PRODUTO, QStringLiteral("    ")) +
                          QStringLiteral("    IF @@ERROR <> 0\n"
                                         "      INSERT INTO InventarioProdutoErro (cdProduto, Ano) "
                                         "VALUES (@CDPRODUTO, @ANO)\n");
    // The IF governs just the one statement after it, so the second insertion needs no BEGIN and
    // END. It runs after the loop, once all the failures of this key are listed.
    return cabecalhoProcedimento("ALTER") + lacoPorProduto(corpo) +
           QStringLiteral("  IF EXISTS (SELECT 1 FROM InventarioProdutoErro WHERE Ano = @ANO)\n") +
           insercaoSqlServer(Forma::Reinsercao,
                             QStringLiteral("P.cdproduto IN (SELECT cdProduto FROM InventarioProdutoErro "
                                            "WHERE Ano = @ANO)"),
                             QStringLiteral("    ")) +
           QStringLiteral("END\n");
}

// Handles a failure on the spot, without the error table: the CATCH block inserts the same product
// again with its first 11 columns, 0 for the two final costs and NULL for everything after them.
QString procedimentoProtegido() {
    const QString corpo = QStringLiteral("    BEGIN TRY\n") +
                          insercaoSqlServer(Forma::PorProduto, FILTRO_PRODUTO, QStringLiteral("      ")) +
                          QStringLiteral("    END TRY\n"
                                         "    BEGIN CATCH\n") +
                          insercaoSqlServer(Forma::SemNumeros, FILTRO_PRODUTO, QStringLiteral("      ")) +
                          QStringLiteral("    END CATCH\n");
    return cabecalhoProcedimento("ALTER") + lacoPorProduto(corpo) + QStringLiteral("END\n");
}

QString executarProcedimento() {
    return QStringLiteral("EXEC SP_INVENTARIO @ANO = :ANO, @DSALTERACAO = :DSALTERACAO");
}

QString instantaneoExiste() { return QStringLiteral("select ano from Inventario {NOLOCK} where ano =:ANO "); }

QString gravarCabecalho() { return QStringLiteral("Insert into Inventario (dsFlag ,ANO) values('N',:ANO)"); }

} // namespace sqlInventario

// --- the maintenance ---------------------------------------------------------------------------

TManutencaoInventario::TManutencaoInventario(db::Conexao& conexao, DataServidor dataServidor)
    : conexao_(conexao), dataServidor_(std::move(dataServidor)) {}

void TManutencaoInventario::verificarColunasCusto() {
    // DDL goes to the server as written, executed directly (not prepared).
    if (conexao_.motor() == db::Motor::SQLServer) {
        // The text carries its own existence test, so running it at each start is harmless once
        // the columns are there.
        conexao_.executar(sqlInventario::verificarColunasCusto());
        return;
    }
    // Looking for one column is enough, because the two are added below in a single transaction.
    if (colunaExiste(conexao_, QStringLiteral("Ite_Inventario"), QStringLiteral("NRCUSTOFINAL_V"))) return;
    // Two statements: SQLite adds one column at a time.
    db::Transacao t(conexao_);
    for (const char* coluna : {"NRCUSTOFINAL_V", "NRCUSTOFINAL_A"})
        conexao_.executar(conexao_.dialeto().expandir(
            QStringLiteral("ALTER TABLE Ite_Inventario ADD COLUMN %1 {MONEY} DEFAULT 0 NOT NULL")
                .arg(QString::fromLatin1(coluna))));
    t.confirmar();
}

void TManutencaoInventario::gerarInventarioMensal() {
    const bool sqlServer = conexao_.motor() == db::Motor::SQLServer;
    // On a database of other programs (every SQL Server database) this only
    // checks that the two tables are there.
    db::prepararEsquema(conexao_, {QStringLiteral("Inventario"), QStringLiteral("Ite_Inventario")});

    // Has to come before the procedure is created or altered, since its text names both cost
    // columns.
    verificarColunasCusto();

    if (sqlServer) {
        db::Query existe(conexao_);
        existe.setSQL(sqlInventario::procedimentoExiste());
        existe.open();
        const bool haProcedimento = !existe.eof();
        // The result is closed before the next statement changes the procedure on the same
        // connection.
        existe.close();
        // The first run creates the simple 13-column form and uses it; a later run finds the
        // procedure and replaces it with the form that lists errors. This happens even when the
        // month's snapshot already exists.
        conexao_.executar(haProcedimento ? sqlInventario::procedimentoComListaDeErros()
                                         : sqlInventario::criarProcedimento());
    }

    const int ano = chaveInventarioMensal(dataServidor_());
    // Used twice: to leave early when the month is done, and after a failed header insert to find
    // out whether another till wrote it.
    const auto instantaneoExiste = [this, ano] {
        db::Query q(conexao_);
        q.setSQL(sqlInventario::instantaneoExiste());
        q.param(QStringLiteral("ANO"), ano);
        q.open();
        return !q.eof();
    };
    if (instantaneoExiste()) return;

    // The header and, on our own engines, the rows in one transaction: a
    // snapshot is either whole or absent, so a later start can take it.
    conexao_.iniciarTransacao();
    try {
        db::Query cab(conexao_);
        cab.setSQL(sqlInventario::gravarCabecalho());
        cab.param(QStringLiteral("ANO"), ano);
        cab.execSQL();
    } catch (...) {
        // The rollback must come before the new look-up: PostgreSQL refuses further queries in a
        // transaction where a statement has failed.
        desfazerSemFalhar(conexao_);
        // Another till starting at the same moment wrote the month's header
        // after the look-up above (this header waited on it): the month's
        // snapshot is that till's, whole, and nothing failed here.
        try {
            if (instantaneoExiste()) return;
        } catch (...) {
        }
        // Without its header the snapshot would be taken again at the next
        // start, so none is taken now.
        ui::erro(QStringLiteral("Não foi possível completar rotina de inventário!"));
        return;
    }
    try {
        // On SQL Server only the header is in this transaction, and the procedure writes the rows
        // after the commit. Elsewhere the rows are written here, so a failure among them takes the
        // header away too and leaves the month open.
        if (!sqlServer) tirarInstantaneo(conexao_, ano, QStringLiteral("N"));
        conexao_.confirmarTransacao();
    } catch (...) {
        desfazerSemFalhar(conexao_);
        throw;
    }
    if (!sqlServer) return;

    // The header is already committed here. The procedure receives the same key and the same "N"
    // that the other engines hand to tirarInstantaneo.
    db::Query sp(conexao_);
    sp.setSQL(sqlInventario::executarProcedimento());
    sp.param(QStringLiteral("ANO"), ano).param(QStringLiteral("DSALTERACAO"), QStringLiteral("N"));
    sp.execSQL();
}

void TManutencaoInventario::atualizarProcedimentoInventario() {
    // ALTER needs an existing procedure, so gerarInventarioMensal must have created it earlier.
    // Its next run puts the error-list form back in place of this guarded one.
    if (conexao_.motor() != db::Motor::SQLServer) return;
    conexao_.executar(sqlInventario::procedimentoProtegido());
}

void TManutencaoInventario::tirarInstantaneo(db::Conexao& conexao, int ano, const QString& dsAlteracao) {
    // The first pass tries every product and lists those that do not fit. It opens no transaction
    // of its own: the caller's makes both passes a single unit.
    inserirProdutos(conexao, lerProdutos(conexao, QString(), std::nullopt), ano, dsAlteracao, false);

    bool haFalhas = false;
    {
        // The inner block ends the counting query before the second pass uses the connection.
        db::Query falhas(conexao);
        falhas.setSQL(QStringLiteral("select count(*) from InventarioProdutoErro where Ano = :Ano"));
        falhas.param(QStringLiteral("Ano"), ano);
        falhas.open();
        haFalhas = falhas.campo(0).asInteger() > 0;
    }
    if (!haFalhas) return;
    // Reads again only the products listed under this key and inserts them with the rules of the
    // second pass; with no failures this is never reached.
    inserirProdutos(conexao,
                    lerProdutos(conexao,
                                QStringLiteral(" and P.cdProduto in "
                                               "(select cdProduto from InventarioProdutoErro where Ano = :Ano)"),
                                ano),
                    ano, dsAlteracao, true);
}
