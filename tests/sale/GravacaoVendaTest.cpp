/*
 * Stores sales in a test database through TGravacaoVenda::salvarNotaFiscal_Fase2 and compares the
 * rows left behind with expected text. Each parameterised test starts from the same seeded rows,
 * builds a sale in memory, stores it and reads the tables back as strings, so one comparison
 * covers many columns. The expected numbers are worked out from the seed (counter 123, stock 10, a
 * batch of 5, one earlier receipt), so a change there shifts results in several tests. Tests that
 * run a table of cases replace the database for each case and must seed it again before building
 * the sale. Failure cases also check the messages that the fixture collects.
 */
#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/NotaEletronica.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FusoDoComputador.h"
#include "tests/sale/CaixasAoMesmoTempo.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GravacaoVendaTest {


namespace {

// One text per row, the columns joined by "|": t text, i integer, m money
// (two decimals), f float (three decimals), d date, n "null" or "set".
QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    // The letter at position i of tipos says how column i is read, and the walk stops at the end
    // of tipos. It must not be longer than the select list; a shorter one leaves the last columns
    // uncompared. With "if", product 101 with a stock of 8 becomes "101|8.000".
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            switch (tipos[i]) {
            case 'i': colunas << (campo.isNull() ? QStringLiteral("null") : QString::number(campo.asInteger())); break;
            case 'm': colunas << (campo.isNull() ? QStringLiteral("null") : campo.asCurrency().formatar(2)); break;
            // QString::number writes a decimal point whatever the locale, so quantities read
            // "1.500" while money reads "1,50". Null gets no text of its own here; use 'n' where
            // that difference matters.
            case 'f': colunas << QString::number(campo.asFloat(), 'f', 3); break;
            // A null date shows as an empty column, not as "null": an item without a batch gives
            // two bars side by side, as in "null||0102". The time of day is dropped.
            case 'd': colunas << campo.asDate().toString(QStringLiteral("dd/MM/yyyy")); break;
            // For columns whose exact value a test does not want to pin down, such as dtEfetiva:
            // just whether they are filled is compared.
            case 'n': colunas << (campo.isNull() ? QStringLiteral("null") : QStringLiteral("set")); break;
            default: colunas << (campo.isNull() ? QStringLiteral("null") : campo.asString()); break;
            }
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

// The table name goes into the SQL as it stands, so it must be a plain name fixed in the tests. A
// table that does not exist throws instead of counting as 0, and rastro depends on that.
int contar(db::Conexao& c, const QString& tabela) {
    return linhas(c, QStringLiteral("select count(*) from ") + tabela, "i").value(0).toInt();
}

// A sale of till 3 in shift 2, no lines or payment yet.
struct Venda : cenario_gravacao::VendaEmBranco {
    // The order is till, then shift. Both come back in the expected Caixa rows, as cd_Caixa 3 and
    // cdTurno 2.
    explicit Venda(db::Conexao& c) : VendaEmBranco(c, 3, 2) {}
};

// GoogleTest builds a new fixture object for each test, so the database, its seed and the
// collected messages start afresh. Inside one test they last until its end, and a loop over cases
// has to reset them itself.
class GravacaoVendaEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // asked about here. Without the check the seed would run on a connection that may not
        // exist.
        if (IsSkipped() || HasFatalFailure()) return;
        prepararBanco(conexao());
    }

    // Takes the connection as an argument because tests call it again after replacing banco_. The
    // values make each effect of a sale visible: counter 123 leads to number 000124, customer 5
    // starts as 'N' and must end as 'S', and selling 2 of the 5 units of batch L1 leaves 3.
    static void prepararBanco(db::Conexao& c) {
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'N')"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (102, 'B', 10)"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (900, 'S', 10)"));
        c.executar(QStringLiteral(
            "insert into IteLote (cdProduto, nrLote, nrQtd, dsLancamento, cdPessoa) values (101, 'L1', 5, '', -1)"));
        // An earlier receipt: the sale's receipt is not number 1.
        c.executar(QStringLiteral("insert into Recibo (cdPessoa, vlValor) values (9, 1)"));
    }

    // Two goods (one with a batch, one below its original price) and a
    // service, one line cancelled on screen; 33,00 paid in cash.
    static void vendaEmDinheiro(Venda& venda) {
        // The lines add up to 2 x 10 + 1.5 x 4 + 1 x 7 = 33. Line one was 11 before and sold at
        // 10, so the header shows a discount of 2 x 1 = 2,00 and a value of 33 + 2 = 35,00.
        TItemNF* a = venda.item(QStringLiteral("101"), 2, 10);
        a->_precoOriginal = Currency::deDouble(11);   // sold 2,00 below the original price
        auto lote = TLoteValidade::Novo();
        lote->_nLote = QStringLiteral("L1");
        lote->_qLote = 2;
        lote->_dVal = QDateTime(QDate(2027, 3, 1), QTime(10, 0));
        // The item takes over the batch here; lote is empty after the move and must not be used
        // again.
        a->adicionarLote(std::move(lote));
        venda.cancelados.Add(TItemNF::Novo());   // was line 2
        // Numbers 3 and 4 leave a gap where the cancelled line stood. The store is expected to
        // close it, writing these two lines as 2 and 3.
        venda.item(QStringLiteral("102"), 1.5, 4)->_numeroItem = 3;
        venda.item(QStringLiteral("900"), 1, 7, false)->_numeroItem = 4;
        venda.pagamento.valor = venda.totais._vTotalNF;
        // 33 is the amount that the instalment, receipt and till rows are expected to carry. The
        // second amount, 50, appears in none of them.
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(33), Currency::deDouble(50));
    }

    // Gives 0 both for a null counter and for a table without rows, since neither text converts to
    // a number. A test that must tell these apart compares the text from linhas instead.
    int contador() { return linhas(conexao(), QStringLiteral("select nrPedidos from Sequencial"), "i").value(0).toInt(); }

    // Every row a sale may leave.
    QStringList rastro() {
        // Takes a snapshot as text, so that two calls can be compared with one EXPECT_EQ. Besides
        // the row counts it holds what a sale changes in place: product stock, batch balance and
        // the customer's status. A sale half undone would show there even if all counts matched.
        QStringList r;
        for (const char* t : {"Lancto", "IteLcto", "Parcela", "Recibo", "IteRecibo", "Caixa", "LogEventos"})
            try {
                // The count is tried table by table, so one that a case has dropped yields a line
                // of text and the others are still counted. The same line then appears before and
                // after the store, and the comparison holds.
                r << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(contar(conexao(), QLatin1String(t)));
            } catch (const std::exception&) {
                r << QStringLiteral("%1 ausente").arg(QLatin1String(t));   // dropped by the case
            }
        r << linhas(conexao(), QStringLiteral("select cdProduto, nrQtdReal from Produto order by cdProduto"), "if");
        r << linhas(conexao(), QStringLiteral("select nrQtd from IteLote"), "f");
        r << linhas(conexao(), QStringLiteral("select dsAtivo from Pessoa where cdPessoa = 5"), "t");
        return r;
    }

    // Collects the messages the code under test would show, so a test can check their text, title
    // and icon. They pile up over the whole test.
    ui::RoteiroAtivo roteiro;
};

} // namespace

