#include "printing/ComprovanteTroca.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "devices/TextoNaBobina.h"
#include "core/Objetos.h"
#include "devices/vendor/BibliotecaVendor.h"
#include "platform/Excecao.h"

namespace {

const QString LF = QStringLiteral("\n");
using vendor::TLinguagemTags;
const QString TRACOS44(44, QLatin1Char('-'));

}  // namespace

QStringList corpoCupomTroca(const QString& lancamento, const TItemNF& item, bool seteDias) {
    return {QStringLiteral("Lancamento: ") + lancamento,
            TRACOS44,
            QStringLiteral("Codigo Descricao"),
            TRACOS44,
            completarComEspacos(item._codigo, 6, 1) + QLatin1Char(' ') + textoComoImpresso(item._descricao).toUpper(),
            TRACOS44,
            seteDias ? QStringLiteral("O prazo para TROCA e de 07 dias corridos,")
                     : QStringLiteral("O prazo para TROCA e de 15 dias,"),
            QStringLiteral("mediante apresentacao da nota "),
            QStringLiteral("fiscal ou desse CUPOM DE TROCA.")};
}

namespace {

// A voucher as the operator is told it was lost: "item <code> <DESCRIPTION>".
QString nomeDoCupom(const TItemNF& item) {
    return QStringLiteral("item ") + item._codigo.trimmed() + QLatin1Char(' ') + item._descricao.toUpper();
}

// The vouchers not printed and why. Nothing keeps a voucher to print again:
// the exchange is honoured with the invoice, as the voucher itself says.
QString avisoDeCuponsPerdidos(const QStringList& perdidos, const QString& motivo) {
    return (perdidos.size() == 1 ? QStringLiteral("Cupom de troca não impresso: ")
                                 : QStringLiteral("Cupons de troca não impressos: ")) +
           perdidos.join(QStringLiteral(", ")) +
           QStringLiteral(". O sistema não reimprime o cupom de troca; a troca vale pela nota fiscal.\r") + motivo;
}

}  // namespace

