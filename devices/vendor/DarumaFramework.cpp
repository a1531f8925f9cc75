/*
 * Provides the Daruma functions that callers look up by name, printing tagged text and reading
 * printer status through one shared TImpressoraDaBiblioteca. The first print or status call
 * settles the port and speed, and later calls reuse them until definirPorta or reiniciar clears
 * portaLida. Nothing here calls abrir, so each print or status call opens the port for itself and
 * closes it afterwards. The functions for the fiscal printer only return kSemImpressoraFiscal.
 */
#include "devices/vendor/DarumaFramework.h"

#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "devices/PdvPosPrinter.h"

namespace DarumaFramework {

namespace {

// portaDefinida and velocidade are the requested settings. They reach the printer object only
// through impressoraComPorta, and portaLida tells whether that has happened.
struct TEstado {
    vendor::TImpressoraDaBiblioteca impressora{ppEscDaruma};
    QString portaDefinida;
    int velocidade = 115200;
    bool portaLida = false;
};

TEstado& estado() {
    static TEstado e;
    return e;
}

// The port is settled on the library's first use.
vendor::TImpressoraDaBiblioteca& impressoraComPorta() {
    TEstado& e = estado();
    // The ini file is read only when no port was defined, and an empty result counts as settled
    // too: later edits to the file are ignored until definirPorta or reiniciar. The ini value is
    // upper-cased, while a port from definirPorta keeps its case.
    if (!e.portaLida) {
        QString porta = e.portaDefinida;
        if (porta.isEmpty())
            porta = ArquivoIni::lerTexto(caminhoNaInstalacao(QStringLiteral("Quorvel.ini")), QStringLiteral("PORTAIMP_KELV"),
                                         QStringLiteral("Porta"))
                        .trimmed()
                        .toUpper();
        // Only stores the name. The opening, and the refusal of an empty or "DLL" port, happen in
        // executar.
        e.impressora.lembrarPorta(porta);
        e.impressora.Velocidade = e.velocidade;
        e.portaLida = true;
    }
    return e.impressora;
}

// Names must be lower case, because separarTokens lower-cases only the text. For "<l>", "<gui>"
// and "<g>" the effect sits on the closing tag, so it comes after the enclosed text. At least one
// opening tag must stay Nada, or textoLiteralNaBiblioteca throws; it uses the first one, "<l>".
const vendor::TTagDaBiblioteca kTags[] = {
    {"<b>", vendor::TAcaoTag::LigaNegrito},     {"</b>", vendor::TAcaoTag::DesligaNegrito},
    {"<ce>", vendor::TAcaoTag::Centro},         {"</ce>", vendor::TAcaoTag::FimCentro},
    {"<c>", vendor::TAcaoTag::LigaCondensado},  {"</c>", vendor::TAcaoTag::DesligaCondensado},
    {"<l>", vendor::TAcaoTag::Nada},            {"</l>", vendor::TAcaoTag::FimDeLinha},
    {"<sl>", vendor::TAcaoTag::SaltarLinhas},   {"</sl>", vendor::TAcaoTag::FimSaltarLinhas},
    {"<sn>", vendor::TAcaoTag::Bipe},           {"</sn>", vendor::TAcaoTag::FimBipe},
    {"<gui>", vendor::TAcaoTag::Nada},          {"</gui>", vendor::TAcaoTag::Corte},
    {"<g>", vendor::TAcaoTag::Nada},            {"</g>", vendor::TAcaoTag::Gaveta},
};

}  // namespace

std::span<const vendor::TTagDaBiblioteca> tags() { return kTags; }

int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& texto, int tamanho) {
    QString t = vendor::textoAnsi(texto);
    // The limit counts decoded characters, tags included: 4 on "<b>AB</b>" keeps "<b>A". Zero or a
    // negative value takes the whole text.
    if (tamanho > 0) t = t.left(tamanho);
    const bool ok = impressoraComPorta().executar([&](TPdvPosPrinter& pp) {
        pp.Imprimir(vendor::traduzirTagsDaBiblioteca(t, kTags, pp.ColunasFonteNormal, pp.ColunasFonteCondensada()));
    });
    return ok ? 1 : 0;
}

int rStatusImpressora_DUAL_DarumaFramework() {
    // This value stands when executar fails before a status is read, so 0 covers both a port that
    // would not open and stErroLeitura. ultimoErro tells them apart, since a read error reported
    // as a status leaves it empty.
    int resposta = 0;
    impressoraComPorta().executar([&](TPdvPosPrinter& pp) {
        const TPdvPosPrinterStatus st = pp.LerStatusImpressora(1);
        // The order sets the priority when several states are present: no paper together with
        // off-line answers -51, not -50. The general stErro comes last so that it does not hide a
        // more specific cause.
        if (st.contem(stApenasEscrita))
            resposta = 1;   // the port cannot tell
        else if (st.contem(stErroLeitura))
            resposta = 0;
        else if (st.contem(stSemPapel))
            resposta = -51;
        else if (st.contem(stOffLine) || st.contem(stTampaAberta))
            resposta = -50;
        else if (st.contem(stErro))
            resposta = -27;
        else
            resposta = 1;
    });
    return resposta;
}

