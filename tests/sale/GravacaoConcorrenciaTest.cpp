// The store of a sale under load and under faults: several tills (separate
// processes, each on its own connection) storing at once, a till killed in
// the middle of a store, and a failure injected at each table the store
// writes. The child processes are this very test program, re-run with
// --gtest_filter on GravacaoConcorrenciaFilho.GravaVendas and the
// KELV_FILHO_* variables.
//
// Sizes: a short run by default; KELV_TESTE_CARGA=1 runs the full load
// (8 tills x 200 sales on PostgreSQL, 4 x 50 on SQLite).

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/ServidorPostgresProprio.h"
#include "tests/sale/CenarioGravacao.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <memory>
#include <tuple>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GravacaoConcorrenciaTest {

using namespace cenario_gravacao;


namespace {

const char* const FILHO_STRING = "KELV_FILHO_GRAVACAO";   // the connection string of the database
const char* const FILHO_VENDAS = "KELV_FILHO_VENDAS";     // sales to store; 0: until killed
const char* const FILHO_CAIXA = "KELV_FILHO_CAIXA";       // the till number
// "1": a failed sale is tried again (F2 again on the same store), as an
// operator does while the server is restarted; the till sells until the file
// named by KELV_FILHO_PARADA exists.
const char* const FILHO_INSISTIR = "KELV_FILHO_INSISTIR";
const char* const FILHO_PARADA = "KELV_FILHO_PARADA";

bool cargaCompleta() { return qgetenv("KELV_TESTE_CARGA") == "1"; }

QString numeroDaVenda(qint64 n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// A till in a process of its own: this test program running the child test.
std::unique_ptr<QProcess> iniciarCaixa(const QString& stringConexao, const QString& pastaTemporaria, int caixa,
                                       int vendas, const QString& parada = QString()) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!parada.isEmpty()) {
        env.insert(QLatin1String(FILHO_INSISTIR), QStringLiteral("1"));
        env.insert(QLatin1String(FILHO_PARADA), parada);
    }
    env.insert(QLatin1String(FILHO_STRING), stringConexao);
    env.insert(QLatin1String(FILHO_VENDAS), QString::number(vendas));
    env.insert(QLatin1String(FILHO_CAIXA), QString::number(caixa));
    // What a killed child leaves behind stays inside the parent's folder.
    env.insert(QStringLiteral("TMPDIR"), pastaTemporaria);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=GravacaoConcorrenciaFilho.GravaVendas"), QStringLiteral("--gtest_color=no")});
    return p;
}

// What one sale adds to each table (the difference of the row counts).
QMap<QString, qint64> diferenca(const QMap<QString, qint64>& depois, const QMap<QString, qint64>& antes) {
    QMap<QString, qint64> r;
    for (auto it = depois.cbegin(); it != depois.cend(); ++it) r[it.key()] = it.value() - antes.value(it.key());
    return r;
}

// The tables whose rows carry the launch number in dsLancamento.
const QStringList& tabelasDoLancamento() {
    static const QStringList t{QStringLiteral("IteLcto"), QStringLiteral("Parcela"), QStringLiteral("IteRecibo"),
                               QStringLiteral("Caixa")};
    return t;
}

