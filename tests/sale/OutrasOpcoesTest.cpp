#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Objetos.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/FrmCancelamentoNF.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "payment/CaixaOperacoes.h"
#include "sale/dialogs/FrmOutrasOpcoes.h"
#include "sale/nfe/FrmReimpNFContinuo.h"
#include "tests/core/PermissoesEmBanco.h"
#include "tests/fixtures/ServidorHttpsTeste.h"
#include "tests/printing/InterfaceVendorFalsa.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/sale/CenarioTela.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_OutrasOpcoesTest {

// The "Outras opções" menu on the real sale screen, opened with F9 and
// driven by keys and clicks: its disabled buttons, the supply, the doors to
// the screens of later versions, the off-line switch, the refusals while a
// sale is on screen and the partial closing that ends the program.

namespace {

// Discards the till slips, so supplies can be recorded without a printer. The fixture owns the one
// instance and installs it by pointer, hence TearDown must put the previous printer back before
// the fixture is destroyed.
class ImpressaoCaixaMuda : public IImpressaoCaixa {
public:
    void impressaoSuprimSangriaAbertura(const QString&, const QString&, const QString&, const QString&,
                                        Currency) override {}
};

// Kept outside the fixture because the hook below is a free function with no access to it; SetUp
// sets it back to zero for the next test.
int encerramentos = 0;
// Takes the place of the real program end, so a test keeps running after a closing and can check
// how many times the end was requested.
void encerrarNoTeste(int) { ++encerramentos; }

QString u(const char* t) { return QString::fromUtf8(t); }

class OutrasOpcoes : public TesteComUsuarios, protected CenarioTela {
protected:
    void SetUp() override {
        TesteComUsuarios::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
        // tested here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        // The codes 5 (operator) and 6 (supervisor) are what the tests later look for in the till
        // rows, the event log and the cancellation operator.
        usuario(QStringLiteral("CAIXA"), QStringLiteral("123"), 5);
        usuario(QStringLiteral("GERENTE"), QStringLiteral("456"), 6);
        // Only the supervisor gets these codes here. A test that needs one either grants it with
        // permitir or has the supervisor release it.
        for (const char* codigo : {"834", "616", "628", "832", "413"}) permissao(QStringLiteral("GERENTE"), u(codigo));
        // Shift 1 and till 01 agree with the cdTurno and cd_Caixa values of 1 in the rows that the
        // partial closing test inserts.
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
        });
        anteriorImpressao = definirImpressaoCaixa(&impressao);
        // The off-line switch is a global that outlives the screen, so it is reset both here and
        // in TearDown to keep one test from affecting the next.
        nfceOffLine = false;
        encerramentos = 0;
        anteriorFim = TPrincipal::definirFimDoPrograma(&encerrarNoTeste);
    }
    // The screen closes while the silent printer is still installed, and the base, which was set
    // up first, is torn down last.
    void TearDown() override {
        TPrincipal::definirFimDoPrograma(anteriorFim);
        fechar();
        definirImpressaoCaixa(anteriorImpressao);
        nfceOffLine = false;
        TesteComUsuarios::TearDown();
    }

    // F9 on the sale screen; the steps run on the open menu, which is closed
    // with Alt+R afterwards when still open.
    void noMenu(const std::function<void(TFrmOutrasOpcoes&)>& passos) {
        // Set only by the callback. Without the check on it below, a menu that never opened would
        // skip every expectation in the steps and the test would still pass. An ASSERT inside the
        // steps leaves just their own lambda, so the menu is still closed afterwards.
        bool rodou = false;
        Vigia v = Vigia::quandoAbrir<TFrmOutrasOpcoes>([&](TFrmOutrasOpcoes& m) {
            rodou = true;
            passos(m);
            // The global pointer is tested first because the steps may already have closed and
            // freed the menu; m must not be touched in that case.
            if (FrmOutrasOpcoes && m.isVisible()) {
                // A dialog opened by the steps took the activation; the
                // offscreen platform does not give it back when it closes.
                ativar(&m);
                QTest::keyClick(&m, Qt::Key_R, Qt::AltModifier);
            }
        });
        // The watcher has to exist before this key, since the menu is modal and control comes back
        // only once it has closed.
        tecla(Qt::Key_F9);
        EXPECT_TRUE(rodou);
        EXPECT_EQ(FrmOutrasOpcoes, nullptr);   // freed and cleared
    }

    // The supervisor GERENTE releases the next release dialog.
    static void supervisorLibera() {
        // Waits for the dialog to show, inside its own loop.
        auto* timer = new QTimer();
        // Polls every 10 ms and returns to the caller at once. It must therefore be called before
        // the click that asks for the release, because that click blocks until the dialog is gone.
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            if (!frmVerificarPermissao || !frmVerificarPermissao->isVisible()) return;
            // Stopped before any key is sent, so that events processed during the typing cannot
            // enter this slot a second time.
            timer->stop();
            // Deletion is deferred because this code runs inside the timer's own signal.
            timer->deleteLater();
            QApplication::setActiveWindow(frmVerificarPermissao);
            frmVerificarPermissao->cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
            frmVerificarPermissao->EdtSenha->setFocus();
            QTest::keyClicks(frmVerificarPermissao->EdtSenha, QStringLiteral("456"));
            QTest::keyClick(frmVerificarPermissao->EdtSenha, Qt::Key_Return);
            // If the dialog is still open after Return, the release was not accepted. Rejecting it
            // ends the modal loop, so the test fails on its expectations instead of hanging.
            if (frmVerificarPermissao && frmVerificarPermissao->isVisible()) frmVerificarPermissao->reject();
        });
        timer->start();
    }

    // Gives one string per row with the columns joined by a bar, for example
    // "5|Suprimento|Dinheiro".
    QStringList q(const QString& sql) { return cenario_gravacao::linhas(modulo().conexao(), sql); }
    QStringList textos() const {
        QStringList r;
        for (const auto& m : roteiro.mostradas()) r << m.texto;
        return r;
    }
    // Messages pile up over the whole test, so this is called before a stage whose texts are
    // compared as a complete list.
    void limparMensagens() { roteiro.roteiro().mostradas.clear(); }

    // Must outlive the screen that works in it; the folder is removed when the fixture is
    // destroyed.
    QTemporaryDir pasta;
    ImpressaoCaixaMuda impressao;
    // Null until SetUp has stored the printer it replaced.
    IImpressaoCaixa* anteriorImpressao = nullptr;
    TPrincipal::FimDoPrograma anteriorFim = nullptr;
};

