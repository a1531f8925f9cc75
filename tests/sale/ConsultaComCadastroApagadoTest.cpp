// The search of pre-sales, orders and coupons when another program removed a
// row the launch points at, on both engines: a launch of a person whose row
// is gone stays listed (its customer's name empty), and an item whose product
// row is gone stays among the highlighted launch's items, named as such, so
// the items shown add up to what the launch says and the operator sees why
// the load refuses it.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "sale/dialogs/FrmConsultaListas.h"
#include "sale/dialogs/FrmConsultaPrevenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

#include <vector>

namespace arquivo_ConsultaComCadastroApagadoTest {

// --- the lists -----------------------------------------------------------------------------

class ListaComPessoaApagada : public TesteEmModulo {
protected:
    // Both tests in this file's fixtures ask for the same database options, so the inserts below
    // find the same starting rows on either engine.
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    // Person 30 (ZECA) with pre-sale 401, order P40 and coupon E40 of today,
    // then the person's row removed by another program.
    void SetUp() override {
        TesteEmModulo::SetUp();
        // GTEST_SKIP and the fatal assertions only leave the function they are in, so a skip or
        // failure in the base SetUp() comes back here. Without this return the inserts would run
        // against a database that may not be ready.
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                                "(30, 'ZECA', 'F', 'C', 'S')"));
        // The person to be removed is in cdCliente here, while cdPessoa holds 4, which keeps its
        // row. In Lancto further down, 30 goes in cdPessoa instead, so the lists have to survive
        // the missing row through two different columns.
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dtEmissao, vlValor, "
                                "dsFormatacao, dsImpresso, dsEmUso, nrObjeto, dsvendaweb, dsReferencia) values "
                                "(401, 4, 30, :d, 10, '0', 'N', 'N', 0, 1, 'W4')"),
                 {{"d", QDateTime(hoje, QTime(10, 30))}});
        // One item of 4 x 2.5 gives the 10 stored in the pre-sale's vlValor.
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, dsSituacao) values (401, 1, 2, 4, 2.5, 2.5, 'A')"));
        // The two launches differ only in number, status and model: F with 55 for the order, E
        // with 65 for the coupon.
        for (const auto& [numero, status, modelo] : {std::tuple{"P40", "F", "55"}, std::tuple{"E40", "E", "65"}})
            executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, "
                                    "vlAcrescimo, vlDesconto, dsModelo) values (:n, :s, 30, :d, 10, 0, 0, :m)"),
                     {{"n", QString::fromLatin1(numero)}, {"s", QString::fromLatin1(status)},
                      {"d", QDateTime(hoje, QTime(11, 0))}, {"m", QString::fromLatin1(modelo)}});
        // This has to come last: the launches are written while person 30 exists, and only then
        // are they left pointing at nothing.
        executar(QStringLiteral("delete from Pessoa where cdPessoa = 30"));
    }

    // Read once when the fixture is built, so the inserted dates and the filters agree even if
    // midnight passes during the test.
    const QDate hoje = QDate::currentDate();
};

