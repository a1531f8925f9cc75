// The product look-up of item entry on a catalogue of 100 000 products, on
// SQLite and on PostgreSQL: by bar code (a scanned item), by internal
// reference, and the product search's description query with its row limit.
// BM_VendaDeMilConsultas rings up sales of 1 000 look-ups on each road (bar
// code, product code, internal reference, scale label) and reports the 1st,
// 100th and 1 000th look-up of a sale and every look-up (p50 and p99, in
// microseconds), with the connection's prepared statements kept ("guardar"
// 1) or prepared anew on every run ("guardar" 0, the former behaviour).
// Beside each look-up the same statement runs through the bare driver
// (bench/ConsultaNua.h) for the same code: "nua_*" are its times and
// "x_nua_*" the look-up's over it, measured in the same run.
// BM_EnterAteALinha times Enter on a code in the sale screen's code field
// (the real window, offscreen) until the operator sees its line: the line in
// the grid, the totals kept, the mirror file written and the event loop run
// until the window has painted what changed, for the 1st, 100th and 1 000th
// line of a sale, on each kind of line ("via": 0 bar code, 1 scale label,
// 2 product code, 3 kit of two components). "pinturas" and "pixels" are the
// paint events per line and the area they cover; "cpu_*" the main thread's
// processor time (thread clock) per Enter; "instr_linha" the statements the
// main thread sent per line (the most of any Enter, and on average).
// With KELV_BENCH_RASTRO=n the n-th Enter of each screen prints its paint
// events (widget, region) by pass of the event loop, and its time window on
// CLOCK_MONOTONIC (for `perf record -k CLOCK_MONOTONIC`).
// At the end the run prints every figure beside its anchor and the ratio:
// the statements against one per line, the main thread's time against its
// goal, the wall time's p99 less the bare look-up's p99 of the same run, the
// 1 000th line against the 100th.
// PostgreSQL runs on the server named by KELV_TEST_PG (an ADO-style string,
// see tests/fixtures/BancoDeTeste.h) in a database of its own, dropped at the
// end; without it the PostgreSQL cases are skipped.

#include "core/DataModulo.h"
#include "core/TeclaEnter.h"
#include "platform/db/Conexao.h"
#include "platform/db/ContagemInstrucoes.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/sale/TelaDeTeste.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QTableWidget>
#include "bench/BancoDeBench.h"
#include "bench/ConsultaNua.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int PRIMEIRO = 1000;
constexpr int PRODUTOS = 100000;
// The last BALANCA products are sold by weight, by the kilogram: their bar
// code is the 7-character product part of a scale label, "2" and six digits.
constexpr int BALANCA = 10000;
constexpr int PRIMEIRO_BALANCA = PRIMEIRO + PRODUTOS - BALANCA;
// Kits of two components each, coded after the catalogue: kit k is made of
// products PRIMEIRO + 2k and PRIMEIRO + 2k + 1, one of each.
constexpr int KITS = 3000;
constexpr int PRIMEIRO_KIT = PRIMEIRO + PRODUTOS;

QString codigoDeBarras(int cd) {
    if (cd >= PRIMEIRO_BALANCA) return QStringLiteral("2%1").arg(cd, 6, 10, QLatin1Char('0'));
    return QStringLiteral("789%1").arg(cd, 10, 10, QLatin1Char('0'));
}

// A weight label of a scale product: 1,234 kg (the check digit is not read).
QString etiquetaBalanca(int cd) { return codigoDeBarras(cd) + QStringLiteral("012340"); }

// A catalogue database on one engine, built once per run.
class Catalogo {
public:
    explicit Catalogo(db::Motor motor) : motor_(motor), banco_(motor, "consulta") {
        if (banco_.indisponivel()) return;
        const QString& string = banco_.stringConexao();
        conexao_ = std::make_unique<db::Conexao>(QStringLiteral("Bench"));
        conexao_->definirStringConexao(string);
        conexao_->abrir();
        db::prepararEsquema(*conexao_);
        db::carregarDadosDemo(*conexao_);
        povoar();
    }
    const char* indisponivel() const { return banco_.indisponivel(); }
    db::Conexao& conexao() { return *conexao_; }
    const QString& stringConexao() const { return banco_.stringConexao(); }

