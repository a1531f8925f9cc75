#pragma once
#include <QString>

// A product group.
class TGrupo {
public:
    TGrupo() = default;
    TGrupo(int codigo, const QString& nome, bool dsAtivoDULMComanda)
        : Fcodigo(codigo), Fnome(nome), FdsAtivoDULMComanda(dsAtivoDULMComanda) {}

    int codigo() const { return Fcodigo; }
    void setCodigo(int v) { Fcodigo = v; }
    const QString& nome() const { return Fnome; }
    void setNome(const QString& v) { Fnome = v; }
    // The group is active in the back office's comanda module.
    bool dsAtivoDULMComanda() const { return FdsAtivoDULMComanda; }
    void setDsAtivoDULMComanda(bool v) { FdsAtivoDULMComanda = v; }

private:
    int Fcodigo = 0;
    QString Fnome;
    bool FdsAtivoDULMComanda = false;
};
