#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>

#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "devices/PdvEscPosHookElginDLL.h"
#include "devices/InterfaceVendor.h"
#include "devices/PdvEscPosHookEpsonDLL.h"
#include "devices/vendor/BibliotecaVendor.h"
#include "devices/vendor/DarumaFramework.h"
#include "devices/vendor/HprtPrinter.h"
#include "devices/vendor/InterfaceEpsonNF.h"
#include "devices/vendor/InterfacesVendor.h"
#include "devices/vendor/MP2032.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_VendorTest {

namespace {

const char* const kArquivos[] = {"DarumaFramework.dll", "InterfaceEpsonNF.dll", "MP2032.DLL", "HprtPrinter.dll"};

// Every library starts from nothing: no printer, no port, all available, no
// port map, and an installation folder of its own (no Quorvel.ini).
class Bibliotecas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        definirPastaInstalacao(pasta_.path());
        reiniciarTudo();
    }
    void TearDown() override {
        reiniciarTudo();
        definirPastaInstalacao({});
    }
    static void reiniciarTudo() {
        DarumaFramework::reiniciar();
        InterfaceEpsonNF::reiniciar();
        MP2032::reiniciar();
        HprtPrinter::reiniciar();
        vendor::definirMapaDePortas({});
        for (const char* a : kArquivos) vendor::definirBibliotecaDisponivel(QString::fromLatin1(a), true);
    }
    QString pasta() const { return pasta_.path(); }

private:
    QTemporaryDir pasta_;
};

// What our own driver sends for a text in its tag language, with the settings
// the libraries use; the libraries must send the same.
QByteArray peloComponente(TPdvPosPrinterModelo modelo, const QString& texto) {
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setModelo(modelo);
    pp.LinhasEntreCupons = vendor::kLinhasAntesDoCorte;
    pp.setPorta(QStringLiteral("MEM:"));
    pp.Ativar();
    pp.Imprimir(texto);
    return pp.Device().MemoriaEnviada();
}

QByteArray enviado(TPdvPosPrinter* pp) {
    return pp ? pp->Device().MemoriaEnviada() : QByteArray();
}

// A device that answers each query it receives (by its exact bytes).
void responder(TPdvDevice& device, QMap<QByteArray, QByteArray> respostas) {
    device.MemoriaAoEnviar = [respostas](const QByteArray& enviado) { return respostas.value(enviado); };
}

QByteArray ansi(const char* texto) {
    return QByteArray(texto);
}

}  // namespace

// ---------------------------------------------------------------------------
// The tag languages, written in the component's

TEST(BibliotecaTags, TraducaoParaAsTagsDoComponente) {
    const vendor::TTagDaBiblioteca tags[] = {
        {"<b>", vendor::TAcaoTag::LigaNegrito},    {"</b>", vendor::TAcaoTag::DesligaNegrito},
        {"<ce>", vendor::TAcaoTag::Centro},        {"</ce>", vendor::TAcaoTag::FimCentro},
        {"<c>", vendor::TAcaoTag::LigaCondensado}, {"</c>", vendor::TAcaoTag::DesligaCondensado},
        {"<l>", vendor::TAcaoTag::Nada},           {"</l>", vendor::TAcaoTag::FimDeLinha},
        {"<sl>", vendor::TAcaoTag::SaltarLinhas},  {"</sl>", vendor::TAcaoTag::FimSaltarLinhas},
        {"<sn>", vendor::TAcaoTag::Bipe},          {"</sn>", vendor::TAcaoTag::FimBipe},
        {"<gui>", vendor::TAcaoTag::Nada},         {"</gui>", vendor::TAcaoTag::Corte},
        {"<g>", vendor::TAcaoTag::Nada},           {"</g>", vendor::TAcaoTag::Gaveta},
    };
    const QString menor = QStringLiteral("<ignorar_tags><</ignorar_tags>");
    struct Caso {
        const char* texto;
        QString esperado;
    };
    const Caso casos[] = {
        {"<B>x</b>", "<n>x</n>"},
        {"<ce>abc</ce>", "   abc"},                                  // (10 - 3) / 2 blanks, none after
        {"<c><ce>ab</ce></c>", "<c>         ab</c>"},               // on the 20 condensed columns
        {"<ce><b>ab</b></ce>", "    <n>ab</n>"},                    // tags take no column
        {"<ce>a\nbcd</ce>", "    a\n   bcd"},                       // each line centred
        {"<ce>0123456789AB</ce>", "0123456789AB"},                  // wider than the line: not cut
        {"<ce>sem fim", "sem fim"},                                 // a block without its closing tag
        {"</ce>x</b>", "x</n>"},                                    // a closing tag alone
        {"a<l></l>b", "a\nb"},
        {"<sl>02</sl>", "\n\n"},
        {"<sl>x</sl>y", "y"},
        {"<sn>2</sn>", "</beep></beep>"},
        {"<gui></gui><g></g>", "</corte_total></abre_gaveta>"},
        {"a<n>b", "a" + menor + "n>b"},                             // not a library tag: printed as it stands
        {"1 < 2 <b>", "1 " + menor + " 2 <n>"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(S(vendor::traduzirTagsDaBiblioteca(QString::fromUtf8(c.texto), tags, 10, 20)), S(c.esperado))
            << c.texto;
    EXPECT_EQ(vendor::traduzirTagsDaBiblioteca(QStringLiteral("<sl>500</sl>"), tags, 10, 20),
              QString(vendor::kMaximoRepeticoesTag, QLatin1Char('\n')));
}

TEST(BibliotecaTags, TextoAnsiTerminaNoNulo) {
    EXPECT_EQ(vendor::textoAnsi(QByteArray("A\xE7\xE3o\0lixo", 9)), QStringLiteral("Ação"));
}

// ---------------------------------------------------------------------------
// DarumaFramework

TEST_F(Bibliotecas, DarumaImprimeComoONossoDriver) {
    DarumaFramework::definirPorta(QStringLiteral("MEM:"));
    const QByteArray texto = ansi("<sn>1</sn><b><ce>LOJA</ce></b><l></l>x<c>y</c><sl>02</sl><gui></gui>");
    EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(texto, 0), 1);
    const QByteArray esperado =
        peloComponente(ppEscDaruma, QStringLiteral("</beep><n>") + QString(22, QLatin1Char(' ')) +
                                        QStringLiteral("LOJA</n>\nx<c>y</c>\n\n</corte_total>"));
    EXPECT_EQ(X(enviado(DarumaFramework::impressora())), X(esperado));
    // The Daruma commands themselves: beep, bold on and off, condensed, cut.
    EXPECT_TRUE(esperado.contains(QByteArray(H("07 1B 45") + QByteArray(22, ' ') + "LOJA" + H("1B 46 0A 78 1B 0F 79 12 0A 0A"))));
    EXPECT_TRUE(esperado.endsWith(H("20 0A 20 0A 20 0A 20 0A 1B 6D")));
    // The port is opened for the call and closed after it.
    EXPECT_FALSE(DarumaFramework::impressora()->Device().Ativo());
}

TEST_F(Bibliotecas, DarumaTextoGavetaETamanho) {
    DarumaFramework::definirPorta(QStringLiteral("MEM:"));
    TPdvPosPrinter* pp = nullptr;

    // The drawer of the drawer routine.
    EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(ansi("<g></g>"), 0), 1);
    pp = DarumaFramework::impressora();
    ASSERT_NE(pp, nullptr);
    EXPECT_TRUE(enviado(pp).endsWith(H("1B 70")));

    // Only the first characters; the text is ANSI and ends at a NUL; a "<"
    // that opens no Daruma tag prints as it stands.
    pp->Device().MemoriaEnviada().clear();
    EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(ansi("ABCDEF"), 3), 1);
    EXPECT_TRUE(enviado(pp).endsWith("ABC"));
    pp->Device().MemoriaEnviada().clear();
    EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(QByteArray("A\xE7\xE3o <n>1\0lixo", 14), 0), 1);
    EXPECT_TRUE(enviado(pp).endsWith(QByteArray(H("41 87 C6 6F") + " <n>1"))) << X(enviado(pp));   // code page 850
}

