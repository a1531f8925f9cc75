#include "devices/PdvBALClass.h"

#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/ports/PdvDevice.h"
#include "platform/text/Windows1252.h"
#include "devices/PdvBAL.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr char ENQ = 0x05;
// Longest single wait on the port before the pending events are processed.
constexpr int FATIA_DE_LEITURA_MS = 50;

void processarEventos() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A frame begun with STX whose ETX or CR has not come yet.
bool quadroAberto(const QByteArray& lido) {
    const qsizetype stx = lido.lastIndexOf('\x02');
    if (stx < 0) return false;
    return lido.indexOf('\x03', stx + 1) < 0 && lido.indexOf('\r', stx + 1) < 0;
}

// At the time-out, a frame begun with STX that never ended after a whole
// frame (a repeat cut off, noise after the answer) is dropped: the answer is
// the whole frame. Alone, the open frame stays, read by the family's rule for
// a frame without end byte, unless every frame of the family ends
// (`quadroTemFim`): then it was cut off and is dropped too, with any open
// frame before it, leaving no weight rather than the digits that came
// ("01.2" of 01.250 read 1,200 kg).
QByteArray semQuadroAbertoNoFim(const QByteArray& lido, bool quadroTemFim) {
    if (!quadroAberto(lido)) return lido;
    const QByteArray antes = lido.left(lido.lastIndexOf('\x02'));
    if (quadroTemFim) return semQuadroAbertoNoFim(antes, true);
    const qsizetype stx = antes.lastIndexOf('\x02');
    if (stx < 0 || quadroAberto(antes)) return lido;
    return antes;
}

// What the scale itself sent. The port runs without handshake: XON and XOFF
// a scale or an adapter sends to pause its output come among the bytes and
// are never weight. The till's own request sent back (an adapter or a cable
// that echoes) comes before the scale's answer and is not part of it: a
// scale read by positions would read every field one byte off. Alone, the
// scale did not answer.
QByteArray semEcoNemFluxo(QByteArray lido) {
    lido.removeIf([](char c) { return c == '\x11' || c == '\x13'; });
    lido.remove(0, std::find_if(lido.cbegin(), lido.cend(), [](char c) { return c != ENQ; }) - lido.cbegin());
    return lido;
}

} // namespace

TPdvBALClass::TPdvBALClass(QObject* dono) {
    auto* componente = qobject_cast<TPdvBAL*>(dono);
    if (!componente) throw Excecao(QStringLiteral("Essa Classe deve ser instanciada por TPdvBAL"));
    fpDevice = &componente->Device();
    // The port object goes back to its default serial settings; its name and
    // time-out are the component's.
    fpDevice->RestaurarPadroes();
    fpModeloStr = QStringLiteral("Generica");
}

TPdvBALClass::~TPdvBALClass() { fpDevice = nullptr; }

double TPdvBALClass::EsperarPeso(int MillisecTimeOut, bool solicitar) {
    double peso = -1;
    QElapsedTimer relogio;
    relogio.start();
    while (peso == -1 && relogio.elapsed() < MillisecTimeOut) {
        if (solicitar) {
            SolicitarPeso();
            Pausar(200);
        }
        const qint64 leitura = std::max<qint64>(MillisecTimeOut - relogio.elapsed(), 1000);
        LeSerial(static_cast<int>(leitura));
        peso = fpUltimoPesoLido;
    }
    return peso;
}

void TPdvBALClass::Ativar() {
    if (fpAtivo) return;
    const QByteArray tracos(80, '-');
    GravaLog("\r\n" + tracos + "\r\nATIVAR - " +
             QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")).toLatin1() +
             " - Modelo: " + toWindows1252(fpModeloStr) + " - Porta: " + toWindows1252(fpDevice->Porta()) +
             "         Device: " + toWindows1252(fpDevice->DeviceToString()) + "\r\n" + tracos + "\r\n");
    if (!fpDevice->Porta().isEmpty()) fpDevice->Ativar();
    fpAtivo = true;
    fpUltimaResposta.clear();
    fpUltimoPesoLido = 0;
    fpRespostaNaoEPeso = false;
}

void TPdvBALClass::Desativar() {
    if (!fpDevice->Porta().isEmpty()) fpDevice->Desativar();
    fpAtivo = false;
}

void TPdvBALClass::SolicitarPeso() {
    GravaLog(Hora() + " TX -> " + QByteArray(1, ENQ), true);
    fpDevice->Limpar();
    fpDevice->EnviaString(QByteArray(1, ENQ));
}

void TPdvBALClass::LeSerial(int MillisecTimeOut) {
    fpUltimoPesoLido = 0;
    fpUltimaResposta.clear();
    try {
        fpUltimaResposta = LerDaPorta(MillisecTimeOut);
        GravaLog(Hora() + " RX <- " + fpUltimaResposta, true);
        fpUltimoPesoLido = InterpretarRepostaPeso(fpUltimaResposta);
    } catch (...) {
        fpUltimoPesoLido = -9;
    }
    GravaLog(LinhaDoPeso(), true);
}

