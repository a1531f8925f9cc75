// The construction of a line (order, grouping, failures) and the item rules
// (quantity and price, fractions, stock, kits, prices, the ICMS agreement).

#include "tests/sale/CenarioItem.h"
#include "tests/fixtures/EmpatesDecimais.h"

#include "platform/ui/Mensagem.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/item/RegrasItem.h"
#include "fiscal/Referenciamento.h"
#include "platform/money/TextoDecimal.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConstrucaoRegrasItemTest {

namespace {

// The fixture adds nothing to TesteDeItem; its own name gives these cases a suite that is
// instantiated apart from the rules' suite further down. A test changes the scenario through c()
// (configuration, profile, recipient, sale), builds lines with construir, and then reads the
// result in the sale, in ultimo() and in what the test screen recorded in tela.
class ConstrucaoDoItem : public TesteDeItem {};

TEST_P(ConstrucaoDoItem, LinhaNovaNoCupom) {
    ui::RoteiroAtivo roteiro;
    TLinhaProduto p = produtoDeTeste(1);
    p.nmProduto = QStringLiteral("AÇÚCAR");
    p.MEMONCM = QStringLiteral("MENSAGEM DO NCM");
    ASSERT_TRUE(c().construir(p, QStringLiteral("2"), QStringLiteral("4,99")));
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("1,00")));
    const TItemNF& i = *c().venda.listaDeItensNF->Items(0);
    // The accented name is stored in plain letters: Ç becomes C and Ú becomes U.
    EXPECT_EQ(i._descricao, QStringLiteral("ACUCAR"));
    EXPECT_EQ(i._numeroItem, 1);
    EXPECT_EQ(i._CST_ICMS, QStringLiteral("000"));
    EXPECT_EQ(i._Orig_ICMS, QStringLiteral("0"));
    EXPECT_TRUE(i._isProduto);
    EXPECT_TRUE(i._alterarEstoque);
    // The grid's CST is looked up by the line's number, which starts at 1, while Items starts at
    // 0.
    EXPECT_EQ(c().tela.cstNaGrid.value(1), QStringLiteral("000"));
    // Two lines were built, so the totals and the mirror are each counted twice, once per line.
    EXPECT_EQ(c().tela.totais, 2);
    EXPECT_EQ(c().tela.espelhos, 2);
    // An ASSERT, because the next line dereferences the list and a null one must end the test
    // here.
    ASSERT_TRUE(c().venda.listaDeMensagemNCM);
    EXPECT_EQ(c().venda.listaDeMensagemNCM->Count(), 1);  // one message per NCM
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(ConstrucaoDoItem, HomologacaoNoPrimeiroItemDoCupom) {
    // 2 is the NF-e code for the homologation environment, where a document has no fiscal value.
    c().ctx->ambienteNFe = 2;
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("1,00")));
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("1,00")));
    // The fixed text replaces the product's description on the first line alone; the second keeps
    // its own name, so a rule applied by environment without looking at the position would fail on
    // the next check.
    EXPECT_EQ(c().venda.listaDeItensNF->Items(0)->_descricao,
              QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_EQ(c().venda.listaDeItensNF->Items(1)->_descricao, QStringLiteral("PRODUTO 2"));
}

// With grouping on, the second line of the same product merges into the first instead of being
// appended. 3 x 12,00 + 2 x 10,00 is 56,00, and 56,00 / 5 units is the average price 11,20.
TEST_P(ConstrucaoDoItem, AgrupamentoSomaQuantidadeEPrecoMedio) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    c().venda.agruparPedidos = true;
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("3"), QStringLiteral("12,00")));
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("2"), QStringLiteral("10,00")));
    ASSERT_EQ(c().quantidadeDeItens(), 1);
    const TItemNF& i = c().ultimo();
    EXPECT_DOUBLE_EQ(i._quantidade, 5);
    EXPECT_EQ(i._PrecoReal, Currency::deDouble(11.20));
    EXPECT_EQ(i._precoTotal.formatar(2), QStringLiteral("56,00"));
    EXPECT_EQ(i._numeroItem, 1);
    // The tax is computed again on the merged value: 18 % of 56,00 is 10,08, where the first line
    // alone would give 6,48.
    EXPECT_DOUBLE_EQ(i._vICMS.paraDouble(), 10.08);
}

// A prize of type "%" takes its value off the price of the product it names: 10 % off 20,00 leaves
// 18,00. With the type "R$" the same prize leaves the price at 20,00, yet the line is still marked
// as a loyalty item.
TEST_P(ConstrucaoDoItem, PremioDeFidelidade) {
    auto premio = std::make_unique<TPremio>();
    auto tipo = std::make_unique<TTipoPremio>();
    tipo->setDsTipo(QStringLiteral("%"));
    premio->setTipo(std::move(tipo));
    premio->setVlValor(Currency::deDouble(10));
    auto produto = std::make_unique<TDOMProduto>();
    produto->setCdProduto(1);
    premio->setProduto(std::move(produto));
    // The sale owns the prize from here on and the local pointer is empty, which is why the type
    // is changed further down through venda.premioFidelidade.
    c().venda.premioFidelidade = std::move(premio);
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("20,00")));
    EXPECT_EQ(c().ultimo()._PrecoReal, Currency::deDouble(18));
    EXPECT_TRUE(c().ultimo()._itemFidelidade);
    c().venda.premioFidelidade->tipo()->setDsTipo(QStringLiteral("R$"));
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("20,00")));
    // ultimo() is now a second line. Had the two been merged, the price would be 19,00, the
    // average of 18,00 and 20,00.
    EXPECT_EQ(c().ultimo()._PrecoReal, Currency::deDouble(20));
    EXPECT_TRUE(c().ultimo()._itemFidelidade);
}

