#pragma once
// "Visualizar Endereço": the customer's address on a web map. The map opens
// in the desktop's browser through a small interface, so a test can see the
// address asked for without a browser.

#include <QUrl>

class TAbridorDeEndereco {
public:
    virtual ~TAbridorDeEndereco() = default;
    // Opens the address; false when the desktop could not.
    virtual bool abrir(const QUrl& url) = 0;
};

// The opener in use: the desktop's browser unless one was set.
TAbridorDeEndereco& abridorDeEndereco();
// Sets the opener (nullptr: the desktop's browser again).
void definirAbridorDeEndereco(TAbridorDeEndereco* abridor);

// Shows the address on the map (its search URL); a failure to open the
// browser gets a message.
void exibirMapa(const QString& endereco);
