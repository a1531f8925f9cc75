#pragma once
#include <QString>

// A shop account's agency (Conta.nrAgencia) in SQL, as every list of the
// shop's banks shows it and every list of accounts looks it up: the
// back-office program may leave it with blanks around it, empty or NULL (a
// digital wallet has none). Read one way in both places, a bank's item names
// its agency once and the accounts of that agency are found whatever the
// spelling (the item's field is trimmed when it is read back). `coluna` is
// the program's own column name, never input.
inline QString agenciaSql(const QString& coluna) {
    return QStringLiteral("LTRIM(RTRIM(COALESCE(") + coluna + QStringLiteral(", '')))");
}
