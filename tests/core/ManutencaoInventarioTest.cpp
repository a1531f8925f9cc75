/*
 * Checks the monthly stock snapshot from three sides: the key made from the server date, the text
 * of the SQL Server procedure in its three forms, and the snapshot really taken on a test
 * database. The text tests cut the procedure into its INSERT ... SELECT statements and compare
 * columns and values by position. The database tests fill Aliquotas and Produto, run the
 * maintenance with a chosen date, and read back the header in Inventario, the rows in
 * Ite_Inventario and the failed products in InventarioProdutoErro. Header and rows belong
 * together: the tests expect both or neither, once per month key.
 */
#include <gtest/gtest.h>

#include "core/ManutencaoInventario.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/Excecao.h"
#include "platform/db/Dialeto.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/SessoesEmBloqueio.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <chrono>
#include <cmath>
#include <thread>
#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ManutencaoInventarioTest {

// Texts in the failure messages as text.

namespace {

// --- the key ----------------------------------------------------------------------------

TEST(ChaveInventario, MesAnteriorADataDoServidor) {
    // The key is the previous month followed by the four-digit year, as one number: 15/03/2023
    // gives 2 * 10000 + 2023 = 22023. January steps back into the year before, so 15/01/2024 gives
    // 12 * 10000 + 2023 = 122023. The day has no influence, and the month has no leading zero.
    struct Caso {
        const char* data;
        int chave;
    } casos[] = {
        {"15/03/2023", 22023},  {"15/01/2024", 122023}, {"01/11/2023", 102023}, {"31/12/2023", 112023},
        {"02/01/2023", 122022}, {"29/02/2024", 12024},  {"10/10/2024", 92024},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(chaveInventarioMensal(QString::fromLatin1(c.data)), c.chave);
    }
}

TEST(ChaveInventario, DataSemNumerosFalha) {
    // Empty text, a date without its year, letters, and a year with one letter in it. The last
    // would yield a plausible but wrong key if the digits before the letter were accepted.
    for (const char* data : {"", "15-03", "aa/bb/cccc", "15/03/20x3"}) {
        SCOPED_TRACE(data);
        EXPECT_THROW(chaveInventarioMensal(QString::fromLatin1(data)), Excecao);
    }
}

// --- the SQL Server text -------------------------------------------------------------------

const QStringList TODAS_AS_COLUNAS = QStringLiteral(
    "CDPRODUTO, NRQTDREAL, NRQTDCONTAB, VLCOMPRA, VLPRECO, VLCUSTOMEDIO, DSALTERACAO, DTDATA, ANO, NRIPI, NRFRETE, "
    "NRCUSTOFINAL_V, NRCUSTOFINAL_A, NRMARGEM, NRICMS, NRREDUCAO, NROUTROSIMPOSTOS, NRCUSTOFIXO, NRICMSSUB, "
    "NRMARGEMATACADO, VLATACADO, NRMARKUP_A, NRMARKUP_V, MARGTEORICA, NRCUSTOAQUISICAO, MVAST, MVASTRET, "
    "NRREDICMSCOMPRA, DSICMSCOMBATEPOBREZA").split(QStringLiteral(", "));

// One INSERT ... SELECT of the procedure: its columns and the values of its
// SELECT (one per line).
struct Insercao {
    // The two lists go together by position: valores[i] is what the SELECT puts into colunas[i].
    QStringList colunas;
    QStringList valores;
    QString resto;   // FROM ... WHERE ...
};

// Finds the inserts by their layout: the column list closed at a line end, then SELECT, then FROM
// up to the end of the line that holds WHERE. An insert into another table, or one laid out
// differently, is passed over in silence, so callers check the number found before they index the
// list.
QList<Insercao> insercoes(const QString& sql) {
    QList<Insercao> r;
    static const QRegularExpression re(
        QStringLiteral("INSERT INTO ITE_INVENTARIO \\(([^)]*)\\)\\n\\s*SELECT (.*?)\\n\\s*(FROM produto P.*?WHERE [^\\n]*)\\n"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        Insercao i;
        i.colunas = m.captured(1).split(QStringLiteral(", "));
        // Only a comma followed by a line break and indentation separates two values; the commas
        // inside "DECIMAL(10, 3)" or "ISNULL(x, 0)" stay within their value.
        for (const QString& v : m.captured(2).split(QRegularExpression(QStringLiteral(",\\n\\s+"))))
            i.valores << v.trimmed();
        // Line breaks and indentation become single blanks, which lets the tests compare with a
        // text written on one line.
        i.resto = m.captured(3).simplified();
        r << i;
    }
    return r;
}

// The inner join drops products whose code has no rate. The flag test also drops rates with a null
// flag, because a comparison with null is not true in SQL.
const QString ORIGEM = QStringLiteral("FROM produto P WITH (NOLOCK) INNER JOIN Aliquotas A WITH (NOLOCK) ON "
                                      "A.dsCodtributacao = P.dsCodtributacao WHERE A.dsFlag <> 'S'");

TEST(TextoInventarioSqlServer, FormaCriadaCopiaTrezeColunas) {
    const QString sql = sqlInventario::criarProcedimento();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("CREATE PROCEDURE SP_INVENTARIO\n  @ANO INT,\n  @DSALTERACAO VARCHAR(1)\nAS\n")))
        << sql.toStdString();
    const auto ins = insercoes(sql);
    // Fatal on purpose: the lines below index the list, which would be out of range if the pattern
    // had found nothing.
    ASSERT_EQ(ins.size(), 1);
    EXPECT_EQ(ins[0].colunas, TODAS_AS_COLUNAS.mid(0, 13));
    QStringList esperados;
    // The first thirteen columns run from CDPRODUTO to NRCUSTOFINAL_A and are expected as plain
    // copies, without casts; three of them are then replaced.
    for (const QString& c : TODAS_AS_COLUNAS.mid(0, 13)) esperados << QStringLiteral("P.") + c;
    // Positions 6 to 8 do not come from the product: the change flag and the key are the
    // procedure's parameters, and the date is the server's clock.
    esperados[6] = QStringLiteral("@DSALTERACAO");
    esperados[7] = QStringLiteral("GETDATE()");
    esperados[8] = QStringLiteral("@ANO");
    EXPECT_EQ(ins[0].valores, esperados);
    EXPECT_EQ(ins[0].resto, ORIGEM);
    // This form copies the products in a single statement, without a loop over the codes.
    EXPECT_FALSE(sql.contains(QStringLiteral("WHILE")));
}

