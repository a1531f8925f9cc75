// The withdrawal form on SQLite and PostgreSQL: the form under the offscreen
// platform driven by keys, the real supervisor release and the real cash
// operation store of the sale screen.

#include <gtest/gtest.h>

#include "core/FrmVerificarPermissao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/LogEventos.h"
#include "payment/FrmSangria.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"

#include <QTemporaryDir>
#include "tests/core/PermissoesEmBanco.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmSangriaTest {


namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

// Takes the place of the receipt printer for the whole test: SetUp installs it with
// definirImpressaoCaixa, so a stored withdrawal keeps its title here and puts nothing on paper.
class ImpressaoNula : public IImpressaoCaixa {
public:
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString&, const QString&, const QString&,
                                        Currency) override {
        titulos << titulo;
    }
    QStringList titulos;
};

// The operator 17 ("CAIXA") of till 03; with or without code 834.
class ContextoSangriaTeste : public IContextoSangria {
public:
    ContextoSangriaTeste(db::Conexao& c, TRegistroDeEventos& r) : conexao(c), registro(r) {}
    // Answers from tem834 whatever is asked, and notes the question as "code/level". A test can
    // thus check that the form asked for "834/V" and not for another code.
    bool possuiPermissao(const QString& codigo, const QString& nivel) override {
        perguntas << codigo + QLatin1Char('/') + nivel;
        return tem834;
    }
    // The title is noted before the dialog opens, so it stays in the list even when the release is
    // cancelled, and an empty list means no release was asked for. The dialog itself is the real
    // one; cdfuncionario is passed on by reference for it to fill in.
    bool liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdfuncionario) override {
        titulos << titulo;
        return TfrmVerificarPermissao::liberar(nullptr, codigo, QStringLiteral("V"), titulo, QStringLiteral("CAIXA"),
                                               cdfuncionario);
    }
    QString codigoOperador() override { return QStringLiteral("17"); }
    // Builds a new store on each call and sets the till's state before saving. The operator is
    // fixed at 17 here while autorizou comes from the form, which is how the rows and the log
    // entry can carry different people.
    QString salvarSupSangAberturaCaixa(int tipo, Currency valor, const QString& autorizou, const QString& justificativa,
                                       int tipoSangria) override {
        TCaixaOperacoes op(conexao, registro);
        op.codigoOperador = QStringLiteral("17");
        op.dataServidor = QStringLiteral("10/05/2024");
        op.numeroDoCaixaECF = QStringLiteral("03");
        op.vTurno = QStringLiteral("2");
        op.textoBarraDeStatus = QStringLiteral("CAIXA | Cx. 03");
        op.pastaDoCaixa = pastaDoCaixa.path();
        return op.salvarSupSangAberturaCaixa(tipo, valor, autorizou, justificativa, tipoSangria);
    }
    // Held by reference: the connection and the event log must outlive this object, which is why
    // TearDown destroys ctx before registro.
    db::Conexao& conexao;
    TRegistroDeEventos& registro;
    // The folder is created with the context and removed with it, so files from one test are not
    // seen by the next.
    QTemporaryDir pastaDoCaixa;   // the till's own folder
    bool tem834 = true;
    QStringList perguntas, titulos;
};

class Sangria : public TesteComUsuarios {
protected:
    void SetUp() override {
        TesteComUsuarios::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the lines below would go on to use a database that is not ready.
        if (IsSkipped() || HasFatalFailure()) return;
        usuario(QStringLiteral("CAIXA"), QStringLiteral("123"), 17);
        usuario(QStringLiteral("GERENTE"), QStringLiteral("456"), 6);
        // The code is granted to GERENTE alone, so a release has to be signed by employee 6, told
        // apart from operator 17 in LogEventos.
        permissao(QStringLiteral("GERENTE"), QStringLiteral("834"));
        registro = std::make_unique<TRegistroDeEventos>(modulo().conexao());
        ctx = std::make_unique<ContextoSangriaTeste>(modulo().conexao(), *registro);
        // The context and the printer are global; the previous ones are kept so that TearDown can
        // put them back.
        anteriorCtx = definirContextoSangria(ctx.get());
        anteriorImpressao = definirImpressaoCaixa(&impressora);
        form = std::make_unique<TFormSangria>();
        form->open();
        form->activateWindow();
        // Focus changes take effect in the active window, and the tests depend on fields being
        // entered and left, so the test stops here if the window does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override {
        // The order matters: the form goes while its context and printer are still installed, the
        // globals are restored before ctx is destroyed, and the base, which provides the
        // connection, is closed last.
        form.reset();
        definirImpressaoCaixa(anteriorImpressao);
        definirContextoSangria(anteriorCtx);
        ctx.reset();
        registro.reset();
        TesteComUsuarios::TearDown();
    }