TEST_P(GravacaoVendaEmBanco, VendaEmDinheiroGravaAsLinhasDaVenda) {
    // Declared before g, which gets a pointer to it, so it is destroyed after g. Tests that do not
    // look at LogEventos pass nullptr instead.
    TRegistroDeEventos registro(conexao());
    Venda venda(conexao());
    vendaEmDinheiro(venda);
    TGravacaoVenda g(conexao(), &registro);

    // On failure the message shown to the user is printed, as it carries the reason. The empty
    // check keeps the index from running past the list when the store failed without a message.
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << (roteiro.mostradas().empty()
                                                        ? std::string()
                                                        : roteiro.mostradas()[0].texto.toStdString());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_FALSE(conexao().emTransacao());
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(g.numeroDaNota, QStringLiteral("000124"));
    EXPECT_EQ(g.statusLancto, QStringLiteral("F"));
    EXPECT_EQ(g.dataServidor, hoje);
    // One sale moves the counter by exactly one, 123 to 124, and the document number is that value
    // padded to six digits.
    EXPECT_EQ(contador(), 124);

    // Header: value before any discount (33 + 2), the implicit discount, cash.
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, Dt_Efefiva_E_S, "
                                    "nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, dsOBS, vlvalorProd, "
                                    "cdComissao, CDCOBRANCA, CDCONVENIO, cdTipoCartao, IND_PGTO, NRCHVACESSO, "
                                    "dsFlag, nrFrete from Lancto"),
                     "tittddimtmmtmiiiittti"),
              QStringList{QStringLiteral("000124|5|F|6|%1|%1|1|35,00|SE|2,00|0,00|null|33,00|7|null|null|null|0|"
                                         "null|1|0")
                              .arg(hoje)});

    // Items renumbered 1..3 after the cancelled line, each with its CFOP.
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdIteLcto, nrNumeroItem, cdProduto, "
                                    "nrQtd, vlUnitario, vlUnitario_Bruto, fl_Estoque, dsCfop, nrLote, dsValidade, "
                                    "dsCST, conv_qtd from IteLcto order by cdIteLcto"),
                     "titiiifmmittdtf"),
              (QStringList{
                  QStringLiteral("000124|5|F|1|1|101|2.000|10,00|11,00|1|5102|L1|01/03/2027|0102|1.000"),
                  QStringLiteral("000124|5|F|2|2|102|1.500|4,00|4,00|1|5102|null||0102|1.000"),
                  QStringLiteral("000124|5|F|3|3|900|1.000|7,00|7,00|0|5102|null||0102|1.000"),
              }));

    // Stock of the goods, not of the service; the batch balance; the customer active.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdProduto, nrQtdReal, dsAtivo from Produto order by cdProduto"),
                     "ift"),
              (QStringList{QStringLiteral("101|8.000|S"), QStringLiteral("102|8.500|S"),
                           QStringLiteral("900|10.000|S")}));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrQtd from IteLote"), "f"), QStringList{QStringLiteral("3.000")});
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsAtivo from Pessoa where cdPessoa = 5"), "t"),
              QStringList{QStringLiteral("S")});

    // Payment: one at-sight instalment, its receipt (number 2, not 1) and one till row.
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
                                    "dtVencimento, vlAmortizado, dtPagamento, dsObservacao from Parcela"),
                     "tititmdmdt"),
              QStringList{QStringLiteral("000124|5|F|1|000124-1/1|33,00|%1|33,00|%1|null").arg(hoje)});
    // The filter leaves out the seeded receipt, which belongs to person 9. That one took number 1,
    // so a store that assumed 1 instead of reading the new number back would be caught here.
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select idRecibo, cdPessoa, dtEmissao, cdPessoa_1, vlValor from Recibo "
                                    "where cdPessoa = 5"),
                     "iidim"),
              QStringList{QStringLiteral("2|5|%1|7|33,00").arg(hoje)});
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select nrRecibo, dsLancamento, dsDocumento, vlpagamento from IteRecibo"), "ittm"),
              QStringList{QStringLiteral("2|000124|000124-1/1|33,00")});
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, nrRecibo, vlValor, "
                                    "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag, dstPag, "
                                    "cdParticipante, dtEfetiva from Caixa"),
                     "titidimtttiitttn"),
              QStringList{QStringLiteral("000124|5|F|17|%1|2|33,00|C|Dinheiro|Venda de Produtos|2|3|F|null|null|set")
                              .arg(hoje)});
    // The store also writes the receipt number back into the payment object in memory, as text,
    // and it must match the row in Recibo.
    EXPECT_EQ(venda.pagamento.dinheiro->numeroRecibo, QStringLiteral("2"));

    // The event log, after the commit.
    const QStringList eventos =
        linhas(conexao(),
               QStringLiteral("select dtEvento, dsLancamento, dsDocumento, vlValor, cdUsuario, cdOpcao, dsEvento "
                              "from LogEventos"),
               "dttmitt");
    // An assertion, not an expectation, because the next line reads element 0.
    ASSERT_EQ(eventos.size(), 1);
    // Only the start is compared; what follows the opening bracket of the event text is left
    // unchecked.
    EXPECT_TRUE(eventos[0].startsWith(QStringLiteral("%1|000124|Pedido KE |33,00|17|8|Pedido KE (").arg(hoje)))
        << eventos[0].toStdString();
}

