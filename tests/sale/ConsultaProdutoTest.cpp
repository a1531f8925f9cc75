// The product look-up of item entry: its roads, scale labels, and the query
// on the demo catalogue of each engine.

#include "core/TeclaEnter.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/ContagemInstrucoes.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/ConsultaProduto.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConsultaProdutoTest {

// --- roads -------------------------------------------------------------------------------

TEST(RoteiroConsultaProduto, PorTamanhoPerfilEReferencia) {
    struct Caso {
        const char* codigo;
        const char* perfil;
        bool porReferencia;
        const char* procura;
        int modo;
        bool etiqueta;
    } casos[] = {
        {"7899999000015", "", false, "7899999000015", porCodigoBarras, false},
        {"2000013015003", "", false, "2000013", porCodigoBarras, true},
        // 8-digit EAN beginning with 2: an ordinary bar code
        {"20123456", "", false, "20123456", porCodigoBarras, false},
        {"2000013", "", false, "2000013", porCodigoBarras, false},
        {"20000130150031", "", false, "20000130150031", porCodigoBarras, false},
        {"2000013015003", "vebrimo", false, "2000013015003", porCodigoBarras, false},
        {"2000013015003", "BREXU", false, "2000013015003", porCodigoBarras, false},
        {"2000013015003", "", true, "2000013015003", porCodigoBarras, false},
        {"7899999000015", "QUILB", false, "7899999000015", porCodigoBarras, false},
        {"1234567", "BREXU", false, "1234567", porReferenciaInterna, false},
        {"12345678901234", "quilb ", false, "12345678901234", porReferenciaInterna, false},
        {"1234567", "", true, "1234567", porReferenciaInterna, false},
        {"1234567", "", false, "1234567", porCodigoBarras, false},
        {"123456", "", false, "123456", porCodigoProduto, false},
        {"12", "", false, "12", porCodigoProduto, false},
        {"12", "BREXU", false, "12", porReferenciaInterna, false},
        {"12", "", true, "12", porReferenciaInterna, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.perfil);
        PerfilInstalacao perfil =
            calcularPerfilInstalacao(QString::fromLatin1(c.perfil), QString(), ConfiguracaoPerfil{});
        perfil.procurarProdutoPelaReferenciaInterna = c.porReferencia;
        const TRoteiroConsulta r = escolherRoteiroConsulta(QString::fromLatin1(c.codigo), perfil);
        EXPECT_EQ(r.codigoProcura, QString::fromLatin1(c.procura));
        EXPECT_EQ(r.modo, c.modo);
        EXPECT_EQ(r.etiquetaBalanca, c.etiqueta);
    }
}

TEST(EtiquetaBalanca, ValorPesoEPreco) {
    // characters 8-9 "01", 10-12 "500": 1,500; the check digit is ignored
    EXPECT_TRUE(isEtiquetaBalanca(QStringLiteral("2000013015003")));
    EXPECT_DOUBLE_EQ(valorEtiquetaBalanca(QStringLiteral("2000013015003")), 1.5);
    EXPECT_DOUBLE_EQ(valorEtiquetaBalanca(QStringLiteral("2000013999007")), 99.9);
    EXPECT_DOUBLE_EQ(valorEtiquetaBalanca(QStringLiteral("2000013990009")), 99);
    EXPECT_DOUBLE_EQ(valorEtiquetaBalanca(QStringLiteral("2000013000057")), 0.005);
    EXPECT_EQ(quantidadeEtiquetaBalanca(QStringLiteral("2000013015003"), 0, Currency::deDouble(49.9)), 1.5);
    EXPECT_EQ(quantidadeEtiquetaBalanca(QStringLiteral("2000013015003"), 2, Currency()), 1.5);
    // price label: 15,00 at 10,00 a kilogram
    EXPECT_DOUBLE_EQ(*quantidadeEtiquetaBalanca(QStringLiteral("2000013015003"), 1, Currency::deDouble(10)), 1.5);

    // not labels
    for (const char* c : {"20123456", "2000013A15003", "1000013015003", "200001301500", ""}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(isEtiquetaBalanca(QString::fromLatin1(c)));
        EXPECT_EQ(valorEtiquetaBalanca(QString::fromLatin1(c)), 0);
        EXPECT_FALSE(quantidadeEtiquetaBalanca(QString::fromLatin1(c), 0, Currency::deDouble(10)).has_value());
    }
}

