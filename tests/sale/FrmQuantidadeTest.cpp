#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceBalanca.h"
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/dialogs/FrmQuantidade.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmQuantidadeTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

// A reader that answers from a list (the last answer repeats) and counts.
class LeitorRoteirizado : public ILeitorBalanca {
public:
    QList<TLeituraBalanca> leituras;
    int chamadas = 0;
    TLeituraBalanca ler() override {
        ++chamadas;
        if (leituras.isEmpty()) return TLeituraBalanca::semLeitura();
        return leituras.size() > 1 ? leituras.takeFirst() : leituras.first();
    }
};

// The sale screen on a data module whose connection is not open, in a
// folder of its own (the scale writes its trace in the current folder).
class DialogoQuantidade : public ::testing::Test {
protected:
    void SetUp() override {
        anteriorPasta = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        anterior = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
        Principal = tela.get();
        tela->show();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
        tela->edtQtdC->setText(QStringLiteral("1"));
        tela->edtPrecoC->setText(QStringLiteral("12,50"));
        tela->edtCaixaLivreC->setText(QStringLiteral("ARROZ"));
        tela->edtCodigoC->setText(QStringLiteral("+"));
        tela->edtCodigoC->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        definirLeitorBalanca(nullptr);
        instalarBalanca(nullptr);
        ProcessaMsg();
        tela.reset();
        Principal = nullptr;
        DModulo = anterior;
        QDir::setCurrent(anteriorPasta);
    }

    void abaNFe() {
        tela->pgcNFC->setCurrentIndex(1);
        tela->isNFC = false;
    }

    // The scale of the login: brand, port and speed, and the interface the
    // sale screen reaches it through.
    void balancaNaPorta(const QString& porta, const char* marca = "FILIZOLA") {
        tela->marcaBalanca = u(marca);
        tela->portaBalanca = porta;
        tela->velocidadePortaBalanca = QStringLiteral("9600");
        instalarBalancaPdv(*tela->PdvBAL, *tela);
        balanca().configurarETestar();
    }

    // Opens the dialog as the '+' key does and runs `passos` inside it; the
    // dialog is closed afterwards if the steps left it open.
    void dirigir(const std::function<void(TFrmQuantidade&)>& passos) {
        bool rodou = false;
        QTimer::singleShot(0, [&] {
            QPointer<TFrmQuantidade> dialogo = FrmQuantidade;
            if (!dialogo) return;
            rodou = true;
            dialogo->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialogo));
            passos(*dialogo);
            if (dialogo && dialogo->isVisible()) dialogo->done(QDialog::Rejected);
        });
        tela->abrirTelaQuantidade();
        EXPECT_TRUE(rodou) << "o diálogo não abriu";
        EXPECT_EQ(FrmQuantidade, nullptr);
    }

    static bool esperar(const std::function<bool()>& condicao) { return QTest::qWaitFor(condicao, 10000); }

    QTemporaryDir pasta;
    QString anteriorPasta;
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = nullptr;
    std::unique_ptr<TPrincipal> tela;
};

// --- typed quantities -------------------------------------------------------------

struct CasoDigitado {
    bool nfe;
    int casasQtd;
    const char* digitado;   // typed over the whole text ("" clears it)
    const char* quantidade; // the tab's quantity field afterwards
    const char* noDialogo;  // what the dialog's edit shows at the end
};

class QuantidadeDigitada : public DialogoQuantidade, public ::testing::WithParamInterface<CasoDigitado> {};

