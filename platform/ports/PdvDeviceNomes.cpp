// Port names: the kind a name selects, the device it reaches, the lists the
// printer configuration form offers, and the USB printer identification.
#include "platform/ports/PdvDevice.h"
#include "platform/ports/PdvDeviceInterno.h"

#include "platform/fs/Arquivos.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPortInfo>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

// While this is empty, mapaEfetivo rereads the environment variable on each call. Once set, it
// replaces the variable entirely: the two are not merged. Only definirMapaDePortas writes it, with
// keys already trimmed and upper-cased.
std::optional<QMap<QString, QString>> mapaDefinido;

bool comeca(const QString& s, const char* prefixo) {
    return s.startsWith(QLatin1String(prefixo), Qt::CaseInsensitive);
}

// The number after a prefix ("COM3" → 3); 0 when it is not a positive number.
int numeroApos(const QString& s, int tamanhoPrefixo) {
    // Text past the prefix must be a whole number once trimmed, so "COM 3" gives 3, while "COM",
    // "COMX" and "COM0" all give 0, which callers take as no usable port.
    bool ok = false;
    const int n = s.mid(tamanhoPrefixo).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Keys come out upper-cased, so a lookup must upper-case its name first. A name repeated in the
// variable keeps its last path, because insert replaces the earlier one.
QMap<QString, QString> mapaEfetivo() {
    if (mapaDefinido) return *mapaDefinido;
    QMap<QString, QString> mapa;
    const QString texto = qEnvironmentVariable("KELV100_PORTAS");
    for (const QString& item : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype igual = item.indexOf(QLatin1Char('='));
        // Drops an item with no "=" or with nothing before it. Only the first "=" splits, so a
        // path may itself contain one.
        if (igual <= 0) continue;
        const QString nome = item.left(igual).trimmed().toUpper();
        const QString caminho = item.mid(igual + 1).trimmed();
        if (!nome.isEmpty() && !caminho.isEmpty()) mapa.insert(nome, caminho);
    }
    return mapa;
}

// The print queues `lpstat -e` lists; empty when there is no lpstat.
QStringList filasDeImpressao() {
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty()) return {};
    QProcess p;
    p.start(lpstat, {QStringLiteral("-e")});
    // These waits block the caller: up to 5 s for the start and 10 s for the run, plus 1 s after a
    // kill. Whatever reaches this function can stall that long when the print system hangs.
    if (!p.waitForStarted(5000)) return {};
    if (!p.waitForFinished(10000)) {
        p.kill();
        // Lets the killed process end before p is destroyed, since QProcess must not be destroyed
        // while its process still runs.
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    QStringList filas;
    const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const QString& linha : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString fila = linha.trimmed();
        if (!fila.isEmpty()) filas << fila;
    }
    return filas;
}

// An absolute name is kept and a bare one gets the folder in front: "USB:lp1" reaches here as
// "lp1" and becomes "/dev/usb/lp1".
QString naPastaDev(const QString& nome, const char* pasta) {
    if (nome.startsWith(QLatin1Char('/'))) return nome;
    return QLatin1String(pasta) + nome;
}

// A device id field ("MFG:EPSON;") under its long or short key.
QString campoDoId(const QList<QByteArray>& campos, const char* longo, const char* curto) {
    for (const QByteArray& campo : campos) {
        const qsizetype dois = campo.indexOf(':');
        if (dois <= 0) continue;
        const QByteArray chave = campo.left(dois).trimmed().toUpper();
        // The first matching field wins. Its value is upper-cased too, which is why
        // interpretarIdDispositivo can compare against upper-case literals only.
        if (chave == longo || chave == curto) return QString::fromLatin1(campo.mid(dois + 1)).trimmed().toUpper();
    }
    return {};
}

}  // namespace

