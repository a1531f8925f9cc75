// The A4 DANFE: the page model (layout switches, logo), the pages filled from
// NF-e XML written here (files, page counts, texts through pdftotext, word
// positions through pdftotext -bbox-layout) and the item rows, with the
// product look-up on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/Configuracoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/PerfilInstalacao.h"
#include "platform/fs/Pastas.h"
#include "platform/report/Relatorio.h"
#include "platform/ui/Mensagem.h"
#include "printing/Danfe.h"
#include "printing/DanfeXml.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pugixml.hpp>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DanfeTest {

namespace {

// --- the XML of a note -------------------------------------------------------------------------

struct Item {
    QString cProd;
    QString xProd;
    // Null and empty differ here: xmlDe leaves the infAdProd element out when this is null, and
    // writes an element, possibly empty, for any other value. The default is null, so a plain item
    // has no additional text.
    QString infAdProd;
    // The batch decides whether the item counts as a medicine in the XML: with nLote empty no med
    // group is written and dVal is ignored, so a test of the batch line must set both.
    QString nLote;
    QString dVal;
    // In the notation of the XML, with a decimal point and more decimals than the page prints.
    // With the settings of Cenario, three decimals for quantities and two for prices, these
    // defaults print as "2,000" and "5,25".
    QString qCom = QStringLiteral("2.0000");
    QString vUnCom = QStringLiteral("5.2500");
    bool ipi = false;
    // Chooses the tax group: false writes ICMS00 with base, rate and value, true writes ICMSSN102,
    // which carries just the origin and the CSOSN code, so the amounts of that row have nothing to
    // read.
    bool csosn = false;
};

// The defaults make a complete note except for the items: a test must fill itens, because a note
// without them draws nothing. The other fields are changed one at a time, so that a failing
// expectation points at the field under test.
struct Nota {
    QString raiz = QStringLiteral("NFe");   // or nfeProc
    // Too short to hold an access key. For such a note the tests expect the PDF name to be built
    // from the issuer, model and series, as in "0000123-1-1 - 12345678000195--1.pdf"; a test that
    // wants the key in the name sets the 44 digits after "NFe".
    QString id = QStringLiteral("NFe1");
    int nNF = 123;
    QString serie = QStringLiteral("1");
    QString tpNF = QStringLiteral("1");
    QString dhSaiEnt = QStringLiteral("2024-05-06T14:30:00-03:00");
    QString emitente = QStringLiteral("COMERCIO DE MEDICAMENTOS LTDA");
    QString foneEmitente = QStringLiteral("8233334444");
    QString destinatario = QStringLiteral("MARIA DA SILVA");
    QString foneDestinatario = QStringLiteral("82999991234");
    QString cpf = QStringLiteral("52998224725");
    QString modFrete = QStringLiteral("0");
    // The number of instalments written. Keep it between 0 and 9: the digit goes straight into the
    // month of the due date, so 2 gives 2024-02-10 while 10 would give the malformed 2024-010-10.
    int duplicatas = 0;
    QString infCpl;
    QList<Item> itens;
};

// Codes start at 201 and names at "PRODUTO 01", so item 16 is code 216, "PRODUTO 16". The
// two-digit padding matters to the tests that search the page text: an unpadded "PRODUTO 1" would
// also be found inside "PRODUTO 16". This holds up to 99 items.
QList<Item> itensNumerados(int n) {
    QList<Item> itens;
    for (int i = 1; i <= n; ++i)
        itens.append({QString::number(200 + i), QStringLiteral("PRODUTO %1").arg(i, 2, 10, QLatin1Char('0'))});
    return itens;
}

// Joins the parts in a fixed order: header, items, totals and transport, instalments, additional
// text, and the optional outer element. The field values go in unescaped, so a test value must not
// hold characters such as an ampersand or a less-than sign unless broken XML is wanted. Several
// tests later search for exact pieces of this text, so a change of spacing or element order here
// can silently disarm their replacements.
QString xmlDe(const Nota& n) {
    QString det;
    for (qsizetype i = 0; i < n.itens.size(); ++i) {
        const Item& it = n.itens.at(i);
        QString med;
        // The med group becomes part of prod, after vProd, through the sixth marker of the item
        // template below.
        if (!it.nLote.isEmpty())
            med = QStringLiteral("<med><nLote>%1</nLote><dVal>%2</dVal></med>").arg(it.nLote, it.dVal);
        const QString icms = it.csosn ? QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>")
                                      : QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><vBC>10.50</vBC>"
                                                       "<pICMS>18.00</pICMS><vICMS>1.89</vICMS></ICMS00>");
        const QString ipi = it.ipi ? QStringLiteral("<IPI><IPITrib><pIPI>5.00</pIPI><vIPI>0.53</vIPI></IPITrib></IPI>") : QString();
        // The item number is filled first and takes the first marker. The single call with eight
        // texts then fills the second to the ninth marker in one pass, so a percent sign inside a
        // product name or an additional text is not taken for a marker.
        det += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><xProd>%3</xProd><NCM>30049099</NCM>"
                              "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>%4</qCom><vUnCom>%5</vUnCom><vProd>10.50</vProd>%6"
                              "</prod><imposto><ICMS>%7</ICMS>%8</imposto>%9</det>")
                   .arg(i + 1)
                   .arg(it.cProd, it.xProd, it.qCom, it.vUnCom, med, icms, ipi,
                        it.infAdProd.isNull() ? QString() : QStringLiteral("<infAdProd>%1</infAdProd>").arg(it.infAdProd));
    }
    QString cobr;
    // Without instalments the whole cobr group is missing, not empty. One number fills the three
    // markers of an instalment: the sixth is DUP6, due on 2024-06-10, worth 6.00.
    if (n.duplicatas > 0) {
        cobr = QStringLiteral("<cobr>");
        for (int d = 1; d <= n.duplicatas; ++d)
            cobr += QStringLiteral("<dup><nDup>DUP%1</nDup><dVenc>2024-0%1-10</dVenc><vDup>%1.00</vDup></dup>").arg(d);
        cobr += QStringLiteral("</cobr>");
    }
    const QString infAdic = n.infCpl.isEmpty() ? QString() : QStringLiteral("<infAdic><infCpl>%1</infCpl></infAdic>").arg(n.infCpl);
    // Nine texts fill the markers 1 to 9 together, and the second call then puts the Id into the
    // remaining marker, the tenth. A header text that itself held a numbered marker would be
    // filled by that second call in place of the Id. The items, instalments and additional text
    // are joined after the calls, so they are not scanned for markers.
    QString nfe = QStringLiteral(
                      "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"%10\" versao=\"4.00\">"
                      "<ide><natOp>VENDA DE MERCADORIA</natOp><serie>%1</serie><nNF>%2</nNF>"
                      "<dhEmi>2024-05-06T10:00:00-03:00</dhEmi><dhSaiEnt>%3</dhSaiEnt><tpNF>%4</tpNF></ide>"
                      "<emit><CNPJ>12345678000195</CNPJ><xNome>%5</xNome><enderEmit><fone>%6</fone></enderEmit>"
                      "<IE>240000048</IE></emit>"
                      "<dest><CPF>%7</CPF><xNome>%8</xNome><enderDest><xLgr>RUA DAS FLORES</xLgr><nro>200</nro>"
                      "<xBairro>FAROL</xBairro><xMun>MACEIO</xMun><UF>AL</UF><CEP>57000000</CEP><fone>%9</fone>"
                      "</enderDest><IE></IE></dest>")
                      .arg(n.serie, QString::number(n.nNF), n.dhSaiEnt, n.tpNF, n.emitente, n.foneEmitente, n.cpf,
                           n.destinatario, n.foneDestinatario)
                      .arg(n.id) +
                  det +
                  QStringLiteral("<total><ICMSTot><vBC>10.50</vBC><vICMS>1.89</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
                                 "<vProd>157.50</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>"
                                 "<vIPI>0.00</vIPI><vOutro>0.00</vOutro><vNF>157.50</vNF></ICMSTot></total>"
                                 "<transp><modFrete>%1</modFrete><transporta><CNPJ>11222333000181</CNPJ>"
                                 "<xNome>TRANSPORTES ALAGOAS</xNome></transporta><vol><qVol>3</qVol><esp>CAIXA</esp>"
                                 "<pesoL>12.500</pesoL><pesoB>13.000</pesoB></vol></transp>")
                      .arg(n.modFrete) +
                  cobr + infAdic + QStringLiteral("</infNFe></NFe>");
    // The outer element adds the protocol group next to the note, as in an authorised NF-e. Its
    // namespace is declared again on the wrapper, so protNFe belongs to the same namespace as the
    // note.
    if (n.raiz == QLatin1String("nfeProc"))
        nfe = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") + nfe +
              QStringLiteral("<protNFe><infProt><nProt>127240000012345</nProt></infProt></protNFe></nfeProc>");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + nfe;
}

// The pages shown, recorded instead of the preview window.
class PaginasGravadas : public VisualizacaoDanfe {
public:
    // Appends to both lists in the same call, so index p is the same page in paginas and arquivos.
    // The document is copied, which lets the tests look at its labels after the form that drew it
    // is gone.
    void visualizar(const rel::Documento& pagina, const QString& arquivoPdf) override {
        paginas.append(pagina);
        arquivos.append(arquivoPdf);
    }
    QList<rel::Documento> paginas;
    QStringList arquivos;
};

// One installation folder, the settings of a sale screen and the recorded
// pages and boxes.
class Cenario {
public:
    // Redirects the process-wide installation folder to this object's temporary one, so the PDFs
    // land where pastaPdf looks. As that setting is global, the last Cenario built wins: with two
    // alive, the first must have finished generating before the second is built. The pointers put
    // into ctx refer to members of this same object.
    Cenario() {
        definirPastaInstalacao(pasta.path());
        principal.enderecoEmitente = QStringLiteral("Rua do Comércio");
        principal.numeroLogradouroEmitente = QStringLiteral("15");
        principal.cepEmitente = QStringLiteral("57020-000");
        principal.bairroEmitente = QStringLiteral("Centro");
        // The comma is part of the configured city. The page is expected to join the district, the
        // city and the state as "Centro , Maceió, AL", so the comma in that line comes from here.
        principal.cidadeEmitente = QStringLiteral("Maceió,");
        principal.vEstado = QStringLiteral("AL");
        principal.emailEmitente = QStringLiteral("loja@exemplo.com.br");
        principal.vCasasQtd = 3;
        principal.vCasasPreco = 2;
        ctx.principal = &principal;
        ctx.visualizacao = &gravadas;
        ctx.pastaLogo = pasta.path();   // no Logo_Cupom.JPG
    }
    // Runs before the members are destroyed, so the global folder setting is cleared while the
    // temporary folder still exists, and a later test does not inherit a path that has been
    // removed.
    ~Cenario() { definirPastaInstalacao(QString()); }

