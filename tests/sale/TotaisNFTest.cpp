/*
 * Checks the totals a sales document ends with, and the texts and item shares that come out of the
 * same computation. Most tests fill a Documento in memory with lines and typed expenses, run
 * calcularTotaisNF through calcular, then read the totals from venda.totaisNF, the shares written
 * back into the lines, and the field texts from textosDosTotais. The lines must be complete before
 * the computation, since it reads them and, on the NF-e tab, rewrites some of their values.
 * Commission and chain-built lines use fixtures run on a database engine, and a last fixture
 * drives the real sale screen, whose own list and fields take the place of Documento.
 */
#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Funcoes.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/db/Conexao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "fiscal/TotaisNF.h"
#include "tests/sale/CenarioItem.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>

#include <array>
#include <functional>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TotaisNFTest {

namespace {

// Reads an expected amount written with a decimal point ("7.50"), unlike the typed fields, which
// use a comma. The result is dereferenced unchecked, so the text must be a valid number. Going
// through text keeps the amount exact, where a double such as 2.675 already lies slightly below
// its half cent.
Currency R(const char* texto) { return *Currency::deTexto(QString::fromUtf8(texto)); }

// A goods line: quantity, price before the discount and effective unit price
// (the same when the line has no discount), with its totals and discount as
// the item chain leaves them.
TItemNF& novaLinha(std::unique_ptr<TLista<TItemNF>>& lista, int numero, double quantidade, double precoReal,
                   double precoUnitario = -1) {
    // A negative value means that no effective price was given. Zero is a real price here:
    // linha(1, 10.00, 0) makes a line whose discount is its whole value, so the test must stay
    // "below zero" and not "zero or below".
    if (precoUnitario < 0) precoUnitario = precoReal;
    auto item = TItemNF::Novo();
    item->_numeroItem = numero;
    item->_codigo = QString::number(numero);
    item->_isProduto = true;
    item->_CST_ICMS = QStringLiteral("000");
    item->_quantidade = quantidade;
    item->_PrecoReal = Currency::deDouble(precoReal);
    item->_precoUnitario = Currency::deDouble(precoUnitario);
    // The product is taken in long double and brought to four places only once, at the end: 0,3335
    // x 3,7016 = 1,2344836 is kept as 1,2345. Tests further down rely on these four places.
    item->_PrecoRealTotal = Currency::deExtended(static_cast<long double>(quantidade) * precoReal);
    item->_precoTotal = Currency::deExtended(static_cast<long double>(quantidade) * precoUnitario);
    // An exact comparison of doubles is enough, because without an effective price both arguments
    // hold the very same value.
    item->_temDesconto = precoUnitario != precoReal;
    // The discount is the difference of the two stored totals, not a product of its own, so gross
    // less discount gives the net total to the last place.
    item->_vDesconto = item->_PrecoRealTotal - item->_precoTotal;
    // The list is created on the first line and takes over the item. The caller gets a reference
    // into it and goes on filling in taxes, weights or groups after the line is already in the
    // document.
    return *garantirLista(lista).Add(std::move(item));
}

// A document without a database: its connection is never opened, so any
// read the totals tried would fail the test ("Conexão com o banco de dados
// fechada.").
struct Documento {
    // "N" is the starting regime of each document; the Simples Nacional test replaces it with "S"
    // before computing.
    Documento() { config.vTipoEmpresa = QStringLiteral("N"); }

    TItemNF& linha(double quantidade, double precoReal, double precoUnitario = -1) {
        return novaLinha(venda.listaDeItensNF, ++numero, quantidade, precoReal, precoUnitario);
    }
    // A service is a line of quantity 1 that is no goods item, has no ICMS situation and carries
    // its value as ISSQN base. The ISSQN itself and the retention rates stay unset, so a case that
    // wants them sets them on the returned line.
    TItemNF& servico(double valor) {
        TItemNF& s = linha(1, valor);
        s._isProduto = false;
        s._CST_ICMS.clear();
        s._vBC_ISSQN = Currency::deDouble(valor);
        return s;
    }
    // Switches the document to the NF-e tab, where insurance and other expenses count and the
    // expenses are spread over the lines. A document that never calls this is totalled as one of
    // the sale tab, where only the freight is added.
    void nfe() {
        opcoes.isNFC = false;
        opcoes.tipoLancamento = 2;
    }
    // A new TTotaisNF for each call: whatever one computation leaves for the next is in the
    // document itself (its lines and totaisNF), which is what the tests that compute twice look
    // at.
    bool calcular(double p = 0) { return TTotaisNF(ctx).calcularTotaisNF(p); }
    // Valid only once totaisNF exists, after a computation that returned true or a
    // TImpostosNF::Novo() put there by the test. Without a list the computation returns false and
    // leaves it null.
    TImpostosNF& t() { return *venda.totaisNF; }

