#pragma once
// The shop's settings are one row of Configuracao: the row of code 1, the
// one the login reads and will not start without. Another program of the
// shop may keep more rows in the table (another company of the group, a
// template); a read of "any row" or of "the first by code" took theirs
// where the engine returned it first or its code sorted first. Every read
// of the table is written with sqlConfiguracao; without row 1 it finds no
// row (the reader's own default), never another program's.
// scripts/verificar-configuracao.sh fails on a text reading Configuracao any
// other way.

#include <QString>

namespace db {

// "select <colunas> from Configuracao {NOLOCK} where cdConfiguracao = 1",
// to be run as it is or kept as a subquery in parentheses.
inline QString sqlConfiguracao(const QString& colunas) {
    return QStringLiteral("select ") + colunas + QStringLiteral(" from Configuracao {NOLOCK} where cdConfiguracao = 1");
}

} // namespace db