    // The item and page counters live in ctx between calls, so they are put back to the start
    // before a note is drawn. The XML goes in as text with an empty file name; the test of the
    // file route calls gerarDanfeXml directly.
    void gerar(const QString& xml, int codigoPasta = 5) {
        ctx.proximoItemDanfe = 1;
        ctx.paginaDanfe = 0;
        ctx.totalPaginasDanfe = 0;
        gerarDanfeXml(ctx, codigoPasta, QString(), xml);
    }
    // Rebuilds the path the generator is expected to use, with the folder code as the last level.
    // The accented names must match exactly, otherwise arquivosPdf would list nothing and the
    // checks for an empty list would pass for the wrong reason.
    QString pastaPdf(int codigoPasta = 5) const {
        return pasta.path() + QStringLiteral("/Nota Fiscal Eletrônica/Reimpressão/") + QString::number(codigoPasta);
    }
    // Sorted by name so that it can be compared with a literal list. The space sorts before the
    // full stop, so "0000123-1-1 - ..." comes before "0000123-1-1.pdf". A folder that was never
    // created gives an empty list.
    QStringList arquivosPdf(int codigoPasta = 5) const {
        return QDir(pastaPdf(codigoPasta)).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // The text of one label on page i.
    QString texto(int pagina, const QString& nome) const {
        // The page index starts at zero and must exist, which is why the tests assert the page
        // count first. A label missing from the page and a label with empty text both come back as
        // equal to an empty string, so an expectation of emptiness does not prove that the label
        // is there.
        const QStringList t = gravadas.paginas.at(pagina).textos(nome);
        return t.isEmpty() ? QString() : t.first();
    }

    // Declared first and so destroyed last, after the settings, the recorded pages and the context
    // that work with paths inside it.
    QTemporaryDir pasta;
    TConfiguracoesPrincipal principal;
    PaginasGravadas gravadas;
    ContextoDanfe ctx;
    // Collects the message boxes shown while the scenario lives. The tests read them through
    // mostradas, both to check a message and to prove that a normal note raised none.
    ui::RoteiroAtivo roteiro;
};

// --- the page model ----------------------------------------------------------------------------

TEST(FormDanfe, PaginaA4FixaComCelulasDasQuinzeLinhas) {
    // The arguments are the logo bytes, the logo format, the one-item layout switch and, where
    // given, the folder searched for the logo file.
    TFormDanfe f({}, {}, false);
    EXPECT_EQ(f.RLReport1.papelMm, QSizeF(210, 297));
    EXPECT_EQ(f.RLReport1.bandas.size(), 1);
    EXPECT_EQ(TFormDanfe::nomeCelula(1, 1), QStringLiteral("a1"));
    EXPECT_EQ(TFormDanfe::nomeCelula(10, 11), QStringLiteral("j11"));
    // The letters run from a to j and then from l to p, skipping k, which makes fifteen rows. Row
    // 11, column 11 is the one odd name seen here, with a capital L, while its neighbour in column
    // 10 is "l10"; code that builds cell names by hand would miss it.
    EXPECT_EQ(TFormDanfe::nomeCelula(11, 11), QStringLiteral("L11"));
    EXPECT_EQ(TFormDanfe::nomeCelula(11, 10), QStringLiteral("l10"));
    EXPECT_EQ(TFormDanfe::nomeCelula(15, 16), QStringLiteral("p16"));
    // Walks the 15 by 16 grid, 240 cells, so that an irregular name among them shows up as a
    // missing control and not later as an empty cell on a printed page.
    for (int linha = 1; linha <= 15; ++linha)
        for (int coluna = 1; coluna <= 16; ++coluna)
            EXPECT_TRUE(f.RLReport1.temControle(TFormDanfe::nomeCelula(linha, coluna))) << linha << "/" << coluna;
    // The description 3 px above the code, the second line 6 px below it.
    EXPECT_EQ(f.controle(QStringLiteral("a1")).ret.top(), 625);
    // Column 1 is the reference of the row: 625 - 3 gives 622 for the description and 625 + 6
    // gives 631 for the second line, which is column 16.
    EXPECT_EQ(f.controle(QStringLiteral("a2")).ret.top(), 622);
    EXPECT_EQ(f.controle(QStringLiteral("a16")).ret.top(), 631);
    EXPECT_EQ(f.controle(QStringLiteral("p1")).ret.top(), 893);
    // Hidden at design, shown by the filling.
    EXPECT_FALSE(f.controle(QStringLiteral("rlblPrevisualizao")).visivel);
    EXPECT_FALSE(f.controle(QStringLiteral("RLMemo1")).visivel);
    EXPECT_FALSE(f.controle(QStringLiteral("RLMemo2")).visivel);
    // These are the design texts. They are still on the page when the filling does not replace
    // them, as the protocol label shows in the nfeProc test.
    EXPECT_EQ(f.texto(QStringLiteral("RLLabel65")), QStringLiteral("SÉRIE: 1"));
    EXPECT_EQ(f.texto(QStringLiteral("QRLabelPROTOCOLO")), QStringLiteral("PROTOCOLO"));
    EXPECT_EQ(f.texto(QStringLiteral("QrlCGC")), QStringLiteral("CGC/CNPJ"));
    // The issuer lines, shifted right at creation.
    EXPECT_EQ(f.controle(QStringLiteral("QrlbEMpresa")).ret.left(), 150);
    EXPECT_EQ(f.controle(QStringLiteral("QrlbEndereco")).ret.left(), 160);
    EXPECT_EQ(f.controle(QStringLiteral("QrlbEndereco")).alinhamento, rel::Alinhamento::Centro);
    EXPECT_FALSE(f.temLogo());
    // Drawing an unfilled form must already give exactly one page; a control reaching beyond the
    // page could otherwise push the output onto a second one.
    const rel::Documento d = f.gerar();
    ASSERT_EQ(d.paginas.size(), 1);
}

TEST(FormDanfe, LogoRetratoPosicoesAbsolutas) {
    // With the format "R" the logo is upright, 105 px wide from 30 to 135, and the issuer's lines
    // move to fixed places beside it: left edge 210 and tops 12 px apart, from 108 to 144. The
    // values are absolute, so they do not depend on the shift applied at creation.
    TFormDanfe f({}, QStringLiteral("R"), false);
    EXPECT_EQ(f.controle(QStringLiteral("RLI_logo")).ret, QRectF(30, 87, 105, 98));
    const struct {
        const char* nome;
        double topo;
    } linhas[] = {{"QrlbEMpresa", 108}, {"QrlbEndereco", 120}, {"QrlbBairro", 132}, {"QrlbTelefone", 144}};
    for (const auto& l : linhas) {
        const QRectF r = f.controle(QString::fromLatin1(l.nome)).ret;
        EXPECT_EQ(r.left(), 210) << l.nome;
        EXPECT_EQ(r.top(), l.topo) << l.nome;
    }
    // The format "P" gives the wide logo box, 209 by 50 px at the same top as the upright one.
    TFormDanfe normal({}, QStringLiteral("P"), false);
    EXPECT_EQ(normal.controle(QStringLiteral("RLI_logo")).ret, QRectF(76, 87, 209, 50));
}

TEST(FormDanfe, LayoutUmItemAbreAsLinhasNumaSoMoldura) {
    TFormDanfe f({}, {}, true);
    // Shared by the two passes, so the state after the second call is held to exactly the same
    // expectations as the state after the constructor.
    auto verificar = [&] {
        for (int linha = 1; linha <= 15; ++linha) {
            const rel::Controle& c = f.controle(TFormDanfe::nomeCaixaLinha(linha));
            // The full frame is switched off and replaced by single borders. Left and right on
            // each of the fifteen boxes join into one continuous frame, and the bottom border on
            // row 15 closes it; a bottom border on another row would draw a line across the free
            // text.
            EXPECT_FALSE(c.moldura) << linha;
            EXPECT_TRUE(c.bordas.esquerda && c.bordas.direita) << linha;
            EXPECT_FALSE(c.bordas.superior) << linha;
            EXPECT_EQ(c.bordas.inferior, linha == 15) << linha;
        }
        EXPECT_TRUE(f.RLReport1.temControle(QStringLiteral("RLDraw78")));
        EXPECT_TRUE(f.controle(QStringLiteral("RLDraw48")).visivel);
    };
    verificar();
    // The constructor has already applied the layout, and the filling of an item can ask for it
    // again. A second call must therefore neither add controls twice nor undo a border.
    f.layoutUmItem();   // twice: the same page
    verificar();
    TFormDanfe normal({}, {}, false);
    EXPECT_TRUE(normal.controle(QStringLiteral("RLDraw55")).moldura);
    // The drawn page carries the sides only.
    const rel::Documento d = f.gerar();
    // The checks above look at the form's controls. This one looks at the drawn document, to show
    // that the borders survive the drawing.
    const rel::Item* ultima = d.item(QStringLiteral("RLDraw75"));
    ASSERT_NE(ultima, nullptr);
    EXPECT_TRUE(ultima->bordas.inferior);
    EXPECT_FALSE(ultima->moldura);
}

// Encodes a solid 40 by 20 picture into memory in the format given. The width matters: the logo
// test compares it with the 30 of the file on disk to tell which source was used. The buffer must
// be open for writing before the image is saved into it.
QByteArray imagem(const char* formato) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, formato);
    return bytes;
}

