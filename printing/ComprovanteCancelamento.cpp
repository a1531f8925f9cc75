#include "printing/ComprovanteCancelamento.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "core/Objetos.h"
#include "platform/text/Windows1252.h"
#include "devices/InterfaceVendor.h"
#include "devices/TextoNaBobina.h"
#include "devices/uFuncoesECF.h"
#include "platform/money/TextoDecimal.h"
#include "devices/vendor/BibliotecaVendor.h"

#include <algorithm>
#include <cmath>

namespace {

const QString LF = QStringLiteral("\n");
using vendor::TLinguagemTags;
const QString TRACOS48(48, QLatin1Char('-'));
const QString TRACOS41(41, QLatin1Char('-'));

}  // namespace

QString blocoItensCancelamento(const QString& m, const TLista<TItemNF>& itens, int casasQtd, int casasPreco) {
    const bool daruma = m == QLatin1String("DARUMA");
    const bool epson = m == QLatin1String("EPSON");
    const bool simples = m == QLatin1String("BEMATECH") || m == QLatin1String("ELGINI9") || m.isEmpty();
    const QString fim = daruma ? QStringLiteral("<l></l>") : LF;
    // The lines (the items' descriptions) as written in the library's tags,
    // the end mark as the tag it is; the component's are made literal whole
    // by the caller, the plain ones print as they stand.
    const auto literal = [daruma, epson, &fim](const QString& linha) {
        if (!daruma && !epson) return linha;
        const TLinguagemTags l = daruma ? TLinguagemTags::Daruma : TLinguagemTags::Epson;
        return linha.endsWith(fim) ? vendor::textoLiteral(linha.chopped(fim.size()), l) + fim
                                   : vendor::textoLiteral(linha, l);
    };
    // The text-file printer's receipt is 48 columns wide (its rules, titles
    // and total line are): no item line goes past them, or the printer would
    // wrap or cut it and split the item total across two lines. The other
    // models print the items condensed, on 57.
    const bool arquivoTexto = m.isEmpty();
    const int largura = arquivoTexto ? 48 : 57;
    QString bloco;
    int sequencia = 1;
    for (const TItemNF* item : itens) {
        if (!item->_isProduto) continue;
        const QString codigo = item->_codigoBarras.isEmpty() ? item->_codigo : item->_codigoBarras;
        double inteira = 0;
        const bool fracionada = std::modf(item->_quantidade, &inteira) != 0.0;
        // The quantity rounded on the decimal it stands for, as the sale receipt
        // prints it; the price as it is held (four decimals), with the receipt's decimals.
        const QString qtd = decimal::arredondarDouble(item->_quantidade, fracionada ? casasQtd : 0);
        QString preco = item->_PrecoReal.formatar(casasPreco);
        if (casasPreco > 4) preco += QString(casasPreco - 4, QLatin1Char('0'));
        const QString total = decimal::formatarMoeda(item->_PrecoRealTotal);
        const QString descricaoImpressa = textoComoImpresso(item->_descricao);
        const QString curta = QString::number(sequencia) + QLatin1Char(' ') + codigo + QLatin1Char(' ') +
                              completarComEspacos(descricaoImpressa.left(24), 24, 1) + QLatin1Char(' ') + qtd +
                              item->_unidade + QLatin1Char('x') + preco + QLatin1Char(' ');
        ++sequencia;
        if (!daruma && !epson && !simples) continue;
        if (curta.size() + total.size() <= largura) {
            const QString linha = montarLinhaComValor(largura, curta, total);
            if (daruma) bloco += QStringLiteral("<c>") + literal(linha) + QStringLiteral("</c><l></l>");
            else if (epson) bloco += QStringLiteral("<c>") + literal(linha) + QStringLiteral("</c>") + LF;
            else bloco += linha + LF;
        } else {
            // The widths count the end mark. On the text file the
            // description takes what the code leaves of the 48 columns (a
            // fourteen-digit code leaves 29) and the total ends on the 48th.
            const QString rotulo =
                QString::number(sequencia - 1).rightJustified(3, QLatin1Char('0')) + QLatin1Char(' ') + codigo + QLatin1Char(' ');
            const int descricao = arquivoTexto ? static_cast<int>(std::clamp<qsizetype>(largura - rotulo.size(), 0, 30)) : 30;
            bloco += literal(montarLinhaComValor(47, rotulo,
                                                 completarComEspacos(descricaoImpressa.left(descricao), descricao, 1) + fim));
            bloco += literal(montarLinhaComValor(arquivoTexto ? largura + 1 : 54,
                                                 QStringLiteral("    ") + qtd + item->_unidade + QLatin1Char('x') +
                                                     preco + QLatin1Char(' '),
                                                 total + fim));
        }
    }
    return bloco;
}

