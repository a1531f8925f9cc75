#include "core/Configuracoes.h"
#include "platform/Excecao.h"
#include "platform/ports/PdvDevice.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceBalanca.h"
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "devices/PdvBALFilizola.h"
#include "devices/PdvBALToledo.h"
#include "devices/PdvBALToledo2090.h"
#include "devices/PdvBALToledo2180.h"
#include "devices/PdvBALUrano.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <functional>
#include <thread>
#include <typeinfo>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaTest {

namespace {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");
const QByteArray ENQ("\x05");   // the request, as an adapter may echo it

QString u(const char* s) { return QString::fromUtf8(s); }

QByteArray repetir(char c, int n) { return QByteArray(n, c); }

// Runs the event loop until the condition holds (false after a generous limit).
bool esperarAte(const std::function<bool()>& condicao, int limiteMs = 30000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A Toledo 2090 weight frame: STX, a byte, the status byte, a byte, the seven
// weight characters and blanks up to `tamanho`.
QByteArray quadro2090(char status, const QByteArray& peso, int tamanho = 16) {
    QByteArray q = STX + "A" + QByteArray(1, status) + " " + peso;
    return q + repetir(' ', tamanho - int(q.size()));
}

// A Toledo "Protocolo A" answer: STX, a byte, six weight characters, the
// status byte (position 9) and blanks up to the CR at position 22.
QByteArray toledoA(const QByteArray& peso, char status) {
    QByteArray r = STX + "A" + peso + QByteArray(1, status);
    r += repetir(' ', 21 - int(r.size()));
    return r + "\r";
}

// A Toledo "Protocolo Eth" answer: STX, "02", three bytes, six weight
// characters, blanks, ETX at 60 positions after the STX.
QByteArray toledoEth(const QByteArray& peso) {
    QByteArray r = STX + "02" + "abc" + peso;
    r += repetir(' ', 60 - int(r.size()));
    return r + ETX + "\r\n";
}

// The current folder is a fresh temporary one while the object lives: the
// trace file "LogBalanca.Text" lands there.
class PastaAtual {
public:
    PastaAtual() : anterior_(QDir::currentPath()) { QDir::setCurrent(pasta_.path()); }
    ~PastaAtual() { QDir::setCurrent(anterior_); }
    QByteArray lerLog() const {
        QFile f(pasta_.filePath(QStringLiteral("LogBalanca.Text")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir pasta_;
    QString anterior_;
};

} // namespace

// --- the number rule and the trace translation --------------------------------

struct CasoNumero {
    const char* campo;
    int divisor;
    bool comS;
    double esperado;
};

TEST(BalancaRegraNumero, ConverteOuDecidePelaPrimeiraLetra) {
    const CasoNumero casos[] = {
        {"01250", 1000, true, 1.25},     {"1,250", 1000, true, 1.25},   {"1.250", 1000, true, 1.25},
        {"-0,500", 1000, true, -0.5},    {"001250", 100, true, 12.5},   {" 01250", 1000, true, 1.25},
        {"0", 1000, true, 0},            {"I", 1000, true, -1},         {"IIIIII", 1000, true, -1},
        {"  N", 1000, true, -2},         {"NNN,NN", 1000, true, -2},    {"S", 1000, true, -10},
        {"S", 1000, false, 0},           {"", 1000, true, 0},           {"ABC", 1000, true, 0},
        {"1,2,5", 1000, true, 0},        {"99999999999", 1000, true, 0}, {"i", 1000, true, 0},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TPdvBALClass::AplicarRegraNumero(c.campo, c.divisor, c.comS), c.esperado)
            << "campo '" << c.campo << "' divisor " << c.divisor;
}

TEST(BalancaTraducao, NomeiaOsBytesDeControle) {
    const std::pair<QByteArray, QByteArray> casos[] = {
        {STX + "01250" + ETX, "[STX]01250[ETX]"},
        {QByteArray("\x00\x01\x05\x06\x08\x09", 6), "[NUL][SOH][ENQ][ACK][BS][TAB]"},
        {"\n\x0c\r\x11\x15\x1b\x1c\x1d", "[LF][FF][CR][WAK][NAK][ESC][FS][GS]"},
        {"\x04\x7f", "[4][127]"},
        {"N\xe3o ~", "N[227]o ~"},
    };
    for (const auto& [dados, esperado] : casos) EXPECT_EQ(TPdvBALClass::Traduzir(dados), esperado);
}

// --- answers of each family -----------------------------------------------------

struct CasoResposta {
    TPdvBALModelo modelo;
    QByteArray resposta;
    double esperado;
};

class BalancaRespostaTest : public ::testing::TestWithParam<CasoResposta> {};

TEST_P(BalancaRespostaTest, InterpretaAResposta) {
    const auto& c = GetParam();
    TPdvBAL bal;
    bal.setModelo(c.modelo);
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(c.resposta), c.esperado)
        << bal.ModeloStr().toStdString() << ": " << TPdvBALClass::Traduzir(c.resposta).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Filizola, BalancaRespostaTest,
    ::testing::Values(CasoResposta{balFilizola, STX + "01250" + ETX, 1.25},
                      CasoResposta{balFilizola, STX + "1,250" + ETX, 1.25},
                      CasoResposta{balFilizola, STX + "1.250" + ETX, 1.25},
                      CasoResposta{balFilizola, STX + "IIIII" + ETX, -1},
                      CasoResposta{balFilizola, STX + "NNNNN" + ETX, -2},
                      CasoResposta{balFilizola, STX + "SSSSS" + ETX, -10},
                      CasoResposta{balFilizola, STX + "XXXXX" + ETX, 0},
                      CasoResposta{balFilizola, "01250\r\n", 1.25},      // no STX nor ETX: up to CR
                      CasoResposta{balFilizola, "  01250  ", 1.25},      // nor CR: up to the end
                      CasoResposta{balFilizola, STX + " 02500 \r", 2.5}, // CR closes when ETX is missing
                      CasoResposta{balFilizola, STX + "001250000000" + ETX, 1.25},   // long: six digits in grams
                      CasoResposta{balFilizola, STX + ETX, 0}, CasoResposta{balFilizola, "", 0}));

INSTANTIATE_TEST_SUITE_P(
    Toledo, BalancaRespostaTest,
    ::testing::Values(CasoResposta{balToledo, STX + "01250" + ETX, 1.25},          // Protocolo B
                      CasoResposta{balToledo, "lixo" + STX + "x" + STX + "02500" + ETX, 2.5},   // the last STX
                      CasoResposta{balToledo, STX + " 1.250kg\r", 1.25},           // Protocolo C
                      CasoResposta{balToledo, "1,250 kg", 1.25},                   // no end byte
                      CasoResposta{balToledo, toledoA("001250", ' '), 1.25},      // Protocolo A, grams
                      CasoResposta{balToledo, toledoA("001250", '('), 12.5},      // bit 3 of byte 9: tens of grams
                      CasoResposta{balToledo, toledoEth("001250"), 1.25},
                      // A byte before the frame (the request echoed): the status byte is the frame's ninth.
                      CasoResposta{balToledo, ENQ + toledoA("001258", ' '), 1.258},
                      CasoResposta{balToledo, ENQ + toledoA("001250", '('), 12.5},
                      CasoResposta{balToledo, STX + "IIIII" + ETX, -1}, CasoResposta{balToledo, STX + "SSSSS" + ETX, -10},
                      CasoResposta{balToledo, "", 0}));

// The tens-of-grams divisor holds for the later answers of the scale: a
// "Protocolo A" frame after a byte that is not its own sets it only when its
// own status byte says so, so one echoed request never multiplies every later
// weight by ten.
TEST(BalancaToledo, DivisorPeloByteDeEstadoDoProprioQuadro) {
    TPdvBAL bal;
    bal.setModelo(balToledo);
    const std::pair<QByteArray, double> leituras[] = {
        {ENQ + toledoA("001258", ' '), 1.258},
        {toledoA("001250", ' '), 1.25},
        {"\r" + toledoA("000990", ' '), 0.99},
        {ENQ + toledoA("001250", '('), 12.5},
        {toledoA("001250", ' '), 12.5},   // tens of grams from then on
    };
    for (const auto& [resposta, esperado] : leituras)
        EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(resposta), esperado) << TPdvBALClass::Traduzir(resposta).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Toledo2090, BalancaRespostaTest,
    ::testing::Values(CasoResposta{balToledo2090, "\r\n" + quadro2090('x', "0001250") + "\r\n", 1.25},
                      CasoResposta{balToledo2090, "eco\n" + quadro2090('X', "0001250"), 1.25},
                      CasoResposta{balToledo2090, "\r\n" + quadro2090('R', "0001250") + "\r\n", -1.25},
                      CasoResposta{balToledo2090, "\r\n" + quadro2090('s', "0001250") + "\r\n", -10},
                      CasoResposta{balToledo2090, "\r\n" + quadro2090('x', "0001250", 17) + "\r\n", 12.5},
                      CasoResposta{balToledo2090, "\r\n" + quadro2090('x', "001,250") + "\r\n", 1.25},
                      CasoResposta{balToledo2090, "\r" + (" " + STX + "x 0001250" + repetir(' ', 5)), 1.25},  // STX 2nd
                      CasoResposta{balToledo2090, "\r\n" + quadro2090('x', "0001250", 15) + "\r\n", -9},
                      CasoResposta{balToledo2090, "\r\n" + quadro2090('x', "0001250", 18) + "\r\n", -9},
                      CasoResposta{balToledo2090, "\r\n" + quadro2090('x', "00X1250") + "\r\n", -9},
                      CasoResposta{balToledo2090, "\r\n" + ("A" + quadro2090('x', "0001250").mid(1)) + "\r\n", -9},
                      CasoResposta{balToledo2090, quadro2090('x', "0001250") + "\r\n", -9},   // one line only
                      CasoResposta{balToledo2090, "", -9}));

INSTANTIATE_TEST_SUITE_P(
    Toledo2180, BalancaRespostaTest,
    ::testing::Values(CasoResposta{balToledo2180, "`001.20\r", 1.2}, CasoResposta{balToledo2180, "xx`1,500 \r", 1.5},
                      CasoResposta{balToledo2180, "001.20\r", 0},   // no "`"
                      CasoResposta{balToledo2180, "`IIIII\r", 0}, CasoResposta{balToledo2180, "", 0}));

INSTANTIATE_TEST_SUITE_P(
    Urano, BalancaRespostaTest,
    ::testing::Values(CasoResposta{balUrano, "PESO: 1,250 kg\r\n", 1.25},
                      CasoResposta{balUrano, "N0 01250 g", 1.25},            // no colon: from "N0"
                      CasoResposta{balUrano, "  PESO: 1,250 kg\r\n", -1},    // blank two before PESO
                      CasoResposta{balUrano, "PESO:-1,250 kg\r\n", -2},      // "-" after the colon
                      CasoResposta{balUrano, "PESO: SOBRE kg\r\n", 0},       // no "S" rule here
                      CasoResposta{balUrano, "PESO: 1,250", 0},              // no unit: empty field
                      CasoResposta{balUrano, "", 0}));

INSTANTIATE_TEST_SUITE_P(
    Generica, BalancaRespostaTest,
    ::testing::Values(CasoResposta{balGenerica, STX + "01250" + ETX, 0},   // PosIni = PosFim = 0
                      CasoResposta{balNenhum, "", 0}));

TEST(BalancaGenerica, UsaPosIniEPosFim) {
    TPdvBAL bal;
    bal.setPosIni(2);
    bal.setPosFim(5);
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(STX + "01250" + ETX), 1.25);
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(STX + " I   " + ETX), -1);
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(""), 0);
}

