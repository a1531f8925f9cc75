#pragma once
// A key filter that swapped the typed character ("." becomes ","): the
// widget gets a key press of the new character in place of the old one.

#include <QChar>

class QKeyEvent;
class QObject;

// Sends `alvo` a key press of `tecla` with the modifiers, repetition and
// count of `original`. `repassando` is true while it is delivered, so the
// caller's filter lets that press through.
void enviarTeclaTrocada(QObject* alvo, const QKeyEvent& original, QChar tecla, bool& repassando);
