#include "core/TeclaEnter.h"

namespace {
bool ativo = false;
}

void ProcessaMsg() { ativo = true; }
void NaoProcessaMsg() { ativo = false; }
bool processaMsgAtivo() { return ativo; }
