// The document discount: the arithmetic by tables, then the routines on a
// sale of the item chain with the permissions, the supervisor dialog and the
// event log on the test database (SQLite and PostgreSQL), and finally the
// value dialog and "Desconto %" on real widgets.

#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Funcoes.h"
#include "core/LogEventos.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/imports/RegrasItemPrevenda.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/Descontos.h"
#include "fiscal/FrmDescontoNF.h"
#include "sale/screen/FrmPrincipal.h"
#include "fiscal/TotaisNF.h"
#include "fiscal/item/ImpostosItem.h"
#include "payment/ClassesPagamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/sale/CenarioItem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DescontosTest {

namespace {

// --- arithmetic ---------------------------------------------------------------------------

Currency reais(double v) { return Currency::deDouble(v); }

TEST(DescontoAritmetica, PercentualDoValorLiquido) {
    struct Caso {
        double produtos, liquido, percentual;
    };
    const Caso casos[] = {
        {100, 90, 10},     // a discount
        {100, 100, 0},     // the net value of the products: no discount
        {100, 110, -10},   // above the products: a surcharge
        {0, 50, 0},        // no products: no division by zero
        {30, 20, 100.0 / 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.liquido);
        EXPECT_NEAR(percentualDoValorLiquido(reais(c.produtos), reais(c.liquido)), c.percentual, 1e-9);
    }
}

TEST(DescontoAritmetica, ValoresLiquidosDasDuasEntradas) {
    TImpostosNF t;
    t._vIpiProdutos = reais(5);
    t._vIcmsSTProdutos = reais(7);
    t._vFrete = reais(11);
    t._vSeg = reais(13);
    t._vOutrasDespAcessoria = reais(17);
    t._vIIProdutos = reais(19);
    const Currency convenio = reais(2);
    // The typed percentage: the import tax stays in the net value.
    EXPECT_EQ(valorLiquidoDoTotal(reais(200), t, convenio), reais(200 - (5 + 7 + 11 + 13 + 17 - 2)));
    // The value dialog: the import tax comes off too.
    EXPECT_EQ(valorLiquidoDigitado(reais(200), t, convenio), reais(200 - (5 + 11 + 13 + 17 + 19 + 7 - 2)));
}

TEST(DescontoAritmetica, PercentualDaPrevenda) {
    struct Caso {
        double prevendas, foraDaPrevenda, naoPodem, podem, percentual;
    };
    const Caso casos[] = {
        {90, 0, 0, 100, 10},        // pre-sales worth 90, items worth 100
        {95, 0, 20, 80, 6.25},      // the items without discount come off the target
        {90, 10, 0, 110, 100.0 / 11},  // an item added by hand counts in target and base
        {10, 0, 20, 80, 0},         // the target of the discountable part is not above 0
        {90, 0, 0, 0, 0},           // nothing may take a discount
        {120, 0, 0, 100, -20},      // pre-sales worth more: a surcharge
        {0.10, 0.20, 0.30, 5, 0},   // a target of exactly 0 (in binary 0,1 + 0,2 - 0,3 is above 0)
        {0.10, 0.21, 0.30, 5, 99.8},  // one cent above it
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.prevendas);
        EXPECT_NEAR(percentualDaPrevenda(reais(c.prevendas), reais(c.foraDaPrevenda), reais(c.naoPodem), reais(c.podem)),
                    c.percentual, 1e-9);
    }
}

// A document of 100,00 whose total is the products less p %, cut to cents.
Currency totalCom(double p) { return reais(std::floor((100.0 - p) * 100.0 + 1e-6) / 100.0); }

TEST(DescontoAritmetica, PassoDaPrevendaParaNoPrimeiroTotalDentroDoAlvo) {
    int chamadas = 0;
    const auto aplicar = [&](double p) {
        ++chamadas;
        return totalCom(p);
    };
    // 10 % gives 90,00, above the target of 89,98; 10,005 and 10,01 give
    // 89,99; 10,015 gives 89,98 and ends the steps.
    const double p = aproximarPercentualDoAlvo(10, reais(89.98), totalCom(10), aplicar);
    EXPECT_NEAR(p, 10.015, 1e-9);
    EXPECT_EQ(chamadas, 3);
    EXPECT_LE(totalCom(p), reais(89.98));
    EXPECT_GT(totalCom(p - PASSO_PERCENTUAL_PREVENDA), reais(89.98));

    // Already within the target, and no positive percentage: nothing applied.
    chamadas = 0;
    EXPECT_EQ(aproximarPercentualDoAlvo(10, reais(90), totalCom(10), aplicar), 10);
    EXPECT_EQ(aproximarPercentualDoAlvo(0, reais(10), totalCom(0), aplicar), 0);
    EXPECT_EQ(aproximarPercentualDoAlvo(-5, reais(10), totalCom(-5), aplicar), -5);
    EXPECT_EQ(chamadas, 0);
}

TEST(DescontoAritmetica, PassoDaPrevendaNuncaPassaDeCemPorCento) {
    // A total that never comes down (an item that takes no discount): the
    // loop ends at 100 % instead of running on.
    int chamadas = 0;
    double ultimo = 0;
    const double p = aproximarPercentualDoAlvo(99.99, reais(50), reais(80), [&](double q) {
        ++chamadas;
        ultimo = q;
        return reais(80);
    });
    EXPECT_EQ(p, 100);
    EXPECT_EQ(ultimo, 100);
    EXPECT_EQ(chamadas, 2);   // 99,995 and then 100 (the step cut at 100)

    // From 1 % to 100 % in steps of 0,005: about 19 800 steps, then it stops.
    chamadas = 0;
    EXPECT_EQ(aproximarPercentualDoAlvo(1, reais(0), reais(80), [&](double q) {
                  ++chamadas;
                  EXPECT_LE(q, 100);
                  return reais(80);
              }),
              100);
    EXPECT_NEAR(chamadas, 19800, 1);
}

// A line for the spreading: goods or service, total and discount.
struct Linha {
    bool produto;
    double total;
    double desconto;
};

std::unique_ptr<TLista<TItemNF>> linhas(std::initializer_list<Linha> ls) {
    auto lista = std::make_unique<TLista<TItemNF>>();
    for (const Linha& l : ls) {
        auto item = TItemNF::Novo();
        item->_isProduto = l.produto;
        item->_precoTotal = reais(l.total);
        item->_PrecoRealTotal = reais(l.total + l.desconto);
        item->_vDesconto = Currency::deDouble(l.desconto);
        lista->Add(std::move(item));
    }
    return lista;
}

std::vector<double> descontos(const TLista<TItemNF>& lista) {
    std::vector<double> r;
    for (const TItemNF* i : lista) r.push_back(i->_vDesconto.paraDouble());
    return r;
}