// Ten of the 24 buttons are expected to work. The other fourteen are clicked to show that they
// raise no message and leave the menu open.
TEST_P(OutrasOpcoes, BotoesDesabilitadosNaoRespondemEAltRSai) {
    noMenu([this](TFrmOutrasOpcoes& m) {
        EXPECT_EQ(m.windowTitle(), u("Outras opções"));
        // Four columns as wide as the widest caption, within the screen.
        EXPECT_EQ(m.height(), 390);
        EXPECT_LE(m.width(), 1024);
        const QList<QPushButton*> botoes = m.botoes();
        ASSERT_EQ(botoes.size(), 24);
        QStringList habilitados;
        for (QPushButton* b : botoes)
            if (b->isEnabled()) habilitados << b->text();
        // The comparison also fixes the order in which botoes() returns them. The mnemonic in
        // "Sai&r" is the reason the letter r is left out of the Alt loop below.
        EXPECT_EQ(habilitados,
                  (QStringList{u("Suprimento..."), u("Baixar Crediário..."), u("Reimprimir Pedido..."),
                               u("Consultar Pedidos..."), u("Sangria..."), u("Cancelar Pedido..."),
                               u("Consultar Financeiro..."), u("Resumo do Cx. pedidos..."), u("Cadastro de Cliente..."),
                               u("Sai&r")}));
        // Row 4, column 3 (under "Reimprimir Pedido..."); drawn disabled:
        // its caption's colour is not the working buttons' navy.
        EXPECT_EQ(m.btnTef->y(), 198);
        EXPECT_EQ(m.btnTef->x(), m.btnConsultarNF->x());
        EXPECT_EQ(m.btnTef->size(), m.btnConsultarNF->size());
        EXPECT_NE(m.btnTef->palette().color(QPalette::Disabled, QPalette::ButtonText),
                  m.btnTef->palette().color(QPalette::Active, QPalette::ButtonText));
        EXPECT_EQ(m.btnConsultarNF->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 128));
        EXPECT_EQ(m.btn1->toolTip(), u("Selecionar esta opção SOMENTE quando o Web Service da Sefaz informar que a "
                                       "nota está em duplicidade."));
        // Clicks on the disabled buttons and Alt keys (Alt+R but) do nothing.
        for (QPushButton* b : botoes)
            if (!b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
        for (char letra = 'a'; letra <= 'z'; ++letra)
            if (letra != 'r') QTest::keyClick(&m, letra, Qt::AltModifier);
        // Runs whatever the clicks and keys may have queued, so that a late message would be seen
        // by the checks that follow.
        QApplication::processEvents();
        EXPECT_TRUE(roteiro.mostradas().empty());
        EXPECT_TRUE(m.isVisible());
        EXPECT_TRUE(m.btnTef->isVisible());
    });
    EXPECT_EQ(encerramentos, 0);
}