TEST(EtiquetaBalanca, EtiquetaDePrecoDeProdutoSemPrecoNaoDivide) {
    ui::RoteiroAtivo roteiro;
    NaoProcessaMsg();
    for (double preco : {0.0, -1.0}) {
        EXPECT_FALSE(quantidadeEtiquetaBalanca(QStringLiteral("2000013015003"), 1, Currency::deDouble(preco)).has_value());
    }
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("O produto da etiqueta de preço está sem preço de venda: não é possível calcular a "
                             "quantidade."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_TRUE(processaMsgAtivo());
    NaoProcessaMsg();
}

TEST(SqlConsultaProduto, SqlServerChamaOProcedimento) {
    for (int modo : {porCodigoBarras, porReferenciaInterna, porCodigoProduto}) {
        EXPECT_EQ(sqlConsultaProduto(db::Motor::SQLServer, modo),
                  QStringLiteral("EXEC QZT_Consultar_Produto_Emissor :CDPRODUTO, :TIPO, :DSTIPOITEM, :ATIVO"));
        QStringList nomes;
        db::trocarParametrosPorPosicionais(sqlConsultaProduto(db::Motor::SQLite, modo), nomes);
        nomes.removeDuplicates();
        EXPECT_EQ(nomes, (QStringList{QStringLiteral("CDPRODUTO"), QStringLiteral("ATIVO"),
                                      QStringLiteral("DSTIPOITEM")}))
            << modo;
    }
}

// --- on the demo catalogue -------------------------------------------------------------------

namespace {

class ConsultaProdutoEmBanco : public TesteEmBanco {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void executar(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.execSQL();
    }
    int produtos() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("SELECT COUNT(*) AS n FROM Produto"));
        q.open();
        return q.campo(QStringLiteral("n")).asInteger();
    }
    ui::RoteiroAtivo roteiro;
};

TEST_P(ConsultaProdutoEmBanco, CadaCaminhoTrazALinhaDoProduto) {
    TConsultaProduto consulta(conexao());
    struct Caso {
        const char* codigo;
        int modo;
        int produto;
    } casos[] = {
        {"7899999000015", porCodigoBarras, 1},
        {"7899999000015 ", porCodigoBarras, 1},  // trailing blank of the field
        {"2", porCodigoProduto, 2},
        {"0003", porCodigoProduto, 3},
        {"1001", porReferenciaInterna, 1},       // cdCodigoDic
        {"AM500", porReferenciaInterna, 2},      // dsReferencia
        {"am500  ", porReferenciaInterna, 2},
        {"2000013", porCodigoBarras, 13},        // a scale label's product part
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        ASSERT_TRUE(consulta.consultar(QString::fromLatin1(c.codigo), tiposItemVenda(), c.modo));
        ASSERT_NE(consulta.produto(), nullptr);
        EXPECT_EQ(consulta.produto()->cdProduto, c.produto);
        EXPECT_EQ(consulta.cdProduto(), QString::number(c.produto));
    }
    EXPECT_TRUE(roteiro.mostradas().empty());

    // The row carries the look-up's columns.
    ASSERT_TRUE(consulta.consultar(QStringLiteral("7899999000015"), tiposItemVenda(), porCodigoBarras));
    const TLinhaProduto& p = *consulta.produto();
    EXPECT_EQ(p.nmProduto, QStringLiteral("REFRIGERANTE COLA 2L"));
    EXPECT_EQ(p.dsprodutonota, QStringLiteral("REFRIGERANTE COLA 2L"));
    EXPECT_EQ(p.dsUnidade, QStringLiteral("UN"));
    EXPECT_EQ(p.cstICMS, QStringLiteral("060"));
    EXPECT_EQ(p.NCM, QStringLiteral("2202.10.00"));
    EXPECT_EQ(p.dsflag, QStringLiteral("C"));
    EXPECT_EQ(p.dsCFOPD, QStringLiteral("5405"));
    EXPECT_EQ(p.vlPreco, Currency::deDouble(8.99));
    EXPECT_EQ(p.vlAtacado, Currency::deDouble(8.49));
    EXPECT_EQ(p.cdGrupo, 1);
}

