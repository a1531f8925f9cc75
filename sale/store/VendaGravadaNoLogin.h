#pragma once
// A sale whose store was in doubt when the till stopped, found stored by the
// next login (or by F2 after it): the steps that follow its commit, run here
// once whoever settles it. The sale's event-log row, the comandas it finished
// let out at the turnstile, the order's receipt (read back from the
// database, as its reprint reads it), the panel ticket the sale took and the
// drawer when it was paid in cash.
//
// "Once" is the operation's completion (db::concluirOperacao): the event-log
// row commits with it, before the receipt and the drawer, and the caller
// drops the mark only after these returned. A stop after that commit and
// before the mark went (the receipt may or may not have come out) runs
// nothing again at the next login: the operator is told the order may not
// have been printed and where to print it again. A receipt printed twice
// would be a second paper for goods paid once; one missing is printed again
// from "Reimprimir Pedido...".

#include "printing/ReimpressaoPedido.h"
#include "sale/store/MarcaDaVenda.h"

#include <QString>

#include <functional>

class TImpressaoComprovantes;
class TRegistroDeEventos;

// The till's receipt printer as these steps use it.
class IPassosVendaGravada {
public:
    virtual ~IPassosVendaGravada() = default;
    // The order's receipt of the stored sale; false when the installation
    // prints none. Throws on failure.
    virtual bool imprimirPedido(const TPedidoReimpressao& pedido) = 0;
    // The drawer's pulse; false when the till has no drawer on its printer.
    // Throws on failure.
    virtual bool abrirGaveta() = 0;
    // The panel ticket `senha` of the stored sale, with its items. Throws on
    // failure (the panel's print command missing included).
    virtual void imprimirSenhaPainel(const QString& senha, const TPedidoReimpressao& pedido) = 0;
    // The comandas let out at the turnstile, each tried; false when the till
    // has no turnstile. Throws (every failure together) on failure.
    virtual bool liberarNaCatraca(const QList<int>& comandas) = 0;
};

// Through the shift's printer: the 40-column copy where the sale's receipt
// prints (a print command or the "ELGINI9" component), the drawer where the
// shift opens it (the drawer flag and a printer model). Each within the
// printer's time limit.
class TPassosVendaGravadaNaImpressora : public IPassosVendaGravada {
public:
    TPassosVendaGravadaNaImpressora(TImpressaoComprovantes& impressao, const TEmpresaReimpressao& empresa,
                                    int tempoLimiteSegundos);
    bool imprimirPedido(const TPedidoReimpressao& pedido) override;
    bool abrirGaveta() override;
    // Through Texto.txt and the panel's print command, as the sale prints
    // it, dated by the sale's moment (the print's when the launch has none).
    void imprimirSenhaPainel(const QString& senha, const TPedidoReimpressao& pedido) override;
    // The turnstile's files in the shift's folder (none without a folder).
    bool liberarNaCatraca(const QList<int>& comandas) override;

private:
    TImpressaoComprovantes& imp_;
    TEmpresaReimpressao empresa_;
    int tempoLimite_;
};

// The drawer's pulse through the printer: the Daruma library on "DARUMA",
// otherwise the port opened, the pulse and the port closed. On a failure the
// port is closed all the same and the failure goes on to the caller.
void pulsarGaveta(TImpressaoComprovantes& impressao);

// Whether a sale closed now pulses the drawer after its commit: on the sale
// tab, paid (a payment above zero), with the drawer flag "S" and a printer
// model. What the sale's mark keeps as a step due (TVendaParaGravar::abreGaveta).
bool gavetaDaVendaPaga(bool abaDaVenda, Currency pago, const QString& flagGaveta, const QString& modelo);

// Runs the steps of the sale of `marca`, found stored, and answers the one
// message for the operator (what was done, and what was not and why). A sale
// that took a panel ticket (marca.senhaPainel) has it printed after the
// order, and the message names its number whatever was printed: the customer
// waits for it on the panel. The comandas it finished
// (marca.comandasParaLiberar) are let out at the turnstile, and named when
// that failed or may not have happened. A stop after the sale's own till
// claimed the steps runs none of them again, but the drawer its mark names
// as due (the till stopped before the pulse) is opened here, and one marked
// as being pulsed is told as possibly not opened. When this login runs the
// steps and pulses the drawer, `regravarMarca` first gets the mark with the
// drawer as being pulsed (the caller writes it): a stop before the mark goes
// never has the next login open it again.
QString concluirVendaAchadaGravada(
    db::Conexao& conexao, TRegistroDeEventos& registro, const TMarcaVendaGravada& marca, IPassosVendaGravada& passos,
    const std::function<void(const TMarcaVendaGravada&)>& regravarMarca = {});