TEST_P(QuantidadeDigitada, EnterGravaAQuantidadeNormalizada) {
    const CasoDigitado& c = GetParam();
    if (c.nfe) abaNFe();
    tela->vCasasQtd = c.casasQtd;
    tela->EdtQtd->setText(QStringLiteral("7,000"));
    tela->edtQtdC->setText(QStringLiteral("5,000"));
    LeitorRoteirizado leitor;
    definirLeitorBalanca(&leitor);
    QString final;
    dirigir([&](TFrmQuantidade& d) {
        d.EdtQuantidade->selectAll();
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Backspace);
        QTest::keyClicks(d.EdtQuantidade, u(c.digitado));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
        final = d.EdtQuantidade->text();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ((c.nfe ? tela->EdtQtd : tela->edtQtdC)->text(), u(c.quantidade));
    EXPECT_EQ(final, u(c.noDialogo));
    EXPECT_TRUE(processaMsgAtivo());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, QuantidadeDigitada,
    ::testing::Values(
        // '+' then 0,735 on the sale tab.
        CasoDigitado{false, 3, "0,735", "0,735", "0,735"},
        // A full stop is a decimal comma; three decimals unless more are set.
        CasoDigitado{false, 2, "2.5", "2,500", "2,500"}, CasoDigitado{false, 4, "2.5", "2,5000", "2,5000"},
        CasoDigitado{false, 0, "3", "3,000", "3,000"},
        // Enter on an empty edit gives 1.
        CasoDigitado{false, 3, "", "1,000", "1,000"},
        // Zero: 1 on the sale tab, "0,000" on the NF-e tab.
        CasoDigitado{false, 3, "0", "1", "0,000"}, CasoDigitado{true, 3, "0", "0,000", "0,000"},
        CasoDigitado{true, 3, "12,5", "12,500", "12,500"},
        // Blanks around and a mark with no digits on one side.
        CasoDigitado{false, 3, " 2,5 ", "2,500", "2,500"}, CasoDigitado{false, 3, ",5", "0,500", "0,500"},
        CasoDigitado{true, 3, "4,", "4,000", "4,000"}));

// What is not a quantity (a sign, a letter, a second mark, a mark alone) is
// refused with a message: the dialog stays open with the text as typed, the
// tab keeps its quantity, and the operator's next try is taken. Before, "-2"
// became 2, "1a5" became 15, "abc" 1 and "1,2,3" closed the dialog without a
// word, the next item going in with the quantity the tab had.
struct CasoRecusado {
    bool nfe;
    const char* digitado;
    const char* trecho;   // part of the message
};

class QuantidadeRecusada : public DialogoQuantidade, public ::testing::WithParamInterface<CasoRecusado> {};

TEST_P(QuantidadeRecusada, AvisaEMantemODialogoComOTextoDigitado) {
    const CasoRecusado& c = GetParam();
    if (c.nfe) abaNFe();
    tela->vCasasQtd = 3;
    tela->EdtQtd->setText(QStringLiteral("7,000"));
    tela->edtQtdC->setText(QStringLiteral("5,000"));
    LeitorRoteirizado leitor;
    definirLeitorBalanca(&leitor);
    QLineEdit* daAba = c.nfe ? tela->EdtQtd : tela->edtQtdC;
    bool aberto = false;
    QString mostrado;
    dirigir([&](TFrmQuantidade& d) {
        d.EdtQuantidade->selectAll();
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Backspace);
        QTest::keyClicks(d.EdtQuantidade, u(c.digitado));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
        aberto = d.isVisible();
        mostrado = d.EdtQuantidade->text();
        EXPECT_EQ(daAba->text(), QString::fromLatin1(c.nfe ? "7,000" : "5,000"));
        // The operator corrects it: taken as any quantity.
        d.EdtQuantidade->selectAll();
        QTest::keyClicks(d.EdtQuantidade, QStringLiteral("3"));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(aberto) << "o diálogo fechou sem aviso";
    EXPECT_EQ(mostrado, u(c.digitado));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas().front().texto.contains(u(c.trecho)))
        << roteiro.mostradas().front().texto.toStdString();
    EXPECT_TRUE(roteiro.mostradas().front().texto.contains(u(c.digitado).trimmed()));
    EXPECT_EQ(daAba->text(), QStringLiteral("3,000"));
    EXPECT_TRUE(processaMsgAtivo());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, QuantidadeRecusada,
    ::testing::Values(CasoRecusado{false, "-2", "não pode ser negativa"},
                      CasoRecusado{true, "-0,5", "não pode ser negativa"},
                      CasoRecusado{false, "1a5", "não é uma quantidade"},
                      CasoRecusado{false, "abc", "não é uma quantidade"},
                      CasoRecusado{false, "1,2,3", "não é uma quantidade"},
                      CasoRecusado{true, "1,,", "não é uma quantidade"},
                      CasoRecusado{false, "1.000,5", "não é uma quantidade"},
                      CasoRecusado{false, ",", "não é uma quantidade"},
                      CasoRecusado{true, "2x", "não é uma quantidade"}));

TEST_F(DialogoQuantidade, EnterNaAbaDeVendaPreparaOProximoItem) {
    LeitorRoteirizado leitor;
    definirLeitorBalanca(&leitor);
    dirigir([&](TFrmQuantidade& d) {
        // Enter as Tab is off while the dialog is open.
        EXPECT_FALSE(processaMsgAtivo());
        EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("1"));   // the sale tab's quantity
        EXPECT_EQ(d.windowTitle(), u("Multiplicar a quantidade  por:"));
        d.EdtQuantidade->selectAll();
        QTest::keyClicks(d.EdtQuantidade, QStringLiteral("4"));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Enter);   // keypad Enter
    });
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("4,000"));
    EXPECT_EQ(tela->edtPrecoC->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(tela->edtCaixaLivreC->text().isEmpty());
    EXPECT_TRUE(tela->edtCodigoC->text().isEmpty());
    EXPECT_EQ(tela->focusWidget(), tela->edtCodigoC);
    EXPECT_TRUE(processaMsgAtivo());
}

