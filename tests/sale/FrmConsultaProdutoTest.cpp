// The product search form, driven by keys on the demo catalogue of each
// engine.

#include "core/FuncoesArquivo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "sale/dialogs/FrmEspecificacao.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "platform/money/Currency.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmConsultaProdutoTest {

// The statement text depends on the engine. For SQL Server it is the same procedure call for
// criteria 1 to 8, and a limit of 500 leaves no trace in it. For PostgreSQL the limit becomes a
// {LIMIT 500} mark, and a limit of 0 means no mark, so no cut.
TEST(PesquisaProdutosSql, SqlServerChamaOProcedimentoSemReescrever) {
    for (int criterio = 1; criterio <= 8; ++criterio) {
        const QString sql = TPesquisaProdutos::sql(db::Motor::SQLServer, criterio, 500);
        EXPECT_EQ(sql, QStringLiteral("EXEC QZT_PRODUTOS_NOTA :CDPRODUTO, :TIPO, :PRECO, :TIPO_ITEM, :ICMS_ISSQN"));
        EXPECT_FALSE(TPesquisaProdutos::sql(db::Motor::PostgreSQL, criterio, 0).contains(QStringLiteral("LIMIT")));
        EXPECT_TRUE(TPesquisaProdutos::sql(db::Motor::PostgreSQL, criterio, 500).contains(QStringLiteral("{LIMIT 500}")));
    }
    // The position in the array is the search type and the value is the criterion sent to the
    // query: type 0 gives 3, type 2 gives 1. Criterion 8 is missing here, since no type maps to it
    // directly.
    const int esperados[] = {3, 4, 1, 2, 5, 6, 7};
    for (int tipo = 0; tipo < 7; ++tipo) EXPECT_EQ(TPesquisaProdutos::criterioDoTipo(tipo), esperados[tipo]);
}

namespace {

// Runs the form against a filled database, with four loose line edits standing for the caller's
// fields. The form receives pointers to them, so they must outlive it: form is declared last and
// is therefore destroyed first, even when TearDown has not reset it.
class ConsultaDeProdutos : public TesteEmBanco {
protected:
    // The tests count on a loaded catalogue: they name products by code, expect exact prices and
    // count 15 rows in Produto.
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it must
        // be tested here before banco() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // What the form remembers between openings goes to an ini file in the installation folder.
        // Pointing that folder at the test database's own keeps a real installation's settings out
        // of the result.
        definirPastaInstalacao(banco().pasta());
        // The form raises this flag when Enter or Esc closes it. It starts lowered so that a later
        // processaMsgAtivo() proves that the closing under test raised it.
        NaoProcessaMsg();
        preco.setText(QStringLiteral("0,00"));
    }
    void TearDown() override {
        // The form goes first, while the database, the folder and the fields it points to are
        // still there.
        form.reset();
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
    }

    // Opens the search as the sale screen does, on the sale tab unless the
    // context says otherwise.
    void abrir(const TContextoPesquisaProduto& contexto = {}) {
        // The sale tab has no unit field, so the form gets a null pointer there and has to cope
        // with it. Off the sale tab the unit is handed back as well.
        TCamposProdutoEscolhido campos{&codigo, &descricao, &preco, contexto.abaVenda ? nullptr : &unidade};
        // On a second call the new form is built before the assignment destroys the old one, so
        // both exist for a moment. A test that checks what was remembered must close the first
        // form before calling again.
        form = std::make_unique<TFrmConsultaProduto>(conexao(), contexto, campos);
        form->show();
        form->activateWindow();
        // A failed ASSERT here leaves abrir() but not the test that called it, which then goes on
        // with a form that may not be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(form->EdtConsulta->hasFocus());
    }
    // Sends one key event per character and adds to the text already there: "a" followed by "gua"
    // searches for "agua". Call apagar() first when the search must start from an empty box.
    void digitar(const QString& texto) { QTest::keyClicks(form->EdtConsulta, texto); }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(form->EdtConsulta, k, m); }
    void apagar() {
        form->EdtConsulta->selectAll();
        tecla(Qt::Key_Backspace);
    }
    // Column 0 holds the product code. The order of the rows is kept, so comparing with a list
    // also checks the sorting.
    QStringList codigos() const {
        QStringList r;
        for (int i = 0; i < form->DBGrid1->rowCount(); ++i) r << form->DBGrid1->item(i, 0)->text();
        return r;
    }
    QString celula(int linha, int coluna) const { return form->DBGrid1->item(linha, coluna)->text(); }
    void executar(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.execSQL();
    }

    // Records the messages shown during the test, in order. Most searches must leave it empty, so
    // an engine error reported to the operator would show up here.
    ui::RoteiroAtivo roteiro;
    QLineEdit codigo;
    QLineEdit descricao;
    QLineEdit preco;
    QLineEdit unidade;
    std::unique_ptr<TFrmConsultaProduto> form;
};

