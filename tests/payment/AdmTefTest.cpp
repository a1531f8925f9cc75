#include <gtest/gtest.h>

#include "payment/AdmTef.h"
#include "payment/ClassesPagamento.h"
#include "payment/TefArquivos.h"
#include "platform/fs/Pastas.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FilhoParaMatar.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/fixtures/ProcessoCongelado.h"
#include "tests/fixtures/ServidorPostgresProprio.h"
#include "platform/db/OperacaoUnica.h"
#include "tests/payment/TefTeste.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_AdmTefTest {

using namespace teste_tef;

namespace {

const QString REQ = QStringLiteral("C:\\TEF_DIAL\\Req\\");
const QString RESP = QStringLiteral("C:\\TEF_DIAL\\Resp\\");

class AdmTef : public TesteEmBanco {
protected:
    // The client answers the ADM with `resposta` ("{id}" the request number)
    // and acknowledges every other request.
    void cliente(const QString& resposta) {
        espera.aoEsperar = [this, resposta] {
            const QString req = raiz.req(QStringLiteral("IntPos.001"));
            if (!QFileInfo::exists(req)) return;
            const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
            enviadas << texto;
            QFile::remove(req);
            escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
            if (texto.startsWith(QStringLiteral("000-000 = ADM"))) {
                const QString id = texto.section(QLatin1Char('\n'), 1, 1).mid(10);
                escrever(raiz.resp(QStringLiteral("IntPos.001")),
                         crlf(QString(resposta).replace(QStringLiteral("{id}"), id).split(QLatin1Char('\n'))));
            }
        };
    }
    TContextoAdmTef contexto() {
        TContextoAdmTef c;
        c.conexao = &conexao();
        c.operador = 5;
        c.dataNegocio = QDate(2026, 12, 14);
        c.turno = 1;
        c.caixa = 3;
        c.pastaDoCaixa = pastaDoCaixa.path();
        c.imprimir = [this](const QString& arquivo, const QString&, const QString&, const QString&, const QString&,
                            const QString&) { impressos << QString::fromLatin1(bytesDe(arquivo)); };
        return c;
    }
    QTemporaryDir pastaDoCaixa;
    RaizTef raiz;
    EsperaVirtual espera;
    EsperaInstalada instalada{&espera};
    ui::RoteiroAtivo roteiro;
    QStringList enviadas;
    QStringList impressos;
};

TEST_P(AdmTef, ComprovanteConformeLinhasEMensagem) {
    struct Caso {
        const char* nome;
        const char* corpo;
        bool imprime;
    };
    const Caso casos[] = {
        {"P1 sem 028", "009-000 = P1\n030-000 = APROVADA", false},
        {"028 12", "009-000 = 05\n028-000 = 12\n029-001 = \"X\"", true},
        {"APROVADA", "009-000 = 0\n030-000 = APROVADA", true},
    };
    for (const Caso& c : casos) {
        enviadas.clear();
        impressos.clear();
        roteiro.roteiro().mostradas.clear();
        cliente(QStringLiteral("000-000 = ADM\n001-000 = {id}\n") + QLatin1String(c.corpo) +
                QStringLiteral("\n010-000 = REDE\n012-000 = 55\n027-000 = F1\n999-999 = 0"));
        funcoesAdmTef(REQ, RESP, contexto());
        EXPECT_EQ(impressos.size(), c.imprime ? 1 : 0) << c.nome;
        if (c.imprime) {
            ASSERT_EQ(enviadas.size(), 2) << c.nome;
            EXPECT_EQ(enviadas[1], QStringLiteral("000-000 = CNF\n001-000 = ") + enviadas[0].section('\n', 1, 1).mid(10) +
                                       QStringLiteral("\n002-000 = \n010-000 = REDE\n012-000 = 55\n027-000 = F1\n"
                                                      "999-999 = 0\n"))
                << c.nome;
            EXPECT_TRUE(roteiro.mostradas().empty()) << c.nome;
        } else {
            EXPECT_EQ(enviadas.size(), 1) << c.nome;
            ASSERT_EQ(roteiro.mostradas().size(), 1u) << c.nome;
            EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Não há comprovante a ser impresso!"));
        }
        EXPECT_TRUE(raiz.arquivos(raiz.resp()).isEmpty()) << c.nome;
    }
    EXPECT_EQ(enviadas.value(0).left(27), QStringLiteral("000-000 = ADM\n001-000 = 3\n9"));
}

TEST_P(AdmTef, RespostaDeOutroNumeroNaoEAceita) {
    db::Query q(conexao());
    q.setSQL(QStringLiteral("Update Sequencial Set nrTef = 11"));
    q.execSQL();
    cliente(QStringLiteral("000-000 = ADM\n001-000 = {id}3\n028-000 = 2\n999-999 = 0"));
    funcoesAdmTef(REQ, RESP, contexto());
    EXPECT_TRUE(impressos.isEmpty());
    // Not this request's: its own reply is waited for, and never came.
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, MENSAGEM_TEF_SEM_RESPOSTA);
}

// A payment approved after its wait (never read) was deleted by the
// administrative request, which empties the response folder first: the card
// charged, in no payment. It is undone first (NCN with its own values), as
// before any payment request; another request's approval seen while the
// administrative request waits is set aside for the same, never deleted.
TEST_P(AdmTef, AprovacaoNaoLidaDesfeitaAntesDaFuncaoENuncaApagada) {
    const QString tardia = QStringLiteral("000-000 = CRT\n001-000 = 77\n003-000 = 2590\n009-000 = 0\n"
                                          "010-000 = REDECARD\n011-000 = 10\n012-000 = 445566\n027-000 = FIN77\n"
                                          "999-999 = 0");
    escrever(raiz.resp(QStringLiteral("IntPos.001")), crlf(tardia.split(QLatin1Char('\n'))));
    // The ADM's reply is another request's approved payment.
    cliente(QString(tardia).replace(QStringLiteral("77"), QStringLiteral("78")));
    funcoesAdmTef(REQ, RESP, contexto());
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_EQ(enviadas[0], QStringLiteral("000-000 = NCN\n001-000 = 77\n010-000 = REDECARD\n012-000 = 445566\n"
                                          "027-000 = FIN77\n011-000 = 10\n999-999 = 0\n"));
    EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = ADM\n"))) << enviadas[1].toStdString();
    EXPECT_TRUE(impressos.isEmpty());
    // The other request's approval waits, set aside, for the next request's NCN.
    EXPECT_EQ(bytesDe(raiz.resp(QStringLiteral("NaoLida.1"))),
              crlf(QString(tardia).replace(QStringLiteral("77"), QStringLiteral("78")).split(QLatin1Char('\n'))));
}

Currency valorDe(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.eof() ? Currency() : q.campo(0).asCurrency();
}

TEST_P(AdmTef, RecargaGravadaAntesDoComprovanteEFalhaDesfaz) {
    db::Query q(conexao());
    q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = 41"));
    q.execSQL();
    const QString recarga = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n"
                                           "011-000 = 99\n012-000 = 77\n028-000 = 3\n999-999 = 0");
    cliente(recarga);
    funcoesAdmTef(REQ, RESP, contexto());
    EXPECT_EQ(impressos.size(), 1);
    EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select vlValor From Lancto Where dsLancamento = '42' and cdTipo = 6")),
              Currency::deTexto(u"15"));
    EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select vlValor From Caixa Where dsLancamento = '42' and "
                                                "dsCaixa = 'Recarga Telefone' and cd_Caixa = 3 and cdTurno = 1")),
              Currency::deTexto(u"15"));
    EXPECT_TRUE(enviadas.value(1).startsWith(QStringLiteral("000-000 = CNF")));

    // Caixa gone: nothing recorded, no voucher, the transaction undone.
    enviadas.clear();
    impressos.clear();
    conexao().executar(QStringLiteral("DROP TABLE Caixa"));
    cliente(recarga);
    funcoesAdmTef(REQ, RESP, contexto());
    EXPECT_TRUE(impressos.isEmpty());
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = NCN"))) << enviadas[1].toStdString();
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().titulo, QStringLiteral("Erro ao salvar a Recarga"));
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(QStringLiteral("Motivo: ")));
    EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Lancto Where dsLancamento = '43'")), Currency());
}

// A top-up whose COMMIT loses its answer (PostgreSQL through the suite's
// proxy: SQLite cannot lose one). The client is told what the till holds:
// stored, the top-up is confirmed (CNF) and its voucher printed, with no
// error; not stored, it is undone (NCN) and the operator reads why; the
// server out of reach for the look-up, it is undone and the operator is told
// that the record may be there, with its launch and amount.
TEST_P(AdmTef, RecargaComCommitSemRespostaConfirmadaSoSeGravada) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    using C = ProxyPostgres::Corte;
    const struct {
        const char* nome;
        C corte;
        bool foraDoAr;
        bool gravada;
        const char* confirmacao;
        bool impresso;
        QString titulo;     // empty: nothing shown
        QString mensagem;
    } casos[] = {
        {"chegou", C::DepoisDeChegar, false, true, "000-000 = CNF", true, QString(), QString()},
        {"não chegou", C::AntesDeChegar, false, false, "000-000 = NCN", false,
         QStringLiteral("Erro ao salvar a Recarga"),
         QStringLiteral("A conexão com o banco de dados caiu antes de a gravação ser confirmada, e a recarga de "
                        "R$ 15,00 (lançamento 42) não foi gravada. A recarga foi desfeita no TEF.")},
        {"chegou, servidor fora do ar", C::DepoisDeChegar, true, true, "000-000 = NCN", false,
         QStringLiteral("Erro ao salvar a Recarga"),
         QStringLiteral("Não foi possível confirmar se a recarga de R$ 15,00 (lançamento 42) foi gravada: a conexão "
                        "com o banco de dados caiu antes da resposta. A recarga foi desfeita no TEF e o comprovante "
                        "não foi impresso. Se o lançamento 42 (Recarga Telefone) estiver no caixa, ele não foi pago: "
                        "estorne-o.")},
    };
    const QString recarga = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n"
                                           "011-000 = 99\n012-000 = 77\n028-000 = 3\n999-999 = 0");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from Caixa"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        conexao().executar(QStringLiteral("Update Sequencial Set nrPedidos = 41"));
        auto proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        auto caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
        caixa->abrir();
        enviadas.clear();
        impressos.clear();
        roteiro.roteiro().mostradas.clear();
        cliente(recarga);
        // The cut is armed once the ADM has gone: the top-up's COMMIT is the
        // next one.
        const auto responder = espera.aoEsperar;
        bool armado = false;
        espera.aoEsperar = [&] {
            const bool adm = QFileInfo::exists(raiz.req(QStringLiteral("IntPos.001")));
            if (adm && !armado) {
                armado = true;
                proxy->cortarNo("COMMIT", caso.corte);
                proxy->recusarConexoes(caso.foraDoAr);
            }
            responder();
        };
        TContextoAdmTef ctx = contexto();
        ctx.conexao = caixa.get();
        funcoesAdmTef(REQ, RESP, ctx);
        EXPECT_EQ(proxy->cortesFeitos(), 1);
        EXPECT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        proxy->recusarConexoes(false);
        EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsLancamento = '42' and "
                                                    "dsCaixa = 'Recarga Telefone'")),
                  caso.gravada ? Currency::deTexto(u"1") : Currency());
        ASSERT_EQ(enviadas.size(), 2);
        EXPECT_TRUE(enviadas[1].startsWith(QString::fromLatin1(caso.confirmacao))) << enviadas[1].toStdString();
        EXPECT_EQ(impressos.size(), caso.impresso ? 1 : 0);
        if (caso.titulo.isEmpty()) {
            EXPECT_TRUE(roteiro.mostradas().empty())
                << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());
        } else {
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas()[0].titulo, caso.titulo);
            EXPECT_EQ(roteiro.mostradas()[0].texto, caso.mensagem);
        }
        // The till goes on: the next top-up on the same connection is stored
        // and confirmed.
        enviadas.clear();
        roteiro.roteiro().mostradas.clear();
        espera.aoEsperar = responder;
        const Currency antes = valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'"));
        funcoesAdmTef(REQ, RESP, ctx);
        EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
                  antes + *Currency::deTexto(u"1"));
        ASSERT_EQ(enviadas.size(), 2);
        EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = CNF"))) << enviadas[1].toStdString();
        EXPECT_TRUE(roteiro.mostradas().empty());
    }
}