TEST_F(DialogoQuantidade, EscVoltaAoPadraoDaAba) {
    LeitorRoteirizado leitor;
    definirLeitorBalanca(&leitor);
    tela->edtQtdC->setText(QStringLiteral("3,000"));
    tela->edtPrevendaC->setFocus();
    dirigir([&](TFrmQuantidade& d) {
        QTest::keyClicks(d.EdtQuantidade, QStringLiteral("9"));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("1"));
    EXPECT_EQ(tela->edtPrecoC->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(tela->edtCaixaLivreC->text().isEmpty());
    EXPECT_TRUE(tela->edtCodigoC->text().isEmpty());
    EXPECT_EQ(tela->focusWidget(), tela->edtCodigoC);
    EXPECT_TRUE(processaMsgAtivo());

    abaNFe();
    tela->EdtQtd->setText(QStringLiteral("2,000"));
    dirigir([&](TFrmQuantidade& d) {
        EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("2,000"));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Escape);
    });
    EXPECT_EQ(tela->EdtQtd->text(), QStringLiteral("0,000"));
}

// --- readings -------------------------------------------------------------------------

TEST_F(DialogoQuantidade, CadaLeituraDecideOQueOCampoMostra) {
    // The dialog alone, its readings run by hand.
    LeitorRoteirizado leitor;
    definirLeitorBalanca(&leitor);
    TFrmQuantidade d;
    ASSERT_TRUE(d.capturando());
    EXPECT_EQ(d.tCapturar->interval(), 1000);

    leitor.leituras = {TLeituraBalanca::dePeso(QStringLiteral("0,735"))};
    d.tCapturarTimer();
    EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("0,735"));
    EXPECT_TRUE(d.lblBalanca->text().isEmpty());
    EXPECT_EQ(roteiro.roteiro().bips, 1);

    // Nothing on the scale (or a special value): "1,000", selected.
    for (const char* peso : {"0,000", "-1,000", "-10,000"}) {
        leitor.leituras = {TLeituraBalanca::dePeso(u(peso))};
        d.tCapturarTimer();
        EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("1,000")) << peso;
        EXPECT_EQ(d.EdtQuantidade->selectedText(), QStringLiteral("1,000")) << peso;
    }

    // A failure is shown and offers no quantity: the weight shown before
    // goes, the quantity the dialog opened with comes back.
    leitor.leituras = {TLeituraBalanca::dePeso(QStringLiteral("2,400"))};
    d.tCapturarTimer();
    leitor.leituras = {TLeituraBalanca::falha(u("A balança não respondeu."))};
    d.tCapturarTimer();
    EXPECT_EQ(d.lblBalanca->text(), u("A balança não respondeu."));
    EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("1"));

    // A tick while a reading still runs changes nothing and does not beep.
    const int bips = roteiro.roteiro().bips;
    leitor.leituras = {TLeituraBalanca::semLeitura()};
    d.tCapturarTimer();
    EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("1"));
    EXPECT_EQ(roteiro.roteiro().bips, bips);

    // The next good reading clears the failure.
    leitor.leituras = {TLeituraBalanca::dePeso(QStringLiteral("1,250"))};
    d.tCapturarTimer();
    EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("1,250"));
    EXPECT_TRUE(d.lblBalanca->text().isEmpty());

    // After the first key the scale no longer changes the edit.
    QTest::keyClicks(d.EdtQuantidade, QStringLiteral("3"));
    EXPECT_FALSE(d.capturando());
    const int chamadas = leitor.chamadas;
    leitor.leituras = {TLeituraBalanca::dePeso(QStringLiteral("9,999"))};
    d.tCapturarTimer();
    EXPECT_EQ(leitor.chamadas, chamadas);
    EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("1,2503"));
}