// The switch has no default, so a compiler can warn when a new kind is not named here; the last
// return serves values outside the enum.
QString nomeDoTipoDePorta(TPdvDeviceType t) {
    switch (t) {
    case dtNenhum: return QStringLiteral("dtNenhum");
    case dtFile: return QStringLiteral("dtFile");
    case dtSerial: return QStringLiteral("dtSerial");
    case dtParallel: return QStringLiteral("dtParallel");
    case dtTCP: return QStringLiteral("dtTCP");
    case dtRawPrinter: return QStringLiteral("dtRawPrinter");
    case dtHook: return QStringLiteral("dtHook");
    case dtUSB: return QStringLiteral("dtUSB");
    case dtBlueTooth: return QStringLiteral("dtBlueTooth");
    case dtMemoria: return QStringLiteral("dtMemoria");
    }
    return QStringLiteral("dtNenhum");
}

// The order of the tests decides. Explicit prefixes come before the ".TXT" ending, so "RAW:A.TXT"
// is a queue; the ending comes before "COM", so "COMPRAS.TXT" is a file. The specific /dev/
// folders must precede the general "/dev/", which would otherwise claim them as serial. Only a
// name that passes every test runs lpstat, so an unknown name is the slow case, and a queue whose
// name starts with "COM", "LPT" or "USB" is reached only through "RAW:".
TPdvDeviceType tipoDaPorta(const QString& nome) {
    const QString porta = nome.trimmed();
    if (porta.isEmpty()) return dtNenhum;
    if (comeca(porta, "DLL")) return dtHook;
    if (comeca(porta, "RAW:")) return dtRawPrinter;
    if (comeca(porta, "TCP:")) return dtTCP;
    if (comeca(porta, "BTH:")) return dtBlueTooth;
    if (comeca(porta, "MEM:")) return dtMemoria;
    if (comeca(porta, "FILE:") || porta.endsWith(QLatin1String(".TXT"), Qt::CaseInsensitive)) return dtFile;
    if (comeca(porta, "COM")) return dtSerial;
    if (comeca(porta, "LPT")) return dtParallel;
    if (comeca(porta, "USB")) return dtUSB;
    if (comeca(porta, "/dev/usb/")) return dtUSB;
    if (comeca(porta, "/dev/lp")) return dtParallel;
    if (comeca(porta, "/dev/rfcomm")) return dtBlueTooth;
    if (comeca(porta, "/dev/")) return dtSerial;
    // The bare name of an installed print queue is a raw port.
    for (const QString& fila : filasDeImpressao())
        if (fila.compare(porta, Qt::CaseInsensitive) == 0) return dtRawPrinter;
    return dtNenhum;
}

