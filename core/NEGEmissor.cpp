/*
 * Forwards the questions about paid credit and already converted pre-sales to TDAOEmissor,
 * changing neither arguments nor results.
 */
#include "core/NEGEmissor.h"

#include "core/DAOEmissor.h"

Currency TNEGEmissor::getValorPagoCredito(const QString& numeroLancamento, const QString& dsstatus, int cdpessoa) {
    return TDAOEmissor::getValorPagoCredito(numeroLancamento, dsstatus, cdpessoa);
}

bool TNEGEmissor::prevendaJaFoiTransformada(const QString& numeroPrevenda) {
    return TDAOEmissor::prevendaJaFoiTransformada(numeroPrevenda);
}