// A batch restored from the sale's mirror after a crash, made or expiring on a
// day whose midnight the computer's clock skipped (summer time began at 00:00
// in São Paulo until 2018): the mirror written again and the stored line keep
// the day.
TEST_P(GravacaoVendaEmBanco, LoteDoEspelhoEmDiaSemMeiaNoiteGuardaODia) {
    // Set before any date is built, so that the batch, the mirror line and the store all work
    // under this time zone. On 4 November 2018 its clocks went from 23:59 straight to 01:00, so a
    // date turned into local midnight has no valid time to land on.
    const FusoDoComputador fuso("America/Sao_Paulo");
    TRegistroDeEventos registro(conexao());
    Venda venda(conexao());
    TItemNF* a = venda.item(QStringLiteral("101"), 2, 10);
    anexarLotesEspelho(*a, {{QStringLiteral("L1"), 2, QDate(2018, 11, 4), QDate(2018, 11, 4)}});
    ASSERT_EQ(a->_listaDeLoteValidade.Count(), 1);
    const QStringList campos = linhaEspelhoItem(1, *a).split(QLatin1Char('|'));
    // Two hits are needed because both dates of the batch are the same day. If either slipped to
    // the day before, the count would drop to 1.
    EXPECT_EQ(campos.count(QStringLiteral("2018-11-04")), 2) << campos.join(u'|').toStdString();
    venda.pagamento.valor = venda.totais._vTotalNF;
    venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(20), Currency::deDouble(20));
    TGravacaoVenda g(conexao(), &registro);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrLote, dsValidade from IteLcto"), "td"),
              QStringList{QStringLiteral("L1|04/11/2018")});
}

