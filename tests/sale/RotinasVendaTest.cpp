/*
 * Exercises the sale's helper routines against a real test database: the next launch number, a
 * customer's due days, whether a launch skips receivables, the operation type and the numbers of
 * loaded launches. Tests that need a database prepare its rows with direct SQL, call a routine and
 * compare the result, reading the counters back where they must stay unchanged. They are
 * parameterised by database engine, while the pure rules run as plain tests over tables of cases.
 * The last fixture repeats the main paths through the sale screen, whose methods work on the
 * screen's own lists and fields.
 */
#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "sale/store/RotinasVenda.h"
#include "payment/ClassesPagamento.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/ModuloDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RotinasVendaTest {


namespace {

void executar(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.execSQL();
}

// The column name is spliced into the SQL because an identifier cannot be bound as a parameter, so
// pass only fixed column names. The value comes from the first row, so Sequencial must still have
// its row when this is called.
qint64 contador(db::Conexao& c, const char* coluna) {
    db::Query q(c);
    q.setSQL(QStringLiteral("select %1 from Sequencial").arg(QString::fromLatin1(coluna)));
    q.open();
    return q.campo(0).asLargeInt();
}

// Builds a list that owns its pre-sales, in the order given. The text is stored exactly as passed,
// trailing blanks included, which the trimming checks further down depend on.
std::unique_ptr<TLista<TPrevenda>> prevendas(std::initializer_list<const char*> numeros) {
    auto lista = std::make_unique<TLista<TPrevenda>>();
    for (const char* n : numeros) {
        auto p = TPrevenda::Novo();
        p->_numero = QString::fromUtf8(n);
        lista->Add(std::move(p));
    }
    return lista;
}

} // namespace

// --- launch number ------------------------------------------------------------------------

class NumeroNotaFiscal : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The two counters differ so that a mix-up shows: 122 must give "000123" and 7 must give
        // "008".
        executar(conexao(), QStringLiteral("update Sequencial set nrPedidos = 122, nrNotaD1 = 7"));
    }
};

// Asking twice must give the same number, since the routine returns counter plus one and leaves
// the counter alone. The third argument asks for the panel sequence as well, which stays empty
// otherwise.
TEST_P(NumeroNotaFiscal, OutsideTheStoreItOnlyReads) {
    const TNumeroNotaFiscal n = getNumeroNotaFiscal(conexao(), nullptr, false, false);
    EXPECT_EQ(n.numero, QStringLiteral("000123"));
    EXPECT_TRUE(n.sequenciaPainel.isEmpty());
    EXPECT_EQ(getNumeroNotaFiscal(conexao(), nullptr, false, false).numero, QStringLiteral("000123"));

    const TNumeroNotaFiscal painel = getNumeroNotaFiscal(conexao(), nullptr, true, false);
    EXPECT_EQ(painel.numero, QStringLiteral("000123"));
    EXPECT_EQ(painel.sequenciaPainel, QStringLiteral("008"));
    EXPECT_EQ(contador(conexao(), "nrPedidos"), 122);
    EXPECT_EQ(contador(conexao(), "nrNotaD1"), 7);
}

// NULL counts as zero, so the next values are 1, padded to six digits for the number and to three
// for the panel sequence.
TEST_P(NumeroNotaFiscal, EmptyCountersStartAtOne) {
    executar(conexao(), QStringLiteral("update Sequencial set nrPedidos = NULL, nrNotaD1 = NULL"));
    const TNumeroNotaFiscal n = getNumeroNotaFiscal(conexao(), nullptr, true, false);
    EXPECT_EQ(n.numero, QStringLiteral("000001"));
    EXPECT_EQ(n.sequenciaPainel, QStringLiteral("001"));
}

TEST_P(NumeroNotaFiscal, LoadedPreSalesGiveTheFirstNumberWithoutReadingTheCounters) {
    // With the row gone, a number read from the counters would come back empty, so "004567" can
    // only have come from the list.
    executar(conexao(), QStringLiteral("delete from Sequencial"));
    const auto lista = prevendas({"004567", "004568"});
    for (bool bloquear : {false, true}) {
        const TNumeroNotaFiscal n = getNumeroNotaFiscal(conexao(), lista.get(), true, bloquear);
        EXPECT_EQ(n.numero, QStringLiteral("004567"));
        EXPECT_TRUE(n.sequenciaPainel.isEmpty());
    }
    // An empty list counts as none loaded.
    const auto vazia = prevendas({});
    // The empty list falls through to the counters, whose row was deleted above, hence the empty
    // number.
    EXPECT_TRUE(getNumeroNotaFiscal(conexao(), vazia.get(), false, false).numero.isEmpty());
}