TEST(DescontoAritmetica, DistribuicaoDaDiferencaPelosItens) {
    struct Caso {
        const char* nome;
        std::initializer_list<Linha> itens;
        double diferenca;
        bool servico;
        std::vector<double> esperado;
        double sobra;
    };
    const Caso casos[] = {
        // The negative difference: the first goods item goes to 0 and the
        // rest, -0,02, goes on to the next goods item (the service is no goods).
        {"negativa passa adiante", {{true, 9.99, 0.01}, {false, 5, 0.5}, {true, 9.9, 0.1}}, -0.03, false,
         {0, 0.5, 0.08}, 0},
        {"negativa cabe no primeiro", {{true, 9, 1}, {true, 9, 1}}, -0.03, false, {0.97, 1}, 0},
        {"negativa igual ao desconto do item", {{true, 9.9, 0.3}, {true, 9, 1}}, -0.3, false, {0, 1}, 0},
        {"positiva no primeiro item", {{true, 9, 1}, {true, 9, 1}}, 0.0001, false, {1.0001, 1}, 0},
        // More than the first item can take: it keeps one cent, the rest goes on.
        {"positiva maior que o item", {{true, 3, 1}, {true, 9, 1}}, 2.5, false, {2.99, 1.51}, 0},
        {"igual ao restante do item", {{true, 3, 1}, {true, 9, 1}}, 2, false, {2.99, 1.01}, 0},
        // The same tie where the double of 0,30 lies below it: the item still keeps its cent.
        {"igual ao restante, 0,30", {{true, 0.6, 0.3}, {true, 9, 1}}, 0.3, false, {0.59, 1.01}, 0},
        {"um centavo abaixo do restante", {{true, 0.6, 0.3}, {true, 9, 1}}, 0.29, false, {0.59, 1}, 0},
        // Nothing to take it all: what is left comes back.
        {"sem onde colocar", {{true, 1, 0.5}}, 1, false, {0.99}, 0.51},
        {"negativa alem dos itens", {{true, 9, 0.01}, {true, 9, 0.01}}, -0.05, false, {0, 0}, -0.03},
        // A service note: only the services take it.
        {"nota de servico", {{true, 9, 1}, {false, 9, 1}, {false, 9, 0}}, 0.02, true, {1, 1.02, 0}, 0},
        {"servico dividido", {{false, 2, 1}, {false, 9, 0}}, 1.5, true, {1.99, 0.51}, 0},
        {"sem diferenca", {{true, 9, 1}}, 0, false, {1}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto lista = linhas(c.itens);
        const Currency sobra = distribuirDiferencaDesconto(*lista, reais(c.diferenca), c.servico);
        const std::vector<double> obtido = descontos(*lista);
        ASSERT_EQ(obtido.size(), c.esperado.size());
        for (std::size_t i = 0; i < obtido.size(); ++i) EXPECT_NEAR(obtido[i], c.esperado[i], 1e-9) << i;
        EXPECT_EQ(sobra, reais(c.sobra));
        // No item's discount is negative or reaches its total.
        for (const TItemNF* item : *lista) {
            EXPECT_GE(item->_vDesconto, Currency());
            EXPECT_LT(item->_vDesconto, item->_PrecoRealTotal);
        }
    }
}

// The cents a surcharge leaves, put on the lines that took it: a line of a
// quantity whose price cannot reach its share passes it on, a line without
// the document discount keeps its value, a negative difference takes cents
// off, and what no line can take comes back.
TEST(DescontoAritmetica, AcrescimoFechadoNoValorLiquido) {
    struct Item {
        double quantidade;
        const char* preco;
        bool comDesconto;
    };
    struct Caso {
        const char* nome;
        std::vector<Item> itens;
        const char* liquido;
        std::vector<const char*> valores;   // each line's value after
        const char* sobra;
    };
    const Caso casos[] = {
        {"tres de 10,3333 a 31,00", {{1, "10.3333", true}, {1, "10.3333", true}, {1, "10.3333", true}}, "31.00",
         {"10.33", "10.34", "10.33"}, "0"},
        {"a metade do centavo na proporcao", {{1, "5.00", true}, {1, "5.00", true}}, "10.01", {"5.01", "5.00"}, "0"},
        {"para baixo", {{1, "10.005", true}, {1, "10.005", true}, {1, "10.005", true}}, "30.00",
         {"10.00", "10.00", "10.00"}, "0"},
        // 3,33 and 9,975 (9,98) to 13,35: 0,01 and 0,03.
        {"quantidade quebrada", {{0.333, "10.00", true}, {2.5, "3.99", true}}, "13.35", {"3.34", "10.01"}, "0"},
        {"quantidade grande passa adiante", {{1000, "1.0001", true}, {1, "5.00", true}}, "1005.15",
         {"1000.10", "5.05"}, "0"},
        {"linha sem desconto fica", {{1, "7.00", false}, {1, "10.00", true}}, "17.02", {"7.00", "10.02"}, "0"},
        {"sem onde colocar", {{1000, "1.0001", true}}, "1000.15", {"1000.10"}, "0.05"},
        {"nada a colocar", {{1, "2.50", true}}, "2.50", {"2.50"}, "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLista<TItemNF> itens;
        for (const Item& i : c.itens) {
            auto item = TItemNF::Novo();
            item->_isProduto = true;
            item->_temDesconto = i.comDesconto;
            item->_quantidade = i.quantidade;
            item->_PrecoReal = *Currency::deTexto(QString::fromLatin1(i.preco));
            item->_precoUnitario = item->_PrecoReal;
            item->_PrecoRealTotal = valorDaLinha(*item);
            itens.Add(std::move(item));
        }
        const Currency sobra = fecharAcrescimoNoValorLiquido(itens, *Currency::deTexto(QString::fromLatin1(c.liquido)));
        EXPECT_EQ(sobra, *Currency::deTexto(QString::fromLatin1(c.sobra)));
        ASSERT_EQ(static_cast<std::size_t>(itens.Count()), c.valores.size());
        for (int k = 0; k < itens.Count(); ++k) {
            const TItemNF& i = *itens.Items(k);
            EXPECT_EQ(valorDaLinha(i).formatar(2), Currency::deTexto(QString::fromLatin1(c.valores[k]))->formatar(2))
                << k;
            EXPECT_EQ(i._precoUnitario, i._PrecoReal) << k;
            EXPECT_EQ(i._PrecoRealTotal, valorDaLinha(i)) << k;
        }
    }
}

// --- the routines on a sale -------------------------------------------------------------

// The screen of the discount routines: the fields as texts, the totals really
// rebuilt, the liberation-password screen recorded.
class TelaDescontoDeTeste : public ITelaDesconto {
public:
    explicit TelaDescontoDeTeste(TContextoItem& ctx) : ctx_(ctx) {}
    QString desconto = QStringLiteral("0,00");
    QString total;
    QString subTotalVenda;
    QList<int> liberacoes;
    int focosNoCodigo = 0;

    QString textoDesconto() const override { return desconto; }
    void setTextoDesconto(const QString& texto) override { desconto = texto; }
    void normalizarTextoDesconto() override { desconto = formatarValorComCasas(2, numeroDoCampo(desconto)); }
    void mostrarTotalNF(const QString& texto) override { total = texto; }
    void mostrarSubTotalVenda(const QString& texto) override { subTotalVenda = texto; }
    void calcularTotaisNF(double p) override {
        if (TTotaisNF(ctx_).calcularTotaisNF(p))
            total = formatarFloat(ctx_.venda.totaisNF->_vTotalNF.paraDouble(), QStringLiteral("0.00"));
    }
    void subirTelaSenhaParaLibercao(int proposito) override { liberacoes << proposito; }
    void colocarFocoNoCodigoNFE(bool) override { ++focosNoCodigo; }

private:
    TContextoItem& ctx_;
};

// A document discount given as a value (the loyalty prize's way: the value
// over the total as a percentage on every line) over lines with three- and
// four-decimal prices.
struct LinhaComDesconto {
    const char* quantidade;
    const char* preco;
};
struct DescontoEmValor {
    const char* nome;
    std::vector<LinhaComDesconto> linhas;
    const char* produtos;   // the products total of the lines
    const char* desconto;
};
const std::vector<DescontoEmValor>& descontosEmValor() {
    static const std::vector<DescontoEmValor> casos = {
        {"prêmio de 10,00 em 64,81", {{"1", "22,5812"}, {"3", "7,8995"}, {"2", "4,125"}, {"1", "10,2825"}}, "64,81",
         "10,00"},
        {"prêmio de 10,00 em 54,58", {{"1", "12,345"}, {"3", "7,8995"}, {"2", "4,125"}, {"1", "10,2825"}}, "54,58",
         "10,00"},
        {"três casas em empate", {{"1", "1,005"}, {"1", "0,285"}, {"1", "2,675"}, {"1", "0,145"}}, "4,13", "0,33"},
        {"quatro casas e quantidades", {{"7", "1,0005"}, {"2", "3,3333"}, {"11", "0,0999"}}, "14,77", "1,00"},
        {"meio centavo exato", {{"1", "1,00"}, {"1", "1,00"}}, "2,00", "0,01"},
        {"desconto de quase tudo", {{"1", "0,999"}, {"3", "2,2225"}}, "7,67", "7,65"},
    };
    return casos;
}
Currency moedaDe(const char* t) { return *Currency::deTexto(QString::fromLatin1(t)); }
// A line's gross as the products total counts it: quantity x price rounded
// once to the cent on the exact decimal (1 x 1,005 is 1,01), as its text.
Currency linhaDosProdutos(double quantidade, double preco) {
    return Currency::produtoArredondado(Currency::deDouble(quantidade), Currency::deDouble(preco), 1, 2);
}

struct Evento {
    QString dsEvento;
    int cdUsuario = 0;
    QString cdOpcao;
    double vlValor = 0;
};

// An NF-e sale note (launch type 2, nature 0) to a company in SP, operator
// CAIXA (person 5), company limit 5 %; GERENTE (person 6, password 456)
// holds 613 and 615.
class DescontoNaVenda : public TesteDeItem {
protected:
    void SetUp() override {
        TesteDeItem::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("UPDATE Configuracao SET dsPorcDesconto = 5"));
        c().nfe(2, 0);
        c().destinatario(QStringLiteral("SP"));
        c().config.descontoPermitido = 5;
        registro = std::make_unique<TRegistroDeEventos>(modulo().conexao());
        tela = std::make_unique<TelaDescontoDeTeste>(*c().ctx);
        permissoes = std::make_unique<TPermissoesDescontoNF>(modulo().conexao(), tabela, *registro, 5,
                                                             QStringLiteral("CAIXA"), QStringLiteral("15/03/2024"),
                                                             nullptr);
        documento = std::make_unique<TDescontoDocumento>(*c().ctx, *tela, *permissoes);
        roteiro.roteiro().responder = [](const ui::Mensagem& m) { return m.padrao; };
    }
    void TearDown() override {
        documento.reset();
        permissoes.reset();
        tela.reset();
        registro.reset();
        TesteDeItem::TearDown();
    }

    // The operator's codes at level "V"; 613 also sets the login's flag.
    void permitir(const QStringList& codigos) {
        std::vector<TLinhaPermissao> ls;
        for (const QString& codigo : codigos) ls.push_back({codigo, {}, {}, {}, QStringLiteral("X"), {}, {}});
        tabela.carregar(ls);
        c().config.usuarioPossuiPermissaoDescontoAteOLimite = codigos.contains(QStringLiteral("613"));
    }

    // Lines of 10,00 that may take the discount (plus one that may not).
    void itens(int quantos, bool umSemDesconto = false) {
        for (int i = 0; i < quantos; ++i)
            ASSERT_TRUE(c().construir(produtoDeTeste(101 + i), QStringLiteral("1"), QStringLiteral("10,00"),
                                      QStringLiteral("5102"), nullptr, true));
        if (umSemDesconto) {
            ASSERT_TRUE(c().construir(produtoDeTeste(150), QStringLiteral("1"), QStringLiteral("10,00"),
                                      QStringLiteral("5102"), nullptr, false));
        }
        tela->calcularTotaisNF(0);
    }
    TImpostosNF& t() { return *c().venda.totaisNF; }

    QList<Evento> eventos() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEvento, cdUsuario, cdOpcao, vlValor from LogEventos order by cdLogEvento"));
        q.open();
        QList<Evento> r;
        for (; !q.eof(); q.next())
            r << Evento{q.campo(QStringLiteral("dsEvento")).asString(), q.campo(QStringLiteral("cdUsuario")).asInteger(),
                        q.campo(QStringLiteral("cdOpcao")).asString().trimmed(),
                        q.campo(QStringLiteral("vlValor")).asFloat()};
        return r;
    }

    // The supervisor dialog, when it shows, gets GERENTE's password (or Esc).
    void supervisor(bool libera) {
        QTimer::singleShot(0, [this, libera] {
            TfrmVerificarPermissao* d = frmVerificarPermissao;
            ASSERT_NE(d, nullptr);
            tituloSupervisor = d->windowTitle();
            if (!libera) {
                QTest::keyClick(d->EdtSenha, Qt::Key_Escape);
                return;
            }
            d->cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
            QTest::keyClicks(d->EdtSenha, QStringLiteral("456"));
            QTest::keyClick(d->EdtSenha, Qt::Key_Return);
            if (frmVerificarPermissao && frmVerificarPermissao->isVisible()) frmVerificarPermissao->reject();
        });
    }

    // A fresh sale of the case's lines, the discount applied as the close
    // applies a prize of a value (its percentage over the total on every
    // line) and made exact; `produtos` the products total, `total` the total
    // shown after the discount.
    void aplicarDescontoEmValor(const DescontoEmValor& caso, Currency& produtos, Currency& total) {
        c().venda.listaDeItensNF.reset();
        c().venda.totaisNF.reset();
        int produto = 101;
        for (const LinhaComDesconto& l : caso.linhas)
            ASSERT_TRUE(c().construir(produtoDeTeste(produto++), QString::fromLatin1(l.quantidade),
                                      QString::fromLatin1(l.preco), QStringLiteral("5102"), nullptr, true));
        tela->calcularTotaisNF(0);
        produtos = t()._vTotalProdutos;
        EXPECT_EQ(produtos, moedaDe(caso.produtos)) << produtos.formatar(2).toStdString();
        const Currency desconto = moedaDe(caso.desconto);
        t()._pDesconto = desconto.paraDouble() / t()._vTotalNF.paraDouble() * 100;
        TImpostosItem(*c().ctx).recalcularPrecoUnitarioItens();
        tela->calcularTotaisNF(t()._pDesconto);
        total = t()._vTotalNF;
        EXPECT_EQ(TTotaisNF(*c().ctx).fixarDescontoDoDocumento(), desconto);
    }

    ui::RoteiroAtivo roteiro;
    TTabelaPermissoes tabela;
    std::unique_ptr<TRegistroDeEventos> registro;
    std::unique_ptr<TelaDescontoDeTeste> tela;
    std::unique_ptr<TPermissoesDescontoNF> permissoes;
    std::unique_ptr<TDescontoDocumento> documento;
    QString tituloSupervisor;
};