TEST_P(GravacaoVendaEmBanco, VendaGravadaNaoEGravadaDeNovo) {
    Venda venda(conexao());
    vendaEmDinheiro(venda);
    TGravacaoVenda g(conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    // Taken after the first store, so any trace of a second one shows. Another pass would, for
    // instance, take the stock of product 101 from 8 down to 6.
    const QStringList depois = rastro();

    // The repeated call on the same g reports success, not an error, and keeps the number already
    // given.
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_EQ(rastro(), depois);
    EXPECT_EQ(contador(), 124);
    EXPECT_EQ(g.numeroDaNota, QStringLiteral("000124"));
}

// A failure anywhere in the store leaves no row of the sale, the counter
// where it was, and tells the reserved number and the reason.
TEST_P(GravacaoVendaEmBanco, FalhaNumEscritorDesfazTudo) {
    // Each case builds a good sale and then spoils one thing, in the database or in the sale, to
    // make the store fail at a different point.
    struct Caso {
        const char* nome;
        // Gets both the connection and the sale, and uses whichever it needs. Items(1) in the
        // cases is the second line, product 102, so a good line comes before the bad one.
        std::function<void(db::Conexao&, Venda&)> estragar;
        // The number the message must name; empty when the counter itself cannot be read, since no
        // number was reserved then.
        QString numero;
        QString motivo;   // the start of the reason; empty: any
    } casos[] = {
        {"última escrita falha", [](db::Conexao& c, Venda&) { c.executar(QStringLiteral("drop table Caixa")); },
         QStringLiteral("000124"), QString()},
        {"linha do recibo falha", [](db::Conexao& c, Venda&) { c.executar(QStringLiteral("drop table IteRecibo")); },
         QStringLiteral("000124"), QString()},
        {"produto sem código numérico",
         [](db::Conexao&, Venda& v) { v.itens.Items(1)->_codigo = QStringLiteral("B02"); }, QStringLiteral("000124"),
         QStringLiteral("O código do produto 'B02' não é um número inteiro válido")},
        {"CFOP que não começa por dígito",
         [](db::Conexao&, Venda& v) { v.itens.Items(1)->_CFOP = QStringLiteral("X102"); }, QStringLiteral("000124"),
         QStringLiteral("'X102' não é um CFOP válido")},
        {"contador ilegível: sem número, nada gravado",
         [](db::Conexao& c, Venda&) { c.executar(QStringLiteral("delete from Sequencial")); }, QString(),
         QStringLiteral("A tabela Sequencial não tem o registro do contador.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A dropped table or deleted counter would spoil the following cases, so each gets a new
        // database. The sale and the store object of the previous case live inside the loop body
        // and are gone by now; conexao() has to be called again after this line.
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararBanco(conexao());
        // The list outlives a single case. Without clearing it, the check for exactly one message
        // would fail from the second case on.
        roteiro.roteiro().mostradas.clear();
        TRegistroDeEventos registro(conexao());
        Venda venda(conexao());
        vendaEmDinheiro(venda);
        caso.estragar(conexao(), venda);
        // Taken after the damage, not before: the dropped table or deleted row belongs to the
        // starting state, and only what the store itself leaves behind may count as a difference.
        const QStringList antes = rastro();
        // Compared as text, because in the case that empties Sequencial the result is an empty
        // list, which contador() would turn into 0 like a null.
        const QStringList contadorAntes = linhas(conexao(), QStringLiteral("select nrPedidos from Sequencial"), "i");

        TGravacaoVenda g(conexao(), &registro);
        EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_FALSE(g.gravada);
        // A transaction left open would keep its locks and swallow whatever the connection does
        // next, so the rollback must be complete when the call returns.
        EXPECT_FALSE(conexao().emTransacao());
        EXPECT_EQ(rastro(), antes);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrPedidos from Sequencial"), "i"), contadorAntes);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        // Without a number the text names none (never "número: .").
        const QString prefixo = (caso.numero.isEmpty()
                                     ? QStringLiteral("Não foi possível salvar o lançamento")
                                     : QStringLiteral("Não foi possível salvar o lançamento de número: ") + caso.numero) +
                                QStringLiteral(". Motivo: ") + caso.motivo;
        EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(prefixo)) << roteiro.mostradas()[0].texto.toStdString();
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Erro ao salvar este pedido."));
        EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    }

    // The same sale, mended, stores under the number the failure did not use.
    banco_ = std::make_unique<BancoDeTeste>(GetParam());
    prepararBanco(conexao());
    Venda venda(conexao());
    vendaEmDinheiro(venda);
    // Spoils the second line, then mends it below in the same sale, with the same g. This shows
    // that a failed attempt leaves nothing in either object that blocks a retry, and that number
    // 000124 was not used up.
    venda.itens.Items(1)->_CFOP = QStringLiteral("X102");
    TGravacaoVenda g(conexao(), nullptr);
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
    venda.itens.Items(1)->_CFOP = QStringLiteral("5102");
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_EQ(g.numeroDaNota, QStringLiteral("000124"));
    EXPECT_EQ(contador(), 124);
}

TEST_P(GravacaoVendaEmBanco, ContadorNuloComecaEmUmEAvanca) {
    conexao().executar(QStringLiteral("update Sequencial set nrPedidos = NULL"));
    // A null counter counts as 0, so the first sale gets 1, and the second proves that the new
    // value was really saved. Each round takes 2 of the 5 units in batch L1, which is enough for
    // both.
    for (const char* esperado : {"000001", "000002"}) {
        Venda venda(conexao());
        vendaEmDinheiro(venda);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_EQ(g.numeroDaNota, QLatin1String(esperado));
        // The stock is moved by every sale.
        conexao().executar(QStringLiteral("update Produto set nrQtdReal = 10"));
    }
    EXPECT_EQ(contador(), 2);
    EXPECT_EQ(contar(conexao(), QStringLiteral("Lancto")), 2);
}

// Instalment documents run 1..N over the rows written.
TEST_P(GravacaoVendaEmBanco, DocumentosDasParcelasDeUmAN) {
    // Both cases pay 33 as 3 in cash plus 30 later. Cash counts as an instalment of its own,
    // already amortised and with a receipt, while the later ones start at 0,00 amortised and their
    // till row has no receipt.
    struct Caso {
        const char* nome;
        std::function<void(Venda&)> pagar;
        QStringList parcelas;   // document|value|amortised
        QStringList caixas;     // extenso|value|receipt
        QString indPgto;
        // Checked apart from the documents because the two can differ: the card case writes four
        // rows, numbered up to 4/4, yet the header is expected to say 3.
        int nrParcelas;
    } casos[] = {
        {"dinheiro e crediário",
         [](Venda& v) {
             v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(3), Currency::deDouble(3));
             v.pagamento.crediario->valor = Currency::deDouble(30);
             v.pagamento.crediario->codigoTipoCobranca = 4;
             for (int k = 1; k <= 2; ++k) {
                 auto p = std::make_unique<TParcela>();
                 p->valor = Currency::deDouble(15);
                 p->dataVencimento = QDate(2030, k, 10);
                 p->observacao = QStringLiteral("obs %1").arg(k);
                 v.pagamento.crediario->parcelas.Add(std::move(p));
             }
         },
         {QStringLiteral("000124-1/3|3,00|3,00"), QStringLiteral("000124-2/3|15,00|0,00"),
          QStringLiteral("000124-3/3|15,00|0,00")},
         {QStringLiteral("Dinheiro|3,00|set"), QStringLiteral("Vend Prazo|30,00|null")}, QStringLiteral("1"), 3},
        {"dinheiro e um cartão em três vezes",
         [](Venda& v) {
             v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(3), Currency::deDouble(3));
             auto c = std::make_unique<TCartao>();
             c->codigo = 40;
             c->valor = Currency::deDouble(30);
             c->numeroParcelas = 3;
             c->tipoTransacao = QStringLiteral("11");
             for (int k = 1; k <= 3; ++k) {
                 auto p = std::make_unique<TParcela>();
                 p->valor = Currency::deDouble(10);
                 // The discount must not touch the stored value: the expected rows still hold
                 // 10,00 each.
                 p->desconto = Currency::deDouble(0.25);
                 p->dataVencimento = QDate(2030, k, 10);
                 c->parcelas.Add(std::move(p));
             }
             v.pagamento.cartao->valor = c->valor;
             v.pagamento.cartao->cartoes.Add(std::move(c));
         },
         {QStringLiteral("000124-1/4|3,00|3,00"), QStringLiteral("000124-2/4|10,00|0,00"),
          QStringLiteral("000124-3/4|10,00|0,00"), QStringLiteral("000124-4/4|10,00|0,00")},
         {QStringLiteral("Dinheiro|3,00|set"), QStringLiteral("Cartão|30,00|null")}, QStringLiteral("0"), 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararBanco(conexao());
        Venda venda(conexao());
        venda.item(QStringLiteral("101"), 1, 33);
        caso.pagar(venda);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_EQ(linhas(conexao(),
                         QStringLiteral("select dsDocumento, vlValor, vlAmortizado from Parcela order by nrParcelas"),
                         "tmm"),
                  caso.parcelas);
        // Ordering by value gives a fixed row order, as 3,00 comes before 30,00 in both cases.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsExtenso, vlValor, nrRecibo from Caixa order by vlValor"),
                         "tmn"),
                  caso.caixas);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select IND_PGTO, nrParcelas from Lancto"), "ti"),
                  QStringList{caso.indPgto + QStringLiteral("|") + QString::number(caso.nrParcelas)});
    }
}

