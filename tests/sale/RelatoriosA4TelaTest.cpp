// The A4 pieces from the real sale screen, as app/main.cpp installs them: a
// sale paid with F2 prints its order report (to a PDF file in place of the
// printer), and a withdrawal answered "A4" shows the receipt in the preview.

#include <gtest/gtest.h>

#include "core/Configuracoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "printing/ComprovantesA4.h"
#include "payment/CaixaOperacoes.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RelatoriosA4TelaTest {


namespace {

const QString CPF_MARIA = QStringLiteral("52998224725");

// Here the configuration comes from the database and the receipts are installed on the screen as
// in the program; only the destination changes, with both printing and preview ending as PDF files
// that the tests read back.
class RelatoriosA4NaTela : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        // Written before the screen reads its configuration. The check on vImprimePedido further
        // down confirms that the 'S' arrived through that reading and was not merely set on the
        // screen.
        executar(QStringLiteral("update Configuracao set dsImprimePedido = 'S' where cdConfiguracao = 1"));
        c = std::make_unique<CenarioTela>(pasta.path());
        TPrincipal& t = *c->tela;
        lerConfiguracao(modulo().conexao(), t, t.turno);
        prepararTurnoDeTeste(t);
        t.vTurno = QStringLiteral("1");
        t.numeroDoCaixaECF = QStringLiteral("01");
        ASSERT_EQ(t.vImprimePedido, QStringLiteral("S"));
        // Comes before the two settings below, which adjust the receipts object for this test.
        t.instalarComprovantes();
        t.impressaoComprovantes().pastaTexto = pasta.path();
        // This file is never created, which leaves the command path pointing at nothing.
        t.impressaoComprovantes().comandoImpressao = pasta.filePath(QStringLiteral("sem-print.sh"));
        // As app/main.cpp wires them, with PDF files in place of the printer
        // and of the preview.
        a4 = std::make_unique<TComprovantesA4>(t, &t.perfil);
        // Global, like the output below: the previous pieces are kept so that TearDown can put
        // them back.
        a4Anterior = definirComprovantesA4(a4.get());
        saida = std::make_unique<rel::SaidaEmPdf>(pasta.filePath(QStringLiteral("pdf")));
        saidaAnterior = rel::definirSaida(saida.get());
    }

    // The global hooks are undone before the objects behind them are destroyed; otherwise a later
    // test could print through a dead pointer. The composed payment is global too and is dropped
    // so that it does not leak into the next sale.
    void TearDown() override {
        rel::definirSaida(saidaAnterior);
        definirComprovantesA4(a4Anterior);
        definirImpressaoPedidoVenda(nullptr);
        definirImpressaoCaixa(nullptr);
        c.reset();
        a4.reset();
        pagamentoComposto.reset();
        TesteEmModulo::TearDown();
    }

    // First column of the first row as text, or an empty string when the query returns no row. The
    // SQL is used as given, so callers join only fixed product codes to it.
    QString umValor(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.campo(0).asString();
    }

    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
    std::unique_ptr<TComprovantesA4> a4;
    // Not owned: the pieces that were in force before this test.
    IComprovantesA4* a4Anterior = nullptr;
    std::unique_ptr<rel::SaidaEmPdf> saida;
    rel::Saida* saidaAnterior = nullptr;
};

