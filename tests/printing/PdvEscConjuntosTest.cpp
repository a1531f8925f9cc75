/*
 * Pins the exact bytes built by the command sets of the other printer families and how those sets
 * read a printer's answers. The table tests move one TPdvPosPrinter from model to model and
 * compare its Cmd fields and its list of unsupported tags with literal tables. The family tests
 * create an ImpressoraMemoria for one model, set options on imp.pp and call the builders through
 * imp.cmd(). Where status or identification is read, an answer is registered for its query with
 * responder before the reading call. Expected bytes are written as hex text.
 */
#include <gtest/gtest.h>

#include "devices/PdvEscBematech.h"
#include "devices/PdvEscCustomPos.h"
#include "devices/PdvEscDaruma.h"
#include "devices/PdvEscElgin.h"
#include "devices/PdvEscPosEpson.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdvEscConjuntosTest {

// The command sets of the other printer families, by their differences.

TEST(PdvEscConjuntos, ModeloCriaOConjuntoCerto) {
    const struct {
        TPdvPosPrinterModelo modelo;
        const char* nome;
    } casos[] = {{ppTexto, "Texto"},           {ppEscPosEpson, "EscPosEpson"}, {ppEscBematech, "EscBematech"},
                 {ppEscDaruma, "EscDaruma"},   {ppEscVox, "EscElgin"},         {ppEscDiebold, "EscDiebold"},
                 {ppEscEpsonP2, "EscEpsonP2"}, {ppCustomPos, "EscCustomPos"},  {ppEscPosStar, "EscPosStar"},
                 {ppEscZJiang, "EscZJiang"},   {ppEscGPrinter, "EscGPrinter"}, {ppEscDatecs, "EscDatecs"}};
    TPdvPosPrinter pp;
    for (const auto& c : casos) {
        pp.setModelo(c.modelo);
        EXPECT_EQ(pp.Modelo(), c.modelo);
        EXPECT_EQ(S(pp.PosPrinter()->ModeloStr), c.nome);
        EXPECT_EQ(pp.PosPrinter()->PosPrinter, &pp);
        // The condensed ratio is 1.0 for plain text, 0.8421 for Daruma and 0.75 for the other ten
        // models. A TPdvPosPrinterClass built by hand reports 0.75 and 2.0, so the 1.0 of ppTexto
        // does not come from the base constructor.
        const double condensada = c.modelo == ppTexto ? 1.0 : c.modelo == ppEscDaruma ? 0.8421 : 0.75;
        EXPECT_DOUBLE_EQ(pp.PosPrinter()->RazaoColunaFonte.Condensada, condensada) << c.nome;
        EXPECT_DOUBLE_EQ(pp.PosPrinter()->RazaoColunaFonte.Expandida, c.modelo == ppTexto ? 1.0 : 2.0) << c.nome;
    }
    // The casts check ancestry, since dynamic_cast gives null when the object is not of the asked
    // class or one derived from it. Elgin must stay a Bematech: operations it does not replace,
    // such as ComandoInicializa, come from there.
    pp.setModelo(ppEscVox);
    EXPECT_NE(dynamic_cast<TPdvEscBematech*>(pp.PosPrinter()), nullptr);
    pp.setModelo(ppEscGPrinter);
    EXPECT_NE(dynamic_cast<TPdvEscPosEpson*>(pp.PosPrinter()), nullptr);
}