// Opening must not query: the search counter stays at 0 and the grid has no rows until something
// is typed. The box takes 30 characters, which bounds the texts the other tests can type.
TEST_P(ConsultaDeProdutos, AbreSemCarregarOCatalogo) {
    abrir();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Consulta de Produtos"));
    EXPECT_EQ(form->tipoPesquisa(), pesquisaDescricao);
    EXPECT_EQ(form->pesquisasFeitas(), 0);
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    EXPECT_EQ(form->LblListados->text(), QStringLiteral("Encontrados--> 0"));
    EXPECT_EQ(form->EdtConsulta->maxLength(), 30);
    // hidden columns of the design
    EXPECT_TRUE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colRefInterna));
    EXPECT_TRUE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colFatorAtacarejo));
    EXPECT_TRUE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colPrecoAtacado));
    EXPECT_FALSE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colRefFabrica));
}

TEST_P(ConsultaDeProdutos, DescricaoConsultaOBancoComOTextoEEnterDevolveOProduto) {
    abrir();
    digitar(QStringLiteral("a"));
    // beginning with the text, in any case, ordered by description
    EXPECT_EQ(codigos(), (QStringList{QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(form->LblListados->text(), QStringLiteral("Encontrados--> 3"));
    EXPECT_EQ(form->ultimaPesquisa().texto, QStringLiteral("a"));
    // The description search asks for a row limit, because one letter can match much of the
    // catalogue. The searches by code, reference, contained word and additional code ask for 0,
    // which is no limit.
    EXPECT_EQ(form->ultimaPesquisa().limite, TPesquisaProdutos::LIMITE_LINHAS);
    // 1 asks for retail prices and 2 for wholesale ones, as the NF-e test below shows.
    EXPECT_EQ(form->ultimaPesquisa().preco, 1);
    EXPECT_EQ(form->ultimaPesquisa().tiposItem, QStringLiteral("00,01,04,09,"));
    EXPECT_EQ(celula(0, TFrmConsultaProduto::colDescricao), QStringLiteral("ACUCAR REFINADO 1KG"));
    // The grid follows the price places of the context, two here, while the banner has three: the
    // same price reads 4,99 in the grid and 4,990 in the banner.
    EXPECT_EQ(celula(0, TFrmConsultaProduto::colPreco), QStringLiteral("4,99"));
    EXPECT_EQ(celula(0, TFrmConsultaProduto::colFabricante).isEmpty(), false);
    // the sale tab's banner previews the current row
    EXPECT_EQ(descricao.text(), QStringLiteral("ACUCAR REFINADO 1KG   R$  4,990"));
    tecla(Qt::Key_Down);
    EXPECT_EQ(form->linhaAtual(), 1);
    EXPECT_EQ(descricao.text(), QStringLiteral("AGUA MINERAL 500ML   R$  2,500"));
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Down);  // stays on the last row
    EXPECT_EQ(form->linhaAtual(), 2);
    tecla(Qt::Key_Up);
    EXPECT_EQ(form->linhaAtual(), 1);

    // Continues the "a" already typed, so the box now holds "agua" and the three rows shrink to
    // one.
    digitar(QStringLiteral("gua"));
    EXPECT_EQ(codigos(), QStringList{QStringLiteral("2")});
    tecla(Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(codigo.text(), QStringLiteral("2"));
    // The code comes back selected, so the next key typed in that field replaces it.
    EXPECT_EQ(codigo.selectedText(), QStringLiteral("2"));
    // Enter hands back a longer description than the one the banner previewed: "AGUA MINERAL SEM
    // GAS 500ML" against "AGUA MINERAL 500ML".
    EXPECT_EQ(descricao.text(), QStringLiteral("AGUA MINERAL SEM GAS 500ML"));
    EXPECT_EQ(preco.text(), QStringLiteral("2,50"));
    EXPECT_TRUE(processaMsgAtivo());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(ConsultaDeProdutos, CodigoDeBarrasComecandoPelosDigitosEEtiquetaDeBalanca) {
    abrir();
    tecla(Qt::Key_F4);
    EXPECT_EQ(form->tipoPesquisa(), pesquisaCodigoBarras);
    // Eleven digits are an incomplete bar code and still match by their beginning, here nine
    // products. The two digits added next complete the thirteen and leave product 8.
    digitar(QStringLiteral("78999990000"));
    EXPECT_EQ(codigos().size(), 9);
    EXPECT_EQ(form->ultimaPesquisa().criterio, TPesquisaProdutos::codigoBarrasComecando);
    digitar(QStringLiteral("84"));
    EXPECT_EQ(codigos(), QStringList{QStringLiteral("8")});
    // Enter does nothing on the bar-code search
    tecla(Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(codigo.text().isEmpty());

    // only the digits count; none, no query
    apagar();
    // The counter is read after the box is emptied, so the comparison below covers the typing of
    // the letters alone.
    const int feitas = form->pesquisasFeitas();
    digitar(QStringLiteral("abc"));
    EXPECT_EQ(form->pesquisasFeitas(), feitas);
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    // The box now reads "abc-7899999000107". Letters and hyphen are dropped before the query,
    // which leaves the thirteen digits of product 10.
    digitar(QStringLiteral("-7899999000107"));
    EXPECT_EQ(codigos(), QStringList{QStringLiteral("10")});

    // a scale label finds its product by the first seven digits; an 8-digit
    // code beginning with 2 is searched whole
    apagar();
    // Thirteen digits beginning with 2: the query receives the first seven, 2000013, and ignores
    // the remaining six, which vary from label to label.
    digitar(QStringLiteral("2000013015003"));
    EXPECT_EQ(form->ultimaPesquisa().texto, QStringLiteral("2000013"));
    EXPECT_EQ(codigos(), QStringList{QStringLiteral("13")});
    apagar();
    digitar(QStringLiteral("20000131"));
    EXPECT_EQ(form->ultimaPesquisa().texto, QStringLiteral("20000131"));
    EXPECT_TRUE(codigos().isEmpty());
}

TEST_P(ConsultaDeProdutos, CodigoReferenciasPalavraECodigoAdicional) {
    abrir();
    struct Caso {
        Qt::Key teclaTipo;  // Qt::Key_unknown: the radio group's "F8 Código adicional"
        int tipo;
        const char* texto;
        QStringList esperados;
    } casos[] = {
        {Qt::Key_F2, pesquisaCodigo, "12", {QStringLiteral("12")}},
        {Qt::Key_F5, pesquisaRefFabrica, "rc", {QStringLiteral("1")}},
        {Qt::Key_F5, pesquisaRefFabrica, "AM500", {QStringLiteral("2")}},
        {Qt::Key_F6, pesquisaRefInterna, "100", {QStringLiteral("1"), QStringLiteral("2")}},
        {Qt::Key_F7, pesquisaDescricaoContendo, "soja", {QStringLiteral("7")}},
        {Qt::Key_F7, pesquisaDescricaoContendo, "LIQUIDO", {QStringLiteral("11")}},
        {Qt::Key_unknown, pesquisaCodigoAdicional, "90016", {QStringLiteral("1")}},
        {Qt::Key_unknown, pesquisaCodigoAdicional, "7899999090016", {QStringLiteral("1")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The click lands 6 pixels from the left edge, on the button's mark. A radio button
        // answers only over its mark and label, so a click in the middle of a wide one could miss.
        // Position 6 relies on the buttons' order of creation.
        if (c.teclaTipo == Qt::Key_unknown) {
            QRadioButton* adicional = form->rgPesquisa->findChildren<QRadioButton*>().at(6);
            QTest::mouseClick(adicional, Qt::LeftButton, {}, QPoint(6, adicional->height() / 2));
        } else
            tecla(c.teclaTipo);
        // Some neighbouring cases share a type, so the box is emptied here instead of counting on
        // a change of type to do it. Otherwise "AM500" could be added to "rc".
        apagar();
        EXPECT_EQ(form->tipoPesquisa(), c.tipo);
        EXPECT_TRUE(form->EdtConsulta->hasFocus());
        digitar(QString::fromLatin1(c.texto));
        EXPECT_EQ(codigos(), c.esperados);
        // Shape1 is visible while the box has text and hidden again at the end of the test, when
        // the change of type has emptied the box.
        EXPECT_FALSE(form->Shape1->isHidden());
        EXPECT_EQ(form->ultimaPesquisa().limite, 0);
    }
    // F6 shows "Ref. Interna" in place of "Ref. Fábrica"; F2 swaps back
    tecla(Qt::Key_F6);
    EXPECT_TRUE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colRefFabrica));
    EXPECT_FALSE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colRefInterna));
    EXPECT_EQ(form->DBGrid1->columnWidth(TFrmConsultaProduto::colRefInterna), 70);
    tecla(Qt::Key_F2);
    EXPECT_FALSE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colRefFabrica));
    EXPECT_TRUE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colRefInterna));
    EXPECT_TRUE(form->EdtConsulta->text().isEmpty());  // a new type clears the text
    EXPECT_TRUE(form->Shape1->isHidden());
}

