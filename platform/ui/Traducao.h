#pragma once

class QCoreApplication;
class QTranslator;

namespace ui {

// Loads Qt's own Brazilian Portuguese texts (buttons and dialogs of the
// toolkit: "Cancelar", "Sim", the file and input dialogs) from the
// toolkit's translations folder and installs them in the application.
// The translator installed (owned by the application), or nullptr when the
// translation file is not there (Debian: qt6-translations-l10n).
QTranslator* instalarTraducoesQt(QCoreApplication& app);

} // namespace ui
