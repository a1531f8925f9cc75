// The NF-e recipient form on the real sale screen, driven by keys, on both
// engines: F5 on the NF-e tab, F6 (orders), '*' to pick the company with a
// state registration, F3 to merge two finished orders with grouping, F2 ->
// one NF-e line per product and the recipient as a contributor; then F4
// leaves nothing of that note for the next one.

#include <gtest/gtest.h>

#include "customers/formCdPessoa.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/nfe/FrmListaPedidos.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/nfe/FrmReferenciamento.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTableView>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FormularioDestinatarioTelaTest {

namespace {

// Fixture that opens the real sale screen on the NF-e page and lets the tests drive it. Nearly
// every test arms a Vigia with a callback, then opens the recipient form; the callback works the
// form and has run by the time the opening call returns. What the form held is therefore copied to
// locals inside the callback and checked afterwards, when the form may be gone. The mirror test
// creates the form directly instead. Messages get their answers from `responder`, and those shown
// are read back through `roteiro`.
class FormularioDestinatarioTela : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true, {}}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        // An ASSERT or a skip inside the base SetUp leaves only that function, so the outcome has
        // to be tested here before a screen is opened on a database that may not be ready.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path());
        // The page and `isNFC` are set together. Tests that open a second note repeat the last two
        // of these steps after cancelling the first one.
        tela->pgcNFC->setTabVisible(1, true);
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
        tela->isNFC = false;
        // Default operator: Yes to a yes/no question, otherwise the message's own default button.
        // A test that needs a No replaces this and keeps the same fallback for all other messages.
        responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    }
    void TearDown() override {
        // Both forms are reached through globals and can have the sale screen as parent, so they
        // are released before the screen closes. googletest calls TearDown even when SetUp failed
        // or skipped, so these calls also run when no screen was opened.
        liberarFrmDestinatario();
        liberarFormReferenciamento();
        fechar();
        TesteEmModulo::TearDown();
    }

    // Writes a finished order ('F') for person 3, with one item of quantity 1 at 5,00 for each
    // product. The header value is a fixed 20 and does not follow the items: {2, 3} adds up to 10.
    // Take expected totals from the items, not from the header.
    void pedido(const QString& n, const QList<int>& produtos) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, cdComissao, dsModelo) values (:n, 'F', 3, :d, 20, 0, 0, 4, '55')"),
                 {{"n", n}, {"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        // Item numbers start at 1 because `k` is incremented before it is bound: {2, 3} gives item
        // 1 with product 2 and item 2 with product 3.
        int k = 0;
        for (int produto : produtos)
            executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                    "vlUnitario, vlUnitario_Bruto, dsCFOP) values (:n, 3, 'F', :k, :p, 1, 5, 5, '5102')"),
                     {{"n", n}, {"k", ++k}, {"p", produto}});
    }

    // Sends the key to whatever widget holds the focus, as a keyboard would, so a shortcut pressed
    // inside a field passes through that field first. The window itself gets it only when nothing
    // has the focus.
    static void teclar(QWidget* janela, Qt::Key k) {
        ativar(janela);
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela;
        QTest::keyClick(alvo, k);
    }

    QTemporaryDir pasta;
};

} // namespace

