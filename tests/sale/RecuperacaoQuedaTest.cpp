// An unfinished sale survives the program being killed: a child process
// (this test binary run again, selecting the child case by its environment)
// identifies the customer and rings up three items on the real sale screen,
// one of them re-priced, and is killed with SIGKILL. The parent then starts
// the program in the same folder as it starts for real (the start-up
// sequence, the login form, the shift start) and finds the sale back: the
// same customer, lines, quantities, prices and totals; and the sale goes on
// being mirrored.
//
// A stored sale never comes back: a child stores a sale paid on store credit
// and is killed at each moment of the closing road (the payment screen open,
// the commit, the order receipt, the duplicata question, the duplicata
// report before the reset); the next start restores exactly the sales that
// were not stored, and the database holds each stored sale once.

#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "startup/FrmPedeSenha.h"
#include "core/Funcoes.h"
#include "core/InstanciaPrograma.h"
#include "core/Senha.h"
#include "core/FuncoesConsulta.h"
#include "startup/Splash.h"
#include "payment/CaixaOperacoes.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "platform/db/Query.h"
#include "platform/ini/ArquivoIni.h"
#include "sale/dialogs/FrmConsultaPremios.h"
#include "sale/dialogs/FrmQuantidade.h"
#include "sale/dialogs/FrmSelecionarLote.h"
#include "sale/dialogs/FrmVendaComanda.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "core/LogEventos.h"
#include "tests/fixtures/EmuladorBalanca.h"
#include "tests/fixtures/FilhoParaMatar.h"
#include "tests/fixtures/ProgramaNaPasta.h"
#include "tests/payment/TefTeste.h"
#include "tests/sale/CenarioTela.h"
#include "tests/sale/CrediarioEmDuasParcelas.h"
#include "core/Permissoes.h"
#include "customers/FrmReceberParcial.h"
#include <QCheckBox>
#include "platform/fs/Pastas.h"
#include "devices/ImpressaoComprovantes.h"
#include "fiscal/TotaisNF.h"
#include "fiscal/item/ImpostosItem.h"
#include "printing/ComprovanteVenda.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <cstdio>
#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RecuperacaoQuedaTest {

