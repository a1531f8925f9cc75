#include <gtest/gtest.h>

#include "payment/ClassesPagamento.h"
#include "payment/TefArquivos.h"
#include "payment/TefBanese.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/payment/TefTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TefBaneseTest {

using namespace teste_tef;

namespace {

QString fatia(const QString& texto) { return texto.leftJustified(40, QLatin1Char(' '), true); }

// "00" and a voucher of 20 slices (L = 800): network, kind, NSU,
// instalments, a blank slice and the slice that takes the sale number (9).
QString respostaAprovada(const char* venda = "VENDA CREDITO PARCELADA") {
    QStringList f;
    for (int k = 0; k < 20; ++k) f << fatia(QStringLiteral("LINHA %1").arg(k));
    f[0] = fatia(QStringLiteral("BANESECARD"));
    f[1] = fatia(QString::fromLatin1(venda));
    f[2] = fatia(QStringLiteral("NSU: 000123456789"));
    f[3] = fatia(QStringLiteral("Quantidade de Parcelas:")).left(38) + QStringLiteral("03");
    f[4] = fatia(QString());
    f[9] = fatia(QStringLiteral("NOTA NUMERO XXXXXXXXXXXXXXXXXXXXXXYYYYYY"));
    return QStringLiteral("RRRRRRRRRRRRRRRRRR000800") + f.join(QString());
}

QString q(const char* campo, const QString& valor) {
    return QString::fromLatin1(campo) + QStringLiteral("-000 = \"") + valor.leftJustified(48) + QLatin1Char('"');
}

// The amount's cents in twelve digits, at the cent with halves away from
// zero on the exact decimal.
TEST(PerguntaBanese, ValorEmDozeDigitos) {
    const struct {
        const char* valor;
        const char* linha;
    } casos[] = {
        {"1234,5", "SP0001TTTTC000000123450"}, {"0,01", "SP0001TTTTC000000000001"},
        {"2,675", "SP0001TTTTC000000000268"},  {"1,005", "SP0001TTTTC000000000101"},
        {"0,0049", "SP0001TTTTC000000000000"}, {"9999999999,99", "SP0001TTTTC999999999999"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(perguntaPagamentoBanese(*Currency::deTexto(QString::fromLatin1(c.valor))),
                  QString::fromLatin1(c.linha));
    }
}

TEST(ConversaoBanese, TamanhoQueNaoENumeroEErro) {
    EXPECT_THROW(converterRespostaBanese(QStringLiteral("RRRRRRRRRRRRRRRRRR00XX12abc"), QString(), false), Excecao);
}

class TefBaneseNoSimulador : public ::testing::Test {
protected:
    void SetUp() override {
        banco = std::make_unique<BancoDeTeste>(db::Motor::SQLite);
        cadastrarCartoes(banco->conexao());
        anterior = definirNotaTef({[] { return QStringLiteral("000123"); }, [] { return QStringLiteral("000124"); }});
    }
    void TearDown() override { definirNotaTef(anterior); }
    std::unique_ptr<BancoDeTeste> banco;
    TNotaTef anterior;
    ui::RoteiroAtivo roteiro;
};

TEST_F(TefBaneseNoSimulador, PagamentoAprovadoConvertidoConfirmadoEContado) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, QStringLiteral("[banese]\nstatus = 00\natraso = 20\nresposta = ") + respostaAprovada() +
                               QStringLiteral("\n[banese]\n"));
    ASSERT_TRUE(sim.pronto);
    TPagamentoEmCartao cartao(&banco->conexao());
    QString id, op, cli;
    int linhas = -1;
    ASSERT_TRUE(cartao.requisitarTEFBanese(QStringLiteral("1"), *Currency::deTexto(u"1234,5"), id));
    EXPECT_EQ(id, QStringLiteral("1111"));
    ASSERT_TRUE(cartao.chegouRespostaTEFBamese());
    ASSERT_TRUE(cartao.pagamentoAutorizadoBanese(id, op, cli, linhas, 1, QString(), 0, QString(),
                                                 *Currency::deTexto(u"1234,5")))
        << op.toStdString();
    EXPECT_EQ(linhas, 0);

