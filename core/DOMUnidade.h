#pragma once
#include <QString>

// A unit of sale (UN, KG, CX ...).
class TUnidade {
public:
    // The unit code.
    const QString& unidade() const { return Funidade; }
    void setUnidade(const QString& v) { Funidade = v; }
    const QString& dsDescricaoUnidade() const { return FdsDescricaoUnidade; }
    void setDsDescricaoUnidade(const QString& v) { FdsDescricaoUnidade = v; }
    // The unit's column as stored: True means the unit may NOT be sold in
    // fractions (see TDOMProduto::isFracionado).
    bool fracionado() const { return Ffracionado; }
    void setFracionado(bool v) { Ffracionado = v; }
    int numero() const { return Fnumero; }
    void setNumero(int v) { Fnumero = v; }

private:
    QString Funidade;
    QString FdsDescricaoUnidade;
    bool Ffracionado = false;
    int Fnumero = 0;
};
