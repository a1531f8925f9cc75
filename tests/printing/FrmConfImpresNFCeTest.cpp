/*
 * Drives the printer settings form as a user would, with real key presses and clicks, and checks
 * what it reads from and writes to Quorvel.ini. The fixture points the installation folder at a
 * temporary one, holds the variables the form fills in, and records the messages shown. A typical
 * test writes the ini, opens the form, makes choices, types the access code, confirms, and then
 * reads the ini back. The order matters: confirming does nothing until the code has been typed and
 * a further key pressed. The name of the executable decides which group of sections is used, KELV
 * or PREVENDA.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "devices/FrmConfImpresNFCe.h"
#include "devices/PdvPosPrinter.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmConfImpresNFCeTest {

namespace {

// A form on a Quorvel.ini of its own, in a folder of its own.
class FormConfImpressora : public ::testing::Test {
protected:
    // The folder must be set before any form opens, because the settings are looked up there. The
    // component's command set is fixed at ppEscDaruma, since the form falls back on it when the
    // ini has no Modelo.
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        definirPastaInstalacao(pasta.path());
        impressora.setModelo(ppEscDaruma);
    }
    // The folder setting outlives the fixture object, so it is put back here, before pasta is
    // destroyed and deletes the directory it points to.
    void TearDown() override { definirPastaInstalacao(QString()); }

    // Replaces the whole file: WriteOnly truncates, so nothing of an earlier ini remains when a
    // test calls this twice. The destructor of f closes the file, so the content is on disk when
    // the form reads it.
    void escreverQuorvel(const QByteArray& conteudo) {
        QFile f(pasta.filePath(QStringLiteral("Quorvel.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // The default «<ausente>» tells a missing key from one that is present but empty. Tests rely
    // on the difference: a cleared flag reads as an empty string, a flag never written reads as
    // «<ausente>».
    QString ler(const char* secao, const char* chave) {
        return ArquivoIni::lerTexto(pasta.filePath(QStringLiteral("Quorvel.ini")), QString::fromLatin1(secao),
                                    QString::fromLatin1(chave), QStringLiteral("<ausente>"));
    }
    // Opening already loads the settings: the form writes to modelo and drive of the fixture, so a
    // test can check them as soon as this returns. The window has to be active before focus and
    // keys are simulated, hence the wait.
    std::unique_ptr<TFormConfImpresNFCe> abrir(const QString& executavel = QStringLiteral("KELV100")) {
        auto form = std::make_unique<TFormConfImpresNFCe>(nullptr, impressora, modelo, porta, drive, executavel);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Clicks the radio button on its indicator.
    void escolher(QRadioButton* botao) {
        // The default click position is the centre of the widget, which can miss the clickable
        // part of a radio button that is wider than its label. Six pixels from the left edge lands
        // on the indicator.
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
        EXPECT_TRUE(botao->isChecked());
    }
    // Types the access code and presses Enter, which enables the button.
    void liberar(TFormConfImpresNFCe& form, const QString& chave = QStringLiteral("virdane")) {
        // Adds to whatever the field already holds. A test that tries a second code must clear the
        // field first, or both texts are judged together.
        form.edtChave->setFocus();
        QTest::keyClicks(form.edtChave, chave);
        QTest::keyClick(form.edtChave, Qt::Key_Return);
    }

    // The form works on these variables, not on copies, so they belong to the fixture and outlive
    // the form, which is local to a test. The starting values are recognisable, so a test can tell
    // «left alone» from «loaded».
    QTemporaryDir pasta;
    TPdvPosPrinter impressora;
    QString modelo = QStringLiteral("ELGINI9");
    QString porta = QStringLiteral("COM1");
    int drive = 7;
    // Records the messages in place of a user who would answer them. With no answer scripted, the
    // confirmation question is accepted and the save goes on; a test that wants a refusal sets
    // responder.
    ui::RoteiroAtivo roteiro;
};

TEST_F(FormConfImpressora, AbrirCarregaAsChavesDoPrograma) {
    // The two groups hold different values on purpose, so that reading the wrong one shows. The
    // flag is in lower case here and reaches modelo as SPOOLER.
    escreverQuorvel("[IMP_KELV]\r\nflag=spooler\r\n[PORTAIMP_KELV]\r\nPorta=RAW:Caixa1\r\n[PosPrinter_KELV]\r\nModelo=1\r\n"
                    "[IMP_PREVENDA]\r\nflag=EPSON\r\n[PORTAIMP_PREVENDA]\r\nporta=COM4\r\n[PosPrinter_PREVENDA]\r\nModelo=8\r\n");
    auto form = abrir();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Define o modelo da Impressora 40 colunas"));
    EXPECT_EQ(modelo, QStringLiteral("SPOOLER"));
    EXPECT_EQ(drive, 1);
    EXPECT_EQ(porta, QStringLiteral("COM1")) << "the caller's port is not changed";
    EXPECT_EQ(form->cbxModelo->count(), 13);
    EXPECT_EQ(form->cbxModelo->itemText(0), QStringLiteral("ppTexto"));
    EXPECT_EQ(form->cbxModelo->itemText(12), QStringLiteral("ppExterno"));
    EXPECT_EQ(form->cbxModelo->currentText(), QStringLiteral("ppEscPosEpson"));
    EXPECT_EQ(form->cbxPorta->currentText(), QStringLiteral("RAW:Caixa1"));
    EXPECT_TRUE(form->rbSpooler->isChecked());
    EXPECT_EQ(form->itemSelecionado(), 1);
    EXPECT_FALSE(form->btnConfirmarC->isEnabled());
    EXPECT_EQ(form->nomeExecutavel(), QStringLiteral("KELV100"));

    // The new form is built before the old one is released by the assignment, so for a moment both
    // exist. The values checked next come from the later one.
    form = abrir(QStringLiteral("PREVENDA"));
    EXPECT_EQ(modelo, QStringLiteral("EPSON"));
    EXPECT_EQ(drive, 8);
    EXPECT_EQ(form->cbxPorta->currentText(), QStringLiteral("COM4"));
    EXPECT_TRUE(form->rbPrintBat->isChecked());
}

TEST_F(FormConfImpressora, ModeloForaDaFaixaOuAusente) {
    // The list has 13 entries, indexes 0 to 12, so 13 is the first value past its end.
    escreverQuorvel("[PosPrinter_KELV]\r\nModelo=13\r\n");
    auto form = abrir();
    EXPECT_EQ(drive, -1);
    EXPECT_EQ(form->cbxModelo->currentIndex(), -1);
    EXPECT_EQ(modelo, QString()) << "a missing flag reads as empty";
    EXPECT_TRUE(form->rbPrintBat->isChecked());

    // Missing: the component's current command set.
    escreverQuorvel("");
    form = abrir();
    EXPECT_EQ(drive, static_cast<int>(ppEscDaruma));

    // Another program reads nothing.
    modelo = QStringLiteral("ELGINI9");
    // The program name is compared with its case, so «kelv100» is not KELV100. The -1 in drive was
    // written by this opening, as the one before it left ppEscDaruma there.
    form = abrir(QStringLiteral("kelv100"));
    EXPECT_EQ(modelo, QStringLiteral("ELGINI9"));
    EXPECT_EQ(drive, -1);
}

// The model is read by the login's rule: a value that is no whole number
// («2a», «1O») is told and shows no model, never its leading digits; saving
// writes the model chosen on the screen.
TEST_F(FormConfImpressora, ModeloQueNaoENumeroEDitoENaoMostrado) {
    struct Caso {
        const char* valor;
        int esperado;  // -1: refused
    };
    // Blanks around a number are accepted, as in « 3 », but not inside it, as in «4 4».
    // Hexadecimal, a decimal comma and a lone sign are refused. An empty value counts as missing
    // and gives the component's command set, with no message.
    const Caso casos[] = {{"2a", -1}, {"1O", -1}, {"0x4", -1}, {"1,5", -1}, {"4 4", -1}, {"+", -1},
                          {" 3 ", 3}, {"4", 4}, {"", static_cast<int>(ppEscDaruma)}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.valor);
        // The record grows from one round to the next, and the checks below count exactly one
        // message per refused value.
        roteiro.roteiro().mostradas.clear();
        escreverQuorvel(QByteArray("[IMP_KELV]\r\nflag=SPOOLER\r\n[PosPrinter_KELV]\r\nModelo=") + caso.valor +
                        "\r\n");
        // Without this reset the -1 left by «2a» would let «1O» pass even if the form never
        // touched drive.
        drive = 7;
        auto form = abrir();
        EXPECT_EQ(drive, caso.esperado);
        EXPECT_EQ(form->cbxModelo->currentIndex(), caso.esperado);
        if (caso.esperado >= 0) {
            EXPECT_TRUE(roteiro.mostradas().empty());
            continue;
        }
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
        EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("[PosPrinter_KELV] Modelo")))
            << roteiro.mostradas()[0].texto.toStdString();
        EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QString::fromLatin1(caso.valor)));
        EXPECT_TRUE(form->rbSpooler->isChecked()) << "the rest of the settings still shown";

        // The model chosen here is what is saved.
        form->cbxModelo->setCurrentIndex(5);
        liberar(*form);
        QTest::keyClick(form->edtChave, Qt::Key_F2);
        EXPECT_EQ(ler("PosPrinter_KELV", "Modelo"), QStringLiteral("5"));
        EXPECT_EQ(ler("IMP_KELV", "flag"), QStringLiteral("SPOOLER"));
    }
}

// The ports found on the machine come first and vary, so the four fixed examples are located from
// the end. With n = 4 there are no machine ports and the loop below checks nothing.
TEST_F(FormConfImpressora, ListaDePortasTerminaNosExemplos) {
    auto form = abrir();
    const int n = form->cbxPorta->count();
    ASSERT_GE(n, 4);
    EXPECT_EQ(form->cbxPorta->itemText(n - 4), QStringLiteral("LPT1"));
    EXPECT_TRUE(form->cbxPorta->itemText(n - 3).startsWith(QStringLiteral("\\\\")));
    EXPECT_EQ(form->cbxPorta->itemText(n - 2), QStringLiteral("c:\\temp\\ecf.txt"));
    EXPECT_TRUE(form->cbxPorta->itemText(n - 1).startsWith(QStringLiteral("TCP:")));
    EXPECT_TRUE(form->cbxPorta->itemText(n - 1).endsWith(QStringLiteral(":9100")));
    for (int i = 0; i < n - 4; ++i) {
        const QString p = form->cbxPorta->itemText(i);
        EXPECT_TRUE(p.startsWith(QStringLiteral("COM")) || p.startsWith(QLatin1Char('/')) ||
                    p.startsWith(QStringLiteral("USB:")) || p.startsWith(QStringLiteral("RAW:")))
            << p.toStdString();
    }
}

// A key is judged on the text as it was before that key. Seven letters and Enter enable the
// button; the x makes eight, the maximum length, and is itself judged on the valid seven. The next
// Enter sees eight letters and disables it.
TEST_F(FormConfImpressora, ChaveLiberaNaTeclaSeguinte) {
    auto form = abrir();
    form->edtChave->setFocus();
    EXPECT_EQ(form->edtChave->maxLength(), 8);
    EXPECT_EQ(form->edtChave->echoMode(), QLineEdit::Password);
    QTest::keyClicks(form->edtChave, QStringLiteral("virdane"));
    EXPECT_FALSE(form->btnConfirmarC->isEnabled()) << "the last letter is judged by the next key";
    QTest::keyClick(form->edtChave, Qt::Key_Return);
    EXPECT_TRUE(form->btnConfirmarC->isEnabled());
    EXPECT_TRUE(form->isVisible()) << "Enter does not press a button";
    EXPECT_TRUE(roteiro.mostradas().empty());
    QTest::keyClick(form->edtChave, Qt::Key_X);
    EXPECT_TRUE(form->btnConfirmarC->isEnabled()) << "judged on the text before the x";
    QTest::keyClick(form->edtChave, Qt::Key_Return);
    EXPECT_FALSE(form->btnConfirmarC->isEnabled());
    // Backspace is still judged on the eight letters, so the button stays disabled until the Enter
    // after it sees seven again.
    QTest::keyClick(form->edtChave, Qt::Key_Backspace);
    QTest::keyClick(form->edtChave, Qt::Key_Return);
    EXPECT_TRUE(form->btnConfirmarC->isEnabled());
}

TEST_F(FormConfImpressora, ChaveVemDaInstalacao) {
    // A code stored in Instalacao.ini replaces the default one, which then stops working. Letter
    // case does not count: the value is stored in mixed case and typed in capitals.
    ASSERT_TRUE(ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("Instalacao.ini")), QStringLiteral("Impressora"),
                                        QStringLiteral("Chave"), QStringLiteral("Loja42")));
    EXPECT_EQ(chaveConfiguracaoImpressora(), QStringLiteral("Loja42"));
    auto form = abrir();
    liberar(*form, QStringLiteral("VIRDANE"));
    EXPECT_FALSE(form->btnConfirmarC->isEnabled());
    form->edtChave->clear();
    liberar(*form, QStringLiteral("LOJA42"));
    EXPECT_TRUE(form->btnConfirmarC->isEnabled());

    // An empty value keeps the default code.
    ASSERT_TRUE(ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("Instalacao.ini")), QStringLiteral("Impressora"),
                                        QStringLiteral("Chave"), QString()));
    EXPECT_EQ(chaveConfiguracaoImpressora(), QStringLiteral("VIRDANE"));
}

TEST_F(FormConfImpressora, F2SoConfirmaComOBotaoHabilitado) {
    escreverQuorvel("[IMP_KELV]\r\nflag=ELGINI9\r\n");
    auto form = abrir();
    // The button is still disabled, so F2 must not even ask the question. After liberar the same
    // key asks it once, with Yes as the default.
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_TRUE(roteiro.mostradas().empty());
    liberar(*form);
    QTest::keyClick(form->edtChave, Qt::Key_F2);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Tem certeza que deseja alterar a marca da impressora de NFC-e?"));
    EXPECT_EQ(roteiro.mostradas()[0].botoes, ui::Botoes::SimNao);
    EXPECT_EQ(roteiro.mostradas()[0].padrao, ui::Resposta::Sim);
}

TEST_F(FormConfImpressora, SpoolerGravaModeloPortaEConjunto) {
    // The section [OUTRA] belongs to nobody here. It must survive the save, which shows that the
    // keys are changed in place and the file is not rebuilt.
    escreverQuorvel("; caixa 1\r\n[IMP_KELV]\r\nflag=\r\n[OUTRA]\r\nchave=valor\r\n");
    auto form = abrir();
    escolher(form->rbSpooler);
    form->cbxModelo->setCurrentIndex(4);
    // On an editable combo box this sets free text; on a fixed list it would only select an
    // existing entry. Ports the machine does not list can therefore be saved.
    form->cbxPorta->setCurrentText(QStringLiteral("RAW:CAIXA1"));
    liberar(*form);
    QTest::keyClick(form->edtChave, Qt::Key_F2);
    EXPECT_EQ(ler("IMP_KELV", "flag"), QStringLiteral("SPOOLER"));
    EXPECT_EQ(ler("PORTAIMP_KELV", "Porta"), QStringLiteral("RAW:CAIXA1"));
    EXPECT_EQ(ler("PosPrinter_KELV", "Modelo"), QStringLiteral("4"));
    EXPECT_EQ(ler("OUTRA", "chave"), QStringLiteral("valor"));
    EXPECT_EQ(ler("IMP_PREVENDA", "flag"), QStringLiteral("<ausente>"));
    EXPECT_TRUE(form->isVisible()) << "the form stays open, with no message after the question";
    EXPECT_EQ(roteiro.mostradas().size(), 1u);

    // Opening again shows what was saved, not what is in use.
    modelo = QStringLiteral("ELGINI9");
    form = abrir();
    EXPECT_EQ(modelo, QStringLiteral("SPOOLER"));
    EXPECT_EQ(drive, 4);
    EXPECT_EQ(form->cbxPorta->currentText(), QStringLiteral("RAW:CAIXA1"));
    EXPECT_TRUE(form->rbSpooler->isChecked());
}

TEST_F(FormConfImpressora, PrintBatLimpaAsChaves) {
    escreverQuorvel("[IMP_KELV]\r\nflag=SPOOLER\r\n[PORTAIMP_KELV]\r\nPorta=RAW:X\r\n[PosPrinter_KELV]\r\nModelo=4\r\n");
    auto form = abrir();
    // For KELV, Print.bat discards the port and the model: the screen still holds RAW:X and 4 from
    // the ini, yet an empty port and model 0 are saved. The pre-sale program behaves differently,
    // as PreVendaGravaSuasChaves shows.
    escolher(form->rbPrintBat);
    liberar(*form);
    QTest::mouseClick(form->btnConfirmarC, Qt::LeftButton);
    EXPECT_EQ(ler("IMP_KELV", "flag"), QString());
    EXPECT_EQ(ler("PORTAIMP_KELV", "porta"), QString());
    EXPECT_EQ(ler("PosPrinter_KELV", "Modelo"), QStringLiteral("0"));
}

TEST_F(FormConfImpressora, PreVendaGravaSuasChaves) {
    escreverQuorvel("[IMP_KELV]\r\nflag=ELGINI9\r\n");
    auto form = abrir(QStringLiteral("PREVENDA"));
    escolher(form->rbPrintBat);
    form->cbxModelo->setCurrentIndex(2);
    form->cbxPorta->setCurrentText(QStringLiteral("COM3"));
    liberar(*form);
    QTest::keyClick(form->edtChave, Qt::Key_F2);
    // Print.bat of the pre-sale program keeps its port and command set.
    EXPECT_EQ(ler("IMP_PREVENDA", "flag"), QString());
    EXPECT_EQ(ler("PORTAIMP_PREVENDA", "porta"), QStringLiteral("COM3"));
    EXPECT_EQ(ler("PosPrinter_PREVENDA", "Modelo"), QStringLiteral("2"));
    EXPECT_EQ(ler("IMP_KELV", "flag"), QStringLiteral("ELGINI9"));

    // The code is not typed again: neither the first save nor a new choice locks the button.
    escolher(form->rbSpooler);
    QTest::keyClick(form->edtChave, Qt::Key_F2);
    EXPECT_EQ(ler("IMP_PREVENDA", "flag"), QStringLiteral("SPOOLER"));
}

TEST_F(FormConfImpressora, RespostaNaoGravaNada) {
    escreverQuorvel("[IMP_KELV]\r\nflag=ELGINI9\r\n");
    // Answers No to the question. Afterwards the old flag must be intact and the port key must not
    // exist at all, not even empty.
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    auto form = abrir();
    escolher(form->rbSpooler);
    liberar(*form);
    QTest::keyClick(form->edtChave, Qt::Key_F2);
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(ler("IMP_KELV", "flag"), QStringLiteral("ELGINI9"));
    EXPECT_EQ(ler("PORTAIMP_KELV", "porta"), QStringLiteral("<ausente>"));
}

TEST_F(FormConfImpressora, ArquivoQueNaoGravaMostraOErro) {
    escreverQuorvel("[IMP_KELV]\r\nflag=ELGINI9\r\n");
    auto form = abrir();
    // Quorvel.ini turns into something that cannot be read or written.
    ASSERT_TRUE(QFile::remove(pasta.filePath(QStringLiteral("Quorvel.ini"))));
    // A folder with the file's name cannot be opened as a file even by an administrator, whereas
    // removed permissions might be ignored. It is made after the form opens, so that loading
    // succeeds and only the save fails.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("Quorvel.ini")));
    escolher(form->rbSpooler);
    liberar(*form);
    QTest::keyClick(form->edtChave, Qt::Key_F2);
    // The first message is the confirmation question, the second the error. The form stays open so
    // the user can try again.
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[1].icone, ui::Icone::Erro);
    EXPECT_FALSE(roteiro.mostradas()[1].texto.isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormConfImpressora, SairFechaPeloBotaoMasNaoPorF4) {
    auto form = abrir();
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_TRUE(form->isVisible());
    QTest::mouseClick(form->btnSairC, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormConfImpressora, DefinirImpressoraMostraEFecha) {
    escreverQuorvel("[IMP_KELV]\r\nflag=spooler\r\n[PosPrinter_KELV]\r\nModelo=2\r\n");
    bool viu = false;
    // definirImpressora does not return while its modal form is open, so the closing click is
    // queued beforehand and runs in the form's own event loop. The lambda may capture viu by
    // reference because the call returns before viu goes out of scope.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFormConfImpresNFCe*>(QApplication::activeModalWidget());
        viu = form != nullptr;
        if (form) form->btnSairC->click();
    });
    TFormConfImpresNFCe::definirImpressora(nullptr, impressora, modelo, porta, drive, QStringLiteral("KELV100"));
    EXPECT_TRUE(viu);
    // The loaded values stay with the caller although the form was left by its exit button,
    // without confirming.
    EXPECT_EQ(modelo, QStringLiteral("SPOOLER"));
    EXPECT_EQ(drive, 2);
}

}  // namespace

} // namespace arquivo_FrmConfImpresNFCeTest
