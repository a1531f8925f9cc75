#include "devices/PdvBALToledo.h"

#include "platform/text/Windows1252.h"

TPdvBALToledo::TPdvBALToledo(QObject* dono)
    : TPdvBALClass(dono), fProtocolo(toWindows1252(QStringLiteral("Não Definido"))) {
    fpModeloStr = QStringLiteral("Toledo");
    fpQuadroTemFim = true;
}

void TPdvBALToledo::LeSerial(int MillisecTimeOut) {
    fpUltimoPesoLido = 0;
    fpUltimaResposta.clear();
    try {
        fpUltimaResposta = LerDaPorta(MillisecTimeOut);
        GravaLog(Hora() + " RX <- " + fpUltimaResposta, true);
        fpUltimoPesoLido = InterpretarRepostaPeso(fpUltimaResposta);
    } catch (...) {
        fpUltimoPesoLido = -9;
    }
    GravaLog(LinhaDoPeso() + " - Protocolo: " + fProtocolo, true);
}

double TPdvBALToledo::InterpretarRepostaPeso(const QByteArray& resposta) {
    if (resposta.isEmpty()) return 0;
    const qsizetype s = resposta.lastIndexOf('\x02') + 1;   // 0 when there is no STX
    // Frames without STX, more than one in the reading (a scale that sends on
    // its own, or repeats itself, while the product settles): the newest is
    // the weight, as with frames that open with STX. Its bytes are told apart
    // alone: the older frame's must not make its CR fall where a "Protocolo A"
    // frame has it.
    if (s == 0 && UltimoQuadro(resposta) != resposta) return InterpretarRepostaPeso(UltimoQuadro(resposta));
    QByteArray campo;
    if (Copia(resposta, s + 1, 2) == "02" && ByteEm(resposta, s + 60) == '\x03') {
        fProtocolo = "Protocolo Eth";
        qsizetype e = Posicao("\x03", resposta, s + 1);
        if (e == 0) e = resposta.size() + 1;
        fpUltimaResposta = Copia(resposta, s, e - s);
        campo = Aparar(Copia(resposta, s + 6, 6));
    } else if (ByteEm(resposta, s + 21) == '\r') {
        fProtocolo = "Protocolo A";
        // The frame's own status byte (its ninth, counted from the STX): a
        // byte before the frame must not be read in its place.
        if (ByteEm(resposta, s + 8) & 0x08) fDivisor = 100;
        campo = Aparar(Copia(resposta, s + 2, 6));
    } else if (const qsizetype etx = Posicao("\x03", resposta, s + 1); etx > 0) {
        fProtocolo = "Protocolo B";
        campo = Aparar(Copia(resposta, s + 1, etx - s - 1));
    } else {
        const qsizetype cr = Posicao("\r", resposta, s + 1);
        if (cr > 0) {
            fProtocolo = "Protocolo C";
            campo = Copia(resposta, s + 1, cr - s - 1);
        } else {
            campo = Copia(resposta, s + 1, resposta.size());
        }
        campo = Aparar(Aparar(campo).replace("kg", ""));
    }
    return PesoDaResposta(campo, fDivisor);
}
