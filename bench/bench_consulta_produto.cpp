// The product look-up of item entry on a catalogue of 100 000 products, on
// SQLite and on PostgreSQL: by bar code (a scanned item), by internal
// reference, and the product search's description query with its row limit.
// PostgreSQL runs on the server named by KELV_TEST_PG (an ADO-style string,
// see tests/fixtures/BancoDeTeste.h) in a database of its own, dropped at the
// end; without it the PostgreSQL cases are skipped.

#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "sale/ConsultaProduto.h"
#include "sale/FrmConsultaProduto.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int PRIMEIRO = 1000;
constexpr int PRODUTOS = 100000;

QString codigoDeBarras(int cd) { return QStringLiteral("789%1").arg(cd, 10, 10, QLatin1Char('0')); }

// A catalogue database on one engine, built once per run.
class Catalogo {
public:
    explicit Catalogo(db::Motor motor) : motor_(motor) {
        QString string;
        if (motor == db::Motor::SQLite) {
            string = QStringLiteral("Provider=SQLite;Data Source=") + pasta_.filePath(QStringLiteral("bench.db"));
        } else {
            admin_ = QString::fromLocal8Bit(qgetenv("KELV_TEST_PG"));
            if (admin_.isEmpty()) {
                indisponivel_ = "KELV_TEST_PG não definido: sem servidor PostgreSQL";
                return;
            }
            db::Conexao admin(QStringLiteral("AdminBench"));
            admin.definirStringConexao(admin_);
            admin.abrir();
            banco_ = QStringLiteral("kelv_bench_consulta_%1").arg(QCoreApplication::applicationPid());
            admin.executar(QStringLiteral("CREATE DATABASE ") + banco_ +
                           QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
            auto s = db::StringConexao::ler(admin_);
            s.banco = banco_;
            string = s.texto();
        }
        conexao_ = std::make_unique<db::Conexao>(QStringLiteral("Bench"));
        conexao_->definirStringConexao(string);
        conexao_->abrir();
        db::prepararEsquema(*conexao_);
        db::carregarDadosDemo(*conexao_);
        povoar();
    }
    ~Catalogo() {
        conexao_.reset();
        if (banco_.isEmpty()) return;
        try {
            db::Conexao admin(QStringLiteral("AdminBench"));
            admin.definirStringConexao(admin_);
            admin.abrir();
            admin.executar(QStringLiteral("DROP DATABASE IF EXISTS ") + banco_ + QStringLiteral(" WITH (FORCE)"));
        } catch (...) {
        }
    }

    const char* indisponivel() const { return indisponivel_; }
    db::Conexao& conexao() { return *conexao_; }

private:
    // 100 000 active goods, codes PRIMEIRO.., bar codes 789 + ten digits,
    // references "R" + code, internal references "D" + code.
    void povoar() {
        const QString colunas = QStringLiteral(
            "INSERT INTO Produto (cdProduto, nmProduto, dsProdutoNota, dsUnidade, cdFabricante, dsReferencia, "
            "cdCodigoDic, dsAtivo, dsTIPO_ITEM, tipoComposicao, Fabricacao, cdGrupo, cdPessoa_1, nrQtdReal, "
            "vlPreco, vlAtacado, dsCodTributacao, dsSituacaoTributaria, cdClassificacaoFiscal, dsCFOPD, dsCFOPF) ");
        const QString valores = QStringLiteral(
            "i, 'PRODUTO ' || i, 'PRODUTO ' || i, 'UN', %1, 'R' || i, 'D' || i, 'S', '00', 0, 'T', 2, 7, 10, "
            "9.9, 9.5, 'T18', '000', 2, '5102', '6102'");
        const int ultimo = PRIMEIRO + PRODUTOS - 1;
        conexao_->iniciarTransacao();
        if (motor_ == db::Motor::SQLite) {
            conexao_->executar(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < %2) ")
                                   .arg(PRIMEIRO)
                                   .arg(ultimo) +
                               colunas + QStringLiteral("SELECT ") +
                               valores.arg(QStringLiteral("'789' || substr('0000000000' || i, -10)")) +
                               QStringLiteral(" FROM n"));
        } else {
            conexao_->executar(colunas + QStringLiteral("SELECT ") +
                               valores.arg(QStringLiteral("'789' || lpad(i::text, 10, '0')")) +
                               QStringLiteral(" FROM generate_series(%1, %2) AS n(i)").arg(PRIMEIRO).arg(ultimo));
        }
        conexao_->executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, vlAtacado) "
                                          "SELECT cdProduto, 'N', 0, 0 FROM Produto WHERE cdProduto >= %1")
                               .arg(PRIMEIRO));
        conexao_->confirmarTransacao();
        conexao_->executar(QStringLiteral("ANALYZE"));
    }

    db::Motor motor_;
    QTemporaryDir pasta_;
    QString admin_;
    QString banco_;
    const char* indisponivel_ = nullptr;
    std::unique_ptr<db::Conexao> conexao_;
};

