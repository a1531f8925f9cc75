#pragma once
// The card part of a settlement becomes a receivable from the card company:
// one launch with the status "B" (type 22) owed by the card, and one
// instalment per payment the card company makes, with the card's fee as the
// discount. Without a window: the proposal of the instalments, their checks
// and the store; the form TFrmRecebimentoCartao drives them.

#include "platform/money/Currency.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace db {
class Conexao;
struct Operacao;
}

// What became of a card receivable the till tried to store: stored, not
// stored (left pending), or in doubt (its COMMIT had no answer and the
// look-up has not settled it: whoever tells it says it may be stored, and the
// card form looks it up when it is opened again).
enum class SituacaoRecebivel { Gravado, NaoGravado, EmDuvida };

// The card types in the order the form lists them.
enum class TipoCartaoReceber { CreditoVencimento = 0, Debito = 1, ParcelaLoja = 2, ParcelaAdm = 3 };

struct TParcelaCartao {
    int numero = 0;
    QString documento;
    Currency valor;
    QDate vencimento;
};

// The documents' column holds ten characters.
inline constexpr int LARGURA_DOCUMENTO_CARTAO = 10;

// "<launch>-<i>/<n>"; beyond ten characters its last ten are kept, so the
// instalment's own "i/n" never falls off and two instalments of one launch
// never share a document.
QString documentoParcelaCartao(const QString& lancamento, int indice, int quantidade);

// The instalments proposed for a type: "Parc. Loja" takes `quantidade`
// (none when it is 0), the others one. Each gets the amount divided by the
// count to two decimals, the last the remainder, so they add up to the
// amount; the first is due at the business date plus 1 day (debit) or 30
// days, each further one the same interval later.
QList<TParcelaCartao> proporParcelasCartao(const QString& lancamento, Currency valor, TipoCartaoReceber tipo,
                                           int quantidade, const QDate& dataNegocio);

// Checks of the instalments as the operator left them; the message, empty
// when they may be stored: a document in every row, no document twice (as
// stored, cut to ten characters), each due date after the previous one,
// and the rows adding up to the amount.
QString validarParcelasCartao(const QList<TParcelaCartao>& parcelas, Currency valor);

// The active card administrators (name, code) in their priority order.
QList<QPair<QString, int>> lerAdministradorasCartao(db::Conexao& conexao);
// The cards of an administrator (upper-case name, code), active ones and
// those coded below 10.
QList<QPair<QString, int>> lerCartoesDaAdministradora(db::Conexao& conexao, int administradora);
// The card's fee in percent for a type, two decimals; 0 without a row.
double lerTaxaCartao(db::Conexao& conexao, int cdCartao, TipoCartaoReceber tipo);

struct TRecebimentoCartao {
    QString lancamento;       // the settled instalment's launch (at most 12 characters)
    int cdCartao = 0;
    TipoCartaoReceber tipo = TipoCartaoReceber::CreditoVencimento;
    Currency valor;
    double taxa = 0;          // percent
    QList<TParcelaCartao> parcelas;
    QString codigoOperador;
    QDate dataNegocio;
};

// Stores the launch and its instalments in one transaction of its own.
// Checks first (validarParcelasCartao, a card, a count for "Parc. Loja"):
// Excecao with the message and nothing written; a database failure rolls
// back and goes on as Excecao. Each settlement of one launch by one card
// company is a receivable of its own: the launch number is the settled
// launch's, or, when a receivable of that company holds it already, the first
// free of "0", "00", ... followed by it (at most 15 characters), chosen under
// a lock; the number used is returned. With none free: Excecao, nothing
// written. The transaction's first write is the key of `operacao` (none:
// an operation of its own); a COMMIT without answer is ErroCommitEmDuvida.
QString gravarRecebimentoCartao(db::Conexao& conexao, const TRecebimentoCartao& r, db::Operacao* operacao = nullptr);
