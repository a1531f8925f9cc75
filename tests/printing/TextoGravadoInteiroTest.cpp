// Texto.txt replaced as a whole: a receipt that fails or dies on its way to
// the file leaves the previous receipt there, whole, and the next receipt
// prints. Texto.txt belongs to the installation (a missing one is never
// made up), so a receipt that left no file would refuse every one after it.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "printing/ComprovanteSenhaPainel.h"
#include "core/Objetos.h"
#include "tests/fixtures/DiscoCheio.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/printing/ComprovanteTeste.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TextoGravadoInteiroTest {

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

// The folder made immutable while this object lives: nothing can be created
// in it (EPERM), root included, as a folder the till has no permission on.
class PastaImutavel {
public:
    explicit PastaImutavel(const QString& pasta) {
        fd_ = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &anteriores_) != 0) return;
        int marcas = anteriores_ | FS_IMMUTABLE_FL;
        ativa_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &marcas) == 0;
    }
    ~PastaImutavel() {
        if (ativa_) ::ioctl(fd_, FS_IOC_SETFLAGS, &anteriores_);
        if (fd_ >= 0) ::close(fd_);
    }
    bool ativa() const { return ativa_; }
    PastaImutavel(const PastaImutavel&) = delete;
    PastaImutavel& operator=(const PastaImutavel&) = delete;

private:
    int fd_ = -1;
    int anteriores_ = 0;
    bool ativa_ = false;
};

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

// The print command runs on its own and may read Texto.txt some time after
// it was started: the next receipt does not replace the file under it. Real
// commands, the sale receipt's slow to read it, then the panel ticket (its
// wait of 2 s not slept here, as on a machine where the command took longer).
TEST_F(TextoGravadoInteiro, ComandoAindaLendoOTextoNaoTemOArquivoTrocado) {
    escrever(QStringLiteral("print.sh"), "#!/bin/sh\nsleep ${LENTO:-1}\ncat \"$1\" > impressos.tmp && mv impressos.tmp impressos.txt\n");
    escrever(QStringLiteral("printsenha.sh"), "#!/bin/sh\ncat \"$1\" > senhas.tmp && mv senhas.tmp senhas.txt\n");
    for (const char* nome : {"print.sh", "printsenha.sh"})
        QFile::setPermissions(pasta.filePath(QString::fromLatin1(nome)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    imp.iniciarComando = TImpressaoComprovantes(principal, turno, impressora).iniciarComando;
    const auto lido = [this](const char* nome) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TLista<TItemNF> itens;
    const QStringList senha =
        linhasSenhaPainel(QStringLiteral("042"), QStringLiteral("09/03/2024"), QStringLiteral("14:05:06"), &itens, QString());
    const QByteArray textoDaSenha = toWindows1252(senha.join(QStringLiteral("\r\n"))) + "\r\n";

    // The ticket waits for the receipt's command, then goes.
    imp.esperaComandoAnteriorMs = ESPERA_DO_PROGRAMA_MS;
    imp.imprimirArquivoTexto(QStringLiteral("RECIBO DA VENDA 000123"));
    imprimirSenhaPainel(imp, QStringLiteral("042"), QStringLiteral("09/03/2024"), QStringLiteral("14:05:06"), &itens,
                        QString());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pasta.filePath(QStringLiteral("impressos.txt"))) &&
                                 QFileInfo::exists(pasta.filePath(QStringLiteral("senhas.txt"))),
                             ESPERA_DO_PROGRAMA_MS);
    EXPECT_EQ(lido("impressos.txt"), QByteArray("RECIBO DA VENDA 000123\r\n"));
    EXPECT_EQ(lido("senhas.txt"), textoDaSenha);

    // A command still reading past the bound: the ticket is refused and told,
    // the receipt's text stays for the command, no ticket command starts.
    QFile::remove(pasta.filePath(QStringLiteral("impressos.txt")));
    QFile::remove(pasta.filePath(QStringLiteral("senhas.txt")));
    qputenv("LENTO", "3");
    imp.imprimirArquivoTexto(QStringLiteral("RECIBO DA VENDA 000124"));
    qunsetenv("LENTO");
    imp.esperaComandoAnteriorMs = 200;
    try {
        imprimirSenhaPainel(imp, QStringLiteral("043"), QStringLiteral("09/03/2024"), QStringLiteral("14:05:06"),
                            &itens, QString());
        ADD_FAILURE() << "a senha foi gravada com o comando anterior lendo o arquivo";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A impressão anterior ainda não terminou de ler o arquivo Texto.txt "
                                               "(1 s de espera): este comprovante não foi impresso."));
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pasta.filePath(QStringLiteral("impressos.txt"))),
                             ESPERA_DO_PROGRAMA_MS);
    EXPECT_EQ(lido("impressos.txt"), QByteArray("RECIBO DA VENDA 000124\r\n"));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("senhas.txt"))));
}

// Why Texto.txt was not written, told in Portuguese by its common causes;
// the system's own text (English here: "File too large", "Operation not
// permitted", "Too many open files") never reaches the operator.
TEST_F(TextoGravadoInteiro, MotivoDaFalhaEmPortugues) {
    const QString caminho = pasta.filePath(QStringLiteral("Texto.txt"));
    const QString semPasta = pasta.filePath(QStringLiteral("sumiu"));
    struct Caso {
        const char* nome;
        std::function<void()> tentar;
        QString mensagem;
    };
    const Caso casos[] = {
        {"disco cheio", [&] { DiscoCheio cheio; imp.gravarTexto(QStringLiteral("novo")); },
         QStringLiteral("Erro de entrada/saída ao gravar o arquivo ") + caminho +
             QStringLiteral(": disco cheio ou arquivo grande demais.")},
        {"sem permissão na pasta",
         [&] {
             PastaImutavel imutavel(pasta.path());
             ASSERT_TRUE(imutavel.ativa());
             imp.gravarTexto(QStringLiteral("novo"));
         },
         QStringLiteral("Erro de entrada/saída: não foi possível criar o arquivo ") + caminho +
             QStringLiteral(": sem permissão de gravação na pasta ") + pasta.path() + QLatin1Char('.')},
        {"pasta ausente",
         [&] {
             imp.pastaTexto = semPasta;
             imp.gravarTexto(QStringLiteral("novo"));
         },
         QStringLiteral("Erro de entrada/saída: a pasta ") + semPasta +
             QStringLiteral(" do arquivo Texto.txt não existe.")},
        {"outra causa (nada mais se abre)",
         [&] { semDescritores([&] { imp.gravarTexto(QStringLiteral("novo")); }); },
         QStringLiteral("Erro de entrada/saída: não foi possível criar o arquivo ") + caminho +
             QStringLiteral(": falha do sistema ao gravar no disco.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        imp.pastaTexto = pasta.path();
        escrever(QStringLiteral("Texto.txt"), "antigo");
        QString mensagem;
        try {
            caso.tentar();
            ADD_FAILURE() << "gravou";
        } catch (const Excecao& e) {
            mensagem = e.mensagem();
        }
        EXPECT_EQ(S(mensagem), S(caso.mensagem));
        EXPECT_EQ(lerTexto(), QByteArray("antigo"));
    }
}

} // namespace arquivo_TextoGravadoInteiroTest