TEST(BalancaToledo, NomeiaOProtocoloEGuardaODivisor) {
    TPdvBAL bal;
    bal.setModelo(balToledo);
    auto& toledo = dynamic_cast<TPdvBALToledo&>(bal.BAL());
    EXPECT_EQ(toledo.Protocolo(), QByteArray("N\xe3o Definido"));

    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso("1,250 kg"), 1.25);
    EXPECT_EQ(toledo.Protocolo(), QByteArray("N\xe3o Definido"));   // no end byte: unchanged
    bal.InterpretarRepostaPeso(STX + "1,250 kg\r");
    EXPECT_EQ(toledo.Protocolo(), "Protocolo C");

    const QByteArray eth = toledoEth("001250");
    bal.InterpretarRepostaPeso(eth);
    EXPECT_EQ(toledo.Protocolo(), "Protocolo Eth");
    EXPECT_EQ(bal.UltimaResposta(), eth.left(60));   // from the STX up to the ETX

    bal.InterpretarRepostaPeso(toledoA("001250", '('));
    EXPECT_EQ(toledo.Protocolo(), "Protocolo A");
    EXPECT_EQ(toledo.Divisor(), 100);
    // The scale weighs in tens of grams from then on, whatever frame comes.
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(STX + "01250" + ETX), 12.5);
    EXPECT_EQ(toledo.Protocolo(), "Protocolo B");
}

