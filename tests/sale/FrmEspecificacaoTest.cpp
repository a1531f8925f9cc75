/*
 * Checks the unit-price calculator and the product-sheet viewer, from bare arithmetic up to the
 * real forms. A table of cases feeds calcularPrecoUnitarioSemIpi directly; TelaComNFe then shows a
 * sale screen, works the modal calculator through dirigir() and looks at the price field and the
 * recorded messages afterwards. The viewer tests put ResultadoFalso in place of the search: the
 * viewer's buttons move it, and it writes the current product back into the viewer. TelaComNFe
 * swaps the globals DModulo and Principal, so its set-up and tear-down have to stay paired.
 */
#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "sale/dialogs/FrmCalculaPrecoPetrobas.h"
#include "sale/dialogs/FrmEspecificacao.h"
#include "sale/screen/FrmPrincipal.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmEspecificacaoTest {


namespace {

// Decodes UTF-8, so that accented texts can stay in plain const char* tables.
QString u(const char* texto) { return QString::fromUtf8(texto); }

// --- the unit-price calculator: the arithmetic --------------------------------------

struct CasoPreco {
    const char* quantidade;
    const char* ipi;
    const char* total;
    const char* unitario;   // nullptr: fails
    // Read only when unitario is nullptr; it must equal the whole message of the exception.
    const char* erro;
};

class CalculoPrecoUnitario : public ::testing::TestWithParam<CasoPreco> {};

// The total includes the IPI, so the unit price is total / (1 + ipi / 100) / quantity with four
// decimals: 1100 / 1,1 / 10 = 100,0000.
TEST_P(CalculoPrecoUnitario, TotalComIpiParaUnitarioSemIpi) {
    const CasoPreco& c = GetParam();
    if (c.unitario) {
        EXPECT_EQ(calcularPrecoUnitarioSemIpi(u(c.quantidade), u(c.ipi), u(c.total)), u(c.unitario));
        return;
    }
    try {
        calcularPrecoUnitarioSemIpi(u(c.quantidade), u(c.ipi), u(c.total));
        // Without this, a call that wrongly succeeds would let the case pass unnoticed.
        ADD_FAILURE() << "calculou";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), u(c.erro));
    }
}

// Texts follow the Brazilian format: "10,000" is ten with three decimals and "1.100,00" is eleven
// hundred. An IPI of -100 makes the divisor 1 + ipi / 100 zero, so it fails just as a zero
// quantity does.
INSTANTIATE_TEST_SUITE_P(
    Tabela, CalculoPrecoUnitario,
    ::testing::Values(
        CasoPreco{"10", "10,00", "1100", "100,0000", nullptr},
        CasoPreco{"10,000", "10,00", "1.100,00", "100,0000", nullptr},
        CasoPreco{"3", "5", "100", "31,7460", nullptr},          // 100 / 1,05 / 3 = 31,74603
        CasoPreco{"1", "0,00", "19,99", "19,9900", nullptr},
        CasoPreco{"2,5", "15,5", "57,75", "20,0000", nullptr},   // 57,75 / 1,155 / 2,5
        CasoPreco{"7", "0", "1", "0,1429", nullptr},             // rounding of the fourth decimal
        // Ties of the fifth decimal, on both signs, at 2, 3 and 4 places of the
        // total and 1 to 3 of the quantity: halves away from zero on the
        // exact quotient.
        CasoPreco{"16", "10", "1,21", "0,0688", nullptr},        // 0,06875
        CasoPreco{"16", "10", "-1,21", "-0,0688", nullptr},
        CasoPreco{"16", "10,00", "2,53", "0,1438", nullptr},     // 0,14375
        CasoPreco{"8", "0", "0,03", "0,0038", nullptr},          // 0,00375
        CasoPreco{"8", "0", "-0,03", "-0,0038", nullptr},
        CasoPreco{"1,6", "0", "0,01", "0,0063", nullptr},        // 0,00625
        CasoPreco{"2", "0", "0,0003", "0,0002", nullptr},        // 0,00015
        CasoPreco{"2,000", "12,5", "2,25", "1,0000", nullptr},
        // An IPI rate that is not a number counts as 0.
        CasoPreco{"4", "", "10", "2,5000", nullptr}, CasoPreco{"4", "abc", "10", "2,5000", nullptr},
        // A total or quantity that is not a number, or a quantity of 0, fails.
        CasoPreco{"1", "10", "", nullptr, "'' não é um valor numérico válido"},
        CasoPreco{"1", "10", "12x", nullptr, "'12x' não é um valor numérico válido"},
        CasoPreco{"", "10", "12", nullptr, "'' não é um valor numérico válido"},
        CasoPreco{"0", "10", "12", nullptr, "Divisão de ponto flutuante por zero"},
        CasoPreco{"0,000", "0", "0", nullptr, "Divisão de ponto flutuante por zero"},
        CasoPreco{"1", "-100", "5", nullptr, "Divisão de ponto flutuante por zero"}));