TEST_F(Bibliotecas, DarumaPegaAPortaDoQuorvelIni) {
    // No port configured: nothing is created, nothing printed, 0 answered.
    EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(ansi("x"), 0), 0);
    EXPECT_EQ(DarumaFramework::impressora(), nullptr);
    EXPECT_EQ(DarumaFramework::rStatusImpressora_DUAL_DarumaFramework(), 0);
    EXPECT_FALSE(DarumaFramework::ultimoErro().isEmpty());

    // The till's printer port of Quorvel.ini, upper-cased as the login does.
    DarumaFramework::reiniciar();
    QFile ini(pasta() + QStringLiteral("/Quorvel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PORTAIMP_KELV]\r\nPorta=mem:\r\n");
    ini.close();
    EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(ansi("x"), 0), 1);
    ASSERT_NE(DarumaFramework::impressora(), nullptr);
    EXPECT_EQ(DarumaFramework::impressora()->Porta(), QStringLiteral("MEM:"));

    // A library port would route the library through itself.
    DarumaFramework::definirPorta(QStringLiteral("DLL:ELGIN"));
    EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(ansi("x"), 0), 0);
    EXPECT_TRUE(DarumaFramework::ultimoErro().contains(QStringLiteral("DLL:ELGIN")));
}

TEST_F(Bibliotecas, DarumaStatusPelasRespostasDaImpressora) {
    DarumaFramework::definirPorta(QStringLiteral("MEM:"));
    ASSERT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(QByteArray(), 0), 1);
    TPdvPosPrinter* pp = DarumaFramework::impressora();
    ASSERT_NE(pp, nullptr);
    // Answers to ENQ and GS ENQ.
    struct Caso {
        const char* enq;
        const char* gsEnq;
        int esperado;
    };
    const Caso casos[] = {
        {"10", "10", 1},      // online, cover closed
        {"10", "11", 1},      // paper near its end: still ready
        {"30", "10", -51},    // out of paper
        {"00", "10", -50},    // offline
        {"10", "00", -50},    // cover open
        {"18", "10", -27},    // error
        {"", "", 0},          // no answer: off
    };
    for (const Caso& c : casos) {
        responder(pp->Device(), {{H("05"), H(c.enq)}, {H("1D 05"), H(c.gsEnq)}});
        EXPECT_EQ(DarumaFramework::rStatusImpressora_DUAL_DarumaFramework(), c.esperado) << c.enq << " " << c.gsEnq;
    }
    // A port that cannot answer does not hold the receipts back.
    DarumaFramework::definirPorta(QStringLiteral("FILE:") + pasta() + QStringLiteral("/daruma.txt"));
    EXPECT_EQ(DarumaFramework::rStatusImpressora_DUAL_DarumaFramework(), 1);
}

TEST_F(Bibliotecas, DarumaFuncoesDaImpressoraFiscalNaoImprimem) {
    DarumaFramework::definirPorta(QStringLiteral("MEM:"));
    QByteArray buffer(18, ' ');
    const std::function<int()> chamadas[] = {
        [] { return DarumaFramework::eAbrirGaveta_ECF_Daruma(); },
        [] { return DarumaFramework::iCCDAbrirSimplificado_ECF_Daruma("Cartao", "1", "000123", "10,00"); },
        [] { return DarumaFramework::iCCDImprimirTexto_ECF_Daruma("linha"); },
        [] { return DarumaFramework::iTEF_Fechar_ECF_Daruma(); },
        [] { return DarumaFramework::iRGAbrir_ECF_Daruma("1"); },
        [] { return DarumaFramework::iRGImprimirTexto_ECF_Daruma("linha"); },
        [] { return DarumaFramework::iRGFechar_ECF_Daruma(); },
        [] { return DarumaFramework::iLeituraX_ECF_Daruma(); },
        [] { return DarumaFramework::iReducaoZ_ECF_Daruma(" ", " "); },
        [&] { return DarumaFramework::rRetornarVendaBruta_ECF_Daruma(buffer); },
        [&] { return DarumaFramework::rRetornarInformacao_ECF_Daruma("50", buffer); },
        [] { return DarumaFramework::iCFCancelar_ECF_Daruma(); },
        [&] { return DarumaFramework::rLerAliquotas_ECF_Daruma(buffer); },
    };
    for (const auto& chamada : chamadas) EXPECT_EQ(chamada(), DarumaFramework::kSemImpressoraFiscal);
    EXPECT_NE(DarumaFramework::kSemImpressoraFiscal, 1);
    EXPECT_EQ(buffer, QByteArray(18, ' '));
    EXPECT_EQ(DarumaFramework::impressora(), nullptr);   // nothing reached a printer
}

