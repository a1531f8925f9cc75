#pragma once
// A sale that is not stored never drops a card charged at a terminal (the
// TEF Dial client, the Banese module): before its payment goes, each such
// card is undone at that terminal and the operator is told how it went. A
// card the terminal did not undo keeps the sale on screen.

#include <QString>
#include <QStringList>

#include <functional>

class TPagamentoEmCartao;

struct TDesfazimentoCartoes {
    QStringList desfeitos;   // one line per card undone
    QStringList mantidos;    // one line per card still charged, with why
    // Nothing charged is left: the payment may go.
    bool liberado() const { return mantidos.isEmpty(); }
    bool houveCartao() const { return !desfeitos.isEmpty() || !mantidos.isEmpty(); }
    // What the operator is told; empty when there was no card to undo. A
    // card still charged ends with `comCartaoMantido` (the sale's: the
    // sale stays on screen until its cards are undone).
    QString mensagem(const QString& comCartaoMantido = QStringLiteral(
                         "O lançamento continua na tela: cancele o(s) cartão(ões) antes de abandoná-lo.")) const;
};

// Undoes the card at `indice` of the tender at its terminal; true when the
// terminal undid it, otherwise `motivo` says why (it may be left empty).
using TDesfazerCartao = std::function<bool(int indice, QString& motivo)>;

// Every card of the tender charged at a terminal, in order, through
// `desfazer`. A card counts as undone only when it has left the tender; a
// failure (an exception too) keeps it and goes on with the next one.
TDesfazimentoCartoes desfazerCartoesCobrados(TPagamentoEmCartao& tender, const TDesfazerCartao& desfazer);
