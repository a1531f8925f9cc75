#pragma once
#include <QChar>

// One permission of an employee: the option code and its kind letter.
class TPermissao {
public:
    int codigoPermissao() const { return FcodigoPermissao; }
    void setCodigoPermissao(int v) { FcodigoPermissao = v; }
    QChar letraTipoPermissao() const { return FletraTipoPermissao; }
    void setLetraTipoPermissao(QChar v) { FletraTipoPermissao = v; }

private:
    int FcodigoPermissao = 0;
    QChar FletraTipoPermissao;
};
