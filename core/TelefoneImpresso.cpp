/*
 * Reduces the typed text to its digits and picks the mask by their count.
 */
#include "core/TelefoneImpresso.h"

#include "core/Funcoes.h"

QString telefoneImpresso(const QString& fone) {
    const QString escrito = fone.trimmed();
    QString n = retornarSomenteNumeros(escrito);
    if (n.isEmpty()) return {};
    if (escrito.startsWith(QLatin1String("+55")) && (n.size() == 12 || n.size() == 13)) n = n.mid(2);
    if (n.size() == 8) return n.left(4) + QLatin1Char('-') + n.mid(4);
    // The middle takes whatever the ends leave: 11 digits give 11 - 6 = 5, so "82999991234"
    // becomes "(82)99999-1234".
    if (n.size() == 10 || n.size() == 11)
        return QStringLiteral("(%1)%2-%3").arg(n.left(2), n.mid(2, n.size() - 6), n.right(4));
    return escrito;
}