void impressaoCancelamento(TImpressaoComprovantes& imp, const TLista<TItemNF>* itens, Currency totalProdutos) {
    if (!itens || itens->Count() == 0) return;
    imp.abrirGaveta();
    const QString& m = imp.modelo();
    QString B = blocoItensCancelamento(m, *itens, imp.principal.vCasasQtd, imp.principal.vCasasPreco);
    if (m == QLatin1String("DARUMA")) B += TRACOS48 + QStringLiteral("<l></l>");
    else if (m == QLatin1String("EPSON")) B += TRACOS48 + LF;
    const QString total = montarLinhaComValor(
        47, m == QLatin1String("ELGINI9") ? QStringLiteral("Total da NFC-e R$ ") : QStringLiteral("Total do pedido R$ "),
        decimal::formatarMoeda(totalProdutos));
    const QString titulo = QStringLiteral("Cancelamento total dos itens do pedido");
    const QString responsavel = QStringLiteral("Responsavel pelo cancelamento");

    if (m == QLatin1String("ELGINI9")) {
        // The items' lines (their descriptions) and the operator's name go
        // as written, never read as the component's tags.
        imp.imprimirComponente(
            imp.montarCabecalhoComprovante() + QStringLiteral("<n><ce>Cancelamento total dos itens da NFC-e</ce></n>") +
            LF + QStringLiteral("</linha_simples>") + LF + vendor::textoLiteral(B, TLinguagemTags::Componente) + total + LF + LF +
            QStringLiteral("<ce>") + TRACOS41 + QStringLiteral("</ce>") + LF + QStringLiteral("<n><ce>") + responsavel +
            QStringLiteral("</ce></n>") + LF + QStringLiteral("<ce>") + imp.linhaDataHora() + QStringLiteral("</ce>") +
            LF + LF + QStringLiteral("<ce>") + vendor::textoLiteral(imp.linhaOperador(), TLinguagemTags::Componente) + QStringLiteral("</ce>") +
            QString(5, QLatin1Char('\n')) +
            QStringLiteral("</corte_parcial>") + QStringLiteral("</zera>"));
    } else if (m == QLatin1String("DARUMA")) {
        imp.verificarStatusImpressoraDaruma();   // its message only
        const int r = imp.imprimirDaruma(
            imp.montarCabecalhoComprovante() + QStringLiteral("<b><ce>") + titulo + QStringLiteral("</ce></b><l></l>") +
            TRACOS48 + QStringLiteral("<l></l>") + B + total + QStringLiteral("<sl>02</sl>") + QStringLiteral("<ce>") +
            TRACOS41 + QStringLiteral("</ce><l></l>") + QStringLiteral("<b><ce>") + responsavel +
            QStringLiteral("</ce></b><l></l>") + QStringLiteral("<ce>") + imp.linhaDataHora() +
            QStringLiteral("</ce><sl>02</sl>") + QStringLiteral("<ce>") +
            vendor::textoLiteral(imp.linhaOperador(), TLinguagemTags::Daruma) +
            QStringLiteral("</ce><l></l>") + QStringLiteral("<sl>4</sl><gui></gui>"));
        TImpressaoComprovantes::mostrarRetornoDaruma(r);
    } else if (m == QLatin1String("EPSON")) {
        imp.imprimirEpson(imp.montarCabecalhoComprovante() + QStringLiteral("<b><ce>") + titulo +
                          QStringLiteral("</ce></b>") + LF + TRACOS48 + LF + B + total + LF + LF +
                          QStringLiteral("<ce>") + TRACOS41 + QStringLiteral("</ce>") + LF + QStringLiteral("<b><ce>") +
                          responsavel + QStringLiteral("</ce></b>") + LF + QStringLiteral("<ce>") + imp.linhaDataHora() +
                          QStringLiteral("</ce>") + LF + LF + QStringLiteral("<ce>") +
                          vendor::textoLiteral(imp.linhaOperador(), TLinguagemTags::Epson) +
                          QStringLiteral("</ce>") + LF + LF + QStringLiteral("<gui></gui>"));
    } else if (m == QLatin1String("BEMATECH")) {
        // Every part counts, the header's name too: the first one that
        // fails is the answer.
        const int r = imp.imprimirPartesBematech(
            {{imp.montarCabecalhoComprovante() + LF + LF},
             {centralizarTexto(48, titulo) + LF + TRACOS48 + LF},
             {B, 1},
             {TRACOS48 + LF + total + LF + LF + centralizarTexto(48, TRACOS41) + LF + centralizarTexto(48, responsavel) +
              LF + centralizarTexto(48, imp.linhaDataHora()) + LF + LF + centralizarTexto(48, imp.linhaOperador()) + LF +
              LF}});
        verificarRetornoImpressora(r, m, QStringLiteral("FormataTX"), true);
        interfaceBematech().AcionaGuilhotina(1);
    } else if (m.isEmpty()) {
        imp.imprimirArquivoTexto(imp.montarCabecalhoComprovante() + LF + centralizarTexto(48, titulo) + LF + TRACOS48 +
                                 LF + B + LF + TRACOS48 + LF + total + LF + LF + centralizarTexto(48, TRACOS41) + LF +
                                 centralizarTexto(48, responsavel) + LF + centralizarTexto(48, imp.linhaDataHora()) +
                                 LF + LF + TRACOS48 + LF + centralizarTexto(48, imp.linhaOperador()) + LF + LF +
                                 CORTE_TEXTO);
    }
}
