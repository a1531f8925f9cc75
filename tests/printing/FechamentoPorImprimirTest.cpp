// The summary of a partial closing still owed: the closing's COMMIT made,
// the program stopped (killed, a power cut) or the printer failing before
// the summary came out. The next login of the till prints that shift's
// summary from its rows, as the closing would have printed it, and says so;
// a closing that was not stored leaves nothing to print.

#include <gtest/gtest.h>

#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Query.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FilhoParaMatar.h"
#include "tests/fixtures/GatilhoDeFalha.h"
#include "tests/printing/ComprovanteTeste.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FechamentoPorImprimirTest {

namespace fechamento_por_imprimir {

const char* const AMBIENTE_BANCO = "KELV_TESTE_RESUMO_POR_IMPRIMIR_BANCO";
const char* const AMBIENTE_PASTA = "KELV_TESTE_RESUMO_POR_IMPRIMIR_PASTA";
const QByteArray SINAL("KELV_RESUMO_PAROU_EM ");
const QString FALHA_AO_FECHAR = QStringLiteral("Ocorreu um problma ao fechar parcialmente o caixa!");
const QString IMPRESSO_AGORA = QStringLiteral(
    "O resumo do fechamento parcial do caixa 01 (turno 1 de 09/03/2024) não tinha sido impresso: ele foi impresso "
    "agora.");

// Shift 1 of till 01, operator 7 (JOANA), 09/03/2024: opening 100,00, a
// cash sale of 12,35 and a card sale of 7,65; a row of till 02 left out.
void plantarTurno(db::Conexao& c) {
    struct Linha {
        const char* caixa;
        const char* extenso;
        const char* valor;
        int cdCaixa;
    };
    const Linha linhas[] = {{"Abertura", "Dinheiro", "100.00", 1},
                            {"Venda de Produtos", "Dinheiro", "12.35", 1},
                            {"Venda de Produtos", "Cartão", "7.65", 1},
                            {"Venda de Produtos", "Dinheiro", "500.00", 2}};
    db::Query q(c);
    for (const Linha& l : linhas) {
        q.setSQL(QStringLiteral(
            "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, dsExtenso, "
            "dsCaixa, dsFlag, cdTurno, cd_Caixa) values ('1', 7, 7, 'F', :data, :valor, 'C', :extenso, :caixa, 'F', "
            "1, :cdcaixa)"));
        q.param(QStringLiteral("data"), QDateTime(QDate(2024, 3, 9), QTime()));
        q.param(QStringLiteral("valor"), *Currency::deTexto(QString::fromLatin1(l.valor)));
        q.param(QStringLiteral("extenso"), QString::fromUtf8(l.extenso));
        q.param(QStringLiteral("caixa"), QString::fromUtf8(l.caixa));
        q.param(QStringLiteral("cdcaixa"), l.cdCaixa);
        q.execSQL();
    }
    q.setSQL(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "values (1, :data, 7, 1, 'A')"));
    q.param(QStringLiteral("data"), QDateTime(QDate(2024, 3, 9), QTime()));
    q.execSQL();
}

TTurnoFechamento turnoDoCaixa1() {
    TTurnoFechamento t;
    t.dataServidor = QStringLiteral("09/03/2024");
    t.turno = 1;
    t.caixa = 1;
    t.operador = 7;
    return t;
}

// The Epson library of the child: the summary's print never comes back (the
// program is killed there, after the closing's COMMIT).
class EpsonQueParaNoResumo : public EpsonFalsa {
public:
    using EpsonFalsa::EpsonFalsa;
    int ImprimeTextoTag(const QByteArray&) override { esperarSerMorto(SINAL, QStringLiteral("impressao")); }
};

