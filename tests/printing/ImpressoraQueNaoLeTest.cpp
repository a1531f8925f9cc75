// A network printer that takes the connection and then never reads (its
// receive window fills: paper jam, frozen firmware) nor answers a status
// query. A real local socket server that accepts and never reads. Every wait
// of the till ends within the printer's time limit ([IMP_KELV] TempoLimite,
// here 1 second), and the operator reads that the printer did not answer,
// with its port, never a receipt told as printed.
#include "devices/PdvPosPrinter.h"
#include "platform/ports/PdvDevice.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/fixtures/FolgaDeCarga.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ImpressoraQueNaoLeTest {

namespace impressora_que_nao_le {

constexpr int LIMITE_MS = 1000;

// Accepts every connection and reads nothing; the small receive buffer
// (taken by the accepted connections) makes the window fill soon.
class ImpressoraQueNaoLe {
public:
    ImpressoraQueNaoLe() {
        servidor_.listen(QHostAddress::LocalHost, 0);
        const int buffer = 4096;
        ::setsockopt(int(servidor_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(servidor_.serverPort()); }
    bool escutando() const { return servidor_.isListening(); }

private:
    QTcpServer servidor_;
};

QString falhaDe(const std::function<void()>& passo) {
    try {
        passo();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(ImpressoraQueNaoLe, ReciboQueNaoCabeNaJanelaFalhaNoLimiteComAPorta) {
    ImpressoraQueNaoLe impressora;
    ASSERT_TRUE(impressora.escutando());
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setModelo(ppEscPosEpson);
    pp.setPorta(impressora.porta());
    pp.ControlePorta = true;
    // More than the kernel keeps for the connection on both ends.
    const QByteArray recibo(24 * 1024 * 1024, 'x');
    QElapsedTimer relogio;
    relogio.start();
    QString falha;
    {
        PrazoDaPorta prazo(pp.Device(), LIMITE_MS);
        falha = falhaDe([&] { pp.ImprimirCmd(recibo); });
    }
    EXPECT_LT(relogio.elapsed(), LIMITE_MS + FOLGA_DE_CARGA_MS);
    EXPECT_EQ(falha, QStringLiteral("A impressora não respondeu em 1 segundo (porta %1).").arg(impressora.porta()))
        << falha.toStdString();
    EXPECT_FALSE(pp.Device().Ativo()) << "the port is closed after the failure";
}

// The status check of the Epson set waits half a second for each query;
// after one left unanswered no other is asked, so the check ends within one
// wait and the printer gets that one query. (The slip unit's question, which
// reads the printer's information, asked six more, three seconds past a
// limit of one.) The printer here reads what comes and answers nothing.
TEST(ImpressoraQueNaoLe, StatusSemRespostaNaoPerguntaMais) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.serverPort());
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setModelo(ppEscPosEpson);
    pp.setPorta(porta);
    pp.ControlePorta = true;
    QString falha;
    {
        PrazoDaPorta prazo(pp.Device(), LIMITE_MS);
        falha = falhaDe([&] { pp.LerStatusImpressora(1); });
    }
    EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
    EXPECT_FALSE(pp.Device().Ativo());

    // The connection is closed: what it carried is all there.
    ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(ESPERA_DO_PROGRAMA_MS));
    QTcpSocket* lado = servidor.nextPendingConnection();
    ASSERT_NE(lado, nullptr);
    QByteArray recebido = lado->readAll();
    while (lado->state() == QAbstractSocket::ConnectedState && lado->waitForReadyRead(ESPERA_DO_PROGRAMA_MS))
        recebido += lado->readAll();
    recebido += lado->readAll();
    EXPECT_EQ(recebido.toHex(' ').toStdString(), "10 04 01");
}

} // namespace impressora_que_nao_le

} // namespace arquivo_ImpressoraQueNaoLeTest