// A top-up whose record meets a frozen server (its backend stopped, on a
// cluster of the test's own): inside the COMMIT, and at a statement before
// it. The operator is answered within the command time-out and the look-up's
// margin; the client gets one answer, a CNF only for a record that stands
// once the backend goes on, and the voucher prints only with the CNF; what
// the operator reads is true of what stands afterwards; the till's next
// top-up, on a new connection, is stored and confirmed.
TEST(RecargaComServidorCongelado, ConfirmadaSoSeOServidorGuardouEDitoComoFicou) {
    const struct {
        const char* nome;
        bool noCommit;   // stopped inside the COMMIT (a deferred trigger); otherwise at the insert
    } casos[] = {{"no COMMIT", true}, {"antes do COMMIT", false}};
    ServidorPostgresProprio servidor;
    if (!servidor.indisponivel().isEmpty()) {
        if (BancoDeTeste::postgresExigido()) FAIL() << servidor.indisponivel().toStdString();
        GTEST_SKIP() << servidor.indisponivel().toStdString();
    }
    const QString recarga = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n"
                                           "011-000 = 99\n012-000 = 77\n028-000 = 3\n999-999 = 0");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancoDeTeste::Opcoes opcoes;
        opcoes.servidorPg = servidor.stringConexao();
        BancoDeTeste banco(db::Motor::PostgreSQL, opcoes);
        ASSERT_TRUE(banco.indisponivel().isEmpty()) << banco.indisponivel().toStdString();
        db::Conexao& admin = banco.conexao();
        admin.executar(QStringLiteral("Update Sequencial Set nrPedidos = 41"));
        const auto recargas = [&] {
            return valorDe(admin, QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'"));
        };
        if (caso.noCommit) {
            admin.executar(QStringLiteral(
                "CREATE FUNCTION kelv_recarga_trava() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "PERFORM pg_advisory_xact_lock(4848); RETURN NULL; END $$"));
            admin.executar(QStringLiteral(
                "CREATE CONSTRAINT TRIGGER recarga_trava AFTER INSERT ON Caixa DEFERRABLE INITIALLY DEFERRED "
                "FOR EACH ROW EXECUTE FUNCTION kelv_recarga_trava()"));
        } else {
            admin.executar(QStringLiteral(
                "CREATE FUNCTION kelv_recarga_trava() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "PERFORM pg_advisory_xact_lock(4848); RETURN NULL; END $$"));
            admin.executar(QStringLiteral("CREATE TRIGGER recarga_trava BEFORE INSERT ON Caixa FOR EACH STATEMENT "
                                          "EXECUTE FUNCTION kelv_recarga_trava()"));
        }
        admin.executar(QStringLiteral("select pg_advisory_lock(4848)"));

        const int tempoDeComando = 2000;
        auto caixa = std::make_unique<db::Conexao>(QStringLiteral("CaixaCongelado"));
        caixa->definirStringConexao(banco.stringConexao());
        caixa->definirTempoDeComando(tempoDeComando);
        caixa->definirTempoLimite(1);
        caixa->abrir();
        const pid_t processo = static_cast<pid_t>(
            valorDe(*caixa, QStringLiteral("select pg_backend_pid()")).paraDouble());

        RaizTef raiz;
        EsperaVirtual espera;
        EsperaInstalada instalada(&espera);
        QTemporaryDir pastaDoCaixa;
        QStringList enviadas;
        QStringList impressos;
        espera.aoEsperar = [&] {
            const QString req = raiz.req(QStringLiteral("IntPos.001"));
            if (!QFileInfo::exists(req)) return;
            const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
            enviadas << texto;
            QFile::remove(req);
            escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
            if (texto.startsWith(QStringLiteral("000-000 = ADM"))) {
                const QString id = texto.section(QLatin1Char('\n'), 1, 1).mid(10);
                escrever(raiz.resp(QStringLiteral("IntPos.001")),
                         crlf(QString(recarga).replace(QStringLiteral("{id}"), id).split(QLatin1Char('\n'))));
            }
        };
        TContextoAdmTef ctx;
        ctx.conexao = caixa.get();
        ctx.operador = 5;
        ctx.dataNegocio = QDate(2026, 12, 14);
        ctx.turno = 1;
        ctx.caixa = 3;
        ctx.pastaDoCaixa = pastaDoCaixa.path();
        ctx.imprimir = [&](const QString& arquivo, const QString&, const QString&, const QString&, const QString&,
                           const QString&) { impressos << QString::fromLatin1(bytesDe(arquivo)); };
        ui::RoteiroAtivo roteiro;

        ProcessoCongelado congelado(processo, ProcessoCongelado::AO_ESPERAR_TRAVA, 30000);
        QElapsedTimer relogio;
        relogio.start();
        funcoesAdmTef(REQ, RESP, ctx);
        const qint64 respondido = relogio.elapsed();
        EXPECT_TRUE(congelado.foiParado());
        EXPECT_LT(respondido, tempoDeComando + db::margemDaConsulta() + FOLGA_DE_CARGA_MS);
        // The server goes on: the lock released, the backend resumed; it
        // finishes (or ends) its transaction.
        admin.executar(QStringLiteral("select pg_advisory_unlock(4848)"));
        congelado.retomar();
        const QDeadlineTimer prazo(30000);
        while (valorDe(admin, QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and state <> 'idle'")
                                  .arg(processo)) > Currency() &&
               !prazo.hasExpired())
            QThread::msleep(20);

        ASSERT_EQ(enviadas.size(), 2) << enviadas.join(QStringLiteral(" | ")).toStdString();
        const bool cnf = enviadas[1].startsWith(QStringLiteral("000-000 = CNF"));
        EXPECT_TRUE(cnf || enviadas[1].startsWith(QStringLiteral("000-000 = NCN"))) << enviadas[1].toStdString();
        const Currency ficou = recargas();
        if (cnf) { EXPECT_EQ(ficou, *Currency::deTexto(u"1")); }
        EXPECT_EQ(impressos.size(), cnf ? 1 : 0);
        ASSERT_FALSE(roteiro.mostradas().empty());
        const QString dito = roteiro.mostradas().back().texto;
        EXPECT_EQ(roteiro.mostradas().back().titulo, QStringLiteral("Erro ao salvar a Recarga"));
        // Told "not stored" only when nothing stands.
        if (dito.contains(QStringLiteral("não foi gravada")) || dito.startsWith(QStringLiteral("Motivo: "))) {
            EXPECT_EQ(ficou, Currency()) << dito.toStdString();
        }
        EXPECT_FALSE(QFile::exists(QDir(pastaDoCaixa.path()).filePath(nomeArquivoRecargaPendente())));

        // The till's next top-up, on a new connection, stands and is confirmed.
        caixa = std::make_unique<db::Conexao>(QStringLiteral("CaixaDepois"));
        caixa->definirStringConexao(banco.stringConexao());
        caixa->abrir();
        ctx.conexao = caixa.get();
        admin.executar(QStringLiteral("DROP TRIGGER recarga_trava ON Caixa"));
        enviadas.clear();
        roteiro.roteiro().mostradas.clear();
        funcoesAdmTef(REQ, RESP, ctx);
        EXPECT_EQ(recargas(), ficou + *Currency::deTexto(u"1"));
        ASSERT_EQ(enviadas.size(), 2);
        EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = CNF"))) << enviadas[1].toStdString();
        EXPECT_TRUE(roteiro.mostradas().empty());
    }
}

// A response the till cannot read is neither printed nor recorded as a
// top-up: the client is told not to confirm it (NCN) and the operator why.
TEST_P(AdmTef, RespostaMalformadaNaoImprimeNaoGravaEVaiNcn) {
    struct Caso {
        const char* nome;
        const char* corpo;   // between the identifier and the end line
        bool fim;            // with the end line
    };
    const Caso casos[] = {
        {"linhas que nao sao numero", "009-000 = 0\n028-000 = x\n029-001 = \"X\"", true},
        {"linhas negativas", "009-000 = 0\n028-000 = -9\n029-001 = \"X\"", true},
        {"recarga com virgula", "003-000 = 15,00\n009-000 = 0\n011-000 = 99\n028-000 = 3", true},
        {"recarga negativa", "003-000 = -1500\n009-000 = 0\n011-000 = 99\n028-000 = 3", true},
        {"recarga com branco dentro", "003-000 = 15 00\n009-000 = 0\n011-000 = 99\n028-000 = 3", true},
        {"recarga cortada", "009-000 = 0\n011-000 = 99\n028-000 = 3\n003-000 = 15", false},
        // Read by the grammar, never by column.
        {"recarga sem brancos no igual", "003-000=1500\n009-000 = 0\n011-000 = 99\n028-000 = 3", true},
        {"linhas repetidas", "009-000 = 0\n028-000 = 3\n028-000 = 9\n029-001 = \"X\"", true},
        {"outra sequencia", "009-000 = 0\n028-001 = 3\n029-001 = \"X\"", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        enviadas.clear();
        impressos.clear();
        roteiro.roteiro().mostradas.clear();
        cliente(QStringLiteral("000-000 = ADM\n001-000 = {id}\n") + QLatin1String(c.corpo) +
                QStringLiteral("\n010-000 = REDE\n012-000 = 55\n027-000 = F1") +
                (c.fim ? QStringLiteral("\n999-999 = 0") : QString()));
        funcoesAdmTef(REQ, RESP, contexto());
        EXPECT_TRUE(impressos.isEmpty());
        ASSERT_EQ(enviadas.size(), 2);
        EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = NCN\n001-000 = ") +
                                           enviadas[0].section('\n', 1, 1).mid(10)))
            << enviadas[1].toStdString();
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
            QStringLiteral("A resposta do módulo TEF não pôde ser aceita e a transação foi desfeita.\rMotivo: ")))
            << roteiro.mostradas()[0].texto.toStdString();
        EXPECT_TRUE(raiz.arquivos(raiz.resp()).isEmpty());
    }
    EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
              Currency());
}

