#pragma once
// An X server for one test (Xvfb, bare or with a window manager started on
// it) and a client that looks at its windows and types on it as a keyboard
// does, through the server's test extension: each key goes through the
// server's keyboard grabs and its input focus, and is lost when none of the
// program's windows gets it. Used with the program itself started on it.

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class ServidorXDeTeste {
public:
    // Keysyms used by the tests.
    static constexpr quint32 RETURN = 0xff0d, TAB = 0xff09, ESCAPE = 0xff1b, DOWN = 0xff54, F2 = 0xffbf, F3 = 0xffc0,
                             F4 = 0xffc1, F5 = 0xffc2, F6 = 0xffc3, F7 = 0xffc4, F9 = 0xffc6, F10 = 0xffc7,
                             SPACE = 0x20;
    // Modifiers held with a key.
    static constexpr uint16_t CTRL = XCB_MOD_MASK_CONTROL, ALT = XCB_MOD_MASK_1;
    // The keys that hold them.
    static constexpr quint32 SHIFT_L = 0xffe1, CONTROL_L = 0xffe3, ALT_L = 0xffe9;

    // The bound of each step of starting the server (and the window
    // manager): on a loaded machine they take seconds; only a server that
    // does not start waits this long.
    static constexpr int LIMITE_MS = 60000;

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
        if (!xvfb_.waitForStarted(LIMITE_MS)) {
            erro_ = QStringLiteral("o Xvfb não iniciou");
            return;
        }
        QByteArray numero;
        QDeadlineTimer prazoTela(LIMITE_MS);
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
        QDeadlineTimer prazo(LIMITE_MS);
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
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
        if (!xtest || !xtest->present) {
            erro_ = QStringLiteral("o Xvfb em %1 não tem a extensão XTEST, por onde os testes digitam").arg(tela_);
            return;
        }
        // A key is pressed and released in one go; a server that falls
        // behind on a loaded machine never repeats it.
        const uint32_t semRepeticao = XCB_AUTO_REPEAT_MODE_OFF;
        xcb_change_keyboard_control(c_, XCB_KB_AUTO_REPEAT_MODE, &semRepeticao);
        carregarTeclado();
    }

    ~ServidorXDeTeste() {
        if (gerenciador_.state() != QProcess::NotRunning) {
            gerenciador_.terminate();
            if (!gerenciador_.waitForFinished(5000)) {
                gerenciador_.kill();
                gerenciador_.waitForFinished(5000);
            }
        }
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

    // A window manager (openbox) started on this display, waited for until
    // it has announced itself on the root window (bounded). Empty when it
    // runs; else why not, and `gerenciadorIndisponivel()` tells whether it is
    // only missing here.
    QString iniciarGerenciador() {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            gerenciadorAusente_ = true;
            return QStringLiteral("openbox não instalado (scripts/dependencias.sh instala o pacote openbox)");
        }
        if (!configuracao_.isValid()) return QStringLiteral("sem pasta temporária para o openbox");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), tela_);
        // Its own settings only (none of the user's).
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), configuracao_.path());
        e.insert(QStringLiteral("XDG_CACHE_HOME"), configuracao_.path());
        gerenciador_.setProcessEnvironment(e);
        gerenciador_.setProcessChannelMode(QProcess::MergedChannels);
        gerenciador_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!gerenciador_.waitForStarted(LIMITE_MS)) return QStringLiteral("o openbox não iniciou");
        QDeadlineTimer prazo(LIMITE_MS);
        do {
            if (gerenciadorPresente()) return {};
            if (gerenciador_.state() != QProcess::Running) break;
            QThread::msleep(20);
        } while (!prazo.hasExpired());
        return QStringLiteral("o openbox não se anunciou na tela: %1")
            .arg(QString::fromLocal8Bit(gerenciador_.readAll()));
    }
    bool gerenciadorIndisponivel() const { return gerenciadorAusente_; }
    // A window manager announces itself: the root window names a window of
    // its own that names itself back.
    bool gerenciadorPresente() {
        const xcb_atom_t a = atomo("_NET_SUPPORTING_WM_CHECK");
        const auto janelaEm = [&](xcb_window_t w) {
            xcb_get_property_reply_t* p =
                xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, a, XCB_ATOM_WINDOW, 0, 1), nullptr);
            xcb_window_t r = XCB_NONE;
            if (p && xcb_get_property_value_length(p) == 4)
                r = *static_cast<const xcb_window_t*>(xcb_get_property_value(p));
            std::free(p);
            return r;
        };
        const xcb_window_t w = janelaEm(raiz_);
        return w != XCB_NONE && janelaEm(w) == w;
    }

    // The viewable top-level window whose title is `titulo` (or begins with
    // it, when `prefixo`).
    std::optional<xcb_window_t> janela(const QString& titulo, bool prefixo = false) {
        for (xcb_window_t w : janelasNaTela()) {
            const QString t = semNomeDoPrograma(titulo_(w));
            if (prefixo ? t.startsWith(titulo) : t == titulo) return w;
        }
        return std::nullopt;
    }
    // Waits (bounded) for that window.
    std::optional<xcb_window_t> esperarJanela(const QString& titulo, int ms = LIMITE_MS, bool prefixo = false) {
        QDeadlineTimer prazo(ms);
        do {
            if (auto w = janela(titulo, prefixo)) return w;
            QThread::msleep(30);
        } while (!prazo.hasExpired());
        return std::nullopt;
    }
    bool esperarSumir(const QString& titulo, int ms = LIMITE_MS, bool prefixo = false) {
        QDeadlineTimer prazo(ms);
        do {
            if (!janela(titulo, prefixo)) return true;
            QThread::msleep(30);
        } while (!prazo.hasExpired());
        return false;
    }
    // Titles of the viewable top-level windows (for failure messages).
    QStringList titulos() {
        QStringList r;
        for (xcb_window_t w : janelasNaTela()) r << titulo_(w);
        return r;
    }

    // The window that holds the keyboard (the X input focus), or the
    // top-level window that contains it.
    xcb_window_t foco() {
        if (vigiando_) aparecidas();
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

    // The titles (without the program's name) of the program's windows put
    // on the screen from the first call on, in order, however briefly each
    // one stayed there; `ILEGIVEL` for one gone before its title could be
    // read (the keys are typed while this looks, so rarely).
    static constexpr const char* ILEGIVEL = "(fechou antes de ser lida)";
    QStringList aparecidas() {
        if (!vigiando_) {
            const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(c_, raiz_, XCB_CW_EVENT_MASK, &mascara);
            // The windows made before (shown again later, or on the screen
            // now: those in a window manager's frames).
            for (xcb_window_t w : filhasDaRaiz()) seguir(w);
            for (xcb_window_t w : janelasNaTela()) {
                seguir(w);
                naTela_[w] = true;
            }
            xcb_flush(c_);
            vigiando_ = true;
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            switch (e->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                // Every window a program makes on the root (under a window
                // manager, before it moves it into its frame): its title and
                // its showing followed from now on. A window no manager
                // frames (the manager's own frames among them) is no window
                // of the program's.
                auto* criada = reinterpret_cast<xcb_create_notify_event_t*>(e);
                if (criada->override_redirect) break;
                const xcb_window_t w = criada->window;
                seguir(w);
                // Shown before it was followed.
                if (visivel(w)) apareceu(w);
                // Gone before it could be read: its map is still counted.
                if (!tituloDe_.count(w) && !existe(w)) semTitulo_[w] = true;
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(e);
                if (r->parent == raiz_) {
                    // Back on the root: the manager let it go, off the screen.
                    naTela_[r->window] = false;
                    break;
                }
                // A window manager's frame: shown around a window of the
                // program, never one itself.
                quadros_.insert(r->parent);
                semTitulo_.erase(r->parent);
                if (!r->override_redirect) janelaDoQuadro_[r->parent] = r->window;
                break;
            }
            case XCB_PROPERTY_NOTIFY:
                lerTitulo(reinterpret_cast<xcb_property_notify_event_t*>(e)->window);
                break;
            case XCB_MAP_NOTIFY: {
                const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                const auto quadro = janelaDoQuadro_.find(w);
                if (quadro == janelaDoQuadro_.end()) {
                    apareceu(w);
                    break;
                }
                // A frame shows its window. The window's own map is seen
                // only once it is followed, and on a loaded machine this
                // client may not run between the window's making and its
                // closing (a dialog a key opens and the next key closes):
                // the frame, a window of the root's, is always seen.
                const xcb_window_t janela = quadro->second;
                if (!tituloDe_.count(janela)) lerTitulo(janela);
                if (!tituloDe_.count(janela) && !existe(janela)) semTitulo_[janela] = true;
                apareceu(janela);
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window;
                naTela_[w] = false;
                if (const auto quadro = janelaDoQuadro_.find(w); quadro != janelaDoQuadro_.end())
                    naTela_[quadro->second] = false;
                break;
            }
            default:
                break;
            }
            std::free(e);
        }
        return aparecidas_;
    }

    // Waits (bounded) until one of the program's windows on the screen holds
    // the keyboard again (after a window closed, the focus passes through
    // the screen's root for a moment).
    bool esperarFocoNumaJanela(int ms = 30000) {
        QDeadlineTimer prazo(ms);
        do {
            const xcb_window_t f = foco();
            for (xcb_window_t w : janelasNaTela())
                if (w == f) return true;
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

    // One key press and release, typed as the keyboard types it: the
    // modifiers (Shift for a capital, Ctrl, Alt) pressed before it and
    // released after it, as keys of their own. The server gives it to the
    // window that holds the keyboard when it arrives, naming that window, and
    // a grab the program holds applies to it as to any key.
    bool tecla(quint32 keysym, uint16_t modificadores = 0) {
        bool maiuscula = false;
        const xcb_keycode_t codigo = codigoDe(keysym, maiuscula);
        if (!codigo) return false;
        if (maiuscula) modificadores |= XCB_MOD_MASK_SHIFT;
        std::vector<xcb_keycode_t> seguradas;
        for (const auto& [mascara, simbolo] : {std::pair{uint16_t(XCB_MOD_MASK_SHIFT), SHIFT_L},
                                              std::pair{uint16_t(XCB_MOD_MASK_CONTROL), CONTROL_L},
                                              std::pair{uint16_t(XCB_MOD_MASK_1), ALT_L}})
            if (modificadores & mascara) {
                bool ignorada = false;
                const xcb_keycode_t m = codigoDe(simbolo, ignorada);
                if (!m) return false;
                seguradas.push_back(m);
            }
        const auto fingir = [&](uint8_t tipo, xcb_keycode_t k) {
            xcb_test_fake_input(c_, tipo, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        };
        if (antesDeEnviar) antesDeEnviar();
        for (xcb_keycode_t m : seguradas) fingir(XCB_KEY_PRESS, m);
        fingir(XCB_KEY_PRESS, codigo);
        fingir(XCB_KEY_RELEASE, codigo);
        for (auto m = seguradas.rbegin(); m != seguradas.rend(); ++m) fingir(XCB_KEY_RELEASE, *m);
        xcb_flush(c_);
        // A fast typist's pace; meanwhile the windows shown are looked at
        // (one may come and go before the next key).
        QDeadlineTimer pausa(15);
        do {
            if (vigiando_) aparecidas();
            QThread::msleep(1);
        } while (!pausa.hasExpired());
        return true;
    }
    // Called by `tecla` just before the key goes out: where the test of this
    // class has another client move the keyboard.
    std::function<void()> antesDeEnviar;

    // Letters, digits and punctuation of the US keyboard (Latin-1 keysyms).
    bool digitar(const QString& texto) {
        for (QChar ch : texto)
            if (!tecla(ch.unicode())) return false;
        return true;
    }

private:
    static QString semNomeDoPrograma(QString t) {
        // Qt adds " — " and the application's name to the titles.
        const qsizetype traco = t.lastIndexOf(QStringLiteral(" \u2014 "));
        if (traco >= 0) t.truncate(traco);
        return t;
    }
    void seguir(xcb_window_t w) {
        const uint32_t mascara = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mascara);
        lerTitulo(w);
    }
    void lerTitulo(xcb_window_t w) {
        const QString t = semNomeDoPrograma(titulo_(w));
        if (t.isEmpty() || sobreposta(w)) return;
        tituloDe_[w] = t;
        // Titled after it was shown: it is seen under its title.
        if (naTela_[w] && entradaDe_.count(w)) aparecidas_[entradaDe_[w]] = t;
    }
    // Counted once for each time it is put on the screen.
    void apareceu(xcb_window_t w) {
        const auto t = tituloDe_.find(w);
        if (naTela_[w] || quadros_.count(w)) return;
        entradaDe_[w] = aparecidas_.size();
        if (t != tituloDe_.end())
            aparecidas_ << t->second;
        else if (semTitulo_.count(w))
            aparecidas_ << QString(ILEGIVEL);
        else {
            entradaDe_.erase(w);
            return;
        }
        naTela_[w] = true;
    }
    // The viewable windows with a title: on a bare server the program's
    // top-level windows; under a window manager, those inside its frames.
    std::vector<xcb_window_t> janelasNaTela() {
        // The windows shown since the last look are taken first (the test
        // may look at the screen for a while, typing nothing).
        if (vigiando_) aparecidas();
        std::vector<xcb_window_t> r;
        for (xcb_window_t w : filhasDaRaiz()) {
            if (!visivel(w) || sobreposta(w)) continue;
            if (!titulo_(w).isEmpty()) {
                r.push_back(w);
                continue;
            }
            // A frame: the client windows within it (a level or two down).
            std::vector<xcb_window_t> dentro = filhasDe(w);
            for (size_t i = 0; i < dentro.size(); ++i) {
                const xcb_window_t d = dentro[i];
                if (!visivel(d)) continue;
                if (!titulo_(d).isEmpty())
                    r.push_back(d);
                else if (i < 64)
                    for (xcb_window_t n : filhasDe(d)) dentro.push_back(n);
            }
        }
        return r;
    }
    std::vector<xcb_window_t> filhasDaRaiz() { return filhasDe(raiz_); }
    std::vector<xcb_window_t> filhasDe(xcb_window_t pai) {
        std::vector<xcb_window_t> r;
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, pai), nullptr);
        if (!t) return r;
        const xcb_window_t* filhas = xcb_query_tree_children(t);
        r.assign(filhas, filhas + xcb_query_tree_children_length(t));
        std::free(t);
        return r;
    }
    // A window no manager frames (the manager's own, menus, tips): never one
    // of the program's windows a test looks for.
    bool sobreposta(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool s = a && a->override_redirect;
        std::free(a);
        return s;
    }
    bool existe(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        std::free(a);
        return a != nullptr;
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
            // WM_NAME may be Latin-1 (STRING), the rest is UTF-8.
            if (p && xcb_get_property_value_length(p) > 0) {
                const auto* bytes = static_cast<const char*>(xcb_get_property_value(p));
                t = p->type == XCB_ATOM_STRING ? QString::fromLatin1(bytes, xcb_get_property_value_length(p))
                                               : QString::fromUtf8(bytes, xcb_get_property_value_length(p));
            }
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
    QProcess gerenciador_;
    QTemporaryDir configuracao_;
    bool gerenciadorAusente_ = false;
    bool vigiando_ = false;
    std::map<xcb_window_t, QString> tituloDe_;
    std::map<xcb_window_t, bool> naTela_;
    std::map<xcb_window_t, bool> semTitulo_;
    std::set<xcb_window_t> quadros_;
    // Each frame and the program's window in it.
    std::map<xcb_window_t, xcb_window_t> janelaDoQuadro_;
    std::map<xcb_window_t, qsizetype> entradaDe_;
    QStringList aparecidas_;
    int porCodigo_ = 0;
    std::vector<xcb_keysym_t> mapa_;
};
