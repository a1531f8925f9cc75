#pragma once
// Set-up of the receipt-printer component and the printer steps of the shift
// start.

#include <QString>
#include <functional>

class TPdvPosPrinter;
struct TConfiguracoesPrincipal;
struct TTurno;

class TNEGPdvNFe {
public:
    TNEGPdvNFe() = delete;

    // Sets the component up for the model text and tests it. The settings:
    // the port, 10 buffer lines, 48 columns, no line spacing, code page 850,
    // paper cut, no lines between receipts, left-to-right page mode, port
    // control as given; by model, "SPOOLER" the command set of ordinal
    // driveSpooler (0 to 10; any other value keeps the current one) at 9600
    // baud, "ELGINVOX" the Vox set (speed unchanged), "ELGINI9" the Epson set
    // at 115200 baud, any other text the given speed. Then it activates the
    // component and answers whether the printer answered: for "ELGINVOX" and
    // "SPOOLER" a status reading that is not empty, for any other model an
    // information reading that is not empty. A write-only port (raw queue,
    // file, parallel port, a USB printer that opened write-only) cannot
    // answer a reading: there the opened port is the answer. Never raises:
    // any failure answers false and leaves the component as it got.
    static bool congigurarPdvPosPrinter(TPdvPosPrinter& componentePosPrinter, const QString& modeloImpressora,
                                        const QString& PortaDispositivo, int velocidade, bool controleDePorta,
                                        int driveSpooler);

    // The same settings without activating the component and without a test.
    // Answers false when a setting was refused.
    static bool configurarSemTeste(TPdvPosPrinter& componentePosPrinter, const QString& modeloImpressora,
                                   const QString& PortaDispositivo, int velocidade, bool controleDePorta,
                                   int driveSpooler);

    // The models printed through the component: "ELGINI9", "ELGINVOX", "SPOOLER".
    static bool imprimePeloComponente(const QString& modeloImpressora);

    // The printer steps of the shift start, after the configuration row was
    // read. With the drawer flag principal.vGaveta "S": the status line
    // "Aguarde... Verificando status da impressora!", the component set-up and
    // test for the component models (a failure reported through
    // verificarRetornoImpressora with "SPOOLER - IniciaPorta(<port>)"; for
    // "ELGINVOX" a second set-up reported with "ELGINVOX - IniciaPorta(<port>)",
    // after which the model becomes "ELGINI9"), the port opening (only when
    // isECF is off and the NFC-e CSC is set) and closing, the start-up timing
    // line "Teste comunicacao impressora Pdv" and the status line "Aguarde...
    // Finalizando configurações da impressora!". Without the drawer flag the
    // component models still get the component's settings, with no port test
    // and no message. Then, whatever the flag, "SPOOLER" and "ELGINVOX"
    // become "ELGINI9" (the component keeps the command set set up for them).
    static void prepararImpressoraNoLogin(TConfiguracoesPrincipal& principal, const TTurno& turno,
                                          TPdvPosPrinter& impressora, bool isECF,
                                          const std::function<void(const QString&)>& mostrarStatus = {});
};