// What an administrative reply (ADM) must carry, what must be the request's
// and how each value reads, through the reader and the simulated client: a
// reply that leaves out the request's number ("Transação não efetuada!") or
// names another (its own reply is waited for, and the wait runs out) is not
// this request's: nothing printed, nothing sent back;
// one that leaves out another field of the table or carries a value outside
// its grammar is undone (NCN), told, neither printed nor recorded; the
// well-formed top-up is recorded, printed and confirmed.
TEST_P(AdmTef, TabelaDaRespostaNoSimulador) {
    struct Caso {
        const char* nome;
        const char* de;       // the line changed in the well-formed reply
        const char* para;     // its replacement; empty: left out
        const char* motivo;   // nullptr: accepted; "": not this request's
        bool outraRequisicao = false;   // names another request: its own reply is waited for
    };
    const QString base = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n010-000 = REDE\n"
                                        "011-000 = 99\n012-000 = 77\n027-000 = F1\n028-000 = 3\n"
                                        "029-001 = \"RECARGA\"\n999-999 = 0\n");
    const Caso casos[] = {
        {"bem formada", nullptr, nullptr, nullptr},
        {"sem identificacao", "001-000 = {id}", "", ""},
        {"identificacao de outra requisicao", "001-000 = {id}", "001-000 = 9{id}", "", true},
        {"identificacao que nao e numero", "001-000 = {id}", "001-000 = {id}A", "", true},
        {"sem status", "009-000 = 0", "", "a resposta não traz o campo 009-000"},
        {"valor com branco dentro", "003-000 = 1500", "003-000 = 15 00", "o campo 003-000 traz \"15 00\""},
        {"status longo", "009-000 = 0", "009-000 = 0000", "o campo 009-000 traz \"0000\""},
        {"linhas que nao sao numero", "028-000 = 3", "028-000 = x", "o campo 028-000 traz \"x\""},
    };
    QString cenario;
    // Each reply, then the acknowledgement of its CNF or NCN.
    for (const Caso& c : casos) cenario += blocoDaTabela(base, c.de, c.para, !c.motivo || *c.motivo);
    TEsperaTefTela tela(0.05, 6000);
    EsperaInstalada naTela(&tela);
    SimuladorTef sim(raiz, cenario);
    ASSERT_TRUE(sim.pronto);
    db::Query q(conexao());
    q.setSQL(QStringLiteral("Update Sequencial Set nrTef = 20, nrPedidos = 41"));
    q.execSQL();
    const auto recargas = [&] {
        return valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'"));
    };
    qsizetype vistas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        impressos.clear();
        roteiro.roteiro().mostradas.clear();
        const Currency antes = recargas();
        funcoesAdmTef(REQ, RESP, contexto());
        const QList<QByteArray> r = sim.requisicoes();
        ASSERT_GT(r.size(), vistas);
        const QByteArray id = r[vistas].mid(r[vistas].indexOf("001-000 = ") + 10).split('\r').value(0);
        const QList<QByteArray> depois = r.mid(vistas + 1);
        vistas = r.size();
        if (!c.motivo) {
            EXPECT_EQ(impressos.size(), 1);
            EXPECT_EQ(recargas(), antes + *Currency::deTexto(u"1"));
            ASSERT_EQ(depois.size(), 1);
            EXPECT_TRUE(depois[0].startsWith(QByteArray("000-000 = CNF\r\n001-000 = " + id + "\r\n"))) << depois[0].toStdString();
            EXPECT_TRUE(roteiro.mostradas().empty());
            continue;
        }
        EXPECT_TRUE(impressos.isEmpty()) << "nothing printed";
        EXPECT_EQ(recargas(), antes) << "nothing recorded";
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        if (!*c.motivo) {
            EXPECT_EQ(roteiro.mostradas()[0].texto,
                      c.outraRequisicao ? MENSAGEM_TEF_SEM_RESPOSTA : QStringLiteral("Transação não efetuada!"));
            EXPECT_TRUE(depois.isEmpty()) << "nothing sent back about another request's reply";
            // The approval it carries is set aside, to be undone before the
            // next request (RecargaTardiaPostaDeLadoNaEsperaDaSeguinteDesfeitaEDita);
            // taken away here so that each case reads its own reply alone.
            const QStringList separadas = tef::respostasSeparadas(RESP);
            EXPECT_EQ(separadas.size(), 1);
            for (const QString& f : separadas) QFile::remove(f);
            continue;
        }
        EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
            QStringLiteral("A resposta do módulo TEF não pôde ser aceita e a transação foi desfeita.\rMotivo: ")))
            << roteiro.mostradas()[0].texto.toStdString();
        EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QString::fromUtf8(c.motivo)))
            << roteiro.mostradas()[0].texto.toStdString();
        ASSERT_EQ(depois.size(), 1);
        EXPECT_TRUE(depois[0].startsWith(QByteArray("000-000 = NCN\r\n001-000 = " + id + "\r\n"))) << depois[0].toStdString();
    }
}

// An administrative function whose reply comes after the till stopped
// waiting (the operator read that it was not concluded): a top-up approved
// then and never confirmed is undone (NCN with its own values) before the
// next request goes, or by the till's next start, as a late card payment
// is, and the operator is told; the reply is never just deleted. The TEF
// client is the simulator process; the late reply is written into its
// response folder after the wait ran out.
TEST_P(AdmTef, FuncaoAprovadaDepoisDaEsperaDesfeitaAntesDaProxima) {
    struct Caso {
        const char* nome;
        bool proximaFuncao;   // false: the till's start undoes it
    };
    const Caso casos[] = {{"antes da proxima funcao", true}, {"no inicio do caixa", false}};
    const QString desfeita = QStringLiteral(
        "A função administrativa TEF 21 (R$ 15,00, NSU 77), aprovada e não confirmada, foi desfeita no TEF: ela não vale.");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString cenario = QStringLiteral("[tef]\nsts = 1\n"   // the first ADM: taken, its reply late
                                         "[tef]\nsts = 1\n");  // the NCN
        if (caso.proximaFuncao)
            cenario += QStringLiteral("[tef]\nsts = 1\natraso = 5\nresposta:\n000-000 = ADM\n001-000 = {id}\n"
                                      "009-000 = 0\n028-000 = 0\n030-000 = OPERACAO CONCLUIDA\n999-999 = 0\nfim\n");
        TEsperaTefTela tela(0.05, 6000);
        EsperaInstalada naTela(&tela);
        SimuladorTef sim(raiz, cenario);
        ASSERT_TRUE(sim.pronto);
        conexao().executar(QStringLiteral("Update Sequencial Set nrTef = 20, nrPedidos = 41"));
        roteiro.roteiro().mostradas.clear();
        funcoesAdmTef(REQ, RESP, contexto());
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, MENSAGEM_TEF_SEM_RESPOSTA);
        // The client's reply, late: a top-up of R$ 15,00 approved.
        escrever(raiz.resp(QStringLiteral("IntPos.001")),
                 crlf(QStringLiteral("000-000 = ADM\n001-000 = 21\n002-000 = 555\n003-000 = 1500\n009-000 = 0\n"
                                     "010-000 = REDE\n011-000 = 99\n012-000 = 77\n027-000 = \"F1\"\n028-000 = 1\n"
                                     "029-001 = \"RECARGA\"\n999-999 = 0")
                          .split(QLatin1Char('\n'))));

        roteiro.roteiro().mostradas.clear();
        if (caso.proximaFuncao) funcoesAdmTef(REQ, RESP, contexto());
        else EXPECT_TRUE(desfazerAprovacaoDeixada(REQ, RESP, contexto()));
        const QList<QByteArray> r = sim.requisicoes();
        ASSERT_EQ(r.size(), caso.proximaFuncao ? 3 : 2) << QByteArray(r.join("|")).toStdString();
        EXPECT_TRUE(r[0].startsWith("000-000 = ADM\r\n001-000 = 21\r\n")) << r[0].toStdString();
        EXPECT_TRUE(r[1].startsWith("000-000 = NCN\r\n001-000 = 21\r\n")) << r[1].toStdString();
        EXPECT_TRUE(r[1].contains("012-000 = 77\r\n")) << r[1].toStdString();
        // The closing value goes back as the function's own confirmation sends it.
        EXPECT_TRUE(r[1].contains("027-000 = F1\r\n")) << r[1].toStdString();
        if (caso.proximaFuncao) {
            EXPECT_TRUE(r[2].startsWith("000-000 = ADM\r\n001-000 = 22\r\n")) << r[2].toStdString();
        }
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        QStringList esperados{desfeita};
        if (caso.proximaFuncao) esperados << QStringLiteral("Não há comprovante a ser impresso!");
        EXPECT_EQ(textos, esperados) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(impressos.isEmpty());
        EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
                  Currency());
        EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001"))));
    }
}