// With 834 granted to the operator no release dialog appears, so each outcome depends on the typed
// amount alone. The refusals run first, which lets the later row and log counts prove that they
// stored nothing.
TEST_P(OutrasOpcoes, SuprimentoRecusadoNaoGravaE1050GravaPeloOperador) {
    permitir({QStringLiteral("834")});
    // Covers a cancelled box, zero, a negative, plain letters, an amount under one cent, a letter
    // among digits, two commas, blanks and a thirty-digit number.
    struct Caso {
        const char* resposta;   // null: the input box cancelled
    } casos[] = {{nullptr}, {"0,00"}, {"-5"}, {"abc"}, {"0,004"}, {"1a5"}, {"1,2,3"}, {"   "},
                 {"123456789012345678901234567890"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta ? c.resposta : "cancelado");
        limparMensagens();
        respostas.clear();
        // Leaving the list of answers empty stands for cancelling the input box.
        if (c.resposta) respostas << u(c.resposta);
        noMenu([](TFrmOutrasOpcoes& m) { QTest::mouseClick(m.btnSuprimento, Qt::LeftButton); });
        EXPECT_EQ(textos(), QStringList{u("Não foi possível fazer este suprimento.")});
        EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Atenção"));
    }
    EXPECT_TRUE(q(QStringLiteral("select dsLancamento from Caixa")).isEmpty());
    limparMensagens();
    perguntas.clear();
    // Two prompts are answered in this order, the amount first.
    respostas = QStringList{QStringLiteral("10,50"), QStringLiteral("Troco")};
    noMenu([](TFrmOutrasOpcoes& m) { QTest::mouseClick(m.btnSuprimento, Qt::LeftButton); });
    EXPECT_EQ(perguntas.value(0), u("Suprimento de caixa"));
    EXPECT_EQ(q(QStringLiteral("select cdPessoa_1, dsCaixa, vlValor from Caixa")).size(), 1);
    const QStringList linha = q(QStringLiteral("select cdPessoa_1, dsCaixa, dsExtenso from Caixa"));
    EXPECT_EQ(linha, QStringList{u("5|Suprimento|Dinheiro")});
    // Read as a currency instead of through q(), so the check does not depend on how the value is
    // turned into text.
    db::Query v(modulo().conexao());
    v.setSQL(QStringLiteral("select vlValor from Caixa"));
    v.open();
    EXPECT_EQ(v.campo(0).asCurrency().formatar(2), u("10,50"));
    // A single entry means the nine refused attempts were not logged either.
    EXPECT_EQ(q(QStringLiteral("select cdUsuario from LogEventos")), QStringList{u("5")});

    // Money put into the drawer is taken at the cent, rounded on the typed
    // digits: never a fraction of a centavo in the till's rows.
    limparMensagens();
    respostas = QStringList{QStringLiteral("10,005"), QStringLiteral("Troco")};
    noMenu([](TFrmOutrasOpcoes& m) { QTest::mouseClick(m.btnSuprimento, Qt::LeftButton); });
    EXPECT_EQ(textos(), QStringList{u("Lançamento confirmado com sucesso!")});
    // The earlier supply was 10,50, so this condition picks out only the new row.
    v.setSQL(QStringLiteral("select vlValor from Caixa where vlValor < 10.5"));
    v.open();
    ASSERT_FALSE(v.eof());
    // Four decimals are shown on purpose: 10,005 must be stored as 10,0100, and an unrounded
    // 10,0050 would look the same at a shorter precision only by chance of rounding.
    EXPECT_EQ(v.campo(0).asCurrency().formatar(4), u("10,0100"));
}

