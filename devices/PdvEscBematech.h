/*
 * Declares the ESC/Bema variant of the printer class. Most overrides return command bytes for the
 * caller to send, while LerStatus and LerInfo talk to the printer themselves and need a PosPrinter
 * able to exchange data.
 */
#pragma once
#include "devices/PdvPosPrinterClass.h"

// Bematech's receipt printers (ESC/Bema).
class TPdvEscBematech : public TPdvPosPrinterClass {
public:
    explicit TPdvEscBematech(TPdvPosPrinter* AOwner);

    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoPaginaCodigo(TPdvPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoGaveta(int NumGaveta = 1) override;
    QByteArray ComandoInicializa() override;
    void LerStatus(TPdvPosPrinterStatus& AStatus) override;
    // One "key=value" line per item, each ending in CR LF.
    QString LerInfo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoApagarLogo() override;

protected:
    // The logo memory takes only KeyCode1 = 1 and KeyCode2 = 0.
    void ChecarLogoBematech();
};