// --- the forms on the sale screen ---------------------------------------------------

class TelaComNFe : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous module is kept for TearDown, and the global is switched before the screen
        // is built, so that the screen is created with this test's module in place.
        anterior = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
        Principal = tela.get();
        tela->show();
        // The price is typed on this installation (the tab's defaults
        // follow the setting).
        tela->liberarPrecoVenda = true;
        tela->pgcNFC->setCurrentIndex(1);
        // The calculator takes its quantity and IPI from these fields when it opens; 55,00 is the
        // price that a cancelled or failed calculation must leave untouched.
        tela->EdtQtd->setText(QStringLiteral("10,000"));
        tela->EdtIpi->setText(QStringLiteral("10,00"));
        tela->EdtPreco->setText(QStringLiteral("55,00"));
    }
    void TearDown() override {
        // The screen is destroyed first, while Principal and DModulo still point to live objects.
        tela.reset();
        Principal = nullptr;
        DModulo = anterior;
    }

    // Opens the calculator as the price field's '*' does and runs `passos`
    // inside it; whether it closed by itself is returned.
    bool dirigir(const std::function<void(TFrmCalculaPrecoPetrobas&)>& passos) {
        // Stays true unless the steps leave the form open and it has to be closed from here.
        bool fechou = true;
        // The call that opens the calculator blocks in its modal loop until the form closes, so
        // the steps are queued beforehand and run inside that loop. The captured references stay
        // valid because dirigir() is still waiting there.
        QTimer::singleShot(0, [&] {
            // A QPointer turns null if the steps end up destroying the form, which lets the check
            // after them avoid a dangling pointer.
            QPointer<TFrmCalculaPrecoPetrobas> c =
                qobject_cast<TFrmCalculaPrecoPetrobas*>(QApplication::activeModalWidget());
            if (!c) {
                ADD_FAILURE() << "a calculadora não abriu";
                return;
            }
            c->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(c));
            passos(*c);
            // A form still visible would keep the modal loop running and hang the test, so it is
            // rejected and reported as not closed by itself.
            if (c && c->isVisible()) {
                fechou = false;
                c->done(QDialog::Rejected);
            }
        });
        tela->abrirCalculoPrecoUnitario();
        return fechou;
    }

    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = nullptr;
    // Declared after dm, so it is destroyed before the module even if TearDown did not run.
    std::unique_ptr<TPrincipal> tela;
};

TEST_F(TelaComNFe, CalculadoraConfirmaOPrecoNoCampoDaNFe) {
    EXPECT_TRUE(dirigir([&](TFrmCalculaPrecoPetrobas& c) {
        EXPECT_EQ(c.windowTitle(), u("Calcula preço unitário"));
        EXPECT_EQ(c.EdtQtd->text(), QStringLiteral("10,000"));
        EXPECT_EQ(c.EdtIpi->text(), QStringLiteral("10,00"));
        EXPECT_TRUE(c.EdtQtd->isReadOnly());
        EXPECT_TRUE(c.EdtUnitario->isReadOnly());
        EXPECT_EQ(QApplication::focusWidget(), c.EdtPrecoTotal);
        c.EdtPrecoTotal->selectAll();
        // With quantity 10 and IPI 10 % from the screen, 1100 / 1,1 / 10 gives the 100,0000
        // expected below.
        QTest::keyClicks(c.EdtPrecoTotal, QStringLiteral("1100"));
        // Leaving the total computes the unit price.
        QTest::keyClick(c.EdtPrecoTotal, Qt::Key_Tab);
        EXPECT_EQ(c.EdtUnitario->text(), QStringLiteral("100,0000"));
        // Confirming closes the form, writes the price to the sale screen and gives the focus back
        // to that field.
        QTest::mouseClick(c.BitBtn1, Qt::LeftButton);
    }));
    EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("100,0000"));
    EXPECT_EQ(tela->focusWidget(), tela->EdtPreco);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(TelaComNFe, CalculadoraCanceladaDeixaOPreco) {
    EXPECT_TRUE(dirigir([&](TFrmCalculaPrecoPetrobas& c) {
        QTest::keyClicks(c.EdtPrecoTotal, QStringLiteral("990"));
        QTest::mouseClick(c.BitBtn2, Qt::LeftButton);
    }));
    EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("55,00"));
    EXPECT_EQ(tela->focusWidget(), tela->EdtPreco);
    // The old price comes back selected, so the next key typed replaces it.
    EXPECT_EQ(tela->EdtPreco->selectedText(), QStringLiteral("55,00"));
}

