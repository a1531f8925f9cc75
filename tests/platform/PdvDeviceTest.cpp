/*
 * Exercises TPdvDevice over its kinds of port: the port name decides the kind and the device,
 * activation opens it, and the same send and read calls then serve whichever kind it is. Hardware
 * is replaced by the memory port, hook lambdas, a pseudo-terminal pair, a local TCP server,
 * temporary files and a pipe, and shell scripts named lp and lpstat. A port has to be named before
 * it is activated, and activated before it sends or reads. The port map and the environment belong
 * to the whole process, so the fixtures that change them reset them.
 */
#include "platform/ports/PdvDevice.h"

#include "platform/Excecao.h"
#include "tests/fixtures/EsperaDoPrograma.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdvDeviceTest {

namespace {

// The message of the Excecao `acao` raises; empty when it raises none.
QString falha(const std::function<void()>& acao) {
    // Only Excecao is caught, so an exception of another type escapes and gtest reports it as a
    // failure. Callers compare the result with an empty string to assert that nothing was raised.
    try {
        acao();
    } catch (const Excecao& e) {
        return e.mensagem();
    }
    return {};
}

// Waits (generously) until `condicao` holds.
bool esperarAte(const std::function<bool()>& condicao, int ms = 30000) {
    QElapsedTimer relogio;
    relogio.start();
    // The condition is tested before the clock, so one that already holds returns without
    // sleeping. Otherwise it is tried about every 5 ms until the limit has passed.
    while (!condicao()) {
        if (relogio.elapsed() > ms) return false;
        QThread::msleep(5);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Port names

struct CasoDeNome {
    const char* porta;
    TPdvDeviceType tipo;
    // Empty when the name gives no usable device. That can happen even when the kind is
    // recognised, as with COM0 or a bare TCP: prefix.
    const char* dispositivo;
};

TEST(PdvDeviceNomes, TipoEDispositivoDeCadaNome) {
    // COM and LPT count from 1 while the Linux devices count from 0, so com10 becomes /dev/ttyS9
    // and LPT2 becomes /dev/lp1; COM0 would fall below zero and gets no device. A TCP name without
    // a port number takes 9100, but one with a port that is not a number gets nothing. COMPRAS.TXT
    // shows that starting with COM is not enough to be serial.
    const CasoDeNome casos[] = {
        {"COM1", dtSerial, "/dev/ttyS0"},
        {"com10", dtSerial, "/dev/ttyS9"},
        {"COM0", dtSerial, ""},
        {"COMX", dtSerial, ""},
        {"/dev/ttyUSB0", dtSerial, "/dev/ttyUSB0"},
        {"/dev/pts/3", dtSerial, "/dev/pts/3"},
        {"/dev/rfcomm0", dtBlueTooth, "/dev/rfcomm0"},
        {"/dev/usb/lp1", dtUSB, "/dev/usb/lp1"},
        {"/dev/lp0", dtParallel, "/dev/lp0"},
        {"LPT1", dtParallel, "/dev/lp0"},
        {"LPT2", dtParallel, "/dev/lp1"},
        {"USB", dtUSB, "/dev/usb/lp0"},
        {"USB:/dev/usb/lp2", dtUSB, "/dev/usb/lp2"},
        {"USB:LP1", dtUSB, "/dev/usb/LP1"},
        {"RAW:Termica", dtRawPrinter, "Termica"},
        {"raw:EPSON TM-T20", dtRawPrinter, "EPSON TM-T20"},
        {"TCP:impressora.local:9101", dtTCP, "impressora.local:9101"},
        {"TCP:127.0.0.1", dtTCP, "127.0.0.1:9100"},
        {"TCP:127.0.0.1:porta", dtTCP, ""},
        {"TCP:", dtTCP, ""},
        {"BTH:rfcomm0", dtBlueTooth, "/dev/rfcomm0"},
        {"BTH:/dev/rfcomm1", dtBlueTooth, "/dev/rfcomm1"},
        {"FILE:/tmp/saida.prn", dtFile, "/tmp/saida.prn"},
        {"c:\\temp\\ecf.txt", dtFile, "c:\\temp\\ecf.txt"},
        {"COMPRAS.TXT", dtFile, "COMPRAS.TXT"},
        {"DLL", dtHook, "DLL"},
        {"DLL:ELGIN", dtHook, "DLL:ELGIN"},
        {"MEM:", dtMemoria, "MEM:"},
        {"", dtNenhum, ""},
        {"\\\\localhost\\Epson", dtNenhum, ""},
    };
    for (const auto& c : casos) {
        const QString porta = QString::fromUtf8(c.porta);
        EXPECT_EQ(tipoDaPorta(porta), c.tipo) << c.porta;
        EXPECT_EQ(dispositivoDaPorta(porta), QString::fromUtf8(c.dispositivo)) << c.porta;
        TPdvDevice device;
        device.setPorta(porta);
        // Naming the port settles the kind before any activation, so devices absent from this
        // machine can be named here.
        EXPECT_EQ(device.DeviceType(), c.tipo) << c.porta;
    }
}

TEST(PdvDeviceNomes, NomesDosTipos) {
    const std::pair<TPdvDeviceType, const char*> nomes[] = {
        {dtNenhum, "dtNenhum"}, {dtFile, "dtFile"},       {dtSerial, "dtSerial"},
        {dtParallel, "dtParallel"}, {dtTCP, "dtTCP"},     {dtRawPrinter, "dtRawPrinter"},
        {dtHook, "dtHook"},     {dtUSB, "dtUSB"},         {dtBlueTooth, "dtBlueTooth"},
        {dtMemoria, "dtMemoria"},
    };
    for (const auto& [tipo, nome] : nomes) EXPECT_EQ(nomeDoTipoDePorta(tipo), QString::fromUtf8(nome));
}

class PdvDeviceMapa : public ::testing::Test {
protected:
    void SetUp() override {
        ambienteAntes_ = qgetenv("KELV100_PORTAS");
        qunsetenv("KELV100_PORTAS");
        // The map is static and outlives each device, so an entry left by one test would change
        // the names seen by the next.
        TPdvDevice::definirMapaDePortas({});
    }
    void TearDown() override {
        TPdvDevice::definirMapaDePortas({});
        // qgetenv gives a null array for a variable that is not set; such a variable is removed
        // again rather than left behind with an empty value.
        if (ambienteAntes_.isNull()) qunsetenv("KELV100_PORTAS");
        else qputenv("KELV100_PORTAS", ambienteAntes_);
    }
    QByteArray ambienteAntes_;
};

TEST_F(PdvDeviceMapa, AmbienteLevaNomesCOMAOutrosDispositivos) {
    // Entries are split at semicolons, spaces around names and devices are dropped, and case is
    // ignored, so " com1 " answers for COM1. The entry without an equals sign and the one without
    // a name do not disturb the others. COM3 is not listed and keeps its numbered default,
    // /dev/ttyS2.
    qputenv("KELV100_PORTAS", " com1 = /dev/ttyUSB0 ;COM2=/dev/ttyACM0;lixo;=/dev/x");
    EXPECT_EQ(dispositivoDaPorta("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(dispositivoDaPorta("COM2"), "/dev/ttyACM0");
    EXPECT_EQ(dispositivoDaPorta("COM3"), "/dev/ttyS2");
}

TEST_F(PdvDeviceMapa, MapaDefinidoValeSobreOAmbienteEMapaVazioVoltaAoAmbiente) {
    qputenv("KELV100_PORTAS", "COM1=/dev/ttyUSB0");
    // A map set in code replaces the variable as a whole, not entry by entry: COM1 is missing from
    // the map, so it goes to the default /dev/ttyS0 even though the variable names /dev/ttyUSB0.
    // Only emptying the map brings the variable back.
    TPdvDevice::definirMapaDePortas({{"com4", "/dev/ttyACM1"}});
    EXPECT_EQ(dispositivoDaPorta("COM4"), "/dev/ttyACM1");
    EXPECT_EQ(dispositivoDaPorta("COM1"), "/dev/ttyS0");
    TPdvDevice::definirMapaDePortas({});
    EXPECT_EQ(dispositivoDaPorta("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(dispositivoDaPorta("COM4"), "/dev/ttyS3");
}

// ---------------------------------------------------------------------------
// Settings

TEST(PdvDeviceConfiguracao, DescricaoDosParametrosSeriais) {
    TPdvDevice device;
    // The text gives speed, data bits, parity letter, stop bits and flow control, in that order.
    // Error messages about the line settings carry this same text.
    EXPECT_EQ(device.DeviceToString(), "9600,8,N,1,NONE");
    device.Baud = 115200;
    device.Data = 7;
    const std::tuple<TPdvSerialParity, TPdvSerialStopBits, TPdvSerialHandShake, const char*> casos[] = {
        {TPdvSerialParity::Impar, TPdvSerialStopBits::Dois, TPdvSerialHandShake::XonXoff, "115200,7,O,2,XON/XOFF"},
        {TPdvSerialParity::Par, TPdvSerialStopBits::UmEMeio, TPdvSerialHandShake::RtsCts, "115200,7,E,1.5,RTS/CTS"},
        {TPdvSerialParity::Marca, TPdvSerialStopBits::Um, TPdvSerialHandShake::DtrDsr, "115200,7,M,1,DTR/DSR"},
        {TPdvSerialParity::Espaco, TPdvSerialStopBits::Um, TPdvSerialHandShake::Nenhum, "115200,7,S,1,NONE"},
    };
    for (const auto& [paridade, parada, fluxo, texto] : casos) {
        device.Parity = paridade;
        device.Stop = parada;
        device.HandShake = fluxo;
        EXPECT_EQ(device.DeviceToString(), QString::fromUtf8(texto));
    }
    device.SendBytesInterval = 5;
    device.RestaurarPadroes();
    EXPECT_EQ(device.DeviceToString(), "9600,8,N,1,NONE");
    // The interval does not appear in the description, so its return to zero is checked apart.
    EXPECT_EQ(device.SendBytesInterval, 0);
}

TEST(PdvDeviceConfiguracao, TimeOutEmSegundosEMilissegundos) {
    TPdvDevice device;
    EXPECT_EQ(device.TimeOut(), 3);
    device.setTimeOut(1);
    EXPECT_EQ(device.TimeOutMilissegundos, 1000);
    // TimeOut reads the millisecond field in whole seconds. 1500 ms comes back as 2, so the
    // fraction is not simply cut off, and reading the value in seconds and setting it again would
    // lengthen the wait.
    device.TimeOutMilissegundos = 1500;
    EXPECT_EQ(device.TimeOut(), 2);
}

TEST(PdvDeviceConfiguracao, SerialEBluetoothSaoPortasSeriais) {
    TPdvDevice device;
    // A BTH name leads to an rfcomm device, which is a terminal like a COM port and takes the same
    // line settings.
    for (const char* porta : {"COM1", "BTH:rfcomm0"}) {
        device.setPorta(porta);
        EXPECT_TRUE(device.IsSerialPort()) << porta;
    }
    for (const char* porta : {"LPT1", "USB", "TCP:127.0.0.1", "RAW:x", "FILE:/tmp/x", "DLL", "MEM:"}) {
        device.setPorta(porta);
        EXPECT_FALSE(device.IsSerialPort()) << porta;
    }
}

TEST(PdvDeviceConfiguracao, QuemPodeLer) {
    TPdvDevice device;
    // The answer follows from the kind of port alone, since none of these ports is activated.
    // Parallel ports, print queues, files and an undefined port only take output.
    for (const char* porta : {"COM1", "BTH:rfcomm0", "TCP:127.0.0.1", "USB", "DLL", "MEM:"}) {
        device.setPorta(porta);
        EXPECT_TRUE(device.PodeLer()) << porta;
    }
    for (const char* porta : {"LPT1", "RAW:x", "FILE:/tmp/x", "SAIDA.TXT", ""}) {
        device.setPorta(porta);
        EXPECT_FALSE(device.PodeLer()) << porta;
    }
}

// ---------------------------------------------------------------------------
// Activation rules and errors

TEST(PdvDeviceAtivacao, PortaNaoMudaComODispositivoAtivo) {
    TPdvDevice device;
    device.setPorta("MEM:");
    device.Ativar();
    EXPECT_EQ(falha([&] { device.setPorta("COM1"); }), "Não é possível mudar a Porta com o Dispositivo Ativo");
    EXPECT_EQ(device.Porta(), "MEM:");
    // Setting the name the port already has is accepted while it is active, so reapplying
    // unchanged settings does not raise.
    EXPECT_EQ(falha([&] { device.setPorta("MEM:"); }), "");
    device.Desativar();
    device.setPorta("COM1");
    EXPECT_EQ(device.DeviceType(), dtSerial);
}

TEST(PdvDeviceAtivacao, NomesQueNaoAbremDizemPorque) {
    struct Caso {
        const char* porta;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"", "Porta não definida"},
        {"\\\\localhost\\Epson", "Porta não reconhecida: \\\\localhost\\Epson"},
        {"COMX", "Porta inválida: COMX"},
        {"TCP:", "Porta inválida: TCP:"},
    };
    for (const auto& c : casos) {
        TPdvDevice device;
        // A bad name is accepted here and refused only by Ativar. The messages tell a name of no
        // known kind ("não reconhecida") from one whose kind is known but whose device part is
        // unusable ("inválida").
        device.setPorta(c.porta);
        EXPECT_EQ(falha([&] { device.Ativar(); }), QString::fromUtf8(c.mensagem)) << c.porta;
        EXPECT_FALSE(device.Ativo());
    }
}

TEST(PdvDeviceAtivacao, DispositivoInexistenteNomeiaAPorta) {
    for (const char* porta : {"/dev/ttyNaoExiste9", "USB:/dev/usb/lp99", "BTH:rfcommNaoExiste"}) {
        TPdvDevice device;
        device.setPorta(porta);
        const QString msg = falha([&] { device.Ativar(); });
        // The message carries the name as it was set, prefix included, and not the device path
        // derived from it. Only the start is compared, because the reason in parentheses can vary.
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro ao abrir a porta %1 (").arg(porta))) << msg.toStdString();
        EXPECT_FALSE(device.Ativo());
    }
}

TEST(PdvDeviceAtivacao, EnviarOuLerComAPortaInativaFalha) {
    TPdvDevice device;
    device.setPorta("MEM:");
    EXPECT_EQ(falha([&] { device.EnviaString("x"); }), "A porta MEM: não está ativa");
    EXPECT_EQ(falha([&] { device.LeString(10, 1); }), "A porta MEM: não está ativa");
}

// ---------------------------------------------------------------------------
// Memory port: the read rules without waiting

TEST(PdvDeviceMemoria, GuardaOQueFoiEnviadoERespondeACadaEnvio) {
    TPdvDevice device;
    device.setPorta("MEM:");
    // Answers the single byte \x05 with seven bytes: \x02, five digits and \x03. The literal is
    // split after \x02 because a hex escape takes in all the hex digits that follow and would
    // swallow 01250.
    device.MemoriaAoEnviar = [](const QByteArray& enviado) {
        return enviado == "\x05" ? QByteArray("\x02" "01250\x03") : QByteArray();
    };
    device.Ativar();
    // A late answer to an earlier question. If Limpar did not drop it, the next read would begin
    // with this text instead of the new reply.
    device.MemoriaResponder("resto antigo");
    device.Limpar();   // what a scale does before asking
    EXPECT_EQ(device.BytesParaLer(), 0);
    device.EnviaString("\x05");
    EXPECT_EQ(device.MemoriaEnviada(), "\x05");
    EXPECT_EQ(device.BytesParaLer(), 7);
    EXPECT_EQ(device.LeString(100, 0, "\x03"), "\x02" "01250\x03");
    EXPECT_EQ(device.LeString(100), "");
}

TEST(PdvDeviceMemoria, ContagemTerminadorESilencio) {
    TPdvDevice device;
    device.setPorta("MEM:");
    device.Ativar();
    // LeString takes a time-out in milliseconds, a byte count where 0 means none, and a
    // terminator. These nine bytes last for three reads: the count takes ABCD, the terminator
    // takes EF and the \r, and GH is left over.
    device.MemoriaResponder("ABCDEF\rGH");
    EXPECT_EQ(device.LeString(100, 4), "ABCD");               // the rest stays
    EXPECT_EQ(device.LeString(100, 0, "\r"), "EF\r");         // terminator included
    EXPECT_EQ(device.LeString(100, 0, "\r"), "GH");           // no terminator: what there is
    device.MemoriaResponder("12");
    EXPECT_EQ(device.LeString(100, 5), "12");                 // short
    device.MemoriaResponder("tudo\r\njunto");
    EXPECT_EQ(device.LeString(100), "tudo\r\njunto");         // no count, no terminator
    device.MemoriaResponder("xy" "\x10\x04");
    EXPECT_EQ(device.LeString(100, 0, "\x10\x04"), "xy\x10\x04");   // terminator of two bytes
}

TEST(PdvDeviceMemoria, IntervaloEntreBytesEnviaUmDeCadaVez) {
    TPdvDevice device;
    device.setPorta("MEM:");
    QList<QByteArray> envios;
    // Called once for each write, so the list shows how EnviaString cut the data: three calls with
    // an interval set and a single one for "de" without it. MemoriaEnviada joins the pieces and
    // cannot show the difference.
    device.MemoriaAoEnviar = [&envios](const QByteArray& b) {
        envios << b;
        return QByteArray();
    };
    device.SendBytesInterval = 1;
    device.Ativar();
    device.EnviaString("abc");
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(envios, (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_EQ(device.MemoriaEnviada(), "abc");
    device.SendBytesInterval = 0;
    device.EnviaString("de");
    EXPECT_EQ(envios.last(), "de");
}

// ---------------------------------------------------------------------------
// Hook port

TEST(PdvDeviceHook, AsQuatroChamadasRecebemOQueAPortaFaz) {
    TPdvDevice device;
    device.setPorta("DLL:ELGIN");
    QStringList chamadas;
    QByteArray enviado;
    device.HookAtivar = [&](const QString& p) { chamadas << "ativar " + p; };
    device.HookDesativar = [&](const QString& p) { chamadas << "desativar " + p; };
    device.HookEnviaString = [&](const QByteArray& b) { enviado += b; };
    // The hook receives the count first and the time-out second, the reverse of LeString.
    // LeString(800, 1) arrives as "ler 1 800". LeString(0, 3, "\r") arrives as "ler 3 1200",
    // because a time-out of zero is replaced by TimeOutMilissegundos. The terminator is not passed
    // on.
    device.HookLeString = [&](int quantidade, int timeout) {
        chamadas << QStringLiteral("ler %1 %2").arg(quantidade).arg(timeout);
        return QByteArray("\x12");
    };
    device.Ativar();
    device.EnviaString("\x1b@");
    EXPECT_EQ(device.LeString(800, 1), "\x12");
    device.TimeOutMilissegundos = 1200;
    EXPECT_EQ(device.LeString(0, 3, "\r"), "\x12");
    device.Desativar();
    EXPECT_EQ(enviado, "\x1b@");
    EXPECT_EQ(chamadas, (QStringList{"ativar DLL:ELGIN", "ler 1 800", "ler 3 1200", "desativar DLL:ELGIN"}));
}

TEST(PdvDeviceHook, SemChamadasNadaAconteceEFalhaAoAtivarDeixaInativa) {
    TPdvDevice device;
    device.setPorta("DLL");
    device.Ativar();
    // Without hooks the port still activates; a send is dropped silently and a read gives nothing,
    // so a forgotten hook raises no error.
    device.EnviaString("x");
    EXPECT_EQ(device.LeString(10, 1), "");
    device.Desativar();

    // What the hook raises must reach the caller of Ativar with its message unchanged, and the
    // port must not be left marked active.
    device.HookAtivar = [](const QString&) { throw Excecao("Erro ao Abrir porta USB da impressora ELGIN"); };
    EXPECT_EQ(falha([&] { device.Ativar(); }), "Erro ao Abrir porta USB da impressora ELGIN");
    EXPECT_FALSE(device.Ativo());
}

// ---------------------------------------------------------------------------
// Serial port on a pseudo-terminal pair

class PdvDeviceSerial : public ::testing::Test {
protected:
    void SetUp() override {
        // The test keeps the master end and plays the equipment, while the device opens the slave
        // end by name. O_NOCTTY stops the terminal from becoming the controlling terminal of the
        // test process. grantpt and unlockpt have to run before the slave can be opened.
        mestre_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(mestre_, 0);
        ASSERT_EQ(::grantpt(mestre_), 0);
        ASSERT_EQ(::unlockpt(mestre_), 0);
        escravo_ = QString::fromLocal8Bit(::ptsname(mestre_));
        TPdvDevice::definirMapaDePortas({});
    }
    void TearDown() override {
        device_.Desativar();
        fecharMestre();
        TPdvDevice::definirMapaDePortas({});
    }
    void fecharMestre() {
        if (mestre_ >= 0) ::close(mestre_);
        // Lets TearDown call this again after a test has closed the master itself. Closing the old
        // number twice could close an unrelated descriptor that had since been given it.
        mestre_ = -1;
    }
    // Raw mode on the pair, for ports that do not set the line up themselves.
    void linhaCrua() {
        // In its default mode the terminal would echo what the test writes, hold input back until
        // a newline and act on control bytes such as \x04. On Linux both ends share one set of
        // attributes, so changing them through the master also affects the slave.
        termios t{};
        ASSERT_EQ(::tcgetattr(mestre_, &t), 0);
        ::cfmakeraw(&t);
        ASSERT_EQ(::tcsetattr(mestre_, TCSANOW, &t), 0);
    }
    // ASSERT needs a function that returns void, and when it fails it leaves only this helper. The
    // test is marked as failed but carries on.
    void escrever(const QByteArray& b) { ASSERT_EQ(::write(mestre_, b.constData(), size_t(b.size())), b.size()); }
    // What the other end receives, up to `n` bytes (generous time-out).
    QByteArray receber(qsizetype n) {
        QByteArray r;
        QElapsedTimer relogio;
        relogio.start();
        while (r.size() < n && relogio.elapsed() < 5000) {
            // Waits in slices of 100 ms so that the overall limit of five seconds is looked at
            // again between them. When time runs out the bytes received so far are returned, and
            // the caller's comparison fails.
            pollfd pfd{mestre_, POLLIN, 0};
            if (::poll(&pfd, 1, 100) > 0) {
                char b[256];
                // Asks for no more than is still missing, so bytes beyond `n` stay in the terminal
                // for the next call.
                const ssize_t lidos = ::read(mestre_, b, size_t(std::min<qsizetype>(n - r.size(), 256)));
                if (lidos > 0) r.append(b, lidos);
            }
        }
        return r;
    }
    int mestre_ = -1;
    QString escravo_;
    TPdvDevice device_;
};

TEST_F(PdvDeviceSerial, ParametrosChegamALinha) {
    // A pseudo-terminal keeps 8 data bits without parity; speed, stop bits
    // and flow control do reach it.
    device_.setPorta(escravo_);
    device_.Baud = 19200;
    device_.Stop = TPdvSerialStopBits::Dois;
    device_.HandShake = TPdvSerialHandShake::RtsCts;
    device_.Ativar();
    ASSERT_TRUE(device_.Ativo());
    termios t{};
    // Read through the master, which shows the settings the device applied to its own end.
    ASSERT_EQ(::tcgetattr(mestre_, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
}

TEST_F(PdvDeviceSerial, ConfiguracaoInvalidaOuRecusadaNaoAbre) {
    device_.setPorta(escravo_);
    // Terminals take five to eight data bits, so nine has no setting to map to. The message quotes
    // the whole configuration, not just the wrong part.
    device_.Data = 9;
    EXPECT_EQ(falha([&] { device_.Ativar(); }),
              QStringLiteral("Configuração serial inválida na porta %1: 9600,9,N,1,NONE").arg(escravo_));
    EXPECT_FALSE(device_.Ativo());

    // The pseudo-terminal refuses parity, as a device that lacks a setting does.
    device_.Data = 8;
    device_.Parity = TPdvSerialParity::Par;
    EXPECT_EQ(falha([&] { device_.Ativar(); }),
              QStringLiteral("Configuração 9600,8,E,1,NONE não aceita pela porta %1: configuração não suportada pelo dispositivo")
                  .arg(escravo_));
    EXPECT_FALSE(device_.Ativo());
    device_.Parity = TPdvSerialParity::Nenhuma;
    device_.Ativar();   // the refused attempt left the port free
    EXPECT_TRUE(device_.Ativo());
}

TEST_F(PdvDeviceSerial, EnviaERecebeAteOTerminador) {
    device_.setPorta(escravo_);
    device_.Ativar();
    // The length of 9 keeps the zero byte, where the constructor would otherwise stop. The literal
    // is split after \xff because the C of "Caf" is a hex digit. Zero, high bytes and the newline
    // must all pass unchanged, while a terminal that is not in raw mode would turn the newline
    // into two bytes.
    const QByteArray comando("\x1b@\x00\xff" "Caf\xe9\n", 9);
    device_.EnviaString(comando);
    EXPECT_EQ(receber(comando.size()), comando);

    // Both replies may arrive together. The first read has to stop at its own \r and keep B for
    // the second.
    escrever("A\rB\r");
    EXPECT_EQ(device_.LeString(3000, 0, "\r"), "A\r");
    EXPECT_EQ(device_.LeString(3000, 0, "\r"), "B\r");
}

TEST_F(PdvDeviceSerial, ContagemDeixaORestoParaALeituraSeguinte) {
    device_.setPorta(escravo_);
    device_.Ativar();
    escrever("12345678");
    EXPECT_EQ(device_.LeString(3000, 5), "12345");
    // Polled because the last three bytes may still be on their way when the first five have been
    // returned.
    EXPECT_TRUE(esperarAte([&] { return device_.BytesParaLer() == 3; }));
    EXPECT_EQ(device_.LeString(3000, 3), "678");
    EXPECT_EQ(device_.BytesParaLer(), 0);
}

TEST_F(PdvDeviceSerial, LeituraSemContagemNemTerminadorTerminaNoSilencio) {
    device_.setPorta(escravo_);
    device_.Ativar();
    escrever("\x02" "PESO 1,250\x03");
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(device_.LeString(8000), "\x02" "PESO 1,250\x03");
    EXPECT_LT(relogio.elapsed(), 7000);   // the quiet line ended it, not the time-out
}

TEST_F(PdvDeviceSerial, TempoEsgotadoDevolveOQueChegou) {
    device_.setPorta(escravo_);
    device_.Ativar();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(device_.LeString(300), "");
    // The bound lies 50 ms under the time-out to allow for coarse timers. It proves that the read
    // really waited and did not return at once for lack of data.
    EXPECT_GE(relogio.elapsed(), 250);

    escrever("ab");
    relogio.restart();
    // Running out of time raises nothing: two of the four bytes come back, and the caller has to
    // check the length to notice.
    EXPECT_EQ(device_.LeString(300, 4), "ab");
    EXPECT_GE(relogio.elapsed(), 250);
    EXPECT_LT(relogio.elapsed(), 10000);
    escrever("OK");
    EXPECT_EQ(device_.LeString(300, 0, "\r"), "OK");
}

TEST_F(PdvDeviceSerial, LimparDescartaOQueEsperava) {
    device_.setPorta(escravo_);
    device_.Ativar();
    escrever("lixo");
    // All four bytes must be there before Limpar runs. Any that arrived after it would be taken as
    // the start of the next answer.
    ASSERT_TRUE(esperarAte([&] { return device_.BytesParaLer() == 4; }));
    device_.Limpar();
    EXPECT_EQ(device_.BytesParaLer(), 0);
    escrever("bom");
    EXPECT_EQ(device_.LeString(3000, 3), "bom");
}

TEST_F(PdvDeviceSerial, LimparDescartaTambemOQueSobrouDeUmaLeitura) {
    device_.setPorta(escravo_);
    device_.Ativar();
    escrever("A\rsobra");
    EXPECT_EQ(device_.LeString(3000, 0, "\r"), "A\r");
    // The first read takes "A\r" and leaves the five bytes of "sobra", which the device may
    // already have read in along with it. Limpar has to discard those as well as what the system
    // still holds.
    ASSERT_TRUE(esperarAte([&] { return device_.BytesParaLer() == 5; }));
    device_.Limpar();
    EXPECT_EQ(device_.BytesParaLer(), 0);
    // A real read confirms the zero count: nothing turns up within 200 ms.
    EXPECT_EQ(device_.LeString(200, 1), "");
}

TEST_F(PdvDeviceSerial, NomeCOMMapeadoENomeEmMaiusculas) {
    TPdvDevice::definirMapaDePortas({{"COM7", escravo_}});
    device_.setPorta("COM7");
    device_.Ativar();
    device_.EnviaString("mapa");
    EXPECT_EQ(receber(4), "mapa");
    device_.Desativar();

    // Settings keep port names upper-cased.
    device_.setPorta(escravo_.toUpper());
    device_.Ativar();
    device_.EnviaString("caixa");
    EXPECT_EQ(receber(5), "caixa");
}

TEST_F(PdvDeviceSerial, IntervaloEntreBytes) {
    device_.setPorta(escravo_);
    device_.SendBytesInterval = 20;
    device_.Ativar();
    QElapsedTimer relogio;
    relogio.start();
    device_.EnviaString("abcd");
    // Three gaps of 20 ms make 60; the bound of 55 leaves room for timer rounding.
    EXPECT_GE(relogio.elapsed(), 55);   // three pauses
    EXPECT_EQ(receber(4), "abcd");
}

TEST_F(PdvDeviceSerial, OutroLadoFechadoFalhaNaLeitura) {
    device_.setPorta(escravo_);
    device_.Ativar();
    // Closing the master hangs up the slave. That must come out as an error naming the port,
    // because an empty result would look like equipment that is merely silent.
    fecharMestre();
    const QString msg = falha([&] { device_.LeString(2000, 1); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro ao ler da porta %1: ").arg(escravo_))) << msg.toStdString();
}

TEST_F(PdvDeviceSerial, ArquivoDeDispositivoUSBLeEEscreve) {
    linhaCrua();
    device_.setPorta("USB:" + escravo_);
    ASSERT_EQ(device_.DeviceType(), dtUSB);
    device_.Ativar();
    EXPECT_TRUE(device_.PodeLer());
    device_.EnviaString("\x10\x04\x01");
    EXPECT_EQ(receber(3), "\x10\x04\x01");
    escrever("\x16" "resto");
    // One byte is taken by count and the five of "resto" stay, so leftovers are kept and cleared
    // on a USB device file just as on a serial line.
    EXPECT_EQ(device_.LeString(3000, 1), "\x16");
    ASSERT_TRUE(esperarAte([&] { return device_.BytesParaLer() == 5; }));
    device_.Limpar();
    EXPECT_EQ(device_.BytesParaLer(), 0);

    // Not a USB printer: the identification leaves what it was given.
    TPdvHardware tipo = TPdvHardware::ImpressoraRecibo;
    int protocolo = 0;
    device_.DetectarTipoEProtocoloDispositivo(tipo, protocolo);
    EXPECT_EQ(tipo, TPdvHardware::ImpressoraRecibo);
    EXPECT_EQ(protocolo, 0);
}

// ---------------------------------------------------------------------------
// TCP against a local server

class PdvDeviceTcp : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free number, so test runs do not collide. The device's
        // name can only be built after listen, when that number is known.
        ASSERT_TRUE(servidor_.listen(QHostAddress::LocalHost, 0));
        device_.setPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor_.serverPort()));
    }
    void TearDown() override { device_.Desativar(); }
    QTcpSocket* aceitar() {
        // The system completes the connection while the server is only listening, so Ativar can
        // return before this is called on the same thread. The result is null if nobody connected
        // in time, which callers must check, and the socket belongs to the server.
        if (!servidor_.hasPendingConnections()) servidor_.waitForNewConnection(ESPERA_DO_PROGRAMA_MS);
        return servidor_.nextPendingConnection();
    }
    static QByteArray receber(QTcpSocket* s, qsizetype n) {
        // Bytes already buffered are looked at before waiting, because waitForReadyRead returns
        // only for new data. readAll may bring more than `n` bytes, and the result then holds them
        // all.
        QByteArray r;
        while (r.size() < n && (s->bytesAvailable() > 0 || s->waitForReadyRead(ESPERA_DO_PROGRAMA_MS))) r += s->readAll();
        return r;
    }
    QTcpServer servidor_;
    TPdvDevice device_;
};

TEST_F(PdvDeviceTcp, EnviaELeRespostas) {
    device_.Ativar();
    QTcpSocket* lado = aceitar();
    ASSERT_NE(lado, nullptr);
    device_.EnviaString("\x1b@Teste\n");
    EXPECT_EQ(receber(lado, 8), "\x1b@Teste\n");

    // Split after \x12 because A, B and C are hex digits and would join the escape. The reads
    // below take one byte by count and four up to the \r, which leaves the three of "fim" for
    // Limpar.
    lado->write("\x12" "ABC\r" "fim");
    ASSERT_TRUE(lado->waitForBytesWritten(5000));
    EXPECT_EQ(device_.LeString(3000, 1), "\x12");
    EXPECT_EQ(device_.LeString(3000, 0, "\r"), "ABC\r");
    ASSERT_TRUE(esperarAte([&] { return device_.BytesParaLer() == 3; }));
    device_.Limpar();
    EXPECT_EQ(device_.BytesParaLer(), 0);
}

TEST_F(PdvDeviceTcp, ConexaoFechadaPeloEquipamentoNaoEsperaOTempoTodo) {
    device_.Ativar();
    QTcpSocket* lado = aceitar();
    ASSERT_NE(lado, nullptr);
    lado->write("fim");
    // Qt sends what is still waiting to be written before it closes, so "fim" reaches the device
    // ahead of the end of the connection.
    lado->disconnectFromHost();
    if (lado->state() != QAbstractSocket::UnconnectedState) lado->waitForDisconnected(5000);
    QElapsedTimer relogio;
    relogio.start();
    // Only three of the ten bytes exist and the closed connection can bring no more, so the read
    // hands them over without using up its 20 seconds.
    EXPECT_EQ(device_.LeString(20000, 10), "fim");
    EXPECT_LT(relogio.elapsed(), 15000);
}

TEST_F(PdvDeviceTcp, ConexaoRecusadaNomeiaAPorta) {
    const QString porta = device_.Porta();
    // With the listener gone, the same port number refuses the connection. The name was saved
    // first to check the message against it.
    servidor_.close();
    const QString msg = falha([&] { device_.Ativar(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Não foi possível conectar à porta %1").arg(porta))) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith(QStringLiteral("conexão recusada"))) << msg.toStdString();
    EXPECT_FALSE(device_.Ativo());
    // What is sent or read on it afterwards fails with that reason, the port
    // named, not as a port merely closed.
    EXPECT_TRUE(device_.falhouAoAtivar());
    EXPECT_EQ(device_.falhaAoAtivar(), msg);
    EXPECT_EQ(falha([&] { device_.EnviaString("x"); }), msg);
    EXPECT_EQ(falha([&] { device_.LeString(10, 1); }), msg);
}

// The port's limit counts each operation from its start: time spent between
// two operations (an operator reading a box) never makes a printer that
// answers silent.
TEST(PdvDevicePrazo, TempoEntreOperacoesNaoConta) {
    TPdvDevice device;
    device.setPorta("MEM:");
    // The limit is 300 ms and each pause below is 500 ms, so a limit counted from activation would
    // already be spent before the second send.
    PrazoDaPorta prazo(device, 300);
    device.Ativar();
    device.EnviaString("a");
    QThread::msleep(500);
    EXPECT_FALSE(device.prazoEsgotado());
    EXPECT_EQ(falha([&] { device.EnviaString("b"); }), "");
    device.MemoriaResponder("ok");
    QThread::msleep(500);
    EXPECT_EQ(device.LeString(100, 2), "ok");
    EXPECT_EQ(device.MemoriaEnviada(), "ab");
    EXPECT_FALSE(device.prazoEsgotado());
}

// ---------------------------------------------------------------------------
// File port

class PdvDeviceArquivo : public ::testing::Test {
protected:
    static QByteArray conteudo(const QString& caminho) {
        QFile f(caminho);
        // The marker makes a missing file differ from an empty one when the contents are compared.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
    QTemporaryDir pasta_;
};

// A printer that is a file keeps every job, as a spool does: activating
// appends to what is there, and each send adds to it.
TEST_F(PdvDeviceArquivo, CadaAtivacaoECadaEnvioAcrescentam) {
    const QString caminho = pasta_.filePath("saida.prn");
    {
        // The inner block ends this object's life, which writes out and closes the file before the
        // device opens the same path.
        QFile velho(caminho);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("conteudo velho\n");
    }
    TPdvDevice device;
    device.setPorta("FILE:" + caminho);
    EXPECT_FALSE(device.PodeLer());
    device.Ativar();
    EXPECT_EQ(conteudo(caminho), "conteudo velho\n");
    device.EnviaString("linha 1\n");
    device.EnviaString(QByteArray("\x1b" "d\x00", 3));
    EXPECT_EQ(falha([&] { device.LeString(10); }), QStringLiteral("Leitura não disponível na porta FILE:%1").arg(caminho));
    device.Desativar();
    // The length counts 15 bytes for the old line, 8 for "linha 1\n" and 3 for the escape sequence
    // with its zero byte, 26 in all. Appending "nova" later makes 30.
    EXPECT_EQ(conteudo(caminho), QByteArray("conteudo velho\nlinha 1\n\x1b" "d\x00", 26));

    device.Ativar();
    device.EnviaString("nova");
    device.Desativar();
    EXPECT_EQ(conteudo(caminho), QByteArray("conteudo velho\nlinha 1\n\x1b" "d\x00" "nova", 30));
    // A file that is not there is created.
    QFile::remove(caminho);
    device.Ativar();
    device.EnviaString("x");
    device.Desativar();
    EXPECT_EQ(conteudo(caminho), "x");
}

TEST_F(PdvDeviceArquivo, NomeTerminadoEmTXTEmMaiusculas) {
    ASSERT_TRUE(QDir(pasta_.path()).mkdir("recibos"));
    // As the settings keep it: the whole name upper-cased.
    const QString porta = pasta_.filePath("recibos/cupom.txt").toUpper();
    TPdvDevice device;
    device.setPorta(porta);
    ASSERT_EQ(device.DeviceType(), dtFile);
    device.Ativar();
    device.EnviaString("CUPOM");
    device.Desativar();
    // The existing folder is found although the port name has it in upper case. The file does not
    // exist yet, so it is created with the upper-case name as given.
    EXPECT_EQ(conteudo(pasta_.filePath("recibos/CUPOM.TXT")), "CUPOM");
}

TEST_F(PdvDeviceArquivo, PastaInexistenteNomeiaAPorta) {
    // A missing file is created, but a missing folder is not, so activation fails.
    const QString porta = "FILE:" + pasta_.filePath("nao/existe.prn");
    TPdvDevice device;
    device.setPorta(porta);
    const QString msg = falha([&] { device.Ativar(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro ao abrir a porta %1 (").arg(porta))) << msg.toStdString();
    EXPECT_TRUE(msg.contains("não encontrado")) << msg.toStdString();
}

// A printer that never takes the bytes: a named pipe nobody reads fails to
// open at once (it never waits for a reader); one whose reader never reads
// fills up, and the port's limit ends the send with the printer's silence.
TEST_F(PdvDeviceArquivo, ImpressoraQueNaoLeNaoPrendeAPorta) {
    const QString caminho = pasta_.filePath("impressora.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(caminho).constData(), 0600), 0);
    const QString porta = "FILE:" + caminho;
    TPdvDevice device;
    device.setPorta(porta);
    QElapsedTimer relogio;
    relogio.start();
    const QString semLeitor = falha([&] { device.Ativar(); });
    EXPECT_LT(relogio.elapsed(), 1000);
    EXPECT_TRUE(semLeitor.startsWith(QStringLiteral("Erro ao abrir a porta %1 (").arg(porta))) << semLeitor.toStdString();

    // O_NONBLOCK lets the reading end open before there is a writer. It is then held and never
    // read, so the pipe takes only what its buffer holds, by default 64 KiB on Linux, and the send
    // of 512 KiB cannot finish.
    const int leitor = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(leitor, 0);
    PrazoDaPorta prazo(device, 1000);
    relogio.restart();
    device.Ativar();
    const QString calada = falha([&] { device.EnviaString(QByteArray(512 * 1024, 'x')); });
    EXPECT_LT(relogio.elapsed(), 2000);
    EXPECT_EQ(calada, QStringLiteral("A impressora não respondeu em 1 segundo (porta %1).").arg(porta));
    // Past the limit nothing waits again.
    relogio.restart();
    EXPECT_EQ(falha([&] { device.EnviaString("y"); }), calada);
    EXPECT_LT(relogio.elapsed(), 100);
    device.Desativar();
    ::close(leitor);
}

// ---------------------------------------------------------------------------
// Raw print queue through a stand-in lp placed first on PATH

class PdvDeviceRaw : public ::testing::Test {
protected:
    void SetUp() override {
        pathAntes_ = qgetenv("PATH");
        // The temporary folder goes first so that its scripts hide the system's programs of the
        // same name. The old PATH stays behind it because the scripts still need cat.
        qputenv("PATH", QFile::encodeName(pasta_.path()) + ":" + pathAntes_);
    }
    void TearDown() override { qputenv("PATH", pathAntes_); }
    void programa(const QString& nome, const QString& corpo) {
        QFile f(pasta_.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + corpo + "\n").toUtf8());
        // Closing writes the script out, and Linux refuses to run a file that is still open for
        // writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray ler(const QString& nome) {
        QFile f(pasta_.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir pasta_;
    QByteArray pathAntes_;
};

TEST_F(PdvDeviceRaw, CadaEnvioEUmTrabalhoCruNaFila) {
    const QString dir = pasta_.path();
    // Logs each argument followed by a bar, one line per run, and appends its input to another
    // file. Two lines in the first therefore mean two jobs, even with a byte interval set, and the
    // second shows that the bytes passed unchanged.
    programa("lp", QStringLiteral("printf '%s|' \"$@\" >> '%1/args'; echo >> '%1/args'; cat >> '%1/dados'").arg(dir));
    TPdvDevice device;
    device.setPorta("RAW:Termica");
    device.SendBytesInterval = 50;   // a job takes the bytes whole
    device.Ativar();
    const QByteArray bytes("\x1b@\x00\xe9\n", 5);
    device.EnviaString(bytes);
    device.EnviaString("\x1dV\x01");
    device.Desativar();
    EXPECT_EQ(ler("args"), "-d|Termica|-o|raw|\n-d|Termica|-o|raw|\n");
    EXPECT_EQ(ler("dados"), bytes + "\x1dV\x01");
}

TEST_F(PdvDeviceRaw, FalhaDoLpTrazOQueEleDisse) {
    // The script drains its input before it fails, so the sender does not meet a broken pipe
    // first. The text it writes to standard error has to end up in the exception.
    programa("lp", "cat > /dev/null; echo 'lp: The printer or class does not exist.' >&2; exit 1");
    TPdvDevice device;
    device.setPorta("RAW:Nada");
    // Activation does not notice that the queue is missing; the error only comes with the first
    // send.
    device.Ativar();
    EXPECT_EQ(falha([&] { device.EnviaString("x"); }),
              "Falha ao imprimir na porta RAW:Nada: lp: The printer or class does not exist.");
}

TEST_F(PdvDeviceRaw, SemLpAPortaNaoAtiva) {
    // PATH now holds nothing but the temporary folder, which has no lp in it, so the test gives
    // the same result on a machine with a print system installed.
    qputenv("PATH", QFile::encodeName(pasta_.path()));
    TPdvDevice device;
    device.setPorta("RAW:Termica");
    EXPECT_EQ(falha([&] { device.Ativar(); }),
              "O comando lp não foi encontrado: a porta RAW:Termica precisa do sistema de impressão (CUPS)");
    EXPECT_FALSE(device.Ativo());
}

TEST_F(PdvDeviceRaw, FilasInstaladasEONomeSemPrefixo) {
    const QString dir = pasta_.path();
    // Answers only when called with -e, printing one queue name per line.
    programa("lpstat", "[ \"$1\" = -e ] && printf 'Termica\\nEtiquetas\\n'");
    programa("lp", QStringLiteral("printf '%s|' \"$@\" > '%1/args'; cat > /dev/null").arg(dir));
    EXPECT_EQ(TPdvDevice::AcharImpressorasRaw(), (QStringList{"RAW:Termica", "RAW:Etiquetas"}));

    // A bare queue name, upper-cased as the settings keep it.
    EXPECT_EQ(tipoDaPorta("TERMICA"), dtRawPrinter);
    EXPECT_EQ(tipoDaPorta("OUTRA"), dtNenhum);
    TPdvDevice device;
    device.setPorta("TERMICA");
    device.Ativar();
    device.EnviaString("x");
    EXPECT_EQ(ler("args"), "-d|Termica|-o|raw|");
}

// ---------------------------------------------------------------------------
// USB identification

TEST(PdvDeviceIdentificacao, IdDoDispositivoDizTipoEConjuntoDeComandos) {
    struct Caso {
        const char* id;
        TPdvHardware tipo;
        int protocolo;
    };
    // Field names are accepted in short and long form. Three rows share CMD:ESC/POS yet expect 1,
    // 3 and 11, so the manufacturer decides the protocol, and with an unknown manufacturer nothing
    // is identified. A list that holds a label command set next to ESC/POS counts as a label
    // printer.
    const Caso casos[] = {
        {"MFG:EPSON;CMD:ESC/POS;MDL:TM-T20;CLS:PRINTER;DES:TM-T20;", TPdvHardware::ImpressoraRecibo, 1},
        {"MANUFACTURER:Bematech;COMMAND SET:ESC/Bema;MODEL:MP-4200 TH;", TPdvHardware::ImpressoraRecibo, 2},
        {"MFG:DARUMA;CMD:ESC/POS;MDL:DR800;", TPdvHardware::ImpressoraRecibo, 3},
        {"MFG:Datecs;CMD:ESC/POS;MDL:EP-300;", TPdvHardware::ImpressoraRecibo, 11},
        {"MFG:Zebra Technologies;CMD:ZPL;MDL:ZD220;", TPdvHardware::ImpressoraEtiqueta, 0},
        {"MFG:Generic;CMD:TSPL2, ESC/POS;", TPdvHardware::ImpressoraEtiqueta, 0},
        // Unclear: what came in stays.
        {"MFG:EPSON;CMD:ESC/P2,ESC/P-R;MDL:L3150;", TPdvHardware::NaoIdentificado, 7},
        {"MFG:Acme;CMD:ESC/POS;", TPdvHardware::NaoIdentificado, 7},
        {"", TPdvHardware::NaoIdentificado, 7},
        {"lixo sem campos", TPdvHardware::NaoIdentificado, 7},
    };
    for (const auto& c : casos) {
        TPdvHardware tipo = TPdvHardware::NaoIdentificado;
        // No receipt printer row expects 7, so finding it afterwards proves that the protocol was
        // left alone.
        int protocolo = 7;
        // Label printer rows start from the value they also expect at the end, so they check the
        // kind and that the protocol does not move away from 0.
        if (c.tipo == TPdvHardware::ImpressoraEtiqueta) protocolo = 0;
        TPdvDevice::interpretarIdDispositivo(c.id, tipo, protocolo);
        EXPECT_EQ(tipo, c.tipo) << c.id;
        EXPECT_EQ(protocolo, c.protocolo) << c.id;
    }
}

TEST(PdvDeviceIdentificacao, PortaQueNaoEUSBNaoMudaNada) {
    TPdvDevice device;
    device.setPorta("COM1");
    TPdvHardware tipo = TPdvHardware::ImpressoraRecibo;
    int protocolo = 0;
    // Both arguments are read and written by reference. For a port that is not USB they keep what
    // the caller put in, so they need to hold usable defaults before the call.
    device.DetectarTipoEProtocoloDispositivo(tipo, protocolo);
    EXPECT_EQ(tipo, TPdvHardware::ImpressoraRecibo);
    EXPECT_EQ(protocolo, 0);
    EXPECT_EQ(device.Hardware, TPdvHardware::ImpressoraRecibo);
}

}  // namespace

} // namespace arquivo_PdvDeviceTest