TEST_P(ListaComPessoaApagada, LancamentoDaPessoaApagadaFicaNaListaSemNome) {
    using T = TTipoConsulta;
    // Sets the fields every case needs and leaves the others at their defaults; the two cases that
    // need porNumero or codigoDestinatario set them afterwards.
    const auto filtro = [this](T tipo, int listar, const QString& texto = {}) {
        TFiltroConsulta f;
        f.tipo = tipo;
        f.periodo = 0;
        f.data = hoje;
        f.listar = listar;
        f.texto = texto;
        return f;
    };
    struct Caso {
        const char* nome;
        TFiltroConsulta filtro;
        QString numero;
    };
    // Each case names the one launch it must find. P40 is expected both among the orders and in
    // the O.S. list, and the typed "P4" is only the start of "P40", so a partial number has to
    // match as well.
    std::vector<Caso> casos{
        {"pré-vendas do dia pelo nome (nada digitado)", filtro(T::prevenda, 0), QStringLiteral("401")},
        {"todas as pré-vendas do dia", filtro(T::prevenda, 2), QStringLiteral("401")},
        {"pedidos do dia", filtro(T::pedido, 1), QStringLiteral("P40")},
        {"pedidos pelo número", filtro(T::pedido, 0, QStringLiteral("P4")), QStringLiteral("P40")},
        {"O.S. de lançamentos", filtro(T::os, 1), QStringLiteral("P40")},
        {"cupons do dia", filtro(T::cupom, 0), QStringLiteral("E40")},
        {"cupons do código da pessoa", filtro(T::cupom, 1, QStringLiteral("30")), QStringLiteral("E40")},
    };
    {
        // With porNumero on, the typed "40" is matched against the number and must find 401.
        Caso c{"pré-vendas pelo número", filtro(T::prevenda, 0, QStringLiteral("40")), QStringLiteral("401")};
        c.filtro.porNumero = true;
        casos.push_back(c);
    }
    {
        // The code 30 is the pre-sale's cdCliente, not its cdPessoa, and the filter must work
        // although no person has that code any more.
        Caso c{"pré-vendas do destinatário", filtro(T::prevenda, 0), QStringLiteral("401")};
        c.filtro.codigoDestinatario = QStringLiteral("30");
        casos.push_back(c);
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList numeros;
        // Starts with a text no row would carry: a launch that is not listed then fails the name
        // check too, instead of passing because an unset string is also empty.
        QString cliente = QStringLiteral("(não listado)");
        QString codigo;
        // Runs the list straight on the connection, with no form. The loop does not stop at the
        // match, so that the failure message can show every number listed.
        for (const TLinhaConsulta& l : executarLista(modulo().conexao(), c.filtro)) {
            numeros << l.lancamento.trimmed();
            if (l.lancamento.trimmed() == c.numero) {
                cliente = l.cliente;
                codigo = l.codigo.trimmed();
            }
        }
        EXPECT_TRUE(numeros.contains(c.numero)) << numeros.join(QLatin1Char(',')).toStdString();
        // Qt compares a null and an empty string as equal, so either one counts as no name.
        EXPECT_EQ(cliente, QString());
        // With the person's row gone, the code can only come from the launch itself, which is what
        // lets the operator tell whose it was.
        EXPECT_EQ(codigo, QStringLiteral("30"));
    }
}

INSTANCIAR_EM_CADA_BANCO(ListaComPessoaApagada);

// --- the items of the highlighted launch -----------------------------------------------------

class ConsultaNaTelaComCadastroApagado : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A fatal failure here keeps the test body from running, but GoogleTest still calls
        // TearDown().
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    }

    // The screen is closed before the base takes down the module it works on. This also runs after
    // a skipped or failed SetUp(), so fechar() must accept a screen that was never opened.
    void TearDown() override {
        fechar();
        TesteEmModulo::TearDown();
    }

    // The three lists run in parallel: the same index in each is the same row of the items grid.
    struct Mostrado {
        QStringList codigos;
        QStringList descricoes;
        QStringList valores;
        QString bruto;
    };

    // The form of `tipo` with `numero` highlighted: its items as shown.
    Mostrado itensDe(TTipoConsulta tipo, const QString& numero) {
        Mostrado m;
        TConsulta_prevenca f(*tela);
        f.tipoConsulta = tipo;
        f.show();
        // ADD_FAILURE is used because the ASSERT macros cannot return from a function that yields
        // a value. The caller gets an empty Mostrado, so its own checks fail as well.
        if (!QTest::qWaitForWindowExposed(&f)) {
            ADD_FAILURE() << "o formulário não abriu";
            return m;
        }
        QStringList listados;
        for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento.trimmed();
        const auto r = listados.indexOf(numero);
        if (r < 0) {
            ADD_FAILURE() << numero.toStdString() << " não listado: " << listados.join(QLatin1Char(',')).toStdString();
            f.reject();
            return m;
        }
        // The position in linhas() is used as the grid row, which holds only while the grid shows
        // the launches in that same order. Selecting a row from code is not a mouse click, so the
        // click handler is called by hand to bring up the items.
        f.DBGrid1->selectRow(static_cast<int>(r));
        f.DBGrid1CellClick();
        for (int i = 0; i < f.SgDados->rowCount(); ++i) {
            // Rows without a cell or with a blank code are not items and are left out, so the
            // lists hold only what the operator sees as items.
            if (!f.SgDados->item(i, 0) || f.SgDados->item(i, 0)->text().trimmed().isEmpty()) continue;
            m.codigos << f.SgDados->item(i, 0)->text().trimmed();
            m.descricoes << f.SgDados->item(i, 1)->text();
            m.valores << f.SgDados->item(i, 3)->text();
        }
        m.bruto = f.LblValorBruto->text();
        f.reject();
        return m;
    }

    // Being a member, the folder outlives TearDown() and is removed only after the screen using it
    // has been closed.
    QTemporaryDir pasta;
};

