/*
 * Checks how a card payment's response file becomes a printed voucher. Helpers write small
 * response files, which are read with lerComprovanteTef or printed with imprimirComprovanteTEF,
 * and fake vendor libraries, callbacks or a local TCP server record what came out. The first tests
 * cover parsing and the exact call sequence of each printer model, the middle ones the first and
 * last flags and the failure dialogue of fiscal printers, and the final one the real vendor
 * libraries against a printer that refuses connections. The vendor interfaces, the A4 preview and
 * pagamentoComposto are shared by the whole program, so tests that replace them must put them
 * back.
 */
#include <gtest/gtest.h>

#include "payment/ClassesPagamento.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "payment/ComprovanteTef.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/PdvPosPrinter.h"
#include "devices/vendor/DarumaFramework.h"
#include "devices/vendor/InterfaceEpsonNF.h"
#include "devices/vendor/InterfacesVendor.h"
#include "devices/vendor/MP2032.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/printing/InterfaceVendorFalsa.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprovanteTefTest {

namespace {

// Lines are encoded as Windows-1252 and end in CRLF. The file is closed when f goes out of scope,
// so the returned path can be read straight away. Reusing a name in the same folder replaces the
// earlier file.
QString gravarResposta(const QTemporaryDir& pasta, const QString& nome, const QStringList& linhas) {
    const QString caminho = pasta.path() + QLatin1Char('/') + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : linhas) f.write(toWindows1252(l) + "\r\n");
    return caminho;
}

// Builds numbered lines joined by a plain newline, with the index padded to three digits in the
// key but not in the value: voucher("029", 1, 2, "V") gives 029-001 = "V1" and 029-002 = "V2".
QString voucher(const char* campo, int de, int ate, const QString& prefixo) {
    Q_UNUSED(campo);
    QStringList l;
    for (int i = de; i <= ate; ++i)
        l << QStringLiteral("%1-%2 = \"%3\"").arg(QLatin1String(campo)).arg(i, 3, 10, QLatin1Char('0'))
                 .arg(prefixo + QString::number(i));
    return l.join(QLatin1Char('\n'));
}

QStringList linhasDe(std::initializer_list<QString> blocos) {
    QStringList r{QStringLiteral("000-000 = CRT"), QStringLiteral("001-000 = 1")};
    for (const QString& b : blocos) r << b.split(QLatin1Char('\n'));
    r << QStringLiteral("999-999 = 0");
    return r;
}

// Expected form of a voucher line: padded with spaces on the right to 48 columns. Longer text
// would stay as it is, since leftJustified does not cut by default.
QString l48(const QString& t) { return t.leftJustified(48); }

// Stands in for the A4 preview and keeps each text it is asked to show, so a test can count the
// previews as well as compare them.
class A4Falso : public IComprovantesA4 {
public:
    void visualizarComprovanteTEF(const QString& texto) override { textos << texto; }
    QStringList textos;
};

