/*
 * Holds the installed receivables screens and falls back to a notice when there are none.
 */
#include "customers/TelasRecebimento.h"

#include "platform/ui/Mensagem.h"

namespace {

ITelasRecebimento* telasInstaladas = nullptr;

void naoDisponivel() {
    ui::mostrar({QStringLiteral("Rotina não disponível nesta versão."), QStringLiteral("Aviso"),
                 ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
}

}  // namespace

void ITelasRecebimento::abrirReceberParcial(QWidget*) { naoDisponivel(); }
void ITelasRecebimento::abrirCreditoCliente(QWidget*) { naoDisponivel(); }

ITelasRecebimento* definirTelasRecebimento(ITelasRecebimento* telas) {
    ITelasRecebimento* anterior = telasInstaladas;
    telasInstaladas = telas;
    return anterior;
}

ITelasRecebimento& telasRecebimento() {
    // The base class itself is the fallback, as its methods show the notice. Callers thus get a
    // usable object without testing for null.
    static ITelasRecebimento indisponivel;
    return telasInstaladas ? *telasInstaladas : indisponivel;
}
