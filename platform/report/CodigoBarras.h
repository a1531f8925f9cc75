#pragma once
// Code 128 bars through zint.

#include "platform/report/Relatorio.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace rel {

// The bars of `dados` laid over `area` (its width holds the symbol and a
// quiet zone of ten modules on each side; the bars take its whole height).
// Code128C takes digits only and codes them in pairs (a last odd digit in
// subset B). Empty data gives no bars; data the symbology cannot hold raises
// Excecao.
QList<QRectF> barrasCode128(const QString& dados, Simbologia simbologia, const QRectF& area);

} // namespace rel
