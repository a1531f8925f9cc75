/*
 * Sets up the receipt-printer component for a model and checks at the start of a shift that the
 * printer answers. The two public set-up methods share aplicarConfiguracao: one stops there, the
 * other also activates the component and takes a reading. prepararImpressoraNoLogin chooses
 * between them by the drawer flag, tells failures to the operator and then opens and closes the
 * port through TNEGImpressorasNFC. It also rewrites the model name in the settings, so whatever
 * depends on the original name has to run before that.
 */
#include "devices/NEGPdvNFe.h"

#include "core/Configuracoes.h"
#include "core/FuncoesArquivo.h"
#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"
#include "devices/NEGImpressorasNFC.h"
#include "devices/PdvPosPrinter.h"
#include "devices/uFuncoesECF.h"
#include "platform/ports/PdvDevice.h"

namespace {

// Everything but the activation.
void aplicarConfiguracao(TPdvPosPrinter& c, const QString& modelo, const QString& porta, int velocidade,
                         bool controleDePorta, int driveSpooler) {
    // The component is closed first, so the settings below never go to an open port. Port control
    // likewise stays off until they are all in and takes the caller's value only near the end.
    c.Desativar();
    c.setPorta(porta);
    c.LinhasBuffer = 10;
    c.ColunasFonteNormal = 48;
    c.EspacoEntreLinhas = 0;
    c.PaginaDeCodigo = pc850;
    c.ControlePorta = false;
    c.CortaPapel = true;
    c.LinhasEntreCupons = 0;
    c.ConfigModoPagina.Direcao = dirEsquerdaParaDireita;

    if (modelo == QLatin1String("SPOOLER")) {
        // The ordinal comes from the settings, so its range is checked before the cast to the
        // enumeration. Outside the range the component keeps the command set it had, and only the
        // speed below is set.
        if (driveSpooler >= ppTexto && driveSpooler <= ppEscGPrinter)
            c.setModelo(static_cast<TPdvPosPrinterModelo>(driveSpooler));
        c.Device().Baud = 9600;
    } else if (modelo == QLatin1String("ELGINVOX")) {
        c.setModelo(ppEscVox);
    } else if (modelo == QLatin1String("ELGINI9")) {
        c.setModelo(ppEscPosEpson);
        c.Device().Baud = 115200;
    } else {
        // Only here does `velocidade` count. The login passes 38400, but its three component
        // models take the branches above, so that number does not reach the device from there.
        c.Device().Baud = velocidade;
    }

    c.ControlePorta = controleDePorta;
    c.ColunasFonteNormal = 48;
}

}  // namespace

bool TNEGPdvNFe::imprimePeloComponente(const QString& modeloImpressora) {
    return modeloImpressora == QLatin1String("ELGINI9") || modeloImpressora == QLatin1String("ELGINVOX") ||
           modeloImpressora == QLatin1String("SPOOLER");
}

