/*
 * Declares the ZJiang variant, overriding the Epson QR code and logo key check.
 */
#pragma once
#include "devices/PdvEscPosEpson.h"

// ZJiang's receipt printers.
class TPdvEscZJiang : public TPdvEscPosEpson {
public:
    explicit TPdvEscZJiang(TPdvPosPrinter* AOwner);

    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    void ChecarKeyCodes() override;
};
