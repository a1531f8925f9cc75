/*
 * Runs the Epson constructor first, then overwrites ModeloStr and Beep.
 */
#include "devices/PdvEscGPrinter.h"

TPdvEscGPrinter::TPdvEscGPrinter(TPdvPosPrinter* AOwner) : TPdvEscPosEpson(AOwner) {
    ModeloStr = QStringLiteral("EscGPrinter");
    Cmd.Beep = bytes({0x1B, 0x42, 0x01, 0x03});
}