// Like the other _ECF_ functions below, it touches neither the port nor the shared state. They are
// still exported, so a lookup by name and signature finds them and the caller gets a return code.
int eAbrirGaveta_ECF_Daruma() {
    return kSemImpressoraFiscal;
}
int iCCDAbrirSimplificado_ECF_Daruma(const QByteArray&, const QByteArray&, const QByteArray&, const QByteArray&) {
    return kSemImpressoraFiscal;
}
int iCCDImprimirTexto_ECF_Daruma(const QByteArray&) {
    return kSemImpressoraFiscal;
}
int iTEF_Fechar_ECF_Daruma() {
    return kSemImpressoraFiscal;
}
int iRGAbrir_ECF_Daruma(const QByteArray&) {
    return kSemImpressoraFiscal;
}
int iRGImprimirTexto_ECF_Daruma(const QByteArray&) {
    return kSemImpressoraFiscal;
}
int iRGFechar_ECF_Daruma() {
    return kSemImpressoraFiscal;
}
int iLeituraX_ECF_Daruma() {
    return kSemImpressoraFiscal;
}
int iReducaoZ_ECF_Daruma(const QByteArray&, const QByteArray&) {
    return kSemImpressoraFiscal;
}
// The output argument is left as the caller passed it, as in the other functions here that take
// one.
int rRetornarVendaBruta_ECF_Daruma(QByteArray&) {
    return kSemImpressoraFiscal;
}
int rRetornarInformacao_ECF_Daruma(const QByteArray&, QByteArray&) {
    return kSemImpressoraFiscal;
}
int iCFCancelar_ECF_Daruma() {
    return kSemImpressoraFiscal;
}
int rLerAliquotas_ECF_Daruma(QByteArray&) {
    return kSemImpressoraFiscal;
}

// Takes effect at the next print or status call. An empty port brings back the one from the ini
// file.
void definirPorta(const QString& porta, int velocidade) {
    TEstado& e = estado();
    e.portaDefinida = porta.trimmed();
    e.velocidade = velocidade;
    e.portaLida = false;
}

// Null until a call has passed the port checks and created the component. The pointer is invalid
// after reiniciar.
TPdvPosPrinter* impressora() {
    return estado().impressora.criada();
}

QString ultimoErro() {
    return estado().impressora.ultimoErro();
}

void reiniciar() {
    TEstado& e = estado();
    e.impressora.reiniciar();
    e.portaDefinida.clear();
    // Must match the initial value in TEstado. The printer object's own speed is now 0, and
    // impressoraComPorta sets it again because portaLida is false.
    e.velocidade = 115200;
    e.portaLida = false;
}

// The table is static because procurarExportada hands out pointers into it. Each entry records the
// function's exact type, so changing a signature makes lookups with the old one return null.
std::span<const vendor::TFuncaoExportada> exportacoes() {
    using vendor::exportar;
    static const vendor::TFuncaoExportada tabela[] = {
        exportar("iImprimirTexto_DUAL_DarumaFramework", &iImprimirTexto_DUAL_DarumaFramework),
        exportar("rStatusImpressora_DUAL_DarumaFramework", &rStatusImpressora_DUAL_DarumaFramework),
        exportar("eAbrirGaveta_ECF_Daruma", &eAbrirGaveta_ECF_Daruma),
        exportar("iCCDAbrirSimplificado_ECF_Daruma", &iCCDAbrirSimplificado_ECF_Daruma),
        exportar("iCCDImprimirTexto_ECF_Daruma", &iCCDImprimirTexto_ECF_Daruma),
        exportar("iTEF_Fechar_ECF_Daruma", &iTEF_Fechar_ECF_Daruma),
        exportar("iRGAbrir_ECF_Daruma", &iRGAbrir_ECF_Daruma),
        exportar("iRGImprimirTexto_ECF_Daruma", &iRGImprimirTexto_ECF_Daruma),
        exportar("iRGFechar_ECF_Daruma", &iRGFechar_ECF_Daruma),
        exportar("iLeituraX_ECF_Daruma", &iLeituraX_ECF_Daruma),
        exportar("iReducaoZ_ECF_Daruma", &iReducaoZ_ECF_Daruma),
        exportar("rRetornarVendaBruta_ECF_Daruma", &rRetornarVendaBruta_ECF_Daruma),
        exportar("rRetornarInformacao_ECF_Daruma", &rRetornarInformacao_ECF_Daruma),
        exportar("iCFCancelar_ECF_Daruma", &iCFCancelar_ECF_Daruma),
        exportar("rLerAliquotas_ECF_Daruma", &rLerAliquotas_ECF_Daruma),
    };
    return tabela;
}

}  // namespace DarumaFramework