void impressaoCupomTroca(TImpressaoComprovantes& imp, const QString& lancamento, const TLista<TItemNF>* itens,
                         bool seteDias) {
    if (!itens) return;
    bool algum = false;
    for (const TItemNF* item : *itens) algum = algum || item->_imprimeCupomTroca;
    if (!algum) return;

    const QString& m = imp.modelo();
    const TConfiguracoesPrincipal& p = imp.principal;
    const QString T = QStringLiteral("Cupom de Troca");
    if (!m.isEmpty()) imp.abrirPorta(imp.requisitoCSC());
    // Vouchers whose Texto.txt could not be written ("item <code> <DESCRIPTION>")
    // and the first reason: the others are still tried, then the operator is told.
    QStringList perdidos;
    QString motivo;
    QList<const TItemNF*> marcados;
    for (const TItemNF* item : *itens)
        if (item->_imprimeCupomTroca) marcados << item;
    qsizetype vez = 0;
    try {
        for (; vez < marcados.size(); ++vez) {
            const TItemNF* item = marcados.at(vez);
            const QStringList corpo = corpoCupomTroca(lancamento, *item, seteDias);
            const QString D = imp.linhaDataHora();
            QString t;
            if (m.isEmpty()) {
                t = p.nomeFantasiaEmitente + LF + imp.linhasDoEnderecoDaLoja().join(LF) + LF;
                t += QString(41, QLatin1Char('-')) + LF + centralizarTexto(48, T) + LF + LF + centralizarTexto(48, D) +
                     LF + LF;
                for (const QString& linha : corpo) t += linha + LF;
                t += TRACOS44 + LF + centralizarTexto(48, imp.linhaOperador()) + QString(5, QLatin1Char('\n')) +
                     CORTE_TEXTO + LF;
                try {
                    imp.imprimirArquivoTexto(t, 3000);
                } catch (const ErroEscritaTexto& e) {
                    // This voucher is lost; the next one follows, and the
                    // operator is told at the end.
                    perdidos << nomeDoCupom(*item);
                    if (motivo.isEmpty()) motivo = e.mensagem();
                }
            } else if (m == QLatin1String("DARUMA")) {
                t = imp.montarCabecalhoComprovante() + QStringLiteral("<b><ce>") + T +
                    QStringLiteral("</ce></b><sl>02</sl>") + QStringLiteral("<ce>") + D +
                    QStringLiteral("</ce><sl>02</sl> ") + QLatin1Char(' ');
                // The item's description and the operator's name go as
                // written, never read as the library's tags.
                for (const QString& linha : corpo)
                    t += vendor::textoLiteral(linha, TLinguagemTags::Daruma) + QStringLiteral("\r\n");
                t += QStringLiteral("<sl>02</sl>") + TRACOS44 + QStringLiteral("<l></l>") + QStringLiteral("<ce>") +
                     vendor::textoLiteral(imp.linhaOperador(), TLinguagemTags::Daruma) + QStringLiteral("</ce><l></l>") + QStringLiteral("<sl>4</sl><gui></gui>");
                TImpressaoComprovantes::mostrarRetornoDaruma(imp.imprimirDaruma(t));
            } else if (m == QLatin1String("EPSON")) {
                t = imp.montarCabecalhoComprovante() + LF + QStringLiteral("<b><ce>") + T + QStringLiteral("</ce></b>") +
                    LF + LF + QStringLiteral("<ce>") + D + QStringLiteral("</ce>") + LF + LF;
                for (const QString& linha : corpo) t += vendor::textoLiteral(linha, TLinguagemTags::Epson) + LF;
                t += TRACOS44 + LF + QStringLiteral("<ce>") +
                     vendor::textoLiteral(imp.linhaOperador(), TLinguagemTags::Epson) + QStringLiteral("</ce>") + LF +
                     QStringLiteral("<gui></gui>");
                imp.imprimirEpson(t);
            } else if (m == QLatin1String("BEMATECH")) {
                t = imp.montarCabecalhoComprovante() + LF + centralizarTexto(48, T) + LF + LF +
                    centralizarTexto(48, D) + LF + LF;
                for (const QString& linha : corpo) t += centralizarTexto(48, linha) + LF;
                t += TRACOS44 + LF + centralizarTexto(48, imp.linhaOperador()) + LF;
                imp.imprimirBematech(t);
            } else if (m == QLatin1String("ELGINI9") || m == QLatin1String("SPOOLER")) {
                t = imp.montarCabecalhoComprovante() + LF + QStringLiteral("<CE> ") + T + QStringLiteral("</CE>") + LF +
                    QStringLiteral("<CE> ") + D + QStringLiteral("</CE>") + LF + LF;
                // The item's description and the operator's name go as
                // written, never read as the component's tags.
                for (const QString& linha : corpo)
                    t += QStringLiteral("<CE> ") + vendor::textoLiteral(linha, TLinguagemTags::Componente) + QStringLiteral("</CE>") + LF;
                t += QStringLiteral("</linha_simples>") + vendor::textoLiteral(imp.linhaOperador(), TLinguagemTags::Componente) +
                     QString(5, QLatin1Char('\n')) +
                     QStringLiteral(" </corte_parcial>") + QStringLiteral("</zera>");
                imp.imprimirComponente(t);
            }
        }
    } catch (const std::exception& e) {
        // The remaining vouchers are not printed (the printer gone, the port
        // refused, Texto.txt missing): the port is closed all the same, and
        // the operator is told which were lost, this one and those after it,
        // as a failed write names them.
        if (!m.isEmpty()) imp.fecharPorta();
        for (qsizetype k = vez; k < marcados.size(); ++k) perdidos << nomeDoCupom(*marcados.at(k));
        throw Excecao(avisoDeCuponsPerdidos(perdidos, mensagemDe(e)));
    } catch (...) {
        if (!m.isEmpty()) imp.fecharPorta();
        throw;
    }
    if (!m.isEmpty()) imp.fecharPorta();
    if (!perdidos.isEmpty()) throw ErroEscritaTexto(avisoDeCuponsPerdidos(perdidos, motivo));
}
