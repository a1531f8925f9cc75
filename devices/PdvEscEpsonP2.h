#pragma once
#include "devices/PdvPosPrinterClass.h"

// Epson's older dot-matrix command set: fonts only, no bar codes, cuts or alignment.
class TPdvEscEpsonP2 : public TPdvPosPrinterClass {
public:
    explicit TPdvEscEpsonP2(TPdvPosPrinter* AOwner);
};