class FechamentoPorImprimir : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        plantarTurno(conexao());
        principal.numeroDoCaixaECF = QStringLiteral("01");
        principal.modeloImpressora = QStringLiteral("EPSON");
        passos.encerrar = [this] { ++encerramentos; };
        passos.pastaDaMarca = pastaDaMarca.path();
    }
    // The login of another operator on the next day, as the login leaves the
    // printing's values.
    void loginSeguinte() {
        turno.codigoOperador = QStringLiteral("9");
        turno.dataServidor = QStringLiteral("10/03/2024");
        principal.vTurno = QStringLiteral("1");
    }
    QString statusDoTurno() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsStatus from AbreCupom where cdPessoa = 7 and cd_Caixa = 1"));
        q.open();
        return q.eof() ? QString() : q.campo(0).asString();
    }
    // What the closing of the shift would have printed on the Epson.
    QString resumoDoTurno() {
        const QString operador = turno.codigoOperador, data = turno.dataServidor, vTurno = principal.vTurno;
        turno.codigoOperador = QStringLiteral("7");
        turno.dataServidor = QStringLiteral("09/03/2024");
        principal.vTurno = QStringLiteral("1");
        const QString texto = TComprovanteFechamentoParcial(imp).textoEpson(lerSomasFechamento(conexao(), turnoDoCaixa1()));
        turno.codigoOperador = operador;
        turno.dataServidor = data;
        principal.vTurno = vTurno;
        return QStringLiteral("ImprimeTextoTag(") + texto + QLatin1Char(')');
    }
    QString marca() const { return arquivoFechamentoPorImprimir(pastaDaMarca.path()); }
    void plantarMarca(const QByteArray& conteudo) {
        QFile f(marca());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QStringList textos(const ui::RoteiroAtivo& roteiro) const {
        QStringList t;
        for (const ui::Mensagem& m : roteiro.mostradas()) t << m.texto;
        return t;
    }
    void entrar() { imprimirFechamentoPendente(conexao(), imp, 1, pastaDaMarca.path()); }

    QTemporaryDir pastaDaMarca;
    TPassosFechamento passos;
    int encerramentos = 0;
};

} // namespace fechamento_por_imprimir

using namespace fechamento_por_imprimir;

// The child of the test below (this program run again): closes shift 1 of
// till 01 on the database of its environment, on an Epson whose print of the
// summary is where it is killed. Without that environment it is skipped.
TEST(FechamentoPorImprimirFilho, FechaEParaAntesDoResumo) {
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (banco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::Conexao c(QStringLiteral("FilhoDoResumo"));
    c.definirStringConexao(banco);
    c.abrir();
    ComprovanteBase base;
    base.principal.numeroDoCaixaECF = QStringLiteral("01");
    base.principal.vTurno = QStringLiteral("1");
    base.principal.modeloImpressora = QStringLiteral("EPSON");
    RegistroVendor registro;
    EpsonQueParaNoResumo epson(registro);
    ui::RoteiroAtivo roteiro;
    TPassosFechamento passos;
    passos.pastaDaMarca = qEnvironmentVariable(AMBIENTE_PASTA);
    passos.encerrar = [] {};
    executarFechamentoParcial(c, base.imp, turnoDoCaixa1(), passos);
    ADD_FAILURE() << "o fechamento terminou sem imprimir o resumo";
}

// Killed between the closing's COMMIT and the summary: the shift is closed
// and nothing came out. The next login of the till (another operator, the
// next day) prints that shift's summary as the closing would have printed it
// (operator 0007-JOANA, shift 01, 09/03/2024, 112,35 in cash and 7,65 on
// card) and says so; the login's own values stay its own. A login after that
// prints nothing and says nothing.
TEST_P(FechamentoPorImprimir, MortoEntreOCommitEOResumoImpressoNoLoginSeguinte) {
    FilhoParaMatar filho;
    ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("FechamentoPorImprimirFilho.FechaEParaAntesDoResumo"),
                                               {{AMBIENTE_BANCO, banco().stringConexao()},
                                                {AMBIENTE_PASTA, pastaDaMarca.path()}},
                                               SINAL, QStringLiteral("impressao")));
    EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));

    loginSeguinte();
    const QString esperado = resumoDoTurno();
    EXPECT_TRUE(esperado.contains(QStringLiteral("OPERADOR: 0007-JOANA  TURNO: 01"))) << S(esperado);
    EXPECT_TRUE(esperado.contains(QStringLiteral("Caixa: 01 Data: 09/03/2024"))) << S(esperado);
    EXPECT_TRUE(esperado.contains(TComprovanteFechamentoParcial::linhaValor(QStringLiteral("Dinheiro:"),
                                                                            *Currency::deTexto(QStringLiteral("112.35")))))
        << S(esperado);
    {
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        entrar();
        EXPECT_EQ(vendor.de(QStringLiteral("ImprimeTextoTag")), QStringList(esperado));
        EXPECT_EQ(textos(roteiro), QStringList(IMPRESSO_AGORA));
        EXPECT_FALSE(QFile::exists(marca()));
    }
    EXPECT_EQ(turno.codigoOperador, QStringLiteral("9"));
    EXPECT_EQ(turno.dataServidor, QStringLiteral("10/03/2024"));
    EXPECT_EQ(principal.vTurno, QStringLiteral("1"));
    {
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        entrar();
        EXPECT_TRUE(vendor.de(QStringLiteral("ImprimeTextoTag")).isEmpty());
        EXPECT_TRUE(roteiro.mostradas().empty());
    }
}