// ---------------------------------------------------------------------------
// InterfaceEpsonNF

TEST_F(Bibliotecas, EpsonImprimeComoONossoDriverEFechaAPorta) {
    EXPECT_EQ(InterfaceEpsonNF::IniciaPorta("MEM:"), 1);
    TPdvPosPrinter* pp = InterfaceEpsonNF::impressora();
    ASSERT_NE(pp, nullptr);
    EXPECT_TRUE(pp->Device().Ativo());
    EXPECT_EQ(InterfaceEpsonNF::ImprimeTextoTag(ansi("<b>X</b>\n<ce>AB</ce>\n<gui></gui>")), 1);
    const QByteArray esperado = peloComponente(
        ppEscPosEpson, QStringLiteral("<n>X</n>\n") + QString(23, QLatin1Char(' ')) + QStringLiteral("AB\n</corte_total>"));
    EXPECT_EQ(X(enviado(pp)), X(esperado));
    EXPECT_TRUE(esperado.startsWith(H("1B 32 1B 74 02 1B 21 08 58 1B 21 00 0A")));
    EXPECT_TRUE(esperado.endsWith(H("41 42 0A 20 0A 20 0A 20 0A 20 0A 1D 56 00")));
    EXPECT_EQ(InterfaceEpsonNF::FechaPorta(), 1);
    EXPECT_FALSE(pp->Device().Ativo());
}

TEST_F(Bibliotecas, EpsonGavetaAntesDeAbrirAPorta) {
    // Before any IniciaPorta the library has no port: nothing is created.
    EXPECT_EQ(InterfaceEpsonNF::ImprimeTextoTag(ansi("<g></g>")), 0);
    EXPECT_EQ(InterfaceEpsonNF::impressora(), nullptr);

    // The receipt routines open the drawer before they open the port: the
    // port of the last IniciaPorta is opened for the call.
    ASSERT_EQ(InterfaceEpsonNF::IniciaPorta("MEM:"), 1);
    ASSERT_EQ(InterfaceEpsonNF::FechaPorta(), 1);
    TPdvPosPrinter* pp = InterfaceEpsonNF::impressora();
    pp->Device().MemoriaEnviada().clear();
    EXPECT_EQ(InterfaceEpsonNF::ImprimeTextoTag(ansi("<g></g>")), 1);
    EXPECT_TRUE(enviado(pp).endsWith(H("1B 70 00 32 C8"))) << X(enviado(pp));
    EXPECT_FALSE(pp->Device().Ativo());
}

TEST_F(Bibliotecas, EpsonComandoTXVelocidadeEPortas) {
    EXPECT_EQ(InterfaceEpsonNF::ConfiguraTaxaSerial(0), 0);
    EXPECT_EQ(InterfaceEpsonNF::ConfiguraTaxaSerial(38400), 1);
    ASSERT_EQ(InterfaceEpsonNF::IniciaPorta("MEM:"), 1);
    TPdvPosPrinter* pp = InterfaceEpsonNF::impressora();
    EXPECT_EQ(pp->Device().Baud, 38400);

    // Raw bytes: nothing added, not even the initialisation.
    EXPECT_EQ(InterfaceEpsonNF::ComandoTX(H("1B 40 61 62 63 64"), 5), 1);
    EXPECT_EQ(X(enviado(pp)), X(H("1B 40 61 62 63")));
    EXPECT_EQ(InterfaceEpsonNF::ComandoTX(H("1B 40"), 3), 0);
    EXPECT_EQ(InterfaceEpsonNF::ComandoTX(H("1B 40"), -1), 0);
    EXPECT_EQ(X(enviado(pp)), X(H("1B 40 61 62 63")));

    // A port that cannot be opened, and a library port.
    EXPECT_EQ(InterfaceEpsonNF::IniciaPorta("TCP:127.0.0.1:1"), 0);
    EXPECT_FALSE(InterfaceEpsonNF::ultimoErro().isEmpty());
    EXPECT_EQ(InterfaceEpsonNF::IniciaPorta("DLL:EPSON"), 0);
    EXPECT_EQ(InterfaceEpsonNF::IniciaPorta(""), 0);
}

TEST_F(Bibliotecas, EpsonStatusEIdentificacao) {
    ASSERT_EQ(InterfaceEpsonNF::IniciaPorta("MEM:"), 1);
    TPdvDevice& device = InterfaceEpsonNF::impressora()->Device();
    // Answers to DLE EOT 2 and DLE EOT 4.
    struct Caso {
        const char* offline;
        const char* papel;
        int esperado;
    };
    const Caso casos[] = {
        {"12", "12", 1}, {"16", "12", 9}, {"32", "12", 32}, {"12", "72", 32},
        {"52", "12", 0}, {"12", "1E", 5}, {"", "", 0},
    };
    for (const Caso& c : casos) {
        responder(device, {{H("10 04 02"), H(c.offline)}, {H("10 04 04"), H(c.papel)}});
        EXPECT_EQ(InterfaceEpsonNF::Le_Status(), c.esperado) << c.offline << " " << c.papel;
    }

    responder(device, {{H("10 04 01"), H("16")}});
    EXPECT_EQ(InterfaceEpsonNF::Le_Status_Gaveta(), 2);
    responder(device, {{H("10 04 01"), H("12")}});
    EXPECT_EQ(InterfaceEpsonNF::Le_Status_Gaveta(), 1);
    responder(device, {});
    EXPECT_EQ(InterfaceEpsonNF::Le_Status_Gaveta(), 0);

    QByteArray slip(4, ' ');
    EXPECT_EQ(InterfaceEpsonNF::Le_Status_Slip(slip), 0);
    EXPECT_EQ(slip, QByteArray(4, ' '));
    responder(device, {{H("10 04 05"), H("28")}});   // waiting for a slip, none at the top sensor
    EXPECT_EQ(InterfaceEpsonNF::Le_Status_Slip(slip), 1);
    EXPECT_EQ(slip, QByteArray("101 "));

    responder(device, {{H("1D 49 43"), QByteArray("_TM-T20\0", 8)}, {H("1D 49 44"), QByteArray("_X5ZK012345\0", 12)}});
    QByteArray modelo(32, ' ');
    EXPECT_EQ(InterfaceEpsonNF::LeModelo(modelo), 1);
    EXPECT_EQ(modelo, QByteArray("TM-T20") + QByteArray(26, ' '));
    QByteArray serie(32, ' ');
    EXPECT_EQ(InterfaceEpsonNF::LeNumeroSerie(serie), 1);
    EXPECT_EQ(serie.trimmed(), QByteArray("X5ZK012345"));
    QByteArray micr(32, ' ');
    EXPECT_EQ(InterfaceEpsonNF::LeMICR(micr), 0);
    responder(device, {});
    EXPECT_EQ(InterfaceEpsonNF::LeModelo(modelo), 0);
}

