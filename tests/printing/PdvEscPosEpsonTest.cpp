/*
 * Fixes the bytes and the answer parsing of the Epson ESC/POS set and of the plain-text base class
 * beneath it. The builder tests create an ImpressoraMemoria, whose default model is Epson's,
 * change options on imp.pp and compare what imp.cmd() returns, without opening the port. The
 * reading tests near the end register answers per query with responder, then call LerStatus,
 * LerInfo or LeituraCheque, and some look in escritas for the queries sent. Image tests cover both
 * the step from a picture to raster bytes and the step from raster to printer commands.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "devices/PdvEscPosEpson.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdvEscPosEpsonTest {

// ---------------------------------------------------------------------------
// The plain-text base set

TEST(PdvPosPrinterClass, TabelaVaziaSoComPulosDeLinhaEPagina) {
    TPdvPosComandos c;
    EXPECT_EQ(X(c.PuloDeLinha), X(H("0A")));
    EXPECT_EQ(X(c.PuloDePagina), X(H("0C")));
    // Fields are filled first so that Clear has something to remove; the line feed must still be
    // there afterwards.
    c.Zera = H("1B 40");
    c.Beep = H("07");
    c.Clear();
    EXPECT_TRUE(c.Zera.isEmpty());
    EXPECT_TRUE(c.Beep.isEmpty());
    EXPECT_EQ(X(c.PuloDeLinha), X(H("0A")));
}

TEST(PdvPosPrinterClass, RegrasDaClasseBase) {
    TPdvPosPrinter pp;
    TPdvPosPrinterClass base(&pp);
    EXPECT_EQ(S(base.ModeloStr), "Texto");
    EXPECT_DOUBLE_EQ(base.RazaoColunaFonte.Condensada, 0.75);
    EXPECT_DOUBLE_EQ(base.RazaoColunaFonte.Expandida, 2.0);
    EXPECT_TRUE(base.TagsNaoSuportadas.isEmpty());
    // A blank precedes each feed, so two lines are 20 0A 20 0A. Zero and negative counts give
    // nothing.
    EXPECT_EQ(X(base.ComandoPuloLinhas(2)), X(H("20 0A 20 0A")));
    EXPECT_TRUE(base.ComandoPuloLinhas(0).isEmpty());
    EXPECT_TRUE(base.ComandoPuloLinhas(-3).isEmpty());
    EXPECT_EQ(base.ComandoCodBarras("<ean13>", "123"), QByteArray("123"));
    EXPECT_EQ(base.ComandoQrCode("abc"), QByteArray("abc"));
    EXPECT_TRUE(base.ComandoInicializa().isEmpty());
    EXPECT_TRUE(base.ComandoGaveta(1).isEmpty());
    EXPECT_TRUE(base.ComandoFonte(ftNormal, true).isEmpty());
    // Spacing with an empty prefix gives nothing; 0 asks the default sequence.
    base.Cmd.EspacoEntreLinhasPadrao = H("1B 32");
    // With no prefix the value must not go out alone: a bare 1E would reach the printer as data.
    EXPECT_TRUE(base.ComandoEspacoEntreLinhas(30).isEmpty());
    EXPECT_EQ(X(base.ComandoEspacoEntreLinhas(0)), X(H("1B 32")));
    base.Cmd.EspacoEntreLinhas = H("1B 33");
    EXPECT_EQ(X(base.ComandoEspacoEntreLinhas(30)), X(H("1B 33 1E")));
    // Font B is switched with FonteA/FonteB; the others with Liga/Desliga.
    base.Cmd.FonteA = H("AA");
    base.Cmd.FonteB = H("BB");
    EXPECT_EQ(X(base.ComandoFonte(ftFonteB, true)), X(H("BB")));
    EXPECT_EQ(X(base.ComandoFonte(ftFonteB, false)), X(H("AA")));
}

// ---------------------------------------------------------------------------
// The Epson command table

TEST(PdvEscPosEpson, TabelaDeComandos) {
    ImpressoraMemoria imp;
    const TPdvPosComandos& c = imp.cmd().Cmd;
    struct Caso {
        const char* nome;
        const QByteArray& valor;
        const char* esperado;
    };
    // DesligaExpandido and DesligaAlturaDupla are the same 1D 21 00, so sending either clears
    // width and height together. ComandoFonte avoids this by building ESC ! from the active
    // styles.
    const Caso casos[] = {
        {"Zera", c.Zera, "1B 40"},
        {"PuloDeLinha", c.PuloDeLinha, "0A"},
        {"PuloDePagina", c.PuloDePagina, "0C"},
        {"EspacoEntreLinhasPadrao", c.EspacoEntreLinhasPadrao, "1B 32"},
        {"EspacoEntreLinhas", c.EspacoEntreLinhas, "1B 33"},
        {"FonteNormal", c.FonteNormal, "1B 21 00"},
        {"FonteA", c.FonteA, "1B 4D 00"},
        {"FonteB", c.FonteB, "1B 4D 01"},
        {"LigaNegrito", c.LigaNegrito, "1B 45 01"},
        {"DesligaNegrito", c.DesligaNegrito, "1B 45 00"},
        {"LigaExpandido", c.LigaExpandido, "1D 21 10"},
        {"DesligaExpandido", c.DesligaExpandido, "1D 21 00"},
        {"LigaAlturaDupla", c.LigaAlturaDupla, "1D 21 01"},
        {"DesligaAlturaDupla", c.DesligaAlturaDupla, "1D 21 00"},
        {"LigaSublinhado", c.LigaSublinhado, "1B 2D 01"},
        {"DesligaSublinhado", c.DesligaSublinhado, "1B 2D 00"},
        {"LigaInvertido", c.LigaInvertido, "1D 42 01"},
        {"DesligaInvertido", c.DesligaInvertido, "1D 42 00"},
        {"LigaCondensado", c.LigaCondensado, "0F"},
        {"DesligaCondensado", c.DesligaCondensado, "12"},
        {"LigaItalico", c.LigaItalico, ""},
        {"DesligaItalico", c.DesligaItalico, ""},
        {"AlinhadoEsquerda", c.AlinhadoEsquerda, "1B 61 00"},
        {"AlinhadoCentro", c.AlinhadoCentro, "1B 61 01"},
        {"AlinhadoDireita", c.AlinhadoDireita, "1B 61 02"},
        {"CorteTotal", c.CorteTotal, "1D 56 00"},
        {"CorteParcial", c.CorteParcial, "1D 56 01"},
        {"Beep", c.Beep, "1B 28 41 05 00 61 64 01 32 32"},
        {"LigaModoPagina", c.LigaModoPagina, "1B 4C"},
        {"DesligaModoPagina", c.DesligaModoPagina, "1B 53"},
        {"ImprimePagina", c.ImprimePagina, "1B 0C"},
    };
    for (const Caso& caso : casos) EXPECT_EQ(X(caso.valor), X(H(caso.esperado))) << caso.nome;
    EXPECT_EQ(S(imp.cmd().ModeloStr), "EscPosEpson");
    EXPECT_EQ(imp.cmd().TagsNaoSuportadas, QStringList({"<msi>", "<i>", "</i>"}));
}

// ---------------------------------------------------------------------------
// Bar codes

struct CasoBarras {
    const char* tag;
    QByteArray codigo;
    int largura, altura;
    bool mostrar;
    QByteArray esperado;
};

TEST(PdvEscPosEpson, CodigosDeBarras) {
    // Width is held to 1 to 4 and height to 1 to 255: 7 and 300 become 04 and FF, -5 and -9 both
    // become 01, and 0 asks for the defaults 2 and 50. For code128c the digits are paired after a
    // leading zero evens them: 12345 is taken as 01 23 45 and sent as 01 17 2D, and the length 05
    // includes 7B 43. Other characters are dropped first, so 1a2-3b4 is 12 34, sent as 0C 22.
    const CasoBarras casos[] = {
        {"<ean13>", "7891234567895", 0, 0, true, H("1D 77 02 1D 68 32 1D 48 02 1D 6B 43 0D") + "7891234567895"},
        {"<ean13>", "123", 7, 300, false, H("1D 77 04 1D 68 FF 1D 48 00 1D 6B 43 03") + "123"},
        {"<ean13>", "123", 1, 1, false, H("1D 77 01 1D 68 01 1D 48 00 1D 6B 43 03") + "123"},
        {"<ean13>", "123", -5, -9, false, H("1D 77 01 1D 68 01 1D 48 00 1D 6B 43 03") + "123"},
        {"<upca>", "12345678901", 3, 80, false, H("1D 77 03 1D 68 50 1D 48 00 1D 6B 41 0B") + "12345678901"},
        {"<upce>", "123456", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 42 06") + "123456"},
        {"<ean8>", "1234567", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 44 07") + "1234567"},
        {"<code39>", "AB-1", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 45 04") + "AB-1"},
        {"<inter>", "0123", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 46 04") + "0123"},
        {"<codabar>", "A12B", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 47 04") + "A12B"},
        {"<code93>", "XY", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 48 02") + "XY"},
        {"<code128>", "ABC", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 7B 42") + "ABC"},
        {"<code128b>", "ABC", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 7B 42") + "ABC"},
        {"<code128a>", "ABC", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 7B 41") + "ABC"},
        {"<code128c>", "12345", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 7B 43 01 17 2D")},
        {"<code128c>", "1a2-3b4", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 7B 43 0C 22")},
        // Data that already selects its code set keeps it.
        {"<code128>", "{A12", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04") + "{A12"},
        {"<msi>", "1234", 0, 0, false, H("1D 77 02 1D 68 32 1D 48 00 1D 6B 52 04") + "1234"},
        // A tag without an ESC/POS symbology prints its code as text.
        {"<std>", "1234", 0, 0, false, "1234"},
        {"<code11>", "99", 0, 0, false, "99"},
    };
    for (const CasoBarras& c : casos) {
        ImpressoraMemoria imp;
        imp.pp.ConfigBarras.LarguraLinha = c.largura;
        imp.pp.ConfigBarras.Altura = c.altura;
        imp.pp.ConfigBarras.MostrarCodigo = c.mostrar;
        EXPECT_EQ(X(imp.cmd().ComandoCodBarras(c.tag, c.codigo)), X(c.esperado)) << c.tag << " " << c.codigo.data();
    }
}

TEST(PdvEscPosEpson, CodBarrasSemConjuntoNaoSelecionaConjunto) {
    ImpressoraMemoria imp;
    const TPdvECFConfigBarras cfg;
    // The four tags give the same bytes. Even code128c sends 12AB as it stands, without dropping
    // letters or pairing digits.
    for (const char* tag : {"<code128>", "<code128a>", "<code128b>", "<code128c>"})
        EXPECT_EQ(X(MontarCodBarrasSemConjunto(tag, "12AB", cfg)), X(H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04") + "12AB"))
            << tag;
    // A code the caller starts with "{B" is kept whole.
    EXPECT_EQ(X(MontarCodBarrasSemConjunto("<code128>", "{B12", cfg)),
              X(H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04") + "{B12"));
    EXPECT_EQ(X(MontarCodBarrasSemConjunto("<ean8>", "1234567", cfg)),
              X(H("1D 77 02 1D 68 32 1D 48 00 1D 6B 44 07") + "1234567"));
}

// ---------------------------------------------------------------------------
// QR code, fonts, code pages, initialisation, line feeds, drawer

TEST(PdvEscPosEpson, QrCode) {
    ImpressoraMemoria imp;
    imp.pp.ConfigQRCode.setTipo(2);
    imp.pp.ConfigQRCode.setLarguraModulo(4);
    imp.pp.ConfigQRCode.setErrorLevel(0);
    // Five sequences: type, module, level, data and print. Type 2 and level 0 are sent as digit
    // characters, 32 and 30, while the module is a plain number. 06 00 counts three fixed bytes
    // plus abc.
    EXPECT_EQ(X(imp.cmd().ComandoQrCode("abc")),
              X(H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 "
                  "1D 28 6B 06 00 31 50 30 61 62 63 1D 28 6B 03 00 31 51 30")));
    imp.pp.ConfigQRCode.setTipo(1);
    imp.pp.ConfigQRCode.setLarguraModulo(16);
    imp.pp.ConfigQRCode.setErrorLevel(3);
    // 300 bytes plus the three fixed ones are 303, hex 012F, sent as 2F 01, so this case also
    // covers the high byte of the length.
    const QByteArray dados(300, 'x');
    EXPECT_EQ(X(imp.cmd().ComandoQrCode(dados)),
              X(H("1D 28 6B 04 00 31 41 31 00 1D 28 6B 03 00 31 43 10 1D 28 6B 03 00 31 45 33 "
                  "1D 28 6B 2F 01 31 50 30") +
                dados + H("1D 28 6B 03 00 31 51 30")));
}

TEST(PdvEscPosEpson, ConfigQRCodeMantemValoresNaFaixa) {
    // The setters move a value outside the range to the nearest limit: 1 to 2 for the type, 1 to
    // 16 for the module, 0 to 3 for the level. A command set may narrow this again; Daruma's keeps
    // the module within 3 to 7.
    TPdvConfigQRCode q;
    EXPECT_EQ(q.Tipo(), 2);
    EXPECT_EQ(q.LarguraModulo(), 4);
    EXPECT_EQ(q.ErrorLevel(), 0);
    q.setTipo(0);
    q.setLarguraModulo(40);
    q.setErrorLevel(-1);
    EXPECT_EQ(q.Tipo(), 1);
    EXPECT_EQ(q.LarguraModulo(), 16);
    EXPECT_EQ(q.ErrorLevel(), 0);
    q.setTipo(9);
    q.setLarguraModulo(0);
    q.setErrorLevel(8);
    EXPECT_EQ(q.Tipo(), 2);
    EXPECT_EQ(q.LarguraModulo(), 1);
    EXPECT_EQ(q.ErrorLevel(), 3);
}

TEST(PdvEscPosEpson, FonteRestabeleceTodosOsAtributosCombinaveis) {
    ImpressoraMemoria imp;
    TPdvPosPrinterClass& c = imp.cmd();
    // ESC ! replaces the styles it covers all at once, so the builder combines the requested
    // change with what is active. With nothing active the single bits show: 08 bold, 01 condensed,
    // 10 double height, 20 expanded, 80 underline. Font B and reverse print have commands of their
    // own.
    EXPECT_EQ(X(c.ComandoFonte(ftNegrito, true)), X(H("1B 21 08")));
    EXPECT_EQ(X(c.ComandoFonte(ftCondensado, true)), X(H("1B 21 01")));
    EXPECT_EQ(X(c.ComandoFonte(ftAlturaDupla, true)), X(H("1B 21 10")));
    EXPECT_EQ(X(c.ComandoFonte(ftExpandido, true)), X(H("1B 21 20")));
    EXPECT_EQ(X(c.ComandoFonte(ftSublinhado, true)), X(H("1B 21 80")));
    EXPECT_EQ(X(c.ComandoFonte(ftFonteB, false)), X(H("1B 4D 00")));
    EXPECT_EQ(X(c.ComandoFonte(ftFonteB, true)), X(H("1B 4D 01")));
    EXPECT_EQ(X(c.ComandoFonte(ftInvertido, true)), X(H("1D 42 01")));
    EXPECT_EQ(X(c.ComandoFonte(ftInvertido, false)), X(H("1D 42 00")));
    EXPECT_TRUE(c.ComandoFonte(ftItalico, true).isEmpty());
    EXPECT_TRUE(c.ComandoFonte(ftNormal, true).isEmpty());

    // Bold on while expanded is active; the component's own state is kept.
    imp.pp.DecodificarTags("<e>");
    // Expanded 20 plus bold 08 is 28. The call returns bytes and leaves FonteStatus as the tag
    // decoder set it, which the next two checks confirm.
    EXPECT_EQ(X(c.ComandoFonte(ftNegrito, true)), X(H("1B 21 28")));
    EXPECT_TRUE(imp.pp.FonteStatus().contem(ftExpandido));
    EXPECT_FALSE(imp.pp.FonteStatus().contem(ftNegrito));
    // Underline off while bold stays; the reverse print is restated after ESC !.
    imp.pp.DecodificarTags("</e><n><s><in>");
    EXPECT_EQ(X(c.ComandoFonte(ftSublinhado, false)), X(H("1B 21 08 1D 42 01")));
}

TEST(PdvEscPosEpson, PaginaDeCodigoEInicializacao) {
    ImpressoraMemoria imp;
    TPdvPosPrinterClass& c = imp.cmd();
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc437)), X(H("1B 74 00")));
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc850)), X(H("1B 74 02")));
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc852)), X(H("1B 74 12")));
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc860)), X(H("1B 74 03")));
    EXPECT_EQ(X(c.ComandoPaginaCodigo(pc1252)), X(H("1B 74 10")));
    EXPECT_TRUE(c.ComandoPaginaCodigo(pcUTF8).isEmpty());
    EXPECT_TRUE(c.ComandoPaginaCodigo(pcNone).isEmpty());

    // Spacing 0 asks for the default, 1B 32, and 40 is sent as 1B 33 28. UTF-8 has no page number
    // in this set, so the second result ends after the spacing. The reset 1B 40 is not part of
    // this command.
    imp.pp.EspacoEntreLinhas = 0;
    imp.pp.PaginaDeCodigo = pc850;
    EXPECT_EQ(X(c.ComandoInicializa()), X(H("1B 32 1B 74 02")));
    imp.pp.EspacoEntreLinhas = 40;
    imp.pp.PaginaDeCodigo = pcUTF8;
    EXPECT_EQ(X(c.ComandoInicializa()), X(H("1B 33 28")));
}

TEST(PdvEscPosEpson, PuloDeLinhasEGaveta) {
    ImpressoraMemoria imp;
    TPdvPosPrinterClass& c = imp.cmd();
    EXPECT_EQ(X(c.ComandoPuloLinhas(3)), X(H("20 0A 20 0A 20 0A")));
    // Drawers 0 and 1 give 00, 2 and 5 give 01. 32 and C8 are the default times, 50 and 200,
    // replaced below by 0A and 14.
    EXPECT_EQ(X(c.ComandoGaveta(1)), X(H("1B 70 00 32 C8")));
    EXPECT_EQ(X(c.ComandoGaveta(0)), X(H("1B 70 00 32 C8")));
    EXPECT_EQ(X(c.ComandoGaveta(2)), X(H("1B 70 01 32 C8")));
    EXPECT_EQ(X(c.ComandoGaveta(5)), X(H("1B 70 01 32 C8")));
    imp.pp.ConfigGaveta.TempoON = 10;
    imp.pp.ConfigGaveta.TempoOFF = 20;
    imp.pp.ConfigGaveta.SinalInvertido = true;   // not used by this set
    EXPECT_EQ(X(c.ComandoGaveta(1)), X(H("1B 70 00 0A 14")));
}

TEST(PdvEscPosEpson, ModoPagina) {
    ImpressoraMemoria imp;
    TPdvConfigModoPagina& mp = imp.pp.ConfigModoPagina;
    // The byte each direction must give: 0 left to right, 1 bottom to top, 2 right to left and 3
    // top to bottom.
    const struct {
        TPdvPosDirecao direcao;
        int byte;
    } direcoes[] = {{dirEsquerdaParaDireita, 0}, {dirTopoParaBaixo, 3}, {dirDireitaParaEsquerda, 2}, {dirBaixoParaTopo, 1}};
    mp.Esquerda = 10;
    mp.Topo = 20;
    mp.Largura = 300;
    mp.Altura = 400;
    for (const auto& d : direcoes) {
        mp.Direcao = d.direcao;
        mp.EspacoEntreLinhas = 0;
        // Area values take two bytes, low byte first: 300 is 2C 01 and 400 is 90 01. The spacing
        // comes from ConfigModoPagina, not from the printer's own EspacoEntreLinhas.
        EXPECT_EQ(X(imp.cmd().ComandoConfiguraModoPagina()),
                  X(bytes({0x1B, 0x54, d.byte}) + H("1B 32 1B 57 0A 00 14 00 2C 01 90 01")));
    }
    mp.Direcao = dirEsquerdaParaDireita;
    mp.EspacoEntreLinhas = 30;
    EXPECT_EQ(X(imp.cmd().ComandoConfiguraModoPagina()), X(H("1B 54 00 1B 33 1E 1B 57 0A 00 14 00 2C 01 90 01")));
    EXPECT_EQ(X(imp.cmd().ComandoPosicionaModoPagina(QPoint(300, 5))), X(H("1B 24 2C 01 1D 24 05 00")));
}

// ---------------------------------------------------------------------------
// Images and logos

TEST(PdvEscPosEpson, ImagemRasterComGraficos) {
    ImpressoraMemoria imp;
    // The first length, 0B, is ten parameter bytes plus one of image. That sequence stores the
    // dots and the second one prints them, so they must go out in this order.
    EXPECT_EQ(X(imp.cmd().ComandoImprimirImagemRasterStr(H("FF"), 8, 1)),
              X(H("1D 28 4C 0B 00 30 70 30 01 01 31 08 00 01 00 FF 1D 28 4C 02 00 30 32")));
    // Over 65535 bytes of data, GS 8 L with a four-byte length.
    const QByteArray grande(70000, '\x55');
    // 800 dots are 100 bytes, and 700 rows make the 70000. With ten parameter bytes the length is
    // 70010, hex 1117A, sent as 7A 11 01 00, which a two-byte field could not hold.
    const QByteArray r = imp.cmd().ComandoImprimirImagemRasterStr(grande, 800, 700);
    EXPECT_EQ(X(r.left(17)), X(H("1D 38 4C 7A 11 01 00 30 70 30 01 01 31 20 03 BC 02")));
    EXPECT_EQ(r.size(), 7 + 10 + 70000 + 7);
    EXPECT_EQ(X(r.right(7)), X(H("1D 28 4C 02 00 30 32")));
}

TEST(PdvEscPosEpson, ImagemEmColunasNoModoLegado) {
    ImpressoraMemoria imp;
    // A zero second key code selects the legacy commands, for images as well as for logos.
    imp.pp.ConfigLogo.KeyCode2 = 0;
    // 8 dots wide, 1 high: each column has its top dot.
    EXPECT_EQ(X(imp.cmd().ComandoImprimirImagemRasterStr(H("FF"), 8, 1)),
              X(H("1B 33 10 1B 2A 21 08 00") + H("80 00 00").repeated(8) + H("0A 1B 32")));
    // 2 dots wide, 26 high: two bands; the second holds rows 24 and 25.
    QByteArray raster;
    // Even rows have the left dot and odd rows the right one. Read down 24 rows, the columns are
    // AA AA AA and 55 55 55; rows 24 and 25 are left as 80 and 40 at the top of the second band.
    for (int y = 0; y < 26; ++y) raster += (y % 2 == 0) ? H("80") : H("40");
    imp.pp.EspacoEntreLinhas = 40;
    EXPECT_EQ(X(imp.cmd().ComandoImprimirImagemRasterStr(raster, 2, 26)),
              X(H("1B 33 10") + H("1B 2A 21 02 00 AA AA AA 55 55 55 0A") + H("1B 2A 21 02 00 80 00 00 40 00 00 0A") +
                H("1B 33 28")));
}

TEST(PdvEscPosEpson, LogoImpressoEGravado) {
    ImpressoraMemoria imp;
    TPdvConfigLogo& logo = imp.pp.ConfigLogo;
    TPdvEscPosEpson& c = static_cast<TPdvEscPosEpson&>(imp.cmd());
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1D 28 4C 06 00 30 45 20 20 01 01")));
    EXPECT_EQ(X(c.ComandoApagarLogo()), X(H("1D 28 4C 04 00 30 42 20 20")));
    EXPECT_EQ(X(c.ComandoGravarLogoRasterStr(H("FF"), 8, 1)),
              X(H("1D 28 4C 0D 00 30 43 30 20 20 01 08 00 01 00 31 FF 01")));

    // Outside the legacy mode both key codes must lie within 32 to 126. KeyCode1 is put back in
    // range, 48, before KeyCode2 is tried, so the second exception is due to 127.
    logo.KeyCode1 = 10;
    try {
        c.ComandoLogo();
        FAIL() << "KeyCode1 fora da faixa";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "KeyCode1 deve estar entre 32 a 126");
    }
    logo.KeyCode1 = 48;
    logo.KeyCode2 = 127;
    try {
        c.ComandoApagarLogo();
        FAIL() << "KeyCode2 fora da faixa";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "KeyCode2 deve estar entre 32 a 126");
    }

    // Legacy mode: FS p with the converted key code, FS q with position 1 only.
    logo.KeyCode2 = 0;
    // The character '1' is converted to position 1. In the mode byte a factor above 1 sets one
    // bit, 01 for X and 02 for Y, so a FatorY of 3 adds 02 and no more, and both together give 03.
    logo.KeyCode1 = '1';
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1C 70 01 00")));
    logo.FatorX = 2;
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1C 70 01 01")));
    logo.FatorY = 3;
    EXPECT_EQ(X(c.ComandoLogo()), X(H("1C 70 01 03")));
    EXPECT_EQ(X(c.ComandoApagarLogo()), X(H("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00")));
    // The header's 8 by 1 calls for 8 x 1 x 8 = 64 data bytes: one 80 for each image column, then
    // 56 zeros.
    EXPECT_EQ(X(c.ComandoGravarLogoRasterStr(H("FF"), 8, 1)),
              X(H("1C 71 01 08 00 01 00") + H("80").repeated(8) + QByteArray(56, '\0')));
    logo.KeyCode1 = 1;
    EXPECT_EQ(X(c.ComandoApagarLogo()), X(H("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00")));
    logo.KeyCode1 = 2;
    try {
        c.ComandoApagarLogo();
        FAIL() << "posição 2 no modo legado";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "PdvPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
    }
}

TEST(PdvEscPosEpson, ConverterKeyCode) {
    // Digit characters become their value, so '1' and 1 name the same position; the other codes
    // tried come back unchanged.
    EXPECT_EQ(ConverterKeyCode('0'), 0);
    EXPECT_EQ(ConverterKeyCode('9'), 9);
    EXPECT_EQ(ConverterKeyCode(1), 1);
    EXPECT_EQ(ConverterKeyCode('A'), 'A');
}

TEST(PdvEscPosEpson, ArquivoDeImagemViraRaster) {
    QTemporaryDir dir;
    // A colour image: dark pixels (luminance up to 127) print.
    QImage cor(10, 2, QImage::Format_RGB32);
    cor.fill(Qt::white);
    cor.setPixel(0, 0, qRgb(0, 0, 0));
    cor.setPixel(9, 0, qRgb(127, 127, 127));
    cor.setPixel(1, 1, qRgb(128, 128, 128));
    cor.setPixel(2, 1, qRgb(200, 100, 50));   // 60 + 59 + 5.5 = 124.5 -> 125
    const QString png = dir.filePath("cor.png");
    ASSERT_TRUE(cor.save(png));
    int w = 0, h = 0;
    QByteArray raster;
    TPdvPosPrinterClass::ArquivoImagemToRasterStr(png, w, raster, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 2);
    // Rows are padded to whole bytes, so ten dots take two. Row 0 has dots 0 and 9, giving 80 40.
    // Row 1 has dot 2, giving 20 00; its dot 1, with luminance 128, stays white.
    EXPECT_EQ(X(raster), X(H("80 40 20 00")));

    // A one-bit bitmap is taken bit for bit, inverted.
    QImage mono(9, 1, QImage::Format_Mono);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(1);
    mono.setPixel(0, 0, 0);
    mono.setPixel(8, 0, 0);
    const QString bmp = dir.filePath("mono.bmp");
    ASSERT_TRUE(mono.save(bmp));
    TPdvPosPrinterClass::ArquivoImagemToRasterStr(bmp, w, raster, h);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 1);
    // Dots 0 and 8 give 80 80. The seven unused bits of the second byte stay 0: the inversion must
    // not turn padding into black dots.
    EXPECT_EQ(X(raster), X(H("80 80")));

    // A blank path is no error. It has to reset all three outputs, which still hold the values of
    // the bitmap read before.
    TPdvPosPrinterClass::ArquivoImagemToRasterStr("  ", w, raster, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(raster.isEmpty());
    try {
        TPdvPosPrinterClass::ArquivoImagemToRasterStr(dir.filePath("nada.bmp"), w, raster, h);
        FAIL() << "arquivo inexistente";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), S("Arquivo: " + dir.filePath("nada.bmp") + " não encontrado"));
    }
}

// A one-bit BMP file: 54-byte header, a two-colour palette, rows bottom to top.
QByteArray bmpMonocromatico(int largura, int altura, const QList<QByteArray>& linhasDeCimaParaBaixo) {
    // BMP rows fill a multiple of four bytes: 8 dots take 4, and 33 would take 8.
    const int passo = ((largura + 31) / 32) * 4;
    QByteArray dados;
    for (int y = altura - 1; y >= 0; --y) {
        QByteArray l = linhasDeCimaParaBaixo.value(y);
        l.append(QByteArray(passo - l.size(), '\0'));
        dados += l;
    }
    // 62 is where the dots start: 54 bytes of headers plus two palette entries of 4. The tests
    // below patch fixed offsets, 22 for the height, 28 for the bits per pixel and 54 for the
    // palette, so a change in this layout has to be carried to them.
    QByteArray b = "BM" + LE4(62 + dados.size()) + LE4(0) + LE4(62);
    b += LE4(40) + LE4(largura) + LE4(altura) + LE2(1) + LE2(1) + LE4(0) + LE4(dados.size()) + LE4(2835) +
         LE4(2835) + LE4(2) + LE4(0);
    b += H("00 00 00 00 FF FF FF 00");
    return b + dados;
}

TEST(PdvEscPosEpson, ImagemDeFluxoBmpMonocromatico) {
    ImpressoraMemoria imp;
    // Bit 0 is black: inverted, black dots give 1.
    QByteArray bmp = bmpMonocromatico(8, 2, {H("7E"), H("FF")});
    QBuffer fluxo(&bmp);
    fluxo.open(QIODevice::ReadOnly);
    // 7E inverted is 81 and FF is 00. The top row comes first although the file stores it last.
    EXPECT_EQ(X(imp.cmd().ComandoImprimirImagemStream(fluxo)),
              X(H("1D 28 4C 0C 00 30 70 30 01 01 31 08 00 02 00 81 00 1D 28 4C 02 00 30 32")));

    // A palette with white first: the bits are already 1 for black.
    QByteArray brancoPrimeiro = bmp;
    brancoPrimeiro.replace(54, 8, H("FF FF FF 00 00 00 00 00"));
    QBuffer f1(&brancoPrimeiro);
    f1.open(QIODevice::ReadOnly);
    // Position 15 lies past the five bytes of prefix and length and the ten parameter bytes.
    EXPECT_EQ(X(imp.cmd().ComandoImprimirImagemStream(f1).mid(15, 2)), X(H("7E FF")));

    QByteArray cor = bmp;
    cor[28] = 24;   // 24 bits per pixel
    QBuffer f2(&cor);
    f2.open(QIODevice::ReadOnly);
    try {
        imp.cmd().ComandoImprimirImagemStream(f2);
        FAIL() << "não monocromático";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "Imagem não é BMP Monocromática");
    }
    QByteArray invertido = bmp;
    // A negative height is the BMP convention for rows stored top to bottom; it is refused here,
    // not flipped.
    invertido.replace(22, 4, LE4(-2));
    QBuffer f3(&invertido);
    f3.open(QIODevice::ReadOnly);
    try {
        imp.cmd().ComandoImprimirImagemStream(f3);
        FAIL() << "altura negativa";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), "Altura do Bitmap [-2] inválida");
    }
}

// ---------------------------------------------------------------------------
// Cheque sheet

TEST(PdvEscPosEpson, ComandosDeCheque) {
    ImpressoraMemoria imp;
    TPdvPosPrinterClass& c = imp.cmd();
    const QByteArray folha = H("1D 28 47 02 00 30 04 1D 28 47 02 00 54 01");
    // The second argument is multiplied by ten and held to one byte: 5 gives 32 hex (50), while 60
    // would be 600 and gives FF.
    EXPECT_EQ(X(c.ComandoCarregaCheque(false, 5)), X(H("1B 3D 01 1B 66 00 32 1B 4A 00") + folha));
    EXPECT_EQ(X(c.ComandoCarregaCheque(false, 60)), X(H("1B 3D 01 1B 66 00 FF 1B 4A 00") + folha));
    const QByteArray cmc7 = H("1C 28 66 08 00 00 FF 01 01 02 01 03 00 1C 61 30 01");
    EXPECT_EQ(X(c.ComandoLerCMC7(2)), X(H("1B 3D 01 1B 66 00 14 1B 4A 00") + cmc7));
    // With true the CMC7 sequence goes before the sheet sequence, and the 9 has no effect: the
    // byte is 00.
    EXPECT_EQ(X(c.ComandoCarregaCheque(true, 9)), X(H("1B 3D 01 1B 66 00 00 1B 4A 00") + cmc7 + folha));
    EXPECT_EQ(X(c.ComandoEjetarCheque()), X(H("10 05 03 18 1B 53 1C 61 32 0C")));
}

TEST(PdvEscPosEpson, LeituraDoChequeInterpretaOCabecalho) {
    // Three openings are recognised: an underscore or "7*", both followed by a status byte, and a
    // line that starts with the equals sign. The last row, with another start, gives nothing.
    // Blanks are removed, and in the underscore case the text before the equals sign goes too.
    const struct {
        QByteArray resposta;
        QByteArray esperado;
    } casos[] = {
        {"_" + H("40") + " <0010> 123 =4567< ", "=4567<"},
        {"_" + H("60") + "<0010>=4567", ""},   // bit 5 of the status: nothing read
        {"7*" + H("40") + " 12 34 ", "1234"},
        {"7*" + H("60") + "1234", ""},
        {"= 98 76", "=9876"},
        {"X1234", ""},
    };
    for (const auto& c : casos) {
        ImpressoraMemoria imp;
        imp.responder(H("1C 62"), c.resposta + H("00"));
        imp.pp.Ativar();
        EXPECT_EQ(X(imp.pp.LeituraCheque()), X(c.esperado)) << c.resposta.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Status and information through the in-memory port

struct CasoStatus {
    int dle1, dle2, dle4;   // -1: no answer
    TPdvPosPrinterStatus esperado;
};

TEST(PdvEscPosEpson, StatusPorConsultaEmTempoReal) {
    // In the first answer a clear bit 2 is an open drawer, bit 3 is offline, 5 error and 6
    // printing. In the second, bit 2 is the cover, 3 printing, 5 no paper and 6 error. In the
    // third, paper is signalled by bits in pairs: 1E has 2 and 3 and means low paper, 72 has 5 and
    // 6 and means none. No answer at all gives an empty status, not a read error.
    const CasoStatus casos[] = {
        {-1, -1, -1, {}},
        {0x16, 0x12, 0x12, {}},   // fixed bits only, drawer closed
        {0x12, 0x12, 0x12, {stGavetaAberta}},
        {0x1E, 0x12, 0x12, {stOffLine}},
        {0x36, 0x12, 0x12, {stErro}},
        {0x56, 0x12, 0x12, {stImprimindo}},
        {0x16, 0x16, 0x12, {stTampaAberta}},
        {0x16, 0x1A, 0x12, {stImprimindo}},
        {0x16, 0x32, 0x12, {stSemPapel}},
        {0x16, 0x52, 0x12, {stErro}},
        {0x16, 0x12, 0x1E, {stPoucoPapel}},
        {0x16, 0x12, 0x16, {}},   // bit 2 alone adds nothing
        {0x16, 0x12, 0x72, {stSemPapel}},
        {0x16, 0x12, 0x32, {}},
    };
    for (const CasoStatus& c : casos) {
        ImpressoraMemoria imp;
        if (c.dle1 >= 0) imp.responder(H("10 04 01"), bytes({c.dle1}));
        if (c.dle2 >= 0) imp.responder(H("10 04 02"), bytes({c.dle2}));
        if (c.dle4 >= 0) imp.responder(H("10 04 04"), bytes({c.dle4}));
        TPdvPosPrinterStatus st;
        imp.cmd().LerStatus(st);
        EXPECT_EQ(st.bits(), c.esperado.bits()) << c.dle1 << " " << c.dle2 << " " << c.dle4;
        // Without a cheque unit the slip queries are not sent.
        EXPECT_FALSE(imp.escritas.contains(H("10 04 05")));
    }
}

// A query the printer answers late (after the 500 ms of its wait, as a
// slow adapter or a busy network printer does): the late byte arrives while
// the next query waits and looks like its answer (every real-time status
// byte has the same fixed bits). The reading stops at the first query left
// unanswered, and the receipt is not refused for a cover the printer never
// reported open.
TEST(PdvEscPosEpson, RespostaAtrasadaNaoValeParaAConsultaSeguinte) {
    // A late 16 taken as the second answer would have bit 2 set and report an open cover. Stopping
    // at the silent query keeps what was read before it, such as the offline flag in the second
    // row, and ignores the rest.
    const struct {
        const char* caso;
        const char* dle1;   // what reaches the port while each query waits
        const char* dle2;
        const char* dle4;
        TPdvPosPrinterStatus esperado;
    } casos[] = {
        {"a primeira atrasa (gaveta fechada, 16) e chega na espera da segunda", "", "16 12", "12", {}},
        {"a segunda atrasa (sem papel, 32) e chega na espera da terceira", "1E", "", "32 12", {stOffLine}},
        {"a primeira atrasa (desligada, 1E) e chega na espera da segunda", "", "1E 12", "72", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ImpressoraMemoria imp;
        imp.responder(H("10 04 01"), H(c.dle1));
        imp.responder(H("10 04 02"), H(c.dle2));
        imp.responder(H("10 04 04"), H(c.dle4));
        TPdvPosPrinterStatus st;
        imp.cmd().LerStatus(st);
        EXPECT_EQ(st.bits(), c.esperado.bits());
    }
    ImpressoraMemoria venda;
    venda.pp.VerificarImpressora = true;
    venda.responder(H("10 04 02"), H("16 12"));   // the first query's late 16
    venda.pp.Ativar();
    EXPECT_NO_THROW(venda.pp.Imprimir("texto"));
    EXPECT_TRUE(venda.enviado().endsWith("texto"));
}

// The answer 08 to 1D 49 32 marks a cheque unit, and with it the two slip queries are sent. The
// first three status answers are resting values, so the four flags expected come from the slip
// queries alone.
TEST(PdvEscPosEpson, StatusDoChequeSoComUnidadeDeCheque) {
    ImpressoraMemoria imp;
    imp.responder(H("1D 49 32"), H("08"));   // capability: cheque
    imp.responder(H("10 04 01"), H("16"));
    imp.responder(H("10 04 02"), H("12"));
    imp.responder(H("10 04 04"), H("12"));
    imp.responder(H("10 04 05"), H("08"));          // bit 2 clear, bit 3 set, bits 5 and 6 clear
    imp.responder(H("10 04 08 01"), H("64"));       // bits 2, 5, 6 set
    TPdvPosPrinterStatus st;
    imp.cmd().LerStatus(st);
    EXPECT_EQ(st.bits(), (TPdvPosPrinterStatus{stSlip, stAguardandoSlip, stTOF, stBOF}.bits()));
    EXPECT_EQ(imp.pp.TemCheque(), 1);
    EXPECT_TRUE(imp.escritas.contains(H("10 04 08 01")));
}

TEST(PdvEscPosEpson, FalhaNaLeituraViraErroDeLeitura) {
    ImpressoraMemoria imp;
    imp.pp.setPorta("COM99");   // a serial port that does not exist
    // The status starts with a flag already in it: a failed read adds stErroLeitura and does not
    // clear what the caller had.
    TPdvPosPrinterStatus st{stPoucoPapel};
    imp.cmd().LerStatus(st);
    EXPECT_TRUE(st.contem(stErroLeitura));
    EXPECT_TRUE(st.contem(stPoucoPapel));
}

TEST(PdvEscPosEpson, Informacoes) {
    ImpressoraMemoria imp;
    // These answers are framed by an underscore and a zero byte. Both are cut, and blanks at the
    // end are trimmed, as the firmware text shows.
    imp.responder(H("1D 49 42"), "_EPSON" + H("00"));
    imp.responder(H("1D 49 41"), "_1.01 ESC/POS " + H("00"));
    imp.responder(H("1D 49 43"), "_TM-T20" + H("00"));
    imp.responder(H("1D 49 44"), "_X5QK012345" + H("00"));
    // 4A has bits 1, 3 and 6 set; bit 3 alone was the cheque unit in the status test above. The
    // four capability lines depend on this answer and are missing in the next test, which prepares
    // none.
    imp.responder(H("1D 49 32"), H("4A"));
    imp.pp.Ativar();
    EXPECT_EQ(S(imp.cmd().LerInfo()),
              "Fabricante=EPSON\r\nFirmware=1.01 ESC/POS\r\nModelo=TM-T20\r\nSerial=X5QK012345\r\n"
              "Guilhotina=1\r\nCheque=1\r\n MICR=1\r\nAutenticacao=1\r\n");
    EXPECT_EQ(S(static_cast<TPdvEscPosEpson&>(imp.cmd()).FInfo), S(imp.cmd().LerInfo()));
}

TEST(PdvEscPosEpson, InformacoesComSerialNaSegundaConsultaESemCapacidades) {
    ImpressoraMemoria imp;
    // Two answers in sequence for one query: the first is empty, so LerInfo asks for the serial
    // number a second time. The second answer has no frame and is taken whole.
    imp.respostas[H("1D 49 44")] = {QByteArray(), "ABC"};
    imp.responder(H("1D 49 42"), "_EPSON" + H("00"));
    imp.pp.Ativar();
    EXPECT_EQ(S(imp.cmd().LerInfo()), "Fabricante=EPSON\r\nFirmware=\r\nModelo=\r\nSerial=ABC\r\n");
    EXPECT_EQ(imp.escritas.count(H("1D 49 44")), 2);
}

} // namespace arquivo_PdvEscPosEpsonTest
