#pragma once
// The NFC-e off-line contingency switch of this machine: false when the
// program starts; set by the "Outras opções" menu; lasts until the program
// ends.
extern bool nfceOffLine;

// The emission type (tpEmis) of the note being issued, from the shift's
// NF-e environment setting (Configuracao.Campo_17) and whether the note is
// an NFC-e: 5 when the setting is 4, 7 when it is 3, else 9 for an NFC-e
// while the off-line switch is on, else 1 (normal emission).
int getTpEmis(int ambienteNFe, bool notaNFC);
