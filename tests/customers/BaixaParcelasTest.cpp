// The settlement store on SQLite and PostgreSQL over one customer who owes
// 60,00, 70,00 and 20,00 and holds 45,00 of credit: what each kind of
// settlement writes to Recibo, IteRecibo, Parcela, Caixa and MovConta, the
// refusals that write nothing, a failure late in the transaction, and two
// tills settling the same instalment at once.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "core/LogEventos.h"
#include "customers/BaixaParcelas.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/fixtures/GatilhoDeFalha.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/sale/CaixasAoMesmoTempo.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BaixaParcelasTest {

using namespace cenario_baixa;

namespace {

// One snapshot of the five tables, each row flattened to text with its fields split by bars. The
// member order matters: lerTabelas and the expected values of the cases fill it by position, and
// since the types are all the same, swapping two members would compile and compare one table with
// another.
struct Tabelas {
    QStringList recibo, itens, parcelas, caixa, movConta;
};

Tabelas lerTabelas(db::Conexao& c) {
    return {recibos(c), itensDeRecibo(c), parcelas(c), caixas(c), movimentos(c)};
}

// Customer 5's instalments as `parcelas()` reads them, all untouched but
// the rows given (matched by their document).
QStringList parcelasCom(const QStringList& mudadas) {
    // Starts from the five rows customer 5 has in the scenario, with nothing amortised and no
    // payment date, then swaps in the rows given. A given row whose document matches none of the
    // five is dropped without notice, so a mistyped document leaves the untouched row in the
    // expected list.
    QStringList r;
    for (const char* documento : {"100|100-1/2", "100|100-2/2", "101|101-1/1", "CR1|CR1-1/1", "CR2|CR2-1/1"})
        r << QString::fromLatin1(documento) + QStringLiteral("|0,00|0,00|0,00|0,00|null");
    // Section 1 is the second field, the document: "100|100-1/2|60,00|..." replaces the row of
    // 100-1/2 in its place, so the result keeps the order of the base list whatever the order of
    // the arguments.
    for (const QString& m : mudadas)
        for (QString& linha : r)
            if (linha.section(QLatin1Char('|'), 1, 1) == m.section(QLatin1Char('|'), 1, 1)) linha = m;
    return r;
}

// Every table the settlement writes compared at once.
void mesmasTabelas(const Tabelas& lidas, const Tabelas& esperadas) {
    EXPECT_EQ(lidas.recibo, esperadas.recibo);
    EXPECT_EQ(lidas.itens, esperadas.itens);
    EXPECT_EQ(lidas.parcelas, esperadas.parcelas);
    EXPECT_EQ(lidas.caixa, esperadas.caixa);
    EXPECT_EQ(lidas.movConta, esperadas.movConta);
}

} // namespace

// The discount of discount mode spread over the ticked instalments: each
// share exact to the cent (the step of the running proportion, the last
// taking the remainder), never negative and never above its balance, so no
// instalment is amortised beyond what it owes; the receipt carries the whole
// discount on its first line, spilling to the next only past its balance.
TEST(PlanoDaBaixa, DescontoRepartidoSemParteNegativa) {
    struct Caso {
        const char* nome;
        std::vector<const char*> saldos;
        const char* selecao;
        std::vector<const char*> partes, pagamentos;
    };
    // In the fourth case 10,50 is owed and 9,00 paid, so 1,50 is discounted. The first share is
    // 1,50 x 0,50 / 10,50 = 0,071, rounded to 0,07, and the last takes the other 1,43. On the
    // receipt the first line can absorb only its own 0,50, which leaves it at 0, and the remaining
    // 1,00 brings the second line from 10,00 down to 9,00.
    const Caso casos[] = {
        {"o exemplo: 100 e 50 por 135", {"100", "50"}, "135", {"10", "5"}, {"85", "50"}},
        // Each share alone rounds 0,0066 up to 0,01: three of them would pass
        // the 0,02 of discount and leave -0,01 to the last.
        {"partes que deixariam -0,01 à última", {"1", "1", "1", "0,01"}, "2,99", {"0,01", "0", "0,01", "0"},
         {"0,98", "1", "1", "0,01"}},
        {"meio centavo exato vai para cima", {"1", "1"}, "1,99", {"0,01", "0"}, {"0,99", "1"}},
        {"desconto maior que a primeira parcela", {"0,50", "10"}, "9", {"0,07", "1,43"}, {"0", "9"}},
        {"desconto de tudo menos um centavo", {"0,01", "0,01", "0,01"}, "0,01", {"0,01", "0", "0,01"},
         {"0", "0", "0,01"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // planejar is static and works on the data alone, so the plan is checked here with no
        // database. Payment, selection and cash are the same amount, so nothing is left over for
        // instalments outside the selection.
        TDadosBaixa d;
        d.modoDesconto = true;
        d.selecao = v(c.selecao);
        d.valorBaixa = d.selecao;
        d.recebido.dinheiro = d.selecao;
        Currency soma;
        for (const char* saldo : c.saldos) {
            TParcelaAberta p;
            p.saldo = v(saldo);
            p.marcada = true;
            d.parcelas.push_back(p);
            soma += p.saldo;
        }
        const std::vector<TBaixaPlanejada> plano = TBaixaParcelas::planejar(d);
        ASSERT_EQ(plano.size(), c.saldos.size());
        Currency descontos, pagos;
        for (std::size_t k = 0; k < plano.size(); ++k) {
            const TBaixaPlanejada& b = plano[k];
            const Currency saldo = d.parcelas[static_cast<std::size_t>(b.indice)].saldo;
            EXPECT_EQ(b.desconto, v(c.partes[k])) << "parte " << k;
            EXPECT_EQ(b.pagamento, v(c.pagamentos[k])) << "linha do recibo " << k;
            EXPECT_GE(b.desconto, Currency()) << k;
            EXPECT_LE(b.amortizado, saldo) << k;
            // Discount mode settles in full: the amortised amount plus the share of discount gives
            // the whole balance, hence quita on each entry, even where the receipt line shows 0.
            EXPECT_EQ(b.amortizado + b.desconto, saldo) << k;
            EXPECT_TRUE(b.quita) << k;
            descontos += b.desconto;
            pagos += b.pagamento;
        }
        EXPECT_EQ(descontos, soma - d.selecao);
        EXPECT_EQ(pagos, d.selecao);
    }
}

namespace {

// Fixture for the tests that write: a database of the engine given by GetParam, with the indebted
// customer already loaded. Tests that loop over cases on a new database replace banco_ themselves
// and have to load the customer again.
class BaixaDeParcelas : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be tested here; going on would use a connection that may not have been opened.
        if (IsSkipped() || HasFatalFailure()) return;
        prepararClienteDevedor(conexao());
    }
};

TEST_P(BaixaDeParcelas, ListaDoClienteComSaldosEOrdem) {
    // An instalment already partly paid shows its balance; credit launches,
    // agreements, cancelled launches and other customers' rows stay out.
    conexao().executar(QStringLiteral("update Parcela set vlAmortizado = 15 where dsDocumento = '100-2/2'"));
    conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dsCancelado) "
                                      "values ('102', 5, 'F', 1, 'S')"));
    conexao().executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                      "dtVencimento) values ('102', 5, 'F', '102-1/1', 9, '2026-01-01')"));
    const auto lista = lerParcelasAbertas(conexao(), 5, QString(), false);
    QStringList textos;
    for (const TParcelaAberta& p : lista) textos << p.texto(false);
    EXPECT_EQ(textos, (QStringList{
                          QStringLiteral("100        |100-1/2    |10/11/2026 |60,00      |01/10/2026 |7     |F |60,00   "
                                         "   |0,00       |0,00      "),
                          QStringLiteral("100        |100-2/2    |10/12/2026 |55,00      |01/10/2026 |7     |F |70,00   "
                                         "   |0,00       |0,00      "),
                          QStringLiteral("101        |101-1/1    |10/01/2027 |20,00      |05/10/2026 |7     |F |20,00   "
                                         "   |0,00       |0,00      "),
                      }));
    // The shared splitter reads the fields back from the line.
    EXPECT_EQ(pegaCampoDelimitado(textos[1], QStringLiteral("|"), 2), QStringLiteral("100-2/2"));
    EXPECT_EQ(pegaCampoDelimitado(textos[1], QStringLiteral("|"), 4), QStringLiteral("55,00"));
    EXPECT_EQ(pegaCampoDelimitado(textos[1], QStringLiteral("|"), 7), QStringLiteral("F"));
    EXPECT_EQ(pegaCampoDelimitado(textos[1], QStringLiteral("|"), 10), QStringLiteral("0,00"));
    // The gross layout: balance plus the launch's discount (2,00).
    EXPECT_EQ(pegaCampoDelimitado(lista[1].texto(true), QStringLiteral("|"), 5), QStringLiteral("57,00"));
    // One launch only.
    EXPECT_EQ(lerParcelasAbertas(conexao(), 5, QStringLiteral("101"), false).size(), 1u);
    EXPECT_TRUE(lerParcelasAbertas(conexao(), 6, QString(), false).empty());
    EXPECT_EQ(lerCreditoDoCliente(conexao(), 5), v("45"));
    EXPECT_EQ(lerCreditoDoCliente(conexao(), 6), v("50"));
}

