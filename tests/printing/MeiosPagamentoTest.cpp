/*
 * Stores till rows in a test database, sums them per payment means with lerMeiosPagamento, and
 * checks the report that TComprovanteMeiosPagamento makes of the figures. The report is followed
 * to where the configured model sends it: recording vendor libraries, a local TCP printer, or
 * Texto.txt with the command run for it. The fixture inserts the same base rows for each test, and
 * a test then picks the period, the filters and the model. The second fixture does this through
 * the form, with typed dates and the F2 and F3 keys. Messages to the operator are collected by a
 * RoteiroAtivo, created before the printing starts.
 */
#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/GrupoOpcoes.h"
#include "printing/FrmMeiosPagamento.h"
#include "printing/MeiosPagamento.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FusoDoComputador.h"
#include "tests/printing/ComprovanteTeste.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_MeiosPagamentoTest {

// The till summary by payment means: its ranges and filters over stored
// sales, each printer layout, and Texto.txt written by F3 or for an empty
// model.

namespace {

const QString SEM_DADOS = QStringLiteral("Não existem dados para este período!");
const QString RODAPE = QStringLiteral("KELV Sistemas (81) 3456-7890");

class MeiosPagamento : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // When the base set-up skipped or failed, there may be no connection to insert into, and a
        // return from the base call does not stop this method.
        if (IsSkipped() || HasFatalFailure()) return;
        principal.numeroDoCaixaECF = QStringLiteral("01");
        principal.nomeUsuarioLogado = QStringLiteral("JOANA");
        turno.codigoOperador = QStringLiteral("12");
        lancamento("000001", 'F', QString());
        lancamento("000002", 'F', QString());
        lancamento("000003", 'F', QString());
        lancamento("000004", 'F', QStringLiteral("000009"));   // merged into another order
        // The rows that count are 100 cash and 50 card on the 9th, 20 and 30 in cheques on the
        // 10th, and 7 credit on the 11th. They are spread over tills 1 and 2 and operators 12 and
        // 13, so each filter drops something. The rows that must not count carry amounts that
        // would visibly change a total: 70, 500, 900 and 800.
        caixa("000001", "2024-03-09", "Dinheiro", 100, 1, 12);
        caixa("000002", "2024-03-09", "Cartão", 50, 2, 12);
        caixa("000003", "2024-03-10", "Ch a Vista", 20, 1, 13);
        caixa("000003", "2024-03-10", "Ch a Prazo", 30, 1, 13);
        caixa("000003", "2024-03-10", "Dupl Banco", 70, 1, 13);       // not a figure
        caixa("000004", "2024-03-09", "Dinheiro", 500, 1, 12);        // merged: left out
        caixa("000001", "2024-03-09", "Dinheiro", 900, 1, 12, "N");   // not stored
        // Stored and in cash, but not a sale of products, so its 800 must stay out of the cash
        // figure.
        caixa("000001", "2024-03-09", "Dinheiro", 800, 1, 12, "F", "Suprimento");
        caixa("000001", "2024-03-11", "Credito", 7, 1, 12);
    }
    // Inserts an order. An empty juncao is stored as NULL, which marks an order not merged into
    // another; row 000004 has a number there, and its 500 in the till is left out.
    void lancamento(const char* numero, char status, const QString& juncao) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsLancamento_1) "
                                "values (:n, 1, :s, :j)"));
        q.param(QStringLiteral("n"), QString::fromLatin1(numero));
        q.param(QStringLiteral("s"), QString(QLatin1Char(status)));
        if (juncao.isEmpty()) q.paramNulo(QStringLiteral("j"));
        else q.param(QStringLiteral("j"), juncao);
        q.execSQL();
    }
    // Inserts a till row. The payment means goes into dsExtenso, the operator into cdPessoa_1 and
    // the till number into cd_Caixa. The defaults make a row that counts; a test overrides status
    // or dsCaixa to make one that does not.
    void caixa(const char* numero, const char* data, const char* meio, double valor, int cdCaixa, int operador,
               const char* status = "F", const char* dsCaixa = "Venda de Produtos") {
        db::Query q(conexao());
        q.setSQL(QStringLiteral(
            "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, dsExtenso, "
            "dsCaixa, dsFlag, cdTurno, cd_Caixa) values (:n, 1, :op, :s, :d, :v, 'C', :m, :c, 'F', 1, :cx)"));
        q.param(QStringLiteral("n"), QString::fromLatin1(numero));
        q.param(QStringLiteral("op"), operador);
        q.param(QStringLiteral("s"), QString::fromLatin1(status));
        // With a valid date and a null time, QDateTime takes midnight, so the row is stored at the
        // start of its day in local time.
        q.param(QStringLiteral("d"), QDateTime(QDate::fromString(QString::fromLatin1(data), Qt::ISODate), QTime()));
        q.param(QStringLiteral("v"), Currency::deDouble(valor));
        q.param(QStringLiteral("m"), QString::fromUtf8(meio));
        q.param(QStringLiteral("c"), QString::fromUtf8(dsCaixa));
        q.param(QStringLiteral("cx"), cdCaixa);
        q.execSQL();
    }
    // The till and operator codes are filled in even when their flags are off; only the flags
    // decide whether they narrow the reading, so a case without filters also shows that the codes
    // alone change nothing.
    TFiltroMeiosPagamento filtro(QDate inicio, QDate fim, bool esteCaixa = false, bool operador = false) {
        TFiltroMeiosPagamento f;
        f.inicio = inicio;
        f.fim = fim;
        f.somenteEsteCaixa = esteCaixa;
        f.somenteOperador = operador;
        f.numeroDoCaixa = QStringLiteral("01");
        f.codigoOperador = QStringLiteral("12");
        return f;
    }
    // Puts the figures in one string so that a mismatch shows the whole line. The total comes last
    // and is computed by the figures themselves. A reading without data gives "vazio", which keeps
    // it apart from one whose figures are all zero.
    static QString figuras(const TFigurasMeiosPagamento& v) {
        if (v.vazio) return QStringLiteral("vazio");
        return QStringList{v.dinheiro.formatar(2), v.chequeVista.formatar(2), v.chequePrazo.formatar(2),
                           v.cartao.formatar(2),   v.prazo.formatar(2),       v.credito.formatar(2),
                           v.deposito.formatar(2), v.total().formatar(2)}
            .join(QLatin1Char('|'));
    }
};