TEST(TextoInventarioSqlServer, FormaComListaDeErros) {
    const QString sql = sqlInventario::procedimentoComListaDeErros();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("ALTER PROCEDURE SP_INVENTARIO\n  @ANO INT,\n  @DSALTERACAO VARCHAR(1)\n")));
    EXPECT_TRUE(sql.contains(QStringLiteral("SELECT @ULTIMO = MAX(cdproduto) FROM produto WITH (NOLOCK)")));
    // The loop counts from 1 to the highest code, so a product with code 0 or a negative one is
    // never visited.
    EXPECT_TRUE(sql.contains(QStringLiteral("SET @CDPRODUTO = 1\n  WHILE @CDPRODUTO <= @ULTIMO")));
    // @@ERROR speaks only of the statement just before it, so in the procedure this test has to
    // come straight after the INSERT. The failed product is noted under its key and the loop goes
    // on.
    EXPECT_TRUE(sql.contains(QStringLiteral("    IF @@ERROR <> 0\n      INSERT INTO InventarioProdutoErro (cdProduto, Ano) "
                                            "VALUES (@CDPRODUTO, @ANO)\n")));
    // The second insert is for the products noted under this key.
    EXPECT_TRUE(sql.contains(QStringLiteral("  IF EXISTS (SELECT 1 FROM InventarioProdutoErro WHERE Ano = @ANO)\n")));

    const auto ins = insercoes(sql);
    ASSERT_EQ(ins.size(), 2);
    // One product at a time, the numbers at three decimals.
    const Insercao& porProduto = ins[0];
    EXPECT_EQ(porProduto.colunas, TODAS_AS_COLUNAS);
    ASSERT_EQ(porProduto.valores.size(), 29);
    EXPECT_EQ(porProduto.resto, ORIGEM + QStringLiteral(" AND P.cdproduto = @CDPRODUTO"));
    EXPECT_EQ(porProduto.valores[0], QStringLiteral("P.CDPRODUTO"));
    EXPECT_EQ(porProduto.valores[1], QStringLiteral("CAST(P.NRQTDREAL AS DECIMAL(10, 3))"));
    EXPECT_EQ(porProduto.valores[2], QStringLiteral("CAST(P.NRQTDCONTAB AS DECIMAL(10, 3))"));
    EXPECT_EQ(porProduto.valores[3], QStringLiteral("P.VLCOMPRA"));
    EXPECT_EQ(porProduto.valores[4], QStringLiteral("P.VLPRECO"));
    EXPECT_EQ(porProduto.valores[5], QStringLiteral("CAST(P.VLCUSTOMEDIO AS DECIMAL(10, 3))"));
    // IPI and freight are neither cast nor replaced when null, so they reach the snapshot as the
    // product has them.
    EXPECT_EQ(porProduto.valores[9], QStringLiteral("P.NRIPI"));
    EXPECT_EQ(porProduto.valores[10], QStringLiteral("P.NRFRETE"));
    // Positions 11 to 27, from NRCUSTOFINAL_V to NRREDICMSCOMPRA, turn null into 0 before the
    // cast; position 13, for example, must read "CAST(ISNULL(P.NRMARGEM, 0) AS DECIMAL(10, 3))".
    // DECIMAL(10, 3) leaves seven digits before the point, so 9999999.999 is the largest value
    // that fits.
    for (int i = 11; i < 28; ++i)
        EXPECT_EQ(porProduto.valores[i],
                  QStringLiteral("CAST(ISNULL(P.%1, 0) AS DECIMAL(10, 3))").arg(TODAS_AS_COLUNAS[i]));
    EXPECT_EQ(porProduto.valores[28], QStringLiteral("P.DSICMSCOMBATEPOBREZA"));

    // The failed products again, numbers in scientific notation zeroed.
    const Insercao& reinsercao = ins[1];
    EXPECT_EQ(reinsercao.colunas, TODAS_AS_COLUNAS);
    EXPECT_EQ(reinsercao.resto,
              ORIGEM + QStringLiteral(" AND P.cdproduto IN (SELECT cdProduto FROM InventarioProdutoErro WHERE Ano = @ANO)"));
    // The number is turned into text just to look for an exponent. With one, 0 is stored; without
    // one, the number itself goes in, not its text.
    EXPECT_EQ(reinsercao.valores[1],
              QStringLiteral("CASE WHEN CAST(P.NRQTDREAL AS VARCHAR(30)) LIKE '%E+%' OR CAST(P.NRQTDREAL AS VARCHAR(30)) "
                             "LIKE '%E-%' THEN 0 ELSE P.NRQTDREAL END"));
    EXPECT_EQ(reinsercao.valores[11],
              QStringLiteral("CASE WHEN CAST(ISNULL(P.NRCUSTOFINAL_V, 0) AS VARCHAR(30)) LIKE '%E+%' OR "
                             "CAST(ISNULL(P.NRCUSTOFINAL_V, 0) AS VARCHAR(30)) LIKE '%E-%' THEN 0 ELSE "
                             "ISNULL(P.NRCUSTOFINAL_V, 0) END"));
    EXPECT_EQ(reinsercao.valores[28], QStringLiteral("P.DSICMSCOMBATEPOBREZA"));
    // A cast to DECIMAL here could fail for the same number that sent the product to the error
    // list.
    for (const QString& v : reinsercao.valores) EXPECT_FALSE(v.contains(QStringLiteral("DECIMAL"))) << v.toStdString();
}

