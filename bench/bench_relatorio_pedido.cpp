// The order report of a launch of 1 000 items: its data read by the
// report's query, laid out and written to a PDF file, on a SQLite database.
// Counters: the pages of the report and the milliseconds per page.

#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/report/Desenho.h"
#include "printing/RelPedidos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The temporary folder is declared before the connection, so it is destroyed after it: the
// database file is closed before its folder is removed. The rows form one launch, keyed by
// '001001', person 5 and status 'F', and the benchmark must open the report with that same key.
struct Base {
    QTemporaryDir pasta;
    std::unique_ptr<db::Conexao> conexao;

    explicit Base(int itens) {
        conexao = std::make_unique<db::Conexao>(QStringLiteral("Bench"));
        conexao->definirStringConexao(QStringLiteral("Provider=SQLite;Data Source=") + pasta.filePath("bench.db"));
        conexao->abrir();
        db::prepararEsquema(*conexao);
        db::Conexao& c = *conexao;
        c.executar(QStringLiteral("insert into Configuracao (cdConfiguracao, nmEmpresa, dsEndereco) values "
                                  "(1, 'MERCADO KELV', 'RUA DA AURORA, 120')"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (5, 'CLIENTE')"));
        c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, "
                                  "vlAcrescimo) values ('001001', 5, 'F', 123456.78, 10, 0)"));
        // One transaction spans both inserts of every item, 2 000 statements for 1 000 items;
        // without it SQLite would commit each one separately. The two statements are set once and
        // only their parameters change in the loop.
        db::Transacao transacao(c);
        db::Query p(c), i(c);
        p.setSQL(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, dsUnidade) "
                                "values (:C, :N, :F, :R, 'UN')"));
        i.setSQL(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto) values ('001001', 5, 'F', :I, :C, :Q, :V, :V)"));
        // k serves as both product code and item number, so each item points to a product of its
        // own.
        for (int k = 1; k <= itens; ++k) {
            p.param(QStringLiteral("C"), k)
                .param(QStringLiteral("N"), QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(k))
                .param(QStringLiteral("F"), QStringLiteral("789%1").arg(k, 10, 10, QLatin1Char('0')))
                .param(QStringLiteral("R"), QStringLiteral("REF-%1").arg(k));
            p.execSQL();
            // Quantities cycle with k: 2 for k = 1, 7 for k = 6, back to 1 for k = 7.
            i.param(QStringLiteral("I"), k).param(QStringLiteral("C"), k).param(QStringLiteral("Q"), 1.0 + k % 7);
            i.param(QStringLiteral("V"), 1.99 * k);
            i.execSQL();
        }
        transacao.confirmar();
    }
};

// The database is filled before the loop, so its cost stays out of the timing.
void BM_RelatorioPedidoEmPdf(benchmark::State& state) {
    Base base(static_cast<int>(state.range(0)));
    const QString arquivo = base.pasta.filePath(QStringLiteral("pedido.pdf"));
    qsizetype paginas = 0;
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // A new report object per pass makes every pass read, lay out and write again.
        TfrmRelPedidos r(*base.conexao);
        r.definirAlturaPagina(297);
        r.legenda(QStringLiteral("QrlnrOrcamento"), QStringLiteral("001001"));
        if (!r.abrirDados(QStringLiteral("001001"), 5, QStringLiteral("F"), 1, 4)) state.SkipWithError("sem itens");
        const rel::Documento d = r.gerar();
        if (!rel::salvarPdf(d, arquivo)) state.SkipWithError("PDF não gravado");
        paginas = d.paginas.size();
        ms += t.nsecsElapsed() / 1e6;
    }
    state.counters["paginas"] = static_cast<double>(paginas);
    // Mean time of a pass divided by its pages: 600 ms over 3 passes of 20 pages gives 10. The
    // test avoids dividing by zero when no page came out.
    state.counters["ms_por_pagina"] =
        paginas > 0 ? ms / static_cast<double>(state.iterations()) / static_cast<double>(paginas) : 0;
}
BENCHMARK(BM_RelatorioPedidoEmPdf)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is built, so it is set first; a value
    // already present is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
