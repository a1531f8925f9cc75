/*
 * Loads the Brazilian Portuguese qtbase texts into a translator parented to the application; a
 * failed load deletes it at once, so the caller gets an installed translator or nullptr.
 */
#include "platform/ui/Traducao.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

QTranslator* instalarTraducoesQt(QCoreApplication& app) {
    auto* traducao = new QTranslator(&app);
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return nullptr;
    }
    QCoreApplication::installTranslator(traducao);
    return traducao;
}

} // namespace ui
