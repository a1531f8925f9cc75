/*
 * Turns one INI value into a list that keeps the file's order and repeats: "A, B;;A" gives A, B,
 * A, and a value of separators alone gives an empty list.
 */
#include "core/ListaIni.h"

#include "platform/ini/ArquivoIni.h"

#include <QRegularExpression>

QStringList listaDoIni(const ArquivoIni& ini, const QString& secao, const QString& chave,
                       const QStringList& padrao) {
    if (!ini.existeChave(secao, chave)) return padrao;
    static const QRegularExpression separador(QStringLiteral("[,;]"));
    QStringList saida;
    for (const QString& parte : ini.texto(secao, chave).split(separador)) {
        const QString item = parte.trimmed();
        if (!item.isEmpty()) saida << item;
    }
    return saida;
}