class GravacaoConcorrencia : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepararBase(conexao());
        inicio_ = contagens(conexao());
    }

    // Stores the reference sale in this process and keeps what it added to
    // each table: every sale of the run must add the same.
    void calibrar() {
        TRegistroDeEventos registro(conexao());
        Venda venda(conexao());
        TGravacaoVenda g(conexao(), &registro);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro_.mostradas().empty() ? std::string() : roteiro_.mostradas()[0].texto.toStdString());
        porVenda_ = diferenca(contagens(conexao()), inicio_);
        // The rows every sale of the scenario writes whatever else the store adds.
        EXPECT_EQ(porVenda_.value(QStringLiteral("Lancto")), 1);
        EXPECT_EQ(porVenda_.value(QStringLiteral("IteLcto")), 3);
        EXPECT_EQ(porVenda_.value(QStringLiteral("Parcela")), 1);
        EXPECT_EQ(porVenda_.value(QStringLiteral("Recibo")), 1);
        EXPECT_EQ(porVenda_.value(QStringLiteral("IteRecibo")), 1);
        EXPECT_EQ(porVenda_.value(QStringLiteral("Caixa")), 3);
        EXPECT_EQ(porVenda_.value(QStringLiteral("MovConta")), 1);
        EXPECT_EQ(porVenda_.value(QStringLiteral("LogEventos")), 1);
    }

    // The database holds `vendas` whole sales and nothing else of a sale;
    // counters, MAX + 1 numbers and stock agree with them. `comLog`: every
    // sale has its event-log row (a till killed right after the commit may
    // leave a sale without one).
    void verificarVendasInteiras(qint64 vendas, bool comLog) {
        db::Conexao& c = conexao();
        // Launch numbers: 001001, 001002, ... without a gap or a repeat, and the counter on the last.
        QStringList esperados;
        for (qint64 i = 1; i <= vendas; ++i) esperados << numeroDaVenda(CONTADOR_INICIAL + i);
        EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento from Lancto order by dsLancamento")), esperados);
        EXPECT_EQ(numero(c, QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL + vendas);

        // Row counts: so many rows per sale, in every table.
        const QMap<QString, qint64> agora = contagens(c);
        for (const QString& t : tabelasDaVenda()) {
            if (t == u"LogEventos" && !comLog) {
                EXPECT_LE(agora.value(t) - inicio_.value(t), vendas * porVenda_.value(t)) << t.toStdString();
                continue;
            }
            EXPECT_EQ(agora.value(t) - inicio_.value(t), vendas * porVenda_.value(t)) << t.toStdString();
        }
        // Each launch has its own rows (no orphans, no launch without them).
        for (const QString& t : tabelasDoLancamento()) {
            EXPECT_EQ(numero(c, QStringLiteral("select count(*) from %1 T where not exists (select 1 from Lancto L "
                                               "where L.dsLancamento = T.dsLancamento)")
                                    .arg(t)),
                      0)
                << "linhas de " << t.toStdString() << " sem lançamento";
            db::Query q(c);
            q.setSQL(QStringLiteral("select count(*) from Lancto L where (select count(*) from %1 T where "
                                    "T.dsLancamento = L.dsLancamento) <> :n")
                         .arg(t));
            q.param(QStringLiteral("n"), porVenda_.value(t));
            q.open();
            EXPECT_EQ(q.campo(0).asLargeInt(), 0) << "lançamentos com linhas de " << t.toStdString() << " a mais ou a menos";
        }

        // Receipts: one per sale, each row linked to a receipt of its own sale.
        EXPECT_EQ(numero(c, QStringLiteral("select count(distinct nrRecibo) from IteRecibo")),
                  vendas * porVenda_.value(QStringLiteral("IteRecibo")));
        EXPECT_EQ(numero(c, QStringLiteral("select count(*) from IteRecibo I where not exists (select 1 from Recibo R "
                                           "where R.idRecibo = I.nrRecibo and R.cdPessoa = 5)")),
                  0);
        EXPECT_EQ(numero(c, QStringLiteral("select count(*) from Caixa C where C.nrRecibo is not null and not exists "
                                           "(select 1 from IteRecibo I where I.nrRecibo = C.nrRecibo and "
                                           "I.dsLancamento = C.dsLancamento)")),
                  0);

        // MAX + 1 numbers: contiguous from the last one before the run.
        for (const auto& [tabela, coluna, ultimo] :
             {std::tuple{QStringLiteral("MovConta"), QStringLiteral("cdlancto"), ULTIMO_MOVCONTA},
              std::tuple{QStringLiteral("Cheque"), QStringLiteral("nrCodigo"), ULTIMO_CHEQUE}}) {
            QStringList seguidos;
            const qint64 n = vendas * porVenda_.value(tabela);
            for (qint64 i = 1; i <= n; ++i) seguidos << QString::number(ultimo + i);
            EXPECT_EQ(linhas(c, QStringLiteral("select %1 from %2 where %1 > %3 order by %1").arg(coluna, tabela).arg(ultimo)),
                      seguidos)
                << tabela.toStdString();
        }
        EXPECT_EQ(numero(c, QStringLiteral("select count(*) from MovConta M where cdlancto > %1 and not exists "
                                           "(select 1 from Lancto L where L.dsLancamento = M.dsCheque)")
                                .arg(ULTIMO_MOVCONTA)),
                  0);
        EXPECT_EQ(numero(c, QStringLiteral("select count(*) from Cheque H where nrCodigo > %1 and not exists "
                                           "(select 1 from Lancto L where L.dsLancamento = H.dsNota)")
                                .arg(ULTIMO_CHEQUE)),
                  0);

        // Stock and batch: down by exactly what was sold; the service untouched.
        EXPECT_DOUBLE_EQ(real(c, QStringLiteral("select nrQtdReal from Produto where cdProduto = 201")),
                         ESTOQUE_INICIAL - vendas * QTD_201);
        EXPECT_DOUBLE_EQ(real(c, QStringLiteral("select nrQtdReal from Produto where cdProduto = 202")),
                         ESTOQUE_INICIAL - vendas * QTD_202);
        EXPECT_DOUBLE_EQ(real(c, QStringLiteral("select nrQtdReal from Produto where cdProduto = 900")), ESTOQUE_INICIAL);
        EXPECT_DOUBLE_EQ(real(c, QStringLiteral("select nrQtd from IteLote where nrLote = 'LC'")),
                         ESTOQUE_INICIAL - vendas * QTD_201);
    }

    QString pastaDosFilhos() {
        const QString p = banco().pasta() + QStringLiteral("/filhos");
        QDir().mkpath(p);
        return p;
    }

    ui::RoteiroAtivo roteiro_;
    QMap<QString, qint64> inicio_;
    QMap<QString, qint64> porVenda_;
};

} // namespace

