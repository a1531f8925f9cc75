/*
 * Declares the telephone lookup by person code, with the list returned by value.
 */
#pragma once
#include "core/Telefone.h"

#include <QList>

class TNegTelefone {
public:
    static QList<TTelefone> GetTelefones(int cdPessoa);
};
