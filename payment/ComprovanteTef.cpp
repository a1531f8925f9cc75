/*
 * Turns the voucher lines of a TEF response file into printed or previewed slips.
 * imprimirComprovantesTEF walks the cards and calls imprimirComprovanteTEF for each one with a
 * response file; that reads the file through lerComprovanteTef and lets the model pick the screen,
 * a receipt printer or a fiscal printer. One reading carries the same voucher in two forms: joined
 * texts, used by DARUMA and EPSON, and a line list, used by BEMATECH and ELGINI9. For the ECF
 * models, ligarImpressoraFiscal has to fill the context first, since an unset callback counts as
 * answer 0.
 */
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
    // In a line such as 029-001 = "TEXT" the opening quote sits at index 10, so 41 characters
    // cover it and 40 of text. The fixed width of 48 matters because the lines are later joined
    // with no separator.
    return completarComEspacos(tef::semAspas(linha.mid(10, 41)), 48, 1);
}

// Why a library call failed: the library's own reason, or the call and
// its answer.
QString motivoDaBiblioteca(const QString& razao, const QString& funcao, int retorno) {
    if (!razao.isEmpty()) return razao;
    return QStringLiteral("a impressora não aceitou o texto (%1 respondeu %2).").arg(funcao).arg(retorno);
}

// Prints the voucher on the receipt printer of the model (DARUMA, EPSON,
// BEMATECH, ELGINI9 with its component). Empty when it was printed,
// otherwise why not; the first failed call ends the voucher.
QString imprimirNaImpressoraDeRecibos(const TContextoComprovanteTef& ctx, const TLeituraComprovanteTef& v) {
    const QString& m = ctx.modelo;
    const int vias = ctx.numeroDeVias;
    if (m == QLatin1String("DARUMA")) {
        TInterfaceDaruma& d = interfaceDaruma();
        const QString funcao = QStringLiteral("iImprimirTexto_DUAL_DarumaFramework");
        QString motivo;
        // Once motivo is set the remaining calls do nothing, so the reason returned is that of the
        // first failure.
        const auto enviar = [&](const QString& t) {
            if (!motivo.isEmpty()) return;
            const int r = d.iImprimirTexto_DUAL_DarumaFramework(toWindows1252(t), 0);
            if (r != 1) motivo = motivoDaBiblioteca(d.ultimoErro(), funcao, r);
        };
        // Two passes at most: 0 or 1 gives one, 3 gives two. A pass prints the customer text and,
        // when present, the store text, so two passes with both make four slips.
        for (int via = 0; via < (vias >= 2 ? 2 : 1); ++via) {
            enviar(QStringLiteral("<sn>1</sn>") + v.textoCliente + QStringLiteral("<l></l>"));
            enviar(QStringLiteral(" <l></l>"));
            enviar(QStringLiteral("<sl>1</sl><gui></gui>"));
            if (!v.textoLoja.isEmpty()) {
                enviar(v.textoLoja + QStringLiteral("<l></l>"));
                enviar(QStringLiteral("<sl>1</sl><gui></gui>"));
            }
        }
        return motivo;
    }
    if (m == QLatin1String("EPSON")) {
        TInterfaceEpson& e = interfaceEpson();
        const auto enviar = [&e](const QString& t) -> QString {
            const int r = e.ImprimeTextoTag(toWindows1252(t + QStringLiteral("\n<gui></gui>")));
            return r == 1 ? QString() : motivoDaBiblioteca(e.ultimoErro(), QStringLiteral("ImprimeTextoTag"), r);
        };
        for (int via = 0; via < (vias >= 2 ? 2 : 1); ++via) {
            if (QString motivo = enviar(v.textoCliente); !motivo.isEmpty()) return motivo;
            if (!v.textoLoja.isEmpty())
                if (QString motivo = enviar(v.textoLoja); !motivo.isEmpty()) return motivo;
        }
        return {};
    }
    if (m == QLatin1String("BEMATECH")) {
        TInterfaceBematech& b = interfaceBematech();
        // No loop over the copies here: the caller has already doubled the list when a second copy
        // is due. The one cut comes after the last line.
        for (const QString& l : v.linhas) {
            const int r = b.FormataTX(toWindows1252(l + QLatin1Char('\n')), 2, 0, 0, 0, 0);
            if (r != 1) return motivoDaBiblioteca(b.ultimoErro(), QStringLiteral("FormataTX"), r);
        }
        const int r = b.AcionaGuilhotina(1);
        return r == 1 ? QString() : motivoDaBiblioteca(b.ultimoErro(), QStringLiteral("AcionaGuilhotina"), r);
    }
    // ELGINI9: the doubled line list is the second copy (the component
    // empties its buffer after each print).
    TPdvPosPrinter& p = *ctx.impressora;
    QString texto;
    for (const QString& l : v.linhas) texto += l + QLatin1Char('\n');
    texto += QStringLiteral(" \n\n\n\n</corte_parcial></zera>");
    // An exception from the component becomes a reason like the other models' failed calls, so the
    // caller can offer to print again.
    try {
        p.Buffer.setText(texto);
        p.Imprimir(QString(), false, true, true, 1);
    } catch (const std::exception& e) {
        return mensagemDe(e);
    }
    return {};
}

}  // namespace

