// A till whose connection drops under a store, on PostgreSQL: a proxy
// between the till and the server cuts the connection at a chosen command
// (the COMMIT, just before or just after it reaches the server; the first
// statement inside the transaction), and the server may stay out of reach
// for a while. Each sale is stored exactly once, its post-commit step (the
// event-log row of the sale) runs once, and F2 again stores nothing more. A
// till whose server backend is killed reopens its connection by itself.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/ui/Mensagem.h"
#include "sale/ConfirmacaoLancamento.h"
#include "sale/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/ProxyPostgres.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDeadlineTimer>
#include <QThread>

using namespace cenario_gravacao;

static void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }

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
        db::StringConexao s = db::StringConexao::ler(banco_->stringConexao());
        auto c = std::make_unique<db::Conexao>(QStringLiteral("CaixaPeloProxy"));
        s.servidor = QStringLiteral("127.0.0.1");
        s.porta = proxy.porta();
        c->definirStringConexao(s.texto());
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
        const db::StringConexao s = db::StringConexao::ler(banco_->stringConexao());
        ProxyPostgres proxy(s.servidor, quint16(s.porta > 0 ? s.porta : 5432));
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
        if (caso.jaNoBancoAntesDaVolta) {
            // The server finishes the COMMIT it received on its own time.
            QDeadlineTimer prazo(30000);
            while (!prazo.hasExpired() && lancamentosF(admin()) == 0) QThread::msleep(10);
        }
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
