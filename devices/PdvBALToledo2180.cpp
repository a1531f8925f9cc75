/*
 * Reads the scale's stream line by line and accepts a weight only after it has settled. LeSerial
 * takes five lines and parses each with InterpretarRepostaPeso, then stores the fifth weight, or
 * -1 when the last three differ, or -9 when an exception cuts the reading short.
 */
#include "devices/PdvBALToledo2180.h"

TPdvBALToledo2180::TPdvBALToledo2180(QObject* dono) : TPdvBALClass(dono) {
    fpModeloStr = QStringLiteral("Toledo 2180");
    fpQuadroTemFim = true;
}

void TPdvBALToledo2180::LeSerial(int MillisecTimeOut) {
    fpUltimoPesoLido = 0;
    fpUltimaResposta.clear();
    try {
        // The first two readings are never compared: 9, 9, 1.25, 1.25, 1.25 still gives 1.25.
        double leituras[5] = {};
        for (double& leitura : leituras) {
            fpUltimaResposta = LerDaPorta(MillisecTimeOut, "\r");
            GravaLog(Hora() + " RX <- " + fpUltimaResposta, true);
            leitura = InterpretarRepostaPeso(fpUltimaResposta);
        }
        const bool estavel = leituras[2] == leituras[3] && leituras[3] == leituras[4];
        fpUltimoPesoLido = estavel ? leituras[4] : -1;
        // The mark is the last frame's: it counts only when that frame is the weight.
        if (!estavel) fpRespostaNaoEPeso = false;
    } catch (...) {
        fpUltimoPesoLido = -9;
    }
    GravaLog(LinhaDoPeso(), true);
}

double TPdvBALToledo2180::InterpretarRepostaPeso(const QByteArray& resposta) {
    if (resposta.isEmpty()) return 0;
    const qsizetype crase = Posicao("`", resposta);
    // Without the mark the field becomes "I", which is no number, so the line ends in NaoEPeso.
    const QByteArray campo = crase > 0 ? Copia(resposta, crase + 1, 6) : QByteArray("I");
    double peso = 0;
    return LerDecimal(TrocarSeparador(campo), peso) ? peso : NaoEPeso();
}