    QStringList uma{q("010", QStringLiteral("BANESECARD")), q("028", QStringLiteral("20")),
                    q("029", fatia(QStringLiteral("BANESECARD"))), q("011", QStringLiteral("12")),
                    q("029", fatia(QStringLiteral("VENDA CREDITO PARCELADA"))),
                    q("012", QStringLiteral("000123456789")), q("029", fatia(QStringLiteral("NSU: 000123456789"))),
                    q("018", QStringLiteral("03")),
                    q("029", fatia(QStringLiteral("Quantidade de Parcelas:")).left(38) + QStringLiteral("03"))};
    for (int k = 5; k < 20; ++k)
        uma << q("029", k == 9 ? QStringLiteral("NOTA NUMERO XXXXXXXXXXXXXXXXXXXXXX 000123")
                               : fatia(QStringLiteral("LINHA %1").arg(k)));
    uma << QStringLiteral("029-000 = ") << QStringLiteral("029-000 = ");
    const QByteArray esperado = crlf(uma + uma);
    ASSERT_EQ(cartao.cartoes.Count(), 1);
    const TCartao& c = *cartao.cartoes[0];
    EXPECT_EQ(c.nomeArquivoRetorno, raiz.resp(QStringLiteral("Resposta.0")));
    EXPECT_EQ(bytesDe(c.nomeArquivoRetorno), esperado);
    EXPECT_EQ(bytesDe(raiz.bcard(QStringLiteral("resposta.txt"))), esperado);
    EXPECT_EQ(c.identificacao, QStringLiteral("1111"));
    EXPECT_EQ(c.documentoFiscalVinculado, QStringLiteral("000124"));
    EXPECT_EQ(c.tipoTransacao, QStringLiteral("12"));
    EXPECT_EQ(c.numeroTransacaoNSU, QStringLiteral("00012345678"));
    EXPECT_EQ(c.numeroParcelas, 3);
    EXPECT_EQ(c.parcelas.Count(), 1);
    EXPECT_EQ(c.codigo, 22);
    EXPECT_EQ(c.valor, Currency::deTexto(u"1234,5"));
    EXPECT_EQ(cartao.valor, c.valor);

    const QList<QByteArray> r = sim.requisicoes();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QByteArray("SP0001TTTTC000000123450\r\n"));
    EXPECT_EQ(r[1], QByteArray("CF0001TTTT00"));

    // Cancelling one of two Banese cards of one amount removes one.
    auto outro = std::make_unique<TCartao>();
    outro->identificacao = QStringLiteral("1111");
    outro->nomeRede = QStringLiteral("BANESECARD");
    outro->doModuloBanese = true;
    outro->valor = c.valor;
    cartao.valor += outro->valor;
    cartao.cartoes.Add(std::move(outro));
    EXPECT_TRUE(cartao.cancelamentoAutorizadoBanese(QStringLiteral("1111"), c.valor));
    EXPECT_EQ(cartao.cartoes.Count(), 1);
    EXPECT_EQ(cartao.valor, Currency::deTexto(u"1234,5"));
}

TEST_F(TefBaneseNoSimulador, RecusaTrazAMensagemDoModulo) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, QStringLiteral("[banese]\nstatus = 00\nresposta = RRRRRRRRRRRRRRRRRR050000SALDO INSUFICIENTE\n"));
    ASSERT_TRUE(sim.pronto);
    TPagamentoEmCartao cartao(&banco->conexao());
    QString id, op, cli;
    int linhas = 0;
    ASSERT_TRUE(cartao.requisitarTEFBanese(QString(), *Currency::deTexto(u"10,00"), id));
    ASSERT_TRUE(cartao.chegouRespostaTEFBamese());
    EXPECT_FALSE(cartao.pagamentoAutorizadoBanese(id, op, cli, linhas, 1, QString(), 0, QString(),
                                                  *Currency::deTexto(u"10")));
    EXPECT_EQ(op, QStringLiteral("SALDO INSUFICIENTE"));
    EXPECT_TRUE(cartao.cartoes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(raiz.bResp(QStringLiteral("resposta.txt"))));
    EXPECT_EQ(sim.requisicoes().size(), 1) << "no confirmation of a refusal";
}

