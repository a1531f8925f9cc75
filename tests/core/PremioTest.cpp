// The loyalty prizes a customer's points reach: the count that decides
// whether the choice form opens and the list it shows, on the demo data.

#include <gtest/gtest.h>

#include "core/DAOPremio.h"
#include "core/NEGCliente.h"
#include "platform/db/Dialeto.h"
#include "tests/fixtures/ModuloDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PremioTest {

namespace {

// The machine's clock; the business date is given apart.
const QDateTime AGORA(QDate(2024, 5, 20), QTime(14, 30));
const QDate HOJE(2024, 5, 20);

// PAULA FIEL (person 8), enrolled with the factor of one point per ten reais.
// The demo's prizes: 1 "%" 5 for 100 points, 2 the coffee (product 6,
// "R$") for 200, 3 R$ 10,00 for 150; all open from 2024 to 2099.
class PremiosEmBanco : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cliente = TNEGCliente::getCliente(8, false);
        ASSERT_TRUE(cliente);
        ASSERT_TRUE(TNEGCliente::isClienteFidelizado(cliente.get()));
    }

    // A cash purchase of the customer the day before AGORA.
    void compra(double valor) {
        const QString numero = QStringLiteral("H%1").arg(++compras_);
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                                "values (:n, 8, 'E', 1, :q, :q)"),
                 {{"n", numero}, {"q", AGORA.addDays(-1)}});
        executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values (:n, 8, 'E', :v, 'DINHEIRO', 'VENDA DE PRODUTOS')"),
                 {{"n", numero}, {"v", valor}});
    }
    void premio(int id, int idTipo, const QVariant& cdProduto, double valor, int pontos, const QDateTime& inicio,
                const QDateTime& fim) {
        executar(QStringLiteral("insert into Premio (idPremio, idTipo, cdProduto, vlValor, dsPremio, nrPontos, "
                                "dtInicio, dtFinal) values (:i, :t, :p, :v, :d, :n, :a, :b)"),
                 {{"i", id}, {"t", idTipo}, {"p", cdProduto}, {"v", valor}, {"d", QStringLiteral("PREMIO %1").arg(id)},
                  {"n", pontos}, {"a", inicio}, {"b", fim}});
    }

    QList<int> listados(const QDate& dia = HOJE) {
        QList<int> r;
        for (const auto& p : TNegPremio::getPremios(*cliente, dia, PerfilInstalacao{}, AGORA)) r << p->idPremio();
        return r;
    }
    bool contemplado(const QDate& dia = HOJE) {
        return TNegPremio::VerificaSeClienteFoiContempladoFidelidade(*cliente, dia, AGORA);
    }

    std::unique_ptr<TCliente> cliente;
    int compras_ = 0;
};

} // namespace

TEST_P(PremiosEmBanco, PontosAbaixoENoLimiteDeCadaPremio) {
    struct Caso {
        double compras;   // reais more bought yesterday
        QList<int> premios;
    };
    const Caso casos[] = {
        {0, {}},
        {990, {}},          // 99 points
        {10, {1}},          // 100: the "%" prize exactly
        {490, {1}},         // 149
        {10, {1, 3}},       // 150
        {490, {1, 3}},      // 199
        {10, {1, 2, 3}},    // 200
    };
    for (const Caso& c : casos) {
        if (c.compras > 0) compra(c.compras);
        SCOPED_TRACE(compras_);
        EXPECT_EQ(listados(), c.premios);
        EXPECT_EQ(contemplado(), !c.premios.isEmpty());
    }
}

// The count and the list both take the offer's days whole against the
// business date, not the machine's: an offer that starts that day at 08:00
// or ends that day at midnight is counted and listed alike; one that ended
// the day before or starts the next day is neither.
TEST_P(PremiosEmBanco, ContagemEListaConcordamNosDiasDaOferta) {
    executar(QStringLiteral("delete from Premio"));
    compra(1000);   // 100 points
    const QDate dia = HOJE.addDays(1);   // the server's date is already the next day
    struct Caso {
        const char* nome;
        QDateTime inicio, fim;
        bool aberta;
    };
    const Caso casos[] = {
        {"começa no dia às 08:00", QDateTime(dia, QTime(8, 0)), QDateTime(dia.addDays(30), QTime()), true},
        {"termina no dia à meia-noite", QDateTime(dia.addDays(-30), QTime()), QDateTime(dia, QTime()), true},
        {"termina no dia às 23:59", QDateTime(dia.addDays(-30), QTime()), QDateTime(dia, QTime(23, 59)), true},
        {"terminou na véspera", QDateTime(dia.addDays(-30), QTime()), QDateTime(dia.addDays(-1), QTime(23, 59)),
         false},
        {"começa no dia seguinte", QDateTime(dia.addDays(1), QTime()), QDateTime(dia.addDays(30), QTime()), false},
        {"só o dia, das 08:00 às 09:00", QDateTime(dia, QTime(8, 0)), QDateTime(dia, QTime(9, 0)), true},
    };
    int id = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from Premio"));
        premio(++id, 1, QVariant(), 5, 50, c.inicio, c.fim);
        EXPECT_EQ(contemplado(dia), c.aberta);
        EXPECT_EQ(listados(dia), c.aberta ? QList<int>{id} : QList<int>{});
    }
}