    // The look-up of a road through the bare driver, on a connection of its own.
    ConsultaNua& nua(int modo) {
        auto& n = nuas_[modo];
        if (!n)
            n = std::make_unique<ConsultaNua>(motor_, stringConexao(),
                                              conexao_->textoSql(sqlConsultaLinhaProduto(motor_, modo))->preparado);
        return *n;
    }
    // The values the look-up binds for `codigo` on a road, in the order of its placeholders.
    std::vector<QVariant> valoresNus(int modo, QString codigo) {
        while (codigo.endsWith(QLatin1Char(' '))) codigo.chop(1);
        std::vector<QVariant> valores;
        for (const QString& chave : conexao_->textoSql(sqlConsultaLinhaProduto(motor_, modo))->chaves) {
            if (chave == u"cdproduto")
                valores.push_back(modo == porCodigoProduto ? QVariant(codigo.trimmed().toInt()) : QVariant(codigo));
            else if (chave == u"dstipoitem")
                valores.push_back(tiposItemVenda());
            else
                valores.push_back(QStringLiteral("S"));
        }
        return valores;
    }
    // Times the bare look-up of a road's code, in microseconds.
    double consultarNua(int modo, const QString& codigo) {
        const std::vector<QVariant> valores = valoresNus(modo, codigo);
        ConsultaNua& n = nua(modo);
        QElapsedTimer relogio;
        relogio.start();
        const std::size_t bytes = n.consultar(valores);
        const double us = static_cast<double>(relogio.nsecsElapsed()) / 1000.0;
        if (bytes == 0) throw std::runtime_error("consulta nua sem linha");
        return us;
    }

private:
    // 100 000 active goods, codes PRIMEIRO.., bar codes 789 + ten digits,
    // references "R" + code, internal references "D" + code.
    void povoar() {
        const QString colunas = QStringLiteral(
            "INSERT INTO Produto (cdProduto, nmProduto, dsProdutoNota, dsUnidade, cdFabricante, dsReferencia, "
            "cdCodigoDic, dsAtivo, dsTIPO_ITEM, tipoComposicao, Fabricacao, cdGrupo, cdPessoa_1, nrQtdReal, "
            "vlPreco, vlAtacado, dsCodTributacao, dsSituacaoTributaria, cdClassificacaoFiscal, dsCFOPD, dsCFOPF) ");
        const QString valores = QStringLiteral(
            "i, 'PRODUTO ' || i, 'PRODUTO ' || i, %2, %1, 'R' || i, 'D' || i, 'S', '00', 0, 'T', 2, 7, 10, "
            "9.9, 9.5, 'T18', '000', 2, '5102', '6102'");
        const int ultimo = PRIMEIRO + PRODUTOS - 1;
        // Weighed goods are sold by the kilogram, a unit that may be split.
        const QString unidade =
            QStringLiteral("CASE WHEN i >= %1 THEN 'KG' ELSE 'UN' END").arg(PRIMEIRO_BALANCA);
        conexao_->iniciarTransacao();
        if (motor_ == db::Motor::SQLite) {
            conexao_->executar(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < %2) ")
                                   .arg(PRIMEIRO)
                                   .arg(ultimo) +
                               colunas + QStringLiteral("SELECT ") +
                               valores.arg(QStringLiteral("CASE WHEN i >= %1 THEN '2' || substr('000000' || i, -6) "
                                                          "ELSE '789' || substr('0000000000' || i, -10) END")
                                               .arg(PRIMEIRO_BALANCA),
                                           unidade) +
                               QStringLiteral(" FROM n"));
        } else {
            conexao_->executar(colunas + QStringLiteral("SELECT ") +
                               valores.arg(QStringLiteral("CASE WHEN i >= %1 THEN '2' || lpad(i::text, 6, '0') "
                                                          "ELSE '789' || lpad(i::text, 10, '0') END")
                                               .arg(PRIMEIRO_BALANCA),
                                           unidade) +
                               QStringLiteral(" FROM generate_series(%1, %2) AS n(i)").arg(PRIMEIRO).arg(ultimo));
        }
        const QString kit = QStringLiteral("INSERT INTO Produto (cdProduto, nmProduto, dsProdutoNota, dsUnidade, "
                                           "cdFabricante, dsAtivo, dsTIPO_ITEM, tipoComposicao, Fabricacao, cdGrupo, "
                                           "cdPessoa_1, nrQtdReal, vlPreco, vlAtacado, dsCodTributacao, "
                                           "dsSituacaoTributaria, cdClassificacaoFiscal, dsCFOPD, dsCFOPF) "
                                           "SELECT i, 'KIT ' || i, 'KIT ' || i, 'UN', 'K' || i, 'S', '00', 2, 'T', "
                                           "2, 7, 10, 9.9, 9.5, 'T18', '000', 2, '5102', '6102' FROM ");
        const QString formula = QStringLiteral("INSERT INTO Formula (cdProduto, cdProdFormula, nrQtd) "
                                               "SELECT %1 + (i - %2) / 2, i, 1 FROM ")
                                    .arg(PRIMEIRO_KIT)
                                    .arg(PRIMEIRO);
        if (motor_ == db::Motor::SQLite) {
            const QString serie = QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n "
                                                 "WHERE i < %2) SELECT i FROM n)");
            conexao_->executar(kit + serie.arg(PRIMEIRO_KIT).arg(PRIMEIRO_KIT + KITS - 1));
            conexao_->executar(formula + serie.arg(PRIMEIRO).arg(PRIMEIRO + 2 * KITS - 1));
        } else {
            const QString serie = QStringLiteral("generate_series(%1, %2) AS n(i)");
            conexao_->executar(kit + serie.arg(PRIMEIRO_KIT).arg(PRIMEIRO_KIT + KITS - 1));
            conexao_->executar(formula + serie.arg(PRIMEIRO).arg(PRIMEIRO + 2 * KITS - 1));
        }
        conexao_->executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, vlAtacado) "
                                          "SELECT cdProduto, 'N', 0, 0 FROM Produto WHERE cdProduto >= %1")
                               .arg(PRIMEIRO));
        conexao_->confirmarTransacao();
        conexao_->executar(QStringLiteral("ANALYZE"));
    }

    db::Motor motor_;
    BancoDeBench banco_;   // closed last: the connections below go first
    std::unique_ptr<db::Conexao> conexao_;
    std::map<int, std::unique_ptr<ConsultaNua>> nuas_;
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