// Orders 7001 and 7002 carry the same two products, so grouping must give two lines instead of
// four. The person search and the order list open from within the recipient form, so all three
// callbacks are armed before F5 is pressed.
TEST_P(FormularioDestinatarioTela, PedidosAgrupadosDaEmpresaComIEERecomecoLimpo) {
    pedido(QStringLiteral("7001"), {2, 3});
    pedido(QStringLiteral("7002"), {2, 3});

    bool escolheu = false;
    bool listou = false;
    QStringList listados;
    // Answers the search opened by '*'. escolher() is called even if no row has code 3; `escolheu`
    // then stays false and the check after the form reports it.
    Vigia pessoa = Vigia::quandoAbrir<TfrmCdPessoa>([&](TfrmCdPessoa& p) {
        for (int i = 0; i < static_cast<int>(p.linhas().size()); ++i)
            if (p.linhas().at(static_cast<std::size_t>(i)).Codigo.trimmed() == QLatin1String("3")) {
                p.DBGrid1->setCurrentIndex(p.DBGrid1->model()->index(i, 0));
                escolheu = true;
            }
        p.escolher();
    });
    Vigia lista = Vigia::quandoAbrir<TFrmListaPedidos>([&](TFrmListaPedidos& l) {
        listou = true;
        // The numbers are copied before anything is added, because each add takes an order out of
        // pedidos().
        for (const PedidoCliente& p : l.pedidos()) listados << p.numero;
        l.chkAgrupar->setChecked(true);
        // Each click moves one order without a new selection in between. After two clicks the
        // source list is empty and the collected list keeps the order 7001, 7002.
        l.BtnAddClick();
        l.BtnAddClick();
        EXPECT_TRUE(l.pedidos().isEmpty());
        EXPECT_EQ(l.coletados(), (QStringList{"7001", "7002"}));
        QTest::mouseClick(l.BtnMdSair, Qt::LeftButton);
    });
    QStringList passos;
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        // Opened with the nature type; F6 takes orders.
        EXPECT_EQ(f.tipoLancamento(), 2);
        teclar(&f, Qt::Key_F6);
        EXPECT_EQ(f.tipoLancamento(), 1);
        EXPECT_TRUE(f.btnListarPedidos->isEnabled());
        EXPECT_EQ(f.btnSairC->text(), QStringLiteral("[F4] Cancelar"));
        f.EdtCdDestinatario->setFocus();
        // The key click returns only after the search has been answered, so the next lines can
        // already read the code, the registration and the state it filled in.
        QTest::keyClick(f.EdtCdDestinatario, '*');
        EXPECT_EQ(f.EdtCdDestinatario->text(), QStringLiteral("3"));
        EXPECT_EQ(f.EdtIERG->text(), QStringLiteral("86543210"));
        EXPECT_EQ(f.CbxEstado->text(), QStringLiteral("RJ"));
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
        // findText gives -1 for a missing seller, which would leave the combo with no choice. An
        // ASSERT in a lambda ends only the lambda, so F3 and F2 would not be pressed and the check
        // on `passos` would fail too.
        ASSERT_GE(f.CbxVendedor->currentIndex(), 0);
        teclar(&f, Qt::Key_F3);
        passos << QStringLiteral("F3");
        teclar(&f, Qt::Key_F2);
        passos << QStringLiteral("F2");
    });

    // The window is activated, the code field focused and pending events processed first, so F5
    // finds the focus where an operator would have it.
    ativar(tela.get());
    tela->EdtCodigo->setFocus();
    QApplication::processEvents();
    teclaEm(tela.get(), Qt::Key_F5);

    EXPECT_TRUE(formulario.rodou());
    EXPECT_TRUE(escolheu);
    EXPECT_TRUE(listou);
    EXPECT_EQ(listados, (QStringList{"7001", "7002"}));
    // `passos` shows that the callback got to its end: each entry is added only after its key has
    // returned.
    EXPECT_EQ(passos, (QStringList{"F3", "F2"}));
    // This path should finish without a single message; any that appeared becomes a failure
    // carrying its text.
    for (const auto& m : roteiro.mostradas()) ADD_FAILURE() << "mensagem: " << m.texto.toStdString();

    // One NF-e line per product, the quantities of both orders.
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 2);
    // Each order has one unit of each product, so a grouped line holds 1 + 1 = 2.
    for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(tela->listaDeItensNF->Items(i)->_quantidade, 2.0);
    ASSERT_TRUE(tela->listaDePedidos);
    EXPECT_EQ(tela->listaDePedidos->Count(), 2);
    EXPECT_TRUE(tela->agruparPedidos);
    // The company as a contributor with its registration.
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_IE, QStringLiteral("86543210"));
    EXPECT_EQ(tela->dest->_indIEDest, QStringLiteral("1"));
    EXPECT_EQ(tela->dest->_indFinal, 0);
    EXPECT_EQ(tela->dest->_codigoVendedor, QStringLiteral("4"));
    EXPECT_EQ(tela->dest->_UF, QStringLiteral("RJ"));
    EXPECT_FALSE(tela->isNFC);
    EXPECT_EQ(tela->indPres, 1);
    // The sale screen reads the form's choices.
    ASSERT_TRUE(FrmDestinatario);
    EXPECT_EQ(FrmDestinatario->tipoLancamento(), 1);
    EXPECT_EQ(tela->lblIniciarNF->text(), QStringLiteral("[F5] Destinatário"));
    // A reference of this note, then F4 on the sale screen: the note goes.
    FormReferenciamento = new TFormReferenciamento(tela.get());
    garantirLista(tela->listaDeReferenciamento).Add(TNotaReferenciada::Novo());
    ativar(tela.get());
    tela->EdtCodigo->setFocus();
    teclaEm(tela.get(), Qt::Key_F4);
    EXPECT_FALSE(FrmDestinatario);
    EXPECT_FALSE(FormReferenciamento);
    EXPECT_FALSE(FrmListaPedidos);
    EXPECT_FALSE(tela->listaDeReferenciamento);
    EXPECT_FALSE(tela->dest);
    EXPECT_FALSE(tela->agruparPedidos);
    EXPECT_FALSE(tela->destinatarioImportacao);

    // A new NF-e starts with a new form and nothing referenced.
    tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    tela->isNFC = false;
    // Set only inside the callback, so it proves that the second form really opened and its checks
    // ran.
    bool novo = false;
    Vigia outra = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        novo = true;
        EXPECT_TRUE(f.EdtCdDestinatario->text().isEmpty());
        EXPECT_FALSE(tela->listaDeReferenciamento);
        EXPECT_FALSE(FormReferenciamento);
        // F4 pressed in the form itself, unlike the earlier one on the sale screen. The global
        // must be null after this way out as well.
        teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->EdtCodigo->setFocus();
    teclaEm(tela.get(), Qt::Key_F5);
    EXPECT_TRUE(novo);
    EXPECT_FALSE(FrmDestinatario);
}

