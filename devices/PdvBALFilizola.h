#pragma once
// Filizola scales (also the UPX brand): the weight comes between STX and ETX
// (or CR); the reading waits for a stable weight.

#include "devices/PdvBALClass.h"

class TPdvBALFilizola : public TPdvBALClass {
public:
    explicit TPdvBALFilizola(QObject* dono);

    double LePeso(int MillisecTimeOut) override;
    double InterpretarRepostaPeso(const QByteArray& resposta) override;
};
