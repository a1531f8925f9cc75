/*
 * Moves bytes to and from a device through one interface, whether the port name leads to a serial
 * line, a device file, a TCP connection, a raw print queue, callbacks or memory. setPorta derives
 * the type while the port is closed, Ativar opens the matching handle, and sends and reads switch
 * on that type until Desativar. Bytes that arrived but were not asked for wait in a shared buffer
 * for the next read. An optional limit runs over each outermost operation; once it is spent the
 * port is marked silent and later operations fail on entry until the limit is set again. Failures
 * are thrown as Excecao with a text for the operator.
 */
#include "platform/ports/PdvDevice.h"
#include "platform/ports/PdvDeviceInterno.h"

#include "platform/Excecao.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The kernel's printer-class request for the IEEE-1284 device id.
#ifndef LPIOC_GET_DEVICE_ID
#define LPIOC_GET_DEVICE_ID(len) _IOC(_IOC_READ, 'P', 1, len)
#endif

namespace {

// Takes the code as an argument because errno can change with the next system call. A code without
// a text of its own is shown by number with the system's message.
QString motivoDoErrno(int e) {
    switch (e) {
    case ENOENT: return QStringLiteral("dispositivo ou arquivo não encontrado");
    case EACCES:
    case EPERM: return QStringLiteral("acesso negado");
    case EBUSY: return QStringLiteral("dispositivo em uso");
    case ENODEV:
    case ENXIO: return QStringLiteral("dispositivo não conectado");
    case EIO: return QStringLiteral("erro de entrada e saída (dispositivo desligado ou desconectado?)");
    case ENOSPC: return QStringLiteral("sem espaço em disco");
    case EROFS: return QStringLiteral("sistema de arquivos somente leitura");
    case EISDIR: return QStringLiteral("o caminho é uma pasta");
    case ENOTDIR: return QStringLiteral("pasta inexistente no caminho");
    default: return QStringLiteral("erro do sistema %1 (%2)").arg(e).arg(QString::fromLocal8Bit(std::strerror(e)));
    }
}

QString motivoSerial(QSerialPort::SerialPortError e) {
    switch (e) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("dispositivo não encontrado");
    case QSerialPort::PermissionError: return QStringLiteral("acesso negado ou porta em uso por outro programa");
    case QSerialPort::OpenError: return QStringLiteral("a porta já está aberta");
    case QSerialPort::NotOpenError: return QStringLiteral("a porta não está aberta");
    case QSerialPort::WriteError: return QStringLiteral("falha de escrita");
    case QSerialPort::ReadError: return QStringLiteral("falha de leitura");
    case QSerialPort::ResourceError: return QStringLiteral("o dispositivo foi desconectado");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("configuração não suportada pelo dispositivo");
    case QSerialPort::TimeoutError: return QStringLiteral("tempo esgotado");
    default: return QStringLiteral("erro desconhecido");
    }
}

QString motivoSocket(QAbstractSocket::SocketError e) {
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("conexão recusada");
    case QAbstractSocket::RemoteHostClosedError: return QStringLiteral("o equipamento fechou a conexão");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("endereço não encontrado");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("tempo esgotado");
    case QAbstractSocket::NetworkError: return QStringLiteral("falha de rede");
    case QAbstractSocket::SocketAccessError: return QStringLiteral("acesso negado");
    default: return QStringLiteral("erro de comunicação");
    }
}

// Asks the kernel how many bytes wait on the descriptor, which Qt's own bytesAvailable does not
// include until it has read them. An invalid descriptor or a refused request counts as 0.
int bytesNoSistema(qintptr descritor) {
    int n = 0;
    if (descritor < 0 || ::ioctl(int(descritor), FIONREAD, &n) != 0) return 0;
    return std::max(0, n);
}