// The module process gone in the middle of an exchange: not running when
// the question is written (the question is withdrawn after the looks, so the
// module started afterwards never charges what the operator read as not
// done), and killed after acknowledging a question and before answering it
// (the wait ends at its limit, nothing is booked). The next question of the
// same tender to a module started again is the only one it answers, booked
// and confirmed once.
TEST_F(TefBaneseNoSimulador, ModuloAusenteOuMortoNaTrocaNaoCobraEOProximoPedidoSegue) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 6000);
    EsperaInstalada instalada(&espera);
    TPagamentoEmCartao cartao(&banco->conexao());
    QString id, op, cli;
    int linhas = 0;
    ASSERT_FALSE(cartao.requisitarTEFBanese(QString(), *Currency::deTexto(u"25,90"), id));
    {
        SimuladorTef sim(raiz, QStringLiteral("[banese]\nstatus = 00\natraso = 60000\nresposta = ") +
                                   respostaAprovada() + QStringLiteral("\n"));
        ASSERT_TRUE(sim.pronto);
        // One whole pass of the module started after the till gave up.
        esperaTef().esperar(0);
        EXPECT_TRUE(sim.requisicoes().isEmpty()) << "the module took a question the till had given up";
        {
            EsperaInstalada semPassagens(&espera);
            ASSERT_TRUE(cartao.requisitarTEFBanese(QString(), *Currency::deTexto(u"25,90"), id));
            QTimer::singleShot(200, [&] { sim.processo.kill(); });
            EXPECT_FALSE(cartao.chegouRespostaTEFBamese());
            if (sim.processo.state() != QProcess::NotRunning) sim.processo.waitForFinished(ESPERA_DO_PROGRAMA_MS);
            EXPECT_EQ(sim.processo.exitStatus(), QProcess::CrashExit);
        }
        EXPECT_EQ(sim.requisicoes().size(), 1);
    }
    EXPECT_TRUE(cartao.cartoes.isEmpty());
    SimuladorTef sim(raiz, QStringLiteral("[banese]\nstatus = 00\natraso = 5\nresposta = ") + respostaAprovada() +
                               QStringLiteral("\n[banese]\n"));
    ASSERT_TRUE(sim.pronto);
    ASSERT_TRUE(cartao.requisitarTEFBanese(QString(), *Currency::deTexto(u"25,90"), id));
    ASSERT_TRUE(cartao.chegouRespostaTEFBamese());
    ASSERT_TRUE(cartao.pagamentoAutorizadoBanese(id, op, cli, linhas, 1, QString(), 0, QString(),
                                                 *Currency::deTexto(u"25,90")))
        << op.toStdString();
    EXPECT_EQ(cartao.cartoes.Count(), 1);
    EXPECT_EQ(cartao.valor, *Currency::deTexto(u"25,90"));
    EXPECT_EQ(sim.requisicoesTomadas(raiz),
              (QList<QByteArray>{QByteArray("SP0001TTTTC000000002590\r\n"), QByteArray("CF0001TTTT00")}));
}