    TConfiguracoesPrincipal config;
    PerfilInstalacao perfil;
    TDadosVenda venda;
    TOpcoesDocumento opcoes;
    db::Conexao conexao{QStringLiteral("SemBanco")};
    TTabelasFiscais tabelas{conexao};
    TelaItemDeTeste tela;
    // Must stay below the members it is built from, since members are initialised in the order
    // they are declared. Tests change config, perfil and opcoes after this point and the
    // computation sees the change.
    TContextoItem ctx{config, perfil, venda, opcoes, tabelas, conexao, tela};
    int numero = 0;
};

// What a sale must total, to the cent ("0" where the case sets nothing).
struct Esperado {
    // The cases name these fields with designated initialisers, which C++ accepts only in
    // declaration order, so moving a field here stops the cases that name it from compiling.
    const char* produtos = "0";
    const char* desconto = "0";
    const char* frete = "0";
    const char* seguro = "0";
    const char* outras = "0";
    const char* bcIcms = "0";
    const char* icms = "0";
    const char* bcST = "0";
    const char* st = "0";
    const char* ipi = "0";
    const char* pis = "0";
    const char* cofins = "0";
    const char* desonerado = "0";
    const char* iss = "0";
    const char* ir = "0";
    const char* csll = "0";
    const char* inss = "0";
    // ICMS, ICMS-ST, IPI, PIS and COFINS added up, as in 23,04 + 11,74 + 10,00 = 44,78. The
    // services case leaves it at zero although it has ISSQN and retentions: those are not part of
    // this sum.
    const char* tributos = "0";
    // Goods and services less the discount and the relieved ICMS, plus freight, insurance, other
    // expenses, IPI and ICMS-ST: 100 + 20 + 5 + 3 + 10 + 11,74 = 149,74. ICMS, PIS, COFINS and the
    // retentions leave it unchanged.
    const char* total = "0";
};

// One row of the table: montar fills an empty Documento, and e holds what the computation must
// give. The name appears in the trace of a failure.
struct Venda {
    const char* nome;
    std::function<void(Documento&)> montar;
    Esperado e;
};

// Built once and shared by two tests. The spreading test takes its document by position,
// vendas()[9], so a row inserted before the NF-e case with IPI and ST, or a change of order, hands
// that test another document.
const std::vector<Venda>& vendas() {
    static const std::vector<Venda> v{
        {"simples na aba de venda",
         [](Documento& d) {
             d.linha(3, 10.00);
             d.linha(2, 4.99);
         },
         {.produtos = "39.98", .total = "39.98"}},
        {"linhas arredondadas antes da soma",
         [](Documento& d) {
             // Each 1,004 becomes 1,00 before it is added, giving 2,00. Adding first would give
             // 2,008 and so 2,01.
             d.linha(1, 1.004);
             d.linha(1, 1.004);
         },
         {.produtos = "2.00", .total = "2.00"}},
        {"descontos dos itens",
         [](Documento& d) {
             // The goods total is taken before the discount: 20,00 + 5,00 = 25,00. The 2,00 of
             // difference (2 x 10,00 against 2 x 9,00) appears as discount and leaves a total of
             // 23,00.
             d.linha(2, 10.00, 9.00);
             d.linha(1, 5.00);
         },
         {.produtos = "25.00", .desconto = "2.00", .total = "23.00"}},
        {"desconto igual aos produtos e frete digitado",
         [](Documento& d) {
             // An effective price of zero discounts the whole line, so goods and discount cancel
             // out and the total is the typed freight alone: 10,00 - 10,00 + 10,00.
             d.linha(1, 10.00, 0);
             d.opcoes.EdtVlFrete = QStringLiteral("10,00");
         },
         {.produtos = "10.00", .desconto = "10.00", .frete = "10.00", .total = "10.00"}},
        {"taxa de entrega da pré-venda no lugar do frete",
         [](Documento& d) {
             // The pre-sale's 7,50 takes the place of the typed 3,00; the two are not added. The
             // total is 27,50, not 30,50 or 23,00.
             d.linha(1, 20.00)._itemDePrevenda = true;
             auto p = TPrevenda::Novo();
             p->_numero = QStringLiteral("000321");
             p->_txEntrega = R("7.50");
             garantirLista(d.venda.listaDePrevendas).Add(std::move(p));
             d.opcoes.EdtVlFrete = QStringLiteral("3,00");
         },
         {.produtos = "20.00", .frete = "7.50", .total = "27.50"}},
        {"ICMS desonerado sai do total",
         [](Documento& d) { d.linha(1, 50.00)._vICMSDeson = Currency::deDouble(2.00); },
         {.produtos = "50.00", .desonerado = "2.00", .total = "48.00"}},
        {"seguro e outras despesas não valem na aba de venda",
         [](Documento& d) {
             d.linha(1, 10.00);
             d.opcoes.edtvlSeguro = QStringLiteral("5,00");
             d.opcoes.EdtOutrasDesp = QStringLiteral("3,00");
         },
         {.produtos = "10.00", .total = "10.00"}},
        {"frete digitado que não é número conta zero",
         [](Documento& d) {
             d.linha(1, 10.00);
             d.opcoes.EdtVlFrete = QStringLiteral("dez");
         },
         {.produtos = "10.00", .total = "10.00"}},
        {"impostos dos itens na aba de venda",
         [](Documento& d) {
             // Taxes already worked out on the lines are only added up here: ICMS 18,00 + 1,80,
             // PIS 0,65 + 0,06, COFINS 3,00 + 0,30. They make the 23,81 of taxes, while the total
             // stays at the goods' 109,99.
             TItemNF& a = d.linha(1, 100.00);
             a._vBC_ICMS = Currency::deDouble(100);
             a._vICMS = Currency::deDouble(18);
             a._vPIS = Currency::deDouble(0.65);
             a._vCOFINS = Currency::deDouble(3);
             TItemNF& b = d.linha(3, 3.33);
             b._vBC_ICMS = Currency::deDouble(9.99);
             b._vICMS = Currency::deDouble(1.80);
             b._vPIS = Currency::deDouble(0.06);
             b._vCOFINS = Currency::deDouble(0.30);
         },
         {.produtos = "109.99", .bcIcms = "109.99", .icms = "19.80", .pis = "0.71", .cofins = "3.30",
          .tributos = "23.81", .total = "109.99"}},
        {"NF-e com IPI, ST, frete, seguro e outras despesas",
         [](Documento& d) {
             d.nfe();
             TItemNF& i = d.linha(1, 100.00);
             i._CST_ICMS = QStringLiteral("010");
             // This rate is also applied to the line's shares of the expenses: 18 % of 20, 5 and 3
             // adds 3,60, 0,90 and 0,54 to the own ICMS of 18, which gives the 23,04 expected.
             i._pAliquota_ICMS = 18;
             i._vBC_ICMS = Currency::deDouble(100);
             i._vICMS = Currency::deDouble(18);
             i._vIPI = Currency::deDouble(10);
             i._pMVAST = 40;
             i._pICMS_ST = 18;
             // The starting values are consistent without the expenses: (100 + 10) x 1,4 = 154,
             // and 18 % of it, 27,72, less 18 is 9,72. Being above zero they let the line into the
             // recomputation, which ends at 34,776 - 23,04 = 11,736, so 11,74.
             i._vBC_ST = Currency::deDouble(154);   // the item's own computation, before the spreading
             i._vICMS_ST = Currency::deDouble(9.72);
             d.opcoes.EdtVlFrete = QStringLiteral("20,00");
             d.opcoes.edtvlSeguro = QStringLiteral("5,00");
             d.opcoes.EdtOutrasDesp = QStringLiteral("3,00");
         },
         // ST base (100 + 10 + 20 + 5 + 3) x 1,4; ST 18 % of it less the own
         // ICMS 18 + 3,60 + 0,90 + 0,54.
         {.produtos = "100.00", .frete = "20.00", .seguro = "5.00", .outras = "3.00", .bcIcms = "128.00",
          .icms = "23.04", .bcST = "193.20", .st = "11.74", .ipi = "10.00", .tributos = "44.78",
          .total = "149.74"}},
        {"NF-e: ST só para itens que já têm base e valor",
         [](Documento& d) {
             d.nfe();
             // Margin and ST rate are set, but _vBC_ST and _vICMS_ST stay at zero, and that alone
             // keeps the line out of the recomputation: no ST appears and the total is the goods'
             // 100,00.
             TItemNF& i = d.linha(1, 100.00);
             i._CST_ICMS = QStringLiteral("010");
             i._pMVAST = 40;
             i._pICMS_ST = 18;
         },
         {.produtos = "100.00", .total = "100.00"}},
        {"serviços com ISSQN e retenções arredondadas por item",
         [](Documento& d) {
             d.nfe();
             // Three equal lines show where the rounding happens. IR is 0,00505 a line, so 0,01
             // each and 0,03 in all, while rounding the sum 0,01515 would give 0,02. CSLL and INSS
             // come to the same amount either way. The total stays at 3,03, with no retention
             // taken off.
             for (int n = 0; n < 3; ++n) {
                 TItemNF& s = d.servico(1.01);
                 s._vISSQN = Currency::deDouble(0.05);
                 s._pIR = 0.5;     // 0,00505 -> 0,01 per item
                 s._pCSLL = 1;     // 0,0101 -> 0,01
                 s._pINSS = 11;    // 0,1111 -> 0,11
                 s._pesoBruto = 9;
             }
         },
         {.produtos = "3.03", .iss = "0.15", .ir = "0.03", .csll = "0.03", .inss = "0.33", .total = "3.03"}},
        {"item cancelado fica fora",
         [](Documento& d) {
             d.linha(1, 10.00);
             d.linha(4, 2.50)._vICMS = Currency::deDouble(1.80);
             d.linha(1, 1.99);
             // Takes out the middle line, 4 x 2,50, by moving it to the cancelled list. Its 10,00
             // must leave the goods and its 1,80 the ICMS, which the case expects at zero by not
             // naming it.
             TItemNF::excluirItemNF(2, d.venda.listaDeItensNF.get(), d.venda.listaDeItensCancelados);
         },
         {.produtos = "11.99", .total = "11.99"}},
        {"NF-e: CST 30 soma à base do ST as despesas rateadas na própria linha",
         [](Documento& d) {
             d.nfe();
             // This plain line has the same value as the CST 30 one, so each takes half of every
             // expense. It has no ICMS base of its own, so the 14,00 of base expected for the note
             // is just its half of the 28,00.
             d.linha(1, 100.00);
             TItemNF& i = d.linha(1, 100.00);
             i._CST_ICMS = QStringLiteral("030");
             i._pMVAST = 40;
             i._pICMS_ST = 18;
             // 100 x 1,4 = 140, and 18 % of it is 25,20. The recomputation adds the line's 14,00
             // after the margin, not before: 154,00, and 18 % of that is 27,72. The line has no
             // own ICMS to take off.
             i._vBC_ST = Currency::deDouble(140);   // the item's own computation, before the spreading
             i._vICMS_ST = Currency::deDouble(25.20);
             d.opcoes.EdtVlFrete = QStringLiteral("20,00");
             d.opcoes.edtvlSeguro = QStringLiteral("5,00");
             d.opcoes.EdtOutrasDesp = QStringLiteral("3,00");
         },
         // ST base 100 x 1,4 plus the line's half of the expenses (10 + 2,50
         // + 1,50); the spread ICMS bases go to the taxed line only.
         {.produtos = "200.00", .frete = "20.00", .seguro = "5.00", .outras = "3.00", .bcIcms = "14.00",
          .bcST = "154.00", .st = "27.72", .tributos = "27.72", .total = "255.72"}},
    };
    return v;
}

} // namespace