TEST_P(ConsultaProdutoEmBanco, EtiquetasDePesoEDePreco) {
    TConsultaProduto consulta(conexao());
    // Weight label of the cheese: 1,500 kg.
    const QString peso = QStringLiteral("2000013015003");
    TRoteiroConsulta r = escolherRoteiroConsulta(peso, PerfilInstalacao{});
    ASSERT_TRUE(r.etiquetaBalanca);
    ASSERT_EQ(consulta.selecionarProduto(r.codigoProcura, tiposItemVenda(), r.modo), QStringLiteral("13"));
    EXPECT_EQ(quantidadeEtiquetaBalanca(peso, 0, consulta.produto()->vlPreco), 1.5);

    // Price label of the bananas (6,99 a kilogram): 34,95 is 5 kg.
    const QString preco = QStringLiteral("2000014034958");
    r = escolherRoteiroConsulta(preco, PerfilInstalacao{});
    ASSERT_EQ(consulta.selecionarProduto(r.codigoProcura, tiposItemVenda(), r.modo), QStringLiteral("14"));
    EXPECT_NEAR(*quantidadeEtiquetaBalanca(preco, 1, consulta.produto()->vlPreco), 5.0, 1e-9);

    // The same label of a product without a price is refused, not divided.
    executar(QStringLiteral("UPDATE Produto SET vlPreco = 0 WHERE cdProduto = 14"));
    ASSERT_EQ(consulta.selecionarProduto(r.codigoProcura, tiposItemVenda(), r.modo), QStringLiteral("14"));
    EXPECT_FALSE(quantidadeEtiquetaBalanca(preco, 1, consulta.produto()->vlPreco).has_value());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(QStringLiteral("O produto da etiqueta de preço")));
}

