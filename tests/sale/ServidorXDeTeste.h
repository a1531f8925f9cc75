#pragma once
// A bare X server for one test (Xvfb, no window manager) and a client that
// looks at its windows and types on it as a keyboard does: each key goes to
// the window that holds the X input focus, and is lost when none of the
// program's windows holds it. Used with the program itself started on it.

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

class ServidorXDeTeste {
public:
    // Keysyms used by the tests.
    static constexpr quint32 RETURN = 0xff0d, TAB = 0xff09, ESCAPE = 0xff1b, DOWN = 0xff54, F2 = 0xffbf, F3 = 0xffc0,
                             F4 = 0xffc1, F5 = 0xffc2, F6 = 0xffc3, F7 = 0xffc4, F9 = 0xffc6, F10 = 0xffc7,
                             SPACE = 0x20;
    // Modifiers held with a key.
    static constexpr uint16_t CTRL = XCB_MOD_MASK_CONTROL, ALT = XCB_MOD_MASK_1;

    explicit ServidorXDeTeste(const QSize& tamanho = QSize(1024, 768)) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            indisponivel_ = QStringLiteral("Xvfb não instalado (scripts/dependencias.sh instala o pacote xvfb)");
            return;
        }
        // The server picks a free display itself and writes its number on
        // stdout: two test programs starting at once never share one, as they
        // could when each looked for a free number and then started on it.
        xvfb_.setProgram(QStringLiteral("Xvfb"));
        xvfb_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(tamanho.width()).arg(tamanho.height()),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb_.start();
        if (!xvfb_.waitForStarted(10000)) {
            erro_ = QStringLiteral("o Xvfb não iniciou");
            return;
        }
        QByteArray numero;
        QDeadlineTimer prazoTela(15000);
        while (!numero.contains('\n') && !prazoTela.hasExpired() && xvfb_.state() == QProcess::Running) {
            xvfb_.waitForReadyRead(100);
            numero += xvfb_.readAllStandardOutput();
        }
        bool ok = false;
        const int n = numero.trimmed().toInt(&ok);
        if (!numero.contains('\n') || !ok) {
            erro_ = QStringLiteral("o Xvfb não disse a tela: %1").arg(QString::fromLocal8Bit(xvfb_.readAllStandardError()));
            return;
        }
        tela_ = QStringLiteral(":%1").arg(n);
        const QByteArray nome = tela_.toLatin1();
        QDeadlineTimer prazo(15000);
        while (!prazo.hasExpired()) {
            c_ = xcb_connect(nome.constData(), nullptr);
            if (c_ && !xcb_connection_has_error(c_)) break;
            if (c_) xcb_disconnect(c_);
            c_ = nullptr;
            QThread::msleep(50);
        }
        if (!c_) {
            erro_ = QStringLiteral("sem conexão com o Xvfb em %1: %2").arg(tela_, QString::fromLocal8Bit(xvfb_.readAllStandardError()));
            return;
        }
        raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        carregarTeclado();
    }

    ~ServidorXDeTeste() {
        if (c_) xcb_disconnect(c_);
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            if (!xvfb_.waitForFinished(5000)) {
                xvfb_.kill();
                xvfb_.waitForFinished(5000);
            }
        }
    }

    ServidorXDeTeste(const ServidorXDeTeste&) = delete;
    ServidorXDeTeste& operator=(const ServidorXDeTeste&) = delete;

    // Why the test cannot run here (then it is skipped); empty otherwise.
    const QString& indisponivel() const { return indisponivel_; }
    // A failure starting the server (then the test fails).
    const QString& erro() const { return erro_; }
    const QString& tela() const { return tela_; }

    // The viewable top-level window whose title is `titulo` (or begins with
    // it, when `prefixo`).
    std::optional<xcb_window_t> janela(const QString& titulo, bool prefixo = false) {
        for (xcb_window_t w : filhasDaRaiz()) {
            if (!visivel(w)) continue;
            // Qt adds " — " and the application's name to the titles.
            QString t = titulo_(w);
            const qsizetype traco = t.lastIndexOf(QStringLiteral(" \u2014 "));
            if (traco >= 0) t.truncate(traco);
            if (prefixo ? t.startsWith(titulo) : t == titulo) return w;
        }
        return std::nullopt;
    }
    // Waits (bounded) for that window.
    std::optional<xcb_window_t> esperarJanela(const QString& titulo, int ms = 20000, bool prefixo = false) {
        QDeadlineTimer prazo(ms);
        do {
            if (auto w = janela(titulo, prefixo)) return w;
            QThread::msleep(30);
        } while (!prazo.hasExpired());
        return std::nullopt;
    }
    bool esperarSumir(const QString& titulo, int ms = 20000) {
        QDeadlineTimer prazo(ms);
        do {
            if (!janela(titulo)) return true;
            QThread::msleep(30);
        } while (!prazo.hasExpired());
        return false;
    }
    // Titles of the viewable top-level windows (for failure messages).
    QStringList titulos() {
        QStringList r;
        for (xcb_window_t w : filhasDaRaiz())
            if (visivel(w)) r << titulo_(w);
        return r;
    }

    // The window that holds the keyboard (the X input focus), or the
    // top-level window that contains it.
    xcb_window_t foco() {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        xcb_window_t f = r ? r->focus : XCB_NONE;
        std::free(r);
        return f;
    }
    bool esperarFoco(xcb_window_t w, int ms = 30000) {
        QDeadlineTimer prazo(ms);
        do {
            if (foco() == w) return true;
            QThread::msleep(20);
        } while (!prazo.hasExpired());
        return false;
    }

    // Counts the top-level windows put on the screen from the first call on,
    // however briefly each one stays there.
    int mapeadas() {
        if (!vigiando_) {
            const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(c_, raiz_, XCB_CW_EVENT_MASK, &mascara);
            xcb_flush(c_);
            vigiando_ = true;
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) ++mapeadas_;
            std::free(e);
        }
        return mapeadas_;
    }

    // Waits (bounded) until one of the program's windows on the screen holds
    // the keyboard again (after a window closed, the focus passes through
    // the screen's root for a moment).
    bool esperarFocoNumaJanela(int ms = 30000) {
        QDeadlineTimer prazo(ms);
        do {
            const xcb_window_t f = foco();
            for (xcb_window_t w : filhasDaRaiz())
                if (w == f && visivel(w)) return true;
            QThread::msleep(20);
        } while (!prazo.hasExpired());
        return false;
    }

    QRect geometria(xcb_window_t w) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        QRect r;
        if (g) r = QRect(g->x, g->y, g->width, g->height);
        std::free(g);
        return r;
    }

    // One key press and release, delivered as the keyboard delivers it: to
    // the focus window.
    bool tecla(quint32 keysym, uint16_t modificadores = 0) {
        bool maiuscula = false;
        const xcb_keycode_t codigo = codigoDe(keysym, maiuscula);
        if (!codigo) return false;
        for (const uint8_t tipo : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t e;
            std::memset(&e, 0, sizeof e);
            e.response_type = tipo;
            e.detail = codigo;
            e.time = XCB_CURRENT_TIME;
            e.root = raiz_;
            e.event = foco();
            e.child = XCB_NONE;
            e.same_screen = 1;
            e.state = uint16_t((maiuscula ? XCB_MOD_MASK_SHIFT : 0) | modificadores);
            xcb_send_event(c_, 0, XCB_SEND_EVENT_DEST_ITEM_FOCUS,
                           tipo == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&e));
        }
        xcb_flush(c_);
        QThread::msleep(15);
        return true;
    }
    // Letters, digits and punctuation of the US keyboard (Latin-1 keysyms).
    bool digitar(const QString& texto) {
        for (QChar ch : texto)
            if (!tecla(ch.unicode())) return false;
        return true;
    }