// --- a sale of 1 000 look-ups ------------------------------------------------------

enum Via { viaCodigoDeBarras, viaCodigoProduto, viaReferenciaInterna, viaEtiquetaBalanca, viaKit, viaKitRepetido };

// What the operator types or scans for product `cd` on a road.
QString digitado(Via via, int cd) {
    switch (via) {
    case viaCodigoDeBarras: return codigoDeBarras(cd);
    case viaCodigoProduto: return QString::number(cd);
    case viaReferenciaInterna: return QStringLiteral("d%1").arg(cd);
    case viaEtiquetaBalanca: return etiquetaBalanca(cd);
    case viaKit:
    case viaKitRepetido: return QString::number(cd);
    }
    return {};
}

// Distinct products spread over the road's part of the catalogue.
int produtoDaVenda(Via via, int n) {
    if (via == viaEtiquetaBalanca) return PRIMEIRO_BALANCA + static_cast<int>((n * 7919LL) % BALANCA);
    // Each kit once: its components are sold nowhere else in the run.
    if (via == viaKit) return PRIMEIRO_KIT + n % KITS;
    // A shop's few kits sold again and again: the ten of the first sale.
    if (via == viaKitRepetido) return PRIMEIRO_KIT + n % 10;
    return PRIMEIRO + static_cast<int>((n * 7919LL) % (PRODUTOS - BALANCA));
}

