#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "devices/PdvEscDaruma.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdvPosPrinterPortasTest {

// The component end to end: a tagged receipt through the in-memory port and a
// local socket, and printer queries answered on a pseudo-terminal.

namespace {

QString reciboTagueado() {
    return QString::fromUtf8("<ce><n>KELV100 COMERCIO LTDA</n></ce>\n"
                             "Pedido Nº 123 - AÇÃO\n"
                             "</linha_simples>\n"
                             "<ean13>7891234567895</ean13>\n"
                             "<qrcode>https://kelv.test/p?c=1</qrcode>\n"
                             "</corte_parcial></zera>\n");
}

// What an Epson printer receives for the receipt above (code page 850). The
// receipt ends with "</zera>", whose bytes hold the initialisation, so the
// first send after activation gets no prefix.
QByteArray reciboEmBytes() {
    const QByteArray titulo = H("1B 21 08") + "KELV100 COMERCIO LTDA" + H("1B 21 00");   // 27 bytes
    QByteArray r;
    r += QByteArray(10, ' ') + titulo + QByteArray(11, ' ') + H("0A");
    r += "Pedido N" + H("A7") + " 123 - A" + H("80 C7") + "O" + H("0A");
    r += QByteArray(48, '-') + H("0A");
    r += H("1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C") + "789123456789" + H("0A");
    r += H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 1A 00 31 50 30") +
         "https://kelv.test/p?c=1" + H("1D 28 6B 03 00 31 51 30 0A");
    r += H("1D 56 01 1B 40 1B 32 1B 74 02 0A");
    return r;
}

}  // namespace

TEST(PdvPosPrinterPortas, ReciboPelaPortaDeMemoria) {
    ImpressoraMemoria imp;
    imp.pp.ControlePorta = true;
    imp.pp.Buffer.setText(reciboTagueado());
    imp.pp.Imprimir();
    EXPECT_EQ(X(imp.enviado()), X(reciboEmBytes()));
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    // Without the final reset the receipt is prefixed with the initialisation.
    imp.limparEnviado();
    imp.pp.Imprimir("<n>Nº</n>");
    EXPECT_EQ(X(imp.enviado()), X(H("1B 32 1B 74 02 1B 21 08 4E A7 1B 21 00")));
}

TEST(PdvPosPrinterPortas, ReciboPorTcpLocal) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setModelo(ppEscPosEpson);
    pp.setPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.serverPort()));
    pp.ControlePorta = true;
    pp.Buffer.setText(reciboTagueado());
    pp.Imprimir();
    EXPECT_FALSE(pp.Device().Ativo());

    ASSERT_TRUE(servidor.waitForNewConnection(5000));
    QTcpSocket* cliente = servidor.nextPendingConnection();
    ASSERT_NE(cliente, nullptr);
    QByteArray recebido;
    for (int i = 0; i < 100; ++i) {
        recebido += cliente->readAll();
        if (recebido.size() >= reciboEmBytes().size()) break;
        if (!cliente->waitForReadyRead(ESPERA_DO_PROGRAMA_MS)) {
            recebido += cliente->readAll();
            break;
        }
    }
    EXPECT_EQ(X(recebido), X(reciboEmBytes()));
}