namespace {

// The child's folder and database; the child case runs only when they are set.
const char* const AMBIENTE_PASTA = "KELV_TESTE_QUEDA_PASTA";
const char* const AMBIENTE_BANCO = "KELV_TESTE_QUEDA_BANCO";
// The line the child writes once its sale is on screen, followed by the seller.
const QByteArray SINAL_PRONTO("KELV_QUEDA_VENDA_NA_TELA ");
// The moment the storing child stops at (its case runs only when it is set),
// and the line it writes once there, followed by the moment.
const char* const AMBIENTE_PONTO = "KELV_TESTE_QUEDA_PONTO";
const QByteArray SINAL_PONTO("KELV_QUEDA_PAROU_EM ");

const QString ITENS = QStringLiteral("EspelhoKE.txt");
const QString DESTINATARIO = QStringLiteral("EspelhoKEDest.txt");
const QString CPF_MARIA = QStringLiteral("52998224725");

// Code, quantity and effective price of the live lines, in list order.
QStringList itensDaVenda(const TPrincipal& p) {
    QStringList r;
    if (p.listaDeItensNF)
        for (const TItemNF* i : *p.listaDeItensNF)
            r << QString::number(i->_numeroItem) + QLatin1Char('|') + i->_codigo + QLatin1Char('|') +
                     floatParaTexto(i->_quantidade) + QLatin1Char('|') + floatParaTexto(i->_PrecoReal.paraDouble());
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

class RecuperacaoQueda : public TesteDoProgramaNaPasta {
protected:
    // Runs the child case in the folder and waits until its sale is on
    // screen; answers the seller it chose.
    QString venderNoFilho() {
        iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.VendeTresItensEEsperaSerMorto"), QString());
        return filho.esperarSinal(SINAL_PRONTO);
    }

    void iniciarFilho(const QString& caso, const QString& ponto) {
        QList<std::pair<const char*, QString>> mais;
        if (!ponto.isEmpty()) mais.append({AMBIENTE_PONTO, ponto});
        TesteDoProgramaNaPasta::iniciarFilho(caso, AMBIENTE_PASTA, AMBIENTE_BANCO, mais);
    }

    QByteArray arquivo(const QString& nome) const {
        QFile f(pasta + QLatin1Char('/') + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_P(RecuperacaoQueda, VendaInacabadaVoltaNoInicioDoTurno) {
    const QString vendedor = venderNoFilho();
    ASSERT_FALSE(vendedor.isEmpty());
    // Killed in the middle of the sale: nothing runs on the way out.
    ASSERT_NO_FATAL_FAILURE(filho.matar());

    // The lowered line carries its original price (Ctrl+F10 sets it).
    const QByteArray espelhoItens = CenarioTela::linhasWindows(
        {QStringLiteral("1|3|1|24,9"), QStringLiteral("2|13|0,735|49,9"), QStringLiteral("3|2|1|2|ORIGINAL|2")});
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

// A card approval the last run left unconfirmed in the TEF Dial response
// folder (it was killed between reading the reply and its CNF): the
// program started as it starts for real undoes it at the TEF client (the
// simulator process) at the shift's start, and the operator reads it once.
// Before, the start sent nothing and said nothing.
TEST_P(RecuperacaoQueda, AprovacaoTefDeixadaDesfeitaEDitaNoInicioDoTurno) {
    teste_tef::RaizTef tef;
    teste_tef::escrever(tef.resp(QStringLiteral("NaoLida.1")),
                        teste_tef::crlf({QStringLiteral("000-000 = CRT"), QStringLiteral("001-000 = 5"),
                                         QStringLiteral("003-000 = 2590"), QStringLiteral("009-000 = 0"),
                                         QStringLiteral("010-000 = REDECARD"), QStringLiteral("011-000 = 10"),
                                         QStringLiteral("012-000 = 445566"), QStringLiteral("027-000 = FIM1"),
                                         QStringLiteral("999-999 = 0")}));
    teste_tef::SimuladorTef sim(tef, QStringLiteral("[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    const QString dito = QStringLiteral(
        "A transação TEF 5 (R$ 25,90, NSU 445566), aprovada e não confirmada, foi desfeita no TEF: o cartão não foi "
        "cobrado.");
    const QStringList textos = textosMostrados();
    EXPECT_EQ(textos.count(dito), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    const QList<QByteArray> enviadas = sim.requisicoes();
    ASSERT_EQ(enviadas.size(), 1);
    EXPECT_TRUE(enviadas[0].startsWith("000-000 = NCN\r\n001-000 = 5\r\n")) << enviadas[0].toStdString();
    EXPECT_TRUE(tef.arquivos(tef.resp()).isEmpty()) << tef.arquivos(tef.resp()).join(' ').toStdString();
}

// A step of the shift start's resume that fails (here the settlement left
// in the till's folder, whose form cannot read the bank accounts) is told,
// and the steps after it still run: the unfinished sale comes back. Skipped,
// the sale's mirror would take the next sale's lines after its own.
TEST_P(RecuperacaoQueda, RetomadaQueFalhaNoInicioDoTurnoNaoPulaAVendaInacabada) {
    ASSERT_FALSE(venderNoFilho().isEmpty());
    ASSERT_NO_FATAL_FAILURE(filho.matar());
    const QByteArray espelhoItens = arquivo(ITENS);
    ASSERT_FALSE(espelhoItens.isEmpty());
    {
        QFile baixa(pasta + QLatin1Char('/') + TFrmReceberParcial::nomeArquivoEmDuvida());
        ASSERT_TRUE(baixa.open(QIODevice::WriteOnly));
        baixa.write("{}");
    }
    conexao().executar(QStringLiteral("alter table Conta rename column ativo to ativoX"));

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    TPrincipal& p = *programa->principal();
    const QStringList textos = textosMostrados();
    EXPECT_TRUE(textos.contains(QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!")))
        << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(p.existeVendaPendente);
    EXPECT_EQ(itensDaVenda(p).size(), 3);
    EXPECT_EQ(arquivo(ITENS), espelhoItens);
    const auto falha = std::find_if(textos.begin(), textos.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("Não foi possível completar esta etapa da abertura do sistema:\r- terminar "
                                           "a baixa que ficou pendente: "));
    });
    EXPECT_NE(falha, textos.end()) << textos.join(QStringLiteral(" / ")).toStdString();
    conexao().executar(QStringLiteral("alter table Conta rename column ativoX to ativo"));
}

// A restore that stops half way (the second line names a product that no
// longer exists): what came back stays on screen, the old files are set aside
// under a dated name and the mirror starts again from the screen; the program
// stopped again without a reset brings back exactly the sale it had on
// screen, not a line of the first files.
TEST_P(RecuperacaoQueda, SegundaQuedaDepoisDeUmaRecuperacaoParcialTrazSoASegundaVenda) {
    ASSERT_FALSE(venderNoFilho().isEmpty());
    ASSERT_NO_FATAL_FAILURE(filho.matar());
    const QByteArray danificado = CenarioTela::linhasWindows(
        {QStringLiteral("1|3|1|24,9"), QStringLiteral("2|9999|1|1"), QStringLiteral("3|2|1|2")});
    const QByteArray destinatario = arquivo(DESTINATARIO);
    {
        QFile f(pasta + QLatin1Char('/') + ITENS);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(danificado);
    }

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    TPrincipal* p = programa->principal();
    EXPECT_EQ(itensDaVenda(*p), QStringList{QStringLiteral("1|3|1|24,9")});
    const QStringList separados =
        QDir(pasta).entryList({QStringLiteral("EspelhoKE-*.txt"), QStringLiteral("EspelhoKEDest-*.txt")}, QDir::Files,
                              QDir::Name);
    ASSERT_EQ(separados.size(), 2) << separados.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(arquivo(separados[0]), danificado);
    EXPECT_EQ(arquivo(separados[1]), destinatario);
    const QString aviso = textosMostrados().join(QStringLiteral(" / "));
    EXPECT_TRUE(aviso.contains(QStringLiteral("A venda em aberto voltou só em parte.\rVoltaram do espelho dos itens: linha 1.\r"
                                              "Ficaram de fora:\rlinha 2: Produto não encontrado: 9999\r"
                                              "linha 3: não lida depois da parada\rO espelho anterior foi guardado como ") +
                                separados[0]))
        << aviso.toStdString();
    EXPECT_EQ(arquivo(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|3|1|24,9")}));
    EXPECT_EQ(arquivo(DESTINATARIO), destinatario);

    // The sale goes on with one more item, mirrored.
    p->activateWindow();
    QApplication::setActiveWindow(p);
    p->edtCodigoC->setFocus();
    QTest::keyClicks(p->edtCodigoC, QStringLiteral("5"));
    QTest::keyClick(p->edtCodigoC, Qt::Key_Return);
    QApplication::processEvents();
    const QStringList segundaVenda{QStringLiteral("1|3|1|24,9"), QStringLiteral("2|5|1|4,99")};
    ASSERT_EQ(itensDaVenda(*p), segundaVenda);
    EXPECT_EQ(arquivo(ITENS), CenarioTela::linhasWindows(segundaVenda));

    // Down again, without a reset; the next start brings back exactly that sale.
    encerrarPrograma();
    roteiro.roteiro().mostradas.clear();
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    p = programa->principal();
    EXPECT_EQ(itensDaVenda(*p), segundaVenda);
    ASSERT_TRUE(p->dest);
    EXPECT_EQ(p->dest->_CODIGO, QStringLiteral("2"));
    EXPECT_TRUE(textosMostrados().contains(
        QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!")));
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains(QStringLiteral("Ficaram de fora"))) << t.toStdString();
    EXPECT_EQ(QDir(pasta).entryList({QStringLiteral("EspelhoKE-*.txt"), QStringLiteral("EspelhoKEDest-*.txt")},
                                    QDir::Files, QDir::Name),
              separados);
}

// The program started as app/main.cpp starts it reads the scale of
// Quorvel.ini: the shift start tests it, and '+' on the sale screen shows the
// weight the scale on the pseudo-terminal gives, 0,735.
TEST_P(RecuperacaoQueda, ProgramaIniciadoLeABalancaConfigurada) {
    EmuladorBalanca emulador;
    emulador.responderAoEnq({QByteArray("\x02") + "00735" + QByteArray("\x03")});
    {
        QFile quorvel(pasta + QStringLiteral("/Quorvel.ini"));
        ASSERT_TRUE(quorvel.open(QIODevice::WriteOnly | QIODevice::Truncate));
        quorvel.write("[CAIXA]\r\nnumero=7\r\n[IMP_FISCAL]\r\nflag=n\r\n[MARCA_BALANCA]\r\ntipo=FILIZOLA\r\n"
                      "[Porta_Balanca]\r\nporta=" +
                      emulador.porta().toUtf8() + "\r\n[VELOCIDADE_PORTA_BALANCA]\r\nvelocidade=9600\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    EXPECT_FALSE(textosMostrados().contains(QStringLiteral("Erro ao abrir a porta da balança.")))
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    TPrincipal& p = *programa->principal();
    EXPECT_EQ(p.portaBalanca, emulador.porta());

    p.activateWindow();
    QApplication::setActiveWindow(&p);
    p.edtCodigoC->setFocus();
    QString pesoLido;
    {
        Vigia v = Vigia::quandoAbrir<TFrmQuantidade>([&pesoLido](TFrmQuantidade& d) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return d.EdtQuantidade->text() == u"0,735"; }, 10000))
                << d.EdtQuantidade->text().toStdString();
            pesoLido = d.EdtQuantidade->text();
            QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
        });
        QTest::keyClick(p.edtCodigoC, '+');
        QApplication::processEvents();
        ASSERT_TRUE(v.rodou());
    }
    EXPECT_EQ(pesoLido, QStringLiteral("0,735"));
    EXPECT_EQ(p.edtQtdC->text(), QStringLiteral("0,735"));
    EXPECT_GE(emulador.enqsRecebidos(), 1);
}

namespace {

// Counts of what stored sales leave behind.
struct Rastro {
    int lanctosF = 0, iteLcto = 0, parcelas = 0, caixas = 0;
    double estoque = 0;   // products 2, 3 and 5 together
    bool operator==(const Rastro&) const = default;
};

Rastro lerRastro(db::Conexao& c) {
    const auto numero = [&c](const QString& sql) {
        db::Query q(c);
        q.setSQL(sql);
        q.open();
        return q.campo(0).asFloat();
    };
    Rastro r;
    r.lanctosF = static_cast<int>(numero(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")));
    r.iteLcto = static_cast<int>(numero(QStringLiteral("select count(*) from IteLcto")));
    r.parcelas = static_cast<int>(numero(QStringLiteral("select count(*) from Parcela")));
    r.caixas = static_cast<int>(numero(QStringLiteral("select count(*) from Caixa")));
    r.estoque = numero(QStringLiteral("select sum(nrQtdReal) from Produto where cdProduto in (2, 3, 5)"));
    return r;
}

void PrintTo(const Rastro& r, std::ostream* saida) {
    *saida << "Lancto F " << r.lanctosF << ", IteLcto " << r.iteLcto << ", Parcela " << r.parcelas << ", Caixa "
           << r.caixas << ", estoque " << r.estoque;
}

} // namespace

TEST_P(RecuperacaoQueda, VendaGravadaNuncaVoltaQualquerQueSejaOMomentoDaQueda) {
    const bool postgres = GetParam() == db::Motor::PostgreSQL;
    const QString restaurar = QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!");
    const QString descarte = QStringLiteral("Espelho de venda já gravada descartado");
    enum class Servidor { Normal, ConcluiACommit, DesfazACommit };
    struct Caso {
        const char* ponto;
        Servidor servidor;
        bool gravada;
        bool marcaDescartada;   // the mirror was still there: the mark discards it
    };
    std::vector<Caso> casos = {
        {"pagamento", Servidor::Normal, false, false},
        {"recibo", Servidor::Normal, true, false},
        {"pergunta", Servidor::Normal, true, false},
        {"relatorio", Servidor::Normal, true, false},
    };
    // The commit held by the server (a deferred trigger waits for a lock of
    // the test): the program is killed at the commit, after the mark; the
    // server then finishes the commit or undoes it.
    if (postgres) {
        casos.push_back({"confirmacao", Servidor::ConcluiACommit, true, true});
        casos.push_back({"confirmacao", Servidor::DesfazACommit, false, false});
    }

    db::Conexao& c = banco().conexao();
    std::unique_ptr<db::Conexao> trava;
    if (postgres) {
        c.executar(QStringLiteral("CREATE FUNCTION parar_na_confirmacao() RETURNS trigger AS $$ BEGIN "
                                  "PERFORM pg_advisory_xact_lock(4242); RETURN NULL; END $$ LANGUAGE plpgsql"));
        c.executar(QStringLiteral("CREATE CONSTRAINT TRIGGER parar_na_confirmacao AFTER INSERT ON Lancto "
                                  "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION parar_na_confirmacao()"));
        trava = banco().novaConexao(QStringLiteral("TravaDaConfirmacao"));
    }

    Rastro antes = lerRastro(c);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.ponto) + (caso.servidor == Servidor::DesfazACommit ? " (desfeita)" : ""));
        const QString ponto = QString::fromLatin1(caso.ponto);
        const bool naConfirmacao = caso.servidor != Servidor::Normal;
        if (naConfirmacao) {
            db::Query q(*trava);
            q.setSQL(QStringLiteral("select pg_advisory_lock(4242)"));
            q.open();
        }
        // The child's backend waiting for the test's lock at its commit:
        // that lock on this test's database only (the suite's other tests
        // share the server, and may wait on advisory locks of their own).
        const auto backendEsperando = [&c]() -> int {
            db::Query q(c);
            q.setSQL(QStringLiteral("select pid from pg_locks where locktype = 'advisory' and not granted "
                                    "and classid = 0 and objid = 4242 and objsubid = 1 and database = "
                                    "(select oid from pg_database where datname = current_database())"));
            q.open();
            return q.eof() ? 0 : q.campo(0).asInteger();
        };

        iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.GravaAVendaEParaNoPonto"), ponto);
        if (naConfirmacao) {
            const QString marca = pasta + QStringLiteral("/EspelhoKEGravado.txt");
            ASSERT_EQ(filho.esperarSinal("KELV_NUNCA", [&] { return QFile::exists(marca) && backendEsperando() > 0; }),
                      QStringLiteral("pronto"));
        } else {
            ASSERT_EQ(filho.esperarSinal(SINAL_PONTO, {}), ponto);
        }
        const int backend = naConfirmacao ? backendEsperando() : 0;
        ASSERT_NO_FATAL_FAILURE(filho.matar());
        if (naConfirmacao) {
            if (caso.servidor == Servidor::DesfazACommit) {
                db::Query fim(c);
                fim.setSQL(QStringLiteral("select pg_terminate_backend(:pid)"));
                fim.param(QStringLiteral("pid"), backend);
                fim.open();
            }
            {
                db::Query q(*trava);
                q.setSQL(QStringLiteral("select pg_advisory_unlock(4242)"));
                q.open();
            }
            // The killed till's session ends once its commit is finished or undone.
            QDeadlineTimer prazo(30000);
            bool foi = false;
            while (!prazo.hasExpired() && !foi) {
                db::Query q(c);
                q.setSQL(QStringLiteral("select count(*) from pg_stat_activity where pid = :pid"));
                q.param(QStringLiteral("pid"), backend);
                q.open();
                foi = q.campo(0).asInteger() == 0;
                if (!foi) QTest::qWait(50);
            }
            ASSERT_TRUE(foi) << "a sessão do caixa morto não terminou";
        }

        ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
        TPrincipal& p = *programa->principal();
        const QStringList textos = textosMostrados();
        const Rastro depois = lerRastro(c);
        Rastro esperado = antes;
        if (caso.gravada) {
            esperado.lanctosF += 1;
            esperado.iteLcto += 3;
            esperado.parcelas += 2;
            esperado.caixas += 1;
            esperado.estoque -= 3;
        }
        EXPECT_EQ(depois, esperado);
        if (caso.gravada) {
            EXPECT_FALSE(textos.contains(restaurar)) << textos.join(QStringLiteral(" / ")).toStdString();
            EXPECT_TRUE(p.listaDeItensEstaVazia());
            EXPECT_FALSE(p.existeVendaPendente);
        } else {
            EXPECT_TRUE(textos.contains(restaurar)) << textos.join(QStringLiteral(" / ")).toStdString();
            ASSERT_TRUE(p.listaDeItensNF);
            EXPECT_EQ(p.listaDeItensNF->Count(), 3);
        }
        for (const QString& nome : {ITENS, DESTINATARIO, QStringLiteral("EspelhoKEGravado.txt")})
            EXPECT_EQ(QFile::exists(pasta + QLatin1Char('/') + nome), !caso.gravada && nome != u"EspelhoKEGravado.txt")
                << nome.toStdString();
        db::Query log(c);
        log.setSQL(QStringLiteral("select count(*) from LogEventos where dsEvento = :evento"));
        log.param(QStringLiteral("evento"), descarte);
        log.open();
        EXPECT_EQ(log.campo(0).asInteger(), caso.marcaDescartada ? 1 : 0);
        log.close();
        if (caso.marcaDescartada) c.executar(QStringLiteral("delete from LogEventos"));

        // The next case starts from a clean folder.
        encerrarPrograma();
        roteiro.roteiro().mostradas.clear();
        for (const QString& nome : {ITENS, DESTINATARIO, QStringLiteral("EspelhoKEGravado.txt")})
            QFile::remove(pasta + QLatin1Char('/') + nome);
        antes = depois;
    }
}

// The payment screen killed open with what it keeps typed in: a surcharge
// (which raises the items' prices on screen) or a discount, and the amount
// due paid in cash. Nothing of it is outside the program (no row, no file
// but the mirror, which the payment screen does not write), so the start
// after the kill gives back the sale as it was before F2: the same customer
// and lines at their prices, no discount or surcharge, nothing stored, and
// the operator reads only that the open sale comes back. The payment screen
// opened again shows the amount due of the lines and no tender.
TEST_P(RecuperacaoQueda, TelaDePagamentoMortaComAjusteETenderVoltaComoAntesDoF2) {
    const QString restaurar = QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!");
    for (const char* ponto : {"acrescimo", "desconto"}) {
        SCOPED_TRACE(ponto);
        const Rastro antes = lerRastro(conexao());
        iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.GravaAVendaEParaNoPonto"), QString::fromLatin1(ponto));
        // Written right before the child stops there.
        const QString tela = filho.esperarSinal("KELV_QUEDA_TELA_PAGAMENTO ", {});
        ASSERT_NO_FATAL_FAILURE(filho.matar());
        // The screen had taken the adjustment: a surcharge below zero, a
        // discount above, the prices raised by the surcharge.
        const QStringList naTela = tela.split(QLatin1Char('|'));
        ASSERT_GE(naTela.size(), 3) << tela.toStdString();
        EXPECT_NE(naTela[0], QStringLiteral("0,00")) << tela.toStdString();
        std::printf("tela de pagamento do filho (desconto|total|itens): %s\n", qPrintable(tela));
        const QByteArray espelho = arquivo(ITENS);

        ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
        TPrincipal& p = *programa->principal();
        EXPECT_EQ(textosMostrados(),
                  (QStringList{QStringLiteral("Deseja digitar um valor para abertura de caixa?"), restaurar}));
        EXPECT_EQ(lerRastro(conexao()), antes);
        ASSERT_TRUE(p.dest);
        EXPECT_EQ(p.dest->_CPF, CPF_MARIA);
        // The lines at the prices they had before F2 (as the mirror holds
        // them, which the payment screen left as it was).
        QStringList linhasDoEspelho;
        for (const QByteArray& l : espelho.split('\n'))
            if (!l.trimmed().isEmpty()) linhasDoEspelho << QString::fromLatin1(l.trimmed());
        EXPECT_EQ(linhasDoEspelho.size(), 3);
        EXPECT_EQ(itensDaVenda(p), linhasDoEspelho);
        EXPECT_EQ(arquivo(ITENS), espelho);
        ASSERT_TRUE(p.totaisNF);
        EXPECT_TRUE(p.totaisNF->_vDesconto.eZero()) << p.totaisNF->_vDesconto.formatar(4).toStdString();
        EXPECT_EQ(p.totaisNF->_vTotalNF, p.totaisNF->_vTotalProdutos);
        bool limpa = false;
        {
            QTimer::singleShot(0, &p, [&] {
                QPointer<TfrmPagamento> f = frmPagamento;
                if (!f || !f->isVisible()) return;
                limpa = f->lblDesctoValor->text() == QStringLiteral("0,00") &&
                        f->lblTotal->text() == p.totaisNF->_vTotalProdutos.formatar(2) && pagamentoComposto &&
                        pagamentoComposto->montante().eZero();
                if (!limpa)
                    ADD_FAILURE() << "tela de pagamento reaberta: desconto " << f->lblDesctoValor->text().toStdString()
                                  << ", total " << f->lblTotal->text().toStdString();
                f->btnCancelar->click();
            });
            p.activateWindow();
            QApplication::setActiveWindow(&p);
            p.edtCodigoC->setFocus();
            QTest::keyClick(p.edtCodigoC, Qt::Key_F2);
            QApplication::processEvents();
        }
        EXPECT_TRUE(limpa);

        encerrarPrograma();
        roteiro.roteiro().mostradas.clear();
        for (const QString& nome : {ITENS, DESTINATARIO, QStringLiteral("EspelhoKEGravado.txt")})
            QFile::remove(pasta + QLatin1Char('/') + nome);
    }
}


// A discount the payment screen gave and left on the sale (Esc) when the
// till is killed: the start after the kill gives the sale back with it, the
// same subtotal, lines and discount, and the payment screen opened again
// shows the amount due with it.
TEST_P(RecuperacaoQueda, DescontoDeixadoPeloPagamentoVoltaComAVenda) {
    iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.GravaAVendaEParaNoPonto"), QStringLiteral("desconto deixado"));
    const QString naTela = filho.esperarSinal("KELV_QUEDA_DESCONTO_DEIXADO ", {});
    ASSERT_NO_FATAL_FAILURE(filho.matar());
    const QStringList antes = naTela.split(QLatin1Char('|'));
    ASSERT_EQ(antes.size(), 3) << naTela.toStdString();
    EXPECT_NE(antes[1], QStringLiteral("0,0000")) << naTela.toStdString();

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    TPrincipal& p = *programa->principal();
    ASSERT_TRUE(p.listaDeItensNF);
    ASSERT_TRUE(p.totaisNF);
    QStringList linhas;
    for (const TItemNF* i : *p.listaDeItensNF)
        linhas << i->_precoUnitario.formatar(4) + QLatin1Char('/') + i->_vDesconto.formatar(4);
    EXPECT_EQ((QStringList{p.edtSubTotalC->text(), p.totaisNF->_vDesconto.formatar(4), linhas.join(QLatin1Char(';'))}),
              antes);
    QString total;
    QTimer::singleShot(0, &p, [&] {
        QPointer<TfrmPagamento> f = frmPagamento;
        if (!f || !f->isVisible()) return;
        total = f->lblTotal->text();
        f->btnCancelar->click();
    });
    p.activateWindow();
    QApplication::setActiveWindow(&p);
    p.edtCodigoC->setFocus();
    QTest::keyClick(p.edtCodigoC, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(QStringLiteral("R$ ") + total, antes[0]);
}

INSTANCIAR_EM_CADA_BANCO(RecuperacaoQueda);

// The child's part: run only by the case above, in its own process.
TEST(RecuperacaoQuedaFilho, VendeTresItensEEsperaSerMorto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty() || !qEnvironmentVariableIsEmpty(AMBIENTE_PONTO))
        GTEST_SKIP() << "só roda como processo filho da recuperação";

    ModuloDaTelaNoLugar modulo(banco);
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
        // The sale stays on screen until the parent kills the process.
        esperarSerMorto(SINAL_PRONTO, c->dest->_codigoVendedor, EsperaDoFilho::AtendendoEventos);
    }
}

namespace {

// What the storing child stops in: the order receipt and the duplicata report.
class ParadaDoFilho : public IImpressaoPedidoVenda, public IRelatorioDuplicatas {
public:
    explicit ParadaDoFilho(std::function<void(const char*)> parar) : parar_(std::move(parar)) {}
    void imprimirPedido(TPrincipal&) override { parar_("recibo"); }
    void mostrar(int, const QString&, const QString&) override { parar_("relatorio"); }

private:
    std::function<void(const char*)> parar_;
};

} // namespace

// The storing child: three items for Maria, paid on store credit in two
// instalments, stored; it stops at the moment named by its environment and
// waits to be killed.
TEST(RecuperacaoQuedaFilho, GravaAVendaEParaNoPonto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    const QString ponto = qEnvironmentVariable(AMBIENTE_PONTO);
    if (pasta.isEmpty() || banco.isEmpty() || ponto.isEmpty())
        GTEST_SKIP() << "só roda como processo filho da recuperação";

    const auto parar = [&ponto](const char* aqui) {
        if (ponto == QLatin1String(aqui))
            esperarSerMorto(SINAL_PONTO, QString::fromLatin1(aqui), EsperaDoFilho::AtendendoEventos);
    };
    ParadaDoFilho parada(parar);
    IImpressaoPedidoVenda* impressaoAnterior = definirImpressaoPedidoVenda(&parada);
    IRelatorioDuplicatas* relatorioAnterior = definirRelatorioDuplicatas(&parada);
    TDialogosPagamento dialogos;
    dialogos.crediario = crediarioEmDuasParcelas;
    const TDialogosPagamento dialogosAnteriores = definirDialogosPagamento(dialogos);

    ModuloDaTelaNoLugar modulo(banco);
    {
        CenarioTela c(pasta, [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
            t.imprimirPromissoria = QStringLiteral("S");
        });
        c.responder = [&parar](const ui::Mensagem& m) {
            if (m.texto.startsWith(QStringLiteral("Deseja imprimir a(s) duplicata(s)"))) {
                parar("pergunta");
                return ui::Resposta::Sim;
            }
            return m.padrao;
        };
        {
            Vigia v = c.identificarPorCpf(CPF_MARIA);
            c.ler(QStringLiteral("2"));
            ASSERT_TRUE(v.rodou());
        }
        c.ler(QStringLiteral("3"));
        c.ler(QStringLiteral("5"));
        ASSERT_EQ(itensDaVenda(*c.tela).size(), 3) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        if (ponto == QLatin1String("desconto deixado")) {
            // A discount of 3,35 % given in the payment screen, left with
            // Esc: it stays on the sale, which the till holds when it stops.
            TDialogosPagamento comDesconto = dialogos;
            comDesconto.descontoPercentual = [](TfrmPagamento&, Currency base) {
                const Currency percentual = Currency::deBruto(33500);
                pagamentoComposto->valorDesconto = Currency::produtoArredondado(base, percentual, 100, 2);
                pagamentoComposto->percentualDigitado = percentual;
                return true;
            };
            definirDialogosPagamento(comDesconto);
            EXPECT_TRUE(c.f2([&](TfrmPagamento& p) { CenarioTela::teclaEm(&p, Qt::Key_F3); }));
            definirDialogosPagamento(dialogos);
            QStringList linhas;
            for (const TItemNF* i : *c.tela->listaDeItensNF)
                linhas << i->_precoUnitario.formatar(4) + QLatin1Char('/') + i->_vDesconto.formatar(4);
            std::printf("KELV_QUEDA_DESCONTO_DEIXADO %s|%s|%s\n", qPrintable(c.tela->edtSubTotalC->text()),
                        qPrintable(c.tela->totaisNF->_vDesconto.formatar(4)), qPrintable(linhas.join(QLatin1Char(';'))));
            std::fflush(stdout);
            parar("desconto deixado");
        }
        const bool abriu = c.f2([&](TfrmPagamento& p) {
            parar("pagamento");
            // What the payment screen keeps, typed and then killed: a
            // surcharge (the items re-priced) or a discount, the amount due
            // paid in cash.
            for (const char* ajuste : {"acrescimo", "desconto"}) {
                if (ponto != QLatin1String(ajuste)) continue;
                const Currency percentual = Currency::deDouble(ponto == QLatin1String("acrescimo") ? -10 : 5);
                TDialogosPagamento comDesconto = dialogos;
                comDesconto.descontoPercentual = [percentual](TfrmPagamento&, Currency base) {
                    pagamentoComposto->valorDesconto = Currency::produtoArredondado(base, percentual, 100, 2);
                    pagamentoComposto->percentualDigitado = percentual;
                    return true;
                };
                definirDialogosPagamento(comDesconto);
                CenarioTela::teclaEm(&p, Qt::Key_F3);
                CenarioTela::pagarEmDinheiro(p, QStringLiteral("100"));
                std::printf("KELV_QUEDA_TELA_PAGAMENTO %s|%s|%s\n", qPrintable(p.lblDesctoValor->text()),
                            qPrintable(p.lblTotal->text()), qPrintable(itensDaVenda(*c.tela).join(QLatin1Char(';'))));
                std::fflush(stdout);
                parar(ajuste);
            }
            CenarioTela::teclaEm(&p, Qt::Key_F7);
            CenarioTela::confirmarPagamento(p);
        });
        EXPECT_TRUE(abriu);
        ADD_FAILURE() << "o filho passou do ponto " << ponto.toStdString() << " sem parar: "
                      << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
    definirDialogosPagamento(dialogosAnteriores);
    definirRelatorioDuplicatas(relatorioAnterior);
    definirImpressaoPedidoVenda(impressaoAnterior);
}

// A sale built from a pre-sale survives the kill too: the next start frees
// the pre-sale this till held and loads it again, with the same customer and
// lines, and holds it again.
TEST_P(RecuperacaoQueda, VendaComPrevendaVoltaComEla) {
    iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.CarregaPrevendaEEsperaSerMorto"), QString());
    ASSERT_FALSE(filho.esperarSinal(SINAL_PRONTO, {}).isEmpty());
    const auto emUso = [this] {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsEmUso from Orcamento where nrOrcamento = 1001"));
        q.open();
        return q.campo(QStringLiteral("dsEmUso")).asString().trimmed();
    };
    EXPECT_EQ(emUso(), QStringLiteral("S"));
    ASSERT_NO_FATAL_FAILURE(filho.matar());
    EXPECT_TRUE(arquivo(DESTINATARIO).contains("001001"));

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    TPrincipal& p = *programa->principal();
    ASSERT_TRUE(p.dest);
    EXPECT_EQ(p.dest->_CODIGO, QStringLiteral("2"));
    ASSERT_TRUE(p.listaDePrevendas);
    ASSERT_EQ(p.listaDePrevendas->Count(), 1);
    EXPECT_EQ(p.listaDePrevendas->Items(0)->_numero, QStringLiteral("001001"));
    QStringList codigos;
    if (p.listaDeItensNF)
        for (const TItemNF* i : *p.listaDeItensNF) codigos << i->_codigo + QLatin1Char('|') + floatParaTexto(i->_quantidade);
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("2|2"), QStringLiteral("3|1")}))
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(emUso(), QStringLiteral("S"));
}

// The child's part of the case above: pre-sale 1001 of the demo data loaded
// with F5 for its customer, then it waits to be killed.
TEST(RecuperacaoQuedaFilho, CarregaPrevendaEEsperaSerMorto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty() || !qEnvironmentVariableIsEmpty(AMBIENTE_PONTO))
        GTEST_SKIP() << "só roda como processo filho da recuperação";

    ModuloDaTelaNoLugar modulo(banco);
    {
        CenarioTela c(pasta);
        {
            // The customer's identification opens filled: the seller and F2.
            Vigia v = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada& f) {
                f.cbbVendedor->setFocus();
                if (f.cbbVendedor->currentIndex() < 0) QTest::keyClick(f.cbbVendedor, Qt::Key_Down);
                QTest::keyClick(f.cbbVendedor, Qt::Key_F2);
            });
            // The till of the folder (its Quorvel.ini), as the login reads it.
            c->numeroDoCaixaECF = QStringLiteral("07");
            c.tecla(Qt::Key_F5);
            QTest::keyClicks(c->edtPrevendaC, QStringLiteral("1001"));
            QTest::keyClick(c->edtPrevendaC, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_TRUE(v.rodou());
        }
        ASSERT_TRUE(c->dest);
        ASSERT_EQ(itensDaVenda(*c.tela).size(), 2) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        esperarSerMorto(SINAL_PRONTO, c->dest->_codigoVendedor, EsperaDoFilho::AtendendoEventos);
    }
}

namespace {

// Comandas 11 and 12 of table 2 (demo data) as the database holds them:
// each comanda, its pre-sale and order progress, and the table.
QStringList estadoDasComandas(db::Conexao& c) {
    QStringList r;
    db::Query q(c);
    q.setSQL(QStringLiteral(
        "select C.nrComanda, C.finalizada, C.OrcamentoPrincipal, O.dsImpresso, A.dsStatus, A.dtFinalizacao, "
        "A.hrChegada, M.emUso from Comanda C inner join Orcamento O on O.nrOrcamento = C.nrOrcamento "
        "left join AndamentoPedido A on A.nrOrcamento = C.nrOrcamento left join Mesa M on M.cdMesa = O.cdMesa "
        "order by C.nrComanda"));
    q.open();
    for (; !q.eof(); q.next()) {
        QStringList l;
        for (int i = 0; i < q.quantidadeDeCampos(); ++i)
            l << (q.campo(i).isNull() ? QStringLiteral("null") : q.campo(i).asString().trimmed());
        r << l.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace

// The till is killed with comandas 11 and 12 merged into a new pre-sale that
// is loading (its identification open), before any sale. The next login
// undoes the merge: the comandas are open again on their table, their
// pre-sales, order progress and the table as they were, the merged pre-sale
// gone.
TEST_P(RecuperacaoQueda, ComandasJuntadasSemVendaVoltamAbertasNoLogin) {
    const QStringList antes = estadoDasComandas(conexao());
    ASSERT_EQ(antes.size(), 2);
    iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.JuntaComandasEEsperaSerMorto"), QString());
    const QString juntada = filho.esperarSinal(SINAL_PRONTO, {});
    ASSERT_FALSE(juntada.isEmpty());
    const QStringList juntadas = estadoDasComandas(conexao());
    for (const QString& l : juntadas) EXPECT_EQ(l.section(QLatin1Char('|'), 1, 2), QStringLiteral("1|") + juntada);
    ASSERT_NO_FATAL_FAILURE(filho.matar());

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    EXPECT_EQ(estadoDasComandas(conexao()), antes) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select count(*) from Orcamento where nrOrcamento = :n"));
    q.param(QStringLiteral("n"), juntada.toInt());
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 0);
    EXPECT_TRUE(textosMostrados().contains(QStringLiteral("As comandas 11, 12 não foram lançadas na venda e continuam "
                                                           "abertas.")))
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// The child's part of the case above: F6, comandas 11 and 12 of table 2
// merged; with the identification of the merged pre-sale open it tells the
// merged number and waits to be killed.
TEST(RecuperacaoQuedaFilho, JuntaComandasEEsperaSerMorto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty() || !qEnvironmentVariableIsEmpty(AMBIENTE_PONTO))
        GTEST_SKIP() << "só roda como processo filho da recuperação";

    ModuloDaTelaNoLugar modulo(banco);
    {
        CenarioTela c(pasta);
        c.responder = [](const ui::Mensagem& m) {
            return m.texto == QStringLiteral("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim
                                                                                                  : m.padrao;
        };
        Vigia selecao = Vigia::quandoAbrir<TFrmVendaComanda>([](TFrmVendaComanda& d) {
            for (const char* comanda : {"11", "12"}) {
                d.EdtComanda->setFocus();
                d.EdtComanda->selectAll();
                QTest::keyClicks(d.EdtComanda, QString::fromLatin1(comanda));
                QTest::keyClick(d.EdtComanda, Qt::Key_Return);
                d.EdtCdMesa->selectAll();
                QTest::keyClicks(d.EdtCdMesa, QStringLiteral("2"));
                QTest::keyClick(d.EdtCdMesa, Qt::Key_Return);
                QTest::keyClick(d.BtnAdd, Qt::Key_Return);
            }
            QTest::keyClick(d.EdtComanda, Qt::Key_F2);
        });
        Vigia identificacao = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada&) {
            db::Query q(DModulo->Conexao);
            q.setSQL(QStringLiteral("select max(OrcamentoPrincipal) from Comanda"));
            q.open();
            esperarSerMorto(SINAL_PRONTO, QString::number(q.campo(0).asInteger()), EsperaDoFilho::AtendendoEventos);
        });
        c.tecla(Qt::Key_F6);
        ADD_FAILURE() << "a identificação não abriu: " << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
}

// --- the restored sale is the sale that was on screen ------------------------------------------

namespace {

// The steps of a sale rung up by keys: a code read ("2"), a quantity typed
// for the next code ("qtd:3"), a price lowered with Ctrl+F10 ("preco:2:1,50":
// line 2 to 1,50), batches asked and the next product's batch form answered
// with its first batch (the earliest expiry) and a quantity ("lote:2"), a
// pre-sale loaded with F5 for its customer ("prevenda:1001", freed first: the
// sale straight on a screen held it), a line cancelled with F3
// ("cancelar:1"), a stored order imported as the F5 search imports it
// ("pedido:P77"). Separated by ";" in the child's environment.
const char* const AMBIENTE_ROTEIRO = "KELV_TESTE_QUEDA_ROTEIRO";

void rodarRoteiro(CenarioTela& c, const QString& roteiro) {
    c.permitir({permissao::ALTERAR_PRECO_ITEM, permissao::CANCELAR_VENDA_OU_ITEM});
    std::optional<Vigia> escolhaDoLote;
    for (const QString& passo : roteiro.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (passo.startsWith(QStringLiteral("lote:"))) {
            c->chkLoteValidade->setChecked(true);
            const QString quantidade = passo.mid(5);
            escolhaDoLote.emplace(Vigia::quandoAbrir<TFrmSelecionarLote>([quantidade](TFrmSelecionarLote& f) {
                f.cbxLote->setFocus();
                QTest::keyClick(f.cbxLote, Qt::Key_Down);
                f.EdtQtdLote->setFocus();
                f.EdtQtdLote->selectAll();
                QTest::keyClicks(f.EdtQtdLote, quantidade);
                QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
                QTest::keyClick(f.cbxLote, Qt::Key_F2);
            }));
        } else if (passo.startsWith(QStringLiteral("prevenda:"))) {
            db::Query livre(DModulo->Conexao);
            livre.setSQL(QStringLiteral("update Orcamento set dsEmUso = 'N' where nrOrcamento = :n"));
            livre.param(QStringLiteral("n"), passo.mid(9).toInt());
            livre.execSQL();
            // The customer's identification opens filled: the seller and F2
            // (a sale with a customer already keeps it).
            const bool comCliente = c->dest != nullptr;
            Vigia v = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada& f) {
                f.cbbVendedor->setFocus();
                if (f.cbbVendedor->currentIndex() < 0) QTest::keyClick(f.cbbVendedor, Qt::Key_Down);
                QTest::keyClick(f.cbbVendedor, Qt::Key_F2);
            });
            // The till of the folder (its Quorvel.ini), as the login reads it.
            c->numeroDoCaixaECF = QStringLiteral("07");
            c.tecla(Qt::Key_F5);
            QTest::keyClicks(c->edtPrevendaC, passo.mid(9));
            QTest::keyClick(c->edtPrevendaC, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_NE(v.rodou(), comCliente);
            EXPECT_TRUE(c->listaDePrevendas && !c->listaDePrevendas->isEmpty())
                << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        } else if (passo.startsWith(QStringLiteral("comanda:"))) {
            // "comanda:12:2": comanda 12 of table 2 taken by F6 and
            // confirmed (freed first, as the pre-sale above: the sale
            // straight on a screen took it).
            const QString comanda = passo.section(QLatin1Char(':'), 1, 1);
            const QString mesa = passo.section(QLatin1Char(':'), 2, 2);
            db::Query livre(DModulo->Conexao);
            livre.setSQL(QStringLiteral("update Orcamento set dsEmUso = 'N', dsImpresso = 'N' where nrOrcamento = "
                                        "(select nrOrcamento from Comanda where nrComanda = :c)"));
            livre.param(QStringLiteral("c"), comanda.toInt());
            livre.execSQL();
            livre.setSQL(QStringLiteral("update Comanda set finalizada = 0, OrcamentoPrincipal = null where "
                                        "nrComanda = :c"));
            livre.param(QStringLiteral("c"), comanda.toInt());
            livre.execSQL();
            c.responder = [](const ui::Mensagem& m) {
                return m.texto == QStringLiteral("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim
                                                                                                       : m.padrao;
            };
            const QByteArray c8 = comanda.toLatin1(), m8 = mesa.toLatin1();
            // The till of the folder, as for the pre-sale above: the mark is
            // this till's at the login.
            c->numeroDoCaixaECF = QStringLiteral("07");
            // The pre-sale's identification opens filled: the seller and F2.
            Vigia v = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada& f) {
                f.cbbVendedor->setFocus();
                if (f.cbbVendedor->currentIndex() < 0) QTest::keyClick(f.cbbVendedor, Qt::Key_Down);
                QTest::keyClick(f.cbbVendedor, Qt::Key_F2);
            });
            EXPECT_TRUE(c.f6([&](TFrmVendaComanda& d) {
                CenarioTela::digitarComanda(d, c8.constData(), m8.constData());
                QTest::keyClick(d.EdtComanda, Qt::Key_F2);
            }));
            c.responder = nullptr;
            // The confirmation asked is no message of the sale.
            c.roteiro.roteiro().mostradas.clear();
            EXPECT_TRUE(c->vendaComCamanda) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        } else if (passo.startsWith(QStringLiteral("pedido:"))) {
            EXPECT_TRUE(c->carregarPedidoCupomFiscalSelecionado(passo.mid(7), 1, QString(), 0))
                << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        } else if (passo.startsWith(QStringLiteral("cancelar:"))) {
            c.respostas << passo.mid(9);
            c.tecla(Qt::Key_F3);
        } else if (passo.startsWith(QStringLiteral("qtd:"))) {
            c->edtQtdC->setText(passo.mid(4));
        } else if (passo.startsWith(QStringLiteral("preco:"))) {
            c.respostas << passo.section(QLatin1Char(':'), 1, 1) << passo.section(QLatin1Char(':'), 2, 2);
            c.tecla(Qt::Key_F10, Qt::ControlModifier);
        } else if (!c->dest) {
            // The first code opens the identification: Maria, by her CPF.
            Vigia v = c.identificarPorCpf(CPF_MARIA);
            c.ler(passo);
            EXPECT_TRUE(v.rodou());
        } else {
            c.ler(passo);
        }
    }
    if (escolhaDoLote) {
        EXPECT_TRUE(escolhaDoLote->rodou()) << "a seleção de lote não abriu";
    }
}

// The document's 5 % as the sale tab's discount field gives it, made exact
// on the lines; then what a restore must give back: each line's code,
// quantity, prices, whether it takes the discount, its net and discount;
// its batches as the store writes them (batch, quantity, expiry); the
// totals; and the receipt from its items to its TOTAL.
QStringList vendaComDescontoDeCincoPorCento(TPrincipal& p) {
    TContextoItem& ctx = p.contextoItem();
    if (!p.totaisNF) return {QStringLiteral("sem totais")};
    p.totaisNF->_pDesconto = 5;
    TImpostosItem(ctx).recalcularPrecoUnitarioItens();
    p.calcularTotaisNF(5);
    TTotaisNF(ctx).fixarDescontoDoDocumento();
    QStringList r;
    if (p.listaDeItensNF)
        for (const TItemNF* i : *p.listaDeItensNF) {
            QStringList linha{i->_codigo, floatParaTexto(i->_quantidade), floatParaTexto(i->_PrecoReal.paraDouble()),
                              i->_temDesconto ? QStringLiteral("com desconto") : QStringLiteral("sem desconto"),
                              floatParaTexto(i->_precoUnitario.paraDouble()), i->_precoTotal.formatar(4), i->_vDesconto.formatar(4),
                              i->_vBC_ICMS.formatar(2)};
            for (const TLoteValidade* l : i->_listaDeLoteValidade)
                linha << QStringLiteral("lote ") + l->_nLote << floatParaTexto(l->_qLote)
                      << l->_dVal.date().toString(Qt::ISODate);
            r << linha.join(QLatin1Char('|'));
        }
    const TImpostosNF& t = *p.totaisNF;
    r << QStringLiteral("totais|") + t._vTotalProdutos.formatar(2) + QLatin1Char('|') + t._vDesconto.formatar(2) +
             QLatin1Char('|') + t._vTotalNF.formatar(2) + QLatin1Char('|') + t._vBcIcmsProdutos.formatar(2);
    TComprovanteVenda comprovante(p.impressaoComprovantes());
    TVendaComprovante venda;
    venda.itens = p.listaDeItensNF.get();
    venda.totais = p.totaisNF.get();
    venda.dest = p.dest.get();
    const QStringList recibo = comprovante.montarLinhas(venda);
    const qsizetype inicio = recibo.indexOf(QStringLiteral("Qtd     Preco    Preco Desc      Total"));
    qsizetype fim = inicio;
    while (fim >= 0 && fim < recibo.size() && !recibo.at(fim).startsWith(QStringLiteral("TOTAL"))) ++fim;
    if (inicio < 0 || fim >= recibo.size()) return r << QStringLiteral("recibo sem itens ou total");
    // The money of the receipt: the items' values lines and the totals (a
    // restored first line may carry the test environment's description).
    static const QRegularExpression letra(QStringLiteral("[A-Za-z]"));
    for (const QString& l : recibo.mid(inicio + 1, fim - inicio))
        if (!letra.match(l).hasMatch() || l.startsWith(QStringLiteral("SUB")) || l.startsWith(QStringLiteral("DESC")) ||
            l.startsWith(QStringLiteral("TOTAL")))
            r << l;
    return r;
}

struct VendaDaQueda {
    const char* nome;
    const char* roteiro;
    const char* preparar;   // SQL run before both sales, or null
};

const VendaDaQueda VENDAS_DA_QUEDA[] = {
    // The biscuit on promotion keeps out of the document's discount.
    {"item em promoção", "2;7899999000091", nullptr},
    {"etiqueta de balança", "7899999000039;2000013015006;2", nullptr},
    {"preço alterado a três casas", "3;2;preco:1:19,995", nullptr},
    {"quantidade digitada", "qtd:3;7899999000091;qtd:7;5", nullptr},
    // Cheese by the kilogram at 49,90, lines whose value ties on the cent:
    // 1,05 kg (52,395: 52,40) and 0,15 kg (7,485: 7,49), then the 5 % on
    // them (59,89 less 2,99, shared 2,62 and 0,37).
    {"quantidades no empate do centavo", "qtd:1,05;13;qtd:0,15;13", nullptr},
    // The toilet paper made a kit of one rice and two beans.
    {"kit", "12;2", "update Produto set tipoComposicao = 2 where cdProduto = 12;"
                    "insert into Formula (cdProduto, cdProdFormula, nrQtd) values (12, 3, 1);"
                    "insert into Formula (cdProduto, cdProdFormula, nrQtd) values (12, 4, 2)"},
    // The milk's batch chosen in the form; the installation asks batches,
    // so the restored screen has them on too.
    {"lote escolhido", "2;qtd:2;lote:2;8", "update Configuracao set habilitaLoteValidade = 1"},
    // Pre-sale 1001 (two waters, a rice), a sugar read beside it, the
    // waters cancelled.
    {"pré-venda com item a mais e um cancelado", "prevenda:1001;5;cancelar:1", nullptr},
    // A sugar and a biscuit read beside it, the sugar cancelled: its row is
    // not on the restored grid, the lines, values and receipt are the same.
    {"pré-venda com linha lida ao lado e cancelada", "prevenda:1001;5;7899999000091;cancelar:3", nullptr},
    // A sugar read, then Maria's order P77 (four waters at 2,50): a sale
    // without receivables whose order comes back imported again.
    {"pedido importado depois de uma linha", "5;pedido:P77",
     "insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, vlDesconto, cdComissao, "
     "dsModelo) values ('P77', 'F', 2, '2026-01-05 09:00:00', 10, 0, 0, 4, '55');"
     "insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, vlUnitario, "
     "vlUnitario_Bruto, dsCFOP) values ('P77', 2, 'F', 1, 2, 4, 2.5, 2.5, '5102')"},
    // A sugar read, Maria's order P78 (four waters at 2,50 less 0,25 each:
    // the order's lines are at their gross price while no pre-sale is in
    // the sale), then her pre-sale 1001: the order comes back before the
    // pre-sale, at the price it had.
    {"pedido importado antes de uma pré-venda", "5;pedido:P78;prevenda:1001",
     "insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, vlDesconto, cdComissao, "
     "dsModelo) values ('P78', 'F', 2, '2026-01-05 09:00:00', 9, 0, 1, 4, '55');"
     "insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, vlUnitario, "
     "vlUnitario_Bruto, dsCFOP) values ('P78', 2, 'F', 1, 2, 4, 2.25, 2.5, '5102')"},
    // The same kind of order imported after the pre-sale: its lines at the
    // net price, after the pre-sale's (no line is read after an order).
    {"pedido importado depois de uma pré-venda", "prevenda:1001;pedido:P79",
     "insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, vlDesconto, cdComissao, "
     "dsModelo) values ('P79', 'F', 2, '2026-01-05 09:00:00', 9, 0, 1, 4, '55');"
     "insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, vlUnitario, "
     "vlUnitario_Bruto, dsCFOP) values ('P79', 2, 'F', 1, 2, 4, 2.25, 2.5, '5102')"},
    // Pre-sale 1001 with the rice discounted on the item (24,90 less 2,49),
    // then a cheese's scale label (1,500 kg) and three sugars typed beside
    // it. Last: it changes the pre-sale for the cases after it.
    {"pré-venda com desconto no item, etiqueta e quantidade", "prevenda:1001;2000013015006;qtd:3;5",
     "update IteOrcamento set vlDesconto = 22.41, valorDesconto = 2.49, descontoItem = 1 where nrOrcamento = 1001 "
     "and cdIteLcto = 2;update Orcamento set vlValor = 27.41 where nrOrcamento = 1001"},
    // Comanda 12 of table 2 (a coffee, 17,90) taken by F6, then a water
    // read beside it: a comanda sale comes back as one, with its table.
    {"comanda pela seleção e uma linha ao lado", "comanda:12:2;2", nullptr},
};

} // namespace

// Each sale of the table is rung up straight on a screen and given the
// document's 5 %; then rung up the same by a child process that is killed
// (SIGKILL), the program started again in its folder and the sale restored at
// the login, and given the same 5 %: the same lines (a promotional line keeps
// out of the discount), totals and receipt.
TEST_P(RecuperacaoQueda, VendaRestauradaEAVendaQueEstavaNaTela) {
    for (const VendaDaQueda& v : VENDAS_DA_QUEDA) {
        SCOPED_TRACE(v.nome);
        if (v.preparar)
            for (const QString& sql : QString::fromUtf8(v.preparar).split(QLatin1Char(';'))) conexao().executar(sql);
        QStringList direta;
        {
            QTemporaryDir outraPasta;
            ModuloDaTelaNoLugar modulo(banco().stringConexao());
            {
                CenarioTela c(outraPasta.path());
                rodarRoteiro(c, QString::fromUtf8(v.roteiro));
                direta = vendaComDescontoDeCincoPorCento(*c.tela);
                EXPECT_TRUE(c.textosMostrados().isEmpty()) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
            }
            // The screen's folder was the other one while it was open.
            definirPastaInstalacao(pasta);
        }

        qputenv(AMBIENTE_ROTEIRO, v.roteiro);
        iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.RodaORoteiroEEsperaSerMorto"), QString());
        qunsetenv(AMBIENTE_ROTEIRO);
        ASSERT_FALSE(filho.esperarSinal(SINAL_PRONTO, {}).isEmpty());
        ASSERT_NO_FATAL_FAILURE(filho.matar());
        // The restore attaches the batches chosen before; a batch form at
        // the login is refused here, and noted.
        bool loteNaRestauracao = false;
        {
            Vigia formulario = Vigia::quandoAbrir<TFrmSelecionarLote>([&loteNaRestauracao](TFrmSelecionarLote& f) {
                loteNaRestauracao = true;
                f.done(QDialog::Rejected);
            });
            ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
        }
        EXPECT_FALSE(loteNaRestauracao) << "a seleção de lote abriu na restauração";
        TPrincipal& p = *programa->principal();
        EXPECT_EQ(vendaComDescontoDeCincoPorCento(p), direta) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        if (QString::fromUtf8(v.roteiro).contains(QStringLiteral("comanda:"))) {
            EXPECT_TRUE(p.vendaComCamanda);
            EXPECT_TRUE(p.listaDeMesas && *p.listaDeMesas == QList<int>{2});
        }

        // The next sale of the table starts from nothing.
        encerrarPrograma();
        roteiro.roteiro().mostradas.clear();
        for (const QString& nome : {ITENS, DESTINATARIO}) QFile::remove(pasta + QLatin1Char('/') + nome);
    }
}

// The child's part of the case above: the sale of its environment's steps,
// then it waits to be killed.
TEST(RecuperacaoQuedaFilho, RodaORoteiroEEsperaSerMorto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    const QString passos = qEnvironmentVariable(AMBIENTE_ROTEIRO);
    if (pasta.isEmpty() || banco.isEmpty() || passos.isEmpty())
        GTEST_SKIP() << "só roda como processo filho da recuperação";

    ModuloDaTelaNoLugar modulo(banco);
    {
        CenarioTela c(pasta);
        rodarRoteiro(c, passos);
        ASSERT_TRUE(c->dest);
        ASSERT_FALSE(itensDaVenda(*c.tela).isEmpty()) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        esperarSerMorto(SINAL_PRONTO, QStringLiteral("pronto"), EsperaDoFilho::AtendendoEventos);
    }
}

// --- a settlement cut short, finished at the login --------------------------------------

namespace {

// Customer 905 owes one instalment of 40,00 of a credit sale (type 6).
void prepararDevedorDaBaixa(db::Conexao& c) {
    c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser) values (905, 'ANA DEVEDORA', 'F', 'C')"));
    c.executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, dsBairro, dsCidade, dsCEP, dsUF) values "
                              "(905, 'RUA B', 'CENTRO', 'SAO PAULO', '01001000', 'SP')"));
    db::Query q(c);
    q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, vlDesconto) "
                            "values ('905', 905, 'F', 6, :E, 0)"));
    q.param(QStringLiteral("E"), QDate::currentDate().addDays(-40));
    q.execSQL();
    q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, dtVencimento, "
                            "vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) "
                            "values ('905', 905, 'F', '905-1/1', 40, :V, 0, 0, 0, '')"));
    q.param(QStringLiteral("V"), QDate::currentDate().addDays(-10));
    q.execSQL();
}

} // namespace