// One till of the load tests, run only as a child process.
TEST(GravacaoConcorrenciaFilho, GravaVendas) {
    const QString stringConexao = qEnvironmentVariable(FILHO_STRING);
    if (stringConexao.isEmpty()) GTEST_SKIP() << "Só roda como processo filho dos testes de concorrência.";
    const int vendas = qEnvironmentVariableIntValue(FILHO_VENDAS);
    const int caixa = qEnvironmentVariableIntValue(FILHO_CAIXA);
    const bool insistir = qEnvironmentVariableIntValue(FILHO_INSISTIR) == 1;
    const QString parada = qEnvironmentVariable(FILHO_PARADA);

    db::Conexao c(QStringLiteral("Caixa%1").arg(caixa));
    c.definirStringConexao(stringConexao);
    c.definirTempoLimite(10);   // as the till's main connection (the SQLite busy timeout)
    c.abrir();
    registrarReaberturasNoLog(c);
    ui::RoteiroAtivo roteiro;
    TRegistroDeEventos registro(c);
    for (int i = 0; (vendas == 0 || i < vendas) && (parada.isEmpty() || !QFile::exists(parada)); ++i) {
        Venda venda(c, caixa);
        TGravacaoVenda g(c, &registro);
        bool gravou = g.salvarNotaFiscal_Fase2(venda.v);
        // F2 again, a bounded number of times, while the server is away.
        for (int tentativa = 0; insistir && !gravou && tentativa < 1200; ++tentativa) {
            std::printf("TENTATIVA %s\n",
                        qPrintable(roteiro.mostradas().empty() ? QString() : roteiro.mostradas().back().texto.simplified()));
            std::fflush(stdout);
            roteiro.roteiro().mostradas.clear();
            QThread::msleep(50);
            gravou = g.salvarNotaFiscal_Fase2(venda.v);
        }
        if (insistir) roteiro.roteiro().mostradas.clear();
        if (!gravou || !roteiro.mostradas().empty()) {
            const QString texto = roteiro.mostradas().empty() ? QString() : roteiro.mostradas().back().texto;
            std::printf("FALHA %s\n", qPrintable(texto));
            std::fflush(stdout);
            FAIL() << "venda " << i + 1 << " do caixa " << caixa << ": " << texto.toStdString();
        }
        std::printf("GRAVADA %s\n", qPrintable(g.numeroDaNota));
        std::fflush(stdout);
    }
}