TEST_P(NumeroNotaFiscal, AFailedReadIsEmptyOutsideButStopsTheStore) {
    executar(conexao(), QStringLiteral("delete from Sequencial"));
    const TNumeroNotaFiscal fora = getNumeroNotaFiscal(conexao(), nullptr, true, false);
    EXPECT_TRUE(fora.numero.isEmpty());
    EXPECT_TRUE(fora.sequenciaPainel.isEmpty());

    db::Transacao transacao(conexao());
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE does
    // not throw, so the handler cannot swallow it.
    try {
        getNumeroNotaFiscal(conexao(), nullptr, false, true);
        ADD_FAILURE() << "the store must not go on without a number";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A tabela Sequencial não tem o registro do contador."));
    }
}

TEST_P(NumeroNotaFiscal, InsideTheStoreTheReadAdvancesNothingEither) {
    {
        db::Transacao transacao(conexao());
        EXPECT_EQ(getNumeroNotaFiscal(conexao(), nullptr, true, true).numero, QStringLiteral("000123"));
        EXPECT_EQ(getNumeroNotaFiscal(conexao(), nullptr, true, true).sequenciaPainel, QStringLiteral("008"));
        // Confirmed on purpose: an advance made inside the transaction has to be committed for the
        // checks below to be sure of seeing it.
        transacao.confirmar();
    }
    EXPECT_EQ(contador(conexao(), "nrPedidos"), 122);
    EXPECT_EQ(contador(conexao(), "nrNotaD1"), 7);
}

// A second till asks for the counter row without waiting (NOWAIT): refused
// while the store holds it, granted when only a plain read was made. The
// SQLite store holds the whole database from BEGIN IMMEDIATE on, so there is
// no row lock to see.
TEST_P(NumeroNotaFiscal, TheStoresReadHoldsTheCounterUntilItsEnd) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "row locks are PostgreSQL's";
    // The second till needs its own connection, because a transaction is never refused a row lock
    // that it holds itself.
    auto outraCaixa = banco().novaConexao();
    auto outraCaixaTentaBloquear = [&] {
        db::Query q(*outraCaixa);
        q.setSQL(QStringLiteral("select nrPedidos from Sequencial for update nowait"));
        q.open();
    };
    {
        // The block ends this transaction, and with it the row lock, before the next one starts.
        // If the lock lived on, the second attempt below would be refused as well.
        db::Transacao transacao(conexao());
        EXPECT_EQ(getNumeroNotaFiscal(conexao(), nullptr, false, true).numero, QStringLiteral("000123"));
        EXPECT_THROW(outraCaixaTentaBloquear(), db::ErroBanco);
    }
    {
        // A plain read inside some other transaction takes no lock.
        db::Transacao transacao(conexao());
        EXPECT_EQ(getNumeroNotaFiscal(conexao(), nullptr, false, false).numero, QStringLiteral("000123"));
        EXPECT_NO_THROW(outraCaixaTentaBloquear());
    }
}

// TEST_P bodies run only for the parameters their suite is instantiated with, so a new fixture
// needs a line like this too.
INSTANCIAR_EM_CADA_BANCO(NumeroNotaFiscal);

// --- due days ---------------------------------------------------------------------------

class VencimentoCliente : public TesteEmBanco {};