// Quotes, comment marks and statements typed in the box must be taken as plain search text under
// six search types: no row matches, no message appears, and Produto still has its 15 rows at the
// end.
TEST_P(ConsultaDeProdutos, TextoComFormaDeInjecaoEInofensivo) {
    abrir();
    for (Qt::Key k : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F2, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7}) {
        tecla(k);
        for (const char* t : {"' OR 1=1 --", "'; DROP TABLE Produto; --", "A' OR 'A'='A"}) {
            SCOPED_TRACE(t);
            apagar();
            digitar(QString::fromLatin1(t));
            // On the bar-code search just the digits remain: "' OR 1=1 --" becomes "11", with
            // which no code begins, and the texts without digits run no query.
            EXPECT_TRUE(codigos().isEmpty());
        }
    }
    // LIKE's wildcards typed stand for themselves, never a list of the whole
    // catalogue nor an engine's error.
    tecla(Qt::Key_F3);
    // Product 2's name is read from the table, so the check at the end, that an ordinary beginning
    // still finds it, does not depend on how the name is spelt.
    const QString nome = [&] {
        db::Query n(conexao());
        n.setSQL(QStringLiteral("SELECT nmProduto FROM Produto WHERE cdProduto = 2"));
        n.open();
        return n.campo(0).asString();
    }();
    // Gives product 3 a name made of the special characters themselves. The doubled backslash is
    // C++ escaping; one is stored.
    executar(QStringLiteral("UPDATE Produto SET nmProduto = '%_[!\\' WHERE cdProduto = 3"));
    // Product 3 is the one name beginning with "%", so "%" must find it alone; as a wildcard it
    // would list the catalogue. Likewise "_GUA" would find AGUA and "%A" every name containing an
    // A, yet both must find nothing.
    for (const auto& [texto, esperados] :
         {std::pair<const char*, QStringList>{"%", {"3"}}, {"%_", {"3"}}, {"%_[!\\", {"3"}}, {"_GUA", {}},
          {"_", {}}, {"[", {}}, {"!", {}}, {"\\", {}}, {"%A", {}}}) {
        SCOPED_TRACE(texto);
        apagar();
        digitar(QString::fromUtf8(texto));
        EXPECT_EQ(codigos(), esperados);
    }
    apagar();
    digitar(nome.left(3));
    EXPECT_TRUE(codigos().contains(QStringLiteral("2")));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("SELECT COUNT(*) AS n FROM Produto"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("n")).asInteger(), 15);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// Two ways out with different effects. Enter without a row closes and leaves the caller's code and