// The answer line's table through the simulated module: what an answer
// must carry (a two-digit return code; for an approval a four-digit voucher
// length and that much voucher text, nothing past it) and how each piece
// reads. An answer outside it is never booked nor confirmed ("CF"), and the
// operator reads why; a refusal brings the module's message; the
// well-formed approval is booked and confirmed.
TEST_F(TefBaneseNoSimulador, TabelaDaRespostaNoSimulador) {
    struct Caso {
        const char* nome;
        QString resposta;
        const char* motivo;   // nullptr: booked; "": refused by the module
    };
    const QString aprovada = respostaAprovada();
    const Caso casos[] = {
        {"bem formada", aprovada, nullptr},
        {"recusada pelo modulo", QStringLiteral("RRRRRRRRRRRRRRRRRR050000SALDO INSUFICIENTE"), ""},
        {"sem codigo de retorno", aprovada.left(18), "a resposta do módulo não traz o código de retorno."},
        {"codigo com letra", aprovada.left(18) + QStringLiteral("0O") + aprovada.mid(20),
         "a resposta do módulo não traz o código de retorno."},
        {"codigo com branco", aprovada.left(18) + QStringLiteral(" 0") + aprovada.mid(20),
         "a resposta do módulo não traz o código de retorno."},
        {"sem tamanho", aprovada.left(20), "O tamanho do comprovante do TEF Banese (\"\") não é um número."},
        {"tamanho com branco dentro", aprovada.left(20) + QStringLiteral("08 0") + aprovada.mid(24),
         "O tamanho do comprovante do TEF Banese (\"08 0\") não é um número."},
        {"tamanho com sinal", aprovada.left(20) + QStringLiteral("-800") + aprovada.mid(24),
         "O tamanho do comprovante do TEF Banese (\"-800\") não é um número."},
        {"sem comprovante", aprovada.left(24), "O comprovante do TEF Banese veio incompleto: 0 caracteres de 800."},
        {"texto alem do comprovante", aprovada + QStringLiteral("RESTO"),
         "a resposta do módulo tem texto além do comprovante declarado."},
    };
    QString cenario;
    for (const Caso& c : casos)
        cenario += QStringLiteral("[banese]\nstatus = 00\natraso = 5\nresposta = ") + c.resposta +
                   (c.motivo ? QStringLiteral("\n") : QStringLiteral("\n[banese]\n"));   // the CF of the approval
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 6000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, cenario);
    ASSERT_TRUE(sim.pronto);
    qsizetype vistas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        roteiro.roteiro().mostradas.clear();
        TPagamentoEmCartao cartao(&banco->conexao());
        QString id, op, cli;
        int linhas = 0;
        ASSERT_TRUE(cartao.requisitarTEFBanese(QString(), *Currency::deTexto(u"10,00"), id));
        ASSERT_TRUE(cartao.chegouRespostaTEFBamese());
        const bool aprovado = cartao.pagamentoAutorizadoBanese(id, op, cli, linhas, 1, QString(), 0, QString(),
                                                               *Currency::deTexto(u"10"));
        const QList<QByteArray> r = sim.requisicoes();
        ASSERT_GT(r.size(), vistas);
        EXPECT_EQ(r[vistas], QByteArray("SP0001TTTTC000000001000\r\n"));
        const QList<QByteArray> depois = r.mid(vistas + 1);
        vistas = r.size();
        if (!c.motivo) {
            EXPECT_TRUE(aprovado) << op.toStdString();
            EXPECT_EQ(cartao.cartoes.Count(), 1);
            EXPECT_EQ(depois, QList<QByteArray>{QByteArray("CF0001TTTT00")});
            continue;
        }
        EXPECT_FALSE(aprovado);
        EXPECT_TRUE(cartao.cartoes.isEmpty()) << "nothing booked";
        EXPECT_TRUE(cartao.valor.eZero());
        EXPECT_TRUE(depois.isEmpty()) << "no confirmation";
        EXPECT_TRUE(raiz.arquivos(raiz.resp()).isEmpty()) << "no voucher kept";
        if (!*c.motivo) {
            EXPECT_EQ(op, QStringLiteral("SALDO INSUFICIENTE"));
            continue;
        }
        EXPECT_EQ(op, QStringLiteral("O pagamento do TEF Banese não pôde ser registrado e não foi confirmado ao "
                                     "módulo, que o desfaz.\rMotivo: ") +
                          QString::fromUtf8(c.motivo));
    }
}

