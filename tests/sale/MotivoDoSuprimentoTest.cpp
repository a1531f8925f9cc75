// The supply's reason on the real input box (no script installed), typed into
// by keys under the offscreen platform, and the rows it leaves on both engines.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "payment/CaixaOperacoes.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_MotivoDoSuprimentoTest {

namespace {

// Runs a cash supply through the real input and message boxes and compares the windows shown, the
// dsObs stored in Lancto and the justification handed to printing. The boxes are modal and hold up
// the operation, so Operador answers them from a timer that fires inside their event loop. This
// class stands in for the printing interface while a test runs: the fixture installs it once the
// database is ready and puts the former one back at the end. The cases share one connection and
// one printing object, so each clears both before it starts.
class ImpressaoQueGuarda : public IImpressaoCaixa {
public:
    void impressaoSuprimSangriaAbertura(const QString&, const QString&, const QString& justificativa, const QString&,
                                        Currency) override {
        justificativas << justificativa;
    }
    QStringList justificativas;
};

// Answers every modal window as it shows: an input box gets the next typed
// answer (its field cleared, the text typed, then Return for OK or Escape
// for Cancelar; Escape when no answer is left), a message box is read and
// closed with Return.
class Operador {
public:
    // With `ok` false the text is still typed before Escape, so a case can show that Cancelar
    // drops what was typed.
    struct Resposta {
        QString digitado;
        bool ok = true;
    };
    explicit Operador(std::deque<Resposta> respostas) : respostas_(std::move(respostas)) {
        relogio_.setInterval(5);
        QObject::connect(&relogio_, &QTimer::timeout, [this] { atender(); });
        relogio_.start();
    }
    QStringList perguntas, mensagens;

private:
    void atender() {
        QWidget* w = QApplication::activeModalWidget();
        // The timer keeps firing while a window is open, and the mark stops a later tick from
        // spending a second answer on it. The mark belongs to the window object, so a repeated
        // question is answered only when it comes in a new dialog.
        if (!w || w->property("atendida").toBool() || !w->isVisible()) return;
        w->setProperty("atendida", true);
        if (auto* caixa = qobject_cast<QInputDialog*>(w)) {
            // Read before any key is sent, so textValue() is the default the box offered, not the
            // answer.
            perguntas << caixa->windowTitle() + QLatin1Char('|') + caixa->labelText() + QLatin1Char('|') +
                             caixa->textValue();
            QLineEdit* campo = caixa->findChild<QLineEdit*>();
            if (!campo) return caixa->reject();
            campo->setFocus();
            // An unexpected extra question is cancelled instead of blocking the run; it is already
            // in `perguntas`, so the comparison still fails.
            if (respostas_.empty()) return QTest::keyClick(campo, Qt::Key_Escape);
            const Resposta r = respostas_.front();
            respostas_.pop_front();
            // An empty answer types nothing, so without this clearing Return would confirm the
            // default "Passar Troco" instead of a blank.
            QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(campo, Qt::Key_Delete);
            QTest::keyClicks(campo, r.digitado);
            QTest::keyClick(campo, r.ok ? Qt::Key_Return : Qt::Key_Escape);
        } else if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
            mensagens << caixa->text();
            QTest::keyClick(caixa, Qt::Key_Return);
        } else {
            w->close();
        }
    }
    std::deque<Resposta> respostas_;
    QTimer relogio_;
};

class MotivoDoSuprimento : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        registro = std::make_unique<TRegistroDeEventos>(conexao());
        anterior = definirImpressaoCaixa(&impressora);
    }
    void TearDown() override {
        definirImpressaoCaixa(anterior);
        // Built on the connection, so it is released before the base class tears the database
        // down.
        registro.reset();
        TesteEmBanco::TearDown();
    }
    // Returns the note of every row in Lancto, so comparing it with a one-item list also proves
    // that a refused attempt stored nothing.
    QStringList motivosGravados() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsObs from Lancto order by dsLancamento"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.campo(0).asString();
        return r;
    }

    QTemporaryDir pastaDoCaixa;
    ImpressaoQueGuarda impressora;
    IImpressaoCaixa* anterior = nullptr;
    std::unique_ptr<TRegistroDeEventos> registro;
};

