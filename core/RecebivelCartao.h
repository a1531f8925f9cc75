#pragma once
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// Launch numbers of card-company receivables (Lancto and Parcela with status
// "B", keyed by number, card person and status; the status compared as marks
// are, since another program may write 'b'). A launch may owe a card
// company more than once (a sale with two cards of one company, a crediário
// settled by card twice): each receivable takes the first free number of the
// series the launch's number, "0" + it, "00" + it, ...

// The series for `numero`: the number itself, then with 1, 2, ... leading
// zeros, at most `prefixos` of them and never longer than `largura`
// characters: with `cortar` a longer form is cut on the right (as the sale
// numbers its cards), otherwise the series ends before it; repeats dropped.
QStringList numerosDeRecebivelCartao(const QString& numero, int prefixos, int largura, bool cortar);

// Inside the caller's transaction on `q`: takes the receivables' numbering
// lock (held to the commit, so two tills choose in turn) and gives the first
// of `candidatos` that no Lancto "B" of `cdPessoa` holds and that is not in
// `reservados`; empty when every one is taken.
QString primeiroNumeroLivreDeRecebivel(db::Query& q, int cdPessoa, const QStringList& candidatos,
                                       const QSet<QString>& reservados = {});

// A till row as the sale's transaction writes it: the sale's own rows and its
// card-company receivables' rows carry the same till, shift and till day, and
// the same moment (the transaction's on PostgreSQL; where each statement takes
// its own, the own rows are milliseconds apart and the receivables' rows take
// the latest of them; rows of older stores may carry their own moment).
struct TLinhaCaixaDeVenda {
    int cdPessoa = 0;        // the row's person: the sale's customer, or the card company
    QVariant caixa, turno;   // cd_Caixa, cdTurno (null when not written)
    QDate dia;               // dtData, the till day
    QDateTime hora;          // dtEfetiva (invalid when not written)
    QDate emissao;           // the launch's dtEmissao
};
// Whether the card-company receivable whose till row is `recebivel` belongs to
// the sale of customer `cliente`, given the own till rows of every sale that
// holds the number (`daVendas`: any customer, launches not "B"). The same
// number can be two sales of one day (a pre-sale keeps its number, another
// sale takes the counter's) and their receivables share the series. The
// receivable is the sale's when a till row of that sale has its emission,
// till, shift and day, and, when another sale's rows have them too, the
// sale's rows are strictly the nearest in time to it. A tie, or times not
// written, leave it to none.
bool recebivelCartaoDaVenda(const TLinhaCaixaDeVenda& recebivel, int cliente, const QList<TLinhaCaixaDeVenda>& daVendas);

// A till row read by a query that selects cdPessoa, cd_Caixa, cdTurno, dtData,
// dtEfetiva and the launch's dtEmissao.
TLinhaCaixaDeVenda linhaCaixaDeVenda(db::Query& q);
// The own till rows ("Venda de Produtos") of every sale holding `numero`, any
// customer; a receivable ("B") is no sale.
QList<TLinhaCaixaDeVenda> linhasDasVendasDoNumero(db::Conexao& conexao, const QString& numero);

// A receivable launch's key (its status is "B").
struct TChaveRecebivel {
    int cdPessoa = 0;
    QString dsLancamento;
    bool operator==(const TChaveRecebivel&) const = default;
};
struct TRecebiveisDaVenda {
    QList<TChaveRecebivel> daVenda;   // this sale's
    QList<TChaveRecebivel> incertos;  // this sale's or another's of the number: their rows cannot tell
};
// The card receivables of the sale of `cliente` numbered `numero`, issued on
// `emissao`: the launches "B" under a card (cdConvenio) numbered in the
// series the store uses (numerosDeRecebivelCartao(numero, 4, 10, true)),
// issued that day. The one under `cliente` is the sale's; one under another
// sale's customer is that sale's; one whose till row is a settlement's is no
// sale's, and neither is one without till rows (the store writes each
// receivable with its row; a card taken by the settlement at the till is
// written without one, numbered in the same series); one under a card
// company goes by its till rows (recebivelCartaoDaVenda).
TRecebiveisDaVenda recebiveisCartaoDaVenda(db::Conexao& conexao, const QString& numero, int cliente,
                                           const QDate& emissao);

// The card receivables (by recebiveisCartaoDaVenda: the sale's own, not the
// uncertain ones) of every sale turned into a note (core/LancamentoNaNota)
// with own till rows dated from `inicio` to `fim`: a receivable keeps no link
// to the note, so a summary that leaves such sales out whole leaves these out
// with them.
QList<TChaveRecebivel> recebiveisCartaoDeVendasNaNota(db::Conexao& conexao, const QDate& inicio, const QDate& fim);