// The prize's percentage and a merged line's average price on the exact
// decimal: 50 % of 2,01 is 1,005, 1,01 at two places (through the double
// 1,00499… it was 1,00); with a pre-sale loaded the price keeps its six
// places and is read at the columns' four with the half away from zero
// (0,6669 at 50 % is 0,33345: 0,3335). Two lines of 1 x 1,005 merged average
// 1,005: the NF-e row shows 1,01 and 2,01; 3 x 0,335 and 1 x 0,3353 average
// 0,335075, whose row shows 0,34 and the line's value 1,34.
TEST_P(ConstrucaoDoItem, PremioEPrecoMedioNoEmpateArredondamNoDecimal) {
    // Puts a new percentage prize for product 1 in the sale, replacing the one of the previous
    // case. The percentage goes in as text through Currency::deTexto, so a value such as 0,5 never
    // passes through a double; the result is dereferenced unchecked, so the text has to be a
    // readable number.
    const auto premioDe = [this](const char* percentual) {
        auto premio = std::make_unique<TPremio>();
        auto tipo = std::make_unique<TTipoPremio>();
        tipo->setDsTipo(QStringLiteral("%"));
        premio->setTipo(std::move(tipo));
        premio->setVlValor(*Currency::deTexto(QString::fromLatin1(percentual)));
        auto produto = std::make_unique<TDOMProduto>();
        produto->setCdProduto(1);
        premio->setProduto(std::move(produto));
        c().venda.premioFidelidade = std::move(premio);
    };
    struct Caso {
        const char* preco;
        const char* percentual;
        int casasPreco;
        // Whether a pre-sale is loaded, in which case casasPreco does not round the discounted
        // price: 2,01 at 50 % stays 1,0050 instead of becoming 1,0100.
        bool prevenda;
        const char* esperado;   // the line's price at four places
    };
    // Most rows land on a tie at the places in force: 5,35 at 50 % is 2,675, so 2,68, and 2,001 at
    // three places is 1,0005, so 1,001. The row with 0,5 % is no tie: 2,0001 less 0,0100005 is
    // 1,9900995, which gives 1,9901 at four places.
    const Caso casos[] = {
        {"2,01", "50", 2, false, "1,0100"},      {"0,29", "50", 2, false, "0,1500"},
        {"5,35", "50", 2, false, "2,6800"},      {"4,01", "50", 2, false, "2,0100"},
        {"2,0001", "0,5", 4, false, "1,9901"},   {"2,001", "50", 3, false, "1,0010"},
        {"0,6669", "50", 4, true, "0,3335"},     {"2,01", "50", 2, true, "1,0050"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.preco) + " a " + k.percentual + " %");
        c().config.vCasasPreco = k.casasPreco;
        // The cases share one sale, so a case without a pre-sale has to drop the list; otherwise
        // one loaded by an earlier case would change how its price is rounded.
        if (k.prevenda) garantirLista(c().venda.listaDePrevendas).Add(TPrevenda::Novo());
        else c().venda.listaDePrevendas.reset();
        premioDe(k.percentual);
        ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QString::fromLatin1(k.preco)));
        EXPECT_EQ(c().ultimo()._PrecoReal.formatar(4), QString::fromLatin1(k.esperado));
        EXPECT_TRUE(c().ultimo()._itemFidelidade);
    }

    // The second half goes on with the same sale. The prize, the pre-sale and the price places are
    // put back first, so that the averages below depend on the typed prices alone.
    c().venda.premioFidelidade.reset();
    c().venda.listaDePrevendas.reset();
    c().config.vCasasPreco = 2;
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    c().venda.agruparPedidos = true;
    // Products 2 and 3 are used because the first half left lines of product 1 in the sale; with
    // grouping now on, these merges start from lines of their own.
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("1,005")));
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("1,005")));
    EXPECT_EQ(c().ultimo()._PrecoReal.formatar(4), QStringLiteral("1,0050"));
    // The merged line is not the first of the sale, so its grid row is found by its number and not
    // by a fixed position.
    const int juntada = c().ultimo()._numeroItem;
    // The row's columns are quantity, price and value. The value comes from the unrounded average:
    // 2 x 1,005 is 2,01, while the price as shown, 1,01, would give 2,02.
    EXPECT_EQ(c().tela.linhasGridNFe.value(juntada),
              (QStringList{QStringLiteral("2,000"), QStringLiteral("1,01"), QStringLiteral("2,01")}));
    ASSERT_TRUE(c().construir(produtoDeTeste(3), QStringLiteral("3"), QStringLiteral("0,335")));
    ASSERT_TRUE(c().construir(produtoDeTeste(3), QStringLiteral("1"), QStringLiteral("0,3353")));
    // (1,005 + 0,3353) / 4 is 0,335075, held as 0,3351 at four places. The row's value is 1,34,
    // where four times the displayed 0,34 would be 1,36.
    EXPECT_EQ(c().ultimo()._PrecoReal.formatar(4), QStringLiteral("0,3351"));
    EXPECT_EQ(c().tela.linhasGridNFe.value(c().ultimo()._numeroItem),
              (QStringList{QStringLiteral("4,000"), QStringLiteral("0,34"), QStringLiteral("1,34")}));
}

// A line whose construction fails is not left in the sale, and the caller
// learns why.
TEST_P(ConstrucaoDoItem, FalhaNaoDeixaALinha) {
    QString motivo;
    // The CST is refused while the line is being built, and the text that reaches the caller names
    // the value as it was given. Nothing may be left in the list afterwards.
    EXPECT_FALSE(c().construir(produtoDeTeste(1, QStringLiteral("0X0")), QStringLiteral("1"), QStringLiteral("1,00"),
                               QStringLiteral("5102"), &motivo));
    EXPECT_EQ(motivo, QStringLiteral("CST/CSOSN do ICMS inválido: \"0X0\"."));
    EXPECT_EQ(c().quantidadeDeItens(), 0);

    // Here the quantity is not a number. The test asks for some reason and for an unchanged list,
    // without fixing the wording.
    EXPECT_FALSE(c().construir(produtoDeTeste(2), QStringLiteral("abc"), QStringLiteral("1,00"), QStringLiteral("5102"),
                               &motivo));
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_EQ(c().quantidadeDeItens(), 0);

    // a failure after the line was appended (the mirror file) takes it out again
    struct TelaQueFalha : TelaItemDeTeste {
        // Only the mirror write is overridden. The rest of the screen keeps recording as in the
        // other tests, which is what lets the totals be counted at the end.
        void gravarEspelhoVenda(const TItemNF&) override { throw Excecao(QStringLiteral("disco cheio")); }
    };
    // The scenario's own context is let go and another is built over the same configuration,
    // profile, sale, options and tables. The one difference is the screen, so the failure comes
    // from the mirror write alone.
    c().ctx.reset();
    TelaQueFalha tela;
    TContextoItem ctx(c().config, c().perfil, c().venda, c().opcoes, c().tabelas, modulo().conexao(), tela);
    TLinhaProduto p = produtoDeTeste(3);
    // The product carries an NCM message so that there is something besides the line to take back
    // when the construction fails.
    p.MEMONCM = QStringLiteral("TEXTO");
    // The context holds a plain pointer to the local product, so p has to live until
    // instanciarItem returns.
    ctx.produto = &p;
    int posicao = 1;
    EXPECT_FALSE(TConstrucaoItem(ctx).instanciarItem(QStringLiteral("3"), QStringLiteral("X"), QStringLiteral("UN"),
                                                     QStringLiteral("1"), QStringLiteral("2,00"), p.NCM,
                                                     QStringLiteral("5102"), QString(), posicao, QStringLiteral("0"),
                                                     false, QString(), false, Currency(), &motivo));
    // The exception does not leave instanciarItem: the call returns false and the exception's text
    // arrives through motivo.
    EXPECT_EQ(motivo, QStringLiteral("disco cheio"));
    EXPECT_EQ(c().quantidadeDeItens(), 0);
    // The message list exists but is empty, so the text added for the failed line went out
    // together with it.
    EXPECT_EQ(c().venda.listaDeMensagemNCM->Count(), 0);
    EXPECT_EQ(tela.totais, 2);  // the totals are computed again without it
}

// The failing line is of the same product, so it would merge into the one already there. The CST
// "0 0" makes the construction fail, and the existing line has to come back with its own figures,
// 3 units and 36,00, and not the merged 5 units and 56,00.
TEST_P(ConstrucaoDoItem, FalhaNaLinhaAgrupadaMantemOQueEraAntes) {
    c().venda.agruparPedidos = true;
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("3"), QStringLiteral("12,00")));
    TLinhaProduto ruim = produtoDeTeste(1, QStringLiteral("0 0"));
    EXPECT_FALSE(c().construir(ruim, QStringLiteral("2"), QStringLiteral("10,00")));
    ASSERT_EQ(c().quantidadeDeItens(), 1);
    EXPECT_DOUBLE_EQ(c().ultimo()._quantidade, 3);
    EXPECT_EQ(c().ultimo()._precoTotal.formatar(2), QStringLiteral("36,00"));
}

// The first digit of the CST is the origin, and here it is 5. An FCI code in the wrong form does
// not stop the line: the line is built with the code left empty and the operator is told once. The
// form with the hyphen is stored as it came.
TEST_P(ConstrucaoDoItem, CodigoFciDeOrigemImportada) {
    ui::RoteiroAtivo roteiro;
    TLinhaProduto p = produtoDeTeste(1, QStringLiteral("500"));
    p.cdControleFCI = QStringLiteral("123456789");
    ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("1,00")));
    EXPECT_TRUE(c().ultimo()._codigoFCI.isEmpty());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Código FCI inválido"));
    p.cdControleFCI = QStringLiteral("12345-67890");
    ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("1,00")));
    EXPECT_EQ(c().ultimo()._codigoFCI, QStringLiteral("12345-67890"));
}