bool TNEGPdvNFe::configurarSemTeste(TPdvPosPrinter& componentePosPrinter, const QString& modeloImpressora,
                                    const QString& PortaDispositivo, int velocidade, bool controleDePorta,
                                    int driveSpooler) {
    try {
        aplicarConfiguracao(componentePosPrinter, modeloImpressora, PortaDispositivo, velocidade, controleDePorta,
                            driveSpooler);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TNEGPdvNFe::congigurarPdvPosPrinter(TPdvPosPrinter& componentePosPrinter, const QString& modeloImpressora,
                                         const QString& PortaDispositivo, int velocidade, bool controleDePorta,
                                         int driveSpooler) {
    TPdvPosPrinter& c = componentePosPrinter;
    try {
        aplicarConfiguracao(c, modeloImpressora, PortaDispositivo, velocidade, controleDePorta, driveSpooler);
        // The component stays active after the test, even when the reading comes back empty, so
        // the caller has to close it. The login does so through fecharPortaImpressora.
        c.Ativar();

        // A port that cannot be read tells only that it opened.
        if (!c.PodeLerDaPorta() || !c.Device().PodeLer()) return true;
        if (modeloImpressora == QLatin1String("ELGINVOX") || modeloImpressora == QLatin1String("SPOOLER"))
            return !c.LerStatusImpressora(1).vazio();
        return !c.LerInfoImpressora().isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

void TNEGPdvNFe::prepararImpressoraNoLogin(TConfiguracoesPrincipal& principal, const TTurno& turno,
                                           TPdvPosPrinter& impressora, bool isECF,
                                           const std::function<void(const QString&)>& mostrarStatus) {
    // The callback is optional, and calling an empty std::function would throw.
    auto status = [&](const QString& texto) {
        if (mostrarStatus) mostrarStatus(texto);
    };
    const QString& porta = turno.portaDaImpressora;

    if (principal.vGaveta == QLatin1String("S")) {
        status(QStringLiteral("Aguarde... Verificando status da impressora!"));
        // The whole check within the printer's time limit: a printer that
        // never answers is told and the login goes on.
        PrazoDaPorta prazo(impressora.Device(), principal.tempoLimiteImpressora * 1000);
        // Start mark for the timing line. Both ways out of this block, the early return and the
        // normal end, have to write that line.
        qint64 inicio = 0;
        iniciarContagemTempo(inicio);

        if (imprimePeloComponente(principal.modeloImpressora) &&
            !congigurarPdvPosPrinter(impressora, principal.modeloImpressora, porta, 38400, true,
                                     principal.driveSpooler)) {
            // Two failures end the check here: the time limit ran out, or the port did not open.
            // The reason is put together before the component is closed. The port name is the last
            // argument filled in, so a "%1" inside it is not taken for a placeholder. A limit of 1
            // reads "1 segundo", a limit of 5 "5 segundos".
            const bool calada = impressora.Device().prazoEsgotado();
            if (calada || impressora.Device().falhouAoAtivar()) {
                // Told once, with the port and the reason; the rest of the
                // check would only wait or fail again.
                const QString motivo =
                    calada ? QStringLiteral("A impressora não respondeu em %1 %2 (porta %3).")
                                 .arg(principal.tempoLimiteImpressora)
                                 .arg(principal.tempoLimiteImpressora == 1 ? QStringLiteral("segundo")
                                                                           : QStringLiteral("segundos"))
                                 .arg(porta)
                           : impressora.Device().falhaAoAtivar();
                // The port may have opened although the printer stayed silent, so it is closed
                // here. A failure to close must not keep the message from the operator.
                try {
                    impressora.Desativar();
                } catch (const std::exception&) {
                }
                SemEnterComoTab semEnter;
                ui::mostrar({motivo + QStringLiteral(" O caixa segue sem ela; verifique a impressora antes de "
                                                     "imprimir."),
                             QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
                registrarTempoInicializacao(inicio, QStringLiteral("Teste comunicacao impressora Pdv"));
                status(QStringLiteral("Aguarde... Finalizando configurações da impressora!"));
                // This return skips the renaming at the end of the method, so it is repeated here;
                // otherwise the receipts would meet a model name they do not know.
                if (principal.modeloImpressora == QLatin1String("SPOOLER") ||
                    principal.modeloImpressora == QLatin1String("ELGINVOX"))
                    principal.modeloImpressora = QStringLiteral("ELGINI9");
                return;
            }
            // Reached when neither flag explains the failure, for example when the port opened but
            // the status reading was empty. The failure is reported and the steps below still run.
            verificarRetornoImpressora(0, principal.modeloImpressora,
                                       QStringLiteral("SPOOLER - IniciaPorta(") + porta + QLatin1Char(')'), true);
        }

        // This set-up runs even after a good first test, and begins by closing the component
        // again. The final 0 has no effect, since only "SPOOLER" looks at driveSpooler. The name
        // must change before the port calls below: they act on the component for "ELGINI9" but do
        // nothing for "ELGINVOX", which would leave it active after the login.
        if (principal.modeloImpressora == QLatin1String("ELGINVOX")) {
            if (!congigurarPdvPosPrinter(impressora, QStringLiteral("ELGINVOX"), porta, 38400, true, 0))
                verificarRetornoImpressora(0, principal.modeloImpressora,
                                           QStringLiteral("ELGINVOX - IniciaPorta(") + porta + QLatin1Char(')'), true);
            principal.modeloImpressora = QStringLiteral("ELGINI9");
        }

        const bool atendRequisito = !isECF && !turno.tokenCSC.isEmpty();
        TNEGImpressorasNFC::abrirPortaImpressora(atendRequisito, principal.modeloImpressora, porta,
                                                 turno.velocidadeImpressoraEpson, impressora);
        registrarTempoInicializacao(inicio, QStringLiteral("Teste comunicacao impressora Pdv"));
        // Closing is asked for with true, not with atendRequisito: the test above may have left
        // the component active even when the opening was skipped for an ECF or a missing CSC.
        TNEGImpressorasNFC::fecharPortaImpressora(true, principal.modeloImpressora, porta, impressora);
        status(QStringLiteral("Aguarde... Finalizando configurações da impressora!"));
    } else if (imprimePeloComponente(principal.modeloImpressora)) {
        // Without the drawer flag the component still needs its command set,
        // columns and code page; the port is left untested.
        configurarSemTeste(impressora, principal.modeloImpressora, porta, 38400, true, principal.driveSpooler);
    }

    // The receipts know the component's models by one name: "SPOOLER" and
    // "ELGINVOX" print through the command set chosen above, as "ELGINI9".
    if (principal.modeloImpressora == QLatin1String("SPOOLER") ||
        principal.modeloImpressora == QLatin1String("ELGINVOX"))
        principal.modeloImpressora = QStringLiteral("ELGINI9");
}
