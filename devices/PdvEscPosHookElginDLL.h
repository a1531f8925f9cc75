#pragma once
#include "devices/PdvEscPosHook.h"
#include "devices/vendor/HprtPrinter.h"

// The Elgin USB printer reached through the HprtPrinter library: the bytes of
// the Epson command set pass through the library's printer object unchanged.
class TElginUSBPrinter : public TPdvPosPrinterHook {
public:
    TElginUSBPrinter();
    ~TElginUSBPrinter() override;

    // Initialised while the library's printer object exists.
    bool Initialized() const override { return FPrinter != nullptr; }

    void BindLibraryFunctions() override;
    void ReleaseLibraryFunctions() override;
    void Init() override;
    void Shutdown() override;
    void Open(const QString& APort) override;
    void Close() override;
    void WriteData(const QByteArray& AData) override;
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

    // Whether our HprtPrinter library is available (see vendor::bibliotecaDisponivel).
    static bool CanInitilize();
    static QString Brand() { return QStringLiteral("ELGIN"); }

    HprtPrinter::TImpressoraHprt* Printer() const { return FPrinter; }

protected:
    QString NomeDaClasse() const override { return QStringLiteral("TElginUSBPrinter"); }

private:
    void CreatePrinterObject();

    HprtPrinter::TImpressoraHprt* FPrinter = nullptr;
    decltype(&HprtPrinter::PrtPrinterCreatorW) xPrtPrinterCreatorW = nullptr;
    decltype(&HprtPrinter::PrtPortOpenW) xPrtPortOpenW = nullptr;
    decltype(&HprtPrinter::PrtPortClose) xPrtPortClose = nullptr;
    decltype(&HprtPrinter::PrtDirectIO) xPrtDirectIO = nullptr;
};

// Binds a library function by name, as the hooks load their libraries at run
// time: raises "Erro ao carregar a função: ..." when the library is withdrawn
// or lacks the function.
template <class F>
void BindFunction(const QString& ALibName, const QString& AFunctionName, F*& AFunc) {
    AFunc = vendor::procurarFuncao<F>(ALibName, AFunctionName);
    if (!AFunc)
        throw EPdvPosPrinterHook(QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2").arg(AFunctionName, ALibName));
}

// Registers the library hooks, Elgin first and Epson second (so a bare "DLL"
// port takes the Elgin library when both are available). Repeated calls
// change nothing. It also runs when the program starts.
void RegistrarHooksDeBibliotecas();
