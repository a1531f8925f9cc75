/*
 * Measures text for the layout and paints the finished pages. Both sides take their font from
 * fonteQt, so what was measured at 96 pixels per inch is also what gets drawn. salvarPdf sets up
 * the writer and its page, then hands it to desenhar, which scales the painter to the device and
 * lets desenharPagina work in report pixels. Items are painted in list order, so a later opaque
 * item covers an earlier one.
 */
#include "platform/report/Desenho.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace rel {

namespace {

Qt::Alignment alinhamentoQt(Alinhamento a) {
    switch (a) {
    case Alinhamento::Centro: return Qt::AlignHCenter;
    case Alinhamento::Direita: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

void substituirArial() {
    // The substitutions belong to the whole application, so the static initialiser registers them
    // on the first call and later calls cost nothing.
    static const bool feito = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        // No metric twin of these on Debian: the sans of the same set.
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Small Fonts"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)feito;
}

}  // namespace

QFont fonteQt(const Fonte& f) {
    substituirArial();
    QFont q(f.familia);
    // Points become pixels at 96 per inch: 10 points give 13.33, rounded to 13. The floor of 1 is
    // there because Qt refuses a pixel size of zero.
    q.setPixelSize(qMax(1, qRound(f.pontos * 96.0 / 72.0)));
    q.setBold(f.negrito);
    q.setItalic(f.italico);
    // Without hinting, glyph widths stay in proportion when the painter scales the page, so line
    // breaks and cuts chosen by the layout still fit on the device.
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    return q;
}

double alturaDoTexto(const QString& texto, const Fonte& fonte, double largura) {
    const QFontMetricsF m(fonteQt(fonte));
    // An empty text still counts as one line high.
    if (texto.isEmpty()) return m.height();
    // The height of 1e6 is just room enough for the wrapped text; only the width constrains it.
    return m.boundingRect(QRectF(0, 0, largura, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, texto).height();
}

QString cortarNaLargura(const QString& texto, const Fonte& fonte, double largura) {
    const QFontMetricsF m(fonteQt(fonte));
    if (m.horizontalAdvance(texto) <= largura) return texto;
    // Shortens from the end and measures again each time. The result is empty when not even one
    // character fits.
    QString t = texto;
    while (!t.isEmpty() && m.horizontalAdvance(t) > largura) t.chop(1);
    return t;
}

void prepararPagina(const Documento& d, QPagedPaintDevice& dispositivo) {
    // ExactMatch keeps the given millimetres instead of snapping to a standard size close to them.
    const QPageSize tamanho(d.papelMm, QPageSize::Millimeter, d.titulo, QPageSize::ExactMatch);
    // Portrait takes width and height as given; a wide sheet is described by papelMm itself.
    const QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    dispositivo.setPageLayout(QPageLayout(tamanho, orientacao, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void desenharPagina(QPainter& p, const Pagina& pagina) {
    for (const Item& it : pagina.itens) {
        switch (it.tipo) {
        case TipoControle::Linha: {
            // The pen is one report pixel wide and is scaled together with the page.
            p.setPen(QPen(Qt::black, 1));
            // The longer side decides the direction, and the line runs through the middle of the
            // rectangle. A rectangle of height 0, as used for band borders, gives a horizontal
            // line.
            if (it.ret.width() >= it.ret.height())
                p.drawLine(QLineF(it.ret.left(), it.ret.center().y(), it.ret.right(), it.ret.center().y()));
            else
                p.drawLine(QLineF(it.ret.center().x(), it.ret.top(), it.ret.center().x(), it.ret.bottom()));
            break;
        }
        case TipoControle::Imagem: {
            if (it.imagem.isNull()) break;
            // Fits the image inside the rectangle without distortion: 200 x 100 in a 50 x 50 box
            // becomes 50 x 25, centred with 12.5 free above and below.
            const QSizeF tam = QSizeF(it.imagem.size()).scaled(it.ret.size(), Qt::KeepAspectRatio);
            const QRectF alvo(it.ret.center().x() - tam.width() / 2, it.ret.center().y() - tam.height() / 2,
                              tam.width(), tam.height());
            p.drawImage(alvo, it.imagem);
            break;
        }
        case TipoControle::CodigoBarras: {
            p.fillRect(it.ret, Qt::white);
            // The bars already hold page coordinates; the layout moved them together with the
            // item.
            for (const QRectF& b : it.barras) p.fillRect(b, Qt::black);
            break;
        }
        // Nothing to paint here: the frame comes from the moldura flag after the switch.
        case TipoControle::Moldura: break;
        default: {
            if (!it.transparente) p.fillRect(it.ret, Qt::white);
            if (it.texto.isEmpty()) break;
            p.setFont(fonteQt(it.fonte));
            p.setPen(it.fonte.cor);
            Qt::Alignment a = alinhamentoQt(it.alinhamento) | Qt::AlignTop;
            const int flags = static_cast<int>(a) | (it.quebraLinhas ? Qt::TextWordWrap : Qt::TextDontClip);
            QRectF ret = it.ret;
            // Labels grow to the right (or to the left when right-aligned)
            // instead of being cut.
            if (!it.quebraLinhas) {
                const double largura = QFontMetricsF(p.font()).horizontalAdvance(it.texto);
                if (largura > ret.width()) {
                    // A right-aligned text 80 wide in a box from 100 to 150 starts at 70, keeping
                    // its right edge. Centred text keeps its rectangle and relies on TextDontClip.
                    if (it.alinhamento == Alinhamento::Direita) ret.setLeft(ret.right() - largura);
                    else if (it.alinhamento == Alinhamento::Esquerda) ret.setWidth(largura);
                }
            }
            p.drawText(ret, flags, it.texto);
            break;
        }
        }
        // The breaks above leave only the switch, so frame and borders are drawn for any type of
        // item, on top of its content.
        if (it.moldura) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(it.ret);
        }
        const Lados& l = it.bordas;
        if (l.esquerda || l.superior || l.direita || l.inferior) {
            p.setPen(QPen(Qt::black, 1));
            const QRectF& r = it.ret;
            if (l.esquerda) p.drawLine(r.topLeft(), r.bottomLeft());
            if (l.superior) p.drawLine(r.topLeft(), r.topRight());
            if (l.direita) p.drawLine(r.topRight(), r.bottomRight());
            if (l.inferior) p.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
}

bool desenhar(const Documento& d, QPagedPaintDevice& dispositivo) {
    QPainter p;
    if (!p.begin(&dispositivo)) return false;
    // At 600 dots per inch this is 6.25 device units per report pixel.
    const double escala = dispositivo.logicalDpiX() / 96.0;
    for (qsizetype i = 0; i < d.paginas.size(); ++i) {
        // The painter starts on a first page of its own, so newPage is needed only from the second
        // one on.
        if (i > 0) dispositivo.newPage();
        // Without save and restore the scale would multiply from page to page, and pens and fonts
        // would carry over.
        p.save();
        p.scale(escala, escala);
        desenharPagina(p, d.paginas.at(i));
        p.restore();
    }
    return p.end();
}

bool salvarPdf(const Documento& d, const QString& arquivo) {
    QPdfWriter pdf(arquivo);
    pdf.setTitle(d.titulo);
    pdf.setCreator(QStringLiteral("KELV100"));
    pdf.setResolution(600);
    // The page has to be set before desenhar begins painting, or the first page would not have it.
    prepararPagina(d, pdf);
    return desenhar(d, pdf);
}

} // namespace rel
