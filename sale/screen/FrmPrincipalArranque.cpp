// The sale screen's way out: F12 and "Sair" of both tabs.

#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"

#include <QCoreApplication>

namespace {

// The message loops end with the code; main returns it.
void fimPadrao(int codigo) { QCoreApplication::exit(codigo); }

TPrincipal::FimDoPrograma fimInstalado = &fimPadrao;

} // namespace

TPrincipal::FimDoPrograma TPrincipal::definirFimDoPrograma(FimDoPrograma fim) {
    FimDoPrograma anterior = fimInstalado;
    fimInstalado = fim ? fim : &fimPadrao;
    return anterior;
}

void TPrincipal::encerrarPrograma(int codigo) { fimInstalado(codigo); }

bool TPrincipal::tratamentoSaida() {
    NaoProcessaMsg();
    if (listaDeItensNF && !listaDeItensNF->isEmpty()) {
        ui::mostrar({QStringLiteral("Existe uma nota ou cupom fiscal em andamento, para sair, será necessário "
                                    "confirmar ou cancelar a mesma!"),
                     QStringLiteral("Atenção"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        ProcessaMsg();
        return false;
    }
    // A payment that outlived its items never leaves with a charged card.
    if (!vendaJaGravada() && !desfazerCartoesDaVenda()) {
        ProcessaMsg();
        return false;
    }
    if (ui::mostrar({QStringLiteral("Deseja realmente sair do sistema?"), QStringLiteral("Confirmação"),
                     ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Nao},
                    this) == ui::Resposta::Sim)
        return true;   // Enter as Tab stays off to the end
    ProcessaMsg();
    return false;
}

void TPrincipal::sairDoSistema() {
    if (!tratamentoSaida()) return;
    apagarEspelhos();
    // No window is closed first: the close query would refuse.
    encerrarPrograma(0);
}
