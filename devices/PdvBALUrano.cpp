#include "devices/PdvBALUrano.h"

TPdvBALUrano::TPdvBALUrano(QObject* dono) : TPdvBALClass(dono) {
    fpModeloStr = QStringLiteral("Urano");
    fpQuadroTemFim = true;
}

double TPdvBALUrano::LePeso(int MillisecTimeOut) { return EsperarPeso(MillisecTimeOut, true); }

double TPdvBALUrano::InterpretarRepostaPeso(const QByteArray& lida) {
    if (lida.isEmpty()) return 0;   // a silent scale: no answer, not a bad one
    const QByteArray resposta = UltimoQuadro(lida);
    qsizetype a = Posicao(":", resposta);
    if (a == 0) a = Posicao("N0", resposta);
    const qsizetype p = Posicao("PESO", resposta);
    QByteArray campo;
    if (ByteEm(resposta, p - 2) == ' ')
        campo = "I";   // unstable
    else if (ByteEm(resposta, a + 1) == '-')
        campo = "N";   // negative
    else
        campo = resposta;
    if (campo.size() > 1) {
        // The number runs from two after the colon up to just before the unit.
        const qsizetype g = Posicao("g", resposta);
        campo = Copia(campo, a + 2, g - a - 3);
    }
    if (campo.isEmpty()) return NaoEPeso();
    return PesoDaResposta(campo, 1000, false);
}