TEST_P(ConsultaProdutoEmBanco, DesconhecidoInativoOuDeOutroTipoNaoEncontrado) {
    TConsultaProduto consulta(conexao());
    ASSERT_TRUE(consulta.consultar(QStringLiteral("1"), tiposItemVenda(), porCodigoProduto));
    executar(QStringLiteral("UPDATE Produto SET dsAtivo = 'N' WHERE cdProduto = 2"));
    executar(QStringLiteral("UPDATE Produto SET dsTIPO_ITEM = '07' WHERE cdProduto = 3"));
    NaoProcessaMsg();
    struct Caso {
        const char* codigo;
        int modo;
    } casos[] = {
        {"7899999999999", porCodigoBarras},
        {"999", porCodigoProduto},
        {"NADA", porReferenciaInterna},
        {"2", porCodigoProduto},               // inactive
        {"7899999000022", porCodigoBarras},    // inactive
        {"3", porCodigoProduto},               // item type 07 is not sold at the till
        {"", porCodigoProduto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(consulta.selecionarProduto(QString::fromLatin1(c.codigo), tiposItemVenda(), c.modo), QString());
        EXPECT_EQ(consulta.produto(), nullptr);  // a miss clears the row of the hit before
        EXPECT_TRUE(processaMsgAtivo());
        NaoProcessaMsg();
    }
    ASSERT_EQ(roteiro.mostradas().size(), std::size(casos));
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Produto não encontrado!"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);

    // Every item type: the product of type 07 is found, the inactive one not.
    EXPECT_TRUE(consulta.consultar(QStringLiteral("3"), tiposItemTodos(), porCodigoProduto));
    EXPECT_FALSE(consulta.consultar(QStringLiteral("2"), tiposItemTodos(), porCodigoProduto));
    // The restricted issuer's list leaves out type 01 and keeps 09.
    executar(QStringLiteral("UPDATE Produto SET dsTIPO_ITEM = '01' WHERE cdProduto = 4"));
    EXPECT_FALSE(consulta.consultar(QStringLiteral("4"), tiposItemVendaEmissorRestrito(), porCodigoProduto));
    EXPECT_TRUE(consulta.consultar(QStringLiteral("4"), tiposItemVenda(), porCodigoProduto));
    EXPECT_TRUE(consulta.consultar(QStringLiteral("15"), tiposItemVendaEmissorRestrito(), porCodigoProduto));
}

TEST_P(ConsultaProdutoEmBanco, TextoComFormaDeInjecaoEInofensivo) {
    TConsultaProduto consulta(conexao());
    const int antes = produtos();
    for (const char* texto : {"' OR '1'='1", "1 OR 1=1", "'; DROP TABLE Produto; --", "7899999000015' --",
                              "%", "_", "1001' OR cdProduto > '0"}) {
        for (int modo : {porCodigoBarras, porReferenciaInterna, porCodigoProduto}) {
            SCOPED_TRACE(std::string(texto) + " " + std::to_string(modo));
            EXPECT_FALSE(consulta.consultar(QString::fromLatin1(texto), tiposItemVenda(), modo));
            // The item-type list is bound too.
            EXPECT_FALSE(consulta.consultar(QStringLiteral("1"), QString::fromLatin1(texto), porCodigoProduto));
        }
    }
    EXPECT_EQ(produtos(), antes);
    EXPECT_TRUE(consulta.consultar(QStringLiteral("1"), tiposItemVenda(), porCodigoProduto));
}

// Every field of a product row, as text, to compare two readings.
QStringList camposDaLinha(const TLinhaProduto& p) {
    const auto n = [](double v) { return QString::number(v, 'g', 17); };
    return {QString::number(p.cdProduto), p.nmProduto, p.dsprodutonota, p.dsUnidade, p.cdFabricante,
            QString::number(p.dsICMSCombatePobreza), QString::number(p.cdGrupo), p.nmGrupo, p.cdControleFCI, p.cdANP,
            p.precoCompra.formatar(4), n(p.pesoBruto), n(p.pesoLiquido), p.nrCustofinal_v.formatar(4),
            p.nrCustoAquisicao.formatar(4),
            p.dsespecificacao, p.NCM, QString::number(p.codigoNCM), p.dsflag, p.memoadic, p.MEMONCM, p.dsReferencia,
            p.cdCodigoDic, p.cdSimpro, p.cstICMS, p.FlagMVAST, n(p.aliquotaICMS_ISSQN), n(p.reducaoICMS), n(p.DistRed),
            n(p.MVAST), n(p.MVASTRET), p.cstPIS, n(p.aliquotaPis), n(p.aliquotaCofins), n(p.AliqCredSN), n(p.nrIPI),
            p.IcmsDeCompra.formatar(4), p.dsStIPI, p.cdIPI, QString::number(p.ModalidadeDeterminacaoST), p.dsCFOPD,
            p.dsCFOPF, p.Fabricacao, p.vlPreco.formatar(4), p.vlAtacado.formatar(4), n(p.nrQtdAtacarejo), p.tipoComposicao,
            n(p.nrQtdReal)};
}

// The look-up reads its one statement's row by column position: every field
// of every product of the catalogue (a product on promotion among them) is
// what the row's query read by column name gives, and the code's match picks
// the same product as its own query.
TEST_P(ConsultaProdutoEmBanco, LinhaPorPosicaoIgualALinhaPorNome) {
    executar(QStringLiteral("DELETE FROM ItePromocao WHERE cdProduto = 2"));
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, vlAtacado) "
                            "VALUES (2, 'S', 1.99, 1.89)"));
    // Read whole first: one result open at a time on a PostgreSQL connection.
    std::vector<std::pair<int, QString>> produtos;
    {
        db::Query todos(conexao());
        todos.setSQL(QStringLiteral("SELECT cdProduto, dsAtivo FROM Produto ORDER BY cdProduto"));
        for (todos.open(); !todos.eof(); todos.next())
            produtos.emplace_back(todos.campo(0).asInteger(), todos.campo(1).asString().trimmed());
    }
    TConsultaProduto consulta(conexao());
    int comparados = 0;
    for (const auto& [cd, ativo] : produtos) {
        SCOPED_TRACE(cd);
        db::Query porNome(conexao());
        porNome.setSQL(sqlLinhaProduto() + QStringLiteral("WHERE P.cdProduto = :CD"));
        porNome.param(QStringLiteral("CD"), cd);
        porNome.open();
        ASSERT_FALSE(porNome.eof());
        const TLinhaProduto esperado = lerLinhaProduto(porNome);
        porNome.close();
        TLinhaProduto lido;
        ASSERT_TRUE(lerLinhaProduto(conexao(), cd, lido));
        EXPECT_EQ(camposDaLinha(lido), camposDaLinha(esperado));

        db::Query codigo(conexao());
        codigo.setSQL(sqlConsultaProduto(conexao().motor(), porCodigoProduto));
        codigo.param(QStringLiteral("CDPRODUTO"), cd);
        codigo.param(QStringLiteral("DSTIPOITEM"), tiposItemTodos());
        codigo.param(QStringLiteral("ATIVO"), ativo);
        codigo.open();
        const bool achado = !codigo.eof();
        codigo.close();
        ASSERT_EQ(consulta.consultar(QString::number(cd), tiposItemTodos(), porCodigoProduto, ativo), achado);
        if (!achado) continue;
        EXPECT_EQ(camposDaLinha(*consulta.produto()), camposDaLinha(esperado));
        if (cd == 2) { EXPECT_EQ(consulta.produto()->vlPreco, Currency::deDouble(1.99)); }
        ++comparados;
    }
    EXPECT_GE(comparados, 5);
}

