#pragma once
#include "platform/money/Currency.h"

#include <QString>

// Questions about stored launches and pre-sales. The per-installation
// switches that compare the issuer's tax number and the profile code with
// fixed lists are PerfilInstalacao (bloquearConsultaProdutoNFC,
// liberarDescontoProdutosPromocao, procurarProdutoPelaReferenciaInterna).
class TNEGEmissor {
public:
    // As TDAOEmissor.
    static Currency getValorPagoCredito(const QString& numeroLancamento, const QString& dsstatus, int cdpessoa);
    static bool prevendaJaFoiTransformada(const QString& numeroPrevenda);
};
