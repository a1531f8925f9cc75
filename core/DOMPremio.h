#pragma once
#include "core/Produto.h"
#include "platform/money/Currency.h"
#include "core/DOMTipoPremio.h"

#include <QDateTime>
#include <QString>
#include <memory>

// A loyalty prize: granted when the customer's points reach nrPontos. The
// prize owns its kind and its product (null when the prize is no product).
class TPremio {
public:
    int idPremio() const { return FidPremio; }
    void setIdPremio(int v) { FidPremio = v; }
    const QString& dsPremio() const { return FdsPremio; }
    void setDsPremio(const QString& v) { FdsPremio = v; }
    // Points needed.
    int nrPontos() const { return FnrPontos; }
    void setNrPontos(int v) { FnrPontos = v; }
    // The percentage, the amount, or the price of the prize's product.
    Currency vlValor() const { return FvlValor; }
    void setVlValor(Currency v) { FvlValor = v; }
    // Days of the offer; invalid when there is none.
    const QDateTime& dtInicial() const { return FdtInicial; }
    void setDtInicial(const QDateTime& v) { FdtInicial = v; }
    const QDateTime& dtFinal() const { return FdtFinal; }
    void setDtFinal(const QDateTime& v) { FdtFinal = v; }
    TTipoPremio* tipo() const { return Ftipo.get(); }
    void setTipo(std::unique_ptr<TTipoPremio> v) { Ftipo = std::move(v); }
    TDOMProduto* produto() const { return Fproduto.get(); }
    void setProduto(std::unique_ptr<TDOMProduto> v) { Fproduto = std::move(v); }

private:
    int FidPremio = 0;
    QString FdsPremio;
    int FnrPontos = 0;
    Currency FvlValor;
    QDateTime FdtInicial;
    QDateTime FdtFinal;
    std::unique_ptr<TTipoPremio> Ftipo;
    std::unique_ptr<TDOMProduto> Fproduto;
};
