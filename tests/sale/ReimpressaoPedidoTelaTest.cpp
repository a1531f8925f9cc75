// "Reimpressão de pedido" over the real sale screen, driven by keys: the
// search (found, cancelled, unknown), the copy in Texto.txt handed to the
// print command, the A4 report written as a PDF and read back, the profile
// that prints a full sheet with the exchange notes, a failure told, and the
// NF-e totals cleared after every reprint; on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include "core/Configuracoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/report/Saida.h"
#include "platform/text/Windows1252.h"
#include "devices/ImpressaoComprovantes.h"
#include "sale/nfe/FrmReimpNFContinuo.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/printing/PedidoReimpressaoDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReimpressaoPedidoTelaTest {

namespace {

// Compared letter by letter with the text of the message box: the responders below recognise the
// question by it, and two tests expect it as the only message shown. A change of wording on the
// screen must be made here too.
const QString MEIA_FOLHA = QStringLiteral("Imprimir em meia folha?");

// Each test gets its own folder, sale screen and PDF output. It types into the number field of the
// reprint form and then reads the traces left: the form's fields, the messages in the scenario,
// Texto.txt, the PDF files in saida and the command names in comandos.
class ReimpressaoPedidoTela : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        // A skip or a fatal failure inside the base's SetUp returns only from that function, so it
        // is checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        inserirPedidosReimpressao(modulo());
        c = std::make_unique<CenarioTela>(pasta.path());
        TPrincipal& t = *c->tela;
        t.modeloImpressora.clear();
        t.vEmpresa = QStringLiteral("MERCADO KELV");
        t.enderecoEmitente = QStringLiteral("RUA DA AURORA 120");
        TImpressaoComprovantes& imp = t.impressaoComprovantes();
        // A fixed clock, so what the receipts take from it is the same on any day the tests run.
        // Order 000123 is of the same day at 10:11:12, so only the time tells the two apart.
        imp.agora = [] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6)); };
        imp.pastaTexto = pasta.path();
        // Only a path at this point: the file appears when a test calls comandoDeImpressao(), and
        // that choice separates the installation that prints by command from the one that prints
        // the A4 sheet alone.
        imp.comandoImpressao = pasta.filePath(QStringLiteral("print.sh"));
        // No process is started. The call is noted and answered as a success, and only the file
        // name is kept because the folder differs in each run.
        imp.iniciarComando = [this](const QString& programa, const QStringList&, const QString&) {
            comandos << QFileInfo(programa).fileName();
            return true;
        };
        saida = std::make_unique<rel::SaidaEmPdf>(pasta.filePath(QStringLiteral("pdf")));
        // The output is global and held here by plain pointer, so the one it replaces is kept for
        // TearDown to put back.
        saidaAnterior = rel::definirSaida(saida.get());
        // Filled on purpose: on blank or zero fields totaisZerados() would pass even if the
        // reprint cleared nothing.
        t.EdtTotal->setText(QStringLiteral("12,34"));
        t.EdtSubTotal->setText(QStringLiteral("12,34"));
        t.EdtPesoBruto->setText(QStringLiteral("3,00"));
        t.EdtEspecieNota->setText(QStringLiteral("CAIXA"));
    }

    // The form goes first because it was built on the sale screen. The previous output returns
    // while saida is still alive, and the database side of the base is taken down last, after the
    // screen that uses it.
    void TearDown() override {
        forma.reset();
        rel::definirSaida(saidaAnterior);
        c.reset();
        TesteEmModulo::TearDown();
    }

    // An installation that prints through the text file: the print command
    // and Texto.txt, which the reprint erases and writes anew (it never
    // makes one up).
    void comandoDeImpressao() {
        // The script's content never runs, since iniciarComando is replaced in SetUp; what counts
        // is that the file is there. Both files are flushed and closed when the QFile objects
        // leave the scope.
        QFile f(pasta.filePath(QStringLiteral("print.sh")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        QFile t(pasta.filePath(QStringLiteral("Texto.txt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // Old content that must disappear: the text test requires the file to start with the new
        // title, which an append would not satisfy.
        t.write("copia anterior\r\n");
    }

    // A second call builds the new form before the old one is destroyed, and references returned
    // earlier are then dead. The wait for an active window comes before the focus, because the
    // field has to hold it for the keys that follow.
    TFormReimpNFContinuo& abrirForma() {
        forma = std::make_unique<TFormReimpNFContinuo>(*c->tela);
        forma->show();
        TelaDeTeste::ativar(forma.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(forma.get()));
        forma->edtNumeroNota->setFocus();
        return *forma;
    }
    // Clears first, so the number replaces what an earlier search left. Typing by key passes
    // through the field's own key handling, which setText would skip.
    void digitar(const QString& numero) {
        forma->edtNumeroNota->clear();
        QTest::keyClicks(forma->edtNumeroNota, numero);
    }
    // The key goes to the number field, as from a user who has just typed there; pending events
    // are then run so that the results can be read at once.
    void tecla(Qt::Key k) {
        QTest::keyClick(forma->edtNumeroNota, k);
        QApplication::processEvents();
    }
    // A missing file and an empty one both give an empty array, which is how a test sees that no
    // text was written.
    QByteArray texto() const {
        QFile f(pasta.filePath(QStringLiteral("Texto.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An index past the end yields an empty path instead of a crash, so callers check the number
    // of files first.
    QString pdfTexto(int i = 0) {
        QString erro;
        const QString t = pdf::texto(saida->arquivos.value(i), true, &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        return t;
    }
    // The page height tells the paper apart: 140 mm for half a sheet, 297 mm for the full A4.
    double alturaPdf(int i = 0) { return pdf::info(saida->arquivos.value(i)).tamanhoMm.height(); }
    // These fields belong to the sale screen, not to the reprint form, and SetUp filled them.
    void totaisZerados() {
        TPrincipal& t = *c->tela;
        EXPECT_EQ(t.EdtTotal->text(), QStringLiteral("0,00"));
        EXPECT_EQ(t.EdtSubTotal->text(), QStringLiteral("0,00"));
        EXPECT_EQ(t.EdtPesoBruto->text(), QStringLiteral("0,00"));
        EXPECT_TRUE(t.EdtEspecieNota->text().isEmpty());
    }

    // Declared first and so destroyed last: the folder outlives the output and the screen that use
    // files in it.
    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
    std::unique_ptr<TFormReimpNFContinuo> forma;
    std::unique_ptr<rel::SaidaEmPdf> saida;
    rel::Saida* saidaAnterior = nullptr;
    QStringList comandos;
};

TEST_P(ReimpressaoPedidoTela, BuscaPeloNumeroELimpeza) {
    // A net value on a half cent (1,0150 - 0,0100): shown rounded on the
    // exact amount, 1,01 (its double gives 1,00).
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto) "
                            "values ('000126', 2, 'F', :d, 1.015, 0.01)"),
             {{"d", QDateTime(QDate(2026, 3, 9), QTime(0, 0))}});
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario) values ('000126', 2, 'F', 1, 5, 1, 1.015)"));
    // And below zero (a discount above the value, 0,0100 - 1,0150): -1,01.
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto) "
                            "values ('000127', 2, 'F', :d, 0.01, 1.015)"),
             {{"d", QDateTime(QDate(2026, 3, 9), QTime(0, 0))}});
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario) values ('000127', 2, 'F', 1, 5, 1, 0.01)"));
    TFormReimpNFContinuo& f = abrirForma();
    EXPECT_FALSE(f.btnReimprimir->isEnabled());
    const struct {
        const char* numero;
        const char* valor;
        const char* destinatario;
        const char* emissao;
        bool achou;
    } casos[] = {
        // Money at two decimals with the decimal comma, found or not.
        {"000123", "80,00", "2|MARIA DA SILVA", "09/03/2026", true},
        {"000124", "0,00", "", "", false},   // cancelled
        {"000125", "0,00", "2|MARIA DA SILVA", "09/03/2026", true},
        {"000126", "1,01", "2|MARIA DA SILVA", "09/03/2026", true},
        {"000127", "-1,01", "2|MARIA DA SILVA", "09/03/2026", true},
        {"999", "0,00", "", "", false},
        {"123", "80,00", "2|MARIA DA SILVA", "09/03/2026", true},   // the leading zeros not typed
    };
    // All rows run on the same form, so each also proves that the one before left nothing behind:
    // 000124 comes after a hit and must bring the value back to 0,00 and blank the other fields.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.numero);
        c->roteiro.roteiro().mostradas.clear();
        digitar(QString::fromLatin1(caso.numero));
        tecla(Qt::Key_F3);
        EXPECT_EQ(f.edtValor->text(), QString::fromLatin1(caso.valor));
        EXPECT_EQ(f.edtDestinatario->text(), QString::fromLatin1(caso.destinatario));
        EXPECT_EQ(f.edtEmissao->text(), QString::fromLatin1(caso.emissao));
        EXPECT_EQ(f.btnReimprimir->isEnabled(), caso.achou);
        // A hit shows no message and a miss exactly one; the list was emptied at the top of the
        // row.
        EXPECT_EQ(c->textosMostrados(), caso.achou ? QStringList{} : QStringList{QStringLiteral("Pedido não encontrdo.")});
    }
    // A hit first, so that F4 has a value, a name and an enabled button to clear.
    digitar(QStringLiteral("000123"));
    tecla(Qt::Key_F3);
    tecla(Qt::Key_F4);
    EXPECT_EQ(f.edtValor->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(f.edtNumeroNota->text().isEmpty());
    EXPECT_TRUE(f.edtDestinatario->text().isEmpty());
    EXPECT_FALSE(f.btnReimprimir->isEnabled());
    // Searching and clearing never print.
    EXPECT_TRUE(saida->arquivos.isEmpty());
}

TEST_P(ReimpressaoPedidoTela, TextoPeloComandoEFolhaA4) {
    comandoDeImpressao();
    // Only the sheet question is answered here; any other message takes its own default.
    c->responder = [](const ui::Mensagem& m) { return m.texto == MEIA_FOLHA ? ui::Resposta::Sim : m.padrao; };
    TFormReimpNFContinuo& f = abrirForma();
    digitar(QStringLiteral("000123"));
    tecla(Qt::Key_F3);
    tecla(Qt::Key_F2);

    EXPECT_EQ(c->textosMostrados(), QStringList{MEIA_FOLHA});
    const QByteArray t = texto();
    // Compared as bytes, in the code page the file is written in. The 18 blanks centre the 12
    // letters of the company name on 48 columns: 18 + 12 + 18.
    EXPECT_TRUE(t.startsWith(toWindows1252(QStringLiteral(" REIMPRESSAO DE PEDIDO  09/03/2026\r\n") +
                                           QString(18, QLatin1Char(' ')) + QStringLiteral("MERCADO KELV\r\n"))))
        << t.constData();
    // The line break at both ends makes each entry a whole line, so blanks at the end, as after
    // the product name, count as well.
    for (const char* linha : {"\r\nCliente: MARIA DA SILVA\r\n", "\r\nFuncion.: JOAO VENDEDOR\r\n",
                              "\r\nPedido N.: 000123   09/03/2026 10:11:12\r\n",
                              "\r\n3     ARROZ BRANCO TIPO 1 5KG           \r\n", "\r\nSUB TOTAL ==>   95,00\r\n",
                              "\r\nDESCONTO (  % ) 5,26\r\n", "\r\nA vista: 40,00\r\n",
                              "\r\n  Parcela 2: R$ 25,00 Venc: 09/05/2026\r\n"})
        EXPECT_TRUE(t.contains(linha)) << linha << "\n" << t.constData();
    // Five lines of one blank, then ESC and the letter m. The hex escape ends at the m because
    // that is not a hex digit; a letter from a to f there would be read as part of the number.
    EXPECT_TRUE(t.endsWith("OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA\r\n \r\n \r\n \r\n \r\n \r\n\x1bm\r\n"));
    EXPECT_EQ(f.Editor->toPlainText().split(QLatin1Char('\n')).first(), QStringLiteral(" REIMPRESSAO DE PEDIDO  09/03/2026"));
    EXPECT_EQ(comandos, QStringList{QStringLiteral("print.sh")});

    // Fatal, because the checks below read the first file.
    ASSERT_EQ(saida->arquivos.size(), 1);
    EXPECT_EQ(saida->modos, QStringList{QStringLiteral("imprimir")});
    EXPECT_NEAR(alturaPdf(), 140, 0.5);
    const QString pdf = pdfTexto();
    for (const QString& frase : {QStringLiteral("Reimpressão: 09/03/2026"), QStringLiteral("Orçamento: 000123"),
                                 QStringLiteral("Cliente.....: 2 - MARIA DA SILVA"), QStringLiteral("Telefone: 98888-7777"),
                                 QStringLiteral("Total R$ 80,00")})
        EXPECT_TRUE(pdf::temFrase(pdf, frase)) << frase.toStdString() << "\n" << pdf.toStdString();
    totaisZerados();
}

// With no print.sh the text step is passed over without an error: neither Texto.txt nor a command
// call appears, yet the report is still printed, here on the full sheet because the question is
// answered No.
TEST_P(ReimpressaoPedidoTela, SemComandoDeImpressaoSoAFolhaInteira) {
    c->responder = [](const ui::Mensagem& m) { return m.texto == MEIA_FOLHA ? ui::Resposta::Nao : m.padrao; };
    abrirForma();
    digitar(QStringLiteral("000123"));
    tecla(Qt::Key_F3);
    tecla(Qt::Key_F2);
    EXPECT_EQ(c->textosMostrados(), QStringList{MEIA_FOLHA});
    EXPECT_TRUE(texto().isEmpty());
    EXPECT_TRUE(comandos.isEmpty());
    ASSERT_EQ(saida->arquivos.size(), 1);
    EXPECT_NEAR(alturaPdf(), 297, 0.5);
    totaisZerados();
}

TEST_P(ReimpressaoPedidoTela, PerfilComObservacoesDeTrocaNaoPerguntaAFolha) {
    c->tela->perfil.pedidoA4ObservacoesDeTroca = true;   // PLINGORVASKE
    abrirForma();
    // F2 before any search reprints the number typed.
    digitar(QStringLiteral("000123"));
    tecla(Qt::Key_F2);
    // No responder is set, so a sheet question would show up in this list.
    EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_EQ(saida->arquivos.size(), 1);
    EXPECT_NEAR(alturaPdf(), 297, 0.5);
    const QString pdf = pdfTexto();
    EXPECT_TRUE(pdf::temFrase(pdf, QStringLiteral("ATENÇÃO:"))) << pdf.toStdString();
    EXPECT_TRUE(pdf::temFrase(pdf, QStringLiteral("Cliente.....: 2 - MARIA DA SILVA"))) << pdf.toStdString();
    totaisZerados();
}

// Order 000125 has a gross subtotal of zero, on which a discount percentage cannot be worked out
// by division; the text must show 0,00 and the reprint go on to the report.
TEST_P(ReimpressaoPedidoTela, SubtotalBrutoZero) {
    comandoDeImpressao();
    abrirForma();
    digitar(QStringLiteral("000125"));
    tecla(Qt::Key_F3);
    tecla(Qt::Key_F2);
    EXPECT_TRUE(texto().contains("\r\nDESCONTO (  % ) 0,00\r\n")) << texto().constData();
    EXPECT_EQ(saida->arquivos.size(), 1);
    // Looks only for the failure text, since other messages, such as the sheet question, may be in
    // the list.
    EXPECT_FALSE(c->textosMostrados().join(QLatin1Char(' ')).contains(QStringLiteral("Não foi possível")));
}

// A failure in the text or in the report is told to the user and stops what would follow, so no
// PDF and no command call result; the sale totals are cleared all the same.
TEST_P(ReimpressaoPedidoTela, FalhaEContadaEPulaOsPassosSeguintes) {
    const struct {
        const char* nome;
        const char* numero;
        bool comando;
        bool pastaInvalida;
    } casos[] = {
        {"Texto.txt sem pasta", "000123", true, true},
        {"pedido cancelado", "000124", true, false},
        {"pedido sem itens nem comando", "000124", false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases share one folder, so the script made by the case before has to go before this
        // one decides whether it has a command.
        QFile::remove(pasta.filePath(QStringLiteral("print.sh")));
        if (caso.comando) comandoDeImpressao();
        if (caso.pastaInvalida) c->tela->impressaoComprovantes().pastaTexto = pasta.filePath(QStringLiteral("nao/existe"));
        c->roteiro.roteiro().mostradas.clear();
        saida->arquivos.clear();
        // Filled again, as the case before left it at 0,00. The command list is not reset, because
        // it must stay empty through all the cases.
        c->tela->EdtTotal->setText(QStringLiteral("12,34"));
        abrirForma();
        digitar(QString::fromLatin1(caso.numero));
        tecla(Qt::Key_F2);
        const QStringList t = c->textosMostrados();
        ASSERT_FALSE(t.isEmpty());
        // Only the start is compared, as the reason after it depends on the case; the last message
        // is taken because others may come before it.
        EXPECT_TRUE(t.last().startsWith(QStringLiteral("Não foi possível reimprimir o pedido. Motivo: "))) << t.last().toStdString();
        EXPECT_TRUE(saida->arquivos.isEmpty());
        EXPECT_TRUE(comandos.isEmpty());
        EXPECT_EQ(c->tela->EdtTotal->text(), QStringLiteral("0,00"));
        c->tela->impressaoComprovantes().pastaTexto = pasta.path();
    }
}

INSTANCIAR_EM_CADA_BANCO(ReimpressaoPedidoTela);

}  // namespace

} // namespace arquivo_ReimpressaoPedidoTelaTest
