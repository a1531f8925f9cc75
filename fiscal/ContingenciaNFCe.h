#pragma once
// The NFC-e off-line contingency switch of this machine: false when the
// program starts; set by the "Outras opções" menu; lasts until the program
// ends.
extern bool nfceOffLine;

// The NF-e emission type (tpEmis) recorded with a correction letter: always
// 1 (normal emission). A correction letter exists only for an authorised
// NF-e, so neither the environment setting nor the NFC-e off-line switch
// changes it.
int getTpEmis();
