/*
 * Loads Qt's Chinese translation and installs it for the object's lifetime, removing it on
 * destruction.
 */
#include "app/dialog_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace varneth {

DialogTranslation::DialogTranslation()
    : DialogTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {}

DialogTranslation::DialogTranslation(const QString& folder) {
    // A failed load skips installing, leaving installed_ false, so nothing is removed later.
    installed_ = translator_.load(QStringLiteral("qtbase_zh_CN"), folder) &&
                 QCoreApplication::installTranslator(&translator_);
}

DialogTranslation::~DialogTranslation() {
    if (installed_)
        QCoreApplication::removeTranslator(&translator_);
}

}  // namespace varneth
