#pragma once
#include <QObject>
#include <functional>

class QWidget;

namespace ui {

// Gives the keyboard back to a main window when a dialog or message box
// over it closes. A window manager does this by itself; on a bare X server
// (a till without one) the input focus falls to the screen's root and no
// key reaches the program until someone clicks. After any dialog window
// hides: the modal dialog still open, if any, is activated; otherwise, unless
// another window of the program is active, the main window is activated and
// `campo` (the field that should take the keys) gets the focus.
class RetomadaDeFoco : public QObject {
public:
    using Campo = std::function<QWidget*()>;
    // Lives as long as `janela` (its child); watches every window of the
    // program.
    RetomadaDeFoco(QWidget* janela, Campo campo);
    ~RetomadaDeFoco() override;

    // What happens after a dialog closes; public for the tests.
    void retomar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* janela_;
    Campo campo_;
    bool agendado_ = false;
};

// On an X server without a window manager: every dialog window that shows
// is given the keyboard. Qt asks the server for it with the last server time
// Qt has seen; when that is older than the last change of the focus (the
// focus falling back to the screen's root as a message box closed, keys
// that carry no time), the server drops the request and the new dialog
// shows without the keyboard. The program asks again with the server's
// current time; and when any window hides while a modal dialog stays open
// (a message box over it), that dialog gets the keyboard back the same way.
// Nothing changes under a window manager. Called once, after the
// QApplication exists.
void ligarFocoSemGerenciador();

// The keyboard to `janela` on a bare X server (see above); nothing elsewhere.
void focoNoServidorX(QWidget* janela);

} // namespace ui
