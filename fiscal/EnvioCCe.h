#pragma once
// The correction-letter sender of the program: the event goes to the
// authoriser's event reception service (settings of NFCe.ini: certificate,
// addresses per authoriser and environment, time-out; the proxy is the
// shift's). Its answer, as the form reads it: 135 or 136 registered (the
// event as sent with the service's answer as the event XML); 1001 when the
// service could not be reached or read (the reason in the message); any
// other status a refusal with the service's reason.

#include "fiscal/CartaCorrecao.h"

#include <QString>

// The conditions of use sent with every letter; without accents (and with
// the section and ordinal signs written out) unless the accentuation
// indicator is 1.
QString condicaoDeUsoDoEvento(int indicadorAcentuacao);
// The correction text as sent: without accents unless the indicator is 1.
QString correcaoDoEvento(const QString& correcao, int indicadorAcentuacao);

class TEnvioCCeSoap : public IEnvioCCe {
public:
    TEnvioCCeSoap(QString arquivoIni, QString pastaInstalacao);
    TRespostaCCe enviar(const TEventoCCe& evento) override;

private:
    QString arquivoIni_;
    QString pasta_;
};

// Installs TEnvioCCeSoap on the installation folder's NFCe.ini as the
// program's sender (the start-up calls it).
void instalarEnvioCCe(const QString& pastaInstalacao);
