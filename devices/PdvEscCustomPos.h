/*
 * Declares the Epson variant for Custom's printers, along with the tag list that its constructor
 * marks as unsupported. Logo storing and erasing are overridden only to throw.
 */
#pragma once
#include "devices/PdvEscPosEpson.h"

// Custom's receipt printers.
class TPdvEscCustomPos : public TPdvEscPosEpson {
public:
    explicit TPdvEscCustomPos(TPdvPosPrinter* AOwner);

    QByteArray ComandoFonte(TPdvPosTipoFonte TipoFonte, bool Ligar) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QString LerInfo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoApagarLogo() override;
    // Throws for any pair other than KeyCode1 = 1 and KeyCode2 = 0.
    void ChecarKeyCodes() override;
};

// The ten page-mode tags that printers without page mode cannot render.
QStringList TagsModoPagina();