// A printer off at the closing, then off again at the login: the closing
// stays stored and says the summary comes at the next login; that login says
// it is still owed and keeps it; the login with the printer back prints it
// once.
TEST_P(FechamentoPorImprimir, ImpressoraDesligadaNoFechamentoENoLoginGuardaOResumo) {
    quint16 portaLivre = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        portaLivre = s.serverPort();
    }
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    turno.portaDaImpressora = QStringLiteral("TCP:127.0.0.1:%1").arg(portaLivre);
    principal.vTurno = QStringLiteral("1");
    {
        ui::RoteiroAtivo roteiro;
        executarFechamentoParcial(conexao(), imp, turnoDoCaixa1(), passos);
        EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
            QStringLiteral("O caixa foi fechado parcialmente, mas o resumo não foi impresso. Motivo: ")));
        EXPECT_TRUE(roteiro.mostradas()[0].texto.endsWith(
            QStringLiteral("O resumo será impresso no próximo acesso deste caixa.")))
            << S(roteiro.mostradas()[0].texto);
        EXPECT_TRUE(QFile::exists(marca()));
    }
    loginSeguinte();
    {
        ui::RoteiroAtivo roteiro;
        entrar();
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        const QString texto = roteiro.mostradas()[0].texto;
        EXPECT_TRUE(texto.startsWith(QStringLiteral(
            "O resumo do fechamento parcial do caixa 01 (turno 1 de 09/03/2024) ainda não foi impresso. Motivo: ")))
            << S(texto);
        EXPECT_TRUE(texto.endsWith(QStringLiteral("Ele será impresso no próximo acesso deste caixa."))) << S(texto);
        EXPECT_TRUE(QFile::exists(marca()));
        EXPECT_FALSE(impressora.Ativo());
    }
    principal.modeloImpressora = QStringLiteral("EPSON");
    {
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        entrar();
        EXPECT_EQ(vendor.de(QStringLiteral("ImprimeTextoTag")), QStringList(resumoDoTurno()));
        EXPECT_EQ(textos(roteiro), QStringList(IMPRESSO_AGORA));
        EXPECT_FALSE(QFile::exists(marca()));
    }
}

// The Bematech library that fails the summary's title and prints its other
// texts: the summary that comes out is not whole.
class BematechQueFalhaNoTitulo : public BematechComprovante {
public:
    using BematechComprovante::BematechComprovante;
    int FormataTX(const QByteArray& t, int a, int b, int c, int d, int e) override {
        const int r = BematechComprovante::FormataTX(t, a, b, c, d, e);
        return t.contains("FECHAMENTO PARCIAL DE CAIXA") ? 0 : r;
    }
};

// A vendor library that answers that it did not print the summary (printer
// off, out of paper): the closing stays stored, the operator is told the
// summary was not printed and comes at the next login, and the mark stays;
// a login whose printer fails again keeps it; the next one prints it once.
// Before, the library's failure box was all: the mark was removed and the
// summary never came (the component's models already kept it).
TEST_P(FechamentoPorImprimir, BibliotecaQueNaoImprimeGuardaOResumo) {
    const struct {
        const char* modelo;
        const char* funcao;
        bool soOTitulo;   // only the title's text fails (Bematech sends four)
    } casos[] = {
        {"EPSON", "ImprimeTextoTag", false},
        {"DARUMA", "iImprimirTexto_DUAL_DarumaFramework", false},
        {"BEMATECH", "FormataTX", false},
        {"BEMATECH", "FormataTX", true},
    };
    const QString naoImpresso = QStringLiteral("O caixa foi fechado parcialmente, mas o resumo não foi impresso. Motivo: ");
    const QString ficaParaOProximo = QStringLiteral("O resumo será impresso no próximo acesso deste caixa.");
    const QString aindaNao = QStringLiteral(
        "O resumo do fechamento parcial do caixa 01 (turno 1 de 09/03/2024) ainda não foi impresso. Motivo: ");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + (c.soOTitulo ? " (só o título)" : ""));
        conexao().executar(QStringLiteral("update AbreCupom set dsStatus = 'A' where cd_Caixa = 1"));
        QFile::remove(marca());
        principal.modeloImpressora = QString::fromLatin1(c.modelo);
        turno.codigoOperador = QStringLiteral("7");
        turno.dataServidor = QStringLiteral("09/03/2024");
        principal.vTurno = QStringLiteral("1");
        const auto falhando = [&](const std::function<void(ui::RoteiroAtivo&)>& passo) {
            VendorComprovante vendor;
            std::unique_ptr<BematechQueFalhaNoTitulo> bematech;
            if (c.soOTitulo) bematech = std::make_unique<BematechQueFalhaNoTitulo>(vendor.registro);
            else vendor.registro.respostas[QString::fromLatin1(c.funcao)] = 0;
            ui::RoteiroAtivo roteiro;
            passo(roteiro);
            EXPECT_FALSE(vendor.de(QString::fromLatin1(c.funcao)).isEmpty());
        };
        falhando([&](ui::RoteiroAtivo& roteiro) {
            executarFechamentoParcial(conexao(), imp, turnoDoCaixa1(), passos);
            EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
            ASSERT_FALSE(roteiro.mostradas().empty());
            const QString ultima = roteiro.mostradas().back().texto;
            EXPECT_TRUE(ultima.startsWith(naoImpresso) && ultima.endsWith(ficaParaOProximo)) << S(ultima);
            EXPECT_TRUE(QFile::exists(marca()));
        });
        loginSeguinte();
        falhando([&](ui::RoteiroAtivo& roteiro) {
            entrar();
            ASSERT_FALSE(roteiro.mostradas().empty());
            EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(aindaNao)) << S(roteiro.mostradas().back().texto);
            EXPECT_TRUE(QFile::exists(marca()));
        });
        {
            VendorComprovante vendor;
            ui::RoteiroAtivo roteiro;
            entrar();
            EXPECT_FALSE(vendor.de(QString::fromLatin1(c.funcao)).isEmpty());
            EXPECT_EQ(textos(roteiro), QStringList(IMPRESSO_AGORA));
            EXPECT_FALSE(QFile::exists(marca()));
        }
    }
}

