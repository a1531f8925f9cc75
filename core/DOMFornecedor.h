#pragma once
#include "core/DOMPessoa.h"
#include "platform/money/Currency.h"

#include <QString>

// A supplier: a person with its purchase terms.
class TFornecedor : public TPessoa {
public:
    const QString& formaPagamento() const { return FformaPagamento; }
    void setFormaPagamento(const QString& v) { FformaPagamento = v; }
    Currency descontoMaximoPessoaFisica() const { return FdescontoMaximoPessoaFisica; }
    void setDescontoMaximoPessoaFisica(Currency v) { FdescontoMaximoPessoaFisica = v; }
    Currency descontoMaximoPessoaJuridica() const { return FdescontoMaximoPessoaJuridica; }
    void setDescontoMaximoPessoaJuridica(Currency v) { FdescontoMaximoPessoaJuridica = v; }
    // The freight type: as stored ("0", "1" ...) when built by the DAO; "CIF",
    // "FOB" or empty after TNEGFornecedor::getFornecedorPorCodigo.
    const QString& TipoFreteFornecedor() const { return FTipoFreteFornecedor; }
    void setTipoFreteFornecedor(const QString& v) { FTipoFreteFornecedor = v; }
    const QString& dsFlag() const { return FdsFlag; }
    void setDsFlag(const QString& v) { FdsFlag = v; }

private:
    QString FformaPagamento;
    Currency FdescontoMaximoPessoaFisica;
    Currency FdescontoMaximoPessoaJuridica;
    QString FTipoFreteFornecedor;
    QString FdsFlag;
};