// Several tills store at once: every number once, all rows, exact stock.
TEST_P(GravacaoConcorrencia, VariosCaixasAoMesmoTempoNuncaRepetemNumero) {
    const bool pg = GetParam() == db::Motor::PostgreSQL;
    const int caixas = cargaCompleta() && pg ? 8 : 4;
    const int porCaixa = cargaCompleta() ? (pg ? 200 : 50) : 25;
    calibrar();
    if (HasFailure()) return;

    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int k = 1; k <= caixas; ++k) filhos.push_back(iniciarCaixa(banco().stringConexao(), pastaDosFilhos(), k, porCaixa));
    QSet<QString> numeros;
    int gravadas = 0;
    for (std::size_t k = 0; k < filhos.size(); ++k) {
        QProcess& p = *filhos[k];
        const bool terminou = p.waitForFinished(10 * 60 * 1000);
        if (!terminou) p.kill();
        p.waitForFinished();
        const QString saida = QString::fromLocal8Bit(p.readAll());
        EXPECT_TRUE(terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            << "caixa " << k + 1 << ":\n" << saida.toStdString();
        for (const QString& l : saida.split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("GRAVADA "))) {
                ++gravadas;
                numeros.insert(l.mid(8).trimmed());
            }
    }
    EXPECT_EQ(gravadas, caixas * porCaixa);
    EXPECT_EQ(numeros.size(), caixas * porCaixa) << "números repetidos entre os caixas";
    verificarVendasInteiras(1 + caixas * porCaixa, true);
}

// A till killed in the middle of its stores leaves only whole sales, and the
// next till goes on from the last stored number.
TEST_P(GravacaoConcorrencia, CaixaMortoNoMeioDaGravacaoSoDeixaVendasInteiras) {
    const int mortes = cargaCompleta() ? 20 : 6;
    calibrar();
    if (HasFailure()) return;

    const quint32 semente = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("semente %1").arg(semente).toStdString());
    QRandomGenerator sorteio(semente);
    for (int m = 0; m < mortes; ++m) {
        auto p = iniciarCaixa(banco().stringConexao(), pastaDosFilhos(), m + 1, 0);
        // After the first stored sale the child is in its loop; it dies a
        // few milliseconds later, somewhere inside a store.
        QString saida;
        while (!saida.contains(QStringLiteral("GRAVADA ")) && p->state() != QProcess::NotRunning &&
               p->waitForReadyRead(60 * 1000))
            saida += QString::fromLocal8Bit(p->readAll());
        ASSERT_TRUE(saida.contains(QStringLiteral("GRAVADA "))) << saida.toStdString();
        QThread::usleep(sorteio.bounded(200, 30000));
        p->kill();   // SIGKILL: no rollback from the till, the engine must cope
        p->waitForFinished();
        saida += QString::fromLocal8Bit(p->readAll());
        EXPECT_FALSE(saida.contains(QStringLiteral("FALHA"))) << saida.toStdString();
    }

    // A till started afterwards stores normally (no lock left behind).
    auto p = iniciarCaixa(banco().stringConexao(), pastaDosFilhos(), 99, 3);
    ASSERT_TRUE(p->waitForFinished(5 * 60 * 1000));
    EXPECT_EQ(p->exitCode(), 0) << QString::fromLocal8Bit(p->readAll()).toStdString();

    const qint64 vendas = numero(conexao(), QStringLiteral("select count(*) from Lancto"));
    EXPECT_GE(vendas, 1 + mortes + 3);
    verificarVendasInteiras(vendas, false);
}