// The two records differ in whose code they take: the till row keeps operator 5, while the event
// log gets supervisor 6 who released it.
TEST_P(OutrasOpcoes, SuprimentoLiberadoPeloSupervisorLevaOCodigoDele) {
    respostas = QStringList{QStringLiteral("10,50"), QStringLiteral("Troco")};
    noMenu([](TFrmOutrasOpcoes& m) {
        supervisorLibera();
        QTest::mouseClick(m.btnSuprimento, Qt::LeftButton);
    });
    EXPECT_EQ(q(QStringLiteral("select cdPessoa_1, dsCaixa from Caixa")), QStringList{u("5|Suprimento")});
    EXPECT_EQ(q(QStringLiteral("select cdUsuario from LogEventos")), QStringList{u("6")});
}

// The doors of later versions answer their notice; the reprint door, with
// code 413, opens the reprint screen.
TEST_P(OutrasOpcoes, PortasDeOutrasVersoesAvisamEDestinatarioImpedeReimpressao) {
    // Code 26 carries its mark in the last column, whereas 22 and 413 carry theirs in the fifth.
    tela->turno.permissoes.carregar({{QStringLiteral("22"), {}, {}, {}, QStringLiteral("X"), {}, {}},
                                     {QStringLiteral("26"), {}, {}, {}, {}, {}, QStringLiteral("X")},
                                     {QStringLiteral("413"), {}, {}, {}, QStringLiteral("X"), {}, {}}});
    // The reprint screen opens inside the third click below, so the watcher is registered first.
    // F12 on its number field dismisses it, which lets that click return to the menu.
    Vigia reimpressao = Vigia::quandoAbrir<TFormReimpNFContinuo>([](TFormReimpNFContinuo& f) {
        EXPECT_EQ(f.windowTitle(), u("Reimpressão de pedido"));
        QTest::keyClick(f.edtNumeroNota, Qt::Key_F12);
    });
    noMenu([](TFrmOutrasOpcoes& m) {
        QTest::mouseClick(m.BitBtn2, Qt::LeftButton);
        QTest::mouseClick(m.btnInulizar, Qt::LeftButton);
        QTest::mouseClick(m.btnConsultarNF, Qt::LeftButton);
        EXPECT_TRUE(m.isVisible());
    });
    EXPECT_TRUE(reimpressao.rodou());
    const QString aviso = u("Rotina não disponível nesta versão.");
    // Three clicks give two notices, since the third opens a screen instead.
    EXPECT_EQ(textos(), (QStringList{aviso, aviso}));
    for (const auto& msg : roteiro.mostradas()) EXPECT_EQ(msg.titulo, u("Aviso"));

    limparMensagens();
    // Puts a recipient on the sale screen, which alone turns the reprint that worked above into a
    // refusal.
    consumidorFinal();
    noMenu([](TFrmOutrasOpcoes& m) { QTest::mouseClick(m.btnConsultarNF, Qt::LeftButton); });
    EXPECT_EQ(textos(), QStringList{u("Existe um destinatário selecinado, retonte a tela principal e clique no botão "
                                      "cancelar. Depois retorne, e selecione novamente o botão Reimpressão NF")});
    tela->dest.reset();

    // Without code 26 at "B" the settlement is denied first.
    limparMensagens();
    permitir({});
    noMenu([](TFrmOutrasOpcoes& m) { QTest::mouseClick(m.BitBtn2, Qt::LeftButton); });
    EXPECT_EQ(textos(), QStringList{u("Acesso Negado!")});
}