// Runs each row on a document of its own, so nothing carries over from one case to the next. All
// the fields of Esperado are compared, which makes a field the case doesn't name a check that the
// total is zero.
TEST(TotaisNF, VendasSomamCadaTotalAoCentavo) {
    for (const Venda& venda : vendas()) {
        SCOPED_TRACE(venda.nome);
        Documento d;
        venda.montar(d);
        ASSERT_TRUE(d.calcular());
        const TImpostosNF& t = d.t();
        const Esperado& e = venda.e;
        EXPECT_EQ(t._vTotalProdutos, R(e.produtos)) << "produtos";
        EXPECT_EQ(t._vDesconto, R(e.desconto)) << "desconto";
        EXPECT_EQ(t._vFrete, R(e.frete)) << "frete";
        EXPECT_EQ(t._vSeg, R(e.seguro)) << "seguro";
        EXPECT_EQ(t._vOutrasDespAcessoria, R(e.outras)) << "outras despesas";
        EXPECT_EQ(t._vBcIcmsProdutos, R(e.bcIcms)) << "base do ICMS";
        EXPECT_EQ(t._vIcmsProdutos, R(e.icms)) << "ICMS";
        EXPECT_EQ(t._vBcIcmsSTProdutos, R(e.bcST)) << "base do ICMS-ST";
        EXPECT_EQ(t._vIcmsSTProdutos, R(e.st)) << "ICMS-ST";
        EXPECT_EQ(t._vIpiProdutos, R(e.ipi)) << "IPI";
        EXPECT_EQ(t._vPisProdutos, R(e.pis)) << "PIS";
        EXPECT_EQ(t._vCofinsProdutos, R(e.cofins)) << "COFINS";
        EXPECT_EQ(t._vIcmsDesonerado, R(e.desonerado)) << "ICMS desonerado";
        EXPECT_EQ(t._vIssqnServicos, R(e.iss)) << "ISSQN";
        EXPECT_EQ(t._vTotalIR, R(e.ir)) << "IR";
        EXPECT_EQ(t._vTotalCSL, R(e.csll)) << "CSLL";
        EXPECT_EQ(t._vTotalINSS, R(e.inss)) << "INSS";
        EXPECT_EQ(t._vTotalTributos, R(e.tributos)) << "tributos";
        EXPECT_EQ(t._vTotalNF, R(e.total)) << "total";
        // No case expects a surcharge, so this is compared with zero directly instead of being a
        // field of Esperado.
        EXPECT_EQ(t._vAcrescimo, Currency());
        // The screen's texts come from the same values.
        const TTextosTotais textos = textosDosTotais(t);
        // The field names are easily mixed up: edtSubTotalC shows the note's total with "R$ " in
        // front, and EdtTotal the same amount without it, while EdtSubTotal shows the goods before
        // discount and expenses.
        EXPECT_EQ(textos.edtSubTotalC, QStringLiteral("R$ ") + R(e.total).formatar(2));
        EXPECT_EQ(textos.EdtTotal, R(e.total).formatar(2));
        EXPECT_EQ(textos.EdtSubTotal, R(e.produtos).formatar(2));
    }
}

// Looks at what the computation leaves in the line itself, not just in the note. With a single
// line the whole of each expense is its share: freight 20,00 with ICMS 3,60, insurance 5,00 with
// 0,90, other expenses 3,00 with 0,54.
TEST(TotaisNF, SpreadingOnTheNFeTabWritesTheItemsAndTheScreensIcmsFields) {
    Documento d;
    // Position 9 is the NF-e case with IPI, ST and all three expenses; the amounts below belong to
    // that row and must change along with it.
    const Venda& venda = vendas()[9];
    venda.montar(d);
    ASSERT_TRUE(d.calcular());
    const TItemNF& i = *d.venda.listaDeItensNF->Items(0);
    EXPECT_DOUBLE_EQ(i._vFrete.paraDouble(), 20);
    EXPECT_DOUBLE_EQ(i._vICMS_Frete.paraDouble(), 3.60);
    // The line's starting 154 and 9,72 have been overwritten by the recomputed base and value.
    EXPECT_DOUBLE_EQ(i._vBC_ST.paraDouble(), 193.20);
    EXPECT_DOUBLE_EQ(i._vICMS_ST.paraDouble(), 11.74);
    EXPECT_EQ(d.t()._vBcIcmsFreteProdutos, R("20"));
    EXPECT_EQ(d.t()._vIcmsFreteProdutos, R("3.60"));
    EXPECT_EQ(d.t()._vBcIcmsSeg, R("5"));
    EXPECT_EQ(d.t()._vIcmsSeg, R("0.90"));
    EXPECT_EQ(d.t()._vBcIcmsOutrasDespAcessorias, R("3"));
    EXPECT_EQ(d.t()._vIcmsOutrasDespAcessorias, R("0.54"));
    const TTextosTotais textos = textosDosTotais(d.t());
    EXPECT_EQ(textos.EdtBaseCalcIcmsSub, QStringLiteral("193,20"));
    EXPECT_EQ(textos.EdtIcmsSub, QStringLiteral("11,74"));
    EXPECT_EQ(textos.EdtTotal, QStringLiteral("149,74"));
    // Computing again gives the same: the spreading and the ST recomputation
    // start from the typed values, not from their previous results.
    ASSERT_TRUE(d.calcular());
    EXPECT_EQ(d.t()._vIcmsSTProdutos, R("11.74"));
    EXPECT_EQ(d.t()._vTotalNF, R("149.74"));
}

// Freight, insurance and other costs typed with a half cent (the field
// confirmed without leaving it) reach the note at the cent, rounded on the
// typed digits with halves away from zero: the note's total is the sum of
// its parts as the note writes them, and the items' shares add up to each.
TEST(TotaisNF, DespesasDigitadasComMeioCentavoLidasNoCentavo) {
    // The amounts are chosen so that rounding through a double shows: 2,675 is stored in binary
    // just below the half cent and would come out as 2,67. The total is 100 + 10,01 + 2,68 + 0,29
    // = 112,98.
    Documento d;
    d.nfe();
    d.linha(1, 60.00);
    d.linha(1, 40.00);
    d.opcoes.tipoFrete = 0;
    d.opcoes.EdtVlFrete = QStringLiteral("10,005");
    d.opcoes.edtvlSeguro = QStringLiteral("2,675");
    d.opcoes.EdtOutrasDesp = QStringLiteral("0,285");
    ASSERT_TRUE(d.calcular());
    EXPECT_EQ(d.t()._vFrete, R("10.01"));
    EXPECT_EQ(d.t()._vSeg, R("2.68"));
    EXPECT_EQ(d.t()._vOutrasDespAcessoria, R("0.29"));
    EXPECT_EQ(d.t()._vTotalNF, R("112.98"));
    Currency frete, seguro, outras;
    for (const TItemNF* i : *d.venda.listaDeItensNF) {
        // Each share must already be in whole cents. Shares with hidden decimals could add up here
        // and still differ from the note once they are written with two places.
        for (const Currency& parte : {i->_vFrete, i->_vSeg, i->_vOutro}) EXPECT_EQ(parte, parte.arredondada(2));
        frete += i->_vFrete;
        seguro += i->_vSeg;
        outras += i->_vOutro;
    }
    EXPECT_EQ(frete, R("10.01"));
    EXPECT_EQ(seguro, R("2.68"));
    EXPECT_EQ(outras, R("0.29"));
}