// Covers both ways of changing the launch type when items are loaded: by key, which asks first,
// and by a direct call that asks nothing and drops the items.
TEST_P(FormularioDestinatarioTela, TrocaDeTipoComItensPerguntaAntes) {
    pedido(QStringLiteral("7003"), {2, 3});
    bool perguntou = false;
    responder = [&](const ui::Mensagem& m) {
        // Matched by its opening words only, so the rest of the sentence may change without
        // turning this No into the default Yes.
        if (m.texto.startsWith(QStringLiteral("Ao mudar o tipo de lançamento"))) {
            perguntou = true;
            return ui::Resposta::Nao;
        }
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        teclar(&f, Qt::Key_F6);
        // setText moves no focus, so the field's exit handler is called by hand to load the
        // recipient before the order is fetched for that same person.
        f.EdtCdDestinatario->setText(QStringLiteral("3"));
        f.eventoExitCodigoDestinatario();
        ASSERT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("7003"), 1, QString(), 3));
        // Two items must be present before F7. With an empty list, the checks that nothing was
        // lost would prove nothing.
        ASSERT_EQ(tela->listaDeItensNF->Count(), 2);
        // A stray F7: the operator says No and nothing is lost.
        teclar(&f, Qt::Key_F7);
        EXPECT_TRUE(perguntou);
        EXPECT_EQ(f.tipoLancamento(), 1);
        EXPECT_EQ(tela->listaDeItensNF->Count(), 2);
        // A restore drives the handler without asking.
        perguntou = false;
        // The false argument switches the question off. The type goes to 2 and the two items are
        // dropped, where the key press above left both in place.
        f.escolherTipoLancamento(2, false);
        EXPECT_FALSE(perguntou);
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->IniciarNFe1Click();
    EXPECT_TRUE(formulario.rodou());
}

// A nature that needs a referenced note must not be confirmed without one: F2 brings the message,
// then the reference form, and the recipient form stays open for the operator to go on.
TEST_P(FormularioDestinatarioTela, ConfirmacaoRecusaNaturezaSemReferencia) {
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        EXPECT_EQ(f.tipoLancamento(), 2);
        f.escolherNatureza(1);
        f.EdtCdDestinatario->setText(QStringLiteral("2"));
        f.eventoExitCodigoDestinatario();
        ASSERT_TRUE(tela->dest);
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
        // The reference form opens (answered by closing it) and the recipient
        // form stays.
        Vigia ref = Vigia::quandoAbrir<TFormReferenciamento>([](TFormReferenciamento& r) { r.reject(); });
        teclar(&f, Qt::Key_F2);
        EXPECT_TRUE(ref.rodou());
        EXPECT_TRUE(f.isVisible());
        teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->IniciarNFe1Click();
    EXPECT_TRUE(formulario.rodou());
    QStringList textos;
    for (const auto& m : roteiro.mostradas()) textos << m.texto;
    // Looks for the message among all those shown instead of comparing the whole list, so other
    // messages on the way do not break the test.
    EXPECT_TRUE(textos.contains(
        QStringLiteral("É obrigatório fazer o referenciamento para as notas de Devolução e Complementar!")));
}

