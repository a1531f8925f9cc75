#pragma once
// What the login and the sale screen's quantity dialog ask of the scale. The
// least behaviour, in force until start-up installs the real one, answers as
// a till without a scale: nothing is configured, no port is touched and the
// weight is "0,000".

#include <QString>

#include <memory>
#include <optional>

class TPdvBAL;
struct TConfiguracoesPrincipal;

class InterfaceBalanca {
public:
    virtual ~InterfaceBalanca() = default;

    // A scale brand is configured (marcaBalanca not empty).
    virtual bool configurada() const { return false; }

    // The login's scale test, once the login has settled the brand, port and
    // speed: configures the component and opens and closes the port (a
    // failure to open shows "Erro ao abrir a porta da balança."). A speed that
    // is not one (digits only) is told with its key, and nothing is tested:
    // the login goes on, as without a speed. Never raises.
    // Without a brand, nothing.
    virtual void configurarETestar() {}

    // Around the quantity dialog: opens the port before it is shown and
    // closes it after it closes. abrirPorta answers whether the port is open
    // (a failure shows its message); without a brand both do nothing.
    virtual bool abrirPorta() { return false; }
    virtual void fecharPorta() {}

    // The quantity dialog's reading: the weight with three decimals and a
    // decimal comma ("1,250"; special values such as "-1,000" for an unstable
    // weight), "0,000" when no scale is configured or the reading failed.
    // Never raises. std::nullopt only when it is called while a reading is
    // still running (from an event handled during that reading): the caller
    // leaves its field as it is.
    virtual std::optional<QString> lerPeso() { return QStringLiteral("0,000"); }
};

namespace balanca_detalhe {
inline std::unique_ptr<InterfaceBalanca>& instalada() {
    static std::unique_ptr<InterfaceBalanca> implementacao;
    return implementacao;
}
} // namespace balanca_detalhe

// The scale as the program reaches it.
inline InterfaceBalanca& balanca() {
    static InterfaceBalanca semBalanca;
    auto& implementacao = balanca_detalhe::instalada();
    return implementacao ? *implementacao : semBalanca;
}

// Installs an implementation (nullptr goes back to "no scale").
inline void instalarBalanca(std::unique_ptr<InterfaceBalanca> implementacao) {
    balanca_detalhe::instalada() = std::move(implementacao);
}

// Installs the real scale: the component `Principal.PdvBAL` driven through
// TNEGBalanca with the scale settings of `Principal` (read at each call, so
// the login's settings of each attempt count). Both must outlive the
// installation.
void instalarBalancaPdv(TPdvBAL& componente, const TConfiguracoesPrincipal& principal);