// A negative freight, insurance or other cost is no expense of the note:
// leaving the field on the NF-e tab turns it into 0,00, and confirmed
// without leaving it the note reads the same (no total below its goods, no
// line with a share or a base below zero).
TEST(TotaisNF, DespesaNegativaDigitadaNaoEntraNaNota) {
    // Whole cents, a half cent, the smallest cent and an amount that rounds to zero, each below
    // zero. The same text goes into all three fields.
    const char* const digitados[] = {"-5,00", "-2,675", "-0,01", "-0,004"};
    for (const char* digitado : digitados) {
        SCOPED_TRACE(digitado);
        Documento d;
        d.nfe();
        for (double preco : {60.00, 40.00}) {
            TItemNF& l = d.linha(1, preco);
            l._pAliquota_ICMS = 18;
            // The lines get an ICMS base of their own so that the note's base has a value to be
            // compared with: a negative share let into the bases would bring it below 100.
            l._vBC_ICMS = l._PrecoRealTotal;
        }
        d.opcoes.tipoFrete = 0;
        d.opcoes.EdtVlFrete = QString::fromUtf8(digitado);
        d.opcoes.edtvlSeguro = QString::fromUtf8(digitado);
        d.opcoes.EdtOutrasDesp = QString::fromUtf8(digitado);
        ASSERT_TRUE(d.calcular());
        EXPECT_EQ(d.t()._vFrete, Currency());
        EXPECT_EQ(d.t()._vSeg, Currency());
        EXPECT_EQ(d.t()._vOutrasDespAcessoria, Currency());
        EXPECT_EQ(d.t()._vTotalNF, R("100"));
        EXPECT_EQ(d.t()._vBcIcmsProdutos, R("100"));
        for (const TItemNF* i : *d.venda.listaDeItensNF)
            for (const Currency& c : {i->_vFrete, i->_vSeg, i->_vOutro, i->_vBC_ICMS_Frete, i->_vBC_ICMS_Seg,
                                      i->_vBC_ICMS_Outro})
                EXPECT_EQ(c, Currency()) << "item " << i->_numeroItem;
    }
}

// An empty list is not the same as no list: with one created here the computation runs and returns
// true. On the NF-e tab the expenses still reach the total, 10,00 + 5,50 + 1,25 = 16,75, although
// there is no line to spread them over.
TEST(TotaisNF, EmptyListGivesZeroesAndTheExpensesOnly) {
    Documento naVenda;
    garantirLista(naVenda.venda.listaDeItensNF);
    ASSERT_TRUE(naVenda.calcular());
    EXPECT_EQ(naVenda.t()._vTotalNF, Currency());
    EXPECT_EQ(textosDosTotais(naVenda.t()).edtSubTotalC, QStringLiteral("R$ 0,00"));

    Documento naNFe;
    naNFe.nfe();
    garantirLista(naNFe.venda.listaDeItensNF);
    naNFe.opcoes.EdtVlFrete = QStringLiteral("10,00");
    naNFe.opcoes.edtvlSeguro = QStringLiteral("5,50");
    naNFe.opcoes.EdtOutrasDesp = QStringLiteral("1,25");
    ASSERT_TRUE(naNFe.calcular());
    EXPECT_EQ(naNFe.t()._vTotalProdutos, Currency());
    EXPECT_EQ(naNFe.t()._vTotalNF, R("16.75"));
    EXPECT_EQ(textosDosTotais(naNFe.t()).EdtPesoBruto, QStringLiteral("0,000"));
}

// Covers the two ways the computation declines to run and returns false: no list of items, and
// natureza 8 without notaComplementarDeValor.
TEST(TotaisNF, NothingWithoutAListNorOnAComplementaryNoteThatIsNoValueComplement) {
    Documento semLista;
    EXPECT_FALSE(semLista.calcular());
    EXPECT_FALSE(semLista.venda.totaisNF);

    Documento complementar;
    complementar.nfe();
    complementar.linha(1, 10.00);
    ASSERT_TRUE(complementar.calcular());
    complementar.linha(1, 5.00);
    complementar.opcoes.natureza = 8;
    EXPECT_FALSE(complementar.calcular());
    // The refused computation leaves the earlier totals as they were: still 10,00, although the
    // list already holds another 5,00. A caller that ignores the false reads old totals.
    EXPECT_EQ(complementar.t()._vTotalNF, R("10.00"));

    complementar.opcoes.notaComplementarDeValor = true;
    EXPECT_TRUE(complementar.calcular());
    EXPECT_EQ(complementar.t()._vTotalNF, R("15.00"));
}

// The totals object made by the test is filled in, not replaced, so fields the computation doesn't
// write keep what they held. The percentage is recorded as given, except that one below zero
// becomes zero.
TEST(TotaisNF, PercentageIsRecordedNegativeAsZeroAndOtherFieldsKeepTheirValues) {
    Documento d;
    d.linha(1, 10.00);
    d.venda.totaisNF = TImpostosNF::Novo();
    d.t()._vDesconto2Casas = R("1.23");
    d.t()._vFCP = Currency::deBruto(45000);
    d.t()._vIPIDevol = Currency::deBruto(7000);
    ASSERT_TRUE(d.calcular(-5));
    EXPECT_EQ(d.t()._pDesconto, 0);
    EXPECT_EQ(d.t()._vDesconto2Casas, R("1.23"));
    EXPECT_EQ(d.t()._vFCP, Currency::deBruto(45000));
    EXPECT_EQ(d.t()._vIPIDevol, Currency::deBruto(7000));
    ASSERT_TRUE(d.calcular(7.5));
    EXPECT_EQ(d.t()._pDesconto, 7.5);
}

// The relieved ICMS of a line must be summed before the total that takes it off. A total using the
// sum left by the previous computation, zero here, would read 40,00 instead of 30 + 10 - 2 =
// 38,00.
TEST(TotaisNF, RelievedIcmsLowersTheTotalInTheSameComputation) {
    Documento d;
    d.linha(1, 30.00);
    ASSERT_TRUE(d.calcular());
    EXPECT_EQ(d.t()._vTotalNF, R("30.00"));
    d.linha(1, 10.00)._vICMSDeson = Currency::deDouble(2.00);
    ASSERT_TRUE(d.calcular());
    EXPECT_EQ(d.t()._vTotalNF, R("38.00"));
}

// With regime "S" the line's ICMS of 15 is left out of the taxes, and a negative credit counts as
// nothing instead of lowering the sum: 1,20 + 3,00 = 4,20. The ICMS still serves the ST: 12 % of
// 150 is 18, less 15 gives 3,00.
TEST(TotaisNF, SimplesNacionalTaxesAreThePositiveCreditsPlusST) {
    Documento d;
    d.nfe();
    d.config.vTipoEmpresa = QStringLiteral("S");
    TItemNF& a = d.linha(1, 100.00);
    a._CST_ICMS = QStringLiteral("0900");
    a._vICMS = Currency::deDouble(15);
    a._pMVAST = 50;
    a._pICMS_ST = 12;
    a._vBC_ST = Currency::deDouble(150);
    a._vICMS_ST = Currency::deDouble(3);
    a._vCredICMSSN = Currency::deDouble(1.20);
    d.linha(1, 10.00)._vCredICMSSN = Currency::deDouble(-0.50);
    ASSERT_TRUE(d.calcular());
    EXPECT_EQ(d.t()._vIcmsSTProdutos, R("3.00"));
    EXPECT_EQ(d.t()._vTotalTributos, R("4.20"));
}

// Unit weights are multiplied by the quantity: 2 x 1,5 + 0,5 x 0,333 = 3,1665 gross and 2 x 1,25 +
// 0,5 x 0,3 = 2,65 net. The note keeps the four places and only the text is cut to three, 3,167.
// The service's 100 is left out.
TEST(TotaisNF, WeightsCountGoodsOnly) {
    Documento d;
    d.nfe();
    TItemNF& a = d.linha(2, 10.00);
    a._pesoBruto = 1.5;
    a._pesoLiquido = 1.25;
    TItemNF& b = d.linha(0.5, 10.00);
    b._pesoBruto = 0.333;
    b._pesoLiquido = 0.3;
    d.servico(50)._pesoBruto = 100;
    ASSERT_TRUE(d.calcular());
    EXPECT_EQ(d.t()._vPesoBruto, R("3.1665"));
    EXPECT_EQ(d.t()._vPesoLiquido, R("2.65"));
    const TTextosTotais textos = textosDosTotais(d.t());
    EXPECT_EQ(textos.EdtPesoBruto, QStringLiteral("3,167"));
    EXPECT_EQ(textos.EdtPesoLiquido, QStringLiteral("2,650"));
}

