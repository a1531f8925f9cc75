/*
 * Stores a customer and a receipt in a test database, runs the payment receipt on them and
 * compares what comes out with exact text or bytes. A test first adjusts the receipt data or the
 * table rows. It then builds the lines directly, reads the document list alone, or runs the whole
 * printing with a scripted answer to the paper question: Sim for 40 columns, Nao for A4. Script
 * and fakes are local objects that have to exist before the printing call, since they are not
 * passed to it. The results are read from the text file, a local TCP printer or the captured A4
 * data.
 */
#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "core/NotaEletronica.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "printing/ComprovantePagamento.h"
#include "printing/ComprovantesA4.h"
#include "printing/DocumentosRecibo.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/printing/ComprovanteTeste.h"
#include "tests/sale/VendaDeCem.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprovantePagamentoTest {

// The payment receipt: its 40-column lines, the component road for
// "ELGINI9" and Texto.txt for every other model, and the A4 road.

namespace {

// Matched against the question the printing asks, so it has to stay letter for letter equal to the
// text shown to the operator; otherwise the scripted answers below no longer apply to it.
const QString QUARENTA = QStringLiteral("Selecione Sim para imprimir o recibo no papel 40 colunas");

// Joins the database module of one base with the printer, text file and recorded commands of the
// other. It starts from a receipt of 80,00 for customer 51, 50 in cash and 30 on card, that lists
// one document.
class ComprovantePagamento : public TesteEmModulo, public ComprovanteBase {
protected:
    // The base goes first because the inserts need its open connection. The receipt row goes in
    // before its document, which refers to it by the number the database gave.
    void SetUp() override {
        TesteEmModulo::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function, so it has
        // to be asked about here; without this the inserts would run on a module that was not set
        // up.
        if (IsSkipped() || HasFatalFailure()) return;
        // A company ('J') whose trade name differs from its corporate name below, so a receipt
        // that picked the wrong one of the two would be noticed.
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) "
                                "values (51, 'Mercado Bom Preço', 'C', 'J', 'S')"));
        executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao) "
                                "values (51, '12345678000195', 'Bom Preço Comércio Ltda')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (51, 'N')"));
        executar(QStringLiteral("insert into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) "
                                "values (51, :dt, 7, 80)"),
                 {{"dt", QDateTime(QDate(2024, 3, 9), QTime(0, 0))}});
        // The number is assigned by the database, so it is read back; the row just inserted has
        // the highest one.
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select max(idRecibo) as n from Recibo"));
        q.open();
        numero = QString::number(q.campo(QStringLiteral("n")).asInteger());
        q.close();
        // The document's 1234.5 is unrelated to the 80 paid on purpose: the receipt's total is
        // made from the tenders, not from the documents it lists.
        executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc) "
                                "values (:n, '000321', '000321-1/2', 1234.5, :dt)"),
                 {{"n", numero.toInt()}, {"dt", QDateTime(QDate(2024, 2, 1), QTime(0, 0))}});

        // The same receipt as the rows above, as the caller would hand it over. Launch 000400 has
        // no row in IteRecibo, so the document of launch 000321 can only be found through the
        // receipt number.
        dados.codigoCliente = QStringLiteral("51");
        dados.numeroRecibo = numero;
        dados.dataEmissao = QStringLiteral("09/03/2024");
        dados.dinheiro = Currency::deDouble(50);
        dados.cartao = Currency::deDouble(30);
        dados.numeroLancamento = QStringLiteral("000400");
        dados.statusLancamento = QStringLiteral("F");
    }

    // Takes the steps of the printing that build the text, without asking or sending anything:
    // customer name, documents, then lines. It reads the data and the tables at the moment of the
    // call, so changes must be made before it. The user line, the final feed and the cut are not
    // part of its result.
    QStringList linhasDoRecibo() {
        TComprovantePagamento c(imp, modulo().conexao());
        return c.montarLinhas(dados, c.nomeDoCliente(dados.codigoCliente), c.lerDocumentos(dados));
    }

    // Kept as text because the receipt data and the expected lines use it that way; the inserts
    // convert it back to a number.
    QString numero;
    TDadosRecibo dados;
};

}  // namespace

