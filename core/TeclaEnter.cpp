#include "core/TeclaEnter.h"

#include "platform/ui/PortaoDeEntrada.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

bool ativo = false;
constexpr const char* SEM_TAB = "kelvEnterSemTab";

// Sends a Tab to the control that has the focus now.
void tabular() {
    if (!ativo) return;
    QWidget* foco = QApplication::focusWidget();
    if (!foco) return;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(foco, &tab);
}

class FiltroEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress || !alvo->isWidgetType()) return false;
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
        auto* widget = static_cast<QWidget*>(alvo);
        // A key the focused control ignores travels up to its parents as the
        // same event: one Enter gives one Tab.
        if (evento == ultimoEvento_ && ultimoAlvo_ && widget != ultimoAlvo_ && widget->isAncestorOf(ultimoAlvo_))
            return false;
        ultimoEvento_ = evento;
        ultimoAlvo_ = widget;
        // Nothing to queue for a control that keeps its Enter (nor for its
        // parents, the same event passing up): the walk of the window's
        // focus chain a Tab costs is not made either.
        if (widget->property(SEM_TAB).toBool()) return false;
        // The Tab waits in the queue until the Enter has been handled.
        QMetaObject::invokeMethod(this, [] { tabular(); }, Qt::QueuedConnection);
        return false;
    }

private:
    const QEvent* ultimoEvento_ = nullptr;
    QPointer<QWidget> ultimoAlvo_;
};

QPointer<FiltroEnter> filtro;

} // namespace

void ProcessaMsg() {
    ativo = true;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    if (!filtro) filtro = new FiltroEnter(app);
    // Installing again only moves it to the front of the filters, behind
    // the gates of forms in doubt (a refused Enter gives no Tab).
    app->installEventFilter(filtro);
    ui::trazerPortoesParaAFrente();
}

void NaoProcessaMsg() {
    ativo = false;
    if (filtro && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filtro);
}

bool processaMsgAtivo() { return ativo; }

void enterSemTab(QWidget* controle) {
    if (controle) controle->setProperty(SEM_TAB, true);
}