// A settlement of 40,00 in cash whose program is killed (SIGKILL) after its
// COMMIT, before the receipt: the next login finishes it once (the receipt
// step, the operation concluded, the file gone) and says so; the login after
// that says nothing of it.
TEST_P(RecuperacaoQueda, BaixaInterrompidaTerminadaNoLoginUmaVez) {
    prepararDevedorDaBaixa(conexao());
    iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.BaixaParaAntesDoReciboEEsperaSerMorta"), QStringLiteral("baixa"));
    ASSERT_EQ(filho.esperarSinal(SINAL_PONTO, {}), QStringLiteral("recibo"));
    ASSERT_NO_FATAL_FAILURE(filho.matar());
    const QString arquivo = pasta + QLatin1Char('/') + TFrmReceberParcial::nomeArquivoEmDuvida();
    ASSERT_TRUE(QFile::exists(arquivo));
    const auto contar = [this](const char* sql) {
        db::Query q(conexao());
        q.setSQL(QString::fromUtf8(sql));
        q.open();
        return q.campo(0).asInteger();
    };
    const int recibo = contar("select max(idRecibo) from Recibo");
    ASSERT_EQ(contar("select count(*) from Recibo"), 1);
    ASSERT_EQ(contar("select count(*) from OperacaoCaixa where dsTipo = 'BAIXA' and dtConcluida is null"), 1);

    const auto retomadas = [this] {
        QStringList r;
        for (const QString& t : textosMostrados())
            if (t.contains(QStringLiteral("do cliente 905"))) r << t;
        return r;
    };
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    EXPECT_EQ(retomadas(), QStringList{QStringLiteral("A baixa de R$ 40,00 do cliente 905 (recibo %1) foi gravada, mas o "
                                                      "programa parou antes de terminar o que vem depois; feito agora: o "
                                                      "recibo.")
                                           .arg(recibo)})
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(textosMostrados().count(QStringLiteral("Baixa Ok!")), 1);
    EXPECT_EQ(contar("select count(*) from Recibo"), 1);
    EXPECT_EQ(contar("select count(*) from Parcela where cdPessoa = 905 and dtPagamento is not null"), 1);
    EXPECT_EQ(contar("select count(*) from OperacaoCaixa where dsTipo = 'BAIXA' and dtConcluida is not null"), 1);
    EXPECT_FALSE(QFile::exists(arquivo));

    encerrarPrograma();
    roteiro.roteiro().mostradas.clear();
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    EXPECT_TRUE(retomadas().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(textosMostrados().count(QStringLiteral("Baixa Ok!")), 0);
    EXPECT_EQ(contar("select count(*) from Recibo"), 1);
}

// The child's part of the case above: the settlement form on the till's
// folder, 40,00 of customer 905 in cash, no receipt printed; once its COMMIT
// is answered and marked, before the receipt, it says so and waits to be
// killed.
TEST(RecuperacaoQuedaFilho, BaixaParaAntesDoReciboEEsperaSerMorta) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty() || qEnvironmentVariable(AMBIENTE_PONTO) != QLatin1String("baixa"))
        GTEST_SKIP() << "só roda como processo filho da recuperação";
    definirPastaInstalacao(pasta);
    ModuloDaTelaNoLugar modulo(banco);
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
    };
    TTabelaPermissoes permissoes;
    TContextoBaixa c;
    c.conexao = &DModulo->Conexao;
    c.permissoes = &permissoes;
    c.codigoOperador = QStringLiteral("1");
    c.turno = 1;
    c.caixa = 7;
    c.dataNegocio = QDate::currentDate();
    c.baixaAutomaticaCredito = QStringLiteral("S");
    c.antesDoPasso = [](const QString& passo) {
        if (passo == QLatin1String("recibo")) esperarSerMorto(SINAL_PONTO, passo, EsperaDoFilho::AtendendoEventos);
    };
    TFrmReceberParcial f(c);
    f.show();
    const auto digitar = [](QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &saida);
    };
    digitar(f.EdtCdCliente, QStringLiteral("905"));
    digitar(f.EdtBaixa, QStringLiteral("40"));
    digitar(f.EdtDinheiro, QStringLiteral("40"));
    f.CbImprime->setChecked(false);
    f.BtnConfirmarClick();
    ADD_FAILURE() << "a baixa terminou sem parar antes do recibo: "
                  << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas().back().texto.toStdString());
}