TEST(FormDanfe, LogoJpegOuBitmapDoInicioOuArquivoSoComFluxoVazio) {
    QTemporaryDir pasta;
    // A JPEG, a bitmap read from its start; the file only without a stream.
    EXPECT_TRUE(TFormDanfe(imagem("JPEG"), {}, false, pasta.path()).temLogo());
    EXPECT_TRUE(TFormDanfe(imagem("BMP"), {}, false, pasta.path()).temLogo());
    // Neither bytes nor a file at this point: the form is expected to go without a logo and raise
    // no error.
    EXPECT_FALSE(TFormDanfe({}, {}, false, pasta.path()).temLogo());
    QImage arquivo(30, 30, QImage::Format_RGB32);
    arquivo.fill(Qt::red);
    ASSERT_TRUE(arquivo.save(pasta.path() + QStringLiteral("/Logo_Cupom.JPG"), "JPEG"));
    TFormDanfe doArquivo({}, {}, false, pasta.path());
    ASSERT_TRUE(doArquivo.temLogo());
    // A width of 30 means the file was loaded. Two lines below, with the same file still in the
    // folder, a width of 40 means the bytes took precedence over it.
    EXPECT_EQ(doArquivo.controle(QStringLiteral("RLI_logo")).imagem.width(), 30);
    TFormDanfe doFluxo(imagem("BMP"), {}, false, pasta.path());
    EXPECT_EQ(doFluxo.controle(QStringLiteral("RLI_logo")).imagem.width(), 40);
    // Bytes that are present but are no image must throw. The valid file is in the folder by now,
    // so this also shows that bad bytes do not fall back to it.
    EXPECT_THROW(TFormDanfe(QByteArray("nao e imagem"), {}, false, pasta.path()), Excecao);
}

// --- pages from the XML ------------------------------------------------------------------------

TEST(DanfeXml, PaginasDeQuinzeItensArquivosENumeracao) {
    // Fifteen items fit one page, so 15 and 16 are the two sides of the limit. In the expected
    // names the parts are the number padded to seven digits, the page and the page count: 16 items
    // give 0000123-1-2 and 0000123-2-2.
    struct Caso {
        int itens;
        QStringList arquivos;
    };
    // Each page's own file, named by the note (here without a key: the
    // issuer, no model, series 1); the number's name a copy of it.
    const Caso casos[] = {
        {1, {QStringLiteral("0000123-1-1")}},
        {15, {QStringLiteral("0000123-1-1")}},
        {16, {QStringLiteral("0000123-1-2"), QStringLiteral("0000123-2-2")}},
    };
    for (const Caso& c : casos) {
        Cenario cen;
        Nota n;
        n.itens = itensNumerados(c.itens);
        cen.gerar(xmlDe(n));
        // Two files per page: the note's own and the one under the number's name. One page leaves
        // two files in the folder, sixteen items leave four.
        QStringList esperados;
        for (const QString& a : c.arquivos)
            esperados << a + QStringLiteral(" - 12345678000195--1.pdf") << a + QStringLiteral(".pdf");
        esperados.sort();
        EXPECT_EQ(cen.arquivosPdf(), esperados) << c.itens;
        EXPECT_TRUE(cen.roteiro.mostradas().empty()) << c.itens;
        ASSERT_EQ(cen.gravadas.paginas.size(), c.arquivos.size()) << c.itens;
        for (qsizetype p = 0; p < c.arquivos.size(); ++p) {
            const QString arquivo = cen.pastaPdf() + QLatin1Char('/') + c.arquivos.at(p) + QStringLiteral(" - 12345678000195--1.pdf");
            EXPECT_EQ(cen.gravadas.arquivos.at(p), arquivo);
            // Compares the texts and not the bytes, which is enough to show that the number's name
            // holds the same page.
            EXPECT_EQ(pdf::texto(arquivo, false), pdf::texto(cen.pastaPdf() + QLatin1Char('/') + c.arquivos.at(p) + QStringLiteral(".pdf"), false));
            QString erro;
            // One page inside the PDF even when the note takes two, because a file holds a single
            // sheet. The size is compared with a tolerance of 1 mm, since PDF sizes are in points
            // and do not convert to whole millimetres.
            const pdf::Info info = pdf::info(arquivo, &erro);
            ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
            EXPECT_EQ(info.paginas, 1);
            EXPECT_NEAR(info.tamanhoMm.width(), 210, 1);
            EXPECT_NEAR(info.tamanhoMm.height(), 297, 1);
            const QString texto = pdf::texto(arquivo, false);
            EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("Folha: %1 de %2").arg(p + 1).arg(c.arquivos.size())));
            EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("MARIA DA SILVA")));
            EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("157.50")));
            EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("Pré visualização do DANFE documento sem valor fiscal")));
            EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("N° 0000123")));
            // The items of this page, in order, and none of another page.
            const int primeiro = p * 15 + 1, ultimo = std::min<int>(c.itens, (p + 1) * 15);
            // Starting at -1 makes the first comparison do two jobs: a name that is not found also
            // gives -1 and fails, and a found one must lie after the item before it. For the
            // second sheet of 16 items, p is 1, the range is 16 to 16, and the other fifteen names
            // must be absent.
            qsizetype ondeAnterior = -1;
            for (int i = 1; i <= c.itens; ++i) {
                const QString nome = QStringLiteral("PRODUTO %1").arg(i, 2, 10, QLatin1Char('0'));
                const qsizetype onde = texto.indexOf(nome);
                if (i >= primeiro && i <= ultimo) {
                    EXPECT_GT(onde, ondeAnterior) << nome.toStdString() << " na folha " << p + 1;
                    ondeAnterior = onde;
                } else {
                    EXPECT_EQ(onde, -1) << nome.toStdString() << " na folha " << p + 1;
                }
            }
        }
        // Back to the start for the next note.
        EXPECT_EQ(cen.ctx.proximoItemDanfe, 1);
        EXPECT_EQ(cen.ctx.paginaDanfe, 0);
        EXPECT_EQ(cen.ctx.totalPaginasDanfe, 0);
    }
}

