#pragma once
// The A4 DANFE preview behind "[F5] Pré-Visualizar DANFE" of the
// additional-data dialog: the note of the sale on screen (its XML, when one
// was restored into it), drawn with the sale screen's settings and items and
// saved in the recipient's folder; without an XML, the notice that the
// preview comes after the emission. Installed at start-up.

#include "fiscal/PreVisualizacaoDanfe.h"

#include <QString>

// The XML of the last note the NFC-e resend took; empty before any resend
// and after the reset of the sale screen. Never the preview's: that note is
// another sale's.
const QString& xmlEnvioNota();
void guardarXmlEnvioNota(const QString& xml);

class TPreVisualizacaoDanfeTela : public IPreVisualizacaoDanfe {
public:
    void preVisualizar(int codigoPasta, const QString& textoXml) override;
};