// The restore of a pending sale reads the kind through PegaVencimento and the
// crediário through getTipoVencimento: one rule, so NULL, '', blanks and a
// lower-case 'i ' (the back-office program may leave any of them) are "I"
// for both, as is a customer without a row.
TEST_P(VencimentoCliente, ReadsTheCustomersDueDaysAndItsKindAsTheCrediarioDoes) {
    // One row serves as both input and expectation. The days are what is stored and what must be
    // read back, with 0 stored as NULL; coluna is the raw text and tipo the single character
    // expected from it, so " 4" becomes "4" and "Publico" becomes "P".
    struct Caso {
        int cdPessoa;
        const char* coluna;   // nullptr: NULL
        int dias;
        int dias2;
        const char* tipo;
    };
    const Caso casos[] = {
        {40, "Publico", 10, 25, "P"},
        {41, nullptr, 0, 0, "I"},   // empty settings
        {42, "", 0, 0, "I"},
        {43, "   ", 0, 0, "I"},
        {44, "i ", 0, 0, "I"},
        {45, "2", 10, 0, "2"},
        {46, " 4", 5, 20, "4"},
        {99, nullptr, 0, 0, "I"},   // no customer row
    };
    for (const Caso& c : casos) {
        // Customer 99 must stay without a row, to cover the missing customer in the second loop.
        if (c.cdPessoa == 99) continue;
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Cliente (cdPessoa, nrDiaVenc, nrDiaVenc2, dsPublicoPrivado) "
                                "values (:C, :D1, :D2, :T)"));
        q.param(QStringLiteral("C"), c.cdPessoa);
        if (c.dias) q.param(QStringLiteral("D1"), c.dias); else q.paramNulo(QStringLiteral("D1"));
        if (c.dias2) q.param(QStringLiteral("D2"), c.dias2); else q.paramNulo(QStringLiteral("D2"));
        if (c.coluna) q.param(QStringLiteral("T"), QString::fromUtf8(c.coluna));
        else q.paramNulo(QStringLiteral("T"));
        q.execSQL();
    }
    TPagamentoEmCrediario crediario(&conexao());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cdPessoa);
        const TVencimentoCliente v = PegaVencimento(conexao(), c.cdPessoa);
        EXPECT_EQ(v.nrDiaVenc, c.dias);
        EXPECT_EQ(v.nrDiaVenc2, c.dias2);
        EXPECT_EQ(v.tipoVencimento, QString::fromUtf8(c.tipo));
        int d1 = -1, d2 = -1;
        // Only the first character is compared, as PegaVencimento keeps just that one. The days
        // returned through d1 and d2 are not checked here.
        EXPECT_EQ(v.tipoVencimento, crediario.getTipoVencimento(c.cdPessoa, d1, d2).left(1));
    }
}

INSTANCIAR_EM_CADA_BANCO(VencimentoCliente);

// --- receivables and operation type -------------------------------------------------------

TEST(RotinasVenda, LaunchWithoutReceivables) {
    struct Caso {
        const char* nome;
        TSituacaoFinanceiro s;
        bool esperado;
    };
    // True means no receivables. Off the NF-e tab, having orders decides it; on the tab, a missing
    // recipient form gives true. With the form, the cases expect false only for launch types 2 and
    // 6 with gerarFinanceiro set. Members not named keep the struct's defaults.
    const Caso casos[] = {
        {"aba de venda sem pedidos", {.abaNFe = false}, false},
        {"aba de venda com pedidos", {.abaNFe = false, .temPedidos = true}, true},
        {"NF-e sem formulário do destinatário", {.abaNFe = true}, true},
        {"F5 Cupom Fiscal", {.abaNFe = true, .formularioDestinatario = true, .tipoLancamento = 0, .gerarFinanceiro = true}, true},
        {"F6 Pedido (Produtos)", {.abaNFe = true, .formularioDestinatario = true, .tipoLancamento = 1, .gerarFinanceiro = true}, true},
        {"F8 Pedido (Serviços)", {.abaNFe = true, .formularioDestinatario = true, .tipoLancamento = 3, .gerarFinanceiro = true}, true},
        {"F7 sem Gerar Financeiro", {.abaNFe = true, .formularioDestinatario = true, .tipoLancamento = 2}, true},
        {"F7 com Gerar Financeiro", {.abaNFe = true, .formularioDestinatario = true, .tipoLancamento = 2, .gerarFinanceiro = true}, false},
        {"F12 com Gerar Financeiro", {.abaNFe = true, .formularioDestinatario = true, .tipoLancamento = 6, .gerarFinanceiro = true}, false},
    };
    for (const Caso& c : casos) EXPECT_EQ(lancamentoSemFinanceiro(c.s), c.esperado) << c.nome;
}

// The flags are tried before the code: with both the second and third set, the order wins over the
// coupon, and the first gives "03 - venda" even with code 1. Without flags the code picks the
// text, its prefix being code plus 3: 0 gives 03, 1 gives 04 and 11 gives 14. Codes outside the
// range, such as 12 and -1, give an empty text.
TEST(RotinasVenda, OperationType) {
    EXPECT_EQ(getTipoOperacao(false, true, true, 1), QStringLiteral("01 - emissao com pedido"));
    EXPECT_EQ(getTipoOperacao(false, false, true, 1), QStringLiteral("02 - emissao com cupom"));
    EXPECT_EQ(getTipoOperacao(true, false, false, 1), QStringLiteral("03 - venda"));
    EXPECT_EQ(getTipoOperacao(false, false, false, 0), QStringLiteral("03 - venda"));
    EXPECT_EQ(getTipoOperacao(false, false, false, 1), QStringLiteral("04 - devolução de cliente"));
    EXPECT_EQ(getTipoOperacao(false, false, false, 11), QStringLiteral("14 - nota de ajuste"));
    EXPECT_TRUE(getTipoOperacao(false, false, false, 12).isEmpty());
    EXPECT_TRUE(getTipoOperacao(false, false, false, -1).isEmpty());
}

