#include "devices/PdvBALFilizola.h"

TPdvBALFilizola::TPdvBALFilizola(QObject* dono) : TPdvBALClass(dono) {
    fpModeloStr = QStringLiteral("Filizola");
    fpQuadroTemFim = true;
}

double TPdvBALFilizola::LePeso(int MillisecTimeOut) { return EsperarPeso(MillisecTimeOut, true); }

double TPdvBALFilizola::InterpretarRepostaPeso(const QByteArray& lida) {
    if (lida.isEmpty()) return 0;   // a silent scale: no answer, not a bad one
    const QByteArray resposta = UltimoQuadro(lida);
    // The field lies after STX (or from the start) up to ETX, else CR, else the end.
    const qsizetype s = Posicao("\x02", resposta);
    qsizetype e = Posicao("\x03", resposta, s + 1);
    if (e == 0) e = Posicao("\r", resposta, s + 1);
    if (e == 0) e = resposta.size() + 1;
    QByteArray campo = Aparar(Copia(resposta, s + 1, e - s - 1));
    if (campo.isEmpty()) return NaoEPeso();
    campo = TrocarSeparador(campo);
    if (campo.size() > 10) {
        // Long frames: the first six characters are the weight in grams.
        double gramas = 0;
        if (LerDecimal(Copia(campo, 1, 6), gramas)) return gramas / 1000;
        const double letra = PesoDaLetra(campo);
        return letra != 0 ? letra : NaoEPeso();
    }
    return PesoDaResposta(campo);
}
