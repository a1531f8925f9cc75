/*
 * Checks the receipt-printer, cash-drawer and fiscal-printer functions through the traces they
 * leave, without real hardware. The fakes held by each fixture record what was done: library calls
 * as text, bytes sent by the print component, message boxes shown and pauses asked for, so a test
 * compares whole lists and thereby fixes the order of calls too. A test prepares answers or
 * buffers under the name of a library function, runs the function under test, then compares the
 * traces; lists are cleared between steps because they accumulate. The database tests use the same
 * fakes and also read back the tables, once per configured engine.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QDate>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "core/Configuracoes.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "devices/uFuncoesECF.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/printing/InterfaceVendorFalsa.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_uFuncoesECFTest {

namespace {

// The result of deTexto is dereferenced at once, so the text must be a number it accepts, written
// with a point as in "12.5". Expected amounts stay decimal text up to this conversion and never
// pass through a double.
Currency C(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

// ---------------------------------------------------------------------------
// ABNT rounding

struct CasoABNT {
    // Kept as a double on purpose: the rule under test has to recover the decimal digits from a
    // value whose binary form may lie slightly to one side of them.
    double valor;
    int casas;
    const char* esperado;
};

// When exactly a 5 is dropped, the last kept digit decides: 0.125 to 2 places keeps its 2, which
// is even, and gives 0.12, while 0.135 has an odd 3 and gives 0.14. With 0 places the units digit
// plays that part, so 2.5 gives 2 and 3.5 gives 4.
TEST(ArredondarABNT, RegraDaNormaSobreOTextoDecimal) {
    const CasoABNT casos[] = {
        {2.675, 2, "2.68"},      // 7 is odd: up (the double lies below 2.675, the text does not)
        {2.665, 2, "2.66"},      // 6 is even and nothing follows the 5: kept
        {2.6651, 2, "2.67"},     // something follows the 5: up
        {2.6749999, 2, "2.67"},  // below 5
        {2.676, 2, "2.68"},      // above 5
        {1.05, 2, "1.05"},
        {0.29, 2, "0.29"},
        {10, 2, "10"},
        {0.125, 2, "0.12"},
        {0.135, 2, "0.14"},
        {9.995, 2, "10"},        // the carry runs into the units
        {99.995, 2, "100"},
        {0.005, 2, "0"},         // 0 is even
        {0.015, 2, "0.02"},
        {0.00001, 2, "0"},       // written with an exponent by the general format
        {123456.785, 2, "123456.78"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {1.0005, 3, "1"},
        {1.0015, 3, "1.002"},
        {1.23456, 4, "1.2346"},
        {-2.675, 2, "-2.68"},    // the magnitude is rounded, the sign kept
        {-2.665, 2, "-2.66"},
    };
    // The places come first and the value second in arredondarABNT. Results are compared as
    // Currency, so "10" and 10.00 are the same amount. The failure text shows 4 places, enough to
    // see a digit beyond the rounding.
    for (const auto& c : casos)
        EXPECT_EQ(arredondarABNT(c.casas, c.valor), C(c.esperado))
            << c.valor << " a " << c.casas << " casas deu " << arredondarABNT(c.casas, c.valor).formatar(4).toStdString();
}

// ---------------------------------------------------------------------------
// Return-code check

struct CasoRetorno {
    const char* modelo;
    int codigo;
    bool resposta;
    const char* mensagem;   // nullptr: no box
};

// For the models that are recognised only the code 1 is success; 0, 2 and -5 are failures alike.
// The model is matched exactly, which is why "elgini9" in small letters is treated as an unknown
// one and shows no box.
TEST(VerificarRetornoImpressora, CadaFamiliaComSuaMensagem) {
    const char* fiscal = "Ocorreu algum erro ao se comunicar com a Impressora Fiscal.";
    const char* naoFiscal = "Ocorreu algum erro ao se comunicar com a Impressora Não Fiscal.";
    const CasoRetorno casos[] = {
        {"ECFDARUMA", 1, true, nullptr},  {"ECFDARUMA", 0, false, fiscal},  {"ECFBEMATECH", -5, false, fiscal},
        {"EPSON", 1, true, nullptr},      {"EPSON", 0, false, naoFiscal},   {"BEMATECH", 2, false, naoFiscal},
        {"ELGINI9", 0, false, naoFiscal}, {"ELGINI9", 1, true, nullptr},
        // other models answer false, silently, even for success
        {"SPOOLER", 1, false, nullptr},   {"SPOOLER", 0, false, nullptr},   {"DARUMA", 1, false, nullptr},
        {"ELGINVOX", 0, false, nullptr},  {"", 1, false, nullptr},          {"elgini9", 0, false, nullptr},
    };
    for (const auto& c : casos) {
        // A new script for each row starts with no boxes recorded, so the count of one below
        // belongs to this row alone.
        ui::RoteiroAtivo roteiro;
        // Switches Enter-as-Tab off beforehand, otherwise the check after the box would pass even
        // if the function never switched it back on.
        NaoProcessaMsg();
        const QString modelo = QString::fromUtf8(c.modelo);
        EXPECT_EQ(verificarRetornoImpressora(c.codigo, modelo, QStringLiteral("Rotulo - X"), true), c.resposta)
            << c.modelo << " " << c.codigo;
        // Rows without a box end here, so what happens to Enter-as-Tab on the silent paths is not
        // checked.
        if (!c.mensagem) {
            EXPECT_TRUE(roteiro.mostradas().empty()) << c.modelo << " " << c.codigo;
            continue;
        }
        // ASSERT rather than EXPECT because the lines below index the first box; with an empty
        // list they would read outside it.
        ASSERT_EQ(roteiro.mostradas().size(), 1u) << c.modelo;
        // The caption is written in the text too (no title bar without a window manager).
        EXPECT_EQ(roteiro.mostradas()[0].texto, QString::fromUtf8(c.mensagem) + QStringLiteral("\r(Rotulo - X)"));
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Rotulo - X"));
        EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
        EXPECT_TRUE(processaMsgAtivo()) << "Enter-as-Tab is switched on again after the box";
    }
    // The last argument decides whether a failure is shown. With false the same EPSON failure that
    // gives a box above is still answered false, but silently.
    ui::RoteiroAtivo roteiro;
    EXPECT_FALSE(verificarRetornoImpressora(0, QStringLiteral("EPSON"), QStringLiteral("x"), false));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// ---------------------------------------------------------------------------
// Cash drawer

class Gaveta : public ::testing::Test {
protected:
    // Tests start with the drawer enabled, and the one about the disabled drawer overwrites the
    // flag. A drawer test that forgot the "S" would get true back with nothing sent.
    Gaveta() {
        principal.vGaveta = QStringLiteral("S");
        imp.pp.ControlePorta = true;
    }
    bool acionar(const char* modelo) {
        return acionarGaveta(QString::fromLatin1(modelo), principal, turno, imp.pp);
    }

    TConfiguracoesPrincipal principal;
    TTurno turno;
    // The component's own model, which gives the Epson command bytes expected below. It is
    // separate from the model text passed to acionar, which only chooses the route the pulse
    // takes.
    ImpressoraMemoria imp{ppEscPosEpson};
    // The fake is not passed to the functions under test; it takes effect by being alive as a
    // fixture member during the test.
    VendorFalso vendor;
    ui::RoteiroAtivo roteiro;
};

// Only an exact capital "S" enables the drawer; "N", empty and "s" all leave it alone. A disabled
// drawer is not a failure, so the answer is still true and no box appears.
TEST_F(Gaveta, SemAFlagNadaAconteceEmModeloAlgum) {
    QTemporaryDir pasta;
    // With this path set, an EPSON pulse sent by mistake would create the file, and the check for
    // its absence below would catch it. The folder exists, so the absence cannot come from a
    // failure to write there.
    turno.caminhoImpressoraEpson = pasta.filePath(QStringLiteral("epson.prn"));
    for (const char* flag : {"N", "", "s"}) {
        principal.vGaveta = QString::fromLatin1(flag);
        for (const char* modelo :
             {"ECFBEMATECH", "ECFDARUMA", "DARUMA", "EPSON", "BEMATECH", "ELGINI9", "SPOOLER", "ELGINVOX", ""})
            EXPECT_TRUE(acionar(modelo)) << modelo;
    }
    EXPECT_TRUE(vendor.chamadas().isEmpty()) << vendor.chamadas().join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(imp.enviado().isEmpty());
    EXPECT_FALSE(QFile::exists(turno.caminhoImpressoraEpson));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

struct CasoGaveta {
    const char* modelo;
    const char* chamada;   // the library call, or nullptr
    const char* bytes;     // what the component sends, or nullptr
};

// The drawer is enabled here, so the route depends on the model alone: a vendor library call,
// bytes from the component, or nothing. Models with no route, including "Epson" in the wrong case,
// still answer true.
TEST_F(Gaveta, CadaModeloComSeuComando) {
    const CasoGaveta casos[] = {
        {"ECFDARUMA", "eAbrirGaveta_ECF_Daruma()", nullptr},
        {"DARUMA", "iImprimirTexto_DUAL_DarumaFramework(<g></g>, 0)", nullptr},
        {"EPSON", "ImprimeTextoTag(<g></g>)", nullptr},
        {"BEMATECH", "ComandoTX(1D F9 20 00 1B 74 08 1B 76 8C, 10)", nullptr},
        // the Epson command set's pulse on drawer 1 (50 and 200 ms), after the initialisation
        {"ELGINI9", nullptr, "1B 32 1B 74 02 1B 70 00 32 C8"},
        {"SPOOLER", nullptr, "1B 32 1B 74 02 1B 70 00 32 C8"},
        {"ECFBEMATECH", nullptr, nullptr},
        {"ELGINVOX", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"Epson", nullptr, nullptr},
    };
    int pausas = 0;
    // Replaces the real wait, so the test does not sleep, and adds up the milliseconds requested.
    // Only the total is checked, not how it is split into pauses.
    imp.pp.Dormir = [&](int ms) { pausas += ms; };
    for (const auto& c : casos) {
        // The fakes belong to the fixture and outlive the row, so the calls, the bytes and the
        // pause total are reset before each model.
        vendor.chamadas().clear();
        imp.limparEnviado();
        pausas = 0;
        EXPECT_TRUE(acionar(c.modelo)) << c.modelo;
        if (c.chamada)
            EXPECT_EQ(vendor.chamadas(), QStringList{QString::fromLatin1(c.chamada)}) << c.modelo;
        else
            EXPECT_TRUE(vendor.chamadas().isEmpty()) << c.modelo;
        EXPECT_EQ(X(imp.enviado()), c.bytes ? X(H(c.bytes)) : std::string()) << c.modelo;
        // A pulse sent through the component costs 500 ms of waiting in total; rows that use a
        // library, or nothing, ask for no pause through this hook.
        EXPECT_EQ(pausas, c.bytes ? 500 : 0) << c.modelo;
    }
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// True here means that the command was issued, not that the library accepted it. The same 0 from
// BEMATECH given to verificarRetornoImpressora would show a box, so the drawer path must not be
// routed through that check without changing this behaviour.
TEST_F(Gaveta, ResultadoDaBibliotecaNaoEOlhado) {
    vendor.registro.respostas[QStringLiteral("ComandoTX")] = 0;
    vendor.registro.respostas[QStringLiteral("eAbrirGaveta_ECF_Daruma")] = -6;
    EXPECT_TRUE(acionar("BEMATECH"));
    EXPECT_TRUE(acionar("ECFDARUMA"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// A path in caminhoImpressoraEpson diverts the EPSON model from the library to a file. The pulse
// written there differs from the component's, and ends with a carriage return and line feed.
TEST_F(Gaveta, EpsonPorArquivoRecebeOPulso) {
    QTemporaryDir pasta;
    turno.caminhoImpressoraEpson = pasta.filePath(QStringLiteral("epson.prn"));
    {
        // The inner block destroys this QFile, which flushes and closes it before acionar opens
        // the same path.
        QFile f(turno.caminhoImpressoraEpson);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo anterior que some");
    }
    EXPECT_TRUE(acionar("EPSON"));
    QFile f(turno.caminhoImpressoraEpson);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared, so this also proves that the earlier text was replaced and not
    // appended to.
    EXPECT_EQ(X(f.readAll()), X(H("1B 70 00 0A 64 0D 0A")));
    EXPECT_TRUE(vendor.chamadas().isEmpty()) << "the library is not called when the path is set";
}

// A drawer that fails answers false and is told once: the Epson path by the
// drawer's message; the component on a port that cannot be opened by the
// port and its reason (the printer is out of reach, the drawer setting is
// not the fault).
TEST_F(Gaveta, FalhaMostraAMensagemERespondeFalso) {
    // Epson path in a folder that does not exist.
    turno.caminhoImpressoraEpson = QStringLiteral("/nao/existe/kelv/epson.prn");
    EXPECT_FALSE(acionar("EPSON"));
    // The component on a port that cannot be opened.
    imp.pp.setPorta(QStringLiteral("FILE:/nao/existe/kelv/gaveta.prn"));
    EXPECT_FALSE(acionar("ELGINI9"));
    // One box per failed call, in the order of the calls: the EPSON file first, then the
    // component's port.
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, MENSAGEM_ERRO_GAVETA);
    // Only the start is compared, because the reason that follows comes from the system and its
    // wording can vary.
    EXPECT_TRUE(roteiro.mostradas()[1].texto.startsWith(
        QStringLiteral("Erro ao abrir a porta FILE:/nao/existe/kelv/gaveta.prn")))
        << roteiro.mostradas()[1].texto.toStdString();
}

// Runs the pulse over a real local socket with a printer of its own in place of the in-memory one,
// so opening the port and delivering the bytes are covered as well.
TEST_F(Gaveta, PulsoChegaAImpressoraDeRede) {
    QTcpServer servidor;
    // No port is given, so the system picks a free one and serverPort() reports it below. A fixed
    // number could clash with another process.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    TPdvPosPrinter impressora;
    impressora.Dormir = [](int) {};
    impressora.setModelo(ppEscPosEpson);
    impressora.ControlePorta = true;
    impressora.setPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.serverPort()));
    // Client and server share this thread. The call can finish before the server accepts, because
    // the system completes the connection and holds the bytes for the listening socket.
    EXPECT_TRUE(acionarGaveta(QStringLiteral("ELGINI9"), principal, turno, impressora));
    ASSERT_TRUE(servidor.waitForNewConnection(ESPERA_DO_PROGRAMA_MS));
    QTcpSocket* cliente = servidor.nextPendingConnection();
    // TCP may deliver the pulse in pieces, so reading goes on until its 10 bytes are in. If they
    // do not arrive the wait times out, and the short buffer then fails the comparison instead of
    // hanging the test.
    QByteArray recebido;
    while (recebido.size() < 10 && cliente->waitForReadyRead(ESPERA_DO_PROGRAMA_MS)) recebido += cliente->readAll();
    EXPECT_EQ(X(recebido), X(H("1B 32 1B 74 02 1B 70 00 32 C8")));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// ---------------------------------------------------------------------------
// Fiscal printer

class FiscalECF : public ::testing::Test {
protected:
    // The register number set here, after ctx is built, still reaches the results as the "07"
    // suffix, so the context refers to principal rather than holding a copy.
    FiscalECF() : ctx(principal, turno, imp.pp) {
        principal.numeroDoCaixaECF = QStringLiteral("07");
        // Keeps each pause separately, unlike the drawer tests that add them up, so both the
        // number of waits and their lengths can be checked.
        ctx.dormir = [this](int ms) { pausas << ms; };
    }

    TConfiguracoesPrincipal principal;
    TTurno turno;
    ImpressoraMemoria imp;
    // Must stay below principal, turno and imp: members are initialised in declaration order, and
    // the context is built from those three.
    TContextoECF ctx;
    QList<int> pausas;
    VendorFalso vendor;
    ui::RoteiroAtivo roteiro;
};

// The first flag asks for the voucher to be opened and the second for it to be closed. On opening,
// only the first six digits of the coupon number are passed, 00012345 becoming 000123, and the
// amount goes as text with a comma, 12.5 becoming 12,50.
TEST_F(FiscalECF, ComprovanteVinculadoParaNaPrimeiraFalhaEFecha) {
    const QStringList linhas{QStringLiteral("VIA DO CLIENTE"), QStringLiteral("CARTÃO"), QStringLiteral("FIM")};
    EXPECT_EQ(imprimirCCDNoECF(QStringLiteral("ECFDARUMA"), {}, {}, true, false, linhas, QStringLiteral("00012345"),
                               C("12.5")),
              1);
    EXPECT_EQ(vendor.chamadas(), (QStringList{QStringLiteral("iCCDAbrirSimplificado_ECF_Daruma(Cartao, 1, 000123, 12,50)"),
                                              QStringLiteral("iCCDImprimirTexto_ECF_Daruma(VIA DO CLIENTE)"),
                                              QStringLiteral("iCCDImprimirTexto_ECF_Daruma(CART\u00C3O)"),
                                              QStringLiteral("iCCDImprimirTexto_ECF_Daruma(FIM)")}));

    // A failing line stops the voucher and closes it, although not asked to.
    vendor.chamadas().clear();
    // The answer applies to each call of this function, so the first line already fails. The
    // result is the line's -3 and not the outcome of the closing call that follows it.
    vendor.registro.respostas[QStringLiteral("iCCDImprimirTexto_ECF_Daruma")] = -3;
    EXPECT_EQ(imprimirCCDNoECF(QStringLiteral("ECFDARUMA"), {}, {}, false, false, linhas, {}, C("0")), -3);
    EXPECT_EQ(vendor.chamadas(), (QStringList{QStringLiteral("iCCDImprimirTexto_ECF_Daruma(VIA DO CLIENTE)"),
                                              QStringLiteral("iTEF_Fechar_ECF_Daruma()")}));

    vendor.chamadas().clear();
    // For this model both flags are ignored: the answer is 0 and no library function is called.
    EXPECT_EQ(imprimirCCDNoECF(QStringLiteral("ECFBEMATECH"), {}, {}, true, true, linhas, {}, C("1")), 0);
    EXPECT_TRUE(vendor.chamadas().isEmpty());
}

// The flag governs the closing of the report. With true it is closed after the last line; with
// false it is left open, and the result is 1 in both cases.
TEST_F(FiscalECF, RelatorioGerencialAbreImprimeEFecha) {
    EXPECT_EQ(imprimirRelatorioGerencialNoECF(QStringLiteral("ECFDARUMA"), {}, {}, true,
                                              {QStringLiteral("A"), QStringLiteral("B")}),
              1);
    EXPECT_EQ(vendor.chamadas(),
              (QStringList{QStringLiteral("iRGAbrir_ECF_Daruma(1)"), QStringLiteral("iRGImprimirTexto_ECF_Daruma(A)"),
                           QStringLiteral("iRGImprimirTexto_ECF_Daruma(B)"), QStringLiteral("iRGFechar_ECF_Daruma()")}));
    vendor.chamadas().clear();
    EXPECT_EQ(imprimirRelatorioGerencialNoECF(QStringLiteral("ECFDARUMA"), {}, {}, false, {QStringLiteral("A")}), 1);
    EXPECT_FALSE(vendor.chamadas().contains(QStringLiteral("iRGFechar_ECF_Daruma()")));
}

TEST_F(FiscalECF, AliquotasLidasDoECF) {
    // Every 6 characters from the second one, a 4-digit rate; the list ends at the first zero.
    vendor.registro.buffers[QStringLiteral("rLerAliquotas_ECF_Daruma")] = "T1700 T1200 S0500 T0000 T1800";
    // The result holds positions, not rates. Reading gives 1700, 1200, 0500 and then 0000, which
    // ends the list, so three positions are numbered "01", "02" and "03". The 1800 after the zero
    // is not reached.
    EXPECT_EQ(lerAliquotasECF(QStringLiteral("ECFDARUMA")), QStringLiteral("010203"));
    EXPECT_TRUE(roteiro.mostradas().empty());

    // This model yields an empty list and, unlike the silent cases elsewhere, a box titled with
    // the name of the library function.
    EXPECT_EQ(lerAliquotasECF(QStringLiteral("ECFBEMATECH")), QString());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Bematech_FI_RetornoAliquotas"));
}

// FF, NN and II are accepted although the printer's list does not contain them. Numeric codes are
// looked up in the list, ignoring blanks around them.
TEST_F(FiscalECF, AliquotaDoProdutoConferidaComOECF) {
    vendor.registro.buffers[QStringLiteral("rLerAliquotas_ECF_Daruma")] = "T1700 T1200";
    for (const char* codigo : {"FF", "NN", "II", "01", "01 ", " 02"})
        EXPECT_TRUE(verificarAliquotaECF(QString::fromLatin1(codigo), QStringLiteral("123"), QStringLiteral("ARROZ"),
                                         QStringLiteral("ECFDARUMA"), ctx))
            << codigo;
    // The two rates read become "0102" and stay in the context, which is why six checks cost a
    // single read. Clearing this field is not part of the check, so the list lasts as long as the
    // context.
    EXPECT_EQ(ctx.aliquotasECF, QStringLiteral("0102"));
    EXPECT_EQ(vendor.chamadas().count(QStringLiteral("rLerAliquotas_ECF_Daruma()")), 1) << "read once";
    EXPECT_TRUE(roteiro.mostradas().empty());

    // Position 05 is not in "0102", so the product is refused and the box names both the code and
    // the product.
    EXPECT_FALSE(verificarAliquotaECF(QStringLiteral("05"), QStringLiteral("123"), QStringLiteral("ARROZ"),
                                      QStringLiteral("ECFDARUMA"), ctx));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("A alíquota 05, presente no produto 123 - ARROZ, não esta cadastrada neste ECF. Favor, "
                             "informar a gerência!"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);

    // With this setting the code refused just above is accepted, against the same stored list.
    ctx.aceitarAliquotaNaoCadastrada = true;
    EXPECT_TRUE(verificarAliquotaECF(QStringLiteral("05"), QStringLiteral("123"), QStringLiteral("ARROZ"),
                                     QStringLiteral("ECFDARUMA"), ctx));
}

// The coupon number is what the printer returns followed by the register number: 004321 and 07
// give 00432107. The two functions ask for different information indexes, 50 and 26, but build the
// result in the same way.
TEST_F(FiscalECF, NumeroDoCupomComQuatroTentativas) {
    vendor.registro.buffers[QStringLiteral("rRetornarInformacao_ECF_Daruma")] = "004321";
    EXPECT_EQ(numeroCupomDaruma(ctx), QStringLiteral("00432107"));
    EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral("rRetornarInformacao_ECF_Daruma(50)")});
    EXPECT_TRUE(pausas.isEmpty());

    vendor.chamadas().clear();
    EXPECT_EQ(numeroCupomECF(QStringLiteral("ECFDARUMA"), ctx), QStringLiteral("00432107"));
    EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral("rRetornarInformacao_ECF_Daruma(26)")});

    // Nothing readable: four attempts one second apart, then the box.
    vendor.chamadas().clear();
    vendor.registro.buffers[QStringLiteral("rRetornarInformacao_ECF_Daruma")] = "000000";
    EXPECT_EQ(numeroCupomDaruma(ctx), QStringLiteral("00000007"));
    EXPECT_EQ(vendor.chamadas().size(), 4);
    // Three pauses for four attempts: there is none after the last. All zeros counts as
    // unreadable, yet the zeros are still returned with the register number, so callers get
    // 00000007 and must not take a non-empty result for success.
    EXPECT_EQ(pausas, (QList<int>{1000, 1000, 1000}));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));

    // The Bematech fiscal printer has no call: the number part is empty.
    vendor.chamadas().clear();
    EXPECT_EQ(numeroCupomECF(QStringLiteral("ECFBEMATECH"), ctx), QStringLiteral("07"));
    EXPECT_TRUE(vendor.chamadas().isEmpty());
}

TEST_F(FiscalECF, LeituraXPedePermissao) {
    QStringList pedidos;
    bool libera = false;
    ctx.permitir = [&](const QString& c, const QString& n, const QString& t) {
        pedidos << c + QLatin1Char('/') + n + QLatin1Char('/') + t;
        return libera;
    };
    // The second argument asks for permission first. When it is refused the function ends before
    // touching the printer, and the request itself shows the code, letter and description passed.
    emitirLeituraX(QStringLiteral("ECFDARUMA"), true, ctx);
    EXPECT_TRUE(vendor.chamadas().isEmpty());
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("514/V/Emissão de leitura X")});

    libera = true;
    // An answer of 0 makes the reading fail after it was sent, so the call is recorded and the box
    // carries its name as the title.
    vendor.registro.respostas[QStringLiteral("iLeituraX_ECF_Daruma")] = 0;
    emitirLeituraX(QStringLiteral("ECFDARUMA"), true, ctx);
    EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral("iLeituraX_ECF_Daruma()")});
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("iLeituraX_ECF_Daruma"));

    // Without asking, and no call for the Bematech fiscal printer.
    vendor.chamadas().clear();
    emitirLeituraX(QStringLiteral("ECFBEMATECH"), false, ctx);
    EXPECT_TRUE(vendor.chamadas().isEmpty());
}

// A sale held in memory that writes the totalisers and both saving phases to one shared list, so
// their relative order can be checked and not just their presence.
struct VendaFalsa : TVendaECF {
    bool totais = true;
    // One product and one item that is not a product, so both totaliser codes appear in a single
    // run. The length of this list is also the item count, so an index must stay below it.
    QList<bool> produtos{true, false};
    int cancelados = 0;
    QStringList passos;
    bool temTotais() const override { return totais; }
    int quantidadeDeItens() const override { return static_cast<int>(produtos.size()); }
    int quantidadeDeItensCancelados() const override { return cancelados; }
    bool itemEProduto(int i) const override { return produtos[i]; }
    void definirTotalizador(int i, const QString& c) override { passos << QString::number(i) + QLatin1Char('=') + c; }
    void salvarNotaFiscal_Fase1(const QString& f) override { passos << QStringLiteral("Fase1 ") + f; }
    void salvarNotaFiscal_Fase2(const QString& f) override { passos << QStringLiteral("Fase2 ") + f; }
};

TEST_F(FiscalECF, LancamentoDoCupomCancelado) {
    EXPECT_FALSE(cancelarLancamentoDoCupom(ctx)) << "no sale screen: nothing to cancel";
    VendaFalsa venda;
    // The context takes a plain pointer to this local object, so the sale must stay alive through
    // the calls that follow.
    ctx.venda = &venda;
    EXPECT_TRUE(cancelarLancamentoDoCupom(ctx));
    // The totalisers are set between the two phases: item 0 is a product and gets Can-T, item 1 is
    // not and gets Can-S. Both phases receive "S".
    EXPECT_EQ(venda.passos, (QStringList{QStringLiteral("Fase1 S"), QStringLiteral("0=Can-T"), QStringLiteral("1=Can-S"),
                                         QStringLiteral("Fase2 S")}));
    venda.passos.clear();
    // No items, none cancelled and no totals: there is nothing to record, so the answer is false
    // and neither phase runs.
    venda.produtos.clear();
    venda.totais = false;
    EXPECT_FALSE(cancelarLancamentoDoCupom(ctx));
    EXPECT_TRUE(venda.passos.isEmpty());
}

// --- with a database -----------------------------------------------------------

class FiscalECFBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // Without a database the context stays null. The tests repeat this check at their start
        // because they dereference it straight away.
        if (!banco_) return;
        ctx = std::make_unique<TContextoECF>(principal, turno, imp.pp);
        ctx->conexao = &conexao();
        ctx->dormir = [](int) {};
        principal.numeroDoCaixaECF = QStringLiteral("03");
        principal.vGaveta = QStringLiteral("S");
        // Day, month and year as text. It names the day whose register is closed, so it has to
        // match the QDate(2024, 3, 15) used in the rows.
        turno.dataServidor = QStringLiteral("15/03/2024");
    }

    void inserirAbreCupom(int caixa, const QDate& data, const char* status) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) values (:C, :D, 1, 1, :S)"));
        q.param(QStringLiteral("C"), caixa).param(QStringLiteral("D"), data).param(QStringLiteral("S"), status);
        q.execSQL();
    }
    // Each entry is the register followed by its status, ordered by register and then by day, so
    // the position in the list tells apart two days of the same register.
    QStringList statusAbreCupom() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select cd_Caixa, dsStatus from AbreCupom order by cd_Caixa, dtCaixa"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(QStringLiteral("cd_Caixa")).asString() + q.campo(QStringLiteral("dsStatus")).asString();
        return r;
    }
    // The table has no key, so several rows for the same coupon are allowed, which the tests about
    // the newest row depend on.
    void criarReducaoZ() {
        conexao().executar(QStringLiteral("create table ReducaoZ_R4 (dsECF integer, dsCOO integer, nrFabricacao varchar(20), "
                                          "dtMovimento date, dsIndicadorCancelamento varchar(1))"));
    }
    // The values follow the column order of criarReducaoZ, since no columns are named. The serial
    // 'BE0001' is fixed, so a test must put the same text in NFabricacao_ECF for the query to find
    // the row.
    void inserirReducaoZ(int coo, const QDate& data, const char* indicador) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into ReducaoZ_R4 values (3, :COO, 'BE0001', :D, :I)"));
        q.param(QStringLiteral("COO"), coo).param(QStringLiteral("D"), data).param(QStringLiteral("I"), indicador);
        q.execSQL();
    }

    TConfiguracoesPrincipal principal;
    TTurno turno;
    ImpressoraMemoria imp;
    // A pointer because it is built only once SetUp knows there is a database, and it is declared
    // after the objects it refers to, so it is destroyed before them.
    std::unique_ptr<TContextoECF> ctx;
    VendorFalso vendor;
    ui::RoteiroAtivo roteiro;
};

TEST_P(FiscalECFBanco, ReducaoZFechaOCaixaDoDia) {
    if (!banco_) return;
    // Only this row is to be closed. The next two share just the register or just the day with it,
    // so an update missing either condition would show up in the status list.
    inserirAbreCupom(3, QDate(2024, 3, 15), "A");
    inserirAbreCupom(3, QDate(2024, 3, 14), "A");
    inserirAbreCupom(4, QDate(2024, 3, 15), "A");
    QStringList pedidos;
    ctx->permitir = [&](const QString& c, const QString& n, const QString& t) {
        pedidos << c + QLatin1Char('/') + n + QLatin1Char('/') + t;
        return true;
    };
    // Yes to closing, No to the X reading.
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        if (m.texto.startsWith(QStringLiteral("Tem certeza"))) return ui::Resposta::Sim;
        return m.padrao;
    };
    vendor.registro.buffers[QStringLiteral("rRetornarVendaBruta_ECF_Daruma")] = "000000000000012345";

    EXPECT_TRUE(emitirReducaoZ(QStringLiteral("ECFDARUMA"), *ctx));
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("513/V/Emissão de Redução Z")});
    // The row of the 14th sorts first and stays "A", the 15th becomes "G", and register 4 is
    // untouched.
    EXPECT_EQ(statusAbreCupom(), (QStringList{QStringLiteral("3A"), QStringLiteral("3G"), QStringLiteral("4A")}));
    // The gross sale is read before the reduction is issued, because a zero sale must stop it. No
    // X reading is recorded, as that question got its default answer.
    EXPECT_EQ(vendor.chamadas(), (QStringList{QStringLiteral("rRetornarVendaBruta_ECF_Daruma()"),
                                              QStringLiteral("iReducaoZ_ECF_Daruma( ,  )")}));
    EXPECT_TRUE(ctx->ecfBloqueado);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Caixa fechado com sucesso!"));
    // The transaction must be over by the time the function returns, otherwise later work on this
    // connection would join it.
    EXPECT_FALSE(conexao().emTransacao());
}

// Three refusals, each getting one gate further than the last: permission, confirmation, gross
// sale. After all of them the register must still be open and the printer not blocked.
TEST_P(FiscalECFBanco, ReducaoZRecusadaNaoMexeEmNada) {
    if (!banco_) return;
    inserirAbreCupom(3, QDate(2024, 3, 15), "A");
    // Without permission.
    EXPECT_FALSE(emitirReducaoZ(QStringLiteral("ECFDARUMA"), *ctx));
    ctx->permitir = [](const QString&, const QString&, const QString&) { return true; };
    // The question answered No (its default).
    EXPECT_FALSE(emitirReducaoZ(QStringLiteral("ECFDARUMA"), *ctx));
    // Gross sale of zero.
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        // Says yes only to yes/no questions; other boxes get their default answer, so the
        // zero-sale warning is dismissed normally.
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    vendor.registro.buffers[QStringLiteral("rRetornarVendaBruta_ECF_Daruma")] = "000000000000000000";
    EXPECT_FALSE(emitirReducaoZ(QStringLiteral("ECFDARUMA"), *ctx));
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(QStringLiteral("A venda bruta deste ECF nesta data está zerada")));
    EXPECT_EQ(statusAbreCupom(), QStringList{QStringLiteral("3A")});
    EXPECT_FALSE(ctx->ecfBloqueado);
}

// Three answers: 0 when the newest row is not cancelled, 1 when it is, 2 when no row matches. The
// lookup number is the coupon without its register suffix, 00012303 giving 123, and the serial
// number must match as well.
TEST_P(FiscalECFBanco, SituacaoDoCancelamentoPelaReducaoZ) {
    if (!banco_) return;
    criarReducaoZ();
    ctx->NFabricacao_ECF = QStringLiteral("BE0001");
    EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("00012303"), *ctx), 2);
    inserirReducaoZ(123, QDate(2024, 3, 1), "S");
    inserirReducaoZ(123, QDate(2024, 3, 2), "N");
    EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("00012303"), *ctx), 0) << "the newest row decides";
    inserirReducaoZ(123, QDate(2024, 3, 3), "S");
    EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("00012303"), *ctx), 1);
    // The letters become 0, and no row has that number, so this is the same answer as for a coupon
    // not found.
    EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("ABCDEF03"), *ctx), 2) << "a number that is not one reads as 0";
    // The marks of the program that writes the reduction, in small letters.
    inserirReducaoZ(123, QDate(2024, 3, 4), "n");
    EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("00012303"), *ctx), 0) << "'n' is not cancelled";
    inserirReducaoZ(123, QDate(2024, 3, 5), "s");
    EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("00012303"), *ctx), 1);
    ctx->NFabricacao_ECF = QStringLiteral("OUTRA");
    EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("00012303"), *ctx), 2);
}

// The newest reduction row decides on every engine. A row another program
// left without its day is not newer than a dated one (PostgreSQL took it
// first, SQLite last), and rows of the same day that disagree leave the
// sale stored: the coupon is cancelled on the printer only (1), never with
// its launch (0) on the engine's whim.
TEST_P(FiscalECFBanco, ReducaoZSemDiaOuNoMesmoDiaDecideIgualNosDoisMotores) {
    if (!banco_) return;
    criarReducaoZ();
    ctx->NFabricacao_ECF = QStringLiteral("BE0001");
    const struct {
        const char* nome;
        // The rows are inserted in this order. The same-day disagreement appears both ways round
        // to show that insertion order does not matter.
        std::vector<std::pair<QDate, const char*>> linhas;
        int esperado;
    } casos[] = {
        {"datada N e sem dia S", {{QDate(2024, 3, 2), "N"}, {QDate(), "S"}}, 0},
        {"datada S e sem dia N", {{QDate(2024, 3, 2), "S"}, {QDate(), "N"}}, 1},
        {"só sem dia N", {{QDate(), "N"}}, 0},
        {"mesmo dia N e S", {{QDate(2024, 3, 2), "N"}, {QDate(2024, 3, 2), "S"}}, 1},
        {"mesmo dia S e N", {{QDate(2024, 3, 2), "S"}, {QDate(2024, 3, 2), "N"}}, 1},
        {"mesmo dia N e n", {{QDate(2024, 3, 2), "N"}, {QDate(2024, 3, 2), "n"}}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The table is shared by all the cases, so leftover rows would decide the next one.
        conexao().executar(QStringLiteral("delete from ReducaoZ_R4"));
        for (const auto& [dia, indicador] : c.linhas) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into ReducaoZ_R4 values (3, 123, 'BE0001', :D, :I)"));
            // An invalid QDate in the table of cases stands for a missing day, and is bound
            // explicitly as null so the row really has no date.
            if (dia.isValid()) q.param(QStringLiteral("D"), dia);
            else q.paramNulo(QStringLiteral("D"));
            q.param(QStringLiteral("I"), QString::fromLatin1(indicador));
            q.execSQL();
        }
        EXPECT_EQ(consultarCancelamentoReducaoZ(QStringLiteral("00012303"), *ctx), c.esperado);
    }
}

TEST_P(FiscalECFBanco, CancelamentoDoCupomAnterior) {
    if (!banco_) return;
    criarReducaoZ();
    ctx->NFabricacao_ECF = QStringLiteral("BE0001");
    // An "N" as the newest row makes the reduction lookup answer 0, which is the case where the
    // stored launch is cancelled as well as the coupon.
    inserirReducaoZ(123, QDate(2024, 3, 2), "N");
    vendor.registro.buffers[QStringLiteral("rRetornarInformacao_ECF_Daruma")] = "000123";
    QStringList lancamentos;
    ctx->localizarLancamento = [&](int tipo, const QString& numero) {
        lancamentos << QStringLiteral("localizar %1 %2").arg(tipo).arg(numero);
        // A found launch: the cancelling callback is then called with the same type and number
        // that were searched for.
        return 1;
    };
    ctx->cancelarLancamento = [&](int tipo, const QString& numero, const QString& justificativa) {
        lancamentos << QStringLiteral("cancelar %1 %2 [%3]").arg(tipo).arg(numero, justificativa);
    };
    QString numeroDaNota;

    // No: nothing is cancelled, but the number is taken.
    EXPECT_FALSE(cancelarCupomFiscal(QStringLiteral("ECFDARUMA"), true, *ctx, numeroDaNota));
    // The output argument is filled before the question is answered, so a caller cannot use it to
    // tell whether the coupon was cancelled; the return value does that.
    EXPECT_EQ(numeroDaNota, QStringLiteral("00012303"));
    EXPECT_FALSE(vendor.chamadas().contains(QStringLiteral("iCFCancelar_ECF_Daruma()")));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Tem certeza que deseja cancelar o cupom fiscal anterior?"));

    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    vendor.chamadas().clear();
    EXPECT_TRUE(cancelarCupomFiscal(QStringLiteral("ECFDARUMA"), true, *ctx, numeroDaNota));
    // The printer cancels before the drawer opens. The drawer call appears because SetUp enabled
    // the flag; with it off, this list would be shorter.
    EXPECT_EQ(vendor.chamadas(), (QStringList{QStringLiteral("rRetornarInformacao_ECF_Daruma(50)"),
                                              QStringLiteral("iCFCancelar_ECF_Daruma()"),
                                              QStringLiteral("eAbrirGaveta_ECF_Daruma()")}));
    // The empty brackets show that no justification text is passed on.
    EXPECT_EQ(lancamentos, (QStringList{QStringLiteral("localizar 3 00012303"), QStringLiteral("cancelar 3 00012303 []")}));

    // Already in a Z reduction with another indicator: on the printer only.
    inserirReducaoZ(123, QDate(2024, 3, 3), "S");
    vendor.chamadas().clear();
    lancamentos.clear();
    EXPECT_TRUE(cancelarCupomFiscal(QStringLiteral("ECFDARUMA"), false, *ctx, numeroDaNota));
    EXPECT_TRUE(vendor.chamadas().contains(QStringLiteral("iCFCancelar_ECF_Daruma()")));
    EXPECT_TRUE(lancamentos.isEmpty());
}

// TEST_P only defines the bodies; they run through this instantiation, once for each engine, so a
// new database test in this fixture needs no registration of its own.
INSTANCIAR_EM_CADA_BANCO(FiscalECFBanco);

}  // namespace

} // namespace arquivo_uFuncoesECFTest