std::map<db::Motor, std::unique_ptr<Catalogo>>& catalogos() {
    static std::map<db::Motor, std::unique_ptr<Catalogo>> lista;
    return lista;
}

Catalogo* catalogo(db::Motor motor) {
    auto& c = catalogos()[motor];
    if (!c) c = std::make_unique<Catalogo>(motor);
    return c.get();
}

db::Motor motorDo(const benchmark::State& state) {
    return state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
}

void BM_ConsultaPorCodigoDeBarras(benchmark::State& state) {
    Catalogo* c = catalogo(motorDo(state));
    if (c->indisponivel()) {
        state.SkipWithError(c->indisponivel());
        return;
    }
    TConsultaProduto consulta(c->conexao());
    int i = 0;
    for (auto _ : state) {
        // spread over the catalogue
        const int cd = PRIMEIRO + (i++ * 7919) % PRODUTOS;
        if (!consulta.consultar(codigoDeBarras(cd), tiposItemVenda(), porCodigoBarras)) {
            state.SkipWithError("produto não encontrado");
            break;
        }
        benchmark::DoNotOptimize(consulta.produto());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConsultaPorCodigoDeBarras)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ConsultaPorReferenciaInterna(benchmark::State& state) {
    Catalogo* c = catalogo(motorDo(state));
    if (c->indisponivel()) {
        state.SkipWithError(c->indisponivel());
        return;
    }
    TConsultaProduto consulta(c->conexao());
    int i = 0;
    for (auto _ : state) {
        const int cd = PRIMEIRO + (i++ * 7919) % PRODUTOS;
        if (!consulta.consultar(QStringLiteral("d%1").arg(cd), tiposItemVenda(), porReferenciaInterna)) {
            state.SkipWithError("produto não encontrado");
            break;
        }
        benchmark::DoNotOptimize(consulta.produto());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConsultaPorReferenciaInterna)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One keystroke of the product search's description: "PRODUTO 5" matches
// 11 111 products, of which the first LIMITE_LINHAS are read.
void BM_PesquisaPorDescricao(benchmark::State& state) {
    Catalogo* c = catalogo(motorDo(state));
    if (c->indisponivel()) {
        state.SkipWithError(c->indisponivel());
        return;
    }
    TPesquisaProdutos pesquisa(c->conexao());
    TPesquisaProdutos::Parametros p;
    p.texto = QStringLiteral("produto 5");
    p.criterio = TPesquisaProdutos::descricao;
    p.tiposItem = tiposItemVenda();
    p.limite = TPesquisaProdutos::LIMITE_LINHAS;
    size_t linhas = 0;
    for (auto _ : state) linhas = pesquisa.pesquisar(p).size();
    state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_PesquisaPorDescricao)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    catalogos().clear();  // the PostgreSQL database is dropped here
    benchmark::Shutdown();
    return 0;
}
