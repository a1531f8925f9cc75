/*
 * Checks how a product's batches with expiry dates are offered for a sale item and how the chosen
 * one ends up on that item. Batch rows in IteLote are read by the functions in lotes, turned into
 * texts of the form "number | manufacture | expiry | balance", and handed to TSelecaoLote, which
 * writes the choice into the item's _listaDeLoteValidade. The tests climb the same path: queries
 * first, on each configured database, then rules and the selection object on plain values, and
 * last the modal form driven by keys from the sale screen. Message boxes are answered by a
 * scripted responder, so a test can read what was shown and pick the reply.
 */
#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Objetos.h"
#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/dialogs/FrmSelecionarLote.h"
#include "sale/items/LoteValidade.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LoteValidadeTest {

namespace {

// Reads the literal as UTF-8, so accented natures and messages compare equal to the texts the
// program produces.
QString u(const char* texto) { return QString::fromUtf8(texto); }

// Takes day, month, year, the reverse of QDate's own order. With the time left out it gives
// midnight, which is how the expected date-only values are written: data(10, 7, 2030) is 10 July
// 2030 at 00:00.
QDateTime data(int dia, int mes, int ano, int hora = 0, int minuto = 0) {
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto));
}

// Builds an item numbered 1 that the caller owns. The price goes through Currency::deDouble, the
// same conversion the expectations use, so prices can be compared exactly.
std::unique_ptr<TItemNF> novoItem(const char* codigo, double quantidade, double preco, bool produto = true) {
    auto item = TItemNF::Novo();
    item->_numeroItem = 1;
    item->_codigo = u(codigo);
    item->_descricao = QStringLiteral("DIPIRONA 500MG");
    item->_quantidade = quantidade;
    item->_precoUnitario = Currency::deDouble(preco);
    item->_isProduto = produto;
    return item;
}

// Flattens the batches to their list texts, so one comparison covers number, dates, balance and
// order together.
QStringList textos(const std::vector<lotes::TLoteDisponivel>& lista) {
    QStringList r;
    for (const auto& l : lista) r << l.textoDaLista();
    return r;
}

// Products and batches on the test database:
//   10 with batches (one batch in two rows), 11 with batches but hidden,
//   12 without batches, 13 with one batch of the same number as 10's.
class LotesEmBanco : public TesteEmModulo {
protected:
    // A fatal failure or skip inside the base SetUp only returns from that function, so it has to
    // be tested here before the inserts run.
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        produto(10, 0);
        produto(11, 1);
        produto(12, 0);
        produto(13, 0);
        // The two L-B rows differ in dates, time of day and balance, so a merged entry can be told
        // from either row: latest dates 05/02/2024 and 10/08/2030, balance 5 + 7.5 = 12.5.
        lote(10, "L-B", data(5, 2, 2024, 14, 30), data(10, 8, 2030, 9, 15), 5);
        lote(10, "L-B", data(1, 2, 2024), data(1, 8, 2030), 7.5);
        lote(10, "L-A", data(10, 1, 2024), data(10, 7, 2030), 60);
        // A batch with nothing left: it is listed or dropped depending on the operation, and
        // cannot be attached by its number.
        lote(10, "L-ZERO", data(1, 1, 2023), data(1, 1, 2031), 0);
        // Both dates are NULL here, and the apostrophe in the number must survive being used in a
        // query.
        lote(10, "L'SEM", QDateTime(), QDateTime(), 2);
        lote(11, "L-X", data(1, 1, 2024), data(1, 1, 2030), 10);
        lote(13, "L-A", data(1, 1, 2024), data(1, 1, 2029), 100);
    }

    void produto(int codigo, int ocultarLote) {
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, dsOcultarLote) values (:c, :n, :o)"),
                 {{"c", codigo}, {"n", QStringLiteral("PRODUTO %1").arg(codigo)}, {"o", ocultarLote}});
    }
    // Inserts one row per call, so repeating a batch number adds a second row instead of raising
    // the first one's balance. An invalid date is bound as a null that still carries the date-time
    // type.
    void lote(int codigo, const char* nrLote, const QDateTime& fabricacao, const QDateTime& validade, double qtd) {
        executar(QStringLiteral("insert into IteLote (cdProduto, nrLote, dtFabricacao, validade, nrQtd) "
                                "values (:c, :l, :f, :v, :q)"),
                 {{"c", codigo},
                  {"l", u(nrLote)},
                  {"f", fabricacao.isValid() ? QVariant(fabricacao) : QVariant(QMetaType(QMetaType::QDateTime))},
                  {"v", validade.isValid() ? QVariant(validade) : QVariant(QMetaType(QMetaType::QDateTime))},
                  {"q", qtd}});
    }
    db::Conexao& con() { return modulo().conexao(); }

    // Takes the user's place at message boxes: what is shown collects in mostradas(), and a test
    // sets responder or responderTexto to choose the reply.
    ui::RoteiroAtivo roteiro;
};

// --- whether the batch is asked ----------------------------------------------------

TEST_P(LotesEmBanco, ProdutoComLotesVisiveis) {
    EXPECT_TRUE(lotes::produtoTemLotes(con(), QStringLiteral("10")));
    // Blanks around the code do not matter.
    EXPECT_TRUE(lotes::produtoTemLotes(con(), QStringLiteral(" 13 ")));
    EXPECT_FALSE(lotes::produtoTemLotes(con(), QStringLiteral("11")));   // dsOcultarLote 1
    EXPECT_FALSE(lotes::produtoTemLotes(con(), QStringLiteral("12")));   // no IteLote row
    EXPECT_FALSE(lotes::produtoTemLotes(con(), QStringLiteral("99")));
    // The code must be a number as a whole: the leading 10 is not picked out, and the rest does
    // not widen the search to other products.
    EXPECT_FALSE(lotes::produtoTemLotes(con(), QStringLiteral("10 or 1=1")));
}

// One combination of tab, nature, "Lote e Validade" tick and item kind, with the answer expected
// for it.
struct CasoExiste {
    bool isNFC;
    const char* natureza;
    bool marcado;
    bool produto;
    bool esperado;
};