TEST_P(MotivoDoSuprimento, MotivoEmBrancoConfirmadoERecusadoEPedidoDeNovo) {
    const QString PERGUNTA = QStringLiteral("Atenção|Digite o motivo para este suprimento: |Passar Troco");
    const QString RECUSA = QStringLiteral("Digite uma justificativa.");
    const QString CONFIRMADO = QStringLiteral("Lançamento confirmado com sucesso!");
    const QString LONGA = QStringLiteral("A justificativa deve ter no máximo 500 caracteres.");
    struct Caso {
        const char* nome;
        std::deque<Operador::Resposta> respostas;
        QString motivo;            // stored and printed
        // In the order shown. For blanks and then Cancelar: "  " with Return gives RECUSA, the box
        // returns with its default, and "x" with Escape stores "Passar Troco" and gives
        // CONFIRMADO.
        QStringList perguntas, mensagens;
    } casos[] = {
        {"motivo digitado", {{QStringLiteral("Troco para moedas")}}, QStringLiteral("Troco para moedas"),
         {PERGUNTA}, {CONFIRMADO}},
        {"Cancelar fica com o padrão", {{QStringLiteral("qualquer"), false}}, QStringLiteral("Passar Troco"),
         {PERGUNTA}, {CONFIRMADO}},
        {"vazio com OK, depois digitado", {{QString()}, {QStringLiteral("Moedas")}}, QStringLiteral("Moedas"),
         {PERGUNTA, PERGUNTA}, {RECUSA, CONFIRMADO}},
        {"brancos com OK, depois digitado", {{QStringLiteral("   ")}, {QStringLiteral("Moedas")}},
         QStringLiteral("Moedas"), {PERGUNTA, PERGUNTA}, {RECUSA, CONFIRMADO}},
        {"brancos com OK, depois Cancelar", {{QStringLiteral("  ")}, {QStringLiteral("x"), false}},
         QStringLiteral("Passar Troco"), {PERGUNTA, PERGUNTA}, {RECUSA, CONFIRMADO}},
        // The launch's note holds 500 characters: one more is refused at the
        // box, on both engines, before anything is stored.
        {"501 caracteres, depois 500", {{QString(501, QLatin1Char('m'))}, {QString(500, QLatin1Char('m'))}},
         QString(500, QLatin1Char('m')), {PERGUNTA, PERGUNTA}, {LONGA, CONFIRMADO}},
    };
    for (Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::Query limpar(conexao());
        limpar.setSQL(QStringLiteral("delete from Lancto"));
        limpar.execSQL();
        impressora.justificativas.clear();

        TCaixaOperacoes op(conexao(), *registro);
        op.codigoOperador = QStringLiteral("17");
        op.dataServidor = QStringLiteral("10/05/2024");
        op.numeroDoCaixaECF = QStringLiteral("03");
        op.vTurno = QStringLiteral("2");
        op.textoBarraDeStatus = QStringLiteral("MARIA | Cx. 03 | Turno 2 | N");
        op.pastaDoCaixa = pastaDoCaixa.path();

        // Must exist before the call below, which returns only after its windows are answered.
        Operador operador(c.respostas);
        EXPECT_FALSE(op.salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, Currency::deBruto(500000), QString(), QString(), 0)
                         .isEmpty());
        EXPECT_EQ(operador.perguntas, c.perguntas);
        EXPECT_EQ(operador.mensagens, c.mensagens);
        EXPECT_EQ(motivosGravados(), QStringList{c.motivo});
        EXPECT_EQ(impressora.justificativas, QStringList{c.motivo});
    }
}

INSTANCIAR_EM_CADA_BANCO(MotivoDoSuprimento);

} // namespace

} // namespace arquivo_MotivoDoSuprimentoTest
