/*
 * Checks how a TPdvPosPrinter is set up for each printer model and what the shift start does with
 * the printer, using memory and file ports and recorded library calls in place of hardware. The
 * free tests call congigurarPdvPosPrinter and inspect the component it leaves behind. The fixture
 * tests go through prepararImpressoraNoLogin, which reads model and drawer flag from principal,
 * port and token from turno, and may write a new model name back into principal. Calls, boxes and
 * status texts pile up over a test, so the call record is cleared between preparations that are
 * compared separately.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/Configuracoes.h"
#include "platform/ui/Mensagem.h"
#include "devices/NEGPdvNFe.h"
#include "tests/printing/InterfaceVendorFalsa.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NEGPdvNFeTest {

namespace {

// Holds UTF-8 text and must be read with fromUtf8. Read as Latin-1 the accented letter would not
// match, and the check that this text is absent would pass whatever the box said.
const char* NAO_FISCAL = "Ocorreu algum erro ao se comunicar com a Impressora Não Fiscal.";

// The component as the sale screen creates it: Daruma command set, port
// control on, settings unlike those of the set-up.
struct Componente : ImpressoraMemoria {
    // Daruma is also the expected result of the rows that keep the current command set, so a
    // set-up that wrongly changed it would be noticed.
    Componente() : ImpressoraMemoria(ppEscDaruma) {
        pp.ControlePorta = true;
        pp.LinhasBuffer = 0;
        pp.ColunasFonteNormal = 40;
        pp.EspacoEntreLinhas = 30;
        pp.PaginaDeCodigo = pc437;
        pp.CortaPapel = false;
        pp.LinhasEntreCupons = 3;
        pp.ConfigModoPagina.Direcao = dirTopoParaBaixo;
        // 4800 is none of the speeds the set-up writes or is given here (9600, 38400, 115200), so
        // a case that expects 4800 proves the speed was left alone.
        pp.Device().Baud = 4800;
    }
    // The Epson identification answers of a printer that is there.
    void responderIdentificacao() {
        // The lead byte is kept in a literal of its own because a hex escape takes every hex digit
        // after it: joined to the text, the E of EPSON or the 1 of 1.01 would be read as part of
        // the number. The closing zero is added as a char, since one inside a literal would end
        // the string there.
        responder(H("1D 49 42"), QByteArray("\x5F") + "EPSON" + '\0');
        responder(H("1D 49 41"), QByteArray("\x5F") + "1.01" + '\0');
        responder(H("1D 49 43"), QByteArray("\x5F") + "TM-T20" + '\0');
    }
};

// Covers only the settings that are the same for every configured model; command set, speed and
// port vary and are checked by the callers. A failure is reported at a line in here, so onde is
// what tells which case it was.
void esperarConfiguracaoDoComponente(TPdvPosPrinter& pp, const char* onde) {
    EXPECT_EQ(pp.LinhasBuffer, 10) << onde;
    EXPECT_EQ(pp.ColunasFonteNormal, 48) << onde;
    EXPECT_EQ(pp.EspacoEntreLinhas, 0) << onde;
    EXPECT_EQ(pp.PaginaDeCodigo, pc850) << onde;
    EXPECT_TRUE(pp.CortaPapel) << onde;
    EXPECT_EQ(pp.LinhasEntreCupons, 0) << onde;
    EXPECT_EQ(pp.ConfigModoPagina.Direcao, dirEsquerdaParaDireita) << onde;
}

// ---------------------------------------------------------------------------
// The set-up and its test

struct CasoConfiguracao {
    const char* modelo;
    // Picks the command set for SPOOLER only: 1 gives ppEscPosEpson there, while the ELGINVOX and
    // EPSON rows also pass 1 and end with ppEscVox and ppEscDaruma.
    int driveSpooler;
    const char* porta;         // "FILE" for a write-only file port
    bool identifica;           // the printer on MEM: answers its identification
    TPdvPosPrinterModelo modeloComponente;
    int baud;
    bool resposta;
};

TEST(ConfigurarPdvPosPrinter, ModeloVelocidadeEResposta) {
    const CasoConfiguracao casos[] = {
        // the spooler takes the command set of the INI, at 9600 baud
        {"SPOOLER", 1, "FILE", false, ppEscPosEpson, 9600, true},
        {"SPOOLER", 2, "FILE", false, ppEscBematech, 9600, true},
        {"SPOOLER", 10, "FILE", false, ppEscGPrinter, 9600, true},
        {"SPOOLER", 11, "FILE", false, ppEscDaruma, 9600, true},   // 11 and 12 keep the current set
        {"SPOOLER", -1, "FILE", false, ppEscDaruma, 9600, true},
        // the Elgin i9 is always Epson at 115200 baud
        {"ELGINI9", 4, "MEM:", true, ppEscPosEpson, 115200, true},
        // the information text names its fields even when nothing answers:
        // a readable port passes once it opens
        {"ELGINI9", 4, "MEM:", false, ppEscPosEpson, 115200, true},
        {"ELGINI9", 4, "FILE", false, ppEscPosEpson, 115200, true},    // write-only: the opened port answers
        // the Vox keeps the port's speed; its status test counts any flag
        {"ELGINVOX", 1, "FILE", false, ppEscVox, 4800, true},
        {"ELGINVOX", 1, "MEM:", false, ppEscVox, 4800, true},
        // any other model takes the speed given and keeps its set
        {"EPSON", 1, "MEM:", false, ppEscDaruma, 38400, true},
    };
    QTemporaryDir pasta;
    const QString arquivo = QStringLiteral("FILE:") + pasta.filePath(QStringLiteral("impressora.prn"));
    for (const auto& c : casos) {
        // A new component for each row: the rows that keep the set or the speed would otherwise
        // see what the row before them left.
        Componente imp;
        if (c.identifica) imp.responderIdentificacao();
        // FILE in the table stands for the temporary path, which is known only at run time.
        // qstrcmp compares the characters, where == would compare pointers.
        const QString porta = qstrcmp(c.porta, "FILE") == 0 ? arquivo : QString::fromLatin1(c.porta);
        // Every row passes 38400, but only the EPSON row ends with it; the other models fix their
        // own speed or keep the port's 4800.
        const bool r = TNEGPdvNFe::congigurarPdvPosPrinter(imp.pp, QString::fromLatin1(c.modelo), porta, 38400, true,
                                                           c.driveSpooler);
        const std::string onde = std::string(c.modelo) + " " + std::to_string(c.driveSpooler) + " " + c.porta;
        EXPECT_EQ(r, c.resposta) << onde;
        EXPECT_EQ(imp.pp.Modelo(), c.modeloComponente) << onde;
        EXPECT_EQ(imp.pp.Device().Baud, c.baud) << onde;
        EXPECT_EQ(imp.pp.Porta(), porta) << onde;
        EXPECT_TRUE(imp.pp.ControlePorta) << onde;
        esperarConfiguracaoDoComponente(imp.pp, onde.c_str());
        // The set-up leaves the port open when it succeeds, unlike the shift start, which ends
        // with it closed.
        EXPECT_TRUE(imp.pp.Ativo()) << onde;
    }
}

// The folder in the path does not exist, so the port cannot open. The failure must come back as
// false, because an exception would fail the test.
TEST(ConfigurarPdvPosPrinter, FalhaRespondeFalsoSemLevantar) {
    Componente imp;
    EXPECT_FALSE(TNEGPdvNFe::congigurarPdvPosPrinter(imp.pp, QStringLiteral("ELGINI9"),
                                                     QStringLiteral("FILE:/nao/existe/kelv.prn"), 38400, true, 0));
    EXPECT_FALSE(imp.pp.Ativo());
    EXPECT_EQ(imp.pp.Modelo(), ppEscPosEpson) << "the component keeps the state it reached";
    // The same component is used again after a failure, this time with a port name that has
    // neither the FILE: nor the MEM: form.
    EXPECT_FALSE(TNEGPdvNFe::congigurarPdvPosPrinter(imp.pp, QStringLiteral("SPOOLER"), QStringLiteral("NADA"), 38400,
                                                     true, 1));
}

// ---------------------------------------------------------------------------
// The printer steps of the shift start

class ImpressoraNoLogin : public ::testing::Test {
protected:
    ImpressoraNoLogin() {
        // Only the path is made here, not the file, so the file's existence later proves that a
        // port was opened.
        arquivo = pasta.filePath(QStringLiteral("impressora.prn"));
        principal.driveSpooler = 1;
        // A token that is not empty is needed for a library port to be opened; the test of that
        // rule clears it.
        turno.tokenCSC = QStringLiteral("CSC-SECRETO");
    }
    // Sets the model again on every call because the preparation may have replaced it. The
    // component and the status list carry over from one call to the next within a test.
    void preparar(const char* modelo, const char* gaveta, const QString& porta, bool isECF = false) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        principal.vGaveta = QString::fromLatin1(gaveta);
        turno.portaDaImpressora = porta;
        TNEGPdvNFe::prepararImpressoraNoLogin(principal, turno, imp.pp, isECF,
                                              [this](const QString& s) { status << s; });
    }
    QString portaArquivo() const { return QStringLiteral("FILE:") + arquivo; }

    QTemporaryDir pasta;
    QString arquivo;
    TConfiguracoesPrincipal principal;
    TTurno turno;
    Componente imp;
    VendorFalso vendor;
    ui::RoteiroAtivo roteiro;
    QStringList status;
};

TEST_F(ImpressoraNoLogin, ElginI9QueNaoAbreEAvisado) {
    const QString porta = QStringLiteral("FILE:/nao/existe/kelv.prn");
    preparar("ELGINI9", "S", porta);
    // Once, the useful text first: the port and its reason, and that the
    // till goes on without it (no generic box before it).
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    const QString texto = roteiro.mostradas()[0].texto;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Erro ao abrir a porta ") + porta)) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral("O caixa segue sem ela; verifique a impressora antes de imprimir.")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QString::fromUtf8(NAO_FISCAL))) << texto.toStdString();
    // The second text is sent even though the port test failed: the failure does not cut the
    // preparation short.
    EXPECT_EQ(status, (QStringList{QStringLiteral("Aguarde... Verificando status da impressora!"),
                                   QStringLiteral("Aguarde... Finalizando configurações da impressora!")}));
    EXPECT_EQ(principal.modeloImpressora, QStringLiteral("ELGINI9"));
    EXPECT_EQ(imp.pp.Modelo(), ppEscPosEpson);
    EXPECT_FALSE(imp.pp.Ativo()) << "the port test ends with the port closed";
}

TEST_F(ImpressoraNoLogin, ElginI9QueRespondeNaoAvisa) {
    imp.responderIdentificacao();
    preparar("ELGINI9", "S", QStringLiteral("MEM:"));
    EXPECT_TRUE(roteiro.mostradas().empty());
    // A silent printer on MEM: passes too, so the absence of a box alone would not show that the
    // test took place.
    EXPECT_TRUE(imp.enviado().contains(H("1D 49 42"))) << "the printer was asked for its identification";
    EXPECT_FALSE(imp.pp.Ativo()) << "the port test ends with the port closed";
}

TEST_F(ImpressoraNoLogin, PortaSoDeEscritaPassaNoTeste) {
    // A print queue, a file or a parallel port cannot answer an information
    // reading: the test goes by the port that opened.
    preparar("ELGINI9", "S", portaArquivo());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(QFile::exists(arquivo)) << "the port was really opened";
    EXPECT_EQ(imp.pp.Modelo(), ppEscPosEpson);
}

TEST_F(ImpressoraNoLogin, SemGavetaOComponenteEConfiguradoSemTesteNemMensagem) {
    struct Caso {
        const char* modelo;
        int driveSpooler;
        TPdvPosPrinterModelo esperado;
        int baud;
        // The name left in principal, which the rest of the shift sees. It can differ from the
        // command set: SPOOLER with 2 ends as ELGINI9 while the component holds ppEscBematech.
        const char* modeloDepois;
    };
    const Caso casos[] = {
        {"ELGINI9", 7, ppEscPosEpson, 115200, "ELGINI9"},
        {"SPOOLER", 2, ppEscBematech, 9600, "ELGINI9"},
        {"SPOOLER", 12, ppEscDaruma, 9600, "ELGINI9"},
        {"ELGINVOX", 0, ppEscVox, 4800, "ELGINI9"},   // the Vox set, printed as the component's model
    };
    for (const auto& c : casos) {
        Componente componente;
        principal.driveSpooler = c.driveSpooler;
        // Needed in each round, as the round before left ELGINI9 here.
        principal.modeloImpressora = QString::fromLatin1(c.modelo);
        principal.vGaveta = QStringLiteral("N");
        turno.portaDaImpressora = portaArquivo();
        TNEGPdvNFe::prepararImpressoraNoLogin(principal, turno, componente.pp, false,
                                              [this](const QString& s) { status << s; });
        EXPECT_EQ(componente.pp.Modelo(), c.esperado) << c.modelo;
        EXPECT_EQ(componente.pp.Device().Baud, c.baud) << c.modelo;
        EXPECT_EQ(componente.pp.Porta(), portaArquivo()) << c.modelo;
        EXPECT_TRUE(componente.pp.ControlePorta) << c.modelo;
        esperarConfiguracaoDoComponente(componente.pp, c.modelo);
        EXPECT_FALSE(componente.pp.Ativo()) << c.modelo;
        EXPECT_EQ(principal.modeloImpressora, QString::fromLatin1(c.modeloDepois)) << c.modelo;
    }
    // Checked once after the loop: all rounds share this path, so an opening in any of them would
    // have left the file.
    EXPECT_FALSE(QFile::exists(arquivo)) << "no port test without the drawer flag";
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(status.isEmpty());
    EXPECT_TRUE(vendor.chamadas().isEmpty());
}

// The same port raises a box when the drawer flag is S. With N the command set is still applied,
// but the port is not tried and nothing is told.
TEST_F(ImpressoraNoLogin, SemGavetaOComponenteNaoAvisaNemQuandoAPortaNaoServe) {
    preparar("ELGINI9", "N", QStringLiteral("FILE:/nao/existe/kelv.prn"));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(imp.pp.Modelo(), ppEscPosEpson);
}

TEST_F(ImpressoraNoLogin, ModelosDeBibliotecaNaoTocamOComponente) {
    preparar("EPSON", "N", QStringLiteral("COM1"));
    EXPECT_EQ(imp.pp.Modelo(), ppEscDaruma);
    // 40 is the starting value and the set-up would write 48, so the component was not configured
    // at all.
    EXPECT_EQ(imp.pp.ColunasFonteNormal, 40);
    EXPECT_TRUE(vendor.chamadas().isEmpty());

    // With the drawer flag the library port is opened (NFC-e configured) and closed.
    turno.velocidadeImpressoraEpson = QStringLiteral("9600");
    preparar("EPSON", "S", QStringLiteral("COM1"));
    // The order counts: the speed is set before the port starts, and the port is closed at the
    // end.
    EXPECT_EQ(vendor.chamadas(), (QStringList{QStringLiteral("ConfiguraTaxaSerial(9600)"),
                                              QStringLiteral("Epson.IniciaPorta(COM1)"),
                                              QStringLiteral("Epson.FechaPorta()")}));
    EXPECT_EQ(imp.pp.Modelo(), ppEscDaruma);
    EXPECT_EQ(principal.modeloImpressora, QStringLiteral("EPSON"));
}

TEST_F(ImpressoraNoLogin, PortaSoEAbertaComNFCeEForaDoModoFiscal) {
    turno.velocidadeImpressoraEpson = QStringLiteral("9600");
    turno.tokenCSC.clear();
    preparar("BEMATECH", "S", QStringLiteral("COM2"));
    // The close is called even though nothing was opened, here for lack of a token.
    EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral("Bematech.FechaPorta()")});

    vendor.chamadas().clear();
    turno.tokenCSC = QStringLiteral("CSC");
    // Now the token is there, but the fiscal flag alone is enough to keep the port from being
    // opened.
    preparar("BEMATECH", "S", QStringLiteral("COM2"), true);
    EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral("Bematech.FechaPorta()")});

    vendor.chamadas().clear();
    preparar("BEMATECH", "S", QStringLiteral("COM2"));
    EXPECT_EQ(vendor.chamadas(), (QStringList{QStringLiteral("ConfiguraModeloImpressora(7)"),
                                              QStringLiteral("Bematech.IniciaPorta(COM2)"),
                                              QStringLiteral("Bematech.FechaPorta()")}));
}

TEST_F(ImpressoraNoLogin, ElginVoxComGavetaViraElginI9SemMensagem) {
    preparar("ELGINVOX", "S", QStringLiteral("MEM:"));
    EXPECT_EQ(principal.modeloImpressora, QStringLiteral("ELGINI9"));
    // From here on the model name says ELGINI9 while the commands are those of the Vox, so the
    // name does not tell the command set.
    EXPECT_EQ(imp.pp.Modelo(), ppEscVox) << "the component keeps the Vox set";
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(ImpressoraNoLogin, SpoolerComGavetaTestaEViraElginI9) {
    principal.driveSpooler = 1;
    preparar("SPOOLER", "S", portaArquivo());
    EXPECT_EQ(principal.modeloImpressora, QStringLiteral("ELGINI9"));
    EXPECT_EQ(imp.pp.Modelo(), ppEscPosEpson);
    // The speed is what shows the spooler path was taken: ELGINI9 would give the same command set,
    // but at 115200.
    EXPECT_EQ(imp.pp.Device().Baud, 9600);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_FALSE(imp.pp.Ativo());
}

}  // namespace

} // namespace arquivo_NEGPdvNFeTest