TEST(ComprovanteTef, Linhas029MandamSobre713E715) {
    QTemporaryDir pasta;
    // The store block 715 comes after the 029 block on purpose: 2 lines of 713 plus 22 of 029 make
    // the 24 expected below, and the two 715 lines must add nothing.
    const QString arq = gravarResposta(
        pasta, QStringLiteral("r"),
        linhasDe({voucher("713", 1, 2, QStringLiteral("CLI")), voucher("029", 1, 22, QStringLiteral("V")),
                  voucher("715", 1, 2, QStringLiteral("LOJA"))}));
    const TLeituraComprovanteTef v = lerComprovanteTef(arq);
    // The 713 lines before the first 029 are kept; nothing after it but 029.
    ASSERT_EQ(v.linhas.size(), 24);
    // Indexes 0 and 1 hold the two 713 lines, so the first 029 line lands at index 2.
    EXPECT_EQ(v.linhas[2], l48(QStringLiteral("V1")));
    EXPECT_TRUE(v.textoLoja.isEmpty());

    // A 40-character line must come back with 8 spaces added, which shows that the padding to 48
    // happens while reading and not in the printer code.
    const QString quarenta(40, QLatin1Char('X'));
    const QString arq2 =
        gravarResposta(pasta, QStringLiteral("r2"), linhasDe({QStringLiteral("029-001 = \"") + quarenta + "\""}));
    EXPECT_EQ(lerComprovanteTef(arq2).textoCliente, quarenta + QString(8, QLatin1Char(' ')));

    const QString soLoja = gravarResposta(pasta, QStringLiteral("r3"), linhasDe({voucher("715", 1, 2, "L")}));
    RegistroVendor r;
    BematechRegistrada bema(r);
    TContextoComprovanteTef ctx;
    ctx.modelo = QStringLiteral("BEMATECH");
    // The last four flags matter to all these calls: the second chooses the linked document over
    // the managerial report, and the third and fourth mark the first and the last voucher of the
    // payment.
    imprimirComprovanteTEF(ctx, soLoja, {}, {}, {}, {}, {}, {}, {}, true, false, true, true);
    EXPECT_TRUE(r.chamadas.isEmpty()) << "only 715 lines: nothing printed";
}