TEST_P(ComprovantePagamento, LinhasDoReciboEm40Colunas) {
    const QStringList l = linhasDoRecibo();
    const QStringList cabecalho = imp.montarCabecalho40Colunas().split(QLatin1Char('\n'));
    ASSERT_EQ(cabecalho.size(), 6);
    EXPECT_EQ(l.mid(0, 6), cabecalho);
    // The document columns are 12, 11 and 13 characters wide, which puts the value at offset 36,
    // right under VALOR. The amount in words is made from the total padded on the left to 12
    // characters.
    EXPECT_EQ(l.mid(6), (QStringList{
                            QStringLiteral(" "),
                            QStringLiteral("RECIBO      n:  ") + numero + QStringLiteral("      Emissao: 09/03/2024"),
                            QStringLiteral(" "),
                            valorPorExtenso(QStringLiteral("       80,00")),
                            QStringLiteral(" "),
                            QStringLiteral(" "),
                            QStringLiteral("Recebi(emos) de(a) Bom Preço Comércio Ltda"),
                            QStringLiteral(", a importância líquida acima discriminada."),
                            QStringLiteral("Correspondente à Recebimento de Título(s), "),
                            QStringLiteral("para clareza firmo o presente.             "),
                            QStringLiteral(" "),
                            QStringLiteral("         FORMA DE PAGAMENTO: "),
                            QStringLiteral("       Dinheiro.........: 50,00"),
                            QStringLiteral("       Cartao...........: 30,00"),
                            QStringLiteral(" "),
                            QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR"),
                            QStringLiteral("000321      01/02/2024 000321-1/2   1.234,50"),
                            QStringLiteral(" "),
                            QStringLiteral("      Documento sem valor fiscal"),
                            QStringLiteral(" "),
                            QStringLiteral(" "),
                            QStringLiteral("  -----------------------------------"),
                            QStringLiteral("                RESPONSAVEL"),
                            QStringLiteral(" "),
                        }));
    // The expected line above comes from the same function the receipt uses, so this checks the
    // words themselves: 50 + 30 gives eighty.
    EXPECT_TRUE(l[9].startsWith(QStringLiteral("OITENTA REAIS"))) << S(l[9]);
}

// Three limits at once: a tender of zero gets no line, an empty receipt number prints as 0, and a
// total of one thousand million is left without its line in words.
TEST_P(ComprovantePagamento, ValoresZeradosSemLinhaETotalGrandeSemExtenso) {
    dados.dinheiro = Currency::deDouble(1000000000.0);
    dados.cartao = Currency();
    dados.numeroRecibo = QString();
    const QStringList l = linhasDoRecibo();
    EXPECT_EQ(l[7], QStringLiteral("RECIBO      n:  0      Emissao: 09/03/2024"));
    EXPECT_EQ(l[9], QStringLiteral(" "));   // no line in words: straight to the two blank lines
    EXPECT_FALSE(l.join(QLatin1Char('|')).contains(QStringLiteral("Cartao")));
    // This amount is longer than those of the other tests, so the expected line is centred by the
    // same function instead of being typed with its blanks.
    EXPECT_TRUE(l.contains(centralizarTexto(40, QStringLiteral("Dinheiro.........: 1000000000,00"))));
}

// Runs the whole printing once per model. The expected text is the built lines plus what only the
// printing adds: a rule, the user, five blank lines and the cut.
TEST_P(ComprovantePagamento, TodoModeloMenosElginVaiParaOTexto) {
    for (const char* modelo : {"", "DARUMA", "EPSON", "BEMATECH"}) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        // The commands pile up across the loop, and the check below wants exactly one for the
        // current model.
        comandos.clear();
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
        impressaoRecibo(imp, modulo().conexao(), dados);
        QStringList esperado = linhasDoRecibo();
        esperado << QString(41, QLatin1Char('-')) << QStringLiteral("           Usuario: 7-JOANA") << QStringLiteral(" ")
                 << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ")
                 << CORTE_TEXTO;
        // An exact comparison, so it also shows that the file is written anew on each pass and
        // does not keep the previous model's receipt. Lines end in CR LF, the last one included.
        EXPECT_EQ(lerTexto(), ansi(esperado.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) << modelo;
        EXPECT_EQ(comandos, QStringList{comandoEsperado()}) << modelo;
        // Even a model that has a vendor library of its own must not reach it with this receipt.
        EXPECT_TRUE(vendor.chamadas().isEmpty()) << modelo;
    }
}