// The freight question asks about the freight the note will carry, read at
// the cent: a value that rounds to zero there (0,0001, 0,0049, -0,005) is no
// freight, and the question comes; the smallest amount that rounds to a
// cent (0,005) does not.
TEST_P(FormularioDestinatarioTela, FreteQueNaoChegaAoCentavoPerguntaSeEZero) {
    const QString pergunta = QStringLiteral("Tem certeza que o valor do frete é 0,00 (zero)?");
    // Answering No to the freight question keeps the recipient form open, which lets one form
    // serve all the rows of the table.
    responder = [&](const ui::Mensagem& m) {
        if (m.texto == pergunta) return ui::Resposta::Nao;
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    // The row that raises no question stays last. With nothing to hold it back, F2 may close the
    // form, and a row after it would have no form to type in.
    const struct {
        const char* frete;
        bool pergunta;
    } casos[] = {{"0,00", true},   {"", true},      {"abc", true},     {"0,00004", true}, {"-0,00004", true},
                 {"0,000049", true}, {"0,0001", true}, {"0,0049", true}, {"-0,005", true},  {"0,005", false}};
    // Mismatches are collected instead of asserted, so one wrong value does not hide the results
    // of the rows after it.
    QStringList erros;
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        f.escolherNatureza(0);
        f.EdtCdDestinatario->setText(QStringLiteral("2"));
        f.eventoExitCodigoDestinatario();
        ASSERT_TRUE(tela->dest);
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
        // Sets the freight option and then runs its click handler, as separate steps, so that the
        // form reacts as it does to an operator's click.
        f.definirIndiceFrete(0);
        f.RGFreteClick();
        for (const auto& c : casos) {
            // Messages pile up over the whole test, so the question is counted before and after
            // F2; only a rise in the count means that this value raised it.
            qsizetype antes = 0;
            for (const auto& m : roteiro.mostradas()) antes += m.texto == pergunta;
            f.EdtVlFrete->setText(QString::fromUtf8(c.frete));
            teclar(&f, Qt::Key_F2);
            qsizetype depois = 0;
            for (const auto& m : roteiro.mostradas()) depois += m.texto == pergunta;
            // Catches both mistakes: a question that did not come for a value like 0,0049, and one
            // that came for 0,005, which is a cent after rounding.
            if ((depois > antes) != c.pergunta)
                erros << QStringLiteral("%1: %2").arg(QString::fromUtf8(c.frete),
                                                       c.pergunta ? QStringLiteral("não perguntou")
                                                                  : QStringLiteral("perguntou"));
            // A form that closed in spite of the question cannot take the next value, so the loop
            // ends here with the reason recorded.
            if (c.pergunta && !f.isVisible()) {
                erros << QStringLiteral("%1: o formulário fechou").arg(QString::fromUtf8(c.frete));
                return;
            }
        }
        if (f.isVisible()) teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->IniciarNFe1Click();
    EXPECT_TRUE(formulario.rodou());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
}

// The freight typed in the form reaches the note at the cent, rounded on the
// typed digits with halves away from zero, whether the field was left first
// or [F2] was pressed inside it: the note's freight, its total and the
// items' shares agree at two places. A negative freight is none, as the
// field's exit makes it.
TEST_P(FormularioDestinatarioTela, FreteDigitadoChegaAosTotaisNoCentavo) {
    // Typed values use the comma, expected ones the point that Currency::deTexto is given. The
    // halves matter most: 2,675 must give 2.68, while a binary double holds slightly less than
    // 2.675 and would round to 2.67. 10,004 shows that values below the half go down.
    const struct {
        const char* frete;
        bool sair;            // Tab out of the field before [F2]
        const char* nota;     // the note's freight
    } casos[] = {{"10,005", false, "10.01"}, {"10,005", true, "10.01"},   {"2,675", false, "2.68"},
                 {"2,675", true, "2.68"},    {"0,285", false, "0.29"},    {"10,004", false, "10.00"},
                 {"-10,005", false, "0.00"}, {"-10,005", true, "0.00"}};
    // Incremented before use, so the eight cases get orders 7101 to 7108 and none meets rows left
    // by another.
    int numero = 7100;
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.frete << (c.sair ? " saindo do campo" : " [F2] no campo"));
        const QString pedidoDoCaso = QString::number(++numero);
        pedido(pedidoDoCaso, {2, 3});
        Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
            teclar(&f, Qt::Key_F6);
            f.EdtCdDestinatario->setText(QStringLiteral("3"));
            f.eventoExitCodigoDestinatario();
            f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
            ASSERT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(pedidoDoCaso, 1, QString(), 3));
            f.definirIndiceFrete(0);
            f.RGFreteClick();
            // The typing below goes to the freight field and, in the cases without Tab, so does
            // F2. If the focus were elsewhere, those cases would not test confirming from inside
            // the field.
            ASSERT_EQ(QApplication::focusWidget(), f.EdtVlFrete);
            // Typed key by key, not set as text, so the field sees the same events as with an
            // operator.
            QTest::keyClicks(f.EdtVlFrete, QString::fromUtf8(c.frete));
            if (c.sair) QTest::keyClick(f.EdtVlFrete, Qt::Key_Tab);
            teclar(&f, Qt::Key_F2);
        });
        ativar(tela.get());
        tela->IniciarNFe1Click();
        ASSERT_TRUE(formulario.rodou());
        // The result is dereferenced without a check, so every amount in the table must be one
        // that Currency can parse.
        const Currency esperado = *Currency::deTexto(QString::fromUtf8(c.nota));
        ASSERT_TRUE(tela->totaisNF);
        EXPECT_EQ(tela->totaisNF->_vFrete, esperado) << tela->totaisNF->_vFrete.formatar(4).toStdString();
        EXPECT_EQ(tela->EdtVlFrete->text(), esperado.formatar(2));
        ASSERT_TRUE(tela->listaDeItensNF);
        // The shares must add up to the freight exactly, each already at the cent. For 10.01 over
        // two items an even split would be 5.005 each; rounding both up gives 10.02, so the two
        // shares have to differ by the odd cent.
        Currency partes;
        for (const TItemNF* item : *tela->listaDeItensNF) {
            EXPECT_EQ(item->_vFrete, item->_vFrete.arredondada(2)) << item->_vFrete.formatar(4).toStdString();
            partes += item->_vFrete;
        }
        EXPECT_EQ(partes, esperado);
        const Currency total = tela->totaisNF->_vTotalNF;
        EXPECT_EQ(total, total.arredondada(2));
        // Taking the freight off the total must leave the products' total exactly, so the freight
        // has entered the note once and with the same rounding.
        EXPECT_EQ(total - tela->totaisNF->_vFrete, tela->totaisNF->_vTotalProdutos) << total.formatar(4).toStdString();
        EXPECT_EQ(tela->EdtTotal->text(), total.formatar(2));
        // Clears this case's note, then selects the NF-e page and mode again as SetUp does, so the
        // next case starts from the same state.
        tela->cancelarTela(2, false, true);
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
        tela->isNFC = false;
    }
}

