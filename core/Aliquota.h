#pragma once
#include <QString>

// A tax rate by tax code: the ICMS rate of a product, or its IPI rate (then
// only vlValor is filled).
class TAliquota {
public:
    const QString& dsCodTributacao() const { return FdsCodTributacao; }
    void setDsCodTributacao(const QString& v) { FdsCodTributacao = v; }
    // Rate in percent.
    double vlValor() const { return FvlValor; }
    void setVlValor(double v) { FvlValor = v; }
    const QString& dsFlag() const { return FdsFlag; }
    void setDsFlag(const QString& v) { FdsFlag = v; }
    // Base reduction in percent.
    double nrReducao() const { return FnrReducao; }
    void setNrReducao(double v) { FnrReducao = v; }
    double vlAliquotaReduzida() const { return FvlAliquotaReduzida; }
    void setVlAliquotaReduzida(double v) { FvlAliquotaReduzida = v; }

private:
    QString FdsCodTributacao;
    double FvlValor = 0;
    QString FdsFlag;
    double FnrReducao = 0;
    double FvlAliquotaReduzida = 0;
};