TEST_P(OutrasOpcoes, ChaveOffLineMudaOPainelEVolta) {
    // Starts from an empty panel so that the exact texts can be foreseen: two empty parts joined
    // by " | ", then the off-line part, which disappears again when the switch goes back.
    tela->statStbPrincipal->setTexto(1, QString());
    noMenu([this](TFrmOutrasOpcoes& m) {
        supervisorLibera();
        // The handler is called directly because this button is not among the enabled ones, so a
        // click would do nothing. Each scheduled release serves one dialog, hence the second call
        // to supervisorLibera further down.
        m.btnTipoNfcClick();
        EXPECT_TRUE(nfceOffLine);
        EXPECT_EQ(m.btnTipoNfc->text(), u("Definir NFC-e On-line"));
        EXPECT_EQ(tela->statStbPrincipal->texto(1), u(" |  | NFC-e Off-Line"));
        // The emission type a correction letter records stays normal, for an
        // NFC-e on screen too.
        tela->isNFC = true;
        EXPECT_EQ(tela->getTpEmis(), 1);
        supervisorLibera();
        m.btnTipoNfcClick();
        EXPECT_FALSE(nfceOffLine);
        EXPECT_EQ(m.btnTipoNfc->text(), u("Definir NFC-e Off-line"));
        EXPECT_EQ(tela->statStbPrincipal->texto(1), u(" | "));
        EXPECT_EQ(tela->getTpEmis(), 1);
        // Refused (Esc): nothing changes.
        QTimer::singleShot(0, [] {
            // Runs from the release dialog's own event loop, as the call that opens it does not
            // return before it closes.
            if (frmVerificarPermissao) QTest::keyClick(frmVerificarPermissao->EdtSenha, Qt::Key_Escape);
        });
        m.btnTipoNfcClick();
        EXPECT_FALSE(nfceOffLine);
    });
    // Three presses leave two messages: the refused one adds none.
    EXPECT_EQ(textos(), (QStringList{u("As NFC-e, serão emitidas em contingencia off-line. Será necessário seu envio em "
                                       "até 24 horas."),
                                     u("Cancelado a contingencia off-line para as NFC-e.")}));
    // Only the first two parts are kept, so C gives way to the new ending.
    EXPECT_EQ(TFrmOutrasOpcoes::textoPainelOffLine(u("A|B|C"), u(" | NFC-e Off-Line")), u("A | B | NFC-e Off-Line"));
}

TEST_P(OutrasOpcoes, VendaNaTelaRecusaModuloTefEFechamento) {
    tela->totaisNF = TImpostosNF::Novo();
    // A total other than zero is what makes the screen count as having a sale in progress.
    tela->totaisNF->_vTotalNF = Currency::deDouble(12.5);
    noMenu([](TFrmOutrasOpcoes& m) {
        m.btnTefClick();
        m.BitBtn1Click();
    });
    EXPECT_EQ(textos(), (QStringList{u("Finalize ou cancele a venda em andamento antes de usar o módulo TEF."),
                                     u("O sistema está em processo de emissão de pedido. Finalize ou cancele o mesmo, "
                                       "antes de fechar parcialmente o caixa")}));
    // Shows that the refusal came before any payment screen was created.
    EXPECT_EQ(pagamentoComposto, nullptr);
    EXPECT_EQ(encerramentos, 0);
}

TEST_P(OutrasOpcoes, LeiturasFiscaisSoParaCupomFiscalESkipSemCSC) {
    noMenu([](TFrmOutrasOpcoes& m) {
        m.btnLeituraXClick();
        m.btnReducaoZClick();
        m.btnMemoriaFSimplesClick();
        m.btnMemoriaFCClick();
        m.btnEspelhoMFDClick();
        m.btnArquivoMFDClick();
        m.btn1Click();   // no CSC: told, and the menu stays
        EXPECT_TRUE(m.isVisible());
    });
    // One notice for each of the six fiscal handlers, followed by the different one from
    // btn1Click.
    QStringList esperado(6, u("Rotina disponível somente para emissor de cupom fiscal"));
    esperado << u("Somente permitido quando NFC-e estiver habilitada nesta máquina");
    EXPECT_EQ(textos(), esperado);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Aviso"));
}

