#pragma once
// The last step of the shift start offers to restore a sale left unfinished
// (the mirror files of the sale screen). The mirror-file routines install the
// restore at start-up; until one is installed the step does nothing.

class IRestauracaoVenda {
public:
    virtual ~IRestauracaoVenda() = default;
    // Offers to restore the unfinished sale, if there is one, and restores it
    // when the operator agrees. Answers whether a sale was restored. May
    // throw: the shift start closes the login form whatever happens here.
    virtual bool restaurarVendaInacabada() = 0;
    // Settles a cash operation (opening, supply, withdrawal) that the last
    // run left unsettled or unfinished, as the first step of the restore
    // does: run before the till opening is asked, so that an opening not
    // stored is told before the operator types one again. May throw.
    virtual void terminarOperacaoDeCaixaPendente() {}
};

// Installs the restore (not owned; nullptr brings back the "not available"
// default, which does nothing). Returns the one installed before.
IRestauracaoVenda* definirRestauracaoVenda(IRestauracaoVenda* restauracao);

// Runs the installed restore; without one answers false and does nothing.
bool restaurarVendaInacabada();

// Runs the installed restore's settling of a pending cash operation; without
// one does nothing.
void terminarOperacaoDeCaixaPendente();
