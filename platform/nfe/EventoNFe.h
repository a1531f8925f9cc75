#pragma once
// The NF-e event reception web service, for the correction letter (event
// 110110): the event is built, signed with the issuer's certificate and sent
// as a batch of one, SOAP 1.2 over HTTPS on the same layer as the NFC-e
// authorisation.

#include "platform/nfe/EnvioNFCe.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace nfe {

struct EventoCartaCorrecao {
    QString chave;         // the note's 44-digit access key
    QDateTime dataHora;    // the event's date and time (its offset from UTC written)
    int sequencia = 1;     // 1 to 20
    QString correcao;      // xCorrecao, as it will be sent (15 to 1000 characters)
    QString condicaoDeUso; // xCondUso
    int tpAmb = 1;         // 1 production, 2 homologation
};

struct RespostaEvento {
    int cStat = 0;          // the event's status (retEvento) or, without one, the batch's
    QString xMotivo;
    QString nProt;
    QString dhRegEvento;
    QByteArray procEvento;  // procEventoNFe: the event as sent and the answer's retEvento
    QString falha;          // why no answer could be read; empty when the service answered
    bool respondeu() const { return falha.isEmpty(); }
    bool registrado() const { return respondeu() && (cStat == 135 || cStat == 136); }
};

// "ID" + event type + key + the sequence in two digits.
QString idEventoCartaCorrecao(const QString& chave, int sequencia);
// The event's infEvento in canonical form (namespace written on it).
QByteArray infEventoCartaCorrecao(const EventoCartaCorrecao& e);

class TEnvioEventoSoap {
public:
    explicit TEnvioEventoSoap(ConfiguracaoEnvio configuracao);
    // The endpoint is "<autorizador>|<tpAmb>|Evento" of the settings.
    RespostaEvento enviarCartaCorrecao(const EventoCartaCorrecao& e, const QString& autorizador);

private:
    ConfiguracaoEnvio c_;
};

} // namespace nfe
