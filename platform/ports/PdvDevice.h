#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The port layer under the receipt-printer component and the scale driver.
// A port name selects the kind (prefixes compared ignoring case):
//   "COMn"            serial (/dev/ttyS<n-1>, or the device a setting maps it to;
//                     a name starting with "/dev/" is taken as is)
//   "LPTn"            parallel (/dev/lp<n-1>)              write-only
//   "USB"             the first USB printer (/dev/usb/lp0), "USB:/dev/usb/lpN" a given one
//   "RAW:queue"       a raw print queue (CUPS, through lp -o raw)   write-only;
//                     the bare name of an installed queue works too
//   "TCP:host:port"   a network printer (port 9100 by default)
//   "BTH:device"      a Bluetooth serial device (rfcomm; "BTH:rfcomm0" is /dev/rfcomm0)
//   "FILE:path" or a name ending ".TXT"   a file, appended to  write-only
//   "DLL..."          a port routed through a vendor library (the four hooks)
//   "MEM:"            an in-memory port for tests
// Names are usually kept upper-cased in the settings, so device and file paths
// are looked up ignoring case. Failures raise Excecao with a Portuguese message
// that names the port.

enum TPdvDeviceType { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook, dtUSB, dtBlueTooth, dtMemoria };

enum class TPdvSerialParity { Nenhuma, Impar, Par, Marca, Espaco };
enum class TPdvSerialStopBits { Um, UmEMeio, Dois };
enum class TPdvSerialHandShake { Nenhum, XonXoff, RtsCts, DtrDsr };

// Hardware kind the USB identification answers.
enum class TPdvHardware { NaoIdentificado, ImpressoraRecibo, ImpressoraEtiqueta, ImpressoraFiscal };

QString nomeDoTipoDePorta(TPdvDeviceType t);   // "dtSerial", "dtRawPrinter" ...
TPdvDeviceType tipoDaPorta(const QString& porta);
// What a port name reaches: the device or file path, the print queue, or
// "host:port" for TCP; the name itself for hook and memory ports; empty when
// the name is not a usable port ("COMX", "LPT0", an unknown name).
QString dispositivoDaPorta(const QString& porta);

class TPdvDevice {
public:
    TPdvDevice();
    ~TPdvDevice();
    TPdvDevice(const TPdvDevice&) = delete;
    TPdvDevice& operator=(const TPdvDevice&) = delete;

    // Port name; setting it deduces the kind. Changing it while the port is
    // active raises "Não é possível mudar a Porta com o Dispositivo Ativo".
    QString Porta() const;
    void setPorta(const QString& porta);
    TPdvDeviceType DeviceType() const;

    // Serial settings (ignored by other kinds), applied when the port opens.
    int Baud = 9600;
    int Data = 8;
    TPdvSerialParity Parity = TPdvSerialParity::Nenhuma;
    TPdvSerialStopBits Stop = TPdvSerialStopBits::Um;
    TPdvSerialHandShake HandShake = TPdvSerialHandShake::Nenhum;
    bool IsSerialPort() const;   // serial and Bluetooth ports
    // "9600,8,N,1,NONE" style description of the serial settings, for logs.
    QString DeviceToString() const;
    // Serial settings and send interval back to their defaults (port name and
    // time-out stay).
    void RestaurarPadroes();

    // Time-out of reads and writes (and of a TCP connection).
    int TimeOut() const;                 // seconds, rounded up
    void setTimeOut(int segundos);
    int TimeOutMilissegundos = 3000;
    // Pause between bytes when sending (ms, 0 = none; a raw queue gets the
    // bytes in one job).
    int SendBytesInterval = 0;
    // Quiet time that ends a read with no count and no terminator (ms).
    int IntervaloSilencioMs = 100;

    void Ativar();
    void Desativar();
    bool Ativo() const;