TEST(TextoInventarioSqlServer, FormaProtegida) {
    const QString sql = sqlInventario::procedimentoProtegido();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("ALTER PROCEDURE SP_INVENTARIO\n")));
    EXPECT_TRUE(sql.contains(QStringLiteral("WHILE @CDPRODUTO <= @ULTIMO")));
    // Errors are caught by TRY and CATCH in this form, so the test after each insert is gone.
    EXPECT_FALSE(sql.contains(QStringLiteral("@@ERROR")));
    const qsizetype tentativa = sql.indexOf(QStringLiteral("BEGIN TRY"));
    const qsizetype captura = sql.indexOf(QStringLiteral("BEGIN CATCH"));
    // indexOf returns -1 for text not found, so the two asserts prove that both blocks exist and
    // that TRY comes first.
    ASSERT_GE(tentativa, 0);
    ASSERT_GT(captura, tentativa);

    const auto ins = insercoes(sql);
    ASSERT_EQ(ins.size(), 2);
    // The normal path must not differ between the two looping forms; only the handling of a
    // failure does.
    EXPECT_EQ(ins[0].valores, insercoes(sqlInventario::procedimentoComListaDeErros())[0].valores);
    // The fallback: the first eleven as in the loop, 0 for the final costs,
    // NULL for the sixteen after them.
    const Insercao& semNumeros = ins[1];
    EXPECT_EQ(semNumeros.colunas, TODAS_AS_COLUNAS);
    // The parts add up to the full list: 11 values as in the loop, 2 zeros and 16 nulls make 29
    // columns. The two final costs get 0 because the columns are created NOT NULL.
    EXPECT_EQ(semNumeros.valores.mid(0, 11), ins[0].valores.mid(0, 11));
    EXPECT_EQ(semNumeros.valores.mid(11, 2), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(semNumeros.valores.mid(13), QStringList(16, QStringLiteral("NULL")));
    // The fallback is bound to the current product, so one failure cannot insert the others a
    // second time.
    EXPECT_EQ(semNumeros.resto, ORIGEM + QStringLiteral(" AND P.cdproduto = @CDPRODUTO"));
}

