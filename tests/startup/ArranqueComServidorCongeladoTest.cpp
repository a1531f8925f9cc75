#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "core/Embaralhador.h"
#include "core/TeclaEnter.h"
#include "platform/db/StringConexao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "startup/Splash.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/ProxyPostgres.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ArranqueComServidorCongeladoTest {

// The program started as app/main.cpp starts it (TPrograma::arrancar) while
// the database server is frozen before it answers a connection: the
// start-up ends in the connection's own time, and the operator reads that
// the database could not be reached and why, with no login form after it.

namespace {

// A server that takes connections and never answers (a frozen postmaster:
// the system completes the handshake, nobody reads).
class PortaMuda {
public:
    PortaMuda() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t n = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        porta_ = ntohs(a.sin_port);
    }
    ~PortaMuda() {
        if (fd_ >= 0) ::close(fd_);
    }
    quint16 porta() const { return porta_; }

private:
    int fd_ = -1;
    quint16 porta_ = 0;
};

class ArranqueComServidorCongelado : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "um servidor congelado só por TCP (PostgreSQL)";
        definirPastaInstalacao(pasta.path());
    }
    void TearDown() override {
        programa.reset();
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
    }
    void comTempoDeComando(int segundos) {
        ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("Instalacao.ini")), QStringLiteral("Banco"),
                                QStringLiteral("TempoDeComando"), QString::number(segundos));
    }
    void conectarEm(const QString& servidor, quint16 porta) {
        db::StringConexao s = db::StringConexao::ler(banco().stringConexao());
        s.servidor = servidor;
        s.porta = porta;
        ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"),
                                QStringLiteral("Path"), embaralharTexto(QStringLiteral("C"), s.texto()));
    }
    // Starts the program; false when it reached the login form. The time it
    // took goes to `ms`.
    bool arrancarSemLogin(qint64& ms, int& logins) {
        programa.emplace();
        QElapsedTimer t;
        t.start();
        const bool chegou = programa->arrancar([&]() -> QDialog* {
            ++logins;
            return new QDialog();
        });
        ms = t.elapsed();
        return chegou;
    }

    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    std::optional<TPrograma> programa;
};

} // namespace

TEST_P(ArranqueComServidorCongelado, CongeladoAntesDaConexaoParaNoTempoComAMensagemDaConexao) {
    PortaMuda muda;
    ASSERT_NE(muda.porta(), 0);
    conectarEm(QStringLiteral("127.0.0.1"), muda.porta());
    qint64 ms = 0;
    int logins = 0;
    EXPECT_FALSE(arrancarSemLogin(ms, logins));
    EXPECT_EQ(logins, 0);
    // The connection's own bound (10 s a try), with room for a loaded machine.
    EXPECT_LT(ms, 60000);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
        QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema\r"
                       "Motivo: ")))
        << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_TRUE(roteiro.mostradas()[0].texto.endsWith(QStringLiteral("o servidor não respondeu no tempo limite.")))
        << roteiro.mostradas()[0].texto.toStdString();
}

// The connection is taken and the start-up answered (a pooler alive in
// front of a stopped server): the driver's own statements inside the opening
// get no answer. The opening is bounded as a statement is (connection time +
// command time), and the operator reads the same true reason.
TEST_P(ArranqueComServidorCongelado, CongeladoDepoisDaPartidaParaNoTempoComAMensagemDaConexao) {
    const std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco().stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    proxy->cortarNo("", ProxyPostgres::Corte::Retido);
    conectarEm(QStringLiteral("127.0.0.1"), proxy->porta());
    comTempoDeComando(3);
    qint64 ms = 0;
    int logins = 0;
    EXPECT_FALSE(arrancarSemLogin(ms, logins));
    EXPECT_EQ(logins, 0);
    // 10 s to connect, 3 s a command, with room for a loaded machine.
    EXPECT_LT(ms, 60000);
    EXPECT_EQ(proxy->cortesFeitos(), 1);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema\r"
                             "Motivo: Não foi possível conectar ao banco de dados (127.0.0.1, %1): o servidor não "
                             "respondeu no tempo limite.")
                  .arg(proxy->porta()))
        << roteiro.mostradas()[0].texto.toStdString();
}

INSTANCIAR_EM_CADA_BANCO(ArranqueComServidorCongelado);

} // namespace arquivo_ArranqueComServidorCongeladoTest