// Two notes of one number for one person (two series, so two keys): each
// keeps its own pages' file, the one shown is its own, and the number's
// name holds the note drawn last. A file at that name printed before each
// note had its own is kept aside, never written over; the same note drawn
// again writes over its own file.
TEST(DanfeXml, DuasNotasDoMesmoNumeroCadaUmaComSeuPdf) {
    const QString chave1 = QStringLiteral("35240512345678000195550010008910001234567890");
    const QString chave2 = QStringLiteral("35240512345678000195550020008910001234567891");
    // The expected lists follow the order of QDir::Name: the two keys, then "anterior", then the
    // plain name. Both notes are called 0008910-1-1 although the second has series 2, because
    // those two digits are the page and the page count.
    struct Caso {
        const char* nome;
        QByteArray antes;   // 0008910-1-1.pdf before the first note
        QStringList arquivos;
    };
    const Caso casos[] = {
        {"sem PDF de antes", {},
         {QStringLiteral("0008910-1-1 - ") + chave1 + QStringLiteral(".pdf"),
          QStringLiteral("0008910-1-1 - ") + chave2 + QStringLiteral(".pdf"), QStringLiteral("0008910-1-1.pdf")}},
        {"com o PDF de uma nota desenhada antes", QByteArray("%PDF-1.4 impresso antes"),
         {QStringLiteral("0008910-1-1 - ") + chave1 + QStringLiteral(".pdf"),
          QStringLiteral("0008910-1-1 - ") + chave2 + QStringLiteral(".pdf"),
          QStringLiteral("0008910-1-1 - anterior.pdf"), QStringLiteral("0008910-1-1.pdf")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Cenario cen;
        // The seeded file needs its folder made by hand, as nothing has been generated yet in this
        // scenario.
        if (!c.antes.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(cen.pastaPdf()));
            QFile f(cen.pastaPdf() + QStringLiteral("/0008910-1-1.pdf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.antes);
        }
        Nota primeira;
        primeira.nNF = 8910;
        primeira.id = QStringLiteral("NFe") + chave1;
        primeira.itens = itensNumerados(1);
        // A copy, so that number, person's document and items stay equal and the notes differ in
        // the series, the Id and the recipient's name. The name is what tells the PDFs apart
        // below.
        Nota segunda = primeira;
        segunda.serie = QStringLiteral("2");
        segunda.id = QStringLiteral("NFe") + chave2;
        segunda.destinatario = QStringLiteral("JOAO PEREIRA");
        cen.gerar(xmlDe(primeira));
        cen.gerar(xmlDe(segunda));
        // The repeated call must reuse the path of the second note. It also shows that a file
        // under the number's name written by an earlier drawing is replaced without another copy
        // kept aside, since the expected list has at most one "anterior".
        cen.gerar(xmlDe(segunda));
        ASSERT_EQ(cen.gravadas.arquivos.size(), 3);
        EXPECT_NE(cen.gravadas.arquivos.at(0), cen.gravadas.arquivos.at(1));
        EXPECT_EQ(cen.gravadas.arquivos.at(1), cen.gravadas.arquivos.at(2));
        EXPECT_EQ(cen.arquivosPdf(), c.arquivos);
        const QString daPrimeira = pdf::texto(cen.gravadas.arquivos.at(0), false);
        EXPECT_TRUE(pdf::temFrase(daPrimeira, QStringLiteral("MARIA DA SILVA"))) << daPrimeira.toStdString();
        EXPECT_TRUE(pdf::temFrase(daPrimeira, QStringLiteral("SÉRIE: 1")));
        const QString daSegunda = pdf::texto(cen.gravadas.arquivos.at(1), false);
        EXPECT_TRUE(pdf::temFrase(daSegunda, QStringLiteral("JOAO PEREIRA"))) << daSegunda.toStdString();
        // The number's name follows the last drawing, here the second note, so its text equals
        // that of the second note's own file.
        EXPECT_EQ(pdf::texto(cen.pastaPdf() + QStringLiteral("/0008910-1-1.pdf"), false), daSegunda);
        if (!c.antes.isEmpty()) {
            QFile f(cen.pastaPdf() + QStringLiteral("/0008910-1-1 - anterior.pdf"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Compared byte by byte: the older file has to be moved or copied as it was, not drawn
            // again.
            EXPECT_EQ(f.readAll(), c.antes);
        }
    }
}

TEST(DanfeXml, SegundaFolhaSoComOItemDezesseis) {
    Cenario cen;
    Nota n;
    n.itens = itensNumerados(16);
    cen.gerar(xmlDe(n));
    ASSERT_EQ(cen.gravadas.paginas.size(), 2);
    EXPECT_EQ(cen.texto(1, QStringLiteral("a1")), QStringLiteral("216"));
    EXPECT_EQ(cen.texto(1, QStringLiteral("a2")), QStringLiteral("PRODUTO 16"));
    // The second sheet is a form of fifteen rows with one of them filled. A cell still holding a
    // code from the first sheet would show up here.
    for (int linha = 2; linha <= 15; ++linha) EXPECT_EQ(cen.texto(1, TFormDanfe::nomeCelula(linha, 1)), QString()) << linha;
    EXPECT_EQ(cen.texto(0, QStringLiteral("rlPagina")), QStringLiteral("Folha: 1 de 2"));
    EXPECT_EQ(cen.texto(1, QStringLiteral("rlPagina")), QStringLiteral("Folha: 2 de 2"));
}

TEST(DanfeXml, NotaSemItensNaoMostraNemGravaNemAvisa) {
    Cenario cen;
    Nota n;
    cen.gerar(xmlDe(n));
    // Two ways to have no items: no det element at all, and a det whose cProd is empty. In both
    // cases the expected result is silence, with no page, no file and no message box.
    Nota semCodigo;
    semCodigo.itens = {Item{QString(), QStringLiteral("SEM CODIGO")}};
    cen.gerar(xmlDe(semCodigo));
    EXPECT_TRUE(cen.gravadas.paginas.isEmpty());
    EXPECT_TRUE(cen.arquivosPdf().isEmpty());
    EXPECT_TRUE(cen.roteiro.mostradas().empty());
    EXPECT_EQ(cen.ctx.proximoItemDanfe, 1);
}

TEST(DanfeXml, RaizNfeProcEVisualizadaSemChaveNemProtocolo) {
    Cenario cen;
    Nota n;
    n.raiz = QStringLiteral("nfeProc");
    n.itens = itensNumerados(2);
    cen.gerar(xmlDe(n));
    ASSERT_EQ(cen.gravadas.paginas.size(), 1);
    EXPECT_TRUE(cen.roteiro.mostradas().empty());
    // The XML holds a protocol number, yet the label keeps its design text and the key and bar
    // code stay empty: what this route draws is a preview, not the authorised document. The last
    // check of the test confirms that the number is not in the PDF either.
    EXPECT_EQ(cen.texto(0, QStringLiteral("QRLabelPROTOCOLO")), QStringLiteral("PROTOCOLO"));
    EXPECT_EQ(cen.texto(0, QStringLiteral("QrlChave")), QString());
    const rel::Item* barras = cen.gravadas.paginas.at(0).item(QStringLiteral("RLBarcode1"));
    // Asserted because the pointer is used on the next line; it refers to the page kept in
    // gravadas and stays usable while that list is unchanged.
    ASSERT_NE(barras, nullptr);
    EXPECT_TRUE(barras->barras.isEmpty());
    EXPECT_FALSE(pdf::temFrase(pdf::texto(cen.gravadas.arquivos.at(0), false), QStringLiteral("127240000012345")));
}

// A note whose elements carry the namespace's prefix, on every element
// ("<ns2:nfeProc>", "<ns2:NFe>", "<ns2:det>") or only on the protocol
// ("<ns2:protNFe>"), is drawn as the same note without prefixes: the
// elements are read by their local names. Before, the fully prefixed note
// was refused ("<infNFe> não foi encontrado") and nothing was drawn.
TEST(DanfeXml, ElementosComPrefixoDoNamespaceDesenhamAMesmaNota) {
    Nota n;
    n.raiz = QStringLiteral("nfeProc");
    n.itens = itensNumerados(2);
    // IPI, instalments and additional text are switched on so that elements from different
    // branches of the XML are read under the prefix, not just the header and the products.
    n.itens[1].ipi = true;
    n.duplicatas = 2;
    n.infCpl = QStringLiteral("PEDIDO 55");
    const QString semPrefixo = xmlDe(n);
    // Matches the start of opening and closing tags and keeps the slash: "</det>" becomes
    // "</ns2:det>". The XML declaration does not match, since a question mark follows its bracket.
    // Turning xmlns into xmlns:ns2 then binds the prefix that the tags now use.
    static const QRegularExpression abertura(QStringLiteral("<(/?)([A-Za-z])"));
    QString todos = semPrefixo;
    todos.replace(abertura, QStringLiteral("<\\1ns2:\\2"))
        .replace(QStringLiteral("xmlns="), QStringLiteral("xmlns:ns2="));
    todos.replace(QStringLiteral("<ns2:?xml"), QStringLiteral("<?xml"));
    QString soProtocolo = semPrefixo;
    soProtocolo.replace(QStringLiteral("<protNFe>"),
                        QStringLiteral("<ns2:protNFe xmlns:ns2=\"http://www.portalfiscal.inf.br/nfe\">"))
        .replace(QStringLiteral("</protNFe>"), QStringLiteral("</ns2:protNFe>"));
    // Guards the replacements: had they matched nothing, the prefixed case would be the plain note
    // again and the comparison would pass without testing anything.
    ASSERT_TRUE(todos.contains(QStringLiteral("<ns2:infNFe Id=")) && todos.contains(QStringLiteral("</ns2:det>")));

    // Reduces a drawing to a flat list: the message texts, the page count, then "label=text"
    // entries. Each call has its own scenario, so the runs share no counters or files. Comparing
    // two such lists names the label that differs.
    const auto desenhar = [](const QString& xml) {
        Cenario cen;
        cen.gerar(xml);
        QStringList caixas;
        for (const ui::Mensagem& m : cen.roteiro.mostradas()) caixas << m.texto;
        QStringList textos{caixas.join(QLatin1Char('|')), QString::number(cen.gravadas.paginas.size())};
        // With no page recorded there is no index 0 to read, so the list ends after the two first
        // entries and the comparison fails cleanly.
        if (cen.gravadas.paginas.isEmpty()) return textos;
        for (const char* rotulo : {"QRLNFE2", "RLLabel74", "QrlEmissao", "QrlCNPJ", "QrlbEMpresa", "QrlDestRemt",
                                   "QrlCGC", "QrlEndereco", "QRLCidade", "QrlTotal", "QrlvProd", "QRLN_Fatura2",
                                   "QRLValor_2", "QrlFrete", "QrlTransp", "QrlPesoBruto", "RLMemo2", "rlPagina"})
            textos << QString::fromLatin1(rotulo) + QLatin1Char('=') + cen.texto(0, QString::fromLatin1(rotulo));
        for (int linha = 1; linha <= 3; ++linha)
            for (int coluna : {1, 2, 4, 7, 8, 9, 11, 12})
                textos << TFormDanfe::nomeCelula(linha, coluna) + QLatin1Char('=') +
                              cen.texto(0, TFormDanfe::nomeCelula(linha, coluna));
        return textos;
    };
    // The reference is checked before it is used. Otherwise an equal failure in the plain and the
    // prefixed notes would count as success. The value 202 is the code of the second item and 0.53
    // its IPI.
    const QStringList esperado = desenhar(semPrefixo);
    ASSERT_EQ(esperado.at(0), QString());   // no box
    ASSERT_EQ(esperado.at(1), QStringLiteral("1"));
    ASSERT_TRUE(esperado.contains(QStringLiteral("QrlDestRemt=MARIA DA SILVA")));
    ASSERT_TRUE(esperado.contains(TFormDanfe::nomeCelula(2, 1) + QStringLiteral("=202")));
    ASSERT_TRUE(esperado.contains(TFormDanfe::nomeCelula(2, 12) + QStringLiteral("=0.53")));
    const struct {
        const char* caso;
        QString xml;
    } casos[] = {
        {"todos os elementos com prefixo", todos},
        {"só o protocolo com prefixo", soProtocolo},
    };
    for (const auto& c : casos) EXPECT_EQ(desenhar(c.xml), esperado) << c.caso;
}

TEST(DanfeXml, CamposDoCabecalhoDestinatarioFaturaTransporteEAdicionais) {
    Cenario cen;
    Nota n;
    n.itens = itensNumerados(1);
    n.serie = QStringLiteral("3");
    // The page is expected to show 2 in QrlTipoNota for this value: the XML's code is translated,
    // not copied.
    n.tpNF = QStringLiteral("0");
    // One more than the page has room for: DUP6 must be printed, and DUP7 must be left out without
    // an error.
    n.duplicatas = 7;
    // Three asterisks separate lines in the additional text, so RLMemo2 is expected to hold two
    // lines.
    n.infCpl = QStringLiteral("PEDIDO 55***VENDEDOR JOAO");
    cen.gerar(xmlDe(n));
    ASSERT_EQ(cen.gravadas.paginas.size(), 1);
    // Label names and the texts expected for this note. The date and time are taken as written,
    // 2024-05-06T14:30:00-03:00 giving 06/05/2024 and 14:30:00 with no shift of time zone. The
    // issuer's street loses its accent while the city keeps it, so the two lines are not treated
    // alike. QrlMarca is empty because the XML has no such element.
    const struct {
        const char* rotulo;
        QString texto;
    } esperados[] = {
        {"RLLabel74", QStringLiteral("SÉRIE: 3")},
        {"RLLabel65", QStringLiteral("SÉRIE: 3")},   // the stub shows the note's series too
        {"QrlTipoNota", QStringLiteral("2")},
        {"QrlEmissao", QStringLiteral("06/05/2024")},
        {"QrlDtSaida", QStringLiteral("06/05/2024")},
        {"QrlHoraSaida", QStringLiteral("14:30:00")},
        {"QrlCGC", QStringLiteral("52998224725")},
        {"QRLfONE", QStringLiteral("(82)99999-1234")},
        {"QrlEndereco", QStringLiteral("RUA DAS FLORES, 200")},
        {"QrlbTelefone", QStringLiteral("Tel (82)3333-4444, loja@exemplo.com.br")},
        {"QrlbEndereco", QStringLiteral("Rua do Comercio , 15 , 57020-000 , ")},
        {"QrlbBairro", QStringLiteral("Centro , Maceió, AL")},
        {"QrlReceboProduto",
         QStringLiteral("RECEBEMOS DE COMERCIO DE MEDICAMENTOS LTDA OS PRODUTOS/SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADA AO LADO")},
        {"rlInfo", QStringLiteral("EMISSÃO: 06/05/2024 DEST/REME: MARIA DA SILVA VALOR TOTAL: 157.50")},
        {"QRLN_Fatura6", QStringLiteral("DUP6")},
        {"QRLVenc_2", QStringLiteral("10/02/2024")},
        {"QRLValor_3", QStringLiteral("3.00")},
        {"QrlFrete", QStringLiteral("0 - Emitente")},
        {"QrlCNPJTransp", QStringLiteral("11222333000181")},
        {"QrlPesoBruto", QStringLiteral("13.000")},
        {"QrlMarca", QString()},
        {"RLLabel58", QStringLiteral("CST")},
        {"RLMemo2", QStringLiteral("PEDIDO 55\nVENDEDOR JOAO")},
    };
    for (const auto& e : esperados) EXPECT_EQ(cen.texto(0, QString::fromLatin1(e.rotulo)), e.texto) << e.rotulo;
    const QString texto = pdf::texto(cen.gravadas.arquivos.at(0), false);
    EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("DUP6")));
    EXPECT_FALSE(pdf::temFrase(texto, QStringLiteral("DUP7")));
    EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("VENDEDOR JOAO")));
    // Contingency texts only for ambienteNFe 4.
    EXPECT_FALSE(pdf::temFrase(texto, QStringLiteral("PROBLEMAS TÉCNICOS")));
}

TEST(DanfeXml, ModalidadeDoFrete) {
    // The codes 0 to 4 and 9 have their own texts. Code 5 stands for a code without one and is
    // expected to print a bare "0", not an error.
    const struct {
        const char* modFrete;
        QString texto;
    } casos[] = {{"0", QStringLiteral("0 - Emitente")},
                 {"1", QStringLiteral("1 - Destinatário")},
                 {"2", QStringLiteral("2 - Terceiros")},
                 {"3", QStringLiteral("3 - Próprio Remetente")},
                 {"4", QStringLiteral("4 - Próprio Destinatário")},
                 {"9", QStringLiteral("9 - Sem Ocorrência de Transporte")},
                 {"5", QStringLiteral("0")}};
    for (const auto& c : casos) {
        Cenario cen;
        Nota n;
        n.itens = itensNumerados(1);
        n.modFrete = QString::fromLatin1(c.modFrete);
        cen.gerar(xmlDe(n));
        ASSERT_EQ(cen.gravadas.paginas.size(), 1) << c.modFrete;
        EXPECT_EQ(cen.texto(0, QStringLiteral("QrlFrete")), c.texto) << c.modFrete;
        // This is the longest of the texts, so it is also looked for in the PDF, where a label too
        // narrow for it would lose its end.
        if (n.modFrete == QLatin1String("9")) {
            EXPECT_TRUE(pdf::temFrase(pdf::texto(cen.gravadas.arquivos.at(0), false), c.texto));
        }
    }
}

// Every phone reaches the page: 8, 10 and 11 digits masked (also after a
// written "+55"), any other number as the XML writes it, as the correction
// letter prints the shop's.
TEST(DanfeXml, TodoFoneChegaAPagina) {
    // One written form and the two texts it must give: the recipient's bare number, and the
    // issuer's line with "Tel " in front and the e-mail behind. With no phone the word "Tel " goes
    // too, but the comma before the e-mail stays.
    const struct {
        const char* fone;
        QString destinatario;
        QString emitente;
    } casos[] = {{"33334444", QStringLiteral("3333-4444"), QStringLiteral("Tel 3333-4444, loja@exemplo.com.br")},
                 {"8233334444", QStringLiteral("(82)3333-4444"), QStringLiteral("Tel (82)3333-4444, loja@exemplo.com.br")},
                 {"82999991234", QStringLiteral("(82)99999-1234"), QStringLiteral("Tel (82)99999-1234, loja@exemplo.com.br")},
                 // A mobile without the area code; a number with the country
                 // code (without the plus sign 55 may be an area code: as written).
                 {"999991234", QStringLiteral("999991234"), QStringLiteral("Tel 999991234, loja@exemplo.com.br")},
                 {"558233334444", QStringLiteral("558233334444"), QStringLiteral("Tel 558233334444, loja@exemplo.com.br")},
                 {"+558233334444", QStringLiteral("(82)3333-4444"), QStringLiteral("Tel (82)3333-4444, loja@exemplo.com.br")},
                 {"+5582999991234", QStringLiteral("(82)99999-1234"), QStringLiteral("Tel (82)99999-1234, loja@exemplo.com.br")},
                 // Written with its mask; too short for any mask.
                 {"(82) 3333-4444", QStringLiteral("(82)3333-4444"), QStringLiteral("Tel (82)3333-4444, loja@exemplo.com.br")},
                 {"123", QStringLiteral("123"), QStringLiteral("Tel 123, loja@exemplo.com.br")},
                 {"", QString(), QStringLiteral(", loja@exemplo.com.br")}};
    for (const auto& c : casos) {
        Cenario cen;
        Nota n;
        n.itens = itensNumerados(1);
        // The same number goes to both parties, so a difference between the two labels can come
        // only from how each is formatted.
        n.foneEmitente = n.foneDestinatario = QString::fromLatin1(c.fone);
        cen.gerar(xmlDe(n));
        ASSERT_EQ(cen.gravadas.paginas.size(), 1);
        EXPECT_EQ(cen.texto(0, QStringLiteral("QRLfONE")), c.destinatario) << c.fone;
        EXPECT_EQ(cen.texto(0, QStringLiteral("QrlbTelefone")), c.emitente) << c.fone;
    }
}

TEST(DanfeXml, TextoAcentuadoChegaInteiro) {
    Cenario cen;
    Nota n;
    n.emitente = QStringLiteral("Farmácia São João");
    n.destinatario = QStringLiteral("José Conceição Araújo");
    n.itens = {Item{QStringLiteral("201"), QStringLiteral("AÇÚCAR CRISTAL ÀÉÎÕÜ")}};
    // The declaration names a single-byte code page: the text is Unicode already.
    QString xml = xmlDe(n);
    // The text is already decoded in the QString, so the encoding named in the declaration must
    // have no effect. If it were obeyed on UTF-8 bytes, an accented letter would come out as two
    // characters.
    xml.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"ISO-8859-1\""));
    cen.gerar(xml);
    ASSERT_EQ(cen.gravadas.paginas.size(), 1);
    EXPECT_EQ(cen.texto(0, QStringLiteral("QrlDestRemt")), QStringLiteral("José Conceição Araújo"));
    EXPECT_EQ(cen.texto(0, QStringLiteral("QrlbEMpresa")), QStringLiteral("Farmácia São João"));
    const QString texto = pdf::texto(cen.gravadas.arquivos.at(0), false);
    EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("José Conceição Araújo")));
    EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("AÇÚCAR CRISTAL ÀÉÎÕÜ")));
    // U+FFFD is the replacement character that appears when bytes cannot be decoded or a character
    // is lost on the way.
    EXPECT_FALSE(texto.contains(QChar(0xFFFD)));
    // The receipt sentence carries the name without accents.
    EXPECT_TRUE(cen.texto(0, QStringLiteral("QrlReceboProduto")).contains(QStringLiteral("Farmacia Sao Joao")));
}

