#pragma once
#include "core/DOMUnidade.h"

#include <QString>
#include <memory>

// Units of sale, on DModulo->Conexao.
class TDAOUnidade {
public:
    // The unit of the code (compared ignoring case and trailing blanks); null
    // when there is none.
    static std::unique_ptr<TUnidade> getUnidade(const QString& und);

    static QString sqlUnidade();
};
