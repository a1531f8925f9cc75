#include <gtest/gtest.h>

#include "core/FrmCancelamentoVenda.h"
#include "core/LogEventos.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/core/PermissoesEmBanco.h"
#include "tests/fixtures/TextoNasFalhas.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmCancelamentoVendaTest {

namespace {

// The sale screen as the liberation-password screen sees it: its fields, and
// a record of what it was asked to do.
class PrincipalDeTeste : public IContextoLiberacao {
public:
    // The callback captures `this` and reads `vDesconto` when it is called, so it gives the
    // discount applied by then, not the one at construction. The object must therefore stay at one
    // address, which the fixture's `unique_ptr` ensures.
    explicit PrincipalDeTeste(db::Conexao& c) : registro(c, [this] { return Currency::deDouble(vDesconto); }) {}

    int vflagSenha() const override { return proposito; }
    QString nomeUsuarioLogado() const override { return QStringLiteral("caixa"); }
    bool isNFC() const override { return nfc; }
    void setCdOperadorCancelamento(int cd) override { cdOperador = cd; }
    int cdOperadorCancelamento() const override { return cdOperador; }
    void setLancamentoDeOS(bool v) override { lancamentoDeOS = v; }
    QString dataServidor() const override { return QStringLiteral("15/03/2024"); }
    TRegistroDeEventos& registroDeEventos() override { return registro; }

    QString textoDesconto() const override { return edtDesconto; }
    // Both the field and the record change, so a test can tell a discount text reset by the screen
    // from one that was simply left alone.
    void setTextoDesconto(const QString& t) override {
        edtDesconto = t;
        feito << QStringLiteral("EdtDesconto=") + t;
    }
    void aplicarPercentualDesconto(double p) override {
        feito << QStringLiteral("desconto %1").arg(p);
        // A percentage p of 200,00 is 2p: 5.5 % stores 11 as the discount value.
        vDesconto = p * 2;  // a sale of 200,00
    }
    Currency valorDesconto() const override { return Currency::deDouble(vDesconto); }

    // The text uses a decimal comma, and this total is what the NF-e cancellation test expects
    // back as 321.5 in the log row.
    Currency valorTotalProdutos() const override { return *Currency::deTexto(u"321,5"); }
    QString codigoDestinatario() const override { return QStringLiteral("77"); }
    void cancelarTela(int tela, bool pergunta, bool nfcCancelada) override {
        // `arg` writes a bool as 0 or 1, so tela 2 with both flags false is recorded as
        // "cancelarTela 2 0 0".
        feito << QStringLiteral("cancelarTela %1 %2 %3").arg(tela).arg(pergunta).arg(nfcCancelada);
    }

    void perguntarQualItemExcluir() override {
        // The throw comes before the recording, so a failed call leaves no trace of itself in
        // `feito`.
        if (falhar) throw Excecao(QStringLiteral("Item não encontrado."));
        feito << QStringLiteral("perguntarQualItemExcluir");
    }
    void pagarEmTransferencia() override { feito << QStringLiteral("pagarEmTransferencia"); }
    void alterarPrecoUnitarioNFCe() override { feito << QStringLiteral("alterarPrecoUnitarioNFCe"); }
    void desbloquearcomanda() override { feito << QStringLiteral("desbloquearcomanda"); }

    bool codigoVendaHabilitado() const override { return codigoHabilitado; }
    void focarCodigoVenda() override { feito << QStringLiteral("foco edtCodigoC"); }
    void focarCodigoNFe() override { feito << QStringLiteral("foco EdtCodigo"); }

    int proposito = 0;
    bool nfc = false;
    bool codigoHabilitado = true;
    bool falhar = false;
    // Starting at "5,5" lets a test tell whether the screen read the percentage: "desconto 5.5" if
    // it did, "desconto 0" if it did not.
    QString edtDesconto = QStringLiteral("5,5");
    double vDesconto = 0;
    int cdOperador = 0;
    // Starts true so that the NF-e cancellation test can see the screen turn it off.
    bool lancamentoDeOS = true;
    QStringList feito;
    TRegistroDeEventos registro;
};

} // namespace