// A kit's components come in one statement, in the order of their codes
// whatever the order they were registered in, each with the composition's
// quantity and values (those of viewMontagemProdutos), its stock, and the
// row the look-up by product code gives, field by field (a component on
// promotion at the promotion's price, with the promotion flag, the unit's
// fraction flag and the CEST); an inactive component has its stock and no
// row; a component with two promotion rows comes once. The look-up's
// current row stays the one it found last.
TEST_P(ConsultaProdutoEmBanco, ComponentesDoKitComALinhaDaConsulta) {
    executar(QStringLiteral("DELETE FROM ItePromocao WHERE cdProduto = 2"));
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, vlAtacado) "
                            "VALUES (2, 'S', 1.99, 1.89)"));
    executar(QStringLiteral("UPDATE Produto SET dsAtivo = 'N' WHERE cdProduto = 5"));
    // A second promotion row of the rice does not repeat it.
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao) VALUES (3, 'N')"));
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao) VALUES (3, 'N')"));
    for (const char* c : {"13, 0.25", "5, 1", "3, 1", "2, 6"})
        executar(QStringLiteral("INSERT INTO Formula (cdProduto, cdProdFormula, nrQtd) VALUES (12, %1)")
                     .arg(QString::fromLatin1(c)));
    TConsultaProduto consulta(conexao());
    ASSERT_TRUE(consulta.consultar(QStringLiteral("7899999000039"), tiposItemTodos(), porCodigoBarras));

    const std::optional<std::vector<TComponenteKit>> componentes = consulta.componentesDoKit(12, tiposItemTodos());
    ASSERT_TRUE(componentes);
    ASSERT_EQ(consulta.produto() ? consulta.produto()->cdProduto : 0, 3);
    std::vector<std::pair<int, QString>> daVisao;  // code: nrQtd, values
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("SELECT cdProdFormula, nrQtd, vlItemVarejo, vlItemAtacado FROM viewMontagemProdutos "
                                "WHERE cdProduto = 12 ORDER BY cdProdFormula"));
        for (q.open(); !q.eof(); q.next())
            daVisao.emplace_back(q.campo(0).asInteger(), QStringLiteral("%1|%2|%3")
                                                             .arg(q.campo(1).asFloat())
                                                             .arg(q.campo(2).asCurrency().formatar(4))
                                                             .arg(q.campo(3).asCurrency().formatar(4)));
    }
    ASSERT_EQ(daVisao.size(), 4u);
    ASSERT_EQ(componentes->size(), daVisao.size());
    const auto extras = [](const TLinhaProduto& l) {
        return QStringList{l.dsPromocao.value_or(QStringLiteral("?")),
                           l.unidadeNaoFraciona ? QString::number(*l.unidadeNaoFraciona) : QStringLiteral("?"),
                           l.cestNCM.value_or(QStringLiteral("?"))};
    };
    for (std::size_t i = 0; i < daVisao.size(); ++i) {
        const TComponenteKit& c = (*componentes)[i];
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(c.codigo, daVisao[i].first);
        EXPECT_EQ(QStringLiteral("%1|%2|%3").arg(c.nrQtd).arg(c.vlItemVarejo.formatar(4)).arg(c.vlItemAtacado.formatar(4)),
                  daVisao[i].second);
        TLinhaProduto semFiltro;
        ASSERT_TRUE(lerLinhaProduto(conexao(), c.codigo, semFiltro));
        EXPECT_DOUBLE_EQ(c.nrQtdReal, semFiltro.nrQtdReal);
        TConsultaProduto umAUm(conexao());
        const bool achado = umAUm.consultar(QString::number(c.codigo), tiposItemTodos(), porCodigoProduto);
        ASSERT_EQ(c.linha.has_value(), achado);
        EXPECT_EQ(achado, c.codigo != 5);
        if (!achado) continue;
        EXPECT_EQ(camposDaLinha(*c.linha), camposDaLinha(*umAUm.produto()));
        EXPECT_EQ(extras(*c.linha), extras(*umAUm.produto()));
    }
    EXPECT_EQ((*componentes)[0].linha->vlPreco, Currency::deDouble(1.99));
    EXPECT_EQ((*componentes)[0].linha->dsPromocao, QStringLiteral("S"));

    // A product without a composition has no components.
    const std::optional<std::vector<TComponenteKit>> nenhum = consulta.componentesDoKit(3, tiposItemTodos());
    ASSERT_TRUE(nenhum);
    EXPECT_TRUE(nenhum->empty());
}