// Every entry of the table of each set built on the base class.
TEST(PdvEscConjuntos, TabelasDosConjuntosDaClasseBase) {
    struct Linha {
        const char* nome;
        QByteArray TPdvPosComandos::*campo;
        const char *p2, *bematech, *daruma;
    };
    const Linha linhas[] = {
        {"Zera", &TPdvPosComandos::Zera, "1B 40 0F", "1B 40", "1B 40"},
        {"EspacoEntreLinhasPadrao", &TPdvPosComandos::EspacoEntreLinhasPadrao, "1B 32", "1B 32", "1B 32"},
        {"EspacoEntreLinhas", &TPdvPosComandos::EspacoEntreLinhas, "1B 30", "1B 33", "1B 33"},
        {"FonteNormal", &TPdvPosComandos::FonteNormal, "0F", "1B 21 00 1B 48 1B 35", "1B 21 00 12"},
        {"FonteA", &TPdvPosComandos::FonteA, "12", "1B 48", "14"},
        {"FonteB", &TPdvPosComandos::FonteB, "0F", "1B 0F", "1B 0F"},
        {"LigaNegrito", &TPdvPosComandos::LigaNegrito, "1B 47", "1B 45", "1B 45"},
        {"DesligaNegrito", &TPdvPosComandos::DesligaNegrito, "1B 48", "1B 46", "1B 46"},
        {"LigaExpandido", &TPdvPosComandos::LigaExpandido, "1B 57 31", "1B 57 01", "1B 57 01"},
        {"DesligaExpandido", &TPdvPosComandos::DesligaExpandido, "1B 57 30", "1B 57 00", "1B 57 00"},
        {"LigaAlturaDupla", &TPdvPosComandos::LigaAlturaDupla, "", "1B 64 01", "1B 77 01"},
        {"DesligaAlturaDupla", &TPdvPosComandos::DesligaAlturaDupla, "", "1B 64 00", "1B 77 00"},
        {"LigaSublinhado", &TPdvPosComandos::LigaSublinhado, "1B 2D 01", "1B 2D 01", "1B 2D 01"},
        {"DesligaSublinhado", &TPdvPosComandos::DesligaSublinhado, "1B 2D 00", "1B 2D 00", "1B 2D 00"},
        {"LigaItalico", &TPdvPosComandos::LigaItalico, "1B 34", "1B 34", "1B 34 01"},
        {"DesligaItalico", &TPdvPosComandos::DesligaItalico, "1B 35", "1B 35", "1B 34 00"},
        {"LigaCondensado", &TPdvPosComandos::LigaCondensado, "0F", "1B 0F", "1B 0F"},
        {"DesligaCondensado", &TPdvPosComandos::DesligaCondensado, "12", "1B 48", "12"},
        {"LigaInvertido", &TPdvPosComandos::LigaInvertido, "", "", ""},
        {"DesligaInvertido", &TPdvPosComandos::DesligaInvertido, "", "", ""},
        {"AlinhadoEsquerda", &TPdvPosComandos::AlinhadoEsquerda, "", "1B 61 00", "1B 6A 00"},
        {"AlinhadoCentro", &TPdvPosComandos::AlinhadoCentro, "", "1B 61 01", "1B 6A 01"},
        {"AlinhadoDireita", &TPdvPosComandos::AlinhadoDireita, "", "1B 61 02", "1B 6A 02"},
        {"CorteTotal", &TPdvPosComandos::CorteTotal, "", "1B 77", "1B 6D"},
        {"CorteParcial", &TPdvPosComandos::CorteParcial, "", "1B 6D", "1B 6D"},
        {"Beep", &TPdvPosComandos::Beep, "", "1B 28 41 04 00 01 02 01 00", "07"},
        {"PuloDeLinha", &TPdvPosComandos::PuloDeLinha, "0A", "0A", "0A"},
        {"PuloDePagina", &TPdvPosComandos::PuloDePagina, "0C", "0C", "0C"},
        {"LigaModoPagina", &TPdvPosComandos::LigaModoPagina, "", "", ""},
        {"DesligaModoPagina", &TPdvPosComandos::DesligaModoPagina, "", "", ""},
        {"ImprimePagina", &TPdvPosComandos::ImprimePagina, "", "", ""},
    };
    TPdvPosPrinter pp;
    // Each row switches the model four times, so a table is read right after another family's was
    // active, and anything left over from that one would surface as wrong bytes.
    for (const Linha& l : linhas) {
        pp.setModelo(ppEscEpsonP2);
        EXPECT_EQ(X(pp.PosPrinter()->Cmd.*l.campo), X(H(l.p2))) << "EpsonP2 " << l.nome;
        pp.setModelo(ppEscBematech);
        EXPECT_EQ(X(pp.PosPrinter()->Cmd.*l.campo), X(H(l.bematech))) << "Bematech " << l.nome;
        // Elgin is compared with the Bematech column: the two tables must be equal byte for byte.
        pp.setModelo(ppEscVox);
        EXPECT_EQ(X(pp.PosPrinter()->Cmd.*l.campo), X(H(l.bematech))) << "Elgin " << l.nome;
        pp.setModelo(ppEscDaruma);
        EXPECT_EQ(X(pp.PosPrinter()->Cmd.*l.campo), X(H(l.daruma))) << "Daruma " << l.nome;
    }
}

// The sets built on Epson's differ only where listed.
TEST(PdvEscConjuntos, TabelasDosDerivadosDaEpson) {
    TPdvPosPrinter pp;
    pp.setModelo(ppEscPosEpson);
    // A copy by value: pp moves on to other models below, and a reference into its set would not
    // keep Epson's bytes as the baseline.
    const TPdvPosComandos epson = pp.PosPrinter()->Cmd;
    const struct {
        TPdvPosPrinterModelo modelo;
        // Holds differences alone. A field missing here is expected to equal Epson's, so a change
        // to Epson's table is expected in these six sets too.
        QList<std::pair<QByteArray TPdvPosComandos::*, const char*>> mudancas;
    } casos[] = {
        {ppEscDiebold,
         {{&TPdvPosComandos::DesligaExpandido, "1B 21 00"},
          {&TPdvPosComandos::LigaItalico, "1B 34"},
          {&TPdvPosComandos::DesligaItalico, "1B 35"}}},
        {ppCustomPos,
         {{&TPdvPosComandos::CorteTotal, "1B 69"},
          {&TPdvPosComandos::CorteParcial, "1B 6D"},
          {&TPdvPosComandos::Beep, ""},
          {&TPdvPosComandos::ImprimePagina, ""},
          {&TPdvPosComandos::LigaModoPagina, ""},
          {&TPdvPosComandos::DesligaModoPagina, ""},
          {&TPdvPosComandos::LigaItalico, ""},
          {&TPdvPosComandos::DesligaItalico, ""},
          {&TPdvPosComandos::LigaCondensado, ""},
          {&TPdvPosComandos::DesligaCondensado, ""}}},
        {ppEscPosStar, {{&TPdvPosComandos::Beep, "1B 1D 07 01 02 05"}}},
        {ppEscZJiang,
         {{&TPdvPosComandos::CorteTotal, "1D 56 01"},
          {&TPdvPosComandos::Beep, "1B 42 01 03"},
          {&TPdvPosComandos::LigaModoPagina, ""},
          {&TPdvPosComandos::DesligaModoPagina, ""},
          {&TPdvPosComandos::ImprimePagina, ""}}},
        {ppEscGPrinter, {{&TPdvPosComandos::Beep, "1B 42 01 03"}}},
        {ppEscDatecs, {{&TPdvPosComandos::Beep, "07"}}},
    };
    // The position in this list is the number a failure prints after "campo", counted from 0:
    // campo 23 is Beep and campo 30 is ImprimePagina.
    const QList<QByteArray TPdvPosComandos::*> todos = {
        &TPdvPosComandos::Zera,           &TPdvPosComandos::EspacoEntreLinhas, &TPdvPosComandos::EspacoEntreLinhasPadrao,
        &TPdvPosComandos::LigaNegrito,    &TPdvPosComandos::DesligaNegrito,    &TPdvPosComandos::LigaExpandido,
        &TPdvPosComandos::DesligaExpandido, &TPdvPosComandos::LigaAlturaDupla, &TPdvPosComandos::DesligaAlturaDupla,
        &TPdvPosComandos::LigaSublinhado, &TPdvPosComandos::DesligaSublinhado, &TPdvPosComandos::LigaItalico,
        &TPdvPosComandos::DesligaItalico, &TPdvPosComandos::LigaCondensado,    &TPdvPosComandos::DesligaCondensado,
        &TPdvPosComandos::LigaInvertido,  &TPdvPosComandos::DesligaInvertido,  &TPdvPosComandos::FonteNormal,
        &TPdvPosComandos::FonteA,         &TPdvPosComandos::FonteB,            &TPdvPosComandos::AlinhadoEsquerda,
        &TPdvPosComandos::AlinhadoDireita, &TPdvPosComandos::AlinhadoCentro,   &TPdvPosComandos::Beep,
        &TPdvPosComandos::CorteTotal,     &TPdvPosComandos::CorteParcial,      &TPdvPosComandos::PuloDeLinha,
        &TPdvPosComandos::PuloDePagina,   &TPdvPosComandos::LigaModoPagina,    &TPdvPosComandos::DesligaModoPagina,
        &TPdvPosComandos::ImprimePagina};
    // Catches an entry lost while editing. It counts this list and not the struct, so a new field
    // needs an entry here and a new total.
    ASSERT_EQ(todos.size(), 31);
    for (const auto& c : casos) {
        pp.setModelo(c.modelo);
        const TPdvPosComandos& cmd = pp.PosPrinter()->Cmd;
        for (int i = 0; i < todos.size(); ++i) {
            // Epson's bytes are the default expectation, and a matching entry of mudancas replaces
            // them. For ppEscDatecs that leaves thirty fields equal to Epson's and Beep expected
            // as 07. Comparing all the listed fields is what catches a change outside mudancas.
            QByteArray esperado = epson.*todos[i];
            for (const auto& [campo, bytesNovos] : c.mudancas)
                if (campo == todos[i]) esperado = H(bytesNovos);
            EXPECT_EQ(X(cmd.*todos[i]), X(esperado)) << S(pp.PosPrinter()->ModeloStr) << " campo " << i;
        }
    }
}