TEST_F(DialogoQuantidade, BalancaNaPortaMostraOPesoEEnterOGrava) {
    EmuladorBalanca emulador;
    emulador.responderAoEnq({STX + "00735" + ETX});
    balancaNaPorta(emulador.porta());
    dirigir([&](TFrmQuantidade& d) {
        ASSERT_TRUE(esperar([&] { return d.EdtQuantidade->text() == QStringLiteral("0,735"); }))
            << d.EdtQuantidade->text().toStdString() << " / " << d.lblBalanca->text().toStdString();
        EXPECT_TRUE(d.lblBalanca->text().isEmpty());
        // The port stays open while the dialog is shown.
        EXPECT_TRUE(tela->PdvBAL->Ativo());
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
    });
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("0,735"));
    EXPECT_FALSE(tela->PdvBAL->Ativo());   // the opener closed it
    EXPECT_GE(emulador.enqsRecebidos(), 1);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(DialogoQuantidade, BalancaVaziaOfereceUmSelecionado) {
    EmuladorBalanca emulador;
    emulador.responderAoEnq({STX + "00000" + ETX});
    balancaNaPorta(emulador.porta());
    dirigir([&](TFrmQuantidade& d) {
        ASSERT_TRUE(esperar([&] { return d.EdtQuantidade->text() == QStringLiteral("1,000"); }));
        EXPECT_EQ(d.EdtQuantidade->selectedText(), QStringLiteral("1,000"));
        QTest::keyClicks(d.EdtQuantidade, QStringLiteral("3"));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
    });
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("3,000"));
}

TEST_F(DialogoQuantidade, BalancaMudaMasODigitadoFica) {
    EmuladorBalanca emulador;
    emulador.responderAoEnq({STX + "01000" + ETX});
    balancaNaPorta(emulador.porta());
    dirigir([&](TFrmQuantidade& d) {
        ASSERT_TRUE(esperar([&] { return d.EdtQuantidade->text() == QStringLiteral("1,000"); }));
        d.EdtQuantidade->selectAll();
        QTest::keyClicks(d.EdtQuantidade, QStringLiteral("2"));
        // The reading stopped: a tick that still comes asks the scale nothing.
        EXPECT_FALSE(d.capturando());
        const int enqs = emulador.enqsRecebidos();
        emulador.responderAoEnq({STX + "05000" + ETX});
        d.tCapturarTimer();
        EXPECT_EQ(emulador.enqsRecebidos(), enqs);
        EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("2"));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
    });
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("2,000"));
}

TEST_F(DialogoQuantidade, BalancaMudaSemTeclaAtualizaOPeso) {
    EmuladorBalanca emulador;
    emulador.responderAoEnq({STX + "00500" + ETX});
    balancaNaPorta(emulador.porta());
    dirigir([&](TFrmQuantidade& d) {
        ASSERT_TRUE(esperar([&] { return d.EdtQuantidade->text() == QStringLiteral("0,500"); }));
        emulador.responderAoEnq({STX + "01250" + ETX});
        ASSERT_TRUE(esperar([&] { return d.EdtQuantidade->text() == QStringLiteral("1,250"); }));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
    });
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("1,250"));
}