    // Fills the form as an operator would and ends with the focus in the justification. A null
    // tipo leaves the choice of type as it is.
    void preencher(QRadioButton* tipo, const char* valor, const char* justificativa) {
        if (tipo) QTest::mouseClick(tipo, Qt::LeftButton);
        form->EdtValor->setFocus();
        // With the old text selected, the first key typed replaces it instead of adding to it.
        form->EdtValor->selectAll();
        QTest::keyClicks(form->EdtValor, u(valor));
        // Leaving the field is what formats the amount: "50" becomes "50,00".
        QTest::keyClick(form->EdtValor, Qt::Key_Tab);
        form->edtJustificativa->setFocus();
        form->edtJustificativa->selectAll();
        // An empty justificativa sends no keys, so the old text has to be deleted separately or it
        // would survive into the next case.
        QTest::keyClick(form->edtJustificativa, Qt::Key_Backspace);
        QTest::keyClicks(form->edtJustificativa, u(justificativa));
    }
    void f2() { QTest::keyClick(form->edtJustificativa, Qt::Key_F2); }

    // Gives one string per row, with the columns joined by "|", as in "17|17|Sangria|Dinheiro".
    // Values are trimmed so that padding from a column type does not affect the comparison.
    QStringList q(const QString& sql) {
        db::Query c(modulo().conexao());
        c.setSQL(sql);
        c.open();
        QStringList r;
        for (; !c.eof(); c.next()) {
            QStringList colunas;
            for (int i = 0; i < c.quantidadeDeCampos(); ++i) colunas << c.campo(i).asString().trimmed();
            r << colunas.join(QLatin1Char('|'));
        }
        return r;
    }
    // Comparing the whole list with a single text also proves that no second message was shown.
    QStringList textos() const {
        QStringList r;
        for (const auto& m : roteiro.mostradas()) r << m.texto;
        return r;
    }

    ui::RoteiroAtivo roteiro;
    ImpressaoNula impressora;
    IImpressaoCaixa* anteriorImpressao = nullptr;
    std::unique_ptr<TRegistroDeEventos> registro;
    std::unique_ptr<ContextoSangriaTeste> ctx;
    IContextoSangria* anteriorCtx = nullptr;
    std::unique_ptr<TFormSangria> form;
};

TEST_P(Sangria, EntradasRecusadasNaoGravam) {
    struct Caso {
        // The case without a type has to come first, since preencher cannot undo a radio button
        // chosen by an earlier case.
        bool comTipo;
        const char* valor;
        const char* justificativa;
        const char* mensagem;
    } casos[] = {
        {false, "10", "X", "Selecione o tipo da sangria, Dinheiro ou Cheque."},
        {true, "0", "X", "O valor da sangria deve ser maior que zero."},
        {true, "-5", "X", "O valor da sangria deve ser maior que zero."},
        // A typo is no amount (it was left as 0,00 and refused as zero).
        {true, "10,0,0", "X", "Valor inválido!"},
        {true, "1.234,5,6", "X", "Valor inválido!"},
        {true, "10", "", "Digite uma justificativa."},
        // Blanks say nothing: they were stored as the withdrawal's reason.
        {true, "10", "   ", "Digite uma justificativa."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        // Cleared before the fields are filled, so a message raised while leaving the amount field
        // counts as well as one raised by F2.
        roteiro.roteiro().mostradas.clear();
        preencher(caso.comTipo ? form->rbDinheiro : nullptr, caso.valor, caso.justificativa);
        f2();
        EXPECT_EQ(textos(), QStringList{u(caso.mensagem)});
        EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Atenção"));
    }
    EXPECT_TRUE(q(QStringLiteral("select dsLancamento from Caixa")).isEmpty());
    EXPECT_TRUE(ctx->titulos.isEmpty());
}

// F2 pressed in the amount field (the field not left): the withdrawal is
// the typed amount at the cent, rounded on the typed digits, as the field
// shows it once left and as its receipt prints it; an amount that is 0,00 at
// the cent is refused like 0, and nothing is stored.
TEST_P(Sangria, ValorComF2NoCampoGravadoNoCentavo) {
    const struct {
        const char* digitado;
        const char* gravado;   // null: refused
    } casos[] = {{"10,005", "10,0100"}, {"2,675", "2,6800"}, {"0,004", nullptr}, {"7,1249", "7,1200"}};
    // Grows along with the table, which is not emptied between cases: after the last one it holds
    // 10,0100, 2,6800 and 7,1200. The refused 0,004 adds nothing, so its pass must still find two
    // rows.
    QStringList esperados;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        roteiro.roteiro().mostradas.clear();
        // The type and the justification are filled again because a stored withdrawal clears them.
        // The "0" is then typed over without leaving the field.
        preencher(form->rbDinheiro, "0", "TROCO");
        form->EdtValor->setFocus();
        form->EdtValor->selectAll();
        QTest::keyClicks(form->EdtValor, u(c.digitado));
        QTest::keyClick(form->EdtValor, Qt::Key_F2);
        if (c.gravado) {
            esperados << u(c.gravado);
        } else {
            EXPECT_EQ(textos(), QStringList{u("O valor da sangria deve ser maior que zero.")});
        }
        QStringList gravados;
        db::Query v(modulo().conexao());
        v.setSQL(QStringLiteral("select vlValor from Caixa order by dsLancamento"));
        v.open();
        // Four decimal places expose a fraction that was not rounded away: 7,1249 stored as typed
        // would differ from the expected 7,1200.
        for (; !v.eof(); v.next()) gravados << v.campo(0).asCurrency().formatar(4);
        // Each withdrawal must leave one row in Lancto for its row in Caixa, and a refused one a
        // row in neither.
        const QStringList lancamentos = q(QStringLiteral("select vlValor from Lancto"));
        EXPECT_EQ(lancamentos.size(), gravados.size());
        EXPECT_EQ(gravados, esperados);
    }
}

