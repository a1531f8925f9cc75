#pragma once
// The launch number the operator types to narrow a customer's list (the
// interest screen, the settlement's "one launch only", the credit list of the
// credit enquiry) or to tick a launch's instalments (the settlement's F10),
// compared with the stored one as the shop's database
// compares codes: another program may leave blanks after the number, and the
// operator may type blanks around it. Both sides go through the same rule.

#include "core/ComparacaoCodigos.h"

#include <QString>

namespace lancamento_digitado {

// `coluna` = :`parametro`, the column read without its trailing blanks.
inline QString condicaoSql(const QString& coluna, const QString& parametro) {
    return QStringLiteral("UPPER(RTRIM(") + coluna + QStringLiteral(")) = :") + parametro;
}

// The value bound to condicaoSql's parameter.
inline QString paraComparar(const QString& digitado) { return codigoParaComparar(digitado.trimmed()); }

// Whether the operator typed a launch at all.
inline bool informado(const QString& digitado) { return !digitado.trimmed().isEmpty(); }

} // namespace lancamento_digitado
