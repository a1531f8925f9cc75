#pragma once
// The sale screen as the customer forms reach it: what they read of it (the
// shift, its event log, its business date, its status bar, its receipts,
// the sale on screen) and what the NFC-e recipient identification asks it
// to do. The sale screen implements the door and installs its source at its
// creation; while no sale screen is open there is none.

#include "core/TurnoAberto.h"

#include <QDateTime>
#include <QString>

class TImpressaoComprovantes;
class TRegistroDeEventos;

class ITelaVendaClientes : public ITurnoAberto {
public:
    // ---- what the settlement and the register read ----------------------------------
    // The till's event log.
    virtual TRegistroDeEventos& registroDeEventos() = 0;
    // The business date (the shift's server date); throws Excecao when it
    // is not dd/mm/yyyy.
    virtual QDateTime dataDoNegocio() const = 0;
    // The first panel of the status bar; empty without one.
    virtual QString textoBarraDeStatus() const = 0;
    // The screen's receipt printing.
    virtual TImpressaoComprovantes& impressaoComprovantes() = 0;

    // ---- the sale on screen, as the NFC-e recipient identification reads it -----------
    virtual bool vendaEmEcf() const = 0;
    // The presence indicator of the document (indPres).
    virtual int indicadorDePresenca() const = 0;
    // The sale comes from the comanda selection.
    virtual bool vendaComComanda() const = 0;
    // The pre-sale number typed on the sale tab, trimmed; empty without one.
    virtual QString prevendaDigitada() const = 0;
    // Pre-sales or orders loaded into the sale.
    virtual bool temPrevendas() const = 0;
    virtual bool temPedidos() const = 0;
    // The sale tab (not the NF-e tab) is on screen.
    virtual bool abaDeVendaNaTela() const = 0;
    virtual bool temDestinatario() const = 0;

    // ---- what the NFC-e recipient identification asks --------------------------------
    // Drops the sale's recipient.
    virtual void descartarDestinatario() = 0;
    // The document becomes an NFC-e sold at the counter (indPres 1).
    virtual void venderNfcePresencial() = 0;
    // The customer's due-day settings.
    virtual void lerVencimentoDoCliente(int codigoCliente) = 0;
    virtual void definirPrecoDeVarejo(bool varejo) = 0;
    // The seller of the recipient the sale already has.
    virtual void definirVendedorDoDestinatario(const QString& codigoVendedor) = 0;
    // Builds the sale's recipient from the person and rewrites the sale's
    // mirror with it.
    virtual void criarDestinatario(int codigoCliente, const QString& cpfCnpj, const QString& nome,
                                   const QString& codigoVendedor, const QString& observacao) = 0;
    // The loyalty step after the recipient is confirmed.
    virtual void aplicarFidelidadeDoCliente() = 0;
    // Frees a pre-sale for the other stations when this till set its mark
    // (never another till's); a failure throws Excecao.
    virtual void desbloquearPrevenda(int numero) = 0;
    // Returns the comandas of an abandoned comanda sale to their open state.
    virtual void cancelarVendaComanda(int numero) = 0;
    // Empties the sale's pre-sales or orders.
    virtual void esquecerPrevendas() = 0;
    virtual void esquecerPedidos() = 0;
    // The sale tab's pre-sale, code, price and quantity fields back to their
    // empty values.
    virtual void limparCamposDoItem() = 0;
};

// Where the open sale screen is found. Installing another returns the one
// before; without a source (or when it answers nullptr) there is no screen.
using OrigemTelaVendaClientes = ITelaVendaClientes* (*)();
OrigemTelaVendaClientes definirOrigemTelaVendaClientes(OrigemTelaVendaClientes origem);
// The open sale screen, or nullptr.
ITelaVendaClientes* telaVendaClientes();
