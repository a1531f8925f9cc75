#pragma once
#include <QString>

// The kind of a loyalty prize's value: "%" (a discount percentage) and "R$"
// (an amount) are the kinds the sale screen tells apart.
class TTipoPremio {
public:
    int idTipo() const { return FidTipo; }
    void setIdTipo(int v) { FidTipo = v; }
    const QString& dsTipo() const { return FdsTipo; }
    void setDsTipo(const QString& v) { FdsTipo = v; }

private:
    int FidTipo = 0;
    QString FdsTipo;
};