// --- a loyalty prize beside a loaded pre-sale ------------------------------------------------

namespace {

// PAULA FIEL (person 8) of the demo data is a loyalty member; the coffee is
// free to her for 200 points (prize 2, "R$", product 6).
constexpr int PREMIO_CAFE = 2;

// Pre-sale 1001 of the demo data and its copy 1003 made PAULA's, and her
// purchases of yesterday (by the machine's clock) worth the coffee twice.
void prepararPrevendasDaPaula(db::Conexao& c) {
    c.executar(QStringLiteral("update Orcamento set cdCliente = 8 where nrOrcamento = 1001"));
    c.executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, vlValor, vlTaxaEntrega, "
        "dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, nrObjeto, dsvendaweb) select 1003, cdPessoa, "
        "cdCliente, dsFlag, dtEmissao, nrDesconto, vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, "
        "dsEmUso, Conferido, nrObjeto, dsvendaweb from Orcamento where nrOrcamento = 1001"));
    c.executar(QStringLiteral(
        "insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, valorDesconto, "
        "descontoItem, dsSituacao, id_Entrega) select 1003, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, "
        "valorDesconto, descontoItem, dsSituacao, id_Entrega from IteOrcamento where nrOrcamento = 1001"));
    c.executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) select 1003, dsMemo from MemoOrcamento "
                              "where nrOrcamento = 1001"));
    db::Query q(c);
    q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                            "values ('H1', 8, 'E', 1, :q, :q)"));
    q.param(QStringLiteral("q"), QDateTime::currentDateTime().addDays(-1));
    q.execSQL();
    c.executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                              "values ('H1', 8, 'E', 5000, 'DINHEIRO', 'VENDA DE PRODUTOS')"));
}

