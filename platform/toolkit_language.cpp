#include "platform/toolkit_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace varnex {

namespace {
// "qtbase" holds the texts of the core, the widgets and the printing dialogs.
const char* const TranslationName = "qtbase_ru";
} // namespace

QStringList ToolkitTranslationFolders()
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    return folders;
}

QString InstallToolkitTranslations()
{
    static QString loaded;
    if (!loaded.isEmpty() || !QCoreApplication::instance())
        return loaded;
    // The desktop's dialogs would speak the desktop's language.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    for (const QString& folder : ToolkitTranslationFolders()) {
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (!translator->load(QLatin1String(TranslationName), folder))
            continue;
        QCoreApplication::installTranslator(translator.release());
        loaded = QDir(folder).filePath(QLatin1String(TranslationName) + QStringLiteral(".qm"));
        break;
    }
    return loaded;
}

} // namespace varnex