// A failure at each table the store writes: the store answers False, tells
// the reserved number and the reason, leaves the database exactly as it was,
// and stores the sale once when retried after the cause is gone.
TEST_P(GravacaoConcorrencia, FalhaInjetadaEmCadaTabelaNaoDeixaNada) {
    calibrar();
    if (HasFailure()) return;
    db::Conexao& c = conexao();
    const bool pg = GetParam() == db::Motor::PostgreSQL;
    if (pg)
        c.executar(QStringLiteral("CREATE FUNCTION kelv_falha_injetada() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                  "BEGIN RAISE EXCEPTION 'falha injetada em %', TG_TABLE_NAME; END $$"));

    struct Caso {
        const char* tabela;
        const char* operacao;
        const char* quando;   // a condition on NEW: the failure hits one row of several
    } casos[] = {
        {"Sequencial", "UPDATE", nullptr},
        {"Lancto", "INSERT", nullptr},
        {"IteLcto", "INSERT", nullptr},
        {"IteLcto", "INSERT", "NEW.cdIteLcto = 3"},
        {"IteLote", "UPDATE", nullptr},
        {"Produto", "UPDATE", nullptr},
        {"Produto", "UPDATE", "NEW.cdProduto = 202"},
        {"Parcela", "INSERT", nullptr},
        {"Recibo", "INSERT", nullptr},
        {"IteRecibo", "INSERT", nullptr},
        {"Caixa", "INSERT", nullptr},
        {"Caixa", "INSERT", "NEW.dsExtenso = 'Ch a Prazo'"},
        {"MovConta", "INSERT", nullptr},
        {"Cheque", "INSERT", nullptr},
        {"Pessoa", "UPDATE", nullptr},
    };
    for (const Caso& caso : casos) {
        const QString tabela = QLatin1String(caso.tabela);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(caso.operacao), tabela, QLatin1String(caso.quando)).toStdString());
        if (porVenda_.value(tabela) == 0 && caso.operacao == std::string("INSERT")) {
            std::printf("[ PENDENTE ] a venda do cenário não escreve em %s: caso não verificado\n", caso.tabela);
            continue;
        }
        // The customer goes back to inactive, so that the store updates the row.
        c.executar(QStringLiteral("update Pessoa set dsAtivo = 'N' where cdPessoa = 5"));
        const QString quando = caso.quando ? QStringLiteral(" WHEN (%1)").arg(QLatin1String(caso.quando)) : QString();
        c.executar(pg ? QStringLiteral("CREATE TRIGGER falha_injetada BEFORE %1 ON %2 FOR EACH ROW%3 "
                                       "EXECUTE FUNCTION kelv_falha_injetada()")
                            .arg(QLatin1String(caso.operacao), tabela, quando)
                      : QStringLiteral("CREATE TRIGGER falha_injetada BEFORE %1 ON %2%3 BEGIN "
                                       "SELECT RAISE(ABORT, 'falha injetada em %2'); END")
                            .arg(QLatin1String(caso.operacao), tabela, quando));
        const QStringList antes = instantaneo(c);
        const QMap<QString, qint64> contagemAntes = contagens(c);
        const QString proximo = numeroDaVenda(numero(c, QStringLiteral("select nrPedidos from Sequencial")) + 1);

        roteiro_.roteiro().mostradas.clear();
        TRegistroDeEventos registro(c);
        Venda venda(c);
        TGravacaoVenda g(c, &registro);
        EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_FALSE(g.gravada);
        EXPECT_FALSE(c.emTransacao());
        EXPECT_EQ(instantaneo(c), antes);
        ASSERT_EQ(roteiro_.mostradas().size(), 1u);
        const ui::Mensagem& m = roteiro_.mostradas()[0];
        // The counter is read before the first write: the number is known at every failure.
        EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Não foi possível salvar o lançamento de número: ") + proximo +
                                       QStringLiteral(". Motivo: ")))
            << m.texto.toStdString();
        EXPECT_TRUE(m.texto.contains(QStringLiteral("falha injetada"), Qt::CaseInsensitive)) << m.texto.toStdString();
        EXPECT_EQ(m.titulo, QStringLiteral("Erro ao salvar este pedido."));
        EXPECT_EQ(m.icone, ui::Icone::Erro);

        // The cause removed, F2 again on the same sale: stored once, under the number not used.
        c.executar(pg ? QStringLiteral("DROP TRIGGER falha_injetada ON ") + tabela
                      : QStringLiteral("DROP TRIGGER falha_injetada"));
        roteiro_.roteiro().mostradas.clear();
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_TRUE(roteiro_.mostradas().empty());
        EXPECT_EQ(g.numeroDaNota, proximo);
        EXPECT_EQ(diferenca(contagens(c), contagemAntes), porVenda_);
        const QStringList gravada = instantaneo(c);
        EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_EQ(instantaneo(c), gravada);
    }
}