// F5 and pre-sale `numero`: the identification opens filled with its
// customer (the seller and F2), the loyalty form follows and the coffee is
// chosen in it with the arrow keys and Enter.
void carregarPrevendaComPremio(CenarioTela& c, int numero) {
    bool escolhido = false;
    Vigia premio = Vigia::quandoAbrir<TFormConsultaPremios>([&escolhido](TFormConsultaPremios& f) {
        f.SgDados->setFocus();
        for (int i = 0; i < f.SgDados->rowCount(); ++i) {
            if (f.SgDados->item(f.SgDados->currentRow(), 5)->text() == QString::number(PREMIO_CAFE)) {
                escolhido = true;
                break;
            }
            QTest::keyClick(f.SgDados, Qt::Key_Down);
        }
        QTest::keyClick(f.SgDados, escolhido ? Qt::Key_Return : Qt::Key_Escape);
    });
    Vigia identificacao = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada& f) {
        f.cbbVendedor->setFocus();
        if (f.cbbVendedor->currentIndex() < 0) QTest::keyClick(f.cbbVendedor, Qt::Key_Down);
        QTest::keyClick(f.cbbVendedor, Qt::Key_F2);
    });
    c.tecla(Qt::Key_F5);
    QTest::keyClicks(c->edtPrevendaC, QString::number(numero));
    QTest::keyClick(c->edtPrevendaC, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(identificacao.rodou()) << "a identificação não abriu";
    EXPECT_TRUE(premio.rodou()) << "o formulário de prêmios não abriu";
    EXPECT_TRUE(escolhido) << "o café não estava entre os prêmios";
}