// price as they were; Esc clears code and description and sets the price to "0,00", even with a
// row found. Both raise the message flag.
TEST_P(ConsultaDeProdutos, EscLimpaOsCamposEEnterSemResultadoSoFecha) {
    codigo.setText(QStringLiteral("123"));
    descricao.setText(QStringLiteral("ALGO"));
    preco.setText(QStringLiteral("9,99"));
    abrir();
    digitar(QStringLiteral("XYZ"));
    EXPECT_TRUE(codigos().isEmpty());
    EXPECT_TRUE(descricao.text().isEmpty());  // the preview of no row
    descricao.setText(QStringLiteral("ALGO"));
    tecla(Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(codigo.text(), QStringLiteral("123"));
    EXPECT_EQ(preco.text(), QStringLiteral("9,99"));
    EXPECT_TRUE(processaMsgAtivo());

    // Lowered again, or the flag left by the first closing would satisfy the last check.
    NaoProcessaMsg();
    abrir();
    digitar(QStringLiteral("cafe"));
    ASSERT_EQ(codigos(), QStringList{QStringLiteral("6")});
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(codigo.text().isEmpty());
    EXPECT_TRUE(descricao.text().isEmpty());
    EXPECT_EQ(preco.text(), QStringLiteral("0,00"));
    EXPECT_TRUE(processaMsgAtivo());
}

TEST_P(ConsultaDeProdutos, LembraOTipoDePesquisaMasNaoOTexto) {
    abrir();
    tecla(Qt::Key_F6);
    digitar(QStringLiteral("200"));
    form->BtnMdSair->click();
    EXPECT_FALSE(form->isVisible());
    // The type is stored as its position in the radio group, 4 for the internal reference. The
    // text is stored too, but the next opening ignores it and starts with an empty box.
    EXPECT_EQ(lerValorIni(QStringLiteral("FrmConsultaProduto"), QStringLiteral("RadioGroup1.ItemIndex"), QString()),
              QStringLiteral("4"));
    EXPECT_EQ(lerValorIni(QStringLiteral("FrmConsultaProduto"), QStringLiteral("EdtConsulta.Text"), QString()),
              QStringLiteral("200"));

    abrir();
    EXPECT_EQ(form->tipoPesquisa(), pesquisaRefInterna);
    EXPECT_TRUE(form->EdtConsulta->text().isEmpty());
    EXPECT_FALSE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colRefInterna));
    // Closed before the "x" is written below, so that nothing this form stores on closing can
    // replace it.
    form->close();

    // an unreadable type falls back to the description
    gravarValorIni(QStringLiteral("FrmConsultaProduto"), QStringLiteral("RadioGroup1.ItemIndex"), QStringLiteral("x"),
                   caminhoNaInstalacao(QStringLiteral("Quorvel.ini")));
    abrir();
    EXPECT_EQ(form->tipoPesquisa(), pesquisaDescricao);
}

