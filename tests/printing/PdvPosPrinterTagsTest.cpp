/*
 * Checks how text with print tags becomes printer bytes, first with the tag processor alone and
 * then through the component. The processor tests plug in small events whose output shows what
 * reached them; the component tests decode with a printer built by ImpressoraMemoria and compare
 * the result with bytes written in hex. Decoding works from the inside out: a block's content is
 * translated before the block's own event receives it. Font, alignment, page mode and the Config
 * values stay in the component between calls, so some tests build a new printer for each case
 * while others rely on what an earlier call left behind.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "devices/PdvEscDaruma.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdvPosPrinterTagsTest {

// ---------------------------------------------------------------------------
// The tag processor on its own

namespace {

// A processor with <b> (plain) and <blk> (block) whose translations show what
// reached the events.
struct ProcessadorTeste {
    TPdvTagProcessor p;
    // Collects the pieces given to OnAdicionarBlocoResposta in order of arrival, so a test can see
    // how the answer was cut and not only its joined text.
    QList<QByteArray> pedacos;
    ProcessadorTeste() {
        // The last argument tells a block from a plain tag. A plain pair registers both names,
        // while a block registers only the opening one and the processor finds the closing tag by
        // itself.
        p.AddTags({"<b>", "</b>"}, {"liga", "desliga"}, false);
        p.AddTags({"<blk>"}, {}, true);
        p.AddTags({"<ignorar_tags>"}, {}, true);
        // Drops the angle brackets and puts braces in their place: a four-character closing b tag
        // gives mid(1, 2), which is "/b", and so "{/b}". Braces in a result therefore prove that
        // the event ran, while angle brackets left in it mean the tag passed as text.
        p.OnTraduzirTag = [](const QByteArray& t, QByteArray& r) { r = "{" + t.mid(1, t.size() - 2) + "}"; };
        p.OnTraduzirTagBloco = [](const QByteArray& t, const QByteArray& c, QByteArray& r) { r = "[" + c + "]"; };
        // The lambda holds this, so a copied ProcessadorTeste would go on adding to the list of
        // the original.
        p.OnAdicionarBlocoResposta = [this](const QByteArray& c) { pedacos << c; };
    }
    QByteArray operator()(const QByteArray& texto) { return p.DecodificarTagsFormatacao(texto); }
};

}  // namespace

// A name is trimmed, lower-cased and given the brackets it lacks, on either side. Lookups can then
// compare one single form, and Tamanho counts the finished name: "  N " ends up as three
// characters.
TEST(PdvTagProcessor, NomeDaTagNormalizado) {
    TPdvTag t;
    t.setNome("  N ");
    EXPECT_EQ(t.Nome(), QByteArray("<n>"));
    EXPECT_EQ(t.Tamanho(), 3);
    t.setNome("</CE>");
    EXPECT_EQ(t.Nome(), QByteArray("</ce>"));
    t.setNome("<x");
    EXPECT_EQ(t.Nome(), QByteArray("<x>"));
}

// In the nested case the outer block ends at the first closing tag, so its content is "a", an
// opening blk and "b". That inner blk has no end and vanishes, which leaves "[ab]"; the second
// closing tag then belongs to no block and prints as it stands.
TEST(PdvTagProcessor, RegrasDeDecodificacao) {
    ProcessadorTeste d;
    const struct {
        QByteArray entrada, esperado;
    } casos[] = {
        {"a<b>c</b>d", "a{b}c{/b}d"},
        {"<B>x</B>", "{b}x{/b}"},                  // capitals work as lower case
        {"<X>y</Q>", "<x>y</q>"},                  // unregistered tags print lower-cased
        {"1 < 2 <b>", "1 < 2 {b}"},                // a lone "<" does not swallow the tag
        {"a<b", "a<b"},                            // no ">": the rest is text
        {"x<blk>a<b>b</blk>y", "x[a{b}b]y"},       // a block's content is decoded first
        {"<blk>sem fim<b>", "sem fim{b}"},         // an unclosed block prints nothing
        {"<blk>a<blk>b</blk>c</blk>", "[ab]c</blk>"},   // the first closing tag ends the block
        {"<ignorar_tags><b>x</b></ignorar_tags>", "<b>x</b>"},
        {"", ""},
    };
    // One processor serves the whole table, so a case that left state behind would upset the ones
    // after it.
    for (const auto& c : casos) EXPECT_EQ(d(c.entrada), c.esperado) << c.entrada.toStdString();
}

// Only the outermost call announces pieces. The "c" and "{b}" decoded inside the block reach the
// list as part of "[c{b}]"; announcing them on their own as well would put the same content in the
// answer twice. Chamada counts the depth of the calls and must be back at 0 when decoding ends.
TEST(PdvTagProcessor, PedacosSoDoNivelExterno) {
    ProcessadorTeste d;
    d("a<b><blk>c<b></blk>");
    EXPECT_EQ(d.pedacos, QList<QByteArray>({"a", "{b}", "[c{b}]"}));
    EXPECT_EQ(d.p.Chamada(), 0);
}

TEST(PdvTagProcessor, IgnorarETraduzirTags) {
    ProcessadorTeste d;
    // Ignoring drops the registered tags, but a dropped block hands over its content undecoded, so
    // the inner b pair survives. The unregistered x tag is plain text and stays too.
    d.p.IgnorarTags = true;
    EXPECT_EQ(d("<b>a</b><blk><b>c</b></blk><x>"), QByteArray("a<b>c</b><x>"));
    d.p.IgnorarTags = false;
    // With translation off nothing is removed either: the input comes back unchanged, tags
    // included.
    d.p.TraduzirTags = false;
    EXPECT_EQ(d("<b>a</b><blk>c</blk>"), QByteArray("<b>a</b><blk>c</blk>"));
}

// The event throws while the block's content is being decoded, that is, inside a nested call. If
// the depth were not restored on the way out, the next decoding would count as nested and announce
// no pieces.
TEST(PdvTagProcessor, ProfundidadeRestauradaDepoisDeExcecao) {
    ProcessadorTeste d;
    d.p.OnTraduzirTag = [](const QByteArray&, QByteArray&) { throw EPosPrinterException("falha"); };
    EXPECT_THROW(d("<blk><b></blk>"), EPosPrinterException);
    EXPECT_EQ(d.p.Chamada(), 0);
}

// ---------------------------------------------------------------------------
// The component's table

TEST(PdvPosPrinterTags, TabelaCom78Tags) {
    TPdvPosPrinter pp;
    const TPdvTags& tags = pp.TagProcessor().Tags();
    ASSERT_EQ(tags.Count(), 78);
    // Sequencia starts at 1 and follows the position, so the tag numbered n sits at index n - 1. A
    // tag inserted in the middle shifts the numbers of those after it and breaks the samples
    // below.
    for (int i = 0; i < tags.Count(); ++i) EXPECT_EQ(tags[i]->Sequencia, i + 1);
    const struct {
        int seq;
        const char* nome;
        bool bloco;
    } amostras[] = {{1, "<e>", false},          {13, "</fn>", false},        {14, "</fa>", false},
                    {20, "</ad>", false},       {21, "</linha_simples>", false}, {24, "</logo>", false},
                    {33, "</reset>", false},    {34, "<ad>", true},          {36, "<ce>", true},
                    {37, "<ean8>", true},       {52, "<qrcode>", true},      {53, "<abre_gaveta>", true},
                    {57, "<qrcode>", true},     {61, "<bmp>", true},         {62, "<mp>", false},
                    {63, "</mp>", false},       {64, "</mp_imprimir>", false}, {68, "<mp_largura>", true},
                    {71, "</mp_configurar>", false}, {72, "<mp_pos>", true}, {77, "<logo_fatory>", true},
                    {78, "<ignorar_tags>", true}};
    for (const auto& a : amostras) {
        EXPECT_EQ(tags[a.seq - 1]->Nome(), QByteArray(a.nome)) << a.seq;
        EXPECT_EQ(tags[a.seq - 1]->EhBloco, a.bloco) << a.seq;
    }
    // The qrcode name is registered twice, as 52 and 57. The search ignores case and must return
    // the first of them, so the order of registration decides which entry is found.
    EXPECT_EQ(tags.AcharTag("<QRCODE>")->Sequencia, 52);
    EXPECT_EQ(S(tags[24]->Ajuda), "Efetua Corte, conforme configuração de \"TipoCorte\"");
    EXPECT_EQ(S(tags[38]->Ajuda), "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre");
    // Index 56 is number 57, the second qrcode entry, which the search by name does not return; it
    // is checked by position.
    EXPECT_EQ(S(tags[56]->Ajuda), "Imprime QRCode de acordo com \"ConfigQRCode\"");
}

// ---------------------------------------------------------------------------
// Plain tags, set by set

TEST(PdvPosPrinterTags, TagsSimplesEmCadaConjunto) {
    const char* const tags[] = {"<n>",  "</n>", "<e>",  "</ce>", "</corte_total>", "</beep>", "</abre_gaveta>",
                                "</zera>", "<c>", "<i>", "</fb>"};
    // The expected Daruma configuration comes from the same function the command set offers, so
    // this test checks where those bytes stand, between 1B 40 and 1B 32, and not their content.
    const QByteArray daruma = MontarConfiguracaoDaruma('1');
    // The columns follow the order of the tags list above. An empty entry means that the model
    // prints nothing for that tag, which is a valid result and not a gap in the table.
    const struct {
        TPdvPosPrinterModelo modelo;
        QList<QByteArray> esperado;
    } casos[] = {
        {ppTexto, {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}},
        {ppEscPosEpson,
         {H("1B 21 08"), H("1B 21 00"), H("1B 21 20"), H("1B 61 01"), H("1D 56 00"), H("1B 28 41 05 00 61 64 01 32 32"),
          H("1B 70 00 32 C8"), H("1B 40 1B 32 1B 74 02"), H("1B 21 01"), {}, H("1B 4D 01")}},
        {ppEscBematech,
         {H("1B 45"), H("1B 46"), H("1B 57 01"), H("1B 61 01"), H("1B 77"), H("1B 28 41 04 00 01 02 01 00"), H("1B 76 C8"),
          H("1B 40 1D F9 20 00 1B 32 1B 74 02"), H("1B 0F"), H("1B 34"), H("1B 0F")}},
        {ppEscVox,
         {H("1B 45"), H("1B 46"), H("1B 57 01"), H("1B 61 01"), H("1B 77"), H("1B 28 41 04 00 01 02 01 00"),
          H("1B 76 6E C8"), H("1B 40 1D F9 20 00 1B 32 1B 74 02"), H("1B 0F"), H("1B 34"), H("1B 0F")}},
        {ppEscDaruma,
         {H("1B 45"), H("1B 46"), H("1B 57 01"), H("1B 6A 01"), H("1B 6D"), H("07"), H("1B 70"), H("1B 40") + daruma + H("1B 32"),
          H("1B 0F"), H("1B 34 01"), H("1B 0F")}},
        {ppEscDiebold,
         {H("1B 21 08"), H("1B 21 00"), H("1B 21 20"), H("1B 61 01"), H("1D 56 00"), H("1B 28 41 05 00 61 64 01 32 32"),
          H("1B 70 00 32 C8"), H("1B 40 1B 32 1B 74 02"), H("1B 21 01"), H("1B 34"), H("1B 4D 01")}},
        {ppEscEpsonP2,
         {H("1B 47"), H("1B 48"), H("1B 57 31"), {}, {}, {}, {}, H("1B 40 0F 1B 32"), H("0F"), H("1B 34"), H("0F")}},
        {ppCustomPos,
         {H("1B 21 08"), H("1B 21 00"), H("1B 21 20"), H("1B 61 01"), H("1B 69"), {}, H("1B 70 00 32 C8"),
          H("1B 40 1B 32 1B 74 02"), H("1B 21 01"), H("1B 21 40"), H("1B 4D 01")}},
        {ppEscPosStar,
         {H("1B 21 08"), H("1B 21 00"), H("1B 21 20"), H("1B 61 01"), H("1D 56 00"), H("1B 1D 07 01 02 05"),
          H("1B 70 00 32 C8"), H("1B 40 1B 32 1B 74 02"), H("1B 21 01"), {}, H("1B 4D 01")}},
        {ppEscZJiang,
         {H("1B 21 08"), H("1B 21 00"), H("1B 21 20"), H("1B 61 01"), H("1D 56 01"), H("1B 42 01 03"),
          H("1B 70 00 32 C8"), H("1B 40 1B 32 1B 74 02"), H("1B 21 01"), {}, H("1B 4D 01")}},
        {ppEscGPrinter,
         {H("1B 21 08"), H("1B 21 00"), H("1B 21 20"), H("1B 61 01"), H("1D 56 00"), H("1B 42 01 03"),
          H("1B 70 00 32 C8"), H("1B 40 1B 32 1B 74 02"), H("1B 21 01"), {}, H("1B 4D 01")}},
        {ppEscDatecs,
         {H("1B 21 08"), H("1B 21 00"), H("1B 21 20"), H("1B 61 01"), H("1D 56 00"), H("07"), H("1B 70 00 32 C8"),
          H("1B 40 1B 32 1B 74 02"), H("1B 21 01"), {}, H("1B 4D 01")}},
    };
    for (const auto& c : casos) {
        // Guards the fixed index below: a row with fewer than eleven entries would be read past
        // its end, and a longer one would have entries that are not compared.
        ASSERT_EQ(c.esperado.size(), 11);
        for (int i = 0; i < 11; ++i) {
            // A new printer for each tag keeps font state from leaking between columns, because
            // the font byte carries the attributes already on.
            ImpressoraMemoria imp(c.modelo);
            EXPECT_EQ(X(imp.pp.DecodificarTags(tags[i])), X(c.esperado[i]))
                << S(imp.cmd().ModeloStr) << " " << tags[i];
        }
    }
}

// Run on the defaults: 48 columns give the length of the rules, no lines between receipts makes
// pular_linhas print nothing, and key codes of 32 put 20 20 in the logo command. An untouched page
// mode region comes out as zeros, with 1B 32 for the line spacing because none is set.
TEST(PdvPosPrinterTags, TagsSimplesDaEpson) {
    const struct {
        const char* tag;
        QByteArray esperado;
    } casos[] = {
        {"<a>", H("1B 21 10")},
        {"</a>", H("1B 21 00")},
        {"<s>", H("1B 21 80")},
        {"</s>", H("1B 21 00")},
        {"</c>", H("1B 21 00")},
        {"</e>", H("1B 21 00")},
        {"</fn>", H("1B 21 00")},
        {"</fa>", H("1B 4D 00")},
        {"<in>", H("1D 42 01")},
        {"</in>", H("1D 42 00")},
        {"</ae>", H("1B 61 00")},
        {"</ad>", H("1B 61 02")},
        {"</linha_simples>", QByteArray(48, '-')},
        {"</linha_dupla>", QByteArray(48, '=')},
        {"</pular_linhas>", {}},
        {"</logo>", H("1D 28 4C 06 00 30 45 20 20 01 01")},
        {"</corte>", H("1D 56 00")},
        {"</corte_parcial>", H("1D 56 01")},
        {"</lf>", H("20 0A")},
        {"</cr>", H("0D")},
        {"</reset>", H("1B 40")},
        {"<mp>", H("1B 4C")},
        {"</mp>", H("1B 0C 1B 53")},
        {"</mp_imprimir>", H("1B 0C")},
        {"</mp_configurar>", H("1B 54 00 1B 32 1B 57 00 00 00 00 00 00 00 00")},
    };
    for (const auto& c : casos) {
        ImpressoraMemoria imp;
        EXPECT_EQ(X(imp.pp.DecodificarTags(c.tag)), X(c.esperado)) << c.tag;
    }
}

TEST(PdvPosPrinterTags, EstadoDaFonteEAlinhamento) {
    ImpressoraMemoria imp;
    TPdvPosPrinter& pp = imp.pp;
    // The attributes add up; turning one on leaves the others as they were, and ftNormal stays in
    // the set beside them.
    pp.DecodificarTags("<e><a><n><s><c><in></fb>");
    EXPECT_EQ(pp.FonteStatus().bits(),
              (TPdvPosFonte{ftNormal, ftExpandido, ftAlturaDupla, ftNegrito, ftSublinhado, ftCondensado, ftInvertido,
                            ftFonteB}
                   .bits()));
    // A tag the set cannot render changes nothing.
    pp.DecodificarTags("<i>");
    EXPECT_FALSE(pp.FonteStatus().contem(ftItalico));
    // The zera tag clears the attributes but keeps font B. It sends the whole initialisation after
    // the reset, so the printer counts as initialised.
    pp.DecodificarTags("</zera>");
    EXPECT_EQ(pp.FonteStatus().bits(), (TPdvPosFonte{ftNormal, ftFonteB}.bits()));
    EXPECT_TRUE(pp.Inicializada());
    // The reset tag sends only 1B 40, which undoes line spacing and code page. Inicializada must
    // turn false so that the next print sends them again; font B is kept here as well.
    pp.DecodificarTags("<n></reset>");
    EXPECT_EQ(pp.FonteStatus().bits(), (TPdvPosFonte{ftNormal, ftFonteB}.bits()));
    EXPECT_FALSE(pp.Inicializada());
    // Leaving font B takes the fa tag. With fn removing the bold, only ftNormal remains.
    pp.DecodificarTags("<n></fa></fn>");
    EXPECT_EQ(pp.FonteStatus().bits(), TPdvPosFonte{ftNormal}.bits());

    pp.DecodificarTags("</ad>");
    EXPECT_EQ(pp.Alinhamento(), alDireita);
    pp.DecodificarTags("</ce>");
    EXPECT_EQ(pp.Alinhamento(), alCentro);
    pp.DecodificarTags("</ae>");
    EXPECT_EQ(pp.Alinhamento(), alEsquerda);
    pp.DecodificarTags("<mp>");
    EXPECT_TRUE(pp.ModoPagina());
    pp.DecodificarTags("</mp>");
    EXPECT_FALSE(pp.ModoPagina());

    // The state stays for the next print: bold left on stays on.
    pp.Ativar();
    pp.Imprimir("<n>a");
    EXPECT_TRUE(pp.FonteStatus().contem(ftNegrito));
    imp.limparEnviado();
    pp.Imprimir("<s>b");
    // The underline bit 80 joins the bold bit 08 still on from the previous print: 88. There is no
    // initialisation prefix, since the first print already sent it.
    EXPECT_EQ(X(imp.enviado()), X(H("1B 21 88") + "b"));
}

TEST(PdvPosPrinterTags, CorteEPuloDeLinhas) {
    ImpressoraMemoria imp;
    imp.pp.LinhasEntreCupons = 2;
    // Each line skipped is a space and a line feed, 20 0A, and the skip comes before the cut so
    // that the text clears the blade.
    EXPECT_EQ(X(imp.pp.DecodificarTags("</corte>")), X(H("20 0A 20 0A 1D 56 00")));
    // TipoCorte decides what the plain corte tag means: last byte 00 for a total cut, 01 for a
    // partial one.
    imp.pp.TipoCorte = ctParcial;
    EXPECT_EQ(X(imp.pp.DecodificarTags("</corte>")), X(H("20 0A 20 0A 1D 56 01")));
    imp.pp.CortaPapel = false;
    // Turning CortaPapel off removes the cut and keeps the feed. The same holds for corte_total,
    // which names its kind of cut explicitly.
    EXPECT_EQ(X(imp.pp.DecodificarTags("</corte>")), X(H("20 0A 20 0A")));
    EXPECT_EQ(X(imp.pp.DecodificarTags("</corte_total>")), X(H("20 0A 20 0A")));
    EXPECT_EQ(X(imp.pp.DecodificarTags("</pular_linhas>")), X(H("20 0A 20 0A")));
}

// ---------------------------------------------------------------------------
// Blocks

TEST(PdvPosPrinterTags, AlinhamentoEmBlocos) {
    ImpressoraMemoria imp;
    TPdvPosPrinter& pp = imp.pp;
    // 48 columns less 3 characters leave 45 blanks. The odd one goes to the right: 22 before and
    // 23 after.
    EXPECT_EQ(pp.DecodificarTags("<ce>abc</ce>"), QByteArray(22, ' ') + "abc" + QByteArray(23, ' '));
    EXPECT_EQ(pp.DecodificarTags("<ad>abc</ad>"), QByteArray(45, ' ') + "abc");
    EXPECT_EQ(pp.DecodificarTags("<AE>abc</AE>"), "abc" + QByteArray(45, ' '));
    const QByteArray longo = QByteArray(30, 'x') + QByteArray(30, 'y');
    // 60 characters do not fit in 48 columns; the excess is cut off and does not wrap to a second
    // line.
    EXPECT_EQ(pp.DecodificarTags("<ad>" + longo + "</ad>"), longo.left(48));
    EXPECT_EQ(pp.DecodificarTags("<ce>" + longo + "</ce>"), longo.left(48));
    // Command bytes inside the block count as characters.
    EXPECT_EQ(X(pp.DecodificarTags("<ce><n>ab</n></ce>")),
              X(QByteArray(20, ' ') + H("1B 21 08") + "ab" + H("1B 21 00") + QByteArray(20, ' ')));
    // Expanded inside the block: centred on 48; around the block: on 24.
    EXPECT_EQ(X(pp.DecodificarTags("<ce><e>ab</e></ce>")),
              X(QByteArray(20, ' ') + H("1B 21 20") + "ab" + H("1B 21 00") + QByteArray(20, ' ')));
    // Here the expanded font is already on when the block is measured, so 24 - 2 = 22 blanks are
    // shared as 11 and 11. In the case before, the block is measured after its content has closed
    // the font again.
    EXPECT_EQ(X(pp.DecodificarTags("<e><ce>ab</ce></e>")),
              X(H("1B 21 20") + QByteArray(11, ' ') + "ab" + QByteArray(11, ' ') + H("1B 21 00")));
    // Condensed width for the rule.
    EXPECT_EQ(pp.DecodificarTags("<c></linha_simples></c>").count('-'), 64);
}

TEST(PdvPosPrinterTags, CodigosDeBarrasEQrCode) {
    ImpressoraMemoria imp;
    TPdvPosPrinter& pp = imp.pp;
    // Shared prefix of the bar codes with the default settings: width 02, height 32 hex (50), no
    // readable text, and then the start of the print command. Symbology, length and data follow
    // it.
    const QByteArray gs = H("1D 77 02 1D 68 32 1D 48 00 1D 6B");
    // Seven digits are filled with zeros on the left up to 12, hence the length 0C. In the next
    // case the hyphens go first and the 14 digits left are cut to 12.
    EXPECT_EQ(X(pp.DecodificarTags("<ean13>7891234</ean13>")), X(gs + H("43 0C") + "000007891234"));
    EXPECT_EQ(X(pp.DecodificarTags("<ean13>789-123-456-789-01</ean13>")), X(gs + H("43 0C") + "789123456789"));
    // Digits are encoded in pairs, so an odd count gets a leading zero: 12345 becomes 012345, six
    // characters.
    EXPECT_EQ(X(pp.DecodificarTags("<inter>12345</inter>")), X(gs + H("46 06") + "012345"));
    // The same leading zero gives the pairs 01, 23 and 45, sent as the bytes 01 17 2D. With the
    // two bytes 7B 43 that select the set, the length is 5.
    EXPECT_EQ(X(pp.DecodificarTags("<CODE128C>12345</CODE128C>")), X(gs + H("49 05 7B 43 01 17 2D")));
    EXPECT_EQ(X(pp.DecodificarTags("<std>12</std>")), X("12"));   // no ESC/POS symbology: text
    EXPECT_EQ(X(pp.DecodificarTags("<msi>12</msi>")), X("12"));   // a tag Epson cannot render
    EXPECT_EQ(X(pp.DecodificarTags("<qrcode>a b</qrcode>")),
              X(H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 "
                  "1D 28 6B 06 00 31 50 30 61 20 62 1D 28 6B 03 00 31 51 30")));

    // Configuration blocks print nothing and keep their values for later codes.
    EXPECT_TRUE(pp.DecodificarTags("<qrcode_largura>6</qrcode_largura><qrcode_error>9</qrcode_error>"
                                   "<qrcode_tipo>x</qrcode_tipo>")
                    .isEmpty());
    EXPECT_EQ(pp.ConfigQRCode.LarguraModulo(), 6);
    // Values out of range are corrected instead of refused: level 9 comes down to 3, and a type
    // that is not a number becomes 2.
    EXPECT_EQ(pp.ConfigQRCode.ErrorLevel(), 3);
    EXPECT_EQ(pp.ConfigQRCode.Tipo(), 2);
    EXPECT_TRUE(pp.DecodificarTags("<barra_mostrar>True</barra_mostrar><barra_largura>3</barra_largura>"
                                   "<barra_altura>80</barra_altura>")
                    .isEmpty());
    EXPECT_TRUE(pp.ConfigBarras.MostrarCodigo);
    // Uses the three values set by the previous call: width 03, height 50 hex (80) and 02 for the
    // readable text.
    EXPECT_EQ(X(pp.DecodificarTags("<ean8>1234567</ean8>")), X(H("1D 77 03 1D 68 50 1D 48 02 1D 6B 44 07") + "1234567"));
    pp.DecodificarTags("<barra_mostrar>0</barra_mostrar><barra_altura>alto</barra_altura>");
    EXPECT_FALSE(pp.ConfigBarras.MostrarCodigo);
    // A height that is not a number leaves the earlier 80 in place, unlike the QR code type, which
    // falls back to a default.
    EXPECT_EQ(pp.ConfigBarras.Altura, 80);
    pp.DecodificarTags("<barra_mostrar>FALSE</barra_mostrar><barra_mostrar>-2</barra_mostrar>");
    // The two blocks apply from left to right, so the last one decides; a number other than zero,
    // even a negative one, counts as true.
    EXPECT_TRUE(pp.ConfigBarras.MostrarCodigo);
}

TEST(PdvPosPrinterTags, GavetaModoPaginaELogo) {
    ImpressoraMemoria imp;
    TPdvPosPrinter& pp = imp.pp;
    // The text names the drawer from 1 while the command counts from 0, so 2 gives 01. Text that
    // is not a number opens the first drawer.
    EXPECT_EQ(X(pp.DecodificarTags("<abre_gaveta>2</abre_gaveta>")), X(H("1B 70 01 32 C8")));
    EXPECT_EQ(X(pp.DecodificarTags("<abre_gaveta>x</abre_gaveta>")), X(H("1B 70 00 32 C8")));

    EXPECT_TRUE(pp.DecodificarTags("<mp_direcao>1</mp_direcao><mp_esquerda>10</mp_esquerda><mp_topo>20</mp_topo>"
                                   "<mp_largura>300</mp_largura><mp_altura>400</mp_altura><mp_espaco>286</mp_espaco>")
                    .isEmpty());
    EXPECT_EQ(pp.ConfigModoPagina.Direcao, dirTopoParaBaixo);
    // 286 is 256 + 30, and the command has a single byte for the spacing.
    EXPECT_EQ(pp.ConfigModoPagina.EspacoEntreLinhas, 30);   // low byte
    // The region goes out as left, top, width and height, two bytes each with the low one first:
    // 300 is 2C 01 and 400 is 90 01.
    EXPECT_EQ(X(pp.DecodificarTags("</mp_configurar>")), X(H("1B 54 03 1B 33 1E 1B 57 0A 00 14 00 2C 01 90 01")));
    pp.DecodificarTags("<mp_direcao>x</mp_direcao>");
    EXPECT_EQ(pp.ConfigModoPagina.Direcao, dirEsquerdaParaDireita);
    EXPECT_EQ(X(pp.DecodificarTags("<mp_pos>300,5</mp_pos>")), X(H("1B 24 2C 01 1D 24 05 00")));
    // A missing second coordinate counts as 0, as does one that is not a number.
    EXPECT_EQ(X(pp.DecodificarTags("<mp_pos>7</mp_pos>")), X(H("1B 24 07 00 1D 24 00 00")));
    EXPECT_EQ(X(pp.DecodificarTags("<mp_pos>a,b</mp_pos>")), X(H("1B 24 00 00 1D 24 00 00")));

    pp.DecodificarTags("<logo_kc1>304</logo_kc1><logo_kc2>49</logo_kc2><logo_fatorx>2</logo_fatorx>"
                       "<logo_fatory>3</logo_fatory>");
    // The key code 304 is 256 + 48, and only its low byte, 30 hex, is sent.
    EXPECT_EQ(X(pp.DecodificarTags("</logo>")), X(H("1D 28 4C 06 00 30 45 30 31 02 03")));
    // With the logo switched off the tag prints nothing; the key codes are not needed to silence
    // it.
    pp.DecodificarTags("<logo_imprimir>0</logo_imprimir>");
    EXPECT_TRUE(pp.ConfigLogo.IgnorarLogo);
    EXPECT_TRUE(pp.DecodificarTags("</logo>").isEmpty());
    pp.DecodificarTags("<logo_imprimir>1</logo_imprimir>");
    EXPECT_FALSE(pp.ConfigLogo.IgnorarLogo);
}

TEST(PdvPosPrinterTags, Imagens) {
    ImpressoraMemoria imp;
    TPdvPosPrinter& pp = imp.pp;
    // Every image ends with this command, which prints the graphic stored by the one before it.
    const QByteArray fim = H("1D 28 4C 02 00 30 32");
    // ASCII art of 0 and 1.
    EXPECT_EQ(X(pp.DecodificarTags("<bmp>\n1000000001\n0100000010\n</bmp>")),
              X(H("1D 28 4C 0E 00 30 70 30 01 01 31 0A 00 02 00 80 40 40 80") + fim));
    EXPECT_TRUE(pp.DecodificarTags("<bmp>   </bmp>").isEmpty());

    // A monochrome BMP in Base64: 8 x 1, black at both ends.
    QByteArray bmp = "BM" + LE4(66) + LE4(0) + LE4(62) + LE4(40) + LE4(8) + LE4(1) + LE2(1) + LE2(1) + LE4(0) +
                     LE4(4) + LE4(0) + LE4(0) + LE4(2) + LE4(0) + H("00 00 00 00 FF FF FF 00") + H("7E 00 00 00");
    EXPECT_EQ(X(pp.DecodificarTags("<bmp>" + bmp.toBase64() + "</bmp>")),
              X(H("1D 28 4C 0B 00 30 70 30 01 01 31 08 00 01 00 81") + fim));

    // A file path.
    QTemporaryDir dir;
    // Eight black pixels fill one byte, FF, so a wrong polarity or width would show at once.
    QImage img(8, 1, QImage::Format_RGB32);
    img.fill(Qt::black);
    const QString arquivo = dir.filePath("logo.png");
    ASSERT_TRUE(img.save(arquivo));
    EXPECT_EQ(X(pp.DecodificarTags("<bmp>" + arquivo.toLocal8Bit() + "</bmp>")),
              X(H("1D 28 4C 0B 00 30 70 30 01 01 31 08 00 01 00 FF") + fim));
    try {
        pp.DecodificarTags("<bmp>" + dir.filePath("falta.bmp").toLocal8Bit() + "</bmp>");
        FAIL() << "arquivo inexistente";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(S(e.mensagem()), S("Arquivo: " + dir.filePath("falta.bmp") + " não encontrado"));
    }
    // The exception left from inside a block, and the component's processor must still return to
    // depth 0.
    EXPECT_EQ(pp.TagProcessor().Chamada(), 0);
}

// A set that lacks a block's command prints the content as plain text, so nothing the user wrote
// is lost. A plain tag without a command prints nothing and does not change the state either: page
// mode stays off.
TEST(PdvPosPrinterTags, TagsQueOConjuntoNaoImprime) {
    ImpressoraMemoria imp(ppEscBematech);
    EXPECT_EQ(imp.pp.DecodificarTags("<code128c>12</code128c>"), QByteArray("12"));
    EXPECT_TRUE(imp.pp.DecodificarTags("<mp>").isEmpty());
    EXPECT_FALSE(imp.pp.ModoPagina());
    ImpressoraMemoria p2(ppEscEpsonP2);
    EXPECT_EQ(p2.pp.DecodificarTags("<ce>meio</ce>"), QByteArray("meio"));
    EXPECT_EQ(p2.pp.DecodificarTags("<qrcode>q</qrcode>"), QByteArray("q"));
}

TEST(PdvPosPrinterTags, IgnorarTraduzirEIgnorarTagsNoComponente) {
    ImpressoraMemoria imp;
    imp.pp.setIgnorarTags(true);
    // The dropped centring block adds no blanks and hands over its content as written, with the
    // inner tags visible.
    EXPECT_EQ(imp.pp.DecodificarTags("<n>a</n><ce><n>b</n></ce>"), QByteArray("a<n>b</n>"));
    imp.pp.setIgnorarTags(false);
    imp.pp.setTraduzirTags(false);
    EXPECT_EQ(imp.pp.DecodificarTags("<n>a</n>"), QByteArray("<n>a</n>"));
    imp.pp.setTraduzirTags(true);
    EXPECT_EQ(imp.pp.DecodificarTags("<ignorar_tags><n>a</n></ignorar_tags>"), QByteArray("<n>a</n>"));
    // An unknown tag is not removed; it prints in lower case, while the registered one works in
    // capitals.
    EXPECT_EQ(imp.pp.DecodificarTags("<N>A<Nada>"), H("1B 21 08") + "A<nada>");
}

} // namespace arquivo_PdvPosPrinterTagsTest