// Transfers: one till row each; a bank movement only for one with an account.
TEST_P(GravacaoVendaEmBanco, TransferenciaComContaGeraMovimentoBancario) {
    // An existing movement 41 makes the next one 42, so the test sees that numbering goes on from
    // the highest row. The query below uses the same 41 to leave this row out.
    conexao().executar(QStringLiteral("insert into MovConta (cdlancto, nrConta) values (41, 'X')"));
    Venda venda(conexao());
    venda.item(QStringLiteral("101"), 1, 30);
    venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(20), QStringLiteral("0001-2"), QStringLiteral("17"),
                                                QStringLiteral("12345678000199"));
    venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(10), QString(), QStringLiteral("16"), QString());
    TGravacaoVenda g(conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));

    // Sorted by value, so the transfer of 10,00 comes first although it was added second. Both
    // rows carry a receipt; having an account makes no difference to the till.
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsExtenso, vlValor, dstPag, cdParticipante, nrRecibo from Caixa "
                                    "order by vlValor"),
                     "tmttn"),
              (QStringList{QStringLiteral("Depóst Bancário|10,00|16|null|set"),
                           QStringLiteral("Depóst Bancário|20,00|17|12345678000199|set")}));
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select cdlancto, nrConta, dstipo, vlValor, dsCheque, dsHistorico, dtdata from "
                                    "MovConta where cdlancto > 41"),
                     "ittmttd"),
              QStringList{QStringLiteral("42|0001-2|C|20,00|000124|Transferencia/PIX no ato da venda|%1")
                              .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))});
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select IND_PGTO from Lancto"), "t"), QStringList{QStringLiteral("2")});
}

