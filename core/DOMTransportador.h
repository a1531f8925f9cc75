#pragma once
#include "core/DOMPessoa.h"

#include <QString>

// A carrier. It keeps its own name and code apart from the person's and
// offers no access to them.
class TTransportador : public TPessoa {
private:
    [[maybe_unused]] QString FnmTransportador;
    [[maybe_unused]] int Fcodigo = 0;
};
