#include "core/TurnoAberto.h"

#include <utility>

namespace {

OrigemTurnoAberto& origem() {
    static OrigemTurnoAberto o;
    return o;
}

} // namespace

OrigemTurnoAberto definirOrigemTurnoAberto(OrigemTurnoAberto nova) { return std::exchange(origem(), std::move(nova)); }

const ITurnoAberto* turnoAberto() { return origem() ? origem()() : nullptr; }