// The sale's lines: code, quantity, price, total and whether it is the prize's.
QStringList linhasComPremio(const TPrincipal& p) {
    QStringList r;
    if (p.listaDeItensNF)
        for (const TItemNF* i : *p.listaDeItensNF)
            r << i->_codigo + QLatin1Char('|') + floatParaTexto(i->_quantidade) + QLatin1Char('|') +
                     i->_PrecoReal.formatar(2) + QLatin1Char('|') + i->_precoTotal.formatar(2) +
                     (i->_itemFidelidade ? QStringLiteral("|premio") : QString());
    return r;
}

// What the store wrote for launch `numero`, without the number itself: the
// header's customer and values, the items, the points used and the till's
// money rows.
QStringList lancamentoSemONumero(db::Conexao& c, const QString& numero) {
    QStringList r;
    const auto ler = [&](const QString& rotulo, const QString& sql) {
        db::Query q(c);
        q.setSQL(sql);
        q.param(QStringLiteral("N"), numero);
        q.open();
        int linhas = 0;
        for (; !q.eof(); q.next(), ++linhas) {
            QStringList l{rotulo};
            for (int i = 0; i < q.quantidadeDeCampos(); ++i)
                l << (q.campo(i).isNull() ? QStringLiteral("null") : q.campo(i).asString().trimmed());
            r << l.join(QLatin1Char('|'));
        }
        if (linhas == 0) r << rotulo + QStringLiteral("|nenhuma");
    };
    ler(QStringLiteral("Lancto"), QStringLiteral("select cdPessoa, dsStatus, cdTipo, vlValor, vlDesconto, vlAcrescimo, "
                                                 "vlvalorProd from Lancto where dsLancamento = :N"));
    ler(QStringLiteral("IteLcto"),
        QStringLiteral("select cdIteLcto, cdProduto, cdPessoa, nrQtd, vlUnitario, vlUnitario_Desc, vlUnitario_Bruto, "
                       "nrValorDesconto from IteLcto where dsLancamento = :N order by cdIteLcto"));
    ler(QStringLiteral("UsoPontos"), QStringLiteral("select idPremio, cdPessoa, dsStatus, cdPessoaLancto from UsoPontos "
                                                    "where dsLancamento = :N"));
    ler(QStringLiteral("Caixa"), QStringLiteral("select cdPessoa, vlValor, dsExtenso, dsCaixa from Caixa "
                                                "where dsLancamento = :N order by vlValor"));
    return r;
}