double percentil(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// The bare look-up's p50/p99 and the timed figure's over it.
void anotarNua(benchmark::State& state, const std::vector<double>& todas, const std::vector<double>& nuas) {
    const double p50 = percentil(nuas, 0.5), p99 = percentil(nuas, 0.99);
    state.counters["nua_p50"] = p50;
    state.counters["nua_p99"] = p99;
    state.counters["x_nua_p50"] = p50 > 0 ? percentil(todas, 0.5) / p50 : 0;
    state.counters["x_nua_p99"] = p99 > 0 ? percentil(todas, 0.99) / p99 : 0;
}

// One iteration is a sale of ITENS look-ups, each the road of the typed code
// (escolherRoteiroConsulta) and TConsultaProduto::consultar, as item entry
// runs them on Enter. Counters in microseconds.
void BM_VendaDeMilConsultas(benchmark::State& state) {
    constexpr int ITENS = 1000;
    const db::Motor motor = state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
    const auto via = static_cast<Via>(state.range(1));
    const bool guardar = state.range(2) != 0;
    Catalogo* c = catalogo(motor);
    if (c->indisponivel()) {
        state.SkipWithError(c->indisponivel());
        return;
    }
    db::Conexao& conexao = c->conexao();
    conexao.definirLimiteDePreparadas(guardar ? 64 : 0);
    conexao.esquecerPreparadas();

    PerfilInstalacao perfil;
    perfil.procurarProdutoPelaReferenciaInterna = via == viaReferenciaInterna;
    std::vector<double> primeira, centesima, milesima, todas, nuas;
    double aposConectar = -1;
    int venda = 0;
    for (auto _ : state) {
        for (int k = 1; k <= ITENS; ++k) {
            const QString codigo = digitado(via, produtoDaVenda(via, venda * ITENS + k));
            QElapsedTimer relogio;
            relogio.start();
            TConsultaProduto consulta(conexao);
            const TRoteiroConsulta r = escolherRoteiroConsulta(codigo, perfil);
            const bool achou = consulta.consultar(r.codigoProcura, tiposItemVenda(), r.modo);
            const double us = static_cast<double>(relogio.nsecsElapsed()) / 1000.0;
            if (!achou) {
                state.SkipWithError("produto não encontrado");
                return;
            }
            benchmark::DoNotOptimize(consulta.produto());
            nuas.push_back(c->consultarNua(r.modo, r.codigoProcura));
            if (aposConectar < 0) aposConectar = us;
            todas.push_back(us);
            if (k == 1) primeira.push_back(us);
            if (k == 100) centesima.push_back(us);
            if (k == ITENS) milesima.push_back(us);
        }
        ++venda;
    }
    state.counters["1a_p50"] = percentil(primeira, 0.5);
    state.counters["1a_p99"] = percentil(primeira, 0.99);
    state.counters["100a_p50"] = percentil(centesima, 0.5);
    state.counters["100a_p99"] = percentil(centesima, 0.99);
    state.counters["1000a_p50"] = percentil(milesima, 0.5);
    state.counters["1000a_p99"] = percentil(milesima, 0.99);
    state.counters["todas_p50"] = percentil(todas, 0.5);
    state.counters["todas_p99"] = percentil(todas, 0.99);
    anotarNua(state, todas, nuas);
    state.counters["primeira"] = aposConectar;  // the very first, statements not yet prepared
    state.counters["preparadas"] = conexao.preparadasGuardadas();
    state.SetItemsProcessed(state.iterations() * ITENS);
    conexao.definirLimiteDePreparadas(64);
}
// Prepared anew on every run costs milliseconds on PostgreSQL: fewer sales.
BENCHMARK(BM_VendaDeMilConsultas)
    ->ArgNames({"pg", "via", "guardar"})
    ->ArgsProduct({{0, 1}, {viaCodigoDeBarras, viaCodigoProduto, viaReferenciaInterna, viaEtiquetaBalanca}, {1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendaDeMilConsultas)
    ->ArgNames({"pg", "via", "guardar"})
    ->ArgsProduct({{0, 1}, {viaCodigoDeBarras, viaCodigoProduto, viaReferenciaInterna, viaEtiquetaBalanca}, {0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// --- Enter to the line on the sale screen ------------------------------------------

// Counts the paint events of every widget and the area they cover. With
// KELV_BENCH_PINTURAS=1 it also prints, at the end, what painted: per widget
// (class and object name) the paint events and the pixels.
class ContadorDePinturas : public QObject {
public:
    ContadorDePinturas() : porWidget_(qEnvironmentVariableIntValue("KELV_BENCH_PINTURAS") != 0) {
        qApp->installEventFilter(this);
    }
    ~ContadorDePinturas() override {
        qApp->removeEventFilter(this);
        if (!porWidget_) return;
        std::vector<std::pair<QString, std::pair<long long, long long>>> linhas(quem_.begin(), quem_.end());
        std::sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        std::fprintf(stderr, "pinturas por widget (eventos, pixels), de %lld eventos:\n", pinturas);
        for (const auto& [nome, n] : linhas)
            std::fprintf(stderr, "  %-60s %8lld %12lld\n", qPrintable(nome), n.first, n.second);
    }
    long long pinturas = 0;
    long long pixels = 0;
    bool rastrear = false;  // prints each paint event (KELV_BENCH_RASTRO)

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++pinturas;
            long long area = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) area += static_cast<long long>(r.width()) * r.height();
            pixels += area;
            if (rastrear) {
                const QRect b = static_cast<QPaintEvent*>(e)->region().boundingRect();
                std::fprintf(stderr, "    pinta %s %s %d,%d %dx%d", o->metaObject()->className(),
                             qPrintable(o->objectName()), b.x(), b.y(), b.width(), b.height());
                for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                    std::fprintf(stderr, " [%d,%d %dx%d]", r.x(), r.y(), r.width(), r.height());
                std::fprintf(stderr, "\n");
            }
            if (porWidget_) {
                QString nome = QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName();
                if (o->objectName().isEmpty() && o->parent())
                    nome += QStringLiteral("<") + o->parent()->objectName() + QLatin1Char('>');
                auto& n = quem_[nome];
                ++n.first;
                n.second += area;
            }
        }
        return false;
    }

private:
    bool porWidget_;
    std::map<QString, std::pair<long long, long long>> quem_;
};

// Runs the event loop until a pass paints nothing more: what the operator
// sees after a key is on the window.
void pintarOQueMudou(const ContadorDePinturas& contador) {
    for (int volta = 0; volta < 20; ++volta) {
        const long long antes = contador.pinturas;
        if (contador.rastrear) std::fprintf(stderr, "  volta %d\n", volta);
        QApplication::processEvents();
        if (contador.pinturas == antes) return;
    }
}

long long nsCpuDaThread() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void teclar(QWidget* w, int tecla) {
    QKeyEvent aperta(QEvent::KeyPress, tecla, Qt::NoModifier);
    QKeyEvent solta(QEvent::KeyRelease, tecla, Qt::NoModifier);
    QApplication::sendEvent(w, &aperta);
    QApplication::sendEvent(w, &solta);
}

// The sale screen of an NFC-e to the final consumer, on the catalogue, with
// the data module on its own connection, as the till runs it.
class Caixa {
public:
    explicit Caixa(Catalogo& catalogo) {
        modulo_ = std::make_unique<TDModulo>();
        modulo_->Conexao.definirStringConexao(catalogo.stringConexao());
        modulo_->Conexao.abrir();
        moduloAnterior_ = DModulo;
        DModulo = modulo_.get();
        tela_.abrir(pasta_.path(), [](TPrincipal& t) { t.isNFC = true; });  // the mirror files go to pasta_
        // The smallest screen the till is laid out for (the offscreen
        // screen is smaller): KELV_BENCH_JANELA=LxA for another.
        const QStringList janela = qEnvironmentVariable("KELV_BENCH_JANELA", QStringLiteral("1024x768")).split(QLatin1Char('x'));
        if (janela.size() == 2) {
            tela().setWindowState(Qt::WindowNoState);
            tela().resize(janela[0].toInt(), janela[1].toInt());
            QApplication::processEvents();
        }
    }
    ~Caixa() {
        tela_.fechar();
        DModulo = moduloAnterior_;
        modulo_.reset();
    }

    TPrincipal& tela() { return *tela_.tela; }
    db::Conexao& conexao() { return modulo_->Conexao; }
    const std::vector<ui::Mensagem>& mostradas() const { return tela_.roteiro.mostradas(); }

    void consumidorFinal() { tela_.consumidorFinal(); }

    // Scans a code (not timed; what the typing painted is painted first)
    // and times the Enter until its paint is done, in microseconds.
    double lerComEnter(const QString& codigo) {
        QLineEdit* campo = tela_->edtCodigoC;
        campo->setFocus();
        campo->setText(codigo);
        pintarOQueMudou(contador_);
        const long long pinturas = contador_.pinturas, pixels = contador_.pixels;
        const long long cpu = nsCpuDaThread();
        QElapsedTimer relogio;
        relogio.start();
        const qint64 instrucoes = db::instrucoesEnviadas();
        contador_.rastrear = ++enters_ == qEnvironmentVariableIntValue("KELV_BENCH_RASTRO");
        timespec inicio{};
        clock_gettime(CLOCK_MONOTONIC, &inicio);
        teclar(campo, Qt::Key_Return);
        pintarOQueMudou(contador_);
        const double us = static_cast<double>(relogio.nsecsElapsed()) / 1000.0;
        cpuDoEnter = static_cast<double>(nsCpuDaThread() - cpu) / 1000.0;
        pinturasDoEnter = contador_.pinturas - pinturas;
        pixelsDoEnter = contador_.pixels - pixels;
        instrucoesDoEnter = db::instrucoesEnviadas() - instrucoes;
        if (contador_.rastrear) {
            timespec fim{};
            clock_gettime(CLOCK_MONOTONIC, &fim);
            std::fprintf(stderr, "janela %.6f %.6f\n", inicio.tv_sec + inicio.tv_nsec / 1e9, fim.tv_sec + fim.tv_nsec / 1e9);
        }
        contador_.rastrear = false;
        return us;
    }
    // The same Enter's line shown again with no till behind it: its cells,
    // the banner and the subtotal written straight into the screen's own
    // widgets, the line selected, the code field cleared and the grid laid
    // out, then painted. What the screen alone costs to show a line: returns
    // the main thread's processor time (microseconds) and leaves what it
    // painted in pinturasDoEnter and pixelsDoEnter, as an Enter does.
    double mostrarSemOCaixa(bool primeira, const QString& codigo, const std::vector<QStringList>& celulas, int de,
                            int ate, const QString& faixa, const QString& subtotal) {
        TPrincipal& t = tela();
        QLineEdit* campo = t.edtCodigoC;
        QTableWidget* grade = t.sgProdutosC;
        campo->setFocus();
        campo->setText(codigo);
        pintarOQueMudou(contador_);
        const long long pinturas = contador_.pinturas, pixels = contador_.pixels;
        const long long cpu = nsCpuDaThread();
        if (primeira) {
            t.imgLivre->hide();
            grade->show();
        }
        // The grid ends in a blank row: the new lines are written from it
        // on, the last of them selected, and a blank row added after them.
        for (int r = std::max(de - 1, 0); r < ate - 1; ++r) {
            if (r >= grade->rowCount()) grade->setRowCount(r + 1);
            for (int col = 0; col < celulas[r].size(); ++col)
                if (!celulas[r][col].isEmpty()) grade->setItem(r, col, new QTableWidgetItem(celulas[r][col]));
        }
        grade->selectRow(ate - 2);
        grade->setRowCount(ate);
        t.edtCaixaLivreC->setText(faixa);
        t.edtSubTotalC->setText(subtotal);
        campo->clear();
        // The layout Qt has put off to the next turn of the event loop runs
        // now (a view's indexAt runs it first), as the screen runs it after
        // a line, so the line is painted in one pass.
        grade->indexAt(QPoint(0, 0));
        pintarOQueMudou(contador_);
        const double us = static_cast<double>(nsCpuDaThread() - cpu) / 1000.0;
        pinturasDoEnter = contador_.pinturas - pinturas;
        pixelsDoEnter = contador_.pixels - pixels;
        return us;
    }
    // What the last Enter painted, the main thread's processor time it took
    // (microseconds; less disturbed by a loaded machine than the clock) and
    // the statements the main thread sent.
    long long pinturasDoEnter = 0, pixelsDoEnter = 0;
    double cpuDoEnter = 0;
    qint64 instrucoesDoEnter = 0;

private:
    int enters_ = 0;
    QTemporaryDir pasta_;
    ContadorDePinturas contador_;
    std::unique_ptr<TDModulo> modulo_;
    TDModulo* moduloAnterior_ = nullptr;
    TelaDeTeste tela_;
};

// Each figure of an Enter run beside its anchor, printed when the run ends.
struct Figura {
    std::string caso, figura;
    double valor = 0, ancora = 0;
    const char* qualAncora = "";
};
std::vector<Figura>& figuras() {
    static std::vector<Figura> lista;
    return lista;
}

const char* nomeDaVia(Via via) {
    switch (via) {
    case viaCodigoDeBarras: return "codigo de barras";
    case viaEtiquetaBalanca: return "etiqueta de balanca";
    case viaCodigoProduto: return "codigo do produto";
    case viaKit: return "kit";
    case viaKitRepetido: return "kit repetido";
    default: return "";
    }
}

// One iteration is a sale of ITENS lines of one kind (range 1: 0 bar
// codes, 1 scale labels, 2 product codes, 3 kits of two components, each
// once, 4 the same ten kits again and again) on a fresh screen; counters in microseconds. A kit's Enter adds two lines: the
// figures of the 1st, 100th and 1 000th line are those of the Enter that
// added it.
void BM_EnterAteALinha(benchmark::State& state) {
    constexpr int ITENS = 1000;
    const db::Motor motor = state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
    static constexpr Via VIAS[] = {viaCodigoDeBarras, viaEtiquetaBalanca, viaCodigoProduto, viaKit, viaKitRepetido};
    const Via via = VIAS[state.range(1)];
    const bool guardar = state.range(2) != 0;
    Catalogo* c = catalogo(motor);
    if (c->indisponivel()) {
        state.SkipWithError(c->indisponivel());
        return;
    }
    std::vector<double> primeira, centesima, milesima, todas, nuas, cpus, cpu1, cpu100, cpu1000;
    // The screen alone: each sale's lines shown again on a new screen
    // without the till (Caixa::mostrarSemOCaixa), at the same lines.
    std::vector<double> telaTodas, tela1, tela100, tela1000;
    double telaPixels = 0;
    double pinturas = 0, pixels = 0, instrucoes = 0, maisInstrucoes = 0;
    long long linhasTotais = 0;
    int venda = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto caixa = std::make_unique<Caixa>(*c);
        caixa->conexao().definirLimiteDePreparadas(guardar ? 64 : 0);
        caixa->consumidorFinal();
        // A first sale warms the statements up, as the sales of the day
        // before it would have; ten lines, as PostgreSQL settles on a
        // statement's generic plan only after its fifth run. The repeated
        // kits twice: the second time each brings its components with its
        // look-up, a statement of its own.
        const int aquecimento = via == viaKitRepetido ? 20 : 10;
        for (int k = 0; k < aquecimento; ++k) caixa->lerComEnter(digitado(via, produtoDaVenda(via, k)));
        caixa->tela().cancelarTela(1, false, false);
        caixa->consumidorFinal();
        const std::size_t antes = caixa->mostradas().size();
        state.ResumeTiming();
        int linhas = 0;
        struct Mostrada {
            QString codigo, faixa, subtotal;
            int de, ate;            // the grid's rows before and after the Enter
            int itensDe, itensAte;  // the sale's lines
            // Whether this Enter added the sale's line `alvo`.
            bool chegou(int alvo) const { return itensDe < alvo && itensAte >= alvo; }
        };
        std::vector<Mostrada> mostradas;
        for (int k = 1; linhas < ITENS; ++k) {
            const QString codigo = digitado(via, produtoDaVenda(via, 10 + venda * ITENS + k));
            const int linhasDaGrade = caixa->tela().sgProdutosC->rowCount();
            const double us = caixa->lerComEnter(codigo);
            const int depois = caixa->tela().listaDeItensNF ? caixa->tela().listaDeItensNF->Count() : 0;
            const int novas = depois - linhas;
            if (novas <= 0) break;
            mostradas.push_back({codigo, caixa->tela().edtCaixaLivreC->text(), caixa->tela().edtSubTotalC->text(),
                                 linhasDaGrade, caixa->tela().sgProdutosC->rowCount(), linhas, depois});
            const TRoteiroConsulta r = escolherRoteiroConsulta(codigo, PerfilInstalacao());
            nuas.push_back(c->consultarNua(r.modo, r.codigoProcura));
            todas.push_back(us);
            cpus.push_back(caixa->cpuDoEnter);
            pinturas += static_cast<double>(caixa->pinturasDoEnter);
            pixels += static_cast<double>(caixa->pixelsDoEnter);
            const double porLinha = static_cast<double>(caixa->instrucoesDoEnter) / novas;
            instrucoes += static_cast<double>(caixa->instrucoesDoEnter);
            linhasTotais += novas;
            maisInstrucoes = std::max(maisInstrucoes, porLinha);
            const Mostrada& m = mostradas.back();
            if (m.chegou(1)) {
                primeira.push_back(us);
                cpu1.push_back(caixa->cpuDoEnter);
            }
            if (m.chegou(100)) {
                centesima.push_back(us);
                cpu100.push_back(caixa->cpuDoEnter);
            }
            if (m.chegou(ITENS)) {
                milesima.push_back(us);
                cpu1000.push_back(caixa->cpuDoEnter);
            }
            linhas = depois;
        }
        state.PauseTiming();
        if (caixa->mostradas().size() != antes || linhas != ITENS) {
            const auto& m = caixa->mostradas();
            const std::string erro = "venda com " + std::to_string(linhas) + " linhas; mensagem: " +
                                     (m.size() == antes ? std::string() : m[antes].texto.toStdString());
            caixa.reset();
            state.SkipWithError(erro.c_str());
            return;
        }
        // The screen alone, on a new screen warmed up as the sale's was: the
        // warm-up shows other lines than the timed ones (the middle of the
        // sale's, in the first rows), as the Enter's warm-up sale has other
        // products, so no text of the first lines is laid out beforehand.
        {
            const QTableWidget* g = caixa->tela().sgProdutosC;
            std::vector<QStringList> celulas(static_cast<std::size_t>(g->rowCount()));
            for (int r = 0; r < g->rowCount(); ++r)
                for (int col = 0; col < g->columnCount(); ++col)
                    celulas[static_cast<std::size_t>(r)] << (g->item(r, col) ? g->item(r, col)->text() : QString());
            caixa.reset();
            std::vector<QStringList> outras = celulas;
            const std::size_t meio = celulas.size() / 2;
            for (std::size_t r = 1; r + meio < celulas.size(); ++r) outras[r] = celulas[r + meio];
            auto so = std::make_unique<Caixa>(*c);
            so->consumidorFinal();
            for (std::size_t i = 0; i < mostradas.size() && mostradas[i].itensAte <= aquecimento; ++i) {
                const Mostrada& m = mostradas[i];
                const Mostrada& n = mostradas[std::min(mostradas.size() - 1, i + mostradas.size() / 2)];
                so->mostrarSemOCaixa(i == 0, n.codigo, outras, m.de, m.ate, n.faixa, n.subtotal);
            }
            // Back to the rows the sale began with (the titles' row), idle.
            QTableWidget* grade = so->tela().sgProdutosC;
            const int inicio = mostradas.empty() ? 0 : mostradas.front().de;
            grade->setRowCount(0);
            grade->setRowCount(inicio);
            for (int r = 0; r < inicio; ++r)
                for (int col = 0; col < celulas[static_cast<std::size_t>(r)].size(); ++col)
                    grade->setItem(r, col, new QTableWidgetItem(celulas[static_cast<std::size_t>(r)][col]));
            so->tela().caixaLivre(true);
            for (std::size_t i = 0; i < mostradas.size(); ++i) {
                const Mostrada& m = mostradas[i];
                const double us = so->mostrarSemOCaixa(i == 0, m.codigo, celulas, m.de, m.ate, m.faixa, m.subtotal);
                telaTodas.push_back(us);
                telaPixels += static_cast<double>(so->pixelsDoEnter);
                if (m.chegou(1)) tela1.push_back(us);
                if (m.chegou(100)) tela100.push_back(us);
                if (m.chegou(ITENS)) tela1000.push_back(us);
            }
        }
        caixa.reset();
        ++venda;
        state.ResumeTiming();
    }
    state.counters["1a_p50"] = percentil(primeira, 0.5);
    state.counters["1a_p99"] = percentil(primeira, 0.99);
    state.counters["100a_p50"] = percentil(centesima, 0.5);
    state.counters["100a_p99"] = percentil(centesima, 0.99);
    state.counters["1000a_p50"] = percentil(milesima, 0.5);
    state.counters["1000a_p99"] = percentil(milesima, 0.99);
    state.counters["todas_p50"] = percentil(todas, 0.5);
    state.counters["todas_p99"] = percentil(todas, 0.99);
    // The sale's length: the 1 000th line's time over the 1st's and the 100th's.
    state.counters["x_1000a_1a"] = percentil(primeira, 0.5) > 0 ? percentil(milesima, 0.5) / percentil(primeira, 0.5) : 0;
    state.counters["x_1000a_100a"] =
        percentil(centesima, 0.5) > 0 ? percentil(milesima, 0.5) / percentil(centesima, 0.5) : 0;
    anotarNua(state, todas, nuas);
    if (todas.empty()) return;
    const double n = static_cast<double>(todas.size());
    state.counters["pinturas"] = pinturas / n;
    state.counters["pixels"] = pixels / n;
    state.counters["cpu_p50"] = percentil(cpus, 0.5);
    state.counters["cpu_p99"] = percentil(cpus, 0.99);
    state.counters["cpu_1a_p50"] = percentil(cpu1, 0.5);
    state.counters["cpu_100a_p50"] = percentil(cpu100, 0.5);
    state.counters["cpu_1000a_p50"] = percentil(cpu1000, 0.5);
    state.counters["tela_cpu_p50"] = percentil(telaTodas, 0.5);
    state.counters["tela_cpu_p99"] = percentil(telaTodas, 0.99);
    state.counters["tela_pixels"] = telaTodas.empty() ? 0 : telaPixels / static_cast<double>(telaTodas.size());
    state.counters["instr_linha"] = maisInstrucoes;
    state.counters["instr_media"] = linhasTotais > 0 ? instrucoes / static_cast<double>(linhasTotais) : 0;
    const double p99MenosNua = percentil(todas, 0.99) - percentil(nuas, 0.99);
    state.counters["p99_menos_nua"] = p99MenosNua;

    // Beside its anchor: the goals of a line, the same run's bare look-up.
    const std::string caso = std::string(motor == db::Motor::SQLite ? "SQLite" : "PostgreSQL") + ", " +
                             nomeDaVia(via) + (guardar ? "" : ", sem guardar");
    auto& f = figuras();
    const auto ms = [](double us) { return us / 1000.0; };
    f.push_back({caso, "instrucoes por linha (a mais alta)", maisInstrucoes, 1, "1 por linha"});
    f.push_back({caso, "instrucoes por linha (media)", linhasTotais > 0 ? instrucoes / static_cast<double>(linhasTotais) : 0,
                 1, "1 por linha"});
    f.push_back({caso, "cpu p50, todas (ms)", ms(percentil(cpus, 0.5)), 0.5, "meta 0,5 ms"});
    f.push_back({caso, "cpu p99, todas (ms)", ms(percentil(cpus, 0.99)), 1, "meta 1 ms"});
    f.push_back({caso, "cpu p50, 1a linha (ms)", ms(percentil(cpu1, 0.5)), 0.5, "meta 0,5 ms"});
    f.push_back({caso, "cpu p99, 1a linha (ms)", ms(percentil(cpu1, 0.99)), 1, "meta 1 ms"});
    f.push_back({caso, "cpu p50, 100a linha (ms)", ms(percentil(cpu100, 0.5)), 0.5, "meta 0,5 ms"});
    f.push_back({caso, "cpu p99, 100a linha (ms)", ms(percentil(cpu100, 0.99)), 1, "meta 1 ms"});
    f.push_back({caso, "cpu p50, 1000a linha (ms)", ms(percentil(cpu1000, 0.5)), 0.5, "meta 0,5 ms"});
    f.push_back({caso, "cpu p99, 1000a linha (ms)", ms(percentil(cpu1000, 0.99)), 1, "meta 1 ms"});
    f.push_back({caso, "cpu p50, todas, sobre a tela sozinha", ms(percentil(cpus, 0.5)), ms(percentil(telaTodas, 0.5)),
                 "tela sozinha p50"});
    f.push_back({caso, "cpu p99, todas, sobre a tela sozinha", ms(percentil(cpus, 0.99)), ms(percentil(telaTodas, 0.99)),
                 "tela sozinha p99"});
    f.push_back({caso, "cpu p50, 1a linha, sobre a tela sozinha", ms(percentil(cpu1, 0.5)), ms(percentil(tela1, 0.5)),
                 "tela sozinha p50"});
    f.push_back({caso, "cpu p50, 100a linha, sobre a tela sozinha", ms(percentil(cpu100, 0.5)), ms(percentil(tela100, 0.5)),
                 "tela sozinha p50"});
    f.push_back({caso, "cpu p50, 1000a linha, sobre a tela sozinha", ms(percentil(cpu1000, 0.5)),
                 ms(percentil(tela1000, 0.5)), "tela sozinha p50"});
    f.push_back({caso, "Enter -> linha p99 (ms)", ms(percentil(todas, 0.99)), ms(percentil(nuas, 0.99)),
                 "consulta nua p99"});
    f.push_back({caso, "p99 menos a consulta nua (ms)", ms(p99MenosNua), 1.5, "meta 1,5 ms"});
    f.push_back({caso, "1000a linha p50 (ms)", ms(percentil(milesima, 0.5)), ms(percentil(centesima, 0.5)),
                 "100a linha p50 (meta 1,1x)"});
}
BENCHMARK(BM_EnterAteALinha)
    ->ArgNames({"pg", "via", "guardar"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}, {1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterAteALinha)
    ->ArgNames({"pg", "via", "guardar"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void imprimirFiguras() {
    if (figuras().empty()) return;
    std::printf("\nEnter -> linha: cada figura ao lado da sua ancora (mesma execucao)\n");
    std::printf("%-40s %-36s %10s %10s %8s  %s\n", "caso", "figura", "valor", "ancora", "razao", "ancora e");
    for (const Figura& f : figuras())
        std::printf("%-40s %-36s %10.3f %10.3f %8.2f  %s\n", f.caso.c_str(), f.figura.c_str(), f.valor, f.ancora,
                    f.ancora > 0 ? f.valor / f.ancora : 0.0, f.qualAncora);
}

} // namespace

int main(int argc, char** argv) {
    // The sale screen is a real window: offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    imprimirFiguras();
    catalogos().clear();  // the PostgreSQL database is dropped here
    benchmark::Shutdown();
    return 0;
}