// Product 10 has visible batches throughout, so a false in this table comes from the context, the
// tick or the item, not from the data.
TEST_P(LotesEmBanco, ExisteLoteParaEsteProduto) {
    const CasoExiste casos[] = {
        {true, "", true, true, true},
        {true, "Complementar", true, true, true},   // the nature counts only on the NF-e tab
        {false, "Nota de Venda", true, true, true},
        {false, "Complementar", true, true, false},
        {false, "Nota de Serviços", true, true, false},
        {true, "", false, true, false},   // "Lote e Validade" unticked
        {true, "", true, false, false},   // a service
    };
    for (const CasoExiste& c : casos) {
        TContextoLote contexto;
        contexto.isNFC = c.isNFC;
        contexto.natureza = u(c.natureza);
        auto item = novoItem("10", 1, 1, c.produto);
        EXPECT_EQ(lotes::existeLoteParaEsteProduto(con(), contexto, c.marcado, item.get(), QStringLiteral("10")),
                  c.esperado)
            << c.isNFC << " " << c.natureza << " " << c.marcado << " " << c.produto;
    }
    // A null item is answered with false, even with the tick on and a product that has batches.
    EXPECT_FALSE(lotes::existeLoteParaEsteProduto(con(), {}, true, nullptr, QStringLiteral("10")));
}

// --- the batch handed in with the item -----------------------------------------------

TEST_P(LotesEmBanco, LoteInformadoComSaldoSuficiente) {
    auto item = novoItem("10", 3, 4.25);
    // The result is false although the batch is attached. Whether it worked is read from the
    // item's list, not from the return value.
    EXPECT_FALSE(lotes::adicionarLoteInformado(con(), item.get(), QStringLiteral("L-A")));
    EXPECT_TRUE(roteiro.mostradas().empty());
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    const TLoteValidade* l = item->_listaDeLoteValidade[0];
    EXPECT_EQ(l->_nLote, QStringLiteral("L-A"));
    EXPECT_DOUBLE_EQ(l->_qLote, 3);
    // The batch takes the item's unit price as its _vPMC.
    EXPECT_EQ(l->_vPMC, Currency::deDouble(4.25));
    EXPECT_EQ(l->_dFab, data(10, 1, 2024));
    EXPECT_EQ(l->_dVal, data(10, 7, 2030));
}

TEST_P(LotesEmBanco, LoteInformadoGuardaSoADataDasDatas) {
    // The first row of the batch, with times of day in its dates.
    auto item = novoItem("10", 1, 1);
    lotes::adicionarLoteInformado(con(), item.get(), QStringLiteral("L-B"));
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    const TLoteValidade* l = item->_listaDeLoteValidade[0];
    EXPECT_EQ(l->_dFab.time(), QTime(0, 0));
    EXPECT_EQ(l->_dVal.time(), QTime(0, 0));
    // Either L-B row has enough balance for a quantity of 1, and the test does not depend on which
    // one the database returns first.
    EXPECT_TRUE(l->_dFab == data(5, 2, 2024) || l->_dFab == data(1, 2, 2024));
}

