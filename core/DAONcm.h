#pragma once
#include "core/DOMNcm.h"

#include <QString>
#include <memory>

// Fiscal classifications (NCM), on DModulo->Conexao.
class TDaoNcm {
public:
    // Never null: without a row every text is empty and every number 0. Only
    // ncm, descricao, codigo and vlTaxa are read.
    static std::unique_ptr<TNcm> GetNCM(int cdCodigo);

    static QString sqlNCM();
};