// Both ends of the period are included. From the 9th to the 11th the two single filters give the
// same total by different routes: till 01 gives 100 + 20 + 30 + 7 = 157, without the card of till
// 2, and operator 12 gives 100 + 50 + 7 = 157, without the cheques of operator 13. Comparing each
// column tells them apart. The filter text starts with two blanks when only the operator is
// chosen.
TEST_P(MeiosPagamento, FaixasEFiltros) {
    const QDate d9(2024, 3, 9), d10(2024, 3, 10), d11(2024, 3, 11);
    struct Caso {
        QDate inicio, fim;
        bool esteCaixa, operador;
        const char* filtro;
        const char* figuras;   // cash|at sight|post-dated|card|store|credit|transfer|TOTAL
    } casos[] = {
        {d9, d10, false, false, "", "100,00|20,00|30,00|50,00|0,00|0,00|0,00|200,00"},
        {d9, d9, false, false, "", "100,00|0,00|0,00|50,00|0,00|0,00|0,00|150,00"},
        {d9, d11, true, false, "Caixa: 01", "100,00|20,00|30,00|0,00|0,00|7,00|0,00|157,00"},
        {d9, d11, false, true, "  Operador: 12", "100,00|0,00|0,00|50,00|0,00|7,00|0,00|157,00"},
        {d9, d10, true, true, "Caixa: 01  Operador: 12", "100,00|0,00|0,00|0,00|0,00|0,00|0,00|100,00"},
        {d10, d9, false, false, "", "recusado"},   // end before start: refused, not "no data"
        {d11.addDays(1), d11.addDays(5), false, false, "", "vazio"},
    };
    for (const Caso& c : casos) {
        const TFiltroMeiosPagamento f = filtro(c.inicio, c.fim, c.esteCaixa, c.operador);
        EXPECT_EQ(f.texto(), QString::fromUtf8(c.filtro));
        QString lidas;
        try {
            lidas = figuras(lerMeiosPagamento(conexao(), f));
        } catch (const Excecao&) {
            // A refusal becomes a value of its own, so a reversed period cannot pass for an empty
            // one.
            lidas = QStringLiteral("recusado");
        }
        EXPECT_EQ(lidas, QString::fromUtf8(c.figuras))
            << c.inicio.toString().toStdString() << " " << c.fim.toString().toStdString() << " " << c.filtro;
    }
}

