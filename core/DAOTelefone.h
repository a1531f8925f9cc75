#pragma once
#include "core/Telefone.h"

#include <QList>

// Telephones of a person, on DModulo->Conexao.
class TDaoTelefone {
public:
    // Every telephone of the person in the table's order; none gives an empty list.
    static QList<TTelefone> GetTelefones(int cdPessoa);
    // The order that makes one of a person's telephone rows the one a
    // document shows, as an SQL ORDER BY list over the Telefone row `alias`:
    // a filled number first, then by number, nulls as empty text. The sale's
    // recipient and the printed copies order by it, so they show the same
    // number on every engine.
    static QString ordemTelefonePrincipal(const QString& alias);
};