TEST_P(ConsultaDeProdutos, AbaNFeComDestinatarioAtacadoEReferenciaNoCodigo) {
    TContextoPesquisaProduto ctx;
    ctx.abaVenda = false;
    ctx.temDestinatario = true;
    ctx.precoDeVarejo = false;
    // With this set, Enter returns the product's reference in the code field: AR5 instead of 3.
    ctx.codigoPelaReferencia = true;
    ctx.vCasasPreco = 3;
    descricao.setText(QStringLiteral("ANTES"));
    abrir(ctx);
    digitar(QStringLiteral("ARROZ"));
    ASSERT_EQ(codigos(), QStringList{QStringLiteral("3")});
    EXPECT_EQ(form->ultimaPesquisa().preco, 2);  // wholesale prices
    // Off the sale tab the search accepts more item types than the sale's four. Every type ends
    // with a comma, the last one included.
    EXPECT_EQ(form->ultimaPesquisa().tiposItem, QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99,"));
    EXPECT_EQ(celula(0, TFrmConsultaProduto::colPreco), QStringLiteral("23,500"));
    EXPECT_EQ(descricao.text(), QStringLiteral("ANTES"));  // no preview off the sale tab
    tecla(Qt::Key_Return);
    EXPECT_EQ(codigo.text(), QStringLiteral("AR5"));
    EXPECT_EQ(descricao.text(), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"));
    EXPECT_EQ(preco.text(), QStringLiteral("23,500"));
    EXPECT_EQ(unidade.text(), QStringLiteral("UN"));

    // the recipient form's nature "Nota de Venda" adds type 99 to the sale's list
    NaoProcessaMsg();
    // Nature 0 counts together with this flag: the list shrinks from the full set to the sale's
    // types plus 99.
    ctx.formDestinatarioExiste = true;
    ctx.natureza = 0;
    abrir(ctx);
    digitar(QStringLiteral("A"));
    EXPECT_EQ(form->ultimaPesquisa().tiposItem, QStringLiteral("00,01,04,09,99,"));
}

TEST_P(ConsultaDeProdutos, PromocaoEstoqueZeradoEAtacarejo) {
    // Zero stock is what turns the row's text red; BISCOITO, with stock, stays black.
    executar(QStringLiteral("UPDATE Produto SET nrQtdReal = 0 WHERE cdProduto = 14"));
    TContextoPesquisaProduto ctx;
    ctx.isAtacarejo = true;
    abrir(ctx);
    EXPECT_FALSE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colFatorAtacarejo));
    EXPECT_FALSE(form->DBGrid1->isColumnHidden(TFrmConsultaProduto::colPromocao));
    digitar(QStringLiteral("b"));  // BANANA (no stock), BISCOITO (on promotion)
    ASSERT_EQ(codigos(), (QStringList{QStringLiteral("14"), QStringLiteral("9")}));
    // The promotion price has its own column and does not replace the normal one: 2,49 beside
    // 2,99. Its green background marks a product on promotion, so BANANA's cell has no brush.
    EXPECT_EQ(celula(1, TFrmConsultaProduto::colPromocao), QStringLiteral("2,49"));
    EXPECT_EQ(celula(1, TFrmConsultaProduto::colPreco), QStringLiteral("2,99"));
    EXPECT_EQ(form->DBGrid1->item(1, TFrmConsultaProduto::colPromocao)->background().color(), QColor(192, 220, 192));
    EXPECT_EQ(form->DBGrid1->item(1, TFrmConsultaProduto::colDescricao)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(form->DBGrid1->item(0, TFrmConsultaProduto::colDescricao)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(form->DBGrid1->item(0, TFrmConsultaProduto::colPromocao)->background().style(), Qt::NoBrush);
    EXPECT_EQ(descricao.text(), QStringLiteral("BANANA PRATA KG   R$  6,990"));
    // the banner shows the promotion price
    tecla(Qt::Key_Down);
    EXPECT_EQ(descricao.text(), QStringLiteral("BISCOITO RECHEADO 140G   R$  2,490"));
    // navigation buttons
    form->BtnMdPrimeiro->click();
    EXPECT_EQ(form->linhaAtual(), 0);
    form->BtnMdUltimo->click();
    EXPECT_EQ(form->linhaAtual(), 1);
    form->BtnMdAnterior->click();
    EXPECT_EQ(form->linhaAtual(), 0);
    form->BtnMdProximo->click();
    EXPECT_EQ(form->linhaAtual(), 1);
}

// Another program may write the promotion mark in lower case; the list's
// promotion price follows the rule of every other reader of the mark.
TEST_P(ConsultaDeProdutos, PromocaoComMarcasDeOutroPrograma) {
    struct Caso {
        const char* marca;  // ItePromocao.dsPromocao of BISCOITO (null: NULL)
        const char* varejo;
        const char* atacado;
    };
    // Either case of S gives the promotion prices. N, n and NULL make the promotion column repeat
    // the normal price, retail 2,99 or wholesale 2,79, instead of leaving it blank.
    const Caso casos[] = {{"S", "2,49", "2,39"}, {"s", "2,49", "2,39"}, {"N", "2,99", "2,79"},
                          {"n", "2,99", "2,79"}, {nullptr, "2,99", "2,79"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca ? c.marca : "NULL");
        db::Query q(conexao());
        // The wholesale promotion price is set here to 2.39 so that it differs from the retail
        // 2,49 and a mix-up of the two would show.
        q.setSQL(QStringLiteral("UPDATE ItePromocao SET dsPromocao = :m, vlAtacado = 2.39 WHERE cdProduto = 9"));
        // An empty QVariant binds NULL, which is a different case from an empty string.
        q.param(QStringLiteral("m"), c.marca ? QVariant(QString::fromLatin1(c.marca)) : QVariant());
        q.execSQL();
        // The second pass leaves the sale tab and has a recipient, which is what makes the search
        // use wholesale prices.
        for (const bool varejo : {true, false}) {
            TContextoPesquisaProduto ctx;
            ctx.abaVenda = varejo;
            ctx.temDestinatario = !varejo;
            ctx.precoDeVarejo = varejo;
            abrir(ctx);
            digitar(QStringLiteral("BISCOITO"));
            ASSERT_EQ(codigos(), QStringList{QStringLiteral("9")});
            EXPECT_EQ(celula(0, TFrmConsultaProduto::colPromocao),
                      QString::fromLatin1(varejo ? c.varejo : c.atacado)) << (varejo ? "varejo" : "atacado");
        }
    }
}

// A service's NCM column is its activity's code whatever the case of the
// rate's service mark.
TEST_P(ConsultaDeProdutos, NcmDoServicoComMarcaDeOutroPrograma) {
    // The mark is rewritten on the rate S05 and product 15 must show 26.01 both times; a
    // comparison sensitive to case would fail on "s".
    for (const char* marca : {"S", "s"}) {
        SCOPED_TRACE(marca);
        executar(QStringLiteral("UPDATE Aliquotas SET dsFlag = '%1' WHERE dsCodTributacao = 'S05'").arg(QLatin1String(marca)));
        abrir();
        digitar(QStringLiteral("SERVICO"));
        ASSERT_EQ(codigos(), QStringList{QStringLiteral("15")});
        EXPECT_EQ(celula(0, TFrmConsultaProduto::colNCM), QStringLiteral("26.01"));
    }
}

TEST_P(ConsultaDeProdutos, EspecificacaoDaLinhaAtual) {
    executar(QStringLiteral("UPDATE Produto SET dsEspecificacao = 'Garrafa PET', dsCaminho = '/fotos/cola.jpg' "
                            "WHERE cdProduto = 1"));
    abrir();
    digitar(QStringLiteral("REFRI"));
    ASSERT_EQ(codigos(), QStringList{QStringLiteral("1")});
    const TEspecificacaoProduto e = form->consultarEspecificacao();
    EXPECT_EQ(e.codigosAdicionais, QStringList{QStringLiteral("7899999090016")});
    EXPECT_EQ(e.especificacao, QStringLiteral("Garrafa PET"));
    EXPECT_EQ(e.caminhoFoto, QStringLiteral("/fotos/cola.jpg"));
    EXPECT_EQ(e.cdproduto, QStringLiteral("1"));
    EXPECT_EQ(e.dsReferencia, QStringLiteral("RC2L"));
    // Both steps report false when there is no row to move to, so a caller can tell a move from a
    // stay.
    EXPECT_FALSE(form->irParaProximo());  // one row: stays
    EXPECT_FALSE(form->irParaAnterior());
}

TEST_P(ConsultaDeProdutos, F12AbreOVisualizadorDaLinhaAtualQuePercorreOResultado) {
    executar(QStringLiteral("UPDATE Produto SET dsEspecificacao = 'Garrafa PET' WHERE cdProduto = 5"));
    abrir();
    // no rows: nothing opens
    tecla(Qt::Key_F12);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    digitar(QStringLiteral("a"));  // ACUCAR, AGUA, ARROZ
    ASSERT_EQ(codigos().size(), 3);
    QStringList vistos;
    bool fechou = false;
    // Queued before F12 is pressed, because the viewer is modal and the key press does not return
    // until it closes. The function runs inside the viewer's own event loop; the locals it
    // captures are still alive then.
    QTimer::singleShot(0, [&] {
        auto* v = qobject_cast<TFrmEspecificacao*>(QApplication::activeModalWidget());
        if (!v) return;
        vistos << v->LblCod->text() + QStringLiteral("|") + v->LblProduto->text() + QStringLiteral("|") +
                      v->Memo1->toPlainText();
        v->btnNext->click();
        vistos << v->LblCod->text();
        v->btnNext->click();
        // The step that stays on the last row fills the viewer again, which is why five messages
        // are expected: the opening, three Next and one Prior.
        v->btnNext->click();  // the last row stays
        vistos << v->LblCod->text();
        v->btnPrior->click();
        vistos << v->LblCod->text();
        QTest::keyClick(v, Qt::Key_Escape);
        fechou = !v->isVisible();
    });
    tecla(Qt::Key_F12);
    EXPECT_TRUE(fechou);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("5|ACUCAR REFINADO 1KG|Garrafa PET"), QStringLiteral("2"),
                                   QStringLiteral("3"), QStringLiteral("2")}));
    // the demo products have no picture: each filling said so
    ASSERT_EQ(roteiro.mostradas().size(), 5u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Erro ao buscar a foto!"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);
    // The viewer moves the search's own current row. It ended on product 2, which is the second
    // row, index 1.
    EXPECT_EQ(form->linhaAtual(), 1);  // the search stands on the row the viewer showed
    EXPECT_TRUE(form->isVisible());
}

