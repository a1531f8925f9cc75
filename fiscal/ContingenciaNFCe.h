#pragma once
// The NFC-e off-line contingency switch of this machine: false when the
// program starts; set by the "Outras opções" menu; lasts until the program
// ends.
extern bool nfceOffLine;
