#pragma once
#include "printing/PdvEscPosEpson.h"

// GPrinter's receipt printers: Epson's language with another beep.
class TPdvEscGPrinter : public TPdvEscPosEpson {
public:
    explicit TPdvEscGPrinter(TPdvPosPrinter* AOwner);
};