// Pre-sale 1001 (10,00) and order P9 (10,00) of customer 2, each with the
// water (2) at 5,00 and product 999 at 5,00, whose row is gone: both items
// shown, 999 named as not registered, and the values add up to 10,00.
TEST_P(ConsultaNaTelaComCadastroApagado, ItemSemProdutoMostradoComOsOutros) {
    // Reuses a pre-sale already in the test database, dated today and neither printed nor in use;
    // its old items are deleted next so that only the two inserted below count.
    executar(QStringLiteral("update Orcamento set dtEmissao = :d, vlValor = 10, nrDesconto = 0, dsImpresso = 'N', "
                            "dsEmUso = 'N' where nrOrcamento = 1001"),
             {{"d", QDateTime(QDate::currentDate(), QTime(8, 0))}});
    executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = 1001"));
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                            "vlDesconto, dsModelo) values ('P9', 'F', 2, :d, 10, 0, 0, '55')"),
             {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    int k = 0;
    for (int produto : {2, 999}) {
        ++k;
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (1001, :k, :p, 1, 5, 5, "
                                "0, 0, 'A')"),
                 {{"k", k}, {"p", produto}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('P9', 2, 'F', :k, :p, 1, 5, 5, '5102')"),
                 {{"k", k}, {"p", produto}});
    }
    // Leaves 999 without a row whether or not it had one, since deleting no rows is not an error
    // in SQL.
    executar(QStringLiteral("delete from Produto where cdProduto = 999"));

    // An empty bruto means the gross value label is not checked for that case, as with the order.
    struct Caso {
        const char* nome;
        TTipoConsulta tipo;
        QString numero;
        QString bruto;
    } casos[] = {
        {"pré-venda", TTipoConsulta::prevenda, QStringLiteral("1001"), QStringLiteral("Valor Bruto: 10,00")},
        {"pedido", TTipoConsulta::pedido, QStringLiteral("P9"), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Mostrado m = itensDe(c.tipo, c.numero);
        EXPECT_EQ(m.codigos, (QStringList{QStringLiteral("2"), QStringLiteral("999")}));
        EXPECT_EQ(m.valores, (QStringList{QStringLiteral("5,00"), QStringLiteral("5,00")}));
        // value() gives an empty string when the index is out of range, so a missing item fails
        // the check instead of crashing the test.
        EXPECT_EQ(m.descricoes.value(1), QStringLiteral("(produto não cadastrado)"));
        EXPECT_FALSE(m.descricoes.value(0).isEmpty());
        if (!c.bruto.isEmpty()) { EXPECT_EQ(m.bruto, c.bruto); }
    }
}

// The pre-sale of a removed person, now listed, chosen on the sale tab with
// no customer identified yet (its seller kept): the load stops with the
// customer's code named, nothing is loaded and the in-use mark is given back.
TEST_P(ConsultaNaTelaComCadastroApagado, PrevendaDePessoaApagadaNaoCarrega) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                            "(30, 'ZECA', 'F', 'C', 'S')"));
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dtEmissao, vlValor, nrDesconto, "
                            "vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, nrObjeto) values "
                            "(401, 4, 30, :d, 10, 0, 0, '0', 'P', 'N', 'N', 1, 0)"),
             {{"d", QDateTime(QDate::currentDate(), QTime(8, 0))}});
    executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                            "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (401, 1, 2, 4, 2.5, 2.5, 0, "
                            "0, 'A')"));
    executar(QStringLiteral("delete from Pessoa where cdPessoa = 30"));
    // The count is copied before the keys are sent, so the message checked below is known to come
    // from this load and not from opening the screen.
    const auto antes = roteiro.mostradas().size();
    focarCodigo();
    QTest::keyClick(tela->edtCodigoC, Qt::Key_F5);
    QApplication::processEvents();
    QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("401"));
    QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
    QApplication::processEvents();
    const auto& mostradas = roteiro.mostradas();
    // Fatal on purpose: back() on an empty list would be undefined behaviour.
    ASSERT_GT(mostradas.size(), antes);
    EXPECT_EQ(mostradas.back().texto, QStringLiteral("O cliente 30 não tem o cadastro que a NFC-e pede (cliente com CPF ou "
                                                     "CNPJ) e não pode ser identificado. Complete o cadastro do cliente."));
    // A list that was never created counts as empty, so both ways of having loaded nothing are
    // accepted.
    EXPECT_EQ(tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0, 0);
    EXPECT_EQ(tela->listaDePrevendas ? tela->listaDePrevendas->Count() : 0, 0);
    // Read from the database rather than from the screen, since the mark is what other users of
    // the pre-sale would see. N is the value it was inserted with.
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select dsEmUso from Orcamento where nrOrcamento = 401"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dsEmUso")).asString().trimmed(), QStringLiteral("N"));
}

INSTANCIAR_EM_CADA_BANCO(ConsultaNaTelaComCadastroApagado);

} // namespace arquivo_ConsultaComCadastroApagadoTest