TEST_P(ConstrucaoDoItem, NumeroDoItemDoPedido) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    // Turns on the question for the item's number in the customer's order, the NF-e tag nItemPed.
    c().config.forcarNumeroPedido = true;
    ui::RoteiroAtivo roteiro;
    // One answer is queued for two lines. A question asked on the second line would call takeFirst
    // on an empty list, which Qt does not allow, besides breaking the count below.
    QStringList respostas = {QString()};
    int perguntas = 0;
    roteiro.roteiro().responderTexto = [&](const QString& titulo, const QString&, QString& valor) {
        ++perguntas;
        EXPECT_EQ(titulo, QStringLiteral("Solicitação da Tag <nItemPed>"));
        valor = respostas.takeFirst();
        return true;
    };
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("1,00")));
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("1,00")));
    // The blank answer becomes "00000" on the first line, and that value keeps the second line
    // from asking again.
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(c().venda.listaDeItensNF->Items(0)->_nItemPed, QStringLiteral("00000"));

    // From here the question is called directly, without building a line, to look at the format: a
    // short number is filled with zeros on the left to five digits, and a longer one such as
    // 1234567 is not cut.
    respostas = {QStringLiteral("12")};
    EXPECT_EQ(TConstrucaoItem(*c().ctx).solicitarNumeroItemPedido(), QStringLiteral("00012"));
    respostas = {QStringLiteral("1234567")};
    EXPECT_EQ(TConstrucaoItem(*c().ctx).solicitarNumeroItemPedido(), QStringLiteral("1234567"));
}

// An answer that is not the item's number (a letter, a sign, a mark) is no
// longer read by its digits ("A12" was item 12, "abc" was "00000", which
// also stopped the question for the rest of the note): it is told, proposed
// again as typed, and the corrected answer taken; cancelling gives "00000".
TEST_P(ConstrucaoDoItem, NumeroDoItemDoPedidoForaDaGramatica) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    c().config.forcarNumeroPedido = true;
    struct Caso {
        const char* digitado;
        bool recusado;
        // This field has a use only in the refused cases; " 7 " is accepted on the first question,
        // so its nullptr is never looked at.
        const char* corrigido;   // nullptr: the second question is cancelled
        const char* esperado;
    } casos[] = {{"A12", true, "12", "00012"}, {"-3", true, "3", "00003"}, {"1.2", true, "120", "00120"},
                 {"abc", true, nullptr, "00000"}, {" 7 ", false, nullptr, "00007"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.digitado);
        // A new script for each case, so that the messages counted below are those of this case
        // alone.
        ui::RoteiroAtivo roteiro;
        QStringList propostos;
        int perguntas = 0;
        roteiro.roteiro().responderTexto = [&](const QString&, const QString&, QString& valor) {
            // The text in the box is recorded before it is overwritten, because valor comes in
            // with what is proposed and goes out with the answer.
            propostos << valor;
            ++perguntas;
            if (perguntas == 1) {
                valor = QString::fromUtf8(k.digitado);
                return true;
            }
            // Returning false is the operator cancelling the second question; the case "abc" ends
            // this way and expects "00000".
            if (!k.corrigido) return false;
            valor = QString::fromUtf8(k.corrigido);
            return true;
        };
        EXPECT_EQ(TConstrucaoItem(*c().ctx).solicitarNumeroItemPedido(), QString::fromUtf8(k.esperado));
        // An accepted answer must cost one question and no message. The blanks around " 7 " are
        // dropped before the number is read, so it is not refused for them.
        if (!k.recusado) {
            EXPECT_EQ(perguntas, 1);
            EXPECT_TRUE(roteiro.mostradas().empty());
            continue;
        }
        EXPECT_EQ(perguntas, 2);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        // The message is searched for the typed text without its outer blanks, and the text is
        // printed if the search fails.
        EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QString::fromUtf8(k.digitado).trimmed()))
            << roteiro.mostradas()[0].texto.toStdString();
        // Nothing typed is lost: the second question proposes the first answer.
        ASSERT_EQ(propostos.size(), 2);
        EXPECT_EQ(propostos[1], QString::fromUtf8(k.digitado));
    }
}

// Two separate reasons keep a line out of the stock: the product is a service (dsflag "S"), or it
// is a product but its CFOP moves no stock. The service also leaves the ICMS observation empty,
// although its record carries a text in memoadic.
TEST_P(ConstrucaoDoItem, ServicoNaoMexeNoEstoque) {
    TLinhaProduto s = produtoDeTeste(15);
    s.dsflag = QStringLiteral("S");
    s.memoadic = QStringLiteral("TEXTO");
    ASSERT_TRUE(c().construir(s, QStringLiteral("1"), QStringLiteral("10,00"), QStringLiteral("5933")));
    EXPECT_FALSE(c().ultimo()._isProduto);
    EXPECT_FALSE(c().ultimo()._alterarEstoque);
    EXPECT_TRUE(c().ultimo()._observacao_CST_ICMS.isEmpty());
    // a CFOP that moves no stock
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("10,00"), QStringLiteral("5929")));
    EXPECT_FALSE(c().ultimo()._alterarEstoque);
}

// The limit is on the group's quantity in the whole sale and not on one line: 29 units stay at
// retail, and one more unit on a second line brings the sum to 30 and switches the sale to
// wholesale. The limit itself is included.
TEST_P(ConstrucaoDoItem, AtacadoAPartirDe30UnidadesDoGrupo1) {
    c().perfil.atacadoPorQuantidadeGrupo = true;
    TLinhaProduto p = produtoDeTeste(1);
    p.cdGrupo = 1;
    ASSERT_TRUE(c().construir(p, QStringLiteral("29"), QStringLiteral("10,00")));
    EXPECT_TRUE(c().venda.precoDeVarejo);
    ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("10,00")));
    EXPECT_FALSE(c().venda.precoDeVarejo);
    EXPECT_EQ(c().tela.linhasGridVenda, 2);
}

TEST_P(ConstrucaoDoItem, ProdutoLidoDoBanco) {
    // The same record is used for successive reads, so the checks after the second one also show
    // that the service's values from product 15 were replaced.
    TLinhaProduto p;
    ASSERT_TRUE(lerLinhaProduto(modulo().conexao(), 15, p));
    EXPECT_EQ(p.dsflag, QStringLiteral("S"));
    EXPECT_EQ(p.NCM, QStringLiteral("26.01"));
    EXPECT_DOUBLE_EQ(p.aliquotaICMS_ISSQN, 5);
    ASSERT_TRUE(lerLinhaProduto(modulo().conexao(), 1, p));
    EXPECT_EQ(p.cstICMS, QStringLiteral("060"));
    EXPECT_EQ(p.NCM, QStringLiteral("2202.10.00"));
    EXPECT_EQ(p.cstPIS, QStringLiteral("04"));
    EXPECT_EQ(p.dsCFOPD, QStringLiteral("5405"));
    EXPECT_EQ(p.IcmsDeCompra.formatar(2), QStringLiteral("18,00"));
    // A code with no row is reported by the return value.
    EXPECT_FALSE(lerLinhaProduto(modulo().conexao(), 9999, p));

    // the demo's water, built from its row on the sale tab
    ASSERT_TRUE(lerLinhaProduto(modulo().conexao(), 2, p));
    // 6 x 2,50 is 15,00. The amounts below are 18 % of it for ICMS (2,70), 0,65 % for PIS (0,0975,
    // rounded to 0,10) and 3 % for COFINS (0,45).
    ASSERT_TRUE(c().construir(p, QStringLiteral("6"), QStringLiteral("2,50")));
    EXPECT_DOUBLE_EQ(c().ultimo()._vICMS.paraDouble(), 2.70);
    EXPECT_DOUBLE_EQ(c().ultimo()._vPIS.paraDouble(), 0.10);
    EXPECT_DOUBLE_EQ(c().ultimo()._vCOFINS.paraDouble(), 0.45);
}

// A TEST_P case does not run until its suite is instantiated, so a new fixture in this program
// needs a line like this one.
INSTANCIAR_EM_CADA_BANCO(ConstrucaoDoItem);

// --- the item rules ---------------------------------------------------------------------------------

class RegrasDoItem : public TesteDeItem {
protected:
    // Gives a new rules object over the scenario's context on each call, so nothing kept inside
    // one object passes to the next check. What does pass is the state of the context, the sale
    // and the screen, which the tests change between calls.
    TRegrasItem regras() { return TRegrasItem(*c().ctx); }
    // Makes p the current product. It is copied into the scenario first and the context points at
    // the copy, so a temporary such as produtoDeTeste(1) can be passed. The screen also gets it
    // under its code. A later change to the caller's record has no effect until this is called
    // again.
    void produto(const TLinhaProduto& p) {
        c().produtoAtual = p;
        c().ctx->produto = &c().produtoAtual;
        c().tela.produtos[QString::number(p.cdProduto)] = p;
    }
};