// A recipient code retyped and confirmed with [F2] without leaving the
// field: the note goes to the person the field names, not to the one loaded
// before.
TEST_P(FormularioDestinatarioTela, CodigoRedigitadoConfirmadoNoCampoValeOQueODigitado) {
    QString codigoNaTela, codigoDoDestinatario;
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        f.escolherNatureza(0);
        ativar(&f);
        f.EdtCdDestinatario->setFocus();
        QTest::keyClicks(f.EdtCdDestinatario, QStringLiteral("2"));
        QTest::keyClick(f.EdtCdDestinatario, Qt::Key_Tab);
        ASSERT_TRUE(tela->dest);
        // Person 2 must really be loaded first; otherwise the final check could not tell a fresh
        // lookup from a recipient left over.
        ASSERT_EQ(tela->dest->_CODIGO.trimmed(), QStringLiteral("2"));
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
        f.EdtCdDestinatario->setFocus();
        // Selecting the text makes the typed 3 replace the 2 instead of being added to it.
        f.EdtCdDestinatario->selectAll();
        QTest::keyClicks(f.EdtCdDestinatario, QStringLiteral("3"));
        teclar(&f, Qt::Key_F2);
        codigoNaTela = f.EdtCdDestinatario->text();
        // If the confirmation was refused, F4 closes the form so that the opening call can return
        // and the checks below can report.
        if (f.isVisible()) teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->IniciarNFe1Click();
    ASSERT_TRUE(formulario.rodou());
    // With no recipient the string stays empty and the comparison with "3" fails, instead of a
    // null pointer being read.
    if (tela->dest) codigoDoDestinatario = tela->dest->_CODIGO.trimmed();
    for (const auto& m : roteiro.mostradas()) ADD_FAILURE() << "mensagem: " << m.texto.toStdString();
    EXPECT_EQ(codigoNaTela, QStringLiteral("3"));
    EXPECT_EQ(codigoDoDestinatario, codigoNaTela);
}