class LiberacaoPorSenha : public TesteComUsuarios {
protected:
    // A skip or fatal failure in the base only returns from the base's own `SetUp`, so it is
    // checked again here before anything uses the database.
    void SetUp() override {
        TesteComUsuarios::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // CAIXA, the logged-in user, holds only 22, which none of the tested purposes asks for.
        // GERENTE holds the code of each purpose, and FISCAL only 612. The person codes 5, 6 and 8
        // differ so that the operator recorded shows who gave the release.
        usuario(QStringLiteral("CAIXA"), QStringLiteral("123"), 5);
        permissao(QStringLiteral("CAIXA"), QStringLiteral("22"));
        usuario(QStringLiteral("GERENTE"), QStringLiteral("456"), 6);
        for (const char* tag : {"612", "613", "615", "617", "632", "852"})
            permissao(QStringLiteral("GERENTE"), QString::fromLatin1(tag));
        usuario(QStringLiteral("FISCAL"), QStringLiteral("789"), 8);
        permissao(QStringLiteral("FISCAL"), QStringLiteral("612"));
        principal = std::make_unique<PrincipalDeTeste>(modulo().conexao());
    }
    void TearDown() override {
        // The screen was built on a reference to `principal`, and `principal` on the database
        // connection, so they go in that order before the base closes down. Both pointers may be
        // null here, after a skipped `SetUp` or once the screen has freed itself, and deleting
        // null does nothing.
        delete tela.data();
        principal.reset();
        TesteComUsuarios::TearDown();
    }

    // Replaces any screen still open and sets the purpose before building the new one. Only
    // `feito` is cleared: `cdOperador`, `lancamentoDeOS`, the discount and the messages shown
    // carry over from one opening to the next within a test.
    void abrir(int proposito) {
        delete tela.data();
        principal->proposito = proposito;
        principal->feito.clear();
        tela = new TFrmCancelamentoVenda(*principal);
        tela->setWindowTitle(TFrmCancelamentoVenda::tituloDoProposito(proposito, principal->nfc));
        tela->show();
        tela->activateWindow();
        // The focus and keyboard checks need an active window. A failed assertion here returns
        // only from `abrir`; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.data()));
    }
    // Sets the name directly, without key events, but types the password and Return as keys, since
    // it is Return in the password field that starts the check. A test of how names are typed has
    // to send its own keys to the combo.
    void senha(const QString& usuarioDigitado, const QString& s) {
        tela->cbbUsuario->setCurrentText(usuarioDigitado);
        tela->EdtSenha->setFocus();
        QTest::keyClicks(tela->EdtSenha, s);
        QTest::keyClick(tela->EdtSenha, Qt::Key_Return);
    }
    // The screen frees itself once the event loop runs.
    bool liberada() {
        // Delivers only the pending deferred deletions, which stand in for the event loop's turn;
        // `tela` then becomes null if the screen had asked to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tela.isNull();
    }
    struct Log {
        QString dsEvento, cdOpcao, hrEvento;
        QDate dtEvento;
        double vlValor;
        int cdUsuario;
    };
    // Reads the whole table with no ordering, which is enough for tests that expect either no row
    // or exactly one.
    std::vector<Log> logGravado() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEvento, cdOpcao, hrEvento, dtEvento, vlValor, cdUsuario from LogEventos"));
        q.open();
        std::vector<Log> r;
        for (; !q.eof(); q.next())
            r.push_back({q.campo(QStringLiteral("dsEvento")).asString(), q.campo(QStringLiteral("cdOpcao")).asString(),
                         q.campo(QStringLiteral("hrEvento")).asString(), q.campo(QStringLiteral("dtEvento")).asDate(),
                         q.campo(QStringLiteral("vlValor")).asFloat(), q.campo(QStringLiteral("cdUsuario")).asInteger()});
        return r;
    }

    ui::RoteiroAtivo roteiro;
    std::unique_ptr<PrincipalDeTeste> principal;
    // Becomes null when the screen is destroyed by whatever route, so the `delete tela.data()`
    // calls cannot free it twice.
    QPointer<TFrmCancelamentoVenda> tela;
};

