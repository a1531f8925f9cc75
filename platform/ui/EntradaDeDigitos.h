#pragma once
#include <QString>

class QWidget;

namespace ui {

// Input query whose field takes digits only, at most `maximo` of them (the
// key filter of the code edits). Returns false when cancelled. Under a test
// script the scripted answer goes through the same filter, as the field
// would have taken it. Defined with pedirTexto (platform/ui/Mensagem.cpp).
bool pedirDigitos(const QString& titulo, const QString& rotulo, QString& valor, int maximo, QWidget* pai = nullptr);

// The characters a digits-only field of `maximo` characters keeps of a text.
QString somenteDigitos(const QString& texto, int maximo);

} // namespace ui