TEST(DanfeXml, ItensNoFimDoInfNFeELinhaDoLoteNoPdf) {
    Cenario cen;
    Nota n;
    n.itens = itensNumerados(2);
    n.itens[1].nLote = QStringLiteral("A1");
    n.itens[1].dVal = QStringLiteral("2025-01-31");
    // The det elements as the last children of infNFe: the count ends at the last one.
    QString xml = xmlDe(n);
    // The 6 is the length of "</det>", so the cut runs from the first det to the end of the last
    // one. The block is taken out before it is put back in front of the closing infNFe, otherwise
    // the items would be in the note twice.
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det ")), fim = xml.lastIndexOf(QStringLiteral("</det>")) + 6;
    const QString dets = xml.mid(inicio, fim - inicio);
    xml.remove(inicio, fim - inicio);
    xml.replace(QStringLiteral("</infNFe>"), dets + QStringLiteral("</infNFe>"));
    cen.gerar(xml);
    ASSERT_EQ(cen.gravadas.paginas.size(), 1);
    EXPECT_TRUE(cen.roteiro.mostradas().empty());
    // A count that ran past the last det, or stopped short of it, would show as a wrong number of
    // sheets here.
    EXPECT_EQ(cen.texto(0, QStringLiteral("rlPagina")), QStringLiteral("Folha: 1 de 1"));
    const QString texto = pdf::texto(cen.gravadas.arquivos.at(0), false);
    EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("PRODUTO 02")));
    EXPECT_TRUE(pdf::temFrase(texto, QStringLiteral("LT:A1 VAL:31/01/2025")));
}