// --- the component ---------------------------------------------------------------

TEST(BalancaComponente, ComecaInativoComOProtocoloGenericoNaCOM1) {
    TPdvBAL bal;
    EXPECT_EQ(bal.Modelo(), balNenhum);
    EXPECT_EQ(bal.ModeloStr(), u("Generica"));
    EXPECT_EQ(bal.Porta(), u("COM1"));
    EXPECT_EQ(bal.Device().TimeOut(), 1);
    EXPECT_EQ(bal.Intervalo(), 200);
    EXPECT_FALSE(bal.MonitorarBalanca());
    EXPECT_FALSE(bal.Ativo());
    EXPECT_DOUBLE_EQ(bal.UltimoPesoLido(), 0);
    EXPECT_TRUE(bal.ArqLOG().isEmpty());
}

TEST(BalancaComponente, ModeloEscolheOProtocoloEGuardaLogEPosicoes) {
    struct Caso {
        TPdvBALModelo modelo;
        const char* modeloStr;
        std::function<bool(TPdvBALClass&)> tipo;
    };
    const Caso casos[] = {
        {balFilizola, "Filizola", [](TPdvBALClass& b) { return dynamic_cast<TPdvBALFilizola*>(&b) != nullptr; }},
        {balToledo, "Toledo", [](TPdvBALClass& b) { return dynamic_cast<TPdvBALToledo*>(&b) != nullptr; }},
        {balToledo2090, "Toledo 2090", [](TPdvBALClass& b) { return dynamic_cast<TPdvBALToledo2090*>(&b) != nullptr; }},
        {balToledo2180, "Toledo 2180", [](TPdvBALClass& b) { return dynamic_cast<TPdvBALToledo2180*>(&b) != nullptr; }},
        {balUrano, "Urano", [](TPdvBALClass& b) { return dynamic_cast<TPdvBALUrano*>(&b) != nullptr; }},
        {balGenerica, "Generica", [](TPdvBALClass& b) { return typeid(b) == typeid(TPdvBALClass); }},
        {static_cast<TPdvBALModelo>(7), "Generica", [](TPdvBALClass& b) { return typeid(b) == typeid(TPdvBALClass); }},
    };
    for (const auto& c : casos) {
        TPdvBAL bal;
        bal.setArqLOG(QStringLiteral("balanca.log"));
        bal.setPosIni(3);
        bal.setPosFim(6);
        bal.Device().Baud = 2400;
        bal.setModelo(c.modelo);
        EXPECT_EQ(bal.Modelo(), c.modelo);
        EXPECT_EQ(bal.ModeloStr(), u(c.modeloStr));
        EXPECT_TRUE(c.tipo(bal.BAL())) << c.modeloStr;
        EXPECT_EQ(bal.ArqLOG(), u("balanca.log"));
        EXPECT_EQ(bal.PosIni(), 3);
        EXPECT_EQ(bal.PosFim(), 6);
        // The new protocol puts the port back to its default settings.
        EXPECT_EQ(bal.Device().Baud, 9600);
        EXPECT_EQ(bal.Porta(), u("COM1"));
    }
}

