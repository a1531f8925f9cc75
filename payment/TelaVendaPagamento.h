#pragma once
// The sale screen as the payment forms reach it: what they read of it (the
// shift, the document on screen, the receipt printer, the register of the
// customer-credit launches) and the contexts through which the payment
// screen, its discount dialogs and the withdrawal form ask it to do things.
// The sale screen implements the door and installs its source at its
// creation; while no sale screen is open there is none, and each form gives
// the answers it gives without a sale screen.

#include "core/TurnoAberto.h"
#include "fiscal/TotaisNF.h"
#include "payment/RegraDesconto.h"

#include <QString>

#include <array>

class IContextoPagamento;
class IContextoSangria;
class TPdvPosPrinter;

class ITelaVendaPagamento : public ITurnoAberto {
public:
    // The payment screen's context (payment/FrmPagamento.h).
    virtual IContextoPagamento& contextoPagamento() = 0;
    // The discount dialogs' context (payment/FrmDesconto.h).
    virtual IContextoDesconto& contextoDesconto() = 0;
    // The withdrawal form's context (payment/FrmSangria.h).
    virtual IContextoSangria& contextoSangria() = 0;

    // A document is on screen (its totals exist).
    virtual bool documentoEmCurso() const = 0;
    // The number of the document on screen.
    virtual QString numeroDaNota() const = 0;
    // The receipt-printer component of the screen.
    virtual TPdvPosPrinter* impressoraDeRecibos() = 0;
    // The credit launches the customer-credit tender referenced (launch,
    // balance); the store's settlement reads them.
    virtual std::array<TCreditoReferenciado, MAXIMO_CREDITOS_REFERENCIADOS>& creditosReferenciados() = 0;
};

// Where the open sale screen is found. Installing another returns the one
// before; without a source (or when it answers nullptr) there is no screen.
using OrigemTelaVendaPagamento = ITelaVendaPagamento* (*)();
OrigemTelaVendaPagamento definirOrigemTelaVendaPagamento(OrigemTelaVendaPagamento origem);
// The open sale screen, or nullptr.
ITelaVendaPagamento* telaVendaPagamento();

// The refusal of a context asked without a sale screen: Excecao "A tela de
// venda não está aberta.".
[[noreturn]] void recusarSemTelaDeVenda();
