#pragma once

class QWidget;
// Enter as Tab for the whole application. While it is on, every Enter key
// (main keyboard or keypad) pressed in any window first reaches the focused
// control as usual (an edit still acts on it, a dialog still presses its
// default button) and is then followed by a Tab sent to whichever control has
// the focus once the Enter has been handled, so the focus moves on. The Enter
// itself is never consumed.
//
// Screens turn it off (`NaoProcessaMsg`) while a dialog or a check of their
// own must see Enter as Enter, and back on (`ProcessaMsg`) afterwards. The Tab
// of an Enter is sent only if the switch is still on when its turn comes: a
// handler that turns it off before opening a message box keeps that box from
// receiving it.
//
// The switch is an event filter on the application object, installed by
// ProcessaMsg and removed by NaoProcessaMsg. Calling either routine any number
// of times is harmless; without a QApplication they only record the state.

// Enter is handled as Tab from here on.
void ProcessaMsg();
// Enter reaches the widgets unchanged from here on.
void NaoProcessaMsg();
// Whether Enter is currently handled as Tab (false until ProcessaMsg is called).
bool processaMsgAtivo();
// An Enter in this control is the control's own: no Tab follows it, the
// focus stays (the sale's code field takes a code and waits for the next).
void enterSemTab(QWidget* controle);

// Enter reaches the widgets unchanged while this lives (a message box, or a
// check that must see Enter as Enter); the switch then goes back as it was.
class SemEnterComoTab {
public:
    SemEnterComoTab() : ligado_(processaMsgAtivo()) { NaoProcessaMsg(); }
    ~SemEnterComoTab() {
        if (ligado_) ProcessaMsg();
    }
    SemEnterComoTab(const SemEnterComoTab&) = delete;
    SemEnterComoTab& operator=(const SemEnterComoTab&) = delete;

private:
    bool ligado_;
};
