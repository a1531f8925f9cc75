#include "devices/PdvEscPosHookEpsonDLL.h"

TEpsonUSBPrinter::TEpsonUSBPrinter() {
    fpPrinterName = QStringLiteral("EPSON");
    fpLibName = QStringLiteral("InterfaceEpsonNF.dll");
}

TEpsonUSBPrinter::~TEpsonUSBPrinter() {
    try {
        Shutdown();
    } catch (...) {
    }
}

bool TEpsonUSBPrinter::CanInitilize() {
    return vendor::bibliotecaDisponivel(QStringLiteral("InterfaceEpsonNF.dll"));
}

void TEpsonUSBPrinter::BindLibraryFunctions() {
    if (Initialized()) return;
    BindFunction(fpLibName, QStringLiteral("IniciaPorta"), xEpsonIniciaPorta);
    BindFunction(fpLibName, QStringLiteral("FechaPorta"), xEpsonFechaPorta);
    BindFunction(fpLibName, QStringLiteral("ComandoTX"), xEpsonComandoTX);
    BindFunction(fpLibName, QStringLiteral("Le_Status"), xEpsonLeStatus);
    BindFunction(fpLibName, QStringLiteral("Le_Status_Slip"), xEpsonLeStatusSlip);
    BindFunction(fpLibName, QStringLiteral("Le_Status_Gaveta"), xEpsonLeStatusGaveta);
    BindFunction(fpLibName, QStringLiteral("LeModelo"), xEpsonLeModelo);
    BindFunction(fpLibName, QStringLiteral("LeNumeroSerie"), xEpsonLeNumeroSerie);
    BindFunction(fpLibName, QStringLiteral("LeMICR"), xEpsonLeMICR);
}

void TEpsonUSBPrinter::ReleaseLibraryFunctions() {
    TPdvPosPrinterHook::ReleaseLibraryFunctions();
    xEpsonIniciaPorta = nullptr;
    xEpsonFechaPorta = nullptr;
    xEpsonComandoTX = nullptr;
    xEpsonLeStatus = nullptr;
    xEpsonLeStatusGaveta = nullptr;
    xEpsonLeStatusSlip = nullptr;
    xEpsonLeModelo = nullptr;
    xEpsonLeNumeroSerie = nullptr;
    xEpsonLeMICR = nullptr;
}

void TEpsonUSBPrinter::Init() {
    if (Initialized()) return;
    TPdvPosPrinterHook::Init();
    FStatusToRead = 0;
    FInfoToRead = QLatin1Char(' ');
    FModelo.clear();
}

void TEpsonUSBPrinter::Open(const QString& APort) {
    if (Connected()) return;
    TPdvPosPrinterHook::Open(APort);
    try {
        if (xEpsonIniciaPorta(fpPort.toLatin1()) != 1)
            throw Excecao(QStringLiteral("Erro ao Abrir porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    } catch (...) {
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TEpsonUSBPrinter::Close() {
    if (!Connected()) return;
    if (xEpsonFechaPorta() != 1)
        throw Excecao(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    TPdvPosPrinterHook::Close();
}

void TEpsonUSBPrinter::WriteData(const QByteArray& AData) {
    RequireConnected();
    // Queries are answered by the library at the next read; only the first two
    // bytes are compared.
    const QByteArray inicio = AData.left(2);
    if (inicio == QByteArray("\x10\x04", 2)) {
        FStatusToRead = AData.size() > 2 ? static_cast<quint8>(AData[2]) : 0;
        return;
    }
    if (inicio == QByteArray("\x1D\x49", 2)) {
        FInfoToRead = AData.size() > 2 ? QChar(static_cast<quint8>(AData[2])) : QLatin1Char(' ');
        return;
    }
    if (inicio == QByteArray("\x1C\x62", 2)) {
        FInfoToRead = QLatin1Char('b');
        return;
    }
    if (xEpsonComandoTX(AData, static_cast<int>(AData.size())) != 1)
        throw Excecao(QStringLiteral("Erro ao Enviar Dados para porta %1 da impressora %2").arg(fpPort, fpPrinterName));
}

QByteArray TEpsonUSBPrinter::ReadData(int /*NumBytes*/, int /*ATimeOut*/) {
    RequireConnected();
    if (FStatusToRead > 0) return LerStatusPendente();
    if (FInfoToRead != QLatin1Char(' ')) return LerInfoPendente();
    return {};
}

// The status byte of the pending real-time status query (DLE EOT n).
QByteArray TEpsonUSBPrinter::LerStatusPendente() {
    quint8 b = 0;
    auto ligar = [&b](int bit) { b |= static_cast<quint8>(1u << bit); };
    switch (FStatusToRead) {
    case 1:
        b = 0x12;   // the fixed bits of a printer status answer
        if (xEpsonLeStatusGaveta() == 2) ligar(2);
        break;
    case 2: {
        b = 0x12;   // the fixed bits of a printer status answer
        const int r = xEpsonLeStatus();
        if (r == 0) ligar(6);
        if (r == 9) ligar(2);
        if (r == 32) ligar(5);
        break;
    }
    case 4: {
        b = 0x12;   // the fixed bits of a printer status answer
        const int r = xEpsonLeStatus();
        // The paper sensors report in pairs of bits: near end 2 and 3, out 5 and 6.
        if (r == 5) {
            ligar(2);
            ligar(3);
        }
        if (r == 32) {
            ligar(5);
            ligar(6);
        }
        break;
    }
    case 5: {
        QByteArray slip(4, ' ');
        xEpsonLeStatusSlip(slip);   // the buffer is read whatever the call answers
        b = 0x06;
        if (slip[0] == '1') ligar(3);
        if (slip[1] != '1') ligar(5);
        if (slip[2] != '1') ligar(6);
        break;
    }
    default: break;
    }
    FStatusToRead = 0;
    return QByteArray(1, static_cast<char>(b));
}

// The answer to the pending identification query (GS I n) or cheque query.
QByteArray TEpsonUSBPrinter::LerInfoPendente() {
    QByteArray resposta;
    switch (FInfoToRead.unicode()) {
    case '2': resposta = QByteArray(1, CachedModel().contains(QLatin1String("H6000")) ? '\x0A' : '\x02'); break;
    case 'A': resposta = "A"; break;
    case 'B': resposta = "_EPSON"; break;
    case 'C': resposta = CachedModel().toLatin1(); break;
    case 'D': {
        QByteArray numero(32, ' ');
        if (xEpsonLeNumeroSerie(numero) == 1) resposta = numero.trimmed();
        break;
    }
    default: break;   // "b" (cheque reading) and anything else: nothing
    }
    FInfoToRead = QLatin1Char(' ');
    return resposta;
}

QString TEpsonUSBPrinter::CachedModel() {
    if (FModelo.isEmpty()) {
        QByteArray modelo(32, ' ');
        if (xEpsonLeModelo(modelo) == 1) FModelo = QString::fromLatin1(modelo.trimmed());
    }
    return FModelo;
}

namespace {
// The hooks are registered when the program starts (Elgin first).
[[maybe_unused]] const bool registrados = (RegistrarHooksDeBibliotecas(), true);
}  // namespace
