#pragma once

namespace ui {

// Keys typed ahead of the program on an X display: a fast operator or a
// bar-code reader types on while the key before is still being handled (F9
// opening "Outras opções", Enter opening the identification, F4 the
// supervisor's release ...). The X server sends each key to the window that
// holds the keyboard when it is typed, and Qt drops every key that reaches a
// window a modal dialog blocks: the keys typed between the key that opens a
// dialog and the moment the dialog holds the keyboard were lost, or typed
// into the field behind it.
//
// Once switched on, the program takes the keys from the X connection itself,
// before Qt reads them:
// - after a key press is passed on, the keys behind it wait until Qt has
//   handled it (the event loop has run once since, the handler's own dialog
//   loop included);
// - from the moment a dialog or window of the program shows until it holds
//   the keyboard (Qt made it the active window), the keys wait;
// - then the waiting keys are handed back, one at a time and in the order
//   typed, to the window that holds the keyboard, through the X server (as
//   the keyboard would send them; Qt reads them as any other key), each one
//   handled before the next is sent;
// - a window that holds the keyboard and closes gives the keyboard to the
//   window it returns to before it leaves the screen: the X focus is never
//   on the screen's root (or a window manager's own window) in between,
//   where the keys typed would reach no window of the program. Until it has
//   left and the X focus is on a window of the program's again, the
//   program holds the keyboard (a window manager may move the X focus
//   meanwhile: a key the server would give to another client's window comes
//   to the program), and the keys wait;
// - while Qt still counts a window that is no longer shown as holding the
//   keyboard (a dialog just closed, until Qt has seen the keyboard go to the
//   next window), the keys wait: Qt would hand them to the hidden window.
// Nothing waits longer than `ESPERA_MAXIMA_MS`: a window that never takes the
// keyboard gets the keys then, wherever they go. Under a window manager the
// same holds (the manager gives the keyboard; the keys wait for it). Nothing
// happens on other platforms (offscreen, where tests send keys to widgets).
// Called once, after the QApplication exists.
void ligarTeclasAdiantadas();

// The longest a key waits for a window to take the keyboard, in ms.
inline constexpr int ESPERA_MAXIMA_MS = 15000;

} // namespace ui