TEST(BalancaComponente, NaoMudaOModeloAtivo) {
    TPdvBAL bal;
    bal.setPorta(QString());   // active without a port to open
    bal.setModelo(balFilizola);
    bal.Ativar();
    ASSERT_TRUE(bal.Ativo());
    try {
        bal.setModelo(balToledo);
        FAIL() << "mudou o modelo com o componente ativo";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), u("Não é possível mudar o Modelo com PdvBAL Ativo"));
    }
    EXPECT_EQ(bal.Modelo(), balFilizola);
    EXPECT_NO_THROW(bal.setModelo(balFilizola));   // unchanged: nothing to do
    bal.setAtivo(false);
    EXPECT_FALSE(bal.Ativo());
    EXPECT_NO_THROW(bal.setModelo(balToledo));
}

TEST(BalancaComponente, ProtocoloSoPeloComponente) {
    QObject outro;
    for (QObject* dono : {&outro, static_cast<QObject*>(nullptr)}) {
        try {
            TPdvBALFilizola protocolo(dono);
            FAIL() << "protocolo criado fora do componente";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), u("Essa Classe deve ser instanciada por TPdvBAL"));
        }
    }
}

TEST(BalancaComponente, ErroDaPortaDentroDaLeituraDaMenos9) {
    // A port whose reads fail: the reading answers -9 and the component
    // closes the port again.
    TPdvBAL bal;
    bal.setModelo(balToledo);
    bal.setPorta(QStringLiteral("DLL"));
    int aberturas = 0;
    bal.Device().HookAtivar = [&](const QString&) { ++aberturas; };
    bal.Device().HookLeString = [](int, int) -> QByteArray { throw Excecao(QStringLiteral("Falha de leitura")); };
    double pesoDoEvento = 0;
    bal.OnLePeso = [&](double peso, const QByteArray&) { pesoDoEvento = peso; };
    EXPECT_DOUBLE_EQ(bal.LePeso(300), -9);
    EXPECT_DOUBLE_EQ(bal.UltimoPesoLido(), -9);
    EXPECT_DOUBLE_EQ(pesoDoEvento, -9);
    EXPECT_EQ(aberturas, 1);
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device().Ativo());
}

// --- readings through a scale on a pseudo-terminal -----------------------------------

class BalancaSerialTest : public ::testing::Test {
protected:
    void configurar(const char* marca) {
        TNEGBalanca::configurarBalanca(bal, u(marca), emulador.porta(), QStringLiteral("9600"));
    }

    PastaAtual pasta;
    EmuladorBalanca emulador;
    TPdvBAL bal;
};

struct CasoLeitura {
    const char* marca;
    QList<QByteArray> respostas;   // per ENQ; empty: a silent scale
    const char* texto;             // what lerPeso answers
};

class BalancaLeituraTest : public BalancaSerialTest, public ::testing::WithParamInterface<CasoLeitura> {};

TEST_P(BalancaLeituraTest, LerPesoDaOTextoDoPeso) {
    const auto& c = GetParam();
    configurar(c.marca);
    emulador.responderAoEnq(c.respostas);
    EXPECT_EQ(TNEGBalanca::lerPeso(bal), u(c.texto));
    EXPECT_GE(emulador.enqsRecebidos(), 1);
    // The reading opened the port for itself and closed it again.
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device().Ativo());
}

const QByteArray linhas2180ok = "`001.20\r`001.30\r`001.50\r`001.50\r`001.50\r";
const QByteArray linhas2180instavel = "`001.50\r`001.50\r`001.50\r`001.50\r`001.40\r";

