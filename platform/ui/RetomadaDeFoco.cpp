#include "platform/ui/RetomadaDeFoco.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace ui {

RetomadaDeFoco::RetomadaDeFoco(QWidget* janela, Campo campo)
    : QObject(janela), janela_(janela), campo_(std::move(campo)) {
    qApp->installEventFilter(this);
}

RetomadaDeFoco::~RetomadaDeFoco() {
    if (qApp) qApp->removeEventFilter(this);
}

bool RetomadaDeFoco::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::Hide || !objeto->isWidgetType() || agendado_) return false;
    auto* w = static_cast<QWidget*>(objeto);
    if (w == janela_ || !w->isWindow()) return false;
    const Qt::WindowType tipo = w->windowType();
    if (tipo != Qt::Dialog && tipo != Qt::Window && tipo != Qt::Sheet) return false;
    // Once the closing is over (the dialog's own loop has ended).
    agendado_ = true;
    QMetaObject::invokeMethod(this, [this] { retomar(); }, Qt::QueuedConnection);
    return false;
}

void RetomadaDeFoco::retomar() {
    agendado_ = false;
    if (!janela_->isVisible()) return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->isVisible()) modal->activateWindow();
        return;
    }
    QWidget* ativa = QApplication::activeWindow();
    if (ativa && ativa != janela_ && ativa->isVisible()) return;
    janela_->activateWindow();
    if (!janela_->isEnabled()) return;
    if (QWidget* campo = campo_ ? campo_() : nullptr) campo->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace ui