// The item rows go several to a statement: every row is written once, in
// list order, with its own values, whatever the count (across the sizes of
// the statements); the stock falls by each line.
TEST_P(GravacaoVendaEmBanco, ItensEmQualquerQuantidadeGravamCadaLinha) {
    for (int quantidade : {1, 3, 4, 5, 7, 16, 17, 28}) {
        SCOPED_TRACE(quantidade);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararBanco(conexao());
        // The seeded 10 units would not last: with 28 lines, product 101 loses 24.5 and product
        // 102 loses 26.25. Starting from 1000 the stock stays above zero.
        conexao().executar(QStringLiteral("update Produto set nrQtdReal = 1000"));
        Venda venda(conexao());
        QStringList esperadas;
        double baixa101 = 0, baixa102 = 0;
        for (int k = 1; k <= quantidade; ++k) {
            const QString codigo = k % 2 ? QStringLiteral("101") : QStringLiteral("102");
            const double qtd = 0.125 * k;
            venda.item(codigo, qtd, k);
            (k % 2 ? baixa101 : baixa102) += qtd;
            esperadas << QStringLiteral("%1|%1|%2|%3|%4,00").arg(k).arg(codigo).arg(qtd, 0, 'f', 3).arg(k);
        }
        venda.pagamento.valor = venda.totais._vTotalNF;
        // Pays the total the sale worked out for itself, so the test need not repeat how fractions
        // of a cent are rounded.
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_EQ(linhas(conexao(),
                         QStringLiteral("select cdIteLcto, nrNumeroItem, cdProduto, nrQtd, vlUnitario from IteLcto "
                                        "where dsLancamento = '000124' order by cdIteLcto"),
                         "iiifm"),
                  esperadas);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrQtdReal from Produto where cdProduto in (101, 102) "
                                                   "order by cdProduto"),
                         "f"),
                  (QStringList{QString::number(1000 - baixa101, 'f', 3), QString::number(1000 - baixa102, 'f', 3)}));
    }
}