TEST_P(ComprovantePagamento, ElginPelaRedeComOCabecalhoInteiro) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    impressaoRecibo(imp, modulo().conexao(), dados);
    // The printing opens the port by itself here, with no call from the test, so it also has to
    // leave it closed.
    EXPECT_FALSE(impressora.Ativo());
    QString texto;
    // On this road the lines are parted by a bare line feed, not by the CR LF of the text file,
    // and the end is a feed followed by the cut and reset tags.
    for (const QString& linha : linhasDoRecibo()) texto += linha + QLatin1Char('\n');
    texto += QStringLiteral("\n\n\n\n</corte_parcial></zera>");
    // Guards the expected value itself: it is derived from the receipt's own lines, so a header
    // lost there would be lost on both sides and the byte comparison would still pass.
    ASSERT_TRUE(texto.startsWith(QStringLiteral("    KELV COMERCIO DE ALIMENTOS LTDA\n")));
    EXPECT_EQ(X(tcp.recebido()), X(bytesDoComponente({texto})));
    // The text file still holds the content it had before the test, which proves that the
    // component road did not write to it.
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
}

// Nothing listens on the port: the opening is told by the port's own box and
// the printing's failure goes to the caller, who tells the operator that the
// receipt was not printed; the port ends closed.
TEST_P(ComprovantePagamento, ElginSemImpressoraSobeAoChamadorComAPortaFechada) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    // Port 0 lets the system choose a free port. The server dies at the end of the block, which
    // frees that port again, so a connection to it is refused.
    quint16 livre = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        livre = s.serverPort();
    }
    turno.portaDaImpressora = QStringLiteral("TCP:127.0.0.1:%1").arg(livre);
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    // Only the fact that it throws is checked, not the type, unlike the two tests below that
    // expect Excecao.
    EXPECT_ANY_THROW(impressaoRecibo(imp, modulo().conexao(), dados));
    EXPECT_FALSE(impressora.Ativo());
}

// The text road needs Texto.txt to exist already. When it is gone the failure reaches the caller,
// and no print command is run for a receipt that was not written.
TEST_P(ComprovantePagamento, TextoAusenteSobeAoChamador) {
    QFile::remove(pasta.filePath(QStringLiteral("Texto.txt")));
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    EXPECT_THROW(impressaoRecibo(imp, modulo().conexao(), dados), Excecao);
    EXPECT_TRUE(comandos.isEmpty());
}

// The customer code has to be a whole number: "5x" raises an error instead of being read as 5 or
// printing a receipt with no name.
TEST_P(ComprovantePagamento, ClienteQueNaoENumeroFalha) {
    dados.codigoCliente = QStringLiteral("5x");
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    EXPECT_THROW(impressaoRecibo(imp, modulo().conexao(), dados), Excecao);
}

// A receipt number of "0" means there is none, so the A4 layout gets an empty text, not the zero.
// The total is the sum of the tenders, 50 + 30 + 5 = 85,00, and the payment text names them in the
// order cash, transfer, card.
TEST_P(ComprovantePagamento, A4SemNumeroInventado) {
    // Captures the A4 data in place of the real layout. It must be alive when the printing runs.
    ComprovantesA4Falsos a4;
    dados.numeroRecibo = QStringLiteral("0");
    dados.transferencia = Currency::deDouble(5);
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Nao}});
    impressaoRecibo(imp, modulo().conexao(), dados);
    ASSERT_EQ(a4.recibos.size(), 1);
    const TDadosReciboA4& r = a4.recibos[0];
    EXPECT_EQ(r.numeroRecibo, QString());
    EXPECT_EQ(r.nomeCliente, QStringLiteral("Bom Preço Comércio Ltda"));
    EXPECT_EQ(r.total, QStringLiteral("85,00"));
    EXPECT_EQ(r.formaPagamento,
              QStringLiteral("Forma de pagamento:  Dinheiro: 50,00 Deposito/Transferencia/Pix: 5,00 Cartão: 30,00"));
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
}

