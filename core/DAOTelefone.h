#pragma once
#include "core/Telefone.h"

#include <QList>

// Telephones of a person, on DModulo->Conexao.
class TDaoTelefone {
public:
    // Every telephone of the person in the table's order; none gives an empty list.
    static QList<TTelefone> GetTelefones(int cdPessoa);
};
