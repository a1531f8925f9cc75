// The PostgreSQL server restarted, or the till's session ended by another
// connection (pg_terminate_backend), between two operations of the till's
// session: the next operation either runs on a reopened connection (a read,
// or a transaction not yet begun) or is told in Portuguese that the
// transaction was lost, and nothing of it stays; the same connection goes on
// working, with no restart of the program.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/ServidorPostgresProprio.h"

#include <functional>

namespace arquivo_ServidorReiniciadoEntreOperacoesTest {

using db::Motor;

class ServidorReiniciadoEntreOperacoes : public ComServidorPostgresProprio<TesteEmBanco> {
protected:
    int pidDaSessao(db::Conexao& c) {
        db::Query q(c);
        q.setSQL(QStringLiteral("select pg_backend_pid()"));
        q.open();
        return q.campo(0).asInteger();
    }
    int linhas() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select count(*) from VendaCorte"));
        q.open();
        return q.campo(0).asInteger();
    }
    static void gravar(db::Conexao& c, int id, bool semEsperar) {
        db::Query q(c);
        q.setSQL(QStringLiteral("insert into VendaCorte (id, valor) values (:ID, :VALOR)"));
        q.param(QStringLiteral("ID"), id).param(QStringLiteral("VALOR"), QStringLiteral("12,35"));
        if (semEsperar)
            q.enfileirar();
        else
            q.execSQL();
    }
};

TEST_P(ServidorReiniciadoEntreOperacoes, ProximaOperacaoDizAVerdadeENadaFicaPelaMetade) {
    conexao().executar(QStringLiteral("create table VendaCorte (id integer primary key, valor varchar(10))"));
    enum class Corte { Reinicio, Encerramento };
    enum class Momento { OciosoAntesDeLer, OciosoAntesDaTransacao, EntreDuasGravacoes, AntesDoCommit, EnfileiradaAntesDoCommit };
    const struct {
        Corte corte;
        Momento momento;
        const char* nome;
    } casos[] = {
        {Corte::Reinicio, Momento::OciosoAntesDeLer, "reinício, ocioso, leitura"},
        {Corte::Reinicio, Momento::OciosoAntesDaTransacao, "reinício, ocioso, gravação numa transação"},
        {Corte::Reinicio, Momento::EntreDuasGravacoes, "reinício entre duas gravações"},
        {Corte::Reinicio, Momento::AntesDoCommit, "reinício antes do COMMIT"},
        {Corte::Reinicio, Momento::EnfileiradaAntesDoCommit, "reinício com a gravação sem esperar antes do COMMIT"},
        {Corte::Encerramento, Momento::OciosoAntesDeLer, "sessão encerrada, ocioso, leitura"},
        {Corte::Encerramento, Momento::OciosoAntesDaTransacao, "sessão encerrada, ocioso, gravação numa transação"},
        {Corte::Encerramento, Momento::EntreDuasGravacoes, "sessão encerrada entre duas gravações"},
        {Corte::Encerramento, Momento::AntesDoCommit, "sessão encerrada antes do COMMIT"},
        {Corte::Encerramento, Momento::EnfileiradaAntesDoCommit,
         "sessão encerrada com a gravação sem esperar antes do COMMIT"},
    };
    const QString perdida =
        QStringLiteral("A conexão com o banco de dados caiu e a transação em andamento foi perdida.");
    const QString emDuvida =
        QStringLiteral("A conexão com o banco de dados caiu durante a confirmação da transação, e não é possível "
                       "saber se ela foi gravada. Confira antes de repetir.");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from VendaCorte"));
        auto caixa = banco().conexaoDeCaixa(5000, 5000);
        // The texts of the operations are prepared and kept before the cut.
        gravar(*caixa, 99, false);
        caixa->executar(QStringLiteral("delete from VendaCorte"));
        const int antes = pidDaSessao(*caixa);

        const auto cortar = [&] {
            if (caso.corte == Corte::Reinicio) {
                ASSERT_TRUE(servidor().reiniciar());
            } else {
                db::Query fim(conexao());
                fim.setSQL(QStringLiteral("select pg_terminate_backend(:PID)"));
                fim.param(QStringLiteral("PID"), antes);
                fim.open();
                ASSERT_TRUE(fim.campo(0).asBoolean());
            }
        };

        QString dito;
        int esperadas = 0;
        try {
            switch (caso.momento) {
            case Momento::OciosoAntesDeLer: {
                cortar();
                db::Query q(*caixa);
                q.setSQL(QStringLiteral("select count(*) from VendaCorte"));
                q.open();
                EXPECT_EQ(q.campo(0).asInteger(), 0);
                break;
            }
            case Momento::OciosoAntesDaTransacao: {
                cortar();
                db::Transacao t(*caixa);
                gravar(*caixa, 1, false);
                gravar(*caixa, 2, false);
                t.confirmar();
                esperadas = 2;
                break;
            }
            case Momento::EntreDuasGravacoes: {
                db::Transacao t(*caixa);
                gravar(*caixa, 1, false);
                cortar();
                gravar(*caixa, 2, false);
                t.confirmar();
                ADD_FAILURE() << "a transação foi confirmada";
                break;
            }
            case Momento::AntesDoCommit:
            case Momento::EnfileiradaAntesDoCommit: {
                const bool semEsperar = caso.momento == Momento::EnfileiradaAntesDoCommit;
                db::Transacao t(*caixa);
                gravar(*caixa, 1, semEsperar);
                gravar(*caixa, 2, semEsperar);
                cortar();
                t.confirmar();
                ADD_FAILURE() << "a transação foi confirmada";
                break;
            }
            }
        } catch (const db::ErroConexaoPerdida& e) {
            dito = mensagemDe(e);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "outra falha: " << mensagemDe(e).toStdString();
        }
        const bool naTransacao = caso.momento != Momento::OciosoAntesDeLer &&
                                 caso.momento != Momento::OciosoAntesDaTransacao;
        // Before the COMMIT the server may have stored it, as far as the till
        // can tell; between two writes it cannot have.
        if (caso.momento == Momento::EntreDuasGravacoes)
            EXPECT_TRUE(dito.startsWith(perdida)) << dito.toStdString();
        else if (naTransacao)
            EXPECT_TRUE(dito.startsWith(emDuvida)) << dito.toStdString();
        else
            EXPECT_TRUE(dito.isEmpty()) << dito.toStdString();
        EXPECT_EQ(linhas(), esperadas);

        // The same connection goes on: a read, then a write in a transaction.
        db::Query q(*caixa);
        q.setSQL(QStringLiteral("select count(*) from VendaCorte"));
        ASSERT_NO_THROW(q.open());
        EXPECT_EQ(q.campo(0).asInteger(), esperadas);
        q.close();
        try {
            db::Transacao t(*caixa);
            gravar(*caixa, 10, true);
            gravar(*caixa, 11, false);
            t.confirmar();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "a gravação seguinte falhou: " << mensagemDe(e).toStdString();
        }
        EXPECT_EQ(linhas(), esperadas + 2);
        EXPECT_NE(pidDaSessao(*caixa), antes);
    }
}

