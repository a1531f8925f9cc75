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

} // namespace ui