namespace {

// The printer side of a pseudo-terminal pair: answers known queries as they
// arrive and keeps every byte it received.
class ImpressoraPty {
public:
    ImpressoraPty() {
        mestre_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (mestre_ >= 0 && grantpt(mestre_) == 0 && unlockpt(mestre_) == 0) {
            escravo_ = QString::fromLocal8Bit(ptsname(mestre_));
            fcntl(mestre_, F_SETFL, fcntl(mestre_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~ImpressoraPty() {
        parar();
        if (mestre_ >= 0) ::close(mestre_);
    }
    QString escravo() const { return escravo_; }

    void responder(const QByteArray& consulta, const QByteArray& resposta) { respostas_.emplace_back(consulta, resposta); }
    void iniciar() {
        thread_ = std::thread([this] { atender(); });
    }
    // Stops answering; what was received by then is kept.
    QByteArray parar() {
        if (thread_.joinable()) {
            parar_ = true;
            thread_.join();
        }
        std::lock_guard<std::mutex> trava(mutex_);
        // What the printer side had not read yet is still in the line.
        for (;;) {
            char buffer[1024];
            const ssize_t n = ::read(mestre_, buffer, sizeof buffer);
            if (n <= 0) break;
            recebido_.append(buffer, n);
        }
        return recebido_;
    }

private:
    void atender() {
        QByteArray pendente;
        // Bounded: stops on request or after a minute.
        for (int voltas = 0; voltas < 1200 && !parar_; ++voltas) {
            pollfd pfd{mestre_, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) continue;
            char buffer[1024];
            const ssize_t n = ::read(mestre_, buffer, sizeof buffer);
            if (n <= 0) continue;
            {
                std::lock_guard<std::mutex> trava(mutex_);
                recebido_.append(buffer, n);
            }
            pendente.append(buffer, n);
            for (;;) {
                qsizetype melhor = -1;
                const std::pair<QByteArray, QByteArray>* achado = nullptr;
                for (const auto& par : respostas_) {
                    const qsizetype pos = pendente.indexOf(par.first);
                    if (pos >= 0 && (melhor < 0 || pos < melhor)) {
                        melhor = pos;
                        achado = &par;
                    }
                }
                if (!achado) break;
                pendente.remove(0, melhor + achado->first.size());
                if (!achado->second.isEmpty()) {
                    const ssize_t escrito = ::write(mestre_, achado->second.constData(), size_t(achado->second.size()));
                    (void)escrito;
                }
            }
        }
    }

    int mestre_ = -1;
    QString escravo_;
    std::vector<std::pair<QByteArray, QByteArray>> respostas_;
    std::thread thread_;
    std::atomic<bool> parar_{false};
    std::mutex mutex_;
    QByteArray recebido_;
};

}  // namespace

TEST(PdvPosPrinterPortas, StatusRespondidoNumPseudoTerminal) {
    ImpressoraPty impressora;
    ASSERT_FALSE(impressora.escravo().isEmpty());
    impressora.responder(H("10 04 01"), H("12"));   // drawer open
    impressora.responder(H("10 04 02"), H("12"));
    impressora.responder(H("10 04 04"), H("12"));
    impressora.responder(H("1D 49 42"), "_EPSON" + H("00"));
    impressora.responder(H("1D 49 41"), "_1.0" + H("00"));
    impressora.responder(H("1D 49 43"), "_TM-T20" + H("00"));
    impressora.responder(H("1D 49 44"), "_X1" + H("00"));
    impressora.responder(H("1D 49 32"), H("02"));
    impressora.iniciar();

    TPdvPosPrinter pp;
    QStringList log;
    pp.OnGravarLog = [&](const QString& l, bool&) { log << l; };
    pp.Dormir = [](int) {};
    pp.setModelo(ppEscPosEpson);
    pp.setPorta(impressora.escravo());
    pp.Ativar();
    EXPECT_EQ(pp.LerStatusImpressora().bits(), TPdvPosPrinterStatus{stGavetaAberta}.bits());
    EXPECT_EQ(pp.TemGuilhotina(), 1);
    EXPECT_EQ(pp.TemCheque(), 0);
    pp.Imprimir("ok");
    pp.Desativar();
    const QByteArray recebido = impressora.parar();
    EXPECT_TRUE(recebido.startsWith(H("10 04 01 10 04 02 10 04 04 1D 49 42"))) << X(recebido);
    EXPECT_TRUE(recebido.endsWith(QByteArray(H("1B 32 1B 74 02") + "ok"))) << X(recebido);
    const QString ativar = log.filter("ATIVAR - ").value(0);
    EXPECT_TRUE(ativar.contains("  - Tipo...: Serial\r\n  - Params.: " + pp.Device().DeviceToString() + "\r\n"))
        << S(ativar);
}

// A serial adapter that echoes what it is sent, or a line with noise (XON,
// XOFF), puts bytes before the printer's answer to a real-time status query.
// Those bytes are not status answers (every one has bits 1 and 4 on, 0 and 7
// off): taken as the answer, a printer out of paper or with its cover open
// read as ready and the receipt went to it, or a closed drawer read as open.
// The answer is the first byte of the query's wait that has those bits.
TEST(PdvPosPrinterPortas, BytesAlheiosAntesDaRespostaDoStatusNaoValemComoStatus) {
    const struct {
        const char* caso;
        const char* dle1;
        const char* dle2;
        const char* dle4;
        TPdvPosPrinterStatus esperado;
        const char* mensagem;   // refused with verification on; empty: printed
    } casos[] = {
        {"eco da consulta, sem papel", "10 04 01 16", "10 04 02 32", "10 04 04 12", {stSemPapel}, "Impressora Sem Papel"},
        {"XOFF antes da tampa aberta", "16", "13 16", "12", {stTampaAberta}, "Impressora com Tampa Aberta"},
        {"eco e XON antes de desligada", "10 04 01 11 1E", "12", "12", {stOffLine}, "Impressora Desligada"},
        {"eco antes da gaveta fechada", "10 04 01 16", "10 04 02 12", "10 04 04 12", {}, ""},
        {"só o eco: consulta calada", "10 04 01", "", "", {}, ""},
        {"cada resposta duas vezes", "16 16", "16 16", "12 12", {stTampaAberta}, "Impressora com Tampa Aberta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ImpressoraPty impressora;
        ASSERT_FALSE(impressora.escravo().isEmpty());
        impressora.responder(H("10 04 01"), H(c.dle1));
        impressora.responder(H("10 04 02"), H(c.dle2));
        impressora.responder(H("10 04 04"), H(c.dle4));
        impressora.iniciar();
        TPdvPosPrinter pp;
        pp.Dormir = [](int) {};
        pp.setModelo(ppEscPosEpson);
        pp.setPorta(impressora.escravo());
        pp.Ativar();
        EXPECT_EQ(pp.LerStatusImpressora().bits(), c.esperado.bits());
        pp.VerificarImpressora = true;
        QString recusa;
        try {
            pp.Imprimir("texto");
        } catch (const EPosPrinterException& e) {
            recusa = e.mensagem();
        }
        pp.Desativar();
        const QByteArray recebido = impressora.parar();
        EXPECT_EQ(S(recusa), c.mensagem);
        EXPECT_EQ(recebido.contains("texto"), recusa.isEmpty()) << X(recebido);
    }
}

// Returns the answer to "1B E5" with `colunas` as the 12th byte of the value.
QByteArray respostaE5(char colunas) {
    QByteArray r(45, '0');
    r[0] = ':';
    r[9] = '1';
    r[12] = colunas;
    return r + H("0D");
}

TEST(PdvPosPrinterPortas, DarumaConfiguradaNaAtivacaoSerial) {
    ImpressoraPty impressora;
    ASSERT_FALSE(impressora.escravo().isEmpty());
    impressora.responder(H("1B C7"), ":01.00" + H("0D"));
    impressora.responder(H("1B C3"), ":2100" + H("0D"));
    impressora.responder(H("1B E5"), respostaE5('2'));
    impressora.iniciar();

    TPdvPosPrinter pp;
    pp.Dormir = [](int) {};
    pp.setModelo(ppEscDaruma);
    pp.setPorta(impressora.escravo());
    pp.Ativar();
    EXPECT_TRUE(static_cast<TPdvEscDaruma*>(pp.PosPrinter())->FConfigurado);
    EXPECT_EQ(pp.ColunasFonteNormal, 34);
    EXPECT_DOUBLE_EQ(pp.PosPrinter()->RazaoColunaFonte.Condensada, 0.8421);
    pp.Imprimir("x");
    pp.Desativar();
    const QByteArray recebido = impressora.parar();
    EXPECT_EQ(X(recebido), X(H("1B C7 1B C3 1B E5") + MontarConfiguracaoDaruma('1') + H("1B 32") + "x"));
}

// Every command set end to end: the tagged receipt and the drawer pulse that
// follows reach a printer on a local socket and on a serial line exactly as
// they reach the in-memory port (whose bytes the per-set tables pin down).
class CadaConjuntoNasPortas : public ::testing::TestWithParam<TPdvPosPrinterModelo> {
protected:
    // Prints the receipt and pulses the drawer on `porta`; returns nothing
    // for real ports (their bytes are read on the other side).
    static void imprimirEAbrirGaveta(TPdvPosPrinter& pp, const QString& porta) {
        pp.Dormir = [](int) {};
        pp.setModelo(GetParam());
        pp.setPorta(porta);
        pp.ControlePorta = true;
        pp.Buffer.setText(reciboTagueado());
        pp.Imprimir();
        pp.AbrirGaveta();
    }
};

TEST_P(CadaConjuntoNasPortas, ReciboEGavetaIguaisEmTodaPorta) {
    ImpressoraMemoria memoria(GetParam());
    memoria.pp.ControlePorta = true;
    memoria.pp.Buffer.setText(reciboTagueado());
    memoria.pp.Imprimir();
    memoria.pp.AbrirGaveta();
    const QByteArray esperado = memoria.enviado();
    const QByteArray gaveta = memoria.cmd().ComandoGaveta(1);
    EXPECT_TRUE(esperado.endsWith(gaveta)) << X(esperado);   // EpsonP2 has no drawer command
    EXPECT_TRUE(esperado.contains("KELV100 COMERCIO LTDA"));

    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    TPdvPosPrinter rede;
    imprimirEAbrirGaveta(rede, QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.serverPort()));
    QByteArray recebido;
    // One connection per opening of the port, each read until the component
    // hangs up; after the expected bytes, only connections already waiting
    // (the printing ran first) are taken, so any extra one still counts.
    while (servidor.hasPendingConnections() ||
           (recebido.size() < esperado.size() && servidor.waitForNewConnection(ESPERA_DO_PROGRAMA_MS))) {
        QTcpSocket* cliente = servidor.nextPendingConnection();
        while (cliente->state() == QAbstractSocket::ConnectedState && cliente->waitForReadyRead(ESPERA_DO_PROGRAMA_MS))
            recebido += cliente->readAll();
        recebido += cliente->readAll();
        delete cliente;
    }
    EXPECT_EQ(X(recebido), X(esperado));

    ImpressoraPty linha;
    ASSERT_FALSE(linha.escravo().isEmpty());
    linha.iniciar();
    TPdvPosPrinter serial;
    imprimirEAbrirGaveta(serial, linha.escravo());
    // A serial printer keeps its initialisation while the port is closed, so
    // the drawer pulse goes without the prefix the other ports repeat.
    const QByteArray semReinicio =
        gaveta.isEmpty() ? esperado
                         : esperado.left(esperado.size() - gaveta.size() - serial.PosPrinter()->ComandoInicializa().size()) + gaveta;
    EXPECT_EQ(X(linha.parar()), X(semReinicio));
}

INSTANTIATE_TEST_SUITE_P(Conjuntos, CadaConjuntoNasPortas,
                         // Daruma sends its set-up on every activation: it has a test of its own.
                         ::testing::Values(ppEscPosEpson, ppEscBematech, ppEscVox, ppEscDiebold,
                                           ppEscEpsonP2, ppCustomPos, ppEscPosStar, ppEscZJiang, ppEscGPrinter,
                                           ppEscDatecs),
                         [](const ::testing::TestParamInfo<TPdvPosPrinterModelo>& i) {
                             return std::to_string(int(i.param));
                         });

} // namespace arquivo_PdvPosPrinterPortasTest
