// The banded-report layer: the layout pass (pages, bands, hooks, formulas,
// growing memos), the PDF it writes (read back with poppler-utils and
// zbarimg) and the preview and print dialogs under the offscreen platform.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/report/CodigoBarras.h"
#include "platform/report/Desenho.h"
#include "platform/report/Relatorio.h"
#include "platform/report/Saida.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/fixtures/FerramentasPdf.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RelatorioTest {

namespace {

// An order of `n` items on half a sheet: a page header with the page number,
// one detail line per item (quantity, price, quantity × price), a summary
// with the sum of the quantities and the total.
struct Pedido {
    // Passing 0 gives an order with bands but no rows, which some tests then fill with rows of
    // their own. The default paper, 210 × 140 mm, is what the page counts and PDF sizes in the
    // tests below are worked out from.
    explicit Pedido(int n, QSizeF papel = {210, 140}) {
        r.titulo = QStringLiteral("Pedido de teste");
        r.papelMm = papel;
        // A fixed date and time keep the printed header predictable: the date field must come out
        // as 09/03/2026, without the time.
        r.dataImpressao = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6));
        // Each band is filled completely before the next one is added, so the code does not depend
        // on a band's reference staying valid while the report grows.
        rel::Banda& cab = r.adicionarBanda(rel::TipoBanda::CabecalhoPagina, 40, QStringLiteral("cab"));
        cab.bordaInferior = true;
        cab.rotulo(QStringLiteral("empresa"), {0, 0, 300, 20}, QStringLiteral("MERCADO KELV")).fonte.negrito = true;
        // The last argument is a prefix put before the page number, so page 2 prints "Página: 2".
        cab.sistema(QStringLiteral("pagina"), {600, 0, 100, 16}, rel::InfoSistema::NumeroPagina,
                    QStringLiteral("Página: "));
        cab.sistema(QStringLiteral("data"), {600, 18, 100, 16}, rel::InfoSistema::DataImpressao);
        rel::Banda& det = r.adicionarBanda(rel::TipoBanda::Detalhe, 17, QStringLiteral("det"));
        det.campo(QStringLiteral("nome"), {0, 0, 300, 16}, QStringLiteral("nmProduto"));
        det.campo(QStringLiteral("qtd"), {400, 0, 60, 16}, QStringLiteral("NrQtd"), QStringLiteral("0.00")).alinhamento =
            rel::Alinhamento::Direita;
        det.campo(QStringLiteral("preco"), {470, 0, 80, 16}, QStringLiteral("vlUnitario"), QStringLiteral("#,##0.00"))
            .alinhamento = rel::Alinhamento::Direita;
        // The product is a formula over two columns, evaluated for each row. Tests reach this
        // control by its name, "total", to read the printed lines or to put a broken formula in
        // its place.
        det.campo(QStringLiteral("total"), {560, 0, 100, 16}, QStringLiteral("NrQtd*vlUnitario"),
                  QStringLiteral("#,##0.00"))
            .alinhamento = rel::Alinhamento::Direita;
        rel::Banda& sum = r.adicionarBanda(rel::TipoBanda::Sumario, 60, QStringLiteral("sum"));
        sum.bordaSuperior = true;
        sum.campo(QStringLiteral("itens"), {0, 4, 100, 16}, QStringLiteral("Sum(NrQtd)"), QStringLiteral("0.00"));
        // The same product as the detail's "total", inside Sum. The two formulas must stay equal,
        // because a test below compares this result with the sum of the printed lines.
        sum.campo(QStringLiteral("soma"), {400, 4, 260, 16}, QStringLiteral("Sum(NrQtd*vlUnitario)"),
                  QStringLiteral("#,##0.00"));
        sum.rotulo(QStringLiteral("fim"), {0, 30, 300, 16}, QStringLiteral("Documento sem valor fiscal"));
        // The formulas find their columns by these names, and each row lists its values in this
        // same order; changing one without the other would feed wrong values to the formulas.
        r.dados.campos = {QStringLiteral("nmProduto"), QStringLiteral("NrQtd"), QStringLiteral("vlUnitario")};
        // Quantities cycle 2, 3, 1 and the price is 1000.5 times the row number, so row 7 has
        // quantity 2 and price 7003.5. The expected texts in the tests follow from this.
        for (int i = 1; i <= n; ++i)
            r.dados.linhas << QVariantList{QStringLiteral("PRODUTO %1").arg(i), double(i % 3 + 1), 1000.5 * i};
    }
    // Left open to the tests, which change data, masks, formulas and hooks here before calling
    // gerar().
    rel::Relatorio r;
};

