/*
 * Keeps the one replaceable source of the open shift and takes the business date from it, falling
 * back to the server's date.
 */
#include "core/TurnoAberto.h"

#include "platform/db/Query.h"

#include <utility>

namespace {

// A function-local static is built on first use, whatever the order in which units are
// initialised.
OrigemTurnoAberto& origem() {
    static OrigemTurnoAberto o;
    return o;
}

} // namespace

OrigemTurnoAberto definirOrigemTurnoAberto(OrigemTurnoAberto nova) { return std::exchange(origem(), std::move(nova)); }

const ITurnoAberto* turnoAberto() { return origem() ? origem()() : nullptr; }

QDate dataDoMovimento(db::Conexao& conexao) {
    if (const ITurnoAberto* aberto = turnoAberto()) {
        const QDate dia =
            QDate::fromString(aberto->turnoDoCaixa().dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (dia.isValid()) return dia;
    }
    return db::lerDataDoServidor(conexao);
}