// The late reply of an administrative function (21, after the operator
// read it was not concluded) comes while the next function (22) waits: the
// client writes it once it has taken 22. It is not 22's answer: nothing of
// it is recorded, printed or confirmed. The wait went on no further: an
// approved top-up of R$ 15,00 ended it with «Transação não efetuada!», a
// refusal (NCN) of 21 ended it silently, while the client was still on 22,
// and 22's own reply (a reprint the operator went on to ask for) came to
// nobody: its voucher never printed, its approval undone at the next
// request. The wait now goes on to 22's own reply. The TEF client is the
// simulator process; the late reply and then 22's are written into its
// response folder, each once the program has taken what came before.
TEST_P(AdmTef, RespostaTardiaDaFuncaoAnteriorNaoEADaSeguinte) {
    struct Caso {
        const char* nome;
        const char* tardia;
    };
    const Caso casos[] = {
        {"recarga aprovada", "000-000 = ADM\n001-000 = 21\n002-000 = 555\n003-000 = 1500\n009-000 = 0\n"
                             "010-000 = REDE\n011-000 = 99\n012-000 = 77\n027-000 = F1\n028-000 = 1\n"
                             "029-001 = \"RECARGA\"\n999-999 = 0"},
        {"recusa", "000-000 = NCN\n001-000 = 21\n999-999 = 0"},
    };
    const QByteArray daSeguinte =
        crlf(QStringLiteral("000-000 = ADM\n001-000 = 22\n009-000 = 0\n010-000 = REDE\n011-000 = 01\n"
                            "012-000 = 88\n027-000 = F2\n028-000 = 1\n029-001 = \"REIMPRESSAO\"\n999-999 = 0")
                 .split(QLatin1Char('\n')));
    espera.limite = 6000;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        impressos.clear();
        for (const QString& n : raiz.arquivos(raiz.resp())) QFile::remove(raiz.resp(n));
        // 21 taken and never answered in time; 22 taken; 22's CNF.
        SimuladorTef sim(raiz, QStringLiteral("[tef]\nsts = 1\n[tef]\nsts = 1\n[tef]\nsts = 1\n"));
        ASSERT_TRUE(sim.pronto);
        int etapa = 0;
        espera.aoEsperar = [&] {
            const bool naPasta = QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001")));
            if (etapa == 0 && sim.requisicoes().size() == 2 && !naPasta) {
                escrever(raiz.resp(QStringLiteral("IntPos.001")),
                         crlf(QString::fromUtf8(caso.tardia).split(QLatin1Char('\n'))));
                etapa = 1;
            } else if (etapa == 1 && !naPasta) {
                escrever(raiz.resp(QStringLiteral("IntPos.001")), daSeguinte);
                etapa = 2;
            }
        };
        conexao().executar(QStringLiteral("Update Sequencial Set nrTef = 20, nrPedidos = 41"));
        roteiro.roteiro().mostradas.clear();
        funcoesAdmTef(REQ, RESP, contexto());
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, MENSAGEM_TEF_SEM_RESPOSTA);

        roteiro.roteiro().mostradas.clear();
        funcoesAdmTef(REQ, RESP, contexto());
        espera.aoEsperar = nullptr;
        QStringList requisicoes;
        for (const QByteArray& r : sim.requisicoes())
            requisicoes << QString::fromLatin1(r).split(QStringLiteral("\r\n")).mid(0, 2).join(QLatin1Char(' '));
        EXPECT_EQ(requisicoes, (QStringList{QStringLiteral("000-000 = ADM 001-000 = 21"),
                                             QStringLiteral("000-000 = ADM 001-000 = 22"),
                                             QStringLiteral("000-000 = CNF 001-000 = 22")}))
            << requisicoes.join(QStringLiteral(" | ")).toStdString();
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        EXPECT_TRUE(textos.isEmpty()) << textos.join(QStringLiteral(" / ")).toStdString();
        // 22's voucher printed, once; nothing of 21's recorded or printed.
        ASSERT_EQ(impressos.size(), 1);
        EXPECT_TRUE(impressos[0].contains(QStringLiteral("REIMPRESSAO")));
        EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
                  Currency());
        EXPECT_FALSE(QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001"))));
    }
}

// The same late top-up of 21 (R$ 15,00 approved, after the operator read
// the function was not concluded), set aside during 22's wait. The client
// still holds it pending: no record in Caixa, no confirmation. It was
// deleted at the next request with no NCN and nothing said: a top-up the
// client never undid, that the till never counted. It now goes as the late
// reply left in the folder goes (one rule): an NCN with its own values
// before the next request, and the operator told. The next request is
// another function, the till's start, or a card payment of the sale.
TEST_P(AdmTef, RecargaTardiaPostaDeLadoNaEsperaDaSeguinteDesfeitaEDita) {
    enum class Proxima { Funcao, Inicio, Cartao };
    struct Caso {
        const char* nome;
        Proxima proxima;
    };
    const Caso casos[] = {{"proxima funcao", Proxima::Funcao},
                          {"inicio do caixa", Proxima::Inicio},
                          {"cartao da venda", Proxima::Cartao}};
    const QByteArray tardia =
        crlf(QStringLiteral("000-000 = ADM\n001-000 = 21\n002-000 = 555\n003-000 = 1500\n009-000 = 0\n"
                            "010-000 = REDE\n011-000 = 99\n012-000 = 77\n027-000 = \"F1\"\n028-000 = 1\n"
                            "029-001 = \"RECARGA\"\n999-999 = 0")
                 .split(QLatin1Char('\n')));
    const QByteArray daSeguinte =
        crlf(QStringLiteral("000-000 = ADM\n001-000 = 22\n009-000 = 0\n010-000 = REDE\n011-000 = 01\n"
                            "012-000 = 88\n027-000 = F2\n028-000 = 1\n029-001 = \"REIMPRESSAO\"\n999-999 = 0")
                 .split(QLatin1Char('\n')));
    const QString desfeita = QStringLiteral(
        "A função administrativa TEF 21 (R$ 15,00, NSU 77), aprovada e não confirmada, foi desfeita no TEF: ela não vale.");
    espera.limite = 6000;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        impressos.clear();
        for (const QString& n : raiz.arquivos(raiz.resp())) QFile::remove(raiz.resp(n));
        for (const QString& n : raiz.arquivos(raiz.req())) QFile::remove(raiz.req(n));
        // 21 taken and never answered in time; 22 taken; 22's CNF; the NCN
        // of 21; the next request (a function that has nothing to print).
        QString cenario = QStringLiteral("[tef]\nsts = 1\n[tef]\nsts = 1\n[tef]\nsts = 1\n[tef]\nsts = 1\n");
        if (caso.proxima == Proxima::Funcao)
            cenario += QStringLiteral("[tef]\nsts = 1\natraso = 5\nresposta:\n000-000 = ADM\n001-000 = {id}\n"
                                      "009-000 = 0\n028-000 = 0\n030-000 = OPERACAO CONCLUIDA\n999-999 = 0\nfim\n");
        else if (caso.proxima == Proxima::Cartao)
            cenario += QStringLiteral("[tef]\nsts = 1\n");
        SimuladorTef sim(raiz, cenario);
        ASSERT_TRUE(sim.pronto);
        int etapa = 0;
        espera.aoEsperar = [&] {
            const bool naPasta = QFileInfo::exists(raiz.resp(QStringLiteral("IntPos.001")));
            if (etapa == 0 && sim.requisicoes().size() == 2 && !naPasta) {
                escrever(raiz.resp(QStringLiteral("IntPos.001")), tardia);
                etapa = 1;
            } else if (etapa == 1 && !naPasta) {
                escrever(raiz.resp(QStringLiteral("IntPos.001")), daSeguinte);
                etapa = 2;
            }
        };
        conexao().executar(QStringLiteral("Update Sequencial Set nrTef = 20, nrPedidos = 41"));
        funcoesAdmTef(REQ, RESP, contexto());
        funcoesAdmTef(REQ, RESP, contexto());
        espera.aoEsperar = nullptr;
        ASSERT_EQ(sim.requisicoes().size(), 3);
        ASSERT_EQ(impressos.size(), 1);

        roteiro.roteiro().mostradas.clear();
        QStringList textos;
        if (caso.proxima == Proxima::Funcao) {
            funcoesAdmTef(REQ, RESP, contexto());
        } else if (caso.proxima == Proxima::Inicio) {
            EXPECT_TRUE(desfazerAprovacaoDeixada(REQ, RESP, contexto()));
        } else {
            TPagamentoEmCartao pagamento(&conexao());
            pagamento.pastaRequisicao = REQ;
            pagamento.pastaResposta = RESP;
            QString id;
            EXPECT_TRUE(pagamento.requisitarTEF(QStringLiteral("123"), Currency::deTexto(QStringLiteral("10,00")).value(), id))
                << pagamento.mensagemTef.toStdString();
            textos << pagamento.aprovacoesDesfeitas;
        }
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        QStringList requisicoes;
        for (const QByteArray& r : sim.requisicoes())
            requisicoes << QString::fromLatin1(r).split(QStringLiteral("\r\n")).mid(0, 2).join(QLatin1Char(' '));
        QStringList esperadas{QStringLiteral("000-000 = ADM 001-000 = 21"), QStringLiteral("000-000 = ADM 001-000 = 22"),
                              QStringLiteral("000-000 = CNF 001-000 = 22"), QStringLiteral("000-000 = NCN 001-000 = 21")};
        if (caso.proxima == Proxima::Funcao) esperadas << QStringLiteral("000-000 = ADM 001-000 = 23");
        if (caso.proxima == Proxima::Cartao) esperadas << QStringLiteral("000-000 = CRT 001-000 = 23");
        EXPECT_EQ(requisicoes, esperadas) << requisicoes.join(QStringLiteral(" | ")).toStdString();
        const QList<QByteArray> r = sim.requisicoes();
        if (r.size() >= 4) {
            EXPECT_TRUE(r[3].contains("012-000 = 77\r\n")) << r[3].toStdString();
            EXPECT_TRUE(r[3].contains("027-000 = F1\r\n")) << r[3].toStdString();
        }
        QStringList ditas{desfeita};
        if (caso.proxima == Proxima::Funcao) ditas << QStringLiteral("Não há comprovante a ser impresso!");
        EXPECT_EQ(textos, ditas) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(impressos.size(), 1);
        EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
                  Currency());
        EXPECT_TRUE(tef::respostasSeparadas(RESP).isEmpty());
    }
}

