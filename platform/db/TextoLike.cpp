#include "platform/db/TextoLike.h"

namespace db {

QString escaparLike(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 4);
    for (const QChar c : texto) {
        // "[" opens a set of characters on SQL Server; elsewhere the escape
        // before it is harmless (it stands for itself).
        if (c == u'%' || c == u'_' || c == u'[' || c == QChar(ESCAPE_LIKE)) r += QChar(ESCAPE_LIKE);
        r += c;
    }
    return r;
}

QString likeComecaCom(const QString& texto) { return escaparLike(texto) + QLatin1Char('%'); }

QString likeContem(const QString& texto) { return QLatin1Char('%') + escaparLike(texto) + QLatin1Char('%'); }

} // namespace db
