/*
 * Carries out two steps that follow a stored sale: printing its order receipt through a
 * replaceable printer object, and releasing its comandas at the turnstile. The printer pointer is
 * shared by the whole process, so it must be installed before the first print and outlive its use.
 */
#include "sale/screen/PosGravacaoVenda.h"

#include "platform/Excecao.h"
#include "devices/CatracaHenry.h"
#include "sale/screen/FrmPrincipal.h"

#include <QDebug>
#include <QStringList>

namespace {

IImpressaoPedidoVenda* impressaoInstalada = nullptr;

} // namespace

IImpressaoPedidoVenda* definirImpressaoPedidoVenda(IImpressaoPedidoVenda* impressao) {
    // The former pointer is saved before the overwrite so that a caller can put it back later.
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

void liberarComandasNaCatraca(const QList<int>& comandas, const QString& pasta, ICatraca& catraca) {
    if (pasta.trimmed().isEmpty()) return;
    QStringList falhas;
    for (int comanda : comandas) {
        // The try sits inside the loop: with comandas 7, 9 and 12, a failure at 9 still lets 12 be
        // released.
        try {
            catraca.liberarComanda(comanda, pasta);
        } catch (const std::exception& e) {
            falhas << QStringLiteral("comanda %1: %2").arg(comanda).arg(mensagemDe(e));
        }
    }
    if (!falhas.isEmpty()) throw Excecao(falhas.join(QStringLiteral("; ")));
}
