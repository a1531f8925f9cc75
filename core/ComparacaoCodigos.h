#pragma once
#include <QString>

// Names, codes and flags compare ignoring case and trailing blanks, as the
// shop's database does. The SQL side is written UPPER(RTRIM(column)) = :param
// with the parameter passed through codigoParaComparar.

inline QString codigoParaComparar(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == u' ') --fim;
    return texto.left(fim).toUpper();
}

inline bool mesmoCodigo(const QString& a, const QString& b) { return codigoParaComparar(a) == codigoParaComparar(b); }

// A flag column ('S'/'N') in SQL: set when it holds 'S' in any case and with
// trailing blanks, as another program may write it; NULL is not set.
inline QString marcaLigadaSql(const QString& coluna) {
    return QStringLiteral("UPPER(RTRIM(COALESCE(") + coluna + QStringLiteral(", 'N'))) = 'S'");
}
