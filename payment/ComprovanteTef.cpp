#include "payment/ComprovanteTef.h"

#include "core/Funcoes.h"
#include "payment/ClassesPagamento.h"
#include "payment/TefArquivos.h"
#include "platform/ui/Mensagem.h"
#include "platform/text/Windows1252.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/InterfaceVendor.h"
#include "devices/PdvPosPrinter.h"
#include "devices/uFuncoesECF.h"

#include <QCoreApplication>

namespace {

// The voucher line of a response line: the opening quote and the 40
// characters after it, without quotes, padded to 48.
QString linhaMantida(const QString& linha) {
    return completarComEspacos(tef::semAspas(linha.mid(10, 41)), 48, 1);
}

}  // namespace

TLeituraComprovanteTef lerComprovanteTef(const QString& arquivo) {
    TLeituraComprovanteTef r;
    bool viu029 = false;
    bool viuLoja = false;
    for (const QString& l : tef::lerLinhas(tef::caminhoLocal(arquivo))) {
        if (l.left(4).contains(QLatin1String("029-"))) {
            viu029 = true;
            r.textoCliente += linhaMantida(l);
            r.linhas << linhaMantida(l);
        } else if (!viu029 && l.startsWith(QLatin1String("713-"))) {
            r.textoCliente += linhaMantida(l);
            r.linhas << linhaMantida(l);
        } else if (!viu029 && l.startsWith(QLatin1String("715-"))) {
            if (!viuLoja) r.linhas << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
            viuLoja = true;
            r.textoLoja += linhaMantida(l);
            r.linhas << linhaMantida(l);
        }
    }
    return r;
}

void ligarImpressoraFiscal(TContextoComprovanteTef& ctx, const QString& numeroDaNota) {
    const QString modelo = ctx.modelo;
    ctx.documentoVinculado = [modelo, numeroDaNota](const TLeituraComprovanteTef& v, bool primeiro, bool ultimo) {
        const Currency valorCartao = pagamentoComposto ? pagamentoComposto->cartao->valor : Currency();
        return imprimirCCDNoECF(modelo, v.textoCliente, v.textoLoja, primeiro, ultimo, v.linhas, numeroDaNota,
                                valorCartao);
    };
    ctx.relatorioGerencial = [modelo](const TLeituraComprovanteTef& v, bool ultimo) {
        return imprimirRelatorioGerencialNoECF(modelo, v.textoCliente, v.textoLoja, ultimo, v.linhas);
    };
}

