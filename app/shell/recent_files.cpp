/*
 * Keeps two lists of paths: the documents open now and the files closed recently, newest first.
 * Open takes a path off the recent list and Close puts it back on top through Add, which first
 * checks that the file still exists (through FileExists when set). The recent list may hold up to
 * MaxRecent paths, but only the first FLimit are shown, so OnChange fires only when that shown
 * part may have changed, and never while Notify is false.
 */
#include "app/shell/recent_files.h"

#include <QFileInfo>

namespace varnex {

// Paths are compared as they are, letter case included: two files of a Linux
// folder may differ in case alone.

TOpenedLastFiles::TOpenedLastFiles(int limit) : FLimit(limit) {}

bool TOpenedLastFiles::Exists(const QString& path) const
{
    if (FileExists)
        return FileExists(path);
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void TOpenedLastFiles::Changed()
{
    if (Notify && OnChange)
        OnChange(this);
}

void TOpenedLastFiles::Add(const QString& path)
{
    // The index is looked up before the existence check, so that the entry of a vanished file can
    // still be dropped.
    const int i = static_cast<int>(FRecentList.indexOf(path));
    if (path.isEmpty() || !Exists(path)) {
        if (i >= 0) {
            FRecentList.removeAt(i);
            // Entries at FLimit or beyond are not shown, so removing one of them changes nothing
            // visible and fires nothing.
            if (i < FLimit)
                Changed();
        }
        return;
    }
    // Already on top: the list is unchanged and nobody is told.
    if (i == 0)
        return;
    if (i < 0) {
        FRecentList.insert(0, path);
        // The list is trimmed to MaxRecent, not to FLimit: entries kept beyond the limit move into
        // view as shown ones leave.
        while (FRecentList.size() > MaxRecent)
            FRecentList.removeLast();
    } else {
        FRecentList.move(i, 0);
    }
    Changed();
}

void TOpenedLastFiles::Open(const QString& path)
{
    if (path.isEmpty())
        return;
    if (!FOpenList.contains(path))
        FOpenList.append(path);
    RemoveRecent(path);
}

void TOpenedLastFiles::Close(const QString& path)
{
    if (path.isEmpty())
        return;
    FOpenList.removeAll(path);
    Add(path);
}

void TOpenedLastFiles::RemoveRecent(const QString& path)
{
    const int i = static_cast<int>(FRecentList.indexOf(path));
    if (i < 0)
        return;
    FRecentList.removeAt(i);
    if (i < FLimit)
        Changed();
}

void TOpenedLastFiles::Validate()
{
    bool shownGone = false;
    for (int i = 0; i < FRecentList.size();) {
        if (Exists(FRecentList[i])) {
            ++i;
            continue;
        }
        // Only a removal among the shown entries counts, as in Add.
        shownGone = shownGone || i < FLimit;
        FRecentList.removeAt(i);
    }
    while (FRecentList.size() > MaxRecent)
        FRecentList.removeLast();
    if (shownGone)
        Changed();
}

int TOpenedLastFiles::Count() const { return std::min(static_cast<int>(FRecentList.size()), FLimit); }

QString TOpenedLastFiles::Get(int i) const { return i >= 0 && i < FRecentList.size() ? FRecentList[i] : QString(); }

QString TOpenedLastFiles::ShortName(int i) const { return ShortenFileName(Get(i), 30); }

QString TOpenedLastFiles::ShortenFileName(const QString& path, int maxLength)
{
    if (!path.contains(QLatin1Char('/')))
        return path;
    QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    const QString fileName = parts.takeLast();
    // The root of an absolute path is an empty first part: it stays with the
    // first folder as its leading "/".
    QString prefix;
    // The check comes before each folder is added, so the result may run past maxLength. For
    // "/home/user/documents/projects/scheme.vxm" and 30, the prefix grows to
    // "/home/user/documents/" (21 + 10 = 31), stops there, and the result is
    // "/home/user/documents/../scheme.vxm".
    while (prefix.size() + fileName.size() < maxLength && !parts.isEmpty())
        prefix += parts.takeFirst() + QLatin1Char('/');
    if (!parts.isEmpty())
        return prefix + QStringLiteral("../") + fileName;
    return prefix + fileName;
}

} // namespace varnex