TEST(PdvEscConjuntos, TagsQueCadaConjuntoNaoImprime) {
    const QStringList paginas = {"<mp>",          "</mp>",     "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>",
                                 "<mp_topo>",     "<mp_largura>", "<mp_altura>", "<mp_espaco>",  "</mp_configurar>"};
    const struct {
        TPdvPosPrinterModelo modelo;
        QStringList tags;
    } casos[] = {
        {ppTexto, {}},
        {ppEscEpsonP2,
         {"<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>", "<code128>", "<upca>", "<upce>",
          "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>", "<qrcode>", "<ad>", "<ae>", "<ce>", "<in>",
          "</in>", "</corte_parcial>", "</corte_total>", "<logo_imprimir>", "</abre_gaveta>", "<abre_gaveta>",
          "</beep>", "<mp>"}},
        {ppEscBematech, {"<msi>", "<code128c>", "<mp>"}},
        {ppEscVox, {"<msi>", "<code128c>", "<mp>"}},
        {ppEscDaruma, {"<code128c>", "<mp>"}},
        {ppEscDiebold, {"<msi>", "<code128c>"}},
        {ppCustomPos, QStringList{"<msi>", "</beep>"} + paginas},
        {ppEscZJiang, QStringList{"<msi>", "<i>", "</i>"} + paginas},
        {ppEscPosStar, {"<msi>", "<i>", "</i>"}},
        {ppEscGPrinter, {"<msi>", "<i>", "</i>"}},
        {ppEscDatecs, {"<msi>", "<i>", "</i>"}},
    };
    TPdvPosPrinter pp;
    for (const auto& c : casos) {
        pp.setModelo(c.modelo);
        // Both lists are sorted because their order is not part of the check, yet they are not
        // reduced to sets: a tag declared twice would make the joined texts differ. Sorting b
        // works on a copy and leaves the const table alone.
        QStringList a = pp.TagsNaoSuportadas(), b = c.tags;
        a.sort();
        b.sort();
        EXPECT_EQ(S(a.join(' ')), S(b.join(' '))) << S(pp.PosPrinter()->ModeloStr);
    }
}

// ---------------------------------------------------------------------------
// Bematech and Elgin