void imprimirComprovanteTEF(const TContextoComprovanteTef& ctx, const QString& arquivo,
                            const QString& pastaRequisicao, const QString& pastaResposta, const QString& nsu,
                            const QString& rede, const QString& identificacao, const QString& tipoTransacao,
                            const QString& finalizacao, bool comprovanteDeVenda, bool vincularAoCupom, bool primeiro,
                            bool ultimo) {
    TLeituraComprovanteTef v = lerComprovanteTef(arquivo);
    if (v.textoCliente.isEmpty()) return;
    const int vias = ctx.numeroDeVias;
    if (v.textoLoja.isEmpty() && vias > 1) v.linhas += QStringList(v.linhas);
    const QString& m = ctx.modelo;
    if (m.isEmpty()) {
        comprovantesA4().visualizarComprovanteTEF(v.textoCliente + v.textoLoja);
    } else if (m == QLatin1String("DARUMA")) {
        TInterfaceDaruma& d = interfaceDaruma();
        const auto enviar = [&d](const QString& t) {
            const QByteArray b = toWindows1252(t);
            d.iImprimirTexto_DUAL_DarumaFramework(b, 0);
        };
        for (int via = 0; via < (vias >= 2 ? 2 : 1); ++via) {
            enviar(QStringLiteral("<sn>1</sn>") + v.textoCliente + QStringLiteral("<l></l>"));
            enviar(QStringLiteral(" <l></l>"));
            enviar(QStringLiteral("<sl>1</sl><gui></gui>"));
            if (!v.textoLoja.isEmpty()) {
                enviar(v.textoLoja + QStringLiteral("<l></l>"));
                enviar(QStringLiteral("<sl>1</sl><gui></gui>"));
            }
        }
    } else if (m == QLatin1String("EPSON")) {
        TInterfaceEpson& e = interfaceEpson();
        int r = 0;
        for (int via = 0; via < (vias >= 2 ? 2 : 1); ++via) {
            r = e.ImprimeTextoTag(toWindows1252(v.textoCliente + QStringLiteral("\n<gui></gui>")));
            if (!v.textoLoja.isEmpty())
                r = e.ImprimeTextoTag(toWindows1252(v.textoLoja + QStringLiteral("\n<gui></gui>")));
        }
        if (vias >= 2) verificarRetornoImpressora(r, m, QStringLiteral("ImprimeTextoTag"), true);
    } else if (m == QLatin1String("BEMATECH")) {
        TInterfaceBematech& b = interfaceBematech();
        for (const QString& l : v.linhas) b.FormataTX(toWindows1252(l + QLatin1Char('\n')), 2, 0, 0, 0, 0);
        b.AcionaGuilhotina(1);
    } else if (m == QLatin1String("ELGINI9")) {
        if (!ctx.impressora) return;
        TPdvPosPrinter& p = *ctx.impressora;
        QString texto;
        for (const QString& l : v.linhas) texto += l + QLatin1Char('\n');
        texto += QStringLiteral(" \n\n\n\n</corte_parcial></zera>");
        p.Buffer.setText(texto);
        p.Imprimir(QString(), false, true, true, 1);
        if (vias >= 2) p.Imprimir(QString(), false, true, true, 1);
    } else if (m.startsWith(QLatin1String("ECF"))) {
        int r = 0;
        if (vincularAoCupom) r = ctx.documentoVinculado ? ctx.documentoVinculado(v, primeiro, ultimo) : 0;
        else r = ctx.relatorioGerencial ? ctx.relatorioGerencial(v, ultimo) : 0;
        if (verificarRetornoImpressora(r, m, QString(), false)) return;
        if (ui::pergunta(QStringLiteral("A impressora não responde... Tentar novamente?"))) {
            if (m != QLatin1String("ECFBEMATECH")) {
                if (vincularAoCupom) interfaceDaruma().iTEF_Fechar_ECF_Daruma();
                else interfaceDaruma().iRGFechar_ECF_Daruma();
            }
            imprimirComprovanteTEF(ctx, arquivo, pastaRequisicao, pastaResposta, nsu, rede, identificacao,
                                   tipoTransacao, finalizacao, comprovanteDeVenda, false, primeiro, ultimo);
        } else if (comprovanteDeVenda) {
            QCoreApplication::processEvents();
            ui::aviso(QStringLiteral("Será necessário cancelar o(s) cartão(ões) autorizados."));
            QCoreApplication::processEvents();
            if (ctx.cancelarCartoes) ctx.cancelarCartoes();
        }
    }
}

bool imprimirComprovantesTEF(const TContextoComprovanteTef& ctx, const TPagamentoEmCartao& cartao,
                             bool vincularAoCupom) {
    // The last card that prints closes the fiscal document, whatever cards
    // without a voucher come after it.
    int ultimoQueImprime = -1;
    for (int i = 0; i < cartao.cartoes.Count(); ++i)
        if (!cartao.cartoes[i]->nomeArquivoRetorno.isEmpty()) ultimoQueImprime = i;
    bool primeiro = true;
    for (int i = 0; i < cartao.cartoes.Count(); ++i) {
        const TCartao& c = *cartao.cartoes[i];
        if (c.nomeArquivoRetorno.isEmpty()) continue;
        imprimirComprovanteTEF(ctx, c.nomeArquivoRetorno, QStringLiteral("C:\\TEF_DIAL\\Req\\"),
                               QStringLiteral("C:\\TEF_DIAL\\Resp\\"), c.numeroTransacaoNSU, c.nomeRede,
                               c.identificacao, c.tipoTransacao, c.finalizacao, true, vincularAoCupom, primeiro,
                               i == ultimoQueImprime);
        primeiro = false;
    }
    return true;
}
