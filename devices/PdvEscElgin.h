#pragma once
#include "devices/PdvEscBematech.h"

// Elgin's receipt printers (the Vox model): Bematech's language with its own
// drawer, status and QR code.
class TPdvEscElgin : public TPdvEscBematech {
public:
    explicit TPdvEscElgin(TPdvPosPrinter* AOwner);

    QByteArray ComandoGaveta(int NumGaveta = 1) override;
    void LerStatus(TPdvPosPrinterStatus& AStatus) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
};

// The QR error-correction letter of a level: "M", "Q", "H" for 1, 2, 3, "L" otherwise.
QByteArray LetraNivelQrCode(int ErrorLevel);
