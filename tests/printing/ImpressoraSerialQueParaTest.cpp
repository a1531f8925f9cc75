// A serial printer (here a pseudo-terminal) that stops mid-receipt: it never
// reads again (its buffer full: paper out, frozen firmware) or its line goes
// away after the first part. Every wait of the till ends within the
// printer's time limit ([IMP_KELV] TempoLimite, here 1 second), the operator
// reads a failure with the port, never a receipt told as printed, and the
// port is closed for the next receipt.
#include "devices/PdvPosPrinter.h"
#include "platform/ports/PdvDevice.h"
#include "tests/fixtures/FolgaDeCarga.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ImpressoraSerialQueParaTest {

constexpr int LIMITE_MS = 1000;

// The printer's end of the line: reads `lerAntes` bytes, then either never
// reads again or goes away (closes its end).
class ImpressoraNoTerminal {
public:
    ImpressoraNoTerminal() {
        mestre_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (mestre_ >= 0 && ::grantpt(mestre_) == 0 && ::unlockpt(mestre_) == 0)
            porta_ = QString::fromLocal8Bit(::ptsname(mestre_));
    }
    ~ImpressoraNoTerminal() {
        parar_ = true;
        if (leitor_.joinable()) leitor_.join();
        if (mestre_ >= 0) ::close(mestre_);
    }
    QString porta() const { return porta_; }
    void comecar(qsizetype lerAntes, bool fecharDepois) {
        leitor_ = std::thread([this, lerAntes, fecharDepois] {
            qsizetype lidos = 0;
            while (!parar_ && lidos < lerAntes) {
                pollfd pfd{mestre_, POLLIN, 0};
                if (::poll(&pfd, 1, 50) <= 0) continue;
                char b[512];
                const ssize_t n = ::read(mestre_, b, size_t(std::min<qsizetype>(lerAntes - lidos, 512)));
                if (n > 0) lidos += n;
            }
            if (fecharDepois) {
                ::close(mestre_);
                mestre_ = -1;
            }
        });
    }

private:
    int mestre_ = -1;
    QString porta_;
    std::thread leitor_;
    std::atomic<bool> parar_{false};
};

TEST(ImpressoraSerialQuePara, FalhaDentroDoLimiteENuncaDadoPorImpresso) {
    struct Caso {
        const char* nome;
        qsizetype lerAntes;
        bool fecharDepois;
    };
    const Caso casos[] = {
        {"nunca le", 0, false},
        {"le o comeco e para", 4096, false},
        {"le o comeco e some", 4096, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ImpressoraNoTerminal impressora;
        ASSERT_FALSE(impressora.porta().isEmpty());
        impressora.comecar(caso.lerAntes, caso.fecharDepois);
        TPdvPosPrinter pp;
        pp.Dormir = [](int) {};
        pp.setModelo(ppEscPosEpson);
        pp.setPorta(impressora.porta());
        pp.ControlePorta = true;
        // Much more than the terminal keeps.
        const QByteArray recibo(4 * 1024 * 1024, 'x');
        QElapsedTimer relogio;
        relogio.start();
        QString falha;
        bool impresso = false;
        {
            PrazoDaPorta prazo(pp.Device(), LIMITE_MS);
            try {
                pp.ImprimirCmd(recibo);
                impresso = true;
            } catch (const std::exception& e) {
                falha = QString::fromUtf8(e.what());
            }
        }
        EXPECT_LT(relogio.elapsed(), LIMITE_MS + FOLGA_DE_CARGA_MS);
        EXPECT_FALSE(impresso) << "bytes were lost";
        EXPECT_TRUE(falha.contains(impressora.porta())) << falha.toStdString();
        EXPECT_FALSE(pp.Device().Ativo()) << "the port is closed after the failure";
    }
}

} // namespace arquivo_ImpressoraSerialQueParaTest