// A period of days whose midnight the computer's zone skipped (summer time
// began at 00:00 in São Paulo until 2018): the till rows of those days, kept
// as the store keeps the shift's day, are in it.
TEST_P(MeiosPagamento, PeriodoNumDiaSemMeiaNoite) {
    // Set before the dates are stored or read and kept until the test ends, since converting a
    // local date to a point in time depends on the zone.
    const FusoDoComputador fuso("America/Sao_Paulo");
    const QDate transicao(2018, 11, 4), vespera(2018, 11, 3);
    for (const auto& [dia, meio, valor] :
         {std::tuple{vespera, "Cartão", 40}, std::tuple{transicao, "Dinheiro", 25}}) {
        // Does not use caixa(), which binds a local midnight; on 4 November 2018 that hour did not
        // exist in this zone. The day is bound as a plain QDate instead.
        db::Query q(conexao());
        q.setSQL(QStringLiteral(
            "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, dsExtenso, "
            "dsCaixa, dsFlag, cdTurno, cd_Caixa) values ('000001', 1, 12, 'F', :d, :v, 'C', :m, "
            "'Venda de Produtos', 'F', 1, 1)"));
        q.param(QStringLiteral("d"), dia);
        q.param(QStringLiteral("v"), Currency::deDouble(valor));
        q.param(QStringLiteral("m"), QString::fromUtf8(meio));
        q.execSQL();
    }
    struct Caso {
        QDate inicio, fim;
        const char* figuras;   // cash|at sight|post-dated|card|store|credit|transfer|TOTAL
    } casos[] = {
        {transicao, transicao, "25,00|0,00|0,00|0,00|0,00|0,00|0,00|25,00"},
        {vespera, transicao, "25,00|0,00|0,00|40,00|0,00|0,00|0,00|65,00"},
        {vespera, vespera, "0,00|0,00|0,00|40,00|0,00|0,00|0,00|40,00"},
    };
    // The two days have different means and amounts, so a boundary moved by an hour shows: the 25
    // would be missing from the first case, or the 40 of the day before would slip into it.
    for (const Caso& c : casos)
        EXPECT_EQ(figuras(lerMeiosPagamento(conexao(), filtro(c.inicio, c.fim))).toStdString(), c.figuras)
            << c.inicio.toString(Qt::ISODate).toStdString() << " " << c.fim.toString(Qt::ISODate).toStdString();
}

// The last row of the fixture is from the 11th, so the 12th has no data.
TEST_P(MeiosPagamento, SemDadosAvisaENaoAbreAPorta) {
    principal.modeloImpressora = QStringLiteral("EPSON");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    TComprovanteMeiosPagamento(imp, RODAPE)
        .imprimirMeiosPagamento(conexao(), filtro(QDate(2024, 3, 12), QDate(2024, 3, 12)), principal.modeloImpressora,
                                false);
    // One message and no call to a library: the check for data comes before the port is opened.
    // Texto.txt also keeps its former content.
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, SEM_DADOS);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_TRUE(vendor.chamadas().isEmpty());
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
}