// An approved answer the till cannot read or record is not confirmed to the
// module ("CF" is never written), which undoes it: nothing booked, the
// answer and its status gone, no voucher file left, the operator told.
TEST(TefBaneseVirtual, AprovadaQueNaoSePodeRegistrarNaoEConfirmada) {
    struct Caso {
        const char* nome;
        QString resposta;
        const char* motivo;
    };
    const QString aprovada = respostaAprovada();
    const QString parcelasNegativas =
        QString(aprovada).replace(fatia(QStringLiteral("Quantidade de Parcelas:")).left(38) + QStringLiteral("03"),
                                  fatia(QStringLiteral("Quantidade de Parcelas:")).left(38) + QStringLiteral("-3"));
    const Caso casos[] = {
        {"tamanho que nao e numero", aprovada.left(20) + QStringLiteral("08X0") + aprovada.mid(24),
         "O tamanho do comprovante"},
        {"cortada", aprovada.left(24 + 100), "O comprovante do TEF Banese veio incompleto"},
        {"parcelas negativas", parcelasNegativas, "O número de parcelas do comprovante"},
        {"cartao sem cadastro", aprovada, "O cartão BANESECARD"},
        // The answer read by its grammar: one line, a two-digit code, nothing
        // past the voucher text it declares.
        {"linha depois da resposta", aprovada + QStringLiteral("\nRRRRRRRRRRRRRRRRRR990000"),
         "a resposta do módulo tem mais de uma linha."},
        {"texto alem do comprovante", aprovada + QStringLiteral("RESTO"),
         "a resposta do módulo tem texto além do comprovante declarado."},
        {"codigo que nao e numero", aprovada.left(18) + QStringLiteral("0O") + aprovada.mid(20),
         "a resposta do módulo não traz o código de retorno."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RaizTef raiz;
        BancoDeTeste banco(db::Motor::SQLite);
        if (QLatin1String(caso.nome) != QLatin1String("cartao sem cadastro")) cadastrarCartoes(banco.conexao());
        EsperaVirtual espera;
        EsperaInstalada instalada(&espera);
        ui::RoteiroAtivo roteiro;
        escrever(raiz.bResp(QStringLiteral("status.txt")), "00\r\n");
        escrever(raiz.bResp(QStringLiteral("resposta.txt")), crlf(caso.resposta.split(QLatin1Char('\n'))));
        TPagamentoEmCartao cartao(&banco.conexao());
        QString op, cli;
        int linhas = 0;
        EXPECT_FALSE(cartao.pagamentoAutorizadoBanese(QStringLiteral("1111"), op, cli, linhas, 1, QString(), 0,
                                                      QString(), *Currency::deTexto(u"10")));
        EXPECT_TRUE(op.startsWith(QStringLiteral("O pagamento do TEF Banese não pôde ser registrado e não foi "
                                                 "confirmado ao módulo, que o desfaz.\rMotivo: ") +
                                  QString::fromUtf8(caso.motivo)))
            << op.toStdString();
        EXPECT_TRUE(cartao.cartoes.isEmpty());
        EXPECT_TRUE(cartao.valor.eZero());
        EXPECT_TRUE(raiz.arquivos(raiz.bReq()).isEmpty()) << "no confirmation";
        EXPECT_TRUE(raiz.arquivos(raiz.bResp()).isEmpty());
        EXPECT_TRUE(raiz.arquivos(raiz.resp()).isEmpty());
    }
}

// An approved payment whose confirmation ("CF") the module never takes (it
// stopped after answering): the module undoes the payment it was never told
// to keep, so the card was booked for a charge that does not stand. It is
// not booked, the confirmation is withdrawn from the request folder (a
// module started later must not keep it), the voucher copies go, and the
// operator reads why. A module that takes the CF, however late within the
// looks, has the card booked.
TEST(TefBaneseVirtual, ConfirmacaoQueOModuloNaoTomaNaoContaOCartao) {
    const struct {
        const char* nome;
        int tomaNaOlhada;   // 0: never
    } casos[] = {{"modulo parado antes do CF", 0}, {"CF tomado na primeira olhada", 1}, {"CF tomado tarde", 6}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RaizTef raiz;
        BancoDeTeste banco(db::Motor::SQLite);
        cadastrarCartoes(banco.conexao());
        EsperaVirtual espera;
        EsperaInstalada instalada(&espera);
        ui::RoteiroAtivo roteiro;
        int olhadas = 0;
        QStringList tomadas;
        espera.aoEsperar = [&] {
            const QString p = raiz.bReq(QStringLiteral("pergunta.txt"));
            if (!QFileInfo::exists(p) || caso.tomaNaOlhada == 0 || ++olhadas < caso.tomaNaOlhada) return;
            tomadas << QString::fromLatin1(bytesDe(p));
            QFile::remove(p);
        };
        escrever(raiz.bResp(QStringLiteral("status.txt")), "00\r\n");
        escrever(raiz.bResp(QStringLiteral("resposta.txt")), crlf({respostaAprovada()}));
        TPagamentoEmCartao cartao(&banco.conexao());
        QString op, cli;
        int linhas = 0;
        const bool aprovado = cartao.pagamentoAutorizadoBanese(QStringLiteral("1111"), op, cli, linhas, 1, QString(), 0,
                                                               QString(), *Currency::deTexto(u"10"));
        EXPECT_TRUE(raiz.arquivos(raiz.bReq()).isEmpty()) << "the confirmation left for a later module";
        EXPECT_TRUE(raiz.arquivos(raiz.bResp()).isEmpty());
        if (caso.tomaNaOlhada) {
            EXPECT_TRUE(aprovado) << op.toStdString();
            EXPECT_EQ(tomadas, QStringList{QStringLiteral("CF0001TTTT00")});
            EXPECT_EQ(cartao.cartoes.Count(), 1);
            EXPECT_EQ(cartao.valor, *Currency::deTexto(u"10"));
            continue;
        }
        EXPECT_FALSE(aprovado) << "a payment the module undoes booked";
        EXPECT_EQ(op, QStringLiteral("O módulo TEF do Banese não tomou a confirmação do pagamento e o desfaz: o cartão "
                                     "não foi cobrado e não entra no pagamento."));
        EXPECT_TRUE(cartao.cartoes.isEmpty());
        EXPECT_TRUE(cartao.valor.eZero());
        EXPECT_TRUE(raiz.arquivos(raiz.resp()).isEmpty()) << "no voucher kept for a card not booked";
        EXPECT_FALSE(QFileInfo::exists(raiz.bcard(QStringLiteral("resposta.txt"))));
    }
}

// The Banese answer names nothing of its question, so an answer of an
// earlier question (one that came after the till gave up waiting, or one the
// module wrote again after its confirmation) was read as the next
// question's when the tender already held a card (only a first card clears
// the folders): booked at the new amount and confirmed ("CF") to the module
// for a payment it had not made. Such an answer is never confirmed (the
// module undoes it) and never read as this question's: what is in the folder
// before the question goes, and an answer seen before the module
// acknowledges the question (status.txt) is an earlier one's.
TEST(TefBaneseVirtual, RespostaDeOutraPerguntaNuncaLidaComoDestaPergunta) {
    using Passo = std::function<void(const RaizTef&)>;
    const QString aprovada = respostaAprovada();
    const Passo respostaAprovadaNaPasta = [&](const RaizTef& r) {
        escrever(r.bResp(QStringLiteral("resposta.txt")), crlf({aprovada}));
    };
    const Passo statusNaPasta = [](const RaizTef& r) { escrever(r.bResp(QStringLiteral("status.txt")), "00\r\n"); };
    const Passo tomaAPergunta = [](const RaizTef& r) {
        QFile::remove(r.bReq(QStringLiteral("pergunta.txt")));
        escrever(r.bResp(QStringLiteral("status.txt")), "00\r\n");
    };
    const Passo recusa = [](const RaizTef& r) {
        escrever(r.bResp(QStringLiteral("resposta.txt")), crlf({QStringLiteral("RRRRRRRRRRRRRRRRRR050000SALDO INSUFICIENTE")}));
    };
    struct Caso {
        const char* nome;
        std::vector<Passo> antes;    // in the folders before the question
        std::vector<Passo> modulo;   // the module, one step per pause of the till
        bool tomada;                 // the module took the question
    };
    const Caso casos[] = {
        {"resposta anterior na pasta, modulo parado", {respostaAprovadaNaPasta, statusNaPasta}, {}, false},
        {"resposta repetida depois do CF, modulo recusa esta", {respostaAprovadaNaPasta, statusNaPasta},
         {tomaAPergunta, recusa}, true},
        {"resposta atrasada antes do status desta pergunta", {}, {respostaAprovadaNaPasta, tomaAPergunta, recusa},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RaizTef raiz;
        BancoDeTeste banco(db::Motor::SQLite);
        cadastrarCartoes(banco.conexao());
        EsperaVirtual espera;
        espera.limite = 15000;
        EsperaInstalada instalada(&espera);
        ui::RoteiroAtivo roteiro;
        TPagamentoEmCartao cartao(&banco.conexao());
        // A card of the tender already there: the folders are not cleared.
        auto primeiro = std::make_unique<TCartao>();
        primeiro->identificacao = QStringLiteral("1111");
        primeiro->nomeRede = QStringLiteral("BANESECARD");
        primeiro->doModuloBanese = true;
        primeiro->valor = *Currency::deTexto(u"10");
        cartao.valor = primeiro->valor;
        cartao.cartoes.Add(std::move(primeiro));
        for (const Passo& p : c.antes) p(raiz);
        std::size_t passo = 0;
        espera.aoEsperar = [&] {
            if (passo < c.modulo.size()) c.modulo[passo++](raiz);
        };
        QString id, op, cli;
        int linhas = 0;
        const bool tomada = cartao.requisitarTEFBanese(QString(), *Currency::deTexto(u"25,90"), id);
        EXPECT_EQ(tomada, c.tomada);
        if (tomada) {
            ASSERT_TRUE(cartao.chegouRespostaTEFBamese());
            EXPECT_FALSE(cartao.pagamentoAutorizadoBanese(id, op, cli, linhas, 1, QString(), 0, QString(),
                                                          *Currency::deTexto(u"25,90")));
            EXPECT_EQ(op, QStringLiteral("SALDO INSUFICIENTE"));
        } else {
            // Withdrawn: a module started later never charges it.
            EXPECT_FALSE(QFileInfo::exists(raiz.bReq(QStringLiteral("pergunta.txt"))));
        }
        EXPECT_EQ(cartao.cartoes.Count(), 1);
        EXPECT_EQ(cartao.valor, *Currency::deTexto(u"10"));
        EXPECT_FALSE(QFileInfo::exists(raiz.bReq(QStringLiteral("pergunta.txt"))) &&
                     bytesDe(raiz.bReq(QStringLiteral("pergunta.txt"))).startsWith("CF"))
            << "an answer not of this question was confirmed";
        EXPECT_TRUE(raiz.arquivos(raiz.resp()).isEmpty()) << "no voucher kept";
    }
}

TEST(TefBaneseVirtual, ModuloQueNaoRespondeTemLimite) {
    RaizTef raiz;
    BancoDeTeste banco(db::Motor::SQLite);
    EsperaVirtual espera;
    espera.limite = 15000;
    EsperaInstalada instalada(&espera);
    TPagamentoEmCartao cartao(&banco.conexao());
    QString id;
    EXPECT_FALSE(cartao.requisitarTEFBanese(QString(), *Currency::deTexto(u"10,00"), id));
    EXPECT_EQ(espera.pausas, 10);
    escrever(raiz.bResp(QStringLiteral("Status.TXT")), "x");
    espera.pausas = 0;
    EXPECT_FALSE(cartao.chegouRespostaTEFBamese());
    EXPECT_EQ(espera.pausas, 10);
}

// The server's clock turning the day between the card's reads (a card
// taken at midnight): its instalments are due from the card's own date.
// Three of them (a sale on sight the voucher splits in three), so a weekend
// between the two days cannot hide the day.
class TefBaneseEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cadastrarCartoes(conexao());
        anterior = definirNotaTef({[] { return QStringLiteral("000123"); }, [] { return QStringLiteral("000124"); }});
    }
    void TearDown() override {
        definirNotaTef(anterior);
        TesteEmBanco::TearDown();
    }
    TNotaTef anterior;
    ui::RoteiroAtivo roteiro;
};

