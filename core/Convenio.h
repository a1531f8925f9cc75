/*
 * Pairs an integer code with a name, starting as 0 and empty; setters store values unchecked.
 */
#pragma once
#include <QString>

// A health plan or agreement.
class TConvenio {
public:
    int Codigo() const { return FCodigo; }
    void setCodigo(int v) { FCodigo = v; }
    const QString& Nome() const { return FNome; }
    void setNome(const QString& v) { FNome = v; }

private:
    int FCodigo = 0;
    QString FNome;
};
