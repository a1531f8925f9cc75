// The till's sums over a year of Caixa rows (1 000 000 rows, 365 days, four
// tills, three shifts, five operators, 500 000 stored launches), on SQLite
// and on PostgreSQL, with the Caixa indexes of the schema:
//   BM_SomasFechamentoDoDia   the partial closing's three sums of one shift
//                             (anchor: its three statements, bare);
//   BM_ResumoMeiosDoDia       the till summary of one day, every till and operator;
//   BM_ResumoMeiosDoAno       the till summary of the whole year.
// Beside each, "nua_ms" is the same summary statement run through the bare
// driver (bench/ConsultaNua.h, first row read) in the same run, and "x_nua"
// the ratio of ours over it. Times in milliseconds.
// PostgreSQL runs on the server named by KELV_TEST_PG in a database of its
// own, dropped at the end; without it the PostgreSQL cases are skipped.

#include "bench/BancoDeBench.h"
#include "bench/ConsultaNua.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "printing/MeiosPagamento.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int LINHAS = 1000000;
const QDate INICIO(2024, 1, 1);
const QDate DIA(2024, 6, 15);   // a mid-year day

class Ano {
public:
    explicit Ano(db::Motor motor) : motor_(motor), banco_(motor, "resumo_caixa") {
        if (banco_.indisponivel()) return;
        conexao_ = std::make_unique<db::Conexao>(QStringLiteral("BenchResumo"));
        conexao_->definirStringConexao(banco_.stringConexao());
        conexao_->abrir();
        db::prepararEsquema(*conexao_);
        povoar();
    }
    const char* indisponivel() const { return banco_.indisponivel(); }
    db::Conexao& conexao() { return *conexao_; }
    db::Motor motor() const { return motor_; }
    const QString& stringConexao() const { return banco_.stringConexao(); }

private:
    // Two Caixa rows per launch; row i falls on day i mod 365.
    void povoar() {
        const bool lite = motor_ == db::Motor::SQLite;
        // The row numbers 0 to n: a recursive series on SQLite, generate_series on PostgreSQL.
        const auto serie = [lite](int n) {
            return lite ? QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                              .arg(n)
                        : QString();
        };
        const auto de = [lite](int n) {
            return lite ? QStringLiteral(" FROM s") : QStringLiteral(" FROM generate_series(0, %1) AS s(i)").arg(n);
        };
        const QString texto = lite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
        const QString data = lite ? QStringLiteral("strftime('%Y-%m-%d 00:00:00.000', '2024-01-01', '+' || (i % 365) || ' days')")
                                  : QStringLiteral("TIMESTAMP '2024-01-01' + (i % 365) * INTERVAL '1 day'");
        const QString divisao = QStringLiteral("(i / 2)");
        conexao_->iniciarTransacao();
        conexao_->executar(serie(LINHAS / 2 - 1) +
                           QStringLiteral("INSERT INTO Lancto (dsLancamento, cdPessoa, dsStatus) SELECT ") +
                           texto.arg(QStringLiteral("i")) + QStringLiteral(", 1 + i % 50, 'F'") +
                           de(LINHAS / 2 - 1));
        // Of every 20 rows: one receipt of accounts, one withdrawal, one
        // supply, the rest sales; seven payment texts in turn.
        const QString sql =
            serie(LINHAS - 1) +
            QStringLiteral(
                "INSERT INTO Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, dsDeb_Cred, "
                "dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) SELECT ") +
            texto.arg(divisao) + QStringLiteral(", 1 + ") + divisao + QStringLiteral(" % 50, 'F', 5 + i % 5, ") + data +
            QStringLiteral(
                ", (i % 100) + 0.5, CASE WHEN i % 20 = 1 THEN 'D' ELSE 'C' END, "
                "CASE i % 7 WHEN 0 THEN 'Dinheiro' WHEN 1 THEN 'Ch a Vista' WHEN 2 THEN 'Ch a Prazo' WHEN 3 THEN "
                "'Cartão' WHEN 4 THEN 'Vend Prazo' WHEN 5 THEN 'Credito' ELSE 'Depóst Bancário' END, "
                "CASE i % 20 WHEN 0 THEN 'Recebimento de Contas' WHEN 1 THEN 'Sangria' WHEN 2 THEN 'Suprimento' "
                "ELSE 'Venda de Produtos' END, 'F', 1 + (i / 7) % 3, 1 + (i / 3) % 4") +
            de(LINHAS - 1);
        conexao_->executar(sql);
        conexao_->confirmarTransacao();
        // As the server's autovacuum leaves long-lived tables: statistics and,
        // on PostgreSQL, the visibility map the index-only reads rely on.
        const QString analisar = lite ? QStringLiteral("ANALYZE ") : QStringLiteral("VACUUM ANALYZE ");
        conexao_->executar(analisar + QStringLiteral("Caixa"));
        conexao_->executar(analisar + QStringLiteral("Lancto"));
    }