// A code the look-up found a kit for brings the kit's components in its own
// statement from its second look-up on, on every road: the components
// componentesDoKit reads with a statement of its own, field by field (an
// inactive component without its row). The kit's own repeated rows (two
// promotion rows) are not taken for components. Anything else is read by its
// own statement: the first look-up of a kit, other item types, a kit that is
// no longer the current row, a product with a composition that is not a kit,
// a look-up that found nothing, a kit that is a kit no more.
TEST_P(ConsultaProdutoEmBanco, KitJaVistoTrazOsComponentesNaPropriaConsulta) {
    executar(QStringLiteral("UPDATE Produto SET tipoComposicao = 2 WHERE cdProduto = 12"));
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao) VALUES (12, 'N')"));
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao) VALUES (12, 'N')"));
    executar(QStringLiteral("UPDATE Produto SET dsAtivo = 'N' WHERE cdProduto = 5"));
    for (const char* c : {"5, 1", "3, 1", "2, 6"})
        executar(QStringLiteral("INSERT INTO Formula (cdProduto, cdProdFormula, nrQtd) VALUES (12, %1)")
                     .arg(QString::fromLatin1(c)));
    executar(QStringLiteral("INSERT INTO Formula (cdProduto, cdProdFormula, nrQtd) VALUES (4, 2, 1)"));
    const auto resumo = [](const std::optional<std::vector<TComponenteKit>>& v) {
        QStringList r;
        if (!v) return QStringList{QStringLiteral("nenhum")};
        for (const TComponenteKit& c : *v)
            r << QStringLiteral("%1|%2|%3|%4|%5|").arg(c.codigo).arg(c.nrQtd).arg(c.vlItemVarejo.formatar(4)).arg(c.vlItemAtacado.formatar(4))
                         .arg(c.nrQtdReal) +
                     (c.linha ? camposDaLinha(*c.linha).join(QLatin1Char('|')) : QStringLiteral("sem linha"));
        return r;
    };
    // The statements componentesDoKit sends, and what it returns.
    const auto componentes = [&](TConsultaProduto& consulta, int kit, const QString& tipos) {
        const qint64 antes = db::instrucoesEnviadas();
        const QStringList lidos = resumo(consulta.componentesDoKit(kit, tipos));
        return std::make_pair(db::instrucoesEnviadas() - antes, lidos);
    };
    TConsultaProduto propria(conexao());
    const QStringList doKit = componentes(propria, 12, tiposItemTodos()).second;
    ASSERT_EQ(doKit.size(), 3);
    EXPECT_TRUE(doKit[2].endsWith(QStringLiteral("sem linha"))) << doKit[2].toStdString();

    const std::pair<const char*, int> caminhos[] = {
        {"7899999000121", porCodigoBarras}, {"12", porCodigoProduto}, {"PH12", porReferenciaInterna}};
    for (const auto& [codigo, modo] : caminhos) {
        SCOPED_TRACE(codigo);
        TConsultaProduto consulta(conexao());
        for (const qint64 instrucoes : {1, 0}) {
            const qint64 antes = db::instrucoesEnviadas();
            ASSERT_TRUE(consulta.consultar(QString::fromLatin1(codigo), tiposItemVenda(), modo));
            EXPECT_EQ(db::instrucoesEnviadas() - antes, 1);
            EXPECT_EQ(consulta.produto()->cdProduto, 12);
            EXPECT_EQ(componentes(consulta, 12, tiposItemTodos()), std::make_pair(instrucoes, doKit));
        }
    }

    struct Caso {
        const char* nome;
        const char* depois;  // looked up, by product code, after the kit's second look-up
        int kit;
        QString tipos;
    };
    const Caso casos[] = {
        {"outros tipos de item", "12", 12, tiposItemVenda()},
        {"outro produto consultado depois", "3", 12, tiposItemTodos()},
        {"composição que não é kit", "4", 4, tiposItemTodos()},
        {"nada encontrado", "999", 12, tiposItemTodos()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TConsultaProduto consulta(conexao());
        for (int vez = 0; vez < 2; ++vez) consulta.consultar(QStringLiteral("12"), tiposItemTodos(), porCodigoProduto);
        consulta.consultar(QString::fromLatin1(caso.depois), tiposItemTodos(), porCodigoProduto);
        const auto [instrucoes, lidos] = componentes(consulta, caso.kit, caso.tipos);
        EXPECT_EQ(instrucoes, 1);
        EXPECT_EQ(lidos, componentes(propria, caso.kit, caso.tipos).second);
        EXPECT_EQ(lidos.size(), caso.kit == 4 ? 1 : 3);
    }

    // A kit no more: its look-up finds the product alone, and asks for no
    // components again.
    TConsultaProduto consulta(conexao());
    for (int vez = 0; vez < 2; ++vez) consulta.consultar(QStringLiteral("12"), tiposItemTodos(), porCodigoProduto);
    executar(QStringLiteral("UPDATE Produto SET tipoComposicao = 0 WHERE cdProduto = 12"));
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(consulta.consultar(QStringLiteral("12"), tiposItemTodos(), porCodigoProduto));
        EXPECT_EQ(consulta.produto()->tipoComposicao, QStringLiteral("0"));
        EXPECT_EQ(componentes(consulta, 12, tiposItemTodos()).first, 1);
    }
}

INSTANCIAR_EM_CADA_BANCO(ConsultaProdutoEmBanco);

} // namespace

} // namespace arquivo_ConsultaProdutoTest
