#pragma once
#include "core/Aliquota.h"

#include <QString>
#include <memory>

// ICMS and IPI rates by tax code (compared ignoring case and trailing
// blanks), on DModulo->Conexao.
class TDAOAliquota {
public:
    // Null when the code has no row.
    static std::unique_ptr<TAliquota> buscarAliquota(const QString& dsCodTributacao);
    // Only vlValor is filled; null when the code has no row.
    static std::unique_ptr<TAliquota> buscarAliquotaIPI(const QString& cdIPI);

    static QString sqlAliquota();
    static QString sqlAliquotaIPI();
};
