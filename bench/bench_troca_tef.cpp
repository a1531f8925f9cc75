// The file exchange with the TEF Dial client, against the simulated client
// process of the tests (tests/simuladores/SimuladorTef.cpp) on a temporary
// root, on SQLite (the request counter):
//   BM_TransacaoTef: one card payment as the card dialog runs it — CRT with
//     its number from Sequencial, the status, the response read and the card
//     built, the CNF and its status — with the exchange's own looks (1 s for
//     a status, 1,5 s for a response) scaled by FATOR;
//   BM_AncoraArquivos: the same four files moved by hand with a look every
//     millisecond and nothing else: what the client itself costs.
// Both report ms per transaction; BM_TransacaoTef also the ratio to the
// anchor measured in the same run ("razao_ancora").

#include "bench/BancoDeBench.h"
#include "payment/ClassesPagamento.h"
#include "payment/EsperaTef.h"
#include "payment/TefArquivos.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/fs/PastasWindows.h"
#include "platform/text/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int TRANSACOES = 20;
// The exchange's looks scaled down: 10 ms between status looks, 15 ms
// between response looks.
constexpr double FATOR = 0.01;

const char* const RESPOSTA =
    "000-000 = CRT\n001-000 = {id}\n002-000 = 123\n003-000 = 2590\n009-000 = 0\n010-000 = REDECARD\n"
    "011-000 = 10\n012-000 = 998877\n022-000 = 14122026\n023-000 = 101500\n027-000 = FIN{id}\n028-000 = 2\n"
    "029-001 = \"COMPROVANTE\"\n029-002 = \"VIA CLIENTE\"\n030-000 = APROVADA\n999-999 = 0\nfim\n";

class EsperaReal : public IEsperaTef {
public:
    bool esperar(int ms) override {
        QThread::usleep(static_cast<unsigned long>(ms * FATOR * 1000));
        return true;
    }
    qint64 limiteRespostaMs() const override { return 60000; }
};

// The simulated client on a temporary root, with `transacoes` CRT + CNF
// answers; stopped at the end.
class Cliente {
public:
    explicit Cliente(int transacoes) {
        definirRaizWindows(raiz_.path());
        for (const char* p : {"TEF_DIAL/Req", "TEF_DIAL/Resp", "Bcard/Req", "Bcard/Resp"})
            QDir().mkpath(raiz_.path() + QLatin1Char('/') + QLatin1String(p));
        QString cenario;
        for (int i = 0; i < transacoes; ++i)
            cenario += QStringLiteral("[tef]\nsts = 1\nresposta:\n") + QLatin1String(RESPOSTA) +
                       QStringLiteral("[tef]\nsts = 1\n");
        const QString arquivo = trabalho_.filePath(QStringLiteral("cenario.txt"));
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly)) f.write(cenario.toUtf8());
        f.close();
        registro_ = trabalho_.filePath(QStringLiteral("registro"));
        processo_.start(QStringLiteral(KELV_SIMULADOR_TEF), {raiz_.path(), arquivo, registro_});
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(registro_ + QStringLiteral("/pronto")) && t.elapsed() < 10000) QThread::msleep(2);
        pronto = QFileInfo::exists(registro_ + QStringLiteral("/pronto"));
    }
    ~Cliente() {
        QFile parar(registro_ + QStringLiteral("/parar"));
        if (parar.open(QIODevice::WriteOnly)) parar.close();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished(5000);
        }
        definirRaizWindows(QString());
    }
    QString req(const QString& nome) const { return raiz_.filePath(QStringLiteral("TEF_DIAL/Req/") + nome); }
    QString resp(const QString& nome) const { return raiz_.filePath(QStringLiteral("TEF_DIAL/Resp/") + nome); }
    bool pronto = false;

private:
    QTemporaryDir raiz_, trabalho_;
    QString registro_;
    QProcess processo_;
};

double ancoraMs = 0;   // the anchor of this run, per transaction