// A sale paid without cash, stored by the real store: the screen has no
// receipt number to give, and the receipt printed after it lists the
// documents of the sale's own receipt (the one its till rows name). Both
// layouts print that receipt's number, the one whose documents they list;
// the A4 does so also when it is given none.
TEST_P(ComprovantePagamento, SemDinheiroImprimeONumeroDoReciboQueLista) {
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    // Both ways of paying add up to 100 without cash, the second one in two cheques of 60 and 40.
    // The lambdas capture nothing, which is what lets them be held as plain function pointers.
    const struct {
        const char* nome;
        void (*pagar)(VendaDeCem&);
    } casos[] = {
        {"PIX", [](VendaDeCem& v) { v.transferencia("17", 100); }},
        {"cheques", [](VendaDeCem& v) {
             v.cheque("000777", 60, 0);
             v.cheque("000778", 40, 30);
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        VendaDeCem v(modulo().conexao());
        // The customer the fixture registered, so that the receipt has a name to print.
        v.dest._CODIGO = QStringLiteral("51");
        caso.pagar(v);
        TGravacaoVenda g(modulo().conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(v.v));
        // The expected number is taken from the table and not from the printing. One row followed
        // by the end proves that the sale's documents belong to a single receipt.
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select distinct nrRecibo from IteRecibo where dsLancamento = :N"));
        q.param(QStringLiteral("N"), g.numeroDaNota);
        q.open();
        ASSERT_FALSE(q.eof());
        const QString recibo = QString::number(q.campo(0).asInteger());
        q.next();
        ASSERT_TRUE(q.eof());
        q.close();
        // The fixture left another receipt for the same customer. If the two numbers were equal,
        // printing the wrong one would go unnoticed.
        ASSERT_NE(recibo, numero);

        // As the sale screen fills it after the store.
        TDadosRecibo d;
        d.codigoCliente = QStringLiteral("51");
        // The screen knows a receipt number only through the cash tender. With no cash it stays
        // empty, and the assertion below holds that as the starting point of the case.
        d.numeroRecibo = v.pagamento.dinheiro ? v.pagamento.dinheiro->numeroRecibo : QString();
        ASSERT_EQ(d.numeroRecibo, QString());
        d.dataEmissao = QStringLiteral("09/03/2024");
        d.cheque = v.pagamento.cheque ? v.pagamento.cheque->valor : Currency();
        d.transferencia = v.pagamento.transferencia ? v.pagamento.transferencia->valor : Currency();
        d.numeroLancamento = g.numeroDaNota;
        d.statusLancamento = QStringLiteral("F");

        {
            // The script lives only inside this block, because the second printing answers the
            // same question the other way.
            ui::RoteiroAtivo roteiro;
            responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
            impressaoRecibo(imp, modulo().conexao(), d);
        }
        const QByteArray texto = lerTexto();
        EXPECT_TRUE(texto.contains(ansi(QStringLiteral("RECIBO      n:  ") + recibo +
                                        QStringLiteral("      Emissao: 09/03/2024\r\n"))))
            << texto.toStdString();
        // The document is the launch number followed by -1/1 in both cases, also when the sale was
        // paid with two cheques.
        EXPECT_TRUE(texto.contains(ansi(g.numeroDaNota + QStringLiteral("-1/1")))) << texto.toStdString();

        ComprovantesA4Falsos a4;
        {
            ui::RoteiroAtivo roteiro;
            responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Nao}});
            impressaoRecibo(imp, modulo().conexao(), d);
        }
        ASSERT_EQ(a4.recibos.size(), 1);
        EXPECT_EQ(a4.recibos[0].numeroRecibo, recibo);
        // The fake only captured the data, so the real layout is now run on it to see what would
        // be on the page.
        TComprovantesA4 folha(principal);
        folha.pastaLogo = pasta.path();
        // The right number, a zero and an empty text must all print the same: the layout finds the
        // number from the documents it lists. The one-element lists also show that nothing else is
        // listed.
        for (const QString& dado : {a4.recibos[0].numeroRecibo, QStringLiteral("0"), QString()}) {
            SCOPED_TRACE("A4 dado " + dado.toStdString());
            TDadosReciboA4 dadosA4 = a4.recibos[0];
            dadosA4.numeroRecibo = dado;
            const rel::Documento doc = folha.montarReciboA4(dadosA4);
            EXPECT_EQ(doc.textos(QStringLiteral("QRLblNr")), QStringList{QStringLiteral("Nº ") + recibo});
            EXPECT_EQ(doc.textos(QStringLiteral("QREdsDocumento")), QStringList{g.numeroDaNota + QStringLiteral("-1/1")});
        }
    }
}

