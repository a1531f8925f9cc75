/*
 * Builds the replacement key press on the stack and delivers it synchronously, so the caller's
 * flag is true exactly while the widget handles it.
 */
#include "core/TeclaTrocada.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>

void enviarTeclaTrocada(QObject* alvo, const QKeyEvent& original, QChar tecla, bool& repassando) {
    QKeyEvent troca(QEvent::KeyPress, tecla.toUpper().unicode(), original.modifiers(), QString(tecla),
                    original.isAutoRepeat(), original.count());
    repassando = true;
    QCoreApplication::sendEvent(alvo, &troca);
    repassando = false;
}