// A function approved and confirmed whose CNF the client took without
// writing its status: its reply is done with, and the next request never
// takes it for an approval nobody confirmed (no NCN after its CNF).
TEST_P(AdmTef, FuncaoConfirmadaSemStatusNaoDesfeitaDepois) {
    const QString cenario = QStringLiteral(
        "[tef]\nsts = 1\nresposta:\n000-000 = ADM\n001-000 = {id}\n009-000 = 0\n010-000 = REDE\n011-000 = 01\n"
        "012-000 = 77\n027-000 = F1\n028-000 = 1\n029-001 = \"REIMPRESSAO\"\n999-999 = 0\nfim\n"
        "[tef]\nsts = 0\n"   // the CNF: its status never comes
        "[tef]\nsts = 1\natraso = 5\nresposta:\n000-000 = ADM\n001-000 = {id}\n009-000 = 0\n028-000 = 0\n"
        "030-000 = OPERACAO CONCLUIDA\n999-999 = 0\nfim\n");
    TEsperaTefTela tela(0.05, 6000);
    EsperaInstalada naTela(&tela);
    SimuladorTef sim(raiz, cenario);
    ASSERT_TRUE(sim.pronto);
    conexao().executar(QStringLiteral("Update Sequencial Set nrTef = 20, nrPedidos = 41"));
    funcoesAdmTef(REQ, RESP, contexto());
    EXPECT_EQ(impressos.size(), 1);
    ASSERT_EQ(sim.requisicoes().size(), 2);
    // The client takes the CNF late, its status lost.
    ASSERT_TRUE(QFile::remove(raiz.req(QStringLiteral("IntPos.001"))));

    roteiro.roteiro().mostradas.clear();
    funcoesAdmTef(REQ, RESP, contexto());
    const QList<QByteArray> r = sim.requisicoes();
    ASSERT_EQ(r.size(), 3) << QByteArray(r.join("|")).toStdString();
    EXPECT_TRUE(r[1].startsWith("000-000 = CNF\r\n001-000 = 21\r\n")) << r[1].toStdString();
    EXPECT_TRUE(r[2].startsWith("000-000 = ADM\r\n001-000 = 22\r\n")) << r[2].toStdString();
    QStringList textos;
    for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
    EXPECT_EQ(textos, QStringList{QStringLiteral("Não há comprovante a ser impresso!")});
}

TEST_P(AdmTef, ContadorQueFalhaNaoEnviaNadaEClienteParado) {
    conexao().executar(QStringLiteral("Delete From Sequencial"));
    funcoesAdmTef(REQ, RESP, contexto());
    EXPECT_TRUE(raiz.arquivos(raiz.req()).isEmpty());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(QStringLiteral("Não foi possível obter o número")));

    conexao().executar(QStringLiteral("INSERT INTO Sequencial (cdCodigo, nrPedidos, nrTef) VALUES (1, 0, 0)"));
    roteiro.roteiro().mostradas.clear();
    funcoesAdmTef(REQ, RESP, contexto());
    EXPECT_EQ(espera.pausas, 10);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Módulo TEF não está ativo!"));
}

// A top-up stored and confirmed (CNF) to a client that stops before it takes
// the CNF: the CNF waits in the request folder, and the next request used to
// delete it (the administrative function starts on an empty request folder,
// the first card of a payment clears it) so the client, back, found a new
// request and undid the top-up the till counts. The top-up stays kept beside
// the till until the client acknowledges its CNF: the operator is told, and
// the next administrative function (or card request) waits for that CNF
// before anything new goes.
TEST_P(AdmTef, RecargaCujoCnfOClienteNaoTomaNaoSePerdeNaProximaRequisicao) {
    db::Query q(conexao());
    q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = 41"));
    q.execSQL();
    const QString recarga = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n"
                                           "010-000 = REDE\n011-000 = 99\n012-000 = 77\n027-000 = F1\n"
                                           "028-000 = 3\n999-999 = 0");
    // The client answers the ADM, then stops: the CNF is never taken.
    bool parado = false;
    espera.aoEsperar = [&] {
        const QString req = raiz.req(QStringLiteral("IntPos.001"));
        if (parado || !QFileInfo::exists(req)) return;
        const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
        enviadas << texto;
        QFile::remove(req);
        escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
        const QString id = texto.section(QLatin1Char('\n'), 1, 1).mid(10);
        escrever(raiz.resp(QStringLiteral("IntPos.001")),
                 crlf(QString(recarga).replace(QStringLiteral("{id}"), id).split(QLatin1Char('\n'))));
        parado = true;
    };
    funcoesAdmTef(REQ, RESP, contexto());
    ASSERT_EQ(enviadas.size(), 1);
    const QByteArray cnf = bytesDe(raiz.req(QStringLiteral("IntPos.001")));
    ASSERT_TRUE(cnf.startsWith("000-000 = CNF\r\n")) << cnf.toStdString();
    EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
              Currency::deTexto(u"1"));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().empty() ? QString() : roteiro.mostradas()[0].texto,
              QStringLiteral("A recarga de R$ 15,00 (lançamento 42) foi gravada, mas o módulo TEF não tomou a "
                             "confirmação dela: a confirmação fica no caixa e vai ao TEF antes de qualquer nova "
                             "transação."));

    // The next administrative function, the client still stopped: the CNF
    // is still the request in the folder, nothing new goes.
    roteiro.roteiro().mostradas.clear();
    funcoesAdmTef(REQ, RESP, contexto());
    EXPECT_EQ(bytesDe(raiz.req(QStringLiteral("IntPos.001"))), cnf) << "the CNF the client never took was lost";
    EXPECT_EQ(enviadas.size(), 1);
    ASSERT_FALSE(roteiro.mostradas().empty());
    // Nor a card request (whose first card clears the request folder); the
    // till's folder is the installation folder there.
    {
        const QString instalacao = pastaInstalacao();
        definirPastaInstalacao(pastaDoCaixa.path());
        TPagamentoEmCartao pagamento(&conexao());
        pagamento.pastaRequisicao = REQ;
        pagamento.pastaResposta = RESP;
        QString id;
        EXPECT_FALSE(pagamento.requisitarTEF(QStringLiteral("42"), *Currency::deTexto(u"10"), id));
        definirPastaInstalacao(instalacao);
        EXPECT_EQ(bytesDe(raiz.req(QStringLiteral("IntPos.001"))), cnf) << "the CNF cleared by a card request";
        EXPECT_EQ(pagamento.mensagemTef, roteiro.mostradas().back().texto);
        EXPECT_EQ(enviadas.size(), 1);
    }

    // The client back: it takes the CNF first, then the new request.
    parado = false;
    enviadas.clear();
    roteiro.roteiro().mostradas.clear();
    espera.aoEsperar = [&] {
        const QString req = raiz.req(QStringLiteral("IntPos.001"));
        if (!QFileInfo::exists(req)) return;
        enviadas << fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
        QFile::remove(req);
        escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
    };
    funcoesAdmTef(REQ, RESP, contexto());
    ASSERT_GE(enviadas.size(), 2);
    EXPECT_EQ(enviadas[0], fromWindows1252(cnf).remove(QLatin1Char('\r')));
    EXPECT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = ADM\n"))) << enviadas[1].toStdString();
    EXPECT_FALSE(QFile::exists(QDir(pastaDoCaixa.path()).filePath(nomeArquivoRecargaPendente())));
    EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
              Currency::deTexto(u"1"));
}

// A top-up whose CNF the client did not take within the wait (the operator
// read so) and took afterwards, before the next request: the CNF is not sent
// again, the operator reads that it was taken, and the next function goes.
TEST_P(AdmTef, RecargaCujoCnfFoiTomadoDepoisDaEsperaNaoVaiDeNovo) {
    conexao().executar(QStringLiteral("Update Sequencial Set nrPedidos = 41"));
    const QString recarga = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n"
                                           "010-000 = REDE\n011-000 = 99\n012-000 = 77\n027-000 = F1\n"
                                           "028-000 = 3\n999-999 = 0");
    // The client answers the ADM, then is away while the CNF is waited for.
    bool fora = false;
    const auto tomar = [&] {
        const QString req = raiz.req(QStringLiteral("IntPos.001"));
        if (!QFileInfo::exists(req)) return;
        const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
        enviadas << texto;
        QFile::remove(req);
        escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
        if (texto.startsWith(QStringLiteral("000-000 = ADM"))) {
            const QString id = texto.section(QLatin1Char('\n'), 1, 1).mid(10);
            escrever(raiz.resp(QStringLiteral("IntPos.001")),
                     crlf(QString(recarga).replace(QStringLiteral("{id}"), id).split(QLatin1Char('\n'))));
        }
    };
    espera.aoEsperar = [&] {
        if (!fora) tomar();
        if (!enviadas.isEmpty()) fora = true;
    };
    funcoesAdmTef(REQ, RESP, contexto());
    ASSERT_EQ(enviadas.size(), 1);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    ASSERT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("não tomou a confirmação")));

    // Back between two functions, it takes the CNF.
    tomar();
    ASSERT_EQ(enviadas.size(), 2);
    ASSERT_TRUE(enviadas[1].startsWith(QStringLiteral("000-000 = CNF\n"))) << enviadas[1].toStdString();

    // The next function: no CNF again; it goes.
    roteiro.roteiro().mostradas.clear();
    fora = false;
    espera.aoEsperar = tomar;
    funcoesAdmTef(REQ, RESP, contexto());
    QStringList ditos;
    for (const auto& m : roteiro.mostradas()) ditos << m.texto;
    ASSERT_EQ(enviadas.size(), 4) << enviadas.join(QStringLiteral(" | ")).toStdString() << " / "
                                  << ditos.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(enviadas[2].startsWith(QStringLiteral("000-000 = ADM\n"))) << enviadas[2].toStdString();
    EXPECT_TRUE(enviadas[3].startsWith(QStringLiteral("000-000 = CNF\n"))) << enviadas[3].toStdString();
    EXPECT_NE(enviadas[2].section(QLatin1Char('\n'), 1, 1), enviadas[1].section(QLatin1Char('\n'), 1, 1));
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("O módulo TEF tomou a confirmação da recarga de R$ 15,00 (lançamento 42)."));
    EXPECT_FALSE(QFile::exists(QDir(pastaDoCaixa.path()).filePath(nomeArquivoRecargaPendente())));
    EXPECT_EQ(valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsCaixa = 'Recarga Telefone'")),
              Currency::deTexto(u"2"));
}

namespace {

const char* const FILHO_RECARGA_BANCO = "KELV_TESTE_RECARGA_BANCO";
const char* const FILHO_RECARGA_RAIZ = "KELV_TESTE_RECARGA_RAIZ";
const char* const FILHO_RECARGA_REGISTRO = "KELV_TESTE_RECARGA_REGISTRO";
const char* const FILHO_RECARGA_PASTA = "KELV_TESTE_RECARGA_PASTA";
const char* const FILHO_RECARGA_PONTO = "KELV_TESTE_RECARGA_PONTO";
const QByteArray SINAL_RECARGA_PAROU("KELV_RECARGA_PAROU_EM ");

// The vouchers of a process that may be killed: one line each in a file of
// the till's folder.
void imprimirEmArquivo(TContextoAdmTef& ctx, const QString& pasta) {
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("impressos.txt"));
    ctx.imprimir = [arquivo](const QString&, const QString& nsu, const QString&, const QString&, const QString&,
                             const QString&) {
        QFile f(arquivo);
        if (f.open(QIODevice::Append)) f.write("NSU " + nsu.toUtf8() + '\n');
    };
}

