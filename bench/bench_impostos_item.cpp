// The item chain's cost: one item built with its whole tax chain from a
// product row the sale already read, and the recomputation of a sale of
// 1 000 items (prices, every tax, the DIFAL and the freight spread), on a
// SQLite demo database. The tax tables are read once per sale (the counter
// "leituras" gives the statements a run made); the product rows come from
// the rows the sale already read, as the recomputation's look-up hands them.

#include "fiscal/item/TabelasFiscais.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "sale/items/ConstrucaoItem.h"
#include "fiscal/item/ContextoItem.h"
#include "fiscal/item/ImpostosItem.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Serves the product rows the sale already read.
class TelaComProdutosLidos : public TTelaItem {
public:
    QHash<QString, TLinhaProduto> produtos;
    const TLinhaProduto* selecionarProduto(const QString& codigo, const QString&, int, const QString&) override {
        auto it = produtos.constFind(codigo);
        return it == produtos.constEnd() ? nullptr : &*it;
    }
};

// A demo store: a normal issuer in SP selling on the NF-e tab to a final
// consumer in RJ (ICMS, DIFAL and FCP on every goods line), with freight.
struct Loja {
    QTemporaryDir pasta;
    std::unique_ptr<db::Conexao> conexao;
    TConfiguracoesPrincipal config;
    PerfilInstalacao perfil;
    TDadosVenda venda;
    TOpcoesDocumento opcoes;
    std::unique_ptr<TTabelasFiscais> tabelas;
    TelaComProdutosLidos tela;
    std::unique_ptr<TContextoItem> ctx;
    std::vector<TLinhaProduto> linhas;

    Loja() {
        conexao = std::make_unique<db::Conexao>(QStringLiteral("Bench"));
        conexao->definirStringConexao(QStringLiteral("Provider=SQLite;Data Source=") + pasta.filePath("bench.db"));
        conexao->abrir();
        db::prepararEsquema(*conexao);
        db::carregarDadosDemo(*conexao);
        config.vEstado = QStringLiteral("SP");
        config.vTipoEmpresa = QStringLiteral("N");
        config.vCasasPreco = 2;
        config.vCasasQtd = 3;
        config.vMaxQtd = 999;
        config.vEstqNegativo = QStringLiteral("S");
        config.aliquotaInterna_ICMS = 18;
        config.destacarIcmsNotaDeCupom = QStringLiteral("S");
        opcoes.isNFC = false;
        opcoes.tipoLancamento = 2;
        opcoes.natureza = 0;
        opcoes.EdtVlFrete = QStringLiteral("150,00");
        DadosDestinatario d;
        d.UF = QStringLiteral("RJ");
        d.indFinal = 1;
        d.idDest = 2;
        d.indIEDest = QStringLiteral("9");
        d.tipoDestinatario = QStringLiteral("PFSEMIE");
        venda.dest = TDestinatario2G::NovoDestinatario(d);
        tabelas = std::make_unique<TTabelasFiscais>(*conexao);
        ctx = std::make_unique<TContextoItem>(config, perfil, venda, opcoes, *tabelas, *conexao, tela);
        ctx->dataServidor = QStringLiteral("15/03/2024");
        for (int codigo = 1; codigo <= 14; ++codigo) {
            TLinhaProduto p;
            if (!lerLinhaProduto(*conexao, codigo, p)) continue;
            p.dsICMSCombatePobreza = true;
            tela.produtos.insert(QString::number(codigo), p);
            linhas.push_back(p);
        }
    }

    bool construir(const TLinhaProduto& p, int posicao) {
        ctx->produto = &p;
        QString motivo;
        return TConstrucaoItem(*ctx).instanciarItem(QString::number(p.cdProduto), p.nmProduto, p.dsUnidade,
                                                    QStringLiteral("3"), QStringLiteral("12,34"), p.NCM,
                                                    QStringLiteral("6108"), p.cstICMS, posicao, QStringLiteral("0"),
                                                    false, QString(), true, Currency(), &motivo);
    }
};

void BM_ConstruirUmItem(benchmark::State& state) {
    Loja loja;
    const int leiturasAntes = loja.tabelas->leituras();
    int posicao = 0;
    for (auto _ : state) {
        if (loja.venda.listaDeItensNF) loja.venda.listaDeItensNF->Clear();
        const TLinhaProduto& p = loja.linhas[static_cast<std::size_t>(posicao) % loja.linhas.size()];
        if (!loja.construir(p, ++posicao)) state.SkipWithError("item recusado");
    }
    state.counters["leituras"] = loja.tabelas->leituras() - leiturasAntes;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConstruirUmItem);

void BM_RecalcularVendaDe1000Itens(benchmark::State& state) {
    Loja loja;
    const int itens = static_cast<int>(state.range(0));
    for (int i = 0; i < itens; ++i)
        if (!loja.construir(loja.linhas[static_cast<std::size_t>(i) % loja.linhas.size()], i + 1)) {
            state.SkipWithError("item recusado");
            return;
        }
    loja.venda.totaisNF = TImpostosNF::Novo();
    loja.venda.totaisNF->_pDesconto = 5;
    TImpostosItem impostos(*loja.ctx);
    Currency total;
    for (const TItemNF* i : *loja.venda.listaDeItensNF) total += i->_PrecoRealTotal;
    const int leiturasAntes = loja.tabelas->leituras();
    for (auto _ : state) {
        impostos.recalcularPrecoUnitarioItens();
        impostos.recalcularDifal();
        impostos.ratearFrete(total);
        benchmark::DoNotOptimize(impostos.getBcIcmsProdutos());
    }
    state.counters["leituras"] = loja.tabelas->leituras() - leiturasAntes;
    state.counters["por_item"] =
        benchmark::Counter(static_cast<double>(itens), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_RecalcularVendaDe1000Itens)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
