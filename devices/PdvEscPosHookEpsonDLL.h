#pragma once
#include <QChar>

#include "devices/PdvEscPosHook.h"
#include "devices/PdvEscPosHookElginDLL.h"
#include "devices/vendor/InterfaceEpsonNF.h"

// The Epson USB printer reached through the InterfaceEpsonNF library. The
// Epson command set's status and identification queries are not sent: the
// library is asked instead, and its answers are given back to the next read
// in the bytes the command set decodes.
class TEpsonUSBPrinter : public TPdvPosPrinterHook {
public:
    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;

    void BindLibraryFunctions() override;
    void ReleaseLibraryFunctions() override;
    void Init() override;
    void Open(const QString& APort) override;
    void Close() override;
    void WriteData(const QByteArray& AData) override;
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

    // Whether our InterfaceEpsonNF library is available (see vendor::bibliotecaDisponivel).
    static bool CanInitilize();
    static QString Brand() { return QStringLiteral("EPSON"); }

protected:
    QString NomeDaClasse() const override { return QStringLiteral("TEpsonUSBPrinter"); }

private:
    QByteArray LerStatusPendente();
    QByteArray LerInfoPendente();
    QString CachedModel();

    decltype(&InterfaceEpsonNF::IniciaPorta) xEpsonIniciaPorta = nullptr;
    decltype(&InterfaceEpsonNF::FechaPorta) xEpsonFechaPorta = nullptr;
    decltype(&InterfaceEpsonNF::ComandoTX) xEpsonComandoTX = nullptr;
    decltype(&InterfaceEpsonNF::Le_Status) xEpsonLeStatus = nullptr;
    decltype(&InterfaceEpsonNF::Le_Status_Gaveta) xEpsonLeStatusGaveta = nullptr;
    decltype(&InterfaceEpsonNF::Le_Status_Slip) xEpsonLeStatusSlip = nullptr;
    decltype(&InterfaceEpsonNF::LeModelo) xEpsonLeModelo = nullptr;
    decltype(&InterfaceEpsonNF::LeNumeroSerie) xEpsonLeNumeroSerie = nullptr;
    decltype(&InterfaceEpsonNF::LeMICR) xEpsonLeMICR = nullptr;
    int FStatusToRead = 0;               // the status query waiting for its answer, 0 for none
    QChar FInfoToRead = QLatin1Char(' ');   // the information query waiting, blank for none
    QString FModelo;                     // the model read from the library, kept until the next Init
};
