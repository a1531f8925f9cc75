#pragma once
// The shift of the open sale screen as the units without a window read it
// (the payment model takes the business date and the issuer from it). The
// sale screen implements the interface and installs the source at its
// creation; while no sale screen is open there is none.

#include "core/Configuracoes.h"
#include "core/PerfilInstalacao.h"

#include <QDate>

#include <functional>

namespace db {
class Conexao;
}

class ITurnoAberto {
public:
    virtual ~ITurnoAberto() = default;
    // The settings of the shift (Quorvel.ini and row 1 of Configuracao).
    virtual const TConfiguracoesPrincipal& configuracoesDoTurno() const = 0;
    // The variables of the shift (operator, business date, printer ...).
    virtual const TTurno& turnoDoCaixa() const = 0;
    // The installation's switches of the logged-in profile and issuer.
    virtual const PerfilInstalacao& perfilDoTurno() const = 0;
};

// Where the open sale screen is found. Installing another returns the one
// before; without a source (or when it answers nullptr) there is no shift.
using OrigemTurnoAberto = std::function<const ITurnoAberto*()>;
OrigemTurnoAberto definirOrigemTurnoAberto(OrigemTurnoAberto origem);
// The open sale screen's shift, or nullptr.
const ITurnoAberto* turnoAberto();

// The business date of the open sale screen's shift (the date read at the
// login, kept while the shift runs past midnight): the date of the rows and
// log rows of what is done in it. Without a sale screen open, or with a date
// there that is not dd/mm/yyyy, the server's date (db::lerDataDoServidor);
// invalid when that cannot be read either.
QDate dataDoMovimento(db::Conexao& conexao);