int linhasDoArquivo(const QString& arquivo) { return static_cast<int>(bytesDe(arquivo).count('\n')); }

QStringList textosMostrados(ui::RoteiroAtivo& roteiro) {
    QStringList t;
    for (const auto& m : roteiro.mostradas()) t << m.texto;
    return t;
}

}  // namespace

// The child of the test below (this program run again): a top-up of 15,00
// through the TEF Dial administrative function, answered by the simulator
// the parent started; at the moment named in its environment it says so and
// waits to be killed. Without that environment it is skipped.
TEST(AdmTefFilho, RecargaAteOPontoEEsperaSerMorta) {
    const QString banco = qEnvironmentVariable(FILHO_RECARGA_BANCO);
    if (banco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    const QString ponto = qEnvironmentVariable(FILHO_RECARGA_PONTO);
    db::Conexao c(QStringLiteral("Filho"));
    c.definirStringConexao(banco);
    c.abrir();
    definirRaizWindows(qEnvironmentVariable(FILHO_RECARGA_RAIZ));
    EsperaVirtual base;
    EsperaComSimulador comSimulador(base, qEnvironmentVariable(FILHO_RECARGA_REGISTRO));
    EsperaInstalada instalada(&comSimulador);
    ui::RoteiroAtivo roteiro;
    TContextoAdmTef ctx;
    ctx.conexao = &c;
    ctx.operador = 5;
    ctx.dataNegocio = QDate(2026, 12, 14);
    ctx.turno = 1;
    ctx.caixa = 3;
    ctx.pastaDoCaixa = qEnvironmentVariable(FILHO_RECARGA_PASTA);
    imprimirEmArquivo(ctx, ctx.pastaDoCaixa);
    ctx.antesDoPasso = [&](const QString& aqui) {
        if (aqui == ponto) esperarSerMorto(SINAL_RECARGA_PAROU, aqui);
    };
    funcoesAdmTef(REQ, RESP, ctx);
    ADD_FAILURE() << "a recarga terminou sem chegar a " << ponto.toStdString();
}

// The program killed (SIGKILL) between a top-up's record and its CNF, the TEF
// client (the simulator process) still running; then the till's start on
// the same folders. The client holds the top-up pending and undoes it unless
// it is confirmed: stored, the start sends its CNF (and prints the voucher
// the run did not print); not stored (killed before the COMMIT), the NCN.
// The operator is told once; a start after that does nothing.
TEST_P(AdmTef, RecargaMortaEntreOCommitEOCnfConfirmadaNoInicioSeguinte) {
    const struct {
        const char* ponto;
        bool gravada;
        int impressos;          // by the run and by the start
        const char* confirmacao;
        const char* mensagem;   // after "A recarga de R$ 15,00 (lançamento 42)"
    } casos[] = {
        {"antes:commit", false, 0, "000-000 = NCN",
         " não foi gravada: o programa parou antes de terminar a gravação. A recarga foi desfeita no TEF."},
        {"antes:comprovante", true, 1, "000-000 = CNF",
         " foi gravada, mas o programa parou antes de terminar o que vem depois; feito agora: o comprovante e a "
         "confirmação no TEF."},
        {"antes:cnf", true, 1, "000-000 = CNF",
         " foi gravada, mas o programa parou antes de terminar o que vem depois; feito agora: a confirmação no TEF."},
        // The CNF written and taken by the client before the stop: nothing
        // is left to do, nothing is sent again, nothing is said.
        {"depois:cnf", true, 1, "000-000 = CNF", nullptr},
    };
    const QString recarga = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n"
                                           "010-000 = REDE\n011-000 = 99\n012-000 = 77\n027-000 = F1\n"
                                           "028-000 = 3\n029-001 = \"RECARGA\"\n999-999 = 0\n");
    const auto recargas = [&] {
        return valorDe(conexao(), QStringLiteral("Select count(*) From Caixa Where dsLancamento = '42' and "
                                                 "dsCaixa = 'Recarga Telefone'"));
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ponto);
        conexao().executar(QStringLiteral("delete from Caixa"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        conexao().executar(QStringLiteral("Update Sequencial Set nrPedidos = 41"));
        QTemporaryDir pasta;
        const QString impressosNoArquivo = QDir(pasta.path()).filePath(QStringLiteral("impressos.txt"));
        const QString arquivo = QDir(pasta.path()).filePath(nomeArquivoRecargaPendente());
        roteiro.roteiro().mostradas.clear();
        // The ADM's reply, then the acknowledgement of what the start sends.
        SimuladorTef sim(raiz, blocoDaTabela(recarga, nullptr, nullptr, true));
        ASSERT_TRUE(sim.pronto);
        {
            FilhoParaMatar filho;
            ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(
                QStringLiteral("AdmTefFilho.RecargaAteOPontoEEsperaSerMorta"),
                {{FILHO_RECARGA_BANCO, banco().stringConexao()},
                 {FILHO_RECARGA_RAIZ, raiz.pasta.path()},
                 {FILHO_RECARGA_REGISTRO, sim.registro},
                 {FILHO_RECARGA_PASTA, pasta.path()},
                 {FILHO_RECARGA_PONTO, QString::fromLatin1(caso.ponto)}},
                SINAL_RECARGA_PAROU, QString::fromLatin1(caso.ponto)));
        }
        // One pass of the client after the stop: it takes what the run left
        // in the request folder.
        esperaTef().esperar(1000);
        const bool cnfDaExecucao = caso.mensagem == nullptr;
        const QList<QByteArray> antes = sim.requisicoes();
        ASSERT_EQ(antes.size(), cnfDaExecucao ? 2 : 1);
        ASSERT_TRUE(antes[0].startsWith("000-000 = ADM\r\n"));
        const QByteArray id = antes[0].mid(antes[0].indexOf("001-000 = ") + 10).split('\r').value(0);

        // The till starts again on the same folders.
        TContextoAdmTef ctx = contexto();
        ctx.pastaDoCaixa = pasta.path();
        imprimirEmArquivo(ctx, pasta.path());
        EXPECT_TRUE(retomarRecargaPendente(REQ, RESP, ctx));
        const QList<QByteArray> depois = sim.requisicoes().mid(1);
        ASSERT_EQ(depois.size(), 1) << "the start told the client nothing about the top-up";
        EXPECT_EQ(depois[0], QByteArray(caso.confirmacao) + "\r\n001-000 = " + id +
                                 "\r\n002-000 = \r\n010-000 = REDE\r\n012-000 = 77\r\n027-000 = F1\r\n999-999 = 0\r\n");
        EXPECT_EQ(recargas(), caso.gravada ? Currency::deTexto(u"1") : Currency());
        EXPECT_EQ(linhasDoArquivo(impressosNoArquivo), caso.impressos);
        EXPECT_EQ(textosMostrados(roteiro),
                  cnfDaExecucao ? QStringList()
                                : QStringList{QStringLiteral("A recarga de R$ 15,00 (lançamento 42)") +
                                              QString::fromUtf8(caso.mensagem)});
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_TRUE(raiz.arquivos(raiz.resp()).isEmpty()) << raiz.arquivos(raiz.resp()).join(' ').toStdString();

        // And again: nothing left, nothing sent, nothing said.
        roteiro.roteiro().mostradas.clear();
        EXPECT_TRUE(retomarRecargaPendente(REQ, RESP, ctx));
        EXPECT_EQ(sim.requisicoes().size(), 2);
        EXPECT_TRUE(roteiro.mostradas().empty());
        EXPECT_EQ(linhasDoArquivo(impressosNoArquivo), caso.impressos);
    }
}

namespace {

const char* const FILHO_CARTAO_PONTO = "KELV_TESTE_CARTAO_PONTO";
const QByteArray SINAL_CARTAO_PAROU("KELV_CARTAO_PAROU_EM ");

}  // namespace

