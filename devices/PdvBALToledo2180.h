#pragma once
// Toledo 2180: the scale answers a stream of lines ending in CR, the weight
// after a "`"; a reading takes five lines and trusts the weight only when
// the last three agree.

#include "devices/PdvBALClass.h"

class TPdvBALToledo2180 : public TPdvBALClass {
public:
    explicit TPdvBALToledo2180(QObject* dono);

    void LeSerial(int MillisecTimeOut) override;
    double InterpretarRepostaPeso(const QByteArray& resposta) override;
};