    // A limit on each operation of the port from now until it is lifted
    // (milissegundos 0 or less lifts it): a connection, a send, a read or a
    // print job ends within it, counted from the operation's start, so time
    // spent between operations (an operator reading a box) never counts. An
    // operation the limit cut raises "A impressora não respondeu em N
    // segundos (porta P)." (a read returns what came), and from then on each
    // operation raises it at once until the limit is set again: a printer
    // that never answers holds the till about one limit.
    void definirPrazo(int milissegundos);
    // An operation ran out of the limit (or the one under way is a moment
    // from it: a wait it cut has ended).
    bool prazoEsgotado() const;
    // The last activation failed (the port could not be opened or connected;
    // the reason in falhaAoAtivar, which also the sends and reads on the
    // port raise until it opens).
    bool falhouAoAtivar() const;
    QString falhaAoAtivar() const;

    void EnviaString(const QByteArray& dados);
    // Reads with a time-out (ms, 0 = TimeOutMilissegundos): `quantidade` bytes
    // when > 0; otherwise up to and including `terminador` when it is not
    // empty; otherwise whatever arrives until the line goes quiet for
    // IntervaloSilencioMs. Returns what arrived (may be short or empty: a
    // time-out is not an error); bytes past the count or the terminator stay
    // for the next read. A hook port answers one HookLeString call as it is.
    QByteArray LeString(int timeoutMs = 0, int quantidade = 0, const QByteArray& terminador = {});
    // Discards pending input.
    void Limpar();
    // Bytes waiting to be read.
    int BytesParaLer();
    // Whether the port can answer reads (serial, TCP, USB, Bluetooth, hook,
    // memory; a USB device that opened write-only cannot).
    bool PodeLer() const;

    // Vendor-library routing of a "DLL" port. Missing callbacks do nothing
    // (a read then answers empty).
    std::function<void(const QString& porta)> HookAtivar;
    std::function<void(const QString& porta)> HookDesativar;
    std::function<void(const QByteArray& dados)> HookEnviaString;
    std::function<QByteArray(int quantidade, int timeoutMs)> HookLeString;

    // USB identification: the hardware kind and command-set number of the
    // device on the port (left as they come unless the device tells clearly).
    TPdvHardware Hardware = TPdvHardware::ImpressoraRecibo;
    void DetectarTipoEProtocoloDispositivo(TPdvHardware& tipo, int& protocolo);
    // The rule above applied to an IEEE-1284 device id ("MFG:EPSON;CMD:ESC/POS;...").
    static void interpretarIdDispositivo(const QByteArray& id, TPdvHardware& tipo, int& protocolo);

    // For the printer configuration form.
    static QStringList AcharPortasSeriais();    // "COMn" for /dev/ttyS<n-1> and mapped ports, else the path
    static QStringList AcharPortasUSB();        // "/dev/usb/lpN"
    static QStringList AcharImpressorasRaw();   // "RAW:queue" for each print queue

    // Where "COMn" names lead: COM name → device path. An empty map returns to
    // the environment variable KELV100_PORTAS ("COM1=/dev/ttyUSB0;COM2=...").
    static void definirMapaDePortas(const QMap<QString, QString>& mapa);

    // In-memory port ("MEM:"): what was sent, and answers to give. An answer
    // queued with MemoriaResponder is pending input (Limpar discards it);
    // MemoriaAoEnviar, when set, answers each write as it is made.
    QByteArray& MemoriaEnviada();
    void MemoriaResponder(const QByteArray& resposta);
    std::function<QByteArray(const QByteArray& enviado)> MemoriaAoEnviar;

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    // `ms` cut to what is left of the limit; raises once it has passed.
    int dentroDoPrazo(int ms) const;
    [[noreturn]] void semResposta() const;
    // The limit of one operation, armed by the outermost one.
    class Operacao;
    void ativarPorta();

    void enviarBloco(const QByteArray& dados);
    QByteArray lerBloco(int esperaMs, bool& semMaisDados);
};

// The port's limit for one piece of work (see TPdvDevice::definirPrazo):
// set on creation unless an earlier one stands, lifted on destruction when
// it set it.
class PrazoDaPorta {
public:
    PrazoDaPorta(TPdvDevice& porta, int milissegundos);
    ~PrazoDaPorta();
    PrazoDaPorta(const PrazoDaPorta&) = delete;
    PrazoDaPorta& operator=(const PrazoDaPorta&) = delete;

private:
    TPdvDevice& porta_;
    bool definiu_ = false;
};
