/*
 * Maps each file kind to a folder field of AppOptions. DialogFolder and DialogPath read that
 * field, and RememberDialogFolder writes back the folder of the file the user chose. FilterSuffix
 * and WithSuffix add a filter's single extension to a typed name.
 */
#include "app/common/shell_dialogs.h"

#include "scheme/vx_option.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace varnex {

namespace {

// Print, and any value outside the listed ones, falls through to FolderPrint.
QString& FolderOption(TFileKind kind)
{
    switch (kind) {
    case TFileKind::Documents: return AppOptions.FolderDocuments;
    case TFileKind::Reports: return AppOptions.FolderReports;
    case TFileKind::Pictures: return AppOptions.FolderPictures;
    case TFileKind::Print: break;
    }
    return AppOptions.FolderPrint;
}

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

QString DialogFolder(TFileKind kind, const QString& fallback)
{
    const QString& last = FolderOption(kind);
    // A stored relative path is not used even when it exists relative to the current folder. Only
    // an absolute folder that still exists counts.
    if (IsFolder(last) && QDir::isAbsolutePath(last))
        return QDir::cleanPath(last);
    if (IsFolder(fallback))
        return QDir::cleanPath(QFileInfo(fallback).absoluteFilePath());
    return QDir::homePath();
}

QString DialogPath(TFileKind kind, const QString& fileName, const QString& fallbackFolder)
{
    return QDir(DialogFolder(kind, fallbackFolder)).filePath(fileName);
}

void RememberDialogFolder(TFileKind kind, const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    // A path whose folder no longer exists leaves the stored folder unchanged.
    if (IsFolder(folder))
        FolderOption(kind) = QDir::cleanPath(folder);
}

QString FilterSuffix(const QString& filter)
{
    // "*.vxm" gives "vxm"; "*.vxm *.bak" and "*.*" give an empty suffix.
    static const QRegularExpression onePattern(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch match = onePattern.match(filter.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WithSuffix(const QString& path, const QString& suffix)
{
    // An empty path is returned as is, so a cancelled dialog stays empty rather than becoming
    // ".vxm".
    if (path.isEmpty() || suffix.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

} // namespace varnex
