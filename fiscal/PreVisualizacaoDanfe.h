#pragma once
// The A4 DANFE preview that the additional-data dialog offers on F5, before
// the note is issued. Until the preview is installed (at start-up) the
// answer is the notice "Rotina não disponível nesta versão.".

#include <QString>

class IPreVisualizacaoDanfe {
public:
    virtual ~IPreVisualizacaoDanfe() = default;
    // codigoPasta: the recipient's person code (0 when it is no number);
    // textoXml: the XML to draw.
    virtual void preVisualizar(int codigoPasta, const QString& textoXml) = 0;
};

// The preview in use (never null: the notice when none is installed).
IPreVisualizacaoDanfe& preVisualizacaoDanfe();
// Installs the preview (not owned; nullptr brings the notice back). Returns
// the one installed before.
IPreVisualizacaoDanfe* definirPreVisualizacaoDanfe(IPreVisualizacaoDanfe* previa);
