#pragma once
// Opening and closing of the receipt-printer port for the configured model,
// around every printout and in the printer test of the shift start.

#include <QString>

class TPdvPosPrinter;

class TNEGImpressorasNFC {
public:
    TNEGImpressorasNFC() = delete;

    // Does nothing when atendRequisito is false. "EPSON" starts the Epson
    // library on the port (a port name of 9 or more characters as it is;
    // otherwise at the configured speed, or on "USB" at 115200 when no speed
    // is configured; a configured speed that is not digits above zero, blanks
    // around taken, is told with its key and the port is not started);
    // "BEMATECH" starts the MP2032 library on the port;
    // "SPOOLER" and "ELGINI9" point the component at the port and activate it.
    // Failures are reported through verificarRetornoImpressora and never
    // escape. Always answers true.
    static bool abrirPortaImpressora(bool atendRequisito, const QString& modelo, const QString& porta,
                                     const QString& velocidade, TPdvPosPrinter& PdvPosPrinter);

    // Does nothing when atendRequisito is false. Closes the library port of
    // "EPSON" and "BEMATECH"; deactivates the component of "SPOOLER" and
    // "ELGINI9" when it is active. Failures are not detected. Always answers
    // true.
    static bool fecharPortaImpressora(bool atendRequisito, const QString& modelo, const QString& porta,
                                      TPdvPosPrinter& PdvPosPrinter);
};