double TPdvBALClass::LePeso(int MillisecTimeOut) {
    // The generic scale waits for a weight; the families that keep this
    // operation make a single attempt.
    if (fpModeloStr == QLatin1String("Generica")) return EsperarPeso(MillisecTimeOut, true);
    SolicitarPeso();
    Pausar(200);
    LeSerial(MillisecTimeOut);
    return fpUltimoPesoLido;
}

double TPdvBALClass::InterpretarRepostaPeso(const QByteArray& lida) {
    if (lida.isEmpty()) return 0;
    if (fpPosIni == 0 && fpPosFim == 0) return 0;
    const QByteArray resposta = UltimoQuadro(lida);
    return PesoDaResposta(Aparar(Copia(resposta, fpPosIni, fpPosFim)));
}

// --- byte-string helpers ---------------------------------------------------

QByteArray TPdvBALClass::Copia(const QByteArray& texto, qsizetype inicio, qsizetype quantidade) {
    if (inicio < 1) inicio = 1;
    if (quantidade <= 0 || inicio > texto.size()) return {};
    return texto.mid(inicio - 1, quantidade);
}

qsizetype TPdvBALClass::Posicao(const QByteArray& parte, const QByteArray& texto, qsizetype desde) {
    if (desde < 1) desde = 1;
    if (desde > texto.size()) return 0;
    return texto.indexOf(parte, desde - 1) + 1;
}

char TPdvBALClass::ByteEm(const QByteArray& texto, qsizetype posicao) {
    return posicao >= 1 && posicao <= texto.size() ? texto.at(posicao - 1) : char(0);
}

QByteArray TPdvBALClass::Aparar(const QByteArray& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && static_cast<unsigned char>(texto.at(inicio)) <= 32) ++inicio;
    while (fim > inicio && static_cast<unsigned char>(texto.at(fim - 1)) <= 32) --fim;
    return texto.mid(inicio, fim - inicio);
}

QByteArray TPdvBALClass::TrocarSeparador(const QByteArray& campo) {
    QByteArray r = campo;
    r.replace('.', ',');
    return r;
}

bool TPdvBALClass::LerDecimal(const QByteArray& campo, double& valor) {
    // The weight's grammar, one for every family: blanks around, a sign,
    // digits with at most one decimal comma (at least one digit in all).
    // Nothing else a scale writes in its weight field: an exponent, which
    // the decimal conversion would take ("1,5E3" as 1500 kg), is noise.
    qsizetype i = 0;
    const qsizetype n = campo.size();
    auto digito = [&](qsizetype k) { return k < n && campo.at(k) >= '0' && campo.at(k) <= '9'; };
    while (i < n && campo.at(i) == ' ') ++i;
    QByteArray normal;
    if (i < n && (campo.at(i) == '-' || campo.at(i) == '+')) normal.append(campo.at(i++));
    int digitos = 0;
    while (digito(i)) { normal.append(campo.at(i++)); ++digitos; }
    if (i < n && campo.at(i) == ',') {
        normal.append('.');
        ++i;
        while (digito(i)) { normal.append(campo.at(i++)); ++digitos; }
    }
    if (digitos == 0) return false;
    while (i < n && campo.at(i) == ' ') ++i;
    if (i != n) return false;
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok) return false;
    valor = v;
    return true;
}

bool TPdvBALClass::LerInteiro(const QByteArray& campo, long long& valor) {
    qsizetype i = 0;
    const qsizetype n = campo.size();
    while (i < n && campo.at(i) == ' ') ++i;
    bool negativo = false;
    if (i < n && (campo.at(i) == '-' || campo.at(i) == '+')) negativo = campo.at(i++) == '-';
    if (i >= n) return false;
    long long v = 0;
    for (; i < n; ++i) {
        const char c = campo.at(i);
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
    }
    if (negativo) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    valor = v;
    return true;
}

double TPdvBALClass::PesoDaLetra(const QByteArray& campo, bool comS) {
    const QByteArray aparado = Aparar(campo);
    if (aparado.isEmpty()) return 0;
    switch (aparado.at(0)) {
    case 'I': return -1;
    case 'N': return -2;
    case 'S': return comS ? -10 : 0;
    default: return 0;
    }
}

std::optional<double> TPdvBALClass::PesoDoCampo(const QByteArray& campo, int divisor, bool comS) {
    const QByteArray c = TrocarSeparador(campo);
    if (c.contains(',')) {
        double v = 0;
        if (LerDecimal(c, v)) return v;
    } else {
        long long v = 0;
        if (LerInteiro(c, v)) return static_cast<double>(v) / divisor;
    }
    const double letra = PesoDaLetra(c, comS);
    if (letra == 0) return std::nullopt;   // no known letter either
    return letra;
}

double TPdvBALClass::AplicarRegraNumero(const QByteArray& campo, int divisor, bool comS) {
    return PesoDoCampo(campo, divisor, comS).value_or(0);
}

