/*
 * Passes order printing to the one installed printer object, or logs that nothing was printed when
 * there is none.
 */
#include "sale/PosGravacaoVenda.h"

#include "sale/FrmPrincipal.h"

#include <QDebug>

namespace {

IImpressaoPedidoVenda* impressaoInstalada = nullptr;

} // namespace

// Returns the replaced pointer so a caller can put it back; nothing here deletes either one, and
// null uninstalls.
IImpressaoPedidoVenda* definirImpressaoPedidoVenda(IImpressaoPedidoVenda* impressao) {
    IImpressaoPedidoVenda* anterior = impressaoInstalada;
    impressaoInstalada = impressao;
    return anterior;
}

QString textoImpressaoPedidoIndisponivel(const QString& numeroDaNota) {
    return QStringLiteral("Impressão do pedido não disponível nesta versão: nada foi impresso para o lançamento ") +
           numeroDaNota + QLatin1Char('.');
}

void imprimirPedidoVenda(TPrincipal& principal) {
    if (impressaoInstalada) {
        impressaoInstalada->imprimirPedido(principal);
        return;
    }
    qInfo().noquote() << textoImpressaoPedidoIndisponivel(principal.numeroDaNota);
}