TEST(ComprovanteTef, CadaModeloComSuasChamadas) {
    QTemporaryDir pasta;
    // Two customer lines and one store line, so the two copies differ in length and cannot be
    // mistaken for each other in the recorded calls.
    const QString duas = gravarResposta(pasta, QStringLiteral("d"),
                                        linhasDe({voucher("713", 1, 2, QStringLiteral("C")),
                                                  voucher("715", 1, 1, QStringLiteral("L"))}));
    const QString so029 = gravarResposta(pasta, QStringLiteral("s"), linhasDe({voucher("029", 1, 2, "V")}));
    const QString cli = l48(QStringLiteral("C1")) + l48(QStringLiteral("C2"));
    const QString loja = l48(QStringLiteral("L1"));
    RegistroVendor r;
    DarumaFalsa daruma(r);
    EpsonFalsa epson(r);
    BematechRegistrada bema(r);
    TContextoComprovanteTef ctx;

    ctx.modelo = QStringLiteral("DARUMA");
    imprimirComprovanteTEF(ctx, duas, {}, {}, {}, {}, {}, {}, {}, true, false, true, true);
    // Daruma gets five calls: the customer copy as one text, a blank line, a cut, the store copy
    // and another cut. The 48-column lines are joined without separators, because the padding
    // alone fills each row.
    EXPECT_EQ(r.chamadas, (QStringList{
                              QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(<sn>1</sn>") + cli + "<l></l>, 0)",
                              QStringLiteral("iImprimirTexto_DUAL_DarumaFramework( <l></l>, 0)"),
                              QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(<sl>1</sl><gui></gui>, 0)"),
                              QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(") + loja + "<l></l>, 0)",
                              QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(<sl>1</sl><gui></gui>, 0)")}));

    r.chamadas.clear();
    ctx.modelo = QStringLiteral("EPSON");
    imprimirComprovanteTEF(ctx, duas, {}, {}, {}, {}, {}, {}, {}, true, false, true, true);
    // Epson gets one call per copy, with the cut tag at the end of the same text instead of in a
    // call of its own.
    EXPECT_EQ(r.chamadas, (QStringList{QStringLiteral("ImprimeTextoTag(") + cli + "\n<gui></gui>)",
                                       QStringLiteral("ImprimeTextoTag(") + loja + "\n<gui></gui>)"}));

    r.chamadas.clear();
    ctx.modelo = QStringLiteral("BEMATECH");
    imprimirComprovanteTEF(ctx, duas, {}, {}, {}, {}, {}, {}, {}, true, false, true, true);
    // ASSERT rather than EXPECT, because the indexes read below would be out of range in a shorter
    // list.
    ASSERT_EQ(r.chamadas.size(), 7);
    EXPECT_EQ(r.chamadas[2], QStringLiteral("FormataTX( \n, 2, 0, 0, 0, 0)"));
    EXPECT_EQ(r.chamadas[5], QStringLiteral("FormataTX(") + loja + "\n, 2, 0, 0, 0, 0)");
    EXPECT_EQ(r.chamadas[6], QStringLiteral("AcionaGuilhotina(1)"));

    // Two copies and no store copy: the lines twice in one stream, one cut.
    r.chamadas.clear();
    ctx.numeroDeVias = 2;
    imprimirComprovanteTEF(ctx, so029, {}, {}, {}, {}, {}, {}, {}, true, false, true, true);
    // Two lines times two copies make four text calls, and the cut is the fifth. Call 2 equals
    // call 0 because the second copy starts again at the first line.
    EXPECT_EQ(r.chamadas.size(), 5);
    EXPECT_EQ(r.chamadas[2], r.chamadas[0]);
    EXPECT_EQ(r.chamadas[4], QStringLiteral("AcionaGuilhotina(1)"));

    // No model: the preview; SPOOLER: nothing at all.
    A4Falso a4;
    // The previous preview is kept and put back before a4 goes out of scope; otherwise the program
    // would hold a pointer to a dead local object.
    IComprovantesA4* antes = definirComprovantesA4(&a4);
    ui::RoteiroAtivo roteiro;
    r.chamadas.clear();
    ctx.numeroDeVias = 1;
    ctx.modelo.clear();
    imprimirComprovanteTEF(ctx, duas, {}, {}, {}, {}, {}, {}, {}, true, false, true, true);
    ctx.modelo = QStringLiteral("SPOOLER");
    imprimirComprovanteTEF(ctx, duas, {}, {}, {}, {}, {}, {}, {}, true, false, true, true);
    definirComprovantesA4(antes);
    // One entry only: the customer and store lines arrive as a single text, and the SPOOLER call
    // made while the fake was still installed added no second one.
    EXPECT_EQ(a4.textos, QStringList{cli + loja});
    EXPECT_TRUE(r.chamadas.isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST(ComprovanteTef, PercursoDosCartoesDaOUltimoAoUltimoQueImprime) {
    QTemporaryDir pasta;
    const QString arq = gravarResposta(pasta, QStringLiteral("a"), linhasDe({voucher("029", 1, 1, "V")}));
    // Each case lists which cards have a response file. Cards without one are skipped and do not
    // use up a flag: with {true, true, false} the third card prints nothing, so the second gets
    // primeiro, giving 1/0 and then 0/1. A single printing card gets both, 1/1.
    struct Caso {
        QList<bool> comArquivo;
        QStringList esperado;   // primeiro/ultimo of each print
    };
    const Caso casos[] = {
        {{true, false, true}, {QStringLiteral("1/0"), QStringLiteral("0/1")}},
        {{true, true, false}, {QStringLiteral("1/0"), QStringLiteral("0/1")}},
        {{false, true}, {QStringLiteral("1/1")}},
    };
    for (const Caso& caso : casos) {
        TPagamentoEmCartao cartao(nullptr);
        for (bool tem : caso.comArquivo) {
            auto c = std::make_unique<TCartao>();
            if (tem) c->nomeArquivoRetorno = arq;
            cartao.cartoes.Add(std::move(c));
        }
        QStringList vistos;
        TContextoComprovanteTef ctx;
        ctx.modelo = QStringLiteral("ECFDARUMA");
        ctx.documentoVinculado = [&](const TLeituraComprovanteTef&, bool p, bool u) {
            vistos << QStringLiteral("%1/%2").arg(int(p)).arg(int(u));
            // A result of 1 counts as printed, so the walk goes on to the next card; the next test
            // returns 0 to provoke the failure path.
            return 1;
        };
        EXPECT_TRUE(imprimirComprovantesTEF(ctx, cartao, true));
        EXPECT_EQ(vistos, caso.esperado);
    }
}

TEST(ComprovanteTef, ImpressoraFiscalQueFalhaPerguntaEDesfazOsCartoes) {
    QTemporaryDir pasta;
    const QString arq = gravarResposta(pasta, QStringLiteral("a"), linhasDe({voucher("029", 1, 1, "V")}));
    RegistroVendor r;
    DarumaFalsa daruma(r);
    ui::RoteiroAtivo roteiro;
    int respostas = 0;
    // Only yes/no questions are counted, as the early return comes before the increment. The first
    // gets a yes, which leads from the linked document to the managerial report; later ones get a
    // no, which ends in the cards being cancelled.
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
        return ++respostas == 1 ? ui::Resposta::Sim : ui::Resposta::Nao;
    };
    QStringList documentos;
    int cancelamentos = 0;
    TContextoComprovanteTef ctx;
    ctx.modelo = QStringLiteral("ECFDARUMA");
    ctx.documentoVinculado = [&](const TLeituraComprovanteTef&, bool, bool) {
        documentos << QStringLiteral("vinculado");
        return 0;
    };
    ctx.relatorioGerencial = [&](const TLeituraComprovanteTef&, bool) {
        documentos << QStringLiteral("gerencial");
        return 0;
    };
    ctx.cancelarCartoes = [&] { ++cancelamentos; };
    imprimirComprovanteTEF(ctx, arq, {}, {}, {}, {}, {}, {}, {}, true, true, true, true);
    EXPECT_EQ(documentos, (QStringList{QStringLiteral("vinculado"), QStringLiteral("gerencial")}));
    // The linked document is closed once after its failure, even though the callbacks themselves
    // never touch the Daruma library.
    EXPECT_EQ(r.chamadas, QStringList{QStringLiteral("iTEF_Fechar_ECF_Daruma()")});
    EXPECT_EQ(cancelamentos, 1);
    // The third message is the notice that the cards must be cancelled, so the size is asserted
    // before index 2 is read.
    ASSERT_EQ(roteiro.mostradas().size(), 3u);
    EXPECT_EQ(roteiro.mostradas()[2].texto, QStringLiteral("Será necessário cancelar o(s) cartão(ões) autorizados."));
}

// The program's fiscal-printer documents: the card-linked document opened with
// the sale number and the payment's card amount, closed after the last card;
// the managerial report when the voucher is not linked to the coupon.
TEST(ComprovanteTef, ImpressoraFiscalPelasRotinasDaDaruma) {
    QTemporaryDir pasta;
    const QString arq = gravarResposta(pasta, QStringLiteral("a"), linhasDe({voucher("029", 1, 2, "V")}));
    RegistroVendor r;
    DarumaFalsa daruma(r);
    // The linked document takes its amount from this global payment, so it must exist before the
    // printing starts. It is reset at the end of the test so that later tests do not see it.
    pagamentoComposto = std::make_unique<TPagamentoComposto>(nullptr);
    pagamentoComposto->cartao->valor = *Currency::deTexto(u"25,90");
    struct Caso {
        const char* modelo;
        bool vincular, primeiro, ultimo;
        QStringList chamadas;
    };
    const QString v1 = l48(QStringLiteral("V1")), v2 = l48(QStringLiteral("V2"));
    // The first two rows act as the two cards of one sale: the first opens the document and leaves
    // it open, the second only prints and closes it. The sale number 0012345 reaches the printer
    // as its first six characters, 001234. The managerial report opens and closes by itself, and
    // ECFBEMATECH must make no Daruma call.
    const Caso casos[] = {
        {"ECFDARUMA", true, true, false,
         {QStringLiteral("iCCDAbrirSimplificado_ECF_Daruma(Cartao, 1, 001234, 25,90)"),
          "iCCDImprimirTexto_ECF_Daruma(" + v1 + ")", "iCCDImprimirTexto_ECF_Daruma(" + v2 + ")"}},
        {"ECFDARUMA", true, false, true,
         {"iCCDImprimirTexto_ECF_Daruma(" + v1 + ")", "iCCDImprimirTexto_ECF_Daruma(" + v2 + ")",
          QStringLiteral("iTEF_Fechar_ECF_Daruma()")}},
        {"ECFDARUMA", false, true, true,
         {QStringLiteral("iRGAbrir_ECF_Daruma(1)"), "iRGImprimirTexto_ECF_Daruma(" + v1 + ")",
          "iRGImprimirTexto_ECF_Daruma(" + v2 + ")", QStringLiteral("iRGFechar_ECF_Daruma()")}},
        {"ECFBEMATECH", true, true, true, {}},
    };
    ui::RoteiroAtivo roteiro;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + (c.vincular ? " vinculado" : " gerencial"));
        r.chamadas.clear();
        TContextoComprovanteTef ctx;
        ctx.modelo = QLatin1String(c.modelo);
        // This must come after the model is set and before the print, on a context made anew for
        // each row, so that no callback is carried over from the row before.
        ligarImpressoraFiscal(ctx, QStringLiteral("0012345"));
        imprimirComprovanteTEF(ctx, arq, {}, {}, {}, {}, {}, {}, {}, false, c.vincular, c.primeiro, c.ultimo);
        EXPECT_EQ(r.chamadas, c.chamadas);
    }
    pagamentoComposto.reset();
}

// Our vendor libraries installed as the till installs them, each on a
// fresh state; the ones of before come back at the end.
class BibliotecasDoCaixa {
public:
    // The initialisers save the current pointers before the body installs the new libraries;
    // saving them later would lose the earlier ones. The pointers are only borrowed and are not
    // deleted here.
    BibliotecasDoCaixa()
        : daruma_(vendor_detalhe::daruma), epson_(vendor_detalhe::epson), bematech_(vendor_detalhe::bematech) {
        reiniciar();
        instalarBibliotecasVendor();
    }
    ~BibliotecasDoCaixa() {
        reiniciar();
        definirInterfaceDaruma(daruma_);
        definirInterfaceEpson(epson_);
        definirInterfaceBematech(bematech_);
    }

private:
    // The state of these libraries is static and outlives each object, so it is cleared both on
    // entry and on exit to keep a port or pending text from leaking between tests.
    static void reiniciar() {
        DarumaFramework::reiniciar();
        InterfaceEpsonNF::reiniciar();
        MP2032::reiniciar();
    }
    TInterfaceDaruma* daruma_;
    TInterfaceEpson* epson_;
    TInterfaceBematech* bematech_;
};

// A network printer switched off: its port refuses connections until it is
// switched on, on the same port; then it keeps what each connection sent.
class ImpressoraDeRedeDesligada {
public:
    // Port 0 lets the system pick a free port. The reserving server is destroyed when the
    // constructor ends, which frees the port, so connections are refused until ligar() listens on
    // that same number.
    ImpressoraDeRedeDesligada() {
        QTcpServer reserva;
        EXPECT_TRUE(reserva.listen(QHostAddress::LocalHost, 0));
        numero_ = reserva.serverPort();
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(numero_); }
    quint16 numero() const { return numero_; }
    void ligar() { EXPECT_TRUE(servidor_.listen(QHostAddress::LocalHost, numero_)); }
    // Returns empty at once if the printer was never switched on. Otherwise it takes connections
    // until none arrives for 300 ms, and joins what they sent in order of arrival.
    QByteArray recebido() {
        QByteArray r;
        // Connections already taken in wait in the server's list: a wait
        // for a new one would not see them.
        while (servidor_.isListening() &&
               (servidor_.hasPendingConnections() || servidor_.waitForNewConnection(300))) {
            QTcpSocket* cliente = servidor_.nextPendingConnection();
            while (cliente->state() == QAbstractSocket::ConnectedState || cliente->bytesAvailable() > 0) {
                r += cliente->readAll();
                // False means a timeout or a closed connection. Either way the loop stops, and the
                // readAll after it collects any bytes still buffered.
                if (!cliente->waitForReadyRead(ESPERA_DO_PROGRAMA_MS)) break;
            }
            r += cliente->readAll();
        }
        return r;
    }

private:
    quint16 numero_ = 0;
    QTcpServer servidor_;
};

// A card voucher that did not reach the receipt printer (a network printer
// that refuses the connection) is told to the operator with the printer's
// reason, and a reprint is offered: a yes prints it again, a no ends the
// voucher. Nothing leaves the routine, so the TEF confirmation that follows
// the printing goes on as it would; the cards are not undone.
TEST(ComprovanteTef, FalhaNaImpressoraDeRecibosEDitaEOfereceReimprimir) {
    QTemporaryDir pasta;
    const QString arq = gravarResposta(pasta, QStringLiteral("a"),
                                       linhasDe({voucher("029", 1, 2, QStringLiteral("VIA CARTAO "))}));
    BibliotecasDoCaixa bibliotecas;
    // Four models, each with a yes and a no to the reprint, give eight runs, each with its own
    // printer and port.
    for (const char* modelo : {"ELGINI9", "EPSON", "DARUMA", "BEMATECH"}) {
        for (const bool reimprimir : {true, false}) {
            SCOPED_TRACE(std::string(modelo) + (reimprimir ? " reimpresso" : " sem reimprimir"));
            ImpressoraDeRedeDesligada impressora;
            TPdvPosPrinter pp;
            // Pauses asked of the printer object return at once, so the failed attempts do not
            // slow the test.
            pp.Dormir = [](int) {};
            pp.setModelo(ppEscPosEpson);
            pp.setPorta(impressora.porta());
            pp.ControlePorta = true;
            // Opening the port succeeds although the printer is off, so the failure has to surface
            // during the printing itself. The same port is given to pp and to all three libraries,
            // so every model meets the same refusing printer.
            EXPECT_EQ(interfaceEpson().IniciaPorta(toWindows1252(impressora.porta())), 0);
            EXPECT_EQ(interfaceBematech().IniciaPorta(toWindows1252(impressora.porta())), 0);
            DarumaFramework::definirPorta(impressora.porta());

            ui::RoteiroAtivo roteiro;
            roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
                if (m.botoes != ui::Botoes::SimNao) return m.padrao;
                if (!reimprimir) return ui::Resposta::Nao;
                // The printer is switched on from inside the answer, that is, after the failed
                // attempt and before the reprint. A second question answered yes would call
                // ligar() again and fail its check, because the server is already listening.
                impressora.ligar();
                return ui::Resposta::Sim;
            };
            int cancelamentos = 0;
            TContextoComprovanteTef ctx;
            ctx.modelo = QLatin1String(modelo);
            ctx.impressora = &pp;
            ctx.cancelarCartoes = [&] { ++cancelamentos; };
            EXPECT_NO_THROW(
                imprimirComprovanteTEF(ctx, arq, {}, {}, {}, {}, {}, {}, {}, true, false, true, true));

            EXPECT_EQ(roteiro.mostradas().size(), 1u);
            // The size check above does not stop the test, so an empty list is replaced by a
            // default message instead of being indexed.
            const ui::Mensagem m = roteiro.mostradas().empty() ? ui::Mensagem{} : roteiro.mostradas()[0];
            EXPECT_EQ(m.botoes, ui::Botoes::SimNao);
            EXPECT_TRUE(m.texto.startsWith(QStringLiteral("O comprovante do cartão não foi impresso")))
                << m.texto.toStdString();
            EXPECT_TRUE(m.texto.contains(QString::number(impressora.numero()))) << "the printer's reason, with its port";
            // Unlike the fiscal printer's failure, a receipt that did not print leaves the
            // authorised cards alone, even when the operator declines the reprint.
            EXPECT_EQ(cancelamentos, 0);
            const QByteArray recebido = impressora.recebido();
            // One comparison covers both answers: after a yes both lines must have arrived, and
            // after a no the printer was never on, so nothing was received and both sides are
            // false.
            EXPECT_EQ(recebido.contains("VIA CARTAO 1") && recebido.contains("VIA CARTAO 2"), reimprimir)
                << recebido.toStdString();
        }
    }
}

}  // namespace

} // namespace arquivo_ComprovanteTefTest
