#pragma once
// Urano scales: "PESO" and a colon frame the weight, written in front of its
// unit; the reading waits for a stable weight.

#include "devices/PdvBALClass.h"

class TPdvBALUrano : public TPdvBALClass {
public:
    explicit TPdvBALUrano(QObject* dono);

    double LePeso(int MillisecTimeOut) override;
    double InterpretarRepostaPeso(const QByteArray& resposta) override;
};
