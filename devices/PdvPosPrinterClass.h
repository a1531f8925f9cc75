#pragma once
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "platform/Excecao.h"

class QIODevice;
class TPdvPosPrinter;

// Failures of the receipt-printer component and of its command sets.
class EPosPrinterException : public Excecao {
public:
    using Excecao::Excecao;
};

// A small set over an enumeration whose ordinals are the bit numbers (as the
// printer status and font sets are read and stored by their bits).
template <typename E>
class TPdvConjunto {
public:
    constexpr TPdvConjunto() = default;
    constexpr TPdvConjunto(std::initializer_list<E> itens) {
        for (E e : itens) incluir(e);
    }
    constexpr bool contem(E e) const { return (bits_ & bit(e)) != 0; }
    constexpr void incluir(E e) { bits_ |= bit(e); }
    constexpr void excluir(E e) { bits_ &= ~bit(e); }
    constexpr void limpar() { bits_ = 0; }
    constexpr bool vazio() const { return bits_ == 0; }
    constexpr quint32 bits() const { return bits_; }
    friend constexpr bool operator==(const TPdvConjunto&, const TPdvConjunto&) = default;

private:
    static constexpr quint32 bit(E e) { return 1u << static_cast<int>(e); }
    quint32 bits_ = 0;
};

// The ordinals below are stored in Quorvel.ini and index tables and status
// bits: their order is fixed.
enum TPdvPosPrinterModelo {
    ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscVox, ppEscDiebold, ppEscEpsonP2,
    ppCustomPos, ppEscPosStar, ppEscZJiang, ppEscGPrinter, ppEscDatecs, ppExterno
};
enum TPdvPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };
enum TPdvPosTipoAlinhamento { alEsquerda, alCentro, alDireita };
enum TPdvPosTipoFonte {
    ftNormal, ftCondensado, ftExpandido, ftNegrito, ftSublinhado, ftInvertido, ftItalico, ftFonteB,
    ftAlturaDupla
};
using TPdvPosFonte = TPdvConjunto<TPdvPosTipoFonte>;
enum TPdvPosTipoStatus {
    stErro, stApenasEscrita, stPoucoPapel, stSemPapel, stGavetaAberta, stImprimindo, stOffLine,
    stTampaAberta, stErroLeitura, stSlip, stMICR, stAguardandoSlip, stTOF, stBOF
};
using TPdvPosPrinterStatus = TPdvConjunto<TPdvPosTipoStatus>;
enum TPdvPosTipoCorte { ctTotal, ctParcial };
enum TPdvPosDirecao { dirEsquerdaParaDireita, dirTopoParaBaixo, dirDireitaParaEsquerda, dirBaixoParaTopo };

QString nomeDoModelo(TPdvPosPrinterModelo m);       // "ppEscPosEpson" ...
QString nomeDoStatus(TPdvPosTipoStatus s);          // "stSemPapel" ...

// The fixed sequences of a command set.
struct TPdvPosComandos {
    TPdvPosComandos() { Clear(); }
    // Line feed 0A and form feed 0C; every other sequence empty.
    void Clear();

    QByteArray Zera;
    QByteArray EspacoEntreLinhas;
    QByteArray EspacoEntreLinhasPadrao;
    QByteArray LigaNegrito, DesligaNegrito;
    QByteArray LigaExpandido, DesligaExpandido;
    QByteArray LigaAlturaDupla, DesligaAlturaDupla;
    QByteArray LigaSublinhado, DesligaSublinhado;
    QByteArray LigaItalico, DesligaItalico;
    QByteArray LigaCondensado, DesligaCondensado;
    QByteArray LigaInvertido, DesligaInvertido;
    QByteArray FonteNormal;
    QByteArray FonteA, FonteB;
    QByteArray AlinhadoEsquerda, AlinhadoDireita, AlinhadoCentro;
    QByteArray Beep;
    QByteArray CorteTotal, CorteParcial;
    QByteArray PuloDeLinha;
    QByteArray PuloDePagina;
    QByteArray LigaModoPagina, DesligaModoPagina;
    QByteArray ImprimePagina;
};

