#pragma once
#include <QString>

// A room of the customer's place, named on pre-sale items.
class TAmbiente {
public:
    int codigo() const { return Fcodigo; }
    void setCodigo(int v) { Fcodigo = v; }
    const QString& descricao() const { return Fdescricao; }
    void setDescricao(const QString& v) { Fdescricao = v; }

private:
    int Fcodigo = 0;
    QString Fdescricao;
};
