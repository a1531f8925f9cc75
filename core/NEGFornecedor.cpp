/*
 * Loads a supplier and replaces its stored freight code with the matching text.
 */
#include "core/NEGFornecedor.h"

#include "core/DAOFornecedor.h"

std::unique_ptr<TFornecedor> TNEGFornecedor::getFornecedorPorCodigo(int codigoFornecedor) {
    auto fornecedor = TDAOFornecedor::getFornecedorPorCodigo(codigoFornecedor);
    bool ok = false;
    int tipo = fornecedor->TipoFreteFornecedor().trimmed().toInt(&ok);
    // Text that is no integer, an empty one included, becomes -1 and so ends in the default case.
    if (!ok) tipo = -1;
    // From here on the field holds text; converting "CIF" again would give an empty one.
    fornecedor->setTipoFreteFornecedor(getTipoFreteFornecedor(tipo));
    return fornecedor;
}

QString TNEGFornecedor::getTipoFreteFornecedor(int TipoFreteFornecedor) {
    switch (TipoFreteFornecedor) {
    case 0: return QStringLiteral("CIF");
    case 1: return QStringLiteral("FOB");
    default: return QString();
    }
}