TEST_F(TelaComNFe, TotalInvalidoMostraOErroEFicaAberta) {
    // False is the expected result: after the error the form stays open, and dirigir() has to
    // close it.
    EXPECT_FALSE(dirigir([&](TFrmCalculaPrecoPetrobas& c) {
        c.EdtPrecoTotal->selectAll();
        QTest::keyClicks(c.EdtPrecoTotal, QStringLiteral("12x"));
        c.BitBtn1Click();
        EXPECT_TRUE(c.isVisible());
        EXPECT_EQ(c.EdtUnitario->text(), QStringLiteral("0,00"));
    }));
    // The number of messages is left open here; only the last one is compared.
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto, u("'12x' não é um valor numérico válido"));
    EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("55,00"));
}

TEST_F(TelaComNFe, QuantidadeZeroNaoDivide) {
    // Set before the calculator opens, since its own quantity field is read-only.
    tela->EdtQtd->setText(QStringLiteral("0,000"));
    EXPECT_FALSE(dirigir([&](TFrmCalculaPrecoPetrobas& c) {
        c.EdtPrecoTotal->setText(QStringLiteral("10"));
        c.BitBtn1Click();
    }));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().front().texto, u("Divisão de ponto flutuante por zero"));
    EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("55,00"));
}

// --- the product-sheet viewer ------------------------------------------------------------

// A search result of three products, filled as the product search does.
class ResultadoFalso : public IResultadoEspecificacao {
public:
    struct Produto {
        QString codigo, nome, referencia, fabricante, especificacao, foto;
        QStringList codigos;
    };
    QList<Produto> produtos;
    // Index of the current product; proximo() and anterior() keep it within the list, so at the
    // ends it simply stays where it is.
    int atual = 0;
    int consultas = 0;

    void proximo() override {
        if (atual + 1 < produtos.size()) ++atual;
    }
    void anterior() override {
        if (atual > 0) --atual;
    }
    // Called by the viewer after each move, and once by hand for the first product. The list must
    // not be empty, because at() needs a valid index.
    void consultarEspecificacao(TFrmEspecificacao& v) override {
        ++consultas;
        const Produto& p = produtos.at(atual);
        v.mostrarCodigosAdicionais(p.codigos);
        v.Memo1->setPlainText(p.especificacao);
        v.LblProduto->setText(p.nome);
        v.LblCod->setText(p.codigo);
        v.LblRefer->setText(p.referencia);
        v.LblFab->setText(p.fabricante);
        // A picture that cannot be loaded is only reported; the texts and codes are already filled
        // in by then.
        if (!v.carregarFoto(p.foto)) ui::informacao(QStringLiteral("Erro ao buscar a foto!"));
    }
};

class VisualizadorDeEspecificacao : public ::testing::Test {
protected:
    void SetUp() override {
        // Twice as wide as high, so that a stretch that ignores the proportion shows up in the
        // pixmap's height.
        QImage imagem(400, 200, QImage::Format_RGB32);
        imagem.fill(Qt::red);
        foto = pasta.filePath(QStringLiteral("produto.png"));
        ASSERT_TRUE(imagem.save(foto));
        // Each product covers one case: a picture and two codes, a missing picture and no codes,
        // and eight codes, one more than the grid's initial seven columns.
        resultado.produtos = {
            {QStringLiteral("10"), QStringLiteral("PARAFUSO"), QStringLiteral("P-10"), QStringLiteral("789100"),
             QStringLiteral("Aço inox"), foto, {QStringLiteral("A1"), QStringLiteral("A2")}},
            {QStringLiteral("11"), QStringLiteral("PORCA"), QStringLiteral("P-11"), QStringLiteral("789101"),
             QStringLiteral("Sextavada"), pasta.filePath(QStringLiteral("nao-existe.jpg")), {}},
            {QStringLiteral("12"), QStringLiteral("ARRUELA"), QStringLiteral("P-12"), QStringLiteral("789102"),
             QStringLiteral("Lisa"), foto,
             {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4"),
              QStringLiteral("C5"), QStringLiteral("C6"), QStringLiteral("C7"), QStringLiteral("C8")}},
        };
    }