    db::Motor motor_;
    BancoDeBench banco_;
    std::unique_ptr<db::Conexao> conexao_;
};

// The years built so far; emptied before the application object goes (their
// connections need it).
std::map<db::Motor, std::unique_ptr<Ano>> anos;

Ano* ano(db::Motor motor) {
    auto& a = anos[motor];
    if (!a) a = std::make_unique<Ano>(motor);
    return a.get();
}

db::Motor motorDo(const benchmark::State& state) {
    return state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
}

QString dataNua(db::Motor motor, const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) +
           (motor == db::Motor::SQLite ? QStringLiteral(" 00:00:00.000") : QStringLiteral(" 00:00:00"));
}

// The summary of the range through our query, with the bare driver beside it.
void resumo(benchmark::State& state, const QDate& inicio, const QDate& fim) {
    Ano* a = ano(motorDo(state));
    if (a->indisponivel()) {
        state.SkipWithError(a->indisponivel());
        return;
    }
    TFiltroMeiosPagamento f;
    f.inicio = inicio;
    f.fim = fim;
    ConsultaNua nua(a->motor(), a->stringConexao(), a->conexao().textoSql(sqlMeiosPagamento(f))->preparado);
    double nossos = 0, nus = 0;
    Currency total;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        const TFigurasMeiosPagamento v = lerMeiosPagamento(a->conexao(), f);
        nossos += static_cast<double>(r.nsecsElapsed()) / 1e6;
        total = v.total();
        r.restart();
        benchmark::DoNotOptimize(nua.consultar({dataNua(a->motor(), inicio), dataNua(a->motor(), fim)}));
        nus += static_cast<double>(r.nsecsElapsed()) / 1e6;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = nossos / n;
    state.counters["nua_ms"] = nus / n;
    state.counters["x_nua"] = nus > 0 ? nossos / nus : 0;
    state.counters["total"] = total.paraDouble();
}

void BM_ResumoMeiosDoDia(benchmark::State& state) { resumo(state, DIA, DIA); }
BENCHMARK(BM_ResumoMeiosDoDia)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ResumoMeiosDoAno(benchmark::State& state) { resumo(state, INICIO, INICIO.addDays(364)); }
BENCHMARK(BM_ResumoMeiosDoAno)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SomasFechamentoDoDia(benchmark::State& state) {
    Ano* a = ano(motorDo(state));
    if (a->indisponivel()) {
        state.SkipWithError(a->indisponivel());
        return;
    }
    TTurnoFechamento t;
    t.dataServidor = DIA.toString(QStringLiteral("dd/MM/yyyy"));
    t.turno = 1;
    t.caixa = 1;
    // Rows of day d carry the operator 5 + d % 5 (both follow the row number).
    t.operador = 5 + static_cast<int>(INICIO.daysTo(DIA) % 5);
    // The anchor: the same three statements through the bare driver.
    ConsultaNua operacoes(a->motor(), a->stringConexao(), a->conexao().textoSql(sqlSomasOperacoesCaixa())->preparado);
    ConsultaNua porMeio(a->motor(), a->stringConexao(), a->conexao().textoSql(sqlSomasPorMeio())->preparado);
    const QVariant data = dataNua(a->motor(), DIA);
    double nossos = 0, nus = 0, dinheiro = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        dinheiro = lerSomasFechamento(a->conexao(), t).dinheiro().paraDouble();
        nossos += static_cast<double>(r.nsecsElapsed()) / 1e6;
        r.restart();
        benchmark::DoNotOptimize(operacoes.consultar({data, t.turno, t.caixa, t.operador}));
        for (const char* tipo : {"Venda de Produtos", "Recebimento de Contas"})
            benchmark::DoNotOptimize(porMeio.consultar({data, QString::fromUtf8(tipo), t.caixa, t.turno, t.operador}));
        nus += static_cast<double>(r.nsecsElapsed()) / 1e6;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = nossos / n;
    state.counters["nua_ms"] = nus / n;
    state.counters["x_nua"] = nus > 0 ? nossos / nus : 0;
    state.counters["dinheiro"] = dinheiro;
}
BENCHMARK(BM_SomasFechamentoDoDia)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    anos.clear();
    return 0;
}
