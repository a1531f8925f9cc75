#pragma once
// The steps of a screen's start that read its settings and keep the database
// in order (the month's inventory, the accountant, the store's tax and cost
// rates, ...). Each runs on its own: one that fails is kept with its reason
// and the steps after it still run, so that no setting is left at its default
// because an unrelated step before it failed. The operator is then told, in
// one message, which steps failed and why.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TEtapaDaPartida {
    QString oQue;                  // "ler o contabilista", as the message names it
    std::function<void()> fazer;   // throws on failure
};

// Runs every step in order; for each one that threw, "oQue: motivo".
QStringList executarEtapasDaPartida(const std::vector<TEtapaDaPartida>& etapas);

// The operator's message for those failures (empty when there are none),
// ended by `depois` (what that means for the operator); by default that
// the settings not read stay at their defaults.
QString mensagemDasEtapasQueFalharam(const QStringList& falhas, const QString& depois = {});
