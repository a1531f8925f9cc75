#pragma once
#include "core/DAOUsoPontos.h"
#include "core/DOMCliente.h"
#include "platform/db/Query.h"
#include "platform/Excecao.h"
#include "platform/money/Currency.h"
#include "core/DOMPremio.h"

#include <QDateTime>
#include <QString>

// Loyalty points: where a customer's counting period starts, the points and
// the record of a prize's use. `agora` is "now" for them; without one
// (invalid) TDAOUsoPontos::momentoDoMovimento: the shift's business date at
// the server's hour, never the computer's clock while those can be read.
// (TNEGCliente::isClienteFidelizado and GetTotalPontosClienteFidelidade are
// defined with these.)
// The customer's points no longer reach the prize (another till used them).
class ErroSaldoDePontos : public Excecao {
public:
    ErroSaldoDePontos();
};

class TNEGUsoPontos {
public:
    // First moment of the counting period, the factor's diasExpiracao being
    // the window: the later of the last use and the last reset (with its time
    // of day) when it lies within the window, otherwise the enrolment day
    // when that lies within the window, otherwise today minus the window
    // (days counted whole, truncated, from today at 00:00). A customer without
    // factor has a window of 0 days.
    static QDateTime GetUltimaDataDeUsoDePontos(const TCliente& cliente,
                                                const QDateTime& agora = QDateTime());
    static QDateTime GetUltimaDataDeUsoDePontos(db::Conexao& conexao, const TCliente& cliente,
                                                const QDateTime& agora);
    // The customer's points: its net purchases (TNEGCliente) from the start of
    // the counting period to yesterday, times the factor's vlFator, rounded to
    // the nearest whole number with halves away from zero. 0 for a null or
    // not enrolled customer.
    static int GetTotalPontosClienteFidelidade(const TCliente* cliente,
                                               const QDateTime& agora = QDateTime());
    // The same on the given connection (inside its transaction, if any).
    static int GetTotalPontosClienteFidelidade(db::Conexao& conexao, const TCliente* cliente,
                                               const QDateTime& agora);
    // Points of a net value: valor × fator taken exactly, halves away from zero.
    static int pontosDoValor(Currency valor, Currency fator);
    // Does nothing without a prize. Otherwise, inside the caller's
    // transaction: holds the prize's customer (so two tills spend one balance
    // in turn), reads the points again and refuses with ErroSaldoDePontos when
    // they no longer reach the prize's nrPontos; then TDAOUsoPontos records the
    // use against that customer, whoever the launch's recipient is (the
    // launch's person `cdPessoaLancamento` is kept with it).
    static void RegistraUsoPontosFidelidade(db::Query& qry, const TPremio* Premio, const TCliente* Cliente,
                                            const QString& dsLancamento, const QString& dsStatus,
                                            int cdPessoaLancamento,
                                            const QDateTime& agora = QDateTime());
};