TEST(DanfeXml, ArquivoXmlQuandoOTextoEVazio) {
    Cenario cen;
    Nota n;
    n.itens = itensNumerados(1);
    const QString arquivo = cen.pasta.path() + QStringLiteral("/nota.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xmlDe(n).toUtf8());
    // Closing writes the buffered bytes to disk; the generator opens the file by name and could
    // otherwise read it incomplete.
    f.close();
    cen.ctx.proximoItemDanfe = 1;
    // The last argument, the XML text, is empty, so the note is read from the file. Folder code 9
    // differs from the usual 5, which shows that the code given decides where the PDFs go.
    gerarDanfeXml(cen.ctx, 9, arquivo, QString());
    EXPECT_EQ(cen.arquivosPdf(9), (QStringList{QStringLiteral("0000123-1-1 - 12345678000195--1.pdf"),
                                           QStringLiteral("0000123-1-1.pdf")}));
}

// A page that cannot be drawn whole is not drawn: nothing shown, no PDF
// (a negative note number would name another note's), the message names
// the field.
TEST(DanfeXml, FalhaEncerraAFolhaComAMensagem) {
    const auto comQuantidade = [](const char* qCom) {
        Nota n;
        n.itens = itensNumerados(1);
        n.itens[0].qCom = QString::fromLatin1(qCom);
        return xmlDe(n);
    };
    // Replaces each occurrence in the note, so the piece searched for has to be specific:
    // "<vProd>157.50</vProd>" hits the total and not the item's 10.50.
    const auto trocado = [](const char* de, const char* para) {
        Nota n;
        n.itens = itensNumerados(1);
        return xmlDe(n).replace(QString::fromLatin1(de), QString::fromLatin1(para));
    };
    // The same on a note whose item has IPI and which has an instalment.
    const auto trocadoNaNotaCompleta = [](const char* de, const char* para) {
        Nota n;
        n.itens = itensNumerados(1);
        n.itens[0].ipi = true;
        n.duplicatas = 1;
        const QString xml = xmlDe(n);
        // A piece that is not found would leave a valid note, and one found twice would damage two
        // fields at once, so exactly one match is required. That is why some searches include the
        // neighbouring tag: vBC with 10.50 is in the item and in the totals, and only the item's
        // is followed by pICMS.
        EXPECT_EQ(xml.count(QString::fromLatin1(de)), 1) << de;
        return QString(xml).replace(QString::fromLatin1(de), QString::fromLatin1(para));
    };
    // Rows of the name shown on failure, the damaged note, and the field the message must mention.
    // The values cover text, signs, nan, inf and 1e308, because some number parsers accept the
    // last three and the check must still refuse them.
    const struct {
        const char* caso;
        QString xml;
        const char* campo;   // named by the message ("": none)
    } casos[] = {
        {"xml quebrado", QStringLiteral("<NFe><infNFe>"), ""},
        {"sem infNFe", QStringLiteral("<NFe><outro/></NFe>"), ""},
        {"nNF não numérico", trocado("<nNF>123</nNF>", "<nNF>ABC</nNF>"), "nNF"},
        {"nNF negativo", trocado("<nNF>123</nNF>", "<nNF>-122</nNF>"), "nNF"},
        {"nNF zero", trocado("<nNF>123</nNF>", "<nNF>0</nNF>"), "nNF"},
        {"quantidade não numérica", comQuantidade("dois"), "qCom"},
        {"quantidade nan", comQuantidade("nan"), "qCom"},
        {"quantidade infinita", comQuantidade("inf"), "qCom"},
        {"quantidade fora do limite", comQuantidade("1e308"), "qCom"},
        {"quantidade negativa", comQuantidade("-2.0000"), "qCom"},
        {"total não numérico", trocado("<vNF>157.50</vNF>", "<vNF>abc</vNF>"), "vNF"},
        {"total negativo", trocado("<vProd>157.50</vProd>", "<vProd>-1.00</vProd>"), "vProd"},
        // The item's taxes, the instalment and the volumes are shown as the
        // XML writes them: each checked like the totals before it is shown.
        {"base do ICMS do item", trocadoNaNotaCompleta("<vBC>10.50</vBC><pICMS>", "<vBC>dez</vBC><pICMS>"), "vBC"},
        {"alíquota do ICMS do item", trocadoNaNotaCompleta("<pICMS>18.00</pICMS>", "<pICMS>18%</pICMS>"), "pICMS"},
        {"ICMS do item negativo", trocadoNaNotaCompleta("<vICMS>1.89</vICMS></ICMS00>", "<vICMS>-1.89</vICMS></ICMS00>"),
         "vICMS"},
        {"alíquota do IPI", trocadoNaNotaCompleta("<pIPI>5.00</pIPI>", "<pIPI>1e308</pIPI>"), "pIPI"},
        {"IPI do item", trocadoNaNotaCompleta("<vIPI>0.53</vIPI></IPITrib>", "<vIPI>nan</vIPI></IPITrib>"), "vIPI"},
        {"valor da duplicata", trocadoNaNotaCompleta("<vDup>1.00</vDup>", "<vDup>1,00,00</vDup>"), "vDup"},
        {"peso líquido", trocadoNaNotaCompleta("<pesoL>12.500</pesoL>", "<pesoL>12,5 kg</pesoL>"), "pesoL"},
        {"peso bruto", trocadoNaNotaCompleta("<pesoB>13.000</pesoB>", "<pesoB>-13.000</pesoB>"), "pesoB"},
        {"quantidade de volumes", trocadoNaNotaCompleta("<qVol>3</qVol>", "<qVol>três</qVol>"), "qVol"},
    };
    for (const auto& c : casos) {
        Cenario cen;
        cen.gerar(c.xml);
        EXPECT_TRUE(cen.gravadas.paginas.isEmpty()) << c.caso;
        EXPECT_TRUE(cen.arquivosPdf().isEmpty()) << c.caso;
        EXPECT_EQ(cen.roteiro.mostradas().size(), 1u) << c.caso;
        // A failed EXPECT does not stop the test, and front on an empty list is undefined, so the
        // row is left here.
        if (cen.roteiro.mostradas().size() != 1u) continue;   // the next rows are still checked
        EXPECT_FALSE(cen.roteiro.mostradas().front().texto.isEmpty()) << c.caso;
        EXPECT_TRUE(cen.roteiro.mostradas().front().texto.contains(QString::fromLatin1(c.campo)))
            << c.caso << ": " << cen.roteiro.mostradas().front().texto.toStdString();
        EXPECT_EQ(cen.roteiro.mostradas().front().icone, ui::Icone::Nenhum) << c.caso;
        // A failed page must also leave the counters at zero, or the next note would start in the
        // middle of a count.
        EXPECT_EQ(cen.ctx.paginaDanfe, 0) << c.caso;
        EXPECT_EQ(cen.ctx.totalPaginasDanfe, 0) << c.caso;
    }
}

TEST(DanfeXml, PerfilComEmitenteSoNoLogo) {
    // Two separate halves: the profile sets the switch according to the first argument, and
    // further down the switch is set by hand on the context to see its effect on the page. The
    // link between the two is not tested here.
    EXPECT_TRUE(calcularPerfilInstalacao(QStringLiteral("zubrandel"), {}, ConfiguracaoPerfil{}).danfeEmitenteSoLogo);
    EXPECT_FALSE(calcularPerfilInstalacao(QStringLiteral("VORDEK"), {}, ConfiguracaoPerfil{}).danfeEmitenteSoLogo);
    Cenario cen;
    cen.ctx.emitenteSoLogo = true;
    Nota n;
    n.itens = itensNumerados(16);
    cen.gerar(xmlDe(n));
    ASSERT_EQ(cen.gravadas.paginas.size(), 2);
    // Both sheets are looked at, since each is a form of its own whose issuer labels have to be
    // blank.
    for (int p = 0; p < 2; ++p)
        for (const char* nome : {"QrlbEMpresa", "QrlbEndereco", "QrlbBairro", "QrlbTelefone"})
            EXPECT_EQ(cen.texto(p, QString::fromLatin1(nome)), QString()) << nome;
}

// The words of a page whose text is `palavra`, below the receipt stub.
QList<pdf::Palavra> achar(const QString& arquivo, const QString& palavra) {
    // Compares whole single words, so a text with spaces would never be found. The height limit is
    // 80 px, that is 80 * 72 / 96 = 60 points; it skips the receipt sentence at the top, which
    // repeats the issuer's name.
    QList<pdf::Palavra> achadas;
    for (const pdf::Palavra& p : pdf::palavrasComPosicao(arquivo))
        if (p.texto == palavra && p.caixa.top() > 80 * 72.0 / 96.0) achadas.append(p);
    return achadas;
}

TEST(DanfeXml, PosicoesNoPdfLogoRetratoEContingencia) {
    Nota n;
    // One word, because achar compares word by word.
    n.emitente = QStringLiteral("EMITENTE");
    n.itens = itensNumerados(1);
    Cenario normal;
    // Generated before the second scenario is built, as that one redirects the installation
    // folder. The file stays readable afterwards because the recorded path is absolute and the
    // first temporary folder lives until the end of the test.
    normal.gerar(xmlDe(n));
    Cenario retrato;
    retrato.principal.vLogoFormato = QStringLiteral("R");
    retrato.ctx.ambienteNFe = 4;
    retrato.gerar(xmlDe(n));
    ASSERT_EQ(normal.gravadas.arquivos.size(), 1);
    ASSERT_EQ(retrato.gravadas.arquivos.size(), 1);
    const auto nomeNormal = achar(normal.gravadas.arquivos.at(0), QStringLiteral("EMITENTE"));
    const auto nomeRetrato = achar(retrato.gravadas.arquivos.at(0), QStringLiteral("EMITENTE"));
    ASSERT_EQ(nomeNormal.size(), 1);
    ASSERT_EQ(nomeRetrato.size(), 1);
    // Points: 72 per inch, the page's pixels 96.
    const double pt = 72.0 / 96.0;
    EXPECT_GT(nomeRetrato.first().caixa.left(), nomeNormal.first().caixa.left());
    // The form's pixels turned into points: 210 px are 157.5 pt for the left edge, 108 px are 81
    // pt and 140 px are 105 pt for the tops. The 4 pt of tolerance leave room for the gap between
    // a label's box and its letters.
    EXPECT_GE(nomeRetrato.first().caixa.left(), 210 * pt);
    EXPECT_NEAR(nomeRetrato.first().caixa.top(), 108 * pt, 4);
    EXPECT_NEAR(nomeNormal.first().caixa.top(), 140 * pt, 4);
    // The contingency texts only with ambienteNFe 4, inside their frame.
    EXPECT_TRUE(achar(normal.gravadas.arquivos.at(0), QStringLiteral("CONTINGÊNCIA")).isEmpty());
    const auto contingencia = achar(retrato.gravadas.arquivos.at(0), QStringLiteral("CONTINGÊNCIA"));
    ASSERT_EQ(contingencia.size(), 1);
    // The frame in points runs from 285.75 to 580.5 across and from 141.75 to 216.75 down. The
    // centre of the word is tested, so that letters touching an edge do not fail it.
    EXPECT_TRUE(QRectF(381 * pt, 189 * pt, 393 * pt, 100 * pt).contains(contingencia.first().caixa.center()));
    // The item row: code in the first column at its top.
    const auto codigo = achar(normal.gravadas.arquivos.at(0), QStringLiteral("201"));
    ASSERT_FALSE(codigo.isEmpty());
    // The code has to lie left of 63 px, which is 47.25 pt, and near 625 px, which is 468.75 pt,
    // the design top of cell a1.
    EXPECT_LT(codigo.first().caixa.left(), 63 * pt);
    EXPECT_NEAR(codigo.first().caixa.top(), 625 * pt, 4);
}

// --- item rows ---------------------------------------------------------------------------------

// One page filled from `n` with the sale's items; returns the page form.
std::unique_ptr<TFormDanfe> linhas(Cenario& cen, const Nota& n) {
    // Fills the fifteen rows directly, without gerarDanfeXml, so no page is shown and no PDF
    // written. The infNFe node is looked up right under the root and by its plain name, so the
    // note must keep the root NFe. The XML document ends with this function; the returned form is
    // used only for its controls and texts.
    auto f = std::make_unique<TFormDanfe>(QByteArray(), QString(), false, cen.pasta.path());
    pugi::xml_document doc;
    const QByteArray bytes = xmlDe(n).toUtf8();
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    const pugi::xml_node inf = doc.document_element().child("infNFe");
    cen.ctx.proximoItemDanfe = 1;
    // Starts at item 1 and advances the counter once per row, also on rows beyond the last item.
    // The rows must be filled in order, as the item comes from the counter and not from the row
    // number.
    for (int linha = 1; linha <= 15; ++linha) preencherItemDanfe(cen.ctx, *f, linha, inf);
    return f;
}

TEST(ItemDanfe, ColunasFormatosEFonteDoCodigo) {
    Cenario cen;
    Nota n;
    // Eight characters against seven: the longer code is expected in size 5 and shifted 5 px to
    // the right, the shorter one keeps size 6. The position is compared with that of an untouched
    // form, so the check does not repeat a design coordinate.
    n.itens = {Item{QStringLiteral("12345678"), QStringLiteral("DIPIRONA 500MG")},
               Item{QStringLiteral("1234567"), QStringLiteral("PARACETAMOL 750MG COM 20 COMPRIMIDOS REVESTIDOS")}};
    n.itens[1].ipi = true;
    n.itens[1].csosn = true;
    auto f = linhas(cen, n);
    // Two items but fifteen rows asked for, so the counter goes from 1 to 16.
    EXPECT_EQ(cen.ctx.proximoItemDanfe, 16);
    EXPECT_EQ(f->controle(QStringLiteral("a1")).fonte.pontos, 5);
    EXPECT_EQ(f->controle(QStringLiteral("b1")).fonte.pontos, 6);
    EXPECT_EQ(f->controle(QStringLiteral("a1")).ret.left(), TFormDanfe(QByteArray(), QString(), false).controle(QStringLiteral("a1")).ret.left() + 5);
    // Three origins show in the notation. Quantity and price are formatted and use a comma,
    // amounts present in the XML are copied with their point, and amounts missing from it become
    // "0,00". Column 4 joins the origin and the tax code: 0 and 00 give "000", 0 and 102 give
    // "0102". Row c has no item and stays blank.
    const struct {
        const char* celula;
        QString texto;
    } esperados[] = {{"a3", QStringLiteral("30049099")}, {"a4", QStringLiteral("000")},  {"a5", QStringLiteral("5102")},
                     {"a6", QStringLiteral("UN")},       {"a7", QStringLiteral("2,000")}, {"a8", QStringLiteral("5,25")},
                     {"a9", QStringLiteral("10.50")},    {"a10", QStringLiteral("10.50")}, {"a11", QStringLiteral("1.89")},
                     {"a13", QStringLiteral("18.00")},   {"a12", QStringLiteral("0,00")}, {"a14", QStringLiteral("0,00")},
                     {"b4", QStringLiteral("0102")},     {"b10", QStringLiteral("0,00")}, {"b12", QStringLiteral("0.53")},
                     {"b14", QStringLiteral("5.00")},    {"c1", QString()}};
    for (const auto& e : esperados) EXPECT_EQ(f->texto(QString::fromLatin1(e.celula)), e.texto) << e.celula;
    // A short description without batch: size 7, 3 px lower; a long one keeps the design.
    EXPECT_EQ(f->controle(QStringLiteral("a2")).fonte.pontos, 7);
    // The design top of a2 is 622, so 625 is the 3 px shift for a short description. The longer
    // text in row b must not move.
    EXPECT_EQ(f->controle(QStringLiteral("a2")).ret.top(), 625);
    EXPECT_EQ(f->controle(QStringLiteral("b2")).ret.top(), 641);
}

// The quantity and the unit price are rounded to the configured decimals on
// the digits the XML writes, halves away from zero (the XML holds no negative
// quantity or price: those are refused above): 1.005 at two decimals is 1,01,
// where the double nearest to it (1.00499999...) would give 1,00.
TEST(ItemDanfe, QuantidadeEPrecoArredondadosNoDecimalEscrito) {
    // Ties at several decimals, for example 8.12345 at four giving 8,1235. 1.00449 at two decimals
    // must give 1,00, which shows one rounding and not a chain through 1.0045 and 1.005. The row
    // of nines carries through every digit, and the last row shows that a decimal comma is
    // accepted too.
    const struct {
        const char* qCom;
        const char* vUnCom;
        int casasQtd;
        int casasPreco;
        const char* quantidade;
        const char* preco;
    } casos[] = {
        {"2.0005", "1.005", 3, 2, "2,001", "1,01"},
        {"1.0000", "2.675", 3, 2, "1,000", "2,68"},
        {"0.0015", "0.285", 3, 2, "0,002", "0,29"},
        {"3.00049", "1.00449", 3, 2, "3,000", "1,00"},
        {"1.5", "8.12345", 0, 4, "2", "8,1235"},
        {"10", "0.0000000005", 2, 7, "10,00", "0,0000000"},
        {"999999999999999.9999", "4.995", 3, 2, "1000000000000000,000", "5,00"},
        {"1,0005", "1,005", 3, 2, "1,001", "1,01"},
    };
    for (const auto& c : casos) {
        Cenario cen;
        // Decimals are part of the case, so the scenario's usual three and two are replaced before
        // the rows are filled.
        cen.principal.vCasasQtd = c.casasQtd;
        cen.principal.vCasasPreco = c.casasPreco;
        Nota n;
        n.itens = {Item{QStringLiteral("201"), QStringLiteral("PRODUTO")}};
        n.itens[0].qCom = QString::fromLatin1(c.qCom);
        n.itens[0].vUnCom = QString::fromLatin1(c.vUnCom);
        auto f = linhas(cen, n);
        EXPECT_EQ(f->texto(QStringLiteral("a7")), QString::fromLatin1(c.quantidade)) << c.qCom;
        EXPECT_EQ(f->texto(QStringLiteral("a8")), QString::fromLatin1(c.preco)) << c.vUnCom;
    }
}

TEST(ItemDanfe, DuasLinhasDeDescricaoELoteDeMedicamento) {
    Cenario cen;
    cen.principal.danfeDuasLinhas = true;
    Nota n;
    // Forty characters with a different last one: 39 fit the first line, and the B must be the
    // whole of the second line in column 16.
    const QString quarenta = QString(39, QLatin1Char('A')) + QLatin1Char('B');
    n.itens = {Item{QStringLiteral("201"), quarenta}, Item{QStringLiteral("202"), quarenta}};
    // On the item with a batch the second line is taken by the batch text, so the B of its
    // description is not expected anywhere in the row's second line.
    n.itens[1].nLote = QStringLiteral("A1");
    n.itens[1].dVal = QStringLiteral("2025-01-31");
    // The sale holds item 2 (product 202) with its ANVISA and SIMPRO codes.
    TLista<TItemNF> venda;
    // The number and the code both agree with the note's second item, which is what lets the row
    // take the codes from the sale. The item is moved into the list and must not be used
    // afterwards.
    auto item = TItemNF::Novo();
    item->_numeroItem = 2;
    item->_codigo = QStringLiteral("202");
    item->_codigoANVISA = QStringLiteral("1234567890123");
    item->_codigoSIMPRO = QStringLiteral("987654");
    venda.Add(std::move(item));
    cen.ctx.itensDaVenda = &venda;
    auto f = linhas(cen, n);
    EXPECT_EQ(f->texto(QStringLiteral("a2")), QString(39, QLatin1Char('A')));
    EXPECT_EQ(f->texto(QStringLiteral("a16")), QStringLiteral("B"));
    EXPECT_EQ(f->texto(QStringLiteral("b2")), QString(39, QLatin1Char('A')));
    EXPECT_EQ(f->texto(QStringLiteral("b16")), QStringLiteral("ANV:1234567890123 LT:A1 SIMPRO:987654 VAL:31/01/2025"));
    // Without the sale's list, and with no database set, the ANVISA and SIMPRO parts disappear
    // with their labels while the batch and expiry date, which come from the XML, stay.
    cen.ctx.itensDaVenda = nullptr;
    auto semAnvisa = linhas(cen, n);
    EXPECT_EQ(semAnvisa->texto(QStringLiteral("b16")), QStringLiteral("LT:A1 VAL:31/01/2025"));
}

TEST(ItemDanfe, TextoAdicionalDoProduto) {
    // The beginning or the separator of the text decides: "Ref." gives the reference column its
    // remainder, a hash sign suppresses the text even in the middle, and a vertical bar splits it
    // into lines of the memo. The last flag tells whether the page must change to the one-item
    // layout.
    const struct {
        const char* infAdProd;   // null: no infAdProd
        QString referencia;
        QString memo;
        bool umItem;
    } casos[] = {{"Ref.12345", QStringLiteral("12345"), QString(), false},
                 {"#12345", QString(), QString(), false},
                 {"abc#1234", QString(), QString(), false},
                 {"LINHA 1|LINHA 2", QString(), QStringLiteral("LINHA 1\nLINHA 2"), true},
                 {nullptr, QString(), QString(), false}};
    for (const auto& c : casos) {
        Cenario cen;
        Nota n;
        n.itens = itensNumerados(1);
        // A null pointer becomes a null QString, which makes xmlDe leave the element out, and not
        // an empty one.
        n.itens[0].infAdProd = c.infAdProd ? QString::fromLatin1(c.infAdProd) : QString();
        auto f = linhas(cen, n);
        EXPECT_EQ(f->texto(QStringLiteral("a15")), c.referencia) << c.infAdProd;
        EXPECT_EQ(f->texto(QStringLiteral("RLMemo1")), c.memo) << c.infAdProd;
        EXPECT_EQ(f->controle(QStringLiteral("RLMemo1")).visivel, c.umItem) << c.infAdProd;
        // RLDraw56 losing its frame shows that the filling itself switched the layout; the form
        // was created without it.
        EXPECT_EQ(f->controle(QStringLiteral("RLDraw56")).moldura, !c.umItem) << c.infAdProd;
    }
    // On a hospital installation the text is left alone.
    Cenario hospital;
    // The same "Ref.12345" that filled column 15 above must leave it blank under this activity
    // type.
    hospital.principal.tipoAtividade = QStringLiteral("H");
    Nota n;
    n.itens = itensNumerados(1);
    n.itens[0].infAdProd = QStringLiteral("Ref.12345");
    EXPECT_EQ(linhas(hospital, n)->texto(QStringLiteral("a15")), QString());
}

// Needed as the name of this parameterised suite; the macro further down runs its tests once per
// database.
class ItemDanfeNoBanco : public TesteEmModulo {};

TEST_P(ItemDanfeNoBanco, ReferenciaPeloCampoDaConfiguracaoECodigoLongoPeloCodigoDeBarras) {
    // Product 0 must never answer for a long code.
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, cdCodigoDic, cdAnvisa, "
                            "cdSimpro) values (0, 'ERRADO', 'X0', 'REF-ERRADA', 'INT-ERRADA', 'ANV0', 'SIM0')"));
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, cdCodigoDic, cdAnvisa, "
                            "cdSimpro) values (201, 'DIPIRONA', '7891000100103', 'REF-201', 'INT-201', 'ANV201', 'SIM201')"));
    // Here cdFabricante holds the fourteen digits that the second item of the note gives as its
    // code, so the product must be found by its bar code. The product number 305 does not appear
    // in the note.
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, cdCodigoDic) values "
                            "(305, 'SORO', '17891000300305', 'REF-305', 'INT-305')"));
    const struct {
        const char* tipoCampoDanf;
        QString primeira, segunda;
    } casos[] = {{"B", QStringLiteral("7891000100103"), QStringLiteral("17891000300305")},
                 {"I", QStringLiteral("INT-201"), QStringLiteral("INT-305")},
                 {"F", QStringLiteral("REF-201"), QStringLiteral("REF-305")}};
    for (const auto& c : casos) {
        Cenario cen;
        cen.ctx.conexao = &modulo().conexao();
        cen.principal.tipoCampoDanf = QString::fromLatin1(c.tipoCampoDanf);
        Nota n;
        n.itens = {Item{QStringLiteral("201"), QStringLiteral("DIPIRONA")},
                   Item{QStringLiteral("17891000300305"), QStringLiteral("SORO")},
                   Item{QStringLiteral("99999999999"), QStringLiteral("DESCONHECIDO")}};
        auto f = linhas(cen, n);
        EXPECT_EQ(f->texto(QStringLiteral("a15")), c.primeira) << c.tipoCampoDanf;
        EXPECT_EQ(f->texto(QStringLiteral("b15")), c.segunda) << c.tipoCampoDanf;
        // The third code belongs to no product, neither by number nor by bar code, and must print
        // nothing, not the values of the row before or of product 0.
        EXPECT_EQ(f->texto(QStringLiteral("c15")), QString()) << c.tipoCampoDanf;
        EXPECT_EQ(f->texto(QStringLiteral("RLLabel83")),
                  c.tipoCampoDanf[0] == 'B' ? QStringLiteral("CÓD. BARRAS") : QStringLiteral("REF."));
    }
    // A medicine found only in the database takes its ANVISA and SIMPRO codes.
    Cenario cen;
    cen.ctx.conexao = &modulo().conexao();
    Nota n;
    n.itens = {Item{QStringLiteral("201"), QStringLiteral("DIPIRONA")}};
    n.itens[0].nLote = QStringLiteral("L9");
    n.itens[0].dVal = QStringLiteral("2026-12-31");
    // No list of sale items is set on this scenario, so ANV201 and SIM201 can only have come from
    // the Produto row.
    EXPECT_EQ(linhas(cen, n)->texto(QStringLiteral("a16")), QStringLiteral("ANV:ANV201 LT:L9 SIMPRO:SIM201 VAL:31/12/2026"));
}