// The library reads the printer's status answers by the driver's rule: a
// byte before the answer that is not one (the echo of the query, XOFF) is not
// the printer's state.
TEST_F(Bibliotecas, EpsonStatusPassaPorBytesQueNaoSaoResposta) {
    ASSERT_EQ(InterfaceEpsonNF::IniciaPorta("MEM:"), 1);
    TPdvDevice& device = InterfaceEpsonNF::impressora()->Device();
    const struct {
        const char* offline;
        const char* papel;
        int esperado;
    } casos[] = {
        {"13 16", "12", 9},               // XOFF, then the cover open
        {"10 04 02 12", "10 04 04 72", 32},   // echoed queries, then paper out
        {"11 52", "12", 0},               // XON, then an error
    };
    for (const auto& c : casos) {
        responder(device, {{H("10 04 02"), H(c.offline)}, {H("10 04 04"), H(c.papel)}});
        EXPECT_EQ(InterfaceEpsonNF::Le_Status(), c.esperado) << c.offline << " " << c.papel;
    }
    responder(device, {{H("10 04 01"), H("10 04 01 16")}});   // echo, then the drawer's pin high
    EXPECT_EQ(InterfaceEpsonNF::Le_Status_Gaveta(), 2);
    responder(device, {{H("10 04 01"), H("10 04 01")}});      // the echo alone: no answer
    EXPECT_EQ(InterfaceEpsonNF::Le_Status_Gaveta(), 0);
}

TEST_F(Bibliotecas, EpsonNumaImpressoraDeRedeLocal) {
    const QByteArray texto = ansi("<b>Cupom</b>\n<ce>Obrigado</ce>\n<gui></gui>");
    ASSERT_EQ(InterfaceEpsonNF::IniciaPorta("MEM:"), 1);
    ASSERT_EQ(InterfaceEpsonNF::ImprimeTextoTag(texto), 1);
    const QByteArray esperado = enviado(InterfaceEpsonNF::impressora());
    InterfaceEpsonNF::reiniciar();

    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    const QByteArray porta = QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.serverPort()).toLatin1();
    ASSERT_EQ(InterfaceEpsonNF::IniciaPorta(porta), 1);
    EXPECT_EQ(InterfaceEpsonNF::ImprimeTextoTag(texto), 1);
    EXPECT_EQ(InterfaceEpsonNF::FechaPorta(), 1);

    ASSERT_TRUE(servidor.waitForNewConnection(5000));
    QTcpSocket* cliente = servidor.nextPendingConnection();
    ASSERT_NE(cliente, nullptr);
    QByteArray recebido;
    for (int i = 0; i < 100 && recebido.size() < esperado.size(); ++i) {
        recebido += cliente->readAll();
        if (recebido.size() < esperado.size() && !cliente->waitForReadyRead(ESPERA_DO_PROGRAMA_MS)) break;
    }
    recebido += cliente->readAll();
    EXPECT_EQ(X(recebido), X(esperado));
}

// ---------------------------------------------------------------------------
// MP2032

TEST_F(Bibliotecas, BematechTextoCorteEGaveta) {
    EXPECT_EQ(MP2032::ConfiguraModeloImpressora(7), 1);
    ASSERT_EQ(MP2032::IniciaPorta("MEM:"), 1);
    TPdvPosPrinter* pp = MP2032::impressora();
    ASSERT_NE(pp, nullptr);

    // The bold company name of the header: LF CR is one line end.
    EXPECT_EQ(MP2032::FormataTX(ansi("LOJA\n\r"), 2, 0, 0, 0, 1), 1);
    const QByteArray cabecalho = peloComponente(ppEscBematech, QStringLiteral("<n>LOJA\n</n>"));
    EXPECT_EQ(X(enviado(pp)), X(cabecalho));
    // A text is printed as it stands, tags included.
    pp->Device().MemoriaEnviada().clear();
    EXPECT_EQ(MP2032::FormataTX(ansi("a<n>b\r\nc\r"), 1, 0, 0, 0, 0), 1);
    TPdvPosPrinterClass& cmd = *pp->PosPrinter();
    EXPECT_EQ(X(enviado(pp)),
              X(cmd.ComandoFonte(ftCondensado, true) + "a<n>b\nc\n" + cmd.ComandoFonte(ftCondensado, false)));

    pp->Device().MemoriaEnviada().clear();
    EXPECT_EQ(MP2032::AcionaGuilhotina(1), 1);
    EXPECT_EQ(X(enviado(pp)), X(H("20 0A 20 0A 20 0A 20 0A 1B 77")));
    pp->Device().MemoriaEnviada().clear();
    EXPECT_EQ(MP2032::AcionaGuilhotina(0), 1);
    EXPECT_TRUE(enviado(pp).endsWith(H("1B 6D")));

    // The drawer bytes of the drawer routine go out as they are, also with
    // the port closed (the drawer comes before the port opening).
    ASSERT_EQ(MP2032::FechaPorta(), 1);
    pp->Device().MemoriaEnviada().clear();
    const QByteArray gaveta = H("1D F9 20 00 1B 74 08 1B 76 8C");
    EXPECT_EQ(MP2032::ComandoTX(gaveta, 10), 1);
    EXPECT_EQ(X(enviado(pp)), X(gaveta));
    EXPECT_FALSE(pp->Device().Ativo());
}

