#pragma once
// Toledo scales: the answer after the last STX is told apart as the
// "Protocolo Eth", "Protocolo A", "Protocolo B" or "Protocolo C" frame; one
// attempt per reading.

#include "devices/PdvBALClass.h"

class TPdvBALToledo : public TPdvBALClass {
public:
    explicit TPdvBALToledo(QObject* dono);

    void LeSerial(int MillisecTimeOut) override;
    double InterpretarRepostaPeso(const QByteArray& resposta) override;

    // The frame of the last answer ("Não Definido" until one is recognised).
    QByteArray Protocolo() const { return fProtocolo; }
    // Integer weights are divided by it: 1000, or 100 for good once a
    // "Protocolo A" answer says the scale weighs in tens of grams.
    int Divisor() const { return fDivisor; }

private:
    QByteArray fProtocolo;
    int fDivisor = 1000;
};
