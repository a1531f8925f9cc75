#pragma once
#include "devices/PdvEscPosEpson.h"

// Diebold's receipt printers: ESC/POS with their own QR code, logo and italics.
class TPdvEscDiebold : public TPdvEscPosEpson {
public:
    explicit TPdvEscDiebold(TPdvPosPrinter* AOwner);

    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoLogo() override;
    QString LerInfo() override;
};
