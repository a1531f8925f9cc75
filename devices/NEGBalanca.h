#pragma once
// The only way the rest of the program reaches the scale: the login
// configures the component and tests the port, the sale screen opens the port
// around its quantity dialog, and that dialog reads a weight every second.

#include "devices/InterfaceBalanca.h"
#include "devices/PdvBAL.h"

#include <QString>

#include <optional>

struct TConfiguracoesPrincipal;

class TNEGBalanca {
public:
    // The model for a brand text: "FILIZOLA" or "UPX" exactly; then, upper
    // case, "TOLEDO2090", "TOLEDO2180", anything beginning with "TOLEDO",
    // "URANO"; any other brand keeps `atual`.
    static TPdvBALModelo modeloDaMarca(const QString& marca, TPdvBALModelo atual);

    // The port's speed as Quorvel.ini writes it (VELOCIDADE_PORTA_BALANCA):
    // digits (blanks before them), above zero; anything else is no speed.
    static std::optional<int> lerVelocidade(const QString& texto);

    // Chooses the model from the brand, then sets the port: no handshake, no
    // parity, one stop bit, 8 data bits, the speed and the port name, and the
    // trace file "LogBalanca.Text". A speed that `lerVelocidade` refuses
    // raises Excecao with the conversion message (after the model is set). The
    // result carries nothing.
    static bool configurarBalanca(TPdvBAL& componentePdvBalanca, const QString& marca,
                                  const QString& porta, const QString& velocidade);
    // True at once when active; otherwise activates. A failure shows "Erro ao
    // abrir a porta da balança." (caption "Atenção", OK) and answers False.
    static bool abrirPorta(TPdvBAL& componentePdvBalanca);
    // Deactivates; the result carries nothing.
    static bool fechaPorta(TPdvBAL& componentePdvBalanca);
    // One reading with 2000 ms as "0,000" text (decimal comma, three
    // decimals); "0,000" on any error. Never raises.
    static QString lerPeso(TPdvBAL& componentePdvBalanca);
};

// The installed scale of a till with the component: each call looks at the
// brand in `principal`; without one it answers as a till without a scale and
// touches no port.
class TBalancaPdv : public InterfaceBalanca {
public:
    TBalancaPdv(TPdvBAL& componente, const TConfiguracoesPrincipal& principal);

    bool configurada() const override;
    void configurarETestar() override;
    bool abrirPorta() override;
    void fecharPorta() override;
    std::optional<QString> lerPeso() override;

private:
    TPdvBAL& componente_;
    const TConfiguracoesPrincipal& principal_;
};
