#pragma once
// The A4 DANFE preview behind "[F5] Pré-Visualizar DANFE" of the
// additional-data dialog: the note the NFC-e resend took last, drawn with
// the sale screen's settings and items. Installed at start-up.

#include "fiscal/PreVisualizacaoDanfe.h"

#include <QString>

// The XML of the last note the resend took in this run of the program;
// empty before any resend (the preview then tells that it cannot load it).
const QString& xmlEnvioNota();
void guardarXmlEnvioNota(const QString& xml);

class TPreVisualizacaoDanfeTela : public IPreVisualizacaoDanfe {
public:
    void preVisualizar(int codigoPasta, const QString& textoXml) override;
};