// The Epson and component layouts add both kinds of cheque on one line, 20 + 30 = 50, while the
// Daruma layout prints 20 and 30 on two lines. Whichever layout is used, the lines have to account
// for the same total of 200.
TEST_P(MeiosPagamento, ChequeAPrazoSoForaDaDarumaETotalComTodos) {
    const TFiltroMeiosPagamento f = filtro(QDate(2024, 3, 9), QDate(2024, 3, 10));
    const TFigurasMeiosPagamento v = lerMeiosPagamento(conexao(), f);
    TComprovanteMeiosPagamento c(imp, RODAPE);
    principal.modeloImpressora = QStringLiteral("EPSON");
    const QString valores = QStringLiteral(
        "Dinheiro:            100,00\nCheque:              50,00\nCartao:              50,00\n"
        "A prazo:             0,00\nCredito:             0,00\nDeposito Bancario:   0,00\n");
    // The whole text is compared, including the empty centred line that the unfiltered report
    // keeps in place of the filter.
    EXPECT_EQ(c.textoEpson(f, v),
              cabecalhoDarumaTeste() +
                  QStringLiteral("\n<b><ce>MEIOS DE PAGAMENTO (Pedidos)</ce></b>\n\n<b><ce>Emitidos entre 09/03/2024 e "
                                 "10/03/2024</ce></b>\n\n<b><ce>Data: 09/03/2024 Hora: 14:05:06</ce></b>\n\n"
                                 "<b><ce></ce></b>\n\n") +
                  valores + QString(48, QLatin1Char('-')) +
                  QStringLiteral("\nTOTAL                200,00\n<ce>") + RODAPE + QStringLiteral("</ce>\n<gui></gui><g></g>"));
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    EXPECT_TRUE(c.textoComponente(f, v).contains(valores));
    EXPECT_TRUE(c.textoComponente(f, v).endsWith(QStringLiteral("<ce>") + RODAPE +
                                                 QStringLiteral("</ce>\n\n\n\n\n</corte_parcial></zera>")));
    principal.modeloImpressora = QStringLiteral("DARUMA");
    const QString daruma = c.textoDaruma(f, v);
    EXPECT_TRUE(daruma.contains(QStringLiteral("Cheque:              20,00<l></l>Cheque pré:          30,00<l></l>"
                                               "Cartao:              50,00<l></l>")))
        << S(daruma);
    // The value lines printed add up to the TOTAL.
    Currency soma;
    // The pattern asks for a colon after the label. The TOTAL line has none, so it is not added to
    // the sum, which would otherwise come to 400. The date line has a colon but no amount with two
    // decimals, so it does not match either.
    const QRegularExpression valor(QStringLiteral("[A-Za-zé ]+: +(-?\\d+,\\d\\d)<l></l>"));
    for (auto m = valor.globalMatch(daruma); m.hasNext();) soma += *Currency::deTexto(m.next().captured(1));
    EXPECT_EQ(soma.formatar(2), QStringLiteral("200,00")) << S(daruma);
    // Without post-dated cheques the layout keeps its six value lines.
    TFigurasMeiosPagamento semPre = v;
    // Works on a copy with the post-dated figure at zero, so the same layout can be compared with
    // and without that line.
    semPre.chequePrazo = Currency();
    EXPECT_FALSE(c.textoDaruma(f, semPre).contains(QStringLiteral("Cheque pré"))) << S(c.textoDaruma(f, semPre));
    EXPECT_TRUE(daruma.contains(QStringLiteral("<b><ce>Emitidos entre 09/03/2024 e 10/03/2024</ce></b><sl>02</sl>")));
    EXPECT_TRUE(daruma.endsWith(QStringLiteral("TOTAL                200,00<l></l><ce><c>") + RODAPE +
                                QStringLiteral("</ce></c>")));
}