// The line worth less than a cent is refused on the exact product of the
// quantity (at the columns' four places) and the price the line will hold
// (its four places, a tie at the fifth rounded away from zero on the typed
// digits): "0,00995" is 0,0100 and one of it is a cent, where the typed
// number's product (0,00995) fell below it.
TEST_P(RegrasDoItem, UmCentavoNoProdutoExato) {
    ui::RoteiroAtivo roteiro;
    TLinhaProduto kg = produtoDeTeste(1);   // sold in fractions, and not a weighed code
    kg.dsUnidade = QStringLiteral("KG");
    kg.unidadeNaoFraciona = false;
    produto(kg);
    // High enough that the quantity of 1000 in the table is not refused by the maximum instead of
    // by the one-cent rule.
    c().config.vMaxQtd = 100000;
    const QString abaixo = QStringLiteral("O produto do valor pela quantidade deste item é menor que R$ 0,01 (um centavo)");
    // The rows come in pairs around the limit. 0,7 x 0,0143 is 0,01001 and passes, while 0,7 x
    // 0,0142 is 0,00994 and does not. At the small end, 99,99995 becomes 100,0000 at four places
    // and 0,0001 of it is exactly a cent, while 99,9999 stays just below.
    const struct {
        double quantidade;
        const char* preco;   // as typed in the price field
        bool aceito;
    } casos[] = {
        {1, "0,00995", true},        // 0,0100: one cent
        {2, "0,004995", true},       // 0,0050 x 2
        {100, "0,00005", true},      // 0,0001 x 100
        {100, "0,000049", false},    // 0 at four places
        {1, "0,01", true},           {1, "0,0099", false},
        {0.5, "0,02", true},         {0.5, "0,0199", false},
        {0.001, "10", true},         {0.001, "9,9999", false},
        {0.3, "0,0334", true},       {0.7, "0,0143", true},
        {0.7, "0,0142", false},      {3, "0,00335", true},
        {1000, "0,00001", false},    {1000, "0,00005", true},
        {0.25, "0,04", true},        {0.0001, "100", true},
        {0.0001, "99,99995", true},  {0.0001, "99,9999", false},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::to_string(k.quantidade) + " x " + k.preco);
        // The script is shared by the whole table, so a case is judged by how many messages it
        // adds: none when accepted, one when refused.
        const std::size_t antes = roteiro.mostradas().size();
        // The rounding to four places happens here, before the rule is called, so the rule sees
        // the price the line would hold. value() throws if the text in the table cannot be read.
        const Currency preco = decimal::moedaDigitada(QString::fromUtf8(k.preco)).value();
        EXPECT_EQ(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), k.quantidade, preco),
                  k.aceito);
        if (k.aceito) {
            EXPECT_EQ(roteiro.mostradas().size(), antes);
        } else {
            ASSERT_EQ(roteiro.mostradas().size(), antes + 1);
            // Which message comes depends on the price after rounding. 0,000049 and 0,00001 are
            // zero at four places and get the text for an invalid price; a price above zero gets
            // the one-cent text.
            EXPECT_EQ(roteiro.mostradas().back().texto,
                      preco > Currency() ? abaixo
                                         : QStringLiteral("A quantidade e ou preço digitado não é (são) válido (s)!"));
        }
    }
}

TEST_P(RegrasDoItem, QuantidadeEPreco) {
    ui::RoteiroAtivo roteiro;
    produto(produtoDeTeste(1));
    c().config.vMaxQtd = 100;
    // deBruto takes the amount in ten-thousandths, so 100000 is 10,00. The price is valid here and
    // the quantity of zero is what gets refused.
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 0, Currency::deBruto(100000)));
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("A quantidade e ou preço digitado não é (são) válido (s)!"));
    // 0,001 x 5,00 is 0,005, half a cent. The same quantity and price are accepted just below for
    // the weighed code 2000013 sold in KG, which the one-cent limit does not stop.
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 0.001, Currency::deBruto(50000)));
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("O produto do valor pela quantidade deste item é menor que R$ 0,01 (um centavo)"));
    TLinhaProduto kg = produtoDeTeste(2000013);
    kg.dsUnidade = QStringLiteral("KG");
    produto(kg);
    EXPECT_TRUE(regras().validarQuantidadePrecoItem(QStringLiteral("2000013"), QString(), QString(), 0.001, Currency::deBruto(50000)));
    produto(produtoDeTeste(1));
    // The configured maximum is itself allowed: 100 passes and 100,5 does not.
    EXPECT_TRUE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 100, Currency::deBruto(10000)));
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 100.5, Currency::deBruto(10000)));
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Está definido nas configurações do sistema que a quantidade máxima de venda de cada item "
                             "é de: 100"));
    // a complementary NF-e takes zero
    c().nfe(2, 8);
    EXPECT_TRUE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 0, Currency::deBruto(0)));
    // The counts run over the whole test, refusals included. Whatever the screen had switched off
    // was switched on again as many times, also on the paths that returned false.
    EXPECT_GT(c().tela.desligados, 0);
    EXPECT_EQ(c().tela.desligados, c().tela.ligados);
}

TEST_P(RegrasDoItem, UnidadeFracionada) {
    ui::RoteiroAtivo roteiro;
    EXPECT_FALSE(regras().verificarUnidadeFracionada(QStringLiteral("UN")));
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Incompatibilidade na quantidade digitada.  Este item não pode ser vendido fracionado!"));
    // KG passes here and is refused after the table is dropped, so the later refusal comes from
    // the failed query and not from the unit.
    EXPECT_TRUE(regras().verificarUnidadeFracionada(QStringLiteral("KG")));
    EXPECT_TRUE(regras().verificarUnidadeFracionada(QStringLiteral("XYZ")));  // no row: no restriction
    // a database failure refuses the fraction
    modulo().conexao().executar(QStringLiteral("DROP TABLE Unidade"));
    EXPECT_FALSE(regras().verificarUnidadeFracionada(QStringLiteral("KG")));
    // Just the start of the message is compared, since what follows "Motivo:" is the text of the
    // database failure.
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(
        QStringLiteral("Não foi possível verificar se a unidade KG pode ser vendida fracionada. Motivo: ")));
}

TEST_P(RegrasDoItem, EstoqueNoCupom) {
    ui::RoteiroAtivo roteiro;
    // "N" forbids selling beyond the stock; with "S", near the end of the test, the same request
    // that was refused goes through.
    c().config.vEstqNegativo = QStringLiteral("N");
    TLinhaProduto p = produtoDeTeste(1);
    p.nrQtdReal = 3;
    p.nmProduto = QStringLiteral("ARROZ");
    ASSERT_TRUE(c().construir(p, QStringLiteral("2"), QStringLiteral("5,00")));
    produto(p);
    // The units already in the sale count too: 2 on the line plus 2 asked is 4 against a stock of
    // 3, and the message shows that sum, 4,000. Asking for 1 reaches exactly 3 and is allowed.
    EXPECT_FALSE(regras().verificarEstoqueDisponivel(QStringLiteral("1"), 2));
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("O produto código: 1 - ARROZ, não tem a quantidade 4,000 disponível em estoque."));
    EXPECT_TRUE(regras().verificarEstoqueDisponivel(QStringLiteral("1"), 1));
    c().config.vEstqNegativo = QStringLiteral("S");
    EXPECT_TRUE(regras().verificarEstoqueDisponivel(QStringLiteral("1"), 2));
}

