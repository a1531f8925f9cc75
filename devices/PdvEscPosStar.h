/*
 * Declares the Star variant of the Epson command set, which the printer component creates for the
 * model ppEscPosStar and owns.
 */
#pragma once
#include "devices/PdvEscPosEpson.h"

// Star's printers in their ESC/POS mode.
class TPdvEscPosStar : public TPdvEscPosEpson {
public:
    explicit TPdvEscPosStar(TPdvPosPrinter* AOwner);

    QByteArray ComandoPaginaCodigo(TPdvPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
};