TEST(TextoInventarioSqlServer, ColunasEConsultas) {
    // A NOT NULL column added to a table that already has rows needs the default, which fills
    // those rows with 0.
    EXPECT_EQ(sqlInventario::verificarColunasCusto(),
              QStringLiteral("IF (SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Ite_Inventario' "
                             "AND COLUMN_NAME = 'NRCUSTOFINAL_V') = 0\n"
                             "  ALTER TABLE Ite_Inventario ADD NRCUSTOFINAL_V MONEY NOT NULL DEFAULT 0, "
                             "NRCUSTOFINAL_A MONEY NOT NULL DEFAULT 0"));
    EXPECT_EQ(sqlInventario::procedimentoExiste(), QStringLiteral("select * from sysobjects where name = 'SP_INVENTARIO' "));
    const auto dialeto = db::criarDialeto(db::Motor::SQLServer);
    EXPECT_EQ(dialeto->expandir(sqlInventario::instantaneoExiste()),
              QStringLiteral("select ano from Inventario WITH (NOLOCK) where ano =:ANO "));
    EXPECT_EQ(sqlInventario::gravarCabecalho(), QStringLiteral("Insert into Inventario (dsFlag ,ANO) values('N',:ANO)"));

    // The DDL holds no marker and nothing a query would read as a parameter.
    for (const QString& ddl : {sqlInventario::criarProcedimento(), sqlInventario::procedimentoComListaDeErros(),
                               sqlInventario::procedimentoProtegido(), sqlInventario::verificarColunasCusto()}) {
        QStringList nomes;
        // Both steps must hand the text back unchanged. A colon name taken for a parameter would
        // turn into "?" and break the procedure; names with "@" belong to the procedure itself.
        EXPECT_EQ(db::trocarParametrosPorPosicionais(dialeto->expandir(ddl), nomes), ddl);
        EXPECT_TRUE(nomes.isEmpty()) << nomes.join(QLatin1Char(',')).toStdString();
    }
    QStringList nomes;
    EXPECT_EQ(db::trocarParametrosPorPosicionais(sqlInventario::executarProcedimento(), nomes),
              QStringLiteral("EXEC SP_INVENTARIO @ANO = ?, @DSALTERACAO = ?"));
    // The values are bound by position, so the order of the names has to follow the order of the
    // question marks.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ANO"), QStringLiteral("DSALTERACAO")}));
}

// --- the snapshot on our own engines -------------------------------------------------------------

class InventarioEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // The base SetUp may skip or fail without stopping this one, and the inserts below need
        // its connection.
        if (IsSkipped() || HasFatalFailure()) return;
        // Four kinds of rate: one of ordinary goods, one of services, one of services written in
        // lower case with a trailing blank, and one with no flag. The tests pick a product's fate
        // through the code they give it.
        executar(QStringLiteral("insert into Aliquotas (dsCodTributacao, vlValor, dsFlag) values ('T18', 18, 'C')"));
        executar(QStringLiteral("insert into Aliquotas (dsCodTributacao, vlValor, dsFlag) values ('ISS', 5, 'S')"));
        executar(QStringLiteral("insert into Aliquotas (dsCodTributacao, vlValor, dsFlag) values ('SV2', 5, 's ')"));
        executar(QStringLiteral("insert into Aliquotas (dsCodTributacao, vlValor, dsFlag) values ('NUL', 0, null)"));
    }

    void executar(const QString& sql) { conexao().executar(sql); }

    // Inserts a product with the required columns and, if wanted, more columns with their values
    // as raw SQL: produto(1, "T18", "nrQtdReal", "3") runs "insert into Produto (cdProduto,
    // nmProduto, dsCodTributacao, nrQtdReal) values (1, 'P1', 'T18', 3)". Columns not named keep
    // the table's defaults, and texts in the values must bring their own quotes.
    void produto(int codigo, const QString& tributacao, const QString& colunas = {}, const QString& valores = {}) {
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, dsCodTributacao%1) values (%2, 'P%2', '%3'%4)")
                     .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                     .arg(codigo)
                     .arg(tributacao, valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }

    // Meant for "select count(*)": it reads the first column of the first row, and such a query
    // always returns one row.
    int contar(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        return q.campo(0).asInteger();
    }

    // Sorted by code, so the result can be compared with a plain list whatever the order of
    // insertion. A product taken twice shows as a repeated code.
    QList<int> produtosDoInstantaneo(int ano) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select CDPRODUTO from Ite_Inventario where ANO = :ano order by CDPRODUTO"));
        q.param(QStringLiteral("ano"), ano);
        q.open();
        QList<int> r;
        for (; !q.eof(); q.next()) r << q.campo(0).asInteger();
        return r;
    }

    QList<int> produtosComErro(int ano) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select cdProduto from InventarioProdutoErro where Ano = :ano order by cdProduto"));
        q.param(QStringLiteral("ano"), ano);
        q.open();
        QList<int> r;
        for (; !q.eof(); q.next()) r << q.campo(0).asInteger();
        return r;
    }

    // Takes the snapshot through the maintenance with this server date.
    void gerar(const QString& data) {
        // The date is handed over as a function, which lets a test choose the month without
        // touching the clock. An exception from the first call passes through to the test, and the
        // procedure update is then not reached.
        TManutencaoInventario m(conexao(), [data] { return data; });
        m.gerarInventarioMensal();
        m.atualizarProcedimentoInventario();
    }

    // Gives the tests the messages shown during the run, with text and icon, so they can assert
    // that one appeared or that none did.
    ui::RoteiroAtivo roteiro;
};

