#pragma once
// The one painter routine of the reports: the items of the layout pass drawn
// on a PDF writer, a printer or a preview, in the report's pixels scaled to
// the device's resolution.

#include "platform/report/Relatorio.h"

#include <QFont>

class QPagedPaintDevice;
class QPainter;

namespace rel {

// The control's font at 96 pixels per inch. "Arial" and "Courier New" are
// drawn with the metric-compatible Liberation Sans and Liberation Mono the
// set-up installs; "Tahoma" and "Small Fonts" with Liberation Sans.
QFont fonteQt(const Fonte& fonte);
// Height of a text wrapped into `largura` pixels.
double alturaDoTexto(const QString& texto, const Fonte& fonte, double largura);

// The text cut to what fits in `largura` pixels on one line.
QString cortarNaLargura(const QString& texto, const Fonte& fonte, double largura);

// Sets the device's page to the document's paper, without margins (the
// layout already placed everything on the sheet).
void prepararPagina(const Documento& d, QPagedPaintDevice& dispositivo);
// Draws every page (a new page between them). The device must not be
// painted on yet; false when the painter could not start on it.
bool desenhar(const Documento& d, QPagedPaintDevice& dispositivo);
// One page on a painter whose unit is the report's pixel.
void desenharPagina(QPainter& p, const Pagina& pagina);
// The document as a PDF file (text kept as text). False when the file cannot
// be written.
bool salvarPdf(const Documento& d, const QString& arquivo);

} // namespace rel