TEST_F(Bibliotecas, BematechParametrosInvalidosESemPorta) {
    // With an empty model text the receipt header still sends the company
    // name to this library: without a port nothing is created or printed.
    EXPECT_EQ(MP2032::FormataTX(ansi("LOJA\n\r"), 2, 0, 0, 0, 1), 0);
    EXPECT_EQ(MP2032::impressora(), nullptr);

    ASSERT_EQ(MP2032::IniciaPorta("MEM:"), 1);
    TPdvPosPrinter* pp = MP2032::impressora();
    const int invalido = MP2032::kParametroInvalido;
    EXPECT_EQ(MP2032::FormataTX("x", 3, 0, 0, 0, 0), invalido);
    EXPECT_EQ(MP2032::FormataTX("x", 2, 2, 0, 0, 0), invalido);
    EXPECT_EQ(MP2032::FormataTX("x", 2, 0, 0, 0, -1), invalido);
    EXPECT_EQ(MP2032::AcionaGuilhotina(2), invalido);
    EXPECT_EQ(MP2032::ComandoTX(H("1B"), 2), invalido);
    EXPECT_EQ(MP2032::ConfiguraModeloImpressora(-1), invalido);
    EXPECT_TRUE(enviado(pp).isEmpty());
    EXPECT_EQ(MP2032::FormataTX("x", 2, 1, 1, 1, 1), 1);
}

TEST_F(Bibliotecas, InstaladasParaAsRotinasDeImpressao) {
    TInterfaceDaruma* daruma = vendor_detalhe::daruma;
    TInterfaceEpson* epson = vendor_detalhe::epson;
    TInterfaceBematech* bematech = vendor_detalhe::bematech;
    instalarBibliotecasVendor();
    DarumaFramework::definirPorta(QStringLiteral("MEM:"));
    EXPECT_EQ(interfaceDaruma().iImprimirTexto_DUAL_DarumaFramework("<g></g>", 0), 1);
    EXPECT_TRUE(enviado(DarumaFramework::impressora()).endsWith(H("1B 70")));
    EXPECT_EQ(interfaceDaruma().iLeituraX_ECF_Daruma(), DarumaFramework::kSemImpressoraFiscal);
    EXPECT_EQ(interfaceEpson().IniciaPorta("MEM:"), 1);
    EXPECT_EQ(interfaceEpson().ImprimeTextoTag("x"), 1);
    EXPECT_TRUE(enviado(InterfaceEpsonNF::impressora()).endsWith("x"));
    EXPECT_EQ(interfaceEpson().FechaPorta(), 1);
    EXPECT_EQ(interfaceBematech().IniciaPorta("MEM:"), 1);
    EXPECT_EQ(interfaceBematech().ComandoTX("ab", 2), 1);
    EXPECT_EQ(enviado(MP2032::impressora()), QByteArray("ab"));
    definirInterfaceDaruma(daruma);
    definirInterfaceEpson(epson);
    definirInterfaceBematech(bematech);
}

// ---------------------------------------------------------------------------
// Binding by name

TEST_F(Bibliotecas, FuncoesAchadasPeloNome) {
    using Inicia = int(const QByteArray&);
    EXPECT_EQ(vendor::procurarFuncao<Inicia>("interfaceepsonnf.DLL", "IniciaPorta"), &InterfaceEpsonNF::IniciaPorta);
    EXPECT_EQ(vendor::procurarFuncao<Inicia>("MP2032.DLL", "IniciaPorta"), &MP2032::IniciaPorta);
    EXPECT_EQ(vendor::procurarFuncao<Inicia>("MP2032.DLL", "Inexistente"), nullptr);
    EXPECT_EQ(vendor::procurarFuncao<int()>("MP2032.DLL", "IniciaPorta"), nullptr);   // another signature
    EXPECT_EQ(vendor::procurarFuncao<Inicia>("Outra.dll", "IniciaPorta"), nullptr);
    vendor::definirBibliotecaDisponivel("mp2032.dll", false);
    EXPECT_FALSE(vendor::bibliotecaDisponivel("MP2032.DLL"));
    EXPECT_EQ(vendor::procurarFuncao<Inicia>("MP2032.DLL", "IniciaPorta"), nullptr);
    // Every function a caller or a hook binds is exported.
    for (const char* nome : {"iImprimirTexto_DUAL_DarumaFramework", "rStatusImpressora_DUAL_DarumaFramework",
                             "eAbrirGaveta_ECF_Daruma", "iCCDAbrirSimplificado_ECF_Daruma",
                             "iCCDImprimirTexto_ECF_Daruma", "iTEF_Fechar_ECF_Daruma", "iRGAbrir_ECF_Daruma",
                             "iRGImprimirTexto_ECF_Daruma", "iRGFechar_ECF_Daruma", "iLeituraX_ECF_Daruma",
                             "iReducaoZ_ECF_Daruma", "rRetornarVendaBruta_ECF_Daruma",
                             "rRetornarInformacao_ECF_Daruma", "iCFCancelar_ECF_Daruma", "rLerAliquotas_ECF_Daruma"})
        EXPECT_NE(vendor::procurarExportada("DarumaFramework.dll", nome), nullptr) << nome;
    for (const char* nome : {"IniciaPorta", "FechaPorta", "ConfiguraTaxaSerial", "ImprimeTextoTag", "ComandoTX",
                             "Le_Status", "Le_Status_Gaveta", "Le_Status_Slip", "LeModelo", "LeNumeroSerie", "LeMICR"})
        EXPECT_NE(vendor::procurarExportada("InterfaceEpsonNF.dll", nome), nullptr) << nome;
    vendor::definirBibliotecaDisponivel("MP2032.DLL", true);
    for (const char* nome : {"ConfiguraModeloImpressora", "IniciaPorta", "FechaPorta", "FormataTX",
                             "AcionaGuilhotina", "ComandoTX"})
        EXPECT_NE(vendor::procurarExportada("MP2032.DLL", nome), nullptr) << nome;
    for (const char* nome : {"PrtPrinterCreatorW", "PrtPortOpenW", "PrtPortClose", "PrtDirectIO"})
        EXPECT_NE(vendor::procurarExportada("HprtPrinter.dll", nome), nullptr) << nome;
}

// ---------------------------------------------------------------------------
// HprtPrinter