// With the kind of note set (1 service, 2 goods) the list is joined with
// the prizes of products in stock, active and of that kind of tax code; the
// plain list already holds them, so an inactive or out-of-stock product
// prize is listed for every kind (choosing it is where it fails).
TEST_P(PremiosEmBanco, ListaIgualParaCadaTipoDeNota) {
    compra(2000);   // 200 points
    const QDateTime inicio(QDate(2024, 1, 1), QTime()), fim(QDate(2099, 12, 31), QTime());
    premio(20, 2, 15, 0, 100, inicio, fim);   // the delivery service, no stock
    premio(21, 2, 7, 0, 100, inicio, fim);    // the oil, made inactive below
    premio(22, 1, 4, 10, 100, inicio, fim);   // 10% off the beans
    premio(23, 2, 9, 0, 100, inicio, fim);    // the biscuits, goods with no book stock below
    executar(QStringLiteral("update Produto set dsAtivo = 'N' where cdProduto = 7"));
    // The shelf still has 150; the stock the join looks at is the book one.
    executar(QStringLiteral("update Produto set nrQtdContab = 0 where cdProduto = 9"));
    for (int tipo : {1, 2, 0, 3}) {
        SCOPED_TRACE(tipo);
        cliente->setTioPremioFidelizacao(tipo);
        EXPECT_EQ(listados(), (QList<int>{1, 2, 3, 20, 21, 22, 23}));
    }
}

TEST_P(PremiosEmBanco, PremioComProdutoValeOPrecoDoProduto) {
    const PerfilInstalacao perfil;
    // "R$" with the coffee: worth its retail price, whatever the row says.
    auto cafe = TDaoPremio::getPremio(2, perfil);
    ASSERT_TRUE(cafe->tipo());
    EXPECT_EQ(cafe->tipo()->dsTipo(), QStringLiteral("R$"));
    ASSERT_TRUE(cafe->produto());
    EXPECT_EQ(cafe->produto()->cdProduto(), 6);
    EXPECT_EQ(cafe->vlValor(), Currency::deBruto(179000));
    EXPECT_EQ(cafe->nrPontos(), 200);
    EXPECT_EQ(cafe->dsPremio(), QStringLiteral("CAFE TORRADO GRATIS"));

    // "%" with a product and bounds stored with a time of day: the row's
    // percentage; the days without their time.
    premio(30, 1, 4, 15, 100, QDateTime(QDate(2024, 3, 1), QTime(9, 30)), QDateTime(QDate(2024, 6, 1), QTime(18, 0)));
    auto feijao = TDaoPremio::getPremio(30, perfil);
    ASSERT_TRUE(feijao->produto());
    EXPECT_EQ(feijao->produto()->cdProduto(), 4);
    EXPECT_EQ(feijao->vlValor(), Currency::deBruto(150000));
    EXPECT_EQ(feijao->dtInicial(), QDateTime(QDate(2024, 3, 1), QTime()));
    EXPECT_EQ(feijao->dtFinal(), QDateTime(QDate(2024, 6, 1), QTime()));

    // A kind without its row, a prize without a row.
    premio(31, 9, QVariant(), 3, 10, QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2024, 2, 1), QTime()));
    auto semTipo = TDaoPremio::getPremio(31, perfil);
    ASSERT_TRUE(semTipo->tipo());
    EXPECT_EQ(semTipo->tipo()->idTipo(), 0);
    EXPECT_TRUE(semTipo->tipo()->dsTipo().isEmpty());
    EXPECT_EQ(semTipo->vlValor(), Currency::deBruto(30000));
    auto nenhum = TDaoPremio::getPremio(999, perfil);
    EXPECT_EQ(nenhum->idPremio(), 0);
    ASSERT_TRUE(nenhum->tipo());
    EXPECT_TRUE(nenhum->tipo()->dsTipo().isEmpty());
    EXPECT_FALSE(nenhum->produto());
    EXPECT_EQ(nenhum->vlValor(), Currency());
}