// The child of the test below: a card of 25,90 asked at the TEF Dial client
// (the simulator the parent started) and its approval read, as the card
// dialog of the TEF module does; it stops before the CNF (or, at "depois",
// after it) and waits to be killed. Without that environment it is skipped.
TEST(AdmTefFilho, CartaoAprovadoEEsperaSerMorto) {
    const QString banco = qEnvironmentVariable(FILHO_RECARGA_BANCO);
    if (banco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    const QString ponto = qEnvironmentVariable(FILHO_CARTAO_PONTO);
    db::Conexao c(QStringLiteral("Filho"));
    c.definirStringConexao(banco);
    c.abrir();
    definirRaizWindows(qEnvironmentVariable(FILHO_RECARGA_RAIZ));
    EsperaVirtual base;
    EsperaComSimulador comSimulador(base, qEnvironmentVariable(FILHO_RECARGA_REGISTRO));
    EsperaInstalada instalada(&comSimulador);
    ui::RoteiroAtivo roteiro;
    TPagamentoEmCartao cartao(&c);
    // As the TEF module keeps its cards until their vouchers print.
    cartao.arquivoComprovantesPorImprimir =
        QDir(qEnvironmentVariable(FILHO_RECARGA_PASTA)).filePath(nomeArquivoComprovantesTefPorImprimir());
    QString id, op, cli;
    int linhas = 0;
    ASSERT_TRUE(cartao.requisitarTEF(QStringLiteral("7"), QStringLiteral("25,90"), id)) << cartao.mensagemTef.toStdString();
    ASSERT_TRUE(cartao.pagamentoAutorizado(id, op, cli, linhas, 1)) << op.toStdString();
    if (ponto == QLatin1String("depois")) {
        QString motivo;
        ASSERT_TRUE(cartao.confirmarPagamento(&motivo)) << motivo.toStdString();
    }
    esperarSerMorto(SINAL_CARTAO_PAROU, ponto);
}

// The program killed (SIGKILL) with a card approved by the TEF Dial client
// (the simulator process, still running) and not yet confirmed; then the
// till's start on the same folders. The client holds the approval pending:
// the start tells it not to confirm it (one NCN with the card's values) and
// the operator reads what was undone; a second start sends and says
// nothing. Before, the start sent nothing and said nothing: the NCN went
// silently before the next TEF request, whenever that came. A card confirmed
// before the kill holds: nothing goes to the client, but its voucher, never
// printed, is printed by the start from the reply's copy and told once
// (before, the customer was left without the voucher of a charged card and
// nobody was told).
TEST_P(AdmTef, CartaoAprovadoMortoAntesDoCnfDesfeitoUmaVezNoInicioSeguinte) {
    const QString crt = QStringLiteral("000-000 = CRT\n001-000 = {id}\n003-000 = 2590\n009-000 = 0\n"
                                       "010-000 = REDECARD\n011-000 = 10\n012-000 = 445566\n027-000 = FIM1\n"
                                       "028-000 = 1\n029-001 = \"CARTAO\"\n999-999 = 0\n");
    const struct {
        const char* ponto;
        bool desfeito;
    } casos[] = {{"antes", true}, {"depois", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ponto);
        for (const QString& n : raiz.arquivos(raiz.resp())) QFile::remove(raiz.resp(n));
        for (const QString& n : raiz.arquivos(raiz.req())) QFile::remove(raiz.req(n));
        roteiro.roteiro().mostradas.clear();
        // The CRT's reply, then the acknowledgement of the next request.
        SimuladorTef sim(raiz, blocoDaTabela(crt, nullptr, nullptr, true));
        ASSERT_TRUE(sim.pronto);
        {
            FilhoParaMatar filho;
            ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("AdmTefFilho.CartaoAprovadoEEsperaSerMorto"),
                                                       {{FILHO_RECARGA_BANCO, banco().stringConexao()},
                                                        {FILHO_RECARGA_RAIZ, raiz.pasta.path()},
                                                        {FILHO_RECARGA_REGISTRO, sim.registro},
                                                        {FILHO_CARTAO_PONTO, QString::fromLatin1(caso.ponto)},
                                                        {FILHO_RECARGA_PASTA, pastaDoCaixa.path()}},
                                                       SINAL_CARTAO_PAROU, QString::fromLatin1(caso.ponto)));
        }
        const QList<QByteArray> antes = sim.requisicoes();
        ASSERT_EQ(antes.size(), caso.desfeito ? 1 : 2);
        ASSERT_TRUE(antes[0].startsWith("000-000 = CRT\r\n"));
        const QByteArray id = antes[0].mid(antes[0].indexOf("001-000 = ") + 10).split('\r').value(0);

        // The till starts again on the same folders.
        EXPECT_TRUE(desfazerAprovacaoDeixada(REQ, RESP, contexto()));
        const QList<QByteArray> depois = sim.requisicoes().mid(antes.size());
        if (caso.desfeito) {
            ASSERT_EQ(depois.size(), 1) << "the start told the client nothing about the approval";
            EXPECT_EQ(depois[0].toStdString(), "000-000 = NCN\r\n001-000 = " + id.toStdString() +
                                                   "\r\n010-000 = REDECARD\r\n012-000 = 445566\r\n027-000 = FIM1\r\n"
                                                   "011-000 = 10\r\n999-999 = 0\r\n");
            EXPECT_EQ(textosMostrados(roteiro),
                      QStringList{QStringLiteral("A transação TEF ") + QString::fromLatin1(id) +
                                  QStringLiteral(" (R$ 25,90, NSU 445566), aprovada e não confirmada, foi desfeita "
                                                 "no TEF: o cartão não foi cobrado.")});
            EXPECT_TRUE(impressos.isEmpty());
        } else {
            EXPECT_TRUE(depois.isEmpty());
            EXPECT_EQ(textosMostrados(roteiro),
                      QStringList{QStringLiteral("A transação TEF ") + QString::fromLatin1(id) +
                                  QStringLiteral(" (R$ 25,90, NSU 445566) foi confirmada no TEF, mas o programa parou "
                                                 "antes de imprimir o comprovante: ele foi impresso agora.")});
            ASSERT_EQ(impressos.size(), 1) << "the charged card's voucher was never printed";
        }

        // And again: nothing left, nothing sent, nothing said, nothing printed.
        roteiro.roteiro().mostradas.clear();
        impressos.clear();
        EXPECT_TRUE(desfazerAprovacaoDeixada(REQ, RESP, contexto()));
        EXPECT_EQ(sim.requisicoes().size(), antes.size() + depois.size());
        EXPECT_TRUE(roteiro.mostradas().empty());
        EXPECT_TRUE(impressos.isEmpty());
    }
}

// The shift's start with a top-up whose CNF the client has not taken and a
// card approval left unconfirmed: the top-up's step tells why nothing new
// goes; the approval's step that follows sends nothing (its NCN waits behind
// the CNF) and does not tell the same wait a second time.
TEST_P(AdmTef, AprovacaoDeixadaAtrasDeUmaRecargaPendenteNaoRepeteOAviso) {
    conexao().executar(QStringLiteral("Update Sequencial Set nrPedidos = 41"));
    const QString recarga = QStringLiteral("000-000 = ADM\n001-000 = {id}\n003-000 = 1500\n009-000 = 0\n"
                                           "010-000 = REDE\n011-000 = 99\n012-000 = 77\n027-000 = F1\n"
                                           "028-000 = 3\n999-999 = 0");
    // The client answers the ADM, then stops: the CNF is never taken.
    bool parado = false;
    espera.aoEsperar = [&] {
        const QString req = raiz.req(QStringLiteral("IntPos.001"));
        if (parado || !QFileInfo::exists(req)) return;
        const QString texto = fromWindows1252(bytesDe(req)).remove(QLatin1Char('\r'));
        enviadas << texto;
        QFile::remove(req);
        escrever(raiz.resp(QStringLiteral("IntPos.STS")), "x");
        const QString id = texto.section(QLatin1Char('\n'), 1, 1).mid(10);
        escrever(raiz.resp(QStringLiteral("IntPos.001")),
                 crlf(QString(recarga).replace(QStringLiteral("{id}"), id).split(QLatin1Char('\n'))));
        parado = true;
    };
    const QString instalacao = pastaInstalacao();
    definirPastaInstalacao(pastaDoCaixa.path());
    funcoesAdmTef(REQ, RESP, contexto());
    ASSERT_EQ(enviadas.size(), 1);
    escrever(raiz.resp(QStringLiteral("NaoLida.7")),
             crlf({QStringLiteral("000-000 = CRT"), QStringLiteral("001-000 = 5"), QStringLiteral("003-000 = 2590"),
                   QStringLiteral("009-000 = 0"), QStringLiteral("010-000 = REDECARD"),
                   QStringLiteral("011-000 = 10"), QStringLiteral("012-000 = 445566"),
                   QStringLiteral("027-000 = FIM1"), QStringLiteral("999-999 = 0")}));

    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(retomarRecargaPendente(REQ, RESP, contexto()));
    EXPECT_FALSE(desfazerAprovacaoDeixada(REQ, RESP, contexto()));
    definirPastaInstalacao(instalacao);
    EXPECT_EQ(textosMostrados(roteiro).size(), 1) << textosMostrados(roteiro).join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(bytesDe(raiz.req(QStringLiteral("IntPos.001"))).startsWith("000-000 = CNF\r\n"));
    EXPECT_EQ(enviadas.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(raiz.resp(QStringLiteral("NaoLida.7"))));
}

// An administrative function approved and printed whose CNF cannot even be
// handed to the client (another request is waiting in the request folder):
// never confirmed, the client undoes it, and the voucher just printed does
// not hold. The operator read only "Existe uma requisição TEF pendente";
// now the message says the function was approved, not confirmed, and that
// its printed voucher does not hold.
TEST_P(AdmTef, CnfQueNaoPodeSerEntregueDizQueOComprovanteNaoVale) {
    cliente(QStringLiteral("000-000 = ADM\n001-000 = {id}\n009-000 = 0\n010-000 = REDE\n012-000 = 55\n"
                           "027-000 = F1\n028-000 = 1\n029-001 = \"CANCELAMENTO\"\n030-000 = APROVADA\n999-999 = 0"));
    const QByteArray alheia("000-000 = CRT\r\n001-000 = 77\r\n999-999 = 0\r\n");
    TContextoAdmTef ctx = contexto();
    const auto imprimir = ctx.imprimir;
    ctx.imprimir = [&](const QString& arquivo, const QString& nsu, const QString& rede, const QString& id,
                       const QString& tipo, const QString& fin) {
        imprimir(arquivo, nsu, rede, id, tipo, fin);
        // While the voucher prints, another program leaves its request.
        escrever(raiz.req(QStringLiteral("IntPos.001")), alheia);
    };
    funcoesAdmTef(REQ, RESP, ctx);
    EXPECT_EQ(impressos.size(), 1);
    ASSERT_EQ(enviadas.size(), 1);
    EXPECT_TRUE(enviadas[0].startsWith(QStringLiteral("000-000 = ADM\n")));
    EXPECT_EQ(bytesDe(raiz.req(QStringLiteral("IntPos.001"))), alheia);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("A função administrativa foi aprovada, mas a confirmação não pôde ser entregue ao "
                             "módulo TEF: Existe uma requisição TEF pendente. Verifique o módulo TEF.\rO TEF a "
                             "desfaz: o comprovante impresso dela não vale."));
}

INSTANCIAR_EM_CADA_BANCO(AdmTef);

}  // namespace

namespace {

// The Banese module in virtual time: each question gets the next status and
// answer of the script.
class AdmTefBanese : public ::testing::Test {
protected:
    void modulo(QList<QPair<QString, QString>> respostas) {
        espera.aoEsperar = [this, respostas]() mutable {
            const QString p = raiz.bReq(QStringLiteral("Pergunta.txt"));
            if (!QFileInfo::exists(p)) return;
            perguntas << QString::fromLatin1(bytesDe(p));
            QFile::remove(p);
            if (respostas.isEmpty()) return;
            const auto r = respostas.takeFirst();
            if (!r.first.isEmpty()) escrever(raiz.bResp(QStringLiteral("status.txt")), crlf({r.first}));
            if (!r.second.isEmpty()) escrever(raiz.bResp(QStringLiteral("resposta.txt")), crlf({r.second}));
        };
    }
    RaizTef raiz;
    EsperaVirtual espera;
    EsperaInstalada instalada{&espera};
    ui::RoteiroAtivo roteiro;
    QStringList perguntas;
    QStringList impressos;
};

// A cancellation answered "00" whose voucher length is no number is not
// confirmed to the module (no "CF"): the card stays, the operator is told.
TEST_F(AdmTefBanese, CancelamentoComTamanhoQueNaoENumeroNaoConfirma) {
    TContextoAdmTef ctx;
    ctx.imprimir = [this](const QString&, const QString&, const QString&, const QString&, const QString&,
                          const QString&) { impressos << QStringLiteral("impresso"); };
    modulo({{QStringLiteral("00"), QStringLiteral("RRRRRRRRRRRRRRRRRR00XY80") + QString(80, QLatin1Char('A'))}});
    EXPECT_FALSE(funcoesAdmTefBanese(true, true, ctx));
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("SP0001TTTTL")});
    EXPECT_TRUE(impressos.isEmpty());
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(QStringLiteral("Motivo: O tamanho do comprovante")))
        << roteiro.mostradas().back().texto.toStdString();
}