TEST_P(DescontoNaVenda, PercentualDigitadoEAplicadoAosItens) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    itens(2, true);
    tela->desconto = QStringLiteral("10");
    bool alterou = true;
    documento->EdtDescontoExit(alterou);
    EXPECT_FALSE(alterou);
    EXPECT_EQ(tela->desconto, QStringLiteral("10,00"));
    // The typed percentage stays: only the two lines that may take it do.
    EXPECT_DOUBLE_EQ(t()._pDesconto, 10);
    const TLista<TItemNF>& l = *c().venda.listaDeItensNF;
    EXPECT_EQ(l.Items(0)->_precoTotal, reais(9));
    EXPECT_EQ(l.Items(1)->_precoTotal, reais(9));
    EXPECT_EQ(l.Items(2)->_precoTotal, reais(10));
    EXPECT_EQ(t()._vDesconto, reais(2));
    EXPECT_EQ(t()._vTotalNF, reais(28));
    EXPECT_EQ(tela->total, QStringLiteral("28,00"));
    EXPECT_TRUE(tela->liberacoes.isEmpty());
}

// Made exact: the discount held and stored is the value to the cent, the
// lines' discounts add up to it, each line's net (what the receipt prints) is
// its gross less its share, quantity x the stored unit price rounds back to
// that net (the order report's line), and the nets add up to the total; the
// total is the products less the discount.
TEST_P(DescontoNaVenda, DescontoEmValorExatoNosItens) {
    for (const DescontoEmValor& caso : descontosEmValor()) {
        SCOPED_TRACE(caso.nome);
        Currency produtos, totalMostrado;
        ASSERT_NO_FATAL_FAILURE(aplicarDescontoEmValor(caso, produtos, totalMostrado));
        const Currency desconto = moedaDe(caso.desconto);
        EXPECT_EQ(totalMostrado, produtos - desconto);
        EXPECT_EQ(t()._vDesconto, desconto);
        EXPECT_EQ(t()._vTotalNF, totalMostrado);
        Currency partes, liquidos;
        for (const TItemNF* i : *c().venda.listaDeItensNF) {
            const Currency parte = i->_vDesconto;
            EXPECT_EQ(parte, parte.arredondada(2)) << i->_codigo.toStdString();
            EXPECT_EQ(i->_precoTotal, linhaDosProdutos(i->_quantidade, i->_PrecoReal.paraDouble()) - parte)
                << i->_codigo.toStdString();
            EXPECT_EQ((i->_precoUnitario * static_cast<long double>(i->_quantidade)).arredondada(2),
                      i->_precoTotal)
                << i->_codigo.toStdString();
            partes += parte;
            liquidos += i->_precoTotal;
        }
        EXPECT_EQ(partes, desconto);
        EXPECT_EQ(liquidos, t()._vTotalNF);
        // Recomputing the totals from the lines keeps them.
        tela->calcularTotaisNF(t()._pDesconto);
        EXPECT_EQ(t()._vDesconto, desconto);
        EXPECT_EQ(t()._vTotalNF, totalMostrado);
    }
}

