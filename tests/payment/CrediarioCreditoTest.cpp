// The store-credit and customer-credit dialogs on the real payment screen,
// driven by keys under the offscreen platform, on SQLite and PostgreSQL: the
// amounts each one takes or refuses (a refused amount is answered with what
// the dialog itself accepts), the due-day layouts, the credit launches taken
// one by one with the sale screen's register, and the failures each dialog
// tells itself.

#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "tests/payment/ContextoPagamentoAberto.h"
#include "payment/FrmPagamentoCrediario.h"
#include "payment/FrmPagamentoCredito.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CrediarioCreditoTest {


namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }
// The result of deTexto is dereferenced unchecked, so the literal has to be a valid amount. The
// cases below write the decimals both with a comma (100,005) and with a point (100.01).
Currency R(const char* texto) { return *Currency::deTexto(QString::fromUtf8(texto)); }

// The sale screen as the payment screen sees it: the test database, the
// customer 7, every guard open.
struct ContextoVenda : ContextoPagamentoAberto {
    // The same 7 is the key of the Pessoa row SetUp inserts and the default owner in
    // lancamentoDeCredito, so the three have to change together.
    ContextoVenda() { cliente = 7; }
};

// A test sets the options (seisPrazos, credito), calls abrir for a fresh screen and then f7 or f9.
// The key makes the screen call one of the openers installed in SetUp, the steps run while the
// dialog is open, and the outcome is read from the global pagamentoComposto, from registro and
// from the messages kept by roteiro. The context and the openers are global too, so TearDown puts
// the earlier ones back.
class DialogosAPrazo : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        // Returning from the base SetUp does not stop this one, even if the base skipped the test
        // or failed. Leaving here keeps ctx.c null, which is how TearDown knows that nothing was
        // installed.
        if (IsSkipped() || HasFatalFailure()) return;
        // The single Configuracao row matters to ramo(), whose update would change nothing in an
        // empty table.
        executar(u("insert into Configuracao (cdConfiguracao, nmEmpresa) values (1, 'LOJA')"));
        executar(u("insert into Tp_Cobranca (cdCobranca, dsDescricao) values (1, 'CARNE'), (2, 'BOLETO')"));
        executar(u("insert into Pessoa (cdPessoa, nmPessoa, Ser) values (7, 'CLIENTE', 'C')"));
        ctx.c = &modulo().conexao();
        pagamentoComposto.reset();
        anteriorContexto = definirContextoPagamento(&ctx);
        TDialogosPagamento d;
        // The opener reads seisPrazos and the customer when the key is pressed, not now, so a test
        // may change them after SetUp and between screens.
        d.crediario = [this](TfrmPagamento& t, Currency v) {
            abrirPagamentoCrediario(t, v, &modulo().conexao(), ctx.cliente, seisPrazos);
        };
        d.credito = [this](TfrmPagamento& t, Currency v) {
            // A copy, so the options a test put in credito stay untouched while the connection,
            // the customer and the register are filled in for this opening. The register goes by
            // pointer: what the dialog writes there is what registroTexto() reads.
            TContextoCredito c = credito;
            c.conexao = &modulo().conexao();
            c.codigoCliente = ctx.cliente;
            c.registro = &registro;
            abrirPagamentoCredito(t, v, c);
        };
        anterioresDialogos = definirDialogosPagamento(d);
        ProcessaMsg();
    }
    void TearDown() override {
        // True only once SetUp got past its early return. Without the check, a skipped test would
        // replace the global openers with the empty anterioresDialogos.
        if (anteriorContexto || ctx.c) {
            // The screen goes first, while the payment, the openers and the context it works with
            // are still in place. The base TearDown comes last because ctx.c points at the
            // module's connection.
            tela.reset();
            pagamentoComposto.reset();
            definirDialogosPagamento(std::move(anterioresDialogos));
            definirContextoPagamento(anteriorContexto);
            NaoProcessaMsg();
        }
        TesteEmModulo::TearDown();
    }

    // Starts from a new screen and a new payment, so tenders of one case do not reach the next.
    // The register, the database rows and the recorded messages are not reset here; the loops
    // clear those themselves where it matters. The ASSERT leaves only this helper, not the test
    // that called it.
    void abrir(const char* total) {
        tela.reset();
        pagamentoComposto.reset();
        tela = std::make_unique<TfrmPagamento>(nullptr, TValorVenda(R(total)), TDescontoNF(Currency()), TTipoNF::NFCe);
        tela->open();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    }
    void tecla(Qt::Key k) {
        // The focus widget is asked of the application, not of the screen, so the screen has to be
        // the active window or the key could land elsewhere.
        if (QApplication::activeWindow() != tela.get()) {
            tela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tela.get(); }));
        }
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : tela.get();
        QTest::keyClick(alvo, k);
    }
    // The key that opens a dialog, with `passos` run while it is open; the
    // dialog is closed afterwards if they left it open.
    template <class Dialogo>
    void comDialogo(Qt::Key k, const std::function<void(Dialogo&)>& passos) {
        // The screen active first: waiting for it would run the timer below.
        if (QApplication::activeWindow() != tela.get()) {
            tela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tela.get(); }));
        }
        bool abriu = false;
        // The timer fires in the event loop that the opened dialog runs, inside the tecla(k) call
        // below. That call returns only when the dialog is finished, so the steps have already run
        // when the checks after it are made, and the locals captured by reference are still alive
        // during the steps.
        QTimer::singleShot(0, [&] {
            // A QPointer turns null if the steps end with the dialog destroyed, which the check
            // before reject() relies on.
            QPointer<Dialogo> d = tela->findChild<Dialogo*>();
            if (!d) return;
            abriu = true;
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }));
            passos(*d);
            // A dialog left open would keep its event loop running, and tecla(k) would not return.
            if (d && d->isVisible()) d->reject();
        });
        tecla(k);
        EXPECT_TRUE(abriu) << "o diálogo não abriu";
        // The dialog must be destroyed, not just hidden: a leftover child would be the one
        // findChild returns at the next key.
        EXPECT_EQ(tela->findChild<Dialogo*>(), nullptr);
    }
    void f7(const std::function<void(TfrmPagamentoCrediario&)>& passos) {
        comDialogo<TfrmPagamentoCrediario>(Qt::Key_F7, passos);
    }
    void f9(const std::function<void(TfrmPagamentoCredito&)>& passos) {
        comDialogo<TfrmPagamentoCredito>(Qt::Key_F9, passos);
    }

    // Sends real keystrokes, so the field's length limit and input rules apply as they do for a
    // user; setText would go around the validator. The selection makes the new text replace the
    // old. Empty text needs the Delete key, since typing no characters would leave the old content
    // there.
    static void digitar(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            QTest::keyClicks(campo, texto);
    }
    // The first collection kind, chosen by the arrow key.
    static void primeiraCobranca(TfrmPagamentoCrediario& d) {
        // Counts on a dialog that opened with no kind chosen: one Down then lands on code 1,
        // CARNE. Where a kind is already shown, as when a part was recorded before, the key would
        // move on from it.
        d.cbxTipoCobranca->setFocus();
        QTest::keyClick(d.cbxTipoCobranca, Qt::Key_Down);
    }
    // The key goes to the focused widget, so the field being edited keeps the focus and the dialog
    // confirms on the text as typed, before any formatting done on leaving the field.
    static void f2(QWidget& d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_F2); }

    // The list keeps growing until a test clears mostradas, so loops that compare it exactly have
    // to clear it for each case.
    QStringList textosMostrados() const {
        QStringList r;
        for (const ui::Mensagem& m : roteiro.mostradas()) r << m.texto;
        return r;
    }

    // Without this call the customer has a Pessoa row but no Cliente row, which is a case of its
    // own in the due-day test.
    void cliente(const char* tipo, int d1, int d2 = 0) {
        executar(u("insert into Cliente (cdPessoa, dsPublicoPrivado, nrDiaVenc, nrDiaVenc2) values (7, :t, :a, :b)"),
                 {{"t", u(tipo)}, {"a", d1}, {"b", d2}});
    }
    void ramo(const char* r) { executar(u("update Configuracao set campo_8 = :r"), {{"r", u(r)}}); }

    // A credit launch "Y" of the customer with one instalment of that balance.
    void lancamentoDeCredito(const QString& lancamento, const char* saldo, int cliente = 7) {
        executar(u("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor) values (:l, :p, 'Y', :v)"),
                 {{"l", lancamento}, {"p", cliente}, {"v", R(saldo).paraDouble()}});
        // Nothing is amortised and there is no surcharge or discount, so the open balance equals
        // the value given. The document takes the launch's name: launch A gets A-1/1.
        executar(u("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                   "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values (:l, :p, 'Y', :d, 1, :v, :venc, 0, 0, 0)"),
                 {{"l", lancamento}, {"p", cliente}, {"d", QString(lancamento + u("-1/1"))}, {"v", R(saldo).paraDouble()},
                  {"venc", QDate(2026, 1, 10)}});
    }
    // Answers of the input box, in order; then empty answers.
    void respostas(QStringList lista) {
        // The queue is shared because the callback outlives this function. Once it is empty the
        // box is still answered, with empty text, so a dialog that asks once more than expected
        // gets «Crédito não localizado.» material rather than a hang.
        auto fila = std::make_shared<QStringList>(std::move(lista));
        roteiro.roteiro().responderTexto = [fila](const QString&, const QString&, QString& valor) {
            valor = fila->isEmpty() ? QString() : fila->takeFirst();
            return true;
        };
    }
    // Answers of the Yes/No questions, in order; then No.
    void perguntas(QList<bool> lista) {
        auto fila = std::make_shared<QList<bool>>(std::move(lista));
        // Messages with other buttons get Ok and use up no answer, so the list counts Yes/No
        // questions only. The emptiness test comes first in the condition, which keeps takeFirst
        // off an empty list.
        roteiro.roteiro().responder = [fila](const ui::Mensagem& m) {
            if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
            return !fila->isEmpty() && fila->takeFirst() ? ui::Resposta::Sim : ui::Resposta::Nao;
        };
    }
    // The register is a fixed array filled from the front, so the first entry without a launch
    // ends it. Its value is the launch's whole balance, not the amount used: B|70,00 appears even
    // when only 40,00 of B is taken.
    QStringList registroTexto() const {
        QStringList r;
        for (const TCreditoReferenciado& c : registro) {
            if (c.lancamento.isEmpty()) break;
            r << c.lancamento + u("|") + c.valor;
        }
        return r;
    }
    // Unlike the register, this shows what the tender really uses of each launch. Taking 100 from
    // A with 60 and B with 70 gives A|60,00|total and B|40,00|parte.
    QStringList creditosTexto() const {
        QStringList r;
        for (const TCredito* c : pagamentoComposto->credito->listaDeCredito)
            r << c->lancamento + u("|") + c->valor.formatar(2) + (c->usouTotal ? u("|total") : u("|parte"));
        return r;
    }

    // Records the messages and supplies the answers set through respostas() and perguntas(), so no
    // message box waits for a user.
    ui::RoteiroAtivo roteiro;
    ContextoVenda ctx;
    bool seisPrazos = false;
    TContextoCredito credito;
    // Outlives the single screen: abrir does not clear it, so tests that open several screens and
    // compare it refill it with empty entries first.
    TRegistroCreditos registro{};
    IContextoPagamento* anteriorContexto = nullptr;
    TDialogosPagamento anterioresDialogos;
    std::unique_ptr<TfrmPagamento> tela;
};