TEST_F(DialogoQuantidade, BalancaQueNaoRespondeMostraOErroENaoOfereceQuantidade) {
    EmuladorBalanca emulador;
    emulador.responderAoEnq({});   // silent
    balancaNaPorta(emulador.porta());
    QString durante;
    dirigir([&](TFrmQuantidade& d) {
        ASSERT_TRUE(esperar([&] { return !d.lblBalanca->text().isEmpty(); }));
        EXPECT_EQ(d.lblBalanca->text(), u("A balança não respondeu."));
        durante = d.EdtQuantidade->text();
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
    });
    EXPECT_EQ(durante, QStringLiteral("1"));
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("1,000"));   // what was there, normalised
    EXPECT_GE(emulador.enqsRecebidos(), 1);
}

TEST_F(DialogoQuantidade, PortaQueNaoAbreMostraOErroENaoOfereceQuantidade) {
    balancaNaPorta(QStringLiteral("/dev/balanca-que-nao-existe"));
    roteiro.roteiro().mostradas.clear();
    tela->edtQtdC->setText(QStringLiteral("2,000"));
    dirigir([&](TFrmQuantidade& d) {
        ASSERT_TRUE(esperar([&] { return !d.lblBalanca->text().isEmpty(); }));
        EXPECT_TRUE(d.lblBalanca->text().startsWith(u("Não foi possível ler a balança: ")))
            << d.lblBalanca->text().toStdString();
        EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("2,000"));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Escape);
    });
    // The opener's attempt to open the port said so once, not every second.
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().front().texto, u("Erro ao abrir a porta da balança."));
}

TEST_F(DialogoQuantidade, LeituraDaBalancaNaoCongelaAJanela) {
    // A silent scale keeps each reading waiting for its whole time-out;
    // meanwhile the window's event loop goes on: timers fire and the dialog
    // repaints.
    EmuladorBalanca emulador;
    emulador.responderAoEnq({});
    balancaNaPorta(emulador.porta());
    struct ContadorDePinturas : QObject {
        const TPdvBAL* bal = nullptr;
        int duranteLeitura = 0;
        bool eventFilter(QObject*, QEvent* evento) override {
            if (evento->type() == QEvent::Paint && bal->Lendo()) ++duranteLeitura;
            return false;
        }
    } pinturas;
    pinturas.bal = tela->PdvBAL.get();
    int ticksDuranteLeitura = 0;
    QTimer relogio;
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (!tela->PdvBAL->Lendo() || !FrmQuantidade) return;
        ++ticksDuranteLeitura;
        FrmQuantidade->EdtQuantidade->update();
    });
    relogio.start();
    dirigir([&](TFrmQuantidade& d) {
        d.EdtQuantidade->installEventFilter(&pinturas);
        ASSERT_TRUE(esperar([&] { return ticksDuranteLeitura >= 3 && pinturas.duranteLeitura >= 1; }));
        QTest::keyClick(d.EdtQuantidade, Qt::Key_Escape);
        d.EdtQuantidade->removeEventFilter(&pinturas);
    });
    relogio.stop();
    EXPECT_GE(ticksDuranteLeitura, 3);
    EXPECT_GE(pinturas.duranteLeitura, 1);
}

TEST_F(DialogoQuantidade, SemBalancaConfiguradaNenhumaPortaETocada) {
    EmuladorBalanca emulador;
    emulador.responderAoEnq({STX + "01250" + ETX});
    tela->marcaBalanca.clear();
    tela->PdvBAL->setPorta(emulador.porta());
    instalarBalancaPdv(*tela->PdvBAL, *tela);
    TFrmQuantidade d;
    d.tCapturarTimer();
    // The till without a scale: the default quantity, no port asked.
    EXPECT_EQ(d.EdtQuantidade->text(), QStringLiteral("1,000"));
    EXPECT_TRUE(d.lblBalanca->text().isEmpty());
    EXPECT_EQ(emulador.enqsRecebidos(), 0);
    EXPECT_FALSE(tela->PdvBAL->Ativo());
}

} // namespace

} // namespace arquivo_FrmQuantidadeTest