INSTANTIATE_TEST_SUITE_P(
    PesosReais, BalancaLeituraTest,
    ::testing::Values(CasoLeitura{"FILIZOLA", {STX + "01250" + ETX}, "1,250"},
                      CasoLeitura{"UPX", {STX + "2.5" + ETX}, "2,500"},
                      CasoLeitura{"TOLEDO", {STX + "01250" + ETX}, "1,250"},
                      CasoLeitura{"Toledo Prix", {STX + " 0.755kg\r"}, "0,755"},
                      CasoLeitura{"TOLEDO2090", {"\r\n" + quadro2090('x', "0001250") + "\r\n"}, "1,250"},
                      CasoLeitura{"TOLEDO2180", {linhas2180ok}, "1,500"},
                      CasoLeitura{"URANO", {"PESO: 1,250 kg\r\n"}, "1,250"}));

INSTANTIATE_TEST_SUITE_P(
    ValoresEspeciais, BalancaLeituraTest,
    ::testing::Values(CasoLeitura{"FILIZOLA", {STX + "NNNNN" + ETX}, "-2,000"},
                      CasoLeitura{"FILIZOLA", {STX + "SSSSS" + ETX}, "-10,000"},
                      CasoLeitura{"TOLEDO", {STX + "SSSSS" + ETX}, "-10,000"},
                      CasoLeitura{"TOLEDO2090", {"\r\n" + quadro2090('R', "0001250") + "\r\n"}, "-1,250"},
                      CasoLeitura{"TOLEDO2090", {quadro2090('x', "0001250") + "\r\n"}, "-9,000"},
                      CasoLeitura{"TOLEDO2180", {linhas2180instavel}, "-1,000"},
                      CasoLeitura{"URANO", {"PESO:-1,250 kg\r\n"}, "-2,000"},
                      // A silent scale: an empty answer reads as 0 (-9 for the 2090).
                      CasoLeitura{"FILIZOLA", {}, "0,000"},
                      CasoLeitura{"URANO", {}, "0,000"},
                      CasoLeitura{"TOLEDO", {}, "0,000"},
                      CasoLeitura{"TOLEDO2090", {}, "-9,000"}));

TEST_F(BalancaSerialTest, PesoInstavelFazPerguntarDeNovoAteOPrazo) {
    configurar("FILIZOLA");
    emulador.responderAoEnq({STX + "IIIII" + ETX});
    EXPECT_EQ(TNEGBalanca::lerPeso(bal), u("-1,000"));
    EXPECT_GE(emulador.enqsRecebidos(), 2);

    // Unstable first, then settled: the loop keeps asking and takes the weight.
    TPdvBAL urano;
    TNEGBalanca::configurarBalanca(urano, QStringLiteral("URANO"), emulador.porta(), QStringLiteral("9600"));
    emulador.responderAoEnq({"  PESO: 1,250 kg\r\n", "PESO: 1,300 kg\r\n"});
    const int antes = emulador.enqsRecebidos();
    EXPECT_EQ(TNEGBalanca::lerPeso(urano), u("1,300"));
    EXPECT_EQ(emulador.enqsRecebidos() - antes, 2);
}

// A frame that stops after its STX and goes on after a pause (a USB adapter
// holding the bytes, a busy scale): the reading waits for its end byte
// within the time-out instead of weighing the half that came (STX 012 was
// read as 0,012 kg).
TEST_F(BalancaSerialTest, QuadroPartidoPorUmaPausaEsperaOFim) {
    const struct {
        const char* marca;
        QByteArray primeiraMetade;
        QByteArray segundaMetade;
        const char* texto;
    } casos[] = {
        {"FILIZOLA", STX + "012", "50" + ETX, "1,250"},
        {"TOLEDO", STX + "01", "250" + ETX, "1,250"},
        {"Toledo Prix", STX + " 0.7", "55kg\r", "0,755"},
        {"TOLEDO2090", "\r\n" + quadro2090('x', "0001250").left(6), quadro2090('x', "0001250").mid(6) + "\r\n",
         "1,250"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, u(c.marca), emulador.porta(), QStringLiteral("9600"));
        emulador.responderAoEnq({});
        const int antes = emulador.enqsRecebidos();
        std::thread escala([&] {
            if (!emulador.esperarEnqs(antes + 1)) return;
            QThread::msleep(300);   // past the pause after the request
            emulador.enviar(c.primeiraMetade);
            QThread::msleep(300);
            emulador.enviar(c.segundaMetade);
        });
        const QString peso = TNEGBalanca::lerPeso(balanca);
        escala.join();
        EXPECT_EQ(peso, u(c.texto));
    }
}

TEST_F(BalancaSerialTest, PortaInexistenteDaZeroSemMensagem) {
    ui::RoteiroAtivo roteiro;
    TNEGBalanca::configurarBalanca(bal, QStringLiteral("FILIZOLA"), QStringLiteral("/dev/balanca-que-nao-existe"),
                                   QStringLiteral("9600"));
    EXPECT_EQ(TNEGBalanca::lerPeso(bal), u("0,000"));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_FALSE(bal.Ativo());
}