TEST_P(OutrasOpcoes, TelaQueFalhaAoAbrirEDita) {
    // The opening function is passed in, so a failure can be forced here. abrirTela must turn the
    // exception into a message and not let it reach the caller.
    TFrmOutrasOpcoes::abrirTela([] { throw Excecao(QStringLiteral("sem conexão")); });
    EXPECT_EQ(textos(), QStringList{u("Não foi possível abrir a tela. Motivo: sem conexão")});
}

// «Consultar Pedidos...» opens on the shift's business date (the day the
// till's rows are stored under), not on the computer's, and runs to the
// server's date, the day the sales themselves are stored under: a shift that
// crossed midnight lists its sales of both days (one at 23:50 of the shift's
// day, one at 00:10 of the server's); a shift of the server's day, only that
// day's; a shift opened days ago, every day since.
TEST_P(OutrasOpcoes, ConsultarPedidosAbreNoDiaDoTurno) {
    // The expected dates come from the database server, because the test computer's clock may be
    // on another day.
    const QStringList data = q(modulo().conexao().dialeto().sqlDataServidor());
    ASSERT_EQ(data.size(), 1);
    const QDate servidor = QDate::fromString(data.front().trimmed(), QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(servidor.isValid()) << data.front().toStdString();
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (77, 'CONSUMIDOR', 'N')"));
    for (const auto& [numero, emissao] :
         {std::pair{"000041", QDateTime(servidor.addDays(-1), QTime(23, 50))},
          std::pair{"000042", QDateTime(servidor, QTime(0, 10))}})
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                "vlAcrescimo, vlDesconto) values (:n, 77, 'F', :e, 10, 0, 0)"),
                 {{"n", QString::fromLatin1(numero)}, {"e", emissao}});
    // The range ends on the server's date in all three cases, so only its start changes the count.
    // Starting the day before takes in both sales (002), starting on the same day leaves out the
    // one of 23:50 (001), and the 2024 start takes in both again.
    const struct {
        const char* nome;
        QDate turno;
        QString total;
    } casos[] = {
        {"turno que cruzou a meia-noite", servidor.addDays(-1), QStringLiteral("002")},
        {"turno do dia do servidor", servidor, QStringLiteral("001")},
        {"turno aberto há dias", QDate(2024, 5, 2), QStringLiteral("002")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->turno.dataServidor = c.turno.toString(QStringLiteral("dd/MM/yyyy"));
        QDate inicial, final;
        QString aberta, total;
        // The look-up's own dialog, over the menu (itself a modal dialog).
        QTimer vigia;
        vigia.setInterval(10);
        // Captures this iteration's locals by reference. The timer is declared after them and so
        // is destroyed first, leaving no tick that could write to a dead variable.
        QObject::connect(&vigia, &QTimer::timeout, &vigia, [&] {
            auto* f = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The active modal widget may still be the menu, so the name is checked before
            // anything is read.
            if (!f || !f->isVisible() || f->objectName() != QStringLiteral("FrmConsultaNFe")) return;
            vigia.stop();
            aberta = f->objectName();
            if (auto* d = f->findChild<TCampoData*>(QStringLiteral("DateTimePicker1"))) inicial = d->date();
            if (auto* d = f->findChild<TCampoData*>(QStringLiteral("DateTimePicker2"))) final = d->date();
            if (auto* l = f->findChild<QLabel*>(QStringLiteral("LblNota"))) total = l->text();
            f->reject();
        });
        vigia.start();
        noMenu([](TFrmOutrasOpcoes& m) { QTest::mouseClick(m.btnConsultarNFS, Qt::LeftButton); });
        // Stays empty if the look-up never appeared, which tells that failure apart from wrong
        // dates.
        EXPECT_EQ(aberta, QStringLiteral("FrmConsultaNFe"));
        EXPECT_EQ(inicial, c.turno);
        EXPECT_EQ(final, servidor);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(textos(), QStringList{});
    }
}