// The recipient's mirror is kept only for a launch that creates receivables:
// orders merged into a note, or a nature with "Gerar Financeiro" off, leave
// nothing to recover after a fall.
TEST_P(FormularioDestinatarioTela, EspelhoDoDestinatarioSoQuandoHaFinanceiro) {
    // `escrito` is true only for type 2 with the box on. Type 1 has the box on and still expects
    // no file, which shows that the box alone is not enough.
    struct Caso {
        int tipo;
        bool financeiro;
        bool escrito;
    } casos[] = {{1, true, false}, {2, false, false}, {2, true, true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.tipo << (caso.financeiro ? " com" : " sem") << " financeiro");
        // The folder is shared by the cases, so a file left by an earlier one would be taken for
        // one written now.
        QFile::remove(TPrincipal::caminhoEspelhoDestinatario());
        // Open as the operator has it: the boxes it sets ask for no release.
        FrmDestinatario = new TFrmDestinatario(tela.get());
        FrmDestinatario->show();
        FrmDestinatario->escolherTipoLancamento(caso.tipo, false);
        ASSERT_EQ(FrmDestinatario->tipoLancamento(), caso.tipo);
        // Set after the launch type is chosen, so the case's own value is the one in force when
        // the mirror is written.
        tela->CkbDuplicata->setChecked(caso.financeiro);
        DadosDestinatario d;
        d.codigo = QStringLiteral("3");
        d.UF = QStringLiteral("RJ");
        d.indIEDest = QStringLiteral("1");
        tela->dest = TDestinatario2G::NovoDestinatario(d);
        tela->preencherEspelhoNFDestinatario();
        EXPECT_EQ(existe(QStringLiteral("EspelhoKEDest.txt")), caso.escrito);
        if (caso.escrito) {
            QFile f(TPrincipal::caminhoEspelhoDestinatario());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Reads one line as Latin-1 and trims its line ending before parsing, so the ending
            // does not end up in the last field.
            const TLinhaEspelhoDestinatario linha = lerLinhaEspelhoDestinatario(QString::fromLatin1(f.readLine()).trimmed());
            EXPECT_EQ(linha.codigo, QStringLiteral("3"));
            EXPECT_EQ(linha.tipoDocumento, QStringLiteral("NF-e"));
        }
        // The global form and the recipient are both dropped, so the next case builds its own from
        // nothing.
        liberarFrmDestinatario();
        tela->dest = nullptr;
    }
}