// The same sales stored: the header's discount and value are the screen's to
// the cent (no 10,0008 / 64,8108), the cash row is the total, and the lines as
// stored (quantity x the gross unit price as the products total counts it,
// less quantity x the net one to the cent) give back the products, the
// document's discount and the total.
TEST_P(DescontoNaVenda, DescontoEmValorGravadoExato) {
    for (const DescontoEmValor& caso : descontosEmValor()) {
        SCOPED_TRACE(caso.nome);
        Currency produtos, totalMostrado;
        ASSERT_NO_FATAL_FAILURE(aplicarDescontoEmValor(caso, produtos, totalMostrado));
        const Currency desconto = moedaDe(caso.desconto);

        TLista<TItemNF> cancelados;
        TPagamentoComposto pagamento(&modulo().conexao());
        pagamento.valor = t()._vTotalNF;
        pagamento.addPagamentoEmDinheiro(t()._vTotalNF, t()._vTotalNF);
        TVendaParaGravar v;
        v.listaDeItensNF = c().venda.listaDeItensNF.get();
        v.listaDeItensCancelados = &cancelados;
        v.dest = c().venda.dest.get();
        v.totaisNF = c().venda.totaisNF.get();
        v.pagamento = &pagamento;
        v.dataServidor = QStringLiteral("15/03/2024");
        v.codigoOperador = QStringLiteral("5");
        v.vTurno = QStringLiteral("1");
        v.numeroDoCaixaECF = QStringLiteral("1");
        TGravacaoVenda g(modulo().conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(v)) << (roteiro.mostradas().empty()
                                                          ? std::string()
                                                          : roteiro.mostradas().back().texto.toStdString());

        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlDesconto, vlValor, vlvalorProd from Lancto where dsLancamento = :n"));
        q.param(QStringLiteral("n"), g.numeroDaNota);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo(QStringLiteral("vlDesconto")).asCurrency(), desconto);
        EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), produtos);
        EXPECT_EQ(q.campo(QStringLiteral("vlvalorProd")).asCurrency(), produtos);
        q.close();

        q.setSQL(QStringLiteral("select nrQtd, vlUnitario, vlUnitario_Bruto from IteLcto where dsLancamento = :n "
                                "order by cdIteLcto"));
        q.param(QStringLiteral("n"), g.numeroDaNota);
        q.open();
        Currency brutos, descontos, liquidos;
        int linhas = 0;
        for (; !q.eof(); q.next(), ++linhas) {
            const double qtd = q.campo(QStringLiteral("nrQtd")).asFloat();
            const Currency bruto = linhaDosProdutos(qtd, q.campo(QStringLiteral("vlUnitario_Bruto")).asFloat());
            const Currency liquido =
                Currency::deExtended(static_cast<long double>(qtd) *
                                     q.campo(QStringLiteral("vlUnitario")).asCurrency().paraExtended())
                    .arredondada(2);
            brutos += bruto;
            descontos += bruto - liquido;
            liquidos += liquido;
        }
        q.close();
        EXPECT_EQ(linhas, static_cast<int>(caso.linhas.size()));
        EXPECT_EQ(brutos, produtos);
        EXPECT_EQ(descontos, desconto);
        EXPECT_EQ(liquidos, totalMostrado);

        q.setSQL(QStringLiteral("select vlValor from Caixa where dsLancamento = :n"));
        q.param(QStringLiteral("n"), g.numeroDaNota);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), totalMostrado);
    }
}

TEST_P(DescontoNaVenda, CaminhosDaPermissaoDoPercentualDigitado) {
    struct Caso {
        const char* nome;
        QStringList codigos;
        QString digitado;
        bool aplicado;
        QList<int> liberacoes;
        QString evento;   // empty: no row
    };
    const QString s613 = QStringLiteral("613"), s615 = QStringLiteral("615");
    const Caso casos[] = {
        {"613 e 615 dentro", {s613, s615}, QStringLiteral("3"), true, {},
         QStringLiteral("Deu um desconto de 3,0000 %, (DENTRO do limite)")},
        // The row names the band the discount is in.
        {"613 e 615 acima", {s613, s615}, QStringLiteral("8"), true, {},
         QStringLiteral("Deu um desconto de 8,0000 %, (ACIMA do limite)")},
        {"so 613 no limite", {s613}, QStringLiteral("5"), true, {}, QString()},
        {"so 613 acima", {s613}, QStringLiteral("5,01"), false, {5}, QString()},
        {"so 615 dentro", {s615}, QStringLiteral("3"), false, {0}, QString()},
        {"nenhuma acima", {}, QStringLiteral("6"), false, {5}, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("DELETE FROM LogEventos"));
        c().venda.listaDeItensNF.reset();
        c().venda.totaisNF.reset();
        tela->liberacoes.clear();
        permitir(caso.codigos);
        itens(2);
        tela->desconto = caso.digitado;
        bool alterou = true;
        documento->EdtDescontoExit(alterou);
        EXPECT_FALSE(alterou);
        EXPECT_EQ(tela->liberacoes, caso.liberacoes);
        const double p = numeroDoCampo(caso.digitado);
        if (caso.aplicado) {
            EXPECT_DOUBLE_EQ(t()._pDesconto, p);
            EXPECT_EQ(t()._vDesconto, reais(20 * p / 100));
        } else {
            EXPECT_DOUBLE_EQ(t()._pDesconto, 0);
            EXPECT_EQ(t()._vTotalNF, reais(20));
        }
        const QList<Evento> ev = eventos();
        if (caso.evento.isEmpty()) {
            EXPECT_TRUE(ev.isEmpty());
            continue;
        }
        ASSERT_EQ(ev.size(), 1);
        EXPECT_EQ(ev[0].dsEvento, caso.evento);
        EXPECT_EQ(ev[0].cdUsuario, 5);
        EXPECT_EQ(ev[0].cdOpcao, QStringLiteral("18"));
        EXPECT_NEAR(ev[0].vlValor, 20 * p / 100, 1e-9) << "the discount granted";
    }
}