// The restored note's items in the sale are numbered as they went in: an
// item of the note the sale did not take (its product unknown then, or
// deleted since) moves the next ones up. The sale's item of a number is the
// row's only when it is the row's product; otherwise the sale's item of that
// product, or the product's row in the database.
TEST_P(ItemDanfeNoBanco, ItemDaVendaSoQuandoEOMesmoProduto) {
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, cdCodigoDic, cdAnvisa, "
                            "cdSimpro) values (201, 'DIPIRONA', '7891000100103', 'REF-201', 'INT-201', 'ANV201', 'SIM201')"));
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, cdCodigoDic, cdAnvisa, "
                            "cdSimpro) values (202, 'AMOXICILINA', '7891000200202', 'REF-202', 'INT-202', 'ANV202', "
                            "'SIM202')"));
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, cdCodigoDic, cdAnvisa, "
                            "cdSimpro) values (305, 'SORO', '7891000300305', 'REF-305', 'INT-305', 'ANV305', 'SIM305')"));
    // The sale took 201 and 305 (numbered 1 and 2), not 202.
    TLista<TItemNF> venda;
    const struct {
        int numero;
        const char* codigo;
        const char* barras;
    } daVenda[] = {{1, "201", "7891000100103"}, {2, "305", "7891000300305"}};
    // Builds a sale whose second item is 305 while the second item of the note is 202. A look-up
    // by number alone would print 305's data on 202's row.
    for (const auto& v : daVenda) {
        auto item = TItemNF::Novo();
        item->_numeroItem = v.numero;
        item->_codigo = QString::fromLatin1(v.codigo);
        item->_codigoBarras = QString::fromLatin1(v.barras);
        venda.Add(std::move(item));
    }
    Cenario cen;
    cen.ctx.conexao = &modulo().conexao();
    // The context keeps a pointer to the local list, so the list has to live for as long as rows
    // are filled with it.
    cen.ctx.itensDaVenda = &venda;
    cen.principal.tipoCampoDanf = QStringLiteral("B");
    Nota n;
    n.itens = {Item{QStringLiteral("201"), QStringLiteral("DIPIRONA")}, Item{QStringLiteral("202"), QStringLiteral("AMOXICILINA")},
               Item{QStringLiteral("305"), QStringLiteral("SORO")}};
    n.itens[1].nLote = QStringLiteral("L2");
    n.itens[1].dVal = QStringLiteral("2026-12-31");
    auto f = linhas(cen, n);
    EXPECT_EQ(f->texto(QStringLiteral("a15")), QStringLiteral("7891000100103"));
    // The row that tells the rules apart: number 2 of the sale is another product and the sale has
    // no 202, so the bar code, and below it the ANVISA and SIMPRO codes, must come from the
    // database. For 201 and 305 the sale and the database hold the same bar code, so those rows
    // show the right product, not its source.
    EXPECT_EQ(f->texto(QStringLiteral("b15")), QStringLiteral("7891000200202"));
    EXPECT_EQ(f->texto(QStringLiteral("b16")), QStringLiteral("ANV:ANV202 LT:L2 SIMPRO:SIM202 VAL:31/12/2026"));
    EXPECT_EQ(f->texto(QStringLiteral("c15")), QStringLiteral("7891000300305"));
}