// The kind rests on the prefix alone, so this is where a malformed name is turned down: "COMX" is
// dtSerial but yields an empty string.
QString dispositivoDaPorta(const QString& nome) {
    const QString porta = nome.trimmed();
    switch (tipoDaPorta(porta)) {
    case dtNenhum: return {};
    case dtSerial: {
        if (porta.startsWith(QLatin1Char('/'))) return porta;
        const auto mapa = mapaEfetivo();
        // The map is consulted before the number, so it can redirect "COM3" and can also give a
        // device to a "COM" name that has no number.
        const auto achado = mapa.constFind(porta.toUpper());
        if (achado != mapa.constEnd()) return achado.value();
        // Ports count from 1 and devices from 0: "COM3" gives n = 3 and "/dev/ttyS2".
        const int n = numeroApos(porta, 3);
        return n > 0 ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : QString();
    }
    case dtParallel: {
        if (porta.startsWith(QLatin1Char('/'))) return porta;
        const int n = numeroApos(porta, 3);
        return n > 0 ? QStringLiteral("/dev/lp%1").arg(n - 1) : QString();
    }
    case dtUSB: {
        if (porta.startsWith(QLatin1Char('/'))) return porta;
        if (porta.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0) return QStringLiteral("/dev/usb/lp0");
        // Needs a colon right after "USB" and at least one character behind it, so "USB:" and
        // "USB1" both end as unusable.
        if (porta.size() > 4 && porta.at(3) == QLatin1Char(':')) return naPastaDev(porta.mid(4).trimmed(), "/dev/usb/");
        return {};
    }
    case dtBlueTooth: {
        if (porta.startsWith(QLatin1Char('/'))) return porta;
        const QString resto = porta.mid(4).trimmed();
        return resto.isEmpty() ? QString() : naPastaDev(resto, "/dev/");
    }
    case dtFile:
        return comeca(porta, "FILE:") ? porta.mid(5).trimmed() : porta;
    case dtRawPrinter:
        return comeca(porta, "RAW:") ? porta.mid(4).trimmed() : porta;
    case dtTCP: {
        const QString resto = porta.mid(4).trimmed();
        // The last colon separates the port: "TCP:caixa:9101" gives "caixa:9101" and "TCP:caixa"
        // gives "caixa:9100". A colon with nothing after it fails the conversion and makes the
        // name unusable instead of falling back to 9100.
        const qsizetype dois = resto.lastIndexOf(QLatin1Char(':'));
        const QString host = (dois >= 0 ? resto.left(dois) : resto).trimmed();
        if (host.isEmpty()) return {};
        int numero = 9100;
        if (dois >= 0) {
            bool ok = false;
            numero = resto.mid(dois + 1).trimmed().toInt(&ok);
            if (!ok || numero <= 0 || numero > 65535) return {};
        }
        return host + QLatin1Char(':') + QString::number(numero);
    }
    case dtHook:
    case dtMemoria:
        return porta;
    }
    return {};
}

namespace pdvdevice {

QString resolverCaminho(const QString& caminho) {
    // An exact match wins without a search, so a name that is already right is never swapped for
    // one differing in case.
    if (caminho.isEmpty() || QFileInfo::exists(caminho)) return caminho;
    // Settings keep port names upper-cased: find the real spelling.
    if (caminho.startsWith(QLatin1Char('/'))) return acharArquivo(QStringLiteral("/"), caminho.mid(1));
    return acharArquivo(QString(), caminho);
}

// Turns the upper-cased name that dispositivoDaPorta returns into the spelling lpstat lists, such
// as "CAIXA" into "Caixa". Each call runs lpstat again, with its waits.
QString filaReal(const QString& fila) {
    for (const QString& f : filasDeImpressao())
        if (f.compare(fila, Qt::CaseInsensitive) == 0) return f;
    return fila;
}

}  // namespace pdvdevice

void TPdvDevice::definirMapaDePortas(const QMap<QString, QString>& mapa) {
    if (mapa.isEmpty()) {
        mapaDefinido.reset();
        return;
    }
    QMap<QString, QString> normalizado;
    // Keys get the form dispositivoDaPorta looks up. Keys that differ only in case or outer spaces
    // collapse into one, and the last in the map's order stays.
    for (auto it = mapa.constBegin(); it != mapa.constEnd(); ++it)
        normalizado.insert(it.key().trimmed().toUpper(), it.value().trimmed());
    mapaDefinido = normalizado;
}

QStringList TPdvDevice::AcharPortasSeriais() {
    const auto mapa = mapaEfetivo();
    QStringList nomes;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString caminho = info.systemLocation();
        QString nome;
        // Goes from path back to name. The loop does not stop at a match, so when several COM
        // names share a path the last in text order is shown: "COM2" rather than "COM10".
        for (auto it = mapa.constBegin(); it != mapa.constEnd(); ++it)
            if (it.value() == caminho && it.key().startsWith(QLatin1String("COM"))) nome = it.key();
        if (nome.isEmpty() && caminho.startsWith(QLatin1String("/dev/ttyS"))) {
            bool ok = false;
            // 9 is the length of "/dev/ttyS", so "/dev/ttyS0" becomes "COM1". A path with letters
            // there, such as "/dev/ttySAC0", fails the conversion and is listed as a path.
            const int n = caminho.mid(9).toInt(&ok);
            if (ok && n >= 0) nome = QStringLiteral("COM%1").arg(n + 1);
        }
        nomes << (nome.isEmpty() ? caminho : nome);
    }
    // COM names in number order, then the paths.
    std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) {
        const bool ca = a.startsWith(QLatin1String("COM")), cb = b.startsWith(QLatin1String("COM"));
        if (ca != cb) return ca;
        // Compares as numbers, so that COM2 comes before COM10.
        if (ca) return a.mid(3).toInt() < b.mid(3).toInt();
        return a < b;
    });
    nomes.removeDuplicates();
    return nomes;
}