TEST_P(Sangria, ComPermissaoGravaComOCodigoDoOperador) {
    preencher(form->rbDinheiro, "50", "deposito no banco");
    EXPECT_EQ(form->EdtValor->text(), u("50,00"));
    EXPECT_EQ(form->edtJustificativa->text(), u("DEPOSITO NO BANCO"));
    f2();
    EXPECT_EQ(ctx->perguntas, QStringList{u("834/V")});
    EXPECT_TRUE(ctx->titulos.isEmpty());
    EXPECT_EQ(q(QStringLiteral("select dsLancamento, cdPessoa, vlValor, dsCaixa, dsExtenso from Caixa")).size(), 1);
    EXPECT_EQ(q(QStringLiteral("select cdPessoa, cdPessoa_1, dsCaixa, dsExtenso from Caixa")),
              QStringList{u("17|17|Sangria|Dinheiro")});
    // With the operator's own permission the log entry carries 17; compare the supervisor test,
    // where it carries 6.
    EXPECT_EQ(q(QStringLiteral("select cdUsuario from LogEventos")), QStringList{u("17")});
    // Cleared for the next one: a second F2 at once is refused.
    EXPECT_EQ(form->tipoEscolhido(), -1);
    EXPECT_EQ(form->EdtValor->text(), u("0,00"));
    EXPECT_TRUE(form->edtJustificativa->text().isEmpty());
    roteiro.roteiro().mostradas.clear();
    // Type, amount and justification are all missing now, yet one message is expected: the type is
    // checked first and the refusal stops there.
    f2();
    EXPECT_EQ(textos(), QStringList{u("Selecione o tipo da sangria, Dinheiro ou Cheque.")});
    EXPECT_TRUE(form->isVisible());
}

TEST_P(Sangria, SemPermissaoOSupervisorLibera) {
    ctx->tem834 = false;
    preencher(form->rbCheque, "80", "malote");
    // The timer must be set before f2(), which does not return until the modal release dialog
    // closes; the timer fires inside that dialog's event loop, when frmVerificarPermissao already
    // exists.
    QTimer::singleShot(0, [] {
        ASSERT_NE(frmVerificarPermissao, nullptr);
        frmVerificarPermissao->cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
        QTest::keyClicks(frmVerificarPermissao->EdtSenha, QStringLiteral("456"));
        QTest::keyClick(frmVerificarPermissao->EdtSenha, Qt::Key_Return);
        // If the password were not accepted, the open dialog would hold f2() forever. Rejecting it
        // turns a hang into a failed check; the pointer is tested again because the dialog may be
        // gone by now.
        if (frmVerificarPermissao && frmVerificarPermissao->isVisible()) frmVerificarPermissao->reject();
    });
    f2();
    EXPECT_EQ(ctx->titulos, QStringList{u("Realizar sangria em cheque no caixa.")});
    // The rows carry the logged operator; the log entry the supervisor.
    EXPECT_EQ(q(QStringLiteral("select cdPessoa, cdPessoa_1, dsCaixa, dsExtenso from Caixa")),
              QStringList{u("17|17|Sangria|Cheque")});
    EXPECT_EQ(q(QStringLiteral("select cdUsuario from LogEventos")), QStringList{u("6")});
    EXPECT_EQ(form->tipoEscolhido(), -1);
}

TEST_P(Sangria, LiberacaoCanceladaNaoGravaEMantemOsCampos) {
    ctx->tem834 = false;
    preencher(form->rbDinheiro, "25", "troco");
    QTimer::singleShot(0, [] {
        if (frmVerificarPermissao) QTest::keyClick(frmVerificarPermissao->EdtSenha, Qt::Key_Escape);
    });
    f2();
    EXPECT_EQ(ctx->titulos, QStringList{u("Realizar sangria em dinheiro no caixa.")});
    EXPECT_TRUE(q(QStringLiteral("select dsLancamento from Caixa")).isEmpty());
    EXPECT_TRUE(q(QStringLiteral("select cdUsuario from LogEventos")).isEmpty());
    // Unlike a stored withdrawal, which resets the type to -1, a cancelled release keeps it (0 is
    // Dinheiro) along with the amount and the justification, so the operator can press F2 again.
    EXPECT_EQ(form->tipoEscolhido(), 0);
    EXPECT_EQ(form->EdtValor->text(), u("25,00"));
    EXPECT_EQ(form->edtJustificativa->text(), u("TROCO"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// Runs the TEST_P bodies above against the databases; without an instantiation they would not run
// at all.
INSTANCIAR_EM_CADA_BANCO(Sangria);

} // namespace

} // namespace arquivo_FrmSangriaTest
