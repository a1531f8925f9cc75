/*
 * Connects the till's settings to the scale component. The static helpers set up, open, close and
 * read a TPdvBAL passed to them, and TBalancaPdv applies them to one component and one settings
 * record behind the InterfaceBalanca interface. The object holds references to both and owns
 * neither, so they must outlive it, and a brand changed in the settings counts from the next call.
 * A failed opening ends in a message and a failed reading in "0,000", so the sale goes on without
 * the scale.
 */
#include "devices/NEGBalanca.h"
#include "devices/VelocidadeDaPorta.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ports/PdvDevice.h"
#include "platform/ui/Mensagem.h"

// The full names are tested before the prefix: "TOLEDO2090" also begins with "TOLEDO" and would
// end as balToledo if the order were turned round. The first test uses the text as typed, so
// "toledo2090" finds its model while "filizola" falls through and keeps `atual`.
TPdvBALModelo TNEGBalanca::modeloDaMarca(const QString& marca, TPdvBALModelo atual) {
    if (marca == QLatin1String("FILIZOLA") || marca == QLatin1String("UPX")) return balFilizola;
    const QString m = marca.toUpper();
    if (m == QLatin1String("TOLEDO2090")) return balToledo2090;
    if (m == QLatin1String("TOLEDO2180")) return balToledo2180;
    if (m.startsWith(QLatin1String("TOLEDO"))) return balToledo;
    if (m == QLatin1String("URANO")) return balUrano;
    return atual;
}

std::optional<int> TNEGBalanca::lerVelocidade(const QString& texto) {
    // Blanks before the digits are taken, as always; none after them.
    qsizetype inicio = 0;
    while (inicio < texto.size() && texto.at(inicio) == QLatin1Char(' ')) ++inicio;
    return velocidadeDaPorta(QStringView(texto).mid(inicio));
}

bool TNEGBalanca::configurarBalanca(TPdvBAL& componentePdvBalanca, const QString& marca,
                                    const QString& porta, const QString& velocidade) {
    // setModelo raises when the component is active and the model differs, so the port must be
    // closed before this call. The line settings below go to the device, which the component keeps
    // when its model changes.
    componentePdvBalanca.setModelo(modeloDaMarca(marca, componentePdvBalanca.Modelo()));
    TPdvDevice& device = componentePdvBalanca.Device();
    device.HandShake = TPdvSerialHandShake::Nenhum;
    device.Parity = TPdvSerialParity::Nenhuma;
    device.Stop = TPdvSerialStopBits::Um;
    device.Data = 8;
    const std::optional<int> baud = lerVelocidade(velocidade);
    if (!baud) throw Excecao(QStringLiteral("'%1' não é um valor inteiro válido").arg(velocidade));
    device.Baud = *baud;
    componentePdvBalanca.setPorta(porta);
    componentePdvBalanca.setArqLOG(QStringLiteral("LogBalanca.Text"));
    return true;
}

bool TNEGBalanca::abrirPorta(TPdvBAL& componentePdvBalanca) {
    if (componentePdvBalanca.Ativo()) return true;
    try {
        componentePdvBalanca.Ativar();
        return true;
    } catch (...) {
        ui::mostrar({QStringLiteral("Erro ao abrir a porta da balança."), QStringLiteral("Atenção"),
                     ui::Icone::Nenhum, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }
}

bool TNEGBalanca::fechaPorta(TPdvBAL& componentePdvBalanca) {
    componentePdvBalanca.Desativar();
    return true;
}

QString TNEGBalanca::lerPeso(TPdvBAL& componentePdvBalanca) {
    try {
        // Rounded on the decimal the scale wrote (1,2345 kg is 1,235; the
        // double nearest it, 1,23449…, gave 1,234), halves away from zero.
        return decimal::arredondarDouble(componentePdvBalanca.LePeso(2000), 3);
    } catch (...) {
        return QStringLiteral("0,000");
    }
}

// --- the installed scale -----------------------------------------------------

TBalancaPdv::TBalancaPdv(TPdvBAL& componente, const TConfiguracoesPrincipal& principal)
    : componente_(componente), principal_(principal) {}

bool TBalancaPdv::configurada() const { return !principal_.marcaBalanca.isEmpty(); }

void TBalancaPdv::configurarETestar() {
    if (!configurada()) return;
    // A speed out of its grammar is told with its key, and the login goes on
    // without the scale test, as with no speed at all.
    if (!TNEGBalanca::lerVelocidade(principal_.velocidadePortaBalanca)) {
        ui::mostrar({QStringLiteral("A velocidade da balança «%1» (VELOCIDADE_PORTA_BALANCA no quorvel.ini) não é um "
                                    "número: a balança não foi testada.")
                         .arg(principal_.velocidadePortaBalanca),
                     QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    TNEGBalanca::configurarBalanca(componente_, principal_.marcaBalanca, principal_.portaBalanca,
                                   principal_.velocidadePortaBalanca);
    // The answer is not needed: abrirPorta has already shown any failure, and closing a component
    // that never became active returns at once.
    TNEGBalanca::abrirPorta(componente_);
    TNEGBalanca::fechaPorta(componente_);
}

bool TBalancaPdv::abrirPorta() {
    if (!configurada()) return false;
    return TNEGBalanca::abrirPorta(componente_);
}

void TBalancaPdv::fecharPorta() {
    if (configurada()) TNEGBalanca::fechaPorta(componente_);
}

// No value means that a reading is still running, so the caller can keep what it shows. Without
// this test LePeso would raise for the overlapping call and the helper would turn that into
// "0,000", which looks like an empty scale.
std::optional<QString> TBalancaPdv::lerPeso() {
    if (componente_.Lendo()) return std::nullopt;
    // Without a scale no port is polled (the component would otherwise ask
    // its design-time port, COM1, every second).
    if (!configurada()) return QStringLiteral("0,000");
    return TNEGBalanca::lerPeso(componente_);
}

void instalarBalancaPdv(TPdvBAL& componente, const TConfiguracoesPrincipal& principal) {
    instalarBalanca(std::make_unique<TBalancaPdv>(componente, principal));
}
