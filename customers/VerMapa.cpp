/*
 * Opens an address on a web map through a replaceable opener, and warns the operator when that
 * fails.
 */
#include "customers/VerMapa.h"

#include "customers/CadastroCliente.h"
#include "platform/ui/Mensagem.h"

#include <QDesktopServices>

namespace {

class AbridorDoDesktop : public TAbridorDeEndereco {
public:
    bool abrir(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

TAbridorDeEndereco* abridorAtual = nullptr;

} // namespace

TAbridorDeEndereco& abridorDeEndereco() {
    static AbridorDoDesktop desktop;
    return abridorAtual ? *abridorAtual : desktop;
}

// The pointer is kept, not owned: the opener must outlive its use here, or be reset with nullptr
// first.
void definirAbridorDeEndereco(TAbridorDeEndereco* abridor) { abridorAtual = abridor; }

void exibirMapa(const QString& endereco) {
    if (!abridorDeEndereco().abrir(urlDoMapa(endereco)))
        ui::aviso(QStringLiteral("Não foi possível abrir o navegador para mostrar o mapa."));
}