// Ties at the third decimal on both signs, in the tenders, the total and the
// documents, and document rows another program wrote with NULL texts, date
// or value: every value rounded half away from zero, every row listed in
// its columns, nothing dropped.
TEST_P(ComprovantePagamento, EmpatesENulosDeOutroProgramaNoRecibo) {
    const int n = numero.toInt();
    // An empty QVariant stands for a NULL column. The values are written as text so that a tie
    // such as 10.005 reaches the database as an exact decimal; as a double it could fall just
    // below the half.
    const struct {
        const char* lancamento;
        QVariant documento;
        QVariant valor;
        QVariant emissao;
    } linhas[] = {
        {"000322", QVariant(), QStringLiteral("10.005"), QVariant()},
        {"000323", QStringLiteral("000323-1/1"), QStringLiteral("-10.005"), QDateTime(QDate(2024, 2, 2), QTime(0, 0))},
        {"000324", QStringLiteral("000324-1/1"), QVariant(), QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"000325", QStringLiteral("000325-1/1"), QStringLiteral("0.015"), QDateTime(QDate(2024, 2, 4), QTime(0, 0))},
        {"000326", QStringLiteral("000326-1/1"), QStringLiteral("-0.015"), QDateTime(QDate(2024, 2, 5), QTime(0, 0))},
    };
    for (const auto& l : linhas) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc) "
                                "values (:n, :l, :d, :v, :e)"));
        q.param(QStringLiteral("n"), n);
        q.param(QStringLiteral("l"), QString::fromLatin1(l.lancamento));
        // NULL needs a call of its own: an empty QVariant turned to text would be stored as an
        // empty string, which is a different case from the one tested.
        if (l.documento.isNull()) q.paramNulo(QStringLiteral("d"));
        else q.param(QStringLiteral("d"), l.documento.toString());
        if (l.valor.isNull()) q.paramNulo(QStringLiteral("v"));
        else q.param(QStringLiteral("v"), *Currency::deTexto(l.valor.toString()));
        if (l.emissao.isNull()) q.paramNulo(QStringLiteral("e"));
        else q.param(QStringLiteral("e"), l.emissao.toDateTime());
        q.execSQL();
    }
    dados.dinheiro = *Currency::deTexto(u"10.005");
    dados.cartao = *Currency::deTexto(u"30.0050");
    const QStringList l = linhasDoRecibo();
    const QString todas = l.join(QLatin1Char('|'));
    EXPECT_TRUE(l.contains(centralizarTexto(40, QStringLiteral("Dinheiro.........: 10,01")))) << S(todas);
    EXPECT_TRUE(l.contains(centralizarTexto(40, QStringLiteral("Cartao...........: 30,01")))) << S(todas);
    // The total is rounded after adding the exact values: 10.005 + 30.005 = 40.01. Adding the two
    // printed amounts, 10,01 and 30,01, would give 40,02.
    EXPECT_EQ(l[9], valorPorExtenso(QStringLiteral("       40,01")));
    // Found by its text because its position depends on how many tender lines come before it.
    const qsizetype cabecalho = l.indexOf(QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR"));
    ASSERT_GE(cabecalho, 0) << S(todas);
    // The fixture's own document comes first, then the five rows. A missing date or document
    // leaves its columns blank, so the value still starts at offset 36, and a missing value prints
    // as 0,00. Negative ties move away from zero: -0.015 gives -0,02.
    EXPECT_EQ(l.mid(cabecalho + 1, 6),
              (QStringList{
                  QStringLiteral("000321      01/02/2024 000321-1/2   1.234,50"),
                  QStringLiteral("000322                              10,01"),
                  QStringLiteral("000323      02/02/2024 000323-1/1   -10,01"),
                  QStringLiteral("000324      03/02/2024 000324-1/1   0,00"),
                  QStringLiteral("000325      04/02/2024 000325-1/1   0,02"),
                  QStringLiteral("000326      05/02/2024 000326-1/1   -0,02"),
              }))
        << S(todas);
}

