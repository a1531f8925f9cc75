#pragma once
#include "core/DOMFator.h"

#include <memory>

// Loyalty factors, on DModulo->Conexao.
class TDaoFator {
public:
    // Never null: a code without a row gives a factor with every field 0 or empty.
    static std::unique_ptr<TFator> getFator(int idFator);
};
