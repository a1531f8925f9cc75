/*
 * Joins the abstract printer interfaces that the receipt routines call to the library namespaces
 * that do the work. Each of the three adapter classes only forwards, passing arguments and results
 * on unchanged, and holds no data. The port, the printer and the last error belong to the
 * namespaces, so code that calls a namespace directly acts on the same printer as code that goes
 * through an adapter. instalarBibliotecasVendor hands over one instance of each adapter and has to
 * run before the receipt routines can reach these libraries.
 */
#include "devices/vendor/InterfacesVendor.h"

#include "devices/InterfaceVendor.h"
#include "devices/vendor/DarumaFramework.h"
#include "devices/vendor/InterfaceEpsonNF.h"
#include "devices/vendor/MP2032.h"

namespace {

// The members bear the names of the functions they call, so the DarumaFramework:: prefix is
// essential: without it a member would call itself without end. There are no port functions here
// because that library opens and closes the port within each call.
class TBibliotecaDaruma final : public TInterfaceDaruma {
public:
    int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& texto, int tamanho) override {
        return DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(texto, tamanho);
    }
    int rStatusImpressora_DUAL_DarumaFramework() override {
        return DarumaFramework::rStatusImpressora_DUAL_DarumaFramework();
    }
    QString ultimoErro() override { return DarumaFramework::ultimoErro(); }
    // From here on the calls go to the fiscal functions, which answer kSemImpressoraFiscal. Its
    // value is 0, the same number iImprimirTexto_DUAL_DarumaFramework gives for text not printed.
    int eAbrirGaveta_ECF_Daruma() override { return DarumaFramework::eAbrirGaveta_ECF_Daruma(); }
    int iCCDAbrirSimplificado_ECF_Daruma(const QByteArray& formaPagamento, const QByteArray& parcelas,
                                         const QByteArray& documento, const QByteArray& valor) override {
        return DarumaFramework::iCCDAbrirSimplificado_ECF_Daruma(formaPagamento, parcelas, documento, valor);
    }
    int iCCDImprimirTexto_ECF_Daruma(const QByteArray& texto) override {
        return DarumaFramework::iCCDImprimirTexto_ECF_Daruma(texto);
    }
    int iTEF_Fechar_ECF_Daruma() override { return DarumaFramework::iTEF_Fechar_ECF_Daruma(); }
    int iRGAbrir_ECF_Daruma(const QByteArray& indice) override { return DarumaFramework::iRGAbrir_ECF_Daruma(indice); }
    int iRGImprimirTexto_ECF_Daruma(const QByteArray& texto) override {
        return DarumaFramework::iRGImprimirTexto_ECF_Daruma(texto);
    }
    int iRGFechar_ECF_Daruma() override { return DarumaFramework::iRGFechar_ECF_Daruma(); }
    int iLeituraX_ECF_Daruma() override { return DarumaFramework::iLeituraX_ECF_Daruma(); }
    int iReducaoZ_ECF_Daruma(const QByteArray& data, const QByteArray& hora) override {
        return DarumaFramework::iReducaoZ_ECF_Daruma(data, hora);
    }
    // The buffer goes through by reference and comes back as given, so a caller must look at the
    // result before reading it.
    int rRetornarVendaBruta_ECF_Daruma(QByteArray& vendaBruta) override {
        return DarumaFramework::rRetornarVendaBruta_ECF_Daruma(vendaBruta);
    }
    int rRetornarInformacao_ECF_Daruma(const QByteArray& indice, QByteArray& retorno) override {
        return DarumaFramework::rRetornarInformacao_ECF_Daruma(indice, retorno);
    }
    int iCFCancelar_ECF_Daruma() override { return DarumaFramework::iCFCancelar_ECF_Daruma(); }
    int rLerAliquotas_ECF_Daruma(QByteArray& aliquotas) override {
        return DarumaFramework::rLerAliquotas_ECF_Daruma(aliquotas);
    }
};

// Offers only part of InterfaceEpsonNF: its status, identification and raw command functions are
// reached through the namespace. ConfiguraTaxaSerial has to come before the IniciaPorta it is
// meant for.
class TBibliotecaEpson final : public TInterfaceEpson {
public:
    int ImprimeTextoTag(const QByteArray& texto) override { return InterfaceEpsonNF::ImprimeTextoTag(texto); }
    int ConfiguraTaxaSerial(int velocidade) override { return InterfaceEpsonNF::ConfiguraTaxaSerial(velocidade); }
    int IniciaPorta(const QByteArray& porta) override { return InterfaceEpsonNF::IniciaPorta(porta); }
    int FechaPorta() override { return InterfaceEpsonNF::FechaPorta(); }
    QString ultimoErro() override { return InterfaceEpsonNF::ultimoErro(); }
};

// Arguments are not checked here; MP2032 does that and answers kParametroInvalido, which is -2.
// Success is therefore exactly 1, and a test for nonzero would take a refused argument as printed.
class TBibliotecaBematech final : public TInterfaceBematech {
public:
    int ConfiguraModeloImpressora(int modelo) override { return MP2032::ConfiguraModeloImpressora(modelo); }
    int IniciaPorta(const QByteArray& porta) override { return MP2032::IniciaPorta(porta); }
    int FechaPorta() override { return MP2032::FechaPorta(); }
    int FormataTX(const QByteArray& texto, int tipoLetra, int italico, int sublinhado, int expandido,
                  int enfatizado) override {
        return MP2032::FormataTX(texto, tipoLetra, italico, sublinhado, expandido, enfatizado);
    }
    int AcionaGuilhotina(int modo) override { return MP2032::AcionaGuilhotina(modo); }
    int ComandoTX(const QByteArray& comando, int tamanho) override { return MP2032::ComandoTX(comando, tamanho); }
    QString ultimoErro() override { return MP2032::ultimoErro(); }
};

}  // namespace

// The adapters are static because only their addresses are handed over: they must outlive this
// call. A second call passes the same addresses again.
void instalarBibliotecasVendor() {
    static TBibliotecaDaruma daruma;
    static TBibliotecaEpson epson;
    static TBibliotecaBematech bematech;
    definirInterfaceDaruma(&daruma);
    definirInterfaceEpson(&epson);
    definirInterfaceBematech(&bematech);
}
