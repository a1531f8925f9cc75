#pragma once
// Typed text in a LIKE pattern: the operator's "%", "_", "[" and the escape
// character are taken as themselves, never as wildcards, on every engine.
// The SQL writes "LIKE :PARAMETRO {ESCAPE}" (or "LIKE (<expressão com o
// parâmetro>) {ESCAPE}"), and the parameter is bound with one of these.
// scripts/verificar-sql.sh fails on a LIKE over a parameter without {ESCAPE}.

#include <QString>

namespace db {

// The escape character of every LIKE over typed text ({ESCAPE} in the SQL).
inline constexpr char16_t ESCAPE_LIKE = u'!';

// The text with each of % _ [ and the escape character preceded by the escape.
QString escaparLike(const QString& texto);
// Patterns of the escaped text: starting with it, containing it.
QString likeComecaCom(const QString& texto);
QString likeContem(const QString& texto);

} // namespace db