TEST_P(LiberacaoPorSenha, FormaDaTela) {
    // Turned off first, so that finding it on after `abrir` shows that opening the screen did it.
    NaoProcessaMsg();
    abrir(1);
    EXPECT_TRUE(processaMsgAtivo()) << "the screen turns Enter-as-Tab on";
    EXPECT_EQ(FrmCancelamentoVenda, tela.data());
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Liberação para Cancelamento da NF-e ou NFS-e"));
    // The sale screen gives the logged-in name as "caixa"; the combo shows it in upper case.
    EXPECT_EQ(tela->cbbUsuario->currentText(), QStringLiteral("CAIXA"));
    EXPECT_EQ(tela->cbbUsuario->count(), 3);
    EXPECT_EQ(tela->EdtSenha->maxLength(), 8);
    EXPECT_EQ(tela->EdtSenha->echoMode(), QLineEdit::Password);
    QTest::keyClicks(tela->EdtSenha, QStringLiteral("12"));
    EXPECT_EQ(tela->EdtSenha->displayText(), QStringLiteral("**"));

    // digits typed in the user name are dropped
    tela->cbbUsuario->setFocus();
    tela->cbbUsuario->lineEdit()->clear();
    QTest::keyClicks(tela->cbbUsuario, QStringLiteral("ger3ente1"));
    EXPECT_EQ(tela->cbbUsuario->currentText(), QStringLiteral("GERENTE"));

    // the password field keeps Enter for itself while it has the focus
    tela->EdtSenha->setFocus();
    EXPECT_FALSE(processaMsgAtivo());
    tela->cbbUsuario->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(processaMsgAtivo());

    EXPECT_EQ(tela->Ajuda1->shortcut(), QKeySequence(Qt::Key_F1));
    tela->Ajuda1->trigger();
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Rotina não disponível nesta versão."));

    EXPECT_EQ(TFrmCancelamentoVenda::tituloDoProposito(1, true), QStringLiteral("Liberação para Cancelamento da NFC-e"));
    // Purpose 2 has no title of its own and falls back to "Senha", whatever the NFC-e flag.
    EXPECT_EQ(TFrmCancelamentoVenda::tituloDoProposito(2, true), QStringLiteral("Senha"));
}

// With no window manager there is no title bar: what the box releases is
// written inside it, whole; the plain "Senha" adds nothing and stays out.
TEST_P(LiberacaoPorSenha, PropositoEscritoDentroDaJanela) {
    for (int proposito : {0, 1, 3, 5, 7, 11, 12, 2}) {
        for (bool nfc : {true, false}) {
            principal->nfc = nfc;
            abrir(proposito);
            const QString titulo = TFrmCancelamentoVenda::tituloDoProposito(proposito, nfc);
            SCOPED_TRACE(titulo.toStdString());
            QLabel* l = tela->lblProposito;
            ASSERT_TRUE(l);
            if (titulo == QLatin1String("Senha")) {
                EXPECT_FALSE(l->isVisible());
                continue;
            }
            EXPECT_TRUE(l->isVisible());
            EXPECT_EQ(l->text(), titulo);
            // The text's width in the label's own font must not exceed the space inside the label,
            // or a long title would be cut off.
            EXPECT_LE(l->fontMetrics().horizontalAdvance(titulo), l->contentsRect().width());
            EXPECT_TRUE(tela->rect().contains(l->geometry()));
        }
    }
}

TEST_P(LiberacaoPorSenha, DescontoDentroDoLimiteNaNFe) {
    abrir(0);
    senha(QStringLiteral("GERENTE"), QStringLiteral("456"));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(principal->cdOperador, 6);
    // The text "5,5" is read as 5.5 and applied before the focus returns to the sale screen; the
    // order in the list is part of the check.
    EXPECT_EQ(principal->feito, (QStringList{QStringLiteral("desconto 5.5"), QStringLiteral("foco EdtCodigo")}));
    // logged when the sale is stored
    ASSERT_TRUE(principal->registro.logEvento);
    EXPECT_EQ(principal->registro.logEvento->dsEvento, QStringLiteral("Deu um desconto de 5,5000 %, (DENTRO do limite)"));
    EXPECT_EQ(principal->registro.logEvento->cdOpcao, QStringLiteral("18"));
    EXPECT_EQ(principal->registro.logEvento->cdUsuario, 6);
    EXPECT_EQ(principal->registro.logEvento->dtEvento.date(), QDate(2024, 3, 15));
    EXPECT_EQ(principal->registro.logEvento->hrEvento.size(), 8);
    // The event is only held in the registry at this point; no row has reached the table.
    EXPECT_TRUE(logGravado().empty());
    EXPECT_TRUE(processaMsgAtivo());
    EXPECT_TRUE(liberada());
    EXPECT_EQ(FrmCancelamentoVenda, nullptr);
}

