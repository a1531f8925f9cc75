// An unfinished sale survives the program being killed: a child process
// (this test binary run again, selecting the child case by its environment)
// identifies the customer and rings up three items on the real sale screen,
// one of them re-priced, and is killed with SIGKILL. The parent then starts
// the program in the same folder as it starts for real (the start-up
// sequence, the login form, the shift start) and finds the sale back: the
// same customer, lines, quantities, prices and totals; and the sale goes on
// being mirrored.

#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "core/FrmPedeSenha.h"
#include "core/Funcoes.h"
#include "core/InstanciaPrograma.h"
#include "core/Senha.h"
#include "core/Splash.h"
#include "platform/ini/ArquivoIni.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <optional>

#include <signal.h>

static void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }

namespace {

// The child's folder and database; the child case runs only when they are set.
const char* const AMBIENTE_PASTA = "KELV_TESTE_QUEDA_PASTA";
const char* const AMBIENTE_BANCO = "KELV_TESTE_QUEDA_BANCO";
// The line the child writes once its sale is on screen, followed by the seller.
const QByteArray SINAL_PRONTO("KELV_QUEDA_VENDA_NA_TELA ");

const QString ITENS = QStringLiteral("EspelhoKE.txt");
const QString DESTINATARIO = QStringLiteral("EspelhoKEDest.txt");
const QString CPF_MARIA = QStringLiteral("52998224725");

// Code, quantity and effective price of the live lines, in list order.
QStringList itensDaVenda(const TPrincipal& p) {
    QStringList r;
    if (p.listaDeItensNF)
        for (const TItemNF* i : *p.listaDeItensNF)
            r << QString::number(i->_numeroItem) + QLatin1Char('|') + i->_codigo + QLatin1Char('|') +
                     floatParaTexto(i->_quantidade) + QLatin1Char('|') + floatParaTexto(i->_PrecoReal);
    return r;
}

QStringList gradeDaVenda(const TPrincipal& p) {
    QStringList r;
    const QTableWidget* g = p.sgProdutosC;
    for (int l = 1; l < g->rowCount(); ++l) {
        QStringList c;
        for (int k = 0; k <= 7; ++k) c << (g->item(l, k) ? g->item(l, k)->text() : QString());
        r << c.join(QLatin1Char('|'));
    }
    return r;
}

class RecuperacaoQueda : public TesteEmBanco {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        definirConfiguracaoSenha(TConfiguracaoSenha{});
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(raiz.isValid());
        pasta = raiz.path() + QStringLiteral("/pai/kelv");
        ASSERT_TRUE(QDir().mkpath(pasta));
        definirPastaInstalacao(pasta);
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta);
        // The till number and the printer flag; the database the program connects to.
        QFile quorvel(pasta + QStringLiteral("/Quorvel.ini"));
        ASSERT_TRUE(quorvel.open(QIODevice::WriteOnly));
        quorvel.write("[CAIXA]\r\nnumero=7\r\n[IMP_FISCAL]\r\nflag=n\r\n");
        quorvel.close();
        ASSERT_TRUE(ArquivoIni::gravarTexto(pasta + QStringLiteral("/ConfSQL.ini"), QStringLiteral("BD"),
                                            QStringLiteral("Path"),
                                            embaralharTexto(QStringLiteral("C"), banco().stringConexao())));
        encerramentoAnterior = definirEncerramentoPrograma([] {});
    }

    void TearDown() override {
        if (filho.state() != QProcess::NotRunning) {
            filho.kill();
            filho.waitForFinished(5000);
        }
        delete login.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        programa.reset();
        registro.reset();
        if (encerramentoAnterior) definirEncerramentoPrograma(std::move(encerramentoAnterior));
        definirPastaInstalacao(QString());
        if (!pastaAnterior.isEmpty()) QDir::setCurrent(pastaAnterior);
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
        redefinirConfiguracaoSenha();
    }

    // Runs the child case in the folder and waits until its sale is on
    // screen; answers the seller it chose.
    QString venderNoFilho() {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(AMBIENTE_PASTA), pasta);
        ambiente.insert(QString::fromLatin1(AMBIENTE_BANCO), banco().stringConexao());
        filho.setProcessEnvironment(ambiente);
        filho.setWorkingDirectory(pasta);
        filho.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RecuperacaoQuedaFilho.*")});
        if (!filho.waitForStarted(10000)) return {};
        QByteArray saida;
        QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired() && filho.state() == QProcess::Running) {
            filho.waitForReadyRead(200);
            saida += filho.readAllStandardOutput();
            const qsizetype i = saida.indexOf(SINAL_PRONTO);
            const qsizetype fim = i < 0 ? -1 : saida.indexOf('\n', i);
            if (fim >= 0) return QString::fromLatin1(saida.mid(i + SINAL_PRONTO.size(), fim - i - SINAL_PRONTO.size())).trimmed();
        }
        ADD_FAILURE() << "o filho não chegou ao fim da venda:\n"
                      << saida.toStdString() << filho.readAllStandardError().toStdString();
        return {};
    }

    QByteArray arquivo(const QString& nome) const {
        QFile f(pasta + QLatin1Char('/') + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The program starts as it does for real: the start-up sequence creates
    // the data module (from ConfSQL.ini), the sale screen and the login form;
    // the operator logs in and the shift starts.
    void iniciarPrograma() {
        programa.emplace();
        registro = std::make_unique<TInstanciaPrograma>(pasta);
        ASSERT_TRUE(programa->arrancar([this]() -> QDialog* {
            login = new TFrmPedeSenha(registro.get(), nullptr);
            return login;
        }));
        programa->principal()->show();
        ASSERT_TRUE(login);
        login->show();
        login->editUsuario->lineEdit()->clear();
        QTest::keyClicks(login->editUsuario->lineEdit(), QStringLiteral("CAIXA"));
        login->EditSenha->clear();
        QTest::keyClicks(login->EditSenha, QStringLiteral("123"));
        QTest::keyClick(login->EditSenha, Qt::Key_Return);
        ASSERT_TRUE(login && login->turnoIniciado()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }

    QStringList textosMostrados() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }

    QTemporaryDir raiz;
    QString pasta;
    QString pastaAnterior;
    QProcess filho;
    ui::RoteiroAtivo roteiro;
    std::optional<TPrograma> programa;
    std::unique_ptr<TInstanciaPrograma> registro;
    QPointer<TFrmPedeSenha> login;
    TEncerramentoPrograma encerramentoAnterior;
};

} // namespace