// F2 on the started program's screen, paid in cash (50,00) and confirmed.
bool pagarEmDinheiroNaTela(TPrincipal& p) {
    bool abriu = false;
    QTimer::singleShot(0, &p, [&] {
        QPointer<TfrmPagamento> f = frmPagamento;
        if (!f || !f->isVisible()) return;
        abriu = true;
        CenarioTela::pagarEmDinheiro(*f, QStringLiteral("50"));
        CenarioTela::confirmarPagamento(*f);
        if (f && f->isVisible()) f->btnCancelar->click();
    });
    p.activateWindow();
    QApplication::setActiveWindow(&p);
    p.edtCodigoC->setFocus();
    QTest::keyClick(p.edtCodigoC, Qt::Key_F2);
    QApplication::processEvents();
    return abriu;
}

} // namespace

// A product prize chosen with a pre-sale loaded (the coffee beside pre-sale
// 1001): rung up and stored straight on a screen (its copy 1003), then rung
// up by a child process that is killed (SIGKILL), the program started again
// in its folder, the sale restored at the login and stored. The screen gives
// back the same lines with the prize's line and the prize, and the launch
// stored after the restore is the one stored without the stop: the same
// items, the coffee paid by the points used once, the same money.
TEST_P(RecuperacaoQueda, PremioComPrevendaVoltaEGravaComoSemAQueda) {
    prepararPrevendasDaPaula(conexao());
    QStringList linhasDiretas;
    {
        QTemporaryDir outraPasta;
        ModuloDaTelaNoLugar modulo(banco().stringConexao());
        {
            CenarioTela c(outraPasta.path());
            c->numeroDoCaixaECF = QStringLiteral("07");
            carregarPrevendaComPremio(c, 1003);
            linhasDiretas = linhasComPremio(*c.tela);
            ASSERT_TRUE(c->premioFidelidade);
            ASSERT_TRUE(c.f2([](TfrmPagamento& p) {
                CenarioTela::pagarEmDinheiro(p, QStringLiteral("50"));
                CenarioTela::confirmarPagamento(p);
            })) << "a tela de pagamento não abriu";
        }
        definirPastaInstalacao(pasta);
    }
    const QStringList direta = lancamentoSemONumero(conexao(), QStringLiteral("001003"));
    ASSERT_FALSE(direta.filter(QStringLiteral("UsoPontos|2|8|")).isEmpty()) << direta.join(QStringLiteral(" / ")).toStdString();
    ASSERT_TRUE(linhasDiretas.contains(QStringLiteral("6|1|17,90|17,90|premio")))
        << linhasDiretas.join(QStringLiteral(" / ")).toStdString();
    // Points count from the last use: the use goes, so that the same points
    // reach the coffee again.
    conexao().executar(QStringLiteral("delete from UsoPontos"));

    iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.CarregaPrevendaComPremioEEsperaSerMorto"), QString());
    ASSERT_FALSE(filho.esperarSinal(SINAL_PRONTO, {}).isEmpty());
    ASSERT_NO_FATAL_FAILURE(filho.matar());

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    TPrincipal& p = *programa->principal();
    EXPECT_EQ(linhasComPremio(p), linhasDiretas) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_TRUE(p.premioFidelidade) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(p.premioFidelidade->idPremio(), PREMIO_CAFE);
    ASSERT_TRUE(pagarEmDinheiroNaTela(p)) << "a tela de pagamento não abriu";
    EXPECT_EQ(lancamentoSemONumero(conexao(), QStringLiteral("001001")), direta)
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// The child's part of the case above: pre-sale 1001 loaded with F5 for PAULA
// and the coffee chosen, then it waits to be killed.
TEST(RecuperacaoQuedaFilho, CarregaPrevendaComPremioEEsperaSerMorto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty() || !qEnvironmentVariableIsEmpty(AMBIENTE_PONTO))
        GTEST_SKIP() << "só roda como processo filho da recuperação";

    ModuloDaTelaNoLugar modulo(banco);
    {
        CenarioTela c(pasta);
        c->numeroDoCaixaECF = QStringLiteral("07");
        carregarPrevendaComPremio(c, 1001);
        ASSERT_TRUE(c->premioFidelidade) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        std::printf("%s%s\n", SINAL_PRONTO.constData(), qPrintable(linhasComPremio(*c.tela).join(QLatin1Char(' '))));
        std::fflush(stdout);
        QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired()) QTest::qWait(50);
        ADD_FAILURE() << "o processo pai não encerrou o filho";
    }
}