QStringList TPdvDevice::AcharPortasUSB() {
    QDir pasta(QStringLiteral("/dev/usb"));
    QStringList nomes;
    // QDir::System is needed because device nodes are not regular files. A printer the user may
    // not both read and write is left out, and a missing folder gives an empty list.
    const QStringList entradas = pasta.entryList({QStringLiteral("lp*")}, QDir::System | QDir::Files | QDir::Readable | QDir::Writable);
    for (const QString& e : entradas) nomes << pasta.filePath(e);
    std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) {
        // Shorter names first puts lp2 before lp10 without parsing the number.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return nomes;
}

QStringList TPdvDevice::AcharImpressorasRaw() {
    QStringList nomes;
    // With the prefix, a chosen entry is recognised by tipoDaPorta without another lpstat run.
    for (const QString& fila : filasDeImpressao()) nomes << QStringLiteral("RAW:") + fila;
    return nomes;
}

// Both arguments are in and out: they change only on a clear match. "MFG:Epson;CMD:ESC/POS;" sets
// a receipt printer and protocol 1, while the same maker without ESC/POS in its command list
// leaves both as they came. The other makers are accepted on their name alone.
void TPdvDevice::interpretarIdDispositivo(const QByteArray& id, TPdvHardware& tipo, int& protocolo) {
    const QList<QByteArray> campos = id.split(';');
    const QString fabricante = campoDoId(campos, "MANUFACTURER", "MFG");
    const QString comandos = campoDoId(campos, "COMMAND SET", "CMD");
    if (fabricante.isEmpty() && comandos.isEmpty()) return;

    // Label-printer languages say it plainly.
    const QStringList comandosDeEtiqueta = comandos.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Runs before the maker tests, so a label language decides even for a maker listed below.
    // Whole items are compared, not substrings, and protocolo is left untouched.
    for (const QString& c : comandosDeEtiqueta) {
        const QString cmd = c.trimmed();
        if (cmd == QLatin1String("ZPL") || cmd == QLatin1String("EPL") || cmd == QLatin1String("EPL2") ||
            cmd == QLatin1String("TSPL") || cmd == QLatin1String("TSPL2") || cmd == QLatin1String("CPCL") ||
            cmd == QLatin1String("DPL")) {
            tipo = TPdvHardware::ImpressoraEtiqueta;
            return;
        }
    }
    // Command sets of the receipt-printer component: 1 Epson ESC/POS,
    // 2 Bematech, 3 Daruma, 11 Datecs.
    if (fabricante.contains(QLatin1String("EPSON")) && comandos.contains(QLatin1String("ESC/POS"))) {
        tipo = TPdvHardware::ImpressoraRecibo;
        protocolo = 1;
    } else if (fabricante.contains(QLatin1String("BEMATECH"))) {
        tipo = TPdvHardware::ImpressoraRecibo;
        protocolo = 2;
    } else if (fabricante.contains(QLatin1String("DARUMA"))) {
        tipo = TPdvHardware::ImpressoraRecibo;
        protocolo = 3;
    } else if (fabricante.contains(QLatin1String("DATECS"))) {
        tipo = TPdvHardware::ImpressoraRecibo;
        protocolo = 11;
    }
}