// The receipt's documents in one order on every engine, whatever another
// program left in IteRecibo: a line without launch after every launch, a line
// without document after the documents of its launch (SQLite put both first,
// PostgreSQL last), and two lines of the same document by their value.
TEST_P(ComprovantePagamento, OrdemDosDocumentosAMesmaEmCadaMotor) {
    const int n = numero.toInt();
    // Inserted in an order that differs from the expected one: the row without launch comes first
    // and the 5 before the 4. A list left in insertion order would fail.
    const struct {
        QVariant lancamento;
        QVariant documento;
        const char* valor;
    } linhas[] = {
        {QVariant(), QStringLiteral("X-1/1"), "1"},
        {QStringLiteral("000321"), QVariant(), "2"},
        {QStringLiteral("000321"), QStringLiteral("000321-2/2"), "3"},
        {QStringLiteral("000320"), QStringLiteral("AV"), "5"},
        {QStringLiteral("000320"), QStringLiteral("AV"), "4"},
    };
    for (const auto& l : linhas) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                                "values (:n, :l, :d, :v)"));
        q.param(QStringLiteral("n"), n);
        if (l.lancamento.isNull()) q.paramNulo(QStringLiteral("l"));
        else q.param(QStringLiteral("l"), l.lancamento.toString());
        if (l.documento.isNull()) q.paramNulo(QStringLiteral("d"));
        else q.param(QStringLiteral("d"), l.documento.toString());
        q.param(QStringLiteral("v"), *Currency::deTexto(QString::fromLatin1(l.valor)));
        q.execSQL();
    }
    // Reads the documents through the function itself, without the receipt's layout, so the values
    // here have no thousands separator.
    QStringList lidas;
    for (const TLinhaDocumentoRecibo& l :
         lerDocumentosDoRecibo(modulo().conexao(), n, 51, dados.numeroLancamento, dados.statusLancamento))
        lidas << l.lancamento + QLatin1Char('|') + l.documento + QLatin1Char('|') + l.valor.formatar(2);
    // The fixture's row, 000321-1/2, takes its place among the five inserted ones. The two rows of
    // document AV differ only in value, so they come out as 4,00 and then 5,00.
    EXPECT_EQ(lidas, (QStringList{QStringLiteral("000320|AV|4,00"), QStringLiteral("000320|AV|5,00"),
                                  QStringLiteral("000321|000321-1/2|1234,50"), QStringLiteral("000321|000321-2/2|3,00"),
                                  QStringLiteral("000321||2,00"), QStringLiteral("|X-1/1|1,00")}));
}

// Two equal lines of the receipt (a document paid in two equal parts, as
// another program may write it): both are listed, as the receipt's amount
// counts both. Before, the union of the receipt's lines with the sale's
// instalments kept one of them.
TEST_P(ComprovantePagamento, DuasLinhasIguaisSaemAsDuas) {
    const int n = numero.toInt();
    // Both rows are equal in every column set here, date included, so nothing but their count
    // tells them apart.
    for (int i = 0; i < 2; ++i)
        executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc) "
                                "values (:n, '000330', '000330-1/1', 25, :dt)"),
                 {{"n", n}, {"dt", QDateTime(QDate(2024, 2, 6), QTime(0, 0))}});
    QStringList lidas;
    for (const TLinhaDocumentoRecibo& l :
         lerDocumentosDoRecibo(modulo().conexao(), n, 51, dados.numeroLancamento, dados.statusLancamento))
        lidas << l.documento + QLatin1Char('|') + l.valor.formatar(2);
    // Compared as a full list: the fixture's document and then 25,00 twice, which fails if either
    // copy is dropped.
    EXPECT_EQ(lidas, (QStringList{QStringLiteral("000321-1/2|1234,50"), QStringLiteral("000330-1/1|25,00"),
                                  QStringLiteral("000330-1/1|25,00")}));
}

// Parameterized tests do not run until they are instantiated. This covers the whole suite, also
// the tests defined after it.
INSTANCIAR_EM_CADA_BANCO(ComprovantePagamento);