// --- the store-credit dialog -----------------------------------------------------------

// 100 due, 30 in cash and 20 already on store credit: the dialog may take 70.
TEST_P(DialogosAPrazo, CrediarioValoresESugestaoQueOProprioDialogoAceita) {
    // The 20 already on store credit is replaced, not added to, so it does not count against the
    // limit: 100 - 30 = 70. If it counted, only 50 would be offered and the last case would be
    // refused.
    struct Caso {
        const char* valor;
        const char* mensagem;   // nullptr: accepted
        const char* campo;      // the field afterwards
        const char* crediario;  // the part afterwards
    } casos[] = {
        {"80", "O valor é maior que o que resta a pagar!", "70", "20"},
        {"-5", "O valor deve ser maior ou igual a zero", "70", "20"},
        {"0", nullptr, nullptr, "0"},
        {"70", nullptr, nullptr, "70"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        abrir("100");
        pagamentoComposto->addPagamentoEmDinheiro(R("30"), R("30"));
        pagamentoComposto->addPagamentoEmCrediario(7, R("20"), 2, 30, 1, u("CARNE"));
        // Cleared after the tenders are set up, so that only messages of the dialog are compared.
        roteiro.roteiro().mostradas.clear();
        f7([&](TfrmPagamentoCrediario& d) {
            EXPECT_EQ(d.edtValor->text(), u("20,00"));         // the part taken
            EXPECT_EQ(d.edtNumParcelas->text(), u("2"));
            EXPECT_EQ(d.cbxTipoCobranca->currentText(), u("1 | CARNE"));
            digitar(d.edtValor, u(c.valor));
            f2(d);
            if (!c.mensagem) {
                EXPECT_FALSE(d.isVisible());
                // Leaves the steps only; the checks on the recorded part after f7 still run for
                // accepted amounts.
                return;
            }
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.edtValor->text(), u(c.campo));
            // The whole suggestion is selected, so a user who types replaces it instead of
            // appending to it.
            EXPECT_EQ(d.edtValor->selectedText(), u(c.campo));
            // The suggestion is taken as it stands.
            f2(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(textosMostrados(), c.mensagem ? QStringList{u(c.mensagem)} : QStringList{});
        // In the refused cases the second F2 has confirmed the suggestion by now, so the part is
        // 70 whatever was typed first.
        const Currency esperado = c.mensagem ? R("70") : R(c.crediario);
        EXPECT_EQ(pagamentoComposto->crediario->valor, esperado);
        // The count of 2 comes from the earlier part, which the dialog loaded into its field.
        // Confirming 0 removes the part together with its instalments.
        EXPECT_EQ(pagamentoComposto->crediario->parcelas.Count(), esperado.eZero() ? 0 : 2);
        EXPECT_EQ(tela->lblCrediario->text(), esperado.formatar(2));
        // The sale can be confirmed only when it is covered: 30 in cash plus 70 makes 100, while 0
        // leaves 70 open.
        EXPECT_EQ(tela->btnConfirmar->isEnabled(), esperado == R("70"));
    }
}

TEST_P(DialogosAPrazo, CrediarioRecusasDeCampos) {
    struct Caso {
        const char* nome;
        // Spoils one thing and leaves the rest valid, choosing a collection kind first where the
        // refusal under test is about another field; otherwise the missing kind would be reported
        // instead.
        std::function<void(TfrmPagamentoCrediario&)> preparar;
        const char* mensagem;
        const char* focado;
    };
    const Caso casos[] = {
        {"sem cobrança", [](TfrmPagamentoCrediario&) {}, "Selecione um tipo de cobrança.", "cbxTipoCobranca"},
        {"parcelas vazias", [](TfrmPagamentoCrediario& d) { primeiraCobranca(d); digitar(d.edtNumParcelas, {}); },
         "Número de parcelas inválido!", "edtNumParcelas"},
        {"parcelas zero", [](TfrmPagamentoCrediario& d) { primeiraCobranca(d); digitar(d.edtNumParcelas, u("0")); },
         "O número de parcelas deve ser maior que zero!", "edtNumParcelas"},
        {"dias vazios", [](TfrmPagamentoCrediario& d) { primeiraCobranca(d); digitar(d.edtVencimento, {}); },
         "Número de dias para o vencimento, inválido!", "edtVencimento"},
        {"dias zero", [](TfrmPagamentoCrediario& d) { primeiraCobranca(d); digitar(d.edtVencimento, u("0")); },
         "O número de dias para o vencimento deve ser maior que zero!", "edtVencimento"},
        {"menos centavos que parcelas",
         [](TfrmPagamentoCrediario& d) {
             // 0,02 is two centavos, and an instalment takes at least one, so two instalments are
             // the most the message can offer for the three asked.
             primeiraCobranca(d);
             digitar(d.edtValor, u("0,02"));
             digitar(d.edtNumParcelas, u("3"));
         },
         "O valor 0,02 não pode ser dividido em 3 parcelas: cada parcela deve ser de pelo menos 0,01. "
         "Informe no máximo 2 parcela(s).",
         "edtNumParcelas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abrir("100");
        roteiro.roteiro().mostradas.clear();
        f7([&](TfrmPagamentoCrediario& d) {
            c.preparar(d);
            f2(d);
            EXPECT_TRUE(d.isVisible());
            // Guards the dereference on the next line. The ASSERT returns from this lambda only,
            // and comDialogo then still closes the dialog.
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), u(c.focado));
        });
        EXPECT_EQ(textosMostrados(), QStringList{u(c.mensagem)});
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Atenção"));
        EXPECT_TRUE(pagamentoComposto->crediario->valor.eZero());
    }
}

// The due-day field by the customer's due type and the activity branch.
TEST_P(DialogosAPrazo, CrediarioCampoDeVencimentoPorTipoERamo) {
    // The type and the first day decide what the field shows: 30 with no Cliente row, 12 from the
    // row for type "I", and 30 again for type "3" whose day is 0. Types "2" and "4" leave it
    // disabled and blank. Branch "H" changes only the length, from two digits to three.
    struct Caso {
        const char* nome;
        const char* tipo;   // nullptr: no Cliente row ("I")
        int d1;
        const char* ramo;
        bool habilitado;
        const char* texto;
        int tamanho;
    } casos[] = {
        {"sem cadastro", nullptr, 0, "", true, "30", 2},
        {"tipo I", "I", 12, "", true, "12", 2},
        {"tipo 3", "3", 0, "", true, "30", 2},
        {"tipo 2", "2", 10, "", false, "", 2},
        {"tipo 4", "4", 10, "", false, "", 2},
        {"ramo H", nullptr, 0, "H", true, "30", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The table is emptied and the branch written for each case, the blank one included, so a
        // case does not inherit the customer row or the branch of the one before.
        executar(u("delete from Cliente"));
        if (c.tipo) cliente(c.tipo, c.d1, 20);
        ramo(c.ramo);
        abrir("90");
        f7([&](TfrmPagamentoCrediario& d) {
            EXPECT_FALSE(d.seisPrazos());
            EXPECT_TRUE(d.edtVencimento->isVisible());
            EXPECT_FALSE(d.edtNumDias[0]->isVisible());
            EXPECT_EQ(d.edtVencimento->isEnabled(), c.habilitado);
            EXPECT_EQ(d.lblVencimento->isEnabled(), c.habilitado);
            EXPECT_EQ(d.edtVencimento->text(), u(c.texto));
            EXPECT_EQ(d.edtVencimento->maxLength(), c.tamanho);
            primeiraCobranca(d);
            digitar(d.edtNumParcelas, u("3"));
            f2(d);
            EXPECT_FALSE(d.isVisible());
        });
        // Not cleared between the cases on purpose of the check: none of them may show a message,
        // even those whose day field is blank because it is disabled.
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(u(" / ")).toStdString();
        ASSERT_EQ(pagamentoComposto->crediario->parcelas.Count(), 3);
        // 90 over 3 divides exactly, so no rounding difference has to be placed in one of the
        // instalments.
        EXPECT_EQ(pagamentoComposto->crediario->parcelas[0]->valor, R("30"));
        EXPECT_EQ(pagamentoComposto->crediario->codigoTipoCobranca, 1);
        EXPECT_EQ(pagamentoComposto->crediario->descricaoTipoCobranca, u("CARNE"));
        // For types "2" and "4" the field gives no number of days to count from, so only the
        // count, the amounts and the collection kind are checked.
        if (c.habilitado) {
            // Types "I" and "3": every `dias` days from today.
            const int dias = u(c.texto).toInt();
            EXPECT_EQ(pagamentoComposto->crediario->parcelas[0]->dataVencimento, QDate::currentDate().addDays(dias));
        }
    }
}

// Six numbers of days: the branch "D" follows the count of instalments, the
// installations with the six-day rule keep all six open.
TEST_P(DialogosAPrazo, CrediarioSeisPrazos) {
    struct Caso {
        const char* nome;
        const char* ramo;
        bool perfil;
        const char* parcelas;
        // Which of the six fields are open once the count is left. With 9 instalments there are
        // more instalments than fields, so the six stay open and the last three dates have to be
        // derived.
        bool habilitados[6];
        int geradas;
    } casos[] = {
        {"ramo D com 3", "D", false, "3", {true, true, true, false, false, false}, 3},
        {"ramo D com 9", "D", false, "9", {true, true, true, true, true, true}, 9},
        {"perfil com 3", "", true, "3", {true, true, true, true, true, true}, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ramo(c.ramo);
        seisPrazos = c.perfil;
        abrir("90");
        f7([&](TfrmPagamentoCrediario& d) {
            EXPECT_TRUE(d.seisPrazos());
            EXPECT_FALSE(d.edtVencimento->isVisible());
            for (QLineEdit* e : d.edtNumDias) EXPECT_TRUE(e->isVisible());
            digitar(d.edtNumParcelas, u(c.parcelas));
            // The fields are opened or closed when the count loses the focus, so without the Tab
            // the next check would see the state for the old count.
            QTest::keyClick(d.edtNumParcelas, Qt::Key_Tab);   // leaving the count
            for (int i = 0; i < 6; ++i) EXPECT_EQ(d.edtNumDias[i]->isEnabled(), c.habilitados[i]) << i;
            // An emptied day field is refused by the dialog, not by a conversion.
            digitar(d.edtNumDias[1], {});
            primeiraCobranca(d);
            f2(d);
            EXPECT_TRUE(d.isVisible());
            // The focus returns to the offending field itself, the second one, not just to the
            // first of the six.
            EXPECT_EQ(QApplication::focusWidget(), d.edtNumDias[1]);
            digitar(d.edtNumDias[1], u("45"));
            f2(d);
            EXPECT_FALSE(d.isVisible());
        });
        // One message for two F2 presses: the first was refused for the emptied field, and the
        // second went through with 45.
        EXPECT_EQ(textosMostrados(), QStringList{u("Número de dias para o vencimento, inválido!")});
        roteiro.roteiro().mostradas.clear();
        const TLista<TParcela>& parcelas = pagamentoComposto->crediario->parcelas;
        ASSERT_EQ(parcelas.Count(), c.geradas);
        const QDate hoje = QDate::currentDate();
        // Only the second field was typed in. The 30 and the 50 are what the dialog itself
        // proposes for the first and third instalments.
        EXPECT_EQ(parcelas[0]->dataVencimento, hoje.addDays(30));
        EXPECT_EQ(parcelas[1]->dataVencimento, hoje.addDays(45));
        EXPECT_EQ(parcelas[2]->dataVencimento, hoje.addDays(50));
        // The ninth instalment lies three past the last field, and each step adds 30 days: 80 + 3
        // x 30 = 170 days from today.
        if (c.geradas == 9) { EXPECT_EQ(parcelas[8]->dataVencimento, hoje.addDays(80 + 90)); }
    }
}

// A day field of the six-day layout takes digits only from the keyboard, but
// a paste (Ctrl+V) brings whatever the clipboard holds. A number of days
// counted from the sale cannot be negative: «-30» pasted made an instalment
// due thirty days before the sale, overdue the moment it was recorded. It
// is refused, as text that is no number is; a positive number with blanks
// or a plus sign around it reads as the number.
TEST_P(DialogosAPrazo, CrediarioSeisPrazosColadoForaDaGramatica) {
    // The sign is judged on the number, not on the text: -0 reads as 0 and is accepted as due
    // today, while -30 is refused. A blank inside the digits, as in "3 0", makes the text no
    // number at all, but one in front, as in " 40", does no harm.
    struct Caso {
        const char* colado;
        const char* mensagem;   // nullptr: taken
        int dias;               // the first instalment's days when taken
    } casos[] = {
        {"-30", "O número de dias para o vencimento não pode ser negativo!", 0},
        {"-0", nullptr, 0},
        {"3 0", "Número de dias para o vencimento, inválido!", 0},
        {"+35", nullptr, 35},
        {" 40", nullptr, 40},
    };
    ramo("D");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colado);
        roteiro.roteiro().mostradas.clear();
        abrir("90");
        f7([&](TfrmPagamentoCrediario& d) {
            digitar(d.edtNumParcelas, u("2"));
            QTest::keyClick(d.edtNumParcelas, Qt::Key_Tab);
            d.edtNumDias[0]->setFocus();
            // Selected first so that the paste replaces the proposed days; otherwise the pasted
            // text would be joined to them and another value would be tested.
            d.edtNumDias[0]->selectAll();
            QGuiApplication::clipboard()->setText(u(c.colado));
            QTest::keyClick(d.edtNumDias[0], Qt::Key_V, Qt::ControlModifier);
            primeiraCobranca(d);
            f2(d);
            if (c.mensagem) {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(QApplication::focusWidget(), d.edtNumDias[0]);
                // Leaves by F4 after the refusal; the check below then also shows that no
                // instalment was recorded on the way out.
                QTest::keyClick(d.edtNumDias[0], Qt::Key_F4);
            }
        });
        EXPECT_EQ(textosMostrados(), c.mensagem ? QStringList{u(c.mensagem)} : QStringList{});
        const TLista<TParcela>& parcelas = pagamentoComposto->crediario->parcelas;
        if (c.mensagem) {
            EXPECT_EQ(parcelas.Count(), 0);
            continue;
        }
        ASSERT_EQ(parcelas.Count(), 2);
        EXPECT_EQ(parcelas[0]->dataVencimento, QDate::currentDate().addDays(c.dias));
        for (int i = 0; i < parcelas.Count(); ++i) EXPECT_GE(parcelas[i]->dataVencimento, QDate::currentDate()) << i;
    }
}

// A failure of the tender is told by the dialog, which stays open.
TEST_P(DialogosAPrazo, CrediarioFalhaDoLancamentoFicaNoDialogo) {
    abrir("100");
    f7([&](TfrmPagamentoCrediario& d) {
        primeiraCobranca(d);
        // The dialog's own checks let this through: 100,00 over 200 is 0,50 each, well above the
        // minimum of 0,01. The refusal therefore comes from the tender, and it is told under the
        // title "Erro" instead of the "Atenção" of the field checks.
        digitar(d.edtNumParcelas, u("200"));   // beyond what the tender holds
        f2(d);
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Erro"));
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(u("Não foi possível lançar o crediário. Motivo: ")))
        << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_TRUE(pagamentoComposto->crediario->valor.eZero());
}

// A total with fractions of a centavo: store credit and customer credit
// offer the amount due (the total at the cent), and the offer left by Tab
// and confirmed pays it (it was refused as "maior que o que resta a pagar"
// on every round). Another amount above the remainder is still refused.
TEST_P(DialogosAPrazo, RestanteComFracaoDeCentavoPagoPelaOfertaDaForma) {
    // Lets the customer-credit cases run without any launch in the database, so only the
    // comparison with the amount due is at work.
    credito.semConferencia = true;
    // The limit is the total rounded at the cent, halves upwards: 100,005 gives 100,01, 100,004
    // gives 100,00 and 0,005 gives 0,01. So 100,02 is above the limit for a total of 100,005.
    struct Caso {
        const char* total;
        bool crediario;         // else customer credit
        const char* digitado;   // nullptr keeps the offer
        const char* pago;       // "" when refused
    } casos[] = {
        {"100,005", true, nullptr, "100.01"},   {"100,004", true, nullptr, "100.00"},
        {"100,005", true, "100,02", ""},        {"100,005", false, nullptr, "100.01"},
        {"0,005", false, nullptr, "0.01"},      {"100,005", false, "100,02", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.total) + (c.crediario ? " crediário " : " crédito ") + (c.digitado ? c.digitado : "-"));
        abrir(c.total);
        roteiro.roteiro().mostradas.clear();
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
        // A generic lambda, because the two dialogs are separate types that both have an edtValor;
        // the same steps then run on either.
        const auto passos = [&](auto& d) {
            if (c.digitado) digitar(d.edtValor, u(c.digitado));
            d.edtValor->setFocus();
            QTest::keyClick(d.edtValor, Qt::Key_Tab);   // leaves the field: rounded at the cent
            // The Tab moved the focus on, so it is brought back and F2 is pressed from the amount,
            // now holding the rounded offer.
            d.edtValor->setFocus();
            f2(d);
            if (d.isVisible()) QTest::keyClick(d.edtValor, Qt::Key_F4);
        };
        if (c.crediario)
            f7([&](TfrmPagamentoCrediario& d) {
                primeiraCobranca(d);
                passos(d);
            });
        else
            f9([&](TfrmPagamentoCredito& d) { passos(d); });
        const Currency pago = c.crediario ? pagamentoComposto->crediario->valor : pagamentoComposto->credito->valor;
        if (*c.pago) {
            EXPECT_EQ(textosMostrados(), QStringList{});
            EXPECT_EQ(pago, R(c.pago));
            // Paying 100,01 of 100,005 must leave exactly zero. A remainder of half a centavo, on
            // either side, would fail here.
            EXPECT_TRUE(pagamentoComposto->valorAPagar().eZero());
            EXPECT_TRUE(tela->btnConfirmar->isEnabled());
        } else {
            EXPECT_EQ(textosMostrados(), QStringList{u("O valor é maior que o que resta a pagar!")});
            EXPECT_TRUE(pago.eZero());
        }
    }
}

// F2 pressed in the store-credit or customer-credit amount (which does not
// leave the field): the tender is read at the cent on the typed digits,
// halves away from zero, as leaving the field shows it. It was taken with
// four places (60,005 made a store credit of 60,0050 of the 100,00 due).
TEST_P(DialogosAPrazo, FormaComF2NoCampoLevaOValorNoCentavo) {
    credito.semConferencia = true;
    // The typed digits are rounded once. 60,00495 must give 60,00; going through four places first
    // would make it 60,0050 and then 60,01. The rounding also comes before the comparison with the
    // 100 due: 99,9999 becomes 100 and is taken, 100,005 becomes 100,01 and is refused.
    const struct {
        const char* digitado;
        const char* pago;   // "" when refused
    } casos[] = {{"60,005", "60.01"}, {"60,0049", "60.00"}, {"60,00495", "60.00"}, {"0,005", "0.01"},
                 {"99,995", "100"},   {"99,9999", "100"},   {"100,005", ""}};
    for (const bool crediario : {true, false}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(crediario ? "crediário " : "crédito ") + c.digitado);
            abrir("100");
            roteiro.roteiro().mostradas.clear();
            roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
            const auto passos = [&](auto& d) {
                digitar(d.edtValor, u(c.digitado));
                f2(d);
            };
            if (crediario)
                f7([&](TfrmPagamentoCrediario& d) {
                    primeiraCobranca(d);
                    passos(d);
                });
            else
                f9([&](TfrmPagamentoCredito& d) { passos(d); });
            const Currency pago = crediario ? pagamentoComposto->crediario->valor : pagamentoComposto->credito->valor;
            if (*c.pago) {
                EXPECT_EQ(textosMostrados(), QStringList{});
                // Compared with four decimals because two would hide a leftover fraction: 60,0050
                // and 60,0100 must not pass for one another.
                EXPECT_EQ(pago.formatar(4).toStdString(), R(c.pago).formatar(4).toStdString());
                EXPECT_EQ(pagamentoComposto->valorAPagar().formatar(4).toStdString(), (R("100") - R(c.pago)).formatar(4).toStdString());
                if (crediario) {
                    // The instalments have to add up to the rounded amount as well, so a fraction
                    // dropped from the part cannot survive in one of them.
                    Currency soma;
                    for (int i = 0; i < pagamentoComposto->crediario->parcelas.Count(); ++i)
                        soma += pagamentoComposto->crediario->parcelas[i]->valor;
                    EXPECT_EQ(soma.formatar(4).toStdString(), R(c.pago).formatar(4).toStdString());
                }
            } else {
                EXPECT_EQ(textosMostrados(), QStringList{u("O valor é maior que o que resta a pagar!")});
                EXPECT_TRUE(pago.eZero());
            }
        }
    }
}

