#include "platform/ui/PortaoDeEntrada.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QWindow>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QShortcutEvent>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace ui {

namespace {

Q_LOGGING_CATEGORY(logPortao, "kelv.portao")

// The look-up's key: F2 alone (the keypad's flag aside).
constexpr Qt::KeyboardModifiers MODIFICADORES_QUE_MUDAM =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The gates alive, to be kept ahead of the application's other filters.
std::vector<QPointer<TPortaoDeEntrada>>& portoes() {
    static std::vector<QPointer<TPortaoDeEntrada>> lista;
    return lista;
}

// A key that only changes the next one (Ctrl, Shift...): refused without a
// word, the key that comes with it is told.
bool soModificador(const QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) return false;
    switch (static_cast<const QKeyEvent*>(evento)->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

void trazerPortoesParaAFrente() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    auto& lista = portoes();
    lista.erase(std::remove_if(lista.begin(), lista.end(), [](const auto& p) { return p.isNull(); }), lista.end());
    // Installing again only moves a filter to the front.
    for (const QPointer<TPortaoDeEntrada>& p : lista) app->installEventFilter(p);
}

TPortaoDeEntrada::TPortaoDeEntrada(QWidget* raiz, std::function<bool()> fechado, std::function<void()> recusar)
    : QObject(raiz), raiz_(raiz), fechado_(std::move(fechado)), recusar_(std::move(recusar)) {
    setObjectName(QStringLiteral("PortaoDeEntrada"));
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    portoes().emplace_back(this);
}

TPortaoDeEntrada::~TPortaoDeEntrada() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TPortaoDeEntrada::liberar(QObject* porta) {
    if (porta) portas_.emplace_back(porta);
}

TPortaoDeEntrada::Tratamento TPortaoDeEntrada::tratamento(const QEvent* evento) {
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return Tratamento::Recusado;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return Tratamento::RecusadoEmSilencio;
    default:
        return Tratamento::Livre;
    }
}

bool TPortaoDeEntrada::teclaLiberada(const QEvent* evento) const {
    QKeySequence tecla;
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto* k = static_cast<const QKeyEvent*>(evento);
        if (k->key() == Qt::Key_F2 && !(k->modifiers() & MODIFICADORES_QUE_MUDAM)) return true;
        // The key of a door's shortcut: its override passes so that the
        // shortcut runs (the key alone, if no shortcut takes it, is refused).
        if (evento->type() != QEvent::ShortcutOverride) return false;
        tecla = QKeySequence(k->keyCombination());
        break;
    }
    case QEvent::Shortcut:
        return static_cast<const QShortcutEvent*>(evento)->key() == QKeySequence(Qt::Key_F2);
    default:
        return false;
    }
    for (const QPointer<QObject>& p : portas_)
        if (const auto* acao = qobject_cast<const QAction*>(p.data()))
            if (acao->isEnabled() && acao->shortcuts().contains(tecla)) return true;
    return false;
}

bool TPortaoDeEntrada::naArvore(const QObject* alvo) const {
    if (!raiz_) return false;
    for (const QObject* o = alvo; o; o = o->parent()) {
        // A message box passes wherever it sits: it changes nothing.
        if (qobject_cast<const QMessageBox*>(o)) return false;
        if (o == raiz_) return true;
    }
    return false;
}

bool TPortaoDeEntrada::ehPorta(const QObject* alvo) const {
    for (const QObject* o = alvo; o && o != raiz_; o = o->parent())
        for (const QPointer<QObject>& p : portas_)
            if (p && p == o) return true;
    return false;
}

QObject* TPortaoDeEntrada::widgetDaJanela(QObject* alvo, QEvent* evento) {
    // The window system hands the mouse to the window first, and the
    // application gives the focus (and runs the focus handlers) before the
    // widget under the mouse sees it: the window's input is judged as the
    // widget's under the mouse, before that happens.
    auto* janela = qobject_cast<QWindow*>(alvo);
    if (!janela) return alvo;
    QPointF global;
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        global = static_cast<QSinglePointEvent*>(evento)->globalPosition();
        break;
    case QEvent::ContextMenu:
        global = static_cast<QContextMenuEvent*>(evento)->globalPos();
        break;
    default:
        // Keys go on to the focus widget, where they are judged.
        return nullptr;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() != janela) continue;
        QWidget* sob = w->childAt(w->mapFromGlobal(global.toPoint()));
        return sob ? sob : w;
    }
    return nullptr;
}

bool TPortaoDeEntrada::recusaria(QObject* alvo, QEvent* evento) const {
    if (tratamento(evento) == Tratamento::Livre) return false;
    if (!fechado_ || !fechado_()) return false;
    QObject* destino = widgetDaJanela(alvo, evento);
    return destino && naArvore(destino) && !teclaLiberada(evento) && !ehPorta(destino);
}

bool TPortaoDeEntrada::eventFilter(QObject* alvo, QEvent* evento) {
    const Tratamento t = tratamento(evento);
    if (t == Tratamento::Livre) return false;
    if (!recusaria(alvo, evento)) return false;
    switch (evento->type()) {
    case QEvent::ShortcutOverride:
        // Taken by the field: no shortcut runs, and the key itself comes
        // next as a key press, refused and told once.
        evento->accept();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Not taken: nothing can be dropped.
        evento->ignore();
        break;
    default:
        evento->accept();
        break;
    }
    if (t == Tratamento::Recusado && !soModificador(evento) && recusando_ == 0 && recusar_) {
        // While the refusal is shown, what else comes is refused in silence.
        ++recusando_;
        try {
            recusar_();
        } catch (const std::exception& e) {
            qCWarning(logPortao).noquote() << "Recusa da entrada:" << e.what();
        } catch (...) {
            qCWarning(logPortao) << "Recusa da entrada: falha desconhecida";
        }
        --recusando_;
    }
    return true;
}

} // namespace ui
