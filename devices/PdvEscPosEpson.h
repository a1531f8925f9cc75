#pragma once
#include "devices/PdvPosPrinterClass.h"

struct TPdvECFConfigBarras;

// ESC/POS as Epson's receipt printers speak it; the base of several sets.
class TPdvEscPosEpson : public TPdvPosPrinterClass {
public:
    explicit TPdvEscPosEpson(TPdvPosPrinter* AOwner);

    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override;
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override;
    QByteArray ComandoPaginaCodigo(TPdvPosPaginaCodigo APagCodigo) override;
    QByteArray ComandoGaveta(int NumGaveta = 1) override;
    QByteArray ComandoFonte(TPdvPosTipoFonte TipoFonte, bool Ligar) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QByteArray ComandoPosicionaModoPagina(QPoint APoint) override;
    QByteArray ComandoCarregaCheque(bool LerCMC7, int SegundosEspera) override;
    QByteArray ComandoEjetarCheque() override;
    void LerStatus(TPdvPosPrinterStatus& AStatus) override;
    QString LerInfo() override;
    QByteArray ComandoLerCMC7(int SegundosEspera) override;
    QByteArray LeituraCheque() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight) override;
    QByteArray ComandoApagarLogo() override;

    // Both key codes of the logo must lie in 32..126.
    virtual void ChecarKeyCodes();

    QString FInfo;   // the last information text read

protected:
    // Adds the line "key=value" + CR LF, the value trimmed and without a leading "_".
    static void AdicionarInfo(QString& Info, const QString& Chave, const QByteArray& Valor);
};

// Helpers the other command sets use by name.

// GS k bar code (function B) with the module width, height and text position
// of the settings; a tag without a symbology returns the code as text.
QByteArray MontarCodBarrasEscPos(const QByteArray& ATag, const QByteArray& ACodigo, const TPdvECFConfigBarras& Config);
// The same for printers that take CODE128 data without a code-set selection.
QByteArray MontarCodBarrasSemConjunto(const QByteArray& ATag, const QByteArray& ACodigo,
                                      const TPdvECFConfigBarras& Config);
// ESC * bit-image bands of 24 dots, a line feed after each band when asked.
QByteArray MontarImagemColunas(TPdvPosPrinterClass& Comandos, const QByteArray& RasterStr, int AWidth, int AHeight,
                               bool PuloAposFaixa = true);
// An ASCII digit stands for its value; any other byte for itself.
quint8 ConverterKeyCode(quint8 KeyCode);
// FS q store of one image (the converted key code must be 1).
QByteArray MontarGravarLogoLegado(const QByteArray& RasterStr, int AWidth, int AHeight, quint8 KeyCode1);
// Selects the printer and waits for the cheque sheet.
QByteArray MontarEsperaFolha(int SegundosEspera);
// Bytes with every byte up to blank removed from both ends.
QByteArray AparaBytes(const QByteArray& dados);
// The two key-code characters read as a decimal number, or `padrao`.
int KeyCodesComoNumero(quint8 KeyCode1, quint8 KeyCode2, int padrao);
// A decimal integer (blanks around it allowed); false when it is not one.
bool LerInteiroDecimal(const QByteArray& texto, int& valor);
// A printer status answer to a real-time status query (DLE EOT 1, 2 and 4):
// bits 1 and 4 on, bits 0 and 7 off.
bool RespostaDeStatusTempoReal(quint8 b);
// Sends the real-time status query and answers the first byte of its wait
// that is a status answer; the bytes before it that are not (an adapter's
// echo of the query, XON or XOFF, noise) are passed over. -1 when none came
// within the wait.
int ConsultarStatusTempoReal(TPdvPosPrinter& pp, const QByteArray& consulta, int timeoutMs = 500);
