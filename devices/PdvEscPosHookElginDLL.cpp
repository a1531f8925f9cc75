/*
 * Drives an ELGIN USB printer through function pointers looked up in HprtPrinter.dll.
 * BindLibraryFunctions fills the pointers, Init creates the library's printer object, and Open,
 * WriteData, ReadData and Close hand that object back on each call. Initialized() follows
 * FPrinter, so the pointers must be bound before CreatePrinterObject calls through them.
 */
#include "devices/PdvEscPosHookElginDLL.h"

#include "devices/PdvEscPosHookEpsonDLL.h"

TElginUSBPrinter::TElginUSBPrinter() {
    fpPrinterName = QStringLiteral("ELGIN");
    fpLibName = QStringLiteral("HprtPrinter.dll");
}

TElginUSBPrinter::~TElginUSBPrinter() {
    // An exception leaving a destructor would end the program, so a failing shutdown is swallowed.
    try {
        Shutdown();
    } catch (...) {
    }
}

bool TElginUSBPrinter::CanInitilize() {
    return vendor::bibliotecaDisponivel(QStringLiteral("HprtPrinter.dll"));
}

void TElginUSBPrinter::BindLibraryFunctions() {
    if (Initialized()) return;
    BindFunction(fpLibName, QStringLiteral("PrtPrinterCreatorW"), xPrtPrinterCreatorW);
    BindFunction(fpLibName, QStringLiteral("PrtPortOpenW"), xPrtPortOpenW);
    BindFunction(fpLibName, QStringLiteral("PrtPortClose"), xPrtPortClose);
    BindFunction(fpLibName, QStringLiteral("PrtDirectIO"), xPrtDirectIO);
}

void TElginUSBPrinter::ReleaseLibraryFunctions() {
    TPdvPosPrinterHook::ReleaseLibraryFunctions();
    xPrtPrinterCreatorW = nullptr;
    xPrtPortOpenW = nullptr;
    xPrtPortClose = nullptr;
    xPrtDirectIO = nullptr;
}

void TElginUSBPrinter::Init() {
    if (Initialized()) return;
    TPdvPosPrinterHook::Init();
    try {
        CreatePrinterObject();
    } catch (...) {
        // FPrinter is already null here; the base flag is taken back too, so a later Init can
        // start again.
        fpInitialized = false;
        throw;
    }
}

void TElginUSBPrinter::CreatePrinterObject() {
    FPrinter = nullptr;
    const int resultado = xPrtPrinterCreatorW(&FPrinter, QStringLiteral("i7"));
    if (resultado != 0) {
        // Whatever the failed call left in the pointer is dropped, or Initialized() would report
        // true.
        FPrinter = nullptr;
        throw EPdvPosPrinterHook(QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: %1").arg(resultado));
    }
}

void TElginUSBPrinter::Shutdown() {
    TPdvPosPrinterHook::Shutdown();
    // Cleared after the base shutdown, since a Close reached from there still needs the object.
    FPrinter = nullptr;
}

void TElginUSBPrinter::Open(const QString& APort) {
    if (Connected()) return;
    TPdvPosPrinterHook::Open(APort);
    try {
        if (xPrtPortOpenW(FPrinter, fpPort) != 0)
            throw Excecao(QStringLiteral("Erro ao Abrir porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    } catch (...) {
        // Undoes the connected state, so Connected() does not block the next Open.
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TElginUSBPrinter::Close() {
    if (!Connected()) return;
    // A refused close throws before the base Close, so the hook still counts as connected.
    if (xPrtPortClose(FPrinter) != 0)
        throw Excecao(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    TPdvPosPrinterHook::Close();
}

void TElginUSBPrinter::WriteData(const QByteArray& AData) {
    RequireConnected();
    // Bytes the library did not send (its port closed under it, a write
    // failure) are a failure, as with the Epson library: the receipt is not
    // taken as printed.
    if (xPrtDirectIO(FPrinter, AData.constData(), static_cast<int>(AData.size()), nullptr, 0, nullptr) !=
        HprtPrinter::kSucesso)
        throw Excecao(QStringLiteral("Erro ao Enviar Dados para porta %1 da impressora %2").arg(fpPort, fpPrinterName));
}

QByteArray TElginUSBPrinter::ReadData(int /*NumBytes*/, int /*ATimeOut*/) {
    RequireConnected();
    QByteArray resposta(1024, ' ');
    int lidos = 0;
    // The arguments NumBytes and ATimeOut are ignored: up to 1024 bytes are asked for, and lidos
    // alone decides the length, 0 giving an empty answer.
    xPrtDirectIO(FPrinter, nullptr, 0, resposta.data(), static_cast<int>(resposta.size()), &lidos);
    resposta.truncate(std::max(0, lidos));
    return resposta;
}

void RegistrarHooksDeBibliotecas() {
    // Both hook sources call this at start-up in no fixed order; registering both here keeps Elgin
    // first.
    AddHookClass<TElginUSBPrinter>();
    AddHookClass<TEpsonUSBPrinter>();
}

namespace {
// The hooks are registered when the program starts.
[[maybe_unused]] const bool registrados = (RegistrarHooksDeBibliotecas(), true);
}  // namespace