TEST_P(OutrasOpcoes, CancelamentoPeloSupervisorSoEnquantoATelaEstaAberta) {
    // Neither user has the code -1, so a cancellation screen that never opened cannot pass for a
    // correct value.
    int durante = -1;
    Vigia cancelamento = Vigia::quandoAbrir<TFrmCancelamentoNF>([&durante](TFrmCancelamentoNF& f) {
        durante = Principal->cdOperadorCancelamento;
        f.reject();
    });
    noMenu([](TFrmOutrasOpcoes& m) {
        supervisorLibera();
        QTest::mouseClick(m.BitBtn4, Qt::LeftButton);
    });
    EXPECT_TRUE(cancelamento.rodou());
    EXPECT_EQ(durante, 6);
    // The supervisor's code must not outlast the screen, or later cancellations would be put down
    // to him instead of operator 5.
    EXPECT_EQ(tela->cdOperadorCancelamento, 5);
}

TEST_P(OutrasOpcoes, FechamentoParcialFechaOTurnoImprimeEEncerra) {
    permitir({QStringLiteral("832")});
    tela->modeloImpressora = QStringLiteral("EPSON");
    // An open shift ('A') for operator 5. The null time makes the timestamp midnight of today, the
    // same as in the till row below.
    executar(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "values (1, :d, 5, 1, 'A')"),
             {{"d", QDateTime(QDate::currentDate(), QTime())}});
    executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, "
                            "dsDeb_Cred, dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) "
                            "values ('1', 5, 5, 'N', :d, 80, 'C', 'Dinheiro', 'Abertura', 'F', 1, 1)"),
             {{"d", QDateTime(QDate::currentDate(), QTime())}});
    // Declared before the fake printer, which records its calls here and so must be destroyed
    // first.
    RegistroVendor registro;
    EpsonFalsa epson(registro);
    // "Não" first: nothing happens.
    responder = [](const ui::Mensagem& m) {
        return m.texto.startsWith(u("Tem certeza")) ? ui::Resposta::Nao : m.padrao;
    };
    noMenu([](TFrmOutrasOpcoes& m) { m.BitBtn1Click(); });
    EXPECT_EQ(q(QStringLiteral("select dsStatus from AbreCupom")), QStringList{u("A")});
    EXPECT_EQ(encerramentos, 0);
    // With no responder the defaults apply, and the last check on the messages confirms that the
    // default of this question is yes.
    responder = {};
    noMenu([](TFrmOutrasOpcoes& m) { m.BitBtn1Click(); });
    EXPECT_EQ(q(QStringLiteral("select dsStatus from AbreCupom")), QStringList{u("F")});
    // The refused attempt left this at zero, so one means that only the confirmed closing asked
    // the program to end.
    EXPECT_EQ(encerramentos, 1);
    EXPECT_EQ(roteiro.mostradas().back().titulo, u("Confirmação"));
    EXPECT_EQ(roteiro.mostradas().back().padrao, ui::Resposta::Sim);
    QString impresso;
    // Keeps the last text printed, should there be several calls.
    for (const QString& c : registro.chamadas)
        if (c.startsWith(u("ImprimeTextoTag("))) impresso = c;
    // The 80,00 comes from the opening row inserted above, and operator 5 is printed padded to
    // four digits.
    EXPECT_TRUE(impresso.contains(u("\nAbertura:            80,00\n"))) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains(u("OPERADOR: 0005-"))) << impresso.toStdString();
}

