#pragma once
#include <QString>
#include <initializer_list>
#include <stdexcept>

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

// The same flag off: NULL, 'N', 'n', 'N ', '' (anything but 'S' in some
// spelling). A row this program leaves NULL and another program writes 'N'
// (xml_emitidos.dsCartaCorrecao on a note that is no correction letter) is
// the same row: `coluna is null` would miss the other program's.
inline QString marcaDesligadaSql(const QString& coluna) {
    return QStringLiteral("NOT (") + marcaLigadaSql(coluna) + QLatin1Char(')');
}

// A code or mark column that another program of the shop also writes (a
// launch's status, a call's type dsTipo, a note's model dsModelo, a
// correction letter's mark dsCartaCorrecao...) in SQL, compared with this
// program's own codes as the shop's database compares codes: another program
// may write 'f' or 'F ' for "F", '2d' for "2D". `codigos` are plain ASCII
// capitals; one code gives `=`, several give IN. A NULL is none of them (and,
// with codigoForaSql, not "other than" them either), as with a comparison of
// the column itself. Every text that compares such a column with a code
// takes one of these (scripts/verificar-status.sh names the columns).
namespace codigos_detalhe {
// The texts joined into the SQL are the program's own (a column, a code, a
// parameter's name), never input: anything else is refused in every build,
// so the rule cannot carry a quote into a statement.
inline void exigirTexto(bool valido, const char* oQue) {
    if (!valido) throw std::invalid_argument(oQue);
}
inline bool soCaracteres(QLatin1String texto, bool minusculasEPontos) {
    if (texto.isEmpty()) return false;
    for (const char c : texto) {
        const bool maiuscula = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool outro = (c >= 'a' && c <= 'z') || c == '_' || c == '.';
        if (!maiuscula && !(minusculasEPontos && outro)) return false;
    }
    return true;
}
inline void exigirColuna(const QString& coluna) {
    exigirTexto(soCaracteres(QLatin1String(coluna.toLatin1()), true), "coluna de código fora da regra");
}
inline QString comparacaoDeCodigo(const QString& coluna, std::initializer_list<const char*> codigos, bool fora) {
    exigirTexto(codigos.size() > 0, "comparação de código sem códigos");
    exigirColuna(coluna);
    QString lista;
    for (const char* c : codigos) {
        exigirTexto(c && soCaracteres(QLatin1String(c), false), "código fora da regra (só maiúsculas e algarismos)");
        if (!lista.isEmpty()) lista += QLatin1Char(',');
        lista += QLatin1Char('\'') + QLatin1String(c) + QLatin1Char('\'');
    }
    QString s = QStringLiteral("UPPER(RTRIM(") + coluna + QStringLiteral(")) ");
    if (codigos.size() == 1) return s + (fora ? QStringLiteral("<> ") : QStringLiteral("= ")) + lista;
    return s + (fora ? QStringLiteral("NOT IN (") : QStringLiteral("IN (")) + lista + QLatin1Char(')');
}
} // namespace codigos_detalhe

inline QString codigoSql(const QString& coluna, std::initializer_list<const char*> codigos) {
    return codigos_detalhe::comparacaoDeCodigo(coluna, codigos, false);
}
inline QString codigoForaSql(const QString& coluna, std::initializer_list<const char*> codigos) {
    return codigos_detalhe::comparacaoDeCodigo(coluna, codigos, true);
}

// The same column against a code the screen or a caller supplies (a model
// typed "55", the screen's own status "F"): `UPPER(RTRIM(coluna)) = :param`,
// the value bound through codigoParaComparar.
inline QString codigoIgualAoParametroSql(const QString& coluna, const QString& parametro) {
    codigos_detalhe::exigirColuna(coluna);
    codigos_detalhe::exigirTexto(codigos_detalhe::soCaracteres(QLatin1String(parametro.toLatin1()), true),
                                 "parâmetro de código fora da regra");
    return QStringLiteral("UPPER(RTRIM(") + coluna + QStringLiteral(")) = :") + parametro;
}

// A launch's status (dsStatus of Lancto, Parcela, Caixa, IteLcto, TpLancto,
// AbreCupom, Contrato, andamentoPedido...): the same rule.
inline QString statusSql(const QString& coluna, std::initializer_list<const char*> codigos) {
    return codigoSql(coluna, codigos);
}
inline QString statusForaSql(const QString& coluna, std::initializer_list<const char*> codigos) {
    return codigoForaSql(coluna, codigos);
}