// The till rows of one receipt go several to a statement; a row without a
// receipt (the crediário's) in a statement of its own.
TEST_P(GravacaoVendaEmBanco, LinhasDeCaixaDoReciboGravamCadaUma) {
    Venda venda(conexao());
    venda.item(QStringLiteral("101"), 1, 101);   // 10 + 21 + 21 + 49
    venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
    // Adds 1 + 2 + ... + 6 = 21. Each transfer has its own code and participant, so values swapped
    // between rows of one statement would show.
    for (int k = 1; k <= 6; ++k)
        venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(k), QString(), QStringLiteral("1%1").arg(k),
                                                    QStringLiteral("CNPJ%1").arg(k));
    // The total given here must equal the cheques added below, 10 + 11 = 21.
    venda.pagamento.addPagamentoEmCheque(Currency::deDouble(21));
    for (int k = 1; k <= 2; ++k) {
        auto ch = std::make_unique<TCheque>();
        ch->numeroCheque = QStringLiteral("00012%1").arg(k);
        ch->valor = Currency::deDouble(9 + k);   // 10,00 and 11,00, one cashed today
        // The date decides the text of the till row: the cheque dated today is expected as "Ch a
        // Vista", the one 30 days ahead as "Ch a Prazo". Both belong to the receipt.
        ch->data = k == 1 ? QDate::currentDate() : QDate::currentDate().addDays(30);
        venda.pagamento.cheque->cheques.Add(std::move(ch));
    }
    venda.pagamento.crediario->valor = Currency::deDouble(49);
    venda.pagamento.crediario->codigoTipoCobranca = 4;
    auto parcela = std::make_unique<TParcela>();
    parcela->valor = Currency::deDouble(49);
    parcela->dataVencimento = QDate(2030, 1, 10);
    venda.pagamento.crediario->parcelas.Add(std::move(parcela));
    venda.pagamento.valor = venda.totais._vTotalNF;
    TGravacaoVenda g(conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));

    const QString recibo = linhas(conexao(), QStringLiteral("select idRecibo from Recibo where cdPessoa = 5"), "i")
                               .value(0);
    // The expected rows below have receipt 2 written into them, so the number is checked first on
    // its own.
    EXPECT_EQ(recibo, QStringLiteral("2"));
    QStringList esperadas{QStringLiteral("Dinheiro|10,00|2|null|null|2|3")};
    for (int k = 1; k <= 6; ++k)
        esperadas << QStringLiteral("Depóst Bancário|%1,00|2|1%1|CNPJ%1|2|3").arg(k);
    esperadas << QStringLiteral("Ch a Vista|10,00|2|null|null|2|3") << QStringLiteral("Ch a Prazo|11,00|2|null|null|2|3")
              << QStringLiteral("Vend Prazo|49,00|null|null|null|2|3");
    // The query sets no order and this test does not care about one, so both lists are sorted the
    // same way before they are compared.
    std::sort(esperadas.begin(), esperadas.end());
    QStringList gravadas = linhas(conexao(),
                                  QStringLiteral("select dsExtenso, vlValor, nrRecibo, dstPag, cdParticipante, "
                                                 "cdTurno, cd_Caixa from Caixa where dsLancamento = '000124'"),
                                  "tmittii");
    std::sort(gravadas.begin(), gravadas.end());
    EXPECT_EQ(gravadas, esperadas);
}