TLeituraComprovanteTef lerComprovanteTef(const QString& arquivo) {
    TLeituraComprovanteTef r;
    // A 029 line shuts out the 713 and 715 lines that follow it, but those read before it stay in
    // the result.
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
            // Only the line list gets the gap, and only once; textoLoja holds nothing but store
            // lines.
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
    // The callbacks hold copies of the model and sale number, not a reference to ctx, so they stay
    // valid when the context is copied or goes away.
    ctx.documentoVinculado = [modelo, numeroDaNota](const TLeituraComprovanteTef& v, bool primeiro, bool ultimo) {
        // Read when the document prints rather than when the callback is set; with no payment open
        // the amount is zero.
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
    // No customer text means nothing is printed, even if store lines were found.
    if (v.textoCliente.isEmpty()) return;
    const int vias = ctx.numeroDeVias;
    // A single voucher of 20 lines with two or more copies becomes 40 lines. The texts are not
    // doubled, because DARUMA and EPSON loop over the copies themselves.
    if (v.textoLoja.isEmpty() && vias > 1) v.linhas += QStringList(v.linhas);
    const QString& m = ctx.modelo;
    if (m.isEmpty()) {
        comprovantesA4().visualizarComprovanteTEF(v.textoCliente + v.textoLoja);
    } else if (m == QLatin1String("DARUMA") || m == QLatin1String("EPSON") || m == QLatin1String("BEMATECH") ||
               m == QLatin1String("ELGINI9")) {
        // The ELGINI9 branch of the print routine dereferences the component, so it must not be
        // reached with a null pointer.
        if (m == QLatin1String("ELGINI9") && !ctx.impressora) return;
        // The customer's only proof of the charged card: a voucher the
        // printer did not take is told and may be printed again. The TEF
        // confirmation after it goes on either way.
        for (QString motivo = imprimirNaImpressoraDeRecibos(ctx, v); !motivo.isEmpty();
             motivo = imprimirNaImpressoraDeRecibos(ctx, v)) {
            if (!ui::pergunta(QStringLiteral("O comprovante do cartão não foi impresso: ") + motivo +
                              QStringLiteral("\rO cliente fica sem a via do cartão cobrado. Imprimir novamente?"
                                             "\r(Não: reimprima-o depois em Outras opções (F9), "
                                             "\"Administrativo TEF...\".)"),
                              QStringLiteral("Atenção")))
                return;
        }
    } else if (m.startsWith(QLatin1String("ECF"))) {
        int r = 0;
        if (vincularAoCupom) r = ctx.documentoVinculado ? ctx.documentoVinculado(v, primeiro, ultimo) : 0;
        else r = ctx.relatorioGerencial ? ctx.relatorioGerencial(v, ultimo) : 0;
        if (verificarRetornoImpressora(r, m, QString(), false)) return;
        if (ui::pergunta(QStringLiteral("A impressora não responde... Tentar novamente?"))) {
            // Closes the document the failed attempt may have left open, with the call that
            // matches its kind, before a new one starts.
            if (m != QLatin1String("ECFBEMATECH")) {
                if (vincularAoCupom) interfaceDaruma().iTEF_Fechar_ECF_Daruma();
                else interfaceDaruma().iRGFechar_ECF_Daruma();
            }
            // The retry passes false for vincularAoCupom, so it goes out as a management report
            // whatever the first attempt was. It reads the file again, which keeps the lines
            // already doubled in v from being doubled twice.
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
    // The last index has to be known before printing starts. With files on cards 0 and 2 of four,
    // card 0 goes out as primeiro and card 2 as ultimo; card 3 changes nothing.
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