// The components are worth 1 x 6,00 and 2 x 2,00, so 10,00 in all, and a kit sold at 8,00 pays 0,8
// of each list value. The unit price then divides a component's share by its quantity in the kit.
TEST_P(RegrasDoItem, KitDividePeloValorDosComponentes) {
    executar(QStringLiteral("INSERT INTO Formula (cdProduto, cdProdFormula, nrQtd) VALUES (900, 3, 1), (900, 4, 2)"));
    executar(QStringLiteral("UPDATE Produto SET vlPreco = 6 WHERE cdProduto = 3"));
    executar(QStringLiteral("UPDATE Produto SET vlPreco = 2 WHERE cdProduto = 4"));
    TLinhaProduto kit = produtoDeTeste(900);
    kit.tipoComposicao = QStringLiteral("2");
    produto(kit);
    // The components are looked up on the screen's products, so both have to be there; a component
    // that is not found makes the kit be refused.
    c().tela.produtos[QStringLiteral("3")] = produtoDeTeste(3);
    c().tela.produtos[QStringLiteral("4")] = produtoDeTeste(4);
    // Starts at the value that is not expected, so the check below holds only if the call writes
    // the flag.
    bool recusado = true;
    EXPECT_TRUE(regras().tratarProdutoComposto(QStringLiteral("900"), QStringLiteral("1"), QStringLiteral("8,00"), false,
                                               true, QString(), &recusado));
    EXPECT_FALSE(recusado);
    ASSERT_EQ(c().tela.itensAdicionados.size(), 2);
    // Indexed by code, so the checks do not depend on the order in which the components were
    // added.
    QMap<QString, TDadosItemTela> porCodigo;
    for (const TDadosItemTela& d : c().tela.itensAdicionados) porCodigo[d.codigo] = d;
    EXPECT_EQ(porCodigo[QStringLiteral("3")].precoUnitario, QStringLiteral("4,8"));  // 6,00 x 0,8
    EXPECT_EQ(porCodigo[QStringLiteral("4")].precoUnitario, QStringLiteral("1,6"));  // 4,00 x 0,8 / 2 units
    EXPECT_EQ(porCodigo[QStringLiteral("4")].quantidade, QStringLiteral("2,000"));
    EXPECT_EQ(porCodigo[QStringLiteral("3")].CFOP, QStringLiteral("5102"));
    ASSERT_TRUE(c().venda.listaDeProdutosCompostos);
    // The kit itself is recorded apart from its components, with the full 8,00 as its total.
    EXPECT_EQ(c().venda.listaDeProdutosCompostos->Items(0)->_precoTotal, Currency::deBruto(80000));
}

// Each component's unit price is its value in the kit's price (its list
// value x kit price / the components' sum) over its quantity in the kit,
// the exact quotient rounded once to the line's four places with halves
// away from zero (0,03125 is 0,0313, where the double gave 0,0312); the
// sale tab's price field shows the same quotient at the shift's places.
TEST_P(RegrasDoItem, KitRepartidoNoEmpateArredondadoNoDecimal) {
    struct Caso {
        const char* precoKit;
        int casasPreco;
        double precoA;  // product 3's vlPreco (exact in binary) and quantity in the kit
        // The quantity multiplies the list price in the sum and divides the share afterwards, so a
        // larger one pushes the quotient to more decimal places.
        int qtdA;
        double precoB;  // product 4's
        int qtdB;
        const char* unitarioA;
        const char* unitarioB;
        const char* campoPreco;  // edtPrecoC after the last component (B)
    };
    // In the first row the components are worth 4 x 0,25 + 7, so 8 in all. A's share is 0,125 and,
    // over 4 units, 0,03125. B's is 0,875, which the line holds in full and the price field shows
    // as 0,88 at two places. In the third row the sum is 20, and B's share of 0,95 over 8 units is
    // 0,11875.
    const Caso casos[] = {
        {"1,00", 2, 0.25, 4, 7, 1, "0,0313", "0,875", "0,88"},            // 1,00 / 8 / 4 = 0,03125
        {"1,00", 2, 0.1875, 8, 8.5, 1, "0,0188", "0,85", "0,85"},         // 0,15 / 8 = 0,01875
        {"1,00", 3, 1, 1, 2.375, 8, "0,05", "0,1188", "0,119"},           // 0,95 / 8 = 0,11875
        {"2,01", 4, 0.25, 4, 0.25, 4, "0,2513", "0,2513", "0,2513"},      // 1,005 / 4 = 0,25125
        {"9,9975", 4, 5, 1, 5, 1, "4,9988", "4,9988", "4,9988"},          // 9,9975 / 2 = 4,99875
        {"0,99", 2, 0.1875, 8, 0.1875, 8, "0,0619", "0,0619", "0,06"},    // 0,495 / 8 = 0,061875
    };
    // The two formula rows are inserted once; the quantities of 1 are placeholders that the loop
    // overwrites before the kit is read.
    executar(QStringLiteral("INSERT INTO Formula (cdProduto, cdProdFormula, nrQtd) VALUES (900, 3, 1), (900, 4, 1)"));
    TLinhaProduto kit = produtoDeTeste(900);
    kit.tipoComposicao = QStringLiteral("2");
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.precoKit) + " " + std::to_string(k.precoA) + " x " + std::to_string(k.qtdA) + " + "
                     + std::to_string(k.precoB) + " x " + std::to_string(k.qtdB));
        for (const auto& [codigo, preco, qtd] : {std::tuple{3, k.precoA, k.qtdA}, std::tuple{4, k.precoB, k.qtdB}}) {
            executar(QStringLiteral("UPDATE Formula SET nrQtd = :Q WHERE cdProduto = 900 AND cdProdFormula = :C"),
                     {{"Q", qtd}, {"C", codigo}});
            executar(QStringLiteral("UPDATE Produto SET vlPreco = :P WHERE cdProduto = :C"), {{"P", preco}, {"C", codigo}});
        }
        // Without this the components of the earlier cases would still be in the list and the
        // count of 2 below would fail.
        c().tela.itensAdicionados.clear();
        c().config.vCasasPreco = k.casasPreco;
        produto(kit);
        c().tela.produtos[QStringLiteral("3")] = produtoDeTeste(3);
        c().tela.produtos[QStringLiteral("4")] = produtoDeTeste(4);
        bool recusado = true;
        ASSERT_TRUE(regras().tratarProdutoComposto(QStringLiteral("900"), QStringLiteral("1"),
                                                   QString::fromLatin1(k.precoKit), false, false, QString(), &recusado));
        // An ASSERT, because a refused kit adds no components and the comparisons below would have
        // nothing to look at.
        ASSERT_FALSE(recusado);
        ASSERT_EQ(c().tela.itensAdicionados.size(), 2);
        QMap<QString, TDadosItemTela> porCodigo;
        for (const TDadosItemTela& d : c().tela.itensAdicionados) porCodigo[d.codigo] = d;
        EXPECT_EQ(porCodigo[QStringLiteral("3")].precoUnitario, QString::fromLatin1(k.unitarioA));
        EXPECT_EQ(porCodigo[QStringLiteral("4")].precoUnitario, QString::fromLatin1(k.unitarioB));
        EXPECT_EQ(c().tela.campos.value(CampoTela::edtPrecoC), QString::fromLatin1(k.campoPreco));
    }
}

