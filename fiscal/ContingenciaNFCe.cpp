/*
 * Defines the off-line switch and the constant emission type 1.
 */
#include "fiscal/ContingenciaNFCe.h"

bool nfceOffLine = false;

int getTpEmis() { return 1; }