TEST(TotaisNF, SumsByDiscountAndByOrigin) {
    Documento d;
    d.linha(2, 10.00, 9.00);                          // may take the discount
    d.linha(1, 1.005)._itemDePrevenda = true;         // 1,0050 kept, then 1,01 (exact, as its text)
    d.linha(3, 0.3333);                               // 0,9999 -> 1,00
    TTotaisNF totais(d.ctx);
    // Only the line sold below its price lands in this sum, and at its price before the discount:
    // 20,00, not 18,00. The other two make up the 2,01 next, each rounded to the cent first, so
    // both sums together give the goods total of 22,01.
    EXPECT_EQ(totais.getValorProdutosPodemTerDesconto(), R("20.00"));
    EXPECT_EQ(totais.getValorProdutosNaoPodemTerDesconto(), R("2.01"));
    EXPECT_EQ(totais.getValorTotalProdutos(), R("22.01"));
    // This sum skips the pre-sale line and is not rounded at all: 20,0000 + 0,9999.
    EXPECT_EQ(totais.getValorItensForaDaPrevenda(), R("20.9999"));
    EXPECT_EQ(TTotaisNF::getValorDescontoItens(d.venda.listaDeItensNF.get()), R("2.00"));
    EXPECT_EQ(TTotaisNF::getValorDescontoItens(nullptr), Currency());
}

// The unrounded sums keep every ten-thousandth however large (a double
// holding 24 691 357 802 469,1356 reads back ...,1367).
TEST(TotaisNF, UnroundedSumsAreExactAtAnySize) {
    Documento d;
    const Currency grande = R("12345678901234.5678");
    for (int k = 0; k < 2; ++k) {
        TItemNF& i = d.linha(1, 1.00);
        // Written straight into the fields, because linha takes doubles and eighteen digits would
        // not survive the trip.
        i._PrecoRealTotal = grande;
        i._vDesconto = grande;
    }
    const Currency soma = R("24691357802469.1356");
    EXPECT_EQ(TTotaisNF(d.ctx).getValorItensForaDaPrevenda(), soma);
    EXPECT_EQ(TTotaisNF::getValorDescontoItens(d.venda.listaDeItensNF.get()), soma);
}

// Lines are gathered by group code, and the groups come out in the order their first line appears:
// 2, then 7, although group 2 has a line after group 7. A null list gives an empty result.
TEST(TotaisNF, GroupTotalsAreSummedAsNumbers) {
    Documento d;
    auto grupo = [](TItemNF& i, int codigo, const char* nome) {
        i._codigoGrupo = codigo;
        i._nomeGrupo = QString::fromUtf8(nome);
    };
    grupo(d.linha(0.3335, 3.7016), 2, "Mercearia");   // 1,2345
    grupo(d.linha(1, 5.00), 7, "Bebidas");
    grupo(d.linha(0.3335, 3.7016), 2, "Mercearia");
    const QList<TTotalGrupo> grupos = totalizarGrupos(d.venda.listaDeItensNF.get());
    ASSERT_EQ(grupos.size(), 2);
    EXPECT_EQ(grupos[0].codigoGrupo, 2);
    EXPECT_EQ(grupos[0].nomeGrupo, QStringLiteral("Mercearia"));
    // Formatted once: 0,667 and 2,47 (row by row it read 0,334 + 0,334 and
    // 1,23 + 1,23).
    EXPECT_DOUBLE_EQ(grupos[0].quantidade, 0.667);
    // The two values of 1,2345 are added with all their places. Rounding is left to the
    // formatting, so the group reads 2,47 and not 2,46.
    EXPECT_EQ(grupos[0].valor, R("2.4690"));
    EXPECT_EQ(grupos[0].valor.formatar(2), QStringLiteral("2,47"));
    EXPECT_EQ(grupos[1].codigoGrupo, 7);
    EXPECT_EQ(grupos[1].valor, R("5.00"));
    EXPECT_TRUE(totalizarGrupos(nullptr).isEmpty());
}

TEST(TotaisNF, CreditsStopAtTheFirstEmptyNumberAndAtFifty) {
    std::array<TCreditoReferenciado, 51> creditos;
    // Fifty-one credits numbered 000001 to 000051, one above the limit: fifty of 1,10 make 55,00,
    // and counting the last one would give 56,10.
    for (int i = 0; i < 51; ++i) creditos[i] = {QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("1,10")};
    EXPECT_EQ(getQuantidadeCreditosReferenciados(creditos), 50);
    EXPECT_EQ(getValorCreditosReferenciados(creditos), R("55.00"));

    // An empty number ends the list even though the entries after it are filled in: only the first
    // two count, 1,10 + 10,50 = 11,60.
    creditos[2].lancamento.clear();
    creditos[1].valor = QStringLiteral("10,50");
    EXPECT_EQ(getQuantidadeCreditosReferenciados(creditos), 2);
    EXPECT_EQ(getValorCreditosReferenciados(creditos), R("11.60"));
    EXPECT_EQ(getQuantidadeCreditosReferenciados({}), 0);
}

// The values summed as the exact amounts they are written with: a half cent
// stays a half cent, with thousands marks or none, on either sign.
TEST(TotaisNF, CreditsSumTheExactAmounts) {
    struct Caso {
        std::vector<const char*> valores;
        const char* soma;
    } casos[] = {
        {{"1,005", "1,000"}, "2.005"},
        {{"0,335", "0,335", "0,335"}, "1.005"},
        {{"1.234,5675", "0,0001"}, "1234.5676"},
        {{"-0,145", "0,29"}, "0.145"},
        {{"abc", "2,675"}, "2.675"},
    };
    for (const Caso& c : casos) {
        std::vector<TCreditoReferenciado> creditos;
        // All the credits share one number, which shows that repeated numbers are each added. A
        // value that can't be read, such as "abc", counts as zero without ending the sum, since
        // only an empty number does that.
        for (const char* v : c.valores) creditos.push_back({QStringLiteral("000001"), QString::fromUtf8(v)});
        EXPECT_EQ(getValorCreditosReferenciados(creditos), R(c.soma)) << c.soma;
    }
}

// --- commission (group rates read from the database) ------------------------------------

class ComissaoItens : public TesteDeItem {
protected:
    void SetUp() override {
        TesteDeItem::SetUp();
        // A skip or a fatal failure in the base SetUp returns here like any other call, so without
        // this check the inserts would run on a database that was not made ready.
        if (IsSkipped() || HasFatalFailure()) return;
        // The three commission columns hold different rates, so a rate read from vlComissao1 or
        // vlComissao2 shows: the tests expect 5.
        executar(QStringLiteral("INSERT INTO Grupo (cdGrupo, nmGrupo, vlComissao, vlComissao1, vlComissao2) "
                                "VALUES (901, 'COMISSAO CINCO', 5, 7, 9)"));
        executar(QStringLiteral("INSERT INTO Grupo (cdGrupo, nmGrupo, vlComissao) VALUES (902, 'COMISSAO TRES', 3.3)"));
    }
    // A bare line with just what the commission reads: group, net total and the item's own rate.
    // It goes into the shared scenario's list and not into a Documento, because the group rates
    // come from the database.
    TItemNF& linha(int grupo, const char* total, double taxaPropria = 0) {
        auto item = TItemNF::Novo();
        item->_codigoGrupo = grupo;
        item->_precoTotal = R(total);
        item->_aliqComissaoDistribuidora = taxaPropria;
        item->_isProduto = true;
        return *garantirLista(c().venda.listaDeItensNF).Add(std::move(item));
    }
    double comissao(bool semFinanceiro = false, const QString& operacao = QStringLiteral("03 - venda")) {
        return TTotaisNF(*c().ctx).calcularComissaoItens(semFinanceiro, operacao).paraDouble();
    }
};

// The commission is rounded for each item at four places and then summed: 33,33 x 5 % = 1,6665 and
// 10,01 x 3,3 % = 0,33033, kept as 0,3303. Group 999 is not among the inserted ones, so its item
// gets zero and the others are unaffected.
TEST_P(ComissaoItens, GroupRateOfEachItemRoundedToFourDecimals) {
    TItemNF& a = linha(901, "33.33");
    TItemNF& b = linha(902, "10.01");
    TItemNF& semGrupo = linha(999, "50.00");
    EXPECT_NEAR(comissao(), 1.6665 + 0.3303, 1e-9);
    EXPECT_EQ(a._valorComissao, Currency::deDouble(1.6665));
    EXPECT_EQ(b._valorComissao, Currency::deDouble(0.3303));   // 0,33033
    EXPECT_EQ(semGrupo._valorComissao, Currency());
    TTotaisNF totais(*c().ctx);
    EXPECT_DOUBLE_EQ(totais.getComissaoGrupo(901), 5);
    EXPECT_EQ(totais.getComissaoGrupo(999), 0);
}

