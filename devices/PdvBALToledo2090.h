#pragma once
// Toledo 2090: the weight frame is the second line of the answer, 16 or 17
// bytes with STX in its first two, a status byte and seven digits.

#include "devices/PdvBALClass.h"

class TPdvBALToledo2090 : public TPdvBALClass {
public:
    explicit TPdvBALToledo2090(QObject* dono);

    // Sends ENQ without purging the input first.
    void SolicitarPeso() override;
    double InterpretarRepostaPeso(const QByteArray& resposta) override;
};
