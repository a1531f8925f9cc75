// Texto.txt replaced as a whole: a receipt that fails or dies on its way to
// the file leaves the previous receipt there, whole, and the next receipt
// prints. Texto.txt belongs to the installation (a missing one is never
// made up), so a receipt that left no file would refuse every one after it.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "tests/fixtures/DiscoCheio.h"
#include "tests/printing/ComprovanteTeste.h"

#include <QDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

class TextoGravadoInteiro : public ::testing::Test, public ComprovanteBase {
protected:
    QStringList sobrasNaPasta() const {
        QStringList nomes = QDir(pasta.path()).entryList(QDir::Files);
        nomes.removeAll(QStringLiteral("Texto.txt"));
        nomes.removeAll(QStringLiteral("print.sh"));
        return nomes;
    }
};

// Every descriptor of the process taken while `passo` runs: nothing can be
// opened, while a file can still be erased (no descriptor needed).
void semDescritores(const std::function<void()>& passo) {
    std::vector<int> tomados;
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        tomados.push_back(fd);
    }
    try {
        passo();
    } catch (...) {
        for (int fd : tomados) ::close(fd);
        throw;
    }
    for (int fd : tomados) ::close(fd);
}

// Runs `passo` in a child process whose files may not grow past `limite`
// bytes, the signal of the limit left to kill it: the child dies in the
// middle of its write. True when it died of that signal.
bool morreNoMeioDaEscrita(rlim_t limite, const std::function<void()>& passo) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        ::alarm(20);   // bounded: a child that never writes dies of the alarm
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limite;
        ::setrlimit(RLIMIT_FSIZE, &r);
        try {
            passo();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int estado = 0;
    if (filho < 0 || ::waitpid(filho, &estado, 0) != filho) return false;
    return WIFSIGNALED(estado) && WTERMSIG(estado) == SIGXFSZ;
}

} // namespace

TEST_F(TextoGravadoInteiro, FalhaOuMorteNoCaminhoDeixaOComprovanteAnteriorEOProximoImprime) {
    const QString novo = QStringLiteral("COMPROVANTE NOVO\r\n") + QString(200, QLatin1Char('x'));
    struct Caso {
        const char* nome;
        std::function<void()> tentar;   // the receipt that does not reach the file
    };
    const Caso casos[] = {
        {"nada mais se abre depois de apagar (falha contada)",
         [&] {
             semDescritores([&] {
                 EXPECT_THROW(imp.gravarTexto(novo), Excecao);
             });
         }},
        {"disco cheio (falha contada)",
         [&] {
             DiscoCheio cheio;
             EXPECT_THROW(imp.gravarTexto(novo), ErroEscritaTexto);
         }},
        {"caixa morto no meio da escrita",
         [&] { EXPECT_TRUE(morreNoMeioDaEscrita(10, [&] { imp.gravarTexto(novo); })); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        escrever(QStringLiteral("Texto.txt"), "antigo\r\n");
        caso.tentar();
        EXPECT_EQ(lerTexto(), QByteArray("antigo\r\n"));
        comandos.clear();
        textosNoComando.clear();
        EXPECT_NO_THROW(imp.imprimirArquivoTexto(QStringLiteral("seguinte")));
        EXPECT_EQ(lerTexto(), QByteArray("seguinte\r\n"));
        EXPECT_EQ(comandos, QStringList{comandoEsperado()});
        // A receipt that died halfway may leave its piece beside Texto.txt;
        // one that failed and was told leaves nothing.
        if (QByteArray(caso.nome) != "caixa morto no meio da escrita") {
            EXPECT_EQ(sobrasNaPasta(), QStringList());
        }
        for (const QString& sobra : sobrasNaPasta()) QFile::remove(pasta.filePath(sobra));
    }
}