// The sale's event-log row is written in the sale's own transaction: a
// failure of it stores nothing of the sale, is told with its reason, and the
// next F2 stores the sale with its row, once.
TEST_P(GravacaoConcorrencia, FalhaDoRegistroDeEventosNaoGravaAVendaSemEle) {
    calibrar();
    if (HasFailure()) return;
    db::Conexao& c = conexao();
    if (GetParam() == db::Motor::PostgreSQL) {
        c.executar(QStringLiteral("CREATE FUNCTION kelv_falha_injetada() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                  "BEGIN RAISE EXCEPTION 'falha injetada em %', TG_TABLE_NAME; END $$"));
        c.executar(QStringLiteral("CREATE TRIGGER falha_injetada BEFORE INSERT ON LogEventos FOR EACH ROW "
                                  "EXECUTE FUNCTION kelv_falha_injetada()"));
    } else {
        c.executar(QStringLiteral("CREATE TRIGGER falha_injetada BEFORE INSERT ON LogEventos BEGIN "
                                  "SELECT RAISE(ABORT, 'falha injetada em LogEventos'); END"));
    }
    const QMap<QString, qint64> antes = contagens(c);
    roteiro_.roteiro().mostradas.clear();
    TRegistroDeEventos registro(c);
    Venda venda(c);
    TGravacaoVenda g(c, &registro);
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_FALSE(g.gravada);
    ASSERT_EQ(roteiro_.mostradas().size(), 1u);
    const QString aviso = roteiro_.mostradas()[0].texto;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Não foi possível salvar o lançamento"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("falha injetada em LogEventos"), Qt::CaseInsensitive)) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("foi salvo"))) << aviso.toStdString();
    const QMap<QString, qint64> depoisDaFalha = diferenca(contagens(c), antes);
    for (auto it = depoisDaFalha.cbegin(); it != depoisDaFalha.cend(); ++it) EXPECT_EQ(it.value(), 0) << it.key().toStdString();

    if (GetParam() == db::Motor::PostgreSQL) {
        c.executar(QStringLiteral("DROP TRIGGER falha_injetada ON LogEventos"));
        c.executar(QStringLiteral("DROP FUNCTION kelv_falha_injetada()"));
    } else {
        c.executar(QStringLiteral("DROP TRIGGER falha_injetada"));
    }
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_TRUE(g.gravada);
    EXPECT_EQ(diferenca(contagens(c), antes), porVenda_);
    const QStringList gravada = instantaneo(c);
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_EQ(instantaneo(c), gravada);
    EXPECT_EQ(numero(c, QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL + 2);
}

INSTANCIAR_EM_CADA_BANCO(GravacaoConcorrencia);

namespace {

// The same tills on a PostgreSQL cluster of the test's own, which the test restarts.
class ServidorReiniciado : public ComServidorPostgresProprio<GravacaoConcorrencia> {};

// The tills' output, read as it comes.
struct CaixaEmProcesso {
    std::unique_ptr<QProcess> p;
    QString saida;
    int gravadas() const { return int(saida.count(QStringLiteral("GRAVADA "))); }
};

} // namespace

// Keeps CPU cores busy while it lives: the restarts below happen on a
// loaded machine, where a till's reopening may land while the server is
// still going down.
class CargaDeCpu {
public:
    explicit CargaDeCpu(int linhas) {
        for (int i = 0; i < linhas; ++i)
            linhas_.emplace_back([this] {
                volatile std::uint64_t x = 0;
                while (!parar_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
            });
    }
    ~CargaDeCpu() {
        parar_ = true;
        for (std::thread& t : linhas_) t.join();
    }

private:
    std::atomic<bool> parar_{false};
    std::vector<std::thread> linhas_;
};

// The server restarted twice in quick succession while four tills sell, on
// a loaded machine: the second restart comes as soon as one till is selling
// again, while the others are still reopening (their reopenings land while
// the server goes down again). Every till goes on selling by itself (its
// connection reopened whenever found lost or closed, F2 again on a sale that
// failed), the numbers stay contiguous, every sale whole, the stock exact.
TEST_P(ServidorReiniciado, QuatroCaixasContinuamVendendo) {
    calibrar();
    if (HasFailure()) return;
    const QString parada = pastaDosFilhos() + QStringLiteral("/parar");
    std::vector<CaixaEmProcesso> caixas(4);
    for (std::size_t k = 0; k < caixas.size(); ++k)
        caixas[k].p = iniciarCaixa(banco().stringConexao(), pastaDosFilhos(), int(k) + 1, 0, parada);
    // Waits until every till has stored `n` sales (or one of them ended).
    auto esperarVendas = [&](const std::vector<int>& n) {
        QDeadlineTimer prazo(5 * 60 * 1000);
        for (;;) {
            bool todos = true;
            for (std::size_t k = 0; k < caixas.size(); ++k) {
                CaixaEmProcesso& c = caixas[k];
                c.p->waitForReadyRead(20);
                c.saida += QString::fromLocal8Bit(c.p->readAll());
                if (c.p->state() == QProcess::NotRunning) return false;
                todos = todos && c.gravadas() >= n[k];
            }
            if (todos) return true;
            if (prazo.hasExpired()) return false;
        }
    };
    auto saidas = [&] {
        std::string r;
        for (const CaixaEmProcesso& c : caixas) r += c.saida.right(3000).toStdString() + "\n----\n";
        return r;
    };
    EXPECT_TRUE(esperarVendas({3, 3, 3, 3})) << saidas();

    {
        CargaDeCpu carga(std::max(2, QThread::idealThreadCount() / 2));
        std::vector<int> antes;
        for (const CaixaEmProcesso& c : caixas) antes.push_back(c.gravadas());
        ASSERT_TRUE(servidor().reiniciar());
        // The second restart as soon as any till has sold again.
        QDeadlineTimer prazo(2 * 60 * 1000);
        for (bool algum = false; !algum && !prazo.hasExpired();) {
            for (std::size_t k = 0; k < caixas.size(); ++k) {
                caixas[k].p->waitForReadyRead(5);
                caixas[k].saida += QString::fromLocal8Bit(caixas[k].p->readAll());
                algum = algum || caixas[k].gravadas() > antes[k];
            }
        }
        ASSERT_TRUE(servidor().reiniciar());
        std::vector<int> depois;
        for (const CaixaEmProcesso& c : caixas) depois.push_back(c.gravadas() + 5);
        EXPECT_TRUE(esperarVendas(depois)) << "os caixas não voltaram a vender depois dos reinícios\n" << saidas();
    }

    QFile(parada).open(QIODevice::WriteOnly);
    QSet<QString> numeros;
    int gravadas = 0;
    for (std::size_t k = 0; k < caixas.size(); ++k) {
        QProcess& p = *caixas[k].p;
        const bool terminou = p.waitForFinished(5 * 60 * 1000);
        if (!terminou) p.kill();
        p.waitForFinished();
        caixas[k].saida += QString::fromLocal8Bit(p.readAll());
        EXPECT_TRUE(terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            << "caixa " << k + 1 << ":\n" << caixas[k].saida.toStdString();
        for (const QString& l : caixas[k].saida.split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("GRAVADA "))) {
                ++gravadas;
                numeros.insert(l.mid(8).trimmed());
            }
    }
    EXPECT_EQ(numeros.size(), gravadas) << "números repetidos entre os caixas";

    // Each till reopened its connection at least once, and said so.
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select count(*) from LogEventos where dsEvento = :E"));
    q.param(QStringLiteral("E"), textoConexaoReaberta());
    q.open();
    EXPECT_GE(q.campo(0).asLargeInt(), 4);
    q.close();
    q.setSQL(QStringLiteral("delete from LogEventos where dsEvento = :E"));
    q.param(QStringLiteral("E"), textoConexaoReaberta());
    q.execSQL();
    verificarVendasInteiras(1 + gravadas, false);
}

INSTANTIATE_TEST_SUITE_P(Bancos, ServidorReiniciado, ::testing::Values(db::Motor::PostgreSQL), nomeDoMotorNoTeste);

} // namespace arquivo_GravacaoConcorrenciaTest
