#pragma once
#include "devices/PdvPosPrinterClass.h"

// Daruma's receipt printers.
class TPdvEscDaruma : public TPdvPosPrinterClass {
public:
    explicit TPdvEscDaruma(TPdvPosPrinter* AOwner);

    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoGaveta(int NumGaveta = 1) override;
    QByteArray ComandoInicializa() override;
    void Configurar() override;
    void LerStatus(TPdvPosPrinterStatus& AStatus) override;
    QString LerInfo() override;
    QByteArray ComandoLogo() override;

    // Whether the configuration command has been sent.
    bool FConfigurado = false;
};

// The configuration command: 1B C6, thirty "X", the character, nine "X".
QByteArray MontarConfiguracaoDaruma(char c);