INSTANCIAR_EM_CADA_BANCO(ItemDanfeNoBanco);

// --- [F5] of the additional-data dialog -----------------------------------------------------------

TEST(PrevisualizacaoDanfe, SemNotaRestauradaAvisaDepoisDaEmissao) {
    Cenario cen;
    // With no XML there is nothing to preview, and the message box must be the only effect.
    previsualizarDanfeDaVenda(cen.ctx, QStringLiteral("5"), QString());
    ASSERT_EQ(cen.roteiro.mostradas().size(), 1u);
    EXPECT_EQ(cen.roteiro.mostradas().front().texto,
              QStringLiteral("A pré-visualização do DANFE fica disponível depois da emissão da nota."));
    EXPECT_TRUE(cen.gravadas.paginas.isEmpty());

    Nota n;
    n.itens = itensNumerados(1);
    cen.ctx.proximoItemDanfe = 7;   // left over: the preview starts again at item 1
    // A folder code that is not a number is expected to end in folder 0, without a message. The
    // next call, with "42", shows that a numeric code is used as it is.
    previsualizarDanfeDaVenda(cen.ctx, QStringLiteral("ABC"), xmlDe(n));
    EXPECT_EQ(cen.arquivosPdf(0), (QStringList{QStringLiteral("0000123-1-1 - 12345678000195--1.pdf"),
                                           QStringLiteral("0000123-1-1.pdf")}));
    previsualizarDanfeDaVenda(cen.ctx, QStringLiteral("42"), xmlDe(n));
    EXPECT_EQ(cen.arquivosPdf(42), (QStringList{QStringLiteral("0000123-1-1 - 12345678000195--1.pdf"),
                                           QStringLiteral("0000123-1-1.pdf")}));
    // Still the single box from the first call, so neither of the two previews raised one.
    EXPECT_EQ(cen.roteiro.mostradas().size(), 1u);
}

}  // namespace

} // namespace arquivo_DanfeTest
