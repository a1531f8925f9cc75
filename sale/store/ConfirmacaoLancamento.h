#pragma once
// A COMMIT whose answer never came (the connection dropped during or after
// it) leaves the store not knowing whether the sale is in the database. It is
// never guessed: the store keeps what identifies the launch it reserved inside
// its transaction, and looks it up again once the database answers.

#include "platform/money/Currency.h"

#include <QDate>
#include <QString>

namespace db {
class Conexao;
}

// What identifies the launch the store was committing.
struct TLancamentoReservado {
    QString numero;     // dsLancamento
    int cdPessoa = 0;
    QString status;     // dsStatus ("F")
    QDate data;         // dtEmissao, the business date
    Currency valor;     // the header's vlValor
    int caixa = 0;      // the till (cd_Caixa of its till rows)
};

enum class TSituacaoLancamento { Gravado, NaoGravado };

// Looks the launch up: stored when its header is there with the same number,
// customer, status, date and value, and no till row of it belongs to another
// till. It first waits (bounded) for any store of that launch still in
// progress on the server to end, however the store took its number (the
// counter, a pre-sale, an order): it inserts the launch's key, which a store
// in progress holds, and rolls it back. Opens the connection again when it
// was lost; throws when the database cannot be reached or the wait runs out
// (then nobody knows yet).
TSituacaoLancamento confirmarLancamento(db::Conexao& conexao, const TLancamentoReservado& lancamento);

// The message while the launch cannot be looked up; the sale stays blocked.
QString mensagemConfirmacaoImpossivel(const QString& numero);
// The reason told when the lost COMMIT did not store the sale.
QString motivoCommitNaoGravado();
