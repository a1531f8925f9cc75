#include "platform/ui/MolduraSimples.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionFrame>

namespace ui {

namespace {

class EstiloMolduraSimples : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* pintor,
                       const QWidget* widget) const override {
        if (elemento == PE_PanelLineEdit) {
            // The whole rectangle, corners too: the edit is opaque.
            pintor->fillRect(opcao->rect, opcao->palette.brush(QPalette::Base));
            const auto* painel = qstyleoption_cast<const QStyleOptionFrame*>(opcao);
            if (painel && painel->lineWidth > 0) drawPrimitive(PE_FrameLineEdit, opcao, pintor, widget);
            return;
        }
        if (elemento == PE_FrameLineEdit) {
            const QColor cor = opcao->state & State_HasFocus ? opcao->palette.color(QPalette::Highlight)
                                                             : moldura(opcao->palette.color(QPalette::Window));
            // Four solid strips: the cheapest thing a raster painter draws.
            const QRect& r = opcao->rect;
            pintor->fillRect(QRect(r.left(), r.top(), r.width(), 1), cor);
            pintor->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), cor);
            pintor->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), cor);
            pintor->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), cor);
            return;
        }
        QProxyStyle::drawPrimitive(elemento, opcao, pintor, widget);
    }

private:
    // The frame a shade darker than the window behind; the shade is worked
    // out (through HSV) once per window colour, not on every painting.
    QColor moldura(const QColor& janela) const {
        if (janela != janela_) {
            janela_ = janela;
            moldura_ = janela.darker(140);
        }
        return moldura_;
    }
    mutable QColor janela_, moldura_;
};

} // namespace

void usarMolduraSimples(QLineEdit* campo) {
    // One style for every such field, freed with the application.
    static QPointer<EstiloMolduraSimples> estilo;
    if (!estilo) {
        estilo = new EstiloMolduraSimples;
        estilo->setParent(QCoreApplication::instance());
    }
    campo->setStyle(estilo);
    campo->setAttribute(Qt::WA_OpaquePaintEvent);
}

} // namespace ui
