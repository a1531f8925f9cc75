#pragma once
#include "platform/db/Query.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Launch numbers of card-company receivables (Lancto and Parcela with status
// "B", keyed by number, card person and status). A launch may owe a card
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