// Two tills store at once on their own connections: every number once.
TEST_P(GravacaoVendaEmBanco, DoisCaixasAoMesmoTempoNuncaRepetemNumero) {
    const int porCaixa = 10;
    // Both tills sell product 102, so they compete for the stock row as well as for the counter.
    // Each works on the connection it is handed, never on the fixture's.
    const auto [numeros, erros] = emCaixasAoMesmoTempo(
        banco().stringConexao(), QStringLiteral("Caixa"), 2, porCaixa, [](db::Conexao& c, int k, int) {
            Venda venda(c);
            venda.item(QStringLiteral("102"), 1, 5);
            venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(5), Currency::deDouble(5));
            // Replaces the fixed till 3 of Venda, so that the two threads act as different tills.
            venda.v.numeroDoCaixaECF = QString::number(k);
            TGravacaoVenda g(c, nullptr);
            // A refused sale must not hand back a number, or it would be counted among the stored
            // ones; throwing makes it show up as an error.
            if (!g.salvarNotaFiscal_Fase2(venda.v)) throw Excecao(QStringLiteral("venda não gravada"));
            return g.numeroDaNota;
        });

    ASSERT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
    // Checked before the set is built: 20 numbers must have come back, and 20 distinct ones then
    // prove that none was given twice.
    ASSERT_EQ(numeros.size(), 2 * porCaixa);
    QSet<QString> distintos(numeros.begin(), numeros.end());
    EXPECT_EQ(distintos.size(), 2 * porCaixa);
    EXPECT_EQ(contador(), 123 + 2 * porCaixa);
    EXPECT_EQ(contar(conexao(), QStringLiteral("Lancto")), 2 * porCaixa);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(distinct nrRecibo) from IteRecibo"), "i"),
              QStringList{QString::number(2 * porCaixa)});
    // 20 units leave a stock of 10, so the expected balance is -10.000. The store does not refuse
    // a sale for lack of stock, and a lost update between the tills would leave a higher figure.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrQtdReal from Produto where cdProduto = 102"), "f"),
              QStringList{QString::number(10.0 - 2 * porCaixa, 'f', 3)});
}

// "000123-2/3" has exactly ten characters and stays whole. "000123-2/12" has eleven, so it loses
// its first zero; the cut is made on the left, which keeps the instalment part intact.
TEST(GravacaoVenda, DocumentoDaParcelaGuardaOsDezUltimosCaracteres) {
    EXPECT_EQ(TGravacaoVenda::documentoParcela(QStringLiteral("000123"), 2, 3), QStringLiteral("000123-2/3"));
    EXPECT_EQ(TGravacaoVenda::documentoParcela(QStringLiteral("000123"), 2, 12), QStringLiteral("00123-2/12"));
}

// GoogleTest runs a TEST_P body only for a suite that has been instantiated. Without this line
// just the plain test above would run.
INSTANCIAR_EM_CADA_BANCO(GravacaoVendaEmBanco);

} // namespace arquivo_GravacaoVendaTest