// A product prize whose product the till cannot read (another program left
// it without a rate row, or removed it) is not offered: read without its
// product it was worth 0,00 (the coffee, "R$") or its percentage went to the
// whole note (the beans, "%"), and choosing it spent the points for that.
// The count agrees, and reading it by its number (a restore) is refused with
// the reason. A rate code written in another case or with blanks is read.
TEST_P(PremiosEmBanco, PremioDeProdutoQueNaoSeLeNaoEhOferecido) {
    compra(2000);   // 200 points
    const QDateTime inicio(QDate(2024, 1, 1), QTime()), fim(QDate(2099, 12, 31), QTime());
    premio(30, 1, 4, 15, 100, inicio, fim);   // 15% off the beans
    struct Caso {
        const char* nome;
        const char* sql;   // what another program did to the coffee (6) and the beans (4)
        bool legiveis;
    };
    const Caso casos[] = {
        {"código da alíquota em minúsculas e com brancos no fim",
         "update Produto set dsCodTributacao = 't07  ' where cdProduto in (4, 6)", true},
        {"sem a linha da alíquota", "update Produto set dsCodTributacao = 'Z99' where cdProduto in (4, 6)", false},
        {"produto removido", "delete from Produto where cdProduto in (4, 6)", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from Produto where cdProduto in (4, 6)"));
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, dsAtivo, vlPreco, nrQtdContab, "
                                "dsCodTributacao) values (4, 'FEIJAO', 'S', 8.49, 90, 'T07'), "
                                "(6, 'CAFE', 'S', 17.90, 50, 'T07')"));
        executar(QString::fromUtf8(c.sql));
        for (int tipo : {0, 2}) {
            cliente->setTioPremioFidelizacao(tipo);
            EXPECT_EQ(listados(), c.legiveis ? (QList<int>{1, 2, 3, 30}) : (QList<int>{1, 3})) << tipo;
        }
        for (const auto& p : TNegPremio::getPremios(*cliente, HOJE, PerfilInstalacao{}, AGORA))
            if (p->idPremio() == 2 || p->idPremio() == 30) {
                EXPECT_TRUE(p->produto()) << p->idPremio();
                EXPECT_EQ(p->vlValor(), Currency::deBruto(p->idPremio() == 2 ? 179000 : 150000));
            }
        // Only the coffee within the points: the form is not opened for nothing.
        executar(QStringLiteral("update Premio set nrPontos = 5000 where idPremio <> 2"));
        EXPECT_EQ(contemplado(), c.legiveis);
        executar(QStringLiteral("update Premio set nrPontos = 100 where idPremio = 1"));
        executar(QStringLiteral("update Premio set nrPontos = 150 where idPremio = 3"));
        executar(QStringLiteral("update Premio set nrPontos = 100 where idPremio = 30"));
        for (int id : {2, 30}) {
            try {
                auto lido = TDaoPremio::getPremio(id, PerfilInstalacao{});
                EXPECT_TRUE(c.legiveis) << id;
                EXPECT_TRUE(lido->produto()) << id;
            } catch (const Excecao& e) {
                EXPECT_FALSE(c.legiveis) << id;
                EXPECT_EQ(e.mensagem(), QStringLiteral("O prêmio \"%1\" não pode ser usado: o produto %2 não foi "
                                                       "encontrado com a sua alíquota.")
                                            .arg(id == 2 ? QStringLiteral("CAFE TORRADO GRATIS") : QStringLiteral("PREMIO 30"))
                                            .arg(id == 2 ? 6 : 4));
            }
        }
    }
}

TEST_P(PremiosEmBanco, ErroDaListaChegaComAMesmaMensagem) {
    executar(QStringLiteral("drop table Premio"));
    try {
        TNegPremio::getPremios(*cliente, HOJE, PerfilInstalacao{}, AGORA);
        ADD_FAILURE() << "a lista não falhou";
    } catch (const Excecao& e) {
        EXPECT_FALSE(e.mensagem().isEmpty());
    }
}

INSTANCIAR_EM_CADA_BANCO(PremiosEmBanco);

TEST(Premios, TextoParaOSqlServer) {
    const auto sqlServer = db::criarDialeto(db::Motor::SQLServer);
    EXPECT_EQ(sqlServer->expandir(TDAOTipoPremio::sqlTipo()),
              QStringLiteral("select * from TipoValorPremio WITH (NOLOCK) where idTipo = :idTipo"));
    const QString lista = sqlServer->expandir(TDaoPremio::sqlPremios(true));
    EXPECT_TRUE(lista.contains(QStringLiteral("From PREMIO PR WITH (NOLOCK) LEFT JOIN Produto P WITH (NOLOCK) ON "
                                              "PR.CDPRODUTO = P.cdProduto Left join Aliquotas A WITH (NOLOCK) ON")))
        << lista.toStdString();
    EXPECT_TRUE(lista.endsWith(QStringLiteral("Order by idPremio, vlValor desc")));
    EXPECT_TRUE(sqlServer->expandir(TDaoPremio::sqlContagem())
                    .startsWith(QStringLiteral("select count(*) as totPremios From PREMIO WITH (NOLOCK) Where")));
}

} // namespace arquivo_PremioTest