TEST_P(InventarioEmBanco, UmInstantaneoPorMes) {
    produto(1, QStringLiteral("T18"), QStringLiteral("nrQtdReal"), QStringLiteral("3"));
    produto(2, QStringLiteral("T18"), QStringLiteral("nrQtdReal"), QStringLiteral("4"));

    // A date in March takes the snapshot of February, key 22024.
    gerar(QStringLiteral("15/03/2024"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Inventario where ANO = 22024 and dsFlag = 'N'")), 1);
    EXPECT_EQ(produtosDoInstantaneo(22024), (QList<int>{1, 2}));

    // Later in the same month, even with a new product: nothing more.
    produto(3, QStringLiteral("T18"));
    // The last day of March still gives 22024. That header exists, so product 3 must not slip into
    // the snapshot already taken.
    gerar(QStringLiteral("31/03/2024"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Inventario")), 1);
    EXPECT_EQ(produtosDoInstantaneo(22024), (QList<int>{1, 2}));

    // The next month takes its own.
    gerar(QStringLiteral("01/04/2024"));
    // April gives 32024, a second header; the rows of 22024 must stay as they were while the new
    // key includes product 3.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Inventario")), 2);
    EXPECT_EQ(produtosDoInstantaneo(32024), (QList<int>{1, 2, 3}));
    EXPECT_EQ(produtosDoInstantaneo(22024), (QList<int>{1, 2}));
    EXPECT_TRUE(roteiro.mostradas().empty());
    // Neither the runs that took a snapshot nor the one that found it taken may leave a
    // transaction open.
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_P(InventarioEmBanco, ProdutosDeServicoSemTributacaoOuSemCodigoFicamFora) {
    produto(1, QStringLiteral("T18"));
    produto(2, QStringLiteral("ISS"));
    produto(3, QStringLiteral("SV2"));                 // "s " is a service too
    produto(4, QStringLiteral("NUL"));                 // a rate without flag
    produto(5, QStringLiteral("XXX"));                 // no rate
    produto(6, QStringLiteral("t18"));                 // codes ignore case
    produto(0, QStringLiteral("T18"));                 // codes start at 1
    produto(-3, QStringLiteral("T18"));

    gerar(QStringLiteral("10/06/2024"));

    // Product 6 is in because "t18" has to match the rate "T18". The others lack a usable rate,
    // belong to a service or have a code the loop never reaches.
    EXPECT_EQ(produtosDoInstantaneo(52024), (QList<int>{1, 6}));
}

TEST_P(InventarioEmBanco, ValoresDoInstantaneo) {
    produto(7, QStringLiteral("T18"),
            QStringLiteral("nrQtdReal, nrQtdContab, vlCompra, vlPreco, vlCustoMedio, nrIPI, nrFrete, nrCustoFinal_v, "
                           "nrCustoFinal_a, nrMargem, nrIcms, nrReducao, NrOutrosImpostos, NrCustoFixo, nrIcmsSub, "
                           "nrMargemAtacado, vlAtacado, nrMarkup_A, nrMarkup_V, margTeorica, nrCustoAquisicao, MVAST, "
                           "MVASTRET, nrRedIcmsCompra, dsICMSCombatePobreza"),
            QStringLiteral("2.3456, -1.0625, 7.1234, 12.5, 10.1235, 5.4321, 0.1234, 8.9995, 9.5, 30.25, 18, 41.6667, "
                           "13.4567, 3.5, 17.0004, 20, 11.1111, 1.25, 1.75, 33.3333, 6.54321, 40.1, 35.25, 12.3456, 'S'"));
    // Every number empty (the quantities default to 0 otherwise).
    produto(8, QStringLiteral("T18"), QStringLiteral("nrQtdReal, nrQtdContab"), QStringLiteral("null, null"));

    gerar(QStringLiteral("20/02/2024"));

    db::Query q(conexao());
    q.setSQL(QStringLiteral("select * from Ite_Inventario where ANO = 12024 order by CDPRODUTO"));
    q.open();
    ASSERT_FALSE(q.eof());
    // These helpers read the current row of q by reference, so the same calls serve product 8
    // after q.next().
    auto real = [&](const char* c) { return q.campo(QString::fromLatin1(c)).asFloat(); };
    auto moeda = [&](const char* c) { return q.campo(QString::fromLatin1(c)).asCurrency(); };
    auto nulo = [&](const char* c) { return q.campo(QString::fromLatin1(c)).isNull(); };
    EXPECT_EQ(q.campo(QStringLiteral("CDPRODUTO")).asInteger(), 7);
    // 2.3456 becomes 2.346, as the cast to three decimals in the SQL Server text would give.
    EXPECT_DOUBLE_EQ(real("NRQTDREAL"), 2.346);
    EXPECT_DOUBLE_EQ(real("NRQTDCONTAB"), -1.063);   // half away from zero
    EXPECT_EQ(moeda("VLCOMPRA"), Currency::deBruto(71234));   // copied as it is
    EXPECT_EQ(moeda("VLPRECO"), Currency::deBruto(125000));
    // Money too, but this column goes through three decimals: 10.1235 becomes 10.124, which is
    // 101240 in ten-thousandths. The two prices above keep their four.
    EXPECT_EQ(moeda("VLCUSTOMEDIO"), Currency::deBruto(101240));
    EXPECT_EQ(q.campo(QStringLiteral("DSALTERACAO")).asString(), QStringLiteral("N"));
    // The moment depends on the clock, so only its presence is checked.
    EXPECT_FALSE(nulo("DTDATA"));
    EXPECT_EQ(q.campo(QStringLiteral("ANO")).asInteger(), 12024);
    // All four decimals survive, since IPI and freight are copied without rounding.
    EXPECT_DOUBLE_EQ(real("NRIPI"), 5.4321);
    EXPECT_DOUBLE_EQ(real("NRFRETE"), 0.1234);
    // 8.9995 rounds up to 9.000, hence 90000.
    EXPECT_EQ(moeda("NRCUSTOFINAL_V"), Currency::deBruto(90000));
    EXPECT_EQ(moeda("NRCUSTOFINAL_A"), Currency::deBruto(95000));
    EXPECT_EQ(moeda("NRMARGEM"), Currency::deBruto(302500));
    EXPECT_DOUBLE_EQ(real("NRICMS"), 18);
    EXPECT_DOUBLE_EQ(real("NRREDUCAO"), 41.667);
    EXPECT_DOUBLE_EQ(real("NROUTROSIMPOSTOS"), 13.457);
    EXPECT_DOUBLE_EQ(real("NRCUSTOFIXO"), 3.5);
    EXPECT_DOUBLE_EQ(real("NRICMSSUB"), 17.0);
    EXPECT_EQ(moeda("NRMARGEMATACADO"), Currency::deBruto(200000));
    EXPECT_EQ(moeda("VLATACADO"), Currency::deBruto(111110));
    EXPECT_DOUBLE_EQ(real("NRMARKUP_A"), 1.25);
    EXPECT_DOUBLE_EQ(real("NRMARKUP_V"), 1.75);
    EXPECT_DOUBLE_EQ(real("MARGTEORICA"), 33.333);
    // The input has five decimals, 6.54321; at three it is 6.543, or 65430.
    EXPECT_EQ(moeda("NRCUSTOAQUISICAO"), Currency::deBruto(65430));
    EXPECT_DOUBLE_EQ(real("MVAST"), 40.1);
    EXPECT_DOUBLE_EQ(real("MVASTRET"), 35.25);
    EXPECT_DOUBLE_EQ(real("NRREDICMSCOMPRA"), 12.346);
    EXPECT_EQ(q.campo(QStringLiteral("DSICMSCOMBATEPOBREZA")).asString(), QStringLiteral("S"));

    // Empty numbers: the quantities, prices, IPI and freight stay empty,
    // the numbers from the final costs on become 0.
    q.next();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("CDPRODUTO")).asInteger(), 8);
    for (const char* c : {"NRQTDREAL", "NRQTDCONTAB", "VLCOMPRA", "VLPRECO", "VLCUSTOMEDIO", "NRIPI", "NRFRETE",
                          "DSICMSCOMBATEPOBREZA"})
        EXPECT_TRUE(nulo(c)) << c;
    for (const char* c : {"NRCUSTOFINAL_V", "NRCUSTOFINAL_A", "NRMARGEM", "NRICMS", "NRREDUCAO", "NROUTROSIMPOSTOS",
                          "NRCUSTOFIXO", "NRICMSSUB", "NRMARGEMATACADO", "VLATACADO", "NRMARKUP_A", "NRMARKUP_V",
                          "MARGTEORICA", "NRCUSTOAQUISICAO", "MVAST", "MVASTRET", "NRREDICMSCOMPRA"}) {
        // The null check comes first, because a null might also read as 0 and hide the difference.
        EXPECT_FALSE(nulo(c)) << c;
        EXPECT_EQ(real(c), 0.0) << c;
    }
    q.next();
    // Exactly two rows carry this key, so neither product was written twice.
    EXPECT_TRUE(q.eof());
}

TEST_P(InventarioEmBanco, ProdutoQueNaoCabeEntraDeNovoNoFim) {
    produto(1, QStringLiteral("T18"), QStringLiteral("nrQtdReal"), QStringLiteral("9999999.999"));
    // A quantity of ten million does not fit three decimals.
    produto(2, QStringLiteral("T18"), QStringLiteral("nrQtdReal, nrIcms, nrIPI, nrFrete, vlCompra"),
            QStringLiteral("12345678.9, 0.00001, 2000000, 0.5, 3.25"));
    produto(3, QStringLiteral("T18"), QStringLiteral("nrQtdReal"), QStringLiteral("5"));
    // An average cost of ten million does not fit either; money is never
    // written in scientific notation, so it comes back as it is.
    produto(4, QStringLiteral("T18"), QStringLiteral("vlCustoMedio, nrMarkup_A"),
            QStringLiteral("10000000, 999999.4"));
    // Rounded up to ten million: no longer fits.
    produto(5, QStringLiteral("T18"), QStringLiteral("MVAST"), QStringLiteral("9999999.9996"));

    gerar(QStringLiteral("05/08/2024"));

    // Product 1 is the largest value that still fits, 9999999.999, so it must not be on the list.
    // Products 2, 4 and 5 each have one number that needs eight digits before the point.
    EXPECT_EQ(produtosComErro(72024), (QList<int>{2, 4, 5}));
    // The failed products are in the snapshot as well, once each, through the second insert.
    EXPECT_EQ(produtosDoInstantaneo(72024), (QList<int>{1, 2, 3, 4, 5}));

    // The caller owns the returned query, already open on the product's row. Each block below lets
    // go of its query before the next one starts.
    auto linha = [&](int codigo) {
        auto q = std::make_unique<db::Query>(conexao());
        q->setSQL(QStringLiteral("select * from Ite_Inventario where ANO = 72024 and CDPRODUTO = :c"));
        q->param(QStringLiteral("c"), codigo);
        q->open();
        return q;
    };
    {
        auto q = linha(1);
        EXPECT_DOUBLE_EQ(q->campo(QStringLiteral("NRQTDREAL")).asFloat(), 9999999.999);
    }
    {
        // Again, without three decimals, scientific numbers zeroed.
        auto q = linha(2);
        EXPECT_EQ(q->campo(QStringLiteral("NRQTDREAL")).asFloat(), 0.0);
        // 0.00001 has a negative exponent when written in six digits, so it is zeroed as well as
        // the large quantity.
        EXPECT_EQ(q->campo(QStringLiteral("NRICMS")).asFloat(), 0.0);
        // 2000000 would have fitted in the first insert, where IPI is copied as it is. It is lost
        // only because the second insert tests this column too and sees 2e+06.
        EXPECT_EQ(q->campo(QStringLiteral("NRIPI")).asFloat(), 0.0);
        EXPECT_DOUBLE_EQ(q->campo(QStringLiteral("NRFRETE")).asFloat(), 0.5);
        EXPECT_EQ(q->campo(QStringLiteral("VLCOMPRA")).asCurrency(), Currency::deBruto(32500));
        // The cost was null in the product, so the second insert must also turn null into 0.
        EXPECT_EQ(q->campo(QStringLiteral("NRCUSTOFINAL_V")).asCurrency(), Currency());
        EXPECT_EQ(q->campo(QStringLiteral("DSALTERACAO")).asString(), QStringLiteral("N"));
        q->next();
        EXPECT_TRUE(q->eof()) << "uma linha só";
    }
    {
        auto q = linha(4);
        // Ten million in ten-thousandths is 100000000000; the average cost made the first insert
        // fail but is kept whole here.
        EXPECT_EQ(q->campo(QStringLiteral("VLCUSTOMEDIO")).asCurrency(), Currency::deBruto(100000000000));
        // 999999,4 reads "999999" in six digits: kept, not rounded.
        EXPECT_DOUBLE_EQ(q->campo(QStringLiteral("NRMARKUP_A")).asFloat(), 999999.4);
    }
    {
        auto q = linha(5);
        // The value rounds to 10000000.000, one digit too many, and in six digits it reads 1e+07,
        // so the second insert stores 0.
        EXPECT_EQ(q->campo(QStringLiteral("MVAST")).asFloat(), 0.0);
    }
}

TEST_P(InventarioEmBanco, ColunasDeCustoQueFaltamSaoCriadas) {
    // Puts the table in the state of a database that never had the two final costs; the run has to
    // add them before it writes the rows.
    executar(QStringLiteral("alter table Ite_Inventario drop column NRCUSTOFINAL_A"));
    executar(QStringLiteral("alter table Ite_Inventario drop column NRCUSTOFINAL_V"));
    produto(1, QStringLiteral("T18"), QStringLiteral("nrCustoFinal_v, nrCustoFinal_a"), QStringLiteral("4.5, 5.5"));

    gerar(QStringLiteral("15/05/2024"));

    db::Query q(conexao());
    q.setSQL(QStringLiteral("select NRCUSTOFINAL_V, NRCUSTOFINAL_A from Ite_Inventario where ANO = 42024"));
    q.open();
    ASSERT_FALSE(q.eof());
    // The costs of the very first snapshot after the change are already stored: 4.5 as 45000 and
    // 5.5 as 55000.
    EXPECT_EQ(q.campo(0).asCurrency(), Currency::deBruto(45000));
    EXPECT_EQ(q.campo(1).asCurrency(), Currency::deBruto(55000));
    // Both NOT NULL with 0 as default.
    executar(QStringLiteral("insert into Ite_Inventario (CDPRODUTO, ANO) values (99, 1)"));
    q.setSQL(QStringLiteral("select NRCUSTOFINAL_V, NRCUSTOFINAL_A from Ite_Inventario where ANO = 1"));
    q.open();
    EXPECT_FALSE(q.campo(0).isNull());
    EXPECT_EQ(q.campo(1).asCurrency(), Currency());
    // The default helps only when the column is left out; an explicit null must still be refused.
    EXPECT_THROW(executar(QStringLiteral("insert into Ite_Inventario (CDPRODUTO, ANO, NRCUSTOFINAL_V) values (98, 1, null)")),
                 db::ErroBanco);
}

TEST_P(InventarioEmBanco, CabecalhoQueFalhaAvisaENaoTiraInstantaneo) {
    executar(QStringLiteral("drop table Inventario"));
    // The CHECK refuses the 'N' that a new header carries. The table can still be searched for the
    // month, so the run gets as far as the insert and fails there.
    executar(QStringLiteral("create table Inventario (ANO INTEGER NOT NULL PRIMARY KEY, "
                            "dsFlag VARCHAR(1) CHECK (dsFlag <> 'N'))"));
    produto(1, QStringLiteral("T18"));

    // No exception is expected here: a header that cannot be written is reported by message, and
    // the run ends normally.
    gerar(QStringLiteral("15/05/2024"));

    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Não foi possível completar rotina de inventário!"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    // A snapshot without its header would be taken again at the next start.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Ite_Inventario")), 0);
    EXPECT_FALSE(conexao().emTransacao());
    // PostgreSQL refuses further commands in a transaction after an error until it is rolled back,
    // so a query that works shows the failed insert was cleaned up.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Produto")), 1);   // the connection still works
}