// While the partial closing's silent NFC-e resend waits on the service (it
// never answers here), the menu takes no other command: a click on
// "Suprimento..." and on "Sair", Esc and closing the window start or close
// nothing. The closing then ends as usual, the note sent once.
TEST_P(OutrasOpcoes, ReenvioDoFechamentoParcialNaoAceitaOutroComando) {
    ServidorHttpsTeste servico;
    if (!servico.indisponivel().isEmpty()) GTEST_FAIL() << servico.indisponivel().toStdString();
    servico.responderCom([](const ServidorHttpsTeste::Requisicao&) {
        ServidorHttpsTeste::Resposta r;
        // The request is received but never answered, which holds the resend in its wait until the
        // time limit written to the file below.
        r.semResposta = true;
        return r;
    });
    QFile ini(QDir(pasta.path()).filePath(QStringLiteral("NFCe.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Points the client at the local server, with that server's own authority and client
    // certificate. The password is stored scrambled, not as plain text.
    ini.write((u("[Certificado]\r\nArquivo=") + servico.arquivoPkcs12Cliente() + u("\r\nSenha=") +
               embaralharTexto(QStringLiteral("C"), ServidorHttpsTeste::senhaPkcs12()) + u("\r\nAutoridades=") +
               servico.arquivoAutoridade() + u("\r\nTempoLimite=2\r\n[Homologacao]\r\nSVRS.Autorizacao=") +
               servico.url(QStringLiteral("/autorizacao")) + u("\r\n"))
                  .toUtf8());
    // Closing flushes the file before the program reads it.
    ini.close();
    // 834 is granted as well, so that a click on the supply has no reason to be ignored other than
    // the menu being busy.
    permitir({QStringLiteral("832"), QStringLiteral("834")});
    tela->turno.tokenCSC = QStringLiteral("CSC123");
    // Environment 2 goes with the Homologacao section, the only one in the file that has a service
    // address.
    tela->turno.ambienteNFe = 2;
    // The key is repeated in the Id of the XML after the prefix "NFe", and the launch number
    // 000001 links this row to the one inserted next.
    executar(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                            "chaveacesso, arquivo) values ('000001', 1, 'E', '65', :d, :c, :x)"),
             {{"d", QDateTime::currentDateTime()},
              {"c", u("35261212345678000195650010000000011000000010")},
              {"x", u("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe "
                      "Id=\"NFe35261212345678000195650010000000011000000010\" versao=\"4.00\"></infNFe></NFe>")}});
    // Its launch, issued by the issuing program: only such a note is sent.
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                            "values ('000001', 1, 'E', '65', :d)"),
             {{"d", QDateTime::currentDateTime()}});

    bool durante = false;
    bool ocupado = false;
    bool visivel = false;
    QStringList textosDurante;
    noMenu([&](TFrmOutrasOpcoes& m) {
        // Inside the resend's own event loop.
        QTimer::singleShot(200, &m, [&] {
            // The results are only stored here and are checked once the menu has closed, where
            // durante also proves that this code ran at all.
            durante = true;
            ocupado = m.ocupado();
            // Remembers how many messages there were, so that only those raised by the blocked
            // commands are examined.
            const qsizetype antes = textos().size();
            QTest::mouseClick(m.btnSuprimento, Qt::LeftButton);
            QTest::mouseClick(m.BitBtn3, Qt::LeftButton);
            QTest::keyClick(&m, Qt::Key_Escape);
            m.close();
            QApplication::processEvents();
            visivel = m.isVisible();
            textosDurante = textos().mid(antes);
        });
        // Blocks while the resend waits but keeps processing events, which is how the 200 ms timer
        // gets its turn in the middle of it.
        m.BitBtn1Click();
        EXPECT_FALSE(m.ocupado());
    });
    EXPECT_TRUE(durante);
    EXPECT_TRUE(ocupado);
    EXPECT_TRUE(visivel);
    EXPECT_TRUE(textosDurante.isEmpty()) << textosDurante.join(u(" / ")).toStdString();
    // The request that timed out was not repeated, and the failed resend did not stop the closing
    // from ending the program.
    EXPECT_EQ(servico.requisicoes.size(), 1);
    EXPECT_EQ(encerramentos, 1);
}

// TEST_P bodies do not run until the suite is instantiated, so removing this line would leave them
// all unexecuted.
INSTANCIAR_EM_CADA_BANCO(OutrasOpcoes);

}  // namespace

} // namespace arquivo_OutrasOpcoesTest