// A kit that cannot be split (components worth 0 in all, a component of
// quantity 0, a component not found) is refused whole.
TEST_P(RegrasDoItem, KitQueNaoSePodeDividirERecusado) {
    ui::RoteiroAtivo roteiro;
    executar(QStringLiteral("INSERT INTO Formula (cdProduto, cdProdFormula, nrQtd) VALUES (900, 3, 1), (900, 4, 1)"));
    executar(QStringLiteral("UPDATE Produto SET vlPreco = 0 WHERE cdProduto IN (3, 4)"));
    TLinhaProduto kit = produtoDeTeste(900);
    kit.tipoComposicao = QStringLiteral("2");
    produto(kit);
    // Only component 3 is known to the screen. Component 4 is left out on purpose, for the second
    // refusal.
    c().tela.produtos[QStringLiteral("3")] = produtoDeTeste(3);
    bool recusado = false;
    // The return value is true although the kit is refused: it does not tell success. A caller has
    // to read the flag to know whether the sale of the kit went on.
    EXPECT_TRUE(regras().tratarProdutoComposto(QStringLiteral("900"), QStringLiteral("1"), QStringLiteral("8,00"), false,
                                               false, QString(), &recusado));
    EXPECT_TRUE(recusado);
    // Component 4 is already missing at this point, yet the message is about the sum, so a sum of
    // zero is reported ahead of a component that is not found.
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("O produto composto 900 não pode ser vendido: a soma dos valores dos componentes é zero."));

    // With the components worth something again, the missing component 4 is the reason that is
    // left.
    executar(QStringLiteral("UPDATE Produto SET vlPreco = 5 WHERE cdProduto IN (3, 4)"));
    EXPECT_TRUE(regras().tratarProdutoComposto(QStringLiteral("900"), QStringLiteral("1"), QStringLiteral("8,00"), false,
                                               false, QString(), &recusado));
    EXPECT_TRUE(recusado);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("O produto composto 900 não pode ser vendido: o componente 4 não foi encontrado."));

    // A component's share is divided by its quantity in the kit, so a quantity of 0 has no unit
    // price.
    executar(QStringLiteral("UPDATE Formula SET nrQtd = 0 WHERE cdProdFormula = 3"));
    executar(QStringLiteral("UPDATE Produto SET vlPreco = 5 WHERE cdProduto IN (3, 4)"));
    EXPECT_TRUE(regras().tratarProdutoComposto(QStringLiteral("900"), QStringLiteral("1"), QStringLiteral("8,00"), false,
                                               false, QString(), &recusado));
    EXPECT_TRUE(recusado);
    // Checked after the three attempts together: none of them added a component or recorded the
    // kit, so a refusal leaves no half of it in the sale.
    EXPECT_TRUE(c().tela.itensAdicionados.isEmpty());
    EXPECT_FALSE(c().venda.listaDeProdutosCompostos);
}

TEST_P(RegrasDoItem, ConvenioIcmsELinhaDeComprasNet) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    TItemNF item;
    item._quantidade = 3;
    item._CST_ICMS = QStringLiteral("040");
    item._isComprasNET = true;
    // 82,00 / 0,82 is the gross price 100,00. The discount kept in the item is for the whole line:
    // 18,00 x 3 units is 54,00.
    EXPECT_EQ(regras().aplicarDescontoConvenioICMS(item, QStringLiteral("82,00")), QStringLiteral("100,00"));
    EXPECT_EQ(item._vDescontoConvenioICMS, Currency::deDouble(54));
    // the price computation takes the discount off the unit price again
    item._PrecoReal = Currency::deDouble(100);
    item._temDesconto = true;
    // No other discount is passed in. The line's 54,00 over 3 units is 18,00 each, and 100,00 less
    // 18,00 gives 82,00 again.
    TImpostosItem(*c().ctx).calcularPrecosItem(item, Currency(), 0);
    EXPECT_EQ(item._precoUnitario, Currency::deDouble(82));
    EXPECT_DOUBLE_EQ(item._vDesconto.paraDouble(), 54);

    // For this recipient in RJ the agreement does not apply, and the price text comes back as it
    // went in.
    c().destinatario(QStringLiteral("RJ"), 0, 2);
    EXPECT_EQ(regras().aplicarDescontoConvenioICMS(item, QStringLiteral("82,00")), QStringLiteral("82,00"));
}

// The agreement's gross price is the price / 0,82 on the exact decimal,
// rounded once to the shift's price places (0,8241 / 0,82 is 1,005, so 1,01);
// the line's discount is 18 % of it at those places (four at most) times
// the quantity. A price beyond fifteen significant digits came out of the
// extended double rounded short (8 200 000 000 000,0041 / 0,82 is
// 10 000 000 000 000,005, not 10 000 000 000 000,00). With a pre-sale loaded
// the gross price goes at the price columns' four places.
TEST_P(RegrasDoItem, ConvenioIcmsBrutoNoDecimalExato) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    struct Caso {
        const char* preco;
        int casas;
        bool prevenda;
        const char* bruto;
        const char* desconto;  // the line's, quantity 3
    };
    // The discount is rounded per unit before it is multiplied: for 2,68 it is 0,4824, so 0,48,
    // and three units make 1,44, where rounding at the end would give 1,45. With a pre-sale the
    // gross price keeps four places but the discount still follows the shift's two: 18 % of 1,2195
    // is 0,21951, so 0,22, and 0,66 for the line.
    const Caso casos[] = {
        {"0,8241", 2, false, "1,01", "0,54"},       // 1,005
        {"2,1935", 2, false, "2,68", "1,44"},       // 2,675
        {"82,00", 2, false, "100,00", "54"},
        {"1,00", 3, false, "1,220", "0,66"},        // 1,2195121…
        {"1,00", 4, false, "1,2195", "0,6585"},     // 18 % of 1,2195 is 0,21951
        {"1,00", 7, false, "1,2195122", "0,6585"},  // 18 % of 1,2195122 is 0,219512196 (four places)
        {"0,8200041", 7, false, "1,0000050", "0,54"},
        {"8.200.000.000.000,0041", 2, false, "10000000000000,01", "5400000000000"},
        {"1,00", 2, true, "1,2195", "0,66"},
        {"0,8241", 2, true, "1,005", "0,54"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.preco) + " a " + std::to_string(k.casas) + (k.prevenda ? " com pré-venda" : ""));
        c().config.vCasasPreco = k.casas;
        // The list is dropped before the case decides whether to load a pre-sale, so a case has
        // one or none, whatever ran before it.
        c().venda.listaDePrevendas.reset();
        if (k.prevenda) garantirLista(c().venda.listaDePrevendas).Add(TPrevenda::Novo());
        // A new item for each case, so a discount left by the previous one cannot pass for this
        // one's result.
        TItemNF item;
        item._quantidade = 3;
        item._CST_ICMS = QStringLiteral("040");
        item._isComprasNET = true;
        EXPECT_EQ(regras().aplicarDescontoConvenioICMS(item, QString::fromLatin1(k.preco)), QString::fromLatin1(k.bruto));
        EXPECT_EQ(item._vDescontoConvenioICMS, *Currency::deTexto(QString::fromLatin1(k.desconto)));
    }
}

TEST_P(RegrasDoItem, TextosDePrecoEQuantidade) {
    // A negative price becomes zero, already written at the price places.
    EXPECT_EQ(regras().retornarPrecoFormatado(QStringLiteral("-1")), QStringLiteral("0,00"));
    c().config.vCasasPreco = 3;
    EXPECT_EQ(regras().retornarPrecoFormatado(QStringLiteral("1,5")), QStringLiteral("1,500"));
    // With a pre-sale loaded the price text is returned as it came, without being filled to three
    // places. The list stays loaded for the quantity checks below, which are formatted by
    // vCasasQtd all the same.
    garantirLista(c().venda.listaDePrevendas).Add(TPrevenda::Novo());
    EXPECT_EQ(regras().retornarPrecoFormatado(QStringLiteral("1,5")), QStringLiteral("1,5"));
    c().config.vCasasQtd = 2;
    EXPECT_EQ(regras().retornarQuantidadeFormatada(QStringLiteral("1")), QStringLiteral("1,00"));
    c().config.vCasasQtd = 3;
    EXPECT_EQ(regras().retornarQuantidadeFormatada(QStringLiteral("1,25")), QStringLiteral("1,250"));
}

