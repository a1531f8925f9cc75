/*
 * A plain record of one telephone: number, type and area code are kept as given, with no check or
 * formatting here.
 */
#pragma once
#include <QString>

// One telephone of a person.
class TTelefone {
public:
    const QString& numero() const { return Fnumero; }
    void setNumero(const QString& v) { Fnumero = v; }
    const QString& tipo() const { return Ftipo; }
    void setTipo(const QString& v) { Ftipo = v; }
    const QString& ddd() const { return Fddd; }
    void setDdd(const QString& v) { Fddd = v; }

private:
    QString Fnumero;
    QString Ftipo;
    QString Fddd;
};