TEST_P(RecuperacaoQueda, VendaInacabadaVoltaNoInicioDoTurno) {
    const QString vendedor = venderNoFilho();
    ASSERT_FALSE(vendedor.isEmpty());
    // Killed in the middle of the sale: nothing runs on the way out.
    ASSERT_EQ(::kill(static_cast<pid_t>(filho.processId()), SIGKILL), 0);
    ASSERT_TRUE(filho.waitForFinished(10000));
    EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit);

    const QByteArray espelhoItens = CenarioTela::linhasWindows(
        {QStringLiteral("1|3|1|24,9"), QStringLiteral("2|13|0,735|49,9"), QStringLiteral("3|2|1|2")});
    const QByteArray espelhoDestinatario = CenarioTela::linhasWindows(
        {QStringLiteral("2|") + vendedor + QStringLiteral("|NFC-e|") + CPF_MARIA + QStringLiteral("|2-MARIA DA SILVA|1")});
    ASSERT_EQ(arquivo(ITENS), espelhoItens);
    ASSERT_EQ(arquivo(DESTINATARIO), espelhoDestinatario);

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    TPrincipal& p = *programa->principal();
    const QStringList textos = textosMostrados();
    EXPECT_TRUE(textos.contains(QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!")))
        << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(p.existeVendaPendente);

    // The same customer...
    ASSERT_TRUE(p.dest);
    EXPECT_EQ(p.dest->_CODIGO, QStringLiteral("2"));
    EXPECT_EQ(p.dest->_CPF, CPF_MARIA);
    // The name as it was before the crash, not prefixed by the code again.
    EXPECT_EQ(p.dest->_xNome, QStringLiteral("2-MARIA DA SILVA"));
    EXPECT_EQ(p.dest->_codigoVendedor, vendedor);
    EXPECT_TRUE(p.isNFC);
    // ... the same lines, quantities and prices (the lowered one included) ...
    EXPECT_EQ(itensDaVenda(p), (QStringList{QStringLiteral("1|3|1|24,9"), QStringLiteral("2|13|0,735|49,9"),
                                            QStringLiteral("3|2|1|2")}));
    EXPECT_EQ(gradeDaVenda(p), (QStringList{QStringLiteral("001|3|ARROZ TIPO 1 5KG|UN|1,000|24,90|24,90|"),
                                            QStringLiteral("002|13|QUEIJO MUSSARELA KG|KG|0,735|49,90|36,68|"),
                                            QStringLiteral("003|2|AGUA MINERAL 500ML|UN|1,000|2,00|2,00|"),
                                            QStringLiteral("|||||||")}));
    // ... and the same totals: 24,90 + 36,68 (0,735 x 49,90) + 2,00.
    ASSERT_TRUE(p.totaisNF);
    EXPECT_EQ(p.totaisNF->_vTotalProdutos, Currency::deBruto(635800));
    EXPECT_EQ(p.edtSubTotalC->text(), QStringLiteral("R$ 63,58"));
    // The replay did not write the mirror again.
    EXPECT_EQ(arquivo(ITENS), espelhoItens);
    EXPECT_EQ(arquivo(DESTINATARIO), espelhoDestinatario);

    // The sale goes on: the next item is mirrored too, so a second crash
    // loses nothing either.
    p.activateWindow();
    QApplication::setActiveWindow(&p);
    p.edtCodigoC->setFocus();
    QTest::keyClicks(p.edtCodigoC, QStringLiteral("5"));
    QTest::keyClick(p.edtCodigoC, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(itensDaVenda(p).size(), 4);
    EXPECT_EQ(arquivo(ITENS), espelhoItens + CenarioTela::linhasWindows({QStringLiteral("4|5|1|4,99")}));
}

INSTANCIAR_EM_CADA_BANCO(RecuperacaoQueda);

// The child's part: run only by the case above, in its own process.
TEST(RecuperacaoQuedaFilho, VendeTresItensEEsperaSerMorto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty()) GTEST_SKIP() << "só roda como processo filho da recuperação";

    TDModulo modulo;
    modulo.Conexao.definirStringConexao(banco);
    modulo.Conexao.abrir();
    TDModulo* moduloAnterior = DModulo;
    DModulo = &modulo;
    {
        CenarioTela c(pasta);
        c.permitir({permissao::ALTERAR_PRECO_ITEM});
        {
            Vigia v = c.identificarPorCpf(CPF_MARIA);
            c.ler(QStringLiteral("7899999000039"));   // ARROZ TIPO 1 5KG, 24,90
            ASSERT_TRUE(v.rodou());
        }
        c.ler(QStringLiteral("2000013007353"));   // scale label: QUEIJO MUSSARELA KG, 0,735 kg
        c.ler(QStringLiteral("2"));               // AGUA MINERAL 500ML, 2,50 ...
        c.respostas << QStringLiteral("3") << QStringLiteral("2");
        c.tecla(Qt::Key_F10, Qt::ControlModifier);   // ... lowered to 2,00
        ASSERT_TRUE(c->dest);
        ASSERT_EQ(itensDaVenda(*c.tela).size(), 3) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        std::printf("%s%s\n", SINAL_PRONTO.constData(), qPrintable(c->dest->_codigoVendedor));
        std::fflush(stdout);
        // The sale stays on screen until the parent kills the process.
        QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired()) QTest::qWait(50);
        ADD_FAILURE() << "o processo pai não encerrou o filho";
    }
    DModulo = moduloAnterior;
}