// Trailing blanks are cut, but the apostrophe in O'11 stays single and unescaped, because the
// values are meant to be bound rather than pasted into SQL. The kind selects the list: "pedido"
// and "os" read the orders, "prevenda" and "prevendaOS" the pre-sales. An unknown kind or a null
// list gives an empty result.
TEST(RotinasVenda, NumbersOfTheLoadedLaunchesComeUnquotedForBinding) {
    auto pedidos = std::make_unique<TLista<TPedido>>();
    for (const char* n : {"000010  ", "O'11"}) {
        auto p = TPedido::Novo();
        p->_numero = QString::fromUtf8(n);
        pedidos->Add(std::move(p));
    }
    const auto lista = prevendas({"000200", "000201 "});
    EXPECT_EQ(retornarListaDeNumeros(QStringLiteral("pedido"), pedidos.get(), lista.get()),
              QStringList({QStringLiteral("000010"), QStringLiteral("O'11")}));
    EXPECT_EQ(retornarListaDeNumeros(QStringLiteral("os"), pedidos.get(), lista.get()).size(), 2);
    EXPECT_EQ(retornarListaDeNumeros(QStringLiteral("prevenda"), pedidos.get(), lista.get()),
              QStringList({QStringLiteral("000200"), QStringLiteral("000201")}));
    EXPECT_EQ(retornarListaDeNumeros(QStringLiteral("prevendaOS"), pedidos.get(), lista.get()).join(u','),
              QStringLiteral("000200,000201"));
    EXPECT_TRUE(retornarListaDeNumeros(QStringLiteral("cupom"), pedidos.get(), lista.get()).isEmpty());
    EXPECT_TRUE(retornarListaDeNumeros(QStringLiteral("pedido"), nullptr, lista.get()).isEmpty());
}

// --- through the sale screen ------------------------------------------------------------

class RotinasNaTela : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The screen is created only once the base has set up the module, and is released in the
        // opposite order.
        tela = std::make_unique<TPrincipal>();
        executar(QStringLiteral("update Sequencial set nrPedidos = 41"));
    }
    void TearDown() override {
        // Must come before the base TearDown, so that the screen is destroyed while the module
        // still exists. After a skipped SetUp the pointer is empty and the reset does nothing.
        tela.reset();
        TesteEmModulo::TearDown();
    }
    std::unique_ptr<TPrincipal> tela;
};

TEST_P(RotinasNaTela, NumberDueDaysAndLoadedNumbers) {
    EXPECT_EQ(tela->getNumeroNotaFiscal(), QStringLiteral("000042"));
    {
        db::Transacao transacao(modulo().conexao());
        db::Query qry(modulo().conexao());
        EXPECT_EQ(tela->getNumeroNotaFiscal(qry), QStringLiteral("000042"));
    }
    // The screen takes ownership of the list, and from here its number comes from the first
    // pre-sale instead of the counter. The number keeps its trailing blank, while
    // retornarListaDeNumeros trims the same value to "000777".
    tela->listaDePrevendas = prevendas({"000777 "});
    EXPECT_EQ(tela->getNumeroNotaFiscal(), QStringLiteral("000777 "));
    EXPECT_EQ(tela->retornarListaDeNumeros(QStringLiteral("prevenda")), QStringList{QStringLiteral("000777")});
    EXPECT_TRUE(tela->retornarListaDeNumeros(QStringLiteral("pedido")).isEmpty());

    executar(QStringLiteral("insert into Cliente (cdPessoa, nrDiaVenc, nrDiaVenc2, dsPublicoPrivado) "
                            "values (40, 5, 20, 'Privado')"));
    // On the screen the result goes into its fields instead of being returned: days 5 and 20, and
    // "Privado" cut to "P".
    tela->PegaVencimento(40);
    EXPECT_EQ(tela->vNrDias, 5);
    EXPECT_EQ(tela->vnrdias2, 20);
    EXPECT_EQ(tela->vTpVencimento.texto(), QStringLiteral("P"));
}

INSTANCIAR_EM_CADA_BANCO(RotinasNaTela);

} // namespace arquivo_RotinasVendaTest
