#pragma once
// The receipt-printer vendor libraries as this system calls them:
// DarumaFramework (the Daruma receipt printer and the Daruma fiscal printer),
// InterfaceEpsonNF (Epson) and MP2032 (Bematech).
//
// Texts go as ANSI bytes (Windows-1252); every call answers the library's
// status, 1 meaning success. The classes below are the least behaviour: each
// call does nothing and answers 0, "not available". Start-up installs, with
// definirInterface...(), classes that forward each call to the library
// (printing/vendor: namespaces DarumaFramework, InterfaceEpsonNF, MP2032,
// whose functions have these very signatures); until then every vendor model
// simply reports a failed call.
//
// A call that fills a buffer receives it with its size already set (blanks)
// and writes into it without changing that size.
//
// ultimoErro() is ours, not the makers': why the library's last call failed
// (the port and its reason), empty when it did not say.

#include <QByteArray>
#include <QString>

class TInterfaceDaruma {
public:
    virtual ~TInterfaceDaruma() = default;

    // Receipt printer (DUAL).
    virtual int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& texto, int tamanho) { return 0; }
    virtual int rStatusImpressora_DUAL_DarumaFramework() { return 0; }
    virtual QString ultimoErro() { return {}; }

    // Fiscal printer (ECF).
    virtual int eAbrirGaveta_ECF_Daruma() { return 0; }
    virtual int iCCDAbrirSimplificado_ECF_Daruma(const QByteArray& formaPagamento, const QByteArray& parcelas,
                                                 const QByteArray& documento, const QByteArray& valor) {
        return 0;
    }
    virtual int iCCDImprimirTexto_ECF_Daruma(const QByteArray& texto) { return 0; }
    virtual int iTEF_Fechar_ECF_Daruma() { return 0; }
    virtual int iRGAbrir_ECF_Daruma(const QByteArray& indice) { return 0; }
    virtual int iRGImprimirTexto_ECF_Daruma(const QByteArray& texto) { return 0; }
    virtual int iRGFechar_ECF_Daruma() { return 0; }
    virtual int iLeituraX_ECF_Daruma() { return 0; }
    virtual int iReducaoZ_ECF_Daruma(const QByteArray& data, const QByteArray& hora) { return 0; }
    virtual int rRetornarVendaBruta_ECF_Daruma(QByteArray& vendaBruta) { return 0; }
    virtual int rRetornarInformacao_ECF_Daruma(const QByteArray& indice, QByteArray& retorno) { return 0; }
    virtual int iCFCancelar_ECF_Daruma() { return 0; }
    virtual int rLerAliquotas_ECF_Daruma(QByteArray& aliquotas) { return 0; }
};

class TInterfaceEpson {
public:
    virtual ~TInterfaceEpson() = default;
    virtual int ImprimeTextoTag(const QByteArray& texto) { return 0; }
    virtual int ConfiguraTaxaSerial(int velocidade) { return 0; }
    virtual int IniciaPorta(const QByteArray& porta) { return 0; }
    // The library keeps the one port IniciaPorta opened.
    virtual int FechaPorta() { return 0; }
    virtual QString ultimoErro() { return {}; }
};

class TInterfaceBematech {
public:
    virtual ~TInterfaceBematech() = default;
    virtual int ConfiguraModeloImpressora(int modelo) { return 0; }
    virtual int IniciaPorta(const QByteArray& porta) { return 0; }
    virtual int FechaPorta() { return 0; }
    virtual int FormataTX(const QByteArray& texto, int tipoLetra, int italico, int sublinhado, int expandido,
                          int enfatizado) {
        return 0;
    }
    virtual int AcionaGuilhotina(int modo) { return 0; }
    virtual int ComandoTX(const QByteArray& comando, int tamanho) { return 0; }
    virtual QString ultimoErro() { return {}; }
};

namespace vendor_detalhe {
inline TInterfaceDaruma* daruma = nullptr;
inline TInterfaceEpson* epson = nullptr;
inline TInterfaceBematech* bematech = nullptr;
}  // namespace vendor_detalhe

// The library in use (the "not available" one until another is installed).
inline TInterfaceDaruma& interfaceDaruma() {
    static TInterfaceDaruma indisponivel;
    return vendor_detalhe::daruma ? *vendor_detalhe::daruma : indisponivel;
}
inline TInterfaceEpson& interfaceEpson() {
    static TInterfaceEpson indisponivel;
    return vendor_detalhe::epson ? *vendor_detalhe::epson : indisponivel;
}
inline TInterfaceBematech& interfaceBematech() {
    static TInterfaceBematech indisponivel;
    return vendor_detalhe::bematech ? *vendor_detalhe::bematech : indisponivel;
}

// Installs a library (not owned; it must outlive its use). nullptr goes back to
// "not available".
inline void definirInterfaceDaruma(TInterfaceDaruma* biblioteca) { vendor_detalhe::daruma = biblioteca; }
inline void definirInterfaceEpson(TInterfaceEpson* biblioteca) { vendor_detalhe::epson = biblioteca; }
inline void definirInterfaceBematech(TInterfaceBematech* biblioteca) { vendor_detalhe::bematech = biblioteca; }