// The closing's COMMIT stored with its answer lost and the server out of
// reach for the look-up (PostgreSQL through the proxy: SQLite cannot lose
// one): the operator is told it is not known, nothing is printed, and the
// mark stays; the next login finds the shift closed and prints its summary.
TEST_P(FechamentoPorImprimir, CommitEmDuvidaResumoImpressoNoLoginSeguinte) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    auto proxy = proxyNaFrente(banco().stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    auto caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
    caixa->abrir();
    proxy->cortarNo("COMMIT", ProxyPostgres::Corte::DepoisDeChegar);
    proxy->recusarConexoes(true);
    principal.vTurno = QStringLiteral("1");
    {
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        executarFechamentoParcial(*caixa, imp, turnoDoCaixa1(), passos);
        EXPECT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        proxy->recusarConexoes(false);
        EXPECT_EQ(textos(roteiro), QStringList(mensagemFechamentoEmDuvida(turnoDoCaixa1())));
        EXPECT_TRUE(vendor.de(QStringLiteral("ImprimeTextoTag")).isEmpty());
    }
    EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
    EXPECT_TRUE(QFile::exists(marca()));
    loginSeguinte();
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    entrar();
    EXPECT_EQ(vendor.de(QStringLiteral("ImprimeTextoTag")), QStringList(resumoDoTurno()));
    EXPECT_EQ(textos(roteiro), QStringList(IMPRESSO_AGORA));
    EXPECT_FALSE(QFile::exists(marca()));
}