// A percentage above 100 would take the note below zero (150 % of 20,00
// gave a total of -10,00): refused with a message, the field back to the
// percentage in force, nothing applied nor logged, on a sale note and on any
// other; 100 itself still applies.
TEST_P(DescontoNaVenda, PercentualAcimaDeCemRecusado) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    itens(2);
    tela->desconto = QStringLiteral("10");
    bool alterou = true;
    documento->EdtDescontoExit(alterou);
    ASSERT_EQ(t()._vTotalNF, reais(18));
    const int eventosAntes = eventos().size();
    for (const bool venda : {true, false}) {
        SCOPED_TRACE(venda ? "nota de venda" : "devolução");
        if (!venda) c().nfe(2, 1);
        for (const char* digitado : {"150", "100,01"}) {
            SCOPED_TRACE(digitado);
            roteiro.roteiro().mostradas.clear();
            tela->desconto = QString::fromLatin1(digitado);
            alterou = true;
            documento->EdtDescontoExit(alterou);
            EXPECT_FALSE(alterou);
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("O desconto da nota fiscal não pode passar de 100%."));
            EXPECT_EQ(tela->desconto, QStringLiteral("10"));
            EXPECT_DOUBLE_EQ(t()._pDesconto, 10);
            EXPECT_EQ(t()._vTotalNF, reais(18));
            EXPECT_TRUE(tela->liberacoes.isEmpty());
            EXPECT_EQ(eventos().size(), eventosAntes);
        }
    }
    roteiro.roteiro().mostradas.clear();
    tela->desconto = QStringLiteral("100");
    alterou = true;
    documento->EdtDescontoExit(alterou);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(t()._vTotalNF, Currency());
}

TEST_P(DescontoNaVenda, SemDigitarNadaNaoConfereNemAplica) {
    permitir({});
    itens(1);
    tela->desconto = QStringLiteral("50");
    bool alterou = false;
    documento->EdtDescontoExit(alterou);
    EXPECT_EQ(tela->focosNoCodigo, 1);
    EXPECT_TRUE(tela->liberacoes.isEmpty());
    EXPECT_DOUBLE_EQ(t()._pDesconto, 0);
}

TEST_P(DescontoNaVenda, NotaQueNaoEVendaAplicaSemConferir) {
    c().nfe(2, 1);   // a customer return
    permitir({});
    itens(2);
    tela->desconto = QStringLiteral("12,5");
    bool alterou = true;
    documento->EdtDescontoExit(alterou);
    EXPECT_TRUE(tela->liberacoes.isEmpty());
    EXPECT_DOUBLE_EQ(t()._pDesconto, 12.5);
    EXPECT_EQ(t()._vTotalNF, reais(17.5));
    EXPECT_TRUE(eventos().isEmpty());

    // A text that is no number: the conversion error, nothing applied.
    tela->desconto = QStringLiteral("abc");
    alterou = true;
    EXPECT_THROW(documento->EdtDescontoExit(alterou), Excecao);
    EXPECT_DOUBLE_EQ(t()._pDesconto, 12.5);
}

TEST_P(DescontoNaVenda, DescontoAntesDoPrimeiroItem) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    tela->desconto = QStringLiteral("10");
    bool alterou = true;
    documento->EdtDescontoExit(alterou);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("O desconto deverá ser digitado após o primeiro item da nota fiscal."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(tela->desconto, QStringLiteral("0,00"));
}

TEST_P(DescontoNaVenda, ValorLiquidoDentroDoLimiteCom613) {
    permitir({QStringLiteral("613")});
    itens(2);
    EXPECT_TRUE(documento->confirmarValorLiquido(reais(19)));
    EXPECT_DOUBLE_EQ(t()._pDesconto, 5);
    EXPECT_EQ(tela->desconto, QStringLiteral("5"));
    EXPECT_EQ(t()._vDesconto, reais(1));
    EXPECT_EQ(t()._vTotalNF, reais(19));
    const QList<Evento> ev = eventos();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].dsEvento, QStringLiteral("Deu um desconto de 5,0000 %, (DENTRO do limite)"));
    EXPECT_EQ(ev[0].cdUsuario, 5);
    EXPECT_EQ(ev[0].cdOpcao, QStringLiteral("18"));
    EXPECT_NEAR(ev[0].vlValor, 1, 1e-9) << "the discount granted, not the one before";
}

TEST_P(DescontoNaVenda, ValorLiquidoAcimaDoLimiteCom615) {
    permitir({QStringLiteral("615")});
    itens(2);
    EXPECT_TRUE(documento->confirmarValorLiquido(reais(18)));
    EXPECT_DOUBLE_EQ(t()._pDesconto, 10);
    const QList<Evento> ev = eventos();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].dsEvento, QStringLiteral("Deu um desconto de 10,0000 %, (ACIMA do limite)"));
    EXPECT_EQ(ev[0].cdUsuario, 5);
    EXPECT_NEAR(ev[0].vlValor, 2, 1e-9);
}

TEST_P(DescontoNaVenda, SupervisorLiberaODescontoAcimaDoLimite) {
    permitir({QStringLiteral("613")});
    itens(2);
    supervisor(true);
    EXPECT_TRUE(documento->confirmarValorLiquido(reais(18)));
    EXPECT_EQ(tituloSupervisor, QStringLiteral("O desconto de 10,0000 %, está ACIMA do limite permitido."));
    EXPECT_DOUBLE_EQ(t()._pDesconto, 10);
    EXPECT_EQ(t()._vTotalNF, reais(18));
    const QList<Evento> ev = eventos();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].dsEvento, QStringLiteral("Autorizou desconto de 10,0000 %, (ACIMA do limite)"));
    EXPECT_EQ(ev[0].cdUsuario, 6);
    EXPECT_NEAR(ev[0].vlValor, 2, 1e-9);
}

TEST_P(DescontoNaVenda, SupervisorLiberaODescontoDentroDoLimite) {
    permitir({});
    itens(2);
    supervisor(true);
    EXPECT_TRUE(documento->confirmarValorLiquido(reais(19.5)));
    EXPECT_EQ(tituloSupervisor, QStringLiteral("O desconto de 2,5000 %, está DENTRO do limite permitido."));
    const QList<Evento> ev = eventos();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].dsEvento, QStringLiteral("Autorizou desconto de 2,5000 %, (DENTRO do limite)"));
    EXPECT_EQ(ev[0].cdUsuario, 6);
}