TEST_F(BalancaSerialTest, LeituraComAPortaAbertaDeixaAAberta) {
    configurar("TOLEDO");
    emulador.responderAoEnq({STX + "01250" + ETX});
    QByteArray respostaDoEvento;
    double pesoDoEvento = 0;
    bal.OnLePeso = [&](double peso, const QByteArray& resposta) {
        pesoDoEvento = peso;
        respostaDoEvento = resposta;
    };
    ASSERT_TRUE(TNEGBalanca::abrirPorta(bal));
    EXPECT_EQ(TNEGBalanca::lerPeso(bal), u("1,250"));
    EXPECT_TRUE(bal.Ativo());
    EXPECT_TRUE(bal.Device().Ativo());
    EXPECT_DOUBLE_EQ(pesoDoEvento, 1.25);
    EXPECT_EQ(respostaDoEvento, STX + "01250" + ETX);
    EXPECT_EQ(TNEGBalanca::lerPeso(bal), u("1,250"));
    TNEGBalanca::fechaPorta(bal);
    EXPECT_FALSE(bal.Device().Ativo());
}

TEST_F(BalancaSerialTest, RastroEmLogBalanca) {
    configurar("FILIZOLA");
    emulador.responderAoEnq({STX + "01250" + ETX});
    ASSERT_EQ(TNEGBalanca::lerPeso(bal), u("1,250"));
    const QByteArray log = pasta.lerLog();
    const QByteArray tracos = repetir('-', 80);
    EXPECT_TRUE(log.startsWith(QByteArray("\r\n" + tracos + "\r\nATIVAR - "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QByteArray(" - Modelo: Filizola - Porta: " + emulador.porta().toLatin1() + "         Device: ")));
    EXPECT_TRUE(log.contains(QByteArray("\r\n" + tracos + "\r\n\r\n - ")));
    EXPECT_TRUE(log.contains(" TX -> [ENQ]\r\n"));
    EXPECT_TRUE(log.contains(" RX <- [STX]01250[ETX]\r\n"));
    EXPECT_TRUE(log.contains("\r\n              UltimoPesoLido: 1,25 - Resposta: [STX]01250[ETX]\r\n"));
    EXPECT_TRUE(log.endsWith("\r\n"));

    // Each reading appends; Toledo names its frame at the end of the line.
    TPdvBAL toledo;
    TNEGBalanca::configurarBalanca(toledo, QStringLiteral("TOLEDO"), emulador.porta(), QStringLiteral("9600"));
    emulador.responderAoEnq({STX + "SSSSS" + ETX});
    TNEGBalanca::lerPeso(toledo);
    const QByteArray depois = pasta.lerLog();
    EXPECT_TRUE(depois.startsWith(log));
    EXPECT_TRUE(depois.contains("UltimoPesoLido: -10 - Resposta: [STX]SSSSS[ETX] - Protocolo: Protocolo B\r\n"));
}

TEST_F(BalancaSerialTest, MonitoramentoLeOQueABalancaMandaSozinha) {
    configurar("FILIZOLA");
    QList<double> pesos;
    bal.OnLePeso = [&](double peso, const QByteArray&) { pesos.append(peso); };
    bal.setMonitorarBalanca(true);
    bal.Ativar();
    emulador.enviar(STX + "00800" + ETX);
    ASSERT_TRUE(esperarAte([&] { return !pesos.isEmpty(); }));
    EXPECT_DOUBLE_EQ(pesos.first(), 0.8);

    // A timed reading switches monitoring off and puts it back.
    emulador.responderAoEnq({STX + "01250" + ETX});
    EXPECT_DOUBLE_EQ(bal.LePeso(2000), 1.25);
    EXPECT_TRUE(bal.MonitorarBalanca());
    EXPECT_TRUE(bal.Ativo());
    pesos.clear();
    emulador.enviar(STX + "00900" + ETX);
    ASSERT_TRUE(esperarAte([&] { return !pesos.isEmpty(); }));
    EXPECT_DOUBLE_EQ(pesos.first(), 0.9);
}

TEST_F(BalancaSerialTest, EsperaPelaRespostaProcessaOsEventos) {
    // Only the wait on the port: no pause before it.
    configurar("TOLEDO");
    bal.Ativar();
    int ticks = 0;
    QTimer relogio;
    relogio.setInterval(20);
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++ticks; });
    relogio.start();
    bal.BAL().LeSerial(1000);
    relogio.stop();
    EXPECT_DOUBLE_EQ(bal.UltimoPesoLido(), 0);   // nothing came
    EXPECT_GT(ticks, 0);
}

