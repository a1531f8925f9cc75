// Sales stored per second by 1, 4 and 16 tills at once (threads, each with
// its own connection) on SQLite and on PostgreSQL, through the sale store
// (TGravacaoVenda), beside a baseline that writes the same rows as bare SQL
// in one transaction per sale: the counter read under its lock and raised,
// the header, the items, batch and stock, the instalment, the receipt and its
// line, the till rows, the MAX + 1 bank movement (and cheque, when the store
// writes one) and the customer flag. The sale is the one of the load tests
// (tests/sale/CenarioGravacao.h). items_per_second is the sales per second of
// all the tills together. Every run (either side, any number of tills) starts
// from the same rows, and both sides lock MAX + 1 numbering under the same
// keys, so the two compare on equal terms. Compare the two in the same run:
// the machine's load moves both.
//
// PostgreSQL runs on the server named by KELV_TEST_PG (an ADO-style string,
// see tests/fixtures/BancoDeTeste.h) in a database of its own, dropped at the
// end; without it the PostgreSQL cases are skipped.

#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/ui/Mensagem.h"
#include "sale/GravacaoVenda.h"
#include "tests/sale/CenarioGravacao.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The database of one engine, with the scenario's customer, goods and
// numbers, built once per run.
class Base {
public:
    explicit Base(db::Motor motor) {
        if (motor == db::Motor::SQLite) {
            string_ = QStringLiteral("Provider=SQLite;Data Source=") + pasta_.filePath(QStringLiteral("bench.db"));
        } else {
            admin_ = QString::fromLocal8Bit(qgetenv("KELV_TEST_PG"));
            if (admin_.isEmpty()) {
                indisponivel_ = "KELV_TEST_PG não definido: sem servidor PostgreSQL";
                return;
            }
            db::Conexao admin(QStringLiteral("AdminBench"));
            admin.definirStringConexao(admin_);
            admin.abrir();
            banco_ = QStringLiteral("kelv_bench_gravacao_%1").arg(QCoreApplication::applicationPid());
            admin.executar(QStringLiteral("CREATE DATABASE ") + banco_ +
                           QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
            auto s = db::StringConexao::ler(admin_);
            s.banco = banco_;
            string_ = s.texto();
        }
        db::Conexao c(QStringLiteral("BenchPreparo"));
        c.definirStringConexao(string_);
        c.abrir();
        db::prepararEsquema(c);
        cenario_gravacao::prepararBase(c);
        // One sale through the store: whether it writes a cheque row tells
        // the baseline whether to write one too.
        cenario_gravacao::Venda venda(c);
        TGravacaoVenda g(c, nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) {
            indisponivel_ = "a venda de referência não foi gravada";
            return;
        }
        comCheque_ = cenario_gravacao::numero(c, QStringLiteral("select count(*) from Cheque")) > 1;
    }
    ~Base() {
        if (banco_.isEmpty()) return;
        try {
            db::Conexao admin(QStringLiteral("AdminBench"));
            admin.definirStringConexao(admin_);
            admin.abrir();
            admin.executar(QStringLiteral("DROP DATABASE IF EXISTS ") + banco_ + QStringLiteral(" WITH (FORCE)"));
        } catch (...) {
        }
    }

    // Back to the rows the scenario starts from, so that every run (baseline
    // or store, any number of tills) writes into tables of the same size.
    void reiniciar() const {
        db::Conexao c(QStringLiteral("BenchReinicio"));
        c.definirStringConexao(string_);
        c.abrir();
        QStringList tabelas = cenario_gravacao::tabelasDaVenda();
        tabelas.removeAll(QStringLiteral("Sequencial"));   // its one row holds every counter
        if (c.motor() == db::Motor::PostgreSQL) {
            c.executar(QStringLiteral("TRUNCATE ") + tabelas.join(QStringLiteral(", ")));
        } else {
            db::Transacao t(c);
            for (const QString& tabela : tabelas) c.executar(QStringLiteral("DELETE FROM ") + tabela);
            t.confirmar();
        }
        cenario_gravacao::prepararBase(c);
    }

    const char* indisponivel() const { return indisponivel_; }
    const QString& stringConexao() const { return string_; }
    bool comCheque() const { return comCheque_; }

private:
    QTemporaryDir pasta_;
    QString string_;
    QString admin_;
    QString banco_;
    const char* indisponivel_ = nullptr;
    bool comCheque_ = false;
};

std::map<db::Motor, std::unique_ptr<Base>>& bases() {
    static std::map<db::Motor, std::unique_ptr<Base>> lista;
    return lista;
}

db::Motor motorDo(const benchmark::State& state) {
    return state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
}

// The till's connection, opened by the thread that uses it.
std::unique_ptr<db::Conexao> abrirCaixa(const Base& base, int caixa) {
    auto c = std::make_unique<db::Conexao>(QStringLiteral("Caixa%1").arg(caixa));
    c->definirStringConexao(base.stringConexao());
    c->definirTempoLimite(10);   // the busy timeout of the till's main connection
    c->abrir();
    return c;
}

void BM_GravacaoVenda(benchmark::State& state) {
    Base* base = bases()[motorDo(state)].get();
    if (base->indisponivel()) {
        state.SkipWithError(base->indisponivel());
        return;
    }
    const int caixa = state.thread_index() + 1;
    // The other tills wait for the first at the start of the loop.
    if (state.thread_index() == 0) base->reiniciar();
    auto c = abrirCaixa(*base, caixa);
    for (auto _ : state) {
        cenario_gravacao::Venda venda(*c, caixa);
        TGravacaoVenda g(*c, nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) {
            state.SkipWithError("venda não gravada");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// MAX + 1 of a numbering column under the engine's numbering lock.
int proximoNumero(db::Query& q, const QString& tabela, const QString& coluna) {
    const QString bloqueio = q.conexao().dialeto().sqlBloqueioDeNumeracao();
    if (!bloqueio.isEmpty()) {
        q.setSQL(bloqueio);
        // The same key as the store's lock of that table.
        q.param(QStringLiteral("tabela"), tabela.toLower());
        q.open();
        q.close();
    }
    q.setSQL(QStringLiteral("Select COALESCE(Max(%1 + 1), 1) From %2 {UPDLOCK}").arg(coluna, tabela));
    q.open();
    const int n = q.campo(0).asInteger();
    q.close();
    return n;
}

void caixaNua(db::Query& q, const QString& numero, const QDate& hoje, int caixa, const QVariant& recibo,
              const QString& extenso, Currency valor) {
    q.setSQL(QStringLiteral("Insert Into Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, "
                            "nrRecibo, vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag) Values "
                            "(:N, 5, {GETDATE}, 'F', 17, :D, :R, :V, 'C', :E, 'Venda de Produtos', 1, :CX, 'F')"));
    q.param(QStringLiteral("N"), numero);
    q.param(QStringLiteral("D"), hoje);
    q.param(QStringLiteral("R"), recibo);
    q.param(QStringLiteral("V"), valor);
    q.param(QStringLiteral("E"), extenso);
    q.param(QStringLiteral("CX"), caixa);
    q.execSQL();
}

// The rows of one sale as bare SQL in one transaction.
void gravarVendaNua(db::Conexao& c, const cenario_gravacao::Venda& venda, int caixa, bool comCheque) {
    const QDate hoje = QDate::currentDate();
    db::Query q(c);
    db::Transacao t(c);
    q.setSQL(QStringLiteral("Select COALESCE(nrPedidos + 1, 1) From Sequencial {UPDLOCK} {FOR_UPDATE}"));
    q.open();
    const QString numero = QStringLiteral("%1").arg(q.campo(0).asInteger(), 6, 10, QLatin1Char('0'));
    q.close();
    q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = COALESCE(nrPedidos, 0) + 1"));
    q.execSQL();

    q.setSQL(QStringLiteral("Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, Dt_Efefiva_E_S, "
                            "nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, vlvalorProd, cdComissao, IND_PGTO, "
                            "dsFlag) Values (:N, 5, 'F', 6, :D, :D, 1, :V, 'SE', 0, 0, :V, 7, '0', '1')"));
    q.param(QStringLiteral("N"), numero);
    q.param(QStringLiteral("D"), hoje);
    q.param(QStringLiteral("V"), venda.totais._vTotalNF);
    q.execSQL();

    int n = 0;
    for (const TItemNF* item : venda.itens) {
        q.setSQL(QStringLiteral("Insert Into IteLcto (cdIteLcto, cdProduto, dsLancamento, cdPessoa, dsStatus, "
                                "vlUnitario_Desc, vlUnitario, nrQtd, fl_Estoque, nrNumeroItem, vlUnitario_Bruto, "
                                "dsCST, conv_qtd, nrLote) Values (:I, :P, :N, 5, 'F', :U, :U, :Q, :E, :I, :U, :CST, 1, "
                                ":L)"));
        q.param(QStringLiteral("I"), ++n);
        q.param(QStringLiteral("P"), item->_codigo.toInt());
        q.param(QStringLiteral("N"), numero);
        q.param(QStringLiteral("U"), item->_precoUnitario);
        q.param(QStringLiteral("Q"), item->_quantidade);
        q.param(QStringLiteral("E"), item->_alterarEstoque ? 1 : 0);
        q.param(QStringLiteral("CST"), item->_CST_ICMS);
        if (item->_listaDeLoteValidade.isEmpty())
            q.paramNulo(QStringLiteral("L"));
        else
            q.param(QStringLiteral("L"), item->_listaDeLoteValidade.Items(0)->_nLote);
        q.execSQL();
    }
    for (const TItemNF* item : venda.itens) {
        if (!item->_isProduto) continue;
        for (const TLoteValidade* lote : item->_listaDeLoteValidade) {
            q.setSQL(QStringLiteral("UPDATE ITELOTE SET NRQTD = NRQTD - :QTD WHERE NRLOTE = :LOTE AND CDPRODUTO = :CD "
                                    "AND dsLancamento = '' AND cdPessoa = -1"));
            q.param(QStringLiteral("QTD"), lote->_qLote);
            q.param(QStringLiteral("LOTE"), lote->_nLote);
            q.param(QStringLiteral("CD"), item->_codigo.toInt());
            q.execSQL();
        }
        q.setSQL(QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal - :Q AS NUMERIC(18,6)), 3), "
                                "dsAtivo = 'S' Where cdProduto = :P"));
        q.param(QStringLiteral("Q"), item->_quantidade);
        q.param(QStringLiteral("P"), item->_codigo.toInt());
        q.execSQL();
    }

    const Currency aVista = Currency::deDouble(8);
    const QString documento = numero + QStringLiteral("-1/1");
    q.setSQL(QStringLiteral("Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
                            "dtVencimento, vlAmortizado, dtPagamento, vlAcrescimo, vlDesconto) Values (:N, 5, 'F', 1, "
                            ":DOC, :V, :D, :V, :D, 0, 0)"));
    q.param(QStringLiteral("N"), numero);
    q.param(QStringLiteral("DOC"), documento);
    q.param(QStringLiteral("V"), aVista);
    q.param(QStringLiteral("D"), hoje);
    q.execSQL();

    q.setSQL(c.motor() == db::Motor::SQLServer
                 ? QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) OUTPUT "
                                  "INSERTED.idRecibo Values (5, :D, 7, :V)")
                 : QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) Values (5, :D, 7, :V) "
                                  "RETURNING idRecibo"));
    q.param(QStringLiteral("D"), hoje);
    q.param(QStringLiteral("V"), aVista);
    q.open();
    const int recibo = q.campo(0).asInteger();
    q.close();
    q.setSQL(QStringLiteral("Insert Into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) Values (:R, :N, "
                            ":DOC, :V)"));
    q.param(QStringLiteral("R"), recibo);
    q.param(QStringLiteral("N"), numero);
    q.param(QStringLiteral("DOC"), documento);
    q.param(QStringLiteral("V"), aVista);
    q.execSQL();
    caixaNua(q, numero, hoje, caixa, recibo, QStringLiteral("Dinheiro"), Currency::deDouble(4));
    caixaNua(q, numero, hoje, caixa, recibo, QStringLiteral("Depóst Bancário"), Currency::deDouble(3));
    caixaNua(q, numero, hoje, caixa, recibo, QStringLiteral("Ch a Prazo"), Currency::deDouble(1));

    const int movimento = proximoNumero(q, QStringLiteral("MovConta"), QStringLiteral("cdlancto"));
    q.setSQL(QStringLiteral("Insert Into MovConta (cdlancto, nrConta, dtdata, dstipo, vlValor, dsCheque, dsHistorico, "
                            "nrRecibo) Values (:L, :C, :D, 'C', :V, :N, 'Transferencia/PIX no ato da venda', :R)"));
    q.param(QStringLiteral("L"), movimento);
    q.param(QStringLiteral("C"), cenario_gravacao::contaDaTransferencia());
    q.param(QStringLiteral("D"), hoje);
    q.param(QStringLiteral("V"), Currency::deDouble(3));
    q.param(QStringLiteral("N"), numero);
    q.param(QStringLiteral("R"), recibo);
    q.execSQL();

    if (comCheque) {
        const int cheque = proximoNumero(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"));
        q.setSQL(QStringLiteral("Insert Into Cheque (nrCodigo, cdPessoa, cdBanco, dsAgencia, nrConta, dsCheque, "
                                "vlCheque, dtBompara, dtcadastro, dsstatus, dsDeb_Cred, dsNota) Values (:C, 5, '001', "
                                "'1234', '55', '000123', :V, :B, :D, 'A', 'C', :N)"));
        q.param(QStringLiteral("C"), cheque);
        q.param(QStringLiteral("V"), Currency::deDouble(1));
        q.param(QStringLiteral("B"), hoje.addDays(30));
        q.param(QStringLiteral("D"), hoje);
        q.param(QStringLiteral("N"), numero);
        q.execSQL();
    }

    q.setSQL(QStringLiteral("Update Pessoa Set dsAtivo = 'S' Where cdPessoa = 5 and dsAtivo <> 'S'"));
    q.execSQL();
    t.confirmar();
}

void BM_BaseNua(benchmark::State& state) {
    Base* base = bases()[motorDo(state)].get();
    if (base->indisponivel()) {
        state.SkipWithError(base->indisponivel());
        return;
    }
    const int caixa = state.thread_index() + 1;
    if (state.thread_index() == 0) base->reiniciar();
    auto c = abrirCaixa(*base, caixa);
    for (auto _ : state) {
        cenario_gravacao::Venda venda(*c, caixa);
        try {
            gravarVendaNua(*c, venda, caixa, base->comCheque());
        } catch (const std::exception& e) {
            const std::string motivo = mensagemDe(e).toStdString();
            state.SkipWithError(motivo.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_BaseNua)->ArgName("pg")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravacaoVenda)->ArgName("pg")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A failed store writes its box to the error output instead of a window.
    ui::usarSaidaDeTexto(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (db::Motor m : {db::Motor::SQLite, db::Motor::PostgreSQL}) bases()[m] = std::make_unique<Base>(m);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bases().clear();
    return 0;
}