TEST_P(DescontoNaVenda, SupervisorRecusaENadaMuda) {
    permitir({QStringLiteral("613")});
    itens(2);
    supervisor(false);
    EXPECT_FALSE(documento->confirmarValorLiquido(reais(10)));
    EXPECT_DOUBLE_EQ(t()._pDesconto, 0);
    EXPECT_EQ(t()._vTotalNF, reais(20));
    EXPECT_EQ(tela->desconto, QStringLiteral("0,00"));
    EXPECT_TRUE(eventos().isEmpty());
}

TEST_P(DescontoNaVenda, ValorLiquidoIgualAosProdutosSemConferencia) {
    permitir({});
    itens(2);
    EXPECT_TRUE(documento->confirmarValorLiquido(reais(20)));
    EXPECT_DOUBLE_EQ(t()._pDesconto, 0);
    EXPECT_EQ(t()._vDesconto, Currency());
    EXPECT_TRUE(eventos().isEmpty());
}

TEST_P(DescontoNaVenda, ValorLiquidoQuebradoFechaComOsItens) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    itens(3);
    EXPECT_TRUE(documento->confirmarValorLiquido(reais(20)));
    // 33,33...%: each line 6,6667; the document discount is exactly 10,00.
    EXPECT_EQ(t()._vDesconto, reais(10));
    EXPECT_EQ(t()._vTotalNF, reais(20));
    documento->ajustarDiferencaDescontoItens();
    EXPECT_EQ(TTotaisNF::getValorDescontoItens(c().venda.listaDeItensNF.get()), reais(10));
    EXPECT_EQ(t()._vDesconto, reais(10));
}

// A line that takes no document discount (an item on promotion) keeps its
// value; the net value typed is still the total: the lines that take the
// discount (or the surcharge) take all of it, to the cent, the discount
// granted and logged (P - N) is the one the document holds.
TEST_P(DescontoNaVenda, ValorLiquidoComLinhaSemDescontoEOTotalDigitado) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    struct Caso {
        double liquido;
        double desconto;   // the document's discount
    };
    for (const Caso& caso : {Caso{25, 5}, Caso{25.01, 4.99}, Caso{29.99, 0.01}, Caso{35, 0}, Caso{30.01, 0}}) {
        SCOPED_TRACE(caso.liquido);
        c().venda.listaDeItensNF.reset();
        c().venda.totaisNF.reset();
        c().venda.somasMantidas.reset();
        itens(2, true);
        ASSERT_TRUE(documento->confirmarValorLiquido(reais(caso.liquido)));
        EXPECT_EQ(t()._vTotalNF, reais(caso.liquido));
        EXPECT_EQ(tela->total, reais(caso.liquido).formatar(2));
        EXPECT_EQ(t()._vDesconto, reais(caso.desconto));
        EXPECT_EQ(TTotaisNF::getValorDescontoItens(c().venda.listaDeItensNF.get()), reais(caso.desconto));
        // The line without the discount as it was.
        const TItemNF& sem = *c().venda.listaDeItensNF->Items(2);
        EXPECT_EQ(valorDaLinha(sem), reais(10));
        EXPECT_EQ(sem._vDesconto, Currency());
        // What F2 does on the way to the store keeps it.
        documento->ajustarDiferencaDescontoItens();
        TTotaisNF(*c().ctx).fixarDescontoDoDocumento();
        EXPECT_EQ(t()._vTotalNF, reais(caso.liquido));
        if (caso.desconto > 0) {
            const QList<Evento> ev = eventos();
            ASSERT_FALSE(ev.isEmpty());
            EXPECT_NEAR(ev.last().vlValor, caso.desconto, 1e-9);
        }
    }
}

// The amount granted by value stays in reais while its percentage is in
// force, through a recount of every line; a percentage of its own (another
// one typed) ends it, and so do lines that take a discount no longer worth
// more than the amount (the percentage then stays on them).
TEST_P(DescontoNaVenda, ValorLiquidoMantidoEmReaisAteOutroPercentual) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    itens(2, true);
    ASSERT_TRUE(documento->confirmarValorLiquido(reais(25)));
    const auto recontar = [&] {
        TImpostosItem(*c().ctx).recalcularPrecoUnitarioItens();
        tela->calcularTotaisNF(t()._pDesconto);
    };
    recontar();
    EXPECT_EQ(t()._vTotalNF, reais(25));
    EXPECT_EQ(TTotaisNF::getValorDescontoItens(c().venda.listaDeItensNF.get()), reais(5));

    // 10 % typed: 2,00 of the two lines that take it, the amount gone.
    documento->aplicarPercentual(10);
    recontar();
    EXPECT_EQ(t()._vTotalNF, reais(28));
    EXPECT_EQ(t()._vDescontoEmValor, Currency());

    // 19,00 granted on the lines, then one of them taken out: the 1,00 left
    // is less than the 11,00 granted; the percentage stays, nothing below 0.
    ASSERT_TRUE(documento->confirmarValorLiquido(reais(19)));
    EXPECT_EQ(t()._vTotalNF, reais(19));
    c().venda.listaDeItensNF->Delete(0);
    recontar();
    EXPECT_EQ(t()._vDescontoEmValor, Currency());
    for (const TItemNF* i : *c().venda.listaDeItensNF) EXPECT_GT(i->_precoTotal, Currency());
}

// The amount typed must leave something for the products once the freight
// (and the other additions) are taken out: with 50,00 of freight on 20,00 of
// products, 30,00 asked for a 200 % discount, the lines went to 0,00 and the
// note came to 50,00, told as done. Refused with a message, nothing changed
// nor logged; the dialog stays for another amount.
TEST_P(DescontoNaVenda, ValorLiquidoQueNaoCobreAsDespesasRecusado) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    c().opcoes.EdtVlFrete = QStringLiteral("50,00");
    itens(2);
    ASSERT_EQ(t()._vTotalNF, reais(70));
    for (const double digitado : {30.0, 50.0}) {
        SCOPED_TRACE(digitado);
        roteiro.roteiro().mostradas.clear();
        EXPECT_FALSE(documento->confirmarValorLiquido(reais(digitado)));
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto,
                  QStringLiteral("O valor digitado não cobre o frete, o seguro, as outras despesas e os impostos da "
                                 "nota (R$ 50,00): digite um valor maior."));
        EXPECT_DOUBLE_EQ(t()._pDesconto, 0);
        EXPECT_EQ(t()._vTotalNF, reais(70));
        EXPECT_EQ(tela->desconto, QStringLiteral("0,00"));
        EXPECT_TRUE(eventos().isEmpty());
    }
    roteiro.roteiro().mostradas.clear();
    EXPECT_TRUE(documento->confirmarValorLiquido(reais(50.01)));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(t()._vTotalNF, reais(50.01));
}

