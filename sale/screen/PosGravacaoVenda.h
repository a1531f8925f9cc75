#pragma once
// What the closing road does after a sale is committed, besides the screen
// reset: the order receipt of the stored sale and the duplicata report of its
// open instalments. Each is reached through a small interface that a later
// version installs at start-up; until then the least behaviour is a clear
// "not available" answer and nothing is printed.
//
// The duplicata report itself is core's IRelatorioDuplicatas
// (core/FuncoesConsulta.h: definirRelatorioDuplicatas /
// mostrarRelatorioDuplicatas); the closing road calls it directly.

#include <QList>
#include <QString>

class TPrincipal;

// The order receipt of a stored sale (the 40-column receipt, the A4 order
// report and the payment receipt, as the installation asks). It reads the
// sale still held by the screen: items, totals, recipient, the current
// payment and Principal.numeroDaNota.
class IImpressaoPedidoVenda {
public:
    virtual ~IImpressaoPedidoVenda() = default;
    // Prints what the installation asks for; throws on failure.
    virtual void imprimirPedido(TPrincipal& principal) = 0;
};

// Installs the receipt printing (not owned; nullptr brings back the "not
// available" answer). Returns the one installed before.
IImpressaoPedidoVenda* definirImpressaoPedidoVenda(IImpressaoPedidoVenda* impressao);

// Prints through the installed receipt printing. Without one nothing is
// printed and one line saying so goes to the program's log.
void imprimirPedidoVenda(TPrincipal& principal);

// The line written to the program's log when no receipt printing is
// installed.
QString textoImpressaoPedidoIndisponivel(const QString& numeroDaNota);

// --- the turnstile ------------------------------------------------------------------

class ICatraca;

// The release at the turnstile of the comandas a stored sale finished
// (TGravacaoVenda::comandasParaLiberar): one file per comanda in the folder
// `pasta`, written only after the sale is committed, so a store that rolled
// back lets nobody out. Nothing without a folder. Every comanda is tried;
// the failures are thrown together (Excecao) for the caller to tell; the
// sale stays stored.
void liberarComandasNaCatraca(const QList<int>& comandas, const QString& pasta, ICatraca& catraca);