TEST_F(AdmTefBanese, SemStatusStatus05ECancelamentoAprovado) {
    TContextoAdmTef ctx;
    ctx.imprimir = [this](const QString& a, const QString&, const QString& rede, const QString&, const QString&,
                          const QString&) { impressos << rede + QLatin1Char(':') + QString::fromLatin1(bytesDe(a)); };
    EXPECT_FALSE(funcoesAdmTefBanese(false, true, ctx));
    EXPECT_EQ(espera.pausas, 13);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Módulo TEF do Banese não respondeu, ou não está ativo."));

    roteiro.roteiro().mostradas.clear();
    modulo({{QStringLiteral("05xxxxxxxxxxxxxxxxxxxxxxOPERACAO NEGADA"), QString()}});
    EXPECT_FALSE(funcoesAdmTefBanese(false, true, ctx));
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("OPERACAO NEGADA"));
    EXPECT_EQ(roteiro.mostradas()[1].texto, QStringLiteral("Final do processo."));
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("SP0001TTTTM\r\n")});

    perguntas.clear();
    roteiro.roteiro().mostradas.clear();
    const QString fatias = QStringLiteral("CANCELAMENTO").leftJustified(40) + QString(40, QLatin1Char(' '));
    modulo({{QStringLiteral("00"), QStringLiteral("RRRRRRRRRRRRRRRRRR000080") + fatias}, {QStringLiteral("00"), QString()}});
    EXPECT_TRUE(funcoesAdmTefBanese(true, true, ctx));
    EXPECT_EQ(perguntas, (QStringList{QStringLiteral("SP0001TTTTL"), QStringLiteral("CF0001TTTT00")}));
    const QString linha = QStringLiteral("029-000 = \"") + QStringLiteral("CANCELAMENTO").leftJustified(48) + "\"\r\n";
    EXPECT_EQ(impressos, QStringList{QStringLiteral("BANESECARD:") + linha + linha});
    EXPECT_EQ(bytesDe(raiz.bcard(QStringLiteral("Resposta.txt"))), (linha + linha).toLatin1());
    EXPECT_FALSE(QFileInfo::exists(raiz.bResp(QStringLiteral("resposta.txt"))));
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Final do processo."));
}

// A cancellation approved by the module that stops before it takes the
// confirmation ("CF"): the module undoes the cancellation it was never told
// to keep, so the card is still charged. It is not told as cancelled (the
// card stays in the payment), no voucher is printed, the confirmation is
// withdrawn from the request folder, and the operator reads why. A module
// that takes the CF without acknowledging it still cancels.
TEST_F(AdmTefBanese, CancelamentoCujoCFOModuloNaoTomaNaoECancelado) {
    TContextoAdmTef ctx;
    ctx.imprimir = [this](const QString&, const QString&, const QString&, const QString&, const QString&,
                          const QString&) { impressos << QStringLiteral("impresso"); };
    const QString aprovado = QStringLiteral("RRRRRRRRRRRRRRRRRR000080") +
                             QStringLiteral("CANCELAMENTO").leftJustified(40) + QString(40, QLatin1Char(' '));
    const struct {
        const char* nome;
        bool tomaOCF;
    } casos[] = {{"modulo parado antes do CF", false}, {"CF tomado sem status", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        perguntas.clear();
        impressos.clear();
        roteiro.roteiro().mostradas.clear();
        int tomadas = 0;
        espera.aoEsperar = [&] {
            const QString p = raiz.bReq(QStringLiteral("Pergunta.txt"));
            if (!QFileInfo::exists(p) || (tomadas == 1 && !caso.tomaOCF)) return;
            perguntas << QString::fromLatin1(bytesDe(p));
            QFile::remove(p);
            if (++tomadas > 1) return;
            escrever(raiz.bResp(QStringLiteral("status.txt")), crlf({QStringLiteral("00")}));
            escrever(raiz.bResp(QStringLiteral("resposta.txt")), crlf({aprovado}));
        };
        const bool feito = funcoesAdmTefBanese(true, true, ctx);
        if (caso.tomaOCF) {
            EXPECT_TRUE(feito);
            EXPECT_EQ(perguntas, (QStringList{QStringLiteral("SP0001TTTTL"), QStringLiteral("CF0001TTTT00")}));
            EXPECT_EQ(impressos.size(), 1);
            continue;
        }
        EXPECT_FALSE(feito) << "a cancellation the module undoes told as done";
        EXPECT_EQ(perguntas, QStringList{QStringLiteral("SP0001TTTTL")});
        EXPECT_FALSE(QFileInfo::exists(raiz.bReq(QStringLiteral("Pergunta.txt")))) << "the CF left for a later module";
        EXPECT_TRUE(impressos.isEmpty());
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas()[0].texto,
                  QStringLiteral("O módulo TEF do Banese não tomou a confirmação do cancelamento e o desfaz: o cartão "
                                 "não foi cancelado e continua no pagamento."));
    }
}

}  // namespace

namespace {

// A Banese cancellation (or menu) question the module does not take within
// its looks is withdrawn: the operator read that the module did not answer
// (the card stays in the payment), and a module started afterwards must not
// cancel the card by itself. The module started again takes the next
// question, which is the only one it sees.
TEST(AdmTefBaneseNoSimulador, PerguntaNaoAceitaERetiradaEOModuloIniciadoDepoisNaoCancela) {
    for (const bool cancelamento : {true, false}) {
        SCOPED_TRACE(cancelamento ? "cancelamento" : "menu");
        RaizTef raiz;
        TEsperaTefTela espera(0.05, 6000);
        EsperaInstalada instalada(&espera);
        ui::RoteiroAtivo roteiro;
        TContextoAdmTef ctx;
        EXPECT_FALSE(funcoesAdmTefBanese(cancelamento, false, ctx));
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Módulo TEF do Banese não respondeu, ou não está ativo."));
        const QString aprovado = QStringLiteral("RRRRRRRRRRRRRRRRRR000080") +
                                 QStringLiteral("CANCELAMENTO").leftJustified(40) + QString(40, QLatin1Char(' '));
        SimuladorTef sim(raiz, QStringLiteral("[banese]\nstatus = 00\nresposta = ") + aprovado +
                                   QStringLiteral("\n[banese]\nstatus = 00\n"));
        ASSERT_TRUE(sim.pronto);
        // One whole pass of the module started after the till gave up.
        esperaTef().esperar(0);
        EXPECT_TRUE(sim.requisicoes().isEmpty()) << "the module took a question the till had given up";
        roteiro.roteiro().mostradas.clear();
        EXPECT_TRUE(funcoesAdmTefBanese(true, false, ctx));
        EXPECT_EQ(sim.requisicoesTomadas(raiz),
                  (QList<QByteArray>{QByteArray("SP0001TTTTL"), QByteArray("CF0001TTTT00")}));
    }
}

// The Banese cancellation's answer read by its table, through the simulated
// module: a line outside the table is neither printed nor confirmed ("CF"),
// so the module undoes it, and the operator reads why; the well-formed
// answer is printed and confirmed.
TEST(AdmTefBaneseNoSimulador, TabelaDaRespostaDoCancelamento) {
    struct Caso {
        const char* nome;
        QString resposta;
        const char* motivo;   // nullptr: printed and confirmed
    };
    const QString fatias = QStringLiteral("CANCELAMENTO").leftJustified(40) + QStringLiteral("NSU: 123").leftJustified(40);
    const QString aprovada = QStringLiteral("RRRRRRRRRRRRRRRRRR000080") + fatias;
    const Caso casos[] = {
        {"bem formada", aprovada, nullptr},
        {"codigo com letra", QStringLiteral("RRRRRRRRRRRRRRRRRR0O0080") + fatias,
         "Motivo: a resposta do módulo não traz o código de retorno."},
        {"tamanho com branco dentro", QStringLiteral("RRRRRRRRRRRRRRRRRR000 80") + fatias,
         "Motivo: O tamanho do comprovante do TEF Banese (\"0 80\") não é um número."},
        {"cortada", aprovada.left(24 + 50), "Motivo: O comprovante do TEF Banese veio incompleto: 50 caracteres de 80."},
        {"texto alem do comprovante", aprovada + QStringLiteral("RESTO"),
         "Motivo: a resposta do módulo tem texto além do comprovante declarado."},
    };
    QString cenario;
    for (const Caso& c : casos)
        cenario += QStringLiteral("[banese]\nstatus = 00\natraso = 5\nresposta = ") + c.resposta +
                   (c.motivo ? QStringLiteral("\n") : QStringLiteral("\n[banese]\nstatus = 00\n"));   // the CF
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 6000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, cenario);
    ASSERT_TRUE(sim.pronto);
    qsizetype vistas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::RoteiroAtivo roteiro;
        QStringList impressos;
        TContextoAdmTef ctx;
        ctx.imprimir = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&) { impressos << QStringLiteral("impresso"); };
        const bool feito = funcoesAdmTefBanese(true, true, ctx);
        const QList<QByteArray> r = sim.requisicoes();
        ASSERT_GT(r.size(), vistas);
        EXPECT_EQ(r[vistas], QByteArray("SP0001TTTTL"));
        const QList<QByteArray> depois = r.mid(vistas + 1);
        vistas = r.size();
        ASSERT_FALSE(roteiro.mostradas().empty());
        if (!c.motivo) {
            EXPECT_TRUE(feito);
            EXPECT_EQ(impressos.size(), 1);
            EXPECT_EQ(depois, QList<QByteArray>{QByteArray("CF0001TTTT00")});
            continue;
        }
        EXPECT_FALSE(feito);
        EXPECT_TRUE(impressos.isEmpty()) << "nothing printed";
        EXPECT_TRUE(depois.isEmpty()) << "no confirmation";
        EXPECT_EQ(roteiro.mostradas().back().texto, QString::fromUtf8(c.motivo));
    }
}

}  // namespace

} // namespace arquivo_AdmTefTest