TEST_F(BalancaSerialTest, LeituraMantemAJanelaViva) {
    // A silent scale: the reading waits its whole time-out, and meanwhile the
    // application's timers keep running. A tick that asks for another reading
    // gets "no reading" instead of a second one on the same port.
    configurar("FILIZOLA");
    TConfiguracoesPrincipal principal;
    principal.marcaBalanca = QStringLiteral("FILIZOLA");
    instalarBalancaPdv(bal, principal);
    int ticks = 0;
    std::optional<QString> leituraAninhada = QStringLiteral("não chamada");
    QString erroAninhado;
    QTimer relogio;
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (ticks++ > 0) return;
        leituraAninhada = balanca().lerPeso();
        try {
            bal.LePeso(100);
        } catch (const Excecao& e) {
            erroAninhado = e.mensagem();
        }
    });
    relogio.start();
    const std::optional<QString> peso = balanca().lerPeso();
    relogio.stop();
    instalarBalanca(nullptr);
    EXPECT_EQ(peso, std::optional<QString>(u("0,000")));
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(leituraAninhada, std::nullopt);
    EXPECT_EQ(erroAninhado, u("A balança já está sendo lida."));
    EXPECT_FALSE(bal.Ativo());
}

// --- TNEGBalanca -------------------------------------------------------------------

TEST(BalancaNEG, MarcaEscolheOModelo) {
    const std::pair<const char*, TPdvBALModelo> casos[] = {
        {"FILIZOLA", balFilizola},   {"UPX", balFilizola},         {"filizola", balNenhum},
        {"Filizola", balNenhum},     {"toledo2090", balToledo2090}, {"TOLEDO2180", balToledo2180},
        {"TOLEDO", balToledo},       {"toledo prix", balToledo},   {"TOLEDOPRIXIII", balToledo},
        {"TOLEDO2400", balToledo},   {"urano", balUrano},          {"URANO POP", balNenhum},
        {"ELGIN", balNenhum},
    };
    for (const auto& [marca, modelo] : casos) {
        TPdvBAL bal;
        TNEGBalanca::configurarBalanca(bal, u(marca), QStringLiteral("COM2"), QStringLiteral("9600"));
        EXPECT_EQ(bal.Modelo(), modelo) << marca;
    }
}

TEST(BalancaNEG, ConfiguraAPortaEORastro) {
    TPdvBAL bal;
    TPdvDevice& device = bal.Device();
    device.Data = 7;
    device.Parity = TPdvSerialParity::Par;
    device.Stop = TPdvSerialStopBits::Dois;
    device.HandShake = TPdvSerialHandShake::RtsCts;
    // An unknown brand keeps the model (and so the protocol object): the port
    // settings come from configurarBalanca itself.
    TNEGBalanca::configurarBalanca(bal, QStringLiteral("ELGIN"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("4800"));
    EXPECT_EQ(device.Baud, 4800);
    EXPECT_EQ(device.Data, 8);
    EXPECT_EQ(device.Parity, TPdvSerialParity::Nenhuma);
    EXPECT_EQ(device.Stop, TPdvSerialStopBits::Um);
    EXPECT_EQ(device.HandShake, TPdvSerialHandShake::Nenhum);
    EXPECT_EQ(bal.Porta(), u("/dev/ttyUSB0"));
    EXPECT_EQ(bal.ArqLOG(), u("LogBalanca.Text"));
    EXPECT_FALSE(bal.Ativo());
}

TEST(BalancaNEG, VelocidadeQueNaoEInteiroFalhaDepoisDoModelo) {
    for (const char* velocidade : {"", "96OO", "9600 "}) {
        TPdvBAL bal;
        try {
            TNEGBalanca::configurarBalanca(bal, QStringLiteral("URANO"), QStringLiteral("COM3"), u(velocidade));
            FAIL() << "aceitou a velocidade '" << velocidade << "'";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), u("'%1' não é um valor inteiro válido").arg(u(velocidade)));
        }
        EXPECT_EQ(bal.Modelo(), balUrano);
        EXPECT_EQ(bal.Porta(), u("COM1"));
        EXPECT_TRUE(bal.ArqLOG().isEmpty());
    }
}

