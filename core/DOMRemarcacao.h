/*
 * Groups the items of one price change under its code, moment and operator. The items are stored
 * by value, so copying the record copies them too.
 */
#pragma once
#include "core/DOMItemRemarcacao.h"

#include <QDateTime>
#include <QList>

// A price change made by an operator: its items own their prices.
class TRemarcacao {
public:
    int codigo() const { return Fcodigo; }
    void setCodigo(int v) { Fcodigo = v; }
    const QDateTime& dataHora() const { return FdataHora; }
    void setDataHora(const QDateTime& v) { FdataHora = v; }
    // Gives the list itself, so items added through it go straight into this record.
    QList<TItemRemarcacao>& itens() { return Fitens; }
    const QList<TItemRemarcacao>& itens() const { return Fitens; }
    int cdOperador() const { return FcdOperador; }
    void setCdOperador(int v) { FcdOperador = v; }

private:
    int Fcodigo = 0;
    QDateTime FdataHora;
    QList<TItemRemarcacao> Fitens;
    int FcdOperador = 0;
};
