/*
 * Declares the Epson variant for Datecs printers, overriding only the QR code, information and key
 * code check.
 */
#pragma once
#include "devices/PdvEscPosEpson.h"

// Datecs' receipt printers.
class TPdvEscDatecs : public TPdvEscPosEpson {
public:
    explicit TPdvEscDatecs(TPdvPosPrinter* AOwner);

    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QString LerInfo() override;
    void ChecarKeyCodes() override;
};