// --- the customer-credit dialog ------------------------------------------------------------

// 100 due, 30 in cash and 20 already on credit: the dialog may take 70.
TEST_P(DialogosAPrazo, CreditoValoresESugestaoQueOProprioDialogoAceita) {
    credito.semConferencia = true;
    // As with store credit, the earlier 20 is replaced: 100 - 30 leaves 70 as the limit. The last
    // column is the part at the end, so a refused amount shows the 70 that the second F2 confirmed
    // from the suggestion.
    struct Caso {
        const char* valor;
        const char* mensagem;
        const char* campo;
        const char* credito;
    } casos[] = {
        {"80", "O valor é maior que o que resta a pagar!", "70", "70"},
        {"-5", "O valor deve ser maior ou igual a zero", "70", "70"},
        {"0", nullptr, nullptr, "0"},
        {"70", nullptr, nullptr, "70"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        abrir("100");
        pagamentoComposto->addPagamentoEmDinheiro(R("30"), R("30"));
        pagamentoComposto->addPagamentoEmCredito(R("20"));
        roteiro.roteiro().mostradas.clear();
        f9([&](TfrmPagamentoCredito& d) {
            EXPECT_EQ(d.edtValor->text(), u("20,00"));
            digitar(d.edtValor, u(c.valor));
            f2(d);
            if (!c.mensagem) {
                EXPECT_FALSE(d.isVisible());
                return;
            }
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.edtValor->text(), u(c.campo));
            f2(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(textosMostrados(), c.mensagem ? QStringList{u(c.mensagem)} : QStringList{});
        EXPECT_EQ(pagamentoComposto->credito->valor, R(c.credito));
        EXPECT_EQ(tela->lblCredito->text(), R(c.credito).formatar(2));
    }
}

// Automatic settlement: the amount is compared with the customer's balance.
TEST_P(DialogosAPrazo, CreditoConferidoPeloSaldo) {
    // With "S" no launch is asked for: the amount is held against the sum of the customer's open
    // launches, 30 + 20 = 50. The typed 50,01 misses it by one centavo, and the field goes back to
    // 0,00, not to the balance.
    credito.baixaAutomatica = u("S");
    lancamentoDeCredito(u("A"), "30");
    lancamentoDeCredito(u("B"), "20");
    lancamentoDeCredito(u("OUTRO"), "500", 8);   // another customer's
    abrir("100");
    f9([&](TfrmPagamentoCredito& d) {
        digitar(d.edtValor, u("50,01"));
        f2(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.edtValor->text(), u("0,00"));
        digitar(d.edtValor, u("50"));
        f2(d);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, u("Crédito insuficiente. Valor de crédito disponível : R$ 50,00"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);
    EXPECT_EQ(pagamentoComposto->credito->valor, R("50"));
    // Only launches referenced by number enter the register, and here none was.
    EXPECT_TRUE(registroTexto().isEmpty());
}

// Launches referenced one by one (settlement "N" or "D").
TEST_P(DialogosAPrazo, CreditoPorLancamentos) {
    lancamentoDeCredito(u("A"), "60");
    lancamentoDeCredito(u("B"), "70");
    lancamentoDeCredito(u("C"), "10", 8);   // another customer's
    struct Caso {
        const char* nome;
        QStringList respostas;
        QList<bool> perguntas;
        QStringList mensagens;
        // The field ends at what was really launched, not at what was typed: 100 asked with only A
        // accepted leaves 60,00.
        const char* campo;        // edtValor afterwards
        // The dialog closes as soon as some credit was launched, even if less than the amount
        // asked, and stays open when nothing was found.
        bool fechou;
        const char* credito;
        QStringList creditos;
        QStringList registro;
    };
    // 100 is asked in each case. A gives its 60, the question follows, and B then gives 40 of its
    // 70; the amount is covered, so there is no second question. Naming A again only brings a
    // message and a new request for a number, without another Yes/No. A launch of customer 8 is
    // answered as one that does not exist.
    const Caso casos[] = {
        {"dois lançamentos", {u("A"), u("B")}, {true},
         {u("Crédito lançado: R$ 60,00\rDeseja lançar outro crédito?")}, "100,00", true, "100",
         {u("A|60,00|total"), u("B|40,00|parte")}, {u("A|60,00"), u("B|70,00")}},
        {"o mesmo duas vezes", {u("A"), u("A"), u("B")}, {true},
         {u("Crédito lançado: R$ 60,00\rDeseja lançar outro crédito?"),
          u("O crédito referente ao lançamento: A já está sendo usado!")},
         "100,00", true, "100", {u("A|60,00|total"), u("B|40,00|parte")}, {u("A|60,00"), u("B|70,00")}},
        {"não depois do primeiro", {u("A")}, {false},
         {u("Crédito lançado: R$ 60,00\rDeseja lançar outro crédito?")}, "60,00", true, "60", {u("A|60,00|total")},
         {u("A|60,00")}},
        {"resposta vazia", {QString()}, {false},
         {u("Crédito não localizado."), u("Crédito lançado: R$ 0,00\rDeseja lançar outro crédito?")}, "0,00", false,
         "0", {}, {}},
        {"de outro cliente", {u("C")}, {false},
         {u("Crédito não localizado."), u("Crédito lançado: R$ 0,00\rDeseja lançar outro crédito?")}, "0,00", false,
         "0", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* modo : {"N", "D"}) {
            SCOPED_TRACE(modo);
            credito.baixaAutomatica = u(modo);
            registro.fill({});
            abrir("100");
            roteiro.roteiro().mostradas.clear();
            respostas(c.respostas);
            perguntas(c.perguntas);
            f9([&](TfrmPagamentoCredito& d) {
                digitar(d.edtValor, u("100"));
                f2(d);
                EXPECT_EQ(d.isVisible(), !c.fechou);
                // The dialog object is still alive here, even when already closed, because the
                // steps run before the key call that opened it returns.
                EXPECT_EQ(d.edtValor->text(), u(c.campo));
            });
            EXPECT_EQ(textosMostrados(), c.mensagens);
            EXPECT_EQ(pagamentoComposto->credito->valor, R(c.credito));
            EXPECT_EQ(creditosTexto(), c.creditos);
            EXPECT_EQ(registroTexto(), c.registro);
        }
    }
}

// A second confirmation replaces the credits of the first; the register
// goes with the tender when the payment's tenders are emptied.
TEST_P(DialogosAPrazo, CreditoConfirmadoDuasVezesSubstitui) {
    credito.baixaAutomatica = u("N");
    lancamentoDeCredito(u("A"), "60");
    lancamentoDeCredito(u("B"), "70");
    abrir("100");
    // One answer is enough: A covers the 60 asked, so no further credit is offered and no question
    // has to be scripted.
    respostas({u("A")});
    f9([&](TfrmPagamentoCredito& d) {
        digitar(d.edtValor, u("60"));
        f2(d);
    });
    EXPECT_EQ(creditosTexto(), QStringList{u("A|60,00|total")});
    respostas({u("B")});
    f9([&](TfrmPagamentoCredito& d) {
        EXPECT_EQ(d.edtValor->text(), u("60,00"));
        f2(d);
    });
    EXPECT_EQ(pagamentoComposto->credito->valor, R("60"));
    // B replaces A instead of joining it. Only 60 of its 70 is used, hence "parte", while the
    // register keeps the full 70,00.
    EXPECT_EQ(creditosTexto(), QStringList{u("B|60,00|parte")});
    EXPECT_EQ(registroTexto(), QStringList{u("B|70,00")});

    // An attempt that finds nothing leaves the recorded credit as it was.
    respostas({u("X")});
    perguntas({false});
    f9([&](TfrmPagamentoCredito& d) { f2(d); });
    EXPECT_EQ(creditosTexto(), QStringList{u("B|60,00|parte")});
    EXPECT_EQ(registroTexto(), QStringList{u("B|70,00")});

    // 0 removes the part, its entries and the register.
    f9([&](TfrmPagamentoCredito& d) {
        digitar(d.edtValor, u("0"));
        f2(d);
    });
    EXPECT_TRUE(pagamentoComposto->credito->valor.eZero());
    EXPECT_TRUE(creditosTexto().isEmpty());
    EXPECT_TRUE(registroTexto().isEmpty());

    // A can be taken again because the earlier entries are gone; a leftover one would bring the
    // message that it is already in use.
    respostas({u("A")});
    f9([&](TfrmPagamentoCredito& d) {
        digitar(d.edtValor, u("60"));
        f2(d);
    });
    EXPECT_EQ(registroTexto(), QStringList{u("A|60,00")});
    // No dialog is open at this point, so the payment itself reaches the register that was handed
    // over with the tender.
    pagamentoComposto->excluirFormasDePagamento(false);
    EXPECT_TRUE(registroTexto().isEmpty());
    EXPECT_TRUE(creditosTexto().isEmpty());
}

// The register holds 50 launches: a 51st is refused before it is used.
TEST_P(DialogosAPrazo, CreditoQuinquagesimoPrimeiroLancamentoRecusado) {
    credito.baixaAutomatica = u("N");
    QStringList numeros;
    // 51 launches of 1,00 against 100 due: the amount is not covered by any of them together, so
    // it is the limit that stops the round.
    for (int i = 1; i <= 51; ++i) {
        numeros << QStringLiteral("L%1").arg(i);
        lancamentoDeCredito(numeros.last(), "1");
    }
    abrir("100");
    respostas(numeros);
    // More Yes answers than there can be questions, so that the round does not end early on the No
    // given once the list is empty.
    perguntas(QList<bool>(60, true));
    f9([&](TfrmPagamentoCredito& d) {
        digitar(d.edtValor, u("100"));
        f2(d);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(textosMostrados().last(), TfrmPagamentoCredito::mensagemLimite());
    // What was taken before the limit is kept: 50 launches of 1,00 make 50, and the dialog closes
    // with them.
    EXPECT_EQ(pagamentoComposto->credito->valor, R("50"));
    EXPECT_EQ(pagamentoComposto->credito->listaDeCredito.Count(), 50);
    EXPECT_EQ(registroTexto().size(), 50);
    EXPECT_EQ(registroTexto().last(), u("L50|1,00"));
}

// The installations that reference one launch: the amount is the launch's
// entry, and never more than its balance.
TEST_P(DialogosAPrazo, CreditoDeUmLancamentoReferenciado) {
    credito.porLancamento = true;
    credito.baixaAutomatica = u("S");
    lancamentoDeCredito(u("A"), "60");
    // The launch's balance of 60 is the limit here, although 100 is due. 50 uses part of it, 60
    // uses it up, and 70 is refused with nothing recorded.
    struct Caso {
        const char* valor;
        bool aceito;
        QStringList creditos;
    } casos[] = {
        {"50", true, {u("A|50,00|parte")}},
        {"60", true, {u("A|60,00|total")}},
        {"70", false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        registro.fill({});
        abrir("100");
        roteiro.roteiro().mostradas.clear();
        respostas({u("A"), u("A")});
        f9([&](TfrmPagamentoCredito& d) {
            digitar(d.edtValor, u(c.valor));
            f2(d);
            EXPECT_EQ(d.isVisible(), !c.aceito);
        });
        EXPECT_EQ(textosMostrados(), c.aceito ? QStringList{}
                                              : QStringList{u("O valor é maior que o saldo do lançamento de crédito: "
                                                              "R$ 60,00")});
        EXPECT_EQ(pagamentoComposto->credito->valor, c.aceito ? R(c.valor) : Currency());
        EXPECT_EQ(creditosTexto(), c.creditos);
        // The register shows the balance, so it reads 60,00 also in the case that uses only 50.
        EXPECT_EQ(registroTexto(), c.aceito ? QStringList{u("A|60,00")} : QStringList{});
    }
}

// A credit launch whose first document holds a fraction of a cent (another
// program left 0,004 after settling it by its 10,00) and whose second holds
// 60,00: the launch is referenced by its open document, the one the
// settlement consumes, never by the 0,004 that is worth 0,00.
TEST_P(DialogosAPrazo, CreditoDeLancamentoComDocumentoAbaixoDoCentavo) {
    lancamentoDeCredito(u("A"), "60");
    // The document made by the helper becomes the second of the launch, due on the 10th.
    executar(u("update Parcela set dsDocumento = 'A-2/2', dtVencimento = :venc where dsLancamento = 'A'"),
             {{"venc", QDate(2026, 1, 10)}});
    // Open balance 10.004 - 10 = 0.004. It is due on the 5th, ahead of the other document, so a
    // lookup that simply took the earliest unsettled one would pick it and the test would notice.
    executar(u("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
               "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values ('A', 7, 'Y', 'A-1/2', 1, 10.004, :venc, "
               "10, 0, 0)"),
             {{"venc", QDate(2026, 1, 5)}});
    struct Caso {
        const char* nome;
        bool porLancamento;
        const char* modo;
    } casos[] = {
        {"um lançamento referenciado", true, "S"},
        {"lançamentos um a um", false, "N"},
        {"lançamentos um a um, baixa por crédito", false, "D"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        credito.porLancamento = c.porLancamento;
        credito.baixaAutomatica = u(c.modo);
        registro.fill({});
        abrir("100");
        roteiro.roteiro().mostradas.clear();
        respostas({u("A")});
        // Not expected to be used: 50 is covered by the 60 of the open document, and the check for
        // no messages fails if a question is asked after all.
        perguntas({false});
        f9([&](TfrmPagamentoCredito& d) {
            digitar(d.edtValor, u("50"));
            f2(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(textosMostrados(), QStringList{});
        EXPECT_EQ(pagamentoComposto->credito->valor, R("50"));
        EXPECT_EQ(creditosTexto(), QStringList{u("A|50,00|parte")});
        QStringList documentos;
        for (const TCredito* cr : pagamentoComposto->credito->listaDeCredito) documentos << cr->documento;
        EXPECT_EQ(documentos, QStringList{u("A-2/2")});
        EXPECT_EQ(registroTexto(), QStringList{u("A|60,00")});
    }
}

// VESKOLDRIN: any amount up to what remains, no launch asked for.
TEST_P(DialogosAPrazo, CreditoSemConferencia) {
    credito.semConferencia = true;
    // "N" alone would ask for launches one by one, as in the tests above; semConferencia has to
    // win over it.
    credito.baixaAutomatica = u("N");
    abrir("100");
    bool perguntou = false;
    // Assigns and returns in one step: the flag records that the box was opened, and true answers
    // it.
    roteiro.roteiro().responderTexto = [&](const QString&, const QString&, QString&) { return perguntou = true; };
    f9([&](TfrmPagamentoCredito& d) {
        digitar(d.edtValor, u("100"));
        f2(d);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_FALSE(perguntou);
    EXPECT_EQ(pagamentoComposto->credito->valor, R("100"));
    EXPECT_TRUE(creditosTexto().isEmpty());
    EXPECT_TRUE(tela->btnConfirmar->isEnabled());
}

// A database failure is told by the dialog, which stays open with nothing recorded.
TEST_P(DialogosAPrazo, CreditoFalhaDoBancoFicaNoDialogo) {
    // Both ways of consulting the credit are covered: "S" reads the customer's balance, "N" looks
    // up the launch that was named.
    for (const char* modo : {"S", "N"}) {
        SCOPED_TRACE(modo);
        credito.baixaAutomatica = u(modo);
        abrir("100");
        roteiro.roteiro().mostradas.clear();
        respostas({u("A")});
        // Takes the table away under the dialog so that its query fails. The checks inside the
        // steps are EXPECTs, which do not leave early, and the name is restored before the first
        // ASSERT, so the next mode finds the table again.
        modulo().conexao().executar(u("ALTER TABLE Parcela RENAME TO ParcelaGuardada"));
        f9([&](TfrmPagamentoCredito& d) {
            digitar(d.edtValor, u("10"));
            f2(d);
            EXPECT_TRUE(d.isVisible());
        });
        modulo().conexao().executar(u("ALTER TABLE ParcelaGuardada RENAME TO Parcela"));
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Erro"));
        EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(u("Não foi possível consultar o crédito do cliente. Motivo: ")))
            << roteiro.mostradas()[0].texto.toStdString();
        EXPECT_TRUE(pagamentoComposto->credito->valor.eZero());
    }
}

// The TEST_P bodies above run only through this instantiation, once for each database it supplies.
INSTANCIAR_EM_CADA_BANCO(DialogosAPrazo);

}  // namespace

} // namespace arquivo_CrediarioCreditoTest
