#pragma once
#include "devices/PdvEscPosEpson.h"

// GPrinter's receipt printers: Epson's language with another beep.
class TPdvEscGPrinter : public TPdvEscPosEpson {
public:
    explicit TPdvEscGPrinter(TPdvPosPrinter* AOwner);
};
