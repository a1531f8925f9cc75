// Loading a stored pre-sale into the real sale screen (offscreen), on SQLite
// and PostgreSQL: pre-sales of 10, 300 and 1 000 items loaded with
// carregarPrevendaSelecionada, reported in milliseconds per item
// ("ms_por_item"), beside the same number of items typed one by one through
// the item entry (adicionarItemPeloCodigo) on the same screen and database.
// The target: the per-item time of a 1 000-item pre-sale within 1.5x of that
// of a 10-item one.
// PostgreSQL runs on the server named by KELV_TEST_PG in a database of its
// own, dropped at the end; without it the PostgreSQL cases are skipped.

#include "core/DataModulo.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/sale/TelaDeTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include "bench/BancoDeBench.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// A database with the demo data and pre-sales 10, 300 and 1000 of as many
// items (the demo's goods in turn), on one engine.
class Base {
public:
    explicit Base(db::Motor motor) : banco_(motor, "prevenda") {
        if (banco_.indisponivel()) return;
        const QString& string = banco_.stringConexao();
        db::Conexao c(QStringLiteral("BenchCarga"));
        c.definirStringConexao(string);
        c.abrir();
        db::prepararEsquema(c);
        db::carregarDadosDemo(c);
        const int produtos[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
        c.iniciarTransacao();
        for (int n : {10, 300, 1000}) {
            db::Query q(c);
            q.setSQL(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dtEmissao, vlValor, "
                                    "dsFormatacao, dsImpresso, dsEmUso, Conferido, nrObjeto) values (:n, 4, 2, :d, :v, "
                                    "'0', 'N', 'N', 1, 0)"));
            q.param(QStringLiteral("n"), n);
            q.param(QStringLiteral("d"), QDateTime::currentDateTime());
            q.param(QStringLiteral("v"), 1.0 * n);
            q.execSQL();
            for (int k = 1; k <= n; ++k) {
                q.setSQL(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                        "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (:n, :k, :p, 1, 1, "
                                        "1, 0, 0, 'A')"));
                q.param(QStringLiteral("n"), n);
                q.param(QStringLiteral("k"), k);
                q.param(QStringLiteral("p"), produtos[k % 10]);
                q.execSQL();
            }
        }
        c.confirmarTransacao();
    }
    const char* indisponivel() const { return banco_.indisponivel(); }
    const QString& stringConexao() const { return banco_.stringConexao(); }

private:
    BancoDeBench banco_;
};

std::map<int, std::unique_ptr<Base>>& bases() {
    static std::map<int, std::unique_ptr<Base>> b;
    return b;
}

Base* base(db::Motor motor) {
    auto& b = bases()[static_cast<int>(motor)];
    if (!b) b = std::make_unique<Base>(motor);
    return b.get();
}

// The sale screen on its own connection, the recipient already person 2.
class Caixa {
public:
    explicit Caixa(Base& b) {
        modulo_ = std::make_unique<TDModulo>();
        modulo_->Conexao.definirStringConexao(b.stringConexao());
        modulo_->Conexao.abrir();
        anterior_ = DModulo;
        DModulo = modulo_.get();
        tela_.abrir(pasta_.path(), [](TPrincipal& t) { t.isNFC = true; });
    }
    ~Caixa() {
        tela_.fechar();
        DModulo = anterior_;
        modulo_.reset();
    }
    TPrincipal& tela() { return *tela_.tela; }
    void destinatario() {
        DadosDestinatario d;
        d.codigo = QStringLiteral("2");
        d.UF = QStringLiteral("SP");
        d.indFinal = 1;
        d.idDest = 1;
        d.indIEDest = QStringLiteral("9");
        d.tipoDestinatario = QStringLiteral("PFSEMIE");
        tela_->dest = TDestinatario2G::NovoDestinatario(d);
    }

private:
    QTemporaryDir pasta_;
    std::unique_ptr<TDModulo> modulo_;
    TDModulo* anterior_ = nullptr;
    TelaDeTeste tela_;
};

int itensNaTela(TPrincipal& t) { return t.listaDeItensNF ? t.listaDeItensNF->Count() : 0; }

// range(0): 0 SQLite, 1 PostgreSQL; range(1): the items.
void BM_CarregarPrevenda(benchmark::State& state) {
    const db::Motor motor = state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
    const int itens = static_cast<int>(state.range(1));
    Base* b = base(motor);
    if (b->indisponivel()) {
        state.SkipWithError(b->indisponivel());
        return;
    }
    Caixa caixa(*b);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        caixa.tela().cancelarTela(1, false, false);
        caixa.destinatario();
        state.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        const bool ok = caixa.tela().carregarPrevendaSelecionada(itens);
        total += static_cast<double>(relogio.nsecsElapsed()) / 1e6;
        if (!ok || itensNaTela(caixa.tela()) != itens) {
            state.SkipWithError("a pré-venda não carregou inteira");
            return;
        }
    }
    state.counters["ms_por_item"] = total / static_cast<double>(state.iterations()) / itens;
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_CarregarPrevenda)
    ->ArgNames({"pg", "itens"})
    ->ArgsProduct({{0, 1}, {10, 300, 1000}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same number of items typed one by one (product codes) on the same screen.
void BM_ItensDigitados(benchmark::State& state) {
    const db::Motor motor = state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
    const int itens = static_cast<int>(state.range(1));
    Base* b = base(motor);
    if (b->indisponivel()) {
        state.SkipWithError(b->indisponivel());
        return;
    }
    Caixa caixa(*b);
    const int produtos[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        caixa.tela().cancelarTela(1, false, false);
        caixa.destinatario();
        state.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        for (int k = 1; k <= itens; ++k)
            caixa.tela().adicionarItemPeloCodigo(QString::number(produtos[k % 10]), tiposItemVenda(), false);
        total += static_cast<double>(relogio.nsecsElapsed()) / 1e6;
        if (itensNaTela(caixa.tela()) != itens) {
            state.SkipWithError("os itens não entraram todos");
            return;
        }
    }
    state.counters["ms_por_item"] = total / static_cast<double>(state.iterations()) / itens;
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_ItensDigitados)
    ->ArgNames({"pg", "itens"})
    ->ArgsProduct({{0, 1}, {10, 300, 1000}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    bases().clear();
    benchmark::Shutdown();
    return 0;
}