TEST_P(RelatoriosA4NaTela, VendaPagaComF2ImprimeORelatorioDoPedido) {
    {
        // The watcher has to exist before the product is read, because that reading is what opens
        // the identification dialog. The inner block ends it before the next products are read.
        Vigia v = c->identificarPorCpf(CPF_MARIA);
        c->ler(QStringLiteral("2"));
        ASSERT_TRUE(v.rodou()) << "a identificação do destinatário não abriu";
    }
    c->ler(QStringLiteral("3"));
    c->ler(QStringLiteral("5"));
    // Pays 50,00 in cash for a sale of 32,39, so the report must show change of 17,61.
    ASSERT_TRUE(c->f2([](TfrmPagamento& p) {
        CenarioTela::pagarEmDinheiro(p, QStringLiteral("50"));
        CenarioTela::confirmarPagamento(p);
    })) << "a tela de pagamento não abriu";
    // The screen is reset after the sale: the launch is the one stored.
    const QString numero = umValor(QStringLiteral("select max(dsLancamento) from Lancto where dsStatus = 'F'"));
    ASSERT_FALSE(numero.isEmpty());

    // Exactly one report for the sale; the messages shown are printed on failure, as they may tell
    // why none came out.
    ASSERT_EQ(saida->arquivos.size(), 1) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(saida->modos, QStringList{QStringLiteral("imprimir")});
    QString erro;
    const pdf::Info info = pdf::info(saida->arquivos.first(), &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(info.paginas, 1);
    EXPECT_NEAR(info.tamanhoMm.height(), 140, 0.5);   // three items: half a sheet
    const QString t = pdf::texto(saida->arquivos.first(), true, &erro);
    // The company name is read from the database, so the expectation follows the test data instead
    // of repeating it.
    QStringList frases{umValor(QStringLiteral("select nmEmpresa from Configuracao where cdConfiguracao = 1")),
                       QStringLiteral("Orçamento: ") + numero,
                       QStringLiteral("Cliente.....: 2-MARIA DA SILVA"),
                       QStringLiteral("Subtotal R$ 32,39"),
                       QStringLiteral("Total R$ 32,39"),
                       QStringLiteral("Troco: R$ 17,61"),
                       QStringLiteral("Documento sem valor fiscal")};
    // Each item line is put together from the product's own row: code, cdFabricante, reference and
    // name, separated by one blank. A report that mixed up the columns or their order would fail.
    for (const char* produto : {"2", "3", "5"})
        frases << QString::fromLatin1(produto) + QLatin1Char(' ') +
                      umValor(QStringLiteral("select cdFabricante from Produto where cdProduto = ") +
                              QString::fromLatin1(produto)) +
                      QLatin1Char(' ') +
                      umValor(QStringLiteral("select dsReferencia from Produto where cdProduto = ") +
                              QString::fromLatin1(produto)) +
                      QLatin1Char(' ') +
                      umValor(QStringLiteral("select nmProduto from Produto where cdProduto = ") +
                              QString::fromLatin1(produto));
    for (const QString& frase : frases)
        EXPECT_TRUE(pdf::temFrase(t, frase)) << frase.toStdString() << "\n" << t.toStdString();
    // Comparing whole lists also requires that there be a single barcode, holding the number of
    // the stored sale.
    EXPECT_EQ(pdf::codigosDeBarras(saida->arquivos.first(), 1, &erro), QStringList{numero}) << erro.toStdString();
}

TEST_P(RelatoriosA4NaTela, SangriaRespondidaA4MostraAPreviaDoComprovante) {
    TPrincipal& t = *c->tela;
    t.modeloImpressora = QStringLiteral("EPSON");
    // Replaces the lookup of the name: whatever code is asked for, the receipt shows ANA CAIXA,
    // which is checked further down.
    t.impressaoComprovantes().nomePessoa = [](const QString&) { return QStringLiteral("ANA CAIXA"); };
    QFile texto(pasta.filePath(QStringLiteral("Texto.txt")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.close();
    QStringList perguntas;
    // Notes each question and answers No to the yes/no ones; for the printer question, No means
    // A4. It holds perguntas by reference, so it may be called only while this test body runs.
    c->responder = [&](const ui::Mensagem& m) {
        perguntas << m.texto;
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Nao : m.padrao;
    };
    // The raw amount counts ten-thousandths: 505000 is 50,50, the value expected on the receipt.
    const QString numero = t.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(505000), QString(),
                                                        QStringLiteral("Pagamento ao fornecedor"), SANGRIA_DINHEIRO);
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_TRUE(perguntas.contains(
        QStringLiteral("Selecione Sim para impressão na impressora de 40 colunas, e Não para impressora papel A4.")));
    // The cashier's and the manager's copies, each in the preview.
    ASSERT_EQ(saida->arquivos.size(), 2) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
    // Both copies must go to the preview, none straight to the printer.
    EXPECT_EQ(saida->modos, QStringList(2, QStringLiteral("visualizar")));
    QString erro;
    const QString caixa = pdf::texto(saida->arquivos.at(0), true, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    for (const QString& frase : QStringList{QStringLiteral("SANGRIA DE CAIXA EM DINHEIRO Turno: 1"), QStringLiteral("Via do caixa"),
                                 QStringLiteral("Numero: ") + numero, QStringLiteral("Valor R$ 50,50"),
                                 QStringLiteral("Justificativa: Pagamento ao fornecedor"),
                                 QStringLiteral("5-ANA CAIXA")})
        EXPECT_TRUE(pdf::temFrase(caixa, frase)) << frase.toStdString() << "\n" << caixa.toStdString();
    // The order matters: the cashier's copy is the first file and the manager's the second.
    EXPECT_TRUE(pdf::temFrase(pdf::texto(saida->arquivos.at(1), true, &erro), QStringLiteral("Via da gerencia")));
    // 48-character lines in the layout.
    for (const QString& linha : saida->documentos.at(0).textos(QStringLiteral("qrmTEF")))
        EXPECT_LE(linha.size(), 48);
}

// The TEST_P bodies above run only through this instantiation, once for each database it covers.
INSTANCIAR_EM_CADA_BANCO(RelatoriosA4NaTela);

}  // namespace

} // namespace arquivo_RelatoriosA4TelaTest
