// A till whose connection drops under a store, on PostgreSQL: a proxy
// between the till and the server cuts the connection at a chosen command
// (the COMMIT, just before or just after it reaches the server; the first
// statement inside the transaction), and the server may stay out of reach
// for a while. Each sale is stored exactly once, its post-commit step (the
// event-log row of the sale) runs once, and F2 again stores nothing more. A
// till whose server backend is killed reopens its connection by itself.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConexaoPerdidaTest {

using namespace cenario_gravacao;


namespace {

const QString PRIMEIRA = QStringLiteral("001001");

QString textos(const ui::RoteiroAtivo& r) {
    QStringList t;
    for (const ui::Mensagem& m : r.mostradas()) t << m.texto;
    return t.join(QStringLiteral(" || "));
}

qint64 lancamentosF(db::Conexao& c) { return numero(c, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")); }

qint64 logsDaVenda(db::Conexao& c, const QString& n) {
    db::Query q(c);
    q.setSQL(QStringLiteral("select count(*) from LogEventos where dsLancamento = :N"));
    q.param(QStringLiteral("N"), n);
    q.open();
    return q.campo(0).asLargeInt();
}

qint64 reaberturas(db::Conexao& c) {
    db::Query q(c);
    q.setSQL(QStringLiteral("select count(*) from LogEventos where dsEvento = :E"));
    q.param(QStringLiteral("E"), textoConexaoReaberta());
    q.open();
    return q.campo(0).asLargeInt();
}

// The sale 001001 is in the database once, whole.
void vendaGravadaUmaVez(db::Conexao& c) {
    EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento from Lancto where dsStatus = 'F'")), QStringList{PRIMEIRA});
    EXPECT_EQ(numero(c, QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL + 1);
    EXPECT_EQ(numero(c, QStringLiteral("select count(*) from IteLcto")), 3);
    EXPECT_EQ(numero(c, QStringLiteral("select count(*) from Caixa")), 3);
    EXPECT_EQ(numero(c, QStringLiteral("select count(*) from Parcela")), 1);
    EXPECT_DOUBLE_EQ(real(c, QStringLiteral("select nrQtdReal from Produto where cdProduto = 201")),
                     ESTOQUE_INICIAL - QTD_201);
    EXPECT_EQ(logsDaVenda(c, PRIMEIRA), 1) << "o registro da venda roda uma vez";
}

struct CasoDeCorte {
    const char* nome;
    QByteArray comando;
    ProxyPostgres::Corte corte;
    bool foraDoAr;             // the server cannot be reached until the second F2
    bool gravaNaPrimeira;      // the first F2 answers stored
    bool jaNoBancoAntesDaVolta;   // the sale is in the database before the server is back
    QString mensagem;          // part of the first F2's message (empty: none)
};

class ConexaoPerdida : public ::testing::Test {
protected:
    void SetUp() override {
        banco_ = std::make_unique<BancoDeTeste>(db::Motor::PostgreSQL);
        if (!banco_->indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco_->indisponivel().toStdString();
            GTEST_SKIP() << banco_->indisponivel().toStdString();
        }
        prepararBase(admin());
    }
    db::Conexao& admin() { return banco_->conexao(); }

    // A till's connection through the proxy.
    std::unique_ptr<db::Conexao> caixaPeloProxy(ProxyPostgres& proxy) {
        auto c = ::caixaPeloProxy(banco_->stringConexao(), proxy);
        c->abrir();
        registrarReaberturasNoLog(*c);
        return c;
    }

    std::unique_ptr<BancoDeTeste> banco_;
};

} // namespace

TEST_F(ConexaoPerdida, CadaCorteGravaAVendaUmaVez) {
    using C = ProxyPostgres::Corte;
    const QString naoConfirmado = mensagemConfirmacaoImpossivel(PRIMEIRA);
    const QString naoGravado = motivoCommitNaoGravado();
    const CasoDeCorte casos[] = {
        {"commit chegou ao servidor", "COMMIT", C::DepoisDeChegar, false, true, true, QString()},
        {"commit não chegou", "COMMIT", C::AntesDeChegar, false, false, false, naoGravado},
        {"commit não chegou, servidor fora do ar", "COMMIT", C::AntesDeChegar, true, false, false, naoConfirmado},
        {"commit chegou, servidor fora do ar", "COMMIT", C::DepoisDeChegar, true, false, true, naoConfirmado},
        {"queda dentro da transação", "BEGIN", C::NaMensagemSeguinte, false, false, false,
         QStringLiteral("A conexão com o banco de dados caiu e a transação em andamento foi perdida.")},
    };
    for (const CasoDeCorte& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const std::unique_ptr<ProxyPostgres> naFrente = proxyNaFrente(banco_->stringConexao());
        ProxyPostgres& proxy = *naFrente;
        ASSERT_TRUE(proxy.indisponivel().isEmpty()) << proxy.indisponivel().toStdString();
        auto caixa = caixaPeloProxy(proxy);
        TRegistroDeEventos registro(*caixa);
        ui::RoteiroAtivo roteiro;
        Venda venda(*caixa);
        TGravacaoVenda g(*caixa, &registro);

        proxy.cortarNo(caso.comando, caso.corte);
        proxy.recusarConexoes(caso.foraDoAr);
        EXPECT_EQ(g.salvarNotaFiscal_Fase2(venda.v), caso.gravaNaPrimeira) << textos(roteiro).toStdString();
        EXPECT_EQ(proxy.cortesFeitos(), 1);
        if (caso.mensagem.isEmpty()) {
            EXPECT_TRUE(roteiro.mostradas().empty()) << textos(roteiro).toStdString();
        } else {
            ASSERT_EQ(roteiro.mostradas().size(), 1u) << textos(roteiro).toStdString();
            EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(caso.mensagem)) << textos(roteiro).toStdString();
            // The number is always named, and what to do.
            EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(PRIMEIRA)) << textos(roteiro).toStdString();
            EXPECT_FALSE(roteiro.mostradas()[0].texto.contains(QStringLiteral("número: ."))) << textos(roteiro).toStdString();
        }
        // Out of reach, nothing of the till waited for the server to finish a
        // COMMIT it got.
        ASSERT_TRUE(proxy.esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        EXPECT_EQ(lancamentosF(admin()), caso.jaNoBancoAntesDaVolta ? 1 : 0);

        if (caso.foraDoAr) {
            // F2 while the server is still out of reach: blocked, nothing written.
            EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
            ASSERT_EQ(roteiro.mostradas().size(), 2u);
            EXPECT_EQ(roteiro.mostradas()[1].texto, naoConfirmado);
            EXPECT_TRUE(g.confirmacaoPendente());
            EXPECT_EQ(lancamentosF(admin()), caso.jaNoBancoAntesDaVolta ? 1 : 0);
            proxy.recusarConexoes(false);
        }
        const size_t mostradas = roteiro.mostradas().size();
        // F2 once the server answers, and F2 again: the sale once.
        EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos(roteiro).toStdString();
        EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_EQ(roteiro.mostradas().size(), mostradas) << textos(roteiro).toStdString();
        EXPECT_EQ(g.numeroDaNota, PRIMEIRA);
        EXPECT_FALSE(g.confirmacaoPendente());
        vendaGravadaUmaVez(admin());
        // The till opened its connection again once, and said so in the event log.
        EXPECT_EQ(reaberturas(admin()), 1);

        // The next sale of the till goes through normally.
        Venda outra(*caixa);
        TGravacaoVenda g2(*caixa, &registro);
        EXPECT_TRUE(g2.salvarNotaFiscal_Fase2(outra.v)) << textos(roteiro).toStdString();
        EXPECT_EQ(g2.numeroDaNota, QStringLiteral("001002"));
        caixa.reset();
        banco_.reset();
    }
}

// The server ends the till's backend (pg_terminate_backend) between two
// sales: the next sale is stored without a word, on a reopened connection.
TEST_F(ConexaoPerdida, BackendEncerradoEntreVendasReabreAConexao) {
    auto caixa = banco_->novaConexao(QStringLiteral("CaixaDireto"));
    registrarReaberturasNoLog(*caixa);
    TRegistroDeEventos registro(*caixa);
    ui::RoteiroAtivo roteiro;
    {
        Venda venda(*caixa);
        TGravacaoVenda g(*caixa, &registro);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos(roteiro).toStdString();
    }
    const qint64 pid = numero(*caixa, QStringLiteral("select pg_backend_pid()"));
    db::Query q(admin());
    q.setSQL(QStringLiteral("select pg_terminate_backend(:P)"));
    q.param(QStringLiteral("P"), pid);
    q.open();
    q.close();
    QDeadlineTimer prazo(30000);
    while (!prazo.hasExpired() &&
           numero(admin(), QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) > 0)
        QThread::msleep(20);

    Venda venda(*caixa);
    TGravacaoVenda g(*caixa, &registro);
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos(roteiro).toStdString();
    EXPECT_TRUE(roteiro.mostradas().empty()) << textos(roteiro).toStdString();
    EXPECT_EQ(linhas(admin(), QStringLiteral("select dsLancamento from Lancto order by dsLancamento")),
              (QStringList{PRIMEIRA, QStringLiteral("001002")}));
    EXPECT_NE(numero(*caixa, QStringLiteral("select pg_backend_pid()")), pid);
    EXPECT_EQ(reaberturas(admin()), 1);
}

// A sale imported from a pre-sale keeps the pre-sale's number and never
// takes the counter's row. Its COMMIT is slowed on the server (a deferred
// trigger sleeps 2 s) and its answer lost: the look-up waits for that COMMIT
// through the launch's own key, answers "stored", and the store's
// post-commit step (the sale's event-log row) runs once; F2 again stores
// nothing.
TEST_F(ConexaoPerdida, CommitLentoDeVendaDePrevendaEEsperadoPelaConsulta) {
    admin().executar(QStringLiteral("CREATE FUNCTION kelv_commit_lento() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                    "BEGIN PERFORM pg_sleep(2); RETURN NULL; END $$"));
    admin().executar(QStringLiteral("CREATE CONSTRAINT TRIGGER commit_lento AFTER INSERT ON Lancto DEFERRABLE "
                                    "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION kelv_commit_lento()"));
    admin().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (700, 5)"));
    const std::unique_ptr<ProxyPostgres> naFrente = proxyNaFrente(banco_->stringConexao());
    ProxyPostgres& proxy = *naFrente;
    ASSERT_TRUE(proxy.indisponivel().isEmpty()) << proxy.indisponivel().toStdString();
    auto caixa = caixaPeloProxy(proxy);
    TRegistroDeEventos registro(*caixa);
    ui::RoteiroAtivo roteiro;
    Venda venda(*caixa);
    TLista<TPrevenda> prevendas;
    auto prevenda = TPrevenda::Novo();
    prevenda->_numero = QStringLiteral("000700");
    prevenda->_codigoCliente = 5;
    prevendas.Add(std::move(prevenda));
    venda.v.listaDePrevendas = &prevendas;
    TGravacaoVenda g(*caixa, &registro);

    proxy.cortarNo("COMMIT", ProxyPostgres::Corte::DepoisDeChegar);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos(roteiro).toStdString();
    EXPECT_GE(relogio.elapsed(), 1500) << "a consulta não esperou o COMMIT em andamento";
    EXPECT_EQ(proxy.cortesFeitos(), 1);
    EXPECT_TRUE(roteiro.mostradas().empty()) << textos(roteiro).toStdString();
    EXPECT_EQ(g.numeroDaNota, QStringLiteral("000700"));
    EXPECT_TRUE(g.gravada);
    EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_EQ(linhas(admin(), QStringLiteral("select dsLancamento from Lancto where dsStatus = 'F'")),
              QStringList{QStringLiteral("000700")});
    EXPECT_EQ(numero(admin(), QStringLiteral("select count(*) from IteLcto")), 3);
    // The counter is not a pre-sale sale's.
    EXPECT_EQ(numero(admin(), QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL);
    EXPECT_EQ(logsDaVenda(admin(), QStringLiteral("000700")), 1);
    EXPECT_EQ(linhas(admin(), QStringLiteral("select dsLancamento_1 from Orcamento where nrOrcamento = 700")),
              QStringList{QStringLiteral("000700")});
}

// The driver gives a session up on its own (the server ended it; or a
// reopening landed while the server was going down and the new session was
// ended at once): the connection is found closed, not broken by one of its
// statements. It is reopened at the next statement, every time; attempts
// while the server is out of reach are spaced by the connection's interval
// (never longer); the event log gets one line per outage.
TEST_F(ConexaoPerdida, ConexaoEncontradaFechadaEReabertaTodaVez) {
    const std::unique_ptr<ProxyPostgres> naFrente = proxyNaFrente(banco_->stringConexao());
    ProxyPostgres& proxy = *naFrente;
    ASSERT_TRUE(proxy.indisponivel().isEmpty()) << proxy.indisponivel().toStdString();
    auto caixa = caixaPeloProxy(proxy);
    constexpr int INTERVALO_MS = 400;
    caixa->definirIntervaloEntreReaberturas(INTERVALO_MS);
    // The session ends under the driver without any statement of the connection noticing.
    auto encerrarSessao = [&] {
        const qint64 pid = numero(*caixa, QStringLiteral("select pg_backend_pid()"));
        db::Query q(admin());
        q.setSQL(QStringLiteral("select pg_terminate_backend(:P)"));
        q.param(QStringLiteral("P"), pid);
        q.open();
        q.close();
        QDeadlineTimer prazo(30000);
        while (!prazo.hasExpired() &&
               numero(admin(), QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) > 0)
            QThread::msleep(20);
        QSqlQuery direta(caixa->banco());
        EXPECT_FALSE(direta.exec(QStringLiteral("select 1")));
        ASSERT_FALSE(caixa->conectada()) << "o driver ainda considera a sessão aberta";
    };

    for (int queda = 1; queda <= 3; ++queda) {
        SCOPED_TRACE(queda);
        encerrarSessao();
        EXPECT_EQ(numero(*caixa, QStringLiteral("select 41 + 1")), 42);
        EXPECT_TRUE(caixa->conectada());
        EXPECT_EQ(reaberturas(admin()), queda);
    }

    // Found closed while the server cannot be reached: each statement tries
    // once, the attempts spaced, and the outage is logged once it is over.
    encerrarSessao();
    proxy.recusarConexoes(true);
    // Each attempt starts no sooner than the interval after the one before
    // (which started no sooner than its statement was called) and ends
    // within the interval and a refused connection (what a loaded machine
    // adds counted in). How long an attempt takes to be refused is not the
    // program's: two ends of attempts can be closer than the interval.
    QElapsedTimer relogio;
    QList<qint64> chamadas, fins;
    relogio.start();
    for (int i = 0; i < 3; ++i) {
        chamadas << relogio.elapsed();
        EXPECT_THROW(numero(*caixa, QStringLiteral("select 1")), db::ErroConexaoPerdida);
        fins << relogio.elapsed();
    }
    for (int i = 1; i < fins.size(); ++i) {
        // (Less a few ms: the clocks' rounding.)
        EXPECT_GE(fins[i] - chamadas[i - 1], INTERVALO_MS - 5) << "tentativas sem intervalo";
        EXPECT_LT(fins[i] - chamadas[i], INTERVALO_MS + FOLGA_DE_CARGA_MS) << "espera sem limite";
    }
    proxy.recusarConexoes(false);
    EXPECT_EQ(numero(*caixa, QStringLiteral("select 41 + 1")), 42);
    EXPECT_EQ(reaberturas(admin()), 4);

    // Closed on purpose, it stays closed.
    caixa->fechar();
    EXPECT_THROW(numero(*caixa, QStringLiteral("select 1")), db::ErroBanco);
    EXPECT_FALSE(caixa->conectada());
}

} // namespace arquivo_ConexaoPerdidaTest
