/*
 * Holds a physician's code, name and CRM as plain values; the setters store what they get, and a
 * new object has code 0 and empty texts.
 */
#pragma once
#include <QString>

// A physician (prescriptions).
class TMedico {
public:
    int Codigo() const { return FCodigo; }
    void setCodigo(int v) { FCodigo = v; }
    const QString& Nome() const { return FNome; }
    void setNome(const QString& v) { FNome = v; }
    const QString& CRM() const { return FCRM; }
    void setCRM(const QString& v) { FCRM = v; }

private:
    int FCodigo = 0;
    QString FNome;
    QString FCRM;
};