// A price text at the places the shift sets rounds on its written digits,
// halves away from zero on both signs of the tie (a negative price is 0):
// 1,005 at two places is 1,01, where the double 1,00499… gave 1,00. The
// line's price as a Currency formats the same way.
TEST_P(RegrasDoItem, PrecoNoEmpateArredondadoNoDecimal) {
    for (const empates::Caso& k : empates::CASOS) {
        // Rows with a minus sign do not apply to this method, which turns a negative price into
        // zero, and rows with fewer than two places are left out.
        if (k.casas < 2 || k.valor[0] == '-') continue;
        SCOPED_TRACE(std::string(k.valor) + " a " + std::to_string(k.casas));
        c().config.vCasasPreco = k.casas;
        EXPECT_EQ(regras().retornarPrecoFormatado(QString::fromLatin1(k.valor)), QString::fromLatin1(k.esperado));
        // A Currency holds four decimal places. A value with more would be rounded once on the way
        // in and again when formatted, so only values that fit are compared in this form.
        if (empates::decimaisDe(k) <= 4) {
            EXPECT_EQ(regras().retornarPrecoFormatado(*Currency::deTexto(QString::fromLatin1(k.valor))),
                      QString::fromLatin1(k.esperado));
        }
    }
    struct Caso {
        const char* texto;
        int casas;
        const char* esperado;
    };
    // The points of the thousands are read but not written back: 1.234,565 gives 1234,57. Seven
    // places are accepted as they are, while 9 falls back to two, so 1,005 gives 1,01. A text that
    // is not a number gives zero.
    const Caso casos[] = {{"-1,005", 2, "0,00"},  {"1.234,565", 2, "1234,57"}, {"2,675", 7, "2,6750000"},
                          {"0,1234565", 6, "0,123457"}, {"abc", 2, "0,00"}, {"1,005", 9, "1,01"}};
    for (const Caso& k : casos) {
        c().config.vCasasPreco = k.casas;
        EXPECT_EQ(regras().retornarPrecoFormatado(QString::fromLatin1(k.texto)), QString::fromLatin1(k.esperado))
            << k.texto;
    }
}

// A quantity typed in the NF-e tab at the places the shift sets rounds on its
// written digits, as the quantity box ('+') and the price do: 1,2345 kg at
// three places is 1,235 (the double 1,23449… gave 1,234), 2,675 at two is
// 2,68. A negative or unreadable quantity is 0.
TEST_P(RegrasDoItem, QuantidadeNoEmpateArredondadaNoDecimal) {
    for (const empates::Caso& k : empates::CASOS) {
        // Quantities are compared at up to five places here; at 6 the method falls back to two, as
        // a row of the table below shows. Negative rows are left out because a negative quantity
        // gives zero.
        if (k.casas > 5 || k.valor[0] == '-') continue;
        SCOPED_TRACE(std::string(k.valor) + " a " + std::to_string(k.casas));
        c().config.vCasasQtd = k.casas;
        EXPECT_EQ(regras().retornarQuantidadeFormatada(QString::fromLatin1(k.valor)), QString::fromLatin1(k.esperado));
    }
    struct Caso {
        const char* texto;
        int casas;
        const char* esperado;
    };
    // Unlike the price table, this one goes down to zero places, where 1,5 becomes 2 with no
    // comma. A setting of 6 is not used as such: 1,005 comes out as 1,01, at two places.
    const Caso casos[] = {{"1,2345", 3, "1,235"}, {"0,0005", 3, "0,001"},   {"1.234,5675", 3, "1234,568"},
                          {"-1,005", 2, "0,00"},  {"abc", 3, "0,000"},      {"", 3, "0,000"},
                          {"1,005", 6, "1,01"},   {"12,34565", 4, "12,3457"}, {"1,5", 0, "2"}};
    for (const Caso& k : casos) {
        c().config.vCasasQtd = k.casas;
        EXPECT_EQ(regras().retornarQuantidadeFormatada(QString::fromLatin1(k.texto)), QString::fromLatin1(k.esperado))
            << k.texto << " a " << k.casas;
    }
}

// The price asked of the operator: the box offers the product's price at two
// places and the answer (or the price, when none) goes to the price field at
// the shift's places, each rounded once on the exact decimal with halves
// away from zero (the offer of 2,675 was "2,67" through the double).
TEST_P(RegrasDoItem, PrecoPedidoAoOperadorNoEmpateArredondadoNoDecimal) {
    struct Caso {
        const char* vlPreco;
        const char* resposta;  // null: the box cancelled
        int casas;
        const char* oferecido;
        const char* campo;
    };
    // In the last row the box offers 1,00 but the field gets 1,001: on a cancel the field is
    // filled from the product's price and not from the shortened offer. A negative product price
    // is offered with its sign and gives 0,00 in the field, while a minus typed in the answer is
    // dropped, so -1,0005 gives 1,001. The point in 1.000005 is read as the decimal mark.
    const Caso casos[] = {
        {"1,005", nullptr, 2, "1,01", "1,01"},     {"2,675", nullptr, 2, "2,68", "2,68"},
        {"-0,145", nullptr, 2, "-0,15", "0,00"},   {"0,285", "", 2, "0,29", "0,29"},
        {"1", "2,675", 2, "1,00", "2,68"},         {"1", "+1,005", 2, "1,00", "1,01"},
        {"1", "1.000005", 5, "1,00", "1,00001"},   {"1", "-1,0005", 3, "1,00", "1,001"},
        {"1", "abc", 2, "1,00", "0,00"},           {"1,0005", nullptr, 3, "1,00", "1,001"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.vlPreco) + " / " + (k.resposta ? k.resposta : "(cancelada)"));
        ui::RoteiroAtivo roteiro;
        QString oferecido;
        roteiro.roteiro().responderTexto = [&](const QString&, const QString&, QString& valor) {
            // The offer is kept before the answer replaces it, since both travel in the same
            // string.
            oferecido = valor;
            if (!k.resposta) return false;
            valor = QString::fromLatin1(k.resposta);
            return true;
        };
        TLinhaProduto p = produtoDeTeste(1);
        p.vlPreco = *Currency::deTexto(QString::fromLatin1(k.vlPreco));
        produto(p);
        c().config.vCasasPreco = k.casas;
        regras().solicitarPrecoItem();
        EXPECT_EQ(oferecido, QString::fromLatin1(k.oferecido));
        EXPECT_EQ(c().tela.campos.value(CampoTela::edtPrecoC), QString::fromLatin1(k.campo));
        // The price goes to the options as well as to the screen's field, and the two have to
        // agree.
        EXPECT_EQ(c().opcoes.edtPrecoC, QString::fromLatin1(k.campo));
    }
}

TEST_P(RegrasDoItem, AtacadoPorQuantidade) {
    TLinhaProduto p = produtoDeTeste(1);
    p.vlPreco = Currency::deDouble(10);
    p.vlAtacado = Currency::deDouble(8.5);
    p.nrQtdAtacarejo = 12;
    produto(p);
    c().config.isAtacarejo = true;
    // The wholesale price starts at the product's own nrQtdAtacarejo, that quantity included: 11
    // units pay 10,00 and 12 pay 8,50.
    EXPECT_EQ(regras().retornarPrecoPorQuantidade(Currency::deDouble(11)), QStringLiteral("10,00"));
    EXPECT_EQ(regras().retornarPrecoPorQuantidade(Currency::deDouble(12)), QStringLiteral("8,50"));
    // The method does more than return the text: it also writes the price into the screen's field.
    EXPECT_EQ(c().tela.campos.value(CampoTela::edtPrecoC), QStringLiteral("8,50"));
    c().perfil.atacadoPorQuantidadeItem = true;
    // This is another rule with another limit. It changes the sale's price table at 10 units,
    // although the product's own limit above is 12, and goes back to retail when the quantity
    // falls to 9.
    regras().ajustarTabelaPrecoPorQuantidade(10);
    EXPECT_FALSE(c().venda.precoDeVarejo);
    regras().ajustarTabelaPrecoPorQuantidade(9);
    EXPECT_TRUE(c().venda.precoDeVarejo);
}