// A closing whose update failed (a trigger refuses it) closed nothing and
// owes nothing: told as before, no mark left, the next login prints nothing.
TEST_P(FechamentoPorImprimir, FechamentoQueNaoGravouNaoDeixaResumo) {
    criarGatilhoDeFalha(conexao(), QStringLiteral("recusa_fechamento"), QStringLiteral("AbreCupom"),
                        QStringLiteral("1 = 1"), QStringLiteral("fechamento recusado"));
    VendorComprovante vendor;
    {
        ui::RoteiroAtivo roteiro;
        executarFechamentoParcial(conexao(), imp, turnoDoCaixa1(), passos);
        EXPECT_EQ(textos(roteiro), QStringList(FALHA_AO_FECHAR));
    }
    removerGatilhoDeFalha(conexao(), QStringLiteral("recusa_fechamento"), QStringLiteral("AbreCupom"));
    EXPECT_EQ(statusDoTurno(), QStringLiteral("A"));
    EXPECT_FALSE(QFile::exists(marca()));
    EXPECT_EQ(encerramentos, 1);
    ui::RoteiroAtivo roteiro;
    entrar();
    EXPECT_TRUE(vendor.de(QStringLiteral("ImprimeTextoTag")).isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// Marks the login finds: one whose shift is still open (the program stopped
// before the COMMIT) goes without printing or a word; one of another till
// is left alone; one that names no shift is told and goes; one of the shift
// closed with trailing blanks in a lower-case mark (another program) prints.
TEST_P(FechamentoPorImprimir, MarcasQueOLoginAcha) {
    const struct {
        const char* nome;
        QByteArray conteudo;
        const char* status;   // the shift's row before the login
        bool impresso;
        bool fica;            // the mark is still there
        QString mensagem;     // empty: none
    } casos[] = {
        {"turno aberto", R"({"caixa":1,"data":"09/03/2024","turno":1,"operador":7})", "A", false, false, {}},
        {"outro caixa", R"({"caixa":2,"data":"09/03/2024","turno":1,"operador":7})", "F", false, true, {}},
        {"sem turno", R"({"caixa":1,"data":"09/03/2024","operador":7})", "F", false, false,
         QStringLiteral("O arquivo FechamentoParcialPorImprimir.txt não indica o turno do fechamento parcial cujo "
                        "resumo não foi impresso; ele foi apagado. Confira o último fechamento parcial deste caixa.")},
        {"cortado", R"({"caixa":1,"data":"09/03/2)", "F", false, false,
         QStringLiteral("O arquivo FechamentoParcialPorImprimir.txt não indica o turno do fechamento parcial cujo "
                        "resumo não foi impresso; ele foi apagado. Confira o último fechamento parcial deste caixa.")},
        {"fechado por outro programa", R"({"caixa":1,"data":"09/03/2024","turno":1,"operador":7})", "f ", true, false,
         IMPRESSO_AGORA},
    };
    loginSeguinte();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update AbreCupom set dsStatus = :S where cdPessoa = 7"));
        q.param(QStringLiteral("S"), QString::fromLatin1(caso.status));
        q.execSQL();
        QFile::remove(marca());
        ASSERT_NO_FATAL_FAILURE(plantarMarca(caso.conteudo));
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        entrar();
        EXPECT_EQ(vendor.de(QStringLiteral("ImprimeTextoTag")).size(), caso.impresso ? 1 : 0);
        EXPECT_EQ(QFile::exists(marca()), caso.fica);
        EXPECT_EQ(textos(roteiro), caso.mensagem.isEmpty() ? QStringList() : QStringList(caso.mensagem));
    }
}

// A printer model that prints no summary ("SPOOLER" not turned into
// ELGINI9, none, another maker's): the closing owes none and leaves no mark;
// a mark the login finds on such a model goes without a word, never told as
// printed.
TEST_P(FechamentoPorImprimir, ModeloSemResumoNaoDeveNemDizQueImprimiu) {
    for (const char* modelo : {"SPOOLER", "", "ELGINVOX"}) {
        SCOPED_TRACE(modelo);
        conexao().executar(QStringLiteral("update AbreCupom set dsStatus = 'A' where cdPessoa = 7"));
        principal.modeloImpressora = QString::fromLatin1(modelo);
        principal.vTurno = QStringLiteral("1");
        {
            ui::RoteiroAtivo roteiro;
            executarFechamentoParcial(conexao(), imp, turnoDoCaixa1(), passos);
            EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
            EXPECT_TRUE(roteiro.mostradas().empty());
            EXPECT_FALSE(QFile::exists(marca()));
        }
        ASSERT_NO_FATAL_FAILURE(plantarMarca(R"({"caixa":1,"data":"09/03/2024","turno":1,"operador":7})"));
        ui::RoteiroAtivo roteiro;
        entrar();
        EXPECT_TRUE(roteiro.mostradas().empty()) << S(textos(roteiro).join(QStringLiteral(" / ")));
        EXPECT_FALSE(QFile::exists(marca()));
    }
}

// A mark that cannot be written (its folder gone): nothing is closed, the
// operator reads why, and the program goes on.
TEST_P(FechamentoPorImprimir, MarcaQueNaoSeGravaNaoFechaOTurno) {
    passos.pastaDaMarca = QDir(pastaDaMarca.path()).filePath(QStringLiteral("nao-existe"));
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    executarFechamentoParcial(conexao(), imp, turnoDoCaixa1(), passos);
    EXPECT_EQ(statusDoTurno(), QStringLiteral("A"));
    EXPECT_TRUE(vendor.de(QStringLiteral("ImprimeTextoTag")).isEmpty());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(QStringLiteral(
        "O caixa não foi fechado parcialmente: o resumo do fechamento não pôde ser guardado antes da gravação (")))
        << S(roteiro.mostradas()[0].texto);
    EXPECT_EQ(encerramentos, 0);
}

INSTANCIAR_EM_CADA_BANCO(FechamentoPorImprimir);

} // namespace arquivo_FechamentoPorImprimirTest