TEST_F(BalancaSerialTest, AbrirPortaAvisaAFalhaEDizSeAbriu) {
    ui::RoteiroAtivo roteiro;
    TNEGBalanca::configurarBalanca(bal, QStringLiteral("TOLEDO"), QStringLiteral("/dev/balanca-que-nao-existe"),
                                   QStringLiteral("9600"));
    EXPECT_FALSE(TNEGBalanca::abrirPorta(bal));
    EXPECT_FALSE(bal.Ativo());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    const ui::Mensagem& m = roteiro.mostradas().front();
    EXPECT_EQ(m.texto, u("Erro ao abrir a porta da balança."));
    EXPECT_EQ(m.titulo, u("Atenção"));
    EXPECT_EQ(m.botoes, ui::Botoes::Ok);

    configurar("TOLEDO");
    EXPECT_TRUE(TNEGBalanca::abrirPorta(bal));
    EXPECT_TRUE(bal.Device().Ativo());
    EXPECT_TRUE(TNEGBalanca::abrirPorta(bal));
    EXPECT_TRUE(TNEGBalanca::fechaPorta(bal));
    EXPECT_FALSE(bal.Device().Ativo());
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

// --- what the login and the quantity dialog call -------------------------------------

TEST(BalancaInterface, SemImplementacaoNaoHaBalanca) {
    instalarBalanca(nullptr);
    InterfaceBalanca& b = balanca();
    EXPECT_FALSE(b.configurada());
    EXPECT_NO_THROW(b.configurarETestar());
    EXPECT_FALSE(b.abrirPorta());
    EXPECT_NO_THROW(b.fecharPorta());
    EXPECT_EQ(b.lerPeso(), std::optional<QString>(u("0,000")));
}

class BalancaInterfaceTest : public BalancaSerialTest {
protected:
    void SetUp() override { instalarBalancaPdv(bal, principal); }
    void TearDown() override { instalarBalanca(nullptr); }

    TConfiguracoesPrincipal principal;
};

TEST_F(BalancaInterfaceTest, SemMarcaNenhumaPortaETocada) {
    // The component points at a scale that would answer, but no brand is set.
    configurar("FILIZOLA");
    emulador.responderAoEnq({STX + "01250" + ETX});
    ui::RoteiroAtivo roteiro;
    balanca().configurarETestar();
    EXPECT_FALSE(balanca().configurada());
    EXPECT_FALSE(balanca().abrirPorta());
    EXPECT_EQ(balanca().lerPeso(), std::optional<QString>(u("0,000")));
    balanca().fecharPorta();
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device().Ativo());
    EXPECT_EQ(emulador.enqsRecebidos(), 0);
    EXPECT_TRUE(pasta.lerLog().isEmpty());   // not even activated
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(BalancaInterfaceTest, TesteDoLoginConfiguraAbreEFecha) {
    ui::RoteiroAtivo roteiro;
    principal.marcaBalanca = QStringLiteral("URANO");
    principal.portaBalanca = emulador.porta();
    principal.velocidadePortaBalanca = QStringLiteral("2400");
    balanca().configurarETestar();
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(bal.Modelo(), balUrano);
    EXPECT_EQ(bal.Porta(), emulador.porta());
    EXPECT_EQ(bal.Device().Baud, 2400);
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device().Ativo());
    EXPECT_TRUE(pasta.lerLog().contains("ATIVAR - "));   // the port was opened
    EXPECT_EQ(emulador.enqsRecebidos(), 0);              // but not asked for a weight

    // A port that does not open: the message, and the login goes on.
    principal.portaBalanca = QStringLiteral("/dev/balanca-que-nao-existe");
    EXPECT_NO_THROW(balanca().configurarETestar());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().front().texto, u("Erro ao abrir a porta da balança."));

    // No speed: told with its key, nothing raised, the port not touched.
    principal.velocidadePortaBalanca.clear();
    EXPECT_NO_THROW(balanca().configurarETestar());
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              u("A velocidade da balança «» (VELOCIDADE_PORTA_BALANCA no quorvel.ini) não é um número: "
                "a balança não foi testada."));
}

TEST_F(BalancaInterfaceTest, DialogoDeQuantidadeAbreLeEFecha) {
    principal.marcaBalanca = QStringLiteral("FILIZOLA");
    principal.portaBalanca = emulador.porta();
    principal.velocidadePortaBalanca = QStringLiteral("9600");
    balanca().configurarETestar();
    emulador.responderAoEnq({STX + "01250" + ETX, STX + "IIIII" + ETX, STX + "00500" + ETX});
    ASSERT_TRUE(balanca().configurada());
    ASSERT_TRUE(balanca().abrirPorta());
    EXPECT_TRUE(bal.Device().Ativo());
    EXPECT_EQ(balanca().lerPeso(), std::optional<QString>(u("1,250")));
    EXPECT_EQ(balanca().lerPeso(), std::optional<QString>(u("0,500")));   // unstable, then settled
    EXPECT_TRUE(bal.Device().Ativo());
    balanca().fecharPorta();
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device().Ativo());
}

// A whole frame and, after it, the start of a repeat that never ends (a
// scale that repeats its answer and is cut off, line noise after the frame):
// at the time-out the reading holds one complete frame and a half one. The
// weight is the complete frame's, whichever frame the family takes of
// several (Toledo the last: STX 012 weighed 0,012 kg).
TEST_F(BalancaSerialTest, RepeticaoPartidaNoFimDoPrazoNaoValeComoPeso) {
    const struct {
        const char* marca;
        QByteArray resposta;
        const char* texto;
    } casos[] = {
        {"FILIZOLA", STX + "01250" + ETX + STX + "012", "1,250"},
        {"TOLEDO", STX + "01250" + ETX + STX + "012", "1,250"},
        {"Toledo Prix", STX + " 0.755kg\r" + STX + " 0.7", "0,755"},
        {"TOLEDO", STX + "01250" + ETX + STX, "1,250"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, u(c.marca), emulador.porta(), QStringLiteral("9600"));
        emulador.responderAoEnq({c.resposta});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca), u(c.texto));
    }
}

} // namespace arquivo_BalancaTest
