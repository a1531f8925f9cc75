#include "fiscal/ContingenciaNFCe.h"

bool nfceOffLine = false;

int getTpEmis(int ambienteNFe, bool notaNFC) {
    if (ambienteNFe == 4) return 5;
    if (ambienteNFe == 3) return 7;
    if (notaNFC && nfceOffLine) return 9;
    return 1;
}
