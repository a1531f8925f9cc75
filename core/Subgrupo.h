#pragma once
#include <QString>

// A product subgroup, with the group it belongs to.
class TSubgrupo {
public:
    int codigo() const { return Fcodigo; }
    void setCodigo(int v) { Fcodigo = v; }
    const QString& nome() const { return Fnome; }
    void setNome(const QString& v) { Fnome = v; }
    int cdGrupo() const { return FcdGrupo; }
    void setCdGrupo(int v) { FcdGrupo = v; }

private:
    int Fcodigo = 0;
    QString Fnome;
    int FcdGrupo = 0;
};
