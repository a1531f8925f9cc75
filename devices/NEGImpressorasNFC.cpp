#include "devices/NEGImpressorasNFC.h"

#include "platform/ports/PdvDevice.h"

#include "platform/text/Windows1252.h"
#include "devices/InterfaceVendor.h"
#include "devices/PdvPosPrinter.h"
#include "devices/uFuncoesECF.h"
#include "devices/VelocidadeDaPorta.h"
#include "platform/ui/Mensagem.h"

bool TNEGImpressorasNFC::abrirPortaImpressora(bool atendRequisito, const QString& modelo, const QString& porta,
                                              const QString& velocidade, TPdvPosPrinter& PdvPosPrinter) {
    if (!atendRequisito) return true;

    if (modelo == QLatin1String("EPSON")) {
        TInterfaceEpson& epson = interfaceEpson();
        if (porta.size() >= 9) {
            verificarRetornoImpressora(epson.IniciaPorta(toWindows1252(porta)), modelo,
                                       QStringLiteral("EPSON - IniciaPorta: ") + porta, true);
        } else if (!velocidade.isEmpty()) {
            // Blanks around the digits are taken, as always. A text that is
            // no speed is told with its key and the port is not started (at
            // a speed of its own choosing the printer prints garbage or
            // nothing, and the print that follows tells its failure).
            const std::optional<int> taxa = velocidadeDaPorta(velocidade.trimmed());
            if (!taxa) {
                ui::mostrar({QStringLiteral("A velocidade da impressora Epson «%1» (VELOCIDADE PORTA EPSON no "
                                            "quorvel.ini) não é um número: a impressora não foi iniciada.")
                                 .arg(velocidade),
                             QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
                return true;
            }
            verificarRetornoImpressora(epson.ConfiguraTaxaSerial(*taxa), modelo,
                                       QStringLiteral("EPSON - ConfiguraTaxaSerial ") + velocidade, true);
            verificarRetornoImpressora(epson.IniciaPorta(toWindows1252(porta)), modelo,
                                       QStringLiteral("EPSON - IniciaPorta: ") + porta, true);
        } else {
            verificarRetornoImpressora(epson.ConfiguraTaxaSerial(115200), modelo,
                                       QStringLiteral("EPSON - ConfiguraTaxaSerial(115200)"), true);
            verificarRetornoImpressora(epson.IniciaPorta("USB"), modelo, QStringLiteral("EPSON - IniciaPorta(USB)"),
                                       true);
        }
    } else if (modelo == QLatin1String("BEMATECH")) {
        TInterfaceBematech& bematech = interfaceBematech();
        // The model setting's answer is not looked at.
        bematech.ConfiguraModeloImpressora(7);
        verificarRetornoImpressora(1, modelo, QStringLiteral("BEMATECH - ConfiguraModeloImpressora"), true);
        verificarRetornoImpressora(bematech.IniciaPorta(toWindows1252(porta)), modelo,
                                   QStringLiteral("BEMATECH - IniciaPorta(") + porta + QLatin1Char(')'), true);
    } else if (modelo == QLatin1String("SPOOLER") || modelo == QLatin1String("ELGINI9")) {
        try {
            PdvPosPrinter.setPorta(porta);
            if (!PdvPosPrinter.Ativo()) PdvPosPrinter.Ativar();
        } catch (const std::exception&) {
            // Printing goes on and fails in the printing routine, which tells
            // once why (the port and its reason: a printer that could not be
            // reached or did not answer in its time limit).
            const TPdvDevice& dispositivo = PdvPosPrinter.Device();
            if (!dispositivo.prazoEsgotado() && !dispositivo.falhouAoAtivar())
                verificarRetornoImpressora(0, modelo, QStringLiteral("SPOOLER - IniciaPorta: ") + porta, true);
        }
    }
    return true;
}

bool TNEGImpressorasNFC::fecharPortaImpressora(bool atendRequisito, const QString& modelo, const QString& porta,
                                               TPdvPosPrinter& PdvPosPrinter) {
    if (!atendRequisito) return true;

    if (modelo == QLatin1String("EPSON")) {
        interfaceEpson().FechaPorta();
    } else if (modelo == QLatin1String("BEMATECH")) {
        interfaceBematech().FechaPorta();
    } else if (modelo == QLatin1String("SPOOLER") || modelo == QLatin1String("ELGINI9")) {
        try {
            if (PdvPosPrinter.Ativo()) PdvPosPrinter.Desativar();
        } catch (const std::exception&) {
        }
    }
    return true;
}
