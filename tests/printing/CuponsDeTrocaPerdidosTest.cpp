#include <gtest/gtest.h>

#include "core/Objetos.h"
#include "platform/Excecao.h"
#include "printing/ComprovanteTroca.h"
#include "tests/printing/ComprovanteTeste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CuponsDeTrocaPerdidosTest {

// Exchange vouchers lost half way: the printer gone after the first one, or
// Texto.txt taken away after it. The vouchers after the failure are not
// tried (nothing keeps them to print again), and the operator is told which
// were not printed, not only why.

namespace {

// A printer on a local TCP port that takes one connection and, when told,
// goes away resetting it (a printer switched off, a cable pulled).
class ImpressoraQueSome {
public:
    ImpressoraQueSome() {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(escuta_, 4);
        socklen_t n = sizeof a;
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        pedido_ = pedirSumico_.get_future();
        sumiu_ = sumico_.get_future().share();
        linha_ = std::thread([this] { atender(); });
    }
    ~ImpressoraQueSome() {
        sumir();
        linha_.join();
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(porta_); }
    // Resets the connection and stops listening; true once done.
    bool sumir() {
        if (!pedidoFeito_) {
            pedidoFeito_ = true;
            pedirSumico_.set_value();
        }
        return sumiu_.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    QByteArray recebido() const { return recebido_; }

private:
    void atender() {
        // The program connects when it opens the port; a bounded wait.
        pollfd pfd{escuta_, POLLIN, 0};
        const int c = ::poll(&pfd, 1, 30000) == 1 ? ::accept(escuta_, nullptr, nullptr) : -1;
        // What comes is read until told to go away, and what came before.
        const auto ler = [&] {
            char buf[4096];
            ssize_t n = 0;
            while (c >= 0 && (n = ::recv(c, buf, sizeof buf, MSG_DONTWAIT)) > 0) recebido_.append(buf, n);
        };
        for (bool fim = false; !fim;) {
            fim = pedido_.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready;
            ler();
        }
        if (c >= 0) {
            const linger l{1, 0};
            ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            ::close(c);
        }
        ::close(escuta_);
        sumico_.set_value();
    }

    int escuta_ = -1;
    quint16 porta_ = 0;
    bool pedidoFeito_ = false;
    std::promise<void> pedirSumico_;
    std::future<void> pedido_;
    std::promise<void> sumico_;
    std::shared_future<void> sumiu_;
    QByteArray recebido_;
    std::thread linha_;
};

class CuponsDeTrocaPerdidos : public ::testing::Test, public ComprovanteBase {
protected:
    void SetUp() override {
        for (const auto& [codigo, descricao, troca] :
             {std::tuple{"12", "camisa", true}, std::tuple{"13", "meia", false}, std::tuple{"14", "calca", true},
              std::tuple{"15", "bone", true}}) {
            auto i = TItemNF::Novo();
            i->_codigo = QString::fromLatin1(codigo);
            i->_descricao = QString::fromLatin1(descricao);
            i->_imprimeCupomTroca = troca;
            i->_quantidade = 1;
            itens.Add(std::move(i));
        }
    }
    QString imprimir() {
        try {
            impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        } catch (const std::exception& e) {
            return mensagemDe(e);
        }
        return {};
    }
    TLista<TItemNF> itens;
};

}  // namespace

// The component's printer goes away after the first voucher: the second
// fails on the port, the third is not tried; the operator reads both named.
TEST_F(CuponsDeTrocaPerdidos, ImpressoraQueSomeDepoisDoPrimeiro) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    turno.tokenCSC = QStringLiteral("csc");
    ImpressoraQueSome impressoraDaLoja;
    turno.portaDaImpressora = impressoraDaLoja.porta();
    int envios = 0;
    impressora.OnEnviarStringDevice = [&](const QByteArray&, bool&) {
        if (++envios == 2) {
            ASSERT_TRUE(impressoraDaLoja.sumir());
        }
    };
    const QString mensagem = imprimir();
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral(
        "Cupons de troca não impressos: item 14 CALCA, item 15 BONE. O sistema não reimprime o cupom de troca; "
        "a troca vale pela nota fiscal.\rErro ao enviar para a porta ") + impressoraDaLoja.porta()))
        << S(mensagem);
    EXPECT_EQ(envios, 2);
    // The first voucher reached the printer.
    EXPECT_TRUE(impressoraDaLoja.recebido().contains("CAMISA")) << X(impressoraDaLoja.recebido());
    EXPECT_FALSE(impressoraDaLoja.recebido().contains("CALCA"));
    EXPECT_FALSE(impressora.Ativo());
}

// Texto.txt taken away by the print command of the first voucher: the
// second is refused («não existe»), the third not tried.
TEST_F(CuponsDeTrocaPerdidos, TextoQueSomeDepoisDoPrimeiro) {
    const auto comando = imp.iniciarComando;
    imp.iniciarComando = [&, comando](const QString& programa, const QStringList& argumentos, const QString& dir) {
        const bool r = comando(programa, argumentos, dir);
        QFile::remove(pasta.filePath(QStringLiteral("Texto.txt")));
        return r;
    };
    const QString mensagem = imprimir();
    EXPECT_EQ(mensagem, QStringLiteral("Cupons de troca não impressos: item 14 CALCA, item 15 BONE. O sistema não "
                                       "reimprime o cupom de troca; a troca vale pela nota fiscal.\rErro de "
                                       "entrada/saída: o arquivo Texto.txt não existe em ") +
                            pasta.path() + QLatin1Char('.'))
        << S(mensagem);
    EXPECT_EQ(comandos.size(), 1);
    ASSERT_EQ(textosNoComando.size(), 1);
    EXPECT_TRUE(textosNoComando[0].contains("12     CAMISA"));
}

} // namespace arquivo_CuponsDeTrocaPerdidosTest