// --- a till opening killed before its receipt -------------------------------------------------

namespace {

// The opening receipt: recorded, or where the child stops.
class ComprovanteDaAbertura : public IImpressaoCaixa {
public:
    std::function<void()> antes;
    QStringList impressos;
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString&, const QString&,
                                        const QString& lancamento, Currency valor) override {
        if (antes) antes();
        impressos << titulo + QLatin1Char('|') + lancamento + QLatin1Char('|') + valor.formatar(2);
    }
};

// Answers the login's opening question Yes and types `valor`.
void responderAbertura(ui::RoteiroAtivo& roteiro, const QString& valor) {
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.texto == u"Deseja digitar um valor para abertura de caixa?" ? ui::Resposta::Sim : m.padrao;
    };
    roteiro.roteiro().responderTexto = [valor](const QString&, const QString&, QString& texto) {
        texto = valor;
        return true;
    };
}

} // namespace

// The program started as it starts for real, the operator answering Yes to
// the till opening with 100,00, killed (SIGKILL) when the opening's receipt
// is about to print, then started again on the same folder: the opening is
// stored once and not asked again, the log entry is made once, and the
// operator is told that the opening was stopped and what is done now. The
// receipt is not printed again: whether it reached the printer is unknown.
TEST_P(RecuperacaoQueda, AberturaDeCaixaMortaAntesDoComprovanteDitaNoInicioSeguinte) {
    conexao().executar(QStringLiteral("delete from AbreCupom"));
    iniciarFilho(QStringLiteral("RecuperacaoQuedaFilho.AbreOCaixaEEsperaSerMortoNoComprovante"), QStringLiteral("abertura"));
    ASSERT_EQ(filho.esperarSinal(SINAL_PONTO, {}), QStringLiteral("comprovante"));
    ASSERT_NO_FATAL_FAILURE(filho.matar());
    const auto contar = [this](const char* sql) {
        db::Query q(conexao());
        q.setSQL(QString::fromUtf8(sql));
        q.open();
        return q.campo(0).asInteger();
    };
    ASSERT_EQ(contar("select count(*) from Caixa where dsCaixa = 'Abertura'"), 1);
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dsLancamento from Caixa where dsCaixa = 'Abertura'"));
    q.open();
    const QString lancamento = q.campo(0).asString().trimmed();
    q.close();
    const int eventos = contar("select count(*) from LogEventos");

    ComprovanteDaAbertura impressora;
    antesDoLogin = [&impressora] { definirImpressaoCaixa(&impressora); };
    responderAbertura(roteiro, QStringLiteral("100,00"));
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    const QStringList textos = textosMostrados();
    EXPECT_FALSE(textos.contains(QStringLiteral("Deseja digitar um valor para abertura de caixa?")));
    QStringList sobreAAbertura;
    for (const QString& t : textos)
        if (t.contains(QStringLiteral("abertura do caixa"))) sobreAAbertura << t;
    EXPECT_EQ(sobreAAbertura,
              QStringList{QStringLiteral("A abertura do caixa de R$ 100,00 (lançamento %1) foi gravada, mas o programa "
                                         "parou antes de terminar o que vem depois; feito agora: o registro no log de "
                                         "eventos.")
                              .arg(lancamento)})
        << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(impressora.impressos.isEmpty()) << impressora.impressos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(contar("select count(*) from Caixa where dsCaixa = 'Abertura'"), 1);
    EXPECT_EQ(contar("select count(*) from AbreCupom"), 1);
    EXPECT_EQ(contar("select count(*) from OperacaoCaixa where dtConcluida is null"), 0);
    EXPECT_GE(contar("select count(*) from LogEventos"), eventos);

    // Started again: nothing more of it.
    encerrarPrograma();
    roteiro.roteiro().mostradas.clear();
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains(QStringLiteral("abertura do caixa"))) << t.toStdString();
    EXPECT_TRUE(impressora.impressos.isEmpty());
    EXPECT_EQ(contar("select count(*) from Caixa where dsCaixa = 'Abertura'"), 1);
    definirImpressaoCaixa(nullptr);
}

// The child's part of the case above: the program started in the folder, the
// login answering Yes to the opening with 100,00; when the opening's receipt
// is about to print it says so and waits to be killed.
TEST(RecuperacaoQuedaFilho, AbreOCaixaEEsperaSerMortoNoComprovante) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty() || qEnvironmentVariable(AMBIENTE_PONTO) != QLatin1String("abertura"))
        GTEST_SKIP() << "só roda como processo filho da recuperação";
    definirConfiguracaoSenha(TConfiguracaoSenha{});
    definirPastaInstalacao(pasta);
    QDir::setCurrent(pasta);
    definirEncerramentoPrograma([] {});
    ui::RoteiroAtivo roteiro;
    responderAbertura(roteiro, QStringLiteral("100,00"));
    ComprovanteDaAbertura impressora;
    impressora.antes = [] { esperarSerMorto(SINAL_PONTO, QStringLiteral("comprovante")); };
    TPrograma programa;
    TInstanciaPrograma registro(pasta);
    QPointer<TFrmPedeSenha> login;
    ASSERT_TRUE(programa.arrancar([&]() -> QDialog* {
        login = new TFrmPedeSenha(&registro, nullptr);
        return login;
    }));
    definirImpressaoCaixa(&impressora);
    programa.principal()->show();
    ASSERT_TRUE(login);
    login->show();
    login->editUsuario->lineEdit()->clear();
    QTest::keyClicks(login->editUsuario->lineEdit(), QStringLiteral("CAIXA"));
    login->EditSenha->clear();
    QTest::keyClicks(login->EditSenha, QStringLiteral("123"));
    QTest::keyClick(login->EditSenha, Qt::Key_Return);
    ADD_FAILURE() << "o login terminou sem imprimir a abertura: "
                  << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas().back().texto.toStdString());
}

// A till opening whose COMMIT never reached the server, left in the till's
// folder unsettled (the server out of reach for the look-up: what a stop
// between the plan and the COMMIT leaves too), then the program started as it
// starts for real and the operator opening the till with the same 100,00: the
// one typed is stored (once), and what is said of the first is true.
// PostgreSQL only (through the suite's proxy: SQLite loses no answer).
TEST_P(RecuperacaoQueda, AberturaNaoGravadaDaPartidaAnteriorNaoEngoleAAberturaDigitada) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "o SQLite não perde a resposta do COMMIT";
    conexao().executar(QStringLiteral("delete from AbreCupom"));
    const auto contar = [this](const char* sql) {
        db::Query q(conexao());
        q.setSQL(QString::fromUtf8(sql));
        q.open();
        return q.campo(0).asInteger();
    };
    {
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TRegistroDeEventos registroDoCaixa(*caixa.conexao);
        TCaixaOperacoes op(*caixa.conexao, registroDoCaixa);
        op.codigoOperador = QStringLiteral("1");
        op.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        op.numeroDoCaixaECF = QStringLiteral("7");
        op.vTurno = QStringLiteral("1");
        op.pastaDoCaixa = pasta;
        op.imprimeAbertura = true;
        ui::RoteiroAtivo roteiroDoCaixa;
        const CorteDoCommit naoChegouForaDoAr{"não chegou, fora do ar", ProxyPostgres::Corte::AntesDeChegar, true};
        caixa.cortando(naoChegouForaDoAr, [&] {
            EXPECT_TRUE(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency::deBruto(1000000), QString(), QString(), 0)
                            .isEmpty());
        });
    }
    ASSERT_TRUE(QFile::exists(pasta + QLatin1Char('/') + TCaixaOperacoes::nomeArquivoEmDuvida()));
    ASSERT_EQ(contar("select count(*) from Caixa where dsCaixa = 'Abertura'"), 0);

    ComprovanteDaAbertura impressora;
    antesDoLogin = [&impressora] { definirImpressaoCaixa(&impressora); };
    responderAbertura(roteiro, QStringLiteral("100,00"));
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    const QStringList textos = textosMostrados();
    EXPECT_EQ(contar("select count(*) from Caixa where dsCaixa = 'Abertura'"), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(contar("select count(*) from AbreCupom where dsStatus = 'A'"), 1);
    EXPECT_EQ(impressora.impressos.size(), 1) << impressora.impressos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(QFile::exists(pasta + QLatin1Char('/') + TCaixaOperacoes::nomeArquivoEmDuvida()));
    // The first told as not stored, before the question that lets it be typed again.
    const qsizetype naoGravada = textos.indexOf(QRegularExpression(QStringLiteral(".*abertura do caixa de R\\$ 100,00 .* não foi gravada.*")));
    const qsizetype pergunta = textos.indexOf(QStringLiteral("Deseja digitar um valor para abertura de caixa?"));
    EXPECT_GE(naoGravada, 0) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_GE(pergunta, 0);
    EXPECT_LT(naoGravada, pergunta);
    definirImpressaoCaixa(nullptr);
}

} // namespace arquivo_RecuperacaoQuedaTest
