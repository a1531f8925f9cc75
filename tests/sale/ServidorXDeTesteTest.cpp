// The keyboard of the tests that drive the program on an X server: a key it
// types reaches the window that holds the keyboard and names that window, as
// a key from a keyboard does, even when the program moves the keyboard while
// the key is being typed (a dialog closing hands it back to the window
// behind it and is destroyed). A key naming the dialog that has gone, sent to
// the window behind it, is a key no keyboard types: Qt drops it, and the
// test would blame the program for a key its own keyboard lost.

#include <gtest/gtest.h>

#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/sale/ServidorXDeTeste.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ServidorXDeTesteTest {

namespace {

// A client standing for the program: top-level windows of its own, and the
// key and focus events they receive, in order.
class Cliente {
public:
    explicit Cliente(const QString& tela) {
        c_ = xcb_connect(tela.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        raiz_ = s->root;
        visual_ = s->root_visual;
    }
    ~Cliente() { xcb_disconnect(c_); }
    Cliente(const Cliente&) = delete;
    Cliente& operator=(const Cliente&) = delete;

    bool conectado() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* conexao() const { return c_; }

    // A window shown on the screen, taking keys and focus changes.
    xcb_window_t janela() {
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t mascara = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, raiz_, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          visual_, XCB_CW_EVENT_MASK, &mascara);
        xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }
    void focar(xcb_window_t w) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    // The first key press received (bounded), and the window that held the
    // keyboard, by the focus events received before it, when it came.
    struct Chegada {
        xcb_window_t nomeada = XCB_NONE;
        xcb_window_t comOTeclado = XCB_NONE;
    };
    std::optional<Chegada> primeiraTecla(xcb_window_t focoInicial, int ms) {
        xcb_window_t foco = focoInicial;
        QDeadlineTimer prazo(ms);
        while (!prazo.hasExpired()) {
            xcb_generic_event_t* e = xcb_poll_for_event(c_);
            if (!e) {
                QThread::msleep(5);
                continue;
            }
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> guarda(e, &std::free);
            switch (e->response_type & 0x7f) {
            case XCB_FOCUS_IN:
                foco = reinterpret_cast<xcb_focus_in_event_t*>(e)->event;
                break;
            case XCB_FOCUS_OUT:
                if (reinterpret_cast<xcb_focus_out_event_t*>(e)->event == foco) foco = XCB_NONE;
                break;
            case XCB_KEY_PRESS:
                return Chegada{reinterpret_cast<xcb_key_press_event_t*>(e)->event, foco};
            default:
                break;
            }
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t raiz_ = XCB_NONE;
    xcb_visualid_t visual_ = 0;
};

TEST(ServidorXDeTeste, TeclaDigitadaEnquantoOTecladoMudaDeJanelaNomeiaAJanelaQueARecebe) {
    struct Caso {
        const char* nome;
        bool passa;     // the keyboard goes to the second window as the key is typed
        bool destroi;   // and the first one is destroyed (a dialog closing)
    };
    const Caso casos[] = {
        {"o teclado fica na janela", false, false},
        {"o teclado passa à outra janela", true, false},
        {"a janela com o teclado fecha e o passa à de trás", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ServidorXDeTeste x;
        if (!x.indisponivel().isEmpty()) GTEST_SKIP() << x.indisponivel().toStdString();
        ASSERT_TRUE(x.erro().isEmpty()) << x.erro().toStdString();
        Cliente programa(x.tela());
        ASSERT_TRUE(programa.conectado());
        const xcb_window_t atras = programa.janela();
        const xcb_window_t dialogo = programa.janela();
        programa.focar(dialogo);
        ASSERT_TRUE(x.esperarFoco(dialogo));

        x.antesDeEnviar = [&] {
            if (!c.passa) return;
            programa.focar(atras);
            if (c.destroi) xcb_destroy_window(programa.conexao(), dialogo);
            xcb_flush(programa.conexao());
            // Until the server has done it.
            QDeadlineTimer prazo(1000);
            while (!prazo.hasExpired() && x.foco() != atras) QThread::msleep(5);
        };
        ASSERT_TRUE(x.tecla(ServidorXDeTeste::F6));
        x.antesDeEnviar = nullptr;

        const auto chegada = programa.primeiraTecla(dialogo, ESPERA_DO_PROGRAMA_MS);
        ASSERT_TRUE(chegada.has_value()) << "a tecla não chegou a nenhuma janela do cliente";
        EXPECT_NE(chegada->comOTeclado, XCB_NONE) << "a tecla chegou sem janela com o teclado";
        EXPECT_EQ(chegada->nomeada, chegada->comOTeclado)
            << "a tecla nomeia a janela " << chegada->nomeada << ", mas chegou com o teclado na janela "
            << chegada->comOTeclado << " (diálogo " << dialogo << ", de trás " << atras << ")";
    }
}

} // namespace

} // namespace arquivo_ServidorXDeTesteTest