// The price columns ("Preço", "Promoção", "Preco Atacado") show the stored
// price at the shift's price places, halves away from zero on the exact
// decimal on both signs: 1,005 at two places is 1,01 (the double 1,00499…
// gave 1,00), -0,145 is -0,15. The sale tab's banner ("0.000") and the price
// handed back by Enter round the same way; Enter gives a negative price as 0.
TEST_P(ConsultaDeProdutos, PrecosNoEmpateArredondadosNoDecimal) {
    for (const empates::Caso& k : empates::CASOS) {
        // Currency stores four decimals, so a value with more could not reach the table unchanged.
        if (empates::decimaisDe(k) > 4) continue;  // the price columns keep four places
        SCOPED_TRACE(std::string(k.valor) + " a " + std::to_string(k.casas));
        db::Query q(conexao());
        // One parameter named twice gives both prices the same value, and the promotion price gets
        // it below, so a single expected text serves the three columns.
        q.setSQL(QStringLiteral("UPDATE Produto SET vlPreco = :V, vlAtacado = :V WHERE cdProduto = 9"));
        q.param(QStringLiteral("V"), *Currency::deTexto(QString::fromLatin1(k.valor)));
        q.execSQL();
        q.setSQL(QStringLiteral("UPDATE ItePromocao SET vlPreco = :V WHERE cdProduto = 9"));
        q.param(QStringLiteral("V"), *Currency::deTexto(QString::fromLatin1(k.valor)));
        q.execSQL();
        TContextoPesquisaProduto ctx;
        ctx.vCasasPreco = k.casas;
        ctx.isAtacarejo = true;
        NaoProcessaMsg();
        abrir(ctx);
        // The type is chosen by key every time, since the form may reopen on another one. By code,
        // "9" finds product 9 alone.
        tecla(Qt::Key_F2);
        digitar(QStringLiteral("9"));
        ASSERT_EQ(codigos(), QStringList{QStringLiteral("9")});
        const QString esperado = QString::fromLatin1(k.esperado);
        EXPECT_EQ(celula(0, TFrmConsultaProduto::colPreco), esperado);
        EXPECT_EQ(celula(0, TFrmConsultaProduto::colPromocao), esperado);
        EXPECT_EQ(celula(0, TFrmConsultaProduto::colPrecoAtacado), esperado);
        // The banner has three places whatever the context says, so its text can be compared with
        // the expected one just when the case also uses three.
        if (k.casas == 3) {
            EXPECT_EQ(descricao.text(), QString(QStringLiteral("BISCOITO RECHEADO 140G   R$  ") + esperado));
        }
        tecla(Qt::Key_Return);
        // Zero written with the case's places: "0" for none, "0,00" for two. A negative price
        // comes back from Enter as this text, although the grid shows it with its sign.
        const QString zero = k.casas == 0 ? QStringLiteral("0") : QStringLiteral("0,") + QString(k.casas, u'0');
        EXPECT_EQ(preco.text(), k.valor[0] == '-' ? zero : esperado);
    }
}

// Creates the runs of the TEST_P cases for every engine. The plain TEST at the top compares
// statement text, needs no database and runs once.
INSTANCIAR_EM_CADA_BANCO(ConsultaDeProdutos);

} // namespace

} // namespace arquivo_FrmConsultaProdutoTest