// The line's own rate, 3, and its group's, 5, differ, so the result on 100,00 tells which one was
// used. On the NF-e tab the own rate applies with activity "D" or with comissaoPorItem; one of the
// two is enough.
TEST_P(ComissaoItens, DistributorsAndPerItemProfileUseTheItemsOwnRateOnTheNFeTabOnly) {
    TItemNF& a = linha(901, "100.00", 3);
    c().nfe();
    c().config.tipoAtividade = QStringLiteral("D");
    EXPECT_DOUBLE_EQ(comissao(), 3.00);
    c().config.tipoAtividade.clear();
    EXPECT_DOUBLE_EQ(comissao(), 5.00);
    c().perfil.comissaoPorItem = true;
    EXPECT_DOUBLE_EQ(comissao(), 3.00);
    c().opcoes.isNFC = true;   // the sale tab always takes the group's rate
    EXPECT_DOUBLE_EQ(comissao(), 5.00);
    // Each computation overwrites the value in the item, so it now holds the last result, not the
    // 3,00 of the one before.
    EXPECT_EQ(a._valorComissao, Currency::deDouble(5.00));
}

// With semFinanceiro set the result doesn't come from the items: a customer return gives back the
// note's goods total, 40,00, and a sale gives zero. Once listaDeDevCliente has an entry the return
// gives zero too.
TEST_P(ComissaoItens, LaunchWithoutReceivablesTouchesNoItem) {
    TItemNF& a = linha(901, "40.00");
    a._valorComissao = Currency::deDouble(9);
    // The totals are put in by hand, since this path reads _vTotalProdutos and the test never runs
    // the computation that would fill it in.
    c().venda.totaisNF = TImpostosNF::Novo();
    c().venda.totaisNF->_vTotalProdutos = R("40.00");
    EXPECT_DOUBLE_EQ(comissao(true, QStringLiteral("04 - devolução de cliente")), 40.00);
    EXPECT_EQ(comissao(true, QStringLiteral("03 - venda")), 0);
    garantirLista(c().venda.listaDeDevCliente).Add(TDevCliente::Novo());
    EXPECT_EQ(comissao(true, QStringLiteral("04 - devolução de cliente")), 0);
    // The 9 set at the start is still there: none of the three calls rewrote the item's
    // commission.
    EXPECT_EQ(a._valorComissao, Currency::deDouble(9));
}

// A TEST_P body runs only where its suite is instantiated; this line makes the commission tests
// run once for each engine.
INSTANCIAR_EM_CADA_BANCO(ComissaoItens);

// --- the item chain's own lines ------------------------------------------------------------

class TotaisDaCadeia : public TesteDeItem {};

// Here the lines are not filled in by hand but built by the item chain from products, quantities
// and prices as typed. The goods must come to 3 x 10,00 + 2 x 4,99 = 39,98.
TEST_P(TotaisDaCadeia, LinesBuiltByTheItemChainTotalTheirTaxes) {
    ASSERT_TRUE(c().construir(produtoDeTeste(501), QStringLiteral("3"), QStringLiteral("10,00")));
    ASSERT_TRUE(c().construir(produtoDeTeste(502), QStringLiteral("2"), QStringLiteral("4,99")));
    ASSERT_TRUE(TTotaisNF(*c().ctx).calcularTotaisNF(0));
    const TImpostosNF& t = *c().venda.totaisNF;
    EXPECT_EQ(t._vTotalProdutos, R("39.98"));
    EXPECT_EQ(t._vTotalNF, R("39.98"));
    // Each line's ICMS at 18 %, PIS at 0,65 % and COFINS at 3 %, summed.
    double icms = 0, pis = 0, cofins = 0;
    // The expected taxes are taken from the lines themselves, added as they stand and rounded once
    // at the end, so the test follows whatever the chain worked out for these products.
    for (const TItemNF* i : *c().venda.listaDeItensNF) {
        icms += i->_vICMS.paraDouble();
        pis += i->_vPIS.paraDouble();
        cofins += i->_vCOFINS.paraDouble();
    }
    EXPECT_EQ(t._vIcmsProdutos, Currency::deDouble(arredondarCasasDecimais(2, icms)));
    EXPECT_EQ(t._vPisProdutos, Currency::deDouble(arredondarCasasDecimais(2, pis)));
    EXPECT_EQ(t._vCofinsProdutos, Currency::deDouble(arredondarCasasDecimais(2, cofins)));
}

INSTANCIAR_EM_CADA_BANCO(TotaisDaCadeia);

// --- on the sale screen ----------------------------------------------------------------------

// The real sale screen on a data module whose connection is not open: the
// totals must not need it.
class TotaisNaTela : public ::testing::Test {
protected:
    // The screen is created after DModulo points to the test's module and destroyed before the
    // earlier pointer is put back, so during its whole life it sees the same module.
    void SetUp() override {
        anterior = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
    }
    void TearDown() override {
        tela.reset();
        DModulo = anterior;
    }
    void abaNFe() {
        // With the signals blocked, changing the tab runs no handler connected to them; that is
        // why isNFC is set by hand next to it. The two must agree.
        const QSignalBlocker bloqueio(tela->pgcNFC);
        tela->isNFC = false;
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    }
    // Same line as in the tests above, but in the list the screen itself owns, which is the one
    // its calcularTotaisNF works on.
    TItemNF& linha(double quantidade, double preco, double precoUnitario = -1) {
        return novaLinha(tela->listaDeItensNF, ++numero, quantidade, preco, precoUnitario);
    }

    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = nullptr;
    std::unique_ptr<TPrincipal> tela;
    int numero = 0;
};