TEST_P(DescontoNaVenda, DescontoDaPrevendaChegaAoValorDaPrevenda) {
    struct Caso {
        double prevenda;
        int linhas;
    };
    for (const Caso& caso : {Caso{90, 10}, Caso{89.5, 3}, Caso{47.77, 7}}) {
        SCOPED_TRACE(caso.prevenda);
        c().venda.listaDeItensNF.reset();
        c().venda.totaisNF.reset();
        c().venda.listaDePrevendas.reset();
        auto prevenda = TPrevenda::Novo();
        prevenda->_valor = reais(caso.prevenda);
        garantirLista(c().venda.listaDePrevendas).Add(std::move(prevenda));
        // Lines worth 100,00 in all, brought by the pre-sale.
        const QString preco = formatarFloat(100.0 / caso.linhas, QStringLiteral("0.00"));
        for (int i = 0; i < caso.linhas; ++i) {
            ASSERT_TRUE(c().construir(produtoDeTeste(101 + i), QStringLiteral("1"), preco, QStringLiteral("5102"),
                                      nullptr, true));
            c().ultimo()._itemDePrevenda = true;
        }
        tela->calcularTotaisNF(0);
        const Currency produtos = t()._vTotalProdutos;
        documento->calcularDescontoPrevendaPedido();

        const double p = t()._pDesconto;
        EXPECT_GE(p, percentualDaPrevenda(reais(caso.prevenda), Currency(), Currency(), produtos) - 1e-9);
        EXPECT_LE(t()._vTotalNF, reais(caso.prevenda));
        EXPECT_EQ(tela->total, formatarFloat(t()._vTotalNF.paraDouble(), QStringLiteral("0.00")));
        EXPECT_EQ(tela->desconto, floatParaTexto(p));
        // The items' discounts add up to the document's.
        EXPECT_EQ(TTotaisNF::getValorDescontoItens(c().venda.listaDeItensNF.get()), t()._vDesconto);
        // The document is stored to the cent: discount and net total meet there
        // (the items keep four decimals, the net total two).
        EXPECT_EQ(t()._vDesconto.formatar(2), (produtos - t()._vTotalNF).formatar(2));
    }
}

// The pre-sale, the line added by hand and the line without discount meet
// exactly: 0,10 + 0,20 - 0,30 leaves nothing to discount (summed as doubles
// it stays a hair above 0, and the line took a 100 % discount).
TEST_P(DescontoNaVenda, PrevendaComAlvoExatamenteZeroNaoDaDesconto) {
    auto prevenda = TPrevenda::Novo();
    prevenda->_valor = reais(0.10);
    garantirLista(c().venda.listaDePrevendas).Add(std::move(prevenda));
    ASSERT_TRUE(c().construir(produtoDeTeste(101), QStringLiteral("1"), QStringLiteral("0,30"), QStringLiteral("5102"),
                              nullptr, true));
    c().ultimo()._itemDePrevenda = true;
    c().ultimo()._temDesconto = false;
    ASSERT_TRUE(c().construir(produtoDeTeste(102), QStringLiteral("1"), QStringLiteral("0,20"), QStringLiteral("5102"),
                              nullptr, true));
    tela->calcularTotaisNF(0);
    documento->calcularDescontoPrevendaPedido();
    EXPECT_DOUBLE_EQ(t()._pDesconto, 0);
    EXPECT_EQ(t()._vDesconto, Currency());
    EXPECT_EQ(t()._vTotalNF, reais(0.50));
    EXPECT_EQ(c().ultimo()._vDesconto, Currency());
}

TEST_P(DescontoNaVenda, SemPrevendaODescontoFicaZero) {
    itens(2);
    garantirLista(c().venda.listaDePedidos).Add(TPedido::Novo());
    documento->calcularDescontoPrevendaPedido();
    EXPECT_DOUBLE_EQ(t()._pDesconto, 0);
    EXPECT_EQ(t()._vTotalNF, reais(20));
    EXPECT_EQ(tela->desconto, QStringLiteral("0"));
}

TEST_P(DescontoNaVenda, PrevendaTemDescontoSoNosItensVivos) {
    executar(QStringLiteral("INSERT INTO IteOrcamento (nrOrcamento, cdIteLcto, valorDesconto, dsSituacao) VALUES "
                            "(70, 1, 0, 'N'), (70, 2, 1.5, 'S'), (71, 1, 0, 'N'), (71, 2, 0.5, 'N'), "
                            "(72, 1, NULL, 'N')"));
    TPrincipal principal;
    EXPECT_FALSE(principal.prevendaTemDescontoItens(70)) << "the discounted item is cancelled";
    EXPECT_TRUE(principal.prevendaTemDescontoItens(71));
    EXPECT_FALSE(principal.prevendaTemDescontoItens(72));
    EXPECT_FALSE(principal.prevendaTemDescontoItens(99));
}

// The mark that keeps an item out of the service order's discount sum is
// read as the shared database compares it: 's' (and, where the column holds
// it, 'S ') is 'S'. A service order whose only discounted item carries the
// mark has no discount in its items: that item charges its price less its
// discount (20,00 - 3,00), whatever case the other program wrote.
TEST_P(DescontoNaVenda, MarcaForaDoDescontoDaOSEmQualquerCaixa) {
    std::vector<std::pair<const char*, const char*>> casos{{"S", "17,00"}, {"s", "17,00"}, {"A", "20,00"}};
    // PostgreSQL keeps the column's one character; SQLite keeps what it is given.
    if (modulo().conexao().motor() == db::Motor::SQLite) casos.push_back({"S ", "17,00"});
    int numero = 80;
    for (const auto& [marca, preco] : casos) {
        SCOPED_TRACE(marca);
        ++numero;
        executar(QStringLiteral("INSERT INTO IteOrcamento (nrOrcamento, cdIteLcto, valorDesconto, dsSituacao) VALUES "
                                "(:n, 1, 0, 'N'), (:n, 2, 3, :m)"),
                 {{"n", numero}, {"m", QString::fromLatin1(marca)}});
        TPrincipal principal;
        TLinhaOrcamento l;
        l.cdProduto = QStringLiteral("2");
        l.nrQtd = 1;
        l.vlPreco = reais(20);
        l.vlDesconto = reais(20);
        l.valorDesconto = reais(3);
        l.nrOrcamento = numero;
        EXPECT_EQ(decimal::formatarMoeda(principal.precoDoItemDaPrevenda(l, true).preco), QString::fromLatin1(preco));
    }
}

INSTANCIAR_EM_CADA_BANCO(DescontoNaVenda);

// --- the value dialog ----------------------------------------------------------------------

class DialogoDescontoNF : public ::testing::Test {
protected:
    void SetUp() override {
        dialogo = std::make_unique<TFormDescontoNF>(nullptr, [this](Currency v) {
            recebidos << v;
            return concede;
        });
        dialogo->show();
        QApplication::setActiveWindow(dialogo.get());
    }
    ui::RoteiroAtivo roteiro;
    QList<Currency> recebidos;
    bool concede = true;
    std::unique_ptr<TFormDescontoNF> dialogo;
};

