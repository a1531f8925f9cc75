#include "devices/PdvBALToledo2090.h"

#include "platform/ports/PdvDevice.h"

#include <QList>

namespace {

// Lines split at CR, LF or CR LF; a break at the end makes no empty line.
QList<QByteArray> linhas(const QByteArray& texto) {
    QList<QByteArray> r;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        const qsizetype inicio = i;
        while (i < n && texto.at(i) != '\r' && texto.at(i) != '\n') ++i;
        r.append(texto.mid(inicio, i - inicio));
        if (i < n && texto.at(i) == '\r') ++i;
        if (i < n && texto.at(i) == '\n') ++i;
    }
    return r;
}

} // namespace

TPdvBALToledo2090::TPdvBALToledo2090(QObject* dono) : TPdvBALClass(dono) {
    fpModeloStr = QStringLiteral("Toledo 2090");
    fpQuadroTemFim = true;
}

void TPdvBALToledo2090::SolicitarPeso() {
    GravaLog(Hora() + " TX -> " + QByteArray(1, '\x05'), true);
    fpDevice->EnviaString(QByteArray(1, '\x05'));
}

double TPdvBALToledo2090::InterpretarRepostaPeso(const QByteArray& resposta) {
    constexpr double SEM_QUADRO = -9;
    if (resposta.isEmpty()) return SEM_QUADRO;
    // From here on the scale answered: what is no frame is no weight.
    const QList<QByteArray> l = linhas(resposta);
    if (l.size() < 2) return NaoEPeso(SEM_QUADRO);
    const QByteArray& quadro = l.at(1);
    const bool temStx = ByteEm(quadro, 1) == '\x02' || ByteEm(quadro, 2) == '\x02';
    if (!temStx || (quadro.size() != 16 && quadro.size() != 17)) return NaoEPeso(SEM_QUADRO);
    const int divisor = quadro.size() == 16 ? 1000 : 100;
    const QByteArray campo = TrocarSeparador(Aparar(Copia(quadro, 5, 7)));
    if (campo.isEmpty()) return NaoEPeso(SEM_QUADRO);
    // The sign is the status byte's ('r' negative); a signed field is no
    // frame (the status would turn "-01250" into 1,250 kg).
    if (campo.startsWith('-') || campo.startsWith('+')) return NaoEPeso(SEM_QUADRO);
    double peso = 0;
    if (campo.contains(',')) {
        if (!LerDecimal(campo, peso)) return NaoEPeso(SEM_QUADRO);
    } else {
        long long inteiro = 0;
        if (!LerInteiro(campo, inteiro)) return NaoEPeso(SEM_QUADRO);
        peso = static_cast<double>(inteiro) / divisor;
    }
    switch (ByteEm(quadro, 3)) {
    case 'r':
    case 'R': return -peso;
    case 's':
    case 'S': return -10;
    default: return peso;
    }
}