TEST(PdvEscBematech, Operacoes) {
    ImpressoraMemoria imp(ppEscBematech);
    TPdvPosPrinterClass& c = imp.cmd();
    imp.pp.ConfigQRCode.setErrorLevel(1);
    imp.pp.ConfigQRCode.setLarguraModulo(4);
    EXPECT_EQ(X(c.ComandoQrCode("abc")), X(H("1D 6B 51 01 08 00 01 03 00 61 62 63")));

    // The second drawer has its own code, 80 in place of 76. With the default times the last byte
    // is C8 (200), where Epson's set sends 32 hex (50) for TempoON; a configured 250 passes
    // through as FA.
    EXPECT_EQ(X(c.ComandoGaveta(2)), X(H("1B 80 C8")));
    EXPECT_EQ(X(c.ComandoGaveta(1)), X(H("1B 76 C8")));
    imp.pp.ConfigGaveta.TempoON = 250;
    EXPECT_EQ(X(c.ComandoGaveta(1)), X(H("1B 76 FA")));

    // These numbers belong to this family. Epson's set selects 437 with 00 and 860 with 03, so 03
    // means another page there, and UTF-8 has a number here that Epson's set lacks.
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc437)), X(H("1B 74 03")));
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc850)), X(H("1B 74 02")));
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc860)), X(H("1B 74 04")));
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pcUTF8)), X(H("1B 74 08")));
    // A page this set cannot select gives an empty command and no exception.
    EXPECT_TRUE(c.ComandoPaginaCodigo(pcNone).isEmpty());
    EXPECT_TRUE(c.ComandoPaginaCodigo(pc852).isEmpty());
    EXPECT_TRUE(c.ComandoPaginaCodigo(pc1252).isEmpty());

    imp.pp.PaginaDeCodigo = pc850;
    EXPECT_EQ(X(c.ComandoInicializa()), X(H("1D F9 20 00 1B 32 1B 74 02")));

    // Every CODE128 variant without a code-set selection.
    EXPECT_EQ(X(c.ComandoCodBarras("<code128c>", "1234")), X(H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04") + "1234"));
    // Width 02, height 32 hex and hidden text are the defaults; 43 is the type and 03 the data
    // length. Three digits pass although an EAN-13 has thirteen: the builder counts them and does
    // not validate.
    EXPECT_EQ(X(c.ComandoCodBarras("<ean13>", "123")), X(H("1D 77 02 1D 68 32 1D 48 00 1D 6B 43 03") + "123"));

    // Images always in column bands.
    EXPECT_EQ(X(c.ComandoImprimirImagemRasterStr(H("FF"), 8, 1)),
              X(H("1B 33 10 1B 2A 21 08 00") + H("80 00 00").repeated(8) + H("0A 1B 32")));
}

TEST(PdvEscBematech, Logotipo) {
    ImpressoraMemoria imp(ppEscBematech);
    TPdvPosPrinterClass& c = imp.cmd();
    TPdvConfigLogo& logo = imp.pp.ConfigLogo;
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1C 70 01 00")));   // "  " is no number: 1
    logo.KeyCode1 = '1';
    logo.KeyCode2 = '2';
    logo.FatorY = 2;
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1C 70 0C 02")));
    // A zero second code ends the number after one digit, so '7' is logo 7, while '1' and '2'
    // above made 12, hex 0C.
    logo.KeyCode2 = 0;
    logo.KeyCode1 = '7';
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1C 70 07 02")));

    // int('1') gives both pairs the same type, which the braced list needs for deduction. The
    // character '1' (49) is refused for erasing here, although Epson's legacy mode converts it to
    // 1.
    for (auto [kc1, kc2] : {std::pair{int('1'), 0}, std::pair{1, 32}}) {
        logo.KeyCode1 = static_cast<quint8>(kc1);
        logo.KeyCode2 = static_cast<quint8>(kc2);
        try {
            c.ComandoApagarLogo();
            // FAIL does not throw: it records the failure and returns from the test, so the catch
            // below cannot swallow it.
            FAIL() << "key codes " << kc1 << " " << kc2;
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(S(e.mensagem()), "Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
        }
    }
    logo.KeyCode1 = 1;
    logo.KeyCode2 = 0;
    // Erasing stores a blank logo of the smallest size over the old one: 1 x 1 x 8 gives eight
    // zero bytes of data.
    EXPECT_EQ(X(c.ComandoApagarLogo()), X(H("1C 71 01 01 00 01 00") + QByteArray(8, '\0')));
    EXPECT_EQ(X(c.ComandoGravarLogoRasterStr(H("80"), 1, 1)), X(H("1C 71 01 01 00 01 00 80") + QByteArray(7, '\0')));
}

TEST(PdvEscBematech, StatusEInformacoes) {
    // The first byte tells printing and offline, the second the sensors, and two bytes are enough
    // for a reading. At rest the second byte is 90, with bits 7 and 4 set, so these two work
    // inverted: 80 has bit 4 clear and means an open drawer, 10 has bit 7 clear and means an open
    // cover.
    const struct {
        QByteArray resposta;
        TPdvPosPrinterStatus esperado;
    } casos[] = {
        {H("00 90 00 00 00"), {}},
        {H("04 90"), {stImprimindo}},
        {H("10 90"), {stImprimindo}},
        {H("08 90"), {stOffLine}},
        {H("00 92"), {stPoucoPapel}},
        {H("00 94"), {stSemPapel}},
        {H("00 B0"), {stSemPapel}},
        {H("00 80"), {stGavetaAberta}},
        {H("00 D0"), {stErro}},
        {H("00 10"), {stTampaAberta}},
        {H("00"), {stErroLeitura}},   // short answer
        {QByteArray(), {stErroLeitura}},
    };
    for (const auto& c : casos) {
        ImpressoraMemoria imp(ppEscBematech);
        imp.responder(H("1D F8 31"), c.resposta);
        TPdvPosPrinterStatus st;
        imp.cmd().LerStatus(st);
        EXPECT_EQ(st.bits(), c.esperado.bits()) << X(c.resposta);
    }

    ImpressoraMemoria imp(ppEscBematech);
    imp.responder(H("1D F9 27 00"), "MP-4200 TH");
    imp.responder(H("1D F9 27 01"), "  4200123 ");
    imp.responder(H("1D F9 27 03"), "010");
    // The cutter is read from the third byte of the status answer: 04 gives Guilhotina=0 and 00
    // gives 1. An answer of two bytes has no such byte, and the line is then left out.
    imp.responder(H("1D F8 31"), H("00 90 04 00 00"));
    imp.pp.Ativar();
    EXPECT_EQ(S(imp.cmd().LerInfo()), "Modelo=MP-4200 TH\r\nSerial=  4200123 \r\nFirmware=010\r\nGuilhotina=0\r\n");
    imp.responder(H("1D F8 31"), H("00 90 00"));
    EXPECT_TRUE(imp.cmd().LerInfo().endsWith("Guilhotina=1\r\n"));
    imp.responder(H("1D F8 31"), H("00 90"));
    EXPECT_FALSE(imp.cmd().LerInfo().contains("Guilhotina"));
}

TEST(PdvEscElgin, Operacoes) {
    ImpressoraMemoria imp(ppEscVox);
    TPdvPosPrinterClass& c = imp.cmd();
    EXPECT_EQ(X(c.ComandoGaveta(1)), X(H("1B 76 6E C8")));
    EXPECT_EQ(X(c.ComandoGaveta(2)), X(H("1B 76 6E C8")));
    imp.pp.ConfigQRCode.setLarguraModulo(5);
    imp.pp.ConfigQRCode.setTipo(2);
    for (auto [nivel, letra] : {std::pair{0, "L"}, std::pair{1, "M"}, std::pair{2, "Q"}, std::pair{3, "H"}}) {
        imp.pp.ConfigQRCode.setErrorLevel(nivel);
        // The first sequence carries the module 5 and the type 2 set above. The data has no length
        // field here: it follows the level letter and "A,", and a zero byte closes it.
        EXPECT_EQ(X(c.ComandoQrCode("abc")), X(H("1D 6F 00 05 00 02 1D 6B 0B") + letra + "A,abc" + H("00")));
    }
    // Bematech's other operations stay.
    EXPECT_EQ(X(c.ComandoInicializa()), X(H("1D F9 20 00 1B 32 1B 74 02")));

    // One byte, 09 at rest. Bits 0 and 3 are set when all is well, so 08 (bit 0 clear) is offline
    // and 01 (bit 3 clear) an open cover. Added bits 1, 2 and 4 give no paper in 0B, an open
    // drawer in 0D and low paper in 19.
    const struct {
        QByteArray resposta;
        TPdvPosPrinterStatus esperado;
    } casos[] = {
        {H("09"), {}},
        {H("08"), {stOffLine}},
        {H("0B"), {stSemPapel}},
        {H("0D"), {stGavetaAberta}},
        {H("01"), {stTampaAberta}},
        {H("19"), {stPoucoPapel}},
        {QByteArray(), {stErroLeitura}},
    };
    for (const auto& caso : casos) {
        ImpressoraMemoria e(ppEscVox);
        e.responder(H("05"), caso.resposta);
        TPdvPosPrinterStatus st;
        e.cmd().LerStatus(st);
        EXPECT_EQ(st.bits(), caso.esperado.bits()) << X(caso.resposta);
    }
}

// ---------------------------------------------------------------------------
// Daruma

TEST(PdvEscDaruma, CodigoDeBarras) {
    // The last three numbers are what must reach the printer. Width is held between 2 and 5 and
    // height between 50 and 200: 1 becomes 2, 9 becomes 5, 30 becomes 50 and 250 becomes 200,
    // while 3 and 80 pass unchanged. A configured 0 ends at the lower limits, and the four CODE128
    // tags share type 5.
    const struct {
        const char* tag;
        int largura, altura;
        bool mostrar;
        int tipo, w, h;
    } casos[] = {
        {"<ean13>", 1, 30, false, 1, 2, 50},  {"<ean8>", 0, 0, true, 2, 2, 50},    {"<std>", 9, 250, false, 3, 5, 200},
        {"<inter>", 3, 80, false, 4, 3, 80}, {"<code128>", 0, 0, false, 5, 2, 50}, {"<code128a>", 0, 0, false, 5, 2, 50},
        {"<code128b>", 0, 0, false, 5, 2, 50}, {"<code128c>", 0, 0, false, 5, 2, 50}, {"<code39>", 0, 0, false, 6, 2, 50},
        {"<code93>", 0, 0, false, 7, 2, 50}, {"<upca>", 0, 0, false, 8, 2, 50},   {"<codabar>", 0, 0, false, 9, 2, 50},
        {"<msi>", 0, 0, false, 10, 2, 50},   {"<code11>", 0, 0, false, 11, 2, 50},
    };
    for (const auto& c : casos) {
        ImpressoraMemoria imp(ppEscDaruma);
        imp.pp.ConfigBarras.LarguraLinha = c.largura;
        imp.pp.ConfigBarras.Altura = c.altura;
        imp.pp.ConfigBarras.MostrarCodigo = c.mostrar;
        EXPECT_EQ(X(imp.cmd().ComandoCodBarras(c.tag, "123")),
                  X(bytes({0x1B, 0x62, c.tipo, c.w, c.h, c.mostrar ? 1 : 0}) + "123" + H("00")))
            << c.tag;
    }
    ImpressoraMemoria imp(ppEscDaruma);
    // UPC-E has no type number in this set, so the digits go out as plain text, without the
    // sequence or its closing zero.
    EXPECT_EQ(imp.cmd().ComandoCodBarras("<upce>", "123"), QByteArray("123"));
}

TEST(PdvEscDaruma, QrCode) {
    ImpressoraMemoria imp(ppEscDaruma);
    TPdvConfigQRCode& qr = imp.pp.ConfigQRCode;
    qr.setLarguraModulo(1);
    qr.setErrorLevel(0);
    // The length covers the module and level bytes too: 2 + 3 is 05 00. Module 1 is raised to 3,
    // and level 0 is sent as 00 instead of a letter.
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")), X(H("1B 81 05 00 03 00 61 62 63")));
    qr.setLarguraModulo(9);
    qr.setErrorLevel(2);
    // The setter accepts 9, and this set lowers it to 7 while building the command. Level 2
    // travels as 51, the letter Q.
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")), X(H("1B 81 05 00 07 51 61 62 63")));
    qr.setLarguraModulo(5);
    qr.setErrorLevel(3);
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")), X(H("1B 81 05 00 05 48 61 62 63")));

    // A long code raises the module to 4 for later codes and asks level M.
    qr.setLarguraModulo(2);
    qr.setErrorLevel(0);
    const QByteArray longo(300, 'z');
    // 300 + 2 is 302, sent as 2E 01, low byte first. This command still has the old module, 2
    // raised to 3; the 4 applies from the next one on.
    EXPECT_EQ(X(imp.cmd().ComandoQrCode(longo)), X(H("1B 81 2E 01 03 4D") + longo));
    // Building a command changes the printer's own configuration here, so the order of these calls
    // matters. The caller's level 0 is kept: the short code below sends 00 again.
    EXPECT_EQ(qr.LarguraModulo(), 4);
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")), X(H("1B 81 05 00 04 00 61 62 63")));
}

TEST(PdvEscDaruma, ComandosSimples) {
    ImpressoraMemoria imp(ppEscDaruma);
    TPdvPosPrinterClass& c = imp.cmd();
    EXPECT_EQ(X(c.ComandoLogo()), X(H("16 08 16 09")));
    EXPECT_EQ(X(c.ComandoGaveta(1)), X(H("1B 70")));
    EXPECT_EQ(X(c.ComandoGaveta(2)), X(H("1B 70")));
    // Images and logo storage come back empty without an exception, where the CustomPos set throws
    // for storing and erasing.
    EXPECT_TRUE(c.ComandoImprimirImagemRasterStr(H("FF"), 8, 1).isEmpty());
    EXPECT_TRUE(c.ComandoGravarLogoRasterStr(H("FF"), 8, 1).isEmpty());
    EXPECT_TRUE(c.ComandoApagarLogo().isEmpty());
    EXPECT_TRUE(c.ComandoPaginaCodigo(pc850).isEmpty());
    EXPECT_EQ(MontarConfiguracaoDaruma('1').size(), 42);
    EXPECT_EQ(X(MontarConfiguracaoDaruma('0')), X(H("1B C6") + QByteArray(30, 'X') + "0" + QByteArray(9, 'X')));
    // Until configured, every initialisation carries the configuration command.
    EXPECT_EQ(X(c.ComandoInicializa()), X(MontarConfiguracaoDaruma('1') + H("1B 32")));
}

// An answer of the "1B E5" query: `doze` is its 12th byte once the first byte is dropped.
QByteArray respostaDarumaE5(char guilhotina, char doze, char codPage) {
    // The leading byte makes an index in r equal to the position in the value counted from 1: r[9]
    // is its ninth character and r[40] its fortieth. The 0D added at the end only closes the
    // answer.
    QByteArray r(45, '0');
    r[0] = ':';   // the first byte is not part of the value
    r[9] = guilhotina;
    r[12] = doze;
    r[40] = codPage;
    return r + H("0D");
}

TEST(PdvEscDaruma, InformacoesEConfiguracao) {
    ImpressoraMemoria imp(ppEscDaruma);
    imp.responder(H("1B C7"), ":02.50.00" + H("0D"));
    imp.responder(H("1B C3"), ":2100" + H("0D"));
    imp.responder(H("1B E5"), respostaDarumaE5('1', '2', '5'));
    imp.pp.Ativar();   // the in-memory port is neither serial, TCP nor a library
    // The static_cast is unchecked, and valid because imp was created with ppEscDaruma. On such a
    // port, opening must neither mark the printer as configured nor write to it.
    EXPECT_FALSE(static_cast<TPdvEscDaruma&>(imp.cmd()).FConfigurado);
    EXPECT_TRUE(imp.escritas.isEmpty());
    EXPECT_EQ(S(imp.cmd().LerInfo()),
              "Fabricante=Daruma\r\nFirmware=02.50.00\r\nModelo=2100\r\nGuilhotina=1\r\nColunas=34\r\nCodPage=5\r\n");
    // The twelfth character selects the width: '1' gives 52 columns, '2' gives 34, and '9' is
    // reported as 48.
    imp.responder(H("1B E5"), respostaDarumaE5('0', '1', '2'));
    EXPECT_TRUE(imp.cmd().LerInfo().contains("Colunas=52\r\n"));
    imp.responder(H("1B E5"), respostaDarumaE5('0', '9', '2'));
    EXPECT_TRUE(imp.cmd().LerInfo().contains("Colunas=48\r\n"));
}

TEST(PdvEscDaruma, Status) {
    // Two one-byte queries give the same value different meanings: 90 is an open cover in the
    // first answer and an open drawer in the second, and 18 is an error, then offline. Both rest
    // at 10, so a clear bit 4 is itself a signal, offline in the first and open cover in the
    // second. If either answer is missing, the result is a read error.
    const struct {
        QByteArray r05, r1d05;
        TPdvPosPrinterStatus esperado;
    } casos[] = {
        {H("10"), H("10"), {}},
        {H("11"), H("10"), {stImprimindo}},
        {H("18"), H("10"), {stErro}},
        {H("00"), H("10"), {stOffLine}},
        {H("30"), H("10"), {stSemPapel}},
        {H("90"), H("10"), {stTampaAberta}},
        {H("10"), H("11"), {stPoucoPapel}},
        {H("10"), H("12"), {stSemPapel}},
        {H("10"), H("18"), {stOffLine}},
        {H("10"), H("00"), {stTampaAberta}},
        {H("10"), H("50"), {stErro}},
        {H("10"), H("90"), {stGavetaAberta}},
        {H("10"), QByteArray(), {stErroLeitura}},
        {QByteArray(), H("10"), {stErroLeitura}},
    };
    for (const auto& c : casos) {
        ImpressoraMemoria imp(ppEscDaruma);
        imp.responder(H("05"), c.r05);
        imp.responder(H("1D 05"), c.r1d05);
        TPdvPosPrinterStatus st;
        imp.cmd().LerStatus(st);
        EXPECT_EQ(st.bits(), c.esperado.bits()) << X(c.r05) << " / " << X(c.r1d05);
    }
}

// ---------------------------------------------------------------------------
// Diebold, CustomPos, Star, ZJiang, GPrinter, Datecs

TEST(PdvEscDiebold, Operacoes) {
    ImpressoraMemoria imp(ppEscDiebold);
    TPdvPosPrinterClass& c = imp.cmd();
    imp.pp.ConfigQRCode.setLarguraModulo(6);
    imp.pp.ConfigQRCode.setErrorLevel(2);
    // Epson's QR sequences with 1B in place of 1D. Module 6 is sent as a number, level 2 as the
    // digit character 32, and 06 00 counts three fixed bytes plus abc.
    const QByteArray resto = H("1B 28 6B 03 00 31 43 06 1B 28 6B 03 00 31 45 32 1B 28 6B 06 00 31 50 30 61 62 63 "
                               "1B 28 6B 03 00 31 51 30");
    EXPECT_EQ(X(c.ComandoQrCode("abc")), X(H("1B 28 6B 03 00 31 42 30") + resto));
    // Decoding the tag changes the printer's active alignment, and ComandoQrCode follows it:
    // centring turns the last byte of the first sequence from 30 to 31.
    imp.pp.DecodificarTags("</ce>");
    EXPECT_EQ(X(c.ComandoQrCode("abc")), X(H("1B 28 6B 03 00 31 42 31") + resto));

    EXPECT_EQ(X(c.ComandoCodBarras("<code128a>", "AB")), X(H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 02") + "AB"));
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1D 30 39 00")));   // "  " is no number: 0
    imp.pp.ConfigLogo.KeyCode1 = '0';
    imp.pp.ConfigLogo.KeyCode2 = '7';
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1D 30 39 07")));
    imp.pp.ConfigLogo.KeyCode1 = '4';
    // '4' and '7' would make 47; the number is held at 9.
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1D 30 39 09")));
    EXPECT_EQ(S(c.LerInfo()), "Fabricante=Diebold\r\n");
    // Italic uses its own table entry after ESC !.
    imp.pp.DecodificarTags("<i>");
    EXPECT_EQ(X(c.ComandoFonte(ftNegrito, true)), X(H("1B 21 08 1B 34")));
}

TEST(PdvEscCustomPos, Operacoes) {
    ImpressoraMemoria imp(ppCustomPos);
    TPdvPosPrinterClass& c = imp.cmd();
    imp.pp.DecodificarTags("<n>");
    // Bold is active from the tag (08) and italic is requested (40). This set has an italic bit in
    // ESC !, so the sum is 48.
    EXPECT_EQ(X(c.ComandoFonte(ftItalico, true)), X(H("1B 21 48")));
    imp.pp.DecodificarTags("<in>");
    // 28 is bold 08 plus expanded 20. Italic is absent because ComandoFonte builds bytes without
    // changing the active styles. Reverse print has no bit in ESC ! and is restated after it.
    EXPECT_EQ(X(c.ComandoFonte(ftExpandido, true)), X(H("1B 21 28 1D 42 01")));
    EXPECT_EQ(X(c.ComandoFonte(ftFonteB, true)), X(H("1B 4D 01")));

    imp.pp.ConfigQRCode.setTipo(2);
    imp.pp.ConfigQRCode.setLarguraModulo(1);
    imp.pp.ConfigQRCode.setErrorLevel(3);
    // The values have their own scale: type 2 is sent as 00 and type 1, below, as 01; module 1 is
    // raised to 2, and level 3 goes as 03, not as a digit character.
    EXPECT_EQ(X(c.ComandoQrCode("abc")),
              X(H("1D 28 6B 03 00 31 41 00 1D 28 6B 03 00 31 42 02 1D 28 6B 03 00 31 45 03 "
                  "1D 28 6B 06 00 31 50 31 61 62 63 1D 28 6B 03 00 31 51 31")));
    imp.pp.ConfigQRCode.setTipo(1);
    imp.pp.ConfigQRCode.setLarguraModulo(7);
    EXPECT_EQ(X(c.ComandoQrCode("a").left(16)), X(H("1D 28 6B 03 00 31 41 01 1D 28 6B 03 00 31 42 07")));

    EXPECT_TRUE(c.ComandoConfiguraModoPagina().isEmpty());
    EXPECT_EQ(X(c.ComandoImprimirImagemRasterStr(H("FF"), 8, 1)),
              X(H("1B 33 10 1B 2A 21 08 00") + H("80 00 00").repeated(8) + H("0A 1B 32")));

    // Returns the exception text, or a marker when nothing was thrown, so a missing exception
    // fails as an unequal string. An exception of another type passes through to the test.
    auto mensagem = [](auto f) {
        try {
            f();
        } catch (const EPosPrinterException& e) {
            return S(e.mensagem());
        }
        return std::string("sem exceção");
    };
    EXPECT_EQ(mensagem([&] { c.ComandoLogo(); }), "Custom apenas aceitas KeyCode1=1, KeyCode2=0");
    EXPECT_EQ(mensagem([&] { c.ComandoGravarLogoRasterStr(H("FF"), 8, 1); }),
              "Comando GravarLogoRasterStr ainda não suportado na CustomPos");
    EXPECT_EQ(mensagem([&] { c.ComandoApagarLogo(); }), "Comando ApagarLogo ainda não suportado na CustomPos");
    imp.pp.ConfigLogo.KeyCode1 = '1';
    imp.pp.ConfigLogo.KeyCode2 = 0;
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1C 70 01 00")));
}

TEST(PdvEscCustomPos, Informacoes) {
    // The one-byte model answer may not settle the name. FF is resolved by the second byte of the
    // 1D 49 FF answer, 29 or 4F, and the characters "_" and "e" by the 1D 49 05 answer. Unresolved
    // models stay raw: "e" with 01 remains "e", and the unprintable 07 is written as [7].
    const struct {
        QByteArray modelo, extra1, extra2;
        const char* nome;
    } casos[] = {
        {H("8E"), H("02 0A"), {}, "K3"},       {H("FF"), H("02 29"), {}, "Q3X"},
        {H("FF"), H("02 4F"), {}, "Q3X ETH"}, {"_", {}, H("BC"), "KUBE II"},
        {"e", {}, H("A6"), "KUBE II ETH"},     {H("07"), {}, {}, "[7]"},
        {"e", {}, H("01"), "e"},
    };
    for (const auto& c : casos) {
        ImpressoraMemoria imp(ppCustomPos);
        imp.responder(H("1D 49 03"), "1.23");
        imp.responder(H("1D 49 01"), c.modelo);
        imp.responder(H("1D 49 FF"), c.extra1);
        imp.responder(H("1D 49 05"), c.extra2);
        imp.responder(H("1D 49 02"), H("02"));
        imp.pp.Ativar();
        EXPECT_EQ(S(imp.cmd().LerInfo()), "Fabricante=CUSTOM\r\nFirmware=1.23\r\nModelo=" + std::string(c.nome) +
                                              "\r\nGuilhotina=1\r\n");
    }
}

TEST(PdvEscPosStar, ImagemEmColunasSemPuloEntreFaixas) {
    ImpressoraMemoria imp(ppEscPosStar);
    EXPECT_EQ(X(imp.cmd().ComandoImprimirImagemRasterStr(H("FF"), 8, 1)),
              X(H("1B 33 10 1B 2A 21 08 00") + H("80 00 00").repeated(8) + H("1B 32")));
    imp.pp.ConfigQRCode.setErrorLevel(1);
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("a").left(9)), X(H("1D 28 6B 04 00 31 41 32 00")));
    EXPECT_EQ(X(imp.cmd().ComandoPaginaCodigo(pc860)), X(H("1B 74 03")));
}

TEST(PdvEscZJiang, QrCodeEKeyCodes) {
    ImpressoraMemoria imp(ppEscZJiang);
    // String literals decay to pointers inside the tuples, which gives all four the same type. The
    // level goes as a letter, L, M, Q or H, and the module is capped at 8: 16 becomes 08, while 1
    // and 3 pass.
    for (auto [nivel, largura, esperado] :
         {std::tuple{0, 3, "1B 5A 00 4C 03 03 00 61 62 63"}, std::tuple{1, 8, "1B 5A 00 4D 08 03 00 61 62 63"},
          std::tuple{2, 16, "1B 5A 00 51 08 03 00 61 62 63"}, std::tuple{3, 1, "1B 5A 00 48 01 03 00 61 62 63"}}) {
        imp.pp.ConfigQRCode.setErrorLevel(nivel);
        imp.pp.ConfigQRCode.setLarguraModulo(largura);
        EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")), X(H(esperado)));
    }
    try {
        imp.cmd().ComandoLogo();
        FAIL() << "key codes padrão";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0");
    }
}

TEST(PdvEscDatecs, QrCodeInformacoesEKeyCodes) {
    ImpressoraMemoria imp(ppEscDatecs);
    imp.pp.ConfigQRCode.setLarguraModulo(16);
    imp.pp.ConfigQRCode.setErrorLevel(3);
    // The module is capped at 14 (0E), below the 16 the setter allows, and the level is sent plus
    // one: 3 as 04 and, below, 0 as 01.
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")), X(H("1D 53 00 1D 51 06 0E 04 03 00 61 62 63")));
    imp.pp.ConfigQRCode.setLarguraModulo(3);
    imp.pp.ConfigQRCode.setErrorLevel(0);
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")), X(H("1D 53 00 1D 51 06 03 01 03 00 61 62 63")));
    try {
        imp.cmd().ComandoApagarLogo();
        FAIL() << "key codes padrão";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "EscDatecs apenas aceitas KeyCode1=1, KeyCode2=0");
    }

    // One answer supplies both model and firmware. No cutter answer is prepared, and the cutter is
    // then reported as 0.
    imp.responder(H("1B 5A"), "DPP-250 PRINTER       V1.20");
    imp.responder(H("1B 4E"), " 123456 ");
    imp.pp.Ativar();
    EXPECT_EQ(S(imp.cmd().LerInfo()),
              "Fabricante=Datecs\r\nFirmware=V1.\r\nModelo=DPP-250 PRINTER\r\nSerial=123456\r\nGuilhotina=0\r\n");
}

TEST(PdvEscGPrinter, SoOBeepMuda) {
    ImpressoraMemoria imp(ppEscGPrinter);
    EXPECT_EQ(X(imp.cmd().Cmd.Beep), X(H("1B 42 01 03")));
    EXPECT_EQ(X(imp.cmd().ComandoGaveta(1)), X(H("1B 70 00 32 C8")));
    EXPECT_EQ(X(imp.cmd().ComandoLogo()), X(H("1D 28 4C 06 00 30 45 20 20 01 01")));
}

} // namespace arquivo_PdvEscConjuntosTest