TEST_P(TefBaneseEmBanco, ParcelasDoDiaDoCartaoComOServidorVirandoODia) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, QStringLiteral("[banese]\nstatus = 00\natraso = 20\nresposta = ") +
                               respostaAprovada("VENDA CREDITO A VISTA") + QStringLiteral("\n[banese]\n"));
    ASSERT_TRUE(sim.pronto);
    RelogioQueViraODia relogio(conexao());
    TPagamentoEmCartao cartao(&conexao());
    cartao.aposLerMomentoDoServidor = [&] {
        if (relogio.viradas == 0) relogio.virar();
    };
    QString id, op, cli;
    int linhas = -1;
    ASSERT_TRUE(cartao.requisitarTEFBanese(QStringLiteral("1"), *Currency::deTexto(u"90"), id));
    ASSERT_TRUE(cartao.chegouRespostaTEFBamese());
    ASSERT_TRUE(cartao.pagamentoAutorizadoBanese(id, op, cli, linhas, 1, QString(), 0, QString(),
                                                 *Currency::deTexto(u"90")))
        << op.toStdString();
    EXPECT_EQ(relogio.viradas, 1);
    ASSERT_EQ(cartao.cartoes.Count(), 1);
    const TCartao& c = *cartao.cartoes[0];
    ASSERT_EQ(c.parcelas.Count(), 3);
    EXPECT_EQ(vencimentos(c), vencimentosDaDataDoCartao(c))
        << "card of " << c.dataTransacao.toString(QStringLiteral("dd/MM/yyyy hh:mm")).toStdString();
}

INSTANCIAR_EM_CADA_BANCO(TefBaneseEmBanco);

}  // namespace

// The TEF clients poll their folders: a request must appear whole. A reader
// looping beside the writer sees the file either absent or complete, never
// empty nor cut (the till used to write it in place).
TEST(ArquivoDeRequisicaoTef, QuemLeAPastaNuncaVeOArquivoPelaMetade) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("pergunta.txt"));
    const QString texto = QString(8192, QLatin1Char('X'));
    std::atomic<bool> parar{false};
    std::atomic<int> leituras{0}, pelaMetade{0};
    std::thread leitor([&] {
        while (!parar) {
            QFile f(caminho);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const qint64 lidos = f.readAll().size();
            ++leituras;
            if (lidos != texto.size()) ++pelaMetade;
        }
    });
    for (int k = 0; k < 2000; ++k) tef::gravarSemFimDeLinha(caminho, texto);
    parar = true;
    leitor.join();
    EXPECT_GT(leituras.load(), 0);
    EXPECT_EQ(pelaMetade.load(), 0) << "de " << leituras.load() << " leituras";
    // Nothing but the request is left in the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("pergunta.txt")});
}

} // namespace arquivo_TefBaneseTest