// The default is not reached with an odd count when opening a port, as ativarPorta rejects
// anything outside 5 to 8 first.
QSerialPort::DataBits bitsDeDados(int bits) {
    switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

QSerialPort::Parity paridadeQt(TPdvSerialParity p) {
    switch (p) {
    case TPdvSerialParity::Impar: return QSerialPort::OddParity;
    case TPdvSerialParity::Par: return QSerialPort::EvenParity;
    case TPdvSerialParity::Marca: return QSerialPort::MarkParity;
    case TPdvSerialParity::Espaco: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits paradaQt(TPdvSerialStopBits s) {
    switch (s) {
    case TPdvSerialStopBits::UmEMeio: return QSerialPort::OneAndHalfStop;
    case TPdvSerialStopBits::Dois: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

QSerialPort::FlowControl fluxoQt(TPdvSerialHandShake h) {
    switch (h) {
    case TPdvSerialHandShake::XonXoff: return QSerialPort::SoftwareControl;
    case TPdvSerialHandShake::RtsCts: return QSerialPort::HardwareControl;
    default: return QSerialPort::NoFlowControl;   // DTR/DSR: DTR held up after opening
    }
}

}  // namespace

// The type cannot change while ativo is true, and ativo becomes true only after the handle is
// stored. That is why the send and read code uses serial or tcp without testing for null.
struct TPdvDevice::Impl {
    QString porta;
    TPdvDeviceType tipo = dtNenhum;
    bool ativo = false;
    QString alvo;                          // device, file, queue or host:port in use
    std::unique_ptr<QSerialPort> serial;   // serial and Bluetooth
    std::unique_ptr<QTcpSocket> tcp;
    int fd = -1;                           // file, parallel and USB
    // True only for a USB device that opened for reading and writing; PodeLer, Limpar and
    // BytesParaLer depend on it.
    bool fdLeitura = false;
    QString lp;                            // the lp program of a raw queue
    // Survives closing and reopening only on a memory port.
    QByteArray pendente;                   // read but not yet handed out
    QByteArray memEnviada;
    // Forever outside an operation, and also inside one when no limit is set.
    QDeadlineTimer prazo{QDeadlineTimer::Forever};
    // 0 means no limit.
    int prazoMs = 0;
    int operacoes = 0;      // operations under way (nested ones share the outer limit)
    bool calada = false;    // an operation ran out of the limit
    QString falhaAoAtivar;  // why the last activation failed

    bool usaSerial() const { return tipo == dtSerial || tipo == dtBlueTooth; }

    // Can be called with nothing open. Resetting fd to -1 keeps a second call from closing a
    // number the system has since given to another file.
    void fecharFd() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        fdLeitura = false;
    }
};

namespace {

// A send or read on a port that is not open: why it could not be opened,
// when that is known.
QString porInativa(const QString& porta, const QString& falhaAoAtivar) {
    return falhaAoAtivar.isEmpty() ? QStringLiteral("A porta %1 não está ativa").arg(porta) : falhaAoAtivar;
}

}  // namespace

TPdvDevice::TPdvDevice() : d(std::make_unique<Impl>()) {}

// Desativar may call HookDesativar, which can throw, and an exception leaving a destructor ends
// the program.
TPdvDevice::~TPdvDevice() {
    try {
        Desativar();
    } catch (...) {
        // Closing while destroyed: nothing left to report to.
    }
}

QString TPdvDevice::Porta() const { return d->porta; }

// Repeating the current name on an active port is accepted. The name and its type are set together
// so that they always agree.
void TPdvDevice::setPorta(const QString& porta) {
    if (d->ativo) {
        if (porta == d->porta) return;
        throw Excecao(QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo"));
    }
    d->porta = porta;
    d->tipo = tipoDaPorta(porta);
}

TPdvDeviceType TPdvDevice::DeviceType() const { return d->tipo; }

bool TPdvDevice::IsSerialPort() const { return d->usaSerial(); }

// With the values of RestaurarPadroes this gives "9600,8,N,1,NONE".
QString TPdvDevice::DeviceToString() const {
    QChar paridade = QLatin1Char('N');
    switch (Parity) {
    case TPdvSerialParity::Nenhuma: paridade = QLatin1Char('N'); break;
    case TPdvSerialParity::Impar: paridade = QLatin1Char('O'); break;
    case TPdvSerialParity::Par: paridade = QLatin1Char('E'); break;
    case TPdvSerialParity::Marca: paridade = QLatin1Char('M'); break;
    case TPdvSerialParity::Espaco: paridade = QLatin1Char('S'); break;
    }
    QString parada = QStringLiteral("1");
    if (Stop == TPdvSerialStopBits::UmEMeio) parada = QStringLiteral("1.5");
    else if (Stop == TPdvSerialStopBits::Dois) parada = QStringLiteral("2");
    QString fluxo = QStringLiteral("NONE");
    switch (HandShake) {
    case TPdvSerialHandShake::Nenhum: fluxo = QStringLiteral("NONE"); break;
    case TPdvSerialHandShake::XonXoff: fluxo = QStringLiteral("XON/XOFF"); break;
    case TPdvSerialHandShake::RtsCts: fluxo = QStringLiteral("RTS/CTS"); break;
    case TPdvSerialHandShake::DtrDsr: fluxo = QStringLiteral("DTR/DSR"); break;
    }
    return QStringLiteral("%1,%2,%3,%4,%5").arg(Baud).arg(Data).arg(paridade).arg(parada, fluxo);
}

// Leaves TimeOutMilissegundos as it is. The line settings reach a serial port at the next Ativar,
// while the two intervals are read at each send or read.
void TPdvDevice::RestaurarPadroes() {
    Baud = 9600;
    Data = 8;
    Parity = TPdvSerialParity::Nenhuma;
    Stop = TPdvSerialStopBits::Um;
    HandShake = TPdvSerialHandShake::Nenhum;
    SendBytesInterval = 0;
    IntervaloSilencioMs = 100;
}

// Rounds up, so 1500 ms reads as 2 and a time-out below one second does not read as 0.
int TPdvDevice::TimeOut() const { return (std::max(0, TimeOutMilissegundos) + 999) / 1000; }

void TPdvDevice::setTimeOut(int segundos) { TimeOutMilissegundos = std::max(0, segundos) * 1000; }

bool TPdvDevice::Ativo() const { return d->ativo; }

// Marks an operation as under way for as long as the object lives. The outermost one starts the
// limit and ends it; one created while another is alive only counts itself and shares the time
// that is left.
class TPdvDevice::Operacao {
public:
    explicit Operacao(const TPdvDevice& porta) : p_(porta) {
        if (p_.d->operacoes++ > 0) return;
        // A constructor that throws gets no destructor call, so the count is undone by hand.
        // Otherwise the next operation would look nested and skip both this test and the limit.
        if (p_.d->calada) {
            --p_.d->operacoes;
            p_.semResposta();
        }
        p_.d->prazo = p_.d->prazoMs > 0 ? QDeadlineTimer(p_.d->prazoMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    }
    ~Operacao() {
        // Only the outermost operation judges the limit. With 3000 ms allowed and 2960 used, 40
        // remain: the port is marked silent although this operation returned normally, and the
        // next one throws on entry.
        if (--p_.d->operacoes > 0) return;
        // A wait the limit cut (a read returns what came) counts as silence.
        if (!p_.d->prazo.isForever() && p_.d->prazo.remainingTime() <= 50) p_.d->calada = true;
        p_.d->prazo = QDeadlineTimer(QDeadlineTimer::Forever);
    }
    Operacao(const Operacao&) = delete;
    Operacao& operator=(const Operacao&) = delete;

private:
    const TPdvDevice& p_;
};

// Applies to operations that start afterwards; the clock itself starts in Operacao. Zero or less
// removes the limit, and each call clears an earlier silence. Called in the middle of an
// operation, it leaves the rest of it without a limit.
void TPdvDevice::definirPrazo(int milissegundos) {
    d->prazoMs = std::max(0, milissegundos);
    d->prazo = QDeadlineTimer(QDeadlineTimer::Forever);
    d->calada = false;
}

// A wait the limit cut short ends a moment before the limit itself.
bool TPdvDevice::prazoEsgotado() const {
    // isForever has to be tested first: remainingTime gives -1 for a timer that never expires,
    // which would otherwise look like a spent limit.
    return d->calada || (!d->prazo.isForever() && d->prazo.remainingTime() <= 50);
}

// The reason outlives the failed Ativar and is cleared by the next successful one.
bool TPdvDevice::falhouAoAtivar() const { return !d->ativo && !d->falhaAoAtivar.isEmpty(); }

QString TPdvDevice::falhaAoAtivar() const { return d->ativo ? QString() : d->falhaAoAtivar; }

// Does not return. The mark is set before the throw, so later operations fail on entry without
// waiting again. The seconds are rounded up: a limit of 1500 ms is reported as 2.
void TPdvDevice::semResposta() const {
    d->calada = true;
    const int segundos = (d->prazoMs + 999) / 1000;
    throw Excecao(QStringLiteral("A impressora não respondeu em %1 %2 (porta %3).")
                      .arg(segundos)
                      .arg(segundos == 1 ? QStringLiteral("segundo") : QStringLiteral("segundos"))
                      .arg(d->porta));
}

// Shortens a wait to what the limit leaves: 30000 asked with 1200 left gives 1200, and without a
// limit the value comes back unchanged. With 50 ms or less left it throws, so a limit of 50 ms or
// below is spent from the start.
int TPdvDevice::dentroDoPrazo(int ms) const {
    if (d->prazo.isForever()) return ms;
    const qint64 resta = d->prazo.remainingTime();
    if (resta <= 50) semResposta();
    return int(std::min<qint64>(ms, resta));
}

// Holds a limit on the port for a scope. Zero or less leaves whatever limit the port has, and the
// destructor then changes nothing.
PrazoDaPorta::PrazoDaPorta(TPdvDevice& porta, int milissegundos) : porta_(porta) {
    if (milissegundos <= 0) return;
    porta_.definirPrazo(milissegundos);
    definiu_ = true;
}

// Removes the limit instead of restoring an earlier one, so the end of an inner object would also
// end an outer one's limit. It clears the silence mark too.
PrazoDaPorta::~PrazoDaPorta() {
    if (definiu_) porta_.definirPrazo(0);
}

bool TPdvDevice::PodeLer() const {
    switch (d->tipo) {
    case dtSerial:
    case dtBlueTooth:
    case dtTCP:
    case dtHook:
    case dtMemoria: return true;
    // Whether the device grants reading is known only once it is open, so a closed USB port
    // answers yes.
    case dtUSB: return !d->ativo || d->fdLeitura;
    default: return false;
    }
}

void TPdvDevice::Ativar() {
    if (d->ativo) return;
    // Stands outside the try, so the refusal of a port already marked silent is not stored as the
    // reason for a failed activation.
    Operacao operacao(*this);
    try {
        ativarPorta();
    } catch (const Excecao& e) {
        // Kept so that a send or read on the closed port can repeat the real cause through
        // porInativa.
        d->falhaAoAtivar = e.mensagem();
        throw;
    }
    d->falhaAoAtivar.clear();
}

// Each handle is held by a local until it is ready, and ativo is set on the last line, so a throw
// on the way leaves the port inactive.
void TPdvDevice::ativarPorta() {
    const QString& porta = d->porta;
    if (porta.trimmed().isEmpty()) throw Excecao(QStringLiteral("Porta não definida"));
    if (d->tipo == dtNenhum) throw Excecao(QStringLiteral("Porta não reconhecida: %1").arg(porta));
    const QString alvo = dispositivoDaPorta(porta);
    if (alvo.isEmpty()) throw Excecao(QStringLiteral("Porta inválida: %1").arg(porta));
    // A memory port keeps its buffer because answers may have been queued before it was opened.
    if (d->tipo != dtMemoria) d->pendente.clear();
    // Called only for its throw: nothing is opened when the limit is already spent.
    dentroDoPrazo(1);

    switch (d->tipo) {
    case dtSerial:
    case dtBlueTooth: {
        if (Data < 5 || Data > 8 || Baud <= 0)
            throw Excecao(QStringLiteral("Configuração serial inválida na porta %1: %2").arg(porta, DeviceToString()));
        d->alvo = pdvdevice::resolverCaminho(alvo);
        auto sp = std::make_unique<QSerialPort>();
        sp->setPortName(d->alvo);
        if (!sp->open(QIODevice::ReadWrite))
            throw Excecao(QStringLiteral("Erro ao abrir a porta %1 (%2): %3").arg(porta, d->alvo, motivoSerial(sp->error())));
        // Applied after opening, when the driver can refuse a value. The chain stops at the first
        // refusal, so the error read below belongs to that setting.
        const bool aceita = sp->setBaudRate(Baud) && sp->setDataBits(bitsDeDados(Data)) &&
                            sp->setParity(paridadeQt(Parity)) && sp->setStopBits(paradaQt(Stop)) &&
                            sp->setFlowControl(fluxoQt(HandShake));
        if (!aceita) {
            const QString motivo = motivoSerial(sp->error());
            sp->close();
            throw Excecao(QStringLiteral("Configuração %1 não aceita pela porta %2: %3").arg(DeviceToString(), porta, motivo));
        }
        // QSerialPort offers no DTR/DSR flow control; fluxoQt chose none, and the line is raised
        // by hand.
        if (HandShake == TPdvSerialHandShake::DtrDsr) sp->setDataTerminalReady(true);
        sp->clearError();
        d->serial = std::move(sp);
        break;
    }
    case dtParallel:
    case dtUSB:
    case dtFile: {
        d->alvo = pdvdevice::resolverCaminho(alvo);
        const QByteArray caminho = QFile::encodeName(d->alvo);
        int fd = -1;
        bool leitura = false;
        if (d->tipo == dtFile) {
            // A printer that is a file keeps every job, as a spool does. Never
            // waits to open (a named pipe nobody reads fails at once).
            fd = ::open(caminho.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
        } else {
            // Without O_NONBLOCK an open or a write could hang on a device that is not ready;
            // enviarBloco waits with poll under a time-out instead. O_NOCTTY keeps a terminal
            // device from becoming the controlling one.
            const int modo = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
            // Reading is tried first; a device that refuses it is opened for writing alone, and
            // PodeLer then answers no. The error reported is that of the last attempt.
            if (d->tipo == dtUSB) {
                fd = ::open(caminho.constData(), O_RDWR | modo);
                leitura = fd >= 0;
            }
            if (fd < 0) fd = ::open(caminho.constData(), O_WRONLY | modo);
        }
        if (fd < 0)
            throw Excecao(QStringLiteral("Erro ao abrir a porta %1 (%2): %3").arg(porta, d->alvo, motivoDoErrno(errno)));
        d->fd = fd;
        d->fdLeitura = leitura;
        break;
    }
    case dtTCP: {
        d->alvo = alvo;
        // Splits at the last colon, so "impressora:9100" gives host "impressora" and number 9100,
        // and a host that contains colons stays whole.
        const qsizetype dois = alvo.lastIndexOf(QLatin1Char(':'));
        const QString host = alvo.left(dois);
        const quint16 numero = quint16(alvo.mid(dois + 1).toUInt());
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(host, numero);
        // Qt takes a negative wait as no time-out at all, so the value is kept at 1 or more.
        if (!s->waitForConnected(std::max(1, dentroDoPrazo(TimeOutMilissegundos)))) {
            const QString motivo = motivoSocket(s->error());
            s->abort();
            // A connection cut by the port's limit is reported as the printer's silence, not as a
            // network error.
            if (prazoEsgotado()) semResposta();
            throw Excecao(QStringLiteral("Não foi possível conectar à porta %1 (%2): %3").arg(porta, alvo, motivo));
        }
        d->tcp = std::move(s);
        break;
    }
    // Nothing stays open for a queue: this finds the lp program and the queue's name, and
    // EnviaString runs lp for each send.
    case dtRawPrinter: {
        if (alvo.isEmpty()) throw Excecao(QStringLiteral("Fila de impressão não informada na porta %1").arg(porta));
        d->lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (d->lp.isEmpty())
            throw Excecao(QStringLiteral("O comando lp não foi encontrado: a porta %1 precisa do sistema de impressão (CUPS)").arg(porta));
        d->alvo = pdvdevice::filaReal(alvo);
        break;
    }
    case dtHook:
        d->alvo = alvo;
        if (HookAtivar) HookAtivar(porta);
        break;
    case dtMemoria:
        d->alvo = alvo;
        break;
    case dtNenhum:
        break;
    }
    d->ativo = true;
}

void TPdvDevice::Desativar() {
    if (!d->ativo) return;
    // Cleared first, so the port already counts as closed if HookDesativar throws, and a second
    // call returns at once.
    d->ativo = false;
    if (d->tipo != dtMemoria) d->pendente.clear();
    if (d->serial) {
        d->serial->close();
        d->serial.reset();
    }
    if (d->tcp) {
        // An orderly close lets Qt write what it still holds. The wait is kept between 1 ms and
        // one second, so a time-out of 5000 waits 1000 at most, and abort then drops the rest.
        d->tcp->disconnectFromHost();
        if (d->tcp->state() != QAbstractSocket::UnconnectedState)
            d->tcp->waitForDisconnected(std::clamp(TimeOutMilissegundos, 1, 1000));
        d->tcp->abort();
        d->tcp.reset();
    }
    d->fecharFd();
    if (d->tipo == dtHook && HookDesativar) HookDesativar(d->porta);
}

void TPdvDevice::EnviaString(const QByteArray& dados) {
    if (!d->ativo) throw Excecao(porInativa(d->porta, d->falhaAoAtivar));
    if (dados.isEmpty()) return;
    Operacao operacao(*this);

    if (d->tipo == dtRawPrinter) {
        // One print job for each send.
        QProcess lp;
        // Without a file name lp prints its standard input, and "-o raw" asks the print system to
        // pass the bytes on unconverted.
        lp.start(d->lp, {QStringLiteral("-d"), d->alvo, QStringLiteral("-o"), QStringLiteral("raw")});
        if (!lp.waitForStarted(10000))
            throw Excecao(QStringLiteral("Falha ao imprimir na porta %1: o comando lp não pôde ser executado").arg(d->porta));
        lp.write(dados);
        // The end of the input tells lp that the job is complete; without it lp would go on
        // waiting until the time-out.
        lp.closeWriteChannel();
        // lp gets at least 30 seconds even when the port's time-out is 3, unless the port's limit
        // leaves less.
        if (!lp.waitForFinished(std::max(1, dentroDoPrazo(std::max(TimeOutMilissegundos, 30000))))) {
            lp.kill();
            lp.waitForFinished(1000);
            if (prazoEsgotado()) semResposta();
            throw Excecao(QStringLiteral("Tempo esgotado ao imprimir na porta %1").arg(d->porta));
        }
        // lp's own error text is preferred; the exit code is used when it wrote none.
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
            QString erro = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            if (erro.isEmpty()) erro = QStringLiteral("o comando lp terminou com o código %1").arg(lp.exitCode());
            throw Excecao(QStringLiteral("Falha ao imprimir na porta %1: %2").arg(d->porta, erro));
        }
        return;
    }

    try {
        // Bytes go one by one with a pause between them: 10 bytes at 5 ms make 9 pauses, at least
        // 45 ms. The pauses count against the port's limit, which enviarBloco tests again for each
        // byte.
        if (SendBytesInterval > 0 && dados.size() > 1) {
            for (qsizetype i = 0; i < dados.size(); ++i) {
                if (i > 0) QThread::msleep(static_cast<unsigned long>(SendBytesInterval));
                enviarBloco(dados.mid(i, 1));
            }
        } else {
            enviarBloco(dados);
        }
    } catch (const Excecao&) {
        // A wait the port's limit cut short is the printer's silence.
        if (prazoEsgotado()) semResposta();
        throw;
    }
}

void TPdvDevice::enviarBloco(const QByteArray& dados) {
    const QString& porta = d->porta;
    // On serial and TCP this bounds each wait, so a transfer that keeps moving may take longer in
    // total. On a file descriptor it bounds the whole block.
    const int limite = std::max(1, dentroDoPrazo(std::max(1, TimeOutMilissegundos)));
    switch (d->tipo) {
    case dtSerial:
    case dtBlueTooth: {
        QSerialPort& sp = *d->serial;
        if (sp.write(dados) != dados.size())
            throw Excecao(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(porta, motivoSerial(sp.error())));
        while (sp.bytesToWrite() > 0) {
            if (!sp.waitForBytesWritten(limite)) {
                // The error is copied before it is cleared. Dropping the unsent output keeps the
                // tail of a failed send from going out ahead of the next one.
                const auto erro = sp.error();
                sp.clear(QSerialPort::Output);
                sp.clearError();
                if (erro == QSerialPort::TimeoutError || erro == QSerialPort::NoError)
                    throw Excecao(QStringLiteral("Tempo esgotado ao enviar para a porta %1").arg(porta));
                throw Excecao(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(porta, motivoSerial(erro)));
            }
        }
        break;
    }
    case dtTCP: {
        QTcpSocket& s = *d->tcp;
        if (s.write(dados) != dados.size())
            throw Excecao(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(porta, motivoSocket(s.error())));
        while (s.bytesToWrite() > 0) {
            if (!s.waitForBytesWritten(limite)) {
                if (s.error() == QAbstractSocket::SocketTimeoutError)
                    throw Excecao(QStringLiteral("Tempo esgotado ao enviar para a porta %1").arg(porta));
                throw Excecao(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(porta, motivoSocket(s.error())));
            }
        }
        break;
    }
    case dtFile:
    case dtParallel:
    case dtUSB: {
        QElapsedTimer relogio;
        relogio.start();
        qsizetype feito = 0;
        while (feito < dados.size()) {
            // The device may take only part: if 64 of 100 bytes go, feito becomes 64 and the next
            // turn offers the remaining 36.
            const ssize_t n = ::write(d->fd, dados.constData() + feito, size_t(dados.size() - feito));
            if (n > 0) {
                feito += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                throw Excecao(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(porta, motivoDoErrno(errno)));
            // Reached when the device has no room or took nothing. poll waits for room during the
            // time that is left; with none left, r stays 0 and the send ends as a time-out.
            const qint64 resta = limite - relogio.elapsed();
            pollfd pfd{d->fd, POLLOUT, 0};
            const int r = resta > 0 ? ::poll(&pfd, 1, int(resta)) : 0;
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) throw Excecao(QStringLiteral("Tempo esgotado ao enviar para a porta %1").arg(porta));
            if (r < 0) throw Excecao(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(porta, motivoDoErrno(errno)));
        }
        break;
    }
    case dtHook:
        if (HookEnviaString) HookEnviaString(dados);
        break;
    case dtMemoria:
        d->memEnviada += dados;
        // The callback stands in for a device: what it returns for these bytes is what the next
        // LeString finds.
        if (MemoriaAoEnviar) d->pendente += MemoriaAoEnviar(dados);
        break;
    case dtRawPrinter:
    case dtNenhum:
        break;
    }
}

// Waits once, for at most esperaMs, and returns what is there. An empty result with semMaisDados
// false means that nothing came this time; with true, nothing more can come and LeString stops
// trying.
QByteArray TPdvDevice::lerBloco(int esperaMs, bool& semMaisDados) {
    semMaisDados = false;
    const QString& porta = d->porta;
    switch (d->tipo) {
    case dtSerial:
    case dtBlueTooth: {
        QSerialPort& sp = *d->serial;
        if (sp.bytesAvailable() == 0 && !sp.waitForReadyRead(esperaMs)) {
            const auto erro = sp.error();
            sp.clearError();
            if (erro == QSerialPort::TimeoutError || erro == QSerialPort::NoError) return {};
            throw Excecao(QStringLiteral("Erro ao ler da porta %1: %2").arg(porta, motivoSerial(erro)));
        }
        return sp.readAll();
    }
    case dtTCP: {
        QTcpSocket& s = *d->tcp;
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(esperaMs) &&
            (s.state() != QAbstractSocket::ConnectedState || s.error() == QAbstractSocket::RemoteHostClosedError))
            semMaisDados = true;   // the printer closed the connection
        return s.readAll();
    }
    case dtUSB: {
        pollfd pfd{d->fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, esperaMs);
        if (r < 0) {
            if (errno == EINTR) return {};
            throw Excecao(QStringLiteral("Erro ao ler da porta %1: %2").arg(porta, motivoDoErrno(errno)));
        }
        if (r == 0) return {};
        char buffer[4096];
        const ssize_t n = ::read(d->fd, buffer, sizeof buffer);
        if (n > 0) return QByteArray(buffer, n);
        // Ready but with zero bytes is the end of the file, not a quiet line.
        if (n == 0) {
            semMaisDados = true;
            return {};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {};
        throw Excecao(QStringLiteral("Erro ao ler da porta %1: %2").arg(porta, motivoDoErrno(errno)));
    }
    default:
        // Memory answers are already pending; nothing else can arrive.
        semMaisDados = true;
        return {};
    }
}

// Ends a read in one of three ways: by count, at a terminator (returned with the data), or when
// the line goes quiet. A positive count wins over a terminator. Running out of time is not an
// error here: whatever has come is returned, so the caller must check for a short or empty result.
QByteArray TPdvDevice::LeString(int timeoutMs, int quantidade, const QByteArray& terminador) {
    if (!d->ativo) throw Excecao(porInativa(d->porta, d->falhaAoAtivar));
    if (!PodeLer()) throw Excecao(QStringLiteral("Leitura não disponível na porta %1").arg(d->porta));
    Operacao operacao(*this);
    if (timeoutMs <= 0) timeoutMs = TimeOutMilissegundos;
    timeoutMs = std::max(1, dentroDoPrazo(timeoutMs));
    // The callback answers directly; the pending buffer and the terminator play no part.
    if (d->tipo == dtHook) return HookLeString ? HookLeString(quantidade, timeoutMs) : QByteArray();

    QByteArray& pendente = d->pendente;
    // Takes from the front and leaves the rest: with "ABCDE" pending and a count of 3, "ABC" is
    // returned and "DE" serves the next read.
    auto tirar = [&pendente](qsizetype n) {
        const QByteArray parte = pendente.left(n);
        pendente.remove(0, n);
        return parte;
    };
    const bool porSilencio = quantidade <= 0 && terminador.isEmpty();
    const qint64 silencio = std::max(1, IntervaloSilencioMs);
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        // Tested before waiting, so bytes left by an earlier read can satisfy this one at once.
        if (quantidade > 0 && pendente.size() >= quantidade) return tirar(quantidade);
        if (quantidade <= 0 && !terminador.isEmpty()) {
            const qsizetype fim = pendente.indexOf(terminador);
            if (fim >= 0) return tirar(fim + terminador.size());
        }
        // Waiting for the first bytes takes up to the time-out; once bytes
        // have come, a quiet line ends a read that has no count or terminator.
        const qint64 passado = relogio.elapsed();
        const bool esperandoSilencio = porSilencio && !pendente.isEmpty();
        // With a time-out of 3000 and a silence of 100, each wait after the first bytes is 100 ms.
        // A line that never goes quiet is still cut off: at 3050 ms only 50 remain, and at 3100
        // the loop ends.
        const qint64 espera = esperandoSilencio ? std::min(silencio, timeoutMs + silencio - passado) : timeoutMs - passado;
        if (espera <= 0) break;
        bool semMais = false;
        const QByteArray chegou = lerBloco(int(espera), semMais);
        if (!chegou.isEmpty()) {
            pendente += chegou;
            continue;
        }
        // An empty wait ends the read only when silence was being awaited or the source has
        // finished; otherwise the loop uses up the remaining time.
        if (semMais || esperandoSilencio) break;
    }
    return tirar(pendente.size());
}

// Discards input already received, so that the next read does not take an old answer for a new
// one. The pending buffer is emptied even on a closed port.
void TPdvDevice::Limpar() {
    d->pendente.clear();
    if (!d->ativo) return;
    if (d->serial) {
        d->serial->clear(QSerialPort::Input);
        d->serial->readAll();
        d->serial->clearError();
    } else if (d->tcp) {
        d->tcp->readAll();
        // Qt's buffer is empty by now, but the kernel may hold more. A wait of 0 fetches it
        // without blocking, and the cap of 1000 turns ends the loop when the sender never stops.
        for (int i = 0; i < 1000 && bytesNoSistema(d->tcp->socketDescriptor()) > 0; ++i) {
            d->tcp->waitForReadyRead(0);
            d->tcp->readAll();
        }
    } else if (d->fd >= 0 && d->fdLeitura) {
        char buffer[4096];
        // The descriptor was opened non-blocking, so read fails at once when nothing is left
        // instead of waiting.
        for (int i = 0; i < 1000 && ::read(d->fd, buffer, sizeof buffer) > 0; ++i) {
        }
    }
}

int TPdvDevice::BytesParaLer() {
    // Adds up the places where bytes can wait, without consuming them: 3 pending, 5 in Qt's buffer
    // and 10 in the kernel give 18.
    int n = int(d->pendente.size());
    if (!d->ativo) return n;
    if (d->serial) n += int(d->serial->bytesAvailable()) + bytesNoSistema(d->serial->handle());
    else if (d->tcp) n += int(d->tcp->bytesAvailable()) + bytesNoSistema(d->tcp->socketDescriptor());
    else if (d->fd >= 0 && d->fdLeitura) n += bytesNoSistema(d->fd);
    return n;
}

void TPdvDevice::DetectarTipoEProtocoloDispositivo(TPdvHardware& tipo, int& protocolo) {
    // On any other type, or when no id is found, tipo and protocolo keep the caller's values.
    if (d->tipo != dtUSB) return;
    QByteArray id;
    if (d->fd >= 0) {
        char buffer[1024] = {};
        if (::ioctl(d->fd, LPIOC_GET_DEVICE_ID(sizeof buffer), buffer) == 0) {
            // Two bytes of length (big-endian, counting themselves), then the id.
            const int tamanho = ((uchar(buffer[0]) << 8) | uchar(buffer[1])) - 2;
            // A length field of 0x00 0x34 is 52, so 50 characters follow. The copy is capped at
            // the 1022 bytes the buffer has after the field, whatever length the device claims.
            if (tamanho > 0) id = QByteArray(buffer + 2, std::min<int>(tamanho, int(sizeof buffer) - 2));
        }
    }
    if (id.isEmpty()) {
        // Used when the port is closed or the device refused the request: for a device named lp0
        // the id is read from /sys/class/usbmisc/lp0/device/ieee1284_id.
        const QString caminho = pdvdevice::resolverCaminho(dispositivoDaPorta(d->porta));
        QFile arquivo(QStringLiteral("/sys/class/usbmisc/") + QFileInfo(caminho).fileName() +
                      QStringLiteral("/device/ieee1284_id"));
        if (!caminho.isEmpty() && arquivo.open(QIODevice::ReadOnly)) id = arquivo.readAll().trimmed();
    }
    if (!id.isEmpty()) interpretarIdDispositivo(id, tipo, protocolo);
}

// Returns the buffer itself, so the caller can empty it; closing the port does not.
QByteArray& TPdvDevice::MemoriaEnviada() { return d->memEnviada; }

// Works before activation too: a memory port keeps these bytes when it opens, while opening
// another type discards them.
void TPdvDevice::MemoriaResponder(const QByteArray& resposta) { d->pendente += resposta; }
