#include "platform/ui/RetomadaDeFoco.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

// The windows that take the keyboard while they show: dialogs and windows of
// their own, a tool-window dialog (the supervisor's release) among them;
// never menus, combo lists or tips.
bool janelaDeDialogo(Qt::WindowType tipo) {
    return tipo == Qt::Dialog || tipo == Qt::Window || tipo == Qt::Sheet || tipo == Qt::Tool;
}

// A window manager announces itself on the root window.
// The atom is the server's for as long as the program runs: asked once
// (made if no one has yet, so a manager started later is still seen).
bool temGerenciador(xcb_connection_t* c, xcb_window_t raiz) {
    static const xcb_atom_t a = [c] {
        const char* nome = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atomo =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(nome)), nome), nullptr);
        const xcb_atom_t lido = atomo ? atomo->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atomo);
        return lido;
    }();
    if (a == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, raiz, a, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool tem = p && xcb_get_property_value_length(p) > 0;
    std::free(p);
    return tem;
}

// Gives the keyboard to each dialog window once it is on the screen, and
// back to the modal dialog still open when a window over it hides (a message
// box over a dialog: Qt's own request for the dialog carries an older time
// than the focus falling to the root and is dropped).
class FocoSemGerenciador : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        const QEvent::Type t = evento->type();
        if ((t != QEvent::Show && t != QEvent::Hide) || !objeto->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(objeto);
        if (!w->isWindow() || !janelaDeDialogo(w->windowType())) return false;
        if (t == QEvent::Hide) {
            // Once the closing is over (the box's own loop has ended).
            QMetaObject::invokeMethod(
                this,
                [] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (!modal || !modal->isVisible()) return;
                    modal->activateWindow();
                    focoNoServidorX(modal);
                },
                Qt::QueuedConnection);
            return false;
        }
        // Once Qt has put it on the screen.
        QPointer<QWidget> janela = w;
        QMetaObject::invokeMethod(
            this,
            [janela] {
                if (!janela || !janela->isVisible()) return;
                // A window a modal dialog blocks keeps the keyboard away.
                const QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal != janela && !janela->isAncestorOf(modal)) return;
                focoNoServidorX(janela);
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void focoNoServidorX(QWidget* janela) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !janela || !janela->isVisible()) return;
    xcb_connection_t* c = x11->connection();
    if (!c) return;
    const auto w = static_cast<xcb_window_t>(janela->window()->winId());
    xcb_get_window_attributes_reply_t* atributos =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool naTela = atributos && atributos->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(atributos);
    if (!naTela) return;
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (temGerenciador(c, raiz)) return;
    // Its error, if any, is taken here (not among Qt's events).
    std::free(xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME)));
}

void ligarFocoSemGerenciador() {
    if (!qApp || !qApp->nativeInterface<QNativeInterface::QX11Application>()) return;
    qApp->installEventFilter(new FocoSemGerenciador(qApp));
}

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
    if (w == janela_ || !w->isWindow() || !janelaDeDialogo(w->windowType())) return false;
    // Once the closing is over (the dialog's own loop has ended).
    agendado_ = true;
    QMetaObject::invokeMethod(this, [this] { retomar(); }, Qt::QueuedConnection);
    return false;
}

void RetomadaDeFoco::retomar() {
    agendado_ = false;
    if (!janela_->isVisible()) return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->isVisible()) {
            modal->activateWindow();
            focoNoServidorX(modal);
        }
        return;
    }
    QWidget* ativa = QApplication::activeWindow();
    if (ativa && ativa != janela_ && ativa->isVisible()) return;
    janela_->activateWindow();
    focoNoServidorX(janela_);
    if (!janela_->isEnabled()) return;
    if (QWidget* campo = campo_ ? campo_() : nullptr) campo->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace ui