    QTemporaryDir pasta;
    QString foto;
    ui::RoteiroAtivo roteiro;
    ResultadoFalso resultado;
};

TEST_F(VisualizadorDeEspecificacao, BotoesPercorremOResultadoEEscFecha) {
    TFrmEspecificacao v(&resultado);
    EXPECT_EQ(v.windowTitle(), u("Cnsulta especificações dos itens"));
    EXPECT_TRUE(v.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(v.SgCodigos->columnCount(), 7);
    EXPECT_EQ(v.SgCodigos->rowCount(), 2);
    EXPECT_EQ(v.SgCodigos->columnWidth(4), 100);
    // Neither the constructor nor show() queries the result, so the first product is loaded by
    // hand; this is the first of the four queries counted below.
    resultado.consultarEspecificacao(v);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    EXPECT_EQ(v.LblProduto->text(), QStringLiteral("PARAFUSO"));
    // The codes are in row 1, one per column from 0, so the second code is at column 1.
    EXPECT_EQ(v.SgCodigos->item(1, 1)->text(), QStringLiteral("A2"));
    ASSERT_FALSE(v.Image1->pixmap().isNull());
    // Stretched in proportion into the picture's square.
    EXPECT_EQ(v.Image1->pixmap().width(), v.Image1->width());
    EXPECT_EQ(v.Image1->pixmap().height(), v.Image1->width() / 2);

    // Next: a product without a picture (the search reports it) and with no
    // codes (the row is emptied).
    QTest::mouseClick(v.btnNext, Qt::LeftButton);
    EXPECT_EQ(v.LblCod->text(), QStringLiteral("11"));
    EXPECT_EQ(v.Memo1->toPlainText(), QStringLiteral("Sextavada"));
    EXPECT_TRUE(v.SgCodigos->item(1, 0)->text().isEmpty());
    EXPECT_TRUE(v.Image1->pixmap().isNull());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().front().texto, QStringLiteral("Erro ao buscar a foto!"));

    // The last product has eight codes: none is lost.
    QTest::mouseClick(v.btnNext, Qt::LeftButton);
    // The grid has to grow from seven to eight columns to hold them.
    ASSERT_EQ(v.SgCodigos->columnCount(), 8);
    EXPECT_EQ(v.SgCodigos->item(1, 7)->text(), QStringLiteral("C8"));
    // Next on the last product: the same product again.
    QTest::mouseClick(v.btnNext, Qt::LeftButton);
    EXPECT_EQ(v.LblProduto->text(), QStringLiteral("ARRUELA"));
    // One query by hand and three clicks on next: the click on the last product moves nothing but
    // still queries.
    EXPECT_EQ(resultado.consultas, 4);

    // From index 2 the clicks lead to 1, 0 and 0 again, so the third shows that going back stops
    // at the first product.
    QTest::mouseClick(v.btnPrior, Qt::LeftButton);
    QTest::mouseClick(v.btnPrior, Qt::LeftButton);
    QTest::mouseClick(v.btnPrior, Qt::LeftButton);
    EXPECT_EQ(v.LblProduto->text(), QStringLiteral("PARAFUSO"));

    // The key goes to a button, not to the form, and must close the viewer all the same.
    QTest::keyClick(v.btnNext, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST_F(VisualizadorDeEspecificacao, SemResultadoOsBotoesNadaFazem) {
    // The viewer accepts a null result: its buttons must then do nothing, an empty picture path
    // must return false, and the exit action must still close it.
    TFrmEspecificacao v(nullptr);
    v.show();
    EXPECT_NO_THROW(QTest::mouseClick(v.btnNext, Qt::LeftButton));
    EXPECT_NO_THROW(QTest::mouseClick(v.btnPrior, Qt::LeftButton));
    EXPECT_FALSE(v.carregarFoto(QString()));
    v.Sair1->trigger();
    EXPECT_FALSE(v.isVisible());
}

} // namespace

} // namespace arquivo_FrmEspecificacaoTest