// Lowest y, in layout pixels from the top of the paper, that content may reach: the paper's height
// less the bottom margin. Detail lines must end above it and the page footer must end exactly on
// it.
double fundoDoConteudo(const rel::Relatorio& r) {
    return rel::mmParaPixels(r.papelMm.height() - r.margemInferiorMm);
}

}  // namespace

// Checks the laid-out document page by page first, then the values of one row and the sums, and
// last the PDF written from that same document, so a failure shows whether the layout or the
// output went wrong.
TEST(RelatorioLayout, PedidoLongoQuebraPaginasComCabecalhoNumeradoESumarioUnicoNoFim) {
    Pedido p(60);
    const rel::Documento d = p.r.gerar();
    // The header and 24 lines take 40 + 24 × 17 = 448 of the 453 pixels and a 25th line would need
    // 465, so 60 rows spread as 24, 24 and 12 over three pages.
    ASSERT_GT(d.paginas.size(), 2);

    // Collects the names across all pages, so that a row lost or repeated at a page break shows up
    // in the count and order checked after the loop.
    QStringList nomes;
    for (qsizetype i = 0; i < d.paginas.size(); ++i) {
        const rel::Pagina& pg = d.paginas.at(i);
        // Every page has its header and its own number, at the top.
        ASSERT_EQ(pg.de(QStringLiteral("pagina")).size(), 1) << "página " << i + 1;
        EXPECT_EQ(pg.de(QStringLiteral("pagina")).first()->texto, QStringLiteral("Página: %1").arg(i + 1));
        EXPECT_EQ(pg.de(QStringLiteral("data")).first()->texto, QStringLiteral("09/03/2026"));
        for (const rel::Item* it : pg.de(QStringLiteral("nome"))) {
            nomes << it->texto;
            EXPECT_LE(it->ret.bottom(), fundoDoConteudo(p.r)) << it->texto.toStdString();
            // The company label sits at the top of the header band, which is 40 high, so a detail
            // line has to start at or below the header's end.
            EXPECT_GE(it->ret.top(), pg.de(QStringLiteral("empresa")).first()->ret.top() + 40);
        }
        // The summary only once, on the last page.
        EXPECT_EQ(pg.de(QStringLiteral("soma")).size(), i + 1 == d.paginas.size() ? 1 : 0) << "página " << i + 1;
    }
    // Each row once, in order.
    ASSERT_EQ(nomes.size(), 60);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(nomes.at(i), QStringLiteral("PRODUTO %1").arg(i + 1));

    // Row 7: 2 × 7003,50; the sums over all rows.
    EXPECT_EQ(d.textos(QStringLiteral("qtd")).at(6), QStringLiteral("2,00"));
    // Index 6 is row 7, since textos() gathers a control's texts over all the pages in print
    // order.
    EXPECT_EQ(d.textos(QStringLiteral("preco")).at(6), QStringLiteral("7.003,50"));
    EXPECT_EQ(d.textos(QStringLiteral("total")).at(6), QStringLiteral("14.007,00"));
    // The sums are worked out again with the rule that filled the rows, independently of the
    // formula evaluator.
    double qtd = 0, soma = 0;
    for (int i = 1; i <= 60; ++i) {
        qtd += i % 3 + 1;
        soma += (i % 3 + 1) * 1000.5 * i;
    }
    EXPECT_EQ(d.textos(QStringLiteral("itens")), QStringList{rel::formatarNumeroPadrao(qtd, QStringLiteral("0.00"))});
    EXPECT_EQ(d.textos(QStringLiteral("soma")), QStringList{rel::formatarNumeroPadrao(soma, QStringLiteral("#,##0.00"))});
    // A literal, so that an error in formatarNumeroPadrao cannot hide by being on both sides of
    // the comparison: the row numbers weighted by quantity add up to 3640, and 3640 × 1000.5 =
    // 3,641,820.
    EXPECT_EQ(d.textos(QStringLiteral("soma")).first(), QStringLiteral("3.641.820,00"));

    // The PDF: same pages, the paper asked for, the words on the pages.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("pedido.pdf"));
    ASSERT_TRUE(rel::salvarPdf(d, arquivo));
    QString erro;
    const pdf::Info info = pdf::info(arquivo, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(info.paginas, d.paginas.size());
    // Half a millimetre of tolerance leaves room for rounding to whole PDF points, which are about
    // 0.35 mm each.
    EXPECT_NEAR(info.tamanhoMm.width(), 210, 0.5);
    EXPECT_NEAR(info.tamanhoMm.height(), 140, 0.5);
    // The extracted text has a form feed between pages, so piece i is page i + 1. The pieces are
    // read with value(), which gives an empty string for a missing page, so the phrase check fails
    // instead of the index going out of range.
    const QStringList paginas = pdf::texto(arquivo, true, &erro).split(QLatin1Char('\f'));
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    for (qsizetype i = 0; i < d.paginas.size(); ++i) {
        EXPECT_TRUE(pdf::temFrase(paginas.value(i), QStringLiteral("Página: %1").arg(i + 1))) << paginas.value(i).toStdString();
        EXPECT_TRUE(pdf::temFrase(paginas.value(i), QStringLiteral("MERCADO KELV")));
    }
    // Row 7 falls on the first page, which holds 24 rows. Searching its four texts as one phrase
    // also checks that they stand on the same line, in column order.
    EXPECT_TRUE(pdf::temFrase(paginas.value(0), QStringLiteral("PRODUTO 7 2,00 7.003,50 14.007,00")))
        << paginas.value(0).toStdString();
    EXPECT_TRUE(pdf::temFrase(paginas.value(d.paginas.size() - 1), QStringLiteral("3.641.820,00")));
    EXPECT_FALSE(pdf::temFrase(paginas.value(0), QStringLiteral("3.641.820,00")));
}

TEST(RelatorioLayout, SumarioQueNaoCabeVaiParaPaginaNovaEPedidoCurtoFicaNumaPagina) {
    // Header 40 + n × 17 + summary 60 against 453 pixels of content.
    struct Caso {
        int itens;
        int paginas;
    };
    // With 20 items the page needs 40 + 340 + 60 = 440 pixels and fits; with 21 it needs 457, so
    // the summary alone moves to page 2. With 25 the lines themselves reach 465, so the last line
    // moves too and the summary follows it. With 0 items the header and summary still make one
    // page.
    for (const Caso c : {Caso{0, 1}, Caso{4, 1}, Caso{20, 1}, Caso{21, 2}, Caso{25, 2}}) {
        Pedido p(c.itens);
        const rel::Documento d = p.r.gerar();
        EXPECT_EQ(d.paginas.size(), c.paginas) << c.itens << " itens";
        EXPECT_EQ(d.paginas.last().de(QStringLiteral("fim")).size(), 1) << c.itens << " itens";
    }
}

TEST(RelatorioLayout, MascarasEFormulasComVirgulaDecimalSemLocale) {
    // A default locale with a decimal point shows that the masks write comma decimals and dot
    // thousands whatever the locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Caso {
        double valor;
        const char* mascara;
        const char* texto;
    };
    // 2.5, -2.5 and 0.125 are exact in binary, so they are true ties and show halves going away
    // from zero on both sides. 999.999 must be rounded before it is grouped, since rounding is
    // what makes it reach 1.000,00.
    for (const Caso c : {Caso{1234567.891, "#,##0.00", "1.234.567,89"}, Caso{-2.5, "0.00", "-2,50"},
                         Caso{2.5, "0", "3"}, Caso{-2.5, "0", "-3"}, Caso{0.125, "0.00", "0,13"},
                         Caso{1000000, "0.00", "1000000,00"}, Caso{2.5, "", "2,5"}, Caso{999.999, "#,##0.00", "1.000,00"}})
        EXPECT_EQ(rel::formatarNumeroPadrao(c.valor, QString::fromLatin1(c.mascara)), QString::fromLatin1(c.texto))
            << c.valor << " " << c.mascara;
    // The default locale belongs to the whole process, so it is set to Brazilian Portuguese before
    // going on; otherwise the tests that run later would inherit the American one.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    Pedido p(3);
    p.r.dados.linhas[1][1] = QVariant();   // a quantity that is NULL counts as 0 in a formula and prints empty
    const rel::Documento d = p.r.gerar();
    EXPECT_EQ(d.textos(QStringLiteral("qtd")), (QStringList{QStringLiteral("2,00"), QString(), QStringLiteral("1,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("total")).at(1), QStringLiteral("0,00"));
    // The quantities were 2, 3 and 1; with the 3 gone the sum is 2 + 0 + 1.
    EXPECT_EQ(d.textos(QStringLiteral("itens")), QStringList{QStringLiteral("3,00")});

    // An operator without its right side, an unclosed parenthesis, an unknown function and an
    // unknown column. Each must stop the report with an Excecao instead of printing a wrong
    // amount.
    for (const char* formula : {"NrQtd*", "Sum(NrQtd", "Media(NrQtd)", "NrQtd*vlInexistente"}) {
        Pedido ruim(2);
        // Storing the text is not where the error is expected: it has to come out of gerar().
        ruim.r.controle(QStringLiteral("total")).campo = QString::fromLatin1(formula);
        EXPECT_THROW(ruim.r.gerar(), Excecao) << formula;
    }
}

// The table of ties through the data fields and the formulas: an amount
// (Currency) with a mask of 2, 3 or 4 places prints its exact decimal
// rounded with halves away from zero; a line's quantity x price prints the
// line's value, and the summary's Sum of the same formula prints the sum of
// the printed lines, whether the price comes as an amount or as a double.
TEST(RelatorioLayout, EmpatesNosCamposENaSomaDasLinhasImpressas) {
    for (const empates::Caso& c : empates::CASOS) {
        if (c.casas < 2 || empates::decimaisDe(c) > 4) continue;   // amounts hold four places
        Pedido p(0);
        // The value goes in as a Currency, not a double, so the tie reaches the mask as an exact
        // decimal. The table's texts must be ones Currency::deTexto can read, because the result
        // is dereferenced directly.
        p.r.dados.linhas << QVariantList{QStringLiteral("X"), 1.0,
                                         QVariant::fromValue(*Currency::deTexto(QString::fromLatin1(c.valor)))};
        // Builds the mask from the number of places: 3 gives "0.000".
        p.r.controle(QStringLiteral("preco")).mascara = QStringLiteral("0.") + QString(c.casas, u'0');
        const rel::Documento d = p.r.gerar();
        EXPECT_EQ(d.textos(QStringLiteral("preco")), QStringList{QString::fromLatin1(c.esperado)})
            << c.valor << " a " << c.casas << " casas";
    }
    // The same lines go through twice, with the price as a Currency and then as a double, and must
    // print the same texts both times.
    for (const bool comoDouble : {false, true}) {
        Pedido p(0);
        Currency impressas;
        for (const empates::Linha& l : empates::LINHAS) {
            const Currency preco = *Currency::deTexto(QString::fromLatin1(l.preco));
            p.r.dados.linhas << QVariantList{QString::fromLatin1(l.preco), empates::numero(l.quantidade),
                                             comoDouble ? QVariant(empates::numero(l.preco)) : QVariant::fromValue(preco)};
        }
        const rel::Documento d = p.r.gerar();
        const QStringList linhas = d.textos(QStringLiteral("total"));
        // Has to stop the test on a mismatch, because the loop uses the same index for the printed
        // lines and for the table.
        ASSERT_EQ(linhas.size(), std::size(empates::LINHAS));
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const empates::Linha& l = empates::LINHAS[i];
            EXPECT_EQ(linhas.at(i), QString::fromLatin1(l.valor))
                << l.quantidade << " x " << l.preco << (comoDouble ? " (double)" : "");
            // Adds up what was printed, read back from the text, not the unrounded products.
            impressas += *Currency::deTexto(linhas.at(i));
        }
        // Rounding line by line matters here: two lines worth 0.005 each print 0,01, so the sum
        // must be 0,02, while adding first and rounding afterwards would give 0,01.
        EXPECT_EQ(d.textos(QStringLiteral("soma")), QStringList{impressas.formatar(2)})
            << (comoDouble ? "preços em double" : "preços em Currency");
    }
}

TEST(RelatorioLayout, GanchosMemoQueCresceEBandaEscondida) {
    Pedido p(2);
    rel::Banda& sum = p.r.banda(QStringLiteral("sum"));
    // A memo that grows pushes down what lies below it and the band's end.
    rel::Controle& memo = sum.memo(QStringLiteral("obs"), {0, 20, 200, 14},
                                   QStringLiteral("Troca em até 8 dias com o pedido.\nNão trocamos mercadoria em "
                                                  "promoção nem produtos de encomenda sob medida."));
    // The font is set before more controls are added to the band, so the memo's reference is not
    // used after that.
    memo.fonte.pontos = 8;
    sum.rotulo(QStringLiteral("abaixo"), {0, 40, 200, 14}, QStringLiteral("Ass. do Cliente:"));
    // Ends at 4 + 14 = 18, above the memo's top at 20, so the memo's growth must leave it where it
    // is.
    sum.rotulo(QStringLiteral("aoLado"), {300, 4, 90, 14}, QStringLiteral("ao lado"));
    p.r.adicionarBanda(rel::TipoBanda::RodapePagina, 20, QStringLiteral("rod"))
        .rotulo(QStringLiteral("rodape"), {0, 2, 300, 14}, QStringLiteral("rodapé"));
    // Control hooks: one rewrites its text, one skips a row; the band hook
    // reads the last row.
    p.r.controle(QStringLiteral("nome")).antesDeImprimir = [](QString& t, bool& imprimir) {
        // The comparison comes before the lower-casing, because the hook receives the text as the
        // data has it; the other way round, "PRODUTO 2" would no longer match. Leaving imprimir
        // alone lets the control print, as row 1 shows.
        if (t == u"PRODUTO 2") imprimir = false;
        t = t.toLower();
    };
    QString ultimaLinha;
    // Runs inside gerar() and captures p and ultimaLinha by reference, so both must still exist
    // then. When the summary comes up, valor() still answers for the last row.
    p.r.banda(QStringLiteral("sum")).antesDeImprimir = [&](rel::Banda&, bool&) {
        ultimaLinha = p.r.valor(QStringLiteral("nmProduto")).toString();
    };
    const rel::Documento d = p.r.gerar();
    ASSERT_EQ(d.paginas.size(), 1);
    EXPECT_EQ(d.textos(QStringLiteral("nome")), QStringList{QStringLiteral("produto 1")});
    // The hook reads the data, not the printed text: the name is still in capitals, and it is
    // there although the control hook kept this row's name off the page.
    EXPECT_EQ(ultimaLinha, QStringLiteral("PRODUTO 2"));
    const rel::Item* m = d.item(QStringLiteral("obs"));
    const rel::Item* abaixo = d.item(QStringLiteral("abaixo"));
    const rel::Item* aoLado = d.item(QStringLiteral("aoLado"));
    // item() gives a null pointer for a control that was not printed, so the three are checked
    // before their rectangles are read.
    ASSERT_TRUE(m && abaixo && aoLado);
    // The memo was designed 14 high; the line break and the wrapping at 200 pixels must take it
    // past three times that.
    EXPECT_GT(m->ret.height(), 3 * 14);
    // By design the memo ends at 20 + 14 = 34 and the label below starts at 40. That gap of 6 must
    // survive the growth, measured from the memo's new end.
    EXPECT_NEAR(abaixo->ret.top() - m->ret.bottom(), 40 - 34, 0.01);
    EXPECT_NEAR(aoLado->ret.top(), d.item(QStringLiteral("itens"))->ret.top(), 0.01);
    // The footer sits at the bottom of the page, below everything else.
    const rel::Item* rodape = d.item(QStringLiteral("rodape"));
    ASSERT_TRUE(rodape);
    // The footer band is 20 high and its label sits 2 below the band's top, so the label starts 18
    // above the end of the content.
    EXPECT_NEAR(rodape->ret.top(), fundoDoConteudo(p.r) - 20 + 2, 0.01);
    EXPECT_LT(abaixo->ret.bottom(), rodape->ret.top());

    // A band hook that says no prints nothing of the band.
    p.r.banda(QStringLiteral("sum")).antesDeImprimir = [](rel::Banda&, bool& imprimir) { imprimir = false; };
    // The same report is generated a second time with the new hook, into a document of its own;
    // the first one is left as it was.
    const rel::Documento semSumario = p.r.gerar();
    EXPECT_EQ(semSumario.item(QStringLiteral("soma")), nullptr);
    EXPECT_EQ(semSumario.item(QStringLiteral("obs")), nullptr);
}

// Lays out one band with every kind of drawn control, writes it to PDF and has outside tools read
// the barcodes and images back, so the check does not rest on the report layer's own idea of what
// it drew.
TEST(RelatorioPdf, CodigosDeBarrasImagensLinhasEMolduras) {
    QTemporaryDir pasta;
    // A JPEG and a BMP on disk.
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    ASSERT_TRUE(logo.save(pasta.filePath(QStringLiteral("logo.jpg")), "JPG"));
    QImage selo(40, 40, QImage::Format_RGB32);
    selo.fill(QColor(200, 40, 40));
    ASSERT_TRUE(selo.save(pasta.filePath(QStringLiteral("selo.bmp")), "BMP"));

    rel::Relatorio r;
    r.titulo = QStringLiteral("Codigos");
    r.papelMm = {210, 297};
    rel::Banda& t = r.adicionarBanda(rel::TipoBanda::Titulo, 400, QStringLiteral("t"));
    t.codigoBarras(QStringLiteral("b"), {0, 0, 200, 40}, rel::Simbologia::Code128B, QStringLiteral("Pedido-000123"));
    // Set C packs two digits into each symbol, so it takes only digits; these 44 make 22 symbols.
    t.codigoBarras(QStringLiteral("c"), {0, 80, 300, 40}, rel::Simbologia::Code128C,
                   QStringLiteral("35260312345678000195650010000012341000012345"));
    t.imagem(QStringLiteral("jpg"), {300, 0, 143, 72}, QImage(pasta.filePath(QStringLiteral("logo.jpg"))));
    t.imagem(QStringLiteral("bmp"), {460, 0, 40, 40}, QImage(pasta.filePath(QStringLiteral("selo.bmp"))));
    t.linha(QStringLiteral("linha"), {0, 200, 700, 1});
    t.moldura(QStringLiteral("moldura"), {0, 220, 300, 60});
    const rel::Documento d = r.gerar();
    ASSERT_NE(d.item(QStringLiteral("b")), nullptr);
    // Each Code 128 symbol has three bars, so the 13 characters alone account for 39.
    EXPECT_GT(d.item(QStringLiteral("b"))->barras.size(), 20);
    // The bars lie inside the control, quiet zone left free.
    for (const QRectF& barra : d.item(QStringLiteral("c"))->barras) {
        // At least 10 pixels stay free on each side, so in this control of 300 the bars may take
        // up 280 at most. The 44 digits with start, check and stop come to 277 modules, which fit
        // at one pixel each.
        EXPECT_GE(barra.left(), d.item(QStringLiteral("c"))->ret.left() + 10);
        EXPECT_LE(barra.right(), d.item(QStringLiteral("c"))->ret.right() - 10);
    }

    const QString arquivo = pasta.filePath(QStringLiteral("codigos.pdf"));
    ASSERT_TRUE(rel::salvarPdf(d, arquivo));
    QString erro;
    QStringList lidos = pdf::codigosDeBarras(arquivo, 1, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    // Sorted so that the test does not depend on the order in which the reader finds the codes.
    lidos.sort();
    EXPECT_EQ(lidos, (QStringList{QStringLiteral("35260312345678000195650010000012341000012345"),
                                  QStringLiteral("Pedido-000123")}));
    const QStringList imagens = pdf::imagens(arquivo, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    // Each entry gives the page and then the width and height in pixels. The logo keeps its 120 ×
    // 60 although its control is 143 × 72, so the picture is scaled when drawn and not resampled.
    EXPECT_EQ(imagens, (QStringList{QStringLiteral("1 120 60"), QStringLiteral("1 40 40")}));

    // Text that the set cannot encode throws, while empty text simply gives no bars.
    EXPECT_THROW(rel::barrasCode128(QStringLiteral("12A4"), rel::Simbologia::Code128C, {0, 0, 100, 20}), Excecao);
    EXPECT_TRUE(rel::barrasCode128(QString(), rel::Simbologia::Code128B, {0, 0, 100, 20}).isEmpty());
}

TEST(RelatorioSaida, PreviaAbreImprimeEmArquivoIgualAoPdfDiretoEFecha) {
    QTemporaryDir pasta;
    Pedido p(30, {210, 140});
    const rel::Documento d = p.r.gerar();
    const QString direto = pasta.filePath(QStringLiteral("direto.pdf"));
    ASSERT_TRUE(rel::salvarPdf(d, direto));
    const QString daPrevia = pasta.filePath(QStringLiteral("previa.pdf"));

    rel::SaidaNaTela tela;
    bool abriu = false, maximizada = false;
    int paginasNaPrevia = 0;
    // Takes the operator's place while visualizar() has the dialog open. Every path through it
    // ends in reject(), so the dialog closes with nobody there; the findings go to the captured
    // variables and are checked after the call returns.
    tela.aoAbrir = [&](QDialog* dialogo) {
        auto* previa = qobject_cast<QPrintPreviewDialog*>(dialogo);
        abriu = previa != nullptr;
        if (!previa) return dialogo->reject();
        maximizada = previa->windowState().testFlag(Qt::WindowMaximized);
        auto* widget = previa->findChild<QPrintPreviewWidget*>();
        // Without the preview widget the page count stays 0 and the comparison after the call
        // fails, instead of a null pointer being used here.
        if (widget) {
            paginasNaPrevia = widget->pageCount();
            // The format and file name have to be set on the dialog's own printer before print(),
            // because that is the printer the widget sends its pages to.
            previa->printer()->setOutputFormat(QPrinter::PdfFormat);
            previa->printer()->setOutputFileName(daPrevia);
            widget->print();
        }
        previa->reject();
    };
    tela.visualizar(d);
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(maximizada);
    EXPECT_EQ(paginasNaPrevia, d.paginas.size());

    QString erro;
    const pdf::Info a = pdf::info(direto, &erro), b = pdf::info(daPrevia, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(b.paginas, a.paginas);
    EXPECT_NEAR(b.tamanhoMm.width(), a.tamanhoMm.width(), 0.5);
    EXPECT_NEAR(b.tamanhoMm.height(), a.tamanhoMm.height(), 0.5);
    // The two files are compared by their words and not byte by byte, since separately written
    // PDFs can differ in details such as the creation time.
    EXPECT_EQ(pdf::palavras(pdf::texto(daPrevia, true, &erro)), pdf::palavras(pdf::texto(direto, true, &erro)));
}

TEST(RelatorioSaida, DialogoDeImpressaoSemImpressoraInstaladaOfereceArquivoPdf) {
    QTemporaryDir pasta;
    Pedido p(3);
    const rel::Documento d = p.r.gerar();
    const QString arquivo = pasta.filePath(QStringLiteral("impresso.pdf"));
    rel::SaidaNaTela tela;
    bool eraDialogo = false;
    // Plays an operator who types a file name and confirms. A dialog of another type is rejected,
    // which leaves eraDialogo false and fails the test without blocking it.
    tela.aoAbrir = [&](QDialog* dialogo) {
        auto* impressao = qobject_cast<QPrintDialog*>(dialogo);
        eraDialogo = impressao != nullptr;
        if (!impressao) return dialogo->reject();
        // The dialog offers a PDF file: its name is typed in the dialog.
        for (QLineEdit* campo : impressao->findChildren<QLineEdit*>())
            if (campo->objectName() == u"filename" || campo->text().endsWith(QLatin1String(".pdf"))) campo->setText(arquivo);
        // Accepting comes after the name is filled in, because the output file is taken from the
        // dialog's field.
        impressao->accept();
    };
    EXPECT_TRUE(tela.imprimir(d));
    EXPECT_TRUE(eraDialogo);
    QString erro;
    // Three items need 40 + 51 + 60 = 151 pixels, well within one page.
    EXPECT_EQ(pdf::info(arquivo, &erro).paginas, 1) << erro.toStdString();
    EXPECT_TRUE(pdf::temFrase(pdf::texto(arquivo, true, &erro), QStringLiteral("Documento sem valor fiscal")));

    // Cancelled: nothing printed, no failure.
    tela.aoAbrir = [](QDialog* dialogo) { dialogo->reject(); };
    // The return value tells the two outcomes apart: true after the dialog was accepted, false
    // after it was rejected.
    EXPECT_FALSE(tela.imprimir(d));
}

} // namespace arquivo_RelatorioTest
