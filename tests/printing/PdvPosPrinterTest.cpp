/*
 * Checks the printer component around the tags: what goes to the port and when, how the buffer,
 * the initialisation prefix, status reading, the log and the choice of command set behave, and
 * what happens on errors. Most tests drive ImpressoraMemoria, where replies are registered per
 * command and the bytes sent can be read back. The path under test runs from the buffer or the
 * text given, through code page and tags, to one send that gets the initialisation in front when
 * Inicializada is false. Closing the port clears that state, so several expected results depend on
 * the order of activation and printing. The last group replaces the port with a vendor library
 * hook.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/text/Windows1252.h"
#include "devices/PdvEscPosHook.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdvPosPrinterTest {

namespace {

// Every log line the component writes.
struct Registro {
    QStringList linhas;
    void ligar(TPdvPosPrinter& pp) {
        // The bool is left untouched, so a recorded line does not count as handled and can still
        // go to the log file.
        pp.OnGravarLog = [this](const QString& l, bool&) { linhas << l; };
    }
    // Looks for a fragment inside the lines; tests that need a complete line compare with linhas
    // directly.
    bool contem(const QString& trecho) const {
        for (const QString& l : linhas)
            if (l.contains(trecho)) return true;
        return false;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Printing

TEST(PdvPosPrinter, ValoresIniciais) {
    // These defaults are the numbers behind many expected bytes: drawer times 50 and 200 are the
    // 32 C8 of the pulse, and pc850 is the 1B 74 02 of the prefix.
    TPdvPosPrinter pp;
    EXPECT_EQ(pp.Modelo(), ppTexto);
    EXPECT_FALSE(pp.Ativo());
    EXPECT_FALSE(pp.ControlePorta);
    EXPECT_EQ(pp.ColunasFonteNormal, 48);
    EXPECT_EQ(pp.EspacoEntreLinhas, 0);
    EXPECT_EQ(pp.PaginaDeCodigo, pc850);
    EXPECT_EQ(pp.LinhasEntreCupons, 0);
    EXPECT_TRUE(pp.CortaPapel);
    EXPECT_EQ(pp.TipoCorte, ctTotal);
    EXPECT_TRUE(pp.TraduzirTags());
    EXPECT_FALSE(pp.IgnorarTags());
    EXPECT_EQ(pp.FonteStatus().bits(), TPdvPosFonte{ftNormal}.bits());
    EXPECT_EQ(pp.Alinhamento(), alEsquerda);
    EXPECT_FALSE(pp.Inicializada());
    EXPECT_EQ(pp.ConfigLogo.KeyCode1, 32);
    EXPECT_EQ(pp.ConfigGaveta.TempoON, 50);
    EXPECT_EQ(pp.ConfigGaveta.TempoOFF, 200);
    EXPECT_EQ(pp.Device().Hardware, TPdvHardware::ImpressoraRecibo);
    EXPECT_TRUE(pp.Cheques().FileName().endsWith("PdvPosCheque.ini"));
    EXPECT_EQ(pp.Cheques().Dimensao, QSize(154, 93));
}

TEST(PdvPosPrinter, ImprimeOBufferComOPrefixoDeInicializacaoUmaVez) {
    ImpressoraMemoria imp;
    imp.pp.Ativar();
    imp.pp.Buffer.Add("<n>Olá</n>");
    imp.pp.Buffer.Add("Linha 2");
    imp.pp.Imprimir();
    // The prefix 1B 32 1B 74 02 comes once, before the first line. The accented letter becomes A0
    // in code page 850, and each buffer line gets its own 0A.
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02 1B 21 08") + "Ol" + H("A0 1B 21 00 0A") + "Linha 2" + H("0A")));
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    EXPECT_TRUE(imp.pp.Inicializada());

    imp.limparEnviado();
    imp.pp.Imprimir("fim");
    // Text given directly gets no line feed of its own, and a second print on the same activation
    // no prefix.
    EXPECT_EQ(X(imp.enviado()), X("fim"));
}

// A refused print still empties the buffer. Otherwise the lost lines would come out later, mixed
// with the next receipt.
TEST(PdvPosPrinter, InativoSemControleDePortaRecusaEEsvaziaOBuffer) {
    ImpressoraMemoria imp;
    imp.pp.Buffer.Add("perdida");
    try {
        imp.pp.Imprimir("x");
        FAIL() << "imprimiu inativo";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "Não está Ativo");
    }
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    EXPECT_TRUE(imp.enviado().isEmpty());
}

// After a port that could not be opened, a print refused tells that port and
// its reason rather than only that the printer is not active.
TEST(PdvPosPrinter, InativoDepoisDeFalharAoAtivarDizAPortaEOMotivo) {
    TPdvPosPrinter pp;
    // Replaces the waiting function, so that a pause asked by the component does not slow the
    // test.
    pp.Dormir = [](int) {};
    pp.setPorta(QStringLiteral("FILE:/nao/existe/kelv/impressora.prn"));
    // The failed activation is what leaves the reason behind; the print below repeats it.
    EXPECT_ANY_THROW(pp.Ativar());
    try {
        pp.Imprimir("x");
        FAIL() << "imprimiu inativo";
    } catch (const EPosPrinterException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao abrir a porta FILE:/nao/existe/kelv/impressora.prn")))
            << S(e.mensagem());
    }
    EXPECT_EQ(pp.Buffer.Count(), 0);
}

TEST(PdvPosPrinter, ControleDePortaAbreEFechaACadaEnvio) {
    ImpressoraMemoria imp;
    // With ControlePorta no call to Ativar is needed: the print opens the port and closes it after
    // sending.
    imp.pp.ControlePorta = true;
    imp.pp.Imprimir("a");
    // Two different states: the component counts as active while the device itself is already
    // closed.
    EXPECT_TRUE(imp.pp.Ativo());
    EXPECT_FALSE(imp.pp.Device().Ativo());
    // Closing a port that is not serial asks the initialisation again.
    EXPECT_FALSE(imp.pp.Inicializada());
    imp.pp.Imprimir("b");
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02") + "a" + H("1B 32 1B 74 02") + "b"));
}

TEST(PdvPosPrinter, CopiasPuloDeLinhaEQuebras) {
    {
        ImpressoraMemoria imp;
        imp.pp.Ativar();
        imp.pp.Buffer.Add("x");
        // The last argument is the number of copies. Zero sends nothing, yet the buffer is
        // consumed as in a normal print.
        imp.pp.Imprimir({}, false, true, true, 0);
        EXPECT_TRUE(imp.enviado().isEmpty());
        EXPECT_EQ(imp.pp.Buffer.Count(), 0);
        imp.pp.Imprimir("<n>a", false, true, true, 2);
        // The prefix goes out once for both copies, while the translated text, bold command
        // included, is repeated.
        EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02 1B 21 08") + "a" + H("1B 21 08") + "a"));
    }
    {
        ImpressoraMemoria imp(ppTexto);
        imp.pp.Ativar();
        imp.pp.Imprimir();
        EXPECT_TRUE(imp.enviado().isEmpty());
        // The second argument asks for a line feed at the end, which here is the whole print.
        imp.pp.Imprimir({}, true);
        EXPECT_EQ(X(imp.enviado()), X(H("0A")));
        EXPECT_TRUE(imp.pp.Inicializada());   // nothing to initialise on plain text
        imp.limparEnviado();
        imp.pp.Imprimir("A\r\nB\rC\nD");
        // CR LF, a lone CR and a lone LF each become one LF; a CR LF pair must not turn into two
        // lines.
        EXPECT_EQ(X(imp.enviado()), X("A\nB\nC\nD"));
        imp.limparEnviado();
        // Without decoding, tags go out as text; without the code page, Windows-1252.
        imp.pp.Imprimir("<n>é", false, false, false);
        EXPECT_EQ(X(imp.enviado()), X("<n>" + H("E9")));
    }
}

TEST(PdvPosPrinter, RegrasDoPrefixoDeInicializacao) {
    ImpressoraMemoria imp;
    imp.pp.Ativar();
    // Exactly the reset command is never prefixed.
    imp.pp.ImprimirCmd(H("1B 40"));
    EXPECT_EQ(X(imp.enviado()), X(H("1B 40")));
    // A bare reset takes the printer back to its own settings, so it must not count as
    // initialisation.
    EXPECT_FALSE(imp.pp.Inicializada());
    // A send that carries the initialisation itself is not prefixed.
    imp.limparEnviado();
    imp.pp.ImprimirCmd(H("1B 40 1B 32 1B 74 02 41"));
    EXPECT_EQ(X(imp.enviado()), X(H("1B 40 1B 32 1B 74 02 41")));
    // These bytes already contain the line spacing and code page commands, so the component marks
    // the printer as initialised without sending them again.
    EXPECT_TRUE(imp.pp.Inicializada());
    // Reactivation asks it again.
    imp.pp.Desativar();
    imp.pp.Ativar();
    imp.limparEnviado();
    imp.pp.ImprimirCmd("Z");
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02") + "Z"));
    imp.limparEnviado();
    // An empty command is no send at all.
    imp.pp.ImprimirCmd({});
    EXPECT_TRUE(imp.enviado().isEmpty());
}

// The pending buffer goes first, so that a drawer or cut command does not overtake the text added
// before it. The prefix therefore stands before the text and not before the command.
TEST(PdvPosPrinter, ImprimirCmdImprimeOBufferAntes) {
    ImpressoraMemoria imp;
    imp.pp.Ativar();
    imp.pp.Buffer.Add("<n>x</n>");
    imp.pp.ImprimirCmd(H("1B 70 00 32 C8"));
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02 1B 21 08 78 1B 21 00 0A 1B 70 00 32 C8")));
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
}

TEST(PdvPosPrinter, LinhasBufferEsvaziaQuandoPassaDoLimite) {
    ImpressoraMemoria imp;
    imp.pp.Ativar();
    // The limit must be passed, not just reached: two lines wait and the third sends all three.
    imp.pp.LinhasBuffer = 2;
    imp.pp.Buffer.Add("1");
    imp.pp.Buffer.Add("2");
    EXPECT_TRUE(imp.enviado().isEmpty());
    imp.pp.Buffer.Add("3");
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02") + "1\n2\n3\n"));
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    // A whole text at once prints at once.
    imp.limparEnviado();
    imp.pp.Buffer.setText("a\r\nb\nc\n");
    // The three lines of the text are above the limit of 2, and they go out together in one print.
    EXPECT_EQ(X(imp.enviado()), X("a\nb\nc\n"));
}

TEST(PdvPosPrinter, BufferSeparaLinhasComoUmaListaDeTexto) {
    TPdvPosBuffer b;
    int mudancas = 0;
    b.OnChange = [&] { ++mudancas; };
    // Mixes the three kinds of line break. The empty line in the middle counts as a line, while
    // the break at the very end does not open another.
    b.setText("um\r\ndois\rtres\n\nquatro\n");
    EXPECT_EQ(b.Strings(), QStringList({"um", "dois", "tres", "", "quatro"}));
    // Five lines set at once notify once. A notice per line would let a LinhasBuffer limit print
    // half of a text.
    EXPECT_EQ(mudancas, 1);
    EXPECT_EQ(S(b.Text()), "um\r\ndois\r\ntres\r\n\r\nquatro\r\n");
    b.Clear();
    b.Clear();
    // The first Clear notifies; the second finds the list empty and stays silent.
    EXPECT_EQ(mudancas, 2);
}

TEST(PdvPosPrinter, ColunasSeguemAFonte) {
    ImpressoraMemoria imp;
    EXPECT_EQ(imp.pp.Colunas(), 48);
    imp.pp.DecodificarTags("<c>");
    // The condensed width belongs to the command set, 64 here and 57 on Daruma, while the expanded
    // one is half of the normal: 48 / 2 = 24.
    EXPECT_EQ(imp.pp.Colunas(), 64);
    imp.pp.DecodificarTags("</c><e>");
    EXPECT_EQ(imp.pp.Colunas(), 24);
    imp.pp.DecodificarTags("</e>");
    EXPECT_EQ(imp.pp.Colunas(), 48);

    ImpressoraMemoria texto(ppTexto);
    texto.pp.DecodificarTags("<c>");
    // Plain text cannot render the condensed font, so the state, and with it the width, does not
    // change.
    EXPECT_EQ(texto.pp.Colunas(), 48);
    ImpressoraMemoria daruma(ppEscDaruma);
    EXPECT_EQ(daruma.pp.ColunasFonteCondensada(), 57);
    EXPECT_EQ(daruma.pp.ColunasFonteExpandida(), 24);
}

TEST(PdvPosPrinter, AbrirGavetaEnviaOPulsoEAguarda) {
    ImpressoraMemoria imp;
    QList<int> pausas;
    imp.pp.Dormir = [&](int ms) { pausas << ms; };
    imp.pp.Ativar();
    imp.pp.AbrirGaveta(2);
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02 1B 70 01 32 C8")));
    // The pause is asked through Dormir and recorded here, so the test sees the 500 without
    // waiting for it.
    EXPECT_EQ(pausas, QList<int>({500}));
}

// The two bytes answer the queries 10 04 01 and 10 04 02. Against the 16 of a ready printer, 1E
// adds the bit 08 for offline and 36 the bit 20 for error. In the second byte, 04 is the open
// cover and 20 the end of paper, so 36 has both and only the first message is given.
TEST(PdvPosPrinter, VerificarImpressoraRecusaImpressoraComProblema) {
    const struct {
        int dle1, dle2;
        const char* mensagem;
    } casos[] = {
        {0x16, 0x36, "Impressora com Tampa Aberta"},   // cover open and paper out: the cover wins
        {0x16, 0x32, "Impressora Sem Papel"},
        {0x1E, 0x12, "Impressora Desligada"},
        {0x36, 0x12, "Impressora em Erro"},
    };
    for (const auto& c : casos) {
        ImpressoraMemoria imp;
        imp.pp.VerificarImpressora = true;
        imp.responder(H("10 04 01"), bytes({c.dle1}));
        imp.responder(H("10 04 02"), bytes({c.dle2}));
        imp.pp.Ativar();
        imp.pp.Buffer.Add("texto");
        try {
            imp.pp.Imprimir();
            FAIL() << c.mensagem;
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(S(e.mensagem()), c.mensagem);
        }
        // As with an inactive printer, the refusal empties the buffer.
        EXPECT_EQ(imp.pp.Buffer.Count(), 0);
        // The output is not empty, because the status queries were sent; only the text must be
        // absent.
        EXPECT_FALSE(imp.enviado().contains("texto"));
    }
    ImpressoraMemoria ok;
    ok.pp.VerificarImpressora = true;
    ok.responder(H("10 04 01"), H("16"));
    ok.pp.Ativar();
    ok.pp.Imprimir("texto");
    EXPECT_TRUE(ok.enviado().endsWith("texto"));
}

// ---------------------------------------------------------------------------
// Status, information and capabilities

TEST(PdvPosPrinter, StatusNumaPortaSoDeEscritaNaoTocaAPorta) {
    QTemporaryDir dir;
    TPdvPosPrinter pp;
    pp.setModelo(ppEscPosEpson);
    const QString arquivo = dir.filePath("saida.txt");
    pp.setPorta("FILE:" + arquivo);
    EXPECT_FALSE(pp.PodeLerDaPorta());
    // A port that can only be written answers with this flag alone, without being opened, and so
    // the file is not even created.
    EXPECT_EQ(pp.LerStatusImpressora().bits(), TPdvPosPrinterStatus{stApenasEscrita}.bits());
    EXPECT_FALSE(pp.Ativo());
    EXPECT_FALSE(QFile::exists(arquivo));
    try {
        pp.LerInfoImpressora();
        FAIL() << "leu informação de arquivo";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "Leitura de Informações não disponível na porta: dtFile");
    }
    EXPECT_FALSE(pp.Ativo());
    // -1 means unknown, as opposed to 0 for absent and 1 for present, since the printer cannot be
    // asked on this port.
    EXPECT_EQ(pp.TemGuilhotina(), -1);
    EXPECT_EQ(pp.TemCheque(), -1);
}

TEST(PdvPosPrinter, StatusRestauraOEstadoEFechaAPortaComControle) {
    ImpressoraMemoria imp;
    Registro log;
    log.ligar(imp.pp);
    imp.pp.ControlePorta = true;
    // 12 is 16 without the bit 04: a cleared bit means an open drawer.
    imp.responder(H("10 04 01"), H("12"));   // drawer open
    const TPdvPosPrinterStatus st = imp.pp.LerStatusImpressora();
    EXPECT_EQ(st.bits(), TPdvPosPrinterStatus{stGavetaAberta}.bits());
    // The reading activated the printer by itself and must leave it as it was found, inactive and
    // with the port closed.
    EXPECT_FALSE(imp.pp.Ativo());
    EXPECT_FALSE(imp.pp.Device().Ativo());
    EXPECT_TRUE(log.contem("LerStatusImpressora( 1 )"));
    EXPECT_TRUE(log.linhas.contains("   stGavetaAberta, "));

    // An inverted drawer signal flips the flag.
    imp.pp.ConfigGaveta.SinalInvertido = true;
    // The reply is still 12, now read the other way round, so no flag remains; the 16 below then
    // means open.
    EXPECT_TRUE(imp.pp.LerStatusImpressora().vazio());
    imp.responder(H("10 04 01"), H("16"));
    EXPECT_EQ(imp.pp.LerStatusImpressora().bits(), TPdvPosPrinterStatus{stGavetaAberta}.bits());
}

TEST(PdvPosPrinter, StatusComErroDeLeituraTentaDeNovo) {
    ImpressoraMemoria imp(ppEscBematech);
    // This model answers with two bytes, so a single one is incomplete and counts as a reading
    // error.
    imp.responder(H("1D F8 31"), H("00"));   // short: a reading error
    const TPdvPosPrinterStatus st = imp.pp.LerStatusImpressora(3);
    EXPECT_TRUE(st.contem(stErroLeitura));
    // The argument is the number of attempts, and each one sends the query again.
    EXPECT_EQ(imp.escritas.count(H("1D F8 31")), 3);

    imp.escritas.clear();
    // The replies are used in order: the first is short, the second complete. The loop stops at
    // the first good reading, after 2 of the 5 attempts.
    imp.respostas[H("1D F8 31")] = {H("00"), H("00 90")};
    EXPECT_TRUE(imp.pp.LerStatusImpressora(5).vazio());
    EXPECT_EQ(imp.escritas.count(H("1D F8 31")), 2);
    imp.escritas.clear();
    // Zero attempts still read once.
    imp.pp.LerStatusImpressora(0);
    EXPECT_EQ(imp.escritas.count(H("1D F8 31")), 1);
}

TEST(PdvPosPrinter, CapacidadesLidasUmaVezPorAtivacao) {
    ImpressoraMemoria imp;
    // The byte 02 has only the cutter's bit on, so the other three capabilities read as absent.
    imp.responder(H("1D 49 32"), H("02"));
    imp.pp.Ativar();
    EXPECT_EQ(imp.pp.TemGuilhotina(), 1);
    EXPECT_EQ(imp.pp.TemCheque(), 0);
    EXPECT_EQ(imp.pp.TemAutenticacao(), 0);
    EXPECT_EQ(imp.pp.TemMICR(), 0);
    // One query answers the four questions; the byte is kept instead of being read anew.
    EXPECT_EQ(imp.escritas.count(H("1D 49 32")), 1);
    imp.pp.TemGuilhotina();
    EXPECT_EQ(imp.escritas.count(H("1D 49 32")), 1);
    imp.pp.Desativar();
    imp.pp.TemGuilhotina();
    // Deactivation forgets the byte, since another printer may be on the port next time.
    EXPECT_EQ(imp.escritas.count(H("1D 49 32")), 2);
}

TEST(PdvPosPrinter, TxRxDescartaEntradaPendenteERestauraAPorta) {
    ImpressoraMemoria imp;
    imp.pp.Ativar();
    imp.pp.Device().TimeOutMilissegundos = 3000;
    imp.pp.Device().SendBytesInterval = 7;
    // Input waiting before the command is sent; if it were not thrown away, "lixo" would be taken
    // as the start of the reply.
    imp.pp.Device().MemoriaResponder("lixo");
    imp.responder("Q", "resposta" + H("00") + "resto");
    // The last argument ends the reading at the first NUL, so neither it nor "resto" is returned.
    EXPECT_EQ(imp.pp.TxRx("Q", 0, 200, true), QByteArray("resposta"));
    // The call works with its own timeout of 200 and must give back the values set above, which
    // other readings use.
    EXPECT_EQ(imp.pp.Device().TimeOutMilissegundos, 3000);
    EXPECT_EQ(imp.pp.Device().SendBytesInterval, 7);
    imp.responder("R", "abcdef");
    EXPECT_EQ(imp.pp.TxRx("R", 4, 200), QByteArray("abcd"));
    // Asking for 0 bytes returns what arrives. The "ef" left over from the call for 4 bytes is
    // discarded first, or the result would start with it.
    EXPECT_EQ(imp.pp.TxRx("R", 0, 200), QByteArray("abcdef"));
}

TEST(PdvPosPrinter, LeituraDeInformacaoEmMemoria) {
    ImpressoraMemoria imp;
    Registro log;
    log.ligar(imp.pp);
    imp.responder(H("1D 49 42"), "_EPSON" + H("00"));
    const QString info = imp.pp.LerInfoImpressora();
    // The leading underscore and the final NUL frame the reply and do not belong to the name.
    EXPECT_TRUE(info.startsWith("Fabricante=EPSON\r\n"));
    EXPECT_FALSE(imp.pp.Ativo());
    EXPECT_TRUE(log.contem("LerInfoImpressora"));
    EXPECT_TRUE(log.contem("TX -> [GS]IB"));
    EXPECT_TRUE(log.contem("RX <- _EPSON"));
}

// ---------------------------------------------------------------------------
// Log

TEST(PdvPosPrinter, LogNoArquivoEmWindows1252) {
    QTemporaryDir dir;
    ImpressoraMemoria imp;
    imp.pp.ArqLOG = dir.filePath("pos.log");
    // The text arrives as Windows-1252 bytes and is written without conversion, with CR LF added.
    imp.pp.GravarLog(toWindows1252("ação"), false, false);
    imp.pp.GravarLog(H("1B 40 0A C8"), true, true);
    imp.pp.GravarLog({}, false, false);   // not appended to an existing file
    QFile f(imp.pp.ArqLOG);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The time stamp is compared as fixed text, so this test needs the clock of ImpressoraMemoria
    // to stand still. With both flags on, control bytes are written by name and others outside
    // plain text by number.
    EXPECT_EQ(X(f.readAll()), X(H("61 E7 E3 6F 0D 0A") + "-- 09/03 14:05:06:078 - [ESC]@[LF][200]\r\n"));
    f.close();

    // A handled line stays out of the file.
    imp.pp.OnGravarLog = [](const QString&, bool& tratado) { tratado = true; };
    imp.pp.GravarLog("outra", false, false);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("outra"));
}

TEST(PdvPosPrinter, AtivacaoEDesativacaoNoLog) {
    ImpressoraMemoria imp;
    Registro log;
    log.ligar(imp.pp);
    imp.pp.Ativar();
    imp.pp.Imprimir("<n>x");
    imp.pp.Desativar();
    const QString tracos(80, '-');
    const QString ativar = "\r\n" + tracos + "\r\nATIVAR - 09/03/24 14:05:06:078\r\n  - Modelo.: EscPosEpson\r\n"
                           "  - TimeOut: 3\r\n  - Porta..: MEM:\r\n  - Tipo...: Memoria\r\n" +
                           tracos + "\r\n";
    // The whole header is one log line with breaks inside, so it is compared as a single entry. On
    // failure the recorded lines are shown.
    EXPECT_TRUE(log.linhas.contains(ativar)) << S(log.linhas.join("|"));
    EXPECT_TRUE(log.linhas.contains("\r\n" + tracos + "\r\nDESATIVAR - 09/03/24 14:05:06:078\r\n" + tracos + "\r\n"));
    EXPECT_TRUE(log.linhas.contains("Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM"));
    EXPECT_TRUE(log.linhas.contains("TraduzirTag(<n>) -> [ESC]![BS]")) << S(log.linhas.join("|"));
    EXPECT_TRUE(log.linhas.contains("EnviarStringDevice - Inicializando: [ESC]2[ESC]t[STX]"));
    // The prefix is logged by itself and again here, joined to the text, because both leave in one
    // send.
    EXPECT_TRUE(log.linhas.contains("EnviarStringDevice([ESC]2[ESC]t[STX][ESC]![BS]x)"));
}

TEST(PdvPosPrinter, TraducaoDeBytesParaOLog) {
    QByteArray todos;
    // 255 may be negative once stored in a char, so the expected [255] also shows that bytes are
    // read as unsigned.
    for (int b : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 17, 21, 27, 28, 29, 31, 32, 65, 126, 127, 255}) todos.append(char(b));
    // Some control codes have names and the rest show their number, as 4 and 31 do. From 32 to 126
    // the character is printed as it is, and from 127 on the number is used again.
    EXPECT_EQ(S(TraduzirBytesLog(todos)),
              "[NUL][SOH][STX][ETX][4][ENQ][ACK][BS][TAB][LF][FF][CR][WAK][NAK][ESC][FS][GS][31] A~[127][255]");
}

// ---------------------------------------------------------------------------
// Helpers of the component

TEST(PdvPosPrinter, AlturasCalculadas) {
    TPdvPosPrinter pp;
    // The height grows in steps with the amount of data, so the sizes next to a limit matter: 19
    // characters give 248 and one more gives 280. 599 is the last size accepted; 600 raises the
    // error.
    EXPECT_EQ(pp.CalcularAlturaQRCodeAlfaNumM(QByteArray(19, 'a')), 248);
    EXPECT_EQ(pp.CalcularAlturaQRCodeAlfaNumM(QByteArray(20, 'a')), 280);
    EXPECT_EQ(pp.CalcularAlturaQRCodeAlfaNumM(QByteArray(121, 'a')), 376);
    EXPECT_EQ(pp.CalcularAlturaQRCodeAlfaNumM(QByteArray(599, 'a')), 696);
    try {
        pp.CalcularAlturaQRCodeAlfaNumM(QByteArray(600, 'a'));
        FAIL() << "600 caracteres";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "QRCode muito grande");
    }
    // With no spacing set a line counts 62, so three make 186. With spacing 30 a line counts 32
    // and three make 96.
    EXPECT_EQ(pp.CalcularAlturaTexto(3), 186);
    pp.EspacoEntreLinhas = 30;
    EXPECT_EQ(pp.CalcularAlturaTexto(3), 96);
}

TEST(PdvPosPrinter, RegiaoDoModoPagina) {
    ImpressoraMemoria imp;
    imp.pp.EspacoEntreLinhas = 5;
    // Height comes before width in the arguments and in the tags, while the command wants width
    // first: 300 goes out as 2C 01 before 400 as 90 01. The line spacing is taken from the
    // component.
    const QString texto = imp.pp.ConfigurarRegiaoModoPagina(10, 20, 400, 300);
    EXPECT_EQ(S(texto), "<mp_esquerda>10</mp_esquerda><mp_topo>20</mp_topo><mp_altura>400</mp_altura>"
                        "<mp_largura>300</mp_largura><mp_espaco>5</mp_espaco></mp_configurar>");
    EXPECT_EQ(X(imp.pp.DecodificarTags(texto.toLatin1())),
              X(H("1B 54 00 1B 33 05 1B 57 0A 00 14 00 2C 01 90 01")));
    EXPECT_EQ(imp.pp.ConfigModoPagina.Altura, 400);
}

// The symbologies differ in three ways: which characters they accept, whether they have a fixed
// size filled with zeros or cut (11 for upca, 12 for ean13, 7 for ean8), and whether the count
// must be even, as for inter. The fixed sizes leave out the check digit. The code128 and unknown
// tags pass the content through, and the tag's case does not matter.
TEST(PdvPosPrinter, AjusteDoConteudoDoCodigoDeBarras) {
    const struct {
        const char* tag;
        QByteArray entrada, esperado;
    } casos[] = {
        {"<upca>", "12-345", "00000012345"},
        {"<upca>", "1234567890123", "12345678901"},
        {"<ean13>", "7891234", "000007891234"},
        {"<ean13>", "789-123-456-789-01", "789123456789"},
        {"<EAN8>", "abc1234567890", "1234567"},
        {"<upce>", "1a2b3", "123"},
        {"<code128c>", "12 34", "1234"},
        {"<std>", "9.8", "98"},
        {"<code11>", "1-1", "11"},
        {"<msi>", "x7", "7"},
        {"<inter>", "12345", "012345"},
        {"<inter>", "1234", "1234"},
        {"<code39>", "ab C-1.$/+%*#", " C-1.$/+%*"},
        {"<code93>", "A\xC3\xA9" "B", "AB"},
        {"<codabar>", "a1:B2$e+E", "a1:B2$+"},
        {"<code128>", "qualquer ç", "qualquer ç"},
        {"<outra>", "x y", "x y"},
    };
    TPdvPosPrinter pp;
    for (const auto& c : casos) EXPECT_EQ(X(pp.AjustarCodBarras(c.entrada, c.tag)), X(c.esperado)) << c.tag;
    // The length travels in a single byte, so longer content is cut to 255.
    EXPECT_EQ(pp.AjustarCodBarras(QByteArray(300, 'A'), "<code128>").size(), 255);
}

TEST(PdvPosPrinter, PaginasDeCodigo) {
    // Chosen because the pages disagree on it: 437 and 852 lack the letter A with tilde and fall
    // back to plain A, and 852 also turns the ordinal sign into "o". Without a page, accents fold
    // to their letters and the ordinal sign becomes a blank.
    const QString texto = QString::fromUtf8("ÇÃO é º");
    const struct {
        TPdvPosPaginaCodigo pagina;
        QByteArray esperado;
    } casos[] = {
        {pc850, H("80 C7 4F 20 82 20 A7")},
        {pc437, H("80 41 4F 20 82 20 A7")},   // no Ã in 437: its letter
        {pc860, H("80 8E 4F 20 82 20 A7")},
        {pc852, H("80 41 4F 20 82 20 6F")},
        {pc1252, H("C7 C3 4F 20 E9 20 BA")},
        {pcUTF8, texto.toUtf8()},
        {pcNone, "CAO e  "},
    };
    for (const auto& c : casos) EXPECT_EQ(X(CodificarPaginaDeCodigo(texto, c.pagina)), X(c.esperado)) << c.pagina;

    // Folding keeps the layout characters and blanks every other control.
    EXPECT_EQ(X(CodificarPaginaDeCodigo(QString::fromUtf8("a\tb\x1B\r\n\bÿñ×÷"), pcNone)), X("a b \r\n\bynx/"));
    // A NUL ends the converted text; a character outside every page becomes "?".
    EXPECT_EQ(X(CodificarPaginaDeCodigo(QString::fromUtf8("ab") + QChar(0) + "cd", pc850)), X("ab"));
    // The last character takes two units in a QString but is one character, so there are three
    // question marks and not four.
    EXPECT_EQ(X(CodificarPaginaDeCodigo(QString::fromUtf8("€→😀"), pc850)), X("???"));
    EXPECT_EQ(X(CodificarPaginaDeCodigo(QString::fromUtf8("€"), pc1252)), X(H("80")));
    // The text goes to the printer in its page, before the tags are decoded.
    ImpressoraMemoria imp;
    // The page changes two things that must agree: the table selected in the prefix, now 03, and
    // the bytes of the accented letters.
    imp.pp.PaginaDeCodigo = pc860;
    imp.pp.Ativar();
    imp.pp.Imprimir(QString::fromUtf8("<n>AÇÃO</n>"));
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 03 1B 21 08 41 80 8E 4F 1B 21 00")));
}

// ---------------------------------------------------------------------------
// Command-set selection

namespace {

struct ConjuntoExterno : TPdvPosPrinterClass {
    using TPdvPosPrinterClass::TPdvPosPrinterClass;
    // Counts the calls, so the test can tell configuration on assignment from configuration on
    // activation.
    int configurado = 0;
    void Configurar() override { ++configurado; }
    // A readable prefix that no built-in set uses, easy to find in the output.
    QByteArray ComandoInicializa() override { return "INI"; }
};

}  // namespace

TEST(PdvPosPrinter, ModeloExterno) {
    ImpressoraMemoria imp;
    imp.pp.Ativar();
    try {
        imp.pp.setModelo(ppExterno);
        FAIL() << "externo sem conjunto";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "Nenhum Modelo Externo atribuído");
    }
    // The change of model closes the port before it fails, but model and command set stay as they
    // were.
    EXPECT_FALSE(imp.pp.Ativo());
    EXPECT_EQ(imp.pp.Modelo(), ppEscPosEpson);
    EXPECT_EQ(S(imp.pp.PosPrinter()->ModeloStr), "EscPosEpson");

    // The send event in force at load time.
    imp.pp.OnEnviarStringDevice = [](const QByteArray&, bool&) {};
    // Loaded takes note of the send event in force at that moment. It is cleared right after, so
    // that the later check can only pass if the component puts it back.
    imp.pp.Loaded();
    imp.pp.OnEnviarStringDevice = nullptr;
    ConjuntoExterno externo(&imp.pp);
    imp.pp.setModeloExterno(&externo);
    EXPECT_EQ(imp.pp.Modelo(), ppExterno);
    // The component works with this very object and not with a copy, so the object must live until
    // the component lets go of it.
    EXPECT_EQ(imp.pp.PosPrinter(), &externo);
    EXPECT_EQ(externo.configurado, 1);
    imp.pp.Ativar();
    // Each activation configures the set again, after the first time on assignment.
    EXPECT_EQ(externo.configurado, 2);
    imp.pp.Imprimir("a");
    EXPECT_EQ(X(imp.enviado()), X("INIa"));

    // Leaving the external set brings back the send event taken at load.
    imp.pp.setModelo(ppEscBematech);
    EXPECT_TRUE(static_cast<bool>(imp.pp.OnEnviarStringDevice));
    EXPECT_EQ(S(imp.pp.PosPrinter()->ModeloStr), "EscBematech");
    // Clearing the external set returns to plain text.
    imp.pp.setModeloExterno(nullptr);
    // The model returns to plain text even though Bematech, and not the external set, was in use.
    EXPECT_EQ(imp.pp.Modelo(), ppTexto);
    EXPECT_EQ(imp.pp.ModeloExterno(), nullptr);
}

TEST(PdvPosPrinter, OnEnviarStringDeviceTratadoNaoEnvia) {
    ImpressoraMemoria imp;
    QByteArray oferecido;
    imp.pp.OnEnviarStringDevice = [&](const QByteArray& d, bool& tratado) {
        oferecido = d;
        tratado = true;
    };
    imp.pp.Ativar();
    imp.pp.Imprimir("x");
    // The event sees the final bytes, prefix included; marking them as handled keeps them away
    // from the port.
    EXPECT_EQ(X(oferecido), X(H("1B 32 1B 74 02") + "x"));
    EXPECT_TRUE(imp.enviado().isEmpty());
}

TEST(PdvPosPrinter, ChequesRecusamArquivoInexistente) {
    QTemporaryDir dir;
    TPdvPosCheques c;
    const QString nome = dir.filePath("cheques.ini");
    try {
        c.setFileName(nome);
        FAIL() << "arquivo inexistente";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), S("Arquivo: " + nome + " não encontrado"));
    }
    QFile f(nome);
    // Opening for writing creates the file, and an empty one is enough: setFileName checks only
    // that it exists.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    c.Loaded = true;
    c.setFileName(nome);
    EXPECT_EQ(c.FileName(), nome);
    // A new name makes the values read before out of date, so Loaded must fall back to false.
    EXPECT_FALSE(c.Loaded);
}

// ---------------------------------------------------------------------------
// Vendor-library ports

namespace {

// A hook that records instead of printing. The component creates the instance itself, so the
// records are static: the tests can read them without reaching the object, and they remain after
// it is destroyed.
struct HookTeste : TPdvPosPrinterHook {
    static inline QByteArray escrito;
    static inline QStringList chamadas;
    static QString Brand() { return "TESTE"; }
    static bool CanInitilize() { return true; }
    HookTeste() { fpPrinterName = "TESTE"; }
    void Init() override {
        chamadas << "Init";
        TPdvPosPrinterHook::Init();
    }
    void Open(const QString& porta) override {
        chamadas << "Open " + porta;
        TPdvPosPrinterHook::Open(porta);
        // Noted after the base class has run, to show the port it settled on; for "DLL" this is
        // "USB".
        chamadas << "porta " + fpPort;
    }
    void Close() override {
        // Tested before the base class disconnects. Closing what is not open leaves no entry,
        // which keeps the expected lists short.
        if (Connected()) chamadas << "Close";
        TPdvPosPrinterHook::Close();
    }
    void Shutdown() override {
        chamadas << "Shutdown";
        TPdvPosPrinterHook::Shutdown();
    }
    void WriteData(const QByteArray& d) override {
        // Data must not be accepted before Open, so the connection is checked before anything is
        // collected.
        RequireConnected();
        escrito += d;
    }
};

// The list of hook classes is global to the program. Each test starts with it empty and gives back
// the saved one at the end, even after a failed check, so tests do not depend on the order they
// run in.
class PdvPosPrinterHooks : public ::testing::Test {
protected:
    void SetUp() override {
        salvo_ = RegisteredHookClasses();
        RegisteredHookClasses().clear();
        HookTeste::escrito.clear();
        HookTeste::chamadas.clear();
    }
    void TearDown() override { RegisteredHookClasses() = salvo_; }
    std::vector<TPdvPosPrinterHookClass> salvo_;
};

// Turns the outcome into one string to compare. Other kinds of exception are not caught and fail
// the test.
std::string mensagemAoAtivar(TPdvPosPrinter& pp) {
    try {
        pp.Ativar();
    } catch (const EPosPrinterException& e) {
        return S(e.mensagem());
    }
    return "ativou";
}

}  // namespace

TEST_F(PdvPosPrinterHooks, SemBibliotecaOuMarcaDesconhecida) {
    TPdvPosPrinter pp;
    pp.setPorta("DLL");
    // "DLL" without a brand takes a registered library, and here the list is empty.
    EXPECT_EQ(mensagemAoAtivar(pp), "Nenhuma biblioteca de modo USB encontrada");
    EXPECT_FALSE(pp.Ativo());
    AddHookClass<HookTeste>();
    AddHookClass<HookTeste>();   // registered once
    EXPECT_EQ(RegisteredHookClasses().size(), 1u);
    // The brand is trimmed and put in capitals before the search, as the message with ELGIN shows.
    pp.setPorta("DLL: elgin ");
    EXPECT_EQ(mensagemAoAtivar(pp), "Marca ELGIN, não tem suporte em modo USB");
    EXPECT_EQ(pp.Hook(), nullptr);
}

TEST_F(PdvPosPrinterHooks, PortaDllPassaPelaBiblioteca) {
    AddHookClass<HookTeste>();
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setPorta("DLL");
    pp.Ativar();
    ASSERT_NE(pp.Hook(), nullptr);
    // The printer started as plain text; activating through the hook switched it to the Epson set,
    // which is why the bold tag below yields a command.
    EXPECT_EQ(pp.Modelo(), ppEscPosEpson);
    pp.Imprimir("<n>x");
    EXPECT_EQ(X(HookTeste::escrito), X(H("1B 32 1B 74 02 1B 21 08") + "x"));
    pp.Desativar();
    EXPECT_EQ(HookTeste::chamadas, QStringList({"Init", "Open DLL", "porta USB", "Close"}));

    // The same brand keeps its hook; a port that is not a library removes it.
    pp.setPorta("DLL:TESTE");
    pp.Ativar();
    // Init ran only in the first activation; the second one used the same hook again.
    EXPECT_EQ(HookTeste::chamadas.count("Init"), 1);
    pp.Desativar();
    pp.setPorta("MEM:");
    pp.Ativar();
    EXPECT_EQ(pp.Hook(), nullptr);
    EXPECT_TRUE(HookTeste::chamadas.contains("Shutdown"));
}

} // namespace arquivo_PdvPosPrinterTest