// The answer 0 is configured for the function, so the three sends are refused: the report, the
// feed, and the feed with the cut. A refusal does not stop the later ones, and the operator still
// gets a single message.
TEST_P(MeiosPagamento, DarumaTresEnviosRecusadosUmAvisoSo) {
    principal.modeloImpressora = QStringLiteral("DARUMA");
    VendorComprovante vendor;
    vendor.registro.respostas[QStringLiteral("iImprimirTexto_DUAL_DarumaFramework")] = 0;
    ui::RoteiroAtivo roteiro;
    TComprovanteMeiosPagamento(imp, RODAPE)
        .imprimirMeiosPagamento(conexao(), filtro(QDate(2024, 3, 9), QDate(2024, 3, 9)), QStringLiteral("DARUMA"),
                                false);
    const QStringList envios = vendor.de(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework"));
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(envios.size(), 3);
    EXPECT_EQ(envios[1], QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(<l></l>, 0)"));
    EXPECT_EQ(envios[2], QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(<sl>2</sl><gui></gui>, 0)"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("[0] - Impressora desligada"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Daruma DLL Framework"));
}

// The 9th and 10th without filters, so the body shows the cheque line with both kinds added, 20 +
// 30 = 50, each line centred on 48 columns.
TEST_P(MeiosPagamento, BematechCentraCortaEAbreAGaveta) {
    principal.modeloImpressora = QStringLiteral("BEMATECH");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    TComprovanteMeiosPagamento(imp, RODAPE)
        .imprimirMeiosPagamento(conexao(), filtro(QDate(2024, 3, 9), QDate(2024, 3, 10)), QStringLiteral("BEMATECH"),
                                false);
    const QStringList formata = vendor.de(QStringLiteral("FormataTX"));
    // In order: the company name at index 0, the header at 1, the titles from 2 to 5 and the body
    // at 6. The checks below rely on these positions.
    ASSERT_EQ(formata.size(), 7);   // company name, header, four titles, body
    // The empty filter line, centred all the same.
    EXPECT_EQ(formata[5], QStringLiteral("FormataTX(") + centralizarTexto(48, QString()) + QStringLiteral("\n\n, 2, 0, 0, 0, 1)"));
    EXPECT_TRUE(formata[6].startsWith(QStringLiteral("FormataTX(") +
                                      centralizarTexto(48, QStringLiteral("Dinheiro:            100,00")) +
                                      QStringLiteral("\n") +
                                      centralizarTexto(48, QStringLiteral("Cheque:              50,00"))));
    EXPECT_EQ(vendor.de(QStringLiteral("AcionaGuilhotina")), QStringList{QStringLiteral("AcionaGuilhotina(1)")});
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// The libraries that refuse the texts holding a piece (0: off) and print
// the others.
class BematechSemOPedaco : public BematechComprovante {
public:
    BematechSemOPedaco(RegistroVendor& r, QString pedaco) : BematechComprovante(r), pedaco_(std::move(pedaco)) {}
    int FormataTX(const QByteArray& t, int a, int b, int c, int d, int e) override {
        // The base call comes first, so a refused text is still recorded and the number of texts
        // sent can be checked; only the answer is then replaced.
        const int r = BematechComprovante::FormataTX(t, a, b, c, d, e);
        // The test for an empty piece is needed because a string always contains the empty string:
        // without it the cases meant to print everything would be refused. The bytes are decoded
        // from Windows-1252 first, so that a piece with accents can match.
        return !pedaco_.isEmpty() && fromWindows1252(t).contains(pedaco_) ? 0 : r;
    }

private:
    QString pedaco_;
};
class DarumaSemOPedaco : public DarumaComprovante {
public:
    DarumaSemOPedaco(RegistroVendor& r, QString pedaco) : DarumaComprovante(r), pedaco_(std::move(pedaco)) {}
    int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& t, int n) override {
        // Same order as in the Bematech class: recorded first, then refused if the text holds the
        // piece.
        const int r = DarumaComprovante::iImprimirTexto_DUAL_DarumaFramework(t, n);
        return !pedaco_.isEmpty() && fromWindows1252(t).contains(pedaco_) ? 0 : r;
    }

private:
    QString pedaco_;
};

// Every text of the report counts: the shop's name of the Bematech header
// (printed at once, in a call of its own), a title in the middle, the
// Daruma report before its feed and cut. Before, only the last call's answer
// was looked at, and a report printed without its name, a title or at all
// was told as printed.
TEST_P(MeiosPagamento, RelatorioComUmaParteNaoImpressaAvisa) {
    const QString naoFiscal = QStringLiteral("Ocorreu algum erro ao se comunicar com a Impressora Não Fiscal.\r(ImprimeTextoTag)");
    // For each model one row prints everything and expects no message, which shows that the
    // message in the other rows comes from the refused piece. The Bematech pieces fall in the
    // header name and in a title, neither of which is the last text sent.
    const struct {
        const char* modelo;
        const char* recusada;   // empty: every text printed
        QString aviso;          // empty: none
    } casos[] = {
        {"BEMATECH", "", QString()},
        {"BEMATECH", "KELV COMERCIO DE ALIMENTOS LTDA", naoFiscal},
        {"BEMATECH", "Emitidos entre", naoFiscal},
        {"DARUMA", "", QString()},
        {"DARUMA", "Dinheiro:", QStringLiteral("[0] - Impressora desligada")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " / " + c.recusada);
        principal.modeloImpressora = QString::fromLatin1(c.modelo);
        VendorComprovante vendor;
        // Both get the record that vendor owns, so vendor.de below counts the texts they receive,
        // refused or not.
        BematechSemOPedaco bematech(vendor.registro, QString::fromUtf8(c.recusada));
        DarumaSemOPedaco daruma(vendor.registro, QString::fromUtf8(c.recusada));
        ui::RoteiroAtivo roteiro;
        TComprovanteMeiosPagamento(imp, RODAPE)
            .imprimirMeiosPagamento(conexao(), filtro(QDate(2024, 3, 9), QDate(2024, 3, 10)),
                                    principal.modeloImpressora, false);
        QStringList avisos;
        for (const ui::Mensagem& m : roteiro.mostradas()) avisos << m.texto;
        // Compares the whole list, so a second message for the same report would fail as well as a
        // missing one.
        EXPECT_EQ(avisos, c.aviso.isEmpty() ? QStringList() : QStringList(c.aviso));
        // Every text is still sent.
        if (principal.modeloImpressora == QLatin1String("BEMATECH"))
            EXPECT_EQ(vendor.de(QStringLiteral("FormataTX")).size(), 7);
        else
            EXPECT_EQ(vendor.de(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework")).size(), 3);
    }
}

// The form: F2 prints for the configured model, F3 writes Texto.txt with
// its hidden button.
class MeiosPagamentoTela : public MeiosPagamento {
protected:
    // The form takes its starting date and operator from the current session data, so a test sets
    // principal and turno before calling this. It waits for the window to be active, as keys and
    // focus changes are simulated on it afterwards.
    std::unique_ptr<TFrmMeiosPagamento> abrirForm() {
        auto f = std::make_unique<TFrmMeiosPagamento>(conexao(), imp, RODAPE, false);
        f->show();
        QApplication::setActiveWindow(f.get());
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get(), 2000));
        return f;
    }
};

TEST_P(MeiosPagamentoTela, F3GravaTextoComCRCRLFEOFiltroDoOperador) {
    principal.modeloImpressora = QStringLiteral("SPOOLER");
    turno.dataServidor = QStringLiteral("10/03/2024");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    auto f = abrirForm();
    // The starting date is the one set as the server's date, not today's date on the computer.
    EXPECT_EQ(f->dtpInicial->date(), QDate(2024, 3, 10));
    // The first item names the operator logged in and is the one in force when the form opens: the
    // report below carries the operator line without a choice having been made.
    EXPECT_EQ(f->rgModelo->itens().value(0), QStringLiteral("12-JOANA"));
    EXPECT_FALSE(f->btnSalvar->isVisible());
    // Only the start is moved, so the period is the 9th to the 10th. For operator 12 that leaves
    // 100 cash and 50 card, 150 in all; the cheques of the 10th belong to operator 13.
    f->dtpInicial->setDate(QDate(2024, 3, 9));
    // F2 on "SPOOLER" opens and closes the port and prints nothing.
    QTest::keyClick(f.get(), Qt::Key_F2);
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
    EXPECT_TRUE(comandos.isEmpty());
    QTest::keyClick(f.get(), Qt::Key_F3);
    // Centres a line on 48 columns and encodes it as the file is written, so the expected text is
    // compared byte by byte.
    auto c = [](const char* t) { return ansi(centralizarTexto(48, QString::fromUtf8(t))); };
    // The usual line end in this file is a carriage return followed by CR LF. The shop's name
    // differs: an empty line comes before it and it ends in a plain CR LF.
    const QByteArray F = "\r\r\n";
    QByteArray esperado = c("MEIOS DE PAGAMENTO (Pedidos)") + F + "\r\n" + c("KELV COMERCIO DE ALIMENTOS LTDA") + "\r\n" +
                          c("CNPJ-12.345.678/0001-95") + F + c("I.E-0321456     Insc. Municipal: 998877") + F +
                          c("Rua da Aurora, 120, Boa Vista") + F + c("Recife,-PE Fone: 8134561234") + F +
                          QByteArray(48, '-') + F + c("Emitidos entre 09/03/2024 e 10/03/2024") + F +
                          c("Data: 10/03/2024 Hora: 14:05:06") + F + c("  Operador: 12") + F +
                          c("Dinheiro:            100,00") + F + c("Cheque:              0,00") + F +
                          c("Cartao:              50,00") + F + c("A prazo:             0,00") + F +
                          c("Credito:             0,00") + F + c("Deposito Bancario:   0,00") + F +
                          c("------------------------------------------------") + F +
                          c("TOTAL:               150,00") + F + ansi(centralizarTexto(48, RODAPE)) + F;
    EXPECT_EQ(X(lerTexto()), X(esperado));
    // Writing the file is followed by exactly one command; the F2 pressed earlier added none.
    EXPECT_EQ(comandos, QStringList{comandoEsperado()});
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(MeiosPagamentoTela, ModeloVazioGravaTextoComF2) {
    principal.modeloImpressora.clear();
    ui::RoteiroAtivo roteiro;
    auto f = abrirForm();
    // Item 1 of rgCaixa restricts the report to this till, and item 1 of rgModelo lifts the
    // operator filter. From the 9th to the 11th till 01 then has 100 + 20 + 30 + 7 = 157. With the
    // operator filter still on it would be 100 + 7 = 107.
    f->rgCaixa->setItemIndex(1);
    f->rgModelo->setItemIndex(1);
    f->dtpInicial->setDate(QDate(2024, 3, 9));
    f->dtpFinal->setDate(QDate(2024, 3, 11));
    QTest::keyClick(f.get(), Qt::Key_F2);
    const QByteArray texto = lerTexto();
    EXPECT_TRUE(texto.contains(QByteArray(ansi(centralizarTexto(48, QStringLiteral("Caixa: 01"))) + "\r\r\n"))) << X(texto);
    EXPECT_TRUE(texto.contains(ansi(centralizarTexto(48, QStringLiteral("TOTAL:               157,00")))));
    // With an empty model F2 writes the file and runs its command, which F2 did not do for the
    // "SPOOLER" model.
    EXPECT_EQ(comandos.size(), 1);
}

TEST_P(MeiosPagamentoTela, ElginPelaRedeComGaveta) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    turno.tokenCSC = QStringLiteral("CSC123");   // the port is opened when NFC-e is configured
    ImpressoraTcp tcp;
    // Has to come before F2, so that the port opened by the report leads to the local server.
    naImpressoraTcp(tcp);
    ui::RoteiroAtivo roteiro;
    auto f = abrirForm();
    QTest::keyClick(f.get(), Qt::Key_F2);
    // The expected text is built from the filter of the form itself, by the same class that
    // prints. The test therefore checks that the bytes arrive complete and that the port is
    // closed, not the wording of the layout, which is compared elsewhere.
    const TFiltroMeiosPagamento filtroDaTela = f->filtro();
    const QString texto = TComprovanteMeiosPagamento(imp, RODAPE)
                              .textoComponente(filtroDaTela, lerMeiosPagamento(conexao(), filtroDaTela));
    EXPECT_EQ(X(tcp.recebido()), X(bytesDoComponente({texto})));
    EXPECT_FALSE(impressora.Ativo());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// Dates typed by the operator, digit after digit, at a month's and a year's
// end, while the pickers show a day of November (30 days) of a year that is
// not a leap year: the range printed is the one typed, and a date that does
// not exist is refused with a message, nothing printed.
TEST_P(MeiosPagamentoTela, DatasDigitadasNoFimDoMesEDoAno) {
    principal.modeloImpressora.clear();
    // The pickers open on 9 November 2026. When "31" is typed for the day they still show a month
    // of 30 days, and "29" followed by "02" passes through a February without that day until the
    // year is typed.
    turno.dataServidor = QStringLiteral("09/11/2026");
    // The amounts are powers of two, so a total tells exactly which rows were counted: December
    // gives 4 + 8 = 12, and 31 December to 1 January gives 8 + 16 = 24.
    caixa("000001", "2024-02-29", "Dinheiro", 1, 1, 12);
    caixa("000001", "2024-11-30", "Dinheiro", 2, 1, 12);
    caixa("000001", "2024-12-01", "Dinheiro", 4, 1, 12);
    caixa("000001", "2024-12-31", "Dinheiro", 8, 1, 12);
    caixa("000001", "2025-01-01", "Dinheiro", 16, 1, 12);
    // Only a part of the message, looked for with contains, so it serves whichever of the two
    // dates is invalid.
    const char* invalida = "não é uma data válida";
    // Two days typed the wrong way round are told as such: "no data for this
    // period" would tell the operator that December had no sales.
    const char* invertida = "A data inicial 31/12/2024 é posterior à data final 01/12/2024";
    const struct {
        const char* inicial;
        const char* final;
        const char* emitidos;   // empty: refused
        const char* total;
        const char* recusa;     // the refusal's text when refused
    } casos[] = {
        {"01122024", "31122024", "Emitidos entre 01/12/2024 e 31/12/2024", "12,00", ""},
        {"31122024", "01012025", "Emitidos entre 31/12/2024 e 01/01/2025", "24,00", ""},
        {"29022024", "29022024", "Emitidos entre 29/02/2024 e 29/02/2024", "1,00", ""},
        {"01112024", "31022025", "", "", invalida},
        {"29022025", "01012026", "", "", invalida},
        {"31122024", "01122024", "", "", invertida},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.inicial) + " " + c.final);
        ui::RoteiroAtivo roteiro;
        // The list lives as long as the fixture, so the command of the previous case would
        // otherwise be taken for this one's.
        comandos.clear();
        auto f = abrirForm();
        // Lifts the operator filter, so the total depends on the dates alone.
        f->rgModelo->setItemIndex(1);
        // The cast gives both pairs the same type, which the braced list needs.
        for (const auto& [campo, digitado] : {std::pair{static_cast<QWidget*>(f->dtpInicial), c.inicial},
                                              std::pair{static_cast<QWidget*>(f->dtpFinal), c.final}}) {
            // Reached with Tab, as the operator does: the whole date is typed over.
            f->btnSair->setFocus();
            campo->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(campo, QString::fromLatin1(digitado));
        }
        // F2 is sent to the form while the final date still has the focus, so the date typed there
        // must count without the field being left first.
        QTest::keyClick(f.get(), Qt::Key_F2);
        if (*c.emitidos) {
            const QByteArray texto = lerTexto();
            EXPECT_TRUE(texto.contains(ansi(centralizarTexto(48, QString::fromLatin1(c.emitidos))))) << X(texto);
            EXPECT_TRUE(texto.contains(ansi(centralizarTexto(48, QStringLiteral("TOTAL:               ") +
                                                                      QString::fromLatin1(c.total)))))
                << X(texto);
            // The text after the arrows is evaluated only when the check fails, that is, when
            // there is a first message to show.
            EXPECT_TRUE(roteiro.mostradas().empty()) << roteiro.mostradas()[0].texto.toStdString();
        } else {
            // The file may still hold the report of an earlier case, so the absence of a command
            // is what shows that nothing was printed.
            EXPECT_TRUE(comandos.isEmpty()) << "nothing printed";
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            // An accepted period gives no message, and a refused one gives a single message that
            // names the reason.
            EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QString::fromUtf8(c.recusa)))
                << roteiro.mostradas()[0].texto.toStdString();
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(MeiosPagamento);
// A parameterised suite needs an instantiation of its own; the derived fixture does not inherit
// the one above.
INSTANCIAR_EM_CADA_BANCO(MeiosPagamentoTela);

}  // namespace

} // namespace arquivo_MeiosPagamentoTest