// A carrier picked from the list fills its address, document and RNTC;
// Ctrl+F12 clears them again.
TEST_P(FormularioDestinatarioTela, TransportadoraEscolhidaPreencheECtrlF12Limpa) {
    // The carrier is spread over four tables: name, document and state registration, address, and
    // RNTC. Each value is different, so a field filled from the wrong column shows up in the
    // comparison.
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values (140, 'RAPIDO CARGAS', 'P', 'S')"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, dsInscricaoEstadual) "
                            "values (140, '11222333000181', '123456789')"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, dsCidade, dsUF) "
                            "values (140, 'RUA DAS CARGAS', 'NITEROI', 'RJ')"));
    executar(QStringLiteral("insert into TRANSPORTADORA (cdPessoa, dsRNTC) values (140, '00012345')"));

    QStringList lidos;
    QStringList depois;
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        ativar(&f);
        f.CbxTransp->setFocus();
        // Entries read "name | code". The choice is then made with Down keys, because moving a
        // combo by keyboard also sends Qt's activated signal, which setCurrentIndex does not.
        const int indice = f.CbxTransp->findText(QStringLiteral("RAPIDO CARGAS | 140"));
        ASSERT_GE(indice, 0);
        while (f.CbxTransp->currentIndex() < indice) QTest::keyClick(f.CbxTransp, Qt::Key_Down);
        lidos = QStringList{f.CbxUFTransp->text(), f.EdtEndTransp->text(), f.EdtCidTransp->text(), f.EdtCpf->text(),
                            f.EdtRg->text(), f.EdtRNTC->text()};
        QTest::keyClick(f.CbxTransp, Qt::Key_F12, Qt::ControlModifier);
        depois = QStringList{f.CbxTransp->currentText(), f.CbxUFTransp->text(), f.EdtEndTransp->text(),
                             f.EdtCidTransp->text(), f.EdtCpf->text(), f.EdtRg->text(), f.EdtRNTC->text()};
        teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->EdtCodigo->setFocus();
    teclaEm(tela.get(), Qt::Key_F5);
    ASSERT_TRUE(formulario.rodou());
    EXPECT_EQ(lidos, (QStringList{"RJ", "RUA DAS CARGAS", "NITEROI", "11222333000181", "123456789", "00012345"}));
    // Seven empties: the combo's own text and the six fields. Qt treats a null and an empty
    // QString as equal, so either passes.
    EXPECT_EQ(depois, QStringList(7, QString()));
}

// A carrier whose document row (P_Fisica / P_Juridica) another program
// deleted, or never wrote: picked after another carrier, its own address and
// RNTC replace the first one's and the document stays empty; the first
// carrier's CNPJ never goes out under the second one's name.
TEST_P(FormularioDestinatarioTela, TransportadoraSemDocumentoNaoFicaComODaAnterior) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values (140, 'RAPIDO CARGAS', 'P', 'S')"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, dsInscricaoEstadual) "
                            "values (140, '11222333000181', '123456789')"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, dsCidade, dsUF) "
                            "values (140, 'RUA DAS CARGAS', 'NITEROI', 'RJ')"));
    executar(QStringLiteral("insert into TRANSPORTADORA (cdPessoa, dsRNTC) values (140, '00012345')"));
    // Person 141 gets an address and an RNTC but no P_Juridica row, although it is marked 'P' like
    // the first carrier.
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values (141, 'SEM DOCUMENTO FRETES', 'P', 'S')"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, dsCidade, dsUF) "
                            "values (141, 'AV DOS FRETES', 'SANTOS', 'SP')"));
    executar(QStringLiteral("insert into TRANSPORTADORA (cdPessoa, dsRNTC) values (141, '00099999')"));

    QStringList lidos;
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        ativar(&f);
        f.CbxTransp->setFocus();
        // Walks up or down, since the second carrier may sit on either side of the first in the
        // list. Its ASSERT leaves only this helper, not the callback.
        const auto escolher = [&](const QString& nome) {
            const int indice = f.CbxTransp->findText(nome);
            ASSERT_GE(indice, 0) << nome.toStdString();
            while (f.CbxTransp->currentIndex() < indice) QTest::keyClick(f.CbxTransp, Qt::Key_Down);
            while (f.CbxTransp->currentIndex() > indice) QTest::keyClick(f.CbxTransp, Qt::Key_Up);
        };
        escolher(QStringLiteral("RAPIDO CARGAS | 140"));
        escolher(QStringLiteral("SEM DOCUMENTO FRETES | 141"));
        // The combo's text is read as well, to prove that the empty document belongs to carrier
        // 141 and not to a selection that never moved.
        lidos = QStringList{f.CbxTransp->currentText(), f.CbxUFTransp->text(), f.EdtEndTransp->text(),
                            f.EdtCidTransp->text(), f.EdtCpf->text(), f.EdtRg->text(), f.EdtRNTC->text()};
        teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->EdtCodigo->setFocus();
    teclaEm(tela.get(), Qt::Key_F5);
    ASSERT_TRUE(formulario.rodou());
    EXPECT_EQ(lidos, (QStringList{"SEM DOCUMENTO FRETES | 141", "SP", "AV DOS FRETES", "SANTOS", "", "", "00099999"}));
}

