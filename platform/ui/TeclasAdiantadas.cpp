#include "platform/ui/TeclasAdiantadas.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <deque>

namespace ui {

namespace {

// The unused last byte of a key event this program hands back to itself:
// the server copies it as sent, and never sets it in a key it generates.
constexpr uint8_t MARCA = 0xA7;

// Rounds of the event loop a key press that Qt has not delivered (a blocked
// window's, dropped) keeps the keys behind it waiting.
constexpr int RODADAS_SEM_ENTREGA = 6;

// The windows that take the keyboard as they show (as the bare-X focus rule
// does): dialogs and windows of their own, never menus, lists or tips.
bool tomaOTeclado(const QWidget* w) {
    if (!w->isWindow() || w->testAttribute(Qt::WA_ShowWithoutActivating) ||
        w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    const Qt::WindowType tipo = w->windowType();
    return tipo == Qt::Dialog || tipo == Qt::Window || tipo == Qt::Sheet || tipo == Qt::Tool;
}

class TeclasAdiantadas : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TeclasAdiantadas(xcb_connection_t* c) : QObject(qApp), c_(c) {
        // The keys handed back are sent to a window of this program's own
        // that never shows and never goes away: Qt gives each key to the
        // window that holds the keyboard whatever window it was sent to, and
        // a key sent to a dialog's window as the dialog closes (its window
        // destroyed before the server delivers it) would be lost.
        destino_.setFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
        destino_.create();
        limite_.setSingleShot(true);
        limite_.setInterval(ESPERA_MAXIMA_MS);
        connect(&limite_, &QTimer::timeout, this, [this] { esgotado(); });
        limiteDoTeclado_.setSingleShot(true);
        limiteDoTeclado_.setInterval(ESPERA_MAXIMA_MS);
        connect(&limiteDoTeclado_, &QTimer::timeout, this, [this] {
            soltarTeclado();
            adiante();
        });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { adiante(); });
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }
    ~TeclasAdiantadas() override {
        if (qApp) qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
        if (tipo != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(mensagem);
        if (pedidoDeSegurar_) verSeSegurou();
        const uint8_t t = e->response_type & 0x7f;
        if (t == XCB_FOCUS_IN || t == XCB_FOCUS_OUT || t == XCB_UNMAP_NOTIFY) acompanharAEntrega(e);
        if (t != XCB_KEY_PRESS && t != XCB_KEY_RELEASE) return false;
        auto* tecla = reinterpret_cast<xcb_key_press_event_t*>(e);
        if (tecla->pad0 == MARCA) {
            // One handed back: Qt reads it now.
            tecla->pad0 = 0;
            emVoo_ = false;
            passou(t);
            return false;
        }
        if (emVoo_ || !fila_.empty() || !livre() || !tecladoPronto()) {
            fila_.push_back(*tecla);
            if (!limite_.isActive()) limite_.start();
            return true;
        }
        passou(t);
        return false;
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            // The key passed on is being handled: the keys behind it go on
            // once that is over (this call is queued behind the handler, or
            // runs inside the loop of the dialog it opened).
            if (pendente_ && !entregue_) {
                entregue_ = true;
                QMetaObject::invokeMethod(this, [this] { despachada(); }, Qt::QueuedConnection);
            }
            // A button's mnemonic (Alt+N on "&Novo") clicks it a moment
            // later, once it has been seen pressed.
            if (evento->type() == QEvent::Shortcut)
                if (auto* botao = qobject_cast<QAbstractButton*>(objeto)) atalho_ = botao;
            break;
        case QEvent::Show:
            if (objeto->isWidgetType()) {
                auto* w = static_cast<QWidget*>(objeto);
                // A window that shows behind a modal dialog (which keeps the
                // keyboard) is not waited for.
                const QWidget* modal = w->isModal() ? nullptr : QApplication::activeModalWidget();
                const bool bloqueada = modal && modal != w && !modal->isAncestorOf(w);
                if (tomaOTeclado(w) && !bloqueada && QApplication::activeWindow() != w) {
                    // The window that holds the keyboard now gets it back
                    // when this one closes (one without a parent has only
                    // this to tell).
                    if (QApplication::activeWindow()) voltas_[w] = QApplication::activeWindow();
                    abrindo_ = w;
                    limite_.start();
                }
            }
            break;
        case QEvent::Close:
            if (objeto->isWidgetType()) passarOTeclado(static_cast<QWidget*>(objeto));
            break;
        case QEvent::WindowActivate:
        case QEvent::Hide:
            if (evento->type() == QEvent::Hide && objeto->isWidgetType()) {
                voltas_.remove(static_cast<const QWidget*>(objeto));
                if (objeto == fechando_.data()) {
                    fechando_.clear();
                    QMetaObject::invokeMethod(this, [this] { adiante(); }, Qt::QueuedConnection);
                }
            }
            if (objeto == abrindo_.data()) {
                abrindo_.clear();
                if (fila_.empty()) limite_.stop();
                QMetaObject::invokeMethod(this, [this] { adiante(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Nothing holds the keys back: no key being handled, no window opening,
    // no button about to be clicked, no window closing or handing the
    // keyboard back.
    bool livre() const { return !pendente_ && !abrindo_ && !clicando_ && !fechando_ && !segurando_; }

    void passou(uint8_t tipo) {
        if (tipo == XCB_KEY_PRESS) {
            pendente_ = true;
            entregue_ = false;
            rodadas_ = 0;
            QMetaObject::invokeMethod(this, [this] { semEntrega(); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(this, [this] { adiante(); }, Qt::QueuedConnection);
        }
    }

    void despachada() {
        pendente_ = false;
        // The keys behind a mnemonic are meant for what its click sets up
        // (the field "Novo" clears and focuses): they wait for the click.
        if (atalho_ && atalho_->isDown()) {
            clicando_ = atalho_;
            connect(
                clicando_.data(), &QAbstractButton::released, this,
                [this] {
                    clicando_.clear();
                    QMetaObject::invokeMethod(this, [this] { adiante(); }, Qt::QueuedConnection);
                },
                Qt::SingleShotConnection);
            if (!limite_.isActive()) limite_.start();
        }
        atalho_.clear();
        adiante();
    }

    // A window that holds the keyboard closes (a dialog accepted or
    // rejected): the keyboard goes to the window it returns to while it is
    // still on the screen. Once it has left the screen, the X server would
    // put the keyboard on the screen's root (or a window manager on a window
    // of its own) until the next window takes it, and a key typed then
    // reaches no window of the program. Until it has left, the keys wait
    // (Qt would hand them to it); a close refused keeps it on the screen
    // and gives it the keyboard back.
    void passarOTeclado(QWidget* w) {
        QWindow* proprio = w->windowHandle();
        if (!w->isWindow() || !w->isVisible() || !proprio || QGuiApplication::focusWindow() != proprio) return;
        QWindow* volta = nullptr;
        if (w->parentWidget())
            volta = w->parentWidget()->window()->windowHandle();
        else if (proprio->transientParent())
            volta = proprio->transientParent();
        else if (const QWidget* antes = voltas_.value(w))
            volta = antes->windowHandle();
        if (!volta || volta == proprio || !volta->isVisible()) return;
        focar(volta->winId());
        segurarTeclado(proprio->winId(), volta->winId());
        fechando_ = w;
        if (!limite_.isActive()) limite_.start();
        QPointer<QWidget> fechando = w;
        QMetaObject::invokeMethod(
            this,
            [this, fechando] {
                if (!fechando || !fechando->isVisible() || fechando != fechando_) return;
                fechando_.clear();
                soltarTeclado();
                if (fechando->internalWinId()) focar(fechando->winId());
                adiante();
            },
            Qt::QueuedConnection);
    }
    void focar(WId janela) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(janela), XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    // A window manager may still be giving the keyboard to the closing
    // window (a request of its own sent before ours, stamped after it): the
    // server gives it the keyboard again, and once it is unmapped the manager
    // parks the keyboard on a window of its own for a round trip before it
    // gives it to the window returned to. A key typed then goes to the
    // manager's window and is lost. From the hand-over on the program holds
    // the keyboard: an active grab on the window returned to, with the keys
    // for the program's own windows reported as usual and any other key (one
    // the server would give to the manager's window) reported to it; they
    // wait with the others. Let go once the closing window has left the
    // screen and the X focus is on a window of the program's (the one
    // returned to, or one opened meanwhile), or at the bound.
    // The grab also tells Qt again that the window returned to holds the
    // keyboard (the server announces it as the focus leaving and entering
    // that window): a dialog the manager had not yet given the X focus may
    // count in Qt as holding the keyboard, and once it is gone Qt counts no
    // window, with no X focus change to come that would set it right.
    // A grab refused (another client holds the keyboard) changes nothing.
    void segurarTeclado(WId fechando, WId volta) {
        if (pedidoDeSegurar_) xcb_discard_reply(c_, pedidoDeSegurar_);
        pedidoDeSegurar_ = xcb_grab_keyboard(c_, 1, static_cast<xcb_window_t>(volta), XCB_CURRENT_TIME,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                               .sequence;
        xcb_flush(c_);
        segurando_ = true;
        fechandoX_ = static_cast<xcb_window_t>(fechando);
        voltaX_ = static_cast<xcb_window_t>(volta);
        fechadaX_ = false;
        limiteDoTeclado_.start();
    }
    // Follows, in the order the server sent them, where the X focus is
    // among the program's windows and when the closing window leaves the
    // screen. The focus changes the grab itself announces are no move of
    // the focus (Qt reads them as one, to the window returned to or back).
    void acompanharAEntrega(const xcb_generic_event_t* e) {
        const uint8_t t = e->response_type & 0x7f;
        if (t == XCB_UNMAP_NOTIFY) {
            const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
            if (!segurando_ || u->window != fechandoX_) return;
            fechadaX_ = true;
        } else {
            const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
            if (f->mode == XCB_NOTIFY_MODE_GRAB || f->mode == XCB_NOTIFY_MODE_UNGRAB) return;
            if (t == XCB_FOCUS_IN) {
                if (f->detail == XCB_NOTIFY_DETAIL_ANCESTOR || f->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
                    f->detail == XCB_NOTIFY_DETAIL_NONLINEAR)
                    focoX_ = f->event;
            } else if (f->event == focoX_ && f->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                       f->detail != XCB_NOTIFY_DETAIL_POINTER) {
                focoX_ = XCB_NONE;
            }
        }
        if (segurando_ && fechadaX_ && focoX_ != XCB_NONE && focoX_ != fechandoX_) {
            soltarTeclado();
            QMetaObject::invokeMethod(this, [this] { adiante(); }, Qt::QueuedConnection);
        }
    }
    // The server's answer to the grab, read as the events behind it come
    // (it is read before them): refused, nothing is held.
    void verSeSegurou() {
        void* resposta = nullptr;
        xcb_generic_error_t* erro = nullptr;
        if (!xcb_poll_for_reply(c_, pedidoDeSegurar_, &resposta, &erro)) return;
        pedidoDeSegurar_ = 0;
        const bool segurou =
            resposta && static_cast<const xcb_grab_keyboard_reply_t*>(resposta)->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(resposta);
        std::free(erro);
        if (segurou || !segurando_) return;
        segurando_ = false;
        limiteDoTeclado_.stop();
        QMetaObject::invokeMethod(this, [this] { adiante(); }, Qt::QueuedConnection);
    }
    void soltarTeclado() {
        if (pedidoDeSegurar_) {
            xcb_discard_reply(c_, pedidoDeSegurar_);
            pedidoDeSegurar_ = 0;
        }
        if (!segurando_) return;
        segurando_ = false;
        limiteDoTeclado_.stop();
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    // A press Qt never delivered (to a window a dialog blocks, or with no
    // window holding the keyboard) holds nothing back after a few rounds.
    void semEntrega() {
        if (!pendente_ || entregue_) return;
        if (++rodadas_ < RODADAS_SEM_ENTREGA) {
            QMetaObject::invokeMethod(this, [this] { semEntrega(); }, Qt::QueuedConnection);
            return;
        }
        pendente_ = false;
        adiante();
    }

    // Qt hands a key to the window it counts as holding the keyboard. A
    // window that has just been hidden (a dialog closed by the key before)
    // still counts until Qt has seen the keyboard go to the next one, on a
    // bare server and under a window manager alike: a key given to Qt then
    // goes to the hidden window and is lost. Meanwhile the keys wait.
    static bool tecladoPronto() {
        const QWindow* foco = QGuiApplication::focusWindow();
        return foco && foco->isVisible();
    }

    // The next waiting key to the window that holds the keyboard.
    void adiante() {
        if (emVoo_ || fila_.empty() || !livre() || !tecladoPronto()) return;
        QWindow* foco = QGuiApplication::focusWindow();
        if (const QWidget* modal = QApplication::activeModalWidget()) {
            // The dialog that blocks the rest is still taking the keyboard.
            const QWindow* dele = modal->windowHandle();
            if (dele && foco != dele && !dele->isAncestorOf(foco)) return;
        }
        xcb_key_press_event_t e = fila_.front();
        fila_.pop_front();
        e.pad0 = MARCA;
        e.event = static_cast<xcb_window_t>(destino_.winId());
        emVoo_ = true;
        // No event mask: the event goes to the program that made the window.
        xcb_send_event(c_, 0, e.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
        if (fila_.empty() && !abrindo_ && !clicando_) limite_.stop();
    }

    // The bound: whatever held the keys back is let go; keys no window can
    // take are dropped, as the server would have dropped them.
    void esgotado() {
        soltarTeclado();
        if (fila_.empty() && !emVoo_ && !abrindo_ && !clicando_ && !fechando_) return;
        abrindo_.clear();
        clicando_.clear();
        fechando_.clear();
        pendente_ = false;
        emVoo_ = false;
        adiante();
        if (!tecladoPronto()) fila_.clear();
        if (!fila_.empty()) limite_.start();
    }

    xcb_connection_t* c_;
    QWindow destino_;
    std::deque<xcb_key_press_event_t> fila_;
    QPointer<QWidget> abrindo_;
    QPointer<QAbstractButton> atalho_;
    QPointer<QAbstractButton> clicando_;
    QPointer<QWidget> fechando_;
    // The keyboard held while a closing window hands it back: the closing
    // window, the one returned to, whether the closing one has left the
    // screen; and the program's window that holds the X focus, if any.
    bool segurando_ = false;
    // The grab asked for, until the server has answered.
    unsigned int pedidoDeSegurar_ = 0;
    xcb_window_t fechandoX_ = XCB_NONE;
    xcb_window_t voltaX_ = XCB_NONE;
    bool fechadaX_ = false;
    xcb_window_t focoX_ = XCB_NONE;
    QTimer limiteDoTeclado_;
    // Each window shown, and the one that held the keyboard before it.
    QHash<const QWidget*, QPointer<QWidget>> voltas_;
    QTimer limite_;
    bool emVoo_ = false;
    bool pendente_ = false;
    bool entregue_ = false;
    int rodadas_ = 0;
};

} // namespace

void ligarTeclasAdiantadas() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    const QString nome = QStringLiteral("TeclasAdiantadas");
    if (qApp->findChild<QObject*>(nome, Qt::FindDirectChildrenOnly)) return;
    (new TeclasAdiantadas(x11->connection()))->setObjectName(nome);
}

} // namespace ui
