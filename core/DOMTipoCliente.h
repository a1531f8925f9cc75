/*
 * Pairs the code of a customer kind with its text; code 0 until set.
 */
#pragma once
#include <QString>

// A kind of customer.
class TDOMTipoCliente {
public:
    int codigo() const { return Fcodigo; }
    void setCodigo(int v) { Fcodigo = v; }
    const QString& tipo() const { return Ftipo; }
    void setTipo(const QString& v) { Ftipo = v; }

private:
    int Fcodigo = 0;
    QString Ftipo;
};