TEST_F(Bibliotecas, HprtPassaOsBytesNosDoisSentidos) {
    HprtPrinter::TImpressoraHprt* imp = nullptr;
    EXPECT_EQ(HprtPrinter::PrtPrinterCreatorW(&imp, QString()), HprtPrinter::kParametroInvalido);
    ASSERT_EQ(HprtPrinter::PrtPrinterCreatorW(&imp, QStringLiteral("i7")), HprtPrinter::kSucesso);
    ASSERT_NE(imp, nullptr);
    char resposta[8] = {};
    int lidos = -1;
    EXPECT_EQ(HprtPrinter::PrtDirectIO(imp, "x", 1, nullptr, 0, nullptr), HprtPrinter::kPortaFechada);
    EXPECT_EQ(HprtPrinter::PrtPortOpenW(imp, QStringLiteral("DLL")), HprtPrinter::kErroAoAbrirPorta);
    ASSERT_EQ(HprtPrinter::PrtPortOpenW(imp, QStringLiteral("MEM:")), HprtPrinter::kSucesso);
    responder(imp->porta, {{H("10 04 01"), H("16")}});
    EXPECT_EQ(HprtPrinter::PrtDirectIO(imp, "\x10\x04\x01", 3, nullptr, 0, nullptr), HprtPrinter::kSucesso);
    EXPECT_EQ(HprtPrinter::PrtDirectIO(imp, nullptr, 0, resposta, sizeof resposta, &lidos), HprtPrinter::kSucesso);
    EXPECT_EQ(lidos, 1);
    EXPECT_EQ(resposta[0], '\x16');
    EXPECT_EQ(X(imp->porta.MemoriaEnviada()), X(H("10 04 01")));
    EXPECT_EQ(HprtPrinter::PrtDirectIO(imp, nullptr, 0, resposta, sizeof resposta, nullptr),
              HprtPrinter::kParametroInvalido);
    EXPECT_EQ(HprtPrinter::PrtPortClose(imp), HprtPrinter::kSucesso);
    EXPECT_EQ(HprtPrinter::PrtPortClose(imp), HprtPrinter::kSucesso);
    EXPECT_FALSE(imp->porta.Ativo());
    HprtPrinter::reiniciar();
    EXPECT_EQ(HprtPrinter::PrtPortClose(imp), HprtPrinter::kParametroInvalido);   // freed: not known any more
}

// ---------------------------------------------------------------------------
// The port hooks

namespace {

class Hooks : public Bibliotecas {
protected:
    void SetUp() override {
        Bibliotecas::SetUp();
        salvo_ = RegisteredHookClasses();
        RegisteredHookClasses().clear();
        RegistrarHooksDeBibliotecas();
        vendor::definirMapaDePortas({{QStringLiteral("USB"), QStringLiteral("MEM:")}});
    }
    void TearDown() override {
        RegisteredHookClasses() = salvo_;
        Bibliotecas::TearDown();
    }
    std::vector<TPdvPosPrinterHookClass> salvo_;
};

std::string mensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Excecao& e) {
        return S(e.mensagem());
    }
    return "sem erro";
}

}  // namespace

TEST_F(Hooks, RegistroElginAntesDeEpson) {
    RegistrarHooksDeBibliotecas();
    ASSERT_EQ(RegisteredHookClasses().size(), 2u);
    EXPECT_EQ(RegisteredHookClasses()[0].Brand(), QStringLiteral("ELGIN"));
    EXPECT_EQ(RegisteredHookClasses()[1].Brand(), QStringLiteral("EPSON"));
}

TEST_F(Hooks, PortaDllEscolheABibliotecaDisponivel) {
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setPorta(QStringLiteral("DLL"));
    pp.Ativar();
    ASSERT_NE(dynamic_cast<TElginUSBPrinter*>(pp.Hook()), nullptr);
    pp.Desativar();

    // Only InterfaceEpsonNF: the Epson hook.
    vendor::definirBibliotecaDisponivel(QStringLiteral("HprtPrinter.dll"), false);
    TPdvPosPrinter pp2;
    pp2.setPorta(QStringLiteral("DLL"));
    pp2.Ativar();
    EXPECT_NE(dynamic_cast<TEpsonUSBPrinter*>(pp2.Hook()), nullptr);
    pp2.Desativar();

    vendor::definirBibliotecaDisponivel(QStringLiteral("InterfaceEpsonNF.dll"), false);
    TPdvPosPrinter pp3;
    pp3.setPorta(QStringLiteral("DLL"));
    EXPECT_EQ(mensagemDe([&] { pp3.Ativar(); }), "Nenhuma biblioteca de modo USB encontrada");
}

TEST_F(Hooks, ElginLevaOsBytesAImpressoraUSB) {
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setPorta(QStringLiteral("DLL:ELGIN"));
    pp.Ativar();
    auto* hook = dynamic_cast<TElginUSBPrinter*>(pp.Hook());
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(pp.Modelo(), ppEscPosEpson);
    ASSERT_NE(hook->Printer(), nullptr);
    TPdvDevice& usb = hook->Printer()->porta;
    EXPECT_TRUE(usb.Ativo());
    EXPECT_EQ(usb.Porta(), QStringLiteral("MEM:"));   // "USB", as the hook names it, mapped

    pp.Imprimir(QStringLiteral("<n>x"));
    EXPECT_EQ(X(usb.MemoriaEnviada()), X(H("1B 32 1B 74 02 1B 21 08 78")));

    // The status is read through the library.
    responder(usb, {{H("10 04 01"), H("16")}, {H("10 04 02"), H("12")}, {H("10 04 04"), H("72")}});
    EXPECT_TRUE(pp.LerStatusImpressora().contem(stSemPapel));

    pp.Desativar();
    EXPECT_FALSE(usb.Ativo());
    EXPECT_FALSE(hook->Connected());
}

TEST_F(Hooks, ElginFechamentoRecusadoMantemConectado) {
    TElginUSBPrinter hook;
    hook.Init();
    hook.Open(QStringLiteral("DLL"));
    ASSERT_TRUE(hook.Connected());
    HprtPrinter::reiniciar();   // the library no longer knows the printer object
    EXPECT_EQ(mensagemDe([&] { hook.Close(); }), "Erro ao Fechar a porta USB da impressora ELGIN");
    EXPECT_TRUE(hook.Connected());
}

