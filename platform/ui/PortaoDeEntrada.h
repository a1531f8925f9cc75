#pragma once
// One gate for every input of a form while one of its writes is in doubt
// (its COMMIT went out and the answer was lost, and the look-up has not
// settled it yet): nothing the operator does may change what that write
// would store, so no input reaches the form or any window it opens until
// the write is settled. One filter on the application sees every input event
// before any widget, shortcut or handler does, so no handler has to remember
// to refuse: keys, shortcuts, clicks, double-clicks, the wheel, drags and
// drops, context menus, touch and tablet input, input-method text.
//
// What passes while it is shut:
//  - the look-up's key (F2 without modifiers: its shortcut and the key
//    itself) and the doors the form names: its confirm (the look-up) and
//    the ways out of it, which change nothing of the write (the write stays
//    in its file and the next start settles it): their input, and the keys
//    of the doors' shortcuts;
//  - message boxes, wherever they sit (the look-up's answers, the gate's own
//    refusal): a message changes nothing by itself;
//  - everything of windows outside the form's tree (another form's, a dialog
//    the form did not open).
// What is refused: a key press, a shortcut, a click, a double-click, a wheel
// turn, a drop, a context menu, input-method text, a touch or a tablet press
// is refused and told (`recusar`, the form's own message); their releases,
// moves and the shortcut's override are refused silently (the action they
// belong to was told once), and so is a drag as it enters or moves: not
// taken, nothing can be dropped (no box in the middle of a drag).
// The window manager's close and the program's own calls are no input: the
// form's handlers keep their own checks for what code calls directly.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QEvent;
class QWidget;

namespace ui {

class TPortaoDeEntrada : public QObject {
public:
    // Guards `raiz` (the form) and the windows whose parent chain reaches
    // it; lives as its child, installed on the application (ahead of the
    // filters installed before it) while it lives.
    // `fechado`: whether a write is in doubt now (asked for each input
    // event); `recusar`: tells the operator why (a failure in it is kept
    // off the event loop).
    TPortaoDeEntrada(QWidget* raiz, std::function<bool()> fechado, std::function<void()> recusar);
    ~TPortaoDeEntrada() override;

    // A widget (and its children) or an action that runs the look-up or
    // leaves the form: its input (an action's shortcut) passes while the
    // gate is shut.
    void liberar(QObject* porta);

    // Whether `evento` to `alvo` would be refused now (for tests and the
    // form's own checks).
    bool recusaria(QObject* alvo, QEvent* evento) const;

    // How each input event is treated while shut (public for the tests).
    enum class Tratamento { Livre, Recusado, RecusadoEmSilencio };
    static Tratamento tratamento(const QEvent* evento);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    static QObject* widgetDaJanela(QObject* alvo, QEvent* evento);
    bool naArvore(const QObject* alvo) const;
    bool ehPorta(const QObject* alvo) const;
    bool teclaLiberada(const QEvent* evento) const;

    QPointer<QWidget> raiz_;
    std::function<bool()> fechado_;
    std::function<void()> recusar_;
    std::vector<QPointer<QObject>> portas_;
    int recusando_ = 0;
};

// Every gate alive moved ahead of the application's other event filters
// (whatever installs an application filter that acts on keys calls it after,
// so that no input a gate refuses reaches that filter first).
void trazerPortoesParaAFrente();

} // namespace ui