// The launches of the referenced notes are bound as parameters.
TEST_P(RegrasDoItem, DevolucaoDeClienteConfereAsNotasReferenciadas) {
    executar(QStringLiteral("INSERT INTO TpLancto (cdTipo, dsModelo, dsStatus) VALUES (20, '55', 'C')"));
    // The launch number holds an apostrophe, doubled here as SQL requires, so it is 00012'3.
    // Pasted into the text of a query it would end the string early; bound as a parameter it finds
    // the row.
    executar(QStringLiteral("INSERT INTO Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo) VALUES ('00012''3', 3, 'F', 20)"));
    executar(QStringLiteral("INSERT INTO IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd) "
                            "VALUES ('00012''3', 3, 'F', 1, 1, 2)"));
    c().nfe(2, 1);
    c().destinatario(QStringLiteral("SP"));
    // The code in the options is the one the operator typed. The tests of returns keep it equal to
    // the code passed to the rule.
    c().opcoes.EdtCodigo = QStringLiteral("1");
    auto nota = TNotaReferenciada::Novo();
    nota->_numero = QStringLiteral("00012'3");
    garantirLista(c().venda.listaDeReferenciamento).Add(std::move(nota));
    produto(produtoDeTeste(1));
    ui::RoteiroAtivo roteiro;
    // The note has 2 units of product 1: returning 2 is accepted without a message and 3 is more
    // than was sold.
    EXPECT_TRUE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 2, Currency::deBruto(100000)));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 3, Currency::deBruto(100000)));
    // The message is a question, and since this test scripts no answer to it, the call ends in a
    // refusal.
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Quantidade digitada maior que a soma das quantidade(s) da(s) nota(s) referenciada(s). "
                             "Deseja continuar mesmo assim?"));
    // Product 2 has no line in the referenced note. That is told apart from a quantity that is too
    // large and has its own question.
    c().opcoes.EdtCodigo = QStringLiteral("2");
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("2"), QString(), QString(), 1, Currency::deBruto(100000)));
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Este produto não consta na(s) nota(s) referenciada(s). Deseja continuar mesmo assim?"));
}

// The returned quantity against the referenced notes' sum, compared at the
// quantity's four places: two lines of 0,7 and 0,1 add up to 0,8 (their
// doubles' sum lies below the 0,8 typed).
TEST_P(RegrasDoItem, DevolucaoDeClienteSomaAsLinhasNasCasasDaQuantidade) {
    executar(QStringLiteral("INSERT INTO TpLancto (cdTipo, dsModelo, dsStatus) VALUES (20, '55', 'C')"));
    executar(QStringLiteral("INSERT INTO Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo) VALUES ('000124', 3, 'F', 20)"));
    // Two lines of the same product in one note, so the limit is their sum. In doubles 0,7 + 0,1
    // is 0,7999999999999999, which a direct comparison would find smaller than 0,8.
    executar(QStringLiteral("INSERT INTO IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd) "
                            "VALUES ('000124', 3, 'F', 1, 1, 0.7), ('000124', 3, 'F', 2, 1, 0.1)"));
    c().nfe(2, 1);
    c().destinatario(QStringLiteral("SP"));
    c().opcoes.EdtCodigo = QStringLiteral("1");
    auto nota = TNotaReferenciada::Novo();
    nota->_numero = QStringLiteral("000124");
    garantirLista(c().venda.listaDeReferenciamento).Add(std::move(nota));
    TLinhaProduto p = produtoDeTeste(1);
    // Sold in KG and allowed in fractions, so that the unit's rule does not refuse 0,8 before the
    // notes are compared.
    p.dsUnidade = QStringLiteral("KG");
    p.unidadeNaoFraciona = false;
    produto(p);
    ui::RoteiroAtivo roteiro;
    EXPECT_TRUE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 0.8,
                                                    Currency::deBruto(100000)));
    // The streamed text is evaluated only when the expectation fails, so back() is not called on
    // an empty list.
    EXPECT_TRUE(roteiro.mostradas().empty()) << roteiro.mostradas().back().texto.toStdString();
    // One ten-thousandth over the sum is the smallest excess at four places, and it is still
    // refused: the comparison rounds but allows no slack.
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 0.8001,
                                                     Currency::deBruto(100000)));
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Quantidade digitada maior que a soma das quantidade(s) da(s) nota(s) referenciada(s). "
                             "Deseja continuar mesmo assim?"));
}

// A line cancelled in the referenced note ('S', in any case) was not sold:
// its quantity is no part of what the customer may return; a line another
// program marked 'N' is.
TEST_P(RegrasDoItem, DevolucaoDeClienteSemAsLinhasCanceladasDaNota) {
    executar(QStringLiteral("INSERT INTO TpLancto (cdTipo, dsModelo, dsStatus) VALUES (20, '55', 'C')"));
    executar(QStringLiteral("INSERT INTO Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo) VALUES ('000125', 3, 'F', 20)"));
    // Product 1 has 2 units on a line marked 'N' and 3 on a line cancelled with a small 's'.
    // Product 2 has a single line, cancelled with a capital 'S'.
    executar(QStringLiteral("INSERT INTO IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "dsCancelado) VALUES ('000125', 3, 'F', 1, 1, 2, 'N'), ('000125', 3, 'F', 2, 1, 3, 's'), "
                            "('000125', 3, 'F', 3, 2, 1, 'S')"));
    c().nfe(2, 1);
    c().destinatario(QStringLiteral("SP"));
    auto nota = TNotaReferenciada::Novo();
    nota->_numero = QStringLiteral("000125");
    garantirLista(c().venda.listaDeReferenciamento).Add(std::move(nota));
    produto(produtoDeTeste(1));
    ui::RoteiroAtivo roteiro;
    c().opcoes.EdtCodigo = QStringLiteral("1");
    EXPECT_TRUE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 2, Currency::deBruto(100000)));
    EXPECT_TRUE(roteiro.mostradas().empty());
    // Counting the cancelled line would make 5 units and let this 3 through; without it the limit
    // is 2.
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 3, Currency::deBruto(100000)));
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Quantidade digitada maior que a soma das quantidade(s) da(s) nota(s) referenciada(s). "
                             "Deseja continuar mesmo assim?"));
    // The current product and the typed code change together. The one line of product 2 is
    // cancelled, so the product is treated as absent from the note and not as present with a
    // quantity of zero.
    produto(produtoDeTeste(2));
    c().opcoes.EdtCodigo = QStringLiteral("2");
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("2"), QString(), QString(), 1, Currency::deBruto(100000)));
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Este produto não consta na(s) nota(s) referenciada(s). Deseja continuar mesmo assim?"));
}

// The referenced launch «12A» another program numbered with a letter, as the
// form's line hands it to the sale (notaDaLinha): the return's quantities are
// those of 12A (1 unit of product 1), never those of launch 12 of the same
// customer (5 units), which its digits alone would name.
TEST_P(RegrasDoItem, DevolucaoDeClienteConfereOLancamentoComLetra) {
    executar(QStringLiteral("INSERT INTO TpLancto (cdTipo, dsModelo, dsStatus) VALUES (20, '55', 'C')"));
    executar(QStringLiteral("INSERT INTO Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo) VALUES ('12', 3, 'F', 20), "
                            "('12A', 3, 'F', 20)"));
    // The two launches differ in quantity so that the answer shows which one was read: 5 units in
    // 12 and 1 unit in 12A.
    executar(QStringLiteral("INSERT INTO IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd) "
                            "VALUES ('12', 3, 'F', 1, 1, 5), ('12A', 3, 'F', 1, 1, 1)"));
    c().nfe(2, 1);
    c().destinatario(QStringLiteral("SP"));
    c().opcoes.EdtCodigo = QStringLiteral("1");
    // A row with the full number of columns, all empty at first; the launch and the model are the
    // two filled in.
    QStringList linha(referencias::TotalColunas);
    // The blanks around the number have to go before the search, since the launch is stored as
    // 12A.
    linha[referencias::ColLancamento] = QStringLiteral(" 12A ");
    linha[referencias::ColModelo] = QStringLiteral("55");
    garantirLista(c().venda.listaDeReferenciamento).Add(referencias::notaDaLinha(linha));
    produto(produtoDeTeste(1));
    ui::RoteiroAtivo roteiro;
    EXPECT_TRUE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 1, Currency::deBruto(100000)));
    EXPECT_TRUE(roteiro.mostradas().empty());
    // 3 lies between the two quantities: launch 12 would allow it with its 5 units, and 12A does
    // not.
    EXPECT_FALSE(regras().validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(), 3, Currency::deBruto(100000)));
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Quantidade digitada maior que a soma das quantidade(s) da(s) nota(s) referenciada(s). "
                             "Deseja continuar mesmo assim?"));
}

// The rules' suite has an instantiation of its own, separate from the construction's; without it
// none of the RegrasDoItem cases would run.
INSTANCIAR_EM_CADA_BANCO(RegrasDoItem);

} // namespace

} // namespace arquivo_ConstrucaoRegrasItemTest