TEST_P(LiberacaoPorSenha, DescontoAcimaDoLimiteNaVenda) {
    principal->nfc = true;  // on the sale tab the percentage is not read
    abrir(5);
    // The name is given in lower case and still matches GERENTE.
    senha(QStringLiteral("gerente"), QStringLiteral("456"));
    EXPECT_EQ(principal->feito, (QStringList{QStringLiteral("desconto 0"), QStringLiteral("foco edtCodigoC")}));
    ASSERT_TRUE(principal->registro.logEvento);
    EXPECT_EQ(principal->registro.logEvento->dsEvento, QStringLiteral("Deu um desconto de 0,0000 %, (ACIMA do limite)"));
}

TEST_P(LiberacaoPorSenha, CancelamentoNaNFeGravaOLogNaHora) {
    abrir(1);
    senha(QStringLiteral("FISCAL"), QStringLiteral("789"));
    EXPECT_FALSE(principal->lancamentoDeOS);
    // With `nfc` false the screen cancels tela 2; the sale test below expects tela 1 with the last
    // flag set.
    EXPECT_EQ(principal->feito, (QStringList{QStringLiteral("cancelarTela 2 0 0"), QStringLiteral("foco EdtCodigo")}));
    const auto log = logGravado();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].dsEvento, QStringLiteral("Cancelamento de NF-e (na tela), dest: 77"));
    EXPECT_EQ(log[0].cdOpcao, QStringLiteral("9"));
    EXPECT_EQ(log[0].cdUsuario, 8);
    EXPECT_EQ(log[0].dtEvento, QDate(2024, 3, 15));
    // The logged value is the products' total, 321,5, not the discount value, which is still 0
    // here.
    EXPECT_DOUBLE_EQ(log[0].vlValor, 321.5);
}

// The sale cancelled by the supervisor goes to the screen's reset, which
// releases the pre-sales of its comandas itself, after the sale's cards are
// undone (CommitEmDuvidaNaTela.LiberacaoPeloSupervisorSemConfirmacaoDitaUmaVezEAssentadaNoLogin):
// this screen releases nothing before it.
TEST_P(LiberacaoPorSenha, CancelamentoNaVendaPassaAoReinicioDaTela) {
    principal->nfc = true;
    abrir(1);
    senha(QStringLiteral("GERENTE"), QStringLiteral("456"));
    EXPECT_EQ(principal->feito, (QStringList{QStringLiteral("cancelarTela 1 0 1"), QStringLiteral("foco edtCodigoC")}));
    EXPECT_TRUE(logGravado().empty());

    // `nfc` stays true, so only the disabled sale code field changes the outcome: the focus goes
    // to `EdtCodigo` instead.
    principal->codigoHabilitado = false;
    abrir(1);
    senha(QStringLiteral("GERENTE"), QStringLiteral("456"));
    EXPECT_EQ(principal->feito, (QStringList{QStringLiteral("cancelarTela 1 0 1"), QStringLiteral("foco EdtCodigo")}));
}