TEST_F(TotaisNaTela, SaleTabShowsTheTotalInItsSubtotalField) {
    tela->isNFC = true;
    // A text no computation would write: if it is still there at the end, the sale tab left the
    // NF-e tab's total field alone.
    tela->EdtTotal->setText(QStringLiteral("intocado"));
    // 3 x 9,50 + 4,99 + 2,50 of freight = 35,99. The discount is already off, and the freight
    // comes from the field's text.
    linha(3, 10.00, 9.50);
    linha(1, 4.99);
    tela->EdtVlFrete->setText(QStringLiteral("2,50"));
    tela->calcularTotaisNF(0);
    EXPECT_EQ(tela->totaisNF->_vTotalNF, R("35.99"));
    EXPECT_EQ(tela->edtSubTotalC->text(), QStringLiteral("R$ 35,99"));
    EXPECT_EQ(tela->EdtTotal->text(), QStringLiteral("intocado"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(TotaisNaTela, NFeTabShowsEveryTotalField) {
    abaNFe();
    // The reverse of the check on the sale tab: this amount must stay, since on the NF-e tab the
    // total goes to EdtTotal.
    tela->edtSubTotalC->setText(QStringLiteral("R$ 1,00"));
    TItemNF& i = linha(2, 50.00);
    i._vBC_ICMS = Currency::deDouble(100);
    i._vICMS = Currency::deDouble(12);
    i._vIPI = Currency::deDouble(5);
    i._vPIS = Currency::deDouble(0.65);
    i._vCOFINS = Currency::deDouble(3);
    i._pesoBruto = 1.25;
    i._pesoLiquido = 1.1;
    TItemNF& s = linha(1, 200.00);
    s._isProduto = false;
    s._CST_ICMS.clear();
    s._vBC_ISSQN = Currency::deDouble(200);
    s._vISSQN = Currency::deDouble(10);
    // The retentions are percentages of the service's 200,00: 3,00, 2,00 and 22,00. They fill
    // their own fields and are not taken off the total, which is 300 + 5 of IPI + 4 + 1 = 310,00.
    s._pIR = 1.5;
    s._pCSLL = 1;
    s._pINSS = 11;
    tela->EdtVlFrete->setText(QStringLiteral("0,00"));
    tela->edtvlSeguro->setText(QStringLiteral("4,00"));
    tela->EdtOutrasDesp->setText(QStringLiteral("1,00"));
    tela->calcularTotaisNF(0);
    EXPECT_EQ(tela->EdtPesoBruto->text(), QStringLiteral("2,500"));
    EXPECT_EQ(tela->EdtPesoLiquido->text(), QStringLiteral("2,200"));
    EXPECT_EQ(tela->EdtValorIcms->text(), QStringLiteral("12,00"));
    EXPECT_EQ(tela->EdtTotalIpi->text(), QStringLiteral("5,00"));
    EXPECT_EQ(tela->EdtvlPIS->text(), QStringLiteral("0,65"));
    EXPECT_EQ(tela->EdtvlCOFINS->text(), QStringLiteral("3,00"));
    EXPECT_EQ(tela->EdtBaseCalculoISSQN->text(), QStringLiteral("200,00"));
    EXPECT_EQ(tela->EdtValorISSQN->text(), QStringLiteral("10,00"));
    EXPECT_EQ(tela->EdtValorIR->text(), QStringLiteral("3,00"));
    EXPECT_EQ(tela->edtValorCSLL->text(), QStringLiteral("2,00"));
    EXPECT_EQ(tela->EdtValorINSS->text(), QStringLiteral("22,00"));
    EXPECT_EQ(tela->edtVlII->text(), QStringLiteral("0,00"));
    EXPECT_EQ(tela->EdtSubTotal->text(), QStringLiteral("300,00"));
    EXPECT_EQ(tela->EdtTotal->text(), QStringLiteral("310,00"));
    EXPECT_EQ(tela->edtSubTotalC->text(), QStringLiteral("R$ 1,00"));
}

TEST_F(TotaisNaTela, CommissionRateAskedOfTheOperator) {
    QString titulo, rotulo, proposta;
    QString resposta = QStringLiteral("7,5");
    bool confirmar = true;
    // Stands in for the operator. The text comes in holding the proposed rate and goes out holding
    // the answer; the lambda captures by reference, so setting confirmar to false later turns the
    // next question into a cancelled one.
    roteiro.roteiro().responderTexto = [&](const QString& t, const QString& r, QString& valor) {
        titulo = t;
        rotulo = r;
        proposta = valor;
        if (confirmar) valor = resposta;
        return confirmar;
    };
    EXPECT_EQ(tela->solicitarAliquotaComissao(QStringLiteral("5,00"), QStringLiteral("12-ARROZ")),
              QStringLiteral("7,50"));
    EXPECT_EQ(titulo, QStringLiteral("Solicitação da alíquota de comissão"));
    EXPECT_EQ(rotulo, QStringLiteral("Produto: 12-ARROZ"));
    EXPECT_EQ(proposta, QStringLiteral("5,00"));
    confirmar = false;   // cancelled: the proposed rate stays
    // The rate kept after a cancel is formatted as well: "5" comes back as "5,00".
    EXPECT_EQ(tela->solicitarAliquotaComissao(QStringLiteral("5"), QStringLiteral("12-ARROZ")),
              QStringLiteral("5,00"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// A rate out of its grammar is told, with the text as typed, and asked again:
// never taken as zero ("sete"), as its digits ("1a5" is not 15) nor below
// zero ("-2"). Given up after the message, the proposed rate stays; the
// corrected answer is taken. A blank answer keeps the proposal too.
TEST_F(TotaisNaTela, AliquotaDeComissaoForaDaGramaticaEAvisada) {
    const QString NAO_E = QString::fromUtf8("» não é uma alíquota de comissão: ");
    const QString ALGARISMOS =
        QString::fromUtf8("digite só algarismos, com uma vírgula antes das casas decimais (por exemplo 7,5).");
    struct Caso {
        const char* digitado;
        // "A" expects the message about digits and "N" the one about a negative percentage. Empty
        // means the first answer is final.
        const char* motivo;   // empty: no message
        const char* comCancelar;
        // Where the first answer is accepted or blank there is no second question, the "8" is
        // never asked for, and this column equals the one before.
        const char* comCorrecao;   // after "8"
    } casos[] = {
        {"sete", "A", "5,00", "8,00"},
        {"1a5", "A", "5,00", "8,00"},
        {"1,2,3", "A", "5,00", "8,00"},
        {"7,5%", "A", "5,00", "8,00"},
        {"123456789012345678901234567890", "A", "5,00", "8,00"},
        {"-2", "N", "5,00", "8,00"},
        {"   ", "", "5,00", "5,00"},
        {" 7,125 ", "", "7,13", "7,13"},
    };
    for (const Caso& c : casos) {
        for (const bool corrige : {false, true}) {
            SCOPED_TRACE(std::string(c.digitado) + (corrige ? " corrigido" : " cancelado"));
            // The recorded messages build up over the whole test, so they are cleared before each
            // run for the count below to be of this run alone.
            roteiro.roteiro().mostradas.clear();
            QStringList fila{QString::fromUtf8(c.digitado)};
            if (corrige) fila << QStringLiteral("8");
            int perguntas = 0;
            roteiro.roteiro().responderTexto = [&](const QString&, const QString&, QString& valor) {
                ++perguntas;
                // Once the prepared answers are used up the operator cancels. That gives the
                // "cancelado" run its ending, and keeps a dialog that goes on asking from looping
                // forever.
                if (fila.isEmpty()) return false;
                valor = fila.takeFirst();
                return true;
            };
            EXPECT_EQ(tela->solicitarAliquotaComissao(QStringLiteral("5,00"), QStringLiteral("12-ARROZ")),
                      QString::fromLatin1(corrige ? c.comCorrecao : c.comCancelar));
            const QString motivo = QString::fromLatin1(c.motivo);
            if (motivo.isEmpty()) {
                EXPECT_TRUE(roteiro.mostradas().empty());
                EXPECT_EQ(perguntas, 1);
            } else {
                ASSERT_EQ(roteiro.mostradas().size(), 1u);
                EXPECT_EQ(roteiro.mostradas()[0].texto,
                          QStringLiteral("«") + QString::fromUtf8(c.digitado).trimmed() + NAO_E +
                              (motivo == QLatin1String("N") ? QStringLiteral("a porcentagem não pode ser negativa.")
                                                            : ALGARISMOS));
                // The refused answer and then the correction or the cancel: two questions, with a
                // single message between them.
                EXPECT_EQ(perguntas, 2);
            }
        }
    }
}

// The spreading's remainder goes to the first goods item; when the shares
// rounded at the cent add up to more than the typed amount and that item's
// share is smaller than the excess (a cheap first line), the excess passes on
// to the next goods items: no line carries a negative share, and the shares
// still add up to the amount the note's total is made of.
TEST(TotaisNF, SobraNegativaDoRateioNaoDeixaParteNegativa) {
    struct Caso {
        const char* nome;
        std::vector<double> precos;
        const char* digitado;  // as typed
        const char* valor;     // the same amount
    };
    const std::vector<Caso> casos = {
        {"primeiro de 0,10 e três de 50,00, 5,00", {0.10, 50.00, 50.00, 50.00}, "5,00", "5.00"},
        {"primeiro de 0,01 e três de 0,08, 0,05", {0.01, 0.08, 0.08, 0.08}, "0,05", "0.05"},
        {"dois pequenos primeiro, 0,02", {0.01, 0.01, 0.08, 0.08, 0.08}, "0,02", "0.02"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Documento d;
        d.nfe();
        Currency produtos;
        for (double p : c.precos) produtos += d.linha(1, p)._PrecoRealTotal;
        d.opcoes.tipoFrete = 0;
        d.opcoes.EdtVlFrete = QString::fromUtf8(c.digitado);
        d.opcoes.edtvlSeguro = QString::fromUtf8(c.digitado);
        d.opcoes.EdtOutrasDesp = QString::fromUtf8(c.digitado);
        ASSERT_TRUE(d.calcular());
        const Currency digitado = R(c.valor);
        Currency frete, seguro, outras;
        for (const TItemNF* i : *d.venda.listaDeItensNF) {
            for (const Currency& parte : {i->_vFrete, i->_vSeg, i->_vOutro})
                EXPECT_GE(parte, Currency()) << "item " << i->_numeroItem;
            frete += i->_vFrete;
            seguro += i->_vSeg;
            outras += i->_vOutro;
        }
        EXPECT_EQ(frete, digitado);
        EXPECT_EQ(seguro, digitado);
        EXPECT_EQ(outras, digitado);
        // The three expenses are the same typed amount, so the total is the goods plus three times
        // it; a cent lost in any of the spreadings would break one of the sums above.
        EXPECT_EQ(d.t()._vTotalNF, produtos + digitado + digitado + digitado);
    }
}

// A pre-sale's delivery fee is kept at four places (a MONEY column): the
// note's freight is that fee at the cent, halves away from zero on the
// exact decimal, before it is spread. The total, the stored freight of the
// note (VALOR_FRETE) and of its lines (their bases) and the receipt's
// «ENTREGA» (both printed from the note's freight) then tell one amount.
TEST(TotaisNF, TaxaDeEntregaDeQuatroCasasArredondadaAntesDoRateio) {
    struct Caso {
        const char* taxa;
        const char* frete;
    };
    // The pairs sit on both sides of the half cent: 7,5050 goes up and 7,5049 down, 0,0050 is the
    // smallest fee that still counts and 0,0049 the largest that vanishes.
    const Caso casos[] = {
        {"7.5050", "7.51"}, {"2.6750", "2.68"}, {"7.5049", "7.50"}, {"0.0050", "0.01"}, {"0.0049", "0.00"},
        {"1.0055", "1.01"},
        // A fee below zero is no fee (the load and the receipt take only one above zero).
        {"-5.0000", "0.00"}, {"-0.0050", "0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.taxa);
        Documento d;
        d.nfe();
        for (double preco : {20.00, 10.00}) {
            TItemNF& l = d.linha(1, preco);
            l._itemDePrevenda = true;
            // Each line starts with its own value as ICMS base, 30 in all, so the note's base must
            // end at 30 plus the rounded fee.
            l._vBC_ICMS = l._PrecoRealTotal;
        }
        auto p = TPrevenda::Novo();
        p->_numero = QStringLiteral("000321");
        p->_txEntrega = R(c.taxa);
        garantirLista(d.venda.listaDePrevendas).Add(std::move(p));
        d.opcoes.tipoFrete = 0;
        d.opcoes.EdtVlFrete = decimal::formatarMoeda(R(c.taxa));
        ASSERT_TRUE(d.calcular());
        const Currency frete = R(c.frete);
        EXPECT_EQ(d.t()._vFrete, frete);
        EXPECT_EQ(d.t()._vTotalNF, R("30") + frete);
        Currency partes, bases;
        for (const TItemNF* i : *d.venda.listaDeItensNF) {
            // Shares in whole cents show that the fee was rounded before it was divided. Dividing
            // the four-place fee and rounding afterwards could miss the note's freight by a cent.
            EXPECT_EQ(i->_vFrete, i->_vFrete.arredondada(2)) << "item " << i->_numeroItem;
            partes += i->_vFrete;
            bases += i->_vBC_ICMS_Frete;
        }
        EXPECT_EQ(partes, frete);
        EXPECT_EQ(bases, frete);
        EXPECT_EQ(d.t()._vBcIcmsFreteProdutos, frete);
        EXPECT_EQ(d.t()._vBcIcmsProdutos, R("30") + frete);
    }
}

// The expense in a line's share is in its ICMS base: the line that takes
// the spreading's remainder (or gives up the excess) has its base, rate and
// ICMS worked out from the share it ends with, so the bases add up to the
// typed amount and the note's base to the products plus the expenses.
TEST(TotaisNF, BaseDoIcmsDaDespesaSegueAParteDaLinha) {
    struct Caso {
        const char* nome;
        std::vector<double> precos;
        double reducao;
        const char* digitado;            // as typed
        const char* valor;               // the same amount
        std::vector<const char*> bases;  // each line's base of every expense
    };
    // In the first case three shares of 3,33 leave one cent, which the first line takes: 3,34.
    // With 10 % of reduction the bases follow from those shares: 3,34 x 0,9 = 3,006 gives 3,01 and
    // 2,997 gives 3,00. In the last case three shares of 0,01 exceed 0,02, so the first line gives
    // its cent up.
    const std::vector<Caso> casos = {
        {"10,00 em três de 10,00", {10, 10, 10}, 0, "10,00", "10", {"3.34", "3.33", "3.33"}},
        {"10,00 em três de 10,00 com 10 % de redução", {10, 10, 10}, 10, "10,00", "10", {"3.01", "3.00", "3.00"}},
        {"5,00 com o primeiro de 0,10 e três de 50,00", {0.10, 50, 50, 50}, 0, "5,00", "5",
         {"0.00", "1.66", "1.67", "1.67"}},
        {"0,02 em três de 1,00", {1, 1, 1}, 0, "0,02", "0.02", {"0.00", "0.01", "0.01"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Documento d;
        d.nfe();
        Currency produtos;
        for (double p : c.precos) {
            TItemNF& l = d.linha(1, p);
            l._pAliquota_ICMS = 18;
            l._pRedBC_ICMS = c.reducao;
            // With a reduction the goods' own base is left unset, so the check of the note's whole
            // base further down is made only for the cases without one.
            if (c.reducao == 0) l._vBC_ICMS = l._PrecoRealTotal;
            produtos += l._PrecoRealTotal;
        }
        d.opcoes.tipoFrete = 0;
        d.opcoes.EdtVlFrete = QString::fromUtf8(c.digitado);
        d.opcoes.edtvlSeguro = QString::fromUtf8(c.digitado);
        d.opcoes.EdtOutrasDesp = QString::fromUtf8(c.digitado);
        ASSERT_TRUE(d.calcular());
        Currency bases;
        int n = 0;
        for (const TItemNF* i : *d.venda.listaDeItensNF) {
            SCOPED_TRACE(i->_numeroItem);
            // at() throws if a case lists fewer bases than it has lines, instead of reading past
            // the end.
            const Currency base = R(c.bases.at(n++));
            const Currency icms = Currency::produtoArredondado(base, R("18"), 100, 2);
            // A line whose share ended at zero must have no rate for the expense either, not 18 %
            // on an empty base.
            const double aliquota = base > Currency() ? 18 : 0;
            EXPECT_EQ(i->_vBC_ICMS_Frete, base);
            EXPECT_EQ(i->_vBC_ICMS_Seg, base);
            EXPECT_EQ(i->_vBC_ICMS_Outro, base);
            EXPECT_EQ(i->_vICMS_Frete, icms);
            EXPECT_EQ(i->_vICMS_Seg, icms);
            EXPECT_EQ(i->_vICMS_Outro, icms);
            EXPECT_DOUBLE_EQ(i->_pICMS_Frete, aliquota);
            bases += base;
        }
        EXPECT_EQ(d.t()._vBcIcmsFreteProdutos, bases);
        if (c.reducao == 0) {
            // Only without a reduction do the bases add up to the typed amount. With 10 % off they
            // come to 9,01 of the 10,00.
            EXPECT_EQ(bases, R(c.valor));
            EXPECT_EQ(d.t()._vBcIcmsProdutos, produtos + bases + bases + bases);
        }
    }
}

// With a pre-sale loaded the note's freight is its delivery fee, whatever
// the freight field says; the items' shares are spread from that same
// amount, so they add up to the note's freight and its total to its parts.
TEST(TotaisNF, FreteDaPrevendaEORateadoNosItens) {
    for (const char* campo : {"3,00", "", "7,50"}) {
        SCOPED_TRACE(campo);
        Documento d;
        d.nfe();
        d.linha(1, 20.00)._itemDePrevenda = true;
        d.linha(1, 10.00)._itemDePrevenda = true;
        auto p = TPrevenda::Novo();
        p->_numero = QStringLiteral("000321");
        p->_txEntrega = R("7.50");
        garantirLista(d.venda.listaDePrevendas).Add(std::move(p));
        d.opcoes.tipoFrete = 0;
        d.opcoes.EdtVlFrete = QString::fromUtf8(campo);
        ASSERT_TRUE(d.calcular());
        EXPECT_EQ(d.t()._vFrete, R("7.50"));
        EXPECT_EQ(d.t()._vTotalNF, R("37.50"));
        Currency frete;
        for (const TItemNF* i : *d.venda.listaDeItensNF) frete += i->_vFrete;
        EXPECT_EQ(frete, R("7.50"));
        EXPECT_EQ(d.t()._vBcIcmsFreteProdutos, R("7.50"));
    }
}

} // namespace arquivo_TotaisNFTest
