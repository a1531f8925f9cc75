// Two PostgreSQL openings at once through the same proxy, the first one held
// by a server that answers the start-up and then nothing: the held one ends
// in its bound with the time-out as its reason, and the other one, whose
// socket has the same peer, is never cut by the first one's watch.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/ProxyPostgres.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <future>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_AberturaVigiadaTest {

namespace {

class AberturaVigiadaEmBanco : public TesteEmBanco {};

TEST_P(AberturaVigiadaEmBanco, AberturaRetidaParaNoPrazoSemCortarAOutra) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "a abertura por TCP só no PostgreSQL";
    const std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco().stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    proxy->cortarNo("", ProxyPostgres::Corte::Retido);
    std::promise<void> retidaTerminou;
    const std::shared_future<void> depoisDaRetida = retidaTerminou.get_future().share();
    // `esperar`: the statement after the opening only once the held one has
    // ended (past its bound, when its watch cuts what it finds).
    const auto abrir = [&](const QString& nome, bool esperar) -> QString {
        const std::unique_ptr<db::Conexao> c = caixaPeloProxy(banco().stringConexao(), *proxy, nome);
        c->definirTempoLimite(5);
        c->definirTempoDeComando(2000);
        try {
            c->abrir();
            const auto sessao = [&c] {
                db::Query q(*c);
                q.setSQL(QStringLiteral("select pg_backend_pid()"));
                q.open();
                return q.campo(0).asString();
            };
            const QString antes = sessao();
            if (esperar && depoisDaRetida.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
                return QStringLiteral("a retida não terminou");
            // The same session: never cut (and silently opened again).
            const QString depois = sessao();
            return depois == antes ? QStringLiteral("aberta, a mesma sessão")
                                   : QStringLiteral("sessão %1 trocada por %2").arg(antes, depois);
        } catch (const Excecao& e) {
            return e.mensagem();
        }
    };
    auto retida = std::async(std::launch::async, [&] {
        const QString r = abrir(QStringLiteral("Retida"), false);
        retidaTerminou.set_value();
        return r;
    });
    // The first one is inside its opening once its first command is held.
    const QDeadlineTimer ate(30000);
    while (proxy->cortesFeitos() == 0 && !ate.hasExpired()) QThread::msleep(20);
    ASSERT_EQ(proxy->cortesFeitos(), 1);
    auto outra = std::async(std::launch::async, abrir, QStringLiteral("Outra"), true);
    // 5 s to connect, 2 s a command, with room for a loaded machine.
    ASSERT_EQ(retida.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(outra.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(retida.get(), QStringLiteral("Não foi possível conectar ao banco de dados (127.0.0.1, %1): o servidor "
                                           "não respondeu no tempo limite.")
                                .arg(proxy->porta()));
    EXPECT_EQ(outra.get(), QStringLiteral("aberta, a mesma sessão"));
}

INSTANCIAR_EM_CADA_BANCO(AberturaVigiadaEmBanco);

} // namespace

} // namespace arquivo_AberturaVigiadaTest