// Purpose 7 is the only one in the table that expects no focus request after its action.
TEST_P(LiberacaoPorSenha, AcaoDeCadaProposito) {
    struct Caso {
        int proposito;
        QStringList feito;
    } casos[] = {
        {3, {QStringLiteral("perguntarQualItemExcluir"), QStringLiteral("foco EdtCodigo")}},
        {7, {QStringLiteral("pagarEmTransferencia")}},
        {11, {QStringLiteral("alterarPrecoUnitarioNFCe"), QStringLiteral("foco EdtCodigo")}},
        {12, {QStringLiteral("desbloquearcomanda"), QStringLiteral("foco EdtCodigo")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.proposito);
        abrir(c.proposito);
        senha(QStringLiteral("GERENTE"), QStringLiteral("456"));
        EXPECT_EQ(principal->feito, c.feito);
        // The screen is hidden but not yet destroyed, as no deferred deletion has been delivered,
        // so `tela` can still be used.
        EXPECT_FALSE(tela->isVisible());
    }
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(LiberacaoPorSenha, CadaPropositoPedeOSeuCodigo) {
    // FISCAL holds 612 only: he releases cancellations and nothing else
    for (int proposito : {0, 1, 3, 5, 7, 11, 12}) {
        SCOPED_TRACE(proposito);
        abrir(proposito);
        senha(QStringLiteral("FISCAL"), QStringLiteral("789"));
        // Purposes 1 and 3 are both released by code 612, the only one FISCAL holds.
        const bool libera = proposito == 1 || proposito == 3;
        EXPECT_EQ(tela->isVisible(), !libera);
        EXPECT_EQ(roteiro.mostradas().size(), libera ? 0u : 1u);
        // The messages accumulate across openings, so they are cleared for the next round to count
        // its own.
        roteiro.roteiro().mostradas.clear();
    }
    EXPECT_EQ(TFrmCancelamentoVenda::codigoDoProposito(0), QStringLiteral("613"));
    EXPECT_EQ(TFrmCancelamentoVenda::codigoDoProposito(5), QStringLiteral("615"));
    EXPECT_EQ(TFrmCancelamentoVenda::codigoDoProposito(7), QStringLiteral("852"));
    EXPECT_EQ(TFrmCancelamentoVenda::codigoDoProposito(11), QStringLiteral("617"));
    EXPECT_EQ(TFrmCancelamentoVenda::codigoDoProposito(12), QStringLiteral("632"));
}

TEST_P(LiberacaoPorSenha, NegacaoMantemATela) {
    abrir(3);
    senha(QStringLiteral("GERENTE"), QStringLiteral("654"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Acesso Negado"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Restrição de Acesso"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
    EXPECT_TRUE(tela->isVisible());
    // The operator is recorded only on a release, so a refused password leaves the initial 0.
    EXPECT_EQ(principal->cdOperador, 0);
    EXPECT_TRUE(principal->feito.isEmpty());
    EXPECT_EQ(tela->focusWidget(), tela->EdtSenha);
    EXPECT_EQ(tela->EdtSenha->selectedText(), QStringLiteral("654"));
    EXPECT_FALSE(processaMsgAtivo()) << "the next Enter in the password still checks";

    // typed over, the right password releases
    QTest::keyClicks(tela->EdtSenha, QStringLiteral("456"));
    // The refused "654" is still selected, so the typed digits replace it; without the selection
    // the field would hold more than "456". The keypad's Enter is used here, which must work like
    // Return.
    QTest::keyClick(tela->EdtSenha, Qt::Key_Enter);
    EXPECT_EQ(principal->feito.value(0), QStringLiteral("perguntarQualItemExcluir"));
}

TEST_P(LiberacaoPorSenha, EnterComoTabNoUsuarioEEnterDeVerdadeNaSenha) {
    abrir(11);
    ASSERT_TRUE(processaMsgAtivo());
    tela->cbbUsuario->setFocus();
    tela->cbbUsuario->lineEdit()->selectAll();
    QTest::keyClicks(tela->cbbUsuario, QStringLiteral("GERENTE"));
    // the application's Enter-as-Tab moves on to the password
    QTest::keyClick(tela->cbbUsuario, Qt::Key_Return);
    // Lets the focus move that stands for Tab take place before the focus is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(tela->focusWidget(), tela->EdtSenha);
    EXPECT_EQ(tela->cbbUsuario->count(), 3);
    // there Enter is the check, and no Tab follows it
    QTest::keyClicks(tela->EdtSenha, QStringLiteral("654"));
    QTest::keyClick(tela->EdtSenha, Qt::Key_Return);
    // Gives any stray Tab the chance to run, so the focus check below would notice it.
    QCoreApplication::processEvents();
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(tela->focusWidget(), tela->EdtSenha);
    QTest::keyClicks(tela->EdtSenha, QStringLiteral("456"));
    QTest::keyClick(tela->EdtSenha, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(principal->feito, (QStringList{QStringLiteral("alterarPrecoUnitarioNFCe"), QStringLiteral("foco EdtCodigo")}));
    EXPECT_TRUE(processaMsgAtivo());
}

// A supervisor who types his name the moment the screen has the keyboard
// replaces the logged-in name whole, however soon the keys come after the
// focus: the first key selects what was there.
TEST_P(LiberacaoPorSenha, NomeDigitadoLogoNaEntradaSubstituiOLogado) {
    abrir(11);
    tela->EdtSenha->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(tela->cbbUsuario->currentText(), QStringLiteral("CAIXA"));
    // Back to the name by Tab, and typed before anything else runs.
    tela->cbbUsuario->setFocus(Qt::BacktabFocusReason);
    // Removes any selection made by the focus change itself, leaving the replacement of CAIXA to
    // depend on the first key alone.
    tela->cbbUsuario->lineEdit()->deselect();
    QTest::keyClicks(tela->cbbUsuario, QStringLiteral("GERENTE"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tela->cbbUsuario->currentText(), QStringLiteral("GERENTE"));
    // A selection arriving late would make the next key erase the name just typed.
    EXPECT_FALSE(tela->cbbUsuario->lineEdit()->hasSelectedText());
}

TEST_P(LiberacaoPorSenha, PropositoDesconhecidoNaoFazNada) {
    abrir(2);
    // Name and password are both right, so the lack of action comes from the purpose alone: no
    // message, no operator recorded, and the screen stays open.
    senha(QStringLiteral("GERENTE"), QStringLiteral("456"));
    EXPECT_TRUE(tela->isVisible());
    EXPECT_TRUE(principal->feito.isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(principal->cdOperador, 0);
}

TEST_P(LiberacaoPorSenha, FalhaNaAcaoVaiParaACaixaDeErro) {
    principal->falhar = true;
    abrir(3);
    senha(QStringLiteral("GERENTE"), QStringLiteral("456"));
    // The exception thrown by the action does not escape the key press; its text reaches the user
    // in an error box.
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Item não encontrado."));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
}

// Leaving a discount purpose (0 or 5) resets the discount text and value before moving the focus,
// except for purpose 5 with `nfc` set and the sale code field enabled, which only moves the focus.
// Purposes 7, 11 and 12 ask nothing of the sale screen.
TEST_P(LiberacaoPorSenha, SairComEsc) {
    struct Caso {
        int proposito;
        bool nfc;
        bool codigoHabilitado;
        QStringList feito;
    } casos[] = {
        {0, false, true,
         {QStringLiteral("EdtDesconto=0,00"), QStringLiteral("desconto 0"), QStringLiteral("foco EdtCodigo")}},
        {5, true, true, {QStringLiteral("foco edtCodigoC")}},
        {5, true, false,
         {QStringLiteral("EdtDesconto=0,00"), QStringLiteral("desconto 0"), QStringLiteral("foco EdtCodigo")}},
        {1, true, true, {QStringLiteral("foco edtCodigoC")}},
        {3, false, true, {QStringLiteral("foco EdtCodigo")}},
        {7, false, true, {}},
        {11, true, true, {}},
        {12, false, true, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.proposito);
        principal->nfc = c.nfc;
        principal->codigoHabilitado = c.codigoHabilitado;
        abrir(c.proposito);
        tela->EdtSenha->setFocus();
        QTest::keyClick(tela->EdtSenha, Qt::Key_Escape);
        EXPECT_EQ(principal->feito, c.feito);
        EXPECT_FALSE(tela->isVisible());
        EXPECT_TRUE(processaMsgAtivo());
        EXPECT_TRUE(liberada());
    }
    // Esc in the user combo leaves too
    abrir(7);
    QTest::keyClick(tela->cbbUsuario, Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    // `abrir` does not reset the operator, so this also covers the openings in the loop above: no
    // Esc recorded one.
    EXPECT_EQ(principal->cdOperador, 0);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// Value-parameterised tests run only once their suite is instantiated, so without this line none
// of the tests above would execute.
INSTANCIAR_EM_CADA_BANCO(LiberacaoPorSenha);

} // namespace arquivo_FrmCancelamentoVendaTest