double TPdvBALClass::PesoDaResposta(const QByteArray& campo, int divisor, bool comS) {
    const std::optional<double> peso = PesoDoCampo(campo, divisor, comS);
    return peso ? *peso : NaoEPeso();
}

QByteArray TPdvBALClass::UltimoQuadro(const QByteArray& resposta) {
    auto fimDeQuadro = [&](qsizetype i) {
        const char c = resposta.at(i);
        return c == '\x03' || c == '\r' || c == '\n';
    };
    qsizetype i = resposta.size();
    while (i > 0 && !fimDeQuadro(i - 1)) --i;   // bytes after the last end
    while (i > 0 && fimDeQuadro(i - 1)) --i;    // the last frame's end bytes
    while (i > 0 && !fimDeQuadro(i - 1)) --i;   // the last frame
    return resposta.mid(i);
}

QByteArray TPdvBALClass::Traduzir(const QByteArray& dados) {
    QByteArray r;
    r.reserve(dados.size());
    for (char ch : dados) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E) {
            r.append(ch);
            continue;
        }
        const char* nome = nullptr;
        switch (c) {
        case 0x00: nome = "NUL"; break;
        case 0x01: nome = "SOH"; break;
        case 0x02: nome = "STX"; break;
        case 0x03: nome = "ETX"; break;
        case 0x05: nome = "ENQ"; break;
        case 0x06: nome = "ACK"; break;
        case 0x08: nome = "BS"; break;
        case 0x09: nome = "TAB"; break;
        case 0x0A: nome = "LF"; break;
        case 0x0C: nome = "FF"; break;
        case 0x0D: nome = "CR"; break;
        case 0x11: nome = "WAK"; break;
        case 0x15: nome = "NAK"; break;
        case 0x1B: nome = "ESC"; break;
        case 0x1C: nome = "FS"; break;
        case 0x1D: nome = "GS"; break;
        default: break;
        }
        r.append('[');
        r.append(nome ? QByteArray(nome) : QByteArray::number(c));
        r.append(']');
    }
    return r;
}

// --- trace and port ----------------------------------------------------------

void TPdvBALClass::GravaLog(const QByteArray& texto, bool traduzir) const {
    if (fpArqLOG.isEmpty()) return;
    QFile arquivo(fpArqLOG);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    arquivo.write((traduzir ? Traduzir(texto) : texto) + "\r\n");
}

QByteArray TPdvBALClass::Hora() {
    return " - " + QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss:zzz")).toLatin1();
}

QByteArray TPdvBALClass::LinhaDoPeso() const {
    return "              UltimoPesoLido: " + toWindows1252(floatParaTexto(fpUltimoPesoLido)) +
           " - Resposta: " + fpUltimaResposta;
}

QByteArray TPdvBALClass::LerDaPorta(int MillisecTimeOut, const QByteArray& terminador) {
    fpRespostaNaoEPeso = false;
    QByteArray lido;
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        const qint64 resta = MillisecTimeOut - relogio.elapsed();
        if (resta <= 0) break;
        const int fatia = static_cast<int>(std::min<qint64>(resta, FATIA_DE_LEITURA_MS));
        const qint64 inicioDaFatia = relogio.elapsed();
        const QByteArray parte = fpDevice->LeString(fatia, 0, terminador);
        lido += parte;
        if (!terminador.isEmpty() && lido.endsWith(terminador)) break;
        // Without a terminator the answer is complete once the line goes quiet,
        // unless a frame begun with STX still lacks its ETX or CR: a pause in
        // the middle of a frame must not leave half a weight.
        // The till's own request echoed back (and the adapter's XON/XOFF) is
        // not the scale's answer: a slow scale is still awaited after it.
        if (terminador.isEmpty() && parte.isEmpty()) {
            const QByteArray daBalanca = semEcoNemFluxo(lido);
            if (!daBalanca.isEmpty() && !quadroAberto(daBalanca)) break;
        }
        processarEventos();
        // A port that answers at once with nothing must not turn the wait into a busy loop.
        const qint64 gasto = relogio.elapsed() - inicioDaFatia;
        if (parte.isEmpty() && gasto < fatia)
            Pausar(static_cast<int>(std::min<qint64>(fatia - gasto, MillisecTimeOut - relogio.elapsed())));
    }
    lido = semEcoNemFluxo(lido);
    if (!terminador.isEmpty()) return lido;
    const QByteArray resposta = semQuadroAbertoNoFim(lido, fpQuadroTemFim);
    // Only a cut frame came: the scale answered, with no weight. (With
    // anything before it, the family's rule reads what is left.)
    if (resposta.isEmpty() && !lido.isEmpty()) NaoEPeso();
    return resposta;
}

void TPdvBALClass::Pausar(int milissegundos) {
    if (milissegundos <= 0) return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milissegundos));
        return;
    }
    QEventLoop laco;
    QTimer::singleShot(milissegundos, Qt::PreciseTimer, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}