// The answer to a plain transaction's COMMIT lost with the connection: the
// till cannot know whether the server stored it, and must not say that
// nothing was stored (the row is there when the COMMIT reached the server).
TEST_P(ServidorReiniciadoEntreOperacoes, CommitSemRespostaNaoDizQueATransacaoFoiPerdida) {
    conexao().executar(QStringLiteral("create table VendaCorte (id integer primary key, valor varchar(10))"));
    for (const CorteDoCommit& corte : {COMMIT_CHEGOU, COMMIT_NAO_CHEGOU}) {
        SCOPED_TRACE(corte.nome);
        conexao().executar(QStringLiteral("delete from VendaCorte"));
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        QString dito;
        caixa.cortando(corte, [&] {
            try {
                db::Transacao t(*caixa.conexao);
                gravar(*caixa.conexao, 1, false);
                t.confirmar();
                ADD_FAILURE() << "a confirmação foi respondida";
            } catch (const db::ErroConexaoPerdida& e) {
                dito = mensagemDe(e);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "outra falha: " << mensagemDe(e).toStdString();
            }
        });
        EXPECT_EQ(linhas(), corte.corte == ProxyPostgres::Corte::DepoisDeChegar ? 1 : 0);
        EXPECT_FALSE(dito.contains(QStringLiteral("foi perdida"))) << dito.toStdString();
        EXPECT_TRUE(dito.startsWith(QStringLiteral("A conexão com o banco de dados caiu durante a confirmação"))) << dito.toStdString();
        // The same connection goes on.
        db::Query q(*caixa.conexao);
        q.setSQL(QStringLiteral("select count(*) from VendaCorte"));
        ASSERT_NO_THROW(q.open());
        EXPECT_EQ(q.campo(0).asInteger(), linhas());
    }
}

// The COMMIT of a plain transaction held unanswered until the command
// time-out gives up, and the server committing it then: the till must not
// ask for the change again (it would be stored twice), and says that it
// cannot know, still as a time-out.
TEST_P(ServidorReiniciadoEntreOperacoes, CommitSemRespostaNoTempoNaoPedeParaRepetir) {
    conexao().executar(QStringLiteral("create table VendaCorte (id integer primary key, valor varchar(10))"));
    const std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco().stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    const std::unique_ptr<db::Conexao> caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
    caixa->definirTempoLimite(1);
    caixa->definirTempoDeComando(1000);
    caixa->abrir();
    proxy->cortarNo("COMMIT", ProxyPostgres::Corte::RetidoAteDesistir);
    QString dito;
    bool tempo = false;
    try {
        db::Transacao t(*caixa);
        gravar(*caixa, 1, false);
        t.confirmar();
        ADD_FAILURE() << "a confirmação foi respondida";
    } catch (const db::ErroConexaoPerdida& e) {
        dito = mensagemDe(e);
        tempo = e.tempoEsgotado();
    }
    EXPECT_TRUE(proxy->esperarRespostasPendentes());
    EXPECT_EQ(linhas(), 1);
    EXPECT_TRUE(tempo);
    EXPECT_FALSE(dito.contains(QStringLiteral("Tente novamente"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("não é possível saber se ela foi gravada"))) << dito.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Bancos, ServidorReiniciadoEntreOperacoes, ::testing::Values(Motor::PostgreSQL),
                         nomeDoMotorNoTeste);

}  // namespace arquivo_ServidorReiniciadoEntreOperacoesTest