TEST_P(InventarioEmBanco, FalhaNoInstantaneoDesfazOCabecalho) {
    // Rows that cannot be written: neither the header nor a row stays, so
    // the next start takes the snapshot whole.
    executar(QStringLiteral("drop table Ite_Inventario"));
    // The header table is intact, so the header goes in first; the rows then fail for want of
    // columns. That puts the failure in the middle of the transaction.
    executar(QStringLiteral("create table Ite_Inventario (CDPRODUTO INTEGER, ANO INTEGER)"));
    produto(1, QStringLiteral("T18"));

    // Unlike a refused header, a failure in the rows reaches the caller as an exception.
    EXPECT_THROW(gerar(QStringLiteral("15/05/2024")), Excecao);

    // The header has to be undone with the rows: left behind, it would mark the month as taken and
    // the snapshot would never be made.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Inventario")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Ite_Inventario")), 0);
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_P(InventarioEmBanco, DataInvalidaNaoGravaNada) {
    produto(1, QStringLiteral("T18"));
    // The date has no slashes, so the key cannot be made; the counts below show that this happens
    // before anything is written.
    EXPECT_THROW(gerar(QStringLiteral("2024-05-15")), Excecao);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Inventario")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Ite_Inventario")), 0);
}

// Two tills starting at once on the first start of a month: both find no
// snapshot, the first writes its header and takes the snapshot, the second's
// header waits on the first and then finds the month taken. The second till
// says nothing (the month's snapshot is there, whole, once); only a header
// that could not be written while no snapshot exists is an error.
TEST_P(InventarioEmBanco, DoisCaixasIniciandoJuntosNoMesUmInstantaneoSemErro) {
    if (GetParam() != db::Motor::PostgreSQL)
        GTEST_SKIP() << "SQLite has no view of who waits; the rule is the same code on both engines";
    produto(1, QStringLiteral("T18"), QStringLiteral("nrQtdReal"), QStringLiteral("3"));
    produto(2, QStringLiteral("T18"), QStringLiteral("nrQtdReal"), QStringLiteral("4"));
    auto primeiro = banco().novaConexao(QStringLiteral("CaixaA"));
    auto segundo = banco().novaConexao(QStringLiteral("CaixaB"));
    // A third session is needed to watch, since the first is held by its open transaction and the
    // second is blocked inside its insert.
    auto olhar = banco().novaConexao(QStringLiteral("Olhar"));

    // The first till is inside its snapshot: header and rows written, not
    // yet committed.
    primeiro->iniciarTransacao();
    {
        db::Query q(*primeiro);
        // The same statement the maintenance uses, so the second till meets exactly this row when
        // it writes its own header.
        q.setSQL(sqlInventario::gravarCabecalho());
        q.param(QStringLiteral("ANO"), 22024);
        q.execSQL();
    }
    // Works inside the transaction already open on the connection given and does not commit; the
    // thread below does that.
    TManutencaoInventario::tirarInstantaneo(*primeiro, 22024, QStringLiteral("N"));

    // It commits once the second till waits on its header (bounded).
    int esperando = -1;
    std::thread commit([&] {
        // Committing before the second till waits would let it find the header at once, and the
        // collision would not be tested.
        esperando = esperarSessoesEmBloqueio(*olhar, 1);
        primeiro->confirmarTransacao();
    });
    {
        // Runs on the test's own thread and stays blocked in the header insert until the other
        // thread commits.
        TManutencaoInventario m(*segundo, [] { return QStringLiteral("15/03/2024"); });
        EXPECT_NO_THROW(m.gerarInventarioMensal());
    }
    // Only after the join may the test read esperando, which the thread writes, or let the
    // connections go.
    commit.join();
    EXPECT_EQ(esperando, 1) << "the second till never waited on the first one's header";

    // The text on the right is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(roteiro.mostradas().empty()) << roteiro.mostradas().front().texto.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Inventario")), 1);
    // Read through the fixture's own connection, so only committed rows count; a second snapshot
    // would show as 1, 1, 2, 2.
    EXPECT_EQ(produtosDoInstantaneo(22024), (QList<int>{1, 2}));
    EXPECT_FALSE(segundo->emTransacao());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Produto")), 2);
}

// The TEST_P bodies above run only for the engines supplied here; GetParam() in the two-till test
// returns the current one.
INSTANCIAR_EM_CADA_BANCO(InventarioEmBanco);

} // namespace

} // namespace arquivo_ManutencaoInventarioTest