// A customer whose name holds the component's tag words (a company named
// "<N>ORTE</N>", a name typed with "</corte_total>"): on the network printer
// the name prints as written, no cut, drawer or font change from it. The
// printer gets the bytes of the same receipt with a plain name in its place,
// the name's own letters instead of the plain one's.
TEST_P(ComprovantePagamento, NomeDoClienteComPalavrasDeTagSaiComoEscrito) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    // Renames the customer and prints the whole receipt on a fresh network printer, returning the
    // bytes it got. Plain and tagged names take the same path, so the name is the only difference
    // between the two results.
    const auto impresso = [this](const QString& nome) {
        executar(QStringLiteral("update P_Juridica set nmRazao = :nome where cdPessoa = 51"), {{"nome", nome}});
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
        impressaoRecibo(imp, modulo().conexao(), dados);
        return tcp.recebido();
    };
    for (const QString& nome : {QStringLiteral("<N>ORTE</N> </corte_total>LTDA"),
                                QStringLiteral("BAR </abre_gaveta> E <e>CIA</e>")}) {
        // Same length as the real name, so that anything in the receipt that depends on the length
        // comes out equal in both.
        const QString liso(nome.size(), QLatin1Char('Z'));
        QByteArray esperado = impresso(liso);
        // The replacement below does nothing if the plain name is not found whole, and the final
        // comparison would then be against the wrong bytes.
        ASSERT_TRUE(esperado.contains(ansi(liso))) << nome.toStdString();
        esperado.replace(ansi(liso), ansi(nome));
        EXPECT_EQ(X(impresso(nome)), X(esperado)) << nome.toStdString();
    }
}

// The customer named on both layouts by the rule every printed document
// names a person by: a company ("J" in any case, blanks after it) by its
// corporate name when it has one, any other person by its name, whatever
// company row another program left for it.
TEST_P(ComprovantePagamento, NomeDoClientePelaRegraDoNomeImpresso) {
    // Person 51 keeps the trade name "Mercado Bom Preço" in all the cases; only the company flag
    // and the company row change. The three blanks in one of them count as having no corporate
    // name.
    const struct {
        const char* caso;
        const char* existir;   // null: no flag
        const char* razao;     // null: no company row
        const char* esperado;
    } casos[] = {
        {"empresa", "J", "Bom Preço Comércio Ltda", "Bom Preço Comércio Ltda"},
        {"empresa em minúscula e com brancos", "j ", "Bom Preço Comércio Ltda", "Bom Preço Comércio Ltda"},
        {"empresa sem linha de empresa", "J", nullptr, "Mercado Bom Preço"},
        {"empresa de razão em branco", "J", "   ", "Mercado Bom Preço"},
        {"pessoa física com linha de empresa de outro programa", "F", "Bom Preço Comércio Ltda", "Mercado Bom Preço"},
        {"pessoa sem marca com linha de empresa", nullptr, "Bom Preço Comércio Ltda", "Mercado Bom Preço"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Removes the row of the fixture or of the previous case, so that the cases without a
        // company row really have none.
        executar(QStringLiteral("delete from P_Juridica where cdPessoa = 51"));
        if (c.razao)
            executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao) values (51, '12345678000195', :r)"),
                     {{"r", QString::fromUtf8(c.razao)}});
        // A missing flag is written as NULL, not as an empty text.
        executar(QStringLiteral("update Pessoa set existir = :e where cdPessoa = 51"),
                 {{"e", c.existir ? QVariant(QString::fromLatin1(c.existir)) : QVariant()}});
        const QString esperado = QString::fromUtf8(c.esperado);
        // The list is searched for a line equal to the whole text, so a name that was cut or
        // followed by something else does not pass.
        EXPECT_TRUE(linhasDoRecibo().contains(QStringLiteral("Recebi(emos) de(a) ") + esperado))
            << linhasDoRecibo().join(QLatin1Char('\n')).toStdString();
        // The same case on the other layout: the name has to be the same on paper of either size.
        ComprovantesA4Falsos a4;
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Nao}});
        impressaoRecibo(imp, modulo().conexao(), dados);
        ASSERT_EQ(a4.recibos.size(), 1);
        EXPECT_EQ(a4.recibos[0].nomeCliente.toStdString(), esperado.toStdString());
    }
}

} // namespace arquivo_ComprovantePagamentoTest