TEST_P(LotesEmBanco, LoteInformadoComSaldoMenorAvisaEAnexaMesmoAssim) {
    // Asks for 6 from a batch whose balance is 2. The shortage is only announced: the batch goes
    // on the item with the full 6, not cut down to what is left.
    auto item = novoItem("10", 6, 2);
    lotes::adicionarLoteInformado(con(), item.get(), QStringLiteral("L'SEM"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    const ui::Mensagem& m = roteiro.mostradas().front();
    EXPECT_EQ(m.texto, u("A quantidade do produto DIPIRONA 500MG , é maior que a quantidade disponível deste lote."));
    EXPECT_EQ(m.titulo, u("Atenção"));
    EXPECT_EQ(m.icone, ui::Icone::Informacao);
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    EXPECT_DOUBLE_EQ(item->_listaDeLoteValidade[0]->_qLote, 6);   // the item's full quantity
    // A NULL expiry stays a null date on the item instead of becoming some default day.
    EXPECT_TRUE(item->_listaDeLoteValidade[0]->_dVal.isNull());
}

TEST_P(LotesEmBanco, LoteInformadoSemLinhaComSaldoNaoAnexa) {
    // L-ZERO belongs to product 10 but has no balance, L-X belongs to product 11, and the last two
    // match no row. None of them attaches anything.
    for (const char* nrLote : {"L-ZERO", "L-X", "NAO-EXISTE", ""}) {
        auto item = novoItem("10", 1, 1);
        lotes::adicionarLoteInformado(con(), item.get(), u(nrLote));
        EXPECT_TRUE(item->_listaDeLoteValidade.isEmpty()) << nrLote;
    }
    // The batch of another product with the same number does not count.
    auto item = novoItem("12", 1, 1);
    lotes::adicionarLoteInformado(con(), item.get(), QStringLiteral("L-A"));
    EXPECT_TRUE(item->_listaDeLoteValidade.isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());
    // With no item there is nothing to attach to, and the call must simply return.
    EXPECT_NO_THROW(lotes::adicionarLoteInformado(con(), nullptr, QStringLiteral("L-A")));
}

// --- the batches offered ----------------------------------------------------------------

TEST_P(LotesEmBanco, LotesDoProdutoPorValidade) {
    // An untouched context behaves as the sale tab, where a batch with balance 0 is still offered.
    TContextoLote vendaNaAbaDeVenda;
    // One entry per batch: balances summed, latest dates; earliest expiry
    // first, a batch without dates before all.
    EXPECT_EQ(textos(lotes::lotesDoProduto(con(), QStringLiteral("10"), vendaNaAbaDeVenda)),
              (QStringList{u("L'SEM |  |  | 2"), u("L-A | 10/01/2024 | 10/07/2030 | 60"),
                           u("L-B | 05/02/2024 | 10/08/2030 | 12,5"), u("L-ZERO | 01/01/2023 | 01/01/2031 | 0")}));
    const auto lista = lotes::lotesDoProduto(con(), QStringLiteral("10"), vendaNaAbaDeVenda);
    ASSERT_EQ(lista.size(), 4u);
    // The time of day is dropped in the merged entry: the later L-B row expires at 09:15, the
    // entry at midnight.
    EXPECT_EQ(lista[2].validade, data(10, 8, 2030));
    EXPECT_DOUBLE_EQ(lista[2].nrQtd, 12.5);

    EXPECT_TRUE(lotes::lotesDoProduto(con(), QStringLiteral("12"), vendaNaAbaDeVenda).empty());
    // A code that is not a number gives an empty list, not a database error.
    EXPECT_TRUE(lotes::lotesDoProduto(con(), QStringLiteral("x"), vendaNaAbaDeVenda).empty());
}

TEST_P(LotesEmBanco, NotaDeVendaSoComSaldo) {
    TContextoLote nfeVenda;
    nfeVenda.isNFC = false;
    nfeVenda.natureza = QStringLiteral("Nota de Venda");
    // Four batches less L-ZERO: on a sale note from the NF-e tab an empty batch is left out.
    EXPECT_EQ(lotes::lotesDoProduto(con(), QStringLiteral("10"), nfeVenda).size(), 3u);
    // This flag lifts the balance filter, so L-ZERO comes back and the count is 4 again.
    nfeVenda.validarLotesEmToda = true;
    EXPECT_EQ(lotes::lotesDoProduto(con(), QStringLiteral("10"), nfeVenda).size(), 4u);
    // Copied with the flag still on, so it is switched off below; otherwise the 4 could come from
    // the flag and not from the nature.
    TContextoLote nfeEntrada = nfeVenda;
    nfeEntrada.validarLotesEmToda = false;
    nfeEntrada.natureza = QStringLiteral("Nota de Entrada");
    EXPECT_EQ(lotes::lotesDoProduto(con(), QStringLiteral("10"), nfeEntrada).size(), 4u);
}

TEST_P(LotesEmBanco, DevolucaoComplementarEServicosAte500Lotes) {
    // One batch more than the limit of 500. Each expires a day after the one before, so expiry
    // order is also number order, M000 to M500, and the test can tell which batch is cut.
    for (int i = 0; i < 501; ++i)
        lote(12, QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData(), data(1, 1, 2024),
             data(1, 1, 2025).addDays(i), 1);
    TContextoLote contexto;
    // The sale tab has no such limit and returns the 501.
    EXPECT_EQ(lotes::lotesDoProduto(con(), QStringLiteral("12"), contexto).size(), 501u);
    contexto.isNFC = false;
    for (const char* natureza : {"Entrada Devolução de Clientes", "Complementar", "Nota de Serviços"}) {
        contexto.natureza = u(natureza);
        const auto lista = lotes::lotesDoProduto(con(), QStringLiteral("12"), contexto);
        ASSERT_EQ(lista.size(), 500u) << natureza;
        // The 500 that expire first.
        EXPECT_EQ(lista.front().nrLote, QStringLiteral("M000"));
        // M500, the last to expire, is the one left out.
        EXPECT_EQ(lista.back().nrLote, QStringLiteral("M499"));
    }
}

// Runs the tests of this fixture once per database; a TEST_P without an instantiation has no
// parameter to run with.
INSTANCIAR_EM_CADA_BANCO(LotesEmBanco);

// --- rules without a database ----------------------------------------------------------

TEST(LotesRegras, ValidarQuantidadeAoAbrir) {
    // The starting state of the quantity check, per nature on the NF-e tab: on for an empty
    // nature, a sale and an outgoing transfer, off for the other four. With validarLotesEmToda it
    // starts on whatever the nature.
    const std::pair<const char*, bool> casos[] = {
        {"", true},
        {"Nota de Venda", true},
        {"Saída p/ Transferência", true},
        {"Entrada Devolução de Clientes", false},
        {"Complementar", false},
        {"Nota de Entrada", false},
        {"Nota de Serviços", false},
    };
    for (const auto& [natureza, esperado] : casos) {
        TContextoLote contexto;
        contexto.isNFC = false;
        contexto.natureza = u(natureza);
        EXPECT_EQ(lotes::validarQuantidadeAoAbrir(contexto), esperado) << natureza;
        contexto.validarLotesEmToda = true;
        EXPECT_TRUE(lotes::validarQuantidadeAoAbrir(contexto)) << natureza;
    }
}

TEST(LotesRegras, QuantidadeComVirgulaOuPontoDoServidor) {
    // A lone dot is read as the decimal mark, so "12.5" is 12.5, but next to a comma it separates
    // thousands: "1.250,5" is 1250.5. Empty or unreadable text gives 0 with the flag false, which
    // sets it apart from a typed "0,00".
    const std::tuple<const char*, double, bool> casos[] = {
        {"12,5", 12.5, true}, {"12.5", 12.5, true}, {"60", 60, true},        {"0,00", 0, true},
        {"-2,00", -2, true},  {"1.250,5", 1250.5, true}, {"", 0, false}, {"abc", 0, false},
    };
    for (const auto& [texto, valor, ok] : casos) {
        // Starts as the opposite of what is expected, so a call that never writes the flag fails
        // the test.
        bool lido = !ok;
        EXPECT_DOUBLE_EQ(lotes::lerQuantidade(u(texto), &lido), valor) << texto;
        EXPECT_EQ(lido, ok) << texto;
    }
}

// --- the choice of one item's batch ------------------------------------------------------

class SelecaoDeLote : public ::testing::Test {
protected:
    // An item of 4 at 2,50 facing two batches: A, with 10, covers it, and B, with 3, does not.
    // Most refusals below follow from these three quantities.
    void SetUp() override {
        item = novoItem("10", 4, 2.5);
        selecao = std::make_unique<TSelecaoLote>(item.get(), 4, Currency::deDouble(2.5));
        selecao->definirLotes({A, B});
    }
    // Just the texts of the messages shown so far, oldest first.
    QStringList mensagens() const {
        QStringList r;
        for (const auto& m : roteiro.mostradas()) r << m.texto;
        return r;
    }

    // The same four-field text that fills the form's list; it is what definirLotes receives and
    // what adicionarLote takes as the choice.
    const QString A = QStringLiteral("L-A | 10/01/2024 | 10/07/2030 | 10");
    const QString B = QStringLiteral("L-B | 05/02/2024 | 10/08/2030 | 3");
    ui::RoteiroAtivo roteiro;
    std::unique_ptr<TItemNF> item;
    // Works on the item through a bare pointer. Declared after the item, it is destroyed before
    // it.
    std::unique_ptr<TSelecaoLote> selecao;
};

TEST_F(SelecaoDeLote, AdicionarTomaOSaldoEGravaNoItem) {
    EXPECT_EQ(selecao->situacao(), QStringLiteral("Falta digitar"));
    ASSERT_TRUE(selecao->adicionarLote(A, QStringLiteral("4")));
    // One row for the batch and, below it, a free row with an empty index that waits for the next
    // entry.
    ASSERT_EQ(selecao->linhas().size(), 2u);
    const TSelecaoLote::Linha& l = selecao->linhas().front();
    EXPECT_EQ(l.indice, QStringLiteral("1"));
    EXPECT_EQ(l.lote, QStringLiteral("L-A"));
    EXPECT_EQ(l.fabricacao, QStringLiteral("10/01/2024"));
    EXPECT_EQ(l.validade, QStringLiteral("10/07/2030"));
    EXPECT_EQ(l.quantidade, QStringLiteral("4"));
    EXPECT_TRUE(selecao->linhas().back().indice.isEmpty());
    // 10 - 4 = 6. The balance is rewritten with at least two places, "6,00", while B, not touched,
    // keeps its text "3".
    EXPECT_EQ(selecao->entradas(),
              (QStringList{QStringLiteral("L-A | 10/01/2024 | 10/07/2030 | 6,00"), B}));
    // What the item still lacks: its quantity less what the batches took, 4 - 4 = 0.
    EXPECT_DOUBLE_EQ(selecao->diferenca(), 0);
    EXPECT_EQ(selecao->situacao(), QStringLiteral("Quantidades ok"));

    // The batch reaches the item as soon as it is added; confirmar has not been called.
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    const TLoteValidade* lote = item->_listaDeLoteValidade[0];
    EXPECT_EQ(lote->_nLote, QStringLiteral("L-A"));
    EXPECT_DOUBLE_EQ(lote->_qLote, 4);
    EXPECT_EQ(lote->_vPMC, Currency::deDouble(2.5));
    EXPECT_EQ(lote->_dFab, data(10, 1, 2024));
    EXPECT_EQ(lote->_dVal, data(10, 7, 2030));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(SelecaoDeLote, UmLotePorItemAteExcluir) {
    ASSERT_TRUE(selecao->adicionarLote(A, QStringLiteral("1")));
    // A's text after taking 1 from 10, kept to show that the failed calls below leave the balance
    // alone.
    const QString aDepois = selecao->entradas().at(0);
    // Refused although the item still lacks 3 and B has exactly 3 or more than the 1 asked: the
    // limit is one batch, whatever the quantities.
    EXPECT_FALSE(selecao->adicionarLote(B, QStringLiteral("1")));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().front().texto, u("Só é permitido um lote por item da nota."));
    EXPECT_EQ(roteiro.mostradas().front().titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(roteiro.mostradas().front().icone, ui::Icone::Aviso);
    EXPECT_EQ(selecao->linhas().size(), 2u);

    // Removing gives the balance back once, and another batch may follow.
    EXPECT_FALSE(selecao->excluirLote(2));   // the free row
    EXPECT_FALSE(selecao->excluirLote(7));
    EXPECT_EQ(selecao->entradas().at(0), aDepois);
    // The row stays in place, marked as removed, while its quantity returns to the list (9 + 1 =
    // 10) and the batch leaves the item.
    ASSERT_TRUE(selecao->excluirLote(1));
    EXPECT_EQ(selecao->linhas().front().quantidade, u("Excluído"));
    EXPECT_EQ(selecao->entradas().at(0), QStringLiteral("L-A | 10/01/2024 | 10/07/2030 | 10,00"));
    EXPECT_TRUE(item->_listaDeLoteValidade.isEmpty());
    EXPECT_DOUBLE_EQ(selecao->diferenca(), 4);
    // A row already removed is refused. Giving its 1 back again would show 11,00, more than the
    // batch has.
    EXPECT_FALSE(selecao->excluirLote(1));   // already removed
    EXPECT_EQ(selecao->entradas().at(0), QStringLiteral("L-A | 10/01/2024 | 10/07/2030 | 10,00"));

    ASSERT_TRUE(selecao->adicionarLote(B, QStringLiteral("3")));
    // The removed row keeps number 1, so the new batch is row 2.
    EXPECT_EQ(selecao->linhas().at(1).indice, QStringLiteral("2"));
    EXPECT_EQ(selecao->entradas(), (QStringList{QStringLiteral("L-A | 10/01/2024 | 10/07/2030 | 10,00"),
                                                QStringLiteral("L-B | 05/02/2024 | 10/08/2030 | 0,00")}));
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    EXPECT_EQ(item->_listaDeLoteValidade[0]->_nLote, QStringLiteral("L-B"));
    // B is used up, but 3 of 4 still leaves 1 missing on the item.
    EXPECT_EQ(selecao->situacao(), QStringLiteral("Falta digitar"));
}

TEST_F(SelecaoDeLote, QuantidadeAcimaDoSaldoSoComValidacao) {
    // 4 is exactly the item's quantity, so only B's balance of 3 can be the reason for the
    // refusal.
    EXPECT_FALSE(selecao->adicionarLote(B, QStringLiteral("4")));
    EXPECT_EQ(mensagens(), QStringList{u("A quantidade digitada é maior que a quantidade disponível no lote")});
    EXPECT_EQ(roteiro.mostradas().front().icone, ui::Icone::Erro);
    EXPECT_TRUE(item->_listaDeLoteValidade.isEmpty());

    // With the check off the same entry goes through and the balance is allowed below zero: 3 - 4
    // = -1,00.
    selecao->validarQuantidade = false;
    ASSERT_TRUE(selecao->adicionarLote(B, QStringLiteral("4")));
    EXPECT_EQ(selecao->entradas().at(1), QStringLiteral("L-B | 05/02/2024 | 10/08/2030 | -1,00"));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

// A batch sold by weight (three places): taken and given back, its balance
// keeps the third place, and the next quantity is checked against the
// batch's real balance (neither refused at the balance nor let past it).
TEST_F(SelecaoDeLote, SaldoDeTresCasasTomadoEDevolvido) {
    struct Caso {
        const char* saldo;        // the batch's balance in the list
        double quantidadeItem;    // the item's quantity
        const char* tomado;       // taken first, then removed
        const char* saldoDepois;  // the balance shown while taken
        const char* segunda;      // taken after the removal
        bool aceita;              // within the real balance
    };
    // Two places would break the first two cases: 2,345 given back as 2,34 would refuse the whole
    // balance, and 1,235 given back as 1,24 would let 1,236 through. In the second case the item's
    // quantity is 1.236 too, so the item's own limit does not hide the balance check.
    const Caso casos[] = {
        {"2,345", 2.345, "1", "1,345", "2,345", true},    // the whole balance
        {"1,235", 1.236, "1", "0,235", "1,236", false},   // one gram beyond it
        {"0,5", 0.5, "0,125", "0,375", "0,5", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.saldo);
        // The message record is shared by the cases, so each counts only what was shown after this
        // point.
        const qsizetype antes = mensagens().size();
        const auto novas = [&] { return mensagens().mid(antes); };
        auto itemDoCaso = novoItem("10", c.quantidadeItem, 20);
        TSelecaoLote s(itemDoCaso.get(), c.quantidadeItem, Currency::deDouble(20));
        const QString lote = QStringLiteral("L-K | 10/01/2024 | 10/07/2030 | ") + QLatin1String(c.saldo);
        s.definirLotes({lote});
        ASSERT_TRUE(s.adicionarLote(lote, QLatin1String(c.tomado)));
        EXPECT_EQ(s.entradas().at(0), QStringLiteral("L-K | 10/01/2024 | 10/07/2030 | ") + QLatin1String(c.saldoDepois));
        ASSERT_TRUE(s.excluirLote(1));
        // The text now in the list may differ from the one first given, as "0,5" could return with
        // more places, so the second entry must use this one.
        const QString devolvido = s.entradas().at(0);
        // Compares the fourth field as a number, so a difference in trailing zeros does not matter
        // but a lost third place does.
        EXPECT_EQ(lotes::lerQuantidade(devolvido.section(QStringLiteral(" | "), 3)),
                  lotes::lerQuantidade(QLatin1String(c.saldo)))
            << devolvido.toStdString();
        EXPECT_EQ(s.adicionarLote(devolvido, QLatin1String(c.segunda)), c.aceita) << novas().join('/').toStdString();
        if (c.aceita) {
            EXPECT_TRUE(novas().isEmpty()) << novas().join('/').toStdString();
            EXPECT_EQ(s.situacao(), QStringLiteral("Quantidades ok"));
        } else {
            EXPECT_EQ(novas(), QStringList{u("A quantidade digitada é maior que a quantidade disponível no lote")});
        }
    }
}

TEST_F(SelecaoDeLote, QuantidadeAcimaDoItemRecusada) {
    // A has 10, so the balance would allow 5; it is the item's quantity of 4 that refuses it.
    EXPECT_FALSE(selecao->adicionarLote(A, QStringLiteral("5")));
    EXPECT_EQ(mensagens(), QStringList{u("A quantidade do(s) lote(s) digitada é maior que a quantidade digitada no item")});
    EXPECT_EQ(selecao->linhas().size(), 1u);
    // The same switch turns off the limit set by the item, and the surplus is then only reported
    // in situacao().
    selecao->validarQuantidade = false;
    ASSERT_TRUE(selecao->adicionarLote(A, QStringLiteral("5")));
    EXPECT_EQ(selecao->situacao(), QStringLiteral("Excesso de quantidade"));
}

TEST_F(SelecaoDeLote, SemLoteEscolhidoOuQuantidadeZeroNadaAcontece) {
    // A zero quantity ends the attempt before the checks that show messages, whether or not the
    // text names a batch in the list.
    EXPECT_FALSE(selecao->adicionarLote(A, QStringLiteral("0,00")));
    EXPECT_FALSE(selecao->adicionarLote(QStringLiteral("L-A | outro texto | | 10"), QStringLiteral("0")));
    EXPECT_EQ(selecao->linhas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas().empty());
    // A quantity with no batch chosen is checked against a balance of 0.
    EXPECT_FALSE(selecao->adicionarLote(QString(), QStringLiteral("1")));
    EXPECT_EQ(mensagens(), QStringList{u("A quantidade digitada é maior que a quantidade disponível no lote")});
}

TEST_F(SelecaoDeLote, ConfirmarComMenosPergunta) {
    ASSERT_TRUE(selecao->adicionarLote(A, QStringLiteral("1,5")));
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    // An empty choice with "0,00" is what the form's fields hold once a batch has been added, so
    // this is a plain confirmation with nothing pending. Only 1,5 of 4 is covered, hence the
    // question, and No makes confirmar return false.
    EXPECT_FALSE(selecao->confirmar(QString(), QStringLiteral("0,00")));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    const ui::Mensagem& p = roteiro.mostradas().front();
    EXPECT_EQ(p.texto, u("A quantidade do(s) lote(s) digitada é menor que a quantidade digitada no item. "
                         "Deseja confirmar mesmo assim?"));
    EXPECT_EQ(p.titulo, u("Confirmação"));
    EXPECT_EQ(p.botoes, ui::Botoes::SimNao);
    // No is the default reply, so a hasty Enter does not accept an incomplete item.
    EXPECT_EQ(p.padrao, ui::Resposta::Nao);

    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    EXPECT_TRUE(selecao->confirmar(QString(), QStringLiteral("0,00")));
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);   // the grid's batch, once
    EXPECT_DOUBLE_EQ(item->_listaDeLoteValidade[0]->_qLote, 1.5);
    // The question's Yes wins over a quantity above what is missing.
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    // 2,5 is missing, and the 3 asked for would bring the total to 4,5 against an item of 4.
    EXPECT_TRUE(selecao->confirmar(A, QStringLiteral("3")));
}

TEST_F(SelecaoDeLote, ConfirmarSemLotesNaListaFecha) {
    TSelecaoLote vazia(item.get(), 4, Currency::deDouble(2.5));
    vazia.definirLotes({});
    // With no batch to choose from, confirming succeeds at once: the 4 still missing raises no
    // question and nothing goes on the item.
    EXPECT_TRUE(vazia.confirmar(QString(), QStringLiteral("4")));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(item->_listaDeLoteValidade.isEmpty());
}

// The item's total the form shows is the sale line's value (the exact
// product rounded once to the cent), not a product taken in double: 1,5 kg
// at 0,73 is 1,095, shown 1,10 as on the grid and the receipt.
TEST_F(SelecaoDeLote, PrecoTotalDoFormularioEOValorDaLinha) {
    // Quantities and prices are texts, as the form receives them. Other roundings here: 0,333 x
    // 3,00 = 0,999 becomes 1,00, and the exact half in 2,345 goes up to 2,35.
    const struct {
        const char* quantidade;
        const char* preco;
        const char* total;
    } casos[] = {
        {"1,5", "0,73", "1,10"},        // the double product is just below the half
        {"1,500", "0,7300", "1,10"},    // as the sale screen writes them
        {"4,000", "2,50", "10,00"},
        {"0,333", "3,00", "1,00"},
        {"2,345", "1,00", "2,35"},
    };
    for (const auto& c : casos) {
        // The form is not shown; preencherItem alone fills in the total.
        TFrmSelecionarLote f(item.get(), TContextoLote{});
        f.preencherItem(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("QUEIJO"), QStringLiteral("KG"),
                        QLatin1String(c.quantidade), QLatin1String(c.preco));
        EXPECT_EQ(f.edtPrecoTotalItem->text(), QLatin1String(c.total)) << c.quantidade << " x " << c.preco;
    }
}

TEST_F(SelecaoDeLote, MensagensComEnterComoTabDesligado) {
    ProcessaMsg();
    // Starts as true so that the test fails if no message appears and the responder never runs.
    bool ligadoDuranteAMensagem = true;
    roteiro.roteiro().responder = [&](const ui::Mensagem&) {
        ligadoDuranteAMensagem = processaMsgAtivo();
        return ui::Resposta::Ok;
    };
    // 9 is above both B's balance and the item's quantity, which is enough to bring up a message.
    selecao->adicionarLote(B, QStringLiteral("9"));
    EXPECT_FALSE(ligadoDuranteAMensagem);
    // The setting must be back on once the message closes, or Enter would stop moving between
    // fields on the screen behind it.
    EXPECT_TRUE(processaMsgAtivo());
}

// --- the form on the sale screen ------------------------------------------------------------

class FormularioDeLote : public LotesEmBanco {
protected:
    void SetUp() override {
        LotesEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        tela = std::make_unique<TPrincipal>();
        // A global bare pointer to the screen owned by this fixture; TearDown clears it so the
        // next test does not find a destroyed screen.
        Principal = tela.get();
        tela->isNFC = true;
        tela->chkLoteValidade->setChecked(true);
        tela->listaDeItensNF = std::make_unique<TLista<TItemNF>>();
        auto novo = novoItem("10", 4, 2.5);
        // Number 3 for the first item in the list, so a lookup by position instead of by item
        // number would show up.
        novo->_numeroItem = 3;
        // The list takes ownership; item only points into it and is valid until the screen is
        // destroyed.
        item = tela->listaDeItensNF->Add(std::move(novo));
    }
    // The nature reader is global and would otherwise carry over into the next test. The screen is
    // destroyed before the base fixture is torn down.
    void TearDown() override {
        definirLeitorNaturezaOperacao(nullptr);
        tela.reset();
        Principal = nullptr;
        LotesEmBanco::TearDown();
    }

    // Opens the form for item 3 as the item entry does and runs `passos`
    // inside it; the test fails (and the form is closed) if it stays open.
    void dirigir(const std::function<void(TFrmSelecionarLote&)>& passos) {
        bool rodou = false;
        bool ficouAberto = false;
        QTimer::singleShot(0, [&] {
            // The steps may close the form and lead to its destruction; the QPointer then turns
            // null, which the check after them relies on.
            QPointer<TFrmSelecionarLote> f = qobject_cast<TFrmSelecionarLote*>(QApplication::activeModalWidget());
            if (!f) return;
            rodou = true;
            f->activateWindow();
            // Focus changes depend on the window being active, so the keys wait for that.
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            passos(*f);
            // An ASSERT that fails inside passos only leaves that function, with the form still
            // open. Without closing it here the call below would not return and the run would
            // hang.
            if (f && f->isVisible()) {
                ficouAberto = true;
                f->done(QDialog::Rejected);
            }
        });
        tela->subirTelaLoteValidade(QStringLiteral("10"), QStringLiteral("DIPIRONA 500MG"), QStringLiteral("CX"),
                                    QStringLiteral("4,000"), QStringLiteral("2,50"), QStringLiteral("3"));
        EXPECT_TRUE(rodou) << "o formulário não abriu";
        EXPECT_FALSE(ficouAberto) << "o formulário não fechou";
    }

    // Picks by batch number alone, since the balance in the text changes as batches are taken. The
    // " |" after it keeps a longer number with the same beginning from matching.
    static void escolher(TFrmSelecionarLote& f, const QString& lote) {
        for (int i = 0; i < f.cbxLote->count(); ++i)
            if (f.cbxLote->itemText(i).startsWith(lote + QStringLiteral(" |"))) f.cbxLote->setCurrentIndex(i);
    }
    // Selects the old text so the typing replaces it, and sends real keys so the field's filter
    // sees each character.
    static void digitarQuantidade(TFrmSelecionarLote& f, const QString& texto) {
        f.EdtQtdLote->setFocus();
        f.EdtQtdLote->selectAll();
        QTest::keyClicks(f.EdtQtdLote, texto);
    }

    std::unique_ptr<TPrincipal> tela;
    TItemNF* item = nullptr;
};

TEST_P(FormularioDeLote, TeclasEscolhemOLoteEConfirmam) {
    // The same question the item entry asks before opening the form.
    ASSERT_TRUE(tela->existeLoteParaEsteProduto(QStringLiteral("10"), 3));
    dirigir([&](TFrmSelecionarLote& f) {
        EXPECT_EQ(f.windowTitle(), u("Seleção de lote(s) do produto"));
        EXPECT_EQ(f.edtNumeroItem->text(), QStringLiteral("3"));
        EXPECT_EQ(f.edtQuantidadeItem->text(), QStringLiteral("4,000"));
        EXPECT_EQ(f.edtPrecoTotalItem->text(), QStringLiteral("10,00"));
        // The quantity to take is offered already filled with what the item lacks.
        EXPECT_EQ(f.EdtQtdLote->text(), QStringLiteral("4,000"));
        EXPECT_EQ(f.Edtdiferenca->text(), QStringLiteral("4,000"));
        EXPECT_EQ(f.Label10->text(), QStringLiteral("Falta digitar"));
        EXPECT_TRUE(f.ckbValidarQuantidade->isChecked());
        ASSERT_EQ(f.cbxLote->count(), 4);
        // No batch is chosen in advance; the user has to pick one.
        EXPECT_EQ(f.cbxLote->currentIndex(), -1);
        EXPECT_EQ(f.SgLoteValidade->item(0, 2)->text(), u("Fabricação"));

        // Esc does not close the form.
        QTest::keyClick(f.EdtQtdLote, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());

        escolher(f, QStringLiteral("L-A"));
        digitarQuantidade(f, QStringLiteral("2x,5"));   // the letter is filtered out
        EXPECT_EQ(f.EdtQtdLote->text(), QStringLiteral("2,5"));
        // F5 adds the chosen batch. The grid then has three rows: headings, the batch and the free
        // row.
        QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
        EXPECT_EQ(f.SgLoteValidade->rowCount(), 3);
        EXPECT_EQ(f.SgLoteValidade->item(1, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(f.SgLoteValidade->item(1, 1)->text(), QStringLiteral("L-A"));
        EXPECT_EQ(f.SgLoteValidade->item(1, 4)->text(), QStringLiteral("2,5"));
        EXPECT_EQ(f.Edtdiferenca->text(), QStringLiteral("1,500"));
        EXPECT_EQ(f.Label10->text(), QStringLiteral("Falta digitar"));
        // 60 - 2,5 = 57,50. L-A is entry 1 because L'SEM, without dates, comes first.
        EXPECT_EQ(f.cbxLote->itemText(1), QStringLiteral("L-A | 10/01/2024 | 10/07/2030 | 57,50"));
        // The choice and the quantity are cleared after adding, so the F2 below confirms what is
        // in the grid and does not try to add the batch again.
        EXPECT_EQ(f.cbxLote->currentIndex(), -1);
        EXPECT_EQ(f.EdtQtdLote->text(), QStringLiteral("0,00"));

        // F2 with less than the item: the question, No keeps the form open.
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
        QTest::keyClick(f.cbxLote, Qt::Key_F2);
        EXPECT_TRUE(f.isVisible());
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        QTest::keyClick(f.cbxLote, Qt::Key_F2);
    });
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    EXPECT_EQ(item->_listaDeLoteValidade[0]->_nLote, QStringLiteral("L-A"));
    EXPECT_DOUBLE_EQ(item->_listaDeLoteValidade[0]->_qLote, 2.5);
    EXPECT_EQ(item->_listaDeLoteValidade[0]->_vPMC, Currency::deDouble(2.5));
    EXPECT_EQ(item->_listaDeLoteValidade[0]->_dVal, data(10, 7, 2030));
}

TEST_P(FormularioDeLote, F3ExcluiPeloNumeroDaLinha) {
    dirigir([&](TFrmSelecionarLote& f) {
        escolher(f, QStringLiteral("L-B"));
        digitarQuantidade(f, QStringLiteral("4"));
        QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
        ASSERT_EQ(f.Label10->text(), QStringLiteral("Quantidades ok"));

        QString pedido;
        // Answers the row number prompt with 1, the first row below the headings.
        roteiro.roteiro().responderTexto = [&](const QString& titulo, const QString& rotulo, QString& valor) {
            pedido = titulo + QStringLiteral(" / ") + rotulo;
            valor = QStringLiteral("1");
            return true;
        };
        QTest::keyClick(f.cbxLote, Qt::Key_F3);
        EXPECT_EQ(pedido, u("Cancelamento de item / Digite o número do item a ser cancelado"));
        EXPECT_EQ(f.SgLoteValidade->item(1, 4)->text(), u("Excluído"));
        EXPECT_EQ(f.Edtdiferenca->text(), QStringLiteral("4,000"));
        // The 4 taken from 12,5 comes back in full.
        EXPECT_EQ(f.cbxLote->itemText(2), QStringLiteral("L-B | 05/02/2024 | 10/08/2030 | 12,50"));
        EXPECT_TRUE(item->_listaDeLoteValidade.isEmpty());

        // A text that is not a row number is told and asked again; given up,
        // it changes nothing ("1a" is not row 1).
        for (const char* digitado : {"um", "1a", "-1", "0", "1,0", "123456789012345678901234567890"}) {
            SCOPED_TRACE(digitado);
            // Emptied per text, so the count of one message below belongs to this text alone.
            roteiro.roteiro().mostradas.clear();
            int perguntas = 0;
            roteiro.roteiro().responderTexto = [&](const QString&, const QString&, QString& valor) {
                // The first prompt gets the wrong text and the second is cancelled, so exactly two
                // prompts show that it asked again and then gave up.
                if (++perguntas > 1) return false;
                valor = QString::fromUtf8(digitado);
                return true;
            };
            QTest::keyClick(f.cbxLote, Qt::Key_F3);
            EXPECT_EQ(perguntas, 2);
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(QStringLiteral("«") + QString::fromUtf8(digitado) +
                                                                 u("» não é um número de item: ")))
                << roteiro.mostradas()[0].texto.toStdString();
            EXPECT_EQ(f.SgLoteValidade->rowCount(), 3);
            EXPECT_EQ(f.SgLoteValidade->item(1, 4)->text(), u("Excluído"));
        }
        roteiro.roteiro().mostradas.clear();
        // Replaces the responder from the loop, which refers to variables that no longer exist
        // here.
        roteiro.roteiro().responderTexto = [](const QString&, const QString&, QString&) { return false; };

        escolher(f, QStringLiteral("L-A"));
        digitarQuantidade(f, QStringLiteral("4"));
        QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
        // The removed L-B still holds row 1, so L-A becomes number 2. With 4 of 4 covered, F2
        // closes without a question.
        EXPECT_EQ(f.SgLoteValidade->item(2, 0)->text(), QStringLiteral("2"));
        QTest::keyClick(f.cbxLote, Qt::Key_F2);
    });
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    EXPECT_EQ(item->_listaDeLoteValidade[0]->_nLote, QStringLiteral("L-A"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(FormularioDeLote, NaturezaDeEntradaNaoValidaAQuantidade) {
    // Set before the form opens, because the nature decides whether the check starts ticked. It
    // does so here even with the screen's isNFC on.
    definirLeitorNaturezaOperacao([] { return QStringLiteral("Nota de Entrada"); });
    dirigir([&](TFrmSelecionarLote& f) {
        EXPECT_FALSE(f.ckbValidarQuantidade->isChecked());
        escolher(f, QStringLiteral("L'SEM"));   // balance 2
        digitarQuantidade(f, QStringLiteral("4"));
        QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
        // 2 - 4 = -2,00 is accepted without a message, and the missing dates leave their fields
        // empty in the text.
        EXPECT_EQ(f.cbxLote->itemText(0), QStringLiteral("L'SEM |  |  | -2,00"));
        QTest::keyClick(f.cbxLote, Qt::Key_F2);
    });
    EXPECT_TRUE(roteiro.mostradas().empty());
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    EXPECT_TRUE(item->_listaDeLoteValidade[0]->_dFab.isNull());
}

TEST_P(FormularioDeLote, ProdutoSemLotesNaListaFechaAoConfirmar) {
    // Takes away the batches SetUp inserted, so the form opens with an empty list and F2 closes it
    // without attaching anything.
    executar(QStringLiteral("delete from IteLote where cdProduto = 10"));
    dirigir([&](TFrmSelecionarLote& f) {
        EXPECT_EQ(f.cbxLote->count(), 0);
        QTest::keyClick(f.EdtQtdLote, Qt::Key_F2);
    });
    EXPECT_TRUE(item->_listaDeLoteValidade.isEmpty());
}

TEST_P(FormularioDeLote, NaAbaNFeNadaAbre) {
    tela->pgcNFC->setCurrentIndex(1);
    bool abriu = false;
    // If a window did open, this closes it so the call below can return and the test fails instead
    // of hanging.
    QTimer::singleShot(0, [&] {
        if (auto* f = QApplication::activeModalWidget()) {
            abriu = true;
            f->close();
        }
    });
    tela->subirTelaLoteValidade(QStringLiteral("10"), QStringLiteral("X"), QStringLiteral("UN"), QStringLiteral("1"),
                                QStringLiteral("1"), QStringLiteral("3"));
    // With no modal window there was no event loop to fire the timer; running it now also ensures
    // it finishes while abriu still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(abriu);
}

TEST_P(FormularioDeLote, OperacoesDaTelaPrincipal) {
    EXPECT_TRUE(tela->existeLoteParaEsteProduto(QStringLiteral("10"), 3));
    EXPECT_FALSE(tela->existeLoteParaEsteProduto(QStringLiteral("10"), 4));   // no such item
    EXPECT_FALSE(tela->existeLoteParaEsteProduto(QStringLiteral("11"), 3));
    // Leaves the sale tab so the nature counts, and a service note asks for no batch even though
    // the product and tick qualify.
    tela->isNFC = false;
    definirLeitorNaturezaOperacao([] { return QStringLiteral("Nota de Serviços"); });
    EXPECT_FALSE(tela->existeLoteParaEsteProduto(QStringLiteral("10"), 3));
    // Back to the case that gave true above, so the unticked box is the one reason for the next
    // false.
    tela->isNFC = true;
    tela->chkLoteValidade->setChecked(false);
    EXPECT_FALSE(tela->existeLoteParaEsteProduto(QStringLiteral("10"), 3));

    // A batch given by number is attached even with the box unticked, and the result is false here
    // as well.
    EXPECT_FALSE(tela->adicionarLoteInformado(3, QStringLiteral("L-B")));
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 1);
    EXPECT_EQ(item->_listaDeLoteValidade[0]->_nLote, QStringLiteral("L-B"));
    // No item has number 9; the call returns false and finds nothing to change.
    EXPECT_FALSE(tela->adicionarLoteInformado(9, QStringLiteral("L-A")));
}

// The form's tests need their own instantiation, although their fixture derives from the one
// already instantiated.
INSTANCIAR_EM_CADA_BANCO(FormularioDeLote);

} // namespace

} // namespace arquivo_LoteValidadeTest