TEST_F(DialogoDescontoNF, Forma) {
    EXPECT_EQ(FormDescontoNF, dialogo.get());
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Desconto no valor da NF-e"));
    EXPECT_EQ(dialogo->lblValorLiquido->text(), QStringLiteral("Valor líquido"));
    EXPECT_EQ(dialogo->edtValorLiquido->text(), QStringLiteral("0,00"));
    EXPECT_EQ(dialogo->btnConfirmar->text(), QStringLiteral("F2 Confirmar"));
    EXPECT_EQ(dialogo->btnCancelar->text(), QStringLiteral("F4 Cancelar"));
    EXPECT_EQ(dialogo->Confirmar1->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(dialogo->Cancelar1->shortcut(), QKeySequence(Qt::Key_F4));
    dialogo.reset();
    EXPECT_EQ(FormDescontoNF, nullptr);
}

TEST_F(DialogoDescontoNF, ValorZeroOuInvalidoNaoPassa) {
    dialogo->edtValorLiquido->setText(QStringLiteral("0,00"));
    dialogo->btnConfirmar->click();
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("O valor líquido deve ser maior que zero."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Valor inválido"));
    dialogo->edtValorLiquido->setText(QStringLiteral("1,2,3"));
    dialogo->btnConfirmar->click();
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[1].icone, ui::Icone::Erro);
    EXPECT_TRUE(recebidos.isEmpty());
    EXPECT_TRUE(dialogo->isVisible());
}

TEST_F(DialogoDescontoNF, ConfirmaComF2EFechaQuandoConcedido) {
    dialogo->edtValorLiquido->setFocus();
    dialogo->edtValorLiquido->selectAll();
    QTest::keyClicks(dialogo->edtValorLiquido, QStringLiteral("87.5"));
    EXPECT_EQ(dialogo->edtValorLiquido->text(), QStringLiteral("87,5")) << "the decimal filter";
    concede = false;
    dialogo->Confirmar1->trigger();
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(recebidos[0], reais(87.5));
    EXPECT_TRUE(dialogo->isVisible()) << "refused: the dialog stays";
    concede = true;
    dialogo->Confirmar1->trigger();
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
}

// The typed amount is taken at the cent, rounded on the typed digits with
// halves away from zero, whether F2 is pressed in the field or after
// leaving it (which shows the amount F2 takes).
TEST_F(DialogoDescontoNF, EmpateDigitadoArredondaNoDecimalComOuSemSairDoCampo) {
    const struct {
        const char* digitado;
        const char* naSaida;
        const char* recebido;   // null: refused as not above zero
    } casos[] = {
        {"10,005", "10,01", "10.01"},   {"2.675", "2,68", "2.68"},     {"0,285", "0,29", "0.29"},
        {"1,00449", "1,00", "1.00"},    {"12,3", "12,30", "12.30"},    {"1234,565", "1234,57", "1234.57"},
        {"0,004", "0,00", nullptr},     {"0,005", "0,01", "0.01"},     {"-0,005", "0,00", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        for (const bool saindoDoCampo : {false, true}) {
            recebidos.clear();
            const auto avisos = roteiro.mostradas().size();
            dialogo->show();
            dialogo->edtValorLiquido->setFocus();
            dialogo->edtValorLiquido->selectAll();
            QTest::keyClicks(dialogo->edtValorLiquido, QString::fromLatin1(c.digitado));
            if (saindoDoCampo) {
                dialogo->edtValorLiquidoExit();
                EXPECT_EQ(dialogo->edtValorLiquido->text(), QString::fromUtf8(c.naSaida));
            }
            concede = false;
            dialogo->Confirmar1->trigger();
            if (c.recebido) {
                ASSERT_EQ(recebidos.size(), 1) << saindoDoCampo;
                EXPECT_EQ(recebidos[0], *Currency::deTexto(QString::fromLatin1(c.recebido))) << saindoDoCampo;
            } else {
                EXPECT_TRUE(recebidos.isEmpty()) << saindoDoCampo;
                ASSERT_EQ(roteiro.mostradas().size(), avisos + 1) << saindoDoCampo;
                EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("O valor líquido deve ser maior que zero."));
            }
        }
    }
}

TEST_F(DialogoDescontoNF, SaidaDoCampoFormataEZeraNegativo) {
    dialogo->edtValorLiquido->setText(QStringLiteral("12,3"));
    dialogo->edtValorLiquidoExit();
    EXPECT_EQ(dialogo->edtValorLiquido->text(), QStringLiteral("12,30"));
    dialogo->edtValorLiquido->setText(QStringLiteral("-5"));
    dialogo->edtValorLiquidoExit();
    EXPECT_EQ(dialogo->edtValorLiquido->text(), QStringLiteral("0,00"));
    dialogo->Cancelar1->trigger();
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_TRUE(recebidos.isEmpty());
}

// --- "Desconto %" on the sale screen -------------------------------------------------------

TEST(CampoDescontoNaTela, DigitosMarcamOCampoESaidaSemItensAvisa) {
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = DModulo;
    DModulo = &dm;
    {
        TPrincipal t;
        t.ligarEventosDesconto();
        EXPECT_EQ(t.EdtDesconto->maxLength(), 15);
        EXPECT_EQ(t.EdtDesconto->toolTip(), QStringLiteral("Desconto da nota fiscal em porcentagem"));
        t.isNFC = false;
        t.EdtDesconto->clear();
        QTest::keyClicks(t.EdtDesconto, QStringLiteral("a"));
        EXPECT_FALSE(t.usuarioAlterouDesconto);
        EXPECT_TRUE(t.EdtDesconto->text().isEmpty()) << "the decimal filter";
        QTest::keyClicks(t.EdtDesconto, QStringLiteral("2.5"));
        EXPECT_TRUE(t.usuarioAlterouDesconto);
        EXPECT_EQ(t.EdtDesconto->text(), QStringLiteral("2,5"));

        QChar tecla(u'7');
        t.usuarioAlterouDesconto = false;
        t.EdtDescontoKeyPress(tecla);
        EXPECT_TRUE(t.usuarioAlterouDesconto);
        t.usuarioAlterouDesconto = false;
        t.EdtDescontoExit();
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto,
                  QStringLiteral("O desconto deverá ser digitado após o primeiro item da nota fiscal."));
        EXPECT_EQ(t.EdtDesconto->text(), QStringLiteral("0,00"));
    }
    DModulo = anterior;
}

TEST(CampoDescontoNaTela, DescontoEmValorSoSemPrevendaECuponsEComTotal) {
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = DModulo;
    DModulo = &dm;
    {
        TPrincipal t;
        t.isNFC = false;
        const QString soFinanceiro =
            QStringLiteral("Essa opção está disponível apenas para NF-e que geram financeiro ou diferentes de pré-venda.");

        t.EdtDesconto->setEnabled(false);
        t.abrirDescontoEmValor();
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Aviso"));
        t.EdtDesconto->setEnabled(true);

        garantirLista(t.listaDePrevendas).Add(TPrevenda::Novo());
        t.abrirDescontoEmValor();
        ASSERT_EQ(roteiro.mostradas().size(), 2u);
        EXPECT_EQ(roteiro.mostradas()[1].texto, soFinanceiro);
        t.listaDePrevendas.reset();

        // An order is allowed only for activity "A".
        garantirLista(t.listaDePedidos).Add(TPedido::Novo());
        t.tipoAtividade = QStringLiteral("C");
        t.abrirDescontoEmValor();
        ASSERT_EQ(roteiro.mostradas().size(), 3u);
        EXPECT_EQ(roteiro.mostradas()[2].texto, soFinanceiro);
        t.tipoAtividade = QStringLiteral("A");
        t.EdtTotal->setText(QStringLiteral("0,00"));
        t.abrirDescontoEmValor();
        EXPECT_EQ(roteiro.mostradas().size(), 3u) << "a total of 0 does nothing";

        // With a total the dialog opens on it; cancelled, it is freed.
        t.EdtTotal->setText(QStringLiteral("50,00"));
        QString proposto;
        QTimer::singleShot(0, [&] {
            ASSERT_NE(FormDescontoNF, nullptr);
            proposto = FormDescontoNF->edtValorLiquido->text();
            FormDescontoNF->Cancelar1->trigger();
        });
        t.abrirDescontoEmValor();
        EXPECT_EQ(proposto, QStringLiteral("50,00"));
        EXPECT_EQ(FormDescontoNF, nullptr);
        EXPECT_FALSE(t.usuarioAlterouDesconto);
        EXPECT_EQ(roteiro.mostradas().size(), 3u);
    }
    DModulo = anterior;
    NaoProcessaMsg();
}

}  // namespace

} // namespace arquivo_DescontosTest