// Bytes the HprtPrinter library did not send (its port closed under it, the
// printer object it no longer knows) are a failure told to the caller, as the
// Epson library's: before, the answer was dropped and the receipt was taken
// as printed (only the closing was checked).
TEST_F(Hooks, ElginEnvioRecusadoPelaBiblioteca) {
    const struct {
        const char* caso;
        std::function<void(TElginUSBPrinter&)> perder;
    } casos[] = {
        {"porta fechada sob a biblioteca", [](TElginUSBPrinter& h) { h.Printer()->porta.Desativar(); }},
        {"objeto da impressora esquecido", [](TElginUSBPrinter&) { HprtPrinter::reiniciar(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TElginUSBPrinter hook;
        hook.Init();
        hook.Open(QStringLiteral("DLL"));
        ASSERT_TRUE(hook.Connected());
        hook.WriteData(H("1B 40"));   // sent while the library has its port
        c.perder(hook);
        EXPECT_EQ(mensagemDe([&] { hook.WriteData(H("1B 40")); }),
                  "Erro ao Enviar Dados para porta USB da impressora ELGIN");
        HprtPrinter::reiniciar();
    }
}

TEST_F(Hooks, BibliotecaRetiradaNaoCarrega) {
    vendor::definirBibliotecaDisponivel(QStringLiteral("HprtPrinter.dll"), false);
    vendor::definirBibliotecaDisponivel(QStringLiteral("InterfaceEpsonNF.dll"), false);
    EXPECT_FALSE(TElginUSBPrinter::CanInitilize());
    EXPECT_FALSE(TEpsonUSBPrinter::CanInitilize());
    TElginUSBPrinter elgin;
    EXPECT_EQ(mensagemDe([&] { elgin.Init(); }),
              "Erro ao carregar a função: PrtPrinterCreatorW na Biblioteca: HprtPrinter.dll");
    EXPECT_FALSE(elgin.Initialized());
    TEpsonUSBPrinter epson;
    EXPECT_EQ(mensagemDe([&] { epson.Init(); }),
              "Erro ao carregar a função: IniciaPorta na Biblioteca: InterfaceEpsonNF.dll");
    EXPECT_FALSE(epson.Initialized());
    EXPECT_EQ(mensagemDe([&] { epson.Open(QStringLiteral("USB")); }), "TEpsonUSBPrinter não foi inicializada");
    EXPECT_EQ(mensagemDe([&] { epson.WriteData("x"); }), "Não conectado a impressora EPSON");
}

// A hook whose library fails to start is not left attached: activating again
// fails again instead of "succeeding" with receipts that go nowhere.
TEST_F(Hooks, FalhaAoIniciarABibliotecaNaoDeixaOHookPreso) {
    vendor::definirBibliotecaDisponivel(QStringLiteral("HprtPrinter.dll"), false);
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setPorta(QStringLiteral("DLL:ELGIN"));
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        EXPECT_EQ(mensagemDe([&] { pp.Ativar(); }),
                  "Erro ao carregar a função: PrtPrinterCreatorW na Biblioteca: HprtPrinter.dll");
        EXPECT_FALSE(pp.Ativo());
        EXPECT_EQ(pp.Hook(), nullptr);
    }
    vendor::definirBibliotecaDisponivel(QStringLiteral("HprtPrinter.dll"), true);
    pp.Ativar();
    EXPECT_NE(pp.Hook(), nullptr);
    pp.Desativar();
}

TEST_F(Hooks, EpsonPassaOsComandosEPerguntaOStatusABiblioteca) {
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setPorta(QStringLiteral("DLL:EPSON"));
    pp.Ativar();
    ASSERT_NE(dynamic_cast<TEpsonUSBPrinter*>(pp.Hook()), nullptr);
    TPdvPosPrinter* lib = InterfaceEpsonNF::impressora();
    ASSERT_NE(lib, nullptr);
    TPdvDevice& usb = lib->Device();
    EXPECT_TRUE(usb.Ativo());

    // Sent once, as our driver made them: the library adds nothing.
    pp.Imprimir(QStringLiteral("<n>x"));
    EXPECT_EQ(X(usb.MemoriaEnviada()), X(H("1B 32 1B 74 02 1B 21 08 78")));

    // Status and identification come from the library's own queries.
    usb.MemoriaEnviada().clear();
    responder(usb, {{H("10 04 01"), H("16")},
                    {H("10 04 02"), H("16")},   // cover open
                    {H("10 04 04"), H("12")},
                    {H("1D 49 43"), QByteArray("_TM-T20\0", 8)}});
    const TPdvPosPrinterStatus st = pp.LerStatusImpressora();
    EXPECT_TRUE(st.contem(stTampaAberta));
    EXPECT_FALSE(st.contem(stGavetaAberta));
    EXPECT_FALSE(st.contem(stSemPapel));
    const QString info = pp.LerInfoImpressora();
    EXPECT_TRUE(info.contains(QStringLiteral("Fabricante=EPSON"))) << S(info);
    EXPECT_TRUE(info.contains(QStringLiteral("Modelo=TM-T20"))) << S(info);
    EXPECT_TRUE(info.contains(QStringLiteral("Guilhotina=1"))) << S(info);
    EXPECT_TRUE(info.contains(QStringLiteral("Cheque=0"))) << S(info);
    // The printer got the library's queries, never the driver's.
    EXPECT_FALSE(usb.MemoriaEnviada().contains(H("1D 49 42")));

    pp.Desativar();
    EXPECT_FALSE(usb.Ativo());
}

// The same printer reads the same through the Epson library's port as
// through a port of its own: the library's answers are turned back into the
// printer's status bytes, which the driver reads by one rule.
TEST_F(Hooks, EpsonPelaBibliotecaLeOMesmoStatusQuePelaPorta) {
    const struct {
        const char* caso;
        const char* dle1;
        const char* dle2;
        const char* dle4;
    } casos[] = {
        {"pronta", "16", "12", "12"},
        {"pouco papel", "16", "12", "1E"},
        {"sem papel", "16", "12", "72"},
        {"tampa aberta", "16", "16", "12"},
        {"em erro", "16", "52", "12"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QMap<QByteArray, QByteArray> respostas{
            {H("10 04 01"), H(c.dle1)}, {H("10 04 02"), H(c.dle2)}, {H("10 04 04"), H(c.dle4)}};
        ImpressoraMemoria direta;
        for (auto it = respostas.begin(); it != respostas.end(); ++it) direta.responder(it.key(), it.value());
        const TPdvPosPrinterStatus esperado = direta.pp.LerStatusImpressora();

        TPdvPosPrinter pp;
        pp.Dormir = [](int) {};
        pp.setPorta(QStringLiteral("DLL:EPSON"));
        pp.Ativar();
        responder(InterfaceEpsonNF::impressora()->Device(), respostas);
        EXPECT_EQ(pp.LerStatusImpressora().bits(), esperado.bits());
        pp.Desativar();
    }
}

TEST_F(Hooks, EpsonRespondeAsConsultasPelaBiblioteca) {
    auto hookAberto = [](std::unique_ptr<TEpsonUSBPrinter>& hook) {
        hook = std::make_unique<TEpsonUSBPrinter>();
        hook->Init();
        hook->Open(QStringLiteral("dll:epson"));
    };
    std::unique_ptr<TEpsonUSBPrinter> hook;
    hookAberto(hook);
    TPdvDevice& usb = InterfaceEpsonNF::impressora()->Device();
    auto consulta = [&](const QByteArray& q) {
        hook->WriteData(q);
        return X(hook->ReadData(1, 500));
    };

    // Statuses the library cannot give answer 00; the cheque query nothing;
    // none of them reaches the printer.
    EXPECT_EQ(consulta(H("10 04 03")), "00");
    EXPECT_EQ(consulta(H("10 04 08 01")), "00");
    EXPECT_EQ(consulta(H("1C 62")), "");
    EXPECT_EQ(consulta(H("1D 49 41 FF")), X("A"));
    EXPECT_EQ(consulta(H("1D 49 42")), X("_EPSON"));
    // The slip status with no answer from the library: a blank buffer.
    EXPECT_EQ(consulta(H("10 04 05")), "66");
    // No query pending: nothing.
    EXPECT_EQ(X(hook->ReadData(1, 500)), "");
    // Only the slip status query went out, from the library.
    EXPECT_EQ(X(usb.MemoriaEnviada()), X(H("10 04 05")));

    // The capability byte: 0A when "H6000" stands in the model name, else 02
    // (the model is read once for each Init).
    struct Caso {
        QByteArray resposta;
        const char* esperado;
    };
    const Caso casos[] = {
        {QByteArray("_TM-H6000IV\0", 12), "0A"},
        {QByteArray("_TM-T88V\0", 9), "02"},
        {QByteArray(), "02"},
    };
    for (const Caso& c : casos) {
        hookAberto(hook);
        responder(InterfaceEpsonNF::impressora()->Device(), {{H("1D 49 43"), c.resposta}});
        EXPECT_EQ(consulta(H("1D 49 32")), c.esperado) << c.resposta.constData();
    }

    // Port names starting DLL or USB reach the library as "USB"; others as
    // they are (and a port our layer does not know fails to open).
    for (const char* nome : {"DLL", "usb", "UsB002", "dll:qualquer"}) {
        TEpsonUSBPrinter h;
        h.Init();
        h.Open(QString::fromLatin1(nome));
        EXPECT_EQ(InterfaceEpsonNF::impressora()->Porta(), QStringLiteral("MEM:")) << nome;
        h.Close();
    }
    TEpsonUSBPrinter outro;
    outro.Init();
    EXPECT_EQ(mensagemDe([&] { outro.Open(QStringLiteral("COMX")); }), "Erro ao Abrir porta COMX da impressora EPSON");
    EXPECT_FALSE(outro.Connected());
}

TEST_F(Hooks, EpsonEnvioRecusadoPelaBiblioteca) {
    TEpsonUSBPrinter hook;
    hook.Init();
    hook.Open(QStringLiteral("DLL"));
    InterfaceEpsonNF::reiniciar();   // the library lost its port
    EXPECT_EQ(mensagemDe([&] { hook.WriteData(H("1B 40")); }), "Erro ao Enviar Dados para porta USB da impressora EPSON");
    // Queries are still answered without the printer.
    hook.WriteData(H("10 04 03"));
    EXPECT_EQ(X(hook.ReadData(1, 0)), "00");
}

// A text made literal in a library's tags prints its own characters: the
// bytes of the component given the same text as written, also centred.
TEST_F(Bibliotecas, TextoLiteralNaBibliotecaImprimeOsPropriosCaracteres) {
    const QStringList textos{QStringLiteral("</gui>"),     QStringLiteral("<g></g>x"), QStringLiteral("a<b>c</B>"),
                             QStringLiteral("<"),          QStringLiteral("<<>>"),     QStringLiteral("<sl>2</sl><sn>3</sn>"),
                             QStringLiteral("<l></l><c>"), QStringLiteral("</ce>fim")};
    for (const QString& t : textos) {
        const QString centrado = QString((48 - t.size()) / 2, QLatin1Char(' ')) + vendor::textoLiteral(t);
        ASSERT_EQ(InterfaceEpsonNF::IniciaPorta("MEM:"), 1);
        EXPECT_EQ(InterfaceEpsonNF::ImprimeTextoTag(toWindows1252(
                      QStringLiteral("<ce>") + vendor::textoLiteral(t, vendor::TLinguagemTags::Epson) +
                      QStringLiteral("</ce>\n") + vendor::textoLiteral(t, vendor::TLinguagemTags::Epson))),
                  1);
        EXPECT_EQ(X(enviado(InterfaceEpsonNF::impressora())),
                  X(peloComponente(ppEscPosEpson, centrado + QStringLiteral("\n") + vendor::textoLiteral(t))))
            << t.toStdString();
        InterfaceEpsonNF::reiniciar();

        DarumaFramework::definirPorta(QStringLiteral("MEM:"));
        EXPECT_EQ(DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(
                      toWindows1252(QStringLiteral("<ce>") + vendor::textoLiteral(t, vendor::TLinguagemTags::Daruma) +
                                    QStringLiteral("</ce><l></l>") +
                                    vendor::textoLiteral(t, vendor::TLinguagemTags::Daruma)),
                      0),
                  1);
        EXPECT_EQ(X(enviado(DarumaFramework::impressora())),
                  X(peloComponente(ppEscDaruma, centrado + QStringLiteral("\n") + vendor::textoLiteral(t))))
            << t.toStdString();
        DarumaFramework::reiniciar();
    }
}

} // namespace arquivo_VendorTest
