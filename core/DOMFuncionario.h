/*
 * Adds a login, a discount limit and a list of permissions to the person data. The class only
 * stores them: applying the limit or the permissions is left to its callers.
 */
#pragma once
#include "core/DOMPermissao.h"
#include "core/DOMPessoa.h"
#include "platform/money/Currency.h"

#include <QList>
#include <QString>

// An employee (a seller, an authoriser of a pre-sale).
class TFuncionario : public TPessoa {
public:
    const QString& usuario() const { return Fusuario; }
    void setUsuario(const QString& v) { Fusuario = v; }
    const QString& senha() const { return Fsenha; }
    void setSenha(const QString& v) { Fsenha = v; }
    Currency descontoMaximo() const { return FdescontoMaximo; }
    void setDescontoMaximo(Currency v) { FdescontoMaximo = v; }

    // Public and edited in place; no setter stands between callers and the list.
    QList<TPermissao> permissoes;

private:
    QString Fusuario;
    QString Fsenha;
    Currency FdescontoMaximo;
};