// Two coupons with one number: the operator is asked for the issue date and
// the coupon of that date is the one loaded; a date that does not exist is
// refused with a message.
TEST_P(FormularioDestinatarioTela, CupomComNumeroRepetidoPerguntaAData) {
    // Both coupons share number 5001 and differ in person, day and product, so the loaded product
    // tells which one was taken: 2 for 10/03/2025, 3 for 15/03/2025.
    const auto cupom = [&](int pessoa, const QDate& dia, int produto) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, cdComissao, dsModelo) values ('5001', 'E', :p, :d, 5, 0, 0, 4, '65')"),
                 {{"p", pessoa}, {"d", dia}});   // the store writes the day alone
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('5001', :p, 'E', 1, :pr, 1, 5, 5, '5102')"),
                 {{"p", pessoa}, {"pr", produto}});
    };
    cupom(2, QDate(2025, 3, 10), 2);
    cupom(3, QDate(2025, 3, 15), 3);

    // The date is accepted with slashes or as eight digits. 31/02 and 29/02/2025 do not exist
    // (2025 is no leap year) and a two-digit year is refused. 31/12/2025 is a real date with no
    // coupon, so it gets the other message.
    struct Caso {
        const char* resposta;
        const char* mensagem;   // empty: none
        int produto;            // loaded, 0: none asserted
    } casos[] = {
        {"15/03/2025", "", 3},
        {"10032025", "", 2},
        {"31/02/2025", "A data digitada está inválida!", 0},
        {"29/02/2025", "A data digitada está inválida!", 0},
        {"15/03/25", "A data digitada está inválida!", 0},
        {"31/12/2025", "Cupom Fiscal / NFC-e não encontrado.", 0},
    };
    QStringList carregados;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.resposta);
        // Messages and questions are compared per case, so both records are emptied first and a
        // single answer is supplied for the one question expected.
        roteiro.roteiro().mostradas.clear();
        perguntas.clear();
        respostas = QStringList{QString::fromUtf8(caso.resposta)};
        Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
            teclar(&f, Qt::Key_F5);   // from a coupon
            EXPECT_EQ(f.tipoLancamento(), 0);
            f.EdtLancto->setFocus();
            QTest::keyClicks(f.EdtLancto, QStringLiteral("5001"));
            // Leaving the field starts the search. The date question is asked and answered during
            // this key press, so the items can be read right after it.
            QTest::keyClick(f.EdtLancto, Qt::Key_Tab);
            // Read before F4, which cancels the note. The item list can be null when nothing was
            // loaded, and `carregados` then stays empty.
            carregados.clear();
            if (tela->listaDeItensNF)
                for (const TItemNF* item : *tela->listaDeItensNF) carregados << item->_codigo.trimmed();
            teclar(&f, Qt::Key_F4);
        });
        ativar(tela.get());
        tela->EdtCodigo->setFocus();
        teclaEm(tela.get(), Qt::Key_F5);
        ASSERT_TRUE(formulario.rodou());
        // Exactly one question in every case: a refused date ends the search instead of asking
        // again.
        EXPECT_EQ(perguntas, QStringList{QStringLiteral("Foi encontrado mais de um cupon fiscal ou NFC-e com este número.")});
        QStringList textos;
        for (const auto& m : roteiro.mostradas()) textos << m.texto;
        if (*caso.mensagem) EXPECT_TRUE(textos.contains(QString::fromUtf8(caso.mensagem))) << textos.join(" / ").toStdString();
        else EXPECT_TRUE(textos.isEmpty()) << textos.join(" / ").toStdString();
        if (caso.produto) {
            EXPECT_EQ(carregados, QStringList{QString::number(caso.produto)});
        }
        tela->cancelarTela(2, true, true);
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
        tela->isNFC = false;
    }
}

// TEST_P bodies run only once instantiated; this line runs every test above on each database, so a
// new TEST_P of this fixture needs no registration of its own.
INSTANCIAR_EM_CADA_BANCO(FormularioDestinatarioTela);

} // namespace arquivo_FormularioDestinatarioTelaTest