private:
    std::vector<xcb_window_t> filhasDaRaiz() {
        std::vector<xcb_window_t> r;
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, raiz_), nullptr);
        if (!t) return r;
        const xcb_window_t* filhas = xcb_query_tree_children(t);
        r.assign(filhas, filhas + xcb_query_tree_children_length(t));
        std::free(t);
        return r;
    }
    bool visivel(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return v;
    }
    xcb_atom_t atomo(const char* nome) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(nome)), nome), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    QString titulo_(xcb_window_t w) {
        for (xcb_atom_t nome : {atomo("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            xcb_get_property_reply_t* p =
                xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, nome, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
            QString t;
            if (p && xcb_get_property_value_length(p) > 0)
                t = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(p)),
                                      xcb_get_property_value_length(p));
            std::free(p);
            if (!t.isEmpty()) return t;
        }
        return {};
    }
    void carregarTeclado() {
        const xcb_setup_t* s = xcb_get_setup(c_);
        minimo_ = s->min_keycode;
        const int n = s->max_keycode - s->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* m =
            xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, minimo_, uint8_t(n)), nullptr);
        if (!m) return;
        porCodigo_ = m->keysyms_per_keycode;
        const xcb_keysym_t* k = xcb_get_keyboard_mapping_keysyms(m);
        mapa_.assign(k, k + xcb_get_keyboard_mapping_keysyms_length(m));
        std::free(m);
    }
    xcb_keycode_t codigoDe(quint32 keysym, bool& maiuscula) {
        for (int coluna = 0; coluna < std::min(2, porCodigo_); ++coluna)
            for (size_t i = 0; i * porCodigo_ + coluna < mapa_.size(); ++i)
                if (mapa_[i * porCodigo_ + coluna] == keysym) {
                    maiuscula = coluna == 1;
                    return xcb_keycode_t(minimo_ + i);
                }
        return 0;
    }

    QString indisponivel_;
    QString erro_;
    QString tela_;
    QProcess xvfb_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t raiz_ = XCB_NONE;
    int minimo_ = 8;
    bool vigiando_ = false;
    int mapeadas_ = 0;
    int porCodigo_ = 0;
    std::vector<xcb_keysym_t> mapa_;
};
