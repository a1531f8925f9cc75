/*
 * Encodes a text as Code 128 with zint and turns zint's vector drawing into rectangles in the
 * caller's coordinates. The symbol is encoded first, then laid out as vectors, and only then read;
 * a failure at either stage becomes an Excecao. Horizontal positions are scaled to the area, while
 * the vertical ones are replaced by its full height.
 */
#include "platform/report/CodigoBarras.h"

#include "platform/Excecao.h"

#include <zint.h>

namespace rel {

namespace {

constexpr int ZONA_DE_SILENCIO = 10;   // modules

// Frees the zint symbol when the function returns or throws. It must not be copied: two copies
// would delete the same symbol.
struct Simbolo {
    Simbolo() : s(ZBarcode_Create()) {}
    ~Simbolo() { ZBarcode_Delete(s); }
    zint_symbol* s;
};

}  // namespace

QList<QRectF> barrasCode128(const QString& dados, Simbologia simbologia, const QRectF& area) {
    if (dados.isEmpty()) return {};
    if (simbologia == Simbologia::Code128C)
        for (QChar c : dados)
            if (!c.isDigit() || c.unicode() > 127)
                throw Excecao(QStringLiteral("Código de barras Code 128 C aceita só dígitos: ") + dados);
    Simbolo z;
    if (!z.s) throw Excecao(QStringLiteral("Sem memória para o código de barras."));
    // Subset C is what zint's Code 128 takes for runs of digit pairs.
    z.s->symbology = simbologia == Simbologia::Code128B ? BARCODE_CODE128B : BARCODE_CODE128;
    z.s->input_mode = UNICODE_MODE;
    z.s->show_hrt = 0;
    z.s->whitespace_width = ZONA_DE_SILENCIO;
    const QByteArray utf8 = dados.toUtf8();
    const int r = ZBarcode_Encode(z.s, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                  static_cast<int>(utf8.size()));
    // Results below ZINT_ERROR are warnings and still leave a usable symbol.
    if (r >= ZINT_ERROR)
        throw Excecao(QStringLiteral("Código de barras inválido (") + dados + QStringLiteral("): ") +
                      QString::fromLatin1(z.s->errtxt));
    if (ZBarcode_Buffer_Vector(z.s, 0) >= ZINT_ERROR || !z.s->vector || z.s->vector->width <= 0)
        throw Excecao(QStringLiteral("Não foi possível desenhar o código de barras: ") + QString::fromLatin1(z.s->errtxt));
    // With a vector 200 units wide and an area of 100, sx is 0.5, and a bar at x 20 lands 10 right
    // of the area's left edge.
    const double sx = area.width() / z.s->vector->width;
    QList<QRectF> barras;
    for (const zint_vector_rect* v = z.s->vector->rectangles; v; v = v->next) {
        if (v->colour != -1) continue;   // foreground only
        barras << QRectF(area.left() + v->x * sx, area.top(), v->width * sx, area.height());
    }
    return barras;
}

} // namespace rel