// Runs gravar once per case on a new database and compares the five tables, the message about the
// remainder and the event log. A case is data only: what is ticked, the amount, a function that
// fills in how it was paid, and the rows expected.
TEST_P(BaixaDeParcelas, CadaTipoDeBaixaGravaAsLinhasQueSomamODinheiroRecebido) {
    struct Caso {
        const char* nome;
        QStringList marcadas;
        const char* valor;
        std::function<void(TDadosBaixa&)> ajustar;
        Tabelas esperado;
        // Empty when no instalment is left partly paid; a credit document left partly spent does
        // not count.
        QString mensagemRestante;
        // The event log, in order (document|value); not compared when empty.
        QStringList log = {};
    };
    const QString hoje = QStringLiteral("14/12/2026");
    // Instalment rows read launch, document, amortised, two columns that take the surcharge,
    // discount and payment date. The date is written only when the instalment is settled: 100,00
    // against 60,00 and 70,00 dates the first and leaves the second with 40,00 amortised and a
    // null date, so 30,00 remains. The till gets one row per means of payment, not per instalment,
    // and that row carries a single launch even when the receipt covers two.
    const Caso casos[] = {
        {"integral: as três parcelas em dinheiro",
         {QStringLiteral("100-1/2"), QStringLiteral("100-2/2"), QStringLiteral("101-1/1")},
         "150",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("150"); },
         {{QStringLiteral("1|5|7|150,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00"),
           QStringLiteral("1|100|100-2/2|70,00|01/10/2026|10/12/2026|0,00|0,00|70,00"),
           QStringLiteral("1|101|101-1/1|20,00|05/10/2026|10/01/2027|0,00|0,00|20,00")},
          parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("100|100-2/2|70,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("101|101-1/1|20,00|0,00|0,00|0,00|") + hoje}),
          {QStringLiteral("101|5|F|17|14/12/2026|1|150,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         {}},
        {"parcial: 100,00 paga a primeira e 40,00 da segunda", {QStringLiteral("100-1/2")}, "100",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("100"); },
         {{QStringLiteral("1|5|7|100,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00"),
           QStringLiteral("1|100|100-2/2|40,00|01/10/2026|10/12/2026|0,00|0,00|70,00")},
          parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("100|100-2/2|40,00|0,00|0,00|0,00|null")}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|100,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         QStringLiteral("Quitado parcialmente. Documento: 100- Resta :30,00"),
         {QStringLiteral("100-1/2|60,00"), QStringLiteral("100-2/2|40,00")}},
        {"valor abaixo da seleção: só o que ele cobre é baixado",
         {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")},
         "100",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("100"); },
         {{QStringLiteral("1|5|7|100,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00"),
           QStringLiteral("1|100|100-2/2|40,00|01/10/2026|10/12/2026|0,00|0,00|70,00")},
          parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("100|100-2/2|40,00|0,00|0,00|0,00|null")}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|100,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         QStringLiteral("Quitado parcialmente. Documento: 100- Resta :30,00")},
        {"uma parcela marcada e valor menor que ela", {QStringLiteral("100-2/2")}, "50",
         [](TDadosBaixa& d) {
             // Outside discount mode a selection of zero is accepted. The whole 50,00 stays on the
             // ticked instalment, 70,00 - 50,00 = 20,00 is left, and no other instalment is
             // touched.
             d.selecao = Currency();
             // PIX goes into the till under the same description as a bank deposit, told apart by
             // the 17 in the last field but one; in later cases the deposit row has 16 there and
             // the transfer row 18.
             d.recebido.pix = v("50");
         },
         {{QStringLiteral("1|5|7|50,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-2/2|50,00|01/10/2026|10/12/2026|0,00|0,00|70,00")},
          parcelasCom({QStringLiteral("100|100-2/2|50,00|0,00|0,00|0,00|null")}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|50,00|C|Depóst Bancário|Recebimento de Contas|2|3|17|null")},
          {}},
         QStringLiteral("Quitado parcialmente. Documento: 100- Resta :20,00")},
        {"acréscimo na primeira parcela", {QStringLiteral("100-1/2")}, "60",
         [](TDadosBaixa& d) {
             // The surcharge comes on top of the amount to settle, so the money received is 60 + 3
             // = 63. All of it goes to the first instalment: 63,00 amortised, 3,00 of surcharge,
             // and the receipt line keeps the original 60,00 in its last field.
             d.acrescimo = v("3");
             d.recebido.dinheiro = v("63");
         },
         {{QStringLiteral("1|5|7|63,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|63,00|01/10/2026|10/11/2026|3,00|0,00|60,00")},
          parcelasCom({QStringLiteral("100|100-1/2|63,00|3,00|3,00|0,00|") + hoje}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|63,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         {},
         {QStringLiteral("100-1/2|63,00")}},
        {"modo desconto: 130,00 por 100,00, o desconto repartido sem sobra",
         {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")},
         "100",
         [](TDadosBaixa& d) {
             // Instalments and receipt lines split the same 100,00 differently: 46,15 + 53,85
             // amortised on the instalments, 30,00 + 70,00 on the receipt. The discount is stored
             // as positive on the instalment and shown as negative on the receipt line.
             d.modoDesconto = true;
             d.selecao = v("100");
             d.recebido.dinheiro = v("100");
         },
         // 30,00 of discount: 60 x 30 / 130 = 13,85 and the rest, 16,15, on
         // the instalments; the receipt shows the whole of it on its first line.
         {{QStringLiteral("1|5|7|100,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|30,00|01/10/2026|10/11/2026|0,00|-13,85|60,00"),
           QStringLiteral("1|100|100-2/2|70,00|01/10/2026|10/12/2026|0,00|-16,15|70,00")},
          parcelasCom({QStringLiteral("100|100-1/2|46,15|0,00|0,00|13,85|") + hoje,
                       QStringLiteral("100|100-2/2|53,85|0,00|0,00|16,15|") + hoje}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|100,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         {},
         // The log records each balance settled.
         {QStringLiteral("100-1/2|60,00"), QStringLiteral("100-2/2|70,00")}},
        {"crédito do cliente consumido na ordem do vencimento", {QStringLiteral("100-1/2")}, "60",
         [](TDadosBaixa& d) {
             // The 30,00 empties CR1 (20,00), which gets a payment date, and takes 10,00 of the
             // 25,00 in CR2, which stays open. Credit and cash each get their own till row.
             d.recebido.credito = v("30");
             d.recebido.dinheiro = v("30");
         },
         {{QStringLiteral("1|5|7|60,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00")},
          parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("CR1|CR1-1/1|20,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("CR2|CR2-1/1|10,00|0,00|0,00|0,00|null")}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|30,00|C|Credito|Recebimento de Contas|2|3|null|null"),
           QStringLiteral("100|5|F|17|14/12/2026|1|30,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         {}},
        {"crédito além do saldo onde o crédito não é conferido: o saldo todo consumido",
         {QStringLiteral("100-1/2")},
         "60",
         [](TDadosBaixa& d) {
             // With this switch on, 60,00 of credit is accepted although the customer holds 45,00.
             // Both documents are used up, 20,00 + 25,00, and the till row still records 60,00;
             // without the switch such a request is refused, as the refusals test shows.
             d.creditoSemConferencia = true;
             d.recebido.credito = v("60");
         },
         {{QStringLiteral("1|5|7|60,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00")},
          parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("CR1|CR1-1/1|20,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("CR2|CR2-1/1|25,00|0,00|0,00|0,00|") + hoje}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|60,00|C|Credito|Recebimento de Contas|2|3|null|null")},
          {}},
         {}},
        {"valor igual ao total com só a do meio marcada: a sobra quita as outras na ordem",
         {QStringLiteral("100-2/2")},
         "150",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("150"); },
         {{QStringLiteral("1|5|7|150,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00"),
           QStringLiteral("1|100|100-2/2|70,00|01/10/2026|10/12/2026|0,00|0,00|70,00"),
           QStringLiteral("1|101|101-1/1|20,00|05/10/2026|10/01/2027|0,00|0,00|20,00")},
          parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("100|100-2/2|70,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("101|101-1/1|20,00|0,00|0,00|0,00|") + hoje}),
          {QStringLiteral("101|5|F|17|14/12/2026|1|150,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         {}},
        {"a sobra quita a primeira desmarcada e paga parte da seguinte", {QStringLiteral("101-1/1")}, "100",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("100"); },
         {{QStringLiteral("1|5|7|100,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00"),
           QStringLiteral("1|100|100-2/2|20,00|01/10/2026|10/12/2026|0,00|0,00|70,00"),
           QStringLiteral("1|101|101-1/1|20,00|05/10/2026|10/01/2027|0,00|0,00|20,00")},
          parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                       QStringLiteral("100|100-2/2|20,00|0,00|0,00|0,00|null"),
                       QStringLiteral("101|101-1/1|20,00|0,00|0,00|0,00|") + hoje}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|100,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")},
          {}},
         QStringLiteral("Quitado parcialmente. Documento: 100- Resta :50,00")},
        {"banco com conta: depósito e PIX, um movimento da conta", {QStringLiteral("100-2/2")}, "70",
         [](TDadosBaixa& d) {
             // Deposit and PIX keep separate till rows, 40,00 and 30,00, both carrying account 3,
             // but reach the account as one movement of 70,00 that names the receipt.
             d.controleBancario = true;
             d.nrConta = QStringLiteral("12345-6");
             d.cdConta = QStringLiteral("3");
             d.recebido.deposito = v("40");
             d.recebido.pix = v("30");
         },
         {{QStringLiteral("1|5|7|70,00|14/12/2026|null")},
          {QStringLiteral("1|100|100-2/2|70,00|01/10/2026|10/12/2026|0,00|0,00|70,00")},
          parcelasCom({QStringLiteral("100|100-2/2|70,00|0,00|0,00|0,00|") + hoje}),
          {QStringLiteral("100|5|F|17|14/12/2026|1|40,00|C|Depóst Bancário|Recebimento de Contas|2|3|16|3"),
           QStringLiteral("100|5|F|17|14/12/2026|1|30,00|C|Depóst Bancário|Recebimento de Contas|2|3|17|3")},
          {QStringLiteral("41|12345-6|14/12/2026|C|70,00|100|RECEBIMENTO DE CONTAS. RECIBO: 1|1")}},
         {}},
        {"banco sem conta e sem controle bancário: nenhum movimento", {QStringLiteral("101-1/1")}, "20",
         [](TDadosBaixa& d) {
             d.recebido.transferencia = v("15");
             d.recebido.boleto = v("5");
             d.obs = QStringLiteral("PAGO NO BANCO");
         },
         {{QStringLiteral("1|5|7|20,00|14/12/2026|PAGO NO BANCO")},
          {QStringLiteral("1|101|101-1/1|20,00|05/10/2026|10/01/2027|0,00|0,00|20,00")},
          parcelasCom({QStringLiteral("101|101-1/1|20,00|0,00|0,00|0,00|") + hoje}),
          {QStringLiteral("101|5|F|17|14/12/2026|1|15,00|C|Depóst Bancário|Recebimento de Contas|2|3|18|null"),
           QStringLiteral("101|5|F|17|14/12/2026|1|5,00|C|Dupl Banco|Recebimento de Contas|2|3|null|null")},
          {}},
         {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new database for each case: the expected rows assume untouched instalments, and the
        // receipt is expected to be number 1 each time.
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        TDadosBaixa d = baixa(conexao(), caso.marcadas, caso.valor);
        caso.ajustar(d);
        TRegistroDeEventos registro(conexao());
        TBaixaParcelas store(conexao(), &registro);
        TResultadoBaixa r;
        ASSERT_NO_THROW(r = store.gravar(d));
        const Tabelas t = lerTabelas(conexao());
        mesmasTabelas(t, caso.esperado);
        EXPECT_EQ(r.numeroDoRecibo, QStringLiteral("1"));
        EXPECT_EQ(r.mensagemRestante, caso.mensagemRestante);
        // The other customer's credit is never touched.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select vlAmortizado, dtPagamento from Parcela where cdPessoa = 6"),
                         "md"),
                  QStringList{QStringLiteral("0,00|null")});
        // One log row per settled instalment.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from LogEventos where dsEvento = "
                                                   "'Baixa contas a Receber. Cod: 5' and cdOpcao = '3'"),
                         "t"),
                  QStringList{QString::number(static_cast<int>(t.itens.size()))});
        // The value logged includes the surcharge, 63,00 for a balance of 60,00. The count above
        // equals the number of receipt lines, so credit documents consumed along the way add no
        // settlement row to the log.
        if (!caso.log.isEmpty()) {
            EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsDocumento, vlValor from LogEventos order by cdLogEvento"),
                             "tm"),
                      caso.log);
        }
    }
}

TEST_P(BaixaDeParcelas, RecusasNaoGravamNada) {
    struct Caso {
        const char* nome;
        QStringList marcadas;
        const char* valor;
        std::function<void(TDadosBaixa&)> ajustar;
        QString mensagem;
    };
    const QStringList todas{QStringLiteral("100-1/2"), QStringLiteral("100-2/2"), QStringLiteral("101-1/1")};
    // The three instalments add up to 150,00, so 150,01 is one cent too much. The two sum cases
    // miss the amount in opposite directions, 61,00 and 59,99 for 60,00, so the means of payment
    // and the amount have to agree exactly.
    const Caso casos[] = {
        {"valor acima de todas as parcelas, nem um centavo de tolerância", todas, "150,01",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("150,01"); }, TBaixaParcelas::mensagemMaiorQueParcelas()},
        {"recebimentos acima do valor", {QStringLiteral("100-1/2")}, "60",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("61"); }, TBaixaParcelas::mensagemSomaDiverge()},
        {"recebimentos abaixo do valor", {QStringLiteral("100-1/2")}, "60",
         [](TDadosBaixa& d) { d.recebido.dinheiro = v("59,99"); }, TBaixaParcelas::mensagemSomaDiverge()},
        {"recebimento negativo", {QStringLiteral("100-1/2")}, "60",
         [](TDadosBaixa& d) {
             // 70 - 10 still adds up to the 60,00 to settle, so a comparison of sums would let it
             // pass; the sign has to be checked separately.
             d.recebido.dinheiro = v("70");
             d.recebido.cartao = v("-10");
         },
         QStringLiteral("Um valor de recebimento não pode ser negativo.")},
        {"crédito além do saldo do cliente", {QStringLiteral("100-1/2")}, "60",
         [](TDadosBaixa& d) { d.recebido.credito = v("45,01") + v("14,99"); }, TBaixaParcelas::mensagemCreditoMaior()},
        {"banco sem conta com controle bancário", {QStringLiteral("100-1/2")}, "60",
         [](TDadosBaixa& d) {
             d.controleBancario = true;
             d.recebido.deposito = v("60");
         },
         TBaixaParcelas::mensagemContaBancaria()},
        {"seleção com desconto acima da soma marcada", {QStringLiteral("100-1/2")}, "61",
         [](TDadosBaixa& d) {
             d.modoDesconto = true;
             d.selecao = v("61");
             d.recebido.dinheiro = v("61");
         },
         QStringLiteral("O valor da seleção não pode ser maior que a soma das parcelas selecionadas.")},
        {"valor abaixo da seleção com desconto", {QStringLiteral("100-1/2")}, "40",
         [](TDadosBaixa& d) {
             d.modoDesconto = true;
             d.selecao = v("50");
             d.recebido.dinheiro = v("40");
         },
         QStringLiteral("O valor para baixa não pode ser menor que o valor da seleção com desconto.")},
        {"acréscimo sem parcela baixada por inteiro", {QStringLiteral("100-2/2")}, "50",
         [](TDadosBaixa& d) {
             // The money matches, 50 + 2 = 52, but 50,00 doesn't settle the 70,00 of the ticked
             // instalment, and a surcharge needs an instalment that is settled in full.
             d.acrescimo = v("2");
             d.recebido.dinheiro = v("52");
         },
         QStringLiteral("Para lançar um acréscimo é preciso selecionar pelo menos uma parcela!")},
        {"valor zero", {}, "0", [](TDadosBaixa&) {}, QStringLiteral("Digite um valor naior que 0 (zero) para a baixa")},
        {"diferença do desconto sem parcela desmarcada que a receba", todas, "150",
         [](TDadosBaixa& d) {
             // Selecting 140,00 out of 150,00 gives a discount of 10,00, and paying 150,00 leaves
             // 10,00 beyond the selection. That difference would go to unticked instalments, and
             // here all three are ticked.
             d.modoDesconto = true;
             d.selecao = v("140");
             d.recebido.dinheiro = v("150");
         },
         TBaixaParcelas::mensagemDiferencaSemParcelas()},
    };
    // One snapshot serves the whole loop, which runs on a single database. This works because a
    // refused settlement leaves no trace; a row written by one case would show up in that case and
    // in the following ones.
    const Tabelas antes = lerTabelas(conexao());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TDadosBaixa d = baixa(conexao(), caso.marcadas, caso.valor);
        caso.ajustar(d);
        TBaixaParcelas store(conexao());
        try {
            // Reaching the next line means nothing was refused. ADD_FAILURE records that without
            // throwing, so the comparison of tables below still runs and shows what was written.
            store.gravar(d);
            ADD_FAILURE() << "gravou";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), caso.mensagem);
        }
        const Tabelas depois = lerTabelas(conexao());
        mesmasTabelas(depois, antes);
    }
}

TEST_P(BaixaDeParcelas, FalhaNoFimDaTransacaoDesfazTudo) {
    // The credit consumption is the last write but the bank movement: a
    // failure there leaves every table as it was, the numbers included.
    criarGatilhoDeFalha(conexao(), QStringLiteral("falha_credito"), QStringLiteral("Parcela"),
                        QStringLiteral("NEW.dsStatus = 'Y'"), QStringLiteral("credito recusado"));
    const Tabelas antes = lerTabelas(conexao());
    // 130,00 covers the two ticked instalments, 60 + 70. Paying 30,00 with credit leads to the
    // update the trigger refuses, and the PIX with an account asks for the bank movement that
    // would come after it.
    TDadosBaixa d = baixa(conexao(), {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")}, "130");
    d.nrConta = QStringLiteral("12345-6");
    d.cdConta = QStringLiteral("3");
    d.recebido.credito = v("30");
    d.recebido.pix = v("100");
    TRegistroDeEventos registro(conexao());
    TBaixaParcelas store(conexao(), &registro);
    EXPECT_THROW(store.gravar(d), std::exception);
    // The rollback has to be finished by the time the exception gets out; a transaction left open
    // would take in the statements that follow on this connection.
    EXPECT_FALSE(conexao().emTransacao());
    const Tabelas depois = lerTabelas(conexao());
    mesmasTabelas(depois, antes);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from LogEventos"), "t"), QStringList{"0"});

    // With the trigger gone the same settlement goes through and its receipt
    // takes the first number.
    removerGatilhoDeFalha(conexao(), QStringLiteral("falha_credito"), QStringLiteral("Parcela"));
    TResultadoBaixa r;
    // The same request can be sent again because the rollback left the instalments exactly as they
    // were listed; a changed row would be refused as a concurrent change.
    ASSERT_NO_THROW(r = store.gravar(d));
    EXPECT_EQ(movimentos(conexao()).size(), 1);
}

// Covers the gap between listing and storing. baixa() takes the picture of the customer, the case
// then changes the database behind it, and gravar must notice that the rows no longer match that
// picture. Each case starts from a new database, so only one change is in play.
TEST_P(BaixaDeParcelas, ParcelaMudadaPorOutroCaixaDepoisDaListaDesfazABaixa) {
    struct Caso {
        const char* nome;
        const char* mudanca;
    };
    // Some changes show in the balance: 10,00 amortised turns 70,00 into 60,00. The two with a
    // discount don't: 70 + 5 - 5 is still 70,00 and 70 - 10 is still 60,00, so comparing balances
    // alone would miss them. In the credit case 45,00 was listed, CR1 is then spent, and the
    // remaining 25,00 can't cover the 40,00 asked.
    const Caso casos[] = {
        {"baixada por outro caixa", "update Parcela set dtPagamento = '2026-12-13', vlAmortizado = 70 "
                                    "where dsDocumento = '100-2/2'"},
        {"amortizada em parte por outro caixa", "update Parcela set vlAmortizado = 10 where dsDocumento = '100-2/2'"},
        {"crédito gasto por outro caixa", "update Parcela set vlAmortizado = 20, dtPagamento = '2026-12-13' "
                                          "where dsDocumento = 'CR1-1/1'"},
        // The same balance, but not the instalment the receipt line states
        // (its surcharge, discount and value as listed).
        {"acréscimo e desconto iguais da tela de juros de outro caixa",
         "update Parcela set vlAcrescimo = 5, vlDesconto = 5 where dsDocumento = '100-2/2'"},
        {"valor renegociado com o desconto de outro programa",
         "update Parcela set vlValor = 70, vlDesconto = 10 where dsDocumento = '100-1/2'"},
        // The instalments untouched, but their launch no longer owed by the
        // customer: the list would not show it now.
        {"lançamento cancelado por outro programa", "update Lancto set dsCancelado = 'S' where dsLancamento = '100'"},
        {"lançamento cancelado com a marca de outro programa",
         "update Lancto set dsCancelado = 's ' where dsLancamento = '100'"},
        {"lançamento passado a convênio", "update Lancto set cdConvenio = 9 where dsLancamento = '100'"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        TDadosBaixa d = baixa(conexao(), {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")}, "130");
        d.recebido.credito = v("40");
        d.recebido.dinheiro = v("90");
        conexao().executar(QString::fromLatin1(caso.mudanca));
        const Tabelas antes = lerTabelas(conexao());
        TBaixaParcelas store(conexao());
        try {
            store.gravar(d);
            ADD_FAILURE() << "gravou";
        } catch (const Excecao& e) {
            // The message is the same for all the cases, credit included: 40,00 was valid against
            // the listed 45,00, so the refusal speaks of a change by another till and not of too
            // much credit.
            EXPECT_EQ(e.mensagem(), TBaixaParcelas::mensagemConcorrencia());
        }
        const Tabelas depois = lerTabelas(conexao());
        EXPECT_EQ(depois.recibo, antes.recibo);
        EXPECT_EQ(depois.parcelas, antes.parcelas);
        EXPECT_EQ(depois.caixa, antes.caixa);
    }
}

// Another program cancels launch 100 while the settlement of its two
// instalments is being stored: its cancellation holds the launch's row from
// before the settlement writes, and commits before the settlement would.
// The settlement waits for it and then finds the launch cancelled: nothing
// of it is stored. (Unheld, the settlement's condition read the launch as it
// stood before the cancellation and stored a receipt, the instalments paid
// and the cash of a cancelled sale.)
TEST_P(BaixaDeParcelas, LancamentoCanceladoPorOutroProgramaDuranteAGravacao) {
    if (GetParam() != db::Motor::PostgreSQL)
        GTEST_SKIP() << "no SQLite o BEGIN IMMEDIATE põe a baixa atrás do cancelamento inteiro";
    TDadosBaixa d = baixa(conexao(), {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")}, "130");
    d.recebido.credito = v("40");
    d.recebido.dinheiro = v("90");
    const Tabelas antes = lerTabelas(conexao());
    const QString stringConexao = banco().stringConexao();
    // Shared between the two threads, hence atomic: the settlement's hook sets it and the other
    // program's wait polls it, as a way out when the settlement gets to its commit without having
    // waited.
    std::atomic<bool> baixaNoCommit{false};
    // Two one-shot signals order the race. cancelando lets the settlement start only once the
    // cancellation holds the row; cancelamentoConfirmado tells the settlement's hook that the
    // other side is finished.
    std::promise<void> cancelamentoConfirmado;
    std::future<void> confirmado = cancelamentoConfirmado.get_future();
    std::atomic<int> esperando{0};
    QString erroDoOutro;
    std::promise<void> cancelando;
    std::thread outroPrograma([&] {
        // Tells the handler whether the first promise was already fulfilled. Setting it twice
        // would throw, and not setting it at all after an early failure would leave the main
        // thread waiting for ever.
        bool avisado = false;
        try {
            db::Conexao c(QStringLiteral("OutroPrograma"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            // A second connection to watch with: the first is in the middle of its transaction,
            // which has to stay open with the row locked while the waiting sessions are counted.
            db::Conexao olhar(QStringLiteral("Olhar"));
            olhar.definirStringConexao(stringConexao);
            olhar.abrir();
            c.iniciarTransacao();
            // From this uncommitted update until the commit below, PostgreSQL keeps the launch's
            // row locked against other writers and locking reads. Plain reads don't wait; they
            // still see the launch as not cancelled.
            c.executar(QStringLiteral("update Lancto set dsCancelado = 'S' where dsLancamento = '100' and cdPessoa = 5"));
            cancelando.set_value();
            avisado = true;
            // Until the settlement waits on the launch held here, or has
            // written its rows and is about to commit.
            esperando = esperarSessoesEmBloqueio(olhar, 1, [&] { return baixaNoCommit.load(); });
            c.confirmarTransacao();
        } catch (const std::exception& e) {
            erroDoOutro = mensagemDe(e);
            if (!avisado) cancelando.set_value();
        }
        cancelamentoConfirmado.set_value();
    });
    cancelando.get_future().wait();
    TBaixaParcelas store(conexao());
    // Called inside gravar just before its commit. If the settlement got this far without waiting,
    // the hook holds the commit back until the cancellation is confirmed, so the two really
    // overlap and the test doesn't depend on timing. The wait is limited so that a stuck thread
    // can't hold it for ever.
    store.antesDeConfirmar = [&](db::Query&) {
        baixaNoCommit = true;
        confirmado.wait_for(std::chrono::milliseconds(ESPERA_DO_PROGRAMA_MS));
    };
    try {
        store.gravar(d);
        ADD_FAILURE() << "gravou a baixa de um lançamento cancelado";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), TBaixaParcelas::mensagemConcorrencia());
    }
    // Join first: the thread uses these locals by reference, and its error text may be read only
    // when it has ended.
    outroPrograma.join();
    EXPECT_TRUE(erroDoOutro.isEmpty()) << erroDoOutro.toStdString();
    // The right final state could also come from the timing alone; a count above zero shows the
    // settlement did block on the cancellation.
    EXPECT_GT(esperando.load(), 0) << "a baixa não esperou o lançamento";
    const Tabelas depois = lerTabelas(conexao());
    mesmasTabelas(depois, antes);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsCancelado from Lancto where dsLancamento = '100'"), "t"),
              QStringList{QStringLiteral("S")});
}

// The discount-mode note appended to an observation near the column's 200
// characters: the settlement goes through, the observation keeps its text
// and as much of the note as fits, never passing the column.
TEST_P(BaixaDeParcelas, NotaDoDescontoNuncaPassaDaObservacao) {
    // The repeated text is 44 characters long; five times gives 220, cut to 190. The note "
    // Desconto na baixa R$ 30,00" has 27, so the two would take 217 and only the note's first 10
    // characters fit in 200.
    const QString longa = QStringLiteral("CLIENTE COMBINOU PAGAR COM DESCONTO NA LOJA ").repeated(5).left(190);
    db::Query u(conexao());
    u.setSQL(QStringLiteral("update Parcela set dsObservacao = :o where dsDocumento = '100-1/2'"));
    u.param(QStringLiteral("o"), longa);
    u.execSQL();
    conexao().executar(QStringLiteral("update Parcela set dsObservacao = 'CURTA' where dsDocumento = '100-2/2'"));
    // 130,00 is settled for 100,00. The note on both instalments names the whole discount of
    // 30,00, not the share of each (13,85 and 16,15).
    TDadosBaixa d = baixa(conexao(), {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")}, "100");
    d.modoDesconto = true;
    d.selecao = v("100");
    d.recebido.dinheiro = v("100");
    TBaixaParcelas store(conexao());
    ASSERT_NO_THROW(store.gravar(d));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dsDocumento, dsObservacao, dtPagamento from Parcela "
                            "where dsDocumento in ('100-1/2', '100-2/2') order by dsDocumento"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dsObservacao")).asString(),
              QString(longa + QStringLiteral(" Desconto na baixa R$ 30,00")).left(200));
    EXPECT_FALSE(q.campo(QStringLiteral("dtPagamento")).isNull());
    q.next();
    EXPECT_EQ(q.campo(QStringLiteral("dsObservacao")).asString(), QStringLiteral("CURTA Desconto na baixa R$ 30,00"));
}

// Balances another program left with more than two decimals (an instalment
// of 20,005 or 20,004, a credit document of 25,005): the till shows, charges
// and settles them at the cent, halves away from zero. Paying the balance it
// shows settles the instalment (nothing of it spills over to another one, no
// residue of 0,004 stays open), and the credit it shows can be spent whole.
TEST_P(BaixaDeParcelas, SaldoGravadoAlemDoCentavoCobradoNoCentavo) {
    struct Caso {
        const char* nome;
        const char* documento;   // the row whose value is set
        const char* valorGravado;
        const char* mostrado;    // its balance in the list (or the customer's credit)
        const char* pago;        // the amount settled (instalment 101-1/1 ticked)
        bool comCredito;         // paid with the customer's credit, the rest in cash
    };
    // An instalment is rounded before it is charged: 20,005 becomes 20,01 and 20,004 becomes
    // 20,00. The credit is CR1 plus CR2: 20 + 25,005 = 45,005 is shown as 45,01, 20 + 24,995 =
    // 44,995 as 45,00, and 20 + 25,004 = 45,004 as 45,00.
    const Caso casos[] = {
        {"parcela de 20,005 paga com os 20,01 mostrados", "101-1/1", "20,005", "20,01", "20,01", false},
        {"parcela de 20,004 paga com os 20,00 mostrados", "101-1/1", "20,004", "20,00", "20,00", false},
        {"crédito de 45,005 gasto inteiro", "CR2-1/1", "25,005", "45,01", "45,01", true},
        {"crédito de 44,995 gasto inteiro", "CR2-1/1", "24,995", "45,00", "45,00", true},
        {"crédito de 45,004 gasto inteiro", "CR2-1/1", "25,004", "45,00", "45,00", true},
    };
    const QString hoje = QStringLiteral("14/12/2026");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        db::Query u(conexao());
        u.setSQL(QStringLiteral("update Parcela set vlValor = :V where dsDocumento = :D"));
        u.param(QStringLiteral("V"), v(caso.valorGravado)).param(QStringLiteral("D"), QString::fromLatin1(caso.documento));
        u.execSQL();
        // The settlement of the instalment of 101 alone when it is the one
        // changed; otherwise of 60,00 of the first, partly with the credit.
        const bool credito = caso.comCredito;
        // This reads the list and the credit, so it has to come after the update above; the
        // balances in d are already the rounded ones.
        TDadosBaixa d = baixa(conexao(), {QStringLiteral("101-1/1")}, credito ? "60" : caso.pago);
        if (credito) {
            EXPECT_EQ(d.creditoDoCliente, v(caso.mostrado));
            // The list is in due-date order, which puts 100-1/2 at index 0 and 101-1/1 at index 2.
            // The tick moves from the last to the first because the 60,00 to settle is the amount
            // of the first.
            d.parcelas[2].marcada = false;
            d.parcelas[0].marcada = true;
            d.recebido.credito = v(caso.pago);
            d.recebido.dinheiro = v("60") - v(caso.pago);
        } else {
            ASSERT_EQ(d.parcelas.size(), 3u);
            EXPECT_EQ(d.parcelas[2].saldo, v(caso.mostrado));
            d.recebido.dinheiro = v(caso.pago);
        }
        TBaixaParcelas store(conexao());
        TResultadoBaixa r;
        ASSERT_NO_THROW(r = store.gravar(d)) << r.mensagemRestante.toStdString();
        EXPECT_EQ(r.mensagemRestante, QString());
        const QStringList ps = parcelas(conexao());
        if (credito) {
            // CR1 gives its 20,00 in these cases, so CR2 is expected with the amount spent less
            // 20. The text replacement does that subtraction: "45,01" becomes "25,01". It works
            // only while the amounts begin with 45.
            EXPECT_EQ(ps, parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                                       QStringLiteral("CR1|CR1-1/1|20,00|0,00|0,00|0,00|") + hoje,
                                       QStringLiteral("CR2|CR2-1/1|") + v(caso.pago).formatar(2).replace(
                                           QStringLiteral("45"), QStringLiteral("25")) +
                                           QStringLiteral("|0,00|0,00|0,00|") + hoje}));
            // Zero even in the case where CR2 was worth 25,004 and had 25,00 amortised: the 0,004
            // left is not offered as credit again.
            EXPECT_EQ(lerCreditoDoCliente(conexao(), 5), Currency());
        } else {
            EXPECT_EQ(ps, parcelasCom({QStringLiteral("101|101-1/1|") + QString::fromLatin1(caso.pago) +
                                       QStringLiteral("|0,00|0,00|0,00|") + hoje}));
        }
        // What the receipt and the till took is what was paid, to the cent.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select vlValor from Recibo"), "m"),
                  QStringList{credito ? QStringLiteral("60,00") : QString::fromLatin1(caso.pago)});
        // Two of the three instalments remain listed; the one settled is gone, also when 20,004
        // was paid with 20,00.
        EXPECT_EQ(lerParcelasAbertas(conexao(), 5, QString(), false).size(), 2u);
    }
}

// The same credit spent by a sale (the settlement the sale's store runs):
// the documents of 20,00 and 25,005 give 45,01, and 45,01 settles both.
TEST_P(BaixaDeParcelas, CreditoAlemDoCentavoGastoInteiroPelaVenda) {
    struct Caso {
        const char* nome;
        const char* valorGravado;   // of CR2-1/1
        const char* gasto;
        const char* amortizadoCr2;
    };
    // CR1 gives 20,00 first and CR2 the rest, so the last column is the amount spent less 20:
    // 45,01 - 20,00 = 25,01, slightly above the 25,005 stored.
    const Caso casos[] = {
        {"25,005 (crédito 45,01)", "25,005", "45,01", "25,01"},
        {"25,004 (crédito 45,00)", "25,004", "45,00", "25,00"},
        {"24,995 (crédito 45,00)", "24,995", "45,00", "25,00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        db::Query u(conexao());
        u.setSQL(QStringLiteral("update Parcela set vlValor = :V where dsDocumento = 'CR2-1/1'"));
        u.param(QStringLiteral("V"), v(caso.valorGravado));
        u.execSQL();
        TDadosLiquidacaoCredito dados;
        dados.cdPessoa = 5;
        dados.modo = QStringLiteral("S");
        TLiquidacaoCreditoCliente liquidacao(dados);
        // reservarCredito runs inside the caller's transaction, so the test opens it, commits on
        // success and rolls back on refusal.
        conexao().iniciarTransacao();
        db::Query q(conexao());
        try {
            liquidacao.reservarCredito(q, v(caso.gasto), DATA_BAIXA);
            conexao().confirmarTransacao();
        } catch (const Excecao& e) {
            conexao().desfazerTransacao();
            ADD_FAILURE() << e.mensagem().toStdString();
        }
        EXPECT_EQ(linhas(conexao(),
                         QStringLiteral("select dsDocumento, vlAmortizado, dtPagamento from Parcela where dsStatus = "
                                        "'Y' and cdPessoa = 5 order by dsDocumento"),
                         "tmd"),
                  (QStringList{QStringLiteral("CR1-1/1|20,00|14/12/2026"),
                               QStringLiteral("CR2-1/1|%1|14/12/2026").arg(QString::fromLatin1(caso.amortizadoCr2))}));
        // Spending credit also writes a receipt, for the rounded amount and not for the sum of the
        // stored values.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select vlValor from Recibo"), "m"),
                  QStringList{QString::fromLatin1(caso.gasto)});
    }
}

// The key of the instalments as another program leaves it, with a space
// after the text: the sale's status 'F ' (the SQLite file keeps it,
// PostgreSQL's column drops it), the document '100-1/2 ' or the credit's
// 'CR1-1/1 ' (kept by both):
// the instalments are listed and settled as any other, the settlement finds
// the rows it listed (never refused as changed by another till), and the
// till's line carries the status' letter.
TEST_P(BaixaDeParcelas, StatusComEspacoDeOutroProgramaBaixado) {
    // Two statements per case, because the status is stored on both launch and instalment. Where
    // one is enough, "select 1" fills the second place, since the loop below runs both.
    const struct {
        const char* nome;
        const char* mudanca[2];
    } casos[] = {
        {"status 'F '",
         {"update Lancto set dsStatus = 'F ' where dsLancamento = '100'",
          "update Parcela set dsStatus = 'F ' where dsLancamento = '100'"}},
        {"documento com espaço no fim",
         {"update Parcela set dsDocumento = dsDocumento || ' ' where dsLancamento = '100'", "select 1"}},
        {"documento do crédito com espaço no fim",
         {"update Parcela set dsDocumento = dsDocumento || ' ' where dsLancamento = 'CR1'", "select 1"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        for (const char* sql : caso.mudanca) conexao().executar(QString::fromLatin1(sql));
        // The change comes before the listing here, unlike in the concurrency cases, so the
        // settlement must succeed: 100,00 settles the 60,00 and pays 40,00 of the 70,00.
        TDadosBaixa d = baixa(conexao(), {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")}, "100");
        ASSERT_EQ(d.parcelas.size(), 3u);
        EXPECT_EQ(pegaCampoDelimitado(d.parcelas[0].texto(false), QStringLiteral("|"), 7), QStringLiteral("F"));
        // 20,00 of the customer's credit (CR1, the first due) and 80,00 in cash.
        d.recebido.credito = v("20");
        d.recebido.dinheiro = v("80");
        TBaixaParcelas store(conexao());
        try {
            store.gravar(d);
        } catch (const Excecao& e) {
            ADD_FAILURE() << e.mensagem().toStdString();
        }
        const QString hoje = QStringLiteral("14/12/2026");
        // (In status order the rows of 'F ' follow those of 'F' on SQLite.)
        QStringList lidas = parcelas(conexao());
        // Sorted as text, which is also the order parcelasCom builds, so the comparison doesn't
        // depend on how each engine orders the trailing blank.
        lidas.sort();
        EXPECT_EQ(lidas, parcelasCom({QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|") + hoje,
                                      QStringLiteral("100|100-2/2|40,00|0,00|0,00|0,00|null"),
                                      QStringLiteral("CR1|CR1-1/1|20,00|0,00|0,00|0,00|") + hoje}));
        EXPECT_EQ(caixas(conexao()),
                  (QStringList{QStringLiteral("100|5|F|17|14/12/2026|1|20,00|C|Credito|Recebimento de Contas|2|3|null|"
                                              "null"),
                               QStringLiteral("100|5|F|17|14/12/2026|1|80,00|C|Dinheiro|Recebimento de Contas|2|3|null|"
                                              "null")}));
    }
}

INSTANCIAR_EM_CADA_BANCO(BaixaDeParcelas);

// The receipt's number is the one the insert itself returns, on every engine.
TEST(BaixaDeParcelasSql, ReciboDevolveOProprioNumero) {
    // true asks for the SQL Server form, false for the one with RETURNING. Either way the number
    // comes back from the insert statement itself, with no second query that could pick up another
    // row's.
    const QString sqlServer = TBaixaParcelas::sqlRecibo(true);
    EXPECT_TRUE(sqlServer.contains(QStringLiteral("OUTPUT INSERTED.idRecibo Values")));
    // @@IDENTITY gives the last identity of the session, which a trigger inserting into another
    // table would change.
    EXPECT_FALSE(sqlServer.contains(QStringLiteral("@@IDENTITY"), Qt::CaseInsensitive));
    EXPECT_TRUE(TBaixaParcelas::sqlRecibo(false).endsWith(QStringLiteral(" RETURNING idRecibo")));
    // The list leaves out credit launches and filters the customer and launch.
    const QString lista = TBaixaParcelas::sqlParcelasAbertas(true, false);
    EXPECT_TRUE(lista.contains(QStringLiteral("P.cdPessoa = :CODIGO")));
    // Trimmed and upper-cased before comparing, so a status of "y " left by another program still
    // counts as credit and is excluded.
    EXPECT_TRUE(lista.contains(QStringLiteral("UPPER(RTRIM(L.dsStatus)) <> 'Y'")));
    EXPECT_TRUE(lista.contains(QStringLiteral("UPPER(RTRIM(L.dsLancamento)) = :numeroLancamento")));
}

// Two tills listed the same customer and both settle the 60,00 instalment:
// it is amortised once, and the till that loses gets the message.
TEST(BaixaDeParcelasConcorrencia, DoisCaixasBaixamAMesmaParcelaUmaVezSo) {
    // This test runs on one engine only, so it makes its own database instead of using the fixture
    // and has to deal with an absent server itself: a failure where PostgreSQL is required,
    // otherwise a skip.
    BancoDeTeste banco(db::Motor::PostgreSQL);
    if (!banco.indisponivel().isEmpty()) {
        if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
        GTEST_SKIP() << banco.indisponivel().toStdString();
    }
    prepararClienteDevedor(banco.conexao());
    // Which till wins, and how far the other has got by then, varies from run to run; five rounds
    // give several interleavings a chance.
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        // The database is reused, so the previous round is wiped by hand. Receipt numbers may go
        // on counting, which is why the checks below look at how many receipts there are and not
        // at their numbers.
        if (rodada > 0) {
            banco.conexao().executar(QStringLiteral("delete from IteRecibo"));
            banco.conexao().executar(QStringLiteral("delete from Recibo"));
            banco.conexao().executar(QStringLiteral("delete from Caixa"));
            banco.conexao().executar(QStringLiteral("update Parcela set vlAmortizado = 0, dtPagamento = null"));
        }
        // Read once, before the tills start: both send the same picture, in which the instalment
        // still owes 60,00.
        TDadosBaixa d = baixa(banco.conexao(), {QStringLiteral("100-1/2")}, "60");
        d.recebido.dinheiro = v("60");
        const NumerosDosCaixas r =
            emCaixasAoMesmoTempo(banco.stringConexao(), QStringLiteral("Baixa"), 2, 1, [&](db::Conexao& c, int, int) {
                // The store is built on the connection handed to the lambda, not on banco's, so
                // the settlements don't share the session used for the checks.
                return TBaixaParcelas(c).gravar(d).numeroDoRecibo;
            });
        EXPECT_EQ(r.numeros.size(), 1);
        // Exactly one refusal, with the store's own message: a deadlock or lock error from the
        // database in its place would fail here.
        EXPECT_EQ(r.erros, QStringList{TBaixaParcelas::mensagemConcorrencia()});
        EXPECT_EQ(linhas(banco.conexao(),
                         QStringLiteral("select vlAmortizado from Parcela where dsDocumento = '100-1/2'"), "m"),
                  QStringList{QStringLiteral("60,00")});
        EXPECT_EQ(linhas(banco.conexao(), QStringLiteral("select count(*) from Recibo"), "t"), QStringList{"1"});
        EXPECT_EQ(linhas(banco.conexao(), QStringLiteral("select count(*) from IteRecibo"), "t"), QStringList{"1"});
        EXPECT_EQ(linhas(banco.conexao(), QStringLiteral("select count(*) from Caixa"), "t"), QStringList{"1"});
    }
}

} // namespace

} // namespace arquivo_BaixaParcelasTest