// Column ratios of the condensed and expanded fonts against the normal one.
struct TPdvPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

// Byte helpers shared by the command sets.
QByteArray bytes(std::initializer_list<int> valores);   // bytes({0x1B, 0x40})
QByteArray LE2(int valor);                               // low byte first
QByteArray LE4(qint64 valor);

// The command-set interface, and the plain-text set itself: an empty table
// apart from line and page feed, so tagged text prints as bare text.
class TPdvPosPrinterClass {
public:
    explicit TPdvPosPrinterClass(TPdvPosPrinter* AOwner);
    virtual ~TPdvPosPrinterClass();
    TPdvPosPrinterClass(const TPdvPosPrinterClass&) = delete;
    TPdvPosPrinterClass& operator=(const TPdvPosPrinterClass&) = delete;

    TPdvPosComandos Cmd;
    TPdvPosRazaoColunaFonte RazaoColunaFonte;
    QStringList TagsNaoSuportadas;
    QString ModeloStr = QStringLiteral("Texto");
    TPdvPosPrinter* PosPrinter = nullptr;   // not owned; its settings are read at each call

    virtual void AntesDecodificar(QByteArray& ABinaryString);
    virtual void AdicionarBlocoResposta(const QByteArray& ConteudoBloco);
    virtual void DepoisDecodificar(QByteArray& ABinaryString);
    virtual bool TraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida);
    virtual bool TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                                  QByteArray& BlocoTraduzido);
    virtual QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo);
    virtual QByteArray ComandoQrCode(const QByteArray& ACodigo);
    virtual QByteArray ComandoEspacoEntreLinhas(quint8 Espacos);
    virtual QByteArray ComandoPaginaCodigo(TPdvPosPaginaCodigo APagCodigo);
    virtual QByteArray ComandoGaveta(int NumGaveta = 1);
    virtual QByteArray ComandoInicializa();
    virtual QByteArray ComandoPuloLinhas(int NLinhas);
    virtual QByteArray ComandoFonte(TPdvPosTipoFonte TipoFonte, bool Ligar);
    virtual QByteArray ComandoConfiguraModoPagina();
    virtual QByteArray ComandoPosicionaModoPagina(QPoint APoint);
    virtual QByteArray ComandoCarregaCheque(bool LerCMC7, int SegundosEspera);
    virtual QByteArray ComandoEjetarCheque();
    virtual void Configurar();
    virtual void LerStatus(TPdvPosPrinterStatus& AStatus);
    virtual QString LerInfo();
    virtual QByteArray ComandoLerCMC7(int SegundosEspera);
    virtual QByteArray LeituraCheque();
    virtual QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight);
    virtual QByteArray ComandoLogo();
    virtual QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight);
    virtual QByteArray ComandoApagarLogo();

    // An image file: its raster goes to ComandoImprimirImagemRasterStr.
    QByteArray ComandoImprimirImagemArquivo(const QString& ArquivoImagem);
    // A stream holding a one-bit BMP.
    QByteArray ComandoImprimirImagemStream(QIODevice& AStream);
    // An image file as a raster string (1 = dot, rows top to bottom, each row
    // ceil(width / 8) bytes, the leftmost dot in the most significant bit).
    static void ArquivoImagemToRasterStr(const QString& ArquivoImagem, int& AWidth, QByteArray& RasterStr,
                                         int& AHeight);
    // A one-bit BMP as a raster string; raises for anything else.
    static void BitmapMonocromaticoToRasterStr(const QByteArray& Bmp, int& AWidth, QByteArray& RasterStr,
                                               int& AHeight);
    // Lines of "0" and "1" (1 = dot) as a raster string; the widest line gives
    // the width, the count of lines the height.
    static void AsciiArtToRasterStr(const QByteArray& AsciiArt, int& AWidth, QByteArray& RasterStr, int& AHeight);
};