// Waits for a file with a look every millisecond (bounded to 10 s).
bool aguardar(const QString& caminho) {
    for (int i = 0; i < 10000; ++i) {
        if (QFileInfo::exists(caminho)) return true;
        QThread::usleep(1000);
    }
    return false;
}

void gravarRenomeando(const QString& destino, const QByteArray& bytes) {
    const QString tmp = destino + QStringLiteral(".TMP");
    QFile f(tmp);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();
    QFile::rename(tmp, destino);
}

void BM_AncoraArquivos(benchmark::State& state) {
    Cliente cliente(TRANSACOES);
    if (!cliente.pronto) return state.SkipWithError("simulador não iniciou");
    int id = 1;
    QElapsedTimer relogio;
    qint64 total = 0;
    for (auto _ : state) {
        relogio.start();
        const QByteArray crt = "000-000 = CRT\r\n001-000 = " + QByteArray::number(id) +
                               "\r\n002-000 = 123 \r\n003-000 = 2590\r\n999-999 = 0\r\n";
        gravarRenomeando(cliente.req(QStringLiteral("IntPos.001")), crt);
        if (!aguardar(cliente.resp(QStringLiteral("IntPos.STS")))) return state.SkipWithError("sem status");
        QFile::remove(cliente.resp(QStringLiteral("IntPos.STS")));
        if (!aguardar(cliente.resp(QStringLiteral("IntPos.001")))) return state.SkipWithError("sem resposta");
        QFile r(cliente.resp(QStringLiteral("IntPos.001")));
        if (r.open(QIODevice::ReadOnly)) benchmark::DoNotOptimize(r.readAll());
        r.close();
        QFile::rename(cliente.resp(QStringLiteral("IntPos.001")), cliente.resp(QStringLiteral("Resposta.%1").arg(id)));
        const QByteArray cnf = "000-000 = CNF\r\n001-000 = " + QByteArray::number(id) + "\r\n999-999 = 0\r\n";
        gravarRenomeando(cliente.req(QStringLiteral("IntPos.001")), cnf);
        if (!aguardar(cliente.resp(QStringLiteral("IntPos.STS")))) return state.SkipWithError("sem status do CNF");
        QFile::remove(cliente.resp(QStringLiteral("IntPos.STS")));
        total += relogio.nsecsElapsed();
        ++id;
    }
    ancoraMs = total / 1e6 / static_cast<double>(state.iterations());
    state.counters["ms_por_transacao"] = ancoraMs;
}
BENCHMARK(BM_AncoraArquivos)->Iterations(TRANSACOES)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransacaoTef(benchmark::State& state) {
    BancoDeBench banco(db::Motor::SQLite, "tef");
    db::Conexao conexao(QStringLiteral("BenchTef"));
    conexao.definirStringConexao(banco.stringConexao());
    conexao.abrir();
    db::prepararEsquema(conexao);
    db::carregarDadosDemo(conexao);
    Cliente cliente(TRANSACOES);
    if (!cliente.pronto) return state.SkipWithError("simulador não iniciou");
    EsperaReal espera;
    IEsperaTef* anterior = definirEsperaTef(&espera);
    TPagamentoEmCartao cartao(&conexao);
    QElapsedTimer relogio;
    qint64 total = 0;
    for (auto _ : state) {
        relogio.start();
        QString id, op, cli;
        int linhas = 0;
        if (!cartao.requisitarTEF(QStringLiteral("123"), QStringLiteral("25,90"), id) ||
            !cartao.pagamentoAutorizado(id, op, cli, linhas, 1) || !cartao.confirmarPagamento()) {
            definirEsperaTef(anterior);
            return state.SkipWithError("transação não aprovada");
        }
        total += relogio.nsecsElapsed();
    }
    definirEsperaTef(anterior);
    const double ms = total / 1e6 / static_cast<double>(state.iterations());
    state.counters["ms_por_transacao"] = ms;
    if (ancoraMs > 0) state.counters["razao_ancora"] = ms / ancoraMs;
}
BENCHMARK(BM_TransacaoTef)->Iterations(TRANSACOES)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
