#include "fiscal/ContingenciaNFCe.h"

bool nfceOffLine = false;
